// The gift codes end to end: the built server on the sample, its settings
// naming a loopback platform, fetches the gift table at start (the grocer's
// page shows its first item of type 3); the grocer's claim arrives signed
// with one field of each kind and without the key, and the platform's
// answer reaches the client; so does the client's own claim (its gift
// button, CM_GETWENDRIXGIFTBYTYPE), with game_id and the code kept whole.
// No gift stand-in speaks.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/TextCoding.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ConsoleClient.h"
#include "support/HttpTestServer.h"

namespace quarn::test {
namespace {

// Lower-case hex MD5, as the platform checks the sign.
std::string SampleGiftMd5(const std::string& s) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(s.data(), s.size(), md, &len, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}

constexpr const char* kSampleGiftKey = "Zq7Kp2Lm9Xw4Vb8Nc3Rt6Yh1Jd5Fg0Sa";

class SampleWorldGift : public SampleWorldE2E {
 protected:
  void SetUp() override {
    platform.On("/api/GameApi/getGiftList",
                THttpTestReply::Body(R"({"code":200,"data":[{"type":3,"reward":"10#金创药#2&11#木剑"}]})"));
    platform.On("/api/GameApi/sendGift", THttpTestReply::Body(R"({"code":200,"data":{"type":3}})"));
    // The copy's settings name the platform and its key.
    std::string setup = world.dir.Read("!Setup.txt");
    setup += "\r\nGift_Key=" + std::string(kSampleGiftKey) + "\r\nGift_DomainName=" + platform.BaseUrl() + "\r\n";
    world.dir.Write("!Setup.txt", setup);
  }
  // Opens the grocer's page and runs one of its labels.
  void Grocer(const std::string& label) {
    if (grocer == 0) ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump();
    const std::string index = std::to_string(grocer);
    SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"" + label + "\"}");
  }
  bool Said(const std::string& text) {
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.head.Ident == SM_MERCHANTSAY && m.text.find(text) != std::string::npos;
      });
    });
  }
  THttpTestServer platform;
  std::int32_t grocer = 0;
};

TEST_F(SampleWorldGift, TheTableIsFetchedAtStartAndAClaimIsAnswered) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  // The table request went out at start, signed, and its answer was read.
  ASSERT_TRUE(platform.WaitRequests(1)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("礼包列表加载成功") != std::string::npos; })) << world.Logs();
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  Grocer("@giftshow");
  ASSERT_TRUE(Said("礼包三：金创药 共2个")) << Dump() << world.Logs();

  Grocer("@giftclaim");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SENDWENDRIXGIFTSTATE && m.head.Recog == 200;
    });
  })) << Dump() << world.Logs();

  const auto reqs = platform.Requests();
  const auto claim = std::find_if(reqs.begin(), reqs.end(),
                                  [](const THttpTestRequest& r) { return r.sPath == "/api/GameApi/sendGift"; });
  ASSERT_NE(claim, reqs.end());
  EXPECT_EQ(claim->sBody.find(kSampleGiftKey), std::string::npos);
  std::string joined, sign;
  int uids = 0;
  std::vector<std::string> keys;
  for (const auto& [k, v] : claim->Form()) {
    keys.push_back(k);
    uids += k == "uid";
    if (k == "sign") {
      sign = v;
      joined += kSampleGiftKey;
    } else {
      joined += v;
    }
  }
  EXPECT_EQ(uids, 1);
  EXPECT_EQ(keys, (std::vector<std::string>{"domain", "gift_code", "gift_type", "rolename", "serverid", "uid", "sign",
                                            "rqtime", "rqrandom"}));
  EXPECT_EQ(sign, SampleGiftMd5(joined));
  const std::string stray = world.Logs();
  EXPECT_FALSE(StandInSpoke(stray, "gift service")) << stray;
  EXPECT_FALSE(StandInSpoke(stray, "GiftHttpThread")) << stray;
}

// The back office's gift list reload (console request 2017) reaches the
// gift worker: the table is asked for again and read.
TEST_F(SampleWorldGift, TheConsoleReloadAsksThePlatformForTheTableAgain) {
  std::string text = world.dir.Read("Setup.json");
  const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
  if (bom) text.erase(0, 3);
  nlohmann::json setup = nlohmann::json::parse(text);
  const int consolePort = FreeTcpPort();
  setup["Console-Service"]["ConsolePort"] = consolePort;
  setup["Console-Service"]["ConsoleSecret"] = kConsoleTestSecret;
  world.dir.Write("Setup.json", (bom ? "\xEF\xBB\xBF" : "") + setup.dump(2));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(platform.WaitRequests(1)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("礼包列表加载成功") != std::string::npos; })) << world.Logs();
  EXPECT_EQ(ConsoleAsk(static_cast<std::uint16_t>(consolePort), {ConsoleWithSecret(R"({"msgid":2017})", kConsoleTestSecret)}).bytes,
            "ok");
  auto tableRequests = [&] {
    const auto reqs = platform.Requests();
    return std::count_if(reqs.begin(), reqs.end(),
                         [](const THttpTestRequest& r) { return r.sPath == "/api/GameApi/getGiftList"; });
  };
  EXPECT_TRUE(WaitUntil([&] { return tableRequests() == 2; })) << world.Logs();
  EXPECT_TRUE(WaitUntil([&] {
    const std::string logs = world.Logs();
    const std::size_t first = logs.find("礼包列表加载成功");
    return first != std::string::npos && logs.find("礼包列表加载成功", first + 1) != std::string::npos;
  })) << world.Logs();
  const std::string stray = world.Logs();
  EXPECT_FALSE(StandInSpoke(stray, "gift service")) << stray;
}

// The keys of the claims that reached the platform, each claim's in order.
std::vector<std::vector<std::string>> SampleGiftClaimKeys(const std::vector<THttpTestRequest>& reqs) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : reqs) {
    if (r.sPath != "/api/GameApi/sendGift") continue;
    out.emplace_back();
    for (const auto& [k, v] : r.Form()) out.back().push_back(k);
  }
  return out;
}

TEST_F(SampleWorldGift, TheClientsOwnClaimArrivesSignedAndItsAnswerReachesTheClient) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  // Claims wait while the table is being fetched.
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("礼包列表加载成功") != std::string::npos; })) << world.Logs();
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  SendClient(CM_GETWENDRIXGIFTBYTYPE, 3, 0, 0, "x&uid=1sign");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SENDWENDRIXGIFTSTATE && m.head.Recog == 200;
    });
  })) << Dump() << world.Logs();
  // First the claim under way (gift state 1), then the answer, type 3
  // granted in the record per type.
  std::vector<const WorldMsg*> states;
  for (const WorldMsg& m : got)
    if (m.head.Ident == SM_SENDWENDRIXGIFTSTATE) states.push_back(&m);
  ASSERT_EQ(states.size(), 2u) << Dump();
  EXPECT_EQ(states[0]->head.Recog, 0);
  EXPECT_EQ(states[0]->head.Param, 3);
  EXPECT_EQ(states[0]->head.Tag, 1);
  EXPECT_EQ(states[0]->text, R"({"1":0,"3":1,"4":0})");
  EXPECT_EQ(states[1]->head.Param, 3);
  EXPECT_EQ(states[1]->head.Tag, 2);
  EXPECT_EQ(states[1]->text, R"({"1":0,"3":2,"4":0})");

  const auto reqs = platform.Requests();
  ASSERT_EQ(SampleGiftClaimKeys(reqs),
            (std::vector<std::vector<std::string>>{{"domain", "game_id", "gift_code", "gift_type", "rolename",
                                                    "serverid", "uid", "sign", "rqtime", "rqrandom"}}));
  const auto claim = std::find_if(reqs.begin(), reqs.end(),
                                  [](const THttpTestRequest& r) { return r.sPath == "/api/GameApi/sendGift"; });
  ASSERT_NE(claim, reqs.end());
  EXPECT_EQ(claim->sBody.find(kSampleGiftKey), std::string::npos);
  std::string joined, sign, code, type;
  for (const auto& [k, v] : claim->Form()) {
    if (k == "sign") sign = v;
    if (k == "gift_code") code = v;
    if (k == "gift_type") type = v;
    joined += k == "sign" ? std::string(kSampleGiftKey) : v;
  }
  EXPECT_EQ(code, "x&uid=1sign");
  EXPECT_EQ(type, "3");
  EXPECT_EQ(sign, SampleGiftMd5(joined));
  const std::string stray = world.Logs();
  EXPECT_FALSE(StandInSpoke(stray, "gift service")) << stray;
  EXPECT_FALSE(StandInSpoke(stray, "CM_GETWENDRIXGIFTBYTYPE")) << stray;
}

// A granted claim is one move of the game database's ledger: what the
// script gives is its side, and the client hears of the grant once the
// move has committed. Killed right after that, the player's record lost
// on its way, the gift is there at the next log-on, once.
TEST_F(SampleWorldGift, AGrantKilledRightAfterItsAnswerIsThereAtTheNextLogOn) {
  const std::string fn = "Envir/Market_Def/QFunction-0.txt";
  std::string script = world.dir.Read(fn);
  const auto at = script.find("[@GiftStatusOk]");
  ASSERT_NE(at, std::string::npos);
  script.insert(script.find("#ACT", at) + 4, "\r\nGIVE " + Utf8ToGbk("金币") + " 500");
  world.dir.Write(fn, script);
  editRecord = [](THumData& r) { r.MoneyArr[0] = 100; };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("礼包列表加载成功") != std::string::npos; })) << world.Logs();
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  world.db.SetSwallow(true);
  SendClient(CM_GETWENDRIXGIFTBYTYPE, 3, 0, 0, "k-1");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SENDWENDRIXGIFTSTATE && m.head.Recog == 200;
    });
  })) << Dump() << world.Logs();
  ASSERT_TRUE(KillWorld(server));
  world.db.SetSwallow(false);
  ASSERT_TRUE(RestartWorld(server));
  ASSERT_TRUE(EnterStored("u1", "acc", 8, 20)) << world.Logs();
  EXPECT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_GOLDCHANGED && m.text.find("\"Value\":600") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  EXPECT_TRUE(WaitUntil([&] {
    THumData r;
    return world.db.SavedRecord("u1", r) && r.MoneyArr[0] == 600;
  })) << world.Logs();
}

}  // namespace
}  // namespace quarn::test
