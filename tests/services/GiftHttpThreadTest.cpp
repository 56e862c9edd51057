// The gift worker against the loopback test server: the claim's request,
// results 1, 3 and 4, answers of 1,024 and 2,000 bytes, the kept-open
// connection and its rebuild no sooner than 30 minutes after the last, and
// the claims it still holds when the main loop stops.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "config/ConfigStore.h"
#include "engine/StartupPartsDouble.h"
#include "engine/startup/MainRunThread.h"
#include "foundation/globals/ProcessGlobals.h"
#include "services/gift/GiftHttpThread.h"
#include "services/web/WendrixApi.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/HttpTestServer.h"
#include "support/LoopbackHttp.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::THttpTestReply;
using test::THttpTestServer;

constexpr const char* kGiftThreadTestKey = "0123456789abcdef0123456789ABCDEF";

// The settings the worker reads: the key and the paths.
struct GiftThreadSettings {
  test::TempDir dir;
  GiftThreadSettings() {
    dir.Write("Setup.json", "\xEF\xBB\xBF" R"({"Server": {"ServerName": "一区"}})");
    dir.Write("Envir/RedVar.txt", "");
    dir.Write("!Setup.txt", std::string("[Setup]\r\nGift_Key=") + kGiftThreadTestKey +
                                "\r\nGift_PathDocument0=/list\r\nGift_PathDocument1=/claim\r\n");
    g_DataConfig.Create(dir.path().string());
    EXPECT_TRUE(g_DataConfig.Load());
  }
};

// Collects what the worker hands on, in order.
struct GiftThreadSink {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::pair<std::uint64_t, std::unique_ptr<TMainLoopRecord>>> got;
  TPlayGiftHttpThread::TResultSink Fn() {
    return [this](std::uint64_t l, std::unique_ptr<TMainLoopRecord> rec) {
      {
        std::lock_guard<std::mutex> g(mu);
        got.emplace_back(l, std::move(rec));
      }
      cv.notify_all();
    };
  }
  // The next claim result (nullptr when none came within 20 s).
  std::unique_ptr<TGiftThreadData> NextClaim() {
    std::unique_lock<std::mutex> lk(mu);
    if (!cv.wait_for(lk, std::chrono::seconds(20), [&] { return !got.empty(); })) return nullptr;
    auto rec = std::move(got.front().second);
    const std::uint64_t l = got.front().first;
    got.pop_front();
    if (l != 0) return nullptr;
    return std::unique_ptr<TGiftThreadData>(dynamic_cast<TGiftThreadData*>(rec.release()));
  }
  std::unique_ptr<TGiftListData> NextList() {
    std::unique_lock<std::mutex> lk(mu);
    if (!cv.wait_for(lk, std::chrono::seconds(20), [&] { return !got.empty(); })) return nullptr;
    auto rec = std::move(got.front().second);
    const std::uint64_t l = got.front().first;
    got.pop_front();
    if (l != 1) return nullptr;
    return std::unique_ptr<TGiftListData>(dynamic_cast<TGiftListData*>(rec.release()));
  }
};

TPlayObject* GiftThreadPlayer(int n) { return reinterpret_cast<TPlayObject*>(static_cast<std::uintptr_t>(0x1000 * n)); }

TEST(GiftHttpThread, ClaimsArePostedAndTheirAnswersHandedOn) {
  GiftThreadSettings settings;
  THttpTestServer srv;
  std::deque<THttpTestReply> replies = {
      THttpTestReply::Body(R"({"code":200,"data":{"type":3}})"),
      THttpTestReply::Body(""),                       // nothing: result 3
      THttpTestReply::Body(R"({"msg":"礼包不存在"})", 500),  // an error status: handed on, logged as it came
      THttpTestReply::Body(std::string(1024, 'a')),   // exactly the area: whole and terminated
      THttpTestReply::Body(std::string(2000, 'b')),   // longer: cut after 1,024 bytes
  };
  std::mutex mu;
  srv.On("/claim", [&](const test::THttpTestRequest&) {
    std::lock_guard<std::mutex> g(mu);
    THttpTestReply r = replies.front();
    replies.pop_front();
    return r;
  });
  GiftThreadSink sink;
  test::CaptureLog log;
  TPlayGiftHttpThread t(srv.BaseUrl(), sink.Fn());
  t.StartRun();
  struct Want {
    int id;
    std::string answer;
  } wants[] = {{1, R"({"code":200,"data":{"type":3}})"}, {3, ""}, {1, R"({"msg":"礼包不存在"})"},
               {1, std::string(1024, 'a')}, {1, std::string(1024, 'b')}};
  int n = 0;
  for (const Want& w : wants) {
    SCOPED_TRACE(n);
    t.AddPost("domain=d&gift_type=1&sign=abc", GiftThreadPlayer(++n));
    auto rec = sink.NextClaim();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->RerunMsgId, w.id);
    EXPECT_EQ(rec->Answer(), w.answer);
    EXPECT_EQ(rec->RetrunBuff[TGiftThreadData::kAnswerBytes], '\0');
    EXPECT_EQ(rec->PlayObject, GiftThreadPlayer(n));
  }
  // The answer is UTF-8: its text reaches the log unchanged.
  EXPECT_TRUE(log.Contains(R"([APIError2]:{"msg":"礼包不存在"} Code:500)", TLogChannel::Error));
  const auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 5u);
  EXPECT_EQ(reqs[0].sMethod, "POST");
  EXPECT_EQ(reqs[0].sBody, "domain=d&gift_type=1&sign=abc");
  EXPECT_EQ(reqs[0].Header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
  // One kept-open connection for every claim.
  EXPECT_EQ(srv.Connections(), 1u);
  EXPECT_EQ(t.Rebuilds(), 0u);
  t.Stop();
}

TEST(GiftHttpThread, EveryClaimGetsAResultEvenWithoutAService) {
  GiftThreadSettings settings;
  test::CaptureLog log;
  GiftThreadSink sink;
  {
    // No address set: not sent, answered 4.
    TPlayGiftHttpThread t("", sink.Fn());
    t.StartRun();
    t.AddPost("sign=SECRETSIGN", GiftThreadPlayer(1));
    auto rec = sink.NextClaim();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->RerunMsgId, 4);
    t.Stop();
  }
  {
    // Nothing listens: answered 4, the connection marked for a rebuild.
    TPlayGiftHttpThread t("http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()), sink.Fn());
    t.StartRun();
    t.AddPost("sign=SECRETSIGN", GiftThreadPlayer(2));
    auto rec = sink.NextClaim();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->RerunMsgId, 4);
    EXPECT_EQ(rec->PlayObject, GiftThreadPlayer(2));
    t.Stop();
  }
  EXPECT_TRUE(log.Contains("[APIError3]", TLogChannel::Error));
  for (const auto& l : log.Lines()) EXPECT_EQ(l.text.find("SECRETSIGN"), std::string::npos) << l.text;
}

TEST(GiftHttpThread, AFailedConnectionIsRebuiltAtMostOnceIn30Minutes) {
  GiftThreadSettings settings;
  test::FakeClock clock;
  GiftThreadSink sink;
  const int port = test::FreeLoopbackPort();
  TPlayGiftHttpThread t("http://127.0.0.1:" + std::to_string(port), sink.Fn());
  t.StartRun();
  auto claim = [&] {
    t.AddPost("a=1&sign=s", GiftThreadPlayer(1));
    auto rec = sink.NextClaim();
    return rec ? rec->RerunMsgId : -1;
  };
  EXPECT_EQ(claim(), 4);
  // The first rebuild may come at once: it has, by the next claim.
  EXPECT_EQ(claim(), 4);
  EXPECT_EQ(t.Rebuilds(), 1u);
  clock.Advance(29 * 60 * 1000);
  EXPECT_EQ(claim(), 4);
  EXPECT_EQ(t.Rebuilds(), 1u);
  EXPECT_TRUE(t.ServerFailed());
  clock.Advance(60 * 1000 + 1);
  EXPECT_EQ(claim(), 4);
  EXPECT_EQ(t.Rebuilds(), 2u);
  t.Stop();
}

TEST(GiftHttpThread, TheGiftTableIsFetchedSignedAndAlwaysAnswered) {
  GiftThreadSettings settings;
  THttpTestServer srv;
  THttpTestReply moved;
  moved.sLocation = "/list2";
  srv.On("/list", moved);
  srv.On("/list2", THttpTestReply::Body(R"({"code":200,"data":[]})"));
  GiftThreadSink sink;
  TPlayGiftHttpThread t(srv.BaseUrl(), sink.Fn());
  t.StartRun();
  t.RequestGiftList();
  auto rec = sink.NextList();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->sReply, R"({"code":200,"data":[]})");
  const auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 2u);  // the redirect followed
  const auto form = reqs[0].Form();
  ASSERT_EQ(form.size(), 5u);
  EXPECT_EQ(form[0].first, "domain");
  EXPECT_EQ(form[1], (std::pair<std::string, std::string>{"serverid", "\xD2\xBB\xC7\xF8"}));  // 一区 in GBK
  EXPECT_EQ(form[2].first, "sign");
  EXPECT_EQ(form[2].second, Md5Hex(form[0].second + "一区" + kGiftThreadTestKey + form[3].second + form[4].second));
  EXPECT_EQ(form[3].first, "rqtime");
  EXPECT_EQ(form[4].first, "rqrandom");
  EXPECT_EQ(reqs[0].sBody.find(kGiftThreadTestKey), std::string::npos);
  // A failed fetch still answers (empty), so the table-request mark clears.
  srv.On("/list", THttpTestReply::Body("down", 500));
  t.RequestGiftList();
  rec = sink.NextList();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->sReply, "");
  t.Stop();
}

// A main loop of doubles, as the running server has one.
struct GiftThreadMainLoop {
  test::PartsDouble parts;
  TMainRunThread run{parts.parts, [] {
                       TMainRunThread::THooks h;
                       h.SendHeartbeat = [] {};
                       h.UsedMemory = [] { return std::uint64_t{0}; };
                       h.ServerType = [] { return 0; };
                       return h;
                     }()};
  GiftThreadMainLoop() {
    MainRunThread = &run;
    run.StartRun();
  }
  ~GiftThreadMainLoop() {
    run.Stop();
    MainRunThread = nullptr;
  }
};

// What the worker holds when the main loop stops: a claim under way has
// its result freed, one still queued is not sent at all (its gift would be
// granted and never given). Neither record is left in the stopped loop's
// queue, where nobody would free it (the leak check says so).
TEST(GiftHttpThread, ClaimsLeftAtTheMainLoopsStopAreFreed) {
  GiftThreadSettings settings;
  THttpTestServer srv;
  THttpTestReply held = THttpTestReply::Body(R"({"code":200,"data":{"type":1}})");
  held.boHold = true;
  srv.On("/claim", held);
  test::CaptureLog log;
  GiftThreadMainLoop loop;
  TPlayGiftHttpThread t(srv.BaseUrl());
  t.StartRun();
  t.AddPost("a=1&sign=s", GiftThreadPlayer(1), "Ann");
  ASSERT_TRUE(srv.WaitRequests(1));
  t.AddPost("a=2&sign=s", GiftThreadPlayer(2), "Bob");
  loop.run.Stop();
  EXPECT_FALSE(loop.run.TakesRecords());
  srv.Release();
  t.Stop();
  EXPECT_EQ(srv.RequestCount(), 1u);
  EXPECT_TRUE(log.Contains("gift result 0 dropped"));
  EXPECT_TRUE(log.Contains("gift claim of Bob not sent: the main loop has stopped"));
  // The table request is not made either.
  TPlayGiftHttpThread t2(srv.BaseUrl());
  t2.StartRun();
  t2.RequestGiftList();
  t2.Stop();
  EXPECT_EQ(srv.RequestCount(), 1u);
  EXPECT_TRUE(log.Contains("the gift list is not requested"));
}

}  // namespace
}  // namespace quarn
