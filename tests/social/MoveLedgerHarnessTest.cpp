// One harness for the moves that cross a character record and the game
// database (the move ledger), run against the real ledger on the game
// database file and the real kinds of the paths: each path's scenario runs
// once per point between two of its writes. At each point the process
// "dies": every character comes back with one of the records the database
// server may hold then (the one before the move, the one its begin queued,
// the one its commit's answer queued: any of them may be the last stored),
// and the ledger holds the move or not as the point says. The characters log
// in again, in both orders, and the request is asked again where the path
// keys a repeat. After each run gold and items (by key) are summed over the
// records and the game database's side (mails): each is there exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayMoves.h"
#include "player/items/PlayItemUtil.h"
#include "social/DealMoves.h"
#include "social/SocialKit.h"
#include "social/mail/MailHandlers.h"
#include "social/mail/MailMoves.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

constexpr int kGold = 1;  // the gold currency

// A character record as the database server would hold it.
struct TRecordCopy {
  std::int64_t gold = 0;
  std::vector<std::string> items;  // texts
  std::string attr;
};

// The world as the moves see it: the saves it is handed (copies of the
// records at that moment) and the players online.
class HarnessWorld final : public IWorldSubsystems {
 public:
  HarnessWorld() { SetWorldSubsystems(this); }
  ~HarnessWorld() override { SetWorldSubsystems(nullptr); }
  static TRecordCopy Copy(TPlayObject& p) {
    TRecordCopy c;
    c.gold = p.QueryMoney(kGold);
    std::lock_guard<std::recursive_mutex> g(p.Bagt().ListLock());
    for (const auto& it : p.Bagt().BagItemList())
      if (it) c.items.push_back(UserItemAsString(it.get(), true));
    c.attr = p.m_sAttrJson;
    return c;
  }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    std::lock_guard<std::mutex> g(mu);
    for (TSaveRcd* r = rcd.get(); r; r = r->Partner.get()) {
      auto it = players.find(r->sUserID);
      if (it != players.end()) saves[r->sUserID].push_back(Copy(*it->second));
    }
  }
  IWorldPlayer* OnlinePlayer(const std::string& sUserID) override {
    std::lock_guard<std::mutex> g(mu);
    auto it = players.find(sUserID);
    return it == players.end() ? nullptr : it->second;
  }
  std::mutex mu;
  std::map<std::string, TPlayObject*> players;
  std::map<std::string, std::vector<TRecordCopy>> saves;
};

// Which record a character comes back with.
enum class TBack {
  Before,  // the one before the move (every later save lost)
  Begun,   // the last save before the commit's answer
  Last,    // the last save of all
};

const char* BackName(TBack b) { return b == TBack::Before ? "before" : b == TBack::Begun ? "begun" : "last"; }

class MoveLedgerHarness : public SocialTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kSwordIdx2, "长剑", 5, 0);
  }
  void SetUp() override {
    SocialTest::SetUp();
    world = std::make_unique<HarnessWorld>();
    db = StartTestDb(DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(), [](TDbThread& t) { InstallMoveStore(t); });
    ASSERT_TRUE(MoveLedgerReady());
    InstallPlayMoves();
    auto post = [this](std::unique_ptr<TMoveStep> step) {
      std::lock_guard<std::mutex> g(heldMu);
      held.push_back(std::move(step));
      return true;
    };
    TMailMoveLinks mail;
    mail.post = post;
    InstallMailMoves(std::move(mail));
    InstallDealMoves(TDealMoveLinks{post});
    TMoveStoreLink link;
    link.rows = [this](const std::string& user, std::int64_t mark, std::vector<TLedgerRow>& rows) {
      return LedgerRowsAfter(*db, user, mark, rows) == TSqlStatus::Ok;
    };
    SetMoveStoreLink(std::move(link));
  }
  void TearDown() override {
    SetMoveStoreLink({});
    RegisterMoveKind(kMoveMail, TMoveKind{});
    RegisterMoveKind(kMoveMailTake, TMoveKind{});
    RegisterMoveKind(kMoveDeal, TMoveKind{});
    {
      std::lock_guard<std::mutex> g(heldMu);
      held.clear();
    }
    db->Stop();
    world.reset();
    SocialTest::TearDown();
  }

  TPlayObject* Online(const std::string& name) {
    TPlayObject* p = Member(name);
    std::lock_guard<std::mutex> g(world->mu);
    world->players[p->m_sUserID] = p;
    return p;
  }
  // The steps posted so far go to the worker and are answered (the
  // answers reach the players while this thread waits).
  void Commit() {
    std::vector<std::unique_ptr<TMoveStep>> steps;
    {
      std::lock_guard<std::mutex> g(heldMu);
      steps.swap(held);
    }
    for (auto& s : steps) db->PostMsg(kMoveStepRequest, 0, s.release());
    std::atomic<bool> seen{false};
    db->Async([&] { seen = true; });
    for (int i = 0; i < 6000 && !seen; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(seen.load());
  }
  // The process dies before the worker took them.
  void Drop() {
    std::lock_guard<std::mutex> g(heldMu);
    held.clear();
  }
  // Copies of the records now (the one before the move).
  void Mark(const std::vector<TPlayObject*>& ps) {
    std::lock_guard<std::mutex> g(world->mu);
    for (TPlayObject* p : ps) {
      before[p->m_sUserID] = HarnessWorld::Copy(*p);
      world->saves[p->m_sUserID].clear();
    }
  }
  std::size_t SavesOf(const TPlayObject* p) {
    std::lock_guard<std::mutex> g(world->mu);
    return world->saves[p->m_sUserID].size();
  }
  // The record the character comes back with: the `begun`-th save at most
  // for Begun (the saves queued before the commit's answer), the last for
  // Last, none for Before.
  TRecordCopy Back(const TPlayObject* p, TBack b, std::size_t begun) {
    std::lock_guard<std::mutex> g(world->mu);
    const std::vector<TRecordCopy>& s = world->saves[p->m_sUserID];
    if (b == TBack::Before || s.empty() || (b == TBack::Begun && begun == 0)) return before[p->m_sUserID];
    if (b == TBack::Begun) return s[std::min(begun, s.size()) - 1];
    return s.back();
  }
  // Loads the record into the player as a log-on would, and settles.
  void LogOn(TPlayObject* p, const TRecordCopy& r) {
    std::vector<std::string> keys;
    {
      std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
      for (const auto& it : p->Bagt().BagItemList())
        if (it) keys.push_back(it->MakeIndexEx());
    }
    for (const std::string& k : keys) p->Bagt().DelItem1(k, "harness");
    for (const std::string& t : r.items) {
      auto it = std::make_unique<TUserItem>();
      ASSERT_NE(it->Fromstring(t, true), 0);
      Give(p, std::move(it));
    }
    const std::int64_t now = p->QueryMoney(kGold);
    if (now > r.gold) p->ChangeMoney(kGold, '-', static_cast<std::uint64_t>(now - r.gold), 0, "harness", true);
    if (now < r.gold) p->ChangeMoney(kGold, '+', static_cast<std::uint64_t>(r.gold - now), 0, "harness", true);
    p->m_sAttrJson = r.attr;
    p->m_sAttrJsonLoaded = r.attr;
    ASSERT_TRUE(SettleMovesAtLogon(*p));
  }

  // Gold and items (by key) over the characters and the mails not taken.
  struct TSum {
    std::int64_t gold = 0;
    std::map<std::string, int> items;
  };
  TSum Sum(const std::vector<TPlayObject*>& ps) {
    TSum s;
    for (TPlayObject* p : ps) {
      s.gold += p->QueryMoney(kGold);
      std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
      for (const auto& it : p->Bagt().BagItemList())
        if (it) ++s.items[it->MakeIndexEx()];
    }
    db->Exec("SELECT Item FROM Tbl_Mail WHERE RecvFlag = 0 AND Deleted = 0", {}, [&](const TSqlRow& r) {
      const nlohmann::json list = nlohmann::json::parse(r.Text(0), nullptr, false);
      if (!list.is_array()) return true;
      for (const nlohmann::json& e : list) {
        if (!e.is_object()) continue;
        const std::string detail = e.value("ItemDetail", std::string());
        if (!detail.empty()) {
          TUserItem it;
          if (it.Fromstring(detail, true) != 0) ++s.items[it.MakeIndexEx()];
        } else if (e.value("Index", 0) == kGold) {
          s.gold += e.value("Count", std::int64_t{0});
        }
      }
      return true;
    });
    return s;
  }
  void ExpectOnce(const TSum& s, std::int64_t gold, const std::vector<std::string>& keys, const std::string& at) {
    EXPECT_EQ(s.gold, gold) << at;
    for (const std::string& k : keys) {
      auto it = s.items.find(k);
      EXPECT_EQ(it == s.items.end() ? 0 : it->second, 1) << k << " " << at;
    }
    EXPECT_EQ(s.items.size(), keys.size()) << at;
  }
  void Reset() {
    ASSERT_EQ(db->Exec("DELETE FROM Tbl_Mail", {}), TSqlStatus::Ok);
    ASSERT_EQ(db->Exec("DELETE FROM TBL_MOVE_LEDGER", {}), TSqlStatus::Ok);
  }

  static constexpr int kSwordIdx2 = 3101;
  test::TempDir dir;
  std::unique_ptr<HarnessWorld> world;
  std::unique_ptr<TDbThread> db;
  std::mutex heldMu;
  std::vector<std::unique_ptr<TMoveStep>> held;
  std::map<std::string, TRecordCopy> before;
};

// The points of a move with one character: the process dies before the
// ledger took the move (the record as it was before, or as its begin saved
// it), or after (any of the three records).
struct TPoint {
  bool committed;
  TBack back;
};
const std::vector<TPoint>& OnePoints() {
  static const std::vector<TPoint> v{{false, TBack::Before}, {false, TBack::Begun}, {true, TBack::Before},
                                     {true, TBack::Begun},  {true, TBack::Last}};
  return v;
}

// A mail's attachment of 300 gold and a sword taken, and the take asked
// again after the log-on (the client's repeat): the gold and the sword are
// once in the bag or once in the mail.
TEST_F(MoveLedgerHarness, AMailTakeIsTakenExactlyOnceAtEveryPoint) {
  TPlayObject* p = Online("Taker");
  auto sword = Item(kSwordIdx2, 8800001);
  const std::string key = sword->MakeIndexEx();
  const std::string attachment = "[{\"Count\":300,\"Index\":1},{\"Count\":1,\"Index\":" + std::to_string(kSwordIdx2) +
                                 ",\"ItemDetail\":\"" + UserItemAsString(sword.get(), true) + "\"}]";
  for (const TPoint& pt : OnePoints()) {
    const std::string at = std::string(pt.committed ? "committed, " : "not committed, ") + BackName(pt.back);
    Reset();
    LogOn(p, TRecordCopy{});
    ASSERT_EQ(db->Exec("INSERT INTO Tbl_Mail (Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, "
                       "RecvFlag, Deleted) VALUES (1, ?, 's', 't', 'm', ?, '', 0, 0, 0)",
                       {SqlText(p->m_sUserID), SqlText(attachment)}),
              TSqlStatus::Ok);
    const std::int64_t id = std::stoll(DbOneText(*db, "SELECT MAX(Id) FROM Tbl_Mail"));
    Mark({p});
    auto take = [&] {
      TProcessMessage m{};
      m.wIdent = RM_THR_GETMAIL;
      m.wParam = 1;
      m.nParam1 = HandMailToPlayer(*p, 1, id, "t", attachment);
      p->Operate(m);
    };
    take();
    take();  // the client's repeat while the first is in flight
    const std::size_t begun = SavesOf(p);
    if (pt.committed)
      Commit();
    else
      Drop();
    ExpectOnce(Sum({p}), 300, {key}, at + ", still running");
    LogOn(p, Back(p, pt.back, begun));
    ExpectOnce(Sum({p}), 300, {key}, at + ", after the log-on");
    // Asked again after the log-on, and logged on again.
    take();
    Commit();
    LogOn(p, Back(p, TBack::Last, 0));
    ExpectOnce(Sum({p}), 300, {key}, at + ", after a repeat");
    EXPECT_TRUE(RecordMoves(p->m_sAttrJson).empty()) << at;
  }
}

// An item mailed out of the record (a full bag's overflow, a shop's goods,
// the equipment page's returns all go this way): the sword is once in the
// bag or once in the mail.
TEST_F(MoveLedgerHarness, AMailOutOfTheRecordMovesItsItemExactlyOnceAtEveryPoint) {
  TPlayObject* p = Online("Sender");
  TPlayObject* q = Online("Recipient");
  for (const TPoint& pt : OnePoints()) {
    const std::string at = std::string(pt.committed ? "committed, " : "not committed, ") + BackName(pt.back);
    Reset();
    LogOn(p, TRecordCopy{});
    LogOn(q, TRecordCopy{});
    Give(p, Item(kSwordIdx2, 8800101));
    const std::string key = Item(kSwordIdx2, 8800101)->MakeIndexEx();
    Mark({p, q});
    std::unique_ptr<TUserItem> gone = p->Bagt().DelItem1(key, "harness");
    ASSERT_TRUE(gone);
    TMoveSide side;
    side.out.push_back(MoveItemText(*gone));
    auto mail = std::make_unique<TMailInfo>(TMailInfo{0, q->m_sUserID, "s", "t", {}, RefundMailItems(0, 0, gone.get())});
    EXPECT_EQ(MailFromRecord(*p, std::move(mail), side), TMailResult::Stored) << at;
    const std::size_t begun = SavesOf(p);
    if (pt.committed)
      Commit();
    else
      Drop();
    LogOn(p, Back(p, pt.back, begun));
    ExpectOnce(Sum({p, q}), 0, {key}, at);
    EXPECT_TRUE(RecordMoves(p->m_sAttrJson).empty()) << at;
  }
}

// A trade (300 gold for a sword) with each record coming back from any
// point of its own, logged on in both orders: the gold and the sword each
// once.
TEST_F(MoveLedgerHarness, ATradeMovesExactlyOnceForEveryPairOfRecordsAndBothOrders) {
  TPlayObject* a = Online("Buyer");
  TPlayObject* b = Online("Seller");
  for (bool committed : {false, true})
    for (TBack ba : {TBack::Before, TBack::Begun, TBack::Last})
      for (TBack bb : {TBack::Before, TBack::Begun, TBack::Last})
        for (bool aFirst : {true, false}) {
          if (!committed && (ba == TBack::Last || bb == TBack::Last)) continue;  // no answer ever came
          const std::string at = std::string(committed ? "committed" : "not committed") + ", buyer " + BackName(ba) +
                                 ", seller " + BackName(bb) + (aFirst ? ", buyer first" : ", seller first");
          Reset();
          TRecordCopy rich;
          rich.gold = 1000;
          LogOn(a, rich);
          LogOn(b, TRecordCopy{});
          Give(b, Item(kSwordIdx2, 8800201));
          const std::string key = Item(kSwordIdx2, 8800201)->MakeIndexEx();
          Mark({a, b});
          // The exchange in memory, as the trade's end does it, then its move.
          std::unique_ptr<TUserItem> sword = b->Bagt().DelItem1(key, "harness");
          ASSERT_TRUE(sword);
          const std::string text = UserItemAsString(sword.get(), true);
          Give(a, std::move(sword));
          a->ChangeMoney(kGold, '-', 300, 0, "harness", true);
          b->ChangeMoney(kGold, '+', 300, 0, "harness", true);
          TDealSide sa, sb;
          sa.money.emplace_back(kGold, -300);
          sa.in.push_back(text);
          sb.money.emplace_back(kGold, 300);
          sb.out.push_back(key);
          ASSERT_TRUE(BeginDealMove(*a, sa, *b, sb)) << at;
          const std::size_t begunA = SavesOf(a), begunB = SavesOf(b);
          if (committed)
            Commit();
          else
            Drop();
          const TRecordCopy ra = Back(a, ba, begunA), rb = Back(b, bb, begunB);
          if (aFirst) {
            LogOn(a, ra);
            LogOn(b, rb);
          } else {
            LogOn(b, rb);
            LogOn(a, ra);
          }
          ExpectOnce(Sum({a, b}), 1000, {key}, at);
          EXPECT_EQ(a->QueryMoney(kGold), committed ? 700 : 1000) << at;
          EXPECT_TRUE(RecordMoves(a->m_sAttrJson).empty()) << at;
          EXPECT_TRUE(RecordMoves(b->m_sAttrJson).empty()) << at;
        }
}

// A stall sale into a full bag: the item the buyer bought goes on to the
// buyer's mail (a move of its own, begun first) and the sale's pair moves
// the gold and notes the item as come: with the buyer's record back from
// before both, its log-on nets the item out (it came and left), so it is
// once, in the mail, at every point.
TEST_F(MoveLedgerHarness, AStallSaleIntoAFullBagMailsTheItemOnceAtEveryPoint) {
  TPlayObject* a = Online("FullBuyer");
  TPlayObject* b = Online("StallSeller");
  for (bool committed : {false, true})
    for (TBack ba : {TBack::Before, TBack::Begun, TBack::Last})
      for (TBack bb : {TBack::Before, TBack::Begun, TBack::Last}) {
        if (!committed && (ba == TBack::Last || bb == TBack::Last)) continue;
        const std::string at = std::string(committed ? "committed" : "not committed") + ", buyer " + BackName(ba) +
                               ", seller " + BackName(bb);
        Reset();
        TRecordCopy rich;
        rich.gold = 1000;
        LogOn(a, rich);
        LogOn(b, TRecordCopy{});
        Give(b, Item(kSwordIdx2, 8800301));
        const std::string key = Item(kSwordIdx2, 8800301)->MakeIndexEx();
        Mark({a, b});
        std::unique_ptr<TUserItem> sword = b->Bagt().DelItem1(key, "harness");
        ASSERT_TRUE(sword);
        const std::string text = UserItemAsString(sword.get(), true);
        a->ChangeMoney(kGold, '-', 300, 0, "harness", true);
        b->ChangeMoney(kGold, '+', 300, 0, "harness", true);
        // The full bag mails it on.
        TMoveSide mailed;
        mailed.out.push_back(text);
        auto mail = std::make_unique<TMailInfo>(TMailInfo{0, a->m_sUserID, "s", "t", {}, RefundMailItems(0, 0, sword.get())});
        ASSERT_EQ(MailFromRecord(*a, std::move(mail), mailed), TMailResult::Stored) << at;
        TDealSide bought, paid;
        bought.money.emplace_back(kGold, -300);
        bought.in.push_back(text);
        paid.money.emplace_back(kGold, 300);
        paid.out.push_back(key);
        ASSERT_TRUE(BeginDealMove(*b, paid, *a, bought)) << at;
        const std::size_t begunA = SavesOf(a), begunB = SavesOf(b);
        if (committed)
          Commit();
        else
          Drop();
        LogOn(a, Back(a, ba, begunA));
        LogOn(b, Back(b, bb, begunB));
        ExpectOnce(Sum({a, b}), 1000, {key}, at);
        EXPECT_EQ(a->QueryMoney(kGold), committed ? 700 : 1000) << at;
      }
}

}  // namespace
}  // namespace quarn::test
