// The guild storage from the member's side through the player's dispatch:
// storing for contribution (splits, stacks poured into stored stacks, the
// oldest item destroyed when full), taking back at the configured rate,
// destroying, the log and the refusals.
#include <gtest/gtest.h>

#include "foundation/globals/DelayFree.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/defs/Item.h"
#include "social/GuildKit.h"
#include "social/guild/GuildEvents.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"
#include "social/guild/GuildMoves.h"
#include "player/PlayMoves.h"
#include "database/worker/DbGuilds.h"
#include "database/worker/DbMoves.h"
#include "items/bag/Bagt.h"
#include "world/maps/Envir.h"

namespace quarn::test {
namespace {

constexpr int kOreIdx = 3301, kBladeIdx = 3302, kRelicIdx = 3303, kRockIdx = 3304;
// Make indexes a bag keeps (the lower ones are numbered anew when added).
constexpr std::int64_t kReal = 3000000;

class GuildStoreReqTest : public GuildTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    TItem& ore = def(kOreIdx, "Ore", 0, 10);
    ore.nGuildContri = 3;
    ore.btRecordLog = 1;
    def(kBladeIdx, "Blade", 5, 0).nGuildContri = 5;
    TItem& relic = def(kRelicIdx, "Relic", 0, 0);
    relic.nGuildContri = 4;
    relic.boArticle = true;
    def(kRockIdx, "Rock", 0, 0);
  }
  void SetUp() override {
    GuildTest::SetUp();
    CreateDelayFreeList();
    mgr = std::make_unique<TGuildManager>();
    std::vector<TGuildLevelInfo> levels(1);
    levels[0].nLevel = 1;
    levels[0].nMemberMaxCount = 10;
    levels[0].nStorageMaxCount = 5;
    mgr->SetLevelTable(levels);
    SetGuildManager(mgr.get());
    SetGuildList(mgr.get());
    InstallGuildHandlers();
    SetGuildHooks(GuildHandlerHooks());
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nBuildGuildPrice = 0;
      c.sWomaHorn = "";
      c.nGuildStorageBackRate = 100;
      c.boRank4CK = false;
    });
    a = Member("Ann");
    touched.push_back(a);
    Send(a, CM_CREATEGUILD, "Wolves");
    g = GuildOf(*a);
    ASSERT_NE(g, nullptr);
    g->SetStorageMaxCount(5);
  }
  void TearDown() override {
    for (TPlayObject* p : touched) p->m_MyGuild = nullptr;
    g_boKuafuServer = false;
    SetGuildList(&list);
    SetGuildManager(nullptr);
    mgr.reset();
    DestroyDelayFreeList();
    GuildTest::TearDown();
  }
  std::string Key(std::int64_t make) { return "0_" + std::to_string(make); }
  void Store(TPlayObject* p, std::int64_t make, std::int64_t count) {
    Send(p, CM_GUILDSTORAGEITEM, R"({"SMakeIndex":")" + Key(make) + R"("})", count);
  }
  void Take(TPlayObject* p, const std::string& key, std::int64_t count) {
    Send(p, CM_GUILDTAKEBACKSTORAGEITEM, key, count);
  }
  TSentMsg LastOf(TPlayObject* p, std::int32_t ident) {
    auto v = To(p, ident);
    return v.empty() ? TSentMsg{} : v.back();
  }
  int OrePieces(TPlayObject* p) {
    std::lock_guard<std::recursive_mutex> l(p->Bagt().ListLock());
    int n = 0;
    for (const auto& it : p->Bagt().BagItemList())
      if (it->GetwIndex() == kOreIdx) n += StackPieces(it->GetnOverLap());
    return n;
  }
  TPlayObject* Online(const std::string& id) {
    for (auto& p : players)
      if (p->m_sUserID == id) return p.get();
    return nullptr;
  }
  std::size_t Stored() {
    std::lock_guard<std::recursive_mutex> l(g->StorageLock());
    return g->StorageItems().size();
  }
  std::unique_ptr<TGuildManager> mgr;
  TPlayObject* a = nullptr;
  TGUild* g = nullptr;
};

TEST_F(GuildStoreReqTest, StoringSplitsPoursIntoStacksAndCredits) {
  Give(a, Item(kOreIdx, 101, 10));
  ASSERT_EQ(Item(kOreIdx, 101)->MakeIndexEx(), Key(101));
  Store(a, 101, 3);
  TSentMsg m = LastOf(a, SM_GUILDSTORAGEITEM);
  EXPECT_EQ(m.head.Recog, 1);
  EXPECT_EQ(m.head.Series, 9);
  EXPECT_EQ(GuildContri(*a), 9u);
  EXPECT_EQ(a->Bagt().GetItems(Key(101))->GetnOverLap(), 7);
  ASSERT_EQ(Stored(), 1u);
  EXPECT_EQ(g->StorageItems()[0]->GetnOverLap(), 3);
  EXPECT_EQ(g->StorageItems()[0]->btWhere, kGuildStorageWhere);
  EXPECT_NE(g->StorageItems()[0]->MakeIndexEx(), Key(101));
  // The whole rest (7) pours into the stored 3: 10, then a new entry? No:
  // 3 + 7 = 10 fits the stack of 10, absorbed whole.
  Store(a, 101, 0);
  m = LastOf(a, SM_GUILDSTORAGEITEM);
  EXPECT_EQ(m.head.Recog, 3);
  EXPECT_EQ(m.head.Param, 7);
  EXPECT_EQ(Stored(), 1u);
  EXPECT_EQ(g->StorageItems()[0]->GetnOverLap(), 10);
  EXPECT_EQ(a->Bagt().GetItems(Key(101)), nullptr);
  EXPECT_EQ(GuildContri(*a), 30u);
  // A full stored stack takes nothing more: a new entry, outcome 2.
  Give(a, Item(kOreIdx, 102, 4));
  Store(a, 102, 0);
  EXPECT_EQ(LastOf(a, SM_GUILDSTORAGEITEM).head.Recog, 2);
  EXPECT_EQ(Stored(), 2u);
  // The split and the stores reached the item log.
  EXPECT_GE(logs.items.size(), 4u);
  // The log: donations, newest first.
  TSentMsg log = LastOf(a, SM_GUILDSTORAGELOG);
  EXPECT_EQ(log.head.Param, 3);
  EXPECT_NE(nlohmann::json::parse(log.body)["Log"][0].get<std::string>().find("捐献"), std::string::npos);
}

TEST_F(GuildStoreReqTest, RefusalsAndCounts) {
  Give(a, Item(kBladeIdx, 201));
  Store(a, 201, 0);  // one unstacked item asked as "whole stack": worth 0
  EXPECT_TRUE(GotLine(a, "此物品贡献值为0禁止存行会仓库！！！"));
  EXPECT_EQ(Stored(), 0u);
  for (std::int64_t bad : {-1, 2}) {
    Store(a, 201, bad);
    EXPECT_EQ(LastOf(a, SM_GUILDSTORAGEITEM).head.Recog, -3) << bad;
  }
  Give(a, Item(kOreIdx, 202, 5));
  Store(a, 202, 6);  // the stack + 1
  EXPECT_EQ(LastOf(a, SM_GUILDSTORAGEITEM).head.Recog, -3);
  EXPECT_EQ(GuildContri(*a), 0u);
  Store(a, 201, 1);
  EXPECT_EQ(LastOf(a, SM_GUILDSTORAGEITEM).head.Recog, 2);
  EXPECT_EQ(GuildContri(*a), 5u);
  Give(a, Item(kRelicIdx, 203));
  Store(a, 203, 1);
  EXPECT_EQ(LastOf(a, SM_GUILDSTORAGEITEM).head.Recog, -2);
  EXPECT_TRUE(GotLine(a, "此物品禁止存行会仓库！！！"));
  Give(a, Item(kRockIdx, 204));
  Store(a, 204, 1);
  EXPECT_EQ(Stored(), 1u);
  // A new member (rank 4) while Rank4CK is off.
  TPlayObject* b = Member("Bob");
  touched.push_back(b);
  ASSERT_TRUE(g->AddMember(*b, 4));
  Give(b, Item(kOreIdx, 205, 2));
  Store(b, 205, 0);
  EXPECT_TRUE(GotLine(b, "新行会成员禁止使用行会仓库！！！"));
  EXPECT_EQ(Stored(), 1u);
  // The cross server's guild copies store nothing.
  g_boKuafuServer = true;
  Store(a, 202, 0);
  EXPECT_EQ(LastOf(a, SM_GUILDSTORAGEITEM).head.Recog, -3);
  EXPECT_EQ(Stored(), 1u);
}

TEST_F(GuildStoreReqTest, AFullStorageDestroysItsOldestFirst) {
  g->SetStorageMaxCount(2);
  for (std::int64_t make : {301, 302, 303}) Give(a, Item(kBladeIdx, make));
  Store(a, 301, 1);
  Store(a, 302, 1);
  const std::string oldest = g->StorageItems()[0]->MakeIndexEx();
  Store(a, 303, 1);
  TSentMsg d = LastOf(a, SM_GUILDDESTORYSTORAGEITEM);
  EXPECT_EQ(nlohmann::json::parse(d.body)[0]["SMakeIndex"], oldest);
  ASSERT_EQ(Stored(), 2u);
  EXPECT_EQ(g->StorageItems()[1]->MakeIndexEx(), Key(303));
  EXPECT_NE(g->StorageLog().back().find("捐献"), std::string::npos);
  EXPECT_NE(g->StorageLog()[g->StorageLog().size() - 2].find("自动销毁"), std::string::npos);
  // The log sent holds at most the capacity, Param all lines.
  TSentMsg log = LastOf(a, SM_GUILDSTORAGELOG);
  EXPECT_EQ(log.head.Param, 4);
  EXPECT_EQ(nlohmann::json::parse(log.body)["Log"].size(), 2u);
  // Capacity 0: the oldest goes, and the store is still refused.
  g->SetStorageMaxCount(0);
  Give(a, Item(kBladeIdx, 304));
  Store(a, 304, 1);
  EXPECT_EQ(LastOf(a, SM_GUILDSTORAGEITEM).head.Recog, -1);
  EXPECT_EQ(Stored(), 1u);
  EXPECT_NE(a->Bagt().GetItems(Key(304)), nullptr);
}

TEST_F(GuildStoreReqTest, TakingBackCostsAtTheRate) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nGuildStorageBackRate = 50; });
  Give(a, Item(kOreIdx, 401, 10));
  Store(a, 401, 0);
  ASSERT_EQ(Stored(), 1u);
  const std::string key = g->StorageItems()[0]->MakeIndexEx();
  ASSERT_EQ(key, Key(401));  // a whole stack keeps its key
  GuildSetContri(*a, 1);
  Take(a, key, 1);  // 3 x 1 x 50 / 100 = 1
  TSentMsg m = LastOf(a, SM_GUILDTAKEBACKSTORAGEITEM);
  EXPECT_EQ(m.head.Recog, 2);
  EXPECT_EQ(m.head.Param, 9);
  EXPECT_EQ(m.head.Tag, 1);
  EXPECT_EQ(GuildContri(*a), 0u);  // the cost equalled the contribution
  EXPECT_EQ(nlohmann::json::parse(m.body)["SMakeIndex1"], key);
  Take(a, key, 1);
  EXPECT_EQ(LastOf(a, SM_GUILDTAKEBACKSTORAGEITEM).head.Recog, -2);
  EXPECT_TRUE(GotLine(a, "贡献值不够"));
  // Counts outside 0 .. the stack: silent.
  GuildSetContri(*a, 100);
  const std::size_t answers = To(a, SM_GUILDTAKEBACKSTORAGEITEM).size();
  Take(a, key, -1);
  Take(a, key, 10);
  EXPECT_EQ(To(a, SM_GUILDTAKEBACKSTORAGEITEM).size(), answers);
  // The whole rest (9 x 3 x 50 / 100 = 13).
  Take(a, key, 0);
  EXPECT_EQ(LastOf(a, SM_GUILDTAKEBACKSTORAGEITEM).head.Recog, 0);
  EXPECT_EQ(GuildContri(*a), 87u);
  EXPECT_EQ(Stored(), 0u);
  EXPECT_NE(g->StorageLog().back().find("兑换"), std::string::npos);
  // An unstacked item costs one piece's value, not nothing.
  g_DataConfig.Modify([](TGameConfig& c) { c.nGuildStorageBackRate = 100; });
  Give(a, Item(kBladeIdx, 402));
  Store(a, 402, 1);
  const std::uint32_t before = GuildContri(*a);
  Take(a, Key(402), 0);
  EXPECT_EQ(GuildContri(*a), before - 5);
}

TEST_F(GuildStoreReqTest, DestroyingNeedsTheGoodsBitAndDestroysEachKeyOnce) {
  for (std::int64_t make : {501, 502}) {
    Give(a, Item(kBladeIdx, make));
    Store(a, make, 1);
  }
  ASSERT_EQ(Stored(), 2u);
  TPlayObject* b = Member("Bob");
  touched.push_back(b);
  ASSERT_TRUE(g->AddMember(*b, 3));
  const std::string body = "[" + sMakeIndexToJsonStr(Key(501)) + "," + sMakeIndexToJsonStr(Key(501)) + "]";
  Send(b, CM_GUILDDESTORYSTORAGEITEM, body);
  EXPECT_EQ(Stored(), 2u);
  EXPECT_EQ(Count(b, SM_GUILDDESTORYSTORAGEITEM), 0);
  g->SetMemAuth(b->m_sUserID, 8);
  Send(b, CM_GUILDDESTORYSTORAGEITEM, body);
  EXPECT_EQ(Stored(), 1u);
  EXPECT_EQ(g->StorageItems()[0]->MakeIndexEx(), Key(502));
  EXPECT_EQ(LastOf(b, SM_GUILDDESTORYSTORAGEITEM).body, body);
  EXPECT_NE(g->StorageLog().back().find("销毁"), std::string::npos);
  Send(b, CM_GUILDDESTORYSTORAGEITEM, "not json");
  EXPECT_EQ(Stored(), 1u);
}

TEST_F(GuildStoreReqTest, StorageMovesAreSavedOnceByTheNextTickOrTheMembersLogOut) {
  for (std::int64_t make : {701, 702, 703}) Give(a, Item(kBladeIdx, make));
  const std::size_t before = store.saves.size();
  Store(a, 701, 1);
  Store(a, 702, 1);
  Take(a, Key(701), 0);
  EXPECT_EQ(store.saves.size(), before);
  mgr->Run();
  ASSERT_EQ(store.saves.size(), before + 1);
  EXPECT_NE(store.saves.back().sStorageInOutLog.find("兑换"), std::string::npos);
  mgr->Run();
  EXPECT_EQ(store.saves.size(), before + 1);  // nothing new to write
  Store(a, 703, 1);
  EXPECT_TRUE(g->m_boSaveDue.load());
  RunPlaySteps(TPlayStepKind::LogonOut, *a);  // (the leader's absence is saved too)
  EXPECT_FALSE(g->m_boSaveDue.load());
  EXPECT_GE(store.saves.size(), before + 2);
}

// A storage move writes the side that gives before the side that takes:
// a deposit queues the member's record at once, before the guild's row;
// a take leaves the member's record until the guild's row without the
// item has been posted, then saves it once.
TEST_F(GuildStoreReqTest, AStorageMoveSavesTheGivingSideBeforeTheTakingSide) {
  // For each of the players' saves: the guild saves posted when it came.
  SaveRecorder saves([this] { return store.saves.size(); });
  Give(a, Item(kBladeIdx, 721));
  const std::size_t guildSaves = store.saves.size();
  Store(a, 721, 1);
  ASSERT_EQ(saves.at.size(), 1u);
  EXPECT_EQ(saves.at[0], guildSaves);
  EXPECT_EQ(saves.users[0], a->m_sUserID);
  mgr->Run();
  ASSERT_EQ(store.saves.size(), guildSaves + 1);
  Take(a, Key(721), 0);
  ASSERT_EQ(LastOf(a, SM_GUILDTAKEBACKSTORAGEITEM).head.Recog, 0);
  EXPECT_EQ(saves.at.size(), 1u);
  mgr->Run();
  ASSERT_EQ(store.saves.size(), guildSaves + 2);
  ASSERT_EQ(saves.at.size(), 2u);
  EXPECT_EQ(saves.at[1], guildSaves + 2);
  EXPECT_EQ(saves.users[1], a->m_sUserID);
  mgr->Run();
  EXPECT_EQ(saves.at.size(), 2u);  // once
}

// A stop that comes before the next tick (the world threads have ended,
// the member never logs out): the stop posts the waiting save itself.
TEST_F(GuildStoreReqTest, AStopBeforeTheNextTickPostsTheWaitingSave) {
  Give(a, Item(kBladeIdx, 711));
  const std::size_t before = store.saves.size();
  Store(a, 711, 1);
  EXPECT_EQ(store.saves.size(), before);
  EXPECT_EQ(mgr->FlushSaves(), 1);
  ASSERT_EQ(store.saves.size(), before + 1);
  EXPECT_FALSE(store.saves.back().sStorageItemJson.empty());
  EXPECT_EQ(mgr->FlushSaves(), 0);  // nothing new to write
}

// A deposit is a move of the depositor's record: what it gives leaves the
// bag at once (a split stack whole, its rest coming back with the move),
// the storage takes the item at once, and the guild's save, posted at once,
// carries the depositor's side (the stack out, its rest and the
// contribution in); the rest, the contribution and the answer come once
// that save commits. A refused save hands the move, still in flight, to the
// guild's next save; a commit told again changes nothing.
TEST_F(GuildStoreReqTest, ADepositIsWrittenWithTheGuildsNextSaveAndCreditedOnItsCommit) {
  GuildMovesOn moves([this](const std::string& id) { return Online(id); });
  Give(a, Item(kOreIdx, kReal + 801, 10));
  const std::size_t saves = store.saves.size();
  Store(a, kReal + 801, 3);
  EXPECT_EQ(a->Bagt().GetItems(Key(kReal + 801)), nullptr);
  ASSERT_EQ(Stored(), 1u);
  EXPECT_EQ(g->StorageItems()[0]->GetnOverLap(), 3);
  EXPECT_NE(g->StorageItems()[0]->MakeIndexEx(), Key(kReal + 801));
  EXPECT_EQ(GuildContri(*a), 0u);
  EXPECT_EQ(Count(a, SM_GUILDSTORAGEITEM), 0);
  const std::vector<TRecordMove> notes = RecordMoves(a->m_sAttrJson);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].sKind, kMoveGuildStore);
  EXPECT_FALSE(notes[0].bAll);
  TMoveSide side;
  ASSERT_TRUE(MoveSideFrom(notes[0].sSide, side));
  ASSERT_EQ(side.out.size(), 1u);
  ASSERT_EQ(side.in.size(), 1u);
  TUserItem out, rest;
  ASSERT_NE(out.Fromstring(side.out[0], true), 0);
  ASSERT_NE(rest.Fromstring(side.in[0], true), 0);
  EXPECT_EQ(out.MakeIndexEx(), Key(kReal + 801));
  EXPECT_EQ(out.GetnOverLap(), 10);
  EXPECT_EQ(rest.MakeIndexEx(), Key(kReal + 801));
  EXPECT_EQ(rest.GetnOverLap(), 7);
  EXPECT_EQ(side.vals, (std::vector<std::pair<std::int32_t, std::int64_t>>{{kGuildSysValContri, 9}}));
  EXPECT_EQ(moves.saved, std::vector<std::string>{a->m_sUserID});  // the depositor's record, queued at once
  EXPECT_EQ(MovesInFlight(a->m_sUserID), 1);
  ASSERT_EQ(store.saves.size(), saves + 1);
  ASSERT_EQ(store.saves.back().moves.size(), 1u);
  EXPECT_EQ(store.saves.back().moves[0].sMoveId, notes[0].sId);
  EXPECT_EQ(store.saves.back().moves[0].sUserID, a->m_sUserID);
  EXPECT_EQ(store.saves.back().moves[0].sKind, kMoveGuildStore);
  EXPECT_EQ(store.saves.back().moves[0].sSide, notes[0].sSide);
  EXPECT_FALSE(store.saves.back().sStorageItemJson.empty());

  // Refused: the move goes with the next save, in flight all along.
  TGuildInfo refused = std::move(store.saves.back());
  store.saves.pop_back();
  refused.onMoves(false, std::move(refused.moves));
  EXPECT_TRUE(g->MoveUnwritten(notes[0].sId));
  EXPECT_EQ(MovesInFlight(a->m_sUserID), 1);
  EXPECT_EQ(mgr->FlushSaves(), 1);
  ASSERT_EQ(store.saves.back().moves.size(), 1u);
  EXPECT_EQ(store.saves.back().moves[0].sMoveId, notes[0].sId);

  // Written: the depositor's record takes its row.
  TGuildInfo written = std::move(store.saves.back());
  store.saves.pop_back();
  TGuildInfo told = written;
  for (TGuildSaveMove& m : told.moves) m.inflight.reset();
  moves.Commit(written, 7);
  written.onMoves(true, std::move(written.moves));
  ASSERT_NE(a->Bagt().GetItems(Key(kReal + 801)), nullptr);
  EXPECT_EQ(a->Bagt().GetItems(Key(kReal + 801))->GetnOverLap(), 7);
  EXPECT_EQ(GuildContri(*a), 9u);
  TSentMsg m = LastOf(a, SM_GUILDSTORAGEITEM);
  EXPECT_EQ(m.head.Recog, 1);
  EXPECT_EQ(m.head.Series, 9);
  EXPECT_TRUE(RecordMoves(a->m_sAttrJson).empty());
  EXPECT_EQ(RecordLedgerMark(a->m_sAttrJson), 7);
  EXPECT_FALSE(g->MoveUnwritten(notes[0].sId));
  EXPECT_EQ(MovesInFlight(a->m_sUserID), 0);
  // Told again (a save asked again after a lost reply): nothing more.
  moves.Commit(told, 7, TMoveOutcome::Before);
  EXPECT_EQ(GuildContri(*a), 9u);
  EXPECT_EQ(a->Bagt().GetItems(Key(kReal + 801))->GetnOverLap(), 7);
  EXPECT_EQ(Count(a, SM_GUILDSTORAGEITEM), 1);

  // The whole rest pours into the stored stack.
  Store(a, kReal + 801, 0);
  ASSERT_EQ(Stored(), 1u);
  EXPECT_EQ(g->StorageItems()[0]->GetnOverLap(), 10);
  EXPECT_EQ(a->Bagt().GetItems(Key(kReal + 801)), nullptr);
}

// A take is a move of the taker's record: the item leaves the storage and
// the contribution it costs is held at once; the guild's save, posted at
// once and the first without the item, carries the taker's side (the item
// in, the contribution out); the item and the answer come once it commits.
// The same take asked again meanwhile finds nothing to take.
TEST_F(GuildStoreReqTest, ATakeIsWrittenWithTheGuildsNextSaveAndItsItemComesOnItsCommit) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nGuildStorageBackRate = 100; });
  Give(a, Item(kOreIdx, kReal + 901, 10));
  Store(a, kReal + 901, 0);  // (the old way: no moves yet)
  ASSERT_EQ(Stored(), 1u);
  GuildMovesOn moves([this](const std::string& id) { return Online(id); });
  GuildSetContri(*a, 100);
  std::size_t saves = store.saves.size();
  Take(a, Key(kReal + 901), 4);  // 4 x 3 x 100 / 100 = 12
  ASSERT_EQ(Stored(), 1u);
  EXPECT_EQ(g->StorageItems()[0]->GetnOverLap(), 6);
  EXPECT_EQ(GuildContri(*a), 88u);
  EXPECT_EQ(Count(a, SM_GUILDTAKEBACKSTORAGEITEM), 0);
  EXPECT_EQ(a->Bagt().GetItemsByStdName("Ore"), nullptr);
  std::vector<TRecordMove> notes = RecordMoves(a->m_sAttrJson);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].sKind, kMoveGuildTake);
  TMoveSide side;
  ASSERT_TRUE(MoveSideFrom(notes[0].sSide, side));
  ASSERT_EQ(side.in.size(), 1u);
  EXPECT_TRUE(side.out.empty());
  TUserItem came;
  ASSERT_NE(came.Fromstring(side.in[0], true), 0);
  EXPECT_EQ(came.GetnOverLap(), 4);
  EXPECT_NE(came.MakeIndexEx(), Key(kReal + 901));
  EXPECT_EQ(side.vals, (std::vector<std::pair<std::int32_t, std::int64_t>>{{kGuildSysValContri, -12}}));
  ASSERT_EQ(store.saves.size(), saves + 1);
  ASSERT_EQ(store.saves.back().moves.size(), 1u);
  EXPECT_EQ(store.saves.back().moves[0].sSide, notes[0].sSide);
  EXPECT_EQ(store.saves.back().moves[0].sKind, kMoveGuildTake);
  TGuildInfo written = std::move(store.saves.back());
  store.saves.pop_back();
  moves.Commit(written, 11);
  written.onMoves(true, std::move(written.moves));
  ASSERT_NE(a->Bagt().GetItems(came.MakeIndexEx()), nullptr);
  EXPECT_EQ(a->Bagt().GetItems(came.MakeIndexEx())->GetnOverLap(), 4);
  TSentMsg m = LastOf(a, SM_GUILDTAKEBACKSTORAGEITEM);
  EXPECT_EQ(m.head.Recog, 2);
  EXPECT_EQ(m.head.Param, 6);
  EXPECT_EQ(m.head.Series, 88);
  EXPECT_EQ(nlohmann::json::parse(m.body)["SMakeIndex1"], Key(kReal + 901));
  EXPECT_EQ(GuildContri(*a), 88u);
  EXPECT_EQ(MovesInFlight(a->m_sUserID), 0);

  // The whole rest, asked twice before its save commits: taken once.
  saves = store.saves.size();
  Take(a, Key(kReal + 901), 0);
  Take(a, Key(kReal + 901), 0);
  EXPECT_EQ(Stored(), 0u);
  EXPECT_EQ(GuildContri(*a), 70u);
  ASSERT_EQ(RecordMoves(a->m_sAttrJson).size(), 1u);
  ASSERT_EQ(store.saves.size(), saves + 1);
  EXPECT_EQ(store.saves.back().sStorageItemJson.find(Key(kReal + 901)), std::string::npos);
  written = std::move(store.saves.back());
  store.saves.pop_back();
  moves.Commit(written, 12);
  written.onMoves(true, std::move(written.moves));
  EXPECT_EQ(OrePieces(a), 10);  // (the rest may pour into the stack that came first)
  EXPECT_EQ(LastOf(a, SM_GUILDTAKEBACKSTORAGEITEM).head.Recog, 0);
  EXPECT_EQ(Count(a, SM_GUILDTAKEBACKSTORAGEITEM), 2);
  EXPECT_EQ(GuildContri(*a), 70u);
}

// A guild whose founding is not written yet holds its rows, and a storage
// move's save with them would lose the move's row: the moves wait for a
// save of the guild's own once the founding is written, in flight all the
// while; after it, each save carries its moves at once.
TEST_F(GuildStoreReqTest, AFoundingNotYetWrittenKeepsItsStorageMovesForItsNextSave) {
  GuildMovesOn moves([this](const std::string& id) { return Online(id); });
  TPlayObject* b = Member("Bob");
  touched.push_back(b);
  Send(b, CM_CREATEGUILD, "Bears");
  TGUild* bears = GuildOf(*b);
  ASSERT_NE(bears, nullptr);
  ASSERT_EQ(moves.steps.size(), 1u);
  const std::size_t saves = store.saves.size();
  Give(b, Item(kBladeIdx, kReal + 1001));
  Store(b, kReal + 1001, 1);
  EXPECT_EQ(store.saves.size(), saves);
  ASSERT_EQ(RecordMoves(b->m_sAttrJson).size(), 2u);
  const std::string deposit = RecordMoves(b->m_sAttrJson)[1].sId;
  EXPECT_TRUE(bears->MoveUnwritten(deposit));
  EXPECT_TRUE(bears->MovesOwed());
  EXPECT_EQ(MovesInFlight(b->m_sUserID), 2);
  // The founding is written (its transaction wrote the rows held by then).
  moves.Answer(*moves.steps[0], TMoveOutcome::Committed, 30);
  moves.steps[0].reset();  // (the worker frees it)
  EXPECT_GT(store.saves.size(), saves);
  EXPECT_EQ(mgr->FlushSaves(), 1);
  ASSERT_FALSE(store.saves.back().moves.empty());
  EXPECT_EQ(store.saves.back().moves[0].sMoveId, deposit);
  TGuildInfo written = std::move(store.saves.back());
  store.saves.pop_back();
  moves.Commit(written, 31);
  written.onMoves(true, std::move(written.moves));
  EXPECT_EQ(GuildContri(*b), 5u);
  EXPECT_EQ(LastOf(b, SM_GUILDSTORAGEITEM).head.Recog, 2);
  EXPECT_EQ(MovesInFlight(b->m_sUserID), 0);
  // Written since: a deposit's save carries it at once.
  Give(b, Item(kBladeIdx, kReal + 1002));
  Store(b, kReal + 1002, 1);
  ASSERT_EQ(store.saves.back().moves.size(), 1u);
  EXPECT_EQ(store.saves.back().moves[0].sUserID, b->m_sUserID);
}

// A guild dissolved while a storage move waits for its save (the last one
// refused): a last save of the row carries the move before the row's
// deletion, so what the move holds is in the ledger and not left in flight.
TEST_F(GuildStoreReqTest, ADissolvedGuildWritesTheStorageMovesItOwesBeforeItsDeletion) {
  GuildMovesOn moves([this](const std::string& id) { return Online(id); });
  Give(a, Item(kBladeIdx, kReal + 1201));
  Store(a, kReal + 1201, 1);
  ASSERT_FALSE(store.saves.empty());
  TGuildInfo refused = std::move(store.saves.back());
  store.saves.pop_back();
  refused.onMoves(false, std::move(refused.moves));
  ASSERT_TRUE(g->MovesOwed());
  const std::string id = g->sGuildID;
  const std::size_t saves = store.saves.size();
  ASSERT_TRUE(mgr->DELGUILD("Wolves", false));
  ASSERT_EQ(store.deletes, std::vector<std::string>{id});
  ASSERT_EQ(store.saves.size(), saves + 1);
  EXPECT_EQ(store.savesAtDelete.back(), saves + 1);  // the save came first
  ASSERT_EQ(store.saves.back().moves.size(), 1u);
  EXPECT_EQ(store.saves.back().moves[0].sUserID, a->m_sUserID);
  g = nullptr;
}

// The contribution moves exactly with the item. At the member's next load
// a storage move the ledger holds and the loaded record does not note (its
// save was lost) is applied whole, the item and the contribution together;
// one the record notes and the ledger lacks (never written) gives back
// what the record paid: the deposit's item (its contribution never came),
// the take's contribution (its item never came).
TEST_F(GuildStoreReqTest, AtALoadTheContributionMovesWithTheItemOrNotAtAll) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nGuildStorageBackRate = 100; });
  struct TCase {
    const char* name;
    bool deposit;
    bool noted;     // the loaded record notes the move
    bool inLedger;  // its row was written
    int ore;        // pieces in the bag after the load
    std::uint32_t contri;
  } cases[] = {
      {"a deposit written, its record lost", true, false, true, 0, 50 + 30},
      {"a deposit written, its record stored", true, true, true, 0, 50 + 30},
      {"a deposit never written", true, true, false, 10, 50},
      {"a take written, its record lost", false, false, true, 10, 50 - 30},
      {"a take written, its record stored", false, true, true, 10, 50 - 30},
      {"a take never written", false, true, false, 0, 50},
  };
  std::int64_t make = kReal + 1100;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++make;
    TPlayObject* p = Member(std::string("M") + std::to_string(make));
    touched.push_back(p);
    ASSERT_TRUE(g->AddMember(*p, 3));
    GuildSetPlayerGuild(*p, g);
    if (!c.deposit) {
      Give(p, Item(kOreIdx, make, 10));
      Store(p, make, 0);  // (the old way: stored now)
    }
    GuildSetContri(*p, 50);
    if (c.deposit) Give(p, Item(kOreIdx, make, 10));
    const std::string before = p->m_sAttrJson;
    std::string side;
    std::string id;
    {
      GuildMovesOn moves([this](const std::string& u) { return Online(u); });
      if (c.deposit)
        Store(p, make, 0);
      else
        Take(p, Key(make), 0);
      const std::vector<TRecordMove> notes = RecordMoves(p->m_sAttrJson);
      ASSERT_EQ(notes.size(), 1u);
      side = notes[0].sSide;
      id = notes[0].sId;
      store.saves.clear();  // (the saves and their moves in flight go)
      if (!c.noted) {
        // The record loaded is the one before the move.
        p->m_sAttrJson = before;
        p->Bagt().DelItem1(Key(make), "test");
        if (c.deposit) Give(p, Item(kOreIdx, make, 10));
        GuildSetContri(*p, 50);
      }
      TMoveStoreLink link;
      link.rows = [&](const std::string& user, std::int64_t mark, std::vector<TLedgerRow>& rows) {
        if (c.inLedger && mark < 40) rows.push_back({40, id, user, c.deposit ? kMoveGuildStore : kMoveGuildTake, side});
        return true;
      };
      SetMoveStoreLink(link);
      EXPECT_TRUE(SettleMovesAtLogon(*p));
      EXPECT_TRUE(SettleMovesAtLogon(*p));  // loaded again: nothing more
      SetMoveStoreLink({});
    }
    const TUserItem* ore = p->Bagt().GetItems(Key(make));
    EXPECT_EQ(ore ? ore->GetnOverLap() : 0, c.ore);
    EXPECT_EQ(GuildContri(*p), c.contri);
    EXPECT_TRUE(RecordMoves(p->m_sAttrJson).empty());
  }
}

TEST_F(GuildStoreReqTest, OpeningListsTheItemsAndHonoursTheMapFlag) {
  Give(a, Item(kBladeIdx, 601));
  Store(a, 601, 1);
  GuildSetContri(*a, 42);
  Send(a, CM_GUILDOPENSTORAGE);
  TSentMsg m = LastOf(a, SM_GUILDOPENSTORAGE);
  EXPECT_EQ(m.head.Param, 42);
  const nlohmann::json j = nlohmann::json::parse(m.body);
  EXPECT_EQ(j["StorageMaxCount"], 5);
  ASSERT_EQ(j["Items"].size(), 1u);
  EXPECT_EQ(j["Items"][0]["SMakeIndex"], Key(601));
  map->Flag.boNOUSESTORAGE = true;
  Send(a, CM_GUILDOPENSTORAGE);
  EXPECT_TRUE(GotLine(a, "此地图禁止存取仓库！！！"));
  EXPECT_EQ(Count(a, SM_GUILDOPENSTORAGE), 1);
  map->Flag.boNOUSESTORAGE = false;
}

}  // namespace
}  // namespace quarn::test
