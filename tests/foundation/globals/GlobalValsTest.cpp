/*
 * Checks the process-wide numbered values and strings as they pass through GlobalVal.ini, and the
 * server type and unit globals beside them. Every test runs in its own temporary folder, set as
 * the program directory, with the shared store emptied before and after, since that state outlives
 * a test. The round-trip tests set values, save, close the file, clear the store and load again,
 * so what they compare can only have come from disk. Key parses the file separately, which tells
 * what was written from what the loader made of it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/IniDoc.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

class GlobalValFile : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDir(dir.path());
    GlobalValues().Clear();
  }
  void TearDown() override {
    // Closed here because dir, a member, is removed only after TearDown has returned.
    CloseGlobalValFile();
    GlobalValues().Clear();
    SetProgramDir({});
  }
  std::string Key(const std::string& k) {
    TIniDoc ini;
    ini.LoadFile((dir / "GlobalVal.ini").string());
    // The default tells a key that is missing from one stored with an empty text.
    return ini.ReadString("Setup", k, "<absent>");
  }
  test::TempDir dir;
};

TEST_F(GlobalValFile, FullSixtyFourBitValuesRoundTrip) {
  const std::int64_t values[] = {0, -1, -5, 5000000000LL, -5000000000LL, INT64_MAX, INT64_MIN};
  // Spread over indexes 0 to 420 in steps of 70; index 9 stays unset for the check further down.
  for (int i = 0; i < 7; ++i) GlobalValues().SetGlobalVal(i * 70, values[i]);
  GlobalValues().SetGlobalAVal(3, "  Mixed Case  text ");
  GlobalValues().SetGlobalAVal(499, "中文值");
  GlobalValues().SetGlobalAVal(5, "\"quoted\"");
  // Written as it stands, the line break would start a second line that sets value 9. CR and LF
  // each have to become a space, hence two spaces in the text read back.
  GlobalValues().SetGlobalAVal(6, "two\r\nGlobalVal9=1 lines");
  ASSERT_TRUE(SaveGrobalConfig());
  CloseGlobalValFile();

  GlobalValues().Clear();
  OpenGlobalValFile();
  ASSERT_TRUE(LoadGrobalConfig());
  for (int i = 0; i < 7; ++i) EXPECT_EQ(GlobalValues().GetGlobalVal(i * 70), values[i]) << i;
  EXPECT_EQ(GlobalValues().GetGlobalAVal(3), "  Mixed Case  text ");
  EXPECT_EQ(GlobalValues().GetGlobalAVal(499), "中文值");
  EXPECT_EQ(GlobalValues().GetGlobalAVal(5), "\"quoted\"");
  EXPECT_EQ(GlobalValues().GetGlobalAVal(6), "two  GlobalVal9=1 lines");  // no line of its own
  EXPECT_EQ(GlobalValues().GetGlobalVal(9), 0);
  EXPECT_EQ(Key("GlobalVal70"), "-1");
}

// The stop writes the whole 64-bit value: a value past 2^31 - 1 is not cut
// to its low 32 bits and comes back unchanged at the next start.
TEST_F(GlobalValFile, ValuesPastThirtyTwoBitsSurviveTheStopWriteAndTheStartRead) {
  // 2^31, then 2^32 + 5, which would come back as 5 if cut to 32 bits, then 2^53 + 1, which a
  // double cannot hold.
  const std::int64_t values[] = {2147483648LL, 4294967296LL + 5, 9007199254740993LL};
  for (int i = 0; i < 3; ++i) GlobalValues().SetGlobalVal(100 + i, values[i]);
  ASSERT_TRUE(SaveGrobalConfig());
  EXPECT_EQ(Key("GlobalVal100"), "2147483648");
  EXPECT_EQ(Key("GlobalVal101"), "4294967301");
  CloseGlobalValFile();
  GlobalValues().Clear();
  OpenGlobalValFile();
  ASSERT_TRUE(LoadGrobalConfig());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GlobalValues().GetGlobalVal(100 + i), values[i]) << i;
}

TEST_F(GlobalValFile, MissingFileIsCreatedFromTheCurrentValues) {
  GlobalValues().SetGlobalVal(7, 42);
  OpenGlobalValFile();
  ASSERT_TRUE(LoadGrobalConfig());
  EXPECT_EQ(Key("GlobalVal7"), "42");
  EXPECT_EQ(Key("GlobalVal499"), "0");
  EXPECT_EQ(Key("GlobalStrVal3"), "");
}

TEST_F(GlobalValFile, MalformedValuesKeepTheirCurrentValueAndAreLogged) {
  // Digits followed by letters, a number too large for 64 bits, a number between spaces and a
  // negative one.
  dir.Write("GlobalVal.ini",
            "[Setup]\r\nGlobalVal1=12abc\r\nGlobalVal2=99999999999999999999\r\nGlobalVal3= 17 \r\n"
            "GlobalVal4=-5\r\n");
  // Neither is zero, so a kept value cannot be mistaken for a reset one.
  GlobalValues().SetGlobalVal(1, 11);
  GlobalValues().SetGlobalVal(2, 22);
  test::CaptureLog log;
  OpenGlobalValFile();
  ASSERT_TRUE(LoadGrobalConfig());
  EXPECT_EQ(GlobalValues().GetGlobalVal(1), 11);
  EXPECT_EQ(GlobalValues().GetGlobalVal(2), 22);
  EXPECT_EQ(GlobalValues().GetGlobalVal(3), 17);
  EXPECT_EQ(GlobalValues().GetGlobalVal(4), -5);  // negatives load whole
  EXPECT_TRUE(log.Contains("GlobalVal1"));
  EXPECT_TRUE(log.Contains("GlobalVal2"));
  // The kept value has also replaced 12abc in the file by the end of the load.
  EXPECT_EQ(Key("GlobalVal1"), "11");
}

TEST_F(GlobalValFile, ValuesAreSafeUnderConcurrentUse) {
  std::vector<std::thread> th;
  for (int t = 0; t < 8; ++t)
    th.emplace_back([t] {
      for (int i = 0; i < 1000; ++i) {
        // Whichever thread writes a slot last, its low 40 bits are zero: thread 3 stores 3 * 2^40.
        // The final check relies on this, as the winner is not known.
        GlobalValues().SetGlobalVal(i % 500, static_cast<std::int64_t>(t) << 40);
        GlobalValues().SetGlobalAVal(i % 500, std::string(static_cast<size_t>(t + 1), 'x'));
        (void)GlobalValues().GetGlobalAVal((i + 1) % 500);
      }
    });
  // Runs before the joins, so the save reads the values while threads may still be changing them.
  SaveGrobalConfig();
  for (auto& x : th) x.join();
  for (int i = 0; i < 500; ++i) EXPECT_EQ(GlobalValues().GetGlobalVal(i) & ((1LL << 40) - 1), 0);
}

// Saved every 10 s: a file that cannot be written (a full disk) is logged
// once, and again only after a save went through in between.
TEST_F(GlobalValFile, AFileThatCannotBeWrittenIsLoggedOncePerOutage) {
  ASSERT_TRUE(SaveGrobalConfig());
  test::CaptureLog log;
  std::filesystem::remove(dir / "GlobalVal.ini");
  std::filesystem::create_directories(dir / "GlobalVal.ini");  // every save fails
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(SaveGrobalConfig());
  EXPECT_EQ(log.Count(), 1u);
  std::filesystem::remove(dir / "GlobalVal.ini");
  GlobalValues().SetGlobalVal(1, 11);
  // A save that goes through ends the outage, so the next failure is logged again and the count
  // goes from 1 to 2.
  ASSERT_TRUE(SaveGrobalConfig());
  EXPECT_EQ(Key("GlobalVal1"), "11");
  std::filesystem::remove(dir / "GlobalVal.ini");
  std::filesystem::create_directories(dir / "GlobalVal.ini");
  EXPECT_FALSE(SaveGrobalConfig());
  EXPECT_EQ(log.Count(), 2u);
}

TEST_F(GlobalValFile, ServerTypeFromServerInfo) {
  // Spaces and a line end around the number are accepted, but the text as a whole must be one
  // number: "5\r\n6" gives 0, not 5.
  struct Case {
    const char* text;
    std::int32_t type;
  } cases[] = {{" 5 ", 5}, {"5\r\n", 5}, {"5\r\n6", 0}, {"abc", 0}, {"", 0}, {"-3", -3}};
  for (const Case& c : cases) {
    dir.Write("ServerInfo.txt", c.text);
    EXPECT_EQ(ReadServerType(), c.type) << '"' << c.text << '"';
  }
  std::filesystem::remove(dir / "ServerInfo.txt");
  EXPECT_EQ(ReadServerType(), 0);
}

TEST_F(GlobalValFile, UnitGlobalsComeAndGo) {
  dir.Write("ServerInfo.txt", "7");
  // The type is read during this call, so ServerInfo.txt must already be there.
  InitUnitGlobals();
  EXPECT_EQ(g_ServerType.load(), 7);
  ASSERT_NE(g_WilImageList, nullptr);
  ASSERT_NE(g_HeroPickItemsList, nullptr);
  ASSERT_NE(g_KuaFuVal, nullptr);
  FinalUnitGlobals();
  EXPECT_EQ(g_WilImageList, nullptr);
  EXPECT_EQ(g_KuaFuAbil, nullptr);
  // Reset by hand, or the 7 would stay visible to later tests in the same process.
  g_ServerType.store(0);
}

}  // namespace
}  // namespace quarn
