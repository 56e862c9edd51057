// The platform titles end to end: the built server on the sample, its
// settings naming a loopback platform, fetches the title list at start,
// signed and without the key on the wire; the main loop publishes it and
// the grocer's page shows the title id and its first entry to the client.
// No stand-in of the web services speaks.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/HttpTestServer.h"

namespace quarn::test {
namespace {

std::string SampleTitlesMd5(const std::string& s) {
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

constexpr const char* kSampleTitlesKey = "Tq7Kp2Lm9Xw4Vb8Nc3Rt6Yh1Jd5Fg0Sb";

class SampleWorldTitles : public SampleWorldE2E {
 protected:
  void SetUp() override {
    platform.On("/api/GameApi/getTitleList",
                THttpTestReply{200, R"({"code":200,"data":{"chenghao_id":7,"list":[{"id":4,"content":25,)"
                                    R"("is_percent":1,"desc":"金牌会员"},{"id":5,"content":0,"desc":"x"}]}})"});
    std::string setup = world.dir.Read("!Setup.txt");
    setup += "\r\nGift_Key=" + std::string(kSampleTitlesKey) + "\r\nGift_DomainName=" + platform.BaseUrl() + "\r\n";
    world.dir.Write("!Setup.txt", setup);
  }
  THttpTestServer platform;
  std::int32_t grocer = 0;
};

TEST_F(SampleWorldTitles, TheTitleListIsFetchedAtStartPublishedAndShown) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(WaitUntil([&] {
    const auto reqs = platform.Requests();
    return std::any_of(reqs.begin(), reqs.end(),
                       [](const THttpTestRequest& r) { return r.sPath == "/api/GameApi/getTitleList"; });
  })) << world.Logs();
  // Published by the main loop (its summary is logged after).
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("WendrixTile ID:4 - 25 ") != std::string::npos; }))
      << world.Logs();

  const auto reqs = platform.Requests();
  const auto req = std::find_if(reqs.begin(), reqs.end(),
                                [](const THttpTestRequest& r) { return r.sPath == "/api/GameApi/getTitleList"; });
  ASSERT_NE(req, reqs.end());
  EXPECT_EQ(req->sBody.find(kSampleTitlesKey), std::string::npos);
  std::vector<std::string> keys;
  std::string joined, sign;
  for (const auto& [k, v] : req->Form()) {
    keys.push_back(k);
    if (k == "sign") {
      sign = v;
      joined += kSampleTitlesKey;
    } else {
      joined += v;
    }
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"domain", "game_id", "sign", "rqtime", "rqrandom"}));
  EXPECT_EQ(sign, SampleTitlesMd5(joined));

  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@titleshow\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("称号7：金牌会员 25") != std::string::npos;
    });
  })) << Dump() << world.Logs();

  const std::string logs = world.Logs();
  for (const char* w : {"web services", "web workers", "companion platform", "titles"})
    EXPECT_FALSE(StandInSpoke(logs, w)) << w << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
