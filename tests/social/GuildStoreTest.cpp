// A guild written through the real SQL worker (SQLite file, over SQLite
// and over ODBC): every column comes back from the start-up load as the
// guild held it, the member rows follow the membership, and a revolt and a
// leader change commit before memory follows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "database/worker/DbMoves.h"
#include "foundation/globals/DelayFree.h"
#include "items/defs/Item.h"
#include "player/PlayMoves.h"
#include "social/GuildKit.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"
#include "social/guild/GuildMoves.h"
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

// ---- the guild's moves over the real SQL worker ----

constexpr int kTokenIdx = 3310;  // 2 contribution a piece

// The guild's moves with the game database's guild store and move ledger:
// a founding, a deposit and a take each write their rows in one transaction
// with the member's ledger row. A statement the database refuses (`refuse`
// names it) writes nothing of its transaction.
class GuildMoveRows : public GuildTest, public ::testing::WithParamInterface<DbBackend> {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kTokenIdx, "Token", 0, 0).nGuildContri = 2;
  }
  void SetUp() override {
    GuildTest::SetUp();
    CreateDelayFreeList();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nGuildStorageBackRate = 100;
      c.boRank4CK = false;
    });
    TDbThread::TOptions o;
    o.connect = [this, b = GetParam(), file = (dir.path() / kGameDbFileName).string()] {
      return std::make_unique<CuttableConnection>(
          MakeTestDbConnection(b, file), cut,
          [this](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
            std::lock_guard<std::mutex> l(refuseMu);
            if (refuse.empty() || sql.find(refuse) == std::string_view::npos) return std::nullopt;
            refuse.clear();  // once
            return TSqlStatus::Refused;
          },
          true);
    };
    db = std::make_unique<TDbThread>(std::move(o));
    rows = std::make_unique<TDbGuilds>(*db);
    rows->Install();
    rows->SetSaveMoves({&GuildSaveMovesWrite, &GuildSaveMovesDone});
    InstallMoveStore(*db);
    db->StartRun();
    ASSERT_TRUE(db->WaitInit(kDbStartWaitMs));
    ASSERT_TRUE(db->DBConnect());
    ASSERT_TRUE(EnsureMoveLedger(*db));
    SetGuildStore(rows.get());
    mgr = std::make_unique<TGuildManager>();
    std::vector<TGuildLevelInfo> levels(1);
    levels[0].nLevel = 1;
    levels[0].nMemberMaxCount = 10;
    levels[0].nStorageMaxCount = 5;
    mgr->SetLevelTable(levels);
    SetGuildManager(mgr.get());
    SetGuildList(mgr.get());
    moves = std::make_unique<GuildMovesOn>([this](const std::string& id) -> TPlayObject* {
      for (auto& p : players)
        if (p->m_sUserID == id) return p.get();
      return nullptr;
    });
    // A step reaches the worker once the test waits for it (Drain), as a
    // world thread's handler is over before the worker's answer reaches it.
    moves->post = [this](std::unique_ptr<TMoveStep> step) {
      std::lock_guard<std::mutex> l(pendingMu);
      pending.push_back(std::move(step));
      return true;
    };
    TMoveStoreLink link;
    link.rows = [this](const std::string& user, std::int64_t mark, std::vector<TLedgerRow>& out) {
      return LedgerRowsAfter(*db, user, mark, out) == TSqlStatus::Ok;
    };
    SetMoveStoreLink(link);
  }
  void TearDown() override {
    for (TPlayObject* p : touched) p->m_MyGuild = nullptr;
    SetMoveStoreLink({});
    if (db) db->Stop();
    moves.reset();
    SetGuildList(&list);
    SetGuildManager(nullptr);
    mgr.reset();
    SetGuildStore(nullptr);
    DestroyDelayFreeList();
    GuildTest::TearDown();
  }
  // Everything posted so far has run, and what that posted in turn.
  void Drain() {
    // The players are the worker's while this thread waits for it.
    moves->Park(true);
    struct TUnpark {
      GuildMovesOn& m;
      ~TUnpark() { m.Park(false); }
    } unpark{*moves};
    for (int round = 0; round < 3; ++round) {
      {
        std::lock_guard<std::mutex> l(pendingMu);
        for (auto& step : pending) db->PostMsg(kMoveStepRequest, 0, step.release());
        pending.clear();
      }
      std::atomic<bool> seen{false};
      db->Async([&] { seen = true; });
      for (int i = 0; i < 6000 && !seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ASSERT_TRUE(seen.load());
    }
  }
  std::string One(const std::string& sql) { return DbOneText(*db, sql); }
  void Refuse(const std::string& what) {
    std::lock_guard<std::mutex> l(refuseMu);
    refuse = what;
  }
  int Tokens(TPlayObject* p) {
    std::lock_guard<std::recursive_mutex> l(p->Bagt().ListLock());
    int n = 0;
    for (const auto& it : p->Bagt().BagItemList()) n += it->GetwIndex() == kTokenIdx ? 1 : 0;
    return n;
  }

  TempDir dir;
  std::atomic<bool> cut{false};
  std::mutex refuseMu;
  std::string refuse;
  std::unique_ptr<TDbGuilds> rows;
  std::unique_ptr<TDbThread> db;
  std::unique_ptr<TGuildManager> mgr;
  std::unique_ptr<GuildMovesOn> moves;
  std::mutex pendingMu;
  std::vector<std::unique_ptr<TMoveStep>> pending;
};

// A founding is one transaction: the guild's row and the founder's member
// row with the founder's ledger row (the price). Refused, none of them is
// there, the guild is gone and the price is back.
TEST_P(GuildMoveRows, AFoundingWritesTheGuildsRowsWithTheFoundersLedgerRow) {
  TPlayObject* a = Member("Ann");
  touched.push_back(a);
  a->ChangeMoney(kGoldIdx, '+', 1500, 0, "test", false);
  const auto pay = [a](TMoveSide& paid) {
    if (!a->ChangeMoney(kGoldIdx, '-', 1000, 0, "test", false)) return false;
    paid.money.emplace_back(kGoldIdx, -1000);
    return true;
  };
  Refuse("INSERT INTO TBL_GUILD_MEMBER");
  ASSERT_TRUE(mgr->AddGuild("Wolves", a, pay));
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 500);
  Drain();
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_GUILD_INFO"), "0");
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_GUILD_MEMBER"), "0");
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER"), "0");
  EXPECT_EQ(mgr->FindGuildFromName("Wolves"), nullptr);
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 1500);
  EXPECT_TRUE(RecordMoves(a->m_sAttrJson).empty());

  ASSERT_TRUE(mgr->AddGuild("Wolves", a, pay));
  Drain();
  TGUild* g = mgr->FindGuildFromName("Wolves");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_GUILD_INFO WHERE sGuildID = '" + g->sGuildID + "'"), "1");
  EXPECT_EQ(One("SELECT btRank FROM TBL_GUILD_MEMBER WHERE sUserID = '" + a->m_sUserID + "'"), "1");
  EXPECT_EQ(One("SELECT FLD_KIND FROM TBL_MOVE_LEDGER WHERE FLD_USERID = '" + a->m_sUserID + "'"), "guild");
  TMoveSide side;
  ASSERT_TRUE(MoveSideFrom(One("SELECT FLD_SIDE FROM TBL_MOVE_LEDGER"), side));
  EXPECT_EQ(side.money, (std::vector<std::pair<std::int32_t, std::int64_t>>{{kGoldIdx, -1000}}));
  EXPECT_EQ(std::to_string(RecordLedgerMark(a->m_sAttrJson)), One("SELECT FLD_SEQ FROM TBL_MOVE_LEDGER"));
  EXPECT_TRUE(RecordMoves(a->m_sAttrJson).empty());
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 500);
  EXPECT_TRUE(g->HeldMove().empty());
}

// A deposit and a take: the guild's save writes the member's ledger row
// (the token and its contribution together) with the row that holds, or no
// longer holds, the token. A refused save writes neither and hands the
// move, in flight meanwhile, to the next. A record that lost both saves
// takes both rows at its next load, once.
TEST_P(GuildMoveRows, AStorageMoveIsWrittenWithTheGuildsRowAndComesOnce) {
  TPlayObject* a = Member("Ann");
  touched.push_back(a);
  ASSERT_TRUE(mgr->AddGuild("Wolves", a));
  Drain();
  TGUild* g = mgr->FindGuildFromName("Wolves");
  ASSERT_NE(g, nullptr);
  GuildSetPlayerGuild(*a, g);
  Give(a, Item(kTokenIdx, 3000501));
  const std::string key = "0_3000501";
  const std::string before = a->m_sAttrJson;  // the record as its lost saves leave it
  Refuse("UPDATE TBL_GUILD_INFO");
  ClientGuildStorageItem(*a, R"({"SMakeIndex":")" + key + R"("})", 1);
  Drain();
  EXPECT_EQ(Tokens(a), 0);
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_KIND = 'gstore'"), "0");
  EXPECT_EQ(One("SELECT sStorageItemJson FROM TBL_GUILD_INFO").find("3000501"), std::string::npos);
  EXPECT_EQ(MovesInFlight(a->m_sUserID), 1);
  EXPECT_EQ(GuildContri(*a), 0u);
  EXPECT_EQ(mgr->FlushSaves(), 1);
  Drain();
  EXPECT_EQ(One("SELECT FLD_USERID FROM TBL_MOVE_LEDGER WHERE FLD_KIND = 'gstore'"), a->m_sUserID);
  EXPECT_NE(One("SELECT sStorageItemJson FROM TBL_GUILD_INFO").find("3000501"), std::string::npos);
  EXPECT_EQ(MovesInFlight(a->m_sUserID), 0);
  EXPECT_EQ(GuildContri(*a), 2u);
  EXPECT_TRUE(RecordMoves(a->m_sAttrJson).empty());

  ClientGuildTakeBackStorageItem(*a, key, 0);
  Drain();
  EXPECT_EQ(One("SELECT FLD_USERID FROM TBL_MOVE_LEDGER WHERE FLD_KIND = 'gtake'"), a->m_sUserID);
  EXPECT_EQ(One("SELECT sStorageItemJson FROM TBL_GUILD_INFO").find("3000501"), std::string::npos);
  EXPECT_EQ(Tokens(a), 1);
  EXPECT_EQ(GuildContri(*a), 0u);
  EXPECT_TRUE(RecordMoves(a->m_sAttrJson).empty());

  // Both saves of the record lost: it loads as it was before them.
  a->m_sAttrJson = before;
  GuildSetContri(*a, 0);
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(SettleMovesAtLogon(*a));
    EXPECT_EQ(Tokens(a), 1) << load;
    EXPECT_EQ(GuildContri(*a), 0u) << load;
  }
  EXPECT_EQ(std::to_string(RecordLedgerMark(a->m_sAttrJson)),
            One("SELECT MAX(FLD_SEQ) FROM TBL_MOVE_LEDGER WHERE FLD_USERID = '" + a->m_sUserID + "'"));
}

INSTANTIATE_TEST_SUITE_P(Backends, GuildMoveRows, ::testing::Values(DbBackend::Sqlite, DbBackend::Odbc),
                         DbBackendName);

}  // namespace
}  // namespace quarn::test
