// Reading .map files: both layouts, cell flags, the walkable pool and the
// files that must be refused.
#include <gtest/gtest.h>

#include "MapTestKit.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"
#include "world/maps/MapFile.h"
#include "support/TestPaths.h"

using namespace quarn;
using namespace quarn::test;

// Checks the .map reader from raw bytes to map cells. ParseMapFile checks the bytes and yields a
// TMapFileData, whose btFlags hold one raw byte per cell; LoadCells turns those bytes into the
// cell flags and the walkable pool of a TEnvirnoment, and LoadMapData does the whole trip from a
// path. Cells are stored column by column, so cell (x, y) is record x * height + y. Several tests
// patch single bytes by offset: the tag sits at 20, the width at 22 and the height at 24, low byte
// first.
TEST(MapFile, BothLayoutsGiveTheSameCells) {
  const std::vector<std::string> rows = {"..#x.", "#.x..", "..#.."};
  for (std::uint16_t tag : {std::uint16_t(0), std::uint16_t(12), kMapTagExtended}) {
    SCOPED_TRACE(tag);
    TempDir dir;
    auto path = WriteTestMap(dir, "a.map", rows, tag);
    TEnvirnoment m;
    ASSERT_TRUE(m.LoadMapData(path));
    EXPECT_EQ(m.Header.bhAttribut, tag);
    ASSERT_EQ(m.Width(), 5);
    ASSERT_EQ(m.Height(), 3);
    // The picture is indexed row first while the file runs column first; because the map is 5 wide
    // and 3 high, swapped axes would not go unnoticed.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const char c = rows[y][x];
        const std::uint8_t want = c == '.' ? 0 : c == '#' ? CELL_NOWALK : CELL_NOVALID;
        EXPECT_EQ(m.GetMapCellInfo(x, y)->Flag(), want) << x << "," << y;
      }
  }
}

TEST(MapFile, StandardLayoutSizeAndColumnOrder) {
  // A 3x2 map holds 28 + 4 + 84 bytes; records run (0,0), (0,1), (1,0) ...
  std::string bytes = MapFileBytes(OpenMapRows(3, 2));
  // The stretch between header and cells grows with the map: 4 bytes here, 3 for a 2x2 map and 12
  // for a 4x4 one. Cell offsets must therefore be worked out from the size; the six cells take 6 *
  // 14 = 84 bytes.
  ASSERT_EQ(bytes.size(), 28u + 4u + 84u);
  // Record 3 is cell (1, 1): make it a wall; record 4, cell (2, 0): invalid.
  bytes[32 + 3 * 14] = 2;
  // Dividing the record number by the height gives the column and the remainder gives the row: 4 /
  // 2 is column 2, row 0, at byte 32 + 56 = 88.
  bytes[32 + 4 * 14] = 0;
  TMapFileData d;
  std::string err;
  ASSERT_TRUE(ParseMapFile(bytes, d, err)) << err;
  TEnvirnoment m;
  m.LoadCells(d);
  EXPECT_EQ(m.GetMapCellInfo(1, 1)->Flag(), CELL_NOWALK);
  EXPECT_EQ(m.GetMapCellInfo(2, 0)->Flag(), CELL_NOVALID);
  // Cell (1, 0) is record 2, just before the patched ones, so an offset wrong by one record would
  // show up here.
  EXPECT_EQ(m.GetMapCellInfo(1, 0)->Flag(), 0);
}

// Only the two lowest bits decide. Bit 0 makes the cell walkable whatever else is set (3 and 0xFF
// give 0); without it, bit 1 means CELL_NOWALK (6 is binary 110); with neither, as in 4, the cell
// is CELL_NOVALID.
TEST(MapFile, FlagBitsOfTheFirstByte) {
  struct Case {
    std::uint8_t b;
    std::uint8_t flag;
  } cases[] = {{1, 0}, {3, 0}, {0xFF, 0}, {2, CELL_NOWALK}, {6, CELL_NOWALK}, {0, CELL_NOVALID}, {4, CELL_NOVALID}};
  for (auto c : cases) {
    std::string bytes = MapFileBytes(OpenMapRows(2, 2));
    bytes[28 + 3] = static_cast<char>(c.b);  // cell (0,0), standard layout skips 3 bytes
    TMapFileData d;
    std::string err;
    ASSERT_TRUE(ParseMapFile(bytes, d, err));
    TEnvirnoment m;
    m.LoadCells(d);
    EXPECT_EQ(m.GetMapCellInfo(0, 0)->Flag(), c.flag) << int(c.b);
  }
}

TEST(MapFile, WalkablePoolAndLastWalkableCell) {
  auto m = MakeMap({".#", "..", "x#"});
  // Column order: (0,0), (0,1), (1,1) walkable.
  std::vector<std::uint32_t> want = {0u, (1u << 16) | 0u, (1u << 16) | 1u};
  // An entry packs y into the upper 16 bits and x into the lower, so (1, 1) is 65537. The
  // comparison is on the whole vector, so the column order counts too.
  EXPECT_EQ(m->m_arrCanMovePoint, want);
  EXPECT_EQ(m->m_ACanMovePoint.x, 1);
  EXPECT_EQ(m->m_ACanMovePoint.y, 1);

  auto closed = MakeMap({"##", "##"});
  EXPECT_TRUE(closed->m_arrCanMovePoint.empty());
  // With an empty pool the call leaves both outputs as they were, so a caller has to preset them
  // or check the pool first.
  std::int32_t x = 77, y = 88;
  closed->GetRandCanMovePoint(x, y);
  EXPECT_EQ(x, 77);
  EXPECT_EQ(y, 88);
  // x and y still hold 77 and 88, outside this 2x3 map, so the call has to overwrite them. The
  // pick is random, hence the check for walkability instead of a fixed cell.
  m->GetRandCanMovePoint(x, y);
  EXPECT_TRUE(m->GetMapCellInfo(x, y)->FlagCanMove());
}

TEST(MapFile, BadFilesAreRefusedAndLogged) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* logged;
  };
  std::string good = MapFileBytes(OpenMapRows(4, 4));
  std::string ext = MapFileBytes(OpenMapRows(4, 4), kMapTagExtended);
  // Puts a new width and height into a good header, low byte first: 60000 is 0xEA60 and becomes
  // 0x60, 0xEA. The 4096 filler bytes are plenty for 1x10, so only the range rule can refuse that
  // one; for 60000x10 they are far too few, yet the range message is expected, so the range is
  // tested before the length.
  auto sized = [&](std::uint16_t w, std::uint16_t h) {
    std::string s = good.substr(0, 28);
    s[22] = static_cast<char>(w & 0xFF);
    s[23] = static_cast<char>(w >> 8);
    s[24] = static_cast<char>(h & 0xFF);
    s[25] = static_cast<char>(h >> 8);
    return s + std::string(4096, '\1');
  };
  // One missing byte is enough to refuse a standard file; the extended one loses exactly its last
  // 16-byte cell record.
  std::vector<Case> cases = {
      {"header cut", good.substr(0, 20), "no complete header"},
      {"body cut", good.substr(0, good.size() - 1), "shorter than its header"},
      {"extended body cut", ext.substr(0, ext.size() - 16), "shorter than its header"},
      {"too wide", sized(60000, 10), "out of range"},
      {"too many cells", sized(4096, 4096), "out of range"},
      {"one column", sized(1, 10), "out of range"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("bad.map", c.bytes);
    CaptureLog log;
    TEnvirnoment m;
    m.sMapName = "bad";
    EXPECT_FALSE(m.LoadMapData(dir / "bad.map"));
    EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    // A refused file must not leave a half-filled map behind.
    EXPECT_TRUE(m.MapCellArray.empty());
    TMapFileData d;
    std::string err;
    // The parser has to refuse on its own, since callers can hand it bytes without going through
    // LoadMapData.
    EXPECT_FALSE(ParseMapFile(c.bytes, d, err));
  }
  TempDir dir;
  CaptureLog log;
  TEnvirnoment m;
  EXPECT_FALSE(m.LoadMapData(dir / "missing.map"));
  EXPECT_TRUE(log.Contains("not found"));
}

TEST(MapFile, UnknownTagWithTheExtendedSizeIsReadInTheStandardLayoutAndLogged) {
  auto rows = OpenMapRows(4, 4);
  rows[1][2] = '#';  // a wall
  std::string bytes = MapFileBytes(rows, kMapTagExtended);
  bytes[20] = 7;  // an extended-size file whose tag is not the extended one
  bytes[21] = 0;
  // 4x4: standard 28 + 12 + 14*16 = 264 bytes, extended 28 + 80 + 16*16 = 364.
  ASSERT_EQ(bytes.size(), 364u);
  TempDir dir;
  dir.Write("odd.map", bytes);
  CaptureLog log;
  TEnvirnoment m;
  m.sMapName = "odd";
  // Loading succeeds because 364 bytes cover the 264 the standard layout needs; the other 100
  // count as trailing bytes. The log line is the only sign that something was odd.
  EXPECT_TRUE(m.LoadMapData(dir / "odd.map"));
  EXPECT_TRUE(log.Contains("unknown map format tag 7"));
  EXPECT_TRUE(log.Contains("standard layout 264 bytes, extended layout 364 bytes"));
  TMapFileData d;
  std::string err;
  ASSERT_TRUE(ParseMapFile(bytes, d, err)) << err;
  // The header keeps the tag as read, so it is not rewritten to a known one.
  EXPECT_EQ(d.Header.bhAttribut, 7);
  // Standard cells start at 28 + 12 and are 14 bytes apart.
  for (std::size_t i = 0; i < d.btFlags.size(); ++i)
    EXPECT_EQ(d.btFlags[i], static_cast<std::uint8_t>(bytes[40 + i * 14])) << i;
}

TEST(MapFile, TrailingBytesAreAccepted) {
  // The size from the header is a minimum, not an exact match.
  std::string bytes = MapFileBytes(OpenMapRows(3, 3)) + std::string(10, '\0');
  TMapFileData d;
  std::string err;
  EXPECT_TRUE(ParseMapFile(bytes, d, err)) << err;
}

TEST(MapFile, BuildAndWriteRoundTrip) {
  // These are raw file bytes, not CELL_ flags: cell (0, 1) holds 2, a wall, and cell (1, 0) holds
  // 0, invalid.
  std::vector<std::uint8_t> flags = {1, 2, 0, 1, 1, 2};  // 3 x 2, column order
  for (std::uint16_t tag : {std::uint16_t(0), MAP_TAG_EXTENDED}) {
    TempDir dir;
    std::string err;
    ASSERT_TRUE(WriteMapFile(dir / "Map" / "r.map", BuildMapFile(3, 2, tag, flags, "round"), err)) << err;
    TMapFileData d;
    ASSERT_TRUE(ReadMapFile(dir / "Map" / "r.map", d, err)) << err;
    EXPECT_EQ(d.btFlags, flags);
    // The title starts with its length byte, and "round" has five letters.
    EXPECT_EQ(d.Header.sTitle[0], 5);
    // A finished write leaves no temporary file next to the map.
    EXPECT_FALSE(std::filesystem::exists(dir / "Map" / "r.map.tmp"));
  }
}

TEST(MapFile, LargeMapReadsInBlocks) {
  // More cells than one read block holds; the last column must still be right.
  auto rows = OpenMapRows(400, 300);
  // Cell (399, 299) is record 399 * 300 + 299 = 119999, the very last of 120000, so a slip at any
  // block border before it would move the wall.
  rows[299][399] = '#';
  TempDir dir;
  auto path = WriteTestMap(dir, "big.map", rows, kMapTagExtended);
  TEnvirnoment m;
  ASSERT_TRUE(m.LoadMapData(path));
  EXPECT_EQ(m.GetMapCellInfo(399, 299)->Flag(), CELL_NOWALK);
  EXPECT_EQ(m.GetMapCellInfo(398, 299)->Flag(), 0);
}

TEST(MapFile, SampleMapLoads) {
  TEnvirnoment m;
  ASSERT_TRUE(m.LoadMapData(test::SourceDir() / "sample/Map/0.map"));
  EXPECT_EQ(m.Width(), 48);
  EXPECT_EQ(m.Height(), 40);
  EXPECT_FALSE(m.GetMapCellInfo(0, 0)->FlagCanMove());
  EXPECT_TRUE(m.GetMapCellInfo(24, 20)->FlagCanMove());
}

TEST(MapFile, ToolWritesWhatTheReaderReads) {
  // Probes for the interpreter first, so a machine without it skips the test instead of failing
  // it.
  if (std::system("/usr/bin/python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
  TempDir dir;
  dir.Write("pic.txt", "..#\nx..\n");
  const std::string tool = (test::SourceDir() / "tools/mkmap.py").string();
  for (int tag : {0, 735}) {
    const auto out = dir / ("t" + std::to_string(tag) + ".map");
    const std::string cmd = "/usr/bin/python3 '" + tool + "' --picture '" + (dir / "pic.txt").string() + "' --tag " +
                            std::to_string(tag) + " '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    TMapFileData got, want;
    std::string err;
    ASSERT_TRUE(ParseMapFile(dir.Read(out.filename().string()), got, err)) << err;
    ASSERT_TRUE(ParseMapFile(MapFileBytes({"..#", "x.."}, static_cast<std::uint16_t>(tag)), want, err));
    EXPECT_EQ(got.Header.bhAttribut, tag);
    // The reader tolerates surplus bytes, so the tool's exact file size needs its own check.
    EXPECT_EQ(dir.Read(out.filename().string()).size(), MapFileSize(want.Header));
    EXPECT_EQ(got.btFlags, want.btFlags);
  }
}

TEST(MapFile, DamagedHeadersNeverReadPastTheEnd) {
  // Deterministic damage to sizes, tag and length; under the sanitizers any
  // read beyond the bytes present fails the run.
  const std::string base = MapFileBytes(OpenMapRows(6, 5));
  // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < 3000; ++i) {
    std::string s = base;
    // Offsets 20 to 25 cover tag, width and height. The byte is changed before the resize because
    // the new length may be less than 26.
    s[20 + next() % 6] = static_cast<char>(next() >> 16);
    // The new length runs from 0 to 63 bytes beyond the original, so both cut and padded files
    // occur.
    s.resize(next() % (base.size() + 64));
    TMapFileData d;
    std::string err;
    // Either outcome is fine as long as it is consistent: an accepted file has one flag per cell
    // and is at least as long as its header demands, and a refused one gives a reason.
    if (ParseMapFile(s, d, err)) {
      EXPECT_EQ(d.btFlags.size(), size_t(d.Header.wWidth) * d.Header.wHeight);
      EXPECT_LE(MapFileSize(d.Header), s.size());
    } else {
      EXPECT_FALSE(err.empty());
    }
  }
}
