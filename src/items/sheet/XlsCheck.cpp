/*
 * Checks the structure of an .xls file held in memory and gives the first fault found as text.
 * CheckXlsWorkbook lets TCompound open the container and gather the workbook stream from its
 * sector chains; TWorkbookCheck then cuts that stream into records and checks them in stream
 * order. The order matters: format count, shared text count and sheet dimensions come from earlier
 * records and bound the cells that follow. Sheet starts are compared with the records after that
 * pass. The values in the cells are not judged.
 */
#include "items/sheet/XlsCheck.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace quarn {

// Named, not anonymous: the sheet writers' units share a build unit with it.
namespace xlscheck {

constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kHeaderDifat = 109;
constexpr std::size_t kDirEntryBytes = 128;
constexpr std::size_t kDirNameBytes = 64;
constexpr std::uint32_t kMiniCutoff = 4096;
constexpr std::size_t kMiniSector = 64;
constexpr std::size_t kMaxRecordBody = 8224;
constexpr std::uint32_t kMaxRows = 65536;
constexpr std::uint32_t kMaxCols = 256;
constexpr std::uint16_t kBiff8 = 0x0600, kBiff5 = 0x0500;

// Record types read here.
constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085, kFormat = 0x041E, kSst = 0x00FC,
                        kContinue = 0x003C, kXf = 0x00E0, kDimension = 0x0200, kLabel = 0x0204,
                        kLabelSst = 0x00FD, kRString = 0x00D6, kString = 0x0207, kNumber = 0x0203, kRk = 0x027E,
                        kBoolErr = 0x0205, kBlank = 0x0201, kFormula = 0x0006, kMulRk = 0x00BD,
                        kMulBlank = 0x00BE, kCodePage = 0x0042;

// Does no range check: the caller must know that two bytes exist at `at`. The casts through
// unsigned char keep bytes from 0x80 up from being sign-extended into the high half.
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

// ---- the compound file ----

class TCompound {
 public:
  // Keeps a view, not a copy: the file's bytes must outlive this object.
  explicit TCompound(std::string_view file) : m_file(file) {}

  bool Open(std::string& why);
  // The workbook stream's bytes ("Workbook", or "Book" of older writers).
  bool Workbook(std::string& out, std::string& why);

 private:
  // The header takes the place of one whole sector, hence the + 1: with 512-byte sectors, sector 0
  // starts at byte 512 and sector 8 at 4608.
  bool Sector(std::uint32_t i, std::string_view& out) const {
    if (i >= m_sectors) return false;
    out = m_file.substr((static_cast<std::size_t>(i) + 1) * m_ss, m_ss);
    return true;
  }
  // The sectors of a chain through `table` (every one below `limit`),
  // at most `limit` long; false on a bad index or a loop.
  static bool Chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::size_t limit,
                    std::vector<std::uint32_t>& out) {
    out.clear();
    for (std::uint32_t s = start; s != kEndOfChain;) {
      // A chain without a repeat cannot hold more than `limit` sectors, so reaching that length
      // with another sector to come means a loop. Special marks such as kFreeSect are huge numbers
      // and fail the first test. A start of kEndOfChain gives an empty chain and true.
      if (s >= limit || s >= table.size() || out.size() >= limit) return false;
      out.push_back(s);
      s = table[s];
    }
    return true;
  }
  bool ReadChain(std::uint32_t start, std::string& out, std::string& why) const;

  std::string_view m_file;
  std::size_t m_ss = 512;
  // Whole sectors after the header; the upper bound for sector numbers in the file.
  std::uint32_t m_sectors = 0;
  // Set for 4096-byte sectors; stream sizes then use their upper 32 bits too.
  bool m_v4 = false;
  std::vector<std::uint32_t> m_fat;
  // The directory's raw bytes, cut into m_entries entries of 128 bytes.
  std::string m_dir;
  std::size_t m_entries = 0;
};

// Must succeed before Workbook is called. The steps build on one another: the header gives the
// sector size, that gives the sector count, the sector table is then loaded, and only with it can
// the directory's chain be followed.
bool TCompound::Open(std::string& why) {
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (m_file.size() < 512 || std::memcmp(m_file.data(), kSignature, 8) != 0) {
    why = "no compound file signature";
    return false;
  }
  const std::uint16_t shift = U16(m_file, 30);
  if (U16(m_file, 28) != 0xFFFE || (shift != 9 && shift != 12) || U16(m_file, 32) != 6 ||
      U32(m_file, 56) != kMiniCutoff) {
    why = "the compound file header is not sound";
    return false;
  }
  m_v4 = shift == 12;
  // The shift is a power of two: 9 gives 512 bytes, 12 gives 4096.
  m_ss = std::size_t{1} << shift;
  // A partial sector at the end is not counted. A file of 5632 bytes with 512-byte sectors has
  // (5632 - 512) / 512 = 10.
  m_sectors = m_file.size() < m_ss ? 0 : static_cast<std::uint32_t>((m_file.size() - m_ss) / m_ss);
  const std::uint32_t nFat = U32(m_file, 44);
  // The table's sectors lie in the file themselves, so their number cannot exceed the file's
  // sectors; this also bounds the memory taken below.
  if (nFat == 0 || nFat > m_sectors) {
    why = "the sector table's size is not sound";
    return false;
  }
  // The sector table's sectors: the header's list, then the list's chain.
  std::vector<std::uint32_t> fatSectors;
  for (std::size_t i = 0; i < kHeaderDifat && fatSectors.size() < nFat; ++i) fatSectors.push_back(U32(m_file, 76 + 4 * i));
  std::uint32_t difat = U32(m_file, 68);
  // Reached with work to do only when the header's 109 places were not enough. The announced count
  // `n` and the file's sector count both bound the walk, so a list that links back to itself still
  // ends.
  for (std::uint32_t d = 0, n = U32(m_file, 72); fatSectors.size() < nFat; ++d) {
    std::string_view s;
    if (d >= n || d >= m_sectors || !Sector(difat, s)) {
      why = "the sector table's list is cut short";
      return false;
    }
    // The last four bytes are the link to the next list sector and no table entry: 512 bytes hold
    // 127 numbers, with the link at byte 508.
    for (std::size_t k = 0; k + 4 < m_ss && fatSectors.size() < nFat; k += 4) fatSectors.push_back(U32(s, k));
    difat = U32(s, m_ss - 4);
  }
  for (std::uint32_t f : fatSectors) {
    std::string_view s;
    if (!Sector(f, s)) {
      why = "a sector of the sector table lies outside the file";
      return false;
    }
    // The table may end up with more entries than the file has sectors, as its last sector is
    // rarely full; ReadChain therefore passes m_sectors as the limit.
    for (std::size_t k = 0; k < m_ss; k += 4) m_fat.push_back(U32(s, k));
  }
  if (!ReadChain(U32(m_file, 48), m_dir, why)) return false;
  m_entries = m_dir.size() / kDirEntryBytes;
  if (m_entries == 0) {
    why = "the directory is empty";
    return false;
  }
  for (std::size_t e = 0; e < m_entries; ++e) {
    const std::string_view d = std::string_view(m_dir).substr(e * kDirEntryBytes, kDirEntryBytes);
    const std::uint16_t nameLen = U16(d, 64);
    const unsigned char type = static_cast<unsigned char>(d[66]);
    const bool used = type != 0;
    // The name length counts bytes with the terminating zero unit, so it is even, at most 64 and,
    // for a used entry, at least 2. For "Workbook" it is 18 and the zero unit sits at byte 16. The
    // first entry has to be the root, type 5.
    if (nameLen > kDirNameBytes || nameLen % 2 != 0 || (type != 0 && type != 1 && type != 2 && type != 5) ||
        (e == 0 && type != 5) || (used && (nameLen < 2 || U16(d, nameLen - 2) != 0))) {
      why = "directory entry " + std::to_string(e) + " is not sound";
      return false;
    }
    // Left sibling, right sibling and child. Just their range is tested, since Workbook goes
    // through the entries in storage order and follows no links. Links of unused entries do not
    // count.
    for (std::size_t link : {68, 72, 76}) {
      const std::uint32_t id = U32(d, link);
      if (used && id != kNoStream && id >= m_entries) {
        why = "directory entry " + std::to_string(e) + " links outside the directory";
        return false;
      }
    }
  }
  return true;
}

// Gives whole sectors, so the result can be longer than the stream in it; the caller cuts it to
// the recorded size.
bool TCompound::ReadChain(std::uint32_t start, std::string& out, std::string& why) const {
  std::vector<std::uint32_t> chain;
  if (!Chain(m_fat, start, m_sectors, chain)) {
    why = "a sector chain leaves the file or loops";
    return false;
  }
  out.clear();
  out.reserve(chain.size() * m_ss);
  for (std::uint32_t c : chain) {
    std::string_view s;
    // The result needs no test: Chain has accepted only numbers below m_sectors.
    Sector(c, s);
    out.append(s);
  }
  return true;
}

bool SameNameNoCase(std::string_view entry, std::uint16_t nameLen, const char* ascii) {
  const std::size_t n = std::strlen(ascii);
  // Two bytes a character and the terminating zero: "Book" must have length 10. Comparing lengths
  // first also keeps the longer name from matching on its beginning.
  if (nameLen != (n + 1) * 2) return false;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint16_t c = U16(entry, 2 * i);
    if (c >= 'a' && c <= 'z') c = static_cast<std::uint16_t>(c - 32);
    char a = ascii[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (c != static_cast<unsigned char>(a)) return false;
  }
  return true;
}

bool TCompound::Workbook(std::string& out, std::string& why) {
  const std::string_view dir(m_dir);
  std::size_t found = m_entries;
  // The outer loop is over the names, so a "Workbook" stream wins over a "Book" stream wherever
  // the two stand in the directory. `found` equal to m_entries means nothing was found yet.
  for (const char* name : {"Workbook", "Book"}) {
    for (std::size_t e = 0; e < m_entries && found == m_entries; ++e) {
      const std::string_view d = dir.substr(e * kDirEntryBytes, kDirEntryBytes);
      if (d[66] == 2 && SameNameNoCase(d, U16(d, 64), name)) found = e;
    }
  }
  if (found == m_entries) {
    why = "no workbook stream";
    return false;
  }
  const std::string_view d = dir.substr(found * kDirEntryBytes, kDirEntryBytes);
  const std::uint64_t size = m_v4 ? (static_cast<std::uint64_t>(U32(d, 124)) << 32 | U32(d, 120)) : U32(d, 120);
  // Compared before anything is gathered, so an absurd size ends here.
  if (size > m_file.size()) {
    why = "the workbook stream is larger than the file";
    return false;
  }
  if (size >= kMiniCutoff) {
    if (!ReadChain(U32(d, 116), out, why)) return false;
  } else {
    // A small stream lives in the mini stream (the root entry's), by the
    // mini sector table.
    std::string mini, table;
    const std::string_view root = dir.substr(0, kDirEntryBytes);
    if (!ReadChain(U32(root, 116), mini, why)) return false;
    const std::uint64_t miniSize = m_v4 ? (static_cast<std::uint64_t>(U32(root, 124)) << 32 | U32(root, 120))
                                        : U32(root, 120);
    // The chain brought whole sectors; cut to the root's size, the limit passed to Chain below
    // counts only mini sectors that belong to the mini stream.
    if (miniSize < mini.size()) mini.resize(static_cast<std::size_t>(miniSize));
    if (!ReadChain(U32(m_file, 60), table, why)) return false;
    std::vector<std::uint32_t> miniFat;
    for (std::size_t k = 0; k + 4 <= table.size(); k += 4) miniFat.push_back(U32(table, k));
    std::vector<std::uint32_t> chain;
    // Numbers here count 64-byte pieces of the mini stream, not file sectors. A workbook stream of
    // 3000 bytes takes a chain of 47.
    if (!Chain(miniFat, U32(d, 116), mini.size() / kMiniSector, chain)) {
      why = "the workbook's mini sector chain leaves the mini stream or loops";
      return false;
    }
    out.clear();
    for (std::uint32_t c : chain) out.append(mini, c * kMiniSector, kMiniSector);
  }
  if (out.size() < size) {
    why = "the workbook stream's chain is shorter than the stream";
    return false;
  }
  // Drops the unused rest of the last sector, which would otherwise be read as records.
  out.resize(static_cast<std::size_t>(size));
  return true;
}

// ---- the workbook stream ----

struct TRecord {
  std::uint16_t type = 0;
  // Offset of the record's header in the stream, the same measure in which a sheet's start is
  // given.
  std::size_t at = 0;
  std::string_view body;
};

// Bytes of a record and the CONTINUE records after it, read as one; a text
// whose characters run into the next record starts there again with its
// flags byte.
class TPieces {
 public:
  TPieces(const std::vector<TRecord>& recs, std::size_t first, std::size_t skip) {
    // A `skip` past the end gives an empty first piece instead of an exception from substr. The
    // pieces view the stream's bytes, so the record list is not needed after construction.
    m_parts.push_back(recs[first].body.substr(std::min(skip, recs[first].body.size())));
    for (std::size_t i = first + 1; i < recs.size() && recs[i].type == kContinue; ++i) m_parts.push_back(recs[i].body);
  }
  bool Skip(std::size_t n) {
    // Moves over record borders without expecting a flags byte, which is right for formatting runs
    // and extension data but not for characters.
    while (n > 0) {
      if (!Next()) return false;
      const std::size_t k = std::min(n, m_parts[m_part].size() - m_pos);
      m_pos += k;
      n -= k;
    }
    return true;
  }
  bool Byte(std::uint8_t& v) {
    if (!Next()) return false;
    v = static_cast<std::uint8_t>(m_parts[m_part][m_pos++]);
    return true;
  }
  bool Word(std::uint16_t& v) {
    std::uint8_t a = 0, b = 0;
    if (!Byte(a) || !Byte(b)) return false;
    v = static_cast<std::uint16_t>(a | b << 8);
    return true;
  }
  bool Long(std::uint32_t& v) {
    std::uint16_t a = 0, b = 0;
    if (!Word(a) || !Word(b)) return false;
    v = static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 16;
    return true;
  }
  // A text of the richer forms: count (16 or 8 bits), flags, the run and
  // extension counts the flags announce, the characters, the runs, the
  // extension.
  bool Text(bool wideCount, bool continued) {
    std::uint16_t cch = 0;
    std::uint8_t flags = 0, small = 0;
    if (wideCount ? !Word(cch) : !Byte(small)) return false;
    if (!wideCount) cch = small;
    if (!Byte(flags)) return false;
    // The two counts stand before the characters, the run count first, while the data they
    // announce follows after the characters.
    std::uint16_t runs = 0;
    std::uint32_t ext = 0;
    if ((flags & 0x08) && !Word(runs)) return false;
    if ((flags & 0x04) && !Long(ext)) return false;
    std::size_t left = cch;
    bool wide = flags & 0x01;
    while (left > 0) {
      // The width may change at a record border. With 10 two-byte characters and 6 bytes left, 3
      // are taken here; if the next record's flags byte says one-byte characters, the other 7 take
      // 7 bytes there. When not `continued`, no flags byte is consumed.
      if (!Next(continued ? &wide : nullptr)) return false;
      const std::size_t unit = wide ? 2 : 1;
      const std::size_t fit = (m_parts[m_part].size() - m_pos) / unit;
      if (fit == 0) return false;  // a character split between two records
      const std::size_t k = std::min(left, fit);
      m_pos += k * unit;
      left -= k;
    }
    // A formatting run takes four bytes.
    return Skip(static_cast<std::size_t>(runs) * 4) && Skip(ext);
  }
  std::size_t Left() const {
    std::size_t n = 0;
    for (std::size_t p = m_part; p < m_parts.size(); ++p) n += m_parts[p].size() - (p == m_part ? m_pos : 0);
    return n;
  }

 private:
  // At a byte to read: past an exhausted part into the next; a text's
  // characters take a new flags byte there.
  bool Next(bool* wide = nullptr) {
    // A loop rather than a single step, so that empty records in between are passed over. While
    // characters are being read, an empty record is a failure, because its flags byte is absent.
    while (m_part < m_parts.size() && m_pos >= m_parts[m_part].size()) {
      ++m_part;
      m_pos = 0;
      if (wide && m_part < m_parts.size()) {
        if (m_parts[m_part].empty()) return false;
        *wide = m_parts[m_part][0] & 0x01;
        m_pos = 1;
      }
    }
    return m_part < m_parts.size() && m_pos < m_parts[m_part].size();
  }

  std::vector<std::string_view> m_parts;
  std::size_t m_part = 0, m_pos = 0;
};

// A short text inside one record: an 8-bit count and, in BIFF8, a flags
// byte before the characters.
bool ShortTextFits(std::string_view body, std::size_t at, bool biff8) {
  if (at + 1 > body.size()) return false;
  const std::size_t cch = static_cast<unsigned char>(body[at]);
  if (!biff8) return at + 1 + cch <= body.size();
  if (at + 2 > body.size()) return false;
  const std::size_t unit = (body[at + 1] & 0x01) ? 2 : 1;
  // A BIFF8 "Sheet1" in two-byte characters at offset 6 needs 6 + 2 + 6 * 2 = 20 bytes.
  return at + 2 + cch * unit <= body.size();
}

// A text with a 16-bit count inside one record.
bool TextFits(const std::vector<TRecord>& recs, std::size_t i, std::size_t at, bool biff8) {
  const std::string_view body = recs[i].body;
  if (!biff8) return at + 2 <= body.size() && at + 2 + U16(body, at) <= body.size();
  // Built from a list of this one record, so CONTINUE records after it cannot lend their bytes.
  TPieces alone({recs[i]}, 0, at);
  return alone.Text(true, false);
}

class TWorkbookCheck {
 public:
  explicit TWorkbookCheck(std::string_view stream) : m_stream(stream) {}

  bool Run(std::string& why) {
    if (!Split(why)) return false;
    if (m_recs.empty() || m_recs[0].type != kBof || m_recs[0].body.size() < 4) {
      why = "the workbook stream does not begin with its start record";
      return false;
    }
    // The first record's version decides how the whole stream is read, as texts and several record
    // layouts differ between the two.
    const std::uint16_t version = U16(m_recs[0].body, 0);
    if (version != kBiff8 && version != kBiff5) {
      why = "only BIFF5 and BIFF8 workbooks are read";
      return false;
    }
    m_biff8 = version == kBiff8;
    for (std::size_t i = 0; i < m_recs.size(); ++i)
      if (!Record(i, why)) {
        why = "record " + std::to_string(m_recs[i].type) + " at " + std::to_string(m_recs[i].at) + ": " + why;
        return false;
      }
    // Done after the pass, since a sheet's start points forward to records not yet seen when its
    // entry is checked. A start in the middle of a record matches no offset and fails as well.
    for (std::uint32_t at : m_sheetStarts) {
      bool bof = false;
      for (const TRecord& r : m_recs)
        if (r.at == at) bof = r.type == kBof;
      if (!bof) {
        why = "a sheet's start " + std::to_string(at) + " is no start record";
        return false;
      }
    }
    return true;
  }

 private:
  bool Split(std::string& why) {
    std::size_t at = 0;
    // Fewer than four bytes at the end are no record and are ignored. Zero padding is cut into
    // empty records of type 0, four bytes apiece, which Record lets pass.
    while (at + 4 <= m_stream.size()) {
      TRecord r;
      r.type = U16(m_stream, at);
      const std::size_t len = U16(m_stream, at + 2);
      r.at = at;
      if (len > kMaxRecordBody || at + 4 + len > m_stream.size()) {
        why = "a record runs past the stream or is over-long";
        return false;
      }
      r.body = m_stream.substr(at + 4, len);
      m_recs.push_back(r);
      at += 4 + len;
    }
    return true;
  }

  // A cell's row, column and format in range (the first six bytes).
  bool Cell(std::string_view b, std::size_t need, std::string& why) {
    // The length must be tested before the fields are read; `need` is the least size of the record
    // type at hand.
    if (b.size() < need) {
      why = "a cell record is cut short";
      return false;
    }
    return CellAt(U16(b, 0), U16(b, 2), U16(b, 4), why);
  }
  bool CellAt(std::uint32_t row, std::uint32_t col, std::uint16_t xf, std::string& why) {
    // The upper bounds are one past the last used row and column: a sheet with just its first cell
    // has 0 to 1 in both. Without a dimension record only the column limit applies.
    if (col >= kMaxCols || (m_haveDim && (row < m_rowMin || row >= m_rowMax || col < m_colMin || col >= m_colMax))) {
      why = "a cell lies outside its sheet's dimensions";
      return false;
    }
    // Formats are numbered from 0 in stream order, so 16 of them allow numbers 0 to 15. With none
    // seen yet the number is not tested.
    if (m_xfs > 0 && xf >= m_xfs) {
      why = "a cell names a format that does not exist";
      return false;
    }
    return true;
  }

  // A `break` in the switch means a malformed record and leads to the general reason at the end;
  // cases with a reason of their own return false at once.
  bool Record(std::size_t i, std::string& why) {
    const TRecord& r = m_recs[i];
    const std::string_view b = r.body;
    switch (r.type) {
      case kBof:
        // Dimensions belong to one sheet and must not carry over into the next; formats and shared
        // texts serve the whole workbook and are kept.
        m_haveDim = false;
        return true;
      case kBoundSheet:
        if (b.size() < 6 || !ShortTextFits(b, 6, m_biff8)) break;
        if (U32(b, 0) >= m_stream.size()) {
          why = "a sheet starts past the stream";
          return false;
        }
        m_sheetStarts.push_back(U32(b, 0));
        return true;
      case kFormat:
        if (m_biff8 ? TextFits(m_recs, i, 2, true) : ShortTextFits(b, 2, false)) return true;
        break;
      case kXf:
        if (b.size() < (m_biff8 ? 20u : 16u)) break;
        ++m_xfs;
        return true;
      case kCodePage:
        if (b.size() >= 2) return true;
        break;
      case kSst: {
        if (!m_biff8 || b.size() < 8) break;
        m_sstCount = U32(b, 4);
        m_haveSst = true;
        TPieces p(m_recs, i, 8);
        // A shared text takes at least three bytes, a 16-bit count and its flags, so 30 bytes left
        // allow at most 10 texts. This bounds the loop by the data present, not by the announced
        // number.
        if (m_sstCount > p.Left() / 3) {
          why = "more shared texts than bytes for them";
          return false;
        }
        // One reader goes through the whole table, so a text begins where the one before it ended,
        // possibly in a later CONTINUE record.
        for (std::uint32_t k = 0; k < m_sstCount; ++k)
          if (!p.Text(true, true)) {
            why = "shared text " + std::to_string(k) + " runs past its records";
            return false;
          }
        return true;
      }
      case kDimension: {
        if (m_biff8 ? b.size() < 12 : b.size() < 8) break;
        // BIFF8 has 32-bit row numbers here, which moves the column fields from byte 4 to byte 8.
        m_rowMin = m_biff8 ? U32(b, 0) : U16(b, 0);
        m_rowMax = m_biff8 ? U32(b, 4) : U16(b, 2);
        m_colMin = U16(b, m_biff8 ? 8 : 4);
        m_colMax = U16(b, m_biff8 ? 10 : 6);
        if (m_rowMin > m_rowMax || m_rowMax > kMaxRows || m_colMin > m_colMax || m_colMax > kMaxCols) {
          why = "the sheet's dimensions are not sound";
          return false;
        }
        m_haveDim = true;
        return true;
      }
      case kLabel:
        if (!Cell(b, 8, why)) return false;
        if (TextFits(m_recs, i, 6, m_biff8)) return true;
        break;
      case kRString:
        if (!Cell(b, 8, why)) return false;
        // In BIFF8 the characters start at byte 9, after the count at 6 and the flags at 8: five
        // two-byte characters need 19 bytes.
        if (m_biff8 ? (b.size() >= 9 && 9 + static_cast<std::size_t>(U16(b, 6)) * ((b[8] & 1) ? 2 : 1) <= b.size())
                    : (6 + 2 + static_cast<std::size_t>(U16(b, 6)) <= b.size()))
          return true;
        break;
      case kLabelSst:
        if (b.size() < 10) break;
        if (!Cell(b, 10, why)) return false;
        // The shared text table has to come before the cells that use it, as it does when the
        // workbook's globals lead the stream.
        if (!m_haveSst || U32(b, 6) >= m_sstCount) {
          why = "a cell names a shared text that does not exist";
          return false;
        }
        return true;
      case kString:
        if (m_biff8) {
          // Unlike a cell's own text, this one may run on into CONTINUE records.
          TPieces p(m_recs, i, 0);
          if (p.Text(true, true)) return true;
        } else if (b.size() >= 2 && 2 + static_cast<std::size_t>(U16(b, 0)) <= b.size()) {
          return true;
        }
        break;
      case kNumber:
        return Cell(b, 14, why);
      case kRk:
        return Cell(b, 10, why);
      case kBoolErr:
        return Cell(b, 8, why);
      case kBlank:
        return Cell(b, 6, why);
      case kFormula:
        return Cell(b, 20, why);
      case kMulRk:
      case kMulBlank: {
        const std::size_t each = r.type == kMulRk ? 6 : 2;
        // Row, first column and last column take six bytes, the cells between them six or two
        // apiece. A kMulRk record of 18 bytes has (18 - 6) / 6 = 2 cells, so a first column of 3
        // requires a last column of 4.
        if (b.size() < 6 + each || (b.size() - 6) % each != 0) break;
        const std::uint32_t first = U16(b, 2);
        const std::uint32_t last = U16(b, b.size() - 2);
        const std::size_t n = (b.size() - 6) / each;
        if (last < first || last - first + 1 != n) break;
        // A cell's entry begins with its format number, so that is what is read at 4 + k * each.
        for (std::size_t k = 0; k < n; ++k)
          if (!CellAt(U16(b, 0), static_cast<std::uint32_t>(first + k), U16(b, 4 + k * each), why)) return false;
        return true;
      }
      default:
        // Other record types are accepted unread; CONTINUE records are looked at through the
        // record they extend.
        return true;
    }
    // Relies on `why` being empty at the start of the run, which CheckXlsWorkbook sees to.
    if (why.empty()) why = "its text or fields run past the record";
    return false;
  }

  std::string_view m_stream;
  std::vector<TRecord> m_recs;
  std::vector<std::uint32_t> m_sheetStarts;
  bool m_biff8 = true;
  bool m_haveSst = false;
  std::uint32_t m_sstCount = 0;
  // Formats seen so far; 0 switches the format test of the cells off.
  std::uint32_t m_xfs = 0;
  bool m_haveDim = false;
  std::uint32_t m_rowMin = 0, m_rowMax = 0, m_colMin = 0, m_colMax = 0;
};

}  // namespace xlscheck

bool CheckXlsWorkbook(std::string_view bytes, std::string& why) {
  why.clear();
  if (bytes.size() > kXlsMaxFileBytes) {
    why = "the file is larger than a workbook read here may be";
    return false;
  }
  using namespace xlscheck;
  TCompound cf(bytes);
  std::string stream;
  if (!cf.Open(why) || !cf.Workbook(stream, why)) return false;
  // The checker views `stream`, which lives until this function returns.
  return TWorkbookCheck(stream).Run(why);
}

}  // namespace quarn
