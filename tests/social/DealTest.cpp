// Trading between players: opening in request mode, offers, money, lock,
// confirm and exchange, the cancels.
#include "SocialKit.h"

#include <nlohmann/json.hpp>

#include "items/body/Body.h"
#include "player/PlayMoves.h"
#include "player/items/PlayItemUtil.h"
#include "social/DealMoves.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class DealTradeTest : public SocialTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kRingIdx, "Ring", 22, 0);
    def(kNoTradeIdx, "NoTrade", 0, 0).Article = "2";
    def(kCandleIdx, "Candle", 96, 0);
  }
  static constexpr int kRingIdx = 3101, kNoTradeIdx = 3102, kCandleIdx = 3103;

  // Two players with an open trade window (request mode).
  void Open(TPlayObject* a, TPlayObject* b) {
    Send(a, CM_DEALSTART, b->m_sUserID);
    Send(b, CM_DEALTRY, a->m_sUserID);
    ASSERT_TRUE(a->m_boDealing);
    ASSERT_TRUE(b->m_boDealing);
  }
  std::string Key(std::int64_t makeIndex) {
    for (auto& p : players)
      if (TUserItem* it = FindItem(p.get(), makeIndex)) return it->GetsMakeIndex();
    return {};
  }
  static TUserItem* FindItem(TPlayObject* p, std::int64_t makeIndex) {
    std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
    for (const auto& it : p->Bagt().BagItemList())
      if (it->GetMakeIndex() == makeIndex) return it.get();
    return nullptr;
  }
  // Whether the bag holds this very instance (a move may renumber it).
  static bool Holds(TPlayObject* p, const TUserItem* item) {
    std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
    for (const auto& it : p->Bagt().BagItemList())
      if (it.get() == item) return true;
    return false;
  }
  std::string KeyBody(std::int64_t makeIndex) { return nlohmann::json{{"SMakeIndex", Key(makeIndex)}}.dump(); }
  void Offer(TPlayObject* p, std::int64_t makeIndex) { Send(p, CM_DEALADDITEM_NEW, KeyBody(makeIndex)); }
  void Money(TPlayObject* p, std::int64_t gold) { ASSERT_TRUE(p->ChangeMoney(kGoldIdx, '+', gold, 0, "test", false)); }
  // Both lock, wait out the confirm time, both confirm.
  void LockAndConfirm(TPlayObject* a, TPlayObject* b) {
    Send(a, CM_DEALLOCK, {}, 1);
    Send(b, CM_DEALLOCK, {}, 1);
    clock.Advance(1001);
    Send(a, CM_DEALEND);
    Send(b, CM_DEALEND);
  }
};

TEST_F(DealTradeTest, RequestModeNeedsTheRequestAndOpensBothWindows) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  // Accepting a request never made opens nothing.
  Send(b, CM_DEALTRY, a->m_sUserID);
  EXPECT_FALSE(b->m_boDealing);
  Send(a, CM_DEALSTART, b->m_sUserID);
  ASSERT_EQ(Count(b, SM_DEALSTART), 1);
  EXPECT_EQ(To(b, SM_DEALSTART)[0].head.Recog, 1);
  EXPECT_EQ(nlohmann::json::parse(To(b, SM_DEALSTART)[0].body)["Name"], "A");
  EXPECT_EQ(a->m_sDealPlayerName, "B");
  EXPECT_EQ(RanBy(a, "@TryDeal"), 1);
  Send(b, CM_DEALTRY, a->m_sUserID);
  EXPECT_TRUE(a->m_boDealing);
  EXPECT_EQ(DealPartner(*a), b);
  EXPECT_EQ(DealPartner(*b), a);
  const auto menu = To(a, SM_DEALMENU);
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(menu[0].body)["UserName"], "B");
  EXPECT_TRUE(GotLine(a, "B开始交易."));
}

TEST_F(DealTradeTest, RefusalTellsTheRequester) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  Send(a, CM_DEALSTART, b->m_sUserID);
  Send(b, CM_DEALTRY, a->m_sUserID, 1);
  EXPECT_FALSE(a->m_boDealing);
  EXPECT_TRUE(GotLine(a, "B拒绝了你的交易！"));
}

TEST_F(DealTradeTest, OpeningRefusals) {
  TPlayObject* a = Member("A", 0, 10, 10);
  TPlayObject* far = Member("Far", 0, 30, 30);
  TPlayObject* b = Member("B", 0, 11, 10);
  // Too far apart: the pair check's code.
  Send(a, CM_DEALSTART, far->m_sUserID);
  EXPECT_EQ(To(a, SM_DEALTRY_FAIL).at(0).head.Recog, -8);
  // A script that stops "@TryDeal".
  vetoes.insert("@TryDeal");
  Send(a, CM_DEALSTART, b->m_sUserID);
  EXPECT_EQ(Count(b, SM_DEALSTART), 0);
  vetoes.clear();
  // The cross server refuses trading.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  Send(a, CM_DEALSTART, b->m_sUserID);
  EXPECT_EQ(Count(b, SM_DEALSTART), 0);
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 0; });
  // A map that forbids trading.
  map->Flag.boNoDeal = true;
  Send(a, CM_DEALSTART, b->m_sUserID);
  EXPECT_TRUE(GotLine(a, "当前地图禁止交易!"));
  map->Flag.boNoDeal = false;
  // Face-to-face mode still refuses a trade with oneself and players already trading.
  g_DataConfig.Modify([](TGameConfig& c) { c.boDealFaceToFace = true; });
  a->m_boDealing = true;
  a->m_btDirection = 2;  // facing east, towards B
  b->m_btDirection = 6;
  gate.Clear();
  Send(a, CM_DEALSTART, {});
  EXPECT_EQ(To(a, SM_DEALTRY_FAIL).at(0).head.Recog, -5);
  a->m_boDealing = false;
}

TEST_F(DealTradeTest, OffersTwelveItemsAtMostAndRefusesForbiddenOnes) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  for (int i = 0; i < 13; ++i) Give(a, Item(kSwordIdx, 7000 + i));
  Give(a, Item(kNoTradeIdx, 7100));
  auto bound = Item(kSwordIdx, 7101);
  bound->SetAddValue(1, 2);
  Give(a, std::move(bound));
  Open(a, b);
  for (int i = 0; i < 12; ++i) Offer(a, 7000 + i);
  EXPECT_EQ(a->m_DealItemList.size(), 12u);
  EXPECT_EQ(Count(a, SM_DEALADDITEM_OK_NEW), 12);
  EXPECT_EQ(Count(b, SM_DEALREMOTEADDITEM), 12);
  Offer(a, 7012);  // the 13th
  EXPECT_EQ(Count(a, SM_DEALADDITEM_FAIL_NEW), 1);
  // Removing one makes room again.
  Send(a, CM_DEALDELITEM_NEW, KeyBody(7000));
  EXPECT_EQ(Count(a, SM_DEALDELITEM_OK), 1);
  EXPECT_EQ(Count(b, SM_DEALREMOTEDELITEM_NEW), 1);
  EXPECT_EQ(FindItem(a, 7000)->btWhere, kBagWherePlain);
  Offer(a, 7012);
  EXPECT_EQ(a->m_DealItemList.size(), 12u);
  EXPECT_EQ(FindItem(a, 7012)->btWhere, kBagWhereDeal);
  // An item already on offer is not found in the bag.
  Send(a, CM_DEALDELITEM_NEW, KeyBody(7001));
  Offer(a, 7002);
  EXPECT_EQ(Count(a, SM_DEALADDITEM_FAIL_NEW), 2);
  // Forbidden by property 2 or by the bit of added value 1.
  Offer(a, 7100);
  Offer(a, 7101);
  EXPECT_EQ(Count(a, SM_DEALADDITEM_FAIL_NEW), 4);
  int forbidden = 0;
  for (const std::string& l : LinesOf(a)) forbidden += l == "此物品禁止交易！！！";
  EXPECT_EQ(forbidden, 2);
  // An unknown key gets the failure answer.
  Send(a, CM_DEALDELITEM_NEW, R"({"SMakeIndex":"0_1"})");
  EXPECT_EQ(Count(a, SM_DEALDELITEM_FAIL_NEW), 1);
}

TEST_F(DealTradeTest, ChangesUnlockThePartner) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  Give(a, Item(kSwordIdx, 7000));
  Money(a, 100);
  Open(a, b);
  const std::function<void()> changes[] = {
      [&] { Offer(a, 7000); },
      [&] { Send(a, CM_DEALDELITEM_NEW, KeyBody(7000)); },
      [&] { Send(a, CM_DEALCHGGOLD, {}, 50); },
  };
  for (const auto& change : changes) {
    Send(b, CM_DEALLOCK, {}, 1);
    ASSERT_TRUE(b->m_boDealLock);
    gate.Clear();
    change();
    EXPECT_FALSE(b->m_boDealLock);
    for (TPlayObject* p : {a, b}) {
      const auto lock = To(p, SM_DEALLOCK);
      ASSERT_EQ(lock.size(), 1u) << p->m_sCharName;
      EXPECT_EQ(nlohmann::json::parse(lock[0].body)["status"], 0);
    }
  }
}

TEST_F(DealTradeTest, MoneyOffers) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  Money(a, 100);
  Open(a, b);
  const struct {
    std::int64_t amount;
    std::int64_t ident;
    std::int32_t offered;
  } cases[] = {{-5, SM_DEALCHGGOLD_FAIL, 0}, {101, SM_DEALCHGGOLD_FAIL, 0}, {60, SM_DEALCHGGOLD_OK, 60}};
  for (const auto& c : cases) {
    gate.Clear();
    Send(a, CM_DEALCHGGOLD, {}, c.amount);
    const auto got = To(a, static_cast<std::int32_t>(c.ident));
    ASSERT_EQ(got.size(), 1u) << c.amount;
    EXPECT_EQ(got[0].head.Recog, c.offered);
    EXPECT_EQ(got[0].head.Param, 100);
    EXPECT_EQ(a->m_nDealGolds, c.offered);
  }
  EXPECT_EQ(To(b, SM_DEALREMOTECHGGOLD).at(0).head.Recog, 60);
}

TEST_F(DealTradeTest, ConfirmNeedsLockAndTimeFirstHintsSecondExchanges) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  Give(a, Item(kSwordIdx, 7000));
  Give(b, Item(kPotionIdx, 8000, 3));
  Money(a, 500);
  Money(b, 40);
  Open(a, b);
  Send(a, CM_DEALEND);
  EXPECT_TRUE(GotLine(a, "请先点击锁定按钮。"));
  Offer(a, 7000);
  Offer(b, 8000);
  Send(a, CM_DEALCHGGOLD, {}, 300);
  Send(a, CM_DEALLOCK, {}, 1);
  Send(b, CM_DEALLOCK, {}, 1);
  // Within the confirm time of the last change: cancelled on both sides.
  Send(a, CM_DEALEND);
  EXPECT_TRUE(GotLine(a, "点击交易确认键过快。"));
  EXPECT_FALSE(a->m_boDealing);
  EXPECT_FALSE(b->m_boDealing);
  EXPECT_EQ(FindItem(a, 7000)->btWhere, kBagWherePlain);
  // Again, with time.
  clock.Advance(3001);
  Open(a, b);
  Offer(a, 7000);
  Offer(b, 8000);
  Send(a, CM_DEALCHGGOLD, {}, 300);
  Send(b, CM_DEALLOCK, {}, 1);
  Send(a, CM_DEALLOCK, {}, 1);
  clock.Advance(1001);
  Send(a, CM_DEALEND);
  EXPECT_TRUE(GotLine(a, "您已经确认交易了."));
  EXPECT_TRUE(GotLine(b, "对方已经确认交易了."));
  TUserItem* sword = FindItem(a, 7000);
  TUserItem* potion = FindItem(b, 8000);
  ASSERT_NE(sword, nullptr);
  SaveRecorder saves;
  Send(b, CM_DEALEND);
  // Both records as one pair of saves, the link's window takes both or neither.
  EXPECT_EQ(saves.requests, (std::vector<std::string>{a->m_sUserID + "+" + b->m_sUserID}));
  EXPECT_FALSE(Holds(a, sword));
  ASSERT_TRUE(Holds(b, sword));
  EXPECT_EQ(sword->btWhere, kBagWherePlain);
  EXPECT_TRUE(Holds(a, potion));
  EXPECT_FALSE(Holds(b, potion));
  EXPECT_EQ(a->GetGoldNum(), 200u);
  EXPECT_EQ(b->GetGoldNum(), 340u);
  for (TPlayObject* p : {a, b}) {
    EXPECT_EQ(Count(p, SM_DEALSUCCESS), 1);
    EXPECT_FALSE(p->m_boDealing);
    EXPECT_TRUE(p->m_DealItemList.empty());
  }
  // "@DealEnd" on each taker: last key, count, giver's name; the logged potion.
  EXPECT_EQ(RanBy(a, "@DealEnd"), 1);
  EXPECT_EQ(RanBy(b, "@DealEnd"), 1);
  int dealLogs = 0;
  for (const TItemLogRec& r : logs.items)
    if (r.nIdent == LOG_Deal_Add) {
      ++dealLogs;
      EXPECT_EQ(r.sReason, "交易得到(B)");  // the remark the log server keeps
      EXPECT_EQ(r.sLabel, "");
      EXPECT_EQ(r.Actor, a);  // the potion went from B to A
    }
  EXPECT_EQ(dealLogs, 1);
  EXPECT_TRUE(rings.empty());
}

// The exchange is one move of both records: each notes it with its whole
// side (what left, what came, the gold), and one step of the ledger carries
// both sides.
TEST_F(DealTradeTest, TheExchangeIsNotedInBothRecordsWithBothSides) {
  std::vector<TRecordMove> settled;
  std::vector<std::string> users;
  RegisterMoveKind(kMoveDeal, TMoveKind{[&](const std::string& user, const TRecordMove& m) {
                                          users.push_back(user);
                                          settled.push_back(m);
                                          return true;
                                        },
                                        {}});
  struct TUninstall {
    ~TUninstall() { RegisterMoveKind(kMoveDeal, TMoveKind{}); }
  } uninstall;
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  Give(a, Item(kSwordIdx, 7000));
  Money(a, 500);
  Open(a, b);
  Offer(a, 7000);
  Send(a, CM_DEALCHGGOLD, {}, 300);
  SaveRecorder saves;
  LockAndConfirm(a, b);
  ASSERT_EQ(saves.requests.size(), 1u);
  const std::vector<TRecordMove> na = RecordMoves(a->m_sAttrJson), nb = RecordMoves(b->m_sAttrJson);
  ASSERT_EQ(na.size(), 1u);
  ASSERT_EQ(nb.size(), 1u);
  EXPECT_EQ(na[0].sId, nb[0].sId);
  EXPECT_EQ(na[0].sKind, kMoveDeal);
  EXPECT_TRUE(na[0].bAll);
  EXPECT_TRUE(nb[0].bAll);
  const nlohmann::json ja = nlohmann::json::parse(na[0].sSide), jb = nlohmann::json::parse(nb[0].sSide);
  EXPECT_EQ(ja["money"], nlohmann::json::parse("[[1,-300]]"));
  EXPECT_EQ(ja["out"].size(), 1u);
  EXPECT_EQ(jb["in"].size(), 1u);
  EXPECT_EQ(ja["out"], jb["in"]);  // the sword's text on both sides
  EXPECT_EQ(jb["money"], nlohmann::json::parse("[[1,300]]"));
  // One step, posted at once, for both records.
  ASSERT_EQ(settled.size(), 1u);
  const nlohmann::json body = nlohmann::json::parse(settled[0].sBody);
  const std::string other = users[0] == a->m_sUserID ? b->m_sUserID : a->m_sUserID;
  EXPECT_EQ(body["with"], other);
  EXPECT_TRUE(body["side"].is_string());
}

// A ledger row applied to a record that was not stored with its move:
// what left goes (found by its key), what came comes, the gold changes, the
// mark rises; a record that no longer holds what its side gave away gives
// what there is (logged); a row at or below the mark changes nothing.
TEST_F(DealTradeTest, ALedgerRowAppliedAtALoadMovesItsItemsAndItsGoldOnce) {
  CaptureLog log;
  TPlayObject* a = Member("A");
  Give(a, Item(kSwordIdx, 7000));
  Money(a, 100);
  auto came = Item(kSwordIdx, 7001);
  TMoveSide side;
  side.money.emplace_back(1, -300);
  side.out.push_back(UserItemAsString(FindItem(a, 7000), true));
  side.in.push_back(UserItemAsString(came.get(), true));
  ApplyLedgerRow(*a, "m1.1", 5, MoveSideText(side));
  EXPECT_EQ(FindItem(a, 7000), nullptr);
  std::size_t swords = 0;
  {
    std::lock_guard<std::recursive_mutex> g(a->Bagt().ListLock());
    for (const auto& it : a->Bagt().BagItemList())
      if (it->GetwIndex() == kSwordIdx) ++swords;
  }
  EXPECT_EQ(swords, 1u);  // the one that came
  EXPECT_EQ(a->GetGoldNum(), 0u);
  EXPECT_TRUE(log.Contains("300 left with the move"));
  EXPECT_EQ(RecordLedgerMark(a->m_sAttrJson), 5);
  ApplyLedgerRow(*a, "m1.1", 5, MoveSideText(side));  // held already
  ApplyLedgerRow(*a, "m1.0", 4, R"({"money":[[1,250]],"out":[],"in":[]})");  // below the mark
  EXPECT_EQ(a->GetGoldNum(), 0u);
  ApplyLedgerRow(*a, "m1.2", 6, R"({"money":[[1,250]],"out":[],"in":[]})");
  EXPECT_EQ(a->GetGoldNum(), 250u);
  EXPECT_EQ(RecordLedgerMark(a->m_sAttrJson), 6);
}

TEST_F(DealTradeTest, FullBagCancelsAndNothingMoves) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  Give(a, Item(kSwordIdx, 7000));
  for (int i = 0; i < 46; ++i) Give(b, Item(kSwordIdx, 9000 + i));
  Open(a, b);
  Offer(a, 7000);
  LockAndConfirm(a, b);
  EXPECT_TRUE(GotLine(b, "您的背包空间不够"));
  EXPECT_FALSE(a->m_boDealing);
  ASSERT_NE(FindItem(a, 7000), nullptr);
  EXPECT_EQ(FindItem(a, 7000)->btWhere, kBagWherePlain);
}

TEST_F(DealTradeTest, AnItemTheTakersBagRefusesStaysWithItsGiver) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  Give(a, Item(kSwordIdx, 7000));
  Give(a, Item(kSwordIdx, 7001));
  Open(a, b);
  Offer(a, 7000);
  Offer(a, 7001);
  // B's "@AddBagBefore" turns the first sword into nothing the bag knows.
  TUserItem* sword = FindItem(a, 7000);
  onLabel = [&](TPlayObject* p, const std::string& l) {
    if (p == b && l == "@AddBagBefore" && b->m_nAddItemMakeIndex == sword->GetsMakeIndex()) sword->SetwIndex(0);
  };
  TUserItem* other = FindItem(a, 7001);
  CaptureLog log;
  LockAndConfirm(a, b);
  EXPECT_EQ(Count(b, SM_DEALSUCCESS), 1);
  EXPECT_TRUE(Holds(a, sword)) << "refused: back with its giver";
  EXPECT_EQ(sword->btWhere, kBagWherePlain);
  EXPECT_FALSE(Holds(b, sword));
  EXPECT_TRUE(Holds(b, other));
  EXPECT_TRUE(log.Contains("stays with its giver"));
}

TEST_F(DealTradeTest, EveryCancelEndsBothSides) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  Give(a, Item(kSwordIdx, 7000));
  const std::pair<const char*, std::function<void()>> cancels[] = {
      {"CM_DEALCANCEL", [&] { Send(a, CM_DEALCANCEL); }},
      {"CM_DROPITEM", [&] { a->ResetDealingAction(CM_DROPITEM); }},
      {"CM_EAT", [&] { a->ResetDealingAction(CM_EAT); }},
      {"CM_OPENSTALL", [&] { a->ResetDealingAction(CM_OPENSTALL); }},
      {"CM_USERBUYITEM", [&] { a->ResetDealingAction(CM_USERBUYITEM); }},
      {"CM_CLICKNEWBUTTON", [&] { a->ResetDealingAction(CM_CLICKNEWBUTTON); }},
      {"CM_RECLAIM", [&] { a->ResetDealingAction(CM_RECLAIM); }},  // reclaiming spends bag items too
      {"-1", [&] { a->ResetDealingAction(-1); }},
      {"logout", [&] { RunPlaySteps(TPlayStepKind::LogonOut, *a); }},
      {"death", [&] { a->Die(); }},
  };
  for (const auto& [what, cancel] : cancels) {
    SCOPED_TRACE(what);
    a->m_boDeath = false;
    clock.Advance(3001);
    Open(a, b);
    Offer(a, 7000);
    gate.Clear();
    cancel();
    EXPECT_FALSE(a->m_boDealing);
    EXPECT_FALSE(b->m_boDealing);
    EXPECT_EQ(Count(a, SM_DEALCANCEL), 1);
    EXPECT_EQ(Count(b, SM_DEALCANCEL), 1);
    EXPECT_EQ(FindItem(a, 7000)->btWhere, kBagWherePlain);
    EXPECT_TRUE(a->m_DealItemList.empty());
  }
  // A move that is not on the list leaves the trade open.
  a->m_boDeath = false;
  clock.Advance(3001);
  Open(a, b);
  a->ResetDealingAction(CM_DEALLOCK);
  EXPECT_TRUE(a->m_boDealing);
  // The partner learns the pair check's code when it fails (distance).
  b->m_nCurrX = 40;
  gate.Clear();
  Send(a, CM_DEALCANCEL);
  EXPECT_EQ(To(b, SM_DEALTRY_FAIL).at(0).head.Recog, -8);
}

// Requests that spend or merge a bag item, naming the offered one while the
// trade is open: the offered item is never spent and still crosses once.
TEST_F(DealTradeTest, AnOfferedItemIsNeverSpentByAnItemRequest) {
  InstallPlayerItemRows();
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  auto worn = Item(kCandleIdx, 6000);
  worn->DuraMax = 9000;
  worn->SetDura(1000);
  a->Bodyt().InitBody(12, *worn);
  const std::string wornKey = a->Bodyt().UseItem(12)->GetsMakeIndex();
  struct Case {
    const char* what;
    std::int32_t ident;
    int idx;                                              // of the offered item
    std::function<std::string(const std::string&)> body;  // from the offered key
  };
  const Case cases[] = {
      {"merge into another stack", CM_OVERLAPITEM, kHerbIdx,
       [&](const std::string& k) { return nlohmann::json{{"destitem", Key(7901)}, {"sourceitem", k}}.dump(); }},
      {"repair", CM_ADDITEMCHIJIU, kSwordIdx,
       [&](const std::string& k) { return nlohmann::json{{"zhufuyou", k}, {"zhufuguan", wornKey}}.dump(); }},
      {"repair (new)", CM_ADDITEMCHIJIU_NEW, kSwordIdx,
       [&](const std::string& k) { return nlohmann::json{{"zhufuyou", k}, {"zhufuguan", wornKey}}.dump(); }},
  };
  Give(a, Item(kHerbIdx, 7901, 5));
  std::int64_t next = 7000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock.Advance(3001);
    const std::int64_t mi = next++;
    Give(a, Item(c.idx, mi, c.idx == kHerbIdx ? 5 : 0));
    const std::int32_t duraBefore = a->Bodyt().UseItem(12)->GetDura();
    Open(a, b);
    Offer(a, mi);
    TUserItem* offered = FindItem(a, mi);
    ASSERT_NE(offered, nullptr);
    const std::string key = Key(mi);
    Send(a, c.ident, c.body(key));
    if (a->m_boDealing) {
      // Still on offer: nothing spent, nothing repaired, and the trade moves it.
      ASSERT_TRUE(Holds(a, offered));
      EXPECT_EQ(offered->btWhere, kBagWhereDeal);
      EXPECT_EQ(offered->GetnOverLap(), c.idx == kHerbIdx ? 5 : 0);
      EXPECT_EQ(a->Bodyt().UseItem(12)->GetDura(), duraBefore);
      LockAndConfirm(a, b);
      EXPECT_EQ(Count(b, SM_DEALSUCCESS), 1);
      EXPECT_FALSE(Holds(a, offered));
      EXPECT_TRUE(Holds(b, offered));
    } else {
      // Cancelled first: the request then worked on a plain bag item.
      EXPECT_FALSE(b->m_boDealing);
      EXPECT_TRUE(a->m_DealItemList.empty());
      EXPECT_TRUE(b->m_DealItemList.empty());
      if (Holds(a, offered)) EXPECT_EQ(offered->btWhere, kBagWherePlain);
    }
    // Either way the trade is over and the item is not on both sides.
    EXPECT_FALSE(Holds(a, offered) && Holds(b, offered));
    gate.Clear();
  }
  // The same repair with an item that is not on offer works: the requests
  // above reached their handlers.
  Give(a, Item(kSwordIdx, 7990));
  const std::int32_t dura = a->Bodyt().UseItem(12)->GetDura();
  Send(a, CM_ADDITEMCHIJIU, nlohmann::json{{"zhufuyou", Key(7990)}, {"zhufuguan", wornKey}}.dump());
  EXPECT_EQ(FindItem(a, 7990), nullptr);
  EXPECT_EQ(a->Bodyt().UseItem(12)->GetDura(), dura + 1000);
}

TEST_F(DealTradeTest, TwoWeddingRingsNotifyTheMarriageSide) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  Give(a, Item(kRingIdx, 7000));
  Give(b, Item(kRingIdx, 8000));
  Open(a, b);
  Offer(a, 7000);
  Offer(b, 8000);
  const std::string ka = Key(7000), kb = Key(8000);
  LockAndConfirm(a, b);
  ASSERT_EQ(rings.size(), 1u);
  // B's confirm ran the exchange: B is the player, A the partner.
  EXPECT_EQ(rings[0].a, a->m_sUserID);
  EXPECT_EQ(rings[0].b, b->m_sUserID);
  EXPECT_EQ(rings[0].i1, kb);
  EXPECT_EQ(rings[0].i2, ka);
}

}  // namespace
}  // namespace quarn::test
