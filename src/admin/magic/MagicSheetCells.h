#pragma once
// Cell and row helpers of the magic editor's sheets (the model and the
// catalogues): the table rows of a sheet indexed once, and cells read and
// written by their field kind.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "admin/magic/MagicDataManager.h"
#include "items/sheet/XlsSheet.h"

namespace quarn::magicedit {

// The editor's message captions and the tail of the locked-file message.
// The editor form's own messages are plain information ("信息"); the
// sheets' and catalogues' messages carry their own captions.
inline constexpr const char* kMagicInfoCaption = "信息";
inline constexpr const char* kMagicWarnCaption = "警告";
inline constexpr const char* kMagicHintCaption = "提示";
inline constexpr const char* kMagicBusyTail = "可能已经被其他程序占用，请确认该文件已经关闭！";

// The table rows of a sheet: rows from the top; a blank column A ends the
// table (endRow), "//" rows are skipped, every other row is content with
// the key read from column A (0 when it is no integer).
struct TSheetRows {
  std::vector<std::pair<int, std::int32_t>> content;  // (row, key) in sheet order
  // key -> (first row holding it, its index in content)
  std::unordered_map<std::int32_t, std::pair<int, std::size_t>> firstRow;
  int endRow = 0;
};
TSheetRows IndexSheetRows(const TXlsSheet& s);
// Continues the index from its end row (after a row was written there).
void ExtendSheetRows(const TXlsSheet& s, TSheetRows& rows);

// A whole decimal number of 64 (32) bits: 0 for an empty cell, a fraction,
// other text or a value that does not fit.
std::int64_t CellInt64(const TXlsSheet& s, int col, int row);
std::int32_t CellInt32(const TXlsSheet& s, int col, int row);
// A text's whole decimal number; false when it is none or does not fit.
bool WholeInt64(std::string_view text, std::int64_t& out);

// Reads or writes one cell (0-based column) into or from a field.
void ReadMagicCell(const TXlsSheet& s, int col, int row, TMagicCellKind kind, void* field);
void WriteMagicCell(TXlsSheet& s, int col, int row, TMagicCellKind kind, const void* field);

}  // namespace quarn::magicedit
