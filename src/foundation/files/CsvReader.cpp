#include "foundation/files/CsvReader.h"

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"

namespace quarn {
namespace {

// End of the stretch that starts at `pos`: the first of `stops` outside a
// quoted stretch, or the end of the text.
size_t ScanTo(std::string_view s, size_t pos, std::string_view stops) {
  bool quoted = false;
  size_t i = pos;
  while (i < s.size()) {
    char c = s[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < s.size() && s[i + 1] == '"') {
          i += 2;
          continue;
        }
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (stops.find(c) != std::string_view::npos) {
      return i;
    }
    ++i;
  }
  return s.size();
}

std::string CellValue(std::string_view cell) {
  if (!cell.empty() && cell.front() == '"') {
    cell.remove_prefix(1);
    // The closing quote; an unterminated cell keeps its last character.
    if (!cell.empty() && cell.back() == '"') cell.remove_suffix(1);
  }
  std::string v;
  v.reserve(cell.size());
  for (size_t i = 0; i < cell.size(); ++i) {
    v += cell[i];
    if (cell[i] == '"' && i + 1 < cell.size() && cell[i + 1] == '"') ++i;
  }
  return v;
}

}  // namespace

void TCsvReader::Clear() {
  CsvArray.clear();
  Filename.clear();
}

bool TCsvReader::Read() {
  std::string text;
  switch (LoadTextFile(Filename, text)) {
    case TTextLoad::Missing:
      return false;
    case TTextLoad::Failed:
      return false;  // logged by the loader
    case TTextLoad::Ok:
      break;
  }
  std::string file = Filename;
  std::string joined = JoinTextLines(SplitTextLines(text));
  Clear();
  Filename = std::move(file);
  SetTextForCsv(joined);
  return true;
}

void TCsvReader::SetTextForCsv(std::string_view text) {
  CsvArray.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = ScanTo(text, pos, "\r\n");
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    if (line.empty()) continue;
    if (CsvArray.empty() && line.size() >= 2 && line[0] == '/' && line[1] == '/') continue;
    TCsvReaderInfo row;
    size_t c = 0;
    while (c < line.size()) {
      size_t ce = ScanTo(line, c, ",");
      row.ColArray.push_back(CellValue(line.substr(c, ce - c)));
      c = ce + 1;
    }
    row.nColCnt = static_cast<int>(row.ColArray.size());
    CsvArray.push_back(std::move(row));
  }
}

int TCsvReader::ColCount(int row) const {
  if (row < 0 || row >= nRowCnt()) return 0;
  return CsvArray[static_cast<size_t>(row)].nColCnt;
}

const std::string* TCsvReader::Cell(int col, int row) const {
  if (row < 0 || col < 0 || row >= nRowCnt()) return nullptr;
  const TCsvReaderInfo& r = CsvArray[static_cast<size_t>(row)];
  if (col >= r.nColCnt) return nullptr;
  return &r.ColArray[static_cast<size_t>(col)];
}

std::string TCsvReader::GetAsString(int col, int row) const {
  const std::string* c = Cell(col, row);
  return c ? *c : std::string();
}

bool CompareLStr(std::string_view src, std::string_view targ, int n) {
  if (n <= 0) return false;
  size_t i = 0, j = 0;
  for (int k = 0; k < n; ++k) {
    if (i >= src.size() || j >= targ.size()) return false;
    size_t li = Utf8CharLen(static_cast<unsigned char>(src[i]));
    size_t lj = Utf8CharLen(static_cast<unsigned char>(targ[j]));
    if (i + li > src.size() || j + lj > targ.size()) return false;
    if (li != lj) return false;
    if (li == 1) {
      char a = src[i], b = targ[j];
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
      if (a != b) return false;
    } else if (src.substr(i, li) != targ.substr(j, lj)) {
      return false;
    }
    i += li;
    j += lj;
  }
  return true;
}

bool ScanIntText(std::string_view s, TIntText& out) {
  std::size_t i = 0;
  out = TIntText{};
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.neg = s[i++] == '-';
  if (i < s.size() && s[i] == '$') {
    out.hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    out.hex = true;
    i += 2;
  }
  if (i >= s.size()) return false;
  const unsigned base = out.hex ? 16 : 10;
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (out.hex && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (out.hex && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    if (v > (UINT64_MAX - d) / base) return false;
    v = v * base + d;
  }
  out.magnitude = v;
  return true;
}

bool TryStrToInt32(std::string_view s, std::int32_t& out) {
  TIntText t;
  if (!ScanIntText(s, t) || t.magnitude > 0xFFFFFFFFull) return false;
  const std::uint64_t v = t.magnitude;
  const bool neg = t.neg;
  if (!t.hex) {
    if (neg ? v > 2147483648ull : v > 2147483647ull) return false;
    out = neg ? static_cast<std::int32_t>(-static_cast<std::int64_t>(v)) : static_cast<std::int32_t>(v);
  } else {
    // Hexadecimal texts name the 32-bit pattern.
    auto u = static_cast<std::uint32_t>(v);
    std::int32_t sv = static_cast<std::int32_t>(u);
    out = neg ? static_cast<std::int32_t>(-static_cast<std::int64_t>(sv)) : sv;
  }
  return true;
}

}  // namespace quarn
