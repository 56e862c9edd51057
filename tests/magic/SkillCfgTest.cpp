/*
 * Exercises the skill settings store: its built-in numbers and texts, writes in memory, saving to
 * and loading from SkillConfig.conf, and its life as a started service. Up to the reload test, the
 * tests build TSkillCfgManager directly on a path in a fresh temporary directory, so no stored
 * setting carries over between them. The last two go through the magic services and process-wide
 * pointers instead; there the store finds its file through the program directory, which has to be
 * set before the store is created. A skill and setting pair that is stored hides its built-in
 * defaults at all levels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CaptureLog.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "magic/skillcfg/SkillCfgManager.h"

namespace quarn {
namespace {

// One expected default. The value is a signed int because a default can be negative, as for skill
// 122, setting 9, level 5, which gives -1.
struct Def {
  int skill, setting, level, value;
};

TEST(SkillCfg, DefaultsTable) {
  const Def defs[] = {
      {131, 2, 3, 69},  {131, 4, 0, 1},   {131, 2, 10, 95}, {131, 3, 5, 20},  {131, 1, 7, 5},
      {1, 1, 3, 40},    {2, 2, 10, 5},    {29, 3, 4, 20},   {6, 5, 9, 3000},  {6, 4, 3, 3},
      {6, 4, 2, 0},     {8, 3, 7, 4},     {14, 3, 6, 6},    {15, 3, 6, 0},    {17, 1, 30, 0},
      {17, 2, 4, 880},  {20, 1, 3, 56},   {24, 2, 10, 5},   {30, 3, 6, 5},    {30, 3, 5, 10},
      {89, 3, 1, 1},    {89, 3, 2, 2},    {89, 5, 10, 30},  {114, 7, 0, 1},   {114, 6, 3, 0},
      {114, 9, 3, 0},   {114, 4, 7, 3},   {114, 0, 0, 1},   {122, 9, 5, -1},  {123, 2, 10, 100},
      {127, 1, 4, 21},  {127, 1, 10, 96}, {127, 2, 4, 64},  {127, 2, 10, 157}, {127, 1, 0, 5},
      {129, 1, 5, 90},  {129, 1, 6, 110}, {129, 1, 10, 200}, {130, 5, 6, 60}, {130, 3, 10, 50},
      {132, 1, 3, 15},  {132, 1, 4, 20},  {133, 3, 9, 1},   {134, 4, 6, 80},  {140, 2, 2, 2},
      {140, 2, 5, 3},   {140, 5, 1, 1860}, {142, 4, 9, 100}, {142, 4, 10, 0}, {160, 5, 2, 1000},
      {197, 9, 5, 30},  {107, 6, 1, 1},   {108, 4, 1, 50},  {109, 6, 0, 20},  {27, 6, 0, 25},
      {28, 1, 5, 0},    {137, 3, 2, 0},   {36, 9, 2, 1},    {135, 5, 0, 3000}, {136, 6, 1, 100},
  };
  // The directory starts without a settings file, so no pair is stored and each lookup below falls
  // through to the built-in table.
  test::TempDir dir;
  TSkillCfgManager m((dir / "SkillConfig.conf").string());
  // The streamed skill, setting and level name the failing row; the loop shares one EXPECT_EQ, so
  // its own message would not tell the rows apart.
  for (const Def& d : defs)
    EXPECT_EQ(m.GetValue(d.skill, d.setting, d.level, false), d.value)
        << d.skill << "," << d.setting << "," << d.level;
}

TEST(SkillCfg, TextVariantDefaults) {
  test::TempDir dir;
  TSkillCfgManager m((dir / "SkillConfig.conf").string());
  std::string ps;
  // The text overload's result is not the number of the plain overload. For a pair that is not
  // stored it depends on the setting: 0 for skill 140 here, 5 for skill 160 below.
  EXPECT_EQ(m.GetValue(140, 1, 1, ps, false), 0);
  EXPECT_EQ(ps, "焰魔兽");
  m.GetValue(140, 1, 0, ps, false);
  EXPECT_EQ(ps, "焰魔兵");
  m.GetValue(140, 1, 7, ps, false);
  EXPECT_EQ(ps, "焰魔将");
  EXPECT_EQ(m.GetValue(160, 5, 3, ps, false), 5);
  EXPECT_EQ(ps, "稻草人");
  // This pair has a numeric default of 69 at level 3 but no text default, so the overload gives 0
  // and clears the text left in ps by the previous call.
  EXPECT_EQ(m.GetValue(131, 2, 3, ps, false), 0);
  EXPECT_EQ(ps, "");
  // Writing one level's text stores the whole pair. From here the text overload returns 1 for it,
  // and level 2 reads an empty text instead of a default.
  m.SetValuePs(140, 1, 1, "骷髅");
  EXPECT_EQ(m.GetValue(140, 1, 1, ps, false), 1);
  EXPECT_EQ(ps, "骷髅");
  EXPECT_EQ(m.GetValue(140, 1, 2, ps, false), 1);
  EXPECT_EQ(ps, "");
}

TEST(SkillCfg, PresenceRuleAndLaterEntriesWin) {
  test::TempDir dir;
  // Four entries for three pairs. Setting 5 appears twice, so level 1 must read 20 and not 10; its
  // level 11 lies out of range, and setting 6 has no level list at all.
  dir.Write("SkillConfig.conf",
            R"({"SkillConfig":[{"SkillId":131,"SCId":2,"LvValues":[{"Level":3,"Value":7}]},)"
            R"({"SkillId":131,"SCId":5,"LvValues":[{"Level":1,"Value":10}]},)"
            R"({"SkillId":131,"SCId":5,"LvValues":[{"Level":1,"Value":20},{"Level":11,"Value":3}]},)"
            R"({"SkillId":131,"SCId":6}]})");
  TSkillCfgManager m((dir / "SkillConfig.conf").string());
  EXPECT_EQ(m.GetValue(131, 2, 3, false), 7);
  EXPECT_EQ(m.GetValue(131, 2, 5, false), 0);   // stored pair: no default at other levels
  EXPECT_EQ(m.GetValue(131, 2, 3, true), 69);   // the form's default view
  EXPECT_EQ(m.GetValue(131, 3, 5, false), 20);  // other settings keep their defaults
  EXPECT_EQ(m.GetValue(131, 5, 1, false), 20);
  EXPECT_EQ(m.GetValue(131, 2, 11, false), 0);  // outside 0 to 10
  EXPECT_EQ(m.RecordCount(), 2u);               // no record without "LvValues"
}

// A page save's batch: values and texts of several settings stored
// together; a level outside 0 to 10 is skipped (logged), the rest kept; a
// text is cut to its 30 legacy bytes; a new pair starts at zero.
TEST(SkillCfg, BatchWriteStoresValuesAndTextsTogether) {
  test::TempDir dir;
  TSkillCfgManager m((dir / "SkillConfig.conf").string());
  test::CaptureLog log;
  // Entries that leave bValue alone write their number, and those that leave bPs alone write no
  // text. The third turns bValue off to write a text by itself; the last writes both.
  const std::vector<TSkillCfgWrite> batch = {
      {.SkillId = 131, .SCId = 2, .Level = 3, .Value = 7},
      {.SkillId = 131, .SCId = 2, .Level = 4, .Value = -1},
      {.SkillId = 140, .SCId = 1, .Level = 0, .bValue = false, .bPs = true, .Ps = std::string(40, 'x')},
      {.SkillId = 131, .SCId = 2, .Level = 11, .Value = 9},
      {.SkillId = 160, .SCId = 5, .Level = 5, .Value = 3, .bPs = true, .Ps = "骷髅"},
  };
  // Five entries less the one for level 11 give 4: the result counts what was stored, not the size
  // of the batch.
  EXPECT_EQ(m.SetValues(batch), 4u);
  EXPECT_EQ(m.GetValue(131, 2, 3, false), 7);
  EXPECT_EQ(m.GetValue(131, 2, 4, false), -1);
  EXPECT_EQ(m.GetValue(131, 2, 0, false), 0);  // the new pair's other levels
  std::string ps;
  m.GetValue(140, 1, 0, ps, false);
  EXPECT_EQ(ps, std::string(30, 'x'));
  EXPECT_EQ(m.GetValue(140, 1, 0, false), 0);  // only the text was written
  // For a stored pair the text overload answers 1 even though the number held at this level is 3,
  // which the plain overload returns.
  EXPECT_EQ(m.GetValue(160, 5, 5, ps, false), 1);
  EXPECT_EQ(ps, "骷髅");
  EXPECT_EQ(m.GetValue(160, 5, 5, false), 3);
  // Three pairs, not four writes: both entries for skill 131, setting 2 went into the same record.
  EXPECT_EQ(m.RecordCount(), 3u);
  EXPECT_TRUE(log.Contains("level 11 is outside 0 to 10"));
  EXPECT_EQ(m.SetValues({}), 0u);
}

TEST(SkillCfg, ByteExactSaveAndRoundTrip) {
  test::TempDir dir;
  const std::string path = (dir / "SkillConfig.conf").string();
  {
    TSkillCfgManager m(path);
    m.SetValue(131, 2, 4, 100);
    EXPECT_EQ(m.GetValue(131, 2, 4, false), 100);
    ASSERT_TRUE(m.SaveConfig());
  }
  std::string expect = R"({"SkillConfig":[{"SkillId":131,"SCId":2,"LvValues":[)";
  // One write at level 4 still saves all eleven levels, with zero and an empty text for the
  // untouched ones. Field order and the lack of spaces are part of the comparison.
  for (int i = 0; i <= 10; ++i) {
    if (i) expect += ",";
    expect += "{\"Level\":" + std::to_string(i) + ",\"Value\":" + (i == 4 ? "100" : "0") + ",\"Ps\":\"\"}";
  }
  expect += "]}]}";
  EXPECT_EQ(dir.Read("SkillConfig.conf"), expect);

  // Starts from the file just saved, so the next save has to carry the loaded pair along with the
  // two new ones; that makes the 3 records counted at the end.
  TSkillCfgManager m(path);
  m.SetValuePs(160, 5, 2, std::string(40, 'c'));
  // The 30-byte limit falls after the first byte of the first two-byte character, so that
  // character is dropped whole and 29 bytes remain.
  m.SetValuePs(160, 5, 3, std::string(29, 'a') + "汉字");  // 29 + 4 GBK bytes
  m.SetValue(1, 1, 0, -3);
  ASSERT_TRUE(m.SaveConfig());
  // A second manager reads the file from disk, so the checks below cannot be met by what m still
  // holds in memory.
  TSkillCfgManager again(path);
  std::string ps;
  again.GetValue(160, 5, 2, ps, false);
  EXPECT_EQ(ps, std::string(30, 'c'));  // the first 30 bytes
  again.GetValue(160, 5, 3, ps, false);
  EXPECT_EQ(ps, std::string(29, 'a'));  // never cut inside a character
  EXPECT_EQ(again.GetValue(131, 2, 4, false), 100);
  EXPECT_EQ(again.GetValue(1, 1, 0, false), -3);
  EXPECT_EQ(again.RecordCount(), 3u);
}

// A save of the sample's file, unchanged, writes the same bytes: the
// program directory's copy still reads as the sample's.
TEST(SkillCfg, SavingTheSampleFileUnchangedKeepsItsBytes) {
  test::TempDir dir;
  const std::filesystem::path sample = test::SourceDir() / "sample" / "SkillConfig.conf";
  std::filesystem::copy_file(sample, dir / "SkillConfig.conf");
  // The bytes are read from the temporary copy, which is also the file that gets saved; the sample
  // itself is never written.
  const std::string before = dir.Read("SkillConfig.conf");
  TSkillCfgManager m((dir / "SkillConfig.conf").string());
  ASSERT_TRUE(m.SaveConfig());
  EXPECT_EQ(dir.Read("SkillConfig.conf"), before);
}

TEST(SkillCfg, ReloadKeepsTableOnMissingOrMalformedFile) {
  test::TempDir dir;
  const std::string path = (dir / "SkillConfig.conf").string();
  TSkillCfgManager m(path);
  // Set in memory and not saved, so the value survives the two failed reloads only if a failure
  // leaves the table as it was.
  m.SetValue(7, 1, 2, 55);
  EXPECT_FALSE(m.ReLoadConfig());  // missing file
  EXPECT_EQ(m.GetValue(7, 1, 2, false), 55);
  {
    test::CaptureLog log;
    dir.Write("SkillConfig.conf", R"({"SkillConfig":[{"SkillId":7,)");
    EXPECT_FALSE(m.ReLoadConfig());
    EXPECT_TRUE(log.Contains("malformed JSON"));
  }
  EXPECT_EQ(m.GetValue(7, 1, 2, false), 55);
  // The leading three bytes are a UTF-8 byte order mark, which the loader must accept. They stand
  // in a literal of their own because escapes are not processed inside a raw string.
  dir.Write("SkillConfig.conf", "\xEF\xBB\xBF" R"({"SkillConfig":[{"SkillId":7,"SCId":1,"LvValues":[{"Level":2,"Value":9,"Ps":"x"}]}]})");
  EXPECT_TRUE(m.ReLoadConfig());
  // A successful reload replaces the unsaved 55 with the file's 9.
  EXPECT_EQ(m.GetValue(7, 1, 2, false), 9);
  EXPECT_EQ(m.GetValue(7, 1, 3, false), 0);
}

}  // namespace
}  // namespace quarn

#include "engine/startup/Placeholders.h"
#include "foundation/globals/ProgramDir.h"
#include "magic/MagicServices.h"
#include "magic/buff/Buff.h"
#include "magic/spell/MagicManager.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {
namespace {

TEST(SkillCfg, StartupCreatesAndFreesTheStore) {
  test::TempDir dir;
  dir.Write("SkillConfig.conf", R"({"SkillConfig":[{"SkillId":1,"SCId":1,"LvValues":[{"Level":0,"Value":123}]}]})");
  // The program directory is shared by the whole process, so it is remembered here and restored at
  // the end for the tests that follow.
  const auto before = GetProgramDir();
  SetProgramDir(dir.path());
  auto services = MakeMagicServices(MakePlaceholderOther());
  // The file already holds 123, but it is not consulted until the store exists.
  EXPECT_EQ(SkillCfg(1, 1, 0), 10);  // no store yet: the defaults
  services->Create("g_SkillCfgManager");
  ASSERT_NE(g_SkillCfgManager.load(), nullptr);
  EXPECT_EQ(SkillCfg(1, 1, 0), 123);
  EXPECT_EQ(CreatureWorld().SkillCfgValue(1, 1, 0), 123);  // the creature core reads the same store
  services->Free("g_SkillCfgManager");
  EXPECT_EQ(g_SkillCfgManager.load(), nullptr);
  SetProgramDir(before);
}

TEST(SkillCfg, ServiceStartInstallsTheCasterAndTheBuffTables) {
  auto services = MakeMagicServices(MakePlaceholderOther());
  EXPECT_EQ(MagicManager.load(), nullptr);
  services->Create("MagicManager");
  ASSERT_NE(MagicManager.load(), nullptr);
  {
    // The creature is made after the manager, so it gets a real buff table. The inner scope
    // destroys it before the services are released below.
    TBaseObject cret;
    EXPECT_NE(dynamic_cast<TBuff*>(cret.Buff()), nullptr);
  }
  services.reset();  // the process end frees the manager
  EXPECT_EQ(MagicManager.load(), nullptr);
  // With the manager gone, a new creature has no buff table at all, so Buff() can be null.
  TBaseObject bare;
  EXPECT_EQ(bare.Buff(), nullptr);
}

}  // namespace
}  // namespace quarn
