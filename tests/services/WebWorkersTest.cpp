// The web workers against a loopback HTTP(S) server: the queued platform
// posts and their passes, the trade state callback (forms, sign, https
// only with a password, nothing secret in a log), the stop's drain with
// its recovery file, the script posts, the account checks with their
// verdicts, and the one-shot title and binding requests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/records/WebPostRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/anticheat/AccountCheckThread.h"
#include "services/oneshot/WebJobs.h"
#include "services/posts/HttpPostThread.h"
#include "services/posts/NewHttpPostThread.h"
#include "services/web/HttpEx.h"
#include "services/web/WendrixApi.h"
#include "support/CaptureLog.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// Runs the worker threads and one-shot jobs against a test server on the same machine and checks
// the requests it recorded. A test starts a worker, posts records, waits for a number of requests
// or callbacks and stops the worker before reading the results, so that nothing arrives while it
// compares. Callbacks can run on a worker's thread, so what they collect is guarded by a lock, an
// atomic or a wait for idle. The CA file and the platform's base address are set outside the
// worker objects, and the tests that set them clear them again.
constexpr const char* kWorkersPlatformKey = "K0123456789abcdefK0123456789abcd";
constexpr const char* kWorkersCallbackKey = "CallbackKey0123456789abcdefghijk";
constexpr const char* kWorkersPassword = "pw-Secret-77";

// Counts what a test waits for; the wait ends on the count (or after 20 s,
// when the test fails on the count, never on the time).
class WorkersCounter {
 public:
  // The count changes under the lock, so a waiter cannot miss it between its check and its sleep.
  // The notify comes after the unlock, so the woken thread does not run straight into a held
  // mutex.
  void Add(std::size_t n = 1) {
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_n += n;
    }
    m_cv.notify_all();
  }
  // Waits while the count grows: false only when 20 s pass without one
  // more (a slow machine sends slowly, a fault sends nothing).
  bool WaitFor(std::size_t n) {
    std::unique_lock<std::mutex> lk(m_mu);
    for (;;) {
      // Taken afresh on each turn, so 20 s are allowed per step of progress and not for the whole
      // wait. Waiting for 600 with 580 after the first turn and 590 after the second goes on;
      // still 590 after the third gives up.
      const std::size_t before = m_n;
      if (m_cv.wait_for(lk, std::chrono::seconds(20), [&] { return m_n >= n; })) return true;
      if (m_n == before) return false;
    }
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> g(m_mu);
    return m_n;
  }

 private:
  std::mutex m_mu;
  std::condition_variable m_cv;
  std::size_t m_n = 0;
};

// All service addresses point at the one test server. No collection address is set, which the test
// of unsent events depends on. The sign checks rebuild their digests from these same values, so a
// change here must be made there too.
TWebKeys WorkersKeys(const std::string& base) {
  TWebKeys k;
  k.sPlatformKey = kWorkersPlatformKey;
  k.sBaseUrl = base;
  k.sDomain = "game.example";
  k.nGameId = 77;
  k.sServerName = "s1";
  k.sCallbackKey = kWorkersCallbackKey;
  k.sDeviceCheckUrl = base;
  k.sBindCodeUrl = base;
  k.sBindCodeKey = "BindKey0123456789abcdefg";
  return k;
}

// The kind travels as text, which lets a test post one that is no number. The module ends up in
// module_index or, for an H5 report, in type.
std::unique_ptr<TPostMsg> WorkersReport(const std::string& kind, const std::string& module) {
  auto m = std::make_unique<TPostMsg>();
  m->sParam1 = module;
  m->sParam2 = kind;
  m->sParam3 = "acct";
  return m;
}

// Returns the first match. The marker for a missing field keeps it apart from a field that is
// present but empty.
std::string WorkersField(const THttpTestRequest& r, const std::string& name) {
  for (const auto& [k, v] : r.Form())
    if (k == name) return v;
  return "<none>";
}

// Keeps the order and any repeats of the form, so comparing the list checks the order of the
// fields as well as their presence.
std::vector<std::string> WorkersFieldNames(const THttpTestRequest& r) {
  std::vector<std::string> names;
  for (const auto& f : r.Form()) names.push_back(f.first);
  return names;
}

TEST(WebWorkers, SixHundredReportsTakeAtLeastTwoPassesOfAtMost501) {
  THttpTestServer srv;
  srv.On("/api/GameApi/loadReport", THttpTestReply{200, "ok"});
  std::mutex mu;
  std::vector<std::size_t> passes;
  WorkersCounter sent;
  TNewHttpPostThread::TOptions o;
  // The address is copied into the callback, which the worker keeps and calls later, so it does
  // not reach back into the server object.
  o.keys = [base = srv.BaseUrl()] { return WorkersKeys(base); };
  // Adds the size of each pass to the counter, so the test can wait for records without knowing
  // how many passes there will be. The list is updated before the count: once the count reaches
  // 600, the sizes that make it up are stored.
  o.onPass = [&](std::size_t n, std::uint64_t) {
    {
      std::lock_guard<std::mutex> g(mu);
      passes.push_back(n);
    }
    sent.Add(n);
  };
  TNewHttpPostThread w(std::move(o));
  w.StartRun();
  // With 600 records and at most 501 a pass, one pass can never be enough: 501 leaves 99. The
  // worker is already running while they are posted, so there may well be more than two passes,
  // and the check asks only for a minimum.
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(w.PostRecord(TM_SENDWENDRIXMSG, WorkersReport("0", std::to_string(i))));
  ASSERT_TRUE(sent.WaitFor(600)) << sent.Count();
  w.Stop();
  std::lock_guard<std::mutex> g(mu);
  ASSERT_GE(passes.size(), 2u);
  for (std::size_t n : passes) EXPECT_LE(n, TNewHttpPostThread::kPassMaxRecords);
  // Exactly one request per record: none lost between two passes and none sent twice.
  EXPECT_EQ(srv.RequestCount(), 600u);
  // Sent in order, each a signed report.
  const auto reqs = srv.Requests();
  EXPECT_EQ(WorkersField(reqs.front(), "module_index"), "0");
  EXPECT_EQ(WorkersField(reqs.back(), "module_index"), "599");
  EXPECT_EQ(WorkersFieldNames(reqs.front()),
            (std::vector<std::string>{"domain", "game_id", "module_index", "uid", "sign", "rqtime", "rqrandom"}));
}

TEST(WebWorkers, AReportOfKindFourIsDroppedAndOneThatIsNoNumberGoesOutAsAReport) {
  THttpTestServer srv;
  srv.On("/api/GameApi/loadReport", THttpTestReply{200, "ok"});
  srv.On("/api/GameApi/loadReportH5", THttpTestReply{200, "ok"});
  TNewHttpPostThread::TOptions o;
  o.keys = [base = srv.BaseUrl()] { return WorkersKeys(base); };
  TNewHttpPostThread w(std::move(o));
  w.StartRun();
  // The record to be dropped goes first. Records are handled in order, so once the two later ones
  // have arrived this one has had its turn, and its absence is not mere delay.
  w.PostRecord(TM_SENDWENDRIXMSG, WorkersReport("4", "four"));
  w.PostRecord(TM_SENDWENDRIXMSG, WorkersReport("x", "text"));
  w.PostRecord(TM_SENDWENDRIXMSG, WorkersReport("1", "h5"));
  ASSERT_TRUE(srv.WaitRequests(2));
  w.Stop();
  const auto reqs = srv.Requests();
  // Counted again after the stop, since the wait above only proves that at least two arrived.
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].sPath, "/api/GameApi/loadReport");
  EXPECT_EQ(WorkersField(reqs[0], "module_index"), "text");
  EXPECT_EQ(reqs[1].sPath, "/api/GameApi/loadReportH5");
  EXPECT_EQ(WorkersField(reqs[1], "type"), "h5");
}

TEST(WebWorkers, WithoutTheCollectionAddressAnEventIsNotSentAndSaidOnce) {
  THttpTestServer srv;
  srv.On("/api/GameApi/loadReport", THttpTestReply{200, "ok"});
  CaptureLog log;
  TNewHttpPostThread::TOptions o;
  o.keys = [base = srv.BaseUrl()] { return WorkersKeys(base); };  // no collection address
  TNewHttpPostThread w(std::move(o));
  w.StartRun();
  w.PostRecord(TM_SENDWENDRIXMSG, WorkersReport("2", "101"));
  w.PostRecord(TM_SENDWENDRIXMSG, WorkersReport("3", "101"));
  // An ordinary report posted last serves as a marker: when it reaches the server, both events
  // before it have been dealt with.
  w.PostRecord(TM_SENDWENDRIXMSG, WorkersReport("0", "after"));
  ASSERT_TRUE(srv.WaitRequests(1));
  w.Stop();
  ASSERT_EQ(srv.RequestCount(), 1u);
  EXPECT_EQ(WorkersField(srv.Requests()[0], "module_index"), "after");
  std::size_t said = 0;
  // Adds one for each line that mentions the setting. Two events were held back, so a total of 1
  // shows that the second was passed over silently.
  for (const auto& l : log.Lines()) said += l.text.find("CollectUrl") != std::string::npos;
  EXPECT_EQ(said, 1u);
}

// Builds the JSON by joining text, with the quest as a bare number and the order inside quotes, so
// an order holding a quote would break it. QuestState is 2 even when the quest is 0.
std::unique_ptr<TPostMsg> WorkersTradeState(const std::string& url, const std::string& order, int quest) {
  auto m = std::make_unique<TPostMsg>();
  m->sUrl = url;
  m->sParam1 = R"({"password":")" + std::string(kWorkersPassword) + R"(","commodity_id":"c9","sPayOrder":")" +
               order + R"(","state":3,"type":"gold","QuestID":)" + std::to_string(quest) + R"(,"QuestState":2})";
  return m;
}

TEST(WebWorkers, TradeStateFormsTheirSignHttpsOnlyAndNoSecretInALog) {
  THttpTestServer tls(THttpTestTls::CaSigned);
  // The test server's certificate is signed by its own CA, which the client must be told about or
  // the handshake would fail.
  SetHttpCaFile(tls.CaFile());
  tls.On("/cb", THttpTestReply{200, "done"});
  THttpTestServer plain;
  plain.On("/cb", THttpTestReply{200, "done"});
  CaptureLog log;
  TNewHttpPostThread::TOptions o;
  o.keys = [base = tls.BaseUrl()] { return WorkersKeys(base); };
  TNewHttpPostThread w(std::move(o));
  w.StartRun();
  // To http with a password: not sent, said why.
  w.PostRecord(TM_SENDWENDRIXSELL, WorkersTradeState(plain.BaseUrl() + "/cb", "o-http", 0));
  w.PostRecord(TM_SENDWENDRIXSELL, WorkersTradeState(tls.BaseUrl() + "/cb", "o-0", 0));
  w.PostRecord(TM_SENDWENDRIXSELL, WorkersTradeState(tls.BaseUrl() + "/cb", "o-5", 5));
  // The http record was posted first, so by the time two requests have reached the TLS server it
  // has been handled, and the zero count on the plain server means refused, not late.
  ASSERT_TRUE(tls.WaitRequests(2));
  w.Stop();
  // Clears the CA again so that it does not carry over into the tests that follow.
  SetHttpCaFile({});
  EXPECT_EQ(plain.RequestCount(), 0u);
  EXPECT_TRUE(log.Contains("not an https address"));
  const auto reqs = tls.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  // With quest 0 both quest fields are left out; with quest 5 they stand right after commodity_id.
  EXPECT_EQ(WorkersFieldNames(reqs[0]), (std::vector<std::string>{"commodity_id", "type", "state", "sign", "order_id",
                                                                   "password", "rqtime"}));
  EXPECT_EQ(WorkersFieldNames(reqs[1]),
            (std::vector<std::string>{"commodity_id", "questId", "questState", "type", "state", "sign", "order_id",
                                      "password", "rqtime"}));
  const THttpTestRequest& r = reqs[1];
  EXPECT_EQ(WorkersField(r, "questId"), "5");
  EXPECT_EQ(WorkersField(r, "questState"), "2");
  EXPECT_EQ(WorkersField(r, "state"), "3");
  EXPECT_EQ(WorkersField(r, "password"), kWorkersPassword);
  // Read back from the request because the worker chooses the time itself. The 600 s allowed below
  // forgive a slow machine but not a time zone: one hour off is already 3600.
  const std::string rqtime = WorkersField(r, "rqtime");
  // rqtime is true Unix time.
  EXPECT_LE(std::abs(std::stoll(rqtime) - GetUnixTime()), 600);
  // The signed text has its own order, not that of the form: commodity, quest, quest state, order,
  // password, state, type, then the callback key and the time.
  EXPECT_EQ(WorkersField(r, "sign"),
            Md5Hex(std::string("c9") + "5" + "2" + "o-5" + kWorkersPassword + "3" + "gold" + kWorkersCallbackKey + rqtime));
  // The refused http record carried the same password, so this also covers the line that says why
  // it was not sent.
  for (const auto& l : log.Lines()) {
    EXPECT_EQ(l.text.find(kWorkersPassword), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find(WorkersField(r, "sign")), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find(kWorkersCallbackKey), std::string::npos) << l.text;
  }
}

TEST(WebWorkers, RecordsLeftWhenTheDrainRunsOutGoToTheRecoveryFileAndAreSentAtTheNextStart) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "NewHttpPost.unsent";
  THttpTestServer srv;
  THttpTestReply held{200, "ok"};
  // The server keeps back its answer until Release, which leaves the worker stuck in the first
  // send with b and c still queued.
  held.boHold = true;
  srv.On("/api/GameApi/loadReport", held);
  {
    // The block ends the first worker's life before the second one opens the same recovery file.
    TNewHttpPostThread::TOptions o;
    o.keys = [base = srv.BaseUrl()] { return WorkersKeys(base); };
    o.recoveryFile = file;
    TNewHttpPostThread w(std::move(o));
    w.StartRun();
    for (const char* m : {"a", "b", "c"}) w.PostRecord(TM_SENDWENDRIXMSG, WorkersReport("0", m));
    ASSERT_TRUE(srv.WaitRequests(1));  // the server stalls on the first
    // The stop's drain (its limit injected: the stalled server never lets
    // the list empty).
    EXPECT_FALSE(w.WaitDrained(GetTickCount64() + 50));
    // Must come before Release: otherwise the worker would get its answer and go on to send b and
    // c instead of saving them.
    w.BeginStop();
    // Refused from here on, so the caller learns that the record was not taken. It is not in the
    // file either, as the final count of three shows.
    EXPECT_FALSE(w.PostRecord(TM_SENDWENDRIXMSG, WorkersReport("0", "late")));
    srv.Release();
    w.Stop();
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  // Record a had already left, so it counts as sent and only b and c are saved.
  EXPECT_EQ(srv.RequestCount(), 1u);
  // The next start sends them first.
  TNewHttpPostThread::TOptions o;
  o.keys = [base = srv.BaseUrl()] { return WorkersKeys(base); };
  o.recoveryFile = file;
  TNewHttpPostThread w(std::move(o));
  w.StartRun();
  // The server counts across both workers: one request from the first and two from the second.
  ASSERT_TRUE(srv.WaitRequests(3));
  EXPECT_TRUE(w.WaitDrained(GetTickCount64() + 20'000));
  w.Stop();
  const auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(WorkersField(reqs[1], "module_index"), "b");
  EXPECT_EQ(WorkersField(reqs[2], "module_index"), "c");
  // Gone once its records are sent, so another start would not send them a third time.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(WebWorkers, ScriptPostsAndRequestsWithHeaders) {
  THttpTestServer srv;
  srv.On("/p", THttpTestReply{200, "ok"});
  srv.On("/h", THttpTestReply{200, "answer"});
  THttpPostThread w;
  w.StartRun();
  auto p = std::make_unique<TPostMsg>();
  p->sUrl = srv.BaseUrl() + "/p";
  p->sParam3 = "v&x=1";
  w.PostRecord(TM_SENDPOSTMSG, std::move(p));
  auto j = std::make_unique<TPostMsg>();
  j->sUrl = srv.BaseUrl() + "/p";
  // The flag changes the content type alone; the body keeps the form layout, as the check for
  // Param1=1 shows.
  j->boJson = true;
  j->sParam1 = "1";
  w.PostRecord(TM_SENDPOSTMSG, std::move(j));
  auto h = std::make_unique<THttpMsg>();
  h->sUrl = srv.BaseUrl() + "/h";
  h->boPost = true;
  h->sParam = "body";
  // One value is a string and one a number on purpose: both must go out as header text, the number
  // as 2.
  h->sHead = R"({"X-One":"1","X-Two":2})";
  w.PostHttpMsg(std::move(h));
  auto bad = std::make_unique<THttpMsg>();
  bad->sUrl = srv.BaseUrl() + "/h";
  bad->boPost = true;
  // Posted before the GET, so finding the GET as the fourth request proves that this one was
  // skipped and that the worker carried on after it.
  bad->sHead = "not json";
  w.PostHttpMsg(std::move(bad));
  auto get = std::make_unique<THttpMsg>();
  get->sUrl = srv.BaseUrl() + "/h?q=1";
  w.PostHttpMsg(std::move(get));
  // Four of the five posts arrive. Form posts and header requests leave in the order they were
  // posted, so the checks below go by index.
  ASSERT_TRUE(srv.WaitRequests(4));
  w.Stop();
  const auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 4u);
  EXPECT_EQ(reqs[0].sBody, "Param3=v%26x%3D1");
  EXPECT_NE(reqs[0].Header("content-type").find("x-www-form-urlencoded"), std::string::npos);
  EXPECT_EQ(reqs[1].sBody, "Param1=1");
  EXPECT_NE(reqs[1].Header("content-type").find("application/json"), std::string::npos);
  EXPECT_EQ(reqs[2].sMethod, "POST");
  EXPECT_EQ(reqs[2].sBody, "body");
  // Asked for in lower case although it was sent as X-One, since HTTP header names ignore case.
  EXPECT_EQ(reqs[2].Header("x-one"), "1");
  EXPECT_EQ(reqs[2].Header("x-two"), "2");
  // The request whose headers are no JSON object is not sent.
  EXPECT_EQ(reqs[3].sMethod, "GET");
  EXPECT_EQ(reqs[3].sQuery, "q=1");
}

TEST(WebWorkers, AccountChecksAndTheirVerdicts) {
  THttpTestServer srv;
  // The role in the query picks the answer. The "&" after it ends the match, so r1 would not also
  // catch a role such as r10.
  srv.On("/game-beat/beat/yidun/v1/beat", [](const THttpTestRequest& r) {
    THttpTestReply a;
    if (r.sQuery.find("roleId=r1&") != std::string::npos) a.sBody = R"({"code":200,"data":{"isDetected":1}})";
    if (r.sQuery.find("roleId=r2&") != std::string::npos) a.sBody = R"({"code":200})";
    if (r.sQuery.find("roleId=r3&") != std::string::npos) a.sBody = R"({"code":500,"data":{"isDetected":0}})";
    if (r.sQuery.find("roleId=r4&") != std::string::npos) a.sBody = "{bad json";
    if (r.sQuery.find("roleId=off&") != std::string::npos) a.sBody = R"({"code":200,"data":{"isDetected":1}})";
    return a;
  });
  srv.On("/game-beat/beat/yidun/v1/login", THttpTestReply{200, "{}"});
  std::mutex mu;
  std::vector<std::pair<std::string, std::int32_t>> verdicts;
  WorkersCounter delivered;
  TAccountCheckThread::TOptions o;
  o.keys = [base = srv.BaseUrl()] { return WorkersKeys(base); };
  // Returning false tells the worker that the player was not reached. That case is not counted, so
  // the wait below is for four verdicts and not five.
  o.Deliver = [&](const std::string& uid, std::int32_t v) {
    if (uid == "off") return false;  // not online: nothing goes to a map thread
    {
      std::lock_guard<std::mutex> g(mu);
      verdicts.emplace_back(uid, v);
    }
    delivered.Add();
    return true;
  };
  TAccountCheckThread w(std::move(o));
  w.StartRun();
  // The flag chooses the address: true goes to beat and false to login. A failed ASSERT inside
  // leaves only this lambda, not the test, and needs it to return void.
  auto check = [&](const std::string& role, bool beat) {
    auto m = std::make_unique<TPostMsg>();
    m->boJson = beat;
    m->sParam1 = role;
    m->nParam1 = 42;
    ASSERT_TRUE(w.PostCheck(std::move(m)));
  };
  check("a&b=c", false);
  // The offline role comes first, so once the verdict of r4 is in, that one has been tried and
  // turned down.
  for (const char* r : {"off", "r1", "r2", "r3", "r4"}) check(r, true);
  ASSERT_TRUE(delivered.WaitFor(4));
  w.Stop();
  // The login check appears nowhere in this list: it is sent but brings no verdict. For r3 the
  // code 500 outweighs isDetected 0 and gives 100.
  EXPECT_EQ(verdicts, (std::vector<std::pair<std::string, std::int32_t>>{{"r1", 1}, {"r2", 0}, {"r3", 100}, {"r4", 100}}));
  const auto reqs = srv.Requests();
  // One login and five beats; the offline role was still asked about.
  ASSERT_EQ(reqs.size(), 6u);
  EXPECT_EQ(reqs[0].sPath, "/game-beat/beat/yidun/v1/login");
  // The role id cannot add a query parameter.
  EXPECT_EQ(reqs[0].sQuery, "gameId=42&roleId=a%26b%3Dc&type=3");
  EXPECT_EQ(reqs[1].sQuery, "gameId=42&roleId=off&type=3");
}

TEST(WebJobsLoopback, TitleListIsFetchedSignedAndHandedOn) {
  THttpTestServer srv;
  srv.On("/api/GameApi/getTitleList",
         THttpTestReply{200, R"({"code":200,"data":{"chenghao_id":3,"list":[{"id":1,"content":20,"is_percent":0,)"
                             R"("desc":"first"},{"id":2,"content":0,"desc":"none"}]}})"});
  // Set apart from the hooks, so it has to be in place before the fetch starts and cleared once
  // the job is done.
  SetWendrixBaseUrl(srv.BaseUrl());
  std::vector<TWendrixTitles> got;
  TWebJobs::THooks h;
  h.keys = [base = srv.BaseUrl()] { return WorkersKeys(base); };
  h.Titles = [&](TWendrixTitles t) { got.push_back(std::move(t)); };
  TWebJobs jobs(std::move(h));
  ASSERT_TRUE(jobs.FetchTitles(""));
  // The hook fills the list from the job, so the test must wait for idle before it reads the list.
  jobs.WaitIdle();
  SetWendrixBaseUrl({});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].nTitleId, 3);
  EXPECT_EQ(got[0].adv.nAbil[0], 1);
  EXPECT_EQ(got[0].adv.nValue[0], 20);
  EXPECT_EQ(got[0].adv.nAbil[1], 0);
  EXPECT_EQ(got[0].sListJson.find("\"first\"") != std::string::npos, true);
  ASSERT_EQ(srv.RequestCount(), 1u);
  const THttpTestRequest r = srv.Requests()[0];
  EXPECT_EQ(WorkersFieldNames(r), (std::vector<std::string>{"domain", "game_id", "sign", "rqtime", "rqrandom"}));
  // Here the key stands in the middle: domain, game id, key, then time and random text, both taken
  // from the request because they differ on each run.
  EXPECT_EQ(WorkersField(r, "sign"), Md5Hex("game.example" + std::string("77") + kWorkersPlatformKey +
                                            WorkersField(r, "rqtime") + WorkersField(r, "rqrandom")));
  // Once stopped, nothing starts.
  jobs.Stop();
  EXPECT_FALSE(jobs.FetchTitles(""));
}

// The stop cancels a title request in flight and joins it: its answer,
// coming after, is handed on to nobody.
TEST(WebJobsLoopback, StopCancelsAndJoinsAJobInFlightAndNothingIsHandedOnAfter) {
  THttpTestServer srv;
  THttpTestReply held{200, R"({"code":200,"data":{"chenghao_id":3,"list":[{"id":1,"content":20}]}})"};
  // Keeps the job in flight for as long as the test needs. The answer itself is a good title list,
  // so a handed-on count of zero can only come from the stop.
  held.boHold = true;
  srv.On("/api/GameApi/getTitleList", held);
  SetWendrixBaseUrl(srv.BaseUrl());
  std::atomic<int> handed{0};
  TWebJobs::THooks h;
  h.keys = [base = srv.BaseUrl()] { return WorkersKeys(base); };
  h.Titles = [&](TWendrixTitles) { ++handed; };
  TWebJobs jobs(std::move(h));
  ASSERT_TRUE(jobs.FetchTitles(""));
  // Makes sure the request is really out; a stop before that would test a job that had not yet
  // asked anything.
  ASSERT_TRUE(srv.WaitRequests(1));
  // Stop waits for the job, and the job waits for the held answer, so calling it on this thread
  // would never get as far as Release. The loop below waits for the cancel to be set, which puts
  // the answer after it.
  std::thread stopper([&] { jobs.Stop(); });
  while (!jobs.Cancelled()) std::this_thread::yield();
  srv.Release();
  stopper.join();
  SetWendrixBaseUrl({});
  EXPECT_EQ(jobs.Running(), 0u);
  EXPECT_EQ(handed.load(), 0);
  // The next test starts a job with the same kind of request, so the refusal here is due to the
  // stop.
  EXPECT_FALSE(jobs.BindWeChat(R"({"roleid":"u1","bind":"1"})"));
}

TEST(WebJobsLoopback, BindingCodeReachesItsPlayerAndBadRequestsAreNotSent) {
  THttpTestServer srv;
  srv.On("/getcode.php", [](const THttpTestRequest& r) {
    THttpTestReply a;
    // Only u1 gets a code. The other role gets valid JSON without "data", which must be passed
    // over without calling the hook.
    for (const auto& [k, v] : r.Form())
      if (k == "roleid") a.sBody = v == "u1" ? R"({"data":{"code":"C-77"}})" : R"({"msg":"no"})";
    return a;
  });
  std::vector<std::pair<std::string, std::string>> codes;
  TWebJobs::THooks h;
  h.keys = [base = srv.BaseUrl()] { return WorkersKeys(base); };
  h.WeChatCode = [&](const std::string& uid, const std::string& code) { codes.emplace_back(uid, code); };
  TWebJobs jobs(std::move(h));
  const std::string json =
      R"({"roleid":"u1","domain":"d","servername":"sn","rolename":"名","serverid":"s1","bind":"1","account":"acc","type":2})";
  ASSERT_TRUE(jobs.BindWeChat(json));
  // Refused before a job starts, because bind is not a number. This and the broken JSON after it
  // account for the server seeing two requests out of four calls.
  EXPECT_FALSE(jobs.BindWeChat(R"({"roleid":"u1","bind":"x"})"));
  EXPECT_FALSE(jobs.BindWeChat("not json"));
  ASSERT_TRUE(jobs.BindWeChat(R"({"roleid":"u2","bind":"1"})"));  // a reply without "data"
  // Waiting comes before stopping: Stop cancels what is in flight, and u1's code could be lost.
  jobs.WaitIdle();
  jobs.Stop();
  EXPECT_EQ(codes, (std::vector<std::pair<std::string, std::string>>{{"u1", "C-77"}}));
  // The two jobs run side by side: u1's request is found by its role.
  const auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  const THttpTestRequest r = WorkersField(reqs[0], "roleid") == "u1" ? reqs[0] : reqs[1];
  EXPECT_EQ(WorkersFieldNames(r), (std::vector<std::string>{"roleid", "domain", "servername", "rolename", "serverid",
                                                             "bind", "sign", "type", "account"}));
  EXPECT_EQ(WorkersField(r, "type"), "2");
  // The sign covers the six fields that stand before it in the form, then the key. The type and
  // account that follow it are not part of it.
  EXPECT_EQ(WorkersField(r, "sign"), Md5Hex(std::string("u1") + "d" + "sn" + "名" + "s1" + "1" + "BindKey0123456789abcdefg"));
}

}  // namespace
}  // namespace quarn::test
