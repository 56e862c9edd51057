#pragma once
// The soundness check of an .xls workbook's bytes, made before the library
// reader sees them: the compound file (header, sector tables, directory,
// the workbook stream's chain) and the workbook stream's records (their
// framing, the texts of sheet names, number formats, shared strings and
// cells, the cell and dimension ranges). A file that a writer of the format
// makes passes; one whose lengths or indexes point outside their records
// is refused, so the reader never follows them.
#include <string>
#include <string_view>

namespace quarn {

// The largest workbook file read.
inline constexpr std::size_t kXlsMaxFileBytes = std::size_t{256} << 20;

// True when the bytes are a sound workbook; else false with `why` set.
bool CheckXlsWorkbook(std::string_view bytes, std::string& why);

}  // namespace quarn
