// The trading worker's character sales, item sales and player requests on
// a real game database file (over SQLite and through the SQLite ODBC
// driver): the lock cycle with the kept account, transfers, the order
// checks and password texts, the login visit check, the offline character
// view with its cache, and the item listings with their mails and resale
// locks. The outside is recorded by the hooks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/records/SharedRecords.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "services/trading/TradingTestKit.h"
#include "services/trading/WendrixSaleOps.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn::test {
namespace {

constexpr const char* kUrl = "https://p.example/cb";
constexpr std::int64_t kNowUnix = 1'700'000'000;

struct Recorded {
  std::mutex mu;
  std::vector<std::string> dbTexts;
  std::vector<std::tuple<std::string, std::string, std::string>> mails;  // recipient, mail text, item
  std::vector<std::string> written;  // recipients told of a delivery's mail written with its row
  std::vector<std::pair<std::uint64_t, TWendrixVisitRow>> visits;
  std::vector<std::pair<std::uint64_t, std::string>> views;
  std::vector<std::tuple<std::uint64_t, std::int32_t, std::int32_t, std::string>> itemViews;
  std::vector<std::pair<std::string, std::string>> accounts;
  std::condition_variable viewed;
};

class WendrixSale : public ::testing::TestWithParam<DbBackend> {
 protected:
  WendrixSale() : db(GetParam()) {
    show = std::make_shared<TWendrixShowMoney>();
    hooks.tellDbServer = [this](const std::string& t) { Rec([&] { rec.dbTexts.push_back(t); }); };
    hooks.setOnlineAccount = [this](const std::string& u, const std::string& a) {
      Rec([&] { rec.accounts.emplace_back(u, a); });
    };
    hooks.sendMail = [this](const std::string& u, const std::string& m, const std::string& i) {
      if (mailRefused.exchange(false)) return false;
      Rec([&] { rec.mails.emplace_back(u, m, i); });
      return true;
    };
    hooks.mailWritten = [this](const std::string& u) { Rec([&] { rec.written.push_back(u); }); };
    hooks.visitRow = [this](std::uint64_t p, const TWendrixVisitRow& r) { Rec([&] { rec.visits.emplace_back(p, r); }); };
    hooks.offlineView = [this](std::uint64_t p, const std::string& t) {
      Rec([&] { rec.views.emplace_back(p, t); });
      rec.viewed.notify_all();
    };
    hooks.sellItemView = [this](std::uint64_t p, std::int32_t o, std::int32_t n, const std::string& t) {
      Rec([&] { rec.itemViews.emplace_back(p, o, n, t); });
    };
    hooks.showMoney = [this]() -> std::shared_ptr<const TWendrixShowMoney> { return show; };
    hooks.quavBoxShown = [] { return true; };
  }
  // Waits until n views were answered (false after 20 s: the test fails on the count).
  bool WaitViews(std::size_t n) {
    std::unique_lock<std::mutex> g(rec.mu);
    return rec.viewed.wait_for(g, std::chrono::seconds(20), [&] { return rec.views.size() >= n; });
  }
  template <class F>
  void Rec(F f) {
    std::lock_guard<std::mutex> g(rec.mu);
    f();
  }
  void Start(CuttableConnection::THook hook = {}) {
    db.StartWorker(std::move(hook), [this](TWendrixSellDbThread& w) { InstallWendrixSaleOps(w, hooks); });
  }
  void Char(const std::string& uid, const std::string& account, int lock = 0, const std::string& real = "") {
    ASSERT_EQ(db.direct->Exec("INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_ACCOUNT, FLD_LOCKHUM, "
                              "FLD_REALACCOUNT) VALUES (?, ?, ?, ?, ?)",
                              {SqlText(uid), SqlText("N_" + uid), SqlText(account), SqlInt(lock), SqlText(real)}),
              TSqlStatus::Ok);
  }
  void Var(const std::string& uid, const std::string& name, const std::string& value) {
    ASSERT_EQ(db.direct->Exec("INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_VAR_VALUE) VALUES (?, ?, ?)",
                              {SqlText(uid), SqlText(name), SqlText(value)}),
              TSqlStatus::Ok);
  }
  // "lock/account/real" of a character row.
  std::string Row(const std::string& uid) {
    return db.One("SELECT FLD_LOCKHUM || '/' || FLD_ACCOUNT || '/' || FLD_REALACCOUNT FROM TBL_CHARACTER WHERE "
                  "FLD_USERID = '" + uid + "'");
  }
  static TThreadWendrixMsg LockMsg(const std::string& uid, const std::string& order, bool lock,
                                   const std::string& account = "", std::int64_t quest = 0) {
    TThreadWendrixMsg m;
    m.sParam = account;
    m.sParam2 = uid;
    m.sParam3 = order;
    m.nParam = lock ? 1 : 0;
    m.nParam4 = quest;
    m.sParam6 = kUrl;
    return m;
  }
  static TThreadWendrixMsg Transfer(const std::string& uid, const std::string& seller, const std::string& buyer,
                                    const std::string& order, int type, const std::string& server = "",
                                    const std::string& pay = "") {
    TThreadWendrixMsg m;
    m.sParam = seller;
    m.sParam1 = buyer;
    m.sParam2 = uid;
    m.sParam3 = order;
    m.sParam4 = pay;
    m.sParam5 = server;
    m.nParam = type;
    m.sParam6 = kUrl;
    return m;
  }
  std::vector<std::string> Passwords(const std::string& order) {
    std::vector<std::string> out;
    for (const TradeReport& r : db.Reports())
      if (r.Get("commodity_id") == order) out.push_back(r.Get("password"));
    return out;
  }

  TradingDb db;
  std::atomic<bool> mailRefused{false};  // the next mail cannot be stored
  Recorded rec;
  TWendrixSaleHooks hooks;
  std::shared_ptr<TWendrixShowMoney> show;
};

TEST_P(WendrixSale, LockUnlockAndTransfersKeepTheSellersAccount) {
  Char("c1", "acc1");
  Char("c2", "acc2");
  Char("c3", "acc3", 1, "someone");
  Char("c4", "acc4");
  Char("c5", "acc5", 1, "");
  Start();
  // Lock then unlock: back to the kept account, told to the database server.
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("c1", "o1", true, "acc1"));
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("c1", "o1", false, "whoever"));
  // Lock, transfer of type 1 (stays locked), unlock: the seller's again.
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("c2", "o2", true, "acc2"));
  db.Post(TM_WENDRIX_CHANGEHUM, Transfer("c2", "acc2", "buyer2", "o2", 1));
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("c2", "o2", false));
  // Type 0 of a character kept for another account: nothing changes.
  db.Post(TM_WENDRIX_CHANGEHUM, Transfer("c3", "acc3", "buyer3", "o3", 0, "", "pay3"));
  // Type 0 with a server id; type 2 without one.
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("c4", "o4", true));
  db.Post(TM_WENDRIX_CHANGEHUM, Transfer("c4", "acc4", "buyer4", "o4", 0, "7", "pay4"));
  // An unlock of a row without a kept account is refused.
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("c5", "o5", false));
  // A lock of an unknown character changes no row: failed, status 7.
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("nobody", "o6", true, "", 66));
  db.StopWorker();

  EXPECT_EQ(Row("c1"), "0/acc1/");
  EXPECT_EQ(db.ReportsOf("o1"), (std::vector<std::string>{"1/1/", "3/1/", "2/1/"}));
  EXPECT_EQ(Row("c2"), "0/acc2/");
  EXPECT_EQ(Row("c3"), "1/acc3/someone");
  EXPECT_EQ(db.ReportsOf("o3"), (std::vector<std::string>{"3/-1/pay3"}));
  EXPECT_EQ(Row("c4"), "0/buyer4/");
  EXPECT_EQ(db.One("SELECT FLD_SERVERID || '/' || FLD_ISBUYCHAR FROM TBL_CHARACTER WHERE FLD_USERID = 'c4'"), "7/1");
  EXPECT_EQ(db.One("SELECT FLD_SERVERID FROM TBL_CHARACTER WHERE FLD_USERID = 'c2'"), "0");
  EXPECT_EQ(db.ReportsOf("o4"), (std::vector<std::string>{"1/1/", "3/1/pay4"}));
  EXPECT_EQ(Row("c5"), "1/acc5/");
  EXPECT_EQ(db.ReportsOf("o5"), (std::vector<std::string>{"2/-1/"}));
  EXPECT_EQ(db.Quest(66), "7 执行失败：数据更新失败");
  // The sale row of a transferred character is finished in the log.
  EXPECT_EQ(db.Rows("tlog_wendrix_sell", "o4").size(), 1u);
  EXPECT_EQ(rec.dbTexts, (std::vector<std::string>{"c1&acc1", "c2&buyer2", "c2&acc2", "c4&buyer4"}));
  EXPECT_EQ(rec.accounts.size(), 2u);
}

TEST_P(WendrixSale, OrderChecksUnlockOrCompleteOrConfirm) {
  Char("k1", "a1");
  Char("k2", "a2", 1, "a2");
  Char("k3", "a3", 1, "a3");
  Char("k4", "a4", 1, "a4");
  Var("k3", "pw", "secret");
  ASSERT_EQ(db.direct->Exec("INSERT INTO TBL_WENDRIX_SELL (FLD_USERID, FLD_ORDER, FLD_PAYORDER, FLD_STATE) VALUES "
                            "('k3', 'o3', 'settled', 4)",
                            {}),
            TSqlStatus::Ok);
  Start();
  auto check = [&](const std::string& uid, const std::string& order, int type, const std::string& pay) {
    TThreadWendrixMsg m;
    m.sParam = uid;
    m.sParam1 = order;
    m.sParam3 = pay;
    m.sParam4 = "X:pw";
    m.sParam5 = "buyer";
    m.sParam6 = "a" + uid.substr(1);
    m.sParam7 = kUrl;
    m.nParam = type;
    m.nParam1 = 0;
    db.Post(TM_WENDRIX_CHECKSELLSATE, m);
  };
  check("k1", "o1", 1, "p1");        // free already
  check("k2", "o2", 1, "p2");        // still locked: unlocked
  check("k3", "o3", 2, "settled");   // settled: confirmed with its password, no transfer
  check("k4", "o4", 2, "unsettled");  // completes the transfer
  check("k4", "o5", 2, "");          // no payment order: nothing
  db.StopWorker();
  EXPECT_EQ(db.ReportsOf("o1"), (std::vector<std::string>{"2/1/p1"}));
  EXPECT_EQ(Row("k2"), "0/a2/");
  EXPECT_EQ(db.ReportsOf("o3"), (std::vector<std::string>{"3/1/settled"}));
  EXPECT_EQ(Passwords("o3"), (std::vector<std::string>{"secret"}));
  EXPECT_EQ(Row("k3"), "1/a3/a3");
  EXPECT_EQ(Row("k4"), "0/buyer/");
  EXPECT_TRUE(db.ReportsOf("o5").empty());
}

TEST_P(WendrixSale, PasswordTextsFollowTheirRecipe) {
  std::string uvar(kWendrixUvarBytes, '\0');
  const std::int32_t slot1 = 42, slot255 = -7;
  std::memcpy(uvar.data(), &slot1, 4);
  std::memcpy(uvar.data() + 4 * 254, &slot255, 4);
  for (const auto& [uid, bytes] : {std::pair<std::string, std::string>{"p1", uvar}, {"p2", std::string(1000, '\1')}}) {
    Char(uid, "a");
    ASSERT_EQ(db.direct->Exec("UPDATE TBL_CHARACTER SET FLD_UVAR = ? WHERE FLD_USERID = ?",
                              {TSqlBytes{bytes}, SqlText(uid)}),
              TSqlStatus::Ok);
    Var(uid, "Tabc", "x1");
    Var(uid, "def", "y2");
  }
  Start();
  struct Case {
    const char* uid;
    const char* recipe;  // what the password is made of
    const char* password;  // "<none>": no password member
  };
  const Case cases[] = {
      {"p1", "U:1;T:abc;X:def", "42x1y2"}, {"p1", "U:0;U:256;U:x", "<none>"}, {"p1", "U:255;;:zz;Q:nothere", "-7"},
      {"p2", "U:1;T:abc", "0x1"},         {"p1", "T:", "<none>"},           {"nobody", "U:1", "0"},
  };
  int n = 0;
  for (const Case& c : cases) {
    TThreadWendrixMsg m;
    m.sParam = c.uid;
    m.sParam6 = kUrl;
    m.sParam7 = c.recipe;
    db.Post(TM_WENDRIX_GETUSERPASSWORD, m);
    ++n;
  }
  db.StopWorker();
  const auto reports = db.Reports();
  ASSERT_EQ(reports.size(), static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].Get("UserId"), cases[i].uid);
    EXPECT_EQ(reports[i].Get("password"), cases[i].password) << cases[i].recipe;
    EXPECT_EQ(reports[i].Get("type") + reports[i].Get("state"), "31");
  }
}

TEST_P(WendrixSale, VisitCheckReadsLockAndAccount) {
  Char("v1", "acc", 1, "acc");
  Char("v2", "acc", 2, "old");
  Char("v3", "other");
  Char("v4", "ACC");
  Start();
  const char* ids[] = {"v1", "v2", "v3", "v4", "nobody"};
  std::uint64_t player = 100;
  for (const char* id : ids) {
    auto* m = new TThreadMsg;
    m->sParam = id;
    db.worker->PostMsg(static_cast<std::uint32_t>(TM_CHECKCANVISIT), ++player, m);
  }
  db.StopWorker();
  ASSERT_EQ(rec.visits.size(), 5u);
  std::vector<std::int32_t> results;
  for (std::size_t i = 0; i < rec.visits.size(); ++i) {
    EXPECT_EQ(rec.visits[i].first, 101 + i);
    results.push_back(WendrixVisitResult(rec.visits[i].second, "acc"));
  }
  EXPECT_EQ(results, (std::vector<std::int32_t>{1, 1, 2, 0, 0}));
}

// A seeded character's whole view: looks, titles, abilities and the shown
// currencies of every kind; cached until a lock empties its entry.
TEST_P(WendrixSale, OfflineViewIsBuiltOnceAndReadAgainAfterALock) {
  Char("h1", "acc");
  std::string uvar(kWendrixUvarBytes, '\0');
  const std::int32_t b0 = 10, b5 = 55, b254 = 254;
  std::memcpy(uvar.data(), &b0, 4);
  std::memcpy(uvar.data() + 20, &b5, 4);
  std::memcpy(uvar.data() + 4 * 254, &b254, 4);
  std::string money(800, '\0');
  const std::uint64_t gold = 1234;
  std::memcpy(money.data() + 8, &gold, 8);
  THumanDBExtObj ext;
  ext.Initiailize();
  ext.BVal[5] = 66;
  ASSERT_EQ(db.direct->Exec("UPDATE TBL_CHARACTER SET FLD_UVAR = ?, FLD_MONEY = ?, FLD_SEX = 1, FLD_HAIR = 3, "
                            "FLD_HAIRCOLOR = 7, FLD_JOB = 2, FLD_LEVEL = 30, FLD_QUAVITEMBOXOPENED = 1, "
                            "FLD_appendstring = ? WHERE FLD_USERID = 'h1'",
                            {TSqlBytes{uvar}, TSqlBytes{money}, SqlText(ext.asstring(true))}),
            TSqlStatus::Ok);
  Var("h1", "PLAYERTITLES", "0=5,3=100,4=0");
  Var("h1", "PLAYERTITLESCUR", "3");
  Var("h1", "GOLDX", "9");
  Var("h1", "0", "10");
  Var("h1", "100", "11");
  Char("h2", "acc");
  Var("h2", "PlayerTitles", "3=100");
  show->keys = {"2", "007", "B5", "U5", "B", "B254", "B255", "U100", "0", "100", "GOLDX"};
  show->varKeys = {"0", "100", "GOLDX"};
  Start();
  auto ask = [&](const char* id) {
    auto* m = new TThreadMsg;
    m->sParam = id;
    db.worker->PostMsg(static_cast<std::uint32_t>(TM_QUERYUSERAllInfo), 9, m);
  };
  ask("h1");
  ask("h2");
  ask("nobody");
  db.StopWorker();
  // Changed while cached: the cached text stays until a lock empties it.
  Start();
  ask("h1");
  ASSERT_TRUE(WaitViews(4));
  ASSERT_EQ(db.direct->Exec("UPDATE TBL_CHARACTER SET FLD_HAIR = 5 WHERE FLD_USERID = 'h1'", {}), TSqlStatus::Ok);
  ask("h1");
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("h1", "o-h1", true));
  ask("h1");
  db.StopWorker();

  ASSERT_EQ(rec.views.size(), 6u);
  const auto h1 = nlohmann::ordered_json::parse(rec.views[0].second);
  std::vector<std::string> keys;
  for (auto it = h1.begin(); it != h1.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"Name", "Color", "Sex", "Hair", "HairColor", "Job", "QuavItemBoxOpened",
                                            "Items", "BagItems", "StoreItems", "active", "Titles", "UserState",
                                            "MoneyList"}));
  EXPECT_EQ(h1["Name"], "N_h1");
  EXPECT_EQ(h1["Sex"], 1);
  EXPECT_EQ(h1["Hair"], 3);
  EXPECT_EQ(h1["Job"], 2);
  EXPECT_EQ(h1["QuavItemBoxOpened"], true);
  EXPECT_EQ(h1["active"], 3);
  EXPECT_EQ(h1["Titles"].dump(), "[[3,100],[4,0]]");
  EXPECT_TRUE(h1["UserState"].is_object());
  EXPECT_EQ(h1["MoneyList"].dump(),
            R"([{"ID":"2","Count":"1234"},{"ID":"7","Count":"0"},{"ID":"B5","Count":"55"},{"ID":"U5","Count":"66"},)"
            R"({"ID":"B","Count":"10"},)"
            R"({"ID":"B254","Count":"254"},{"ID":"0","Count":"10"},{"ID":"100","Count":"11"},)"
            R"({"ID":"GOLDX","Count":"9"}])");
  // A title list under another spelling is not read.
  const auto h2 = nlohmann::ordered_json::parse(rec.views[1].second);
  EXPECT_EQ(h2["Titles"].dump(), "[]");
  EXPECT_FALSE(h2.contains("active"));
  // An unknown character: only the shown currencies (of an empty record).
  EXPECT_EQ(rec.views[2].second,
            R"({"MoneyList":[{"ID":"2","Count":"0"},{"ID":"7","Count":"0"},{"ID":"B5","Count":"0"},)"
            R"({"ID":"U5","Count":"0"},)"
            R"({"ID":"B","Count":"0"},{"ID":"B254","Count":"0"}]})");
  // The same text twice although the row changed; read again after the lock.
  EXPECT_EQ(rec.views[3].second, rec.views[0].second);
  EXPECT_EQ(rec.views[4].second, rec.views[0].second);
  EXPECT_EQ(nlohmann::ordered_json::parse(rec.views[5].second)["Hair"], 5);
}

// A longer FLD_UVAR gives its first 1,020 bytes; a shorter one what it has.
TEST_P(WendrixSale, OfflineViewReadsTheVariableColumnUpToItsSize) {
  for (const auto& [uid, size] : {std::pair<std::string, std::size_t>{"l1", 1100}, {"l2", 24}, {"l3", 20}}) {
    Char(uid, "acc");
    std::string uvar(size, '\x7F');
    const std::int32_t b5 = 77;
    if (size >= 24) std::memcpy(uvar.data() + 20, &b5, 4);
    ASSERT_EQ(db.direct->Exec("UPDATE TBL_CHARACTER SET FLD_UVAR = ? WHERE FLD_USERID = ?",
                              {TSqlBytes{uvar}, SqlText(uid)}),
              TSqlStatus::Ok);
  }
  show->keys = {"B5", "B6"};
  Start();
  for (const char* id : {"l1", "l2", "l3"}) {
    auto* m = new TThreadMsg;
    m->sParam = id;
    db.worker->PostMsg(static_cast<std::uint32_t>(TM_QUERYUSERAllInfo), 1, m);
  }
  db.StopWorker();
  ASSERT_EQ(rec.views.size(), 3u);
  std::vector<std::string> lists;
  for (const auto& v : rec.views) lists.push_back(nlohmann::ordered_json::parse(v.second)["MoneyList"].dump());
  EXPECT_EQ(lists[0], R"([{"ID":"B5","Count":"77"},{"ID":"B6","Count":"2139062143"}])");
  EXPECT_EQ(lists[1], R"([{"ID":"B5","Count":"77"},{"ID":"B6","Count":"0"}])");
  EXPECT_EQ(lists[2], R"([{"ID":"B5","Count":"0"},{"ID":"B6","Count":"0"}])");
}

TEST(WendrixSaleText, ItemJsonLosesItsBracketsOnlyInPairs) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"[{\"a\":1}]", "{\"a\":1}"}, Case{"[abc", "[abc"}, Case{"{}", "{}"}, Case{"[]", ""},
                        Case{"", ""}})
    EXPECT_EQ(GetsItemJson(c.in), c.out) << c.in;
}

TEST(WendrixSaleText, ResaleLockSetsEveryLockEntryOrAddsOne) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused, text kept
  };
  const std::int64_t lock = 5'000'000'000LL;  // beyond 32 bits
  const Case cases[] = {
      {R"([{"Name":"a","AddValues":[{"Id":15,"Value":1},{"Id":2,"Value":3},{"Id":15,"Value":9}]}])",
       R"([{"Name":"a","AddValues":[{"Id":15,"Value":5000000000},{"Id":2,"Value":3},{"Id":15,"Value":5000000000}]}])"},
      {R"([{"Name":"b"}])", R"([{"Name":"b","AddValues":[{"Id":15,"Value":5000000000}]}])"},
      {R"({"Name":"c"})", nullptr},
      {"not json", nullptr},
      {"[]", nullptr},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(WendrixSetResaleLock(s, lock), c.out != nullptr) << c.in;
    EXPECT_EQ(s, c.out ? c.out : c.in);
  }
}

// A second lock of a character locked already keeps the owner's account
// it kept at the first (the row's account may be another's by then); the
// unlock gives the owner's back.
// A completed transfer moves the character once: its duplicate, a repeat
// under a new request id, and a run again after one cut off between the
// character row and its sale row are answered as done.
TEST_P(WendrixSale, ACompletedTransferAgainIsAnsweredAsDoneAndMovesNothing) {
  Char("r1", "seller1");
  // Cut off: the character is the buyer's, its sale row still open.
  ASSERT_EQ(db.direct->Exec("INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_ACCOUNT, FLD_LOCKHUM, "
                            "FLD_REALACCOUNT, FLD_ISBUYCHAR) VALUES ('r2', 'N_r2', 'buyer2', 0, '', 1)",
                            {}),
            TSqlStatus::Ok);
  ASSERT_EQ(db.direct->Exec("INSERT INTO TBL_WENDRIX_SELL (FLD_USERID, FLD_ORDER, FLD_STATE, FLD_STATUS) VALUES "
                            "('r2', 'oR2', 1, 1)",
                            {}),
            TSqlStatus::Ok);
  Start();
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("r1", "oR1", true, "seller1"));
  TThreadWendrixMsg t = Transfer("r1", "seller1", "buyer1", "oR1", 0, "", "payR1");
  db.Post(TM_WENDRIX_CHANGEHUM, t);
  db.Post(TM_WENDRIX_CHANGEHUM, t);
  t.nParam4 = 91;
  db.Post(TM_WENDRIX_CHANGEHUM, t);
  TThreadWendrixMsg cut = Transfer("r2", "seller2", "buyer2", "oR2", 0, "", "payR2");
  cut.nParam4 = 92;
  db.Post(TM_WENDRIX_CHANGEHUM, cut);
  db.StopWorker();

  EXPECT_EQ(Row("r1"), "0/buyer1/");
  for (const std::string& r : db.ReportsOf("oR1")) EXPECT_EQ(r.find("/-1/"), std::string::npos) << r;
  EXPECT_EQ(db.Quest(91), "6 成功");
  EXPECT_EQ(db.Rows("tlog_wendrix_sell", "oR1").size(), 1u);
  EXPECT_EQ(Row("r2"), "0/buyer2/");
  EXPECT_EQ(db.Quest(92), "6 成功");
  EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", "oR2").empty());
  const std::vector<std::string> log2 = db.Rows("tlog_wendrix_sell", "oR2");
  ASSERT_EQ(log2.size(), 1u);
  EXPECT_EQ(log2[0].substr(0, 2), "4/");
  EXPECT_EQ(log2[0].substr(log2[0].size() - 13), "/buyer2/payR2");
  // The online account is set by the transfer that moved the character only.
  EXPECT_EQ(rec.accounts.size(), 1u);
}

// A transfer whose sale row cannot be written after the character moved
// stays answered as done (no failure after the success, request status
// 6); the platform's re-drive finishes the sale row.
TEST_P(WendrixSale, ATransferStandsWhenItsSaleRowCannotBeWrittenAndTheRedriveFinishesIt) {
  Char("r3", "seller3");
  Char("r4", "seller4");
  auto refuse = std::make_shared<std::atomic<int>>(0);
  Start([refuse](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
    if (sql.find("SET FLD_STATUS = 3") != std::string_view::npos && refuse->load() > 0) {
      refuse->fetch_sub(1);
      return TSqlStatus::Refused;
    }
    return std::nullopt;
  });
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("r3", "oR3", true, "seller3"));
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("r4", "oR4", true, "seller4"));
  ASSERT_TRUE(db.Sync());
  refuse->store(2);
  TThreadWendrixMsg t3 = Transfer("r3", "seller3", "buyer3", "oR3", 0, "", "payR3");
  t3.nParam4 = 95;
  db.Post(TM_WENDRIX_CHANGEHUM, t3);
  db.Post(TM_WENDRIX_CHANGEHUM, Transfer("r4", "seller4", "buyer4", "oR4", 0, "", "payR4"));
  ASSERT_TRUE(db.Sync());
  EXPECT_EQ(db.Quest(95), "6 成功");
  EXPECT_EQ(db.ReportsOf("oR4"), (std::vector<std::string>{"1/1/", "3/1/payR4"}));
  EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", "oR3").size(), 1u);
  // The re-drive: the payment order is not settled yet, the transfer runs again.
  TThreadWendrixMsg check;
  check.sParam = "r3";
  check.sParam1 = "oR3";
  check.sParam3 = "payR3";
  check.sParam5 = "buyer3";
  check.sParam6 = "seller3";
  check.sParam7 = kUrl;
  check.nParam = 2;
  db.Post(TM_WENDRIX_CHECKSELLSATE, check);
  db.StopWorker();
  EXPECT_EQ(Row("r3"), "0/buyer3/");
  EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", "oR3").empty());
  EXPECT_EQ(db.Rows("tlog_wendrix_sell", "oR3").size(), 1u);
  EXPECT_EQ(db.ReportsOf("oR3"), (std::vector<std::string>{"1/1/", "3/1/payR3"}));
}

// A transfer that fails on the database is reported as its type reports:
// type 0 as "3", type 2 as "4", type 1 (and an unknown type) not at all.
TEST_P(WendrixSale, AFailedTransferIsReportedUnderItsOwnType) {
  Start([](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
    if (sql.find("UPDATE TBL_CHARACTER SET FLD_ACCOUNT") != std::string_view::npos) return TSqlStatus::Refused;
    return std::nullopt;
  });
  for (int type : {0, 1, 2, 5})
    db.Post(TM_WENDRIX_CHANGEHUM,
            Transfer("f" + std::to_string(type), "s", "b", "oF" + std::to_string(type), type, "", "pF"));
  db.StopWorker();
  EXPECT_EQ(db.ReportsOf("oF0"), (std::vector<std::string>{"3/-1/pF"}));
  EXPECT_TRUE(db.ReportsOf("oF1").empty());
  EXPECT_EQ(db.ReportsOf("oF2"), (std::vector<std::string>{"4/-1/pF"}));
  EXPECT_TRUE(db.ReportsOf("oF5").empty());
}

// A lock or an unlock that stands already is answered as done: a duplicate
// opens no second sale row and reports no failure, and an unlock cut off
// before its sale row was finished finishes it when run again.
TEST_P(WendrixSale, ALockOrUnlockAgainIsAnsweredAsDoneWithOneSaleRow) {
  Char("l1", "acc1");
  Char("l2", "acc2");
  ASSERT_EQ(db.direct->Exec("INSERT INTO TBL_WENDRIX_SELL (FLD_USERID, FLD_ORDER, FLD_STATE, FLD_STATUS) VALUES "
                            "('l2', 'oL2', 1, 1)",
                            {}),
            TSqlStatus::Ok);
  Start();
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("l1", "oL1", true, "acc1"));
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("l1", "oL1", true, "acc1"));
  db.StopWorker();
  EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", "oL1").size(), 1u);
  Start();
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("l1", "oL1", false));
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("l1", "oL1", false, "", 93));
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("l2", "oL2", false, "", 94));
  db.StopWorker();

  EXPECT_EQ(Row("l1"), "0/acc1/");
  EXPECT_EQ(db.ReportsOf("oL1"), (std::vector<std::string>{"1/1/", "1/1/", "3/1/", "2/1/"}));
  EXPECT_EQ(db.Quest(93), "6 成功");
  EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", "oL1").empty());
  EXPECT_EQ(db.Rows("tlog_wendrix_sell", "oL1").size(), 1u);
  EXPECT_EQ(db.Quest(94), "6 成功");
  EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", "oL2").empty());
  EXPECT_EQ(db.Rows("tlog_wendrix_sell", "oL2").size(), 1u);
  EXPECT_EQ(rec.dbTexts, (std::vector<std::string>{"l1&acc1", "l1&acc1", "l2&acc2"}));
}

TEST_P(WendrixSale, ARelockKeepsTheAccountKeptAtTheFirstLock) {
  Char("c7", "holder7", 1, "owner7");
  Char("c8", "acc8");
  Start();
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("c7", "o7", true, "holder7"));
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("c8", "o8", true, "acc8"));
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("c8", "o8b", true, "acc8"));
  db.StopWorker();
  EXPECT_EQ(Row("c7"), "1/holder7/owner7");
  EXPECT_EQ(Row("c8"), "1/acc8/acc8");
  Start();
  db.Post(TM_WENDRIX_LOCKHUM, LockMsg("c7", "o7", false));
  db.StopWorker();
  EXPECT_EQ(Row("c7"), "0/owner7/");
  EXPECT_EQ(rec.dbTexts, (std::vector<std::string>{"c7&owner7"}));
}

class WendrixItems : public WendrixSale {
 protected:
  static TThreadWendrixMsg Item(int kind, const std::string& order, const std::string& user,
                                const std::string& third = "", int limit = 0, const std::string& json = "",
                                std::int64_t quest = 0) {
    TThreadWendrixMsg m;
    m.nParam = kind;
    m.nParam1 = limit;
    m.nParam4 = quest;
    m.sParam = order;
    m.sParam2 = user;
    m.sParam3 = third;
    m.sParam4 = kind == 3 ? "pay-" + order : "";
    m.sParam6 = kUrl;
    m.sParam7 = kind == 1 ? json : R"({"form":"P","title":"T","desc":"D"})";
    return m;
  }
  std::string ItemRow(const std::string& order) {
    return db.One("SELECT FLD_STATE || '/' || FLD_USERID || '/' || FLD_BUYUSERID FROM TBL_WENDRIX_SELLITEM WHERE "
                  "FLD_ORDER = '" + order + "'");
  }
  // The mails a delivery wrote with its row: (user id, "sender/title/memo", items), in order.
  std::vector<std::tuple<std::string, std::string, std::string>> MailRows() {
    std::vector<std::tuple<std::string, std::string, std::string>> out;
    db.direct->Exec("SELECT UserID, SendName, Lable, Memo, Item, Type FROM Tbl_Mail ORDER BY Id", {},
                    [&](const TSqlRow& r) {
                      EXPECT_EQ(r.Int(5), 9999);
                      out.emplace_back(r.Text(0), r.Text(1) + "/" + r.Text(2) + "/" + r.Text(3), r.Text(4));
                      return true;
                    });
    return out;
  }
  std::int64_t LockOf(const std::string& json) {
    const auto j = nlohmann::json::parse(json);
    for (const auto& e : j[0]["AddValues"])
      if (e["Id"] == 15) return e["Value"].get<std::int64_t>();
    return -1;
  }
};

TEST_P(WendrixItems, ListingsPurchasesWithdrawalsAndReturns) {
  FakeClock clock(1'000'000, kNowUnix * 1000);
  CaptureLog log;
  const std::string twoLocks = R"([{"Name":"a","AddValues":[{"Id":15,"Value":1},{"Id":15,"Value":2}]}])";
  const std::string plain = R"([{"Name":"b"}])";
  Start();
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "100", "s1", "mk1", 0, twoLocks, 31));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "100", "s1", "mk1", 0, twoLocks, 32));  // listed twice
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "101", "s1", "mk2", 0, plain));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "102", "s1", "mk3", 0, plain));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "103", "s1", "mk4", 0, "not json"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "104", "s2", "mk5", 0, plain));
  // Purchases: two lock entries, none, a limit of 0; one of an unparsable item.
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "100", "s1", "b1", 24));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "101", "s1", "b2", 0));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "103", "s1", "b3", 1));
  // Withdrawals: by another user (refused), by the seller.
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "102", "thief"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "102", "s1"));
  // Unknown orders.
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "999", "s1"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "999", "s1", "b9"));
  // A return after delivery is refused; one of an item on sale goes.
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(4, "100", "r1", "", 2));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(4, "104", "r2", "", 2));
  // The map thread could not take the item.
  TThreadWendrixMsg fail;
  fail.sParam = "105";
  fail.sParam2 = "s3";
  fail.sParam6 = kUrl;
  db.Post(TM_WENDRIX_CHECKWENDRIXITEMS, fail);
  db.StopWorker();

  EXPECT_TRUE(db.ReportsOf("100").empty() == false);
  EXPECT_EQ(db.Quest(31), "6 成功");
  EXPECT_EQ(db.Quest(32), "7 执行失败：已存在存在该商品信息");
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TBL_WENDRIX_SELLITEM WHERE FLD_ORDER = '100'"), "1");
  EXPECT_EQ(ItemRow("100"), "4/s1/b1");
  EXPECT_EQ(ItemRow("101"), "4/s1/b2");
  EXPECT_EQ(ItemRow("102"), "3/s1/");
  EXPECT_EQ(ItemRow("103"), "1/s1/");  // kept: its text is no item
  EXPECT_EQ(ItemRow("104"), "4/s2/r2");
  EXPECT_EQ(db.ReportsOf("101"), (std::vector<std::string>{"1/1/", "3/1/pay-101"}));
  EXPECT_EQ(db.ReportsOf("103"), (std::vector<std::string>{"1/1/", "3/-1/pay-103"}));
  EXPECT_EQ(db.ReportsOf("102"), (std::vector<std::string>{"1/1/", "2/-1/", "2/1/"}));
  EXPECT_EQ(db.ReportsOf("999"), (std::vector<std::string>{"2/-1/", "3/-1/pay-999"}));
  EXPECT_EQ(db.ReportsOf("100").back(), "3/-1/");
  EXPECT_EQ(db.ReportsOf("105"), (std::vector<std::string>{"1/-1/"}));
  EXPECT_TRUE(log.Contains("BuySellItem Erro 103-s1-b3"));
  EXPECT_TRUE(log.Contains("order 100 was delivered already"));

  // The second listing's item (taken from the bag again) goes back by mail.
  ASSERT_EQ(rec.mails.size(), 1u);
  EXPECT_EQ(rec.mails[0], std::make_tuple(std::string("s1"), std::string(), twoLocks));
  // Each delivery's mail is written with its row.
  const auto rows = MailRows();
  ASSERT_EQ(rows.size(), 4u);
  const auto& [to1, text1, item1] = rows[0];
  EXPECT_EQ(to1, "b1");
  EXPECT_EQ(text1, "P/T/D");
  EXPECT_EQ(item1, R"([{"Name":"a","AddValues":[{"Id":15,"Value":1700086400},{"Id":15,"Value":1700086400}]}])");
  EXPECT_EQ(std::get<0>(rows[1]), "b2");
  EXPECT_EQ(LockOf(std::get<2>(rows[1])), kNowUnix);  // free to list again at once
  EXPECT_EQ(std::get<0>(rows[2]), "s1");
  EXPECT_EQ(std::get<2>(rows[2]), plain);
  EXPECT_EQ(std::get<0>(rows[3]), "r2");
  EXPECT_EQ(LockOf(std::get<2>(rows[3])), kNowUnix + 7200);
  EXPECT_EQ(rec.written, (std::vector<std::string>{"b1", "b2", "s1", "r2"}));

  // After a restart the items still on sale are back; a player's view of one.
  Start();
  for (const char* order : {"103", "104", "77"}) {
    auto* m = new TThreadMsg;
    m->sParam = order;
    m->nParam = 5;
    db.worker->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_QUERYWENDRIXITEMS), 3, m);
  }
  db.StopWorker();
  ASSERT_EQ(rec.itemViews.size(), 3u);
  EXPECT_EQ(rec.itemViews[0], std::make_tuple(std::uint64_t{3}, 103, 5, std::string("not json")));
  EXPECT_EQ(std::get<3>(rec.itemViews[1]), "");
  EXPECT_EQ(std::get<3>(rec.itemViews[2]), "");
}

TEST_P(WendrixItems, AFailedListingGivesTheItemBack) {
  CaptureLog log;
  Start([](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
    if (sql.find("INSERT INTO TBL_WENDRIX_SELLITEM") != std::string_view::npos) return TSqlStatus::Refused;
    return std::nullopt;
  });
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "200", "s1", "mk", 0, R"([{"Name":"x"}])"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "200", "s1"));
  db.StopWorker();
  EXPECT_EQ(db.ReportsOf("200"), (std::vector<std::string>{"1/-1/", "2/-1/"}));
  ASSERT_EQ(rec.mails.size(), 1u);
  EXPECT_EQ(std::get<0>(rec.mails[0]), "s1");
  EXPECT_EQ(std::get<2>(rec.mails[0]), R"([{"Name":"x"}])");
  EXPECT_TRUE(log.Contains("LockSellItem Erro s1-200-mk"));
}

// An item sale is settled once: the row and the mail are one write, so a
// purchase whose mail cannot be written leaves the item on sale (refused,
// status 7) and no mail; a crash cannot come between them. The same
// purchase again is answered as done without a second mail; another buyer,
// a withdrawal after the sale and a purchase naming another seller are
// refused.
TEST_P(WendrixItems, AnItemSaleIsSettledOnceAndAPurchaseNotMailedStaysOnSale) {
  Start();
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "400", "s1", "mk", 0, R"([{"Name":"z"}])"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "400", "other", "b1", 0, "", 80));  // not the seller's item
  db.StopWorker();
  Start([](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
    if (sql.find("INSERT INTO Tbl_Mail") != std::string_view::npos) return TSqlStatus::Refused;
    return std::nullopt;
  });
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "400", "s1", "b1", 0, "", 81));
  db.StopWorker();
  EXPECT_EQ(ItemRow("400"), "1/s1/");
  EXPECT_EQ(db.Quest(81), "7 执行失败：数据更新失败");
  EXPECT_TRUE(MailRows().empty());
  EXPECT_TRUE(rec.written.empty());
  Start();
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "400", "s1", "b1", 0, "", 82));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "400", "s1", "b1", 0, "", 83));  // the same purchase again
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "400", "s1", "b2", 0, "", 84));  // a second buyer
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "400", "s1", "", 0, "", 85));    // withdrawn after the sale
  db.StopWorker();
  EXPECT_EQ(ItemRow("400"), "4/s1/b1");
  EXPECT_EQ(db.Quest(80), "7 执行失败：数据更新失败");
  EXPECT_EQ(db.Quest(82), "6 成功");
  EXPECT_EQ(db.Quest(83), "6 成功");
  EXPECT_EQ(db.Quest(84), "7 执行失败：不存在该商品信息");
  EXPECT_EQ(db.Quest(85), "7 执行失败：不存在该商品信息");
  ASSERT_EQ(MailRows().size(), 1u);
  EXPECT_EQ(std::get<0>(MailRows()[0]), "b1");
  EXPECT_EQ(rec.written, std::vector<std::string>{"b1"});
}

// A withdrawal whose row and mail are committed when the process dies,
// before anything else: its request id reads done after the restart (the
// status went with the commit), and the platform's retry of the withdrawal
// (under the same id, under none) is answered as done, again on a repeat,
// without a second mail. A purchase the same.
TEST_P(WendrixItems, ADeliveryRetriedAfterACrashAfterItsCommitIsAnsweredAsDone) {
  Start();
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "600", "s1", "mk", 0, R"([{"Name":"q"}])", 90));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "601", "s1", "mk2", 0, R"([{"Name":"r"}])", 92));
  db.StopWorker();
  // The crash: nothing after the delivery's commit reaches the file.
  db.afterCommit = [this] {
    if (!MailRows().empty()) db.cut = true;
  };
  Start();
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "600", "s1", "", 0, "", 91));
  db.StopWorker();
  db.cut = false;
  db.afterCommit = [this] {
    if (MailRows().size() > 1) db.cut = true;
  };
  Start();
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "601", "s1", "b1", 0, "", 93));
  db.StopWorker();
  db.cut = false;
  db.afterCommit = nullptr;
  ASSERT_EQ(ItemRow("600"), "3/s1/");
  ASSERT_EQ(ItemRow("601"), "4/s1/b1");
  {
    std::lock_guard<std::mutex> g(db.mu);
    db.reports.clear();  // what was reported before the crash did not leave
  }
  Start();
  for (int again = 0; again < 2; ++again) {
    db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "600", "s1", "", 0, "", 91));  // the same id
    db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "600", "s1"));                 // without one
    db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "601", "s1", "b1", 0, "", 93));
    db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "601", "s1", "b1"));
  }
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "600", "s2"));  // another seller's: refused
  db.StopWorker();
  EXPECT_EQ(db.Quest(91), "6 成功");
  EXPECT_EQ(db.Quest(93), "6 成功");
  EXPECT_EQ(db.ReportsOf("600"), (std::vector<std::string>{"2/1/", "2/1/", "2/-1/"}));
  EXPECT_EQ(db.ReportsOf("601"), (std::vector<std::string>{"3/1/pay-601", "3/1/pay-601"}));
  const auto rows = MailRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::get<0>(rows[0]), "s1");
  EXPECT_EQ(std::get<0>(rows[1]), "b1");
}

// An item withdrawn, listed again under the same order (its key is the
// seller and the item's make index) and bought: a withdrawal of the order
// asked now finds the older withdrawn row beside the sale and is refused,
// not answered as done; nothing more is mailed.
TEST_P(WendrixItems, AWithdrawalOfAnOrderSoldAfterBeingListedAgainIsRefused) {
  Start();
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "700", "s1", "mk", 0, R"([{"Name":"q"}])"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "700", "s1"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "700", "s1", "mk", 0, R"([{"Name":"q"}])"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "700", "s1", "b1"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "700", "s1"));
  db.StopWorker();
  EXPECT_EQ(db.ReportsOf("700"), (std::vector<std::string>{"1/1/", "2/1/", "1/1/", "3/1/pay-700", "2/-1/"}));
  const auto rows = MailRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::get<0>(rows[0]), "s1");
  EXPECT_EQ(std::get<0>(rows[1]), "b1");
}

// On the trading tables as the operator keeps them (the documented columns
// alone: no row number), the gold sales and the item sales run their whole
// course, also across a restart: locks, withdrawals and purchases of gold,
// a finished withdrawal asked again, listed items withdrawn and bought
// after the restart.
TEST_P(WendrixItems, OnTheOperatorsTradingTablesSalesRunTheirCourseAcrossARestart) {
  for (const char* table : {"TBL_WENDRIX_SELL", "tlog_wendrix_sell", "TBL_WENDRIX_SELLITEM"}) {
    ASSERT_EQ(db.direct->Exec(std::string("DROP TABLE ") + table, {}), TSqlStatus::Ok);
    ASSERT_EQ(db.direct->Exec(OperatorTableStatement(table), {}), TSqlStatus::Ok) << table;
  }
  Start();
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s1", "g1", 2, 10, 1));
  db.Post(TM_WENDRIX_UNLOCKMONEY, TradingDb::Unlock("s1", "g1", 1));
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s1", "g2", 2, 10, 1));
  db.Post(TM_WENDRIX_GiveMONEY, TradingDb::Give("s1", "b1", "g2", 2, 10, 1));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "i1", "s1", "mk1", 0, R"([{"Name":"a"}])"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "i2", "s1", "mk2", 0, R"([{"Name":"b"}])"));
  db.StopWorker();
  Start();
  db.Post(TM_WENDRIX_UNLOCKMONEY, TradingDb::Unlock("s1", "g1", 1));  // finished: answered as done
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(2, "i1", "s1"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "i2", "s1", "b2"));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(3, "i2", "s1", "b2"));  // the same purchase again
  db.StopWorker();
  EXPECT_EQ(db.ReportsOf("g1"), (std::vector<std::string>{"1/1/", "3/1/", "2/1/"}));
  EXPECT_EQ(db.ReportsOf("g2"), (std::vector<std::string>{"1/1/", "3/1/pay-g2"}));
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM tlog_wendrix_sell"), "2");
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TBL_WENDRIX_SELL"), "0");
  EXPECT_EQ(db.ReportsOf("i1"), (std::vector<std::string>{"1/1/", "2/1/"}));
  EXPECT_EQ(db.ReportsOf("i2"), (std::vector<std::string>{"1/1/", "3/1/pay-i2", "3/1/pay-i2"}));
  const auto rows = MailRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::get<0>(rows[0]), "s1");
  EXPECT_EQ(std::get<0>(rows[1]), "b2");
}

// A listing whose item the map thread could not take, with a request id:
// the failure is recorded under the id (its row did not exist before), so
// the platform reads it, and the id stays a repeat, also after a restart.
TEST_P(WendrixItems, AListingNotTakenIsRecordedUnderItsRequestId) {
  Start();
  TThreadWendrixMsg fail;
  fail.sParam = "300";
  fail.sParam2 = "s4";
  fail.sParam6 = kUrl;
  fail.nParam4 = 71;
  db.Post(TM_WENDRIX_CHECKWENDRIXITEMS, fail);
  db.Post(TM_WENDRIX_CHECKWENDRIXITEMS, fail);  // the map thread's repeat
  db.StopWorker();
  EXPECT_EQ(db.Quest(71), "7 执行失败：数据更新失败");
  EXPECT_EQ(db.One("SELECT COUNT(*) FROM TBL_QUESTINFO WHERE questid = 71"), "1");
  EXPECT_TRUE(db.ReportsOf("300").empty());  // an id answers through its row
  // The repeat finds the item in the bag this time: the id is not run
  // again, and the item taken goes back to its seller.
  Start();
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "300", "s4", "mk", 0, R"([{"Name":"y"}])", 71));
  // A listing done, then its repeat that found no item: the outcome stands.
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, "301", "s4", "mk2", 0, R"([{"Name":"w"}])", 72));
  fail.sParam = "301";
  fail.nParam4 = 72;
  db.Post(TM_WENDRIX_CHECKWENDRIXITEMS, fail);
  db.StopWorker();
  EXPECT_EQ(ItemRow("300"), "<none>");
  EXPECT_EQ(db.Quest(71), "7 执行失败：数据更新失败");
  EXPECT_EQ(ItemRow("301"), "1/s4/");
  EXPECT_EQ(db.Quest(72), "6 成功");
  ASSERT_EQ(rec.mails.size(), 1u);
  EXPECT_EQ(rec.mails[0], std::make_tuple(std::string("s4"), std::string(), std::string(R"([{"Name":"y"}])")));
}

// An item taken from the seller's bag that a request-id write stops from
// being listed goes back to its seller: once, and only when not listed.
TEST_P(WendrixItems, AnItemNotListedForItsRequestIdGoesBack) {
  struct Case {
    const char* name;
    const char* refused;  // the statement that fails
    bool listed;
  } cases[] = {
      {"the id cannot be recorded", "INSERT INTO TBL_QUESTINFO", false},
      {"the running status cannot be written", "UPDATE TBL_QUESTINFO", false},
      {"only the done status cannot be written", "questStatus = 6", true},
  };
  std::int64_t quest = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec.mails.clear();
    const std::string order = std::to_string(++quest);
    const std::string refused = c.refused;
    Start([refused](std::string_view sql, std::span<const TSqlValue> params) -> std::optional<TSqlStatus> {
      std::string text(sql);
      if (refused == "questStatus = 6") {
        if (text.find("UPDATE TBL_QUESTINFO") != std::string::npos && !params.empty() &&
            params[0] == SqlInt(kQuestDone))
          return TSqlStatus::Refused;
        return std::nullopt;
      }
      if (text.find(refused) != std::string::npos) return TSqlStatus::Refused;
      return std::nullopt;
    });
    db.Post(TM_WENDRIX_SELLWENDRIXITEMS, Item(1, order, "s5", "mk", 0, R"([{"Name":"v"}])", quest));
    db.StopWorker();
    EXPECT_EQ(ItemRow(order), c.listed ? "1/s5/" : "<none>");
    if (c.listed) {
      EXPECT_TRUE(rec.mails.empty());
    } else {
      ASSERT_EQ(rec.mails.size(), 1u);
      EXPECT_EQ(rec.mails[0], std::make_tuple(std::string("s5"), std::string(), std::string(R"([{"Name":"v"}])")));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, WendrixSale, ::testing::Values(DbBackend::Sqlite, DbBackend::Odbc));
INSTANTIATE_TEST_SUITE_P(Backends, WendrixItems, ::testing::Values(DbBackend::Sqlite, DbBackend::Odbc));

}  // namespace
}  // namespace quarn::test
