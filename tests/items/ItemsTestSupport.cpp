/*
 * Turns rows of variant cells into .xls files for the item tests, inside a temporary program
 * directory. MakeSheet fills the model, WriteSheetFile saves it, and WriteItemSheets puts a header
 * row above the data first. TItemsEnv changes process-wide settings, so it must exist before code
 * that finds files through them.
 */
#include "ItemsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "config/ConfigStore.h"
#include "foundation/globals/ProgramDir.h"
#include "items/sheet/Biff8Writer.h"

namespace quarn::test {

TXlsSheet MakeSheet(const std::vector<TRowValues>& rows, const std::string& name) {
  TXlsSheet s(name);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto& v = rows[r][c];
      // An empty cell matches neither branch, so nothing is put there.
      if (std::holds_alternative<double>(v))
        s.PutNumber(static_cast<int>(r), static_cast<int>(c), std::get<double>(v));
      else if (std::holds_alternative<std::string>(v))
        s.PutText(static_cast<int>(r), static_cast<int>(c), std::get<std::string>(v));
    }
  return s;
}

void WriteSheetFile(const std::filesystem::path& path, const std::vector<TRowValues>& rows) {
  TXlsSheet s = MakeSheet(rows);
  std::string err;
  // ASSERT_TRUE leaves only this helper; the calling test runs on with the failure recorded.
  ASSERT_TRUE(WriteXlsFile(path.string(), {&s}, err)) << err;
}

TItemsEnv::TItemsEnv() {
  std::random_device rd;
  m_root = std::filesystem::temp_directory_path() / ("quarn_items_" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(m_root / "Envir" / "Data");
  SetProgramDir(m_root);
  g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
}

TItemsEnv::~TItemsEnv() {
  SetProgramDir({});
  // The error_code overload keeps a failed delete from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_root, ec);
}

bool RunXlwt(const std::string& script) {
  std::filesystem::path f = std::filesystem::temp_directory_path() / ("quarn_xlwt_" + std::to_string(std::random_device{}()) + ".py");
  {
    // The stream closes with this block, so the script is fully on disk before python opens it.
    std::ofstream o(f);
    o << "# -*- coding: utf-8 -*-\nimport xlwt\n" << script;
  }
  int rc = std::system(("/usr/bin/python3 " + f.string() + " >/dev/null 2>&1").c_str());
  std::filesystem::remove(f);
  return rc == 0;
}

}  // namespace quarn::test

namespace quarn::test {
TRowValues Cells(std::initializer_list<std::pair<int, TCellValue>> cells) {
  TRowValues r;
  for (const auto& [c, v] : cells) {
    // Columns may come in any order: 2 then 0 gives three cells, with cell 1 empty.
    if (r.size() <= static_cast<std::size_t>(c)) r.resize(static_cast<std::size_t>(c) + 1);
    r[static_cast<std::size_t>(c)] = v;
  }
  return r;
}

void WriteItemSheets(const TItemsEnv& env, std::vector<TRowValues> equip, std::vector<TRowValues> items) {
  TRowValues header;
  for (int c = 0; c < 65; ++c) header.push_back(std::string(c == 0 ? "Idx" : "c" + std::to_string(c)));
  // The parameters are copies, so the caller's rows keep their size; data starts at sheet row 1.
  equip.insert(equip.begin(), header);
  items.insert(items.begin(), header);
  WriteSheetFile(env.Data() / "cfg_equip.xls", equip);
  WriteSheetFile(env.Data() / "cfg_item.xls", items);
}
}  // namespace quarn::test
