// The guild manager: its level and practice sheets (written with
// python3-xlwt), the start-up load of guild rows that the guild save wrote
// through the real SQL worker on SQLite, the look-ups, founding and the
// client guild list, the colour request, the timers and the server war.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/client/ClientConfig.h"
#include "items/ItemsTestSupport.h"
#include "items/sheet/KRExcel.h"
#include "player/PlayMoves.h"
#include "player/PlayOperate.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "social/GuildKit.h"
#include "social/guild/GuildManager.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// Rows as python literals (None: an empty cell) into Envir/Data/<file>.
bool MgrWriteSheet(const TItemsEnv& env, const char* file, const std::string& rows) {
  // The rows text is pasted into the script as Python source, so it must be a valid list literal.
  // A None cell is never written to the sheet, which is how a test gets a truly empty cell rather
  // than an empty string.
  return RunXlwt("b = xlwt.Workbook(encoding='utf-8')\ns = b.add_sheet('Sheet1')\n"
                 "rows = " + rows + "\n"
                 "for r, row in enumerate(rows):\n"
                 "    for c, v in enumerate(row):\n"
                 "        if v is not None:\n"
                 "            s.write(r, c, v)\n"
                 "b.save('" + (env.Data() / file).string() + "')\n");
}

// The columns stand in the order the loader reads them. The rows mix a header and a comment
// starting with //, an attribute text with a trailing bar, one with an empty middle part, a buff
// that is no number, an experience too large for 32 bits, and a row with an empty first cell. The
// row for level 4 stands after that empty cell and must never be loaded.
const char* const kMgrLevelRows =
    "[['//level', 'exp', 'members', 'storage', 'att', 'buff', 'practice', 'focus', 'ally', 'war'],"
    " [1, 100, 10, 20, '0#1#30|', '901', 1, 2, 2, 2],"
    " ['//skipped'],"
    " [2, 200, 20, 40, '0#5#7||2#6#8', 'x', 2, 3, 3, 3],"
    " [3, 5000000000, 30, 60, '', 903, 3, 4, 4, 4],"
    " [None, 'the end'],"
    " [4, 1, 1, 1]]";
// Row a has an empty piece between two numbers, row b a piece that is no number and an empty
// property cell, and row c ends after its id, so its remaining cells are missing altogether.
const char* const kMgrPracticeRows =
    "[['//n', 'id', 'prop', 'cost', 'type', 'job'],"
    " ['a', 7, '1#2#3', '5##6', 1, 2],"
    " ['b', 8, '', 'x#4', 0, 0],"
    " ['c', 9]]";

// ---- sheets ----

class GuildSheetTest : public ::testing::Test {
 protected:
  // An empty script serves as the probe: if even that fails, the sheets can't be written, and the
  // tests are skipped instead of failing.
  void SetUp() override {
    if (!RunXlwt("")) GTEST_SKIP() << "python3-xlwt missing";
  }
  FakeClock clock;
  TItemsEnv env;
  TGuildManager mgr;
};

// The sheet holds four level rows, but three are expected: the two // rows are passed over, and
// the empty first cell ends the reading before level 4.
TEST_F(GuildSheetTest, LevelRowsSkipCommentsEndAtABlankAndReadTheirAttributes) {
  ASSERT_TRUE(MgrWriteSheet(env, kGuildLevelSheet, kMgrLevelRows));
  mgr.LoadGuildLevelInfo();
  const auto& rows = mgr.GuildLevelList();
  ASSERT_EQ(rows.size(), 3u);
  // This buff was written as text and the one of level 3 as a number; both must read as numbers.
  EXPECT_EQ(rows[0].nBuffIdList, 901);
  // '0#1#30|' splits at the bar into one entry and an empty rest, and the rest adds nothing. The
  // entry's fields are job 0, id 1 and value 30, in that order.
  ASSERT_EQ(rows[0].attList.size(), 1u);
  EXPECT_EQ(rows[0].attList[0].btJob, 0);
  EXPECT_EQ(rows[0].attList[0].btID, 1);
  EXPECT_EQ(rows[0].attList[0].nValue, 30);
  EXPECT_EQ(rows[1].nBuffIdList, -1);  // no number
  ASSERT_EQ(rows[1].attList.size(), 2u);  // the empty part skipped
  EXPECT_EQ(rows[1].attList[1].nValue, 8);
  // 5,000,000,000 is above the 32-bit range, so this fails if the experience is narrowed anywhere
  // between the cell and the field.
  EXPECT_EQ(rows[2].nExp, 5000000000LL);
  EXPECT_EQ(rows[2].nBuffIdList, 903);
  EXPECT_EQ(rows[2].nWarMaxCount, 4);
  // The look-up goes by level number, not by list position: level 2 is the second row and allows
  // 20 members.
  EXPECT_EQ(mgr.LevelRow(2)->nMemberMaxCount, 20);
  EXPECT_EQ(mgr.LevelRow(4), nullptr);
}

// In '0#1|2#x#3' the first entry has two fields instead of three and the second has a letter where
// a number belongs. The exception must leave no half-read row in the list.
TEST_F(GuildSheetTest, AMalformedAttributeEntryOrAMissingSheetStopsTheLoad) {
  ASSERT_TRUE(MgrWriteSheet(env, kGuildLevelSheet, "[[1, 100, 10, 20, '0#1|2#x#3', '1', 1, 1, 1, 1]]"));
  EXPECT_THROW(mgr.LoadGuildLevelInfo(), std::invalid_argument);
  EXPECT_TRUE(mgr.GuildLevelList().empty());
  // With the sheet gone, the second load takes the missing-file path, whose message has to open
  // with the file label and name the sheet.
  std::filesystem::remove(env.Data() / kGuildLevelSheet);
  try {
    mgr.LoadGuildLevelInfo();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    const std::string what = e.what();
    // rfind with position 0 can match only at the start of the text, so this is a prefix test.
    EXPECT_EQ(what.rfind("---> 文件：", 0), 0u) << what;
    EXPECT_NE(what.find("cfg_guildlevel.xls 不存在！"), std::string::npos) << what;
  }
  // The practice sheet was never written in this test, so its loader meets a missing file too.
  EXPECT_THROW(mgr.LoadGuildPractice(), std::runtime_error);
}

// The load has three results that must agree: the manager's rows, the digest of the sheet file in
// one client config, and the JSON copy for the client in the other.
TEST_F(GuildSheetTest, PracticeRowsGiveArraysTheClientCopyAndTheDigest) {
  ASSERT_TRUE(MgrWriteSheet(env, kGuildPracticeSheet, kMgrPracticeRows));
  mgr.LoadGuildPractice();
  const auto& rows = mgr.GuildPracticeList();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].arrProperty, (std::vector<std::int32_t>{1, 2, 3}));
  // '5##6' has three pieces. The array keeps that length, but the numbers are packed to the front,
  // so the unused place is a 0 at the end and not in the middle.
  EXPECT_EQ(rows[0].arrConsume, (std::vector<std::int32_t>{5, 6, 0}));  // the empty piece skipped
  EXPECT_EQ(rows[0].nType, 1);
  EXPECT_EQ(rows[0].nJob, 2);
  EXPECT_EQ(rows[1].arrProperty, (std::vector<std::int32_t>{0}));
  // In 'x#4' the unreadable piece counts as 0 and keeps its place, unlike an empty piece, so the 4
  // stays second.
  EXPECT_EQ(rows[1].arrConsume, (std::vector<std::int32_t>{0, 4}));
  EXPECT_EQ(rows[2].arrProperty, (std::vector<std::int32_t>{0}));  // an empty cell: one 0
  // The look-up returns the address of the row inside the list, not a copy.
  EXPECT_EQ(mgr.GetPracticeInfo(8), &rows[1]);
  // Neither 0 nor 99 is the id of a row, and both give null.
  EXPECT_EQ(mgr.GetPracticeInfo(0), nullptr);
  EXPECT_EQ(mgr.GetPracticeInfo(99), nullptr);
  const std::string md5 = FileMd5Hex((env.Data() / kGuildPracticeSheet).string());
  EXPECT_EQ(md5.size(), 32u);
  // The digest is computed here from the file itself, so the stored value must be the MD5 of the
  // bytes on disk and not of the parsed rows.
  EXPECT_EQ(g_ClientConfig.GetValue(kGuildPracticeLabel), md5);
  const std::string copy = g_ClientConfigValue.GetValue(kGuildPracticeLabel);
  EXPECT_EQ(copy, mgr.PracticeListToClient());
  const nlohmann::json j = nlohmann::json::parse(copy);
  EXPECT_EQ(j["LableName"], "cfg_guildpractice");
  EXPECT_EQ(j["Ver"], md5);
  EXPECT_EQ(j["Value"][0]["sProperty"], (nlohmann::json{1, 2, 3}));
  // The parsed JSON object sorts its keys, so the order of the fields can only be checked on the
  // raw text. Both searches must hit the same place, which means the type, the job and the
  // property follow the id directly.
  EXPECT_EQ(copy.find("\"nAttId\":7,\"nType\":1,\"nJob\":2,\"sProperty\""), copy.find("\"nAttId\":7"));
  // A manager that has loaded no practice rows answers with an empty text rather than an empty
  // JSON list.
  TGuildManager empty;
  EXPECT_EQ(empty.PracticeListToClient(), "");
}

// ---- the start-up load over the real SQL worker ----

class GuildLoadTest : public GuildTest {
 protected:
  // The base fixture comes up first and the sheets are in place before any manager loads. The
  // store is set last, because it points at the row object that is created while the database
  // starts.
  void SetUp() override {
    GuildTest::SetUp();
    if (!RunXlwt("")) GTEST_SKIP() << "python3-xlwt missing";
    ASSERT_TRUE(MgrWriteSheet(env, kGuildLevelSheet, kMgrLevelRows));
    ASSERT_TRUE(MgrWriteSheet(env, kGuildPracticeSheet, kMgrPracticeRows));
    db = StartTestDb(DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(), [&](TDbThread& t) {
      rows = std::make_unique<TDbGuilds>(t);
      rows->Install();
    });
    ASSERT_TRUE(db->Connected());
    SetGuildStore(rows.get());
  }
  // Players drop their guild pointers before the manager that owns the loaded guilds goes. The
  // store is unset before the database stops, so that nothing is posted to a stopped worker. A
  // skipped SetUp still leads here, hence the check on db.
  void TearDown() override {
    for (TPlayObject* p : touched) p->m_MyGuild = nullptr;
    SetGuildManager(nullptr);
    mgr.reset();
    SetGuildStore(nullptr);
    if (db) db->Stop();
    GuildTest::TearDown();
  }
  // Saves are posted and run later on the worker. A marker queued behind them shows, once it has
  // run, that they are done. The wait is bounded at 6000 rounds of 5 ms, about 30 seconds, after
  // which the test fails instead of hanging.
  void Drain() {
    std::atomic<bool> seen{false};
    db->Async([&] { seen = true; });
    for (int i = 0; i < 6000 && !seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(seen.load());
  }
  // A manager reading the worker's rows, counting the labels it runs.
  void MakeManager() {
    // The manager reaches the database through these links alone, so they must be set before
    // LoadGuildInfo. The lambdas hold the fixture's this pointer and read rows at the time of the
    // call.
    mgr = std::make_unique<TGuildManager>();
    TGuildManagerLinks l;
    l.LoadGuildRows = [this](std::string& t) { return rows->LoadGuildInfo(t); };
    l.LoadGuildMember = [this](const std::string& id, std::vector<TGuildMemRow>& r) {
      return rows->LoadGuildMember(id, r);
    };
    l.LoadGuildVar = [this](const std::string& id, std::vector<TVarInfo>& r) { return rows->LoadGuildVar(id, r); };
    // No script runs here; the guild's name is noted, so that a test can tell how often the label
    // would have run.
    l.RunLoadGuildLabel = [this](TGUild& g) { labelled.push_back(g.sGuildName); };
    mgr->SetLinks(std::move(l));
    SetGuildManager(mgr.get());
  }
  // A counting store over the real one (the loaded notice is counted).
  struct CountingStore final : IGuildStore {
    // The wrapped store is borrowed, not owned, and must be set before the first call, since the
    // forwarding methods use it unchecked.
    IGuildStore* in = nullptr;
    int loadOk = 0;
    void PostSave(std::unique_ptr<TGuildInfo> i) override { in->PostSave(std::move(i)); }
    void PostMember(TGuildMemOp op, std::unique_ptr<TGuildNewMem> m) override { in->PostMember(op, std::move(m)); }
    void PostDelete(const std::string& id) override { in->PostDelete(id); }
    void PostRename(const std::string& a, const std::string& b) override { in->PostRename(a, b); }
    std::optional<std::string> RevoltGuild(const std::string& a, const std::vector<std::string>& b) override {
      return in->RevoltGuild(a, b);
    }
    bool ChangeGuildLeader(const std::string& a, const std::string& b) override {
      return in->ChangeGuildLeader(a, b);
    }
    void PostVar(std::unique_ptr<TVarInfo> v) override { in->PostVar(std::move(v)); }
    // The one call that isn't passed on: it is counted and ends here.
    void PostLoadOk() override { ++loadOk; }
  };

  TItemsEnv env;
  TempDir dir;
  // Members are destroyed in reverse order, so the manager goes first, then the database, then the
  // row object, and the folder with the database file after them.
  std::unique_ptr<TDbGuilds> rows;
  std::unique_ptr<TDbThread> db;
  std::unique_ptr<TGuildManager> mgr;
  std::vector<std::string> labelled;
};

// Two guilds are stored with opposite troubles and read back by a fresh manager. Zero has too low
// a level and no join settings, so it must be filled from the level table and the defaults. High
// has a level without a row, so its stored limits must survive.
TEST_F(GuildLoadTest, StoredGuildsComeBackWithLevelRowsDefaultsMembersAndVariables) {
  // Level 0 (loads as 1 with the level-1 row).
  TGUild* zero = Guild("Zero");
  TGUild* high = Guild("High");
  zero->SaveGuildInfoFile();  // the founding saves insert the rows
  high->SaveGuildInfoFile();
  // The rows have to exist before the second round of saves and before the direct SQL below refers
  // to them.
  Drain();
  TPlayObject* ann = Joined(zero, "Ann", 1);
  TPlayObject* bob = Joined(zero, "Bob", 4);
  for (const TPlayObject* p : {ann, bob})  // the member rows are read with the characters
    ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_RELEVEL, FLD_LEVEL) VALUES(?, ?, 0, 10)",
                       {SqlText(p->m_sUserID), SqlText(p->m_sCharName)}),
              TSqlStatus::Ok);
  zero->btGuildLevel = 0;
  zero->m_GuildJoinConfig.reset();  // stored empty: the defaults
  zero->SaveGuildInfoFile();
  // No level row (9): the stored limits stay; capacity 0 becomes 100.
  Joined(high, "Cat", 1);
  // The sheet ends at level 3, so nothing in the table can replace the values set next.
  high->btGuildLevel = 9;
  high->SetMemberMax(77);
  high->m_StorageMaxCount = 0;
  high->MaxExp = 12345;
  high->SaveGuildInfoFile();
  Drain();
  // Guild variables share the table of the users' variables, with the guild id in the user column.
  ASSERT_EQ(db->Exec("INSERT INTO TBL_VAR(FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES(?, ?, ?, ?)",
                     {SqlText(zero->sGuildID), SqlText("GOLD"), SqlInt(1), SqlText("7")}),
            TSqlStatus::Ok);
  // A stored storage item of index 0 is dropped.
  {
    // Both items are made as gold and then given their index, 0 or the gold index, so the pair
    // differs in index and in the number passed to Item.
    TGuildStoragetObj obj;
    obj.Initiailize();
    for (int idx : {0, kGoldIdx}) {
      auto it = Item(kGoldIdx, 7000 + idx);
      it->SetwIndex(idx);
      obj.StorageItems.Add(std::move(it));
    }
    // The text is written by SQL after the drain, so no guild save still waiting in the queue can
    // overwrite it.
    ASSERT_EQ(db->Exec("UPDATE TBL_GUILD_INFO SET sStorageItemAppendString = ? WHERE sGuildID = ?",
                       {SqlText(obj.asstring(true)), SqlText(high->sGuildID)}),
              TSqlStatus::Ok);
  }
  CountingStore counting;
  counting.in = rows.get();
  // The counting store must be in place during the load, and the real one goes back right after,
  // because the counting one lives on this test's stack.
  SetGuildStore(&counting);
  MakeManager();
  mgr->LoadGuildInfo();
  SetGuildStore(rows.get());
  ASSERT_EQ(mgr->Count(), 2);
  // The notice is given once for the whole load, while the label runs once for each of the two
  // guilds.
  EXPECT_EQ(counting.loadOk, 1);
  EXPECT_EQ(labelled.size(), 2u);
  TGUild* z = mgr->FindGuildFromName("zero");
  ASSERT_NE(z, nullptr);
  // The stored level 0 is raised to 1, and the next three values come from the sheet's level 1
  // row: 100 experience, 10 members, buff 901.
  EXPECT_EQ(z->btGuildLevel, 1);
  EXPECT_EQ(z->MaxExp, 100);
  EXPECT_EQ(z->m_nMemberMax, 10);
  EXPECT_EQ(z->m_nBuffId, 901);
  ASSERT_NE(z->m_GuildJoinConfig, nullptr);
  // The defaults for a guild stored without join settings let players in automatically and hold
  // one detail row for each of three jobs, the last being job 2 from level 1.
  EXPECT_EQ(z->m_GuildJoinConfig->bAutoJoin, 1);
  ASSERT_EQ(z->m_GuildJoinConfig->Dtl.size(), 3u);
  EXPECT_EQ(z->m_GuildJoinConfig->Dtl[2].nJob, 2);
  EXPECT_EQ(z->m_GuildJoinConfig->Dtl[2].nLevel, 1);
  EXPECT_EQ(z->GetMemberCount(), 2);
  EXPECT_EQ(z->GetUserRank(ann->m_sUserID), 1);
  EXPECT_EQ(mgr->MemberOfGuild(ann->m_sUserID), z);
  EXPECT_EQ(mgr->GetMemberOfGuildName(ann->m_sUserID), "Zero");
  ASSERT_TRUE(z->Getvar("GOLD"));
  EXPECT_EQ(z->Getvar("GOLD")->sValue, "7");
  TGUild* h = mgr->FindGuildById(high->sGuildID);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->btGuildLevel, 9);
  EXPECT_EQ(h->m_nMemberMax, 77);
  EXPECT_EQ(h->m_StorageMaxCount, 100);
  EXPECT_EQ(h->MaxExp, 12345);
  // The war limit isn't among the values kept from the database: without a level row it is 0.
  EXPECT_EQ(h->m_nWarMaxCount, 0);
  // The storage list is read under its own lock, and the lock is held to the end of the test.
  std::lock_guard<std::recursive_mutex> l(h->StorageLock());
  ASSERT_EQ(h->StorageItems().size(), 1u);
  EXPECT_EQ(h->StorageItems()[0]->GetwIndex(), kGoldIdx);
}

// One guild with a broken column must end the whole load with an error that names it, and the
// finished notice must not go out.
TEST_F(GuildLoadTest, AColumnNotOfItsKindStopsTheLoadAtItsGuild) {
  TGUild* a = Guild("A");
  // A's row is written before B is even founded, because the test counts on A being read by the
  // time B's column raises the error.
  a->SaveGuildInfoFile();
  Drain();
  TGUild* b = Guild("B");
  b->SaveGuildInfoFile();
  Drain();
  b->SaveGuildInfoFile();
  Drain();
  // The text is valid JSON but of the wrong kind for this column, so parsing succeeds and the
  // check of its shape has to catch it.
  ASSERT_EQ(db->Exec("UPDATE TBL_GUILD_INFO SET sFocusGuildConfig = ? WHERE sGuildID = ?",
                     {SqlText("{\"sGuildID\":1}"), SqlText(b->sGuildID)}),
            TSqlStatus::Ok);
  CountingStore counting;
  counting.in = rows.get();
  SetGuildStore(&counting);
  MakeManager();
  try {
    mgr->LoadGuildInfo();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(b->sGuildID), std::string::npos) << e.what();
  }
  SetGuildStore(rows.get());
  EXPECT_EQ(counting.loadOk, 0);
  EXPECT_EQ(mgr->Count(), 1);  // the guild read before it stays
  EXPECT_NE(mgr->FindGuildById(a->sGuildID), nullptr);
}

// SetUp has written both sheets and a guild row is stored, so the three empty results can come
// only from the flag.
TEST_F(GuildLoadTest, TheCrossServerLoadsNothing) {
  Guild("A")->SaveGuildInfoFile();
  Drain();
  MakeManager();
  g_boKuafuServer = true;
  mgr->LoadGuildInfo();
  // The flag is global and is cleared before the checks, so a failing one can't leave it set for
  // other tests.
  g_boKuafuServer = false;
  EXPECT_EQ(mgr->Count(), 0);
  EXPECT_TRUE(mgr->GuildLevelList().empty());
  EXPECT_TRUE(mgr->GuildPracticeList().empty());
}

// ---- the list ----

class GuildMgrTest : public GuildTest {
 protected:
  // The level table is handed over directly, so these tests need neither Python nor a database.
  // The manager fills both global slots, the guild manager and the guild list.
  void SetUp() override {
    GuildTest::SetUp();
    CreateDelayFreeList();
    mgr = std::make_unique<TGuildManager>();
    std::vector<TGuildLevelInfo> levels(1);
    levels[0].nLevel = 1;
    levels[0].nExp = 100;
    levels[0].nMemberMaxCount = 10;
    levels[0].nWarMaxCount = 1;
    levels[0].nFocusMaxCount = 3;
    mgr->SetLevelTable(levels);
    SetGuildManager(mgr.get());
    SetGuildList(mgr.get());
  }
  // The list slot goes back to the base fixture's own list, while the manager slot becomes empty.
  // The delay-free list is destroyed after the manager, so it is still there while the guilds are
  // torn down.
  void TearDown() override {
    for (TPlayObject* p : touched) p->m_MyGuild = nullptr;
    SetGuildList(&list);
    SetGuildManager(nullptr);
    mgr.reset();
    DestroyDelayFreeList();
    GuildTest::TearDown();
  }
  // The founder is called F plus the guild's name and is added to touched, so touched[0] is the
  // founder of the first guild made this way. A refused founding is reported but doesn't stop the
  // test here.
  TGUild* Found(const std::string& name) {
    TPlayObject* p = Member("F" + name);
    touched.push_back(p);
    EXPECT_TRUE(mgr->AddGuild(name, p)) << name;
    return GuildOf(*p);
  }
  std::unique_ptr<TGuildManager> mgr;
};

TEST_F(GuildMgrTest, FoundingChecksNamesAndSetsTheFounderUp) {
  TPlayObject* p = Member("Ann");
  touched.push_back(p);
  ASSERT_TRUE(mgr->AddGuild("Wolves", p));
  TGUild* g = GuildOf(*p);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetUserRank(p->m_sUserID), 1);
  EXPECT_EQ(g->btGuildLevel, 1);
  EXPECT_EQ(g->m_nMemberMax, 10);
  ASSERT_NE(g->m_GuildJoinConfig, nullptr);
  // A newly founded guild starts with automatic joining off, whereas a stored guild without
  // settings loads with it on.
  EXPECT_EQ(g->m_GuildJoinConfig->bAutoJoin, 0);
  EXPECT_EQ(g->m_GuildJoinConfig->Dtl.size(), 3u);
  EXPECT_FALSE(To(p, SM_GUILD_MEMBER_INFO).empty());
  EXPECT_EQ(events.back(), (std::pair<std::string, int>{"Ann", 1}));
  // The first two names equal Wolves but for letter case; the others hold a space, a slash and a
  // quote. A null founder is enough, as the name alone decides.
  for (const char* bad : {"WOLVES", "wolves", "a b", "x/y", "q'"})
    EXPECT_FALSE(mgr->AddGuild(bad, nullptr)) << bad;
  EXPECT_EQ(mgr->Count(), 1);
}

// The founder pays once the name is his and before the guild's row is
// posted; founders racing for one name: one guild, one price; a payment
// that fails founds nothing and posts nothing.
TEST_F(GuildMgrTest, AFoundersPriceGoesBeforeTheGuildsRowAndOnlyOnce) {
  std::atomic<int> paid{0};
  // It starts at -1, so a payment that never ran can't be mistaken for one that saw 0 rows.
  std::atomic<int> rowsAtPay{-1};
  auto pay = [&](TMoveSide&) {
    ++paid;
    // The founders run on several threads, so the store's list is read under its lock.
    std::lock_guard<std::mutex> g(store.mu);
    rowsAtPay = static_cast<int>(store.saves.size());
    return true;
  };
  const std::size_t rows = store.saves.size();
  std::atomic<int> founded{0};
  std::vector<std::thread> founders;
  // Four threads ask for the same name at once. The name check and the claim on it must act as one
  // step, or two threads could both find it free and both pay.
  for (int i = 0; i < 4; ++i)
    founders.emplace_back([&] { founded += mgr->AddGuild("Twins", nullptr, pay) ? 1 : 0; });
  for (std::thread& t : founders) t.join();
  EXPECT_EQ(founded.load(), 1);
  EXPECT_EQ(paid.load(), 1);
  EXPECT_EQ(rowsAtPay.load(), static_cast<int>(rows));  // nothing of the guild written yet
  EXPECT_EQ(store.saves.size(), rows + 1);
  EXPECT_FALSE(mgr->AddGuild("Twins", nullptr, pay));  // again: the name is taken, no price
  EXPECT_EQ(paid.load(), 1);
  // The name is free this time, so the payment is reached and refused. Afterwards the name must
  // not be found, and neither the row count nor the guild count may have moved.
  EXPECT_FALSE(mgr->AddGuild("Unpaid", nullptr, [](TMoveSide&) { return false; }));
  EXPECT_EQ(mgr->FindGuildFromName("Unpaid"), nullptr);
  EXPECT_EQ(store.saves.size(), rows + 1);
  EXPECT_EQ(mgr->Count(), 1);
}

// Adopt takes both names although they differ only in case, which AddGuild would refuse, so the
// look-up has to settle the tie by list order.
TEST_F(GuildMgrTest, NamesDifferingInCaseFindTheFirstInListOrder) {
  auto first = std::make_unique<TGUild>("Bears");
  auto second = std::make_unique<TGUild>("BEARS");
  TGUild* a = mgr->Adopt(std::move(first));
  mgr->Adopt(std::move(second));
  EXPECT_EQ(mgr->FindGuildFromName("bears"), a);
  EXPECT_EQ(mgr->FindGuildById(a->sGuildID), a);
  EXPECT_EQ(mgr->FindGuildByIndex(0), a);
  EXPECT_EQ(mgr->FindGuildByIndex(2), nullptr);
  // A rename must move the look-up entry as well: the new name finds the guild in any case, and
  // the old one no longer leads to it.
  mgr->ChangeGuildName(a, "Lynx");
  EXPECT_EQ(mgr->FindGuildFromName("LYNX"), a);
  EXPECT_NE(mgr->FindGuildFromName("bears"), a);
}

// Levels run from 0 to 6 over 150 guilds. Levels 6 to 3 hold 21 guilds each, 84 in all and 83
// without the closed G3, so level 2 fills the last 17 of the hundred places. G13 at level 6 and
// G10 at level 3 are therefore certain to be listed.
TEST_F(GuildMgrTest, TheClientListHoldsAHundredOpenGuildsSortedAtMostOnceAMinute) {
  for (int i = 0; i < 150; ++i) {
    TGUild* g = mgr->Adopt(std::make_unique<TGUild>("G" + std::to_string(i)));
    g->btGuildLevel = static_cast<std::uint8_t>(i % 7);
    if (i == 3) g->m_boClose = true;
  }
  TGUild* asking = mgr->FindGuildFromName("G10");
  TGUild* watched = mgr->FindGuildFromName("G13");
  // Adopted guilds haven't been through founding, so the limits are set by hand to let the focus
  // and the war through.
  asking->m_nFocusMaxCount = asking->m_nWarMaxCount = 5;
  asking->FocusGuild(nlohmann::json{{"sGuildID", watched->sGuildID}, {"nColor", 1}}.dump());
  asking->AddWarGuild(watched, 60000, asking->sGuildID, false);
  const nlohmann::json list = nlohmann::json::parse(mgr->GuildListToClient(asking));
  ASSERT_EQ(list.size(), 100u);
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_GE(list[i - 1]["Level"], list[i]["Level"]);
  bool sawWatched = false;
  for (const auto& e : list) {
    EXPECT_NE(e["GuildName"], "G3");  // closed
    if (e["GuildID"] == watched->sGuildID) {
      sawWatched = true;
      EXPECT_EQ(e["bFocus"], true);
      // The war was declared for 60000 ms, and the client gets its end as a Unix second, 60 from
      // now.
      EXPECT_EQ(e["WarTime"], GetUnixTime() + 60);
    }
    if (e["GuildID"] == asking->sGuildID) EXPECT_EQ(e["bFocus"], false);
    EXPECT_EQ(e["AllyTime"], 0);
  }
  EXPECT_TRUE(sawWatched);
  // Within the minute the order stays, whatever changed.
  mgr->FindGuildByIndex(149)->btGuildLevel = 200;
  EXPECT_NE(mgr->FindGuildByIndex(0)->btGuildLevel, 200);
  mgr->GuildListToClient(nullptr);
  EXPECT_NE(mgr->FindGuildByIndex(0)->btGuildLevel, 200);
  // One millisecond past the minute is enough for the next call to sort again, even without an
  // asking guild.
  clock.Advance(60001);
  mgr->GuildListToClient(nullptr);
  EXPECT_EQ(mgr->FindGuildByIndex(0)->btGuildLevel, 200);
}

// Each refusal has its own code, and the refused calls come first on a standing clock: they must
// not start the waiting time, or the valid call after them would get -9.
TEST_F(GuildMgrTest, ColourChangeCodes) {
  TGUild* mine = Found("Mine");
  TGUild* other = Found("Other");
  mine->FocusGuild(nlohmann::json{{"sGuildID", other->sGuildID}, {"nColor", 1}}.dump());
  auto body = [&](const std::string& my, const std::string& ot) {
    return nlohmann::json{{"MyGuildID", my}, {"OtherGuildID", ot}}.dump();
  };
  TGUild* got = nullptr;
  EXPECT_EQ(mgr->ChangeGuildColor(3, 9, "", got, mine->sGuildID), -1);
  EXPECT_EQ(mgr->ChangeGuildColor(3, 9, "not json", got, mine->sGuildID), -2);
  // A body naming another guild than the sender's own.
  EXPECT_EQ(mgr->ChangeGuildColor(3, 9, body(other->sGuildID, mine->sGuildID), got, mine->sGuildID), -2);
  // The body is the same valid one for both calls, so the first argument alone makes the
  // difference between -3 and -4.
  EXPECT_EQ(mgr->ChangeGuildColor(1, 9, body(mine->sGuildID, other->sGuildID), got, mine->sGuildID), -3);
  EXPECT_EQ(mgr->ChangeGuildColor(7, 9, body(mine->sGuildID, other->sGuildID), got, mine->sGuildID), -4);
  // Only the low 16 bits of the colour count: 0x10009 is stored as 9.
  EXPECT_EQ(mgr->ChangeGuildColor(3, 0x10009, body(mine->sGuildID, other->sGuildID), got, mine->sGuildID), 0);
  EXPECT_EQ(got, other);
  EXPECT_EQ(mine->FocusColor(other->sGuildID), 9);
  // After a success the guild must wait ten seconds. At 9999 ms the answer is -9, although the
  // other guild doesn't exist either, so the wait is checked first. At 10001 ms the unknown guild
  // is what gives -3.
  clock.Advance(9999);
  EXPECT_EQ(mgr->ChangeGuildColor(3, 5, body(mine->sGuildID, "{none}"), got, mine->sGuildID), -9);
  clock.Advance(2);
  EXPECT_EQ(mgr->ChangeGuildColor(3, 5, body(mine->sGuildID, "{none}"), got, mine->sGuildID), -3);
}

// The same message goes through the registered handler twice. From a plain member it leaves colour
// 1 untouched; from the leader it sets 44 and brings one answer.
TEST_F(GuildMgrTest, TheColourRequestAnswersTheLeaderOnly) {
  TGUild* mine = Found("Mine");
  TGUild* other = Found("Other");
  // Mine was founded first, so its founder is the first entry.
  TPlayObject* leader = touched[0];
  TPlayObject* plain = Member("Pat");
  touched.push_back(plain);
  mine->AddMember(*plain, 4);
  plain->m_MyGuild = mine;
  mine->FocusGuild(nlohmann::json{{"sGuildID", other->sGuildID}, {"nColor", 1}}.dump());
  const std::string body =
      nlohmann::json{{"MyGuildID", mine->sGuildID}, {"OtherGuildID", other->sGuildID}}.dump();
  TProcessMessage m;
  m.wIdent = CM_GUILDCOLOR;
  m.nParam1 = 3;
  m.nParam2 = 44;
  m.sMsg = body;
  const TPlayOperateEntry* row = FindPlayOperate(CM_GUILDCOLOR);
  ASSERT_NE(row, nullptr);
  row->fn(*plain, m);
  EXPECT_EQ(mine->FocusColor(other->sGuildID), 1);
  row->fn(*leader, m);
  EXPECT_EQ(mine->FocusColor(other->sGuildID), 44);
  EXPECT_EQ(Count(leader, SM_GUILDCOLOR), 1);
}

// A war of 10000 ms ends at second t + 10. At that very second it still runs; the tick one second
// later ends it and tells the members.
TEST_F(GuildMgrTest, RunEndsWarsOneTickAfterTheirLastSecondAndCompletesRevolts) {
  TGUild* a = Found("A");
  TGUild* b = Found("B");
  a->AddWarGuild(b, 10000, a->sGuildID, false);
  const std::int64_t end = GetUnixTime() + 10;
  clock.Advance(10000);
  ASSERT_EQ(GetUnixTime(), end);
  mgr->Run();
  EXPECT_TRUE(a->IsWarGuild(b));  // its end second itself
  clock.Advance(1000);
  mgr->Run();
  EXPECT_FALSE(a->IsWarGuild(b));
  EXPECT_TRUE(HeardText(touched[0], "您所属行会和【B】行会的战争已结束"));
  // A revolt whose time has passed succeeds on the tick.
  TPlayObject* rebel = Member("Reb");
  touched.push_back(rebel);
  b->AddMember(*rebel, 4);
  b->m_RevoltList = {rebel->m_sUserID};
  // The revolt time is an end in Unix seconds, here one second ago, so the next tick must settle
  // it.
  b->m_nRevoltTime = static_cast<std::int32_t>(GetUnixTime() - 1);
  // The test store answers with the user who wins the revolt, and that member must then hold rank
  // 1.
  store.revoltAnswer = rebel->m_sUserID;
  mgr->Run();
  EXPECT_EQ(store.revoltAsked, std::vector<std::string>{rebel->m_sUserID});
  EXPECT_EQ(b->GetUserRank(rebel->m_sUserID), 1);
}

// Four guilds are paired. Only A and B end up at war: C stays out by its flag, and Busy has no
// room for a war.
TEST_F(GuildMgrTest, AServerWarAPairRefusesIsWithdrawnFromTheFirstGuild) {
  TGUild* a = Found("A");
  TGUild* b = Found("B");
  TGUild* c = Found("C");
  TGUild* busy = Found("Busy");
  for (TGUild* g : {a, b, c}) g->m_nWarMaxCount = 5;
  busy->m_nWarMaxCount = 0;  // refuses every war
  c->m_boServerGuildWar = false;
  g_DataConfig.Modify([](TGameConfig& cfg) { cfg.arrDeclareTime[1] = 3; });
  EXPECT_TRUE(mgr->CheckServerGuildWar());
  mgr->ServerGuildWar();
  EXPECT_FALSE(mgr->CheckServerGuildWar());
  EXPECT_TRUE(a->IsWarGuild(b));
  EXPECT_TRUE(b->IsWarGuild(a));
  // The configured 3 is taken as hours, so the end lies 10,800 seconds ahead.
  EXPECT_EQ(a->GetGuildBattleTime(b->sGuildID), static_cast<std::uint32_t>(GetUnixTime() + 3 * 3600));
  EXPECT_FALSE(a->IsWarGuild(c));  // not in the server war
  // A has room and takes the war first. When Busy then refuses, A's entry must be removed again,
  // or the war would stand on one side only.
  EXPECT_FALSE(a->IsWarGuild(busy));  // refused by busy: withdrawn at once
  EXPECT_FALSE(b->IsWarGuild(busy));
  EXPECT_FALSE(busy->HasWarGuilds());
  // The check that blocked a second server war frees up once the three hours have passed, here by
  // one millisecond.
  clock.Advance(3 * 3600 * 1000 + 1);
  EXPECT_TRUE(mgr->CheckServerGuildWar());
}

// Joe applies to two of three guilds. The list follows the manager's order, so A comes first, and
// one clearing call removes his application from both.
TEST_F(GuildMgrTest, ApplicationsAcrossGuildsAreListedAndCleared) {
  TGUild* a = Found("A");
  TGUild* b = Found("B");
  Found("C");
  TPlayObject* p = Member("Joe");
  touched.push_back(p);
  a->AddJoinMem(*p);
  b->AddJoinMem(*p);
  const nlohmann::json mine = nlohmann::json::parse(mgr->MyJoinGuildToClient(p->m_sUserID));
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0]["GuildID"], a->sGuildID);
  mgr->ClearGuildJoinMember(p->m_sUserID);
  EXPECT_EQ(mgr->MyJoinGuildToClient(p->m_sUserID), "[]");
}

}  // namespace
}  // namespace quarn::test
