// The recharge worker and the player's grant on a real game database file,
// over SQLite and through the SQLite ODBC driver: orders are listed per
// role and per account, claimed before they are granted, granted once (the
// grant's move marks its order drawn while it is claimed for its role),
// and given back when their list is not handled; a claim no grant marked
// was never granted and is offered again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <functional>
#include <set>
#include <span>
#include <thread>

#include "database/DbTestSupport.h"
#include "database/sql/SqlDialect.h"
#include "foundation/Clock.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/recharge/ChargeThread.h"
#include "services/recharge/PayGrant.h"
#include "services/recharge/PayListResult.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::DbBackend;

// The game around the worker: who is online, the lists queued to them.
class ChargeHostDouble final : public IChargeHost {
 public:
  struct TQueued {
    std::string sUserID;
    std::int32_t kind = 0;
    std::uint64_t ticket = 0;
    std::string list;
  };
  bool QueuePayList(const std::string& sUserID, std::int32_t kind, std::uint64_t ticket, const std::string& list,
                    std::string& sCharName) override {
    std::lock_guard<std::mutex> g(mu);
    if (!online.count(sUserID)) return false;
    sCharName = "Char_" + sUserID;
    queued.push_back({sUserID, kind, ticket, list});
    cv.notify_all();
    return true;
  }
  void SetRechargeConfig(const std::string& s) override {
    std::lock_guard<std::mutex> g(mu);
    config = s;
    ++configSets;
  }
  void BroadcastRechargeConfig() override {
    std::lock_guard<std::mutex> g(mu);
    ++broadcasts;
    cv.notify_all();
  }
  bool HasRechargeConfig() override { return hasConfig.load(); }
  // Waits for the next queued list (the worker's answer to a post).
  TQueued Next() {
    std::unique_lock<std::mutex> g(mu);
    cv.wait(g, [&] { return !queued.empty(); });
    TQueued q = queued.front();
    queued.pop_front();
    return q;
  }
  std::size_t Pending() {
    std::lock_guard<std::mutex> g(mu);
    return queued.size();
  }

  std::mutex mu;
  std::condition_variable cv;
  std::set<std::string> online;
  std::deque<TQueued> queued;
  std::string config;
  std::atomic<bool> hasConfig{true};
  int configSets = 0;
  int broadcasts = 0;
};

// The player's grant: the order's move, whose transaction the double
// plays on the game database file (the mark of PayGrantMarkSql; the
// credit counted once it commits) and whose end takes the order out of
// g_payList; with `holdMoves` the moves wait for the test (EndHeld).
class PayPlayerDouble final : public IPayPlayer {
 public:
  PayPlayerDouble(ISqlConnection& db, TPayList& payList) : m_db(db), m_payList(payList) {}
  bool Alive() const override { return alive; }
  std::string CharName() const override { return "Char_" + userId; }
  std::string UserID() const override { return userId; }
  std::int32_t Level() const override { return level; }
  bool Grant(const TPayGrant& g) override {
    if (!credits) return false;
    grants.push_back(g);
    auto move = [this, g, lv = level] {
      const TPayMarkSql m = PayGrantMarkSql(m_db.Dialect(), g.nType, g.nOrderId, lv, g.nRoleFlag, userId, GetUnixTime());
      std::int64_t changed = 0;
      EXPECT_EQ(m_db.Exec(m.sql, std::span<const TSqlValue>(m.params), {}, &changed), TSqlStatus::Ok);
      (changed == 1 ? credited : declined).push_back(g.nOrderId);
      m_payList.Remove(g.nOrderId);
    };
    if (holdMoves)
      pending.push_back(std::move(move));
    else
      move();
    return true;
  }
  void EndHeld() {
    for (auto& f : pending) f();
    pending.clear();
  }
  void LogAct3(std::int32_t act, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t flag,
               std::int32_t id, const std::string&) override {
    acts.push_back({act, flag, id});
  }

  std::string userId = "r1";
  std::int32_t level = 42;
  bool alive = true;
  bool credits = true;
  bool holdMoves = false;
  std::vector<std::function<void()>> pending;
  std::vector<TPayGrant> grants;
  std::vector<std::int64_t> credited, declined;
  std::vector<std::array<std::int32_t, 3>> acts;

 private:
  ISqlConnection& m_db;
  TPayList& m_payList;
};

class ChargeTest : public ::testing::TestWithParam<DbBackend> {
 protected:
  ChargeTest() : file((dir / "QuarnDB.sqlite").string()) {
    direct = MakeSqliteConnection(file);
    EXPECT_TRUE(direct->Open() && PrepareGameDb(*direct));
    host.online = {"r1"};
  }
  ~ChargeTest() override {
    if (charge) charge->Stop();
  }

  std::unique_ptr<TChargeThread> MakeCharge(test::CuttableConnection::THook hook = {}) {
    const DbBackend b = GetParam();
    const std::string f = file;
    return std::make_unique<TChargeThread>(
        [b, f, hook, this]() -> std::unique_ptr<ISqlConnection> {
          return std::make_unique<test::CuttableConnection>(test::MakeTestDbConnection(b, f), cut, hook, true);
        },
        host, payList);
  }
  void Start(test::CuttableConnection::THook hook = {}) {
    charge = MakeCharge(std::move(hook));
    charge->StartRun();
  }
  // An order row; returns its id.
  // An order row (its own order number unless one is given); returns its id.
  std::int64_t AddOrder(const char* table, const std::string& role, const std::string& account, std::int64_t product,
                        std::int64_t gold, std::string order = {}) {
    if (order.empty()) order = "G" + std::to_string(++orders);
    EXPECT_EQ(direct->Exec(std::string("INSERT INTO ") + table +
                               "(sGameOrder, sRoleId, Account, nExtid, ProductId, Gold, DrawOut, CreateTime) "
                               "VALUES(?, ?, ?, 7, ?, ?, 0, '2026-12-14 08:05:30')",
                           {SqlText(order), SqlText(role), SqlText(account), SqlInt(product), SqlInt(gold)}),
              TSqlStatus::Ok);
    std::int64_t id = 0;
    direct->Exec("SELECT max(Id) FROM " + std::string(table), {}, [&](const TSqlRow& r) {
      id = r.Int(0);
      return false;
    });
    return id;
  }
  std::string Col(const char* table, std::int64_t id, const char* col) {
    std::string v = "<none>";
    direct->Exec(std::string("SELECT ") + col + " FROM " + table + " WHERE Id=?", {SqlInt(id)}, [&](const TSqlRow& r) {
      v = r.Text(0);
      return false;
    });
    return v;
  }
  void Post(std::int32_t ident, const std::string& s) {
    auto* m = new TThreadMsg;
    m->sParam = s;
    charge->PostMsg(static_cast<std::uint32_t>(ident), 0, m);
  }
  // Everything posted so far has been handled (the worker ends).
  void Drain() { charge->Stop(); }

  test::TempDir dir;
  std::string file;
  int orders = 0;
  std::unique_ptr<ISqlConnection> direct;
  std::atomic<bool> cut{false};
  ChargeHostDouble host;
  TPayList payList;
  std::unique_ptr<TChargeThread> charge;
};

TEST_P(ChargeTest, RoleWithoutOrdersGetsNoListAndOnlyTheStatementIsLogged) {
  test::CaptureLog log;
  Start();
  Post(TM_PAYLIST, "r1");
  Drain();
  EXPECT_EQ(host.Pending(), 0u);
  EXPECT_TRUE(log.Contains("PayList strsql=", TLogChannel::Data));
  EXPECT_FALSE(log.Contains("订单为空", TLogChannel::Data));
}

TEST_P(ChargeTest, RoleOrdersAreClaimedAndListedWithSevenValues) {
  const std::int64_t a = AddOrder("pay", "r1", "acc", 11, 60, "GO-1");
  const std::int64_t other = AddOrder("pay", "r2", "acc", 12, 30);
  Start();
  Post(TM_PAYLIST, "r1");
  const auto q = host.Next();
  EXPECT_EQ(q.sUserID, "r1");
  EXPECT_EQ(q.kind, 0);
  const auto list = nlohmann::json::parse(q.list);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].size(), 7u);
  EXPECT_EQ(list[0][0].get<std::int64_t>(), a);
  EXPECT_EQ(list[0][1].get<std::int64_t>(), 11);
  EXPECT_EQ(list[0][2].get<std::int64_t>(), 60);
  EXPECT_GT(list[0][3].get<std::int64_t>(), 1'700'000'000);
  EXPECT_EQ(list[0][4].get<std::int64_t>(), 7);
  EXPECT_EQ(list[0][5].get<std::int64_t>(), 0);
  EXPECT_EQ(list[0][6].get<std::string>(), "GO-1");
  Drain();
  EXPECT_EQ(Col("pay", a, "DrawOut"), "1");  // claimed before it is granted
  EXPECT_EQ(Col("pay", other, "DrawOut"), "0");
}

TEST_P(ChargeTest, AccountListSkipsOtherRolesAndKeepsRolelessOrders) {
  AddOrder("pay", "r9", "acc", 1, 10);
  const std::int64_t mine = AddOrder("pay", "", "acc", 2, 20);
  Start();
  Post(TM_CHARGECHECK, R"({"uid":"r1","uaccount":"acc"})");
  const auto q = host.Next();
  const auto list = nlohmann::json::parse(q.list);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].size(), 6u);
  EXPECT_EQ(list[0][0].get<std::int64_t>(), mine);
  EXPECT_EQ(list[0][5].get<std::int64_t>(), 1);
}

TEST_P(ChargeTest, DiypayOrdersComeAsASecondListBesidePayOrders) {
  const std::int64_t p = AddOrder("pay", "", "acc", 1, 10);
  const std::int64_t d = AddOrder("diypay", "r1", "acc", 2, 20);
  Start();
  Post(TM_CHARGECHECK, R"({"uid":"r1","uaccount":"acc"})");
  const auto first = host.Next();
  const auto second = host.Next();
  EXPECT_EQ(first.kind, 0);
  EXPECT_EQ(nlohmann::json::parse(first.list)[0][0].get<std::int64_t>(), p);
  EXPECT_EQ(second.kind, 1);
  EXPECT_EQ(nlohmann::json::parse(second.list)[0][0].get<std::int64_t>(), d);
  EXPECT_NE(first.ticket, second.ticket);
}

TEST_P(ChargeTest, OfflineRoleGetsNothingAndItsClaimsGoBack) {
  const std::int64_t a = AddOrder("pay", "r2", "acc", 1, 10);
  Start();
  Post(TM_PAYLIST, "r2");
  Drain();
  EXPECT_EQ(host.Pending(), 0u);
  EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
  EXPECT_EQ(charge->OpenTickets(), 0u);
}

// The whole road: listed, granted once, marked drawn with level and time;
// the same list again, and a second notice, grant nothing.
TEST_P(ChargeTest, OrderIsGrantedExactlyOnceAndMarkedDrawn) {
  const std::int64_t a = AddOrder("pay", "r1", "acc", 0, 60, "GO-1");
  const std::int64_t b = AddOrder("pay", "r1", "acc", 0, 5, "GO-2");
  Start();
  Post(TM_PAYLIST, "r1");
  const auto q = host.Next();
  PayPlayerDouble player{*direct, payList};
  EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 2);
  EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 0);
  ASSERT_EQ(player.grants.size(), 2u);
  EXPECT_EQ(player.grants[0].nOrderId, a);
  EXPECT_EQ(player.grants[0].nGold, 60);
  EXPECT_EQ(player.grants[0].sOrderNo, "GO-1");
  EXPECT_EQ(player.grants[0].nRoleFlag, 0);
  EXPECT_EQ(player.credited, (std::vector<std::int64_t>{a, b}));
  ASSERT_EQ(player.acts.size(), 2u);
  EXPECT_EQ(player.acts[0][0], 4);
  Post(TM_PAYLIST, "r1");  // a second notice
  Drain();
  EXPECT_EQ(host.Pending(), 0u);
  EXPECT_EQ(player.grants.size(), 2u);
  for (std::int64_t id : {a, b}) {
    EXPECT_EQ(Col("pay", id, "DrawOut"), "1");
    EXPECT_EQ(Col("pay", id, "DrawLevel"), "42");
    EXPECT_NE(Col("pay", id, "DrawTime"), "");
    EXPECT_EQ(Col("pay", id, "sRoleId"), "r1");
  }
  EXPECT_EQ(payList.Count(), 0u);  // removed once marked
}

// An order id beyond 32 bits is marked drawn as itself: never as the
// order whose id shares its low 32 bits (another role's, still undrawn).
TEST_P(ChargeTest, OrderIdBeyondThirtyTwoBitsIsMarkedAsItself) {
  const std::int64_t low = AddOrder("pay", "r2", "acc2", 0, 9);
  const std::int64_t big = (std::int64_t{1} << 32) + low;
  ASSERT_EQ(direct->Exec("INSERT INTO pay(Id, sGameOrder, sRoleId, Account, nExtid, ProductId, Gold, DrawOut, "
                         "CreateTime) VALUES(?, 'GO-BIG', 'r1', 'acc', 7, 0, 60, 0, '2026-12-14 08:05:30')",
                         {SqlInt(big)}),
            TSqlStatus::Ok);
  Start();
  Post(TM_PAYLIST, "r1");
  const auto q = host.Next();
  PayPlayerDouble player{*direct, payList};
  EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 1);
  ASSERT_EQ(player.grants.size(), 1u);
  EXPECT_EQ(player.grants[0].nOrderId, big);
  Drain();
  EXPECT_EQ(Col("pay", big, "DrawLevel"), "42");
  EXPECT_EQ(Col("pay", low, "DrawOut"), "0");  // the other role's order is untouched
  EXPECT_EQ(Col("pay", low, "DrawLevel"), "0");
  EXPECT_EQ(payList.Count(), 0u);
}

TEST_P(ChargeTest, OrderListedTwiceInOneListIsGrantedOnce) {
  AddOrder("pay", "r1", "acc", 0, 60);
  Start();
  Post(TM_PAYLIST, "r1");
  const auto q = host.Next();
  auto list = nlohmann::json::parse(q.list);
  list.push_back(list[0]);
  PayPlayerDouble player{*direct, payList};
  EXPECT_EQ(OnPayListResult(player, list.dump(), q.kind, q.ticket, *charge, payList), 1);
  EXPECT_EQ(player.grants.size(), 1u);
}

TEST_P(ChargeTest, AccountOrderDrawnByARoleIsBoundToIt) {
  const std::int64_t a = AddOrder("pay", "", "acc", 0, 60);
  Start();
  Post(TM_CHARGECHECK, R"({"uid":"r1","uaccount":"acc"})");
  const auto q = host.Next();
  PayPlayerDouble player{*direct, payList};
  EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 1);
  EXPECT_EQ(player.grants[0].sOrderNo, "");  // six values: no order number
  EXPECT_TRUE(player.grants[0].bAccountWide);
  EXPECT_EQ(player.acts[0][1], 1);  // the role-id flag
  Drain();
  EXPECT_EQ(Col("pay", a, "sRoleId"), "r1");
}

// An order of the whole account that its list did not grant goes back to
// the account, not to the role that claimed it, whichever way the settled
// list gives it back (it credits nothing; it is settling already): another
// role of the account is offered it next. The give-back coming again (a
// duplicate) changes nothing, and nothing is granted on the way.
TEST_P(ChargeTest, AccountOrderNotGrantedFromItsListGoesBackToTheAccount) {
  struct TCase {
    const char* what;
    const char* role;
    const char* other;
    const char* account;
    bool settling;
  };
  for (const TCase& c : {TCase{"credits nothing", "r1", "r2", "acc1", false},
                         TCase{"settling already", "r3", "r4", "acc2", true}}) {
    SCOPED_TRACE(c.what);
    const std::int64_t a = AddOrder("pay", "", c.account, 0, 60);
    const std::string check = std::string(R"({"uid":")") + c.role + R"(","uaccount":")" + c.account + R"("})";
    const std::string otherCheck = std::string(R"({"uid":")") + c.other + R"(","uaccount":")" + c.account + R"("})";
    host.online = {c.role, c.other};
    Start();
    Post(TM_CHARGECHECK, check);
    const auto q = host.Next();
    PayPlayerDouble player{*direct, payList};
    player.userId = c.role;
    player.credits = c.settling;
    if (c.settling) ASSERT_TRUE(payList.Add(a));
    EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 0);
    auto* again = new TThreadMsg;
    again->nPlayer = a;
    again->nParam = 1;
    again->sParam = c.role;
    charge->PostMsg(kChargeGiveBackOrder, static_cast<std::uint64_t>(q.kind), again);
    Drain();
    EXPECT_TRUE(player.grants.empty());
    EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
    EXPECT_EQ(Col("pay", a, "sRoleId"), "");
    if (c.settling) payList.Remove(a);
    charge.reset();
    Start();
    Post(TM_CHARGECHECK, otherCheck);
    Drain();
    ASSERT_EQ(host.Pending(), 1u);
    const auto next = host.Next();
    EXPECT_EQ(next.sUserID, c.other);
    const auto list = nlohmann::json::parse(next.list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0][0].get<std::int64_t>(), a);
    charge.reset();
  }
}

// A crash after an order of the whole account was claimed (never granted:
// no grant marked it): the restart offers it to the claiming role, and,
// that grant crediting nothing, it goes back to the account, where another
// role of the account is offered it next. A row drawn without a
// time (a claim of an earlier version, which noted no grants) is listed
// for the operator at start and offered to nobody.
TEST_P(ChargeTest, ARecoveredClaimOfAnAccountOrderGoesBackToTheAccount) {
  const std::int64_t a = AddOrder("pay", "", "acc1", 0, 60);
  const std::int64_t old = AddOrder("pay", "r1", "acc1", 0, 70);
  ASSERT_EQ(direct->Exec("UPDATE pay SET DrawOut=1 WHERE Id=?", {SqlInt(old)}), TSqlStatus::Ok);
  host.online = {"r1", "r2"};
  const std::string check = R"({"uid":"r1","uaccount":"acc1"})";
  Start();
  Post(TM_CHARGECHECK, check);
  (void)host.Next();  // the list is never handled: the crash
  charge.reset();
  EXPECT_EQ(Col("pay", a, "sRoleId"), "r1");
  test::CaptureLog log;
  Start();
  Post(TM_CHARGECHECK, check);
  const auto q = host.Next();
  // Listed at the start (before any message).
  EXPECT_TRUE(log.Contains("recharge order " + std::to_string(a) + " (pay", TLogChannel::Error));
  EXPECT_TRUE(log.Contains("recharge order " + std::to_string(old) + " (pay, order number", TLogChannel::Error));
  EXPECT_TRUE(log.Contains("earlier version", TLogChannel::Error));
  ASSERT_EQ(nlohmann::json::parse(q.list).size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(q.list)[0][0].get<std::int64_t>(), a);
  PayPlayerDouble player{*direct, payList};
  player.credits = false;
  EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 0);
  Drain();
  EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
  EXPECT_EQ(Col("pay", a, "sRoleId"), "");
  EXPECT_EQ(Col("pay", old, "DrawOut"), "1");  // left for the operator
  charge.reset();
  Start();
  Post(TM_CHARGECHECK, R"({"uid":"r2","uaccount":"acc1"})");
  const auto next = host.Next();
  EXPECT_EQ(next.sUserID, "r2");
  ASSERT_EQ(nlohmann::json::parse(next.list).size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(next.list)[0][0].get<std::int64_t>(), a);
  charge.reset();
}

// Another server draws the order between the read and the claim: the
// claim changes no row and the order is not listed here.
TEST_P(ChargeTest, OrderClaimedElsewhereIsNotListed) {
  const std::int64_t a = AddOrder("pay", "r1", "acc", 0, 60);
  const std::int64_t b = AddOrder("pay", "r1", "acc", 0, 5);
  const std::string f = file;
  Start([a, f](std::string_view sql, std::span<const TSqlValue> params) -> std::optional<TSqlStatus> {
    if (sql.find("SET DrawOut=1,DrawLevel=?") != std::string_view::npos && std::get<std::int64_t>(params[3]) == a) {
      auto other = MakeSqliteConnection(f);
      if (other->Open()) other->Exec("UPDATE pay SET DrawOut=1 WHERE Id=?", {SqlInt(a)});
    }
    return std::nullopt;
  });
  Post(TM_PAYLIST, "r1");
  const auto list = nlohmann::json::parse(host.Next().list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0][0].get<std::int64_t>(), b);
}

// A claim the database refuses: the order is neither listed nor granted.
TEST_P(ChargeTest, FailingClaimListsNothing) {
  const std::int64_t a = AddOrder("pay", "r1", "acc", 0, 60);
  Start([](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
    if (sql.find("SET DrawOut=1,DrawLevel=?") != std::string_view::npos) return TSqlStatus::Refused;
    return std::nullopt;
  });
  Post(TM_PAYLIST, "r1");
  Drain();
  EXPECT_EQ(host.Pending(), 0u);
  EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
}

// The server stops between claim and grant: the claim stays (with its
// time), is listed at the next start and offered again to its role (never
// granted: no grant marked it), and granted now, once. A claim an earlier
// version left whose grant the role's record notes (that version's note
// in the record the log-on loaded) is only marked drawn.
TEST_P(ChargeTest, AClaimLeftByAStopIsOfferedAgainAndGrantedOnce) {
  for (const bool notedBefore : {false, true}) {
    SCOPED_TRACE(notedBefore);
    test::CaptureLog log;
    const std::int64_t a = AddOrder("pay", "r1", "acc", 0, 60, notedBefore ? "GO-B" : "GO-A");
    Start();
    Post(TM_PAYLIST, "r1");
    const auto q = host.Next();
    PayPlayerDouble player{*direct, payList};
    charge.reset();  // the crash: the list is never handled here
    EXPECT_EQ(Col("pay", a, "DrawLevel"), "-1");
    EXPECT_NE(Col("pay", a, "DrawTime"), "");  // the claim's time
    Start();
    EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 0);  // the old list
    if (notedBefore) {
      Post(TM_CHARGECHECK, R"({"uid":"r1","uaccount":"acc","level":9,"paid":["0:)" + std::to_string(a) + R"("]})");
      Drain();
      EXPECT_EQ(host.Pending(), 0u);
      EXPECT_TRUE(player.grants.empty());
      EXPECT_EQ(Col("pay", a, "DrawLevel"), "9");
    } else {
      Post(TM_CHARGECHECK, R"({"uid":"r1","uaccount":"acc","level":42,"paid":[]})");
      const auto again = host.Next();
      const auto list = nlohmann::json::parse(again.list);
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0][0].get<std::int64_t>(), a);
      EXPECT_EQ(OnPayListResult(player, again.list, again.kind, again.ticket, *charge, payList), 1);
      EXPECT_EQ(player.credited, std::vector<std::int64_t>{a});
      Drain();
      EXPECT_EQ(Col("pay", a, "DrawLevel"), "42");
    }
    // Listed at the start (before any message).
    EXPECT_TRUE(log.Contains("recharge order " + std::to_string(a) + " (pay", TLogChannel::Error));
    EXPECT_EQ(Col("pay", a, "DrawOut"), "1");
    EXPECT_EQ(payList.Count(), 0u);
    charge.reset();
    test::CaptureLog quiet;
    Start();  // marked: nothing to recover
    Drain();
    EXPECT_FALSE(quiet.Contains("recharge order " + std::to_string(a) + " (pay", TLogChannel::Error));
    charge.reset();
  }
}

// The grant's move marks its order only while the order is still claimed
// for its role, in the transaction that writes the credit: its claim given
// back before the move runs (the player left, a sweep), the move declines
// and credits nothing, and the order is offered again and granted once
// then; a move run again after its order was marked (a replay) declines
// too.
TEST_P(ChargeTest, AGrantMarksItsOrderOnlyWhileItIsClaimedForItsRole) {
  const std::int64_t a = AddOrder("pay", "r1", "acc", 0, 60, "GO-M");
  Start();
  Post(TM_PAYLIST, "r1");
  const auto q = host.Next();
  PayPlayerDouble player{*direct, payList};
  player.holdMoves = true;
  ASSERT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 1);
  EXPECT_TRUE(payList.Contains(a));
  // The claim goes back while the move waits.
  auto* back = new TThreadMsg;
  back->nPlayer = a;
  back->sParam = "r1";
  charge->PostMsg(kChargeGiveBackOrder, 0, back);
  Drain();
  EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
  player.EndHeld();
  EXPECT_EQ(player.declined, std::vector<std::int64_t>{a});
  EXPECT_TRUE(player.credited.empty());
  EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
  EXPECT_FALSE(payList.Contains(a));
  // Offered again: granted once.
  Start();
  Post(TM_PAYLIST, "r1");
  const auto again = host.Next();
  ASSERT_EQ(OnPayListResult(player, again.list, again.kind, again.ticket, *charge, payList), 1);
  player.EndHeld();
  EXPECT_EQ(player.credited, std::vector<std::int64_t>{a});
  EXPECT_EQ(Col("pay", a, "DrawLevel"), "42");
  // The same move once more: the order is drawn, not claimed (a copy: the
  // double's list grows as it grants).
  const TPayGrant last = player.grants.back();
  player.Grant(last);
  player.EndHeld();
  EXPECT_EQ(player.credited, std::vector<std::int64_t>{a});
  EXPECT_EQ(player.declined, (std::vector<std::int64_t>{a, a}));
}

// No recharge settings: nothing is claimed, the orders wait (error line).
// A grant that credits nothing gives its order back.
TEST_P(ChargeTest, NothingIsClaimedOrDrawnWhenNothingIsCredited) {
  test::CaptureLog log;
  const std::int64_t a = AddOrder("pay", "r1", "acc", 0, 60, "GO-1");
  host.hasConfig = false;
  Start();
  Post(TM_PAYLIST, "r1");
  Post(TM_CHARGECHECK, R"({"uid":"r1","uaccount":"acc"})");
  Drain();
  EXPECT_EQ(host.Pending(), 0u);
  EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
  EXPECT_TRUE(log.Contains("no recharge settings are loaded", TLogChannel::Error));
  host.hasConfig = true;
  charge.reset();
  Start();
  Post(TM_PAYLIST, "r1");
  const auto q = host.Next();
  PayPlayerDouble player{*direct, payList};
  player.credits = false;
  EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 0);
  EXPECT_TRUE(player.grants.empty());
  EXPECT_TRUE(player.acts.empty());
  Drain();
  EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
  EXPECT_EQ(Col("pay", a, "DrawTime"), "");
  EXPECT_EQ(payList.Count(), 0u);
  EXPECT_TRUE(log.Contains("credits nothing", TLogChannel::Error));
}

// Two rows of one platform order number (a table without the unique
// index, as the operator's may be): the first is claimed, the second
// refused and logged, in one list and across lists.
TEST_P(ChargeTest, SecondRowOfADrawnOrderNumberIsNeverClaimed) {
  test::CaptureLog log;
  ASSERT_EQ(direct->Exec("DROP INDEX IF EXISTS UX_pay_sGameOrder", {}), TSqlStatus::Ok);
  const std::int64_t a = AddOrder("pay", "r1", "acc", 0, 60, "SAME");
  const std::int64_t b = AddOrder("pay", "r1", "acc", 0, 60, "SAME");
  const std::int64_t c = AddOrder("pay", "", "acc", 0, 60, "SAME");
  Start();
  Post(TM_PAYLIST, "r1");
  const auto list = nlohmann::json::parse(host.Next().list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0][0].get<std::int64_t>(), a);
  Post(TM_CHARGECHECK, R"({"uid":"r1","uaccount":"acc"})");
  Drain();
  EXPECT_EQ(host.Pending(), 0u);
  EXPECT_EQ(Col("pay", b, "DrawOut"), "0");
  EXPECT_EQ(Col("pay", c, "DrawOut"), "0");
  EXPECT_TRUE(log.Contains("its order number SAME was drawn already as order " + std::to_string(a), TLogChannel::Error));
}

// The player logs out before its list is handled: the claims go back, the
// late list grants nothing and the next log-on offers the orders again.
TEST_P(ChargeTest, LogoutFirstGivesTheClaimsBack) {
  const std::int64_t a = AddOrder("pay", "r1", "acc", 0, 60);
  Start();
  Post(TM_PAYLIST, "r1");
  const auto q = host.Next();
  Post(static_cast<std::int32_t>(kChargeGiveBackUser), "r1");
  Drain();
  EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
  PayPlayerDouble player{*direct, payList};
  EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 0);
  EXPECT_TRUE(player.grants.empty());
  charge.reset();
  Start();
  Post(TM_PAYLIST, "r1");
  EXPECT_EQ(nlohmann::json::parse(host.Next().list)[0][0].get<std::int64_t>(), a);
}

// A player no longer valid when its list arrives gets nothing; nothing
// enters g_payList and the orders go back.
TEST_P(ChargeTest, GonePlayerGetsNothingAndTheOrdersGoBack) {
  const std::int64_t a = AddOrder("pay", "r1", "acc", 0, 60);
  Start();
  Post(TM_PAYLIST, "r1");
  const auto q = host.Next();
  PayPlayerDouble player{*direct, payList};
  player.alive = false;
  EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 0);
  Drain();
  EXPECT_TRUE(player.grants.empty());
  EXPECT_EQ(payList.Count(), 0u);
  EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
}

// A list whose every row is already in g_payList grants nothing and sends
// no result.
TEST_P(ChargeTest, RowsAlreadySettlingAreSkipped) {
  const std::int64_t a = AddOrder("pay", "r1", "acc", 0, 60);
  Start();
  Post(TM_PAYLIST, "r1");
  const auto q = host.Next();
  ASSERT_TRUE(payList.Add(a));
  PayPlayerDouble player{*direct, payList};
  EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 0);
  EXPECT_TRUE(player.grants.empty());
  Drain();
  EXPECT_EQ(Col("pay", a, "DrawOut"), "0");  // not granted from the list: given back
}

TEST_P(ChargeTest, SettingsAreDecodedAndBroadcast) {
  ASSERT_EQ(direct->Exec("INSERT INTO TBL_CONFIG(StartTime, recharge_config) VALUES('2026-01-02 03:04:05', ?)",
                         {SqlText(R"([{"name":"\u5145\u503C"}])")}),
            TSqlStatus::Ok);
  Start();
  charge->PostMsg(TM_LOADRECHAREGCONFIG, 1, nullptr);
  Drain();
  EXPECT_EQ(host.config, R"([{"name":"充值"}])");
  EXPECT_EQ(host.broadcasts, 1);
  EXPECT_EQ(charge->StartTime().substr(0, 10), "2026-01-02");
  // A malformed escape keeps the settings as they were.
  ASSERT_EQ(direct->Exec("UPDATE TBL_CONFIG SET recharge_config=?", {SqlText(R"(x\u50Gz)")}), TSqlStatus::Ok);
  charge.reset();
  charge = MakeCharge();
  EXPECT_TRUE(charge->LoadReChargeConfig(false));
  EXPECT_EQ(host.config, R"([{"name":"充值"}])");
  EXPECT_EQ(host.broadcasts, 1);
}

// A claim from before (a crash left it; here one of the whole account) was
// never granted (no grant marked it): each way a list gives its claims
// back (the player gone, the player leaving first, the list not reaching
// it, a list that is no array, a bad row) frees it for the account again,
// and another role of the account is offered it.
TEST_P(ChargeTest, AClaimFromBeforeGoesBackLikeAnyClaim) {
  enum class Way { Gone, LeftFirst, NotOnline, NoArray, BadRow };
  struct TCase {
    const char* what;
    Way way;
  };
  int n = 0;
  for (const TCase& c : {TCase{"the player is gone", Way::Gone}, TCase{"the player leaves first", Way::LeftFirst},
                         TCase{"the list does not reach it", Way::NotOnline}, TCase{"no array", Way::NoArray},
                         TCase{"a bad row", Way::BadRow}}) {
    SCOPED_TRACE(c.what);
    const std::string account = "acc" + std::to_string(++n);
    const std::int64_t a = AddOrder("pay", "", account, 0, 60);
    ASSERT_EQ(direct->Exec("UPDATE pay SET DrawOut=1,DrawLevel=-2,sRoleId='r1',DrawTime='2026-12-14 08:06:00' WHERE "
                           "Id=?",
                           {SqlInt(a)}),
              TSqlStatus::Ok);
    host.online = c.way == Way::NotOnline ? std::set<std::string>{"r2"} : std::set<std::string>{"r1", "r2"};
    Start();  // the restart lists the claim
    Post(TM_PAYLIST, "r1");
    PayPlayerDouble player{*direct, payList};
    if (c.way != Way::NotOnline) {
      const auto q = host.Next();
      ASSERT_EQ(nlohmann::json::parse(q.list)[0][0].get<std::int64_t>(), a);
      switch (c.way) {
        case Way::Gone:
          player.alive = false;
          EXPECT_EQ(OnPayListResult(player, q.list, q.kind, q.ticket, *charge, payList), 0);
          break;
        case Way::LeftFirst:
          Post(static_cast<std::int32_t>(kChargeGiveBackUser), "r1");
          break;
        case Way::NoArray:
          EXPECT_EQ(OnPayListResult(player, "{}", q.kind, q.ticket, *charge, payList), 0);
          break;
        case Way::BadRow:
          EXPECT_EQ(OnPayListResult(player, "[[" + std::to_string(a) + ",\"x\"]]", q.kind, q.ticket, *charge, payList),
                    0);
          break;
        case Way::NotOnline:
          break;
      }
    }
    Drain();
    EXPECT_TRUE(player.grants.empty());
    EXPECT_EQ(Col("pay", a, "DrawOut"), "0");
    EXPECT_EQ(Col("pay", a, "sRoleId"), "");
    // Another role of the account logs on: offered it.
    host.online = {"r1", "r2"};
    Start();
    Post(TM_CHARGECHECK, R"({"uid":"r2","uaccount":")" + account + R"("})");
    const auto next = host.Next();
    EXPECT_EQ(next.sUserID, "r2");
    const auto list = nlohmann::json::parse(next.list);
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [a](const nlohmann::json& o) { return o[0] == a; }));
    Drain();
    charge.reset();
  }
}

// A claim a week old that no list and no grant holds was never granted:
// it is given back (an order of the whole account to the account). A
// younger claim, one a list holds and one whose grant is on its way stay
// claimed.
TEST_P(ChargeTest, OldClaimsNoListOrGrantHoldsAreGivenBack) {
  const std::string old = SqlDateTime(GetUnixTime() - TChargeThread::kOldClaimSecs - 3600);
  auto claim = [&](const std::string& role, const std::string& account, std::int64_t level, const std::string& at) {
    const std::int64_t id = AddOrder("pay", level == TChargeThread::kAccountClaimLevel ? "" : role, account, 0, 60);
    EXPECT_EQ(direct->Exec("UPDATE pay SET DrawOut=1,DrawLevel=?,sRoleId=?,DrawTime=? WHERE Id=?",
                           {SqlInt(level), SqlText(role), SqlText(at), SqlInt(id)}),
              TSqlStatus::Ok);
    return id;
  };
  const std::int64_t role = claim("r1", "acc1", TChargeThread::kClaimLevel, old);
  const std::int64_t wide = claim("r2", "acc2", TChargeThread::kAccountClaimLevel, old);
  const std::int64_t young = claim("r3", "acc3", TChargeThread::kClaimLevel, SqlDateTime(GetUnixTime()));
  const std::int64_t granting = claim("r4", "acc4", TChargeThread::kClaimLevel, old);
  const std::int64_t listed = claim("r5", "acc5", TChargeThread::kClaimLevel, old);
  ASSERT_TRUE(payList.Add(granting));
  host.online = {"r5"};
  Start();
  Post(TM_PAYLIST, "r5");  // its list, not handled yet, holds the claim
  (void)host.Next();
  Drain();
  EXPECT_EQ(charge->SettleOldClaims(), 2u);
  EXPECT_EQ(Col("pay", role, "DrawOut"), "0");
  EXPECT_EQ(Col("pay", role, "sRoleId"), "r1");
  EXPECT_EQ(Col("pay", wide, "DrawOut"), "0");
  EXPECT_EQ(Col("pay", wide, "sRoleId"), "");
  for (std::int64_t id : {young, granting, listed}) {
    EXPECT_EQ(Col("pay", id, "DrawOut"), "1") << id;
    EXPECT_EQ(Col("pay", id, "DrawLevel"), "-1") << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ChargeTest, ::testing::Values(DbBackend::Sqlite, DbBackend::Odbc),
                         test::DbBackendName);

TEST(UnicodeToChineseTest, Table) {
  struct Case {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"\\u5145\\u503C", true, "充值"},
      {"plain text", true, "plain text"},
      {"a\\u0041b", true, "aAb"},
      // A pair of escaped surrogates is one character; a lone one is no
      // character (the replacement character stands for it).
      {"\\ud83d\\ude00!", true, "\xF0\x9F\x98\x80!"},
      {"\\uD83Dx\\uDE00", true, "\xEF\xBF\xBDx\xEF\xBF\xBD"},
      {"\\u5145\\u50", false, ""},
      {"\\uZZZZ", false, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(UnicodeToChinese(c.in, out), c.ok) << c.in;
    if (c.ok) EXPECT_EQ(out, c.out) << c.in;
  }
}

// A file made before the recharge orders gains their columns; its rows and
// every later row get an order id.
TEST(RechargeSchemaTest, OlderFileGainsOrderIdsAndTables) {
  test::TempDir dir;
  auto c = MakeSqliteConnection((dir / "old.sqlite").string());
  ASSERT_TRUE(c->Open());
  // Today's file, taken back to before the recharge orders.
  ASSERT_TRUE(PrepareGameDb(*c));
  for (const char* sql : {"DROP TABLE diypay", "DROP TABLE pay", "ALTER TABLE TBL_CONFIG DROP COLUMN recharge_config"})
    ASSERT_EQ(c->Exec(sql, {}), TSqlStatus::Ok) << sql;
  ASSERT_EQ(c->Exec("CREATE TABLE pay (PayId TEXT NOT NULL DEFAULT '', sGameOrder TEXT NOT NULL, sRoleId TEXT NOT NULL "
                    "DEFAULT '', Account TEXT NOT NULL DEFAULT '', nExtid INTEGER NOT NULL DEFAULT 0, ProductId INTEGER "
                    "NOT NULL DEFAULT 0, Gold INTEGER NOT NULL DEFAULT 0, Drawout INTEGER NOT NULL DEFAULT 0)",
                    {}),
            TSqlStatus::Ok);
  ASSERT_EQ(c->Exec("INSERT INTO pay(sGameOrder, Gold) VALUES('old', 1)", {}), TSqlStatus::Ok);
  ASSERT_TRUE(PrepareGameDb(*c));
  ASSERT_EQ(c->Exec("INSERT INTO pay(sGameOrder, Gold) VALUES('new', 2)", {}), TSqlStatus::Ok);
  std::vector<std::int64_t> ids;
  ASSERT_EQ(c->Exec("SELECT Id FROM pay ORDER BY rowid", {}, [&](const TSqlRow& r) {
    ids.push_back(r.IsNull(0) ? -1 : r.Int(0));
    return true;
  }),
            TSqlStatus::Ok);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(c->Exec("SELECT recharge_config FROM TBL_CONFIG", {}), TSqlStatus::Ok);
  EXPECT_EQ(c->Exec("SELECT Id, CreateTime, DrawLevel, DrawTime FROM diypay", {}), TSqlStatus::Ok);
}

// One row per platform order number in the file the server sets up (rows
// without one aside); a file that already holds two rows of one number is
// kept as it is, said in the error log.
TEST(RechargeSchemaTest, OrderNumbersAreUnique) {
  test::TempDir dir;
  auto c = MakeSqliteConnection((dir / "q.sqlite").string());
  ASSERT_TRUE(c->Open() && PrepareGameDb(*c));
  for (const char* table : {"pay", "diypay"}) {
    const std::string ins = std::string("INSERT INTO ") + table + "(sGameOrder, Gold) VALUES(?, 1)";
    EXPECT_EQ(c->Exec(ins, {SqlText("N-1")}), TSqlStatus::Ok) << table;
    EXPECT_NE(c->Exec(ins, {SqlText("N-1")}), TSqlStatus::Ok) << table;
    EXPECT_EQ(c->Exec(ins, {SqlText("")}), TSqlStatus::Ok) << table;
    EXPECT_EQ(c->Exec(ins, {SqlText("")}), TSqlStatus::Ok) << table;
  }
  ASSERT_EQ(c->Exec("DROP INDEX IF EXISTS UX_pay_sGameOrder", {}), TSqlStatus::Ok);
  ASSERT_EQ(c->Exec("INSERT INTO pay(sGameOrder, Gold) VALUES('N-1', 2)", {}), TSqlStatus::Ok);
  test::CaptureLog log;
  EXPECT_TRUE(PrepareGameDb(*c));
  EXPECT_TRUE(log.Contains("pay holds two rows of one order number", TLogChannel::Error));
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

// A SQL Server connection that records the statements and answers the
// order read with one row: the T-SQL texts, and no value in any of them.
class TsqlRecorder final : public ISqlConnection {
 public:
  bool Open() override { return m_open = true; }
  bool IsOpen() const override { return m_open; }
  void Close() override { m_open = false; }
  const TSqlDialect& Dialect() const override { return m_dialect; }
  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                  std::int64_t* changed) override {
    std::lock_guard<std::mutex> g(mu);
    texts.emplace_back(sql);
    for (const TSqlValue& v : params)
      if (const auto* s = std::get_if<std::string>(&v)) bound.push_back(*s);
    if (sql.rfind("SELECT Id", 0) == 0 && sql.find("DrawOut=0") != std::string_view::npos && onRow) {
      TSqlRow r;
      r.cols = {SqlInt(9), SqlInt(0), SqlInt(60), SqlText("2026-12-14 08:05:30"), SqlInt(1), SqlText("GO"), SqlText("")};
      onRow(r);
    }
    if (changed) *changed = 1;
    return TSqlStatus::Ok;
  }
  TSqlStatus Begin() override { return TSqlStatus::Ok; }
  TSqlStatus Commit() override { return TSqlStatus::Ok; }
  TSqlStatus Rollback() override { return TSqlStatus::Ok; }
  const std::string& LastError() const override { return m_err; }

  std::mutex mu;
  std::vector<std::string> texts, bound;

 private:
  TSqlDialect m_dialect{TSqlKind::SqlServer};
  bool m_open = false;
  std::string m_err;
};

TEST(ChargeTsqlTest, StatementsUseTheDialectAndBindEveryValue) {
  ChargeHostDouble host;
  const std::string role = "r1'; DROP TABLE pay;--";
  host.online = {role};
  TPayList payList;
  TsqlRecorder* rec = nullptr;
  TChargeThread charge(
      [&rec]() -> std::unique_ptr<ISqlConnection> {
        auto c = std::make_unique<TsqlRecorder>();
        rec = c.get();
        return c;
      },
      host, payList);
  charge.PayList(role, 1);
  charge.PayUpdateID(role, 42, 9, 1, 1);
  ASSERT_NE(rec, nullptr);
  const std::vector<std::string> expected = {
      "SELECT Id,ProductId,Gold,CreateTime,nExtid,sGameOrder,sRoleId,DrawLevel FROM dbo.diypay WITH(NOLOCK) WHERE "
      "sRoleId=? AND DrawOut=0",
      "SELECT Id,ProductId,Gold,CreateTime,nExtid,sGameOrder,sRoleId,DrawLevel FROM dbo.diypay WITH(NOLOCK) WHERE "
      "sRoleId=? AND DrawOut=1 AND DrawLevel IN (?, ?)",
      "UPDATE dbo.diypay SET DrawOut=1,DrawLevel=?,DrawTime=?,sRoleId=? WHERE Id=? AND DrawOut=0 AND (sRoleId=? OR "
      "sRoleId='' OR sRoleId IS NULL) AND NOT EXISTS (SELECT 1 FROM dbo.diypay d WHERE d.sGameOrder=? AND "
      "d.sGameOrder<>'' AND d.Id<>? AND d.DrawOut<>0)",
      "UPDATE dbo.diypay SET DrawOut=1,DrawLevel=?,DrawTime=?,sRoleId=? WHERE Id=?",
  };
  EXPECT_EQ(rec->texts, expected);
  EXPECT_EQ(std::count(rec->bound.begin(), rec->bound.end(), role), 5);
  EXPECT_EQ(host.Pending(), 1u);
  // The grant's mark, in the grant's transaction on the game database.
  const TPayMarkSql mark = PayGrantMarkSql(TSqlDialect{TSqlKind::SqlServer}, 1, 9, 42, 1, role, 0);
  EXPECT_EQ(mark.sql,
            "UPDATE dbo.diypay SET DrawOut=1,DrawLevel=?,DrawTime=?,sRoleId=? WHERE Id=? AND DrawOut=1 AND "
            "DrawLevel IN (?, ?) AND sRoleId=?");
  EXPECT_EQ(mark.params.size(), 7u);
  EXPECT_EQ(PayGrantMarkSql(TSqlDialect{TSqlKind::SqlServer}, 0, 9, 42, 0, role, 0).params.size(), 6u);
}

// The note of granted orders an earlier version kept in the record is
// read as it was written ("table:id" in an array).
TEST(PayJournalTest, TheEarlierNotesAreRead) {
  const std::string rec = R"({"x":1,"_payDrawn":["0:5","1:7",3]})";
  EXPECT_TRUE(PayJournalHas(rec, 0, 5));
  EXPECT_TRUE(PayJournalHas(rec, 1, 7));
  EXPECT_FALSE(PayJournalHas(rec, 0, 7));
  EXPECT_EQ(PayJournalEntries(rec), (std::vector<std::string>{"0:5", "1:7"}));
  EXPECT_TRUE(PayJournalEntries("[1]").empty());
  EXPECT_TRUE(PayJournalEntries("").empty());
}

// The worker as the other threads reach it: posts racing its release
// never reach a freed worker, and what comes after its stop is freed (a
// mark said in the error log).
TEST(ChargeSlotTest, PostsRacingTheReleaseNeverReachAFreedWorker) {
  ChargeHostDouble host;
  TPayList payList;
  test::CaptureLog log;
  for (int round = 0; round < 50; ++round) {
    TChargeSlot slot;
    auto w = std::make_shared<TChargeThread>([]() -> std::unique_ptr<ISqlConnection> { return nullptr; }, host,
                                             payList);
    w->StartRun();
    slot.Set(std::move(w));
    std::atomic<bool> go{false}, released{false};
    // Posting from before the release until after it.
    std::thread poster([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0, after = 0; after < 20; ++i) {
        if (released.load()) ++after;
        auto m = std::make_unique<TThreadMsg>();
        m->nPlayer = i;
        m->sParam = "r1";
        slot.Post(static_cast<std::uint32_t>(TM_PAYUPDATE_ID), 0, std::move(m));
      }
    });
    go = true;
    std::this_thread::yield();
    slot.Release();
    released = true;
    poster.join();
    EXPECT_FALSE(slot.Post(static_cast<std::uint32_t>(TM_PAYUPDATE_ID), 0, std::make_unique<TThreadMsg>()));
  }
  // A step that took the worker before the release (a grant's end marking
  // an order again) posts after it: the worker is stopped, not freed.
  TChargeSlot slot;
  auto w = std::make_shared<TChargeThread>([]() -> std::unique_ptr<ISqlConnection> { return nullptr; }, host, payList);
  w->StartRun();
  slot.Set(std::move(w));
  std::shared_ptr<TChargeThread> held = slot.Get();
  slot.Release();
  for (std::int64_t id : {77, 78}) {
    auto m = new TThreadMsg;
    m->nPlayer = id;
    m->sParam = "r1";
    held->PostMsg(static_cast<std::uint32_t>(TM_PAYUPDATE_ID), 0, m);
  }
  held.reset();
  EXPECT_TRUE(log.Contains("recharge order 77 of r1 is not marked drawn", TLogChannel::Error));
  EXPECT_TRUE(log.Contains("recharge order 78 of r1 is not marked drawn", TLogChannel::Error));
}

}  // namespace
}  // namespace quarn
