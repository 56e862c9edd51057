/*
 * Sends lines through a user engine over doubles and checks who receives them and with what text,
 * colours and heads. World lines end in the gate double as six-bit coded text, so they are decoded
 * before comparing; lines to players end in the player doubles as plain JSON. Tests with players
 * set the doubles' flags, add them to the engine, send, compare and take them out again. The
 * settings store and the client config source live outside the engine, so two tests set those up
 * first.
 */
#include <gtest/gtest.h>

#include "PlayerDouble.h"
#include "config/ConfigStore.h"
#include "engine/user/LinkSettings.h"
#include "engine/user/UserEngine.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// The engine is declared last because it takes the addresses of both doubles; members are
// destroyed in reverse order, so it goes before them. The four colours differ, so a swapped field
// shows up in the JSON.
struct UserEngineSend : ::testing::Test {
  test::PlayerFactoryDouble factory;
  test::UserGateDouble gate;
  TUserEngine engine{&factory, &gate, [] {
                       TUserEngineSettings s;
                       s.btCryMsgFColor = 249;
                       s.btCryMsgBColor = 250;
                       s.btRedMsgFColor = 251;
                       s.btRedMsgBColor = 252;
                       return s;
                     }()};
  test::UserGateDouble::WorldMsg Last() {
    // The failed expectation does not end the test, so an empty list yields a default message
    // instead of calling back() on nothing.
    auto w = gate.WorldCopy();
    EXPECT_FALSE(w.empty());
    return w.empty() ? test::UserGateDouble::WorldMsg{} : w.back();
  }
};

TEST_F(UserEngineSend, WorldLinesCarryTheirJsonAndHeads) {
  struct Case {
    int nSendMsgType;
    const char* src;
    bool carries;
  };
  // Rows one and three share a source and differ only in type: 2 leaves SendName out, 0 carries
  // it. Rows two and four do the same for types 1 and 0.
  for (const Case& c : {Case{2, "A", false}, Case{1, "", true}, Case{0, "A", true}, Case{0, "", false}}) {
    engine.SendBroadCastMsgOfFilter("m", 3, 4, 0, c.src, "id", c.nSendMsgType);
    std::string json = DeCodeString(Last().text);
    EXPECT_EQ(json.find("SendName") != std::string::npos, c.carries) << c.nSendMsgType << " " << c.src;
    EXPECT_EQ(Last().head.Ident, SM_SYSMESSAGE);
  }

  engine.SendBroadCastMsg("red");
  EXPECT_EQ(DeCodeString(Last().text), R"({"Msg":"red","FColor":251,"BColor":252})");
  // The head's length counts the coded text, not the decoded JSON.
  EXPECT_EQ(Last().head.nLength, static_cast<std::int32_t>(Last().text.size()));
}

// The engine as the server builds it: a red line takes its colours from the
// settings store, and a reload of the settings file is in force at once.
TEST(UserEngineSendSettings, RedLinesTakeTheSettingsColoursAndFollowAReload) {
  test::TempDir dir;
  g_DataConfig.Create(dir.path().string());
  test::PlayerFactoryDouble factory;
  test::UserGateDouble gate;
  TUserEngine engine{&factory, &gate, UserEngineSettingsFromConfig()};
  engine.SendBroadCastMsg("red");
  auto last = [&gate] {
    auto w = gate.WorldCopy();
    return w.empty() ? std::string() : DeCodeString(w.back().text);
  };
  EXPECT_EQ(last(), R"({"Msg":"red","FColor":255,"BColor":56})");
  dir.Write("!Setup.txt", "[Setup]\r\nRedMsgFColor=70\r\nRedMsgBColor=71\r\n");
  ASSERT_TRUE(g_DataConfig.LoadConfig(true));
  // The same engine sends again without being rebuilt, so colours copied once at construction
  // would still give 255 and 56 here.
  engine.SendBroadCastMsg("red");
  EXPECT_EQ(last(), R"({"Msg":"red","FColor":70,"BColor":71})");
}

TEST_F(UserEngineSend, PlayerLinesSkipGhostsAndFilters) {
  test::PlayerDouble a("u1", "A", "a"), b("u2", "B", "b"), c("u3", "C", "c");
  b.m_Ghost = true;
  c.m_Filter = true;
  for (auto* p : {&a, &b, &c}) engine.AddPlayer(p);
  engine.SendBroadCastMsg("hello", 0);
  EXPECT_EQ(a.SysMsgs(), 1);
  EXPECT_EQ(b.SysMsgs(), 0);
  EXPECT_EQ(c.SysMsgs(), 0);
  // The players are locals while the engine belongs to the fixture and outlives them, so they must
  // leave its table before the test returns.
  for (auto* p : {&a, &b, &c}) engine.DelPlayer(p);
}

// A line to one map's players, with the sender's name and user id.
TEST_F(UserEngineSend, AMapLineReachesThatMapsPlayersOnly) {
  test::PlayerDouble a("u1", "A", "a"), b("u2", "B", "b"), c("u3", "C", "c");
  b.m_Map = "0";
  c.m_Ghost = true;
  for (auto* p : {&a, &b, &c}) engine.AddPlayer(p);
  engine.SendBroadCastMsg("hi", 5, 6, "3", "A", "u1");
  // Stops the test on a mismatch, so the index below never reads an empty list.
  ASSERT_EQ(a.Sent(), std::vector<std::int32_t>{SM_SYSMESSAGE});
  EXPECT_EQ(a.SentText()[0], R"({"Msg":"hi","FColor":5,"BColor":6,"Type":0,"SendName":"A","SendId":"u1"})");
  EXPECT_TRUE(b.Sent().empty());
  EXPECT_TRUE(c.Sent().empty());
  engine.SendBroadCastMsg("hi", 5, 6, "", "A", "u1");
  EXPECT_EQ(a.Sent().size(), 1u);
  for (auto* p : {&a, &b, &c}) engine.DelPlayer(p);
}

TEST_F(UserEngineSend, MapAndRangeSelectTheReceivers) {
  test::PlayerDouble a("u1", "A", "a"), b("u2", "B", "b"), c("u3", "C", "c");
  b.m_X = 10;
  c.m_Map = "0";
  c.m_Dead = true;
  for (auto* p : {&a, &b, &c}) engine.AddPlayer(p);
  engine.SendCustomMsg("m", 1, 2, 3, 4, "");
  engine.SendCustomMsg("m", 1, 2, 3, 4, "0");
  EXPECT_EQ(a.m_Custom.load(), 1);
  // Being dead does not keep c from custom messages: it counts both calls, while a, on another
  // map, counts only the first.
  EXPECT_EQ(c.m_Custom.load(), 2);
  engine.GotoLabel("@x", "3", &a, 0, 5, false);  // b is 10 cells away
  EXPECT_EQ(a.m_Label, "@x");
  EXPECT_EQ(b.m_Label, "");
  EXPECT_EQ(c.m_Label, "");
  // The mark 1 leaves the sender out.
  engine.GotoLabel("@y", "3", &a, 1, 0, false);
  EXPECT_EQ(a.m_Label, "@x");
  // Range 0 sets no distance limit: b, left out by range 5 above, is reached now.
  EXPECT_EQ(b.m_Label, "@y");
  engine.SendQuestMsg("q");
  EXPECT_EQ(a.m_Quest, "q");
  EXPECT_EQ(c.m_Quest, "");  // dead
  for (auto* p : {&a, &b, &c}) engine.DelPlayer(p);
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

// Returning false tells the engine there is no copy for the label, and nothing is sent.
bool SendTestCopies(std::string_view label, std::string& copy) {
  if (label != "cfg_suit") return false;
  copy = R"({"LableName":"cfg_suit"})";
  return true;
}

TEST_F(UserEngineSend, ClientConfigGoesToLivePlayersWhenTheTableHasAVersion) {
  SetClientConfigSource(&SendTestCopies);
  test::PlayerDouble a("u1", "A", "a"), b("u2", "B", "b");
  b.m_Ghost = true;
  for (auto* p : {&a, &b}) engine.AddPlayer(p);
  engine.SendClientConfig("cfg_none");
  EXPECT_TRUE(a.Sent().empty());
  engine.SendClientConfig("cfg_suit");
  EXPECT_EQ(a.Sent(), std::vector<std::int32_t>{SM_CLIENTCONFIG});
  EXPECT_EQ(a.SentText().back(), R"({"LableName":"cfg_suit"})");
  EXPECT_EQ(a.SentParam().back(), 1);  // a reload's copy; the login's copies carry 0
  EXPECT_TRUE(b.Sent().empty());
  for (auto* p : {&a, &b}) engine.DelPlayer(p);
  // The source is set through a free function, not on this engine, so it is cleared for the tests
  // that follow.
  SetClientConfigSource(nullptr);
}

}  // namespace
}  // namespace quarn
