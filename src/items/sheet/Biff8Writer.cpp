// The BIFF8 records of a values-only workbook.
#include "items/sheet/Biff8Writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "foundation/FileUtil.h"
#include "foundation/TextCoding.h"
#include "items/sheet/XlsSheet.h"
#include "items/sheet/LeBytes.h"

namespace quarn {

namespace {

constexpr std::size_t kMaxRecordBody = 8224;   // the format's largest record body
constexpr std::size_t kMaxCellChars = 32767;   // UTF-16 units of one cell text
// The longest text a sheet may hold and still count as read back whole:
// texts of the format's full length have been seen to come back altered,
// those up to this length come back as written.
constexpr std::size_t kMaxHeldChars = 8192;
constexpr std::uint16_t kCellXf = 15;           // the default cell format
constexpr std::size_t kMinWorkbookStream = 4096; // below this readers expect a mini stream

using sheetbytes::Put16;
using sheetbytes::Put32;
void Record(std::string& o, std::uint16_t type, std::string_view body) {
  Put16(o, type);
  Put16(o, static_cast<std::uint16_t>(body.size()));
  o.append(body);
}

// UTF-8 to UTF-16LE units (invalid bytes become U+FFFD), at most `maxUnits`.
std::u16string ToUtf16(std::string_view s, std::size_t maxUnits) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size() && out.size() < maxUnits) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t n = Utf8CharLen(c);
    if (n == 0 || i + n > s.size()) {
      n = 1;
    } else if (n == 1) {
      cp = c;
    } else {
      cp = c & (0xFF >> (n + 1));
      bool ok = true;
      for (std::size_t k = 1; k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) ok = false;
        cp = (cp << 6) | (cc & 0x3F);
      }
      if (!ok) {
        cp = 0xFFFD;
        n = 1;
      }
    }
    i += n;
    if (cp >= 0x10000) {
      if (out.size() + 2 > maxUnits) break;
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

void PutShortName(std::string& o, std::string_view name) {
  std::u16string u = ToUtf16(name, 31);
  o += static_cast<char>(u.size());
  o += static_cast<char>(1);  // UTF-16
  for (char16_t ch : u) Put16(o, ch);
}

// The shared string table, split into SST and CONTINUE records. A string
// never splits inside its header; its characters may continue in the next
// record, which then starts with the option byte again.
void WriteSst(std::string& o, const std::vector<std::u16string>& strings, std::uint32_t total) {
  std::string body;
  Put32(body, total);
  Put32(body, static_cast<std::uint32_t>(strings.size()));
  bool first = true;
  auto flush = [&] {
    Record(o, first ? 0x00FC : 0x003C, body);
    first = false;
    body.clear();
  };
  for (const auto& s : strings) {
    if (body.size() + 3 + (s.empty() ? 0 : 2) > kMaxRecordBody) flush();
    Put16(body, static_cast<std::uint16_t>(s.size()));
    body += static_cast<char>(1);
    std::size_t k = 0;
    while (k < s.size()) {
      if (body.size() + 2 > kMaxRecordBody) {
        flush();
        body += static_cast<char>(1);
      }
      Put16(body, s[k++]);
    }
  }
  flush();
}

std::string BofRecord(std::uint16_t dt) {
  std::string b;
  Put16(b, 0x0600);
  Put16(b, dt);
  Put16(b, 0x0DBB);
  Put16(b, 0x07CC);
  Put32(b, 0);
  Put32(b, 0x06);
  return b;
}

void WriteGlobalsHead(std::string& o) {
  Record(o, 0x0809, BofRecord(0x0005));
  std::string cp;
  Put16(cp, 1200);  // texts are UTF-16
  Record(o, 0x0042, cp);
  std::string w1;
  for (std::uint16_t v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258}) Put16(w1, v);
  Record(o, 0x003D, w1);
  for (int i = 0; i < 5; ++i) {
    std::string f;
    Put16(f, 200);     // height in twips
    Put16(f, 0);       // attributes
    Put16(f, 0x7FFF);  // automatic colour
    Put16(f, 400);     // normal weight
    Put16(f, 0);
    f += '\0';
    f += '\0';
    f += '\0';
    f += '\0';
    f += static_cast<char>(5);
    f += '\0';
    f += "Arial";
    Record(o, 0x0031, f);
  }
  // 15 style formats and the one cell format every cell uses.
  static const unsigned char kStyleXf[20] = {0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};
  static const unsigned char kCellXfBytes[20] = {0, 0, 0, 0, 0x01, 0x00, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};
  for (int i = 0; i < 15; ++i) Record(o, 0x00E0, std::string_view(reinterpret_cast<const char*>(kStyleXf), 20));
  Record(o, 0x00E0, std::string_view(reinterpret_cast<const char*>(kCellXfBytes), 20));
  std::string style;
  Put16(style, 0x8000);
  style += '\0';
  style += static_cast<char>(0xFF);
  Record(o, 0x0293, style);
}

}  // namespace

TBiff8Parts BuildBiff8Parts(const std::vector<const TXlsSheet*>& sheets) {
  if (sheets.empty()) throw std::invalid_argument("a workbook needs a sheet");
  // Shared strings, in first-use order.
  std::vector<std::u16string> sst;
  std::unordered_map<std::string, std::uint32_t> sstIndex;
  std::uint32_t total = 0;
  std::vector<std::string> sheetStreams;
  for (const TXlsSheet* sh : sheets) {
    std::string s;
    // The largest cell record is 18 bytes: room for every stored cell.
    s.reserve(256 + sh->CellCount() * 18);
    Record(s, 0x0809, BofRecord(0x0010));
    std::string dim;
    const bool empty = sh->Empty();
    Put32(dim, empty ? 0 : static_cast<std::uint32_t>(sh->FirstRow()));
    Put32(dim, empty ? 0 : static_cast<std::uint32_t>(sh->LastRow() + 1));
    Put16(dim, empty ? 0 : static_cast<std::uint16_t>(sh->FirstCol()));
    Put16(dim, empty ? 0 : static_cast<std::uint16_t>(sh->LastCol() + 1));
    Put16(dim, 0);
    Record(s, 0x0200, dim);
    const auto& rows = sh->Rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const auto& cell = rows[r][c];
        if (cell.kind == TXlsSheet::TKind::None) continue;
        // Each cell record is built in place (type, body length, row,
        // column, format, then the value) and appended at once.
        char rec[18];
        auto le = [&rec](std::size_t at, std::uint64_t v, int bytes) {
          for (int k = 0; k < bytes; ++k) rec[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
        };
        auto head = [&](std::uint16_t type, std::uint16_t len) {
          le(0, type, 2);
          le(2, len, 2);
          le(4, r, 2);
          le(6, c, 2);
          le(8, kCellXf, 2);
        };
        if (cell.kind == TXlsSheet::TKind::Number) {
          head(0x0203, 14);
          std::uint64_t u = 0;
          std::memcpy(&u, &cell.num, 8);
          le(10, u, 8);
          s.append(rec, 18);
        } else if (sh->TextOf(cell).empty()) {
          // An empty text is a blank cell (readers refuse empty shared strings).
          head(0x0201, 6);
          s.append(rec, 10);
        } else {
          const std::string& text = sh->TextOf(cell);
          auto it = sstIndex.find(text);
          std::uint32_t idx = 0;
          if (it == sstIndex.end()) {
            idx = static_cast<std::uint32_t>(sst.size());
            sst.push_back(ToUtf16(text, kMaxCellChars));
            sstIndex.emplace(text, idx);
          } else {
            idx = it->second;
          }
          ++total;
          head(0x00FD, 10);
          le(10, idx, 4);
          s.append(rec, 14);
        }
      }
    }
    std::string w2;
    Put16(w2, sheetStreams.empty() ? 0x06B6 : 0x06B4);
    for (int i = 0; i < 8; ++i) Put16(w2, i == 2 ? 0x40 : 0);
    Record(s, 0x023E, w2);
    Record(s, 0x000A, {});
    sheetStreams.push_back(std::move(s));
  }

  std::string globals;
  WriteGlobalsHead(globals);
  // BOUNDSHEET records carry the stream offset of their sheet, known once
  // the globals' length is: compute it with placeholder offsets first.
  std::vector<std::size_t> offsetPos;
  for (const TXlsSheet* sh : sheets) {
    std::string b;
    Put32(b, 0);
    b += '\0';
    b += '\0';
    PutShortName(b, sh->Name().empty() ? std::string("Sheet") : sh->Name());
    offsetPos.push_back(globals.size() + 4);
    Record(globals, 0x0085, b);
  }
  WriteSst(globals, sst, total);
  Record(globals, 0x000A, {});
  std::size_t off = globals.size();
  for (std::size_t i = 0; i < sheetStreams.size(); ++i) {
    for (int k = 0; k < 4; ++k)
      globals[offsetPos[i] + static_cast<std::size_t>(k)] = static_cast<char>((off >> (8 * k)) & 0xFF);
    off += sheetStreams[i].size();
  }
  TBiff8Parts parts;
  parts.globals = std::move(globals);
  parts.sheets = std::move(sheetStreams);
  parts.padding = off < kMinWorkbookStream ? kMinWorkbookStream - off : 0;
  return parts;
}

std::size_t TBiff8Parts::Size() const {
  std::size_t n = globals.size() + padding;
  for (const auto& s : sheets) n += s.size();
  return n;
}

std::string BuildBiff8Workbook(const std::vector<const TXlsSheet*>& sheets) {
  TBiff8Parts parts = BuildBiff8Parts(sheets);
  std::string stream = std::move(parts.globals);
  stream.reserve(parts.Size());
  for (const auto& s : parts.sheets) stream += s;
  stream.append(parts.padding, '\0');
  return stream;
}

namespace {

// Well-formed UTF-8 (no overlong form, no surrogate, nothing above
// U+10FFFF) without NUL, of at most `maxUnits` UTF-16 units.
bool PlainUtf8(std::string_view s, std::size_t maxUnits) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    char32_t cp = 0;
    if (c == 0) return false;
    if (c < 0x80) {
      n = 1;
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    units += cp >= 0x10000 ? 2 : 1;
    if (units > maxUnits) return false;
    i += n;
  }
  return true;
}

}  // namespace

bool SheetReadsBackAsHeld(const TXlsSheet& sheet) {
  if (sheet.Name().empty() || !PlainUtf8(sheet.Name(), 31)) return false;
  for (const auto& row : sheet.Rows())
    for (const auto& cell : row) {
      if (cell.kind != TXlsSheet::TKind::Text) continue;
      const std::string& text = sheet.TextOf(cell);
      if (text.empty() || !PlainUtf8(text, kMaxHeldChars)) return false;
    }
  return true;
}

bool WriteXlsFile(const std::string& path, const std::vector<const TXlsSheet*>& sheets, std::string& err) {
  if (path.empty()) {
    err = "no file name";
    return false;
  }
  try {
    // Written as its parts: the workbook stream (megabytes for a large
    // table) is never copied into one buffer.
    const TBiff8Parts parts = BuildBiff8Parts(sheets);
    const std::size_t size = parts.Size();
    const std::string head = CompoundFileHead(size);
    const std::string tail = CompoundFileTail(size);
    const std::string padding(parts.padding, '\0');
    std::vector<std::string_view> pieces{head, parts.globals};
    for (const auto& s : parts.sheets) pieces.emplace_back(s);
    pieces.emplace_back(padding);
    pieces.emplace_back(tail);
    return WriteFileAtomicParts(path, pieces, 0644, &err);
  } catch (const std::exception& e) {
    err = e.what();
    return false;
  }
}

}  // namespace quarn
