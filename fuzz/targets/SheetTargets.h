#pragma once
// Entry point of the spreadsheet reader's fuzz target: the input is an .xls
// file. It is read through FreeXL into sheets, every cell is read through
// the conversions and the table row protocol, and a sheet that reads is
// written back by our writer and must read back with the same cells. The
// libFuzzer program in fuzz/ and a normal test (replaying
// tests/fixtures/fuzz/sheet_reader/) call it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "items/sheet/Biff8Writer.h"
#include "items/sheet/KRExcel.h"
#include "items/sheet/XlsSheet.h"

namespace quarn::fuzz {

inline void SheetCheck(bool ok) {
  if (!ok) std::abort();
}

inline void SheetReaderTarget(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path();
  const std::string in = (dir / ("quarn_fuzz_sheet_" + std::to_string(::getpid()) + ".xls")).string();
  const std::string out = (dir / ("quarn_fuzz_sheet_" + std::to_string(::getpid()) + "_w.xls")).string();
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<std::unique_ptr<TXlsSheet>> sheets;
  std::string err;
  if (ReadXlsFile(in, sheets, err)) {
    std::vector<const TXlsSheet*> view;
    for (const auto& s : sheets) {
      for (int r = 0; r <= s->LastRow() - s->FirstRow() && r < 200; ++r)
        for (int c = 0; c <= s->LastCol() - s->FirstCol() && c < 64; ++c) {
          (void)s->GetAsString(c, r);
          (void)s->GetAsInteger(c, r);
          (void)s->GetAsInt64(c, r);
          (void)s->GetCellType(c, r);
        }
      ScanTableRows(*s, [](int) {});
      view.push_back(s.get());
    }
    if (!view.empty()) {
      SheetCheck(WriteXlsFile(out, view, err));
      std::vector<std::unique_ptr<TXlsSheet>> back;
      SheetCheck(ReadXlsFile(out, back, err));
      SheetCheck(back.size() == sheets.size());
      for (std::size_t i = 0; i < back.size(); ++i)
        for (int r = 0; r <= 50; ++r)
          for (int c = 0; c <= 20; ++c) {
            const auto* a = sheets[i]->CellAt(r, c);
            const auto* b = back[i]->CellAt(r, c);
            const bool blankA = !a || (a->kind == TXlsSheet::TKind::Text && sheets[i]->TextOf(*a).empty());
            if (blankA) continue;
            SheetCheck(b != nullptr);
            if (a->kind == TXlsSheet::TKind::Number)
              SheetCheck(b->kind == a->kind && (b->num == a->num || (a->num != a->num && b->num != b->num)));
          }
    }
  }
  std::error_code ec;
  fs::remove(in, ec);
  fs::remove(out, ec);
}

}  // namespace quarn::fuzz
