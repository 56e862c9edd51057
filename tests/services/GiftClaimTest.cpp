// The player's own gift claim (the client's gift button): the refusals, the
// answer of a claim that cannot be queued, the signed form with all its
// pairs, the record per gift type, and a claim through a real gift worker
// against the loopback platform whose answer comes back through the main
// loop to the player's client.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/StartupPartsDouble.h"
#include "engine/startup/MainRunThread.h"
#include "foundation/globals/ParentConfig.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayGiftForm.h"
#include "player/PlayOperate.h"
#include "player/PlayerTestKit.h"
#include "services/gift/GiftHttpThread.h"
#include "services/gift/GiftServices.h"
#include "services/web/WendrixApi.h"
#include "support/CaptureLog.h"
#include "support/HttpTestServer.h"
#include "support/QueuedMsgs.h"
#include "support/TempDir.h"
#include "world/CreatureTestKit.h"
#include "world/MapTestKit.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

using test::THttpTestReply;
using test::THttpTestServer;

constexpr const char* kGiftClaimTestKey = "Kq2Lm9Xw4Vb8Nc3Rt6Yh1Jd5Fg0SaZp7";
constexpr const char* kGiftClaimTestVerify = "http://verify.example/v?a=1";
constexpr std::int32_t kGiftClaimTestGameId = 27;

using TGiftClaimFields = std::vector<std::pair<std::string, std::string>>;

// The keys of a form, in order.
std::vector<std::string> GiftClaimKeys(const TGiftClaimFields& form) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : form) keys.push_back(k);
  return keys;
}

// The sign the platform expects: the raw values in order, the key in the
// sign's place.
std::string GiftClaimExpectedSign(const TGiftClaimFields& form) {
  std::string joined;
  for (const auto& [k, v] : form) joined += k == "sign" ? std::string(kGiftClaimTestKey) : v;
  return Md5Hex(joined);
}

// Polls until cond holds; false after a limit that only keeps a broken
// build from hanging.
bool GiftClaimAwait(const std::function<bool()>& cond) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string GiftClaimValue(const TGiftClaimFields& form, const std::string& key) {
  for (const auto& [k, v] : form)
    if (k == key) return v;
  return "<none>";
}

class GiftClaim : public test::PlayerTest {
 protected:
  void SetUp() override {
    test::PlayerTest::SetUp();
    RegisterGiftPlayOperates();
    dir.Write("Config.json", std::string(R"([{"sVerifyUrl":")") + kGiftClaimTestVerify + R"(","nPlateformId":)" +
                                 std::to_string(kGiftClaimTestGameId) + "}]");
    LoadParentConfig(dir.path() / "Config.json");
    Settings(kGiftClaimTestKey, "");
    g_boGetGiftList = false;
    p = MakePlayer("风行者");
    p->m_sAccount = "acc9";
    // The player stands on a map of its own world thread, where its
    // handlers run and its queue is read.
    map = test::MakeOpenMap(10, 10, "GiftT");
    map->m_ehr = &w;
    p->m_PEnvir = map.get();
  }
  void TearDown() override {
    // The player leaves the game, as it does before its character logs in
    // again (the next test's player has the same user id).
    LogOut();
    p->m_PEnvir = nullptr;
    map.reset();
    dir.Write("Config.json", R"([{"sVerifyUrl":"","nPlateformId":0}])");
    LoadParentConfig(dir.path() / "Config.json");
    g_boGetGiftList = false;
    test::PlayerTest::TearDown();
  }
  // The settings: the key (none when empty), the claim path and the
  // platform's address (none when empty).
  void Settings(const std::string& key, const std::string& url) {
    dir.Write("Setup.json", "\xEF\xBB\xBF" R"({"Server": {"ServerName": "一区"}})");
    dir.Write("Envir/RedVar.txt", "");
    std::string setup = "[Setup]\r\nGift_PathDocument0=/list\r\nGift_PathDocument1=/claim\r\n";
    if (!key.empty()) setup += "Gift_Key=" + key + "\r\n";
    if (!url.empty()) setup += "Gift_DomainName=" + url + "\r\n";
    dir.Write("!Setup.txt", setup);
    g_DataConfig.Create(dir.path().string());
    ASSERT_TRUE(g_DataConfig.Load());
  }
  // The client's gift button, through the player's message dispatch on
  // its thread.
  void Click(std::int64_t type, const std::string& code) {
    TProcessMessage m;
    m.wIdent = CM_GETWENDRIXGIFTBYTYPE;
    m.nParam1 = type;
    m.sMsg = EncodeString(code);
    w.Sync([&] { p->Operate(m); });
  }
  void LogOut() {
    w.Sync([&] { RunPlaySteps(TPlayStepKind::LogonOut, *p); });
  }
  // The player's record of a gift type, read on its thread.
  std::uint8_t TypeState(std::int32_t type) {
    std::uint8_t v = 0;
    w.Sync([&] { v = GiftClaimTypeState(*p, type); });
    return v;
  }
  std::vector<test::AreaMsg> Queued() {
    std::vector<test::AreaMsg> v;
    w.Sync([&] { v = test::DrainQueue(p); });
    return v;
  }
  std::vector<test::TSentMsg> States() {
    std::vector<test::TSentMsg> out;
    for (auto& m : gate.Sent())
      if (m.head.Ident == SM_SENDWENDRIXGIFTSTATE) out.push_back(std::move(m));
    return out;
  }
  // Works off what waits in the player's queue, on its thread; the
  // idents handled.
  std::vector<std::int32_t> RunQueue() {
    std::vector<std::int32_t> idents;
    w.Sync([&] {
      TProcessMessage m;
      bool other = false;
      while (p->Msg().GetMessage(m, 1, other)) {
        idents.push_back(m.wIdent);
        p->Operate(m);
      }
    });
    return idents;
  }
  test::TempDir dir;
  std::unique_ptr<TEnvirnoment> map;
  test::WorkerThread w;
  TPlayObject* p = nullptr;
};

TEST_F(GiftClaim, RefusedClaimsLeaveThePlayerAsItWas) {
  struct Case {
    const char* what;
    std::int64_t type;
    std::string code;
    bool waiting, tableRequest;
    const char* errorLine;  // nullptr: refused without a line (not garbage)
  } cases[] = {
      {"type 0", 0, "", false, false, "refused: 0 is no gift type"},
      {"negative type", -3, "AB", false, false, "refused: -3 is no gift type"},
      {"code too long", 3, std::string(65, 'C'), false, false, "refused: a code of 65 bytes"},
      {"already waiting", 1, "", true, false, nullptr},
      {"table request under way", 4, "", false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CaptureLog log;
    gate.Clear();
    p->m_boWaitGiftRequest = c.waiting;
    p->m_btLocalSoleGift = 7;
    g_boGetGiftList = c.tableRequest;
    Click(c.type, c.code);
    EXPECT_EQ(p->m_boWaitGiftRequest, c.waiting);
    EXPECT_EQ(p->m_btLocalSoleGift, 7);
    EXPECT_TRUE(States().empty());
    EXPECT_TRUE(Queued().empty());
    for (std::int32_t t : {1, 3, 4}) EXPECT_EQ(TypeState(t), 0) << t;
    if (c.errorLine) {
      EXPECT_TRUE(log.Contains(c.errorLine)) << c.errorLine;
      EXPECT_TRUE(log.Contains("风行者")) << "the line names the player";
    } else {
      EXPECT_TRUE(log.Lines().empty());
    }
  }
  // A code of exactly 64 bytes is not garbage: it goes on (answered here as
  // not queued, there being no gift worker).
  p->m_boWaitGiftRequest = false;
  g_boGetGiftList = false;
  gate.Clear();
  Click(3, std::string(64, 'C'));
  EXPECT_EQ(States().size(), 1u);
}

TEST_F(GiftClaim, AClaimThatCannotBeQueuedIsAnsweredAsFailed) {
  struct Case {
    const char* what;
    const char* key;
    const char* errorLine;
  } cases[] = {
      {"no key set", "", "not sent: no platform key set (Gift_Key)"},
      {"no gift worker here", kGiftClaimTestKey, "not queued: no gift worker on this server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings(c.key, "");
    test::CaptureLog log;
    gate.Clear();
    Click(1, "");
    EXPECT_TRUE(log.Contains(c.errorLine));
    // The claim was recorded and the client told it is under way ...
    auto states = States();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].head.Recog, 0);
    EXPECT_EQ(states[0].head.Param, 1);
    EXPECT_EQ(states[0].head.Tag, 1);
    EXPECT_EQ(states[0].body, R"({"1":1,"3":0,"4":0})");
    // ... and the answer of a claim that could not be sent follows.
    gate.Clear();
    RunQueue();
    EXPECT_FALSE(p->m_boWaitGiftRequest);
    EXPECT_EQ(p->m_btLocalSoleGift, 101);
    states = States();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].head.Recog, 4);
    EXPECT_EQ(states[0].head.Tag, 101);
    EXPECT_EQ(states[0].body, R"({"1":0,"3":0,"4":0})");
    EXPECT_EQ(TypeState(1), 0);
  }
}

// The answers the record per type keeps: granted for 200 and 40002 (had
// it already), else no longer claimed; a granted type stays granted; an
// answer to the script's claim counts for the type it names.
TEST_F(GiftClaim, TheRecordPerTypeFollowsTheAnswers) {
  struct Step {
    std::int32_t claim;  // 0: no own claim, the answer alone (the script's claim)
    std::int64_t code, answerType;
    const char* record;
  } steps[] = {
      {1, 40010, 1, R"({"1":0,"3":0,"4":0})"},
      {1, 200, -1, R"({"1":2,"3":0,"4":0})"},
      {3, 40002, 3, R"({"1":2,"3":2,"4":0})"},
      {3, 40011, 3, R"({"1":2,"3":2,"4":0})"},
      {0, 200, 4, R"({"1":2,"3":2,"4":2})"},
      {7, 200, 7, R"({"1":2,"3":2,"4":2})"},
  };
  Settings(kGiftClaimTestKey, "");
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.claim) + "/" + std::to_string(s.code));
    if (s.claim) {
      Click(s.claim, "");
      Queued();  // the not-queued answer: this step answers itself
    }
    gate.Clear();
    w.Sync([&] { p->m_boWaitGiftRequest = true; });
    p->Msg().SendMsg(nullptr, RM_THR_HTTPGIFT, s.code, s.answerType, 2, 1, "");
    RunQueue();
    EXPECT_FALSE(p->m_boWaitGiftRequest);
    const auto states = States();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].head.Recog, static_cast<std::int32_t>(s.code));
    EXPECT_EQ(states[0].body, s.record);
  }
  // Leaving the game forgets the record.
  LogOut();
  for (std::int32_t t : {1, 3, 4}) EXPECT_EQ(TypeState(t), 0) << t;
}

// A claim answer the platform sent as no JSON object: named in the error
// log with its text; the player still gets its answer, code -1, type -1.
TEST_F(GiftClaim, AnAnswerThatIsNoJsonIsLoggedAndAnsweredWithCodeMinusOne) {
  test::CaptureLog log;
  auto rec = std::make_unique<TGiftThreadData>();
  rec->PlayObject = p;
  rec->RerunMsgId = 1;
  std::memcpy(rec->RetrunBuff, "<html>", 6);
  ProcessGiftMessage(0, std::move(rec));
  EXPECT_TRUE(log.Contains("TMainRunThread.ProcessMessge_Gift2>>>> Json格式有误: <html>"));
  const auto queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].ident, RM_THR_HTTPGIFT);
  EXPECT_EQ(queued[0].w, -1);
  EXPECT_EQ(queued[0].p1, -1);
}

// What the player's claim puts on the wire, for the three gift types the
// client offers; the code is kept whole, yet adds no field and no key.
TEST_F(GiftClaim, TheFormHasAllItsPairsSignedWithoutTheKey) {
  TGiftClaimForm f;
  f.sDomain = kGiftClaimTestVerify;
  f.boGameId = true;
  f.nGameId = kGiftClaimTestGameId;
  f.sRoleName = "风行者";
  f.sServerId = "一区";
  f.sUid = "acc9";
  f.sKey = kGiftClaimTestKey;
  f.nTime = 1700000000;
  f.sRandom = "r4Nd0m9x2Q";
  const std::vector<std::string> plain = {"domain", "game_id",  "gift_type", "rolename", "serverid",
                                          "uid",    "sign",     "rqtime",    "rqrandom"};
  const std::vector<std::string> coded = {"domain", "game_id", "gift_code", "gift_type", "rolename", "serverid",
                                          "uid",    "sign",    "rqtime",    "rqrandom"};
  struct Case {
    std::int32_t type;
    std::string code;
    const std::vector<std::string>* keys;
  } cases[] = {{1, "", &plain}, {3, "x&uid=1sign", &coded}, {3, "AB+C%2", &coded}, {4, "ignored", &plain}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    f.nGiftType = c.type;
    f.sGiftCode = c.code;
    test::THttpTestRequest r;
    r.sBody = GiftClaimQuery(f);
    const auto form = r.Form();
    EXPECT_EQ(GiftClaimKeys(form), *c.keys);
    EXPECT_EQ(r.sBody.find(kGiftClaimTestKey), std::string::npos);
    EXPECT_EQ(GiftClaimValue(form, "sign"), GiftClaimExpectedSign(form));
    EXPECT_EQ(GiftClaimValue(form, "domain"), kGiftClaimTestVerify);
    EXPECT_EQ(GiftClaimValue(form, "game_id"), "27");
    EXPECT_EQ(GiftClaimValue(form, "gift_type"), std::to_string(c.type));
    EXPECT_EQ(GiftClaimValue(form, "rolename"), "风行者");
    if (c.type == kGiftCodeClaimType) EXPECT_EQ(GiftClaimValue(form, "gift_code"), c.code);
  }
  // The script's claim is the same form without game_id.
  f.boGameId = false;
  f.nGiftType = 1;
  test::THttpTestRequest r;
  r.sBody = GiftClaimQuery(f);
  std::vector<std::string> noGameId = plain;
  noGameId.erase(noGameId.begin() + 1);
  EXPECT_EQ(GiftClaimKeys(r.Form()), noGameId);
}

// The whole road in one process: the click, the gift worker's post to the
// loopback platform, the result through the main loop, the answer row on
// the player's thread, the gift state to the client.
TEST_F(GiftClaim, AClaimReachesThePlatformSignedAndItsAnswerTheClient) {
  THttpTestServer platform;
  platform.On("/claim", THttpTestReply::Body(R"({"code":200,"data":{"type":3}})"));
  Settings(kGiftClaimTestKey, platform.BaseUrl());
  test::PartsDouble parts;
  TMainRunThread run(parts.parts, [] {
    TMainRunThread::THooks h;
    h.SendHeartbeat = [] {};
    h.UsedMemory = [] { return std::uint64_t{0}; };
    h.ServerType = [] { return 0; };
    return h;
  }());
  MainRunThread = &run;
  run.StartRun();
  {
    auto gift = MakeGiftServices(std::make_unique<test::OtherDouble>(parts.trail));
    gift->Create("GiftHttpThread");
    gate.Clear();
    Click(3, "x&uid=1sign");
    EXPECT_TRUE(p->m_boWaitGiftRequest);
    EXPECT_EQ(p->m_btLocalSoleGift, 1);
    EXPECT_EQ(TypeState(3), 1);
    // A second click while the first waits is refused.
    Click(3, "other");
    ASSERT_TRUE(platform.WaitRequests(1));
    // The answer comes back through the main loop into the player's queue.
    ASSERT_TRUE(GiftClaimAwait([&] {
      const auto idents = RunQueue();
      return std::find(idents.begin(), idents.end(), RM_THR_HTTPGIFT) != idents.end();
    }));
    gift.reset();
  }
  run.Stop();
  MainRunThread = nullptr;

  const auto reqs = platform.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].sPath, "/claim");
  const auto form = reqs[0].Form();
  EXPECT_EQ(GiftClaimKeys(form),
            (std::vector<std::string>{"domain", "game_id", "gift_code", "gift_type", "rolename", "serverid", "uid",
                                      "sign", "rqtime", "rqrandom"}));
  EXPECT_EQ(GiftClaimValue(form, "gift_code"), "x&uid=1sign");
  EXPECT_EQ(GiftClaimValue(form, "uid"), "acc9");
  EXPECT_EQ(GiftClaimValue(form, "sign"), GiftClaimExpectedSign(form));
  EXPECT_EQ(reqs[0].sBody.find(kGiftClaimTestKey), std::string::npos);
  const std::size_t rqrandom = GiftClaimValue(form, "rqrandom").size();
  EXPECT_GE(rqrandom, 10u);
  EXPECT_LE(rqrandom, 42u);

  EXPECT_FALSE(p->m_boWaitGiftRequest);
  EXPECT_EQ(p->m_btLocalSoleGift, 2);
  EXPECT_EQ(TypeState(3), 2);
  const auto states = States();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].head.Tag, 1);  // under way
  EXPECT_EQ(states[0].head.Param, 3);
  EXPECT_EQ(states[1].head.Recog, 200);
  EXPECT_EQ(states[1].head.Param, 3);
  EXPECT_EQ(states[1].head.Tag, 2);
  EXPECT_EQ(states[1].body, R"({"1":0,"3":2,"4":0})");
}

}  // namespace
}  // namespace quarn
