// The custom magic editor's model: ids and effect groups, the loads of the
// four sheets, single-magic writes (all sheets or none, one backup per
// run), and what the server's own loaders read after a save. The sheets
// are small workbooks each test writes through the workbook wrapper.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <variant>

#include "admin/magic/MagicDataManager.h"
#include "admin/MagicSheetEnv.h"
#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/DelayFree.h"
#include "magic/custom/CustomMagic.h"
#include "magic/formula/Formulation.h"
#include "script/loaders/FrmDB.h"
#include "foundation/globals/ProgramDir.h"
#include "items/sheet/KRExcel.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn::magicedit {
namespace {


// Keeps the order of MagicDataList, so a comparison also pins down the order in which the loader
// or Add placed the magics.
std::vector<std::int32_t> Ids(const TMagicDataManager& m) {
  std::vector<std::int32_t> out;
  for (const auto& d : m.MagicDataList) out.push_back(d->iMagicID);
  return out;
}
// Follows SkillGroup as stored. Position 0 is the head group, whose id equals the magic id, and
// the further groups of the chain come after it.
std::vector<std::int32_t> GroupIds(const TMagicData& d) {
  std::vector<std::int32_t> out;
  for (const auto& g : d.SkillGroup) out.push_back(g->id);
  return out;
}
// Shows how the groups are chained: 0 in a group just made, the id of the next group once a save
// has linked them, and -1 at the end of a saved chain.
std::vector<std::int32_t> Links(const TMagicData& d) {
  std::vector<std::int32_t> out;
  for (const auto& g : d.SkillGroup) out.push_back(g->linkSkill);
  return out;
}

// Builds a magic that no manager knows yet. The id goes into the three sheet records as well as
// iMagicID, and MagicInfo.SkillGroup names the head group by that same id. No group object is made
// and no id is reserved here; the caller hands the result to Add and then calls NewSkillGroup.
std::unique_ptr<TMagicData> NewMagic(std::int32_t id, const std::string& name) {
  auto d = std::make_unique<TMagicData>();
  d->iMagicID = id;
  d->Magic.MagID = d->MagicInfo.MagID = d->MagicCustom.MagID = id;
  d->MagicInfo.SkillGroup = id;
  d->Magic.MagName = name;
  return d;
}

// ---- ids and groups ----

TEST(MagicDataIds, NewIdsSkipWhatIsTakenAndGroupsNumberAfterTheHead) {
  TMagicDataManager m;
  EXPECT_EQ(m.NewMagicID(), 1201);
  EXPECT_EQ(m.NewMagicID(), 1201);  // changes nothing
  // 1201 is now taken by a magic and 1202 by a group id without a magic. The next free id is
  // therefore 1203, which shows that both the list and SkillGroupUsed are consulted.
  m.Add(NewMagic(1201, "a"));
  m.SkillGroupUsed.insert(1202);
  EXPECT_EQ(m.NewMagicID(), 1203);

  TMagicData* d = m.Add(NewMagic(1501, "b"));
  // A Job of 99 in the magic record turns into jobtype 3 in the groups made below; the two fields
  // number the same choice differently.
  d->Magic.Job = 99;
  std::vector<std::int32_t> got;
  for (int i = 0; i < 3; ++i) {
    TSkillTable* g = m.NewSkillGroup(*d);
    ASSERT_NE(g, nullptr);
    got.push_back(g->id);
    EXPECT_EQ(g->name, "b");
    EXPECT_EQ(g->jobtype, 3);  // every job
    EXPECT_EQ(g->linkSkill, 0);
  }
  // The first group takes the magic id itself. Later ones are numbered from the id times 100: 1501
  // * 100 + 1 = 150101, then 150102.
  EXPECT_EQ(got, (std::vector<std::int32_t>{1501, 150101, 150102}));
  // A head id that is taken gives no group and changes nothing.
  TMagicData* e = m.Add(NewMagic(1600, "c"));
  m.SkillGroupUsed.insert(1600);
  // A copy of the whole set, because a refused group must not leave a reserved id behind.
  // Otherwise repeated attempts would use up ids.
  const auto used = m.SkillGroupUsed;
  EXPECT_EQ(m.NewSkillGroup(*e), nullptr);
  EXPECT_TRUE(e->SkillGroup.empty());
  EXPECT_EQ(m.SkillGroupUsed, used);
  // Asked for the id alone, the refusal is -1 instead of a null pointer. It does not move on to
  // 160001, since the head group has to carry the magic id.
  EXPECT_EQ(m.NewSkillGroupID(1600, true), -1);

  // The search starts one above this maximum, so it tries 1501 first, finds it taken and returns
  // 1502. Clear later empties the list but keeps both the maximum and SkillGroupUsed, so the
  // answer stays the same.
  m.m_iMaxMagicID = 1500;
  EXPECT_EQ(m.NewMagicID(), 1502);  // 1501 is a magic of the list
  m.Clear();
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(m.NewMagicID(), 1502);  // 1501 stays a taken group id
  EXPECT_EQ(m.m_iMaxMagicID, 1500);
}

TEST(MagicDataIds, CopyTakesNewGroupIdsAndTheNewIdEverywhere) {
  TMagicDataManager m;
  TMagicData* src = m.Add(NewMagic(1501, "b"));
  // The flags are set on the source so that the check below proves a copy starts without them. An
  // inherited bSys would make the copy count as a default magic.
  src->bSys = true;
  src->bMod = true;
  src->Magic.Power = 5;
  for (int i = 0; i < 3; ++i) ASSERT_NE(m.NewSkillGroup(*src), nullptr);
  // A link to the source's own second group. The copy gets new group ids but still carries this
  // old link; the links are only renumbered when the magic is saved.
  src->SkillGroup[0]->linkSkill = 150101;
  src->SkillGroup[1]->hitID = 9;

  // The manager is passed in so that the group ids 1502, 150201 and 150202 come from its set of
  // used ids. The result belongs to the caller and is not in the list yet.
  std::unique_ptr<TMagicData> c = src->CopyMagic(1502, m);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->iMagicID, 1502);
  EXPECT_FALSE(c->bSys || c->bMod || c->bDelete);
  EXPECT_EQ(c->Magic.MagID, 1502);
  EXPECT_EQ(c->MagicInfo.MagID, 1502);
  EXPECT_EQ(c->MagicInfo.SkillGroup, 1502);
  EXPECT_EQ(c->MagicCustom.MagID, 1502);
  EXPECT_EQ(c->Magic.Power, 5);
  EXPECT_EQ(GroupIds(*c), (std::vector<std::int32_t>{1502, 150201, 150202}));
  EXPECT_EQ(c->SkillGroup[0]->linkSkill, 150101);  // until written
  EXPECT_EQ(c->SkillGroup[1]->hitID, 9);
  // The groups must be separate objects. With shared ones, an edit of the copy would change the
  // source magic too.
  EXPECT_NE(c->SkillGroup[1].get(), src->SkillGroup[1].get());
  EXPECT_EQ(m.Count(), 1);  // the caller adds it
  // A copy whose head id is taken fails whole.
  m.SkillGroupUsed.insert(1700);
  EXPECT_EQ(src->CopyMagic(1700, m), nullptr);
}

// ---- loads ----

TEST(MagicDataLoad, RowsCommentsKeysAndTheFourSheets) {
  MagicEnv env;
  // Column A decides the fate of a row. Texts such as "id" and "abc" and the negative -4 are
  // passed over, a repeated 9999 is ignored, and the empty key ends the reading, which is why
  // 20000 below it is never loaded.
  env.Write(kMagicSheet, {{{1, std::string("//")}},
                          {{1, std::string("id")}, {2, std::string("name")}},
                          {{1, 999.0}, {2, std::string("Low")}},
                          {{1, 9999.0}, {2, std::string("Nine")}, {6, 3000000000.0}},
                          {{1, 9999.0}, {2, std::string("Again")}},
                          {{1, 10000.0}, {2, std::string("Ten")}},
                          {{1, std::string("abc")}, {2, std::string("word")}},
                          {{1, -4.0}},
                          {{1, 1200.0}},
                          {{1, 1201.0}},
                          {{1, std::string("")}},
                          {{1, 20000.0}, {2, std::string("unread")}}});
  env.Write(kMagicInfoSheet, {{{1, 10000.0}, {2, 10000.0}, {3, std::string("Ten")}, {8, 77.0}}});
  env.Write(kMagicCustomSheet, {{{1, 999.0}, {3, 5.0}},
                                {{1, 10000.0}, {2, std::string("Ten")}, {3, 2.0}, {26, std::string("limit")},
                                 {27, std::string("buff")}, {30, std::string("hint")}, {31, 1.0}}});
  env.Write(kSkillPresentSheet, {{{1, 10000.0}, {2, std::string("g")}}});
  TMagicDataManager m;
  ASSERT_TRUE(m.LoadMagicData());
  // The list follows the sheet from top to bottom and is not sorted by id: 1200 and 1201 come
  // after 10000 because their rows do.
  EXPECT_EQ(Ids(m), (std::vector<std::int32_t>{999, 9999, 10000, 1200, 1201}));
  TMagicData* nine = m.TryGetMagicData(9999);
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->Magic.MagName, "Nine");  // the first row of an id
  // Default magics end at 1200; custom ones start where new ids do.
  EXPECT_TRUE(m.TryGetMagicData(999)->bSys);
  EXPECT_TRUE(m.TryGetMagicData(1200)->bSys);
  EXPECT_FALSE(m.TryGetMagicData(1201)->bSys);
  EXPECT_FALSE(nine->bSys);
  // 3000000000 is above 2147483647, the largest signed 32-bit number, so Power has to be read and
  // held in 64 bits.
  EXPECT_EQ(nine->Magic.Power, 3000000000LL);
  TMagicData* ten = m.TryGetMagicData(10000);
  EXPECT_FALSE(ten->bSys);
  EXPECT_EQ(ten->MagicInfo.icon, 77);
  EXPECT_EQ(ten->MagicCustom.CMType, 2);
  EXPECT_EQ(ten->MagicCustom.UseLimit, "limit");
  EXPECT_EQ(ten->MagicCustom.BuffParam, "buff");
  EXPECT_EQ(ten->MagicCustom.AttPowerType, 1);  // AE; AD is the players' hint
  EXPECT_EQ(m.TryGetMagicData(999)->MagicCustom.CMType, 0);  // custom rows below 1000 are not read
  // This group row has no link in column 21, so the chain ends after its head.
  EXPECT_EQ(GroupIds(*ten), (std::vector<std::int32_t>{10000}));
  EXPECT_EQ(m.m_iMaxMagicID, 10000);
  EXPECT_EQ(m.NewMagicID(), 10001);
  EXPECT_EQ(m.TryGetMagicData(20000), nullptr);
  EXPECT_TRUE(m.Messages().empty());
}

TEST(MagicDataLoad, ChainsAreFollowedAndACycleEndsWithOneLogLine) {
  MagicEnv env;
  env.WriteSample();
  // The links run 1201, 120101, 120102 and back to 1201. Rows 55 and 66 belong to no chain: 55
  // lies above rows the chain has to reach, while 66 lies below the last of them.
  env.Write(kSkillPresentSheet, {{{1, 1201.0}, {2, std::string("a")}, {21, 120101.0}},
                                 {{1, 55.0}},
                                 {{1, 120101.0}, {2, std::string("b")}, {21, 120102.0}, {4, 8.0}},
                                 {{1, 120102.0}, {2, std::string("c")}, {21, 1201.0}},
                                 {{1, 66.0}}});
  test::CaptureLog log;
  TMagicDataManager m;
  ASSERT_TRUE(m.LoadMagicData());
  const TMagicData* d = m.TryGetMagicData(1201);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GroupIds(*d), (std::vector<std::int32_t>{1201, 120101, 120102}));
  EXPECT_EQ(d->SkillGroup[1]->launchID, 8);
  EXPECT_EQ(d->SkillGroup[2]->name, "c");
  int cycleLines = 0;
  // The lines are counted instead of searched for one match, so that a reader going round the loop
  // more than once would be noticed.
  for (const auto& l : log.Lines())
    cycleLines += l.text.find("link to group 1201, already in its chain") != std::string::npos;
  EXPECT_EQ(cycleLines, 1);
  // Every key down to the lowest row a chain read reached.
  for (std::int32_t k : {1201, 55, 120101, 120102}) EXPECT_TRUE(m.SkillGroupUsed.count(k)) << k;
  EXPECT_FALSE(m.SkillGroupUsed.count(66));
  // A magic without a row in the group sheet loads with an empty chain; that is no failure.
  EXPECT_EQ(m.TryGetMagicData(1001)->SkillGroup.size(), 0u);
}

TEST(MagicDataLoad, FailuresKeepThePreviousModelAndSayWhy) {
  MagicEnv env;
  env.WriteSample();
  TMagicDataManager m;
  ASSERT_TRUE(m.LoadMagicData());
  ASSERT_EQ(m.Count(), 2);
  struct TCase {
    const char* what;
    const char* file;
    bool removeIt;  // else the file is no workbook
    std::string message;
  } cases[] = {
      {"missing info", kMagicInfoSheet, true, "不存在，无法加载技能数据！"},
      {"groups no workbook", kSkillPresentSheet, false, "可能已经被其他程序占用，请确认该文件已经关闭！"},
  };
  for (const auto& c : cases) {
    // Restores all four sheets first, so that the file removed in one case is back for the next
    // and each message can only come from its own case.
    env.WriteSample();
    if (c.removeIt)
      fs::remove(env.File(c.file));
    else
      std::ofstream(env.File(c.file), std::ios::binary) << "this is no workbook";
    EXPECT_FALSE(m.LoadMagicData()) << c.what;
    // Exactly one message in the second case as well, so a load does not add to the messages of
    // the load before it.
    ASSERT_EQ(m.Messages().size(), 1u) << c.what;
    EXPECT_EQ(m.Messages()[0].text, "文件" + env.File(c.file) + c.message) << c.what;
    EXPECT_EQ(m.Messages()[0].caption, "警告");
    EXPECT_EQ(m.Count(), 2) << c.what;
    // In the second case the group sheet itself is unreadable. The old chain of three groups must
    // survive, so nothing may be replaced until every sheet has been read.
    EXPECT_EQ(m.TryGetMagicData(1201)->SkillGroup.size(), 3u) << c.what;
  }
}

// ---- writes ----

struct MagicSaveTest : ::testing::Test {
  // Declared before the manager on purpose. The environment sets the program directory in its
  // constructor and is destroyed last, so the model never outlives the folder its sheets are in.
  MagicEnv env;
  TMagicDataManager m;
  void SetUp() override {
    env.WriteSample();
    ASSERT_TRUE(m.LoadMagicData());
  }
  // Adds magic 1202, when the sample is loaded, with three unlinked groups and bMod set, since
  // SaveMagicData refuses a magic with neither bMod nor bDelete. The manager owns the magic; the
  // returned pointer is only borrowed. The group check is an EXPECT because a fatal assertion
  // cannot be used in a function that returns a value.
  TMagicData* NewCustom() {
    const std::int32_t id = m.NewMagicID();
    TMagicData* d = m.Add(NewMagic(id, "New"));
    d->Magic.Power = 3000000000LL;
    d->Magic.Formula = "<SKILLLV>+1";
    d->Magic.DelayShowHP = "300#2";
    d->MagicCustom.Tip = "tip";
    d->MagicCustom.AttPowerType = 1;
    for (int i = 0; i < 3; ++i) EXPECT_NE(m.NewSkillGroup(*d), nullptr);
    d->bMod = true;
    return d;
  }
  // The files are compared byte for byte, so even a rewrite with equal content could show up. A
  // sheet that does not exist counts as an empty string, which lets a case with a removed file use
  // this too.
  std::map<std::string, std::string> AllBytes() const {
    std::map<std::string, std::string> out;
    for (const char* f : {kMagicSheet, kMagicInfoSheet, kMagicCustomSheet, kSkillPresentSheet})
      out[f] = env.Bytes(f);
    return out;
  }
};

TEST_F(MagicSaveTest, NewMagicIsAppendedThenUpdatedInPlaceWithItsChainAndOneBackup) {
  TMagicData* d = NewCustom();
  ASSERT_EQ(d->iMagicID, 1202);
  const std::string before = env.Bytes(kMagicSheet);
  ASSERT_TRUE(m.SaveMagicData(d)) << (m.Messages().empty() ? "" : m.Messages()[0].text);
  EXPECT_EQ(env.Keys(kMagicSheet), (std::vector<std::string>{"//id", "1001", "1201", "1202"}));
  EXPECT_EQ(env.Keys(kMagicInfoSheet), (std::vector<std::string>{"//id", "1001", "1201", "1202"}));
  EXPECT_EQ(env.Keys(kMagicCustomSheet), (std::vector<std::string>{"//id", "1201", "1202"}));
  EXPECT_EQ(env.Keys(kSkillPresentSheet),
            (std::vector<std::string>{"//id", "1201", "120101", "120102", "77", "1202", "120201", "120202"}));
  // NewSkillGroup left the links at 0. The save sets each to the id of the following group and the
  // last to -1, in the model as well as in the sheet.
  EXPECT_EQ(Links(*d), (std::vector<std::int32_t>{120201, 120202, -1}));
  auto groups = env.Read(kSkillPresentSheet);
  // GetAsString takes the column first and both indexes count from 0. Column 20 is therefore sheet
  // column 21, the link, and row 5 is group 1202, the first row after the unrelated 77.
  EXPECT_EQ(groups->GetAsString(20, 5), "120201");
  EXPECT_EQ(groups->GetAsString(20, 7), "-1");
  auto custom = env.Read(kMagicCustomSheet);
  EXPECT_EQ(custom->GetAsString(1, 2), "New");  // the name from the magic row
  EXPECT_EQ(custom->GetAsString(29, 2), "");    // AD is never written
  EXPECT_EQ(custom->GetAsString(30, 2), "1");   // AttPowerType in AE
  EXPECT_EQ(env.Bytes((std::string(kMagicSheet) + ".bak").c_str()), before);

  // Saved again: in place, column A as it was (a text key stays a text).
  auto sheet = env.Read(kMagicSheet);
  // Changes the saved file behind the model's back: the key of row 3, magic 1202, becomes a text.
  // The next save must still find the row by that key instead of appending a second one.
  TKRExcel book;
  book.Filename = env.File(kMagicSheet);
  ASSERT_TRUE(book.Read());
  book.Sheets(0).SetAsString(0, 3, "1202");
  ASSERT_EQ(book.Save(), 1);
  d->Magic.MagName = "Renamed";
  ASSERT_TRUE(m.SaveMagicData(d));
  EXPECT_EQ(env.Keys(kMagicSheet), (std::vector<std::string>{"//id", "1001", "1201", "1202"}));
  auto again = env.Read(kMagicSheet);
  EXPECT_EQ(again->GetCellType(0, 3), xctString);
  EXPECT_EQ(again->GetAsString(1, 3), "Renamed");
  // Still the heading, the four sample rows and three new groups. Nine or more would mean the
  // chain was appended again.
  EXPECT_EQ(env.Keys(kSkillPresentSheet).size(), 8u);
  // One backup per sheet and run: still the sheet before the first save.
  EXPECT_EQ(env.Bytes((std::string(kMagicSheet) + ".bak").c_str()), before);
  EXPECT_TRUE(m.m_bBackupMagic && m.m_bBackupMagicInfo && m.m_bBackupMagicCustom && m.m_bBackupSkillPresent);

  // A reload reads the same magic and chain back; 3000000000 is kept.
  TMagicDataManager back;
  ASSERT_TRUE(back.LoadMagicData());
  const TMagicData* b = back.TryGetMagicData(1202);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Magic.Power, 3000000000LL);
  EXPECT_EQ(b->Magic.Formula, "<SKILLLV>+1");
  EXPECT_EQ(b->Magic.DelayShowHP, "300#2");
  EXPECT_EQ(b->MagicCustom.Tip, "tip");
  EXPECT_EQ(GroupIds(*b), (std::vector<std::int32_t>{1202, 120201, 120202}));
  EXPECT_EQ(Links(*b), (std::vector<std::int32_t>{120201, 120202, -1}));
  EXPECT_EQ(back.TryGetMagicData(1001)->Magic.Power, 3000000000LL);
}

// A new magic takes the first free id (1202 beside the sample's 1201) and
// must come back from the sheets as a custom magic: its custom row is read
// on a reload and a second edit rewrites that row in place.
TEST_F(MagicSaveTest, ANewMagicSurvivesSaveReloadAndASecondEdit) {
  TMagicData* d = NewCustom();
  ASSERT_EQ(d->iMagicID, 1202);
  d->MagicCustom.CMType = 2;
  ASSERT_TRUE(m.SaveMagicData(d));

  // The same manager loads again, which rebuilds its list. The magic is looked up anew below
  // because the pointer from NewCustom belonged to the earlier list.
  ASSERT_TRUE(m.LoadMagicData());
  EXPECT_FALSE(m.TryGetMagicData(1201)->bSys);  // a stored custom magic
  TMagicData* r = m.TryGetMagicData(1202);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->bSys);
  EXPECT_EQ(r->MagicCustom.CMType, 2);
  EXPECT_EQ(r->MagicCustom.Tip, "tip");
  // The reloaded 1202 raises the highest id in use, so the next magic gets 1203 and cannot collide
  // with the stored one.
  EXPECT_EQ(m.NewMagicID(), 1203);

  r->MagicCustom.Tip = "second";
  r->MagicCustom.CMType = 3;
  r->bMod = true;
  ASSERT_TRUE(m.SaveMagicData(r));
  // Still one row for 1202: the second save found the custom row and rewrote it.
  EXPECT_EQ(env.Keys(kMagicCustomSheet), (std::vector<std::string>{"//id", "1201", "1202"}));

  TMagicDataManager back;
  ASSERT_TRUE(back.LoadMagicData());
  const TMagicData* b = back.TryGetMagicData(1202);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->bSys);
  EXPECT_EQ(b->MagicCustom.Tip, "second");
  EXPECT_EQ(b->MagicCustom.CMType, 3);
}

TEST_F(MagicSaveTest, AnOlderBackupIsKept) {
  // A backup from an earlier run is simulated. The save must leave it alone, and the flag of that
  // sheet stays false because this run made no backup of it, while the info sheet gets its own.
  std::ofstream(env.File(kMagicSheet) + ".bak", std::ios::binary) << "old backup";
  TMagicData* d = NewCustom();
  ASSERT_TRUE(m.SaveMagicData(d));
  EXPECT_EQ(env.Bytes((std::string(kMagicSheet) + ".bak").c_str()), "old backup");
  EXPECT_FALSE(m.m_bBackupMagic);
  EXPECT_TRUE(m.m_bBackupMagicInfo);
}

TEST_F(MagicSaveTest, DeleteRemovesTheRowsOfAllFourSheetsAndTheMagic) {
  // The default magic 1001 gets a group and a (stray) custom row.
  env.Write(kMagicCustomSheet, {{{1, std::string("//id")}}, {{1, 1001.0}, {3, 1.0}}, {{1, 1201.0}, {3, 1.0}}});
  env.Write(kSkillPresentSheet, {{{1, std::string("//id")}},
                                 {{1, 1001.0}, {2, std::string("Fire")}},
                                 {{1, 1201.0}, {2, std::string("Mist")}, {21, 120101.0}},
                                 {{1, 120101.0}, {2, std::string("Mist b")}, {21, 120102.0}},
                                 {{1, 120102.0}, {2, std::string("Mist c")}, {21, -1.0}},
                                 {{1, 77.0}, {2, std::string("other")}}});
  // The two sheets were rewritten after SetUp had loaded them, so the model has to read them again
  // to know the group of 1001.
  ASSERT_TRUE(m.LoadMagicData());
  TMagicData* d = NewCustom();
  ASSERT_TRUE(m.SaveMagicData(d));
  // Deletion goes through the same call as a save; the mark alone decides. The magic leaves the
  // list on success, so d is not used after this.
  d->bDelete = true;
  ASSERT_TRUE(m.SaveMagicData(d));
  EXPECT_EQ(m.TryGetMagicData(1202), nullptr);
  EXPECT_EQ(env.Keys(kMagicSheet), (std::vector<std::string>{"//id", "1001", "1201"}));
  EXPECT_EQ(env.Keys(kMagicInfoSheet), (std::vector<std::string>{"//id", "1001", "1201"}));
  EXPECT_EQ(env.Keys(kMagicCustomSheet), (std::vector<std::string>{"//id", "1001", "1201"}));
  EXPECT_EQ(env.Keys(kSkillPresentSheet),
            (std::vector<std::string>{"//id", "1001", "1201", "120101", "120102", "77"}));

  // A default magic (up to 1200): its custom row is never touched.
  TMagicData* sys = m.TryGetMagicData(1001);
  // bSys is what protects the custom row here. The other three sheets lose their 1001 rows below,
  // while the stray custom row stays.
  ASSERT_TRUE(sys->bSys);
  sys->bDelete = true;
  ASSERT_TRUE(m.SaveMagicData(sys));
  EXPECT_EQ(m.TryGetMagicData(1001), nullptr);
  EXPECT_EQ(env.Keys(kMagicSheet), (std::vector<std::string>{"//id", "1201"}));
  EXPECT_EQ(env.Keys(kMagicInfoSheet), (std::vector<std::string>{"//id", "1201"}));
  EXPECT_EQ(env.Keys(kMagicCustomSheet), (std::vector<std::string>{"//id", "1001", "1201"}));
  EXPECT_EQ(env.Keys(kSkillPresentSheet), (std::vector<std::string>{"//id", "1201", "120101", "120102", "77"}));

  // A stored custom magic: all four sheets lose its rows.
  TMagicData* stored = m.TryGetMagicData(1201);
  ASSERT_FALSE(stored->bSys);
  stored->bDelete = true;
  // The group rows go by following the chain from 1201 through 120101 to 120102. The unrelated row
  // 77 stays.
  ASSERT_TRUE(m.SaveMagicData(stored));
  EXPECT_EQ(env.Keys(kMagicSheet), (std::vector<std::string>{"//id"}));
  EXPECT_EQ(env.Keys(kMagicCustomSheet), (std::vector<std::string>{"//id", "1001"}));
  EXPECT_EQ(env.Keys(kSkillPresentSheet), (std::vector<std::string>{"//id", "77"}));

  // A magic never saved: nothing written, still taken out.
  const auto bytes = AllBytes();
  // This magic exists only in memory, so there are no rows to remove. The delete must succeed all
  // the same and leave the bytes of all four sheets as they are.
  TMagicData* n = m.Add(NewMagic(m.NewMagicID(), "ghost"));
  m.NewSkillGroup(*n);
  n->bDelete = true;
  ASSERT_TRUE(m.SaveMagicData(n));
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(AllBytes(), bytes);
  // Neither marked: nothing at all.
  EXPECT_FALSE(m.SaveMagicData(m.Add(NewMagic(m.NewMagicID(), "plain"))));
  EXPECT_EQ(AllBytes(), bytes);
}

TEST_F(MagicSaveTest, AFailedSaveWritesNothing) {
  struct TCase {
    const char* what;
    // Damages the fresh sample right before the save, after the model has already loaded good
    // sheets, so the failure must be found by the save itself.
    std::function<void(MagicEnv&)> spoil;
    std::string message;  // the file named, then this
    const char* file;
  } cases[] = {
      {"missing custom sheet", [](MagicEnv& e) { fs::remove(e.File(kMagicCustomSheet)); }, "不存在，无法保存技能数据！",
       kMagicCustomSheet},
      {"groups no workbook",
       [](MagicEnv& e) { std::ofstream(e.File(kSkillPresentSheet), std::ios::binary) << "locked"; },
       "可能已经被其他程序占用，请确认该文件已经关闭！", kSkillPresentSheet},
      // The last sheet cannot be written once the others were.
      {"half-way", [](MagicEnv& e) { fs::create_directories(e.File(kSkillPresentSheet) + ".saving~/x"); },
       "可能已经被其他程序占用，请确认该文件已经关闭！", kSkillPresentSheet},
  };
  TMagicData* d = NewCustom();  // new: every sheet gets a row
  for (const auto& c : cases) {
    env.WriteSample();
    // WriteSample does not clear what a case put at the temporary names. The half-way case leaves
    // a directory with content there, hence remove_all.
    for (const char* f : {kMagicSheet, kMagicInfoSheet, kMagicCustomSheet, kSkillPresentSheet})
      fs::remove_all(env.File(f) + ".saving~");
    c.spoil(env);
    // Taken after the damage, so the comparison is with the spoiled state. In the half-way case it
    // proves that sheets already handled before the last one hold their old content again.
    const auto bytes = AllBytes();
    // The links of an unsaved magic are still 0. A failed save must not number them, or the model
    // would claim a chain that no sheet holds.
    const auto links = Links(*d);
    EXPECT_FALSE(m.SaveMagicData(d)) << c.what;
    ASSERT_FALSE(m.Messages().empty()) << c.what;
    EXPECT_EQ(m.Messages().back().text, "文件" + env.File(c.file) + c.message) << c.what;
    EXPECT_EQ(AllBytes(), bytes) << c.what;
    EXPECT_EQ(Links(*d), links) << c.what;
    EXPECT_FALSE(fs::exists(env.File(kMagicSheet) + ".saving~")) << c.what;
    EXPECT_FALSE(fs::exists(env.File(kMagicSheet) + ".bak")) << c.what;
    // The very same object is still in the list, so the edit is not lost and the save can be tried
    // again.
    EXPECT_EQ(m.TryGetMagicData(1202), d) << c.what;
  }
}

TEST_F(MagicSaveTest, RepeatedSavesWriteWhatAFreshModelWrites) {
  // The model keeps the workbooks it read and wrote; each step's files
  // must be those a model that reads every sheet again would write.
  using TStep = std::function<TMagicData*(TMagicDataManager&)>;
  // Power and name are captured by value because the step runs long after this call has returned.
  // The magic is looked up inside the step, since each step is run once on the long-lived model
  // and once on a fresh one.
  auto edit = [](std::int64_t power, std::string name) -> TStep {
    return [power, name](TMagicDataManager& mm) {
      TMagicData* d = mm.TryGetMagicData(1201);
      d->Magic.Power = power;
      d->Magic.MagName = name;
      // Renaming the last group makes the step change the group sheet too, not just the magic
      // sheet.
      d->SkillGroup.back()->name = name;
      d->bMod = true;
      return d;
    };
  };
  const std::vector<TStep> steps = {
      edit(5, "雾"),
      edit(6, ""),  // an empty text is written blank: not held
      edit(7, "Mist 😀 \t end "),
      [](TMagicDataManager& mm) {
        TMagicData* d = mm.Add(NewMagic(mm.NewMagicID(), "Added"));
        for (int i = 0; i < 2; ++i) EXPECT_NE(mm.NewSkillGroup(*d), nullptr);
        d->bMod = true;
        return d;
      },
      [](TMagicDataManager& mm) {
        TMagicData* d = mm.TryGetMagicData(1201);
        d->bDelete = true;
        return d;
      },
  };
  // One snapshot of the four sheets per step, all written by the one model that keeps its
  // workbooks between saves.
  std::vector<std::map<std::string, std::string>> held;
  for (const auto& step : steps) {
    ASSERT_TRUE(m.SaveMagicData(step(m)));
    held.push_back(AllBytes());
  }
  // Back to the starting sheets. The same steps are then replayed, and each result must equal the
  // snapshot with the same index.
  env.WriteSample();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Made anew inside the loop, so every step starts from the files the step before left and not
    // from workbooks in memory. The added magic gets id 1202 in both runs, as both start from a
    // highest id of 1201.
    TMagicDataManager fresh;
    ASSERT_TRUE(fresh.LoadMagicData());
    ASSERT_TRUE(fresh.SaveMagicData(steps[i](fresh)));
    EXPECT_EQ(AllBytes(), held[i]) << "step " << i;
  }
}

TEST_F(MagicSaveTest, ASheetChangedSinceItWasReadIsReadAgain) {
  // Changed after the load, then after a save: each save keeps the change.
  for (const char* name : {"Changed", "Changed again"}) {
    // Written past the model, which is not reloaded. In the first round its held workbook dates
    // from the load, in the second from its own save, and both times it is out of date.
    env.Write(kMagicSheet, {{{1, std::string("//id")}},
                            {{1, 1001.0}, {2, std::string(name)}},
                            {{1, 1201.0}, {2, std::string("Mist")}}});
    TMagicData* d = m.TryGetMagicData(1201);
    // A new value in each round, so the check at the end cannot pass on a number left from the
    // round before.
    d->Magic.Power += 1;
    d->bMod = true;
    ASSERT_TRUE(m.SaveMagicData(d)) << name;
    auto s = env.Read(kMagicSheet);
    EXPECT_EQ(s->GetAsString(1, 1), name);
    EXPECT_EQ(s->GetAsString(1, 2), "Mist");
    // The magic's own edit is in the file next to the foreign change in row 1: the save replaced
    // the row of 1201 and kept the rest of the newer sheet.
    EXPECT_EQ(s->GetAsInt64(5, 2), d->Magic.Power) << name;
  }
}

TEST_F(MagicSaveTest, BadCellsReadAsZeroAndNothingIsWrittenByALoad) {
  // Three kinds of unusable cell: a text with a fraction, a word, and a number too large for its
  // field. The text "7.5" gives 0 and not 7, and 5000000000 is neither cut to the 32-bit limit nor
  // wrapped.
  env.Write(kMagicSheet, {{{1, std::string("abc")}, {2, std::string("heading")}},
                          {{1, 1300.0}, {2, std::string("x")}, {3, std::string("7.5")}, {4, std::string("nine")},
                           {5, 5000000000.0}}});
  const auto bytes = AllBytes();
  ASSERT_TRUE(m.LoadMagicData());
  EXPECT_EQ(Ids(m), (std::vector<std::int32_t>{1300}));
  const TMagicData* d = m.TryGetMagicData(1300);
  EXPECT_EQ(d->Magic.EffectType, 0);
  EXPECT_EQ(d->Magic.Effect, 0);
  EXPECT_EQ(d->Magic.Spell, 0);  // does not fit 32 bits
  EXPECT_EQ(AllBytes(), bytes);
}

// The server reads what the editor wrote when the operator reloads: the
// name, the formula (AP) and the delay (AQ) of the magic table, the custom
// row, and the players' hint in AD as it was.
TEST_F(MagicSaveTest, TheServersLoadersReadASavedMagic) {
  // The custom row for 1202 is there before the magic is, with a hint in column 30 (AD). The save
  // has to fill this row in place and leave the hint, which the server then reads.
  env.Write(kMagicCustomSheet, {{{1, std::string("//id")}}, {{1, 1202.0}, {3, 1.0}, {30, std::string("hint kept")}}});
  TMagicData* d = NewCustom();
  d->MagicCustom.CMType = 1;
  d->MagicCustom.TargetType = 1;
  d->MagicCustom.AttRangeID = 7;
  ASSERT_TRUE(m.SaveMagicData(d));

  // The free list and the custom magic list are shared by the whole process. Both are set up
  // before the loaders run and cleared at the end, so that no other test meets this one's magics.
  CreateDelayFreeList();
  CustomMagicManager().SetCustomMagicList(nullptr);
  {
    // Declared before the loader object, which reaches it through a reference in the callback.
    // Being destroyed in reverse order, the registries outlive that callback.
    TEngineRegistries regs;
    TFrmDB db{TFrmDBLinks{}};
    db.SetMagicRegistries([&regs] { return &regs; });
    db.LoadMagicDB();
    const TMagic* magic = regs.FindMagic(1202);
    ASSERT_NE(magic, nullptr);
    EXPECT_EQ(magic->sMagicName, "New");
    ASSERT_NE(magic->formula, nullptr);
    std::int64_t v = 0;
    // With the skill level given as 4, the saved formula <SKILLLV>+1 yields 5, so the text was
    // parsed by the server and not just carried over.
    ASSERT_TRUE(magic->formula->Compute(TFormulation::TValues{{"SKILLLV", 4.0}}, v));
    EXPECT_EQ(v, 5);
    // The saved text 300#2 is split at the mark: 300 becomes the default delay and 2 the cell
    // value.
    EXPECT_EQ(magic->nDelayDefault, 300);
    EXPECT_EQ(magic->nDelayCell, 2);
    db.LoadCustomMagicDB();
    const TCustomMagic* custom = CustomMagicManager().Find(1202);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->nTargetType, 1);
    EXPECT_EQ(custom->nAttRangeID, 7);
    EXPECT_EQ(custom->sAddAttrHint, "hint kept");
  }
  // The custom list is dropped before the free list is destroyed, the reverse of the order in
  // which they were set up.
  CustomMagicManager().SetCustomMagicList(nullptr);
  DestroyDelayFreeList();
}

}  // namespace
}  // namespace quarn::magicedit
