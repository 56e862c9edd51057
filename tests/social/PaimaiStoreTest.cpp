// Auction rows on a real game database file (SQLite, and the same
// statements over the SQLite ODBC driver): the start-up load with its
// repairs, old rows without a key, duplicates, the write-backs of the list
// and the players' search with its pages and filters.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <atomic>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "database/DbTestSupport.h"
#include "database/worker/DbThread.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "social/market/PaimaiStore.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Writes auction rows through the store and reads them back by the start-up load or the players'
// search, with raw SQL to check or damage the table in between. The fixture plays the server
// around the store: its hooks look listings up in `listed` and collect the replies in `answers`.
// `mu` guards both, because the installed hooks also serve the requests posted to the worker. A
// search needs a row in the table and in `listed`, so a test can leave a row out of the list and
// expect no hit for it.
constexpr std::int32_t kPaiServer = 7;
// SetUp defines the first two indexes only; kPaiGone stays undefined, for the listing whose
// definition no longer exists.
constexpr int kPaiSword = 3001, kPaiRing = 3002, kPaiGone = 3999;

// One call of the send hook. The hook fills it by position, so the fields must keep the order of
// the hook's arguments.
struct PaiAnswer {
  std::string user;
  std::int32_t ident;
  // In a search reply recog carries the page asked for and param the "src" value of the request.
  std::int64_t recog, param;
  std::string body;
};

class PaimaiStoreDb : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  // The definitions are published and made global before the worker starts, so they are in place
  // when the first listing is added: its row takes StdMode, quality and job from them.
  void SetUp() override {
    auto t = std::make_unique<TItemTables>();
    // Each tuple is index, StdMode, job. Job 3 makes the ring a row for every job, while the
    // sword's job 0 matches only a search for job 0 or for all jobs.
    for (auto [idx, mode, job] : {std::tuple{kPaiSword, 5, 0}, std::tuple{kPaiRing, 22, 3}}) {
      auto d = std::make_unique<TItem>();
      d->nIdx = idx;
      d->Name = "d" + std::to_string(idx);
      d->StdMode = static_cast<std::uint16_t>(mode);
      d->btJob = static_cast<std::uint8_t>(job);
      d->nQuality = 2;
      t->m_ItemList.add(std::move(d));
    }
    items.Publish(std::move(t));
    SetItemManager(&items);
    db = test::StartTestDb(GetParam(), (dir.path() / kGameDbFileName).string(),
                           [&](TDbThread& w) { InstallPaimaiStore(w, Hooks()); });
  }
  // The worker stops first, so nothing can still be using the definitions or the fixture's hooks
  // when the global pointer is cleared.
  void TearDown() override {
    db->Stop();
    SetItemManager(nullptr);
  }

  // Builds the same hooks for the worker and for direct calls. The lambdas hold `this`, so they
  // must not run after the fixture is gone.
  TPaimaiStoreHooks Hooks() {
    TPaimaiStoreHooks h;
    h.serverId = [] { return kPaiServer; };
    h.showTime = [] { return 60; };
    // Added to the time of the last bid: a bid at 1500 gives a "canbidtime" of 1530.
    h.protectTime = [] { return 30; };
    // No value means the listing is not in memory, and the search then passes over its row without
    // counting it as a hit.
    h.find = [this](const std::string& key) -> std::optional<TPaimaiView> {
      std::lock_guard<std::mutex> g(mu);
      auto it = listed.find(key);
      if (it == listed.end()) return std::nullopt;
      return PaimaiViewOf(*it->second);
    };
    h.send = [this](const std::string& u, std::int32_t ident, std::int64_t recog, std::int64_t param,
                    const std::string& body) {
      std::lock_guard<std::mutex> g(mu);
      answers.push_back({u, ident, recog, param, body});
    };
    return h;
  }

  // One number drives the row: n = 11 gives the key "7_11" and the price 111. With the default
  // addTime of 1000 the end time is 8200.
  static std::unique_ptr<TPaimai> Listing(std::int64_t n, int idx = kPaiSword, const std::string& seller = "seller",
                                          std::int32_t addTime = 1000) {
    auto p = std::make_unique<TPaimai>();
    p->UserID = seller;
    p->btType = 2;
    p->nCurrPrice = 100 + static_cast<std::int32_t>(n);
    p->nLastPrice = 5000;
    p->nAddTime = addTime;
    p->nExtendTime = addTime + 7200;
    p->nReadTime = 60;
    p->SellItemObj = std::make_unique<TUserItem>();
    p->SellItemObj->SetwIndex(idx);
    p->SellItemObj->ResetMakeIndex(n, kPaiServer);
    p->SellItemObj->SetnOverLap(3);
    return p;
  }
  // Puts a listing into the table and into the list the search looks in.
  void List(std::unique_ptr<TPaimai> p, bool inMemory = true) {
    // A listing refused as a duplicate or for a missing definition also returns Ok, so tests that
    // expect a refusal must look at the table or the log. A failed assert leaves only this helper,
    // not the calling test.
    ASSERT_EQ(PaimaiStoreAdd(*db, *p), TSqlStatus::Ok);
    if (!inMemory) return;
    std::lock_guard<std::mutex> g(mu);
    // Taken before the move, since p no longer holds the item afterwards.
    const std::string key = p->SellItemObj->MakeIndexEx();
    listed[key] = std::move(p);
  }
  // Collects the loaded listings the way the list would, refusing a key it already has. `taken`
  // receives the store's own count, which leaves refused rows out.
  std::vector<std::unique_ptr<TPaimai>> Load(std::int64_t* taken = nullptr) {
    std::vector<std::unique_ptr<TPaimai>> out;
    std::set<std::string> keys;
    const std::int64_t n = PaimaiStoreLoad(*db, Hooks(), [&](std::unique_ptr<TPaimai> p) {
      // Returning false tells the store the key is a duplicate; the listing is dropped here and
      // the store writes the log line.
      if (!keys.insert(p->SellItemObj->MakeIndexEx()).second) return false;
      out.push_back(std::move(p));
      return true;
    });
    if (taken) *taken = n;
    return out;
  }
  // Three results can be told apart: the string "no answer" unless exactly one reply came, null
  // for a reply without a body, and otherwise the parsed body.
  nlohmann::json Search(const std::string& body, const std::string& user = "buyer", const std::string& guild = "") {
    const TPaimaiQuery q{user, guild, body};
    {
      // The lock ends with this block. The send hook takes the same non-recursive mutex, so
      // holding it across the query would deadlock.
      std::lock_guard<std::mutex> g(mu);
      answers.clear();
    }
    EXPECT_EQ(PaimaiStoreQuery(*db, Hooks(), q), TSqlStatus::Ok);
    std::lock_guard<std::mutex> g(mu);
    if (answers.size() != 1) return "no answer";
    // Kept so that a test can check ident, recog, param and the raw text after the parsed body is
    // returned.
    last = answers[0];
    if (last.body.empty()) return nullptr;
    return nlohmann::json::parse(last.body);
  }
  std::string One(const std::string& sql) { return test::DbOneText(*db, sql); }
  // Polls for at least 20 seconds (4000 waits of 5 ms) and then tries once more. The condition
  // runs with no lock held, so it must take `mu` itself if it reads the answers.
  bool WaitFor(const std::function<bool()>& ok) {
    for (int i = 0; i < 4000; ++i) {
      if (ok()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ok();
  }

  test::TempDir dir;
  // The second figure is 1,700,000,000 seconds in milliseconds; the listing that ends at
  // 1'700'000'100 is therefore 100 seconds ahead of it.
  test::FakeClock clock{1'000'000, 1'700'000'000'000LL};
  TItemMagange items;
  // Declared before `mu`, `listed` and `answers`, so it is destroyed after them. TearDown must
  // have stopped the worker by then, as its hooks use all three.
  std::unique_ptr<TDbThread> db;
  std::mutex mu;
  std::map<std::string, std::unique_ptr<TPaimai>> listed;
  std::vector<PaiAnswer> answers;
  PaiAnswer last;
};

TEST_P(PaimaiStoreDb, AListingComesBackWholeWithItsItemAndExtendedData) {
  auto p = Listing(11);
  p->btPage = 1;
  p->sGuildID = "{G1}";
  p->MeGuildRate = 80;
  p->sCurrUser = "bidder";
  // The text and the list of bidders are separate fields, so both are filled here and both are
  // compared after the load.
  p->sJoin = "b1,bidder";
  p->joinList = {"b1", "bidder"};
  p->enjoyList = {"e1", "e2"};
  p->nLastTime = 1500;
  p->nExtendTimeCnt = 2;
  p->SellItemObj->extdt.SetSocket(0, 4242);
  p->SellItemObj->extdt.SetUpgradeCount(9);
  List(std::move(p), false);
  // Read straight from the table: 5, 2 and 0 come from the sword's definition, not from the
  // listing, and 256 is the stored length of the extended data.
  EXPECT_EQ(One("SELECT FLD_STDMODE || ',' || FLD_QUALITY || ',' || FLD_JOB || ',' || LENGTH(FLD_EXTENDINFO) FROM "
                "TBL_ITEM_PAIMAI"),
            "5,2,0,256");
  auto loaded = Load();
  ASSERT_EQ(loaded.size(), 1u);
  const TPaimai& l = *loaded[0];
  EXPECT_EQ(l.UserID, "seller");
  EXPECT_EQ(l.btPage, 1);
  EXPECT_EQ(l.sGuildID, "{G1}");
  EXPECT_EQ(l.MeGuildRate, 80);
  EXPECT_EQ(l.sCurrUser, "bidder");
  EXPECT_EQ(l.sJoin, "b1,bidder");
  EXPECT_EQ(l.joinList, (std::vector<std::string>{"b1", "bidder"}));
  EXPECT_EQ(l.enjoyList, (std::vector<std::string>{"e1", "e2"}));
  EXPECT_EQ(l.nCurrPrice, 111);
  EXPECT_EQ(l.nLastPrice, 5000);
  EXPECT_EQ(l.btType, 2);
  EXPECT_EQ(l.nLastTime, 1500);
  EXPECT_EQ(l.nExtendTimeCnt, 2);
  EXPECT_EQ(l.nExtendTime, 8200);
  EXPECT_EQ(l.nReadTime, 60);
  ASSERT_TRUE(l.SellItemObj);
  EXPECT_EQ(l.SellItemObj->MakeIndexEx(), "7_11");
  EXPECT_EQ(l.SellItemObj->GetnOverLap(), 3);
  EXPECT_EQ(l.SellItemObj->extdt.Socket(0), 4242);
  EXPECT_EQ(l.SellItemObj->extdt.UpgradeCount(), 9);
}

TEST_P(PaimaiStoreDb, AMissingEndTimeIsRepairedAndWrittenBackOnce) {
  test::CaptureLog log;
  List(Listing(21, kPaiSword, "s", 5000), false);
  // Puts the row in the state the load has to repair: an end time of 0.
  db->Exec("UPDATE TBL_ITEM_PAIMAI SET FLD_ExtendTime = 0", {});
  auto first = Load();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->nExtendTime, 5000 + kPaimaiRepairRunSecs);
  // 5000 + 14400 = 19400. The load only posts the repair, so the table changes some time after
  // Load has returned.
  ASSERT_TRUE(WaitFor([&] { return One("SELECT FLD_ExtendTime FROM TBL_ITEM_PAIMAI") == "19400"; }));
  // Repaired rows load as they are from then on: nothing more is posted.
  db->Exec("UPDATE TBL_ITEM_PAIMAI SET FLD_PRICE = 1", {});
  auto second = Load();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]->nExtendTime, 19400);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(One("SELECT FLD_PRICE FROM TBL_ITEM_PAIMAI"), "1");
}

TEST_P(PaimaiStoreDb, ARowWithoutKeyIsKeyedByMakeIndexAndChangedAndDeletedByIt) {
  List(Listing(77), false);
  // Runs while the table holds one row, so the listing added next keeps its own key.
  db->Exec("UPDATE TBL_ITEM_PAIMAI SET FLD_SMAKEINDEX = ''", {});
  // Another server's listing with the same make index keeps its row.
  auto other = Listing(77);
  // Same make index, different server: the key is "9_77". Changing or deleting by make index alone
  // would hit this row too.
  other->SellItemObj->ResetMakeIndex(77, 9);
  List(std::move(other), false);
  auto loaded = Load();
  ASSERT_EQ(loaded.size(), 2u);
  // Picks the row by its key, because the order in which the load hands rows over is not part of
  // this test.
  const TPaimai* old = loaded[0]->SellItemObj->MakeIndexEx() == "7_77" ? loaded[0].get() : loaded[1].get();
  ASSERT_EQ(old->SellItemObj->MakeIndexEx(), "7_77");
  auto changed = PaimaiCopy(*old);
  changed->nCurrPrice = 999;
  EXPECT_EQ(PaimaiStoreUpdate(*db, *changed), TSqlStatus::Ok);
  EXPECT_EQ(One("SELECT FLD_PRICE FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = ''"), "999");
  // 100 + 77: the other server's row still has its first price.
  EXPECT_EQ(One("SELECT FLD_PRICE FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = '9_77'"), "177");
  EXPECT_EQ(PaimaiStoreDel(*db, *old), TSqlStatus::Ok);
  // The joined keys show in one check that a single row is left and which one it is.
  EXPECT_EQ(One("SELECT GROUP_CONCAT(FLD_SMAKEINDEX) FROM TBL_ITEM_PAIMAI"), "9_77");
}

TEST_P(PaimaiStoreDb, DuplicateKeysAreLoggedOnLoadAndOnInsert) {
  test::CaptureLog log;
  List(Listing(31), false);
  List(Listing(31), false);  // refused: the key has a row
  EXPECT_TRUE(log.Contains("拍卖行道具sMakeIndex冲突2 TDbThread.AddPaimaiItem; sMakeIndex: 7_31"));
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI"), "1");
  // A copy of the row (as an older table without a unique key could hold).
  db->Exec("INSERT INTO TBL_ITEM_PAIMAI SELECT * FROM TBL_ITEM_PAIMAI", {});
  std::int64_t taken = 0;
  auto loaded = Load(&taken);
  EXPECT_EQ(loaded.size(), 1u);
  // The table holds two rows with this key, but only the one the callback accepted is counted.
  EXPECT_EQ(taken, 1);
  EXPECT_TRUE(log.Contains("拍卖行道具sMakeIndex冲突1 TDbThread.LoadPaimaiItem; sMakeIndex: 7_31"));
  // A definition that no longer exists is not written.
  List(Listing(32, kPaiGone), false);
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = '7_32'"), "0");
}

TEST_P(PaimaiStoreDb, PageTwoHoldsHitsFortyToFiftyNineOfTheListedRows) {
  // 90 rows; every third one is not in the list and takes no place.
  std::vector<std::string> expected;
  int hit = 0;
  for (int n = 1; n <= 90; ++n) {
    const bool inList = n % 3 != 0;
    // `hit` counts the listed rows before this one, so it is tested before it is raised. Two of
    // every three rows are listed: hit 40 is n = 61 and hit 59 is n = 89.
    if (inList && hit >= 40 && hit < 60) expected.push_back("7_" + std::to_string(n));
    if (inList) ++hit;
    List(Listing(n, kPaiSword, "s", 1000 + n), inList);
  }
  const nlohmann::json hits = Search(R"({"src":0,"page":2,"f2":3})");
  ASSERT_TRUE(hits.is_array()) << hits.dump();
  EXPECT_EQ(last.ident, SM_QUERYPAIMAI);
  EXPECT_EQ(last.recog, 2);
  ASSERT_EQ(hits.size(), 20u);
  // The time was set to 1000 + n, so taking 1000 off gives n again; substr(2) cuts "7_" from the
  // expected key.
  for (std::size_t i = 0; i < hits.size(); ++i)
    EXPECT_EQ(hits[i]["time"].get<int>() - 1000, std::stoi(expected[i].substr(2))) << i;
  const std::vector<std::string> order = {"useritem", "index",       "userid",     "guildid", "type",
                                          "price",    "lastprice",   "time",       "lasttime", "flag",
                                          "meguildrate", "curruserid", "endtime",  "joinuser", "showtime"};
  // The client sees the keys in this order. The plain json type sorts its keys, so the raw text is
  // parsed again with the type that keeps them as written.
  const nlohmann::ordered_json firstHit = nlohmann::ordered_json::parse(last.body)[0];
  std::vector<std::string> names;
  for (auto it = firstHit.begin(); it != firstHit.end(); ++it) names.push_back(it.key());
  EXPECT_EQ(names, order);
  // Past the last hit: an empty page.
  EXPECT_TRUE(Search(R"({"page":3,"f2":3})").empty());
}

TEST_P(PaimaiStoreDb, ManyUnlistedRowsBeforeThePageAreReadPast) {
  // 300 rows, only the last 25 in the list: the first page still fills.
  for (int n = 1; n <= 300; ++n) List(Listing(n, kPaiSword, "s", 1000 + n), n > 275);
  const nlohmann::json page0 = Search(R"({"page":0,"f2":3})");
  ASSERT_EQ(page0.size(), 20u);
  EXPECT_EQ(page0[0]["time"], 1276);
  EXPECT_EQ(page0[19]["time"], 1295);
  const nlohmann::json page1 = Search(R"({"page":1,"f2":3})");
  ASSERT_EQ(page1.size(), 5u);
  EXPECT_EQ(page1[4]["time"], 1300);
}

TEST_P(PaimaiStoreDb, FiltersSourcesAndBidTimes) {
  List(Listing(1, kPaiSword, "s", 1001));  // job 0, StdMode 5
  List(Listing(2, kPaiRing, "s", 1002));   // every job, StdMode 22
  // The only guild listing and the only one with a bid; its bidder is the user Search asks for by
  // default, which sets "joinuser" to 1.
  auto guild = Listing(3, kPaiSword, "s", 1003);
  guild->sGuildID = "{G}";
  guild->nLastTime = 1500;
  guild->joinList = {"buyer"};
  List(std::move(guild));
  auto late = Listing(4, kPaiRing, "s", 1004);
  late->nExtendTimeCnt = 1;
  // The other three end at about 8200, long before the clock's time, so "timeFlag" can match only
  // this one.
  late->nExtendTime = 1'700'000'100;
  List(std::move(late));
  // Gives -1 for a reply that is no array, so a missing answer is not taken for an empty page.
  auto count = [&](const std::string& body, const std::string& guildId = "") {
    const nlohmann::json j = Search(body, "buyer", guildId);
    return j.is_array() ? static_cast<int>(j.size()) : -1;
  };
  // The table holds two swords (job 0, StdMode 5) and two rings (job 3, StdMode 22). "f1" filters
  // by StdMode and takes numbers or numeric strings; "f6" is a comma-separated text of definition
  // indexes and allows a blank after the comma.
  struct Case {
    const char* body;
    const char* guild;
    int hits;
  } const cases[] = {
      {R"({"f2":3})", "", 4},                 // every job
      {R"({})", "", 4},                       // no "f2" reads as job 0: job 0 and every-job rows
      {R"({"f2":1})", "", 2},                 // job 1: only the every-job rings
      {R"({"f2":3,"f1":[22]})", "", 2},
      {R"({"f2":3,"f1":["5",22]})", "", 4},
      {R"({"f2":3,"f6":"3001"})", "", 2},
      {R"({"f2":3,"f6":"3001, 3002"})", "", 4},
      {R"({"f2":3,"f3":2})", "", 4},
      {R"({"f2":3,"f3":1})", "", 0},
      {R"({"f2":3,"f4":2})", "", 4},
      {R"({"f2":3,"f4":3})", "", 0},
      {R"({"f2":3,"src":1})", "{G}", 1},
      {R"({"f2":3,"timeFlag":1})", "", 1},    // only the one ending after now
  };
  for (const Case& c : cases) EXPECT_EQ(count(c.body, c.guild), c.hits) << c.body;
  // A definition-index text longer than 300 characters is ignored.
  std::string longList = "3001";
  while (longList.size() < 301) longList += ",3001";
  // The loop stops at 304 characters and the cut leaves 301, one over the limit. Had the filter
  // been applied, only the two swords would have matched instead of all four rows.
  longList.resize(301);
  if (longList.back() == ',') longList.back() = '1';
  EXPECT_EQ(count(R"({"f2":3,"f6":")" + longList + R"("})"), 4);
  // Bid times: protection after a bid; an extended listing until its end.
  const nlohmann::json all = Search(R"({"f2":3,"f5":2})");
  ASSERT_EQ(all.size(), 4u);
  // Rows are told apart by their add time, which differs for each listing.
  for (const auto& h : all) {
    if (h["time"] == 1003) {
      EXPECT_EQ(h["canbidtime"], 1530);
      EXPECT_EQ(h["joinuser"], 1);
    } else if (h["time"] == 1004) {
      // An extended listing reports its end time here, not the last bid plus the protection time.
      EXPECT_EQ(h["canbidtime"], 1'700'000'100);
    } else {
      EXPECT_FALSE(h.contains("canbidtime"));
      EXPECT_EQ(h["joinuser"], 0);
    }
  }
  // Price order.
  EXPECT_EQ(all[0]["price"], 101);
  // "f5":2 sorts by rising price and "f5":1 by falling price, so the dearest listing, 104, comes
  // first.
  EXPECT_EQ(Search(R"({"f2":3,"f5":1})")[0]["price"], 104);
}

TEST_P(PaimaiStoreDb, GuildSearchWithoutGuildAndFiltersThatAreNoNumbersAnswerEmpty) {
  List(Listing(1));
  EXPECT_TRUE(Search(R"({"src":1,"page":0})").is_null());  // no body at all
  EXPECT_EQ(last.param, 1);
  // The one listing matches "f2":3, so an ignored bad filter would return it. Refused are text
  // that is no number, an empty entry between commas, a fraction, and an "f1" that is not an
  // array.
  for (const char* body : {R"({"f2":3,"f1":["1) OR 1=1 --"]})", R"({"f2":3,"f6":"1) OR 1=1 --"})",
                           R"({"f2":3,"f6":"3001,,3002"})", R"({"f2":3,"f1":[5.5]})", R"({"f2":3,"f1":"5"})"}) {
    const nlohmann::json j = Search(body);
    // The array check is needed because empty() is also true for null, which is the different
    // answer of a guild search without a guild.
    EXPECT_TRUE(j.is_array() && j.empty()) << body << " -> " << j.dump();
  }
  // The table is untouched.
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI"), "1");
}

TEST_P(PaimaiStoreDb, TheWorkerRunsTheListsRequestsAndFreesTheirCopies) {
  auto p = Listing(5);
  // release() hands the copy to the worker, which frees it after the request. The second argument
  // selects the work: 1 adds, 3 updates, 2 deletes.
  db->PostMsg(TM_PAIMAI, 1, PaimaiCopy(*p).release());
  // Changes only the test's listing; the copy already posted keeps the price 105. Seeing 4321 in
  // the table therefore shows that the update ran after the insert.
  p->nCurrPrice = 4321;
  db->PostMsg(TM_PAIMAI, 3, PaimaiCopy(*p).release());
  db->PostMsg(TM_PAIMAI, 9, PaimaiCopy(*p).release());  // ignored, freed
  ASSERT_TRUE(WaitFor([&] { return One("SELECT FLD_PRICE FROM TBL_ITEM_PAIMAI") == "4321"; }));
  db->PostMsg(TM_PAIMAI, 2, PaimaiCopy(*p).release());
  ASSERT_TRUE(WaitFor([&] { return One("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI") == "0"; }));
  {
    std::lock_guard<std::mutex> g(mu);
    listed.clear();
  }
  auto* q = new TPaimaiQuery{"buyer", "", R"({"f2":3,"page":0,"src":2})"};
  db->PostMsg(TM_QUERYPAI, 0, q);
  // The lock is taken inside the condition and released between tries, so the worker's send hook
  // can get in.
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(mu);
    return !answers.empty();
  }));
  std::lock_guard<std::mutex> g(mu);
  EXPECT_EQ(answers[0].user, "buyer");
  EXPECT_EQ(answers[0].param, 2);
  EXPECT_EQ(answers[0].body, "[]");
}

// Runs each test above once per back end, so a statement has to work through both.
INSTANTIATE_TEST_SUITE_P(Backends, PaimaiStoreDb, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

}  // namespace
}  // namespace quarn
