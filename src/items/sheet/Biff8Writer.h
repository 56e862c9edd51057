#pragma once
// A small writer of .xls workbooks (BIFF8 inside an OLE2 compound file):
// one workbook stream with one or more sheets of numbers and texts (shared
// strings). Values only: formatting is not kept and formulas are not
// written (a formula cell read earlier is written as its value).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class TXlsSheet;

// The BIFF8 workbook stream of the sheets (at least one).
std::string BuildBiff8Workbook(const std::vector<const TXlsSheet*>& sheets);
// The same stream in its parts, in order: the globals, each sheet's
// records, then `padding` zero bytes.
struct TBiff8Parts {
  std::string globals;
  std::vector<std::string> sheets;
  std::size_t padding = 0;
  std::size_t Size() const;
};
TBiff8Parts BuildBiff8Parts(const std::vector<const TXlsSheet*>& sheets);
// An OLE2 compound file holding one stream named "Workbook".
std::string BuildCompoundFile(std::string_view workbookStream);
// That file around a stream of `streamSize` bytes: what comes before the
// stream and what follows it.
std::string CompoundFileHead(std::size_t streamSize);
std::string CompoundFileTail(std::size_t streamSize);
// True when the workbook read back from what the writer makes for `sheet`
// holds exactly its cells: every text is non-empty (an empty one is
// written blank), well-formed UTF-8 without NUL and at most 8192 UTF-16
// units long, and the name is such a text of at most 31 characters. A holder
// of a written sheet may keep it in place of a new read only then.
bool SheetReadsBackAsHeld(const TXlsSheet& sheet);
// Builds both and writes the file atomically; false with `err` set.
bool WriteXlsFile(const std::string& path, const std::vector<const TXlsSheet*>& sheets, std::string& err);

}  // namespace quarn
