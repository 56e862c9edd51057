// A guild written through the real SQL worker (SQLite file, over SQLite
// and over ODBC): every column comes back from the start-up load as the
// guild held it, the member rows follow the membership, and a revolt and a
// leader change commit before memory follows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "social/GuildKit.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

class GuildStoreRows : public GuildTest, public ::testing::WithParamInterface<DbBackend> {
 protected:
  void SetUp() override {
    GuildTest::SetUp();
    db = StartTestDb(GetParam(), (dir.path() / kGameDbFileName).string(), [&](TDbThread& t) {
      rows = std::make_unique<TDbGuilds>(t);
      rows->Install();
    });
    ASSERT_TRUE(db->Connected());
    SetGuildStore(rows.get());
  }
  void TearDown() override {
    SetGuildStore(nullptr);
    db->Stop();
    GuildTest::TearDown();
  }
  // Everything posted so far has run: also what the worker held for a
  // reconnect (a connection that reported itself lost on a loaded machine)
  // and wrote after it.
  void Drain() {
    for (int i = 0; i < 6000 && (db->HeldCount() != 0 || !db->Connected()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::atomic<bool> seen{false};
    db->Async([&] { seen = true; });
    for (int i = 0; i < 6000 && !seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(seen.load());
    for (int i = 0; i < 6000 && (db->HeldCount() != 0 || !db->Connected()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(db->HeldCount(), 0u);
  }
  nlohmann::json Loaded() {
    std::string text;
    EXPECT_TRUE(rows->LoadGuildInfo(text));
    return nlohmann::json::parse(text);
  }
  void Character(const TPlayObject* p, int relevel, int level) {
    ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_RELEVEL, FLD_LEVEL) VALUES(?, ?, ?, ?)",
                       {SqlText(p->m_sUserID), SqlText(p->m_sCharName), SqlInt(relevel), SqlInt(level)}),
              TSqlStatus::Ok);
  }

  TempDir dir;
  std::unique_ptr<TDbGuilds> rows;
  std::unique_ptr<TDbThread> db;
};

TEST_P(GuildStoreRows, EveryColumnComesBackAsTheGuildHeldIt) {
  TGUild* g = Guild();
  g->SaveGuildInfoFile();  // the founding save
  Drain();
  nlohmann::json first = Loaded();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["Level"], 0);
  EXPECT_EQ(first[0]["MemberCount"], 100);
  g->btGuildLevel = 4;
  g->nGold = 1234;
  g->nExp = 3'000'000'000LL;
  g->MaxExp = 5'000'000'000LL;
  g->sNotice = "we're \"the\" best, ok";
  g->m_FocusGuildList.push_back({"{F}", 7});
  g->m_AllianceGuildList.push_back({"{A}", 1, true});
  ASSERT_TRUE(g->AddRank(R"({"sRank":"Elder","nRank":5})"));
  ASSERT_TRUE(g->JoinConfig(R"({"sJoinNotice":"join","bAutoJoin":1,"Dtl":[{"nJob":2,"nReLevel":1,"nLevel":0}]})"));
  g->m_btContrLvl = 3;
  g->m_AutoDestroyLv = 9;
  g->SetMemberMax(60);
  g->m_RevoltList = {"u1", "u \"2\""};
  g->m_nMasterOffTime = 111;
  g->m_nRevoltTime = 222;
  g->StorageInOutLog(1, "Ann, \"A\"", "Sword");
  {
    std::lock_guard<std::recursive_mutex> l(g->StorageLock());
    for (int i = 0; i < 40; ++i) {
      auto it = Item(kGoldIdx, 5000 + i);
      it->SetsMakeIndex(i == 3 ? std::string() : "1_" + std::to_string(5000 + i));
      if (i == 4) it->SetwIndex(0);
      g->StorageItems().push_back(std::move(it));
    }
  }
  g->SaveGuildInfoFile();
  Drain();
  const nlohmann::json r = Loaded().at(0);
  EXPECT_EQ(r["GuildID"], g->sGuildID);
  EXPECT_EQ(r["Level"], 4);
  EXPECT_EQ(r["Gold"], 1234);
  EXPECT_EQ(r["Exp"].get<std::int64_t>(), 3'000'000'000LL);
  EXPECT_EQ(r["MaxExp"].get<std::int64_t>(), 5'000'000'000LL);
  EXPECT_EQ(r["Notice"], "we're \"the\" best, ok");
  EXPECT_EQ(r["ContriLvl"], 3 | (9 << 8));
  EXPECT_EQ(r["MemberCount"], 60);
  EXPECT_EQ(r["rank1"], g->sRanks[0]);
  EXPECT_EQ(nlohmann::json::parse(r["sFocusGuildConfig"].get<std::string>())[0]["nColor"], 7);
  EXPECT_EQ(nlohmann::json::parse(r["sAllianceGuildConfig"].get<std::string>())[0]["bNeedConfirm"], true);
  EXPECT_EQ(nlohmann::json::parse(r["sRankList"].get<std::string>()).size(), 5u);
  EXPECT_EQ(nlohmann::json::parse(r["sGuildJoinConfig"].get<std::string>())["Dtl"][0]["nLevel"], 1);
  EXPECT_EQ(GuildSplitCommaText(r["sRevoltList"]), g->m_RevoltList);
  EXPECT_EQ(GuildSplitCommaText(r["sStorageInOutLog"]), g->StorageLog());
  EXPECT_EQ(r["nMasterOffTime"], 111);
  EXPECT_EQ(r["nRevoltTime"], 222);
  TGuildStoragetObj back;
  back.Initiailize();
  back.Fromstring(r["sStorageItemAppendString"].get<std::string>(), true);
  ASSERT_EQ(back.StorageItems.Count(), 39);
  EXPECT_EQ(back.StorageItems.At<TUserItem>(3)->GetsMakeIndex(), "0_5003");
  EXPECT_EQ(back.StorageItems.At<TUserItem>(38)->GetMakeIndex(), 5039);
}

TEST_P(GuildStoreRows, MemberRowsFollowTheMembershipAndADeletedGuildStaysDeleted) {
  TGUild* g = Guild();
  g->SaveGuildInfoFile();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* a = Member("A");
  touched.push_back(a);
  for (const TPlayObject* p : {lead, a}) Character(p, 0, 10);
  g->AddJoinMem(*a);
  ASSERT_TRUE(g->AgreeJoinMem(a->m_sUserID));
  Drain();
  std::vector<TGuildMemRow> mem;
  ASSERT_TRUE(rows->LoadGuildMember(g->sGuildID, mem));
  ASSERT_EQ(mem.size(), 2u);
  for (const TGuildMemRow& m : mem) {
    EXPECT_EQ(m.btJoin, 1);
    EXPECT_EQ(m.btRank, m.sUserID == lead->m_sUserID ? 1 : 4);
    EXPECT_EQ(m.nAuth, m.sUserID == lead->m_sUserID ? 15 : 0);
  }
  // The leader change commits first, then memory follows.
  ASSERT_TRUE(g->ChangeLeader(a->m_sUserID));
  EXPECT_EQ(g->GetUserRank(a->m_sUserID), 1);
  EXPECT_FALSE(g->ChangeLeader("nobody"));
  EXPECT_EQ(g->GetUserRank(a->m_sUserID), 1);
  g->m_RevoltList = {lead->m_sUserID};
  g->RevoltSucess();
  EXPECT_EQ(g->GetUserRank(lead->m_sUserID), 1);
  EXPECT_EQ(g->GetUserRank(a->m_sUserID), 4);
  EXPECT_TRUE(g->DelMember(a->m_sUserID, 1));
  EXPECT_TRUE(g->DelMember(lead->m_sUserID, 1));
  rows->PostDelete(g->sGuildID);
  g->SaveGuildInfoFile();  // a late save never brings it back
  Drain();
  EXPECT_TRUE(Loaded().empty());
  mem.clear();
  ASSERT_TRUE(rows->LoadGuildMember(g->sGuildID, mem));
  EXPECT_TRUE(mem.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, GuildStoreRows, ::testing::Values(DbBackend::Sqlite, DbBackend::Odbc),
                         DbBackendName);

}  // namespace
}  // namespace quarn::test
