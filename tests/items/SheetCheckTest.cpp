// The workbook check made before the library reader: every workbook a
// writer makes passes (the sample world's, other writers' seeds, ours); a
// workbook whose lengths or indexes point outside their records is refused
// with a reason, and the reader never sees it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "ItemsTestSupport.h"
#include "items/sheet/Biff8Writer.h"
#include "items/sheet/KRExcel.h"
#include "items/sheet/XlsCheck.h"
#include "support/TestPaths.h"

namespace quarn {
namespace {

std::string FileBytes(const std::filesystem::path& p) {
  // Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
  // string.
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Stores the low byte first, as the workbook format does: 0x1234 becomes 34 12. There is no range
// check, so at + 1 must lie inside the string.
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
std::uint16_t Get16(const std::string& b, std::size_t at) {
  // The unsigned casts matter where char is signed: a byte of 0xFF would otherwise widen to -1 and
  // set the high bits too.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// The file offset of the body of the first record of `type` in our writer's
// file (its stream starts at the first sector).
std::size_t BodyOf(const std::string& file, std::uint16_t type) {
  // A record is a two-byte type, a two-byte body length and the body. The walk starts behind the
  // 512-byte file header and hops from head to head, so the type sits at the returned offset minus
  // 4 and the length at minus 2.
  for (std::size_t at = 512; at + 4 <= file.size();) {
    const std::uint16_t t = Get16(file, at), len = Get16(file, at + 2);
    if (t == type) return at + 4;
    at += 4 + len;
  }
  return std::string::npos;
}

TEST(SheetCheck, WorkbooksOfEveryWriterPass) {
  namespace fs = std::filesystem;
  int n = 0;
  for (const fs::path& dir : {test::SourceDir() / "sample", test::FixturesDir() / "fuzz" / "sheet_reader"}) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      const bool otherWriters = dir.filename() == "sheet_reader";
      if (!e.is_regular_file() || e.path().extension() != ".xls") continue;
      if (otherWriters && name.rfind("xlwt", 0) != 0) continue;  // the rest are broken on purpose
      std::string why;
      EXPECT_TRUE(CheckXlsWorkbook(FileBytes(e.path()), why)) << e.path() << ": " << why;
      ++n;
    }
  }
  // Guards against a pass with nothing checked, as when the folders hold no workbooks.
  EXPECT_GT(n, 20);
  TXlsSheet a("表");
  // These 2000 different texts take over 23,000 bytes as 16-bit characters, more than the 8224 a
  // single BIFF8 record may hold, so the shared text table has to run on into further records. The
  // second sheet covers the case of no cells.
  for (int r = 0; r < 2000; ++r) a.PutText(r, 0, "键" + std::to_string(r));
  TXlsSheet b("Empty");
  std::string why;
  EXPECT_TRUE(CheckXlsWorkbook(BuildCompoundFile(BuildBiff8Workbook({&a, &b})), why)) << why;
}

// The fuzzer's find: a directory entry's name length far past its 64 bytes,
// which the library handed to its text conversion.
TEST(SheetCheck, TheFuzzersWorkbookIsRefusedBeforeTheReader) {
  test::TItemsEnv env;
  const std::filesystem::path found = test::FixturesDir() / "fuzz" / "sheet_reader" / "sheet_reader-stack-underflow.xls";
  const std::string path = (env.Data() / "found.xls").string();
  std::filesystem::copy_file(found, path);
  std::vector<std::unique_ptr<TXlsSheet>> sheets;
  std::string err;
  EXPECT_FALSE(ReadXlsFile(path, sheets, err));
  // Matching the message keeps a refusal for some other cause, such as a file that can't be
  // opened, from passing as this one.
  EXPECT_NE(err.find("not a sound .xls workbook"), std::string::npos) << err;
  EXPECT_TRUE(sheets.empty());
}

TEST(SheetCheck, LengthsAndIndexesOutsideTheirRecordsAreRefused) {
  // One text and one number, so that the file has both a shared-text cell (0x00FD) and a number
  // cell (0x0203) for the cases to spoil.
  TXlsSheet a("Sheet");
  a.PutText(0, 0, "one");
  a.PutNumber(1, 1, 2.5);
  const std::string good = BuildCompoundFile(BuildBiff8Workbook({&a}));
  std::string why;
  ASSERT_TRUE(CheckXlsWorkbook(good, why)) << why;
  // The explicit length of 16 is needed because the UTF-16 name contains zero bytes. The name
  // opens its directory entry, so dirName is also the entry's start.
  const std::size_t dirName = good.find(std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
  ASSERT_NE(dirName, std::string::npos);
  struct Case {
    const char* what;
    // Spoils one field of the file; the second argument is the directory entry's offset. In the
    // entry the name length is at 64, the type at 66, the first sector at 116 and the stream size
    // at 120. The other cases go by record: the good file has one shared text, so index 5 has no
    // target, and column 300 is past the format's 256.
    void (*spoil)(std::string&, std::size_t);
  } cases[] = {
      {"a directory name length past the entry", [](std::string& b, std::size_t d) { Put16(b, d + 64, 0xFFFF); }},
      {"a directory entry of no known type", [](std::string& b, std::size_t d) { b[d + 66] = static_cast<char>(0xFF); }},
      {"the workbook's chain past the file", [](std::string& b, std::size_t d) { Put32(b, d + 116, 90000); }},
      {"a stream larger than the file", [](std::string& b, std::size_t d) { Put32(b, d + 120, 0x7FFFFFFF); }},
      {"the sector table outside the file", [](std::string& b, std::size_t) { Put32(b, 76, 90000); }},
      {"more shared texts than bytes", [](std::string& b, std::size_t) { Put32(b, BodyOf(b, 0x00FC) + 4, 1000000); }},
      {"a shared text longer than its record",
       [](std::string& b, std::size_t) { Put16(b, BodyOf(b, 0x00FC) + 8, 0x7FFF); }},
      {"a cell's shared text that does not exist",
       [](std::string& b, std::size_t) { Put32(b, BodyOf(b, 0x00FD) + 6, 5); }},
      {"a cell outside the dimensions", [](std::string& b, std::size_t) { Put16(b, BodyOf(b, 0x0203) + 2, 200); }},
      {"dimensions past the format", [](std::string& b, std::size_t) { Put16(b, BodyOf(b, 0x0200) + 10, 300); }},
      {"a sheet starting past the stream", [](std::string& b, std::size_t) { Put32(b, BodyOf(b, 0x0085), 0x00FFFFFF); }},
      {"a sheet name longer than its record", [](std::string& b, std::size_t) { b[BodyOf(b, 0x0085) + 6] = '\x7F'; }},
      {"a record past the stream", [](std::string& b, std::size_t) { Put16(b, BodyOf(b, 0x0085) - 2, 0x2000); }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so the refusal comes from that one change to a file that passed
    // above.
    std::string bad = good;
    c.spoil(bad, dirName);
    // Cleared so that the reason left by the case before can't satisfy the check below.
    why.clear();
    EXPECT_FALSE(CheckXlsWorkbook(bad, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

}  // namespace
}  // namespace quarn
