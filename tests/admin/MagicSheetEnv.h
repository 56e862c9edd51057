#pragma once
// A program directory whose data folder holds the custom magic editor's
// sheets, written and read through the workbook wrapper: what the editor's
// model and form tests share.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "admin/magic/MagicDataManager.h"
#include "config/ConfigStore.h"
#include "foundation/globals/ProgramDir.h"
#include "items/sheet/KRExcel.h"
#include "support/TempDir.h"

namespace quarn::magicedit {

namespace fs = std::filesystem;
using TCell = std::variant<double, std::string>;
// A row by 1-based column.
using TRow = std::map<int, TCell>;

// A program directory whose environment folder is its own Envir.
class MagicEnv {
 public:
  MagicEnv() {
    fs::create_directories(Data());
    SetProgramDir(m_dir.path());
    g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
  }
  ~MagicEnv() { SetProgramDir({}); }
  fs::path Data() const { return m_dir.path() / "Envir" / "Data"; }
  std::string File(const char* name) const { return (Data() / name).string(); }

  void Write(const char* name, const std::vector<TRow>& rows) const {
    TKRExcel book;
    TXlsSheet& s = book.Sheets(0);
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (const auto& [col, v] : rows[r]) {
        if (const double* d = std::get_if<double>(&v))
          s.PutNumber(static_cast<int>(r), col - 1, *d);
        else
          s.PutText(static_cast<int>(r), col - 1, std::get<std::string>(v));
      }
    book.Filename = File(name);
    ASSERT_EQ(book.Save(), 1);
  }
  // The first sheet of a file.
  std::unique_ptr<TXlsSheet> Read(const char* name) const {
    std::vector<std::unique_ptr<TXlsSheet>> sheets;
    std::string err;
    EXPECT_TRUE(ReadXlsFile(File(name), sheets, err)) << err;
    return sheets.empty() ? std::make_unique<TXlsSheet>() : std::move(sheets[0]);
  }
  // Column A's texts down to the sheet's last row.
  std::vector<std::string> Keys(const char* name) const {
    auto s = Read(name);
    std::vector<std::string> out;
    for (int r = 0; r <= s->LastRow() - s->FirstRow(); ++r) out.push_back(s->GetAsString(0, r));
    return out;
  }
  std::string Bytes(const char* name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Four sheets with a comment and a heading row: magic 1201 (custom, two
  // further groups), 1001 (a default magic without groups).
  void WriteSample() const {
    Write(kMagicSheet, {{{1, std::string("//id")}, {2, std::string("name")}},
                        {{1, 1001.0}, {2, std::string("Fire")}, {6, 3000000000.0}, {11, 99.0}},
                        {{1, 1201.0}, {2, std::string("Mist")}, {3, 1.0}, {12, 7.0}, {13, 50.0}, {42, std::string("<SKILLLV>*2")}}});
    Write(kMagicInfoSheet, {{{1, std::string("//id")}},
                            {{1, 1001.0}, {2, 1001.0}, {3, std::string("Fire")}},
                            {{1, 1201.0}, {2, 1201.0}, {3, std::string("Mist")}, {25, 4.0}}});
    Write(kMagicCustomSheet, {{{1, std::string("//id")}},
                              {{1, 1201.0}, {2, std::string("Mist")}, {3, 1.0}, {26, std::string("1|1")},
                               {27, std::string("5#6")}, {30, std::string("hint kept")}, {31, 1.0}}});
    Write(kSkillPresentSheet, {{{1, std::string("//id")}},
                               {{1, 1201.0}, {2, std::string("Mist")}, {21, 120101.0}},
                               {{1, 120101.0}, {2, std::string("Mist b")}, {21, 120102.0}},
                               {{1, 120102.0}, {2, std::string("Mist c")}, {21, -1.0}},
                               {{1, 77.0}, {2, std::string("other")}}});
  }

 private:
  test::TempDir m_dir;
};

}  // namespace quarn::magicedit
