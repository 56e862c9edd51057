// The server's identity between .\Setup.json and .\!Setup.txt, and the
// gift-service signing key, which never leaves the store in clear.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/IniDoc.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using Opt = std::optional<std::string>;

TIniDoc ReadIni(const test::TempDir& dir, const char* name) {
  TIniDoc d;
  d.LoadFile((dir / name).string());
  return d;
}

TEST(IdentityTest, SetupTxtDecidesOverSetupJsonAndCompletesFromIt) {
  struct Case {
    const char* name;
    const char* json;          // the Setup.json sections besides the defaults
    Opt txtName, txtGate;      // [Server] keys of !Setup.txt (nullopt: absent)
    std::string wantName, wantGate;
  } cases[] = {
      {"json name, no key", R"("Server": {"ServerName": "甲区"})", std::nullopt, std::nullopt, "甲区", "127.0.0.1"},
      {"key wins", R"("Server": {"ServerName": "甲区"})", "乙区", std::nullopt, "乙区", "127.0.0.1"},
      {"no json section", R"("Console-Service": {"ConsolePort": 0})", std::nullopt, std::nullopt, "Quarn纪元",
       "127.0.0.1"},
      {"json gate", R"("Iocp-Service": {"IOCPIpaddr": "127.0.0.2"})", std::nullopt, std::nullopt, "Quarn纪元",
       "127.0.0.2"},
      {"gate key wins", R"("Iocp-Service": {"IOCPIpaddr": "127.0.0.2"})", std::nullopt, "127.0.0.3", "Quarn纪元",
       "127.0.0.3"},
      {"empty keys count as missing", R"("Server": {"ServerName": "甲区"})", "", "", "甲区", "127.0.0.1"},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    test::TempDir dir;
    dir.Write("Setup.json", std::string("\xEF\xBB\xBF{") + tc.json + "}");  // UTF-8 with its mark
    TIniDoc txt;
    txt.Set("Setup", "GenMonRate", "10");
    if (tc.txtName) txt.Set("Server", "ServerName", *tc.txtName);
    if (tc.txtGate) txt.Set("Server", "GateAddr", *tc.txtGate);
    // The network page's keys are written but never read back.
    txt.Set("Server", "DBAddr", "10.9.9.9");
    txt.Set("Server", "IDSPort", "7777");
    ASSERT_TRUE(txt.SaveFile((dir / "!Setup.txt").string(), 0600));
    TConfigStore store;
    store.Create(dir.path().string());
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store->sServerName, tc.wantName);
    EXPECT_EQ(store->sGateAddr, tc.wantGate);
    EXPECT_EQ(store->sDBAddr, "127.0.0.1");
    EXPECT_EQ(store->nIDSPort, 5600);
    TIniDoc after = ReadIni(dir, "!Setup.txt");
    EXPECT_EQ(after.Get("Server", "ServerName"), tc.wantName);  // a missing key gets the json value
    EXPECT_EQ(after.Get("Server", "GateAddr"), tc.wantGate);
  }
}

TEST(IdentityTest, LongAddressesKeepTheirFirstFifteenBytes) {
  test::TempDir dir;
  dir.Write("Setup.json", "{}");
  dir.Write("!Setup.txt", "[Server]\r\nMsgSrvAddr=1234567890123456789\r\nLogServerAddr=192.168.1.1\r\n");
  TConfigStore store;
  store.Create(dir.path().string());
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store->sMsgSrvAddr, "123456789012345");
  EXPECT_EQ(store->sLogServerAddr, "192.168.1.1");
}

constexpr const char* kOwnKey = "Zq7Kp2Lm9Xw4Vb8Nc3Rt6Yh1Jd5Fg0Sa";
// No key is built in: without one the platform requests are not sent.
constexpr const char* kBuiltInKey = "";

TEST(IdentityTest, GiftKeyNeverReachesLogsOrViews) {
  struct Case {
    Opt stored;
    std::string want;
  } cases[] = {
      {kOwnKey, kOwnKey},
      {"", kBuiltInKey},          // an empty key stays empty
      {std::nullopt, kBuiltInKey},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.stored ? *tc.stored : "<missing>");
    test::TempDir dir;
    test::CaptureLog log;
    dir.Write("Setup.json", "\xEF\xBB\xBF" R"({"Server": {"ServerName": "一区"}})");
    dir.Write("Envir/RedVar.txt", "");
    if (tc.stored) {
      // A shared file, a value that overflows and a value that is refused: all logged.
      dir.Write("!Setup.txt", "[Setup]\r\nGift_Key=" + *tc.stored + "\r\nGoldNumMax=999999999999\r\n");
      ::chmod((dir / "!Setup.txt").c_str(), 0644);
    }
    TConfigStore store;
    store.Create(dir.path().string());
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store->Gift_Key, tc.want);
    ASSERT_TRUE(store.LoadConfig(true));
    ASSERT_TRUE(store.LoadConfig(false));
    for (int g = 0; g < kConfigTypeCount; ++g) EXPECT_TRUE(store.SaveConfig(static_cast<TConfigType>(g))) << g;
    store.GetOpenKuafu();
    EXPECT_EQ(store->Gift_Key, tc.want);
    EXPECT_EQ(ReadIni(dir, "!Setup.txt").Get("Setup", "Gift_Key"), tc.want);

    if (tc.stored) {
      EXPECT_GT(log.Count(), 0u);
    }
    if (!tc.want.empty())
      for (auto& l : log.Lines()) EXPECT_EQ(l.text.find(tc.want), std::string::npos) << l.text;
    if (!tc.stored) {  // created by the server: only its user may read it
      struct stat st;
      ASSERT_EQ(::stat((dir / "!Setup.txt").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
  }
}

}  // namespace
}  // namespace quarn
