// .\Setup.json: encodings, sections and keys, and the endpoint checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/GameConfig.h"
#include "config/SetupJson.h"
#include "foundation/TextCoding.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace quarn {
namespace {

// Feeds bytes to ReadSetupJson through a real file and checks the result code, the fields and the
// log. Read writes Setup.json into a temporary folder and parses it into cfg, which begins with
// the built-in values and keeps its changes from one Read to the next within a test. Tests with
// several rows therefore reset cfg or clear the field and the log they look at. ValidateEndpoints
// is tested on configurations changed in memory, without a file.
class SetupJsonTest : public ::testing::Test {
 protected:
  TSetupJsonResult Read(const std::string& bytes) {
    dir.Write("Setup.json", bytes);
    return ReadSetupJson((dir / "Setup.json").string(), cfg);
  }
  test::TempDir dir;
  test::CaptureLog log;
  TGameConfig cfg;
};

// Puts the byte order mark first, FF FE for little endian and FE FF for big endian, then two bytes
// for each code unit. The sign 沙 is U+6C99 and becomes 99 6C or 6C 99.
std::string Utf16(const std::u16string& s, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t c : s) {
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  }
  return out;
}

// A section that is not in the file leaves its fields alone, and so does a missing address inside
// a section that is there. The server name, the database port and the log server keep their
// built-in values.
TEST_F(SetupJsonTest, OnlyPresentSectionsChangeFields) {
  ASSERT_EQ(Read(R"({"Iocp-Service": {"IOCPPort": 7000}})"), TSetupJsonResult::Loaded);
  EXPECT_EQ(cfg.nGatePort, 7000);
  EXPECT_EQ(cfg.sGateAddr, "127.0.0.1");  // missing address keeps the built-in one
  EXPECT_EQ(cfg.sServerName, "Quarn纪元");
  EXPECT_EQ(cfg.nDBPort, 6000);
  EXPECT_EQ(cfg.sLogDBIpAddr, "");
  EXPECT_EQ(cfg.nLogDBPort, 0);
}

// Missing keys are not treated alike: without IOCPPort the port stays 5000, but a Server section
// without ServerName empties the name. A port of 0 counts as missing. The 19 digits given as
// address are cut to 15.
TEST_F(SetupJsonTest, KeysOfPresentSections) {
  struct Case {
    const char* json;
    std::function<bool(const TGameConfig&)> check;
    const char* what;
  } cases[] = {
      {R"({"Iocp-Service": {}})", [](auto& c) { return c.nGatePort == 5000; }, "missing port keeps 5000"},
      {R"({"Iocp-Service": {"IOCPPort": 0}})", [](auto& c) { return c.nGatePort == 5000; }, "zero port keeps 5000"},
      {R"({"Server": {"ServerId": 3}})", [](auto& c) { return c.sServerName.empty() && c.nServerId == 3; },
       "missing ServerName empties it"},
      {R"({"Iocp-Service": {"IOCPIpaddr": "1234567890123456789"}})",
       [](auto& c) { return c.sGateAddr == "123456789012345"; }, "address cut to 15 bytes"},
      {R"({"Iocp-Service": {"IOCPAllowAddrs": ["127.0.0.1", "10.0.0.2"]}})",
       [](auto& c) { return c.GateAllowList() == std::vector<std::string>{"127.0.0.1", "10.0.0.2"}; },
       "allow list as a JSON list"},
      {R"({"QuarnDB-Config": {"QuarnDBPsw": "s3cret", "QuarnDBName": "game"}})",
       [](auto& c) { return c.sQuarnDBPsw == "s3cret" && c.sQuarnDBUser.empty() && c.sQuarnDBName == "game"; },
       "database login"},
      {R"({"Extra": 5, "Logger-Service": {"LoggerIp": "127.0.0.1", "LoggerPort": 9000, "Other": 1}})",
       [](auto& c) { return c.sLogDBIpAddr == "127.0.0.1" && c.nLogDBPort == 9000; }, "unknown members ignored"},
  };
  for (auto& tc : cases) {
    // The reset is needed because absent sections change nothing: the name emptied by the third
    // row would otherwise still be empty in the rows after it.
    cfg = TGameConfig{};
    EXPECT_EQ(Read(tc.json), TSetupJsonResult::Loaded) << tc.what;
    EXPECT_TRUE(tc.check(cfg)) << tc.what;
  }
}

// Each of these must be refused as a whole and not read in part. The UTF-32LE mark begins with FF
// FE, the mark of UTF-16LE, so the longer one has to be recognised first.
TEST_F(SetupJsonTest, RefusedFiles) {
  struct Case {
    // A std::string with a given length, because the UTF-32 marks contain zero bytes at which a
    // plain C string would end: four bytes of mark and two of text make 6.
    std::string bytes;
    const char* what;
  } cases[] = {
      {std::string("\xFF\xFE\x00\x00{}", 6), "UTF-32LE mark"},
      {std::string("\x00\x00\xFE\xFF{}", 6), "UTF-32BE mark"},
      {"{\"Iocp-Service\": ", "broken JSON"},
      {"[1, 2]", "root not an object"},
      {R"({"Iocp-Service": 5})", "section not an object"},
      {R"({"Iocp-Service": {"IOCPPort": "5000"}})", "port as text"},
      {R"({"Iocp-Service": {"IOCPPort": 70000}})", "port out of range"},
      {R"({"Server": {"ServerName": 12}})", "name as a number"},
      {R"({"Server": {"ServerId": 99999999999}})", "number too large"},
  };
  for (auto& tc : cases) {
    // Without this the message of an earlier row would satisfy the check for the file name.
    log.Clear();
    EXPECT_EQ(Read(tc.bytes), TSetupJsonResult::Failed) << tc.what;
    EXPECT_TRUE(log.Contains("Setup.json")) << tc.what;
  }
}

TEST_F(SetupJsonTest, EncodingsKeepChineseNames) {
  const std::string json = R"({"Server": {"ServerName": "沙巴克"}})";
  struct Case {
    std::string bytes;
    const char* what;
  } cases[] = {
      {"\xEF\xBB\xBF" + json, "UTF-8 with mark"},
      {Utf8ToGbk(json), "no mark: GBK"},
      {Utf16(u"{\"Server\": {\"ServerName\": \"沙巴克\"}}", true), "UTF-16LE"},
      {Utf16(u"{\"Server\": {\"ServerName\": \"沙巴克\"}}", false), "UTF-16BE"},
  };
  for (auto& tc : cases) {
    // Emptied so that the right name left by the row before cannot hide a failed reading.
    cfg.sServerName.clear();
    ASSERT_EQ(Read(tc.bytes), TSetupJsonResult::Loaded) << tc.what;
    EXPECT_EQ(cfg.sServerName, "沙巴克") << tc.what;
  }
  // UTF-8 without the mark is read as GBK and does not come out the same.
  ASSERT_EQ(Read(json), TSetupJsonResult::Loaded);
  // The read still reports Loaded, so a wrong encoding shows only in the text. The name has 9
  // bytes in UTF-8 and 6 in GBK.
  EXPECT_NE(cfg.sServerName, "沙巴克");
}

// Nothing was written to the fresh folder. An absent file has its own result and is not mixed up
// with a refused one.
TEST_F(SetupJsonTest, MissingFile) {
  EXPECT_EQ(ReadSetupJson((dir / "Setup.json").string(), cfg), TSetupJsonResult::Missing);
}

// The built-in configuration passes, and each failing row spoils one value of it. The last row
// shows that the allow list may have a blank after the comma and an IPv6 address.
TEST_F(SetupJsonTest, EndpointChecks) {
  struct Case {
    std::function<void(TGameConfig&)> edit;
    bool ok;
    const char* logged;
  } cases[] = {
      {[](auto&) {}, true, ""},
      {[](auto& c) { c.sGateAddr.clear(); }, false, "gate listener (Iocp-Service) address is empty"},
      {[](auto& c) { c.nGatePort = 0; }, false, "gate listener (Iocp-Service) port 0"},
      {[](auto& c) { c.nDBPort = 0; }, false, "database server (DGate-Service) port 0"},
      {[](auto& c) { c.sIDSAddr.clear(); }, false, "session server (Ssid-Service) address is empty"},
      {[](auto& c) { c.nConsolePort = 70000; }, false, "console (Console-Service) port 70000"},
      {[](auto& c) { c.sGateAddr = "gate.local"; }, false, "not an IP address"},
      {[](auto& c) { c.sGateAllowAddrs = ""; }, false, "allow list (IOCPAllowAddrs) is empty"},
      {[](auto& c) { c.sGateAllowAddrs = "127.0.0.1,example"; }, false, "\"example\""},
      {[](auto& c) { c.sGateAllowAddrs = "10.1.2.3, ::1"; }, true, ""},
  };
  for (auto& tc : cases) {
    TGameConfig c;
    tc.edit(c);
    log.Clear();
    EXPECT_EQ(ValidateEndpoints(c), tc.ok) << tc.logged;
    // The log is checked only for refused rows, where the message must name the endpoint or the
    // bad entry.
    if (!tc.ok) {
      EXPECT_TRUE(log.Contains(tc.logged)) << tc.logged;
    }
  }
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

// Reads the sample from the source tree and not from a temporary folder, so a change to the
// built-in values or to the sample can fail here.
TEST(SampleSetupJsonTest, SampleProgramDirectoryStarts) {
  test::CaptureLog log;
  TGameConfig c;
  ASSERT_EQ(ReadSetupJson((test::SourceDir() / "sample/Setup.json").string(), c), TSetupJsonResult::Loaded);
  EXPECT_TRUE(ValidateEndpoints(c));
  EXPECT_EQ(c.sServerName, "Quarn纪元");
  EXPECT_EQ(c.sQuarnDBPsw, "qzj");  // the sample holds no password: the built-in one stays
  EXPECT_EQ(c.nGatePort, 5000);
}

}  // namespace
}  // namespace quarn
