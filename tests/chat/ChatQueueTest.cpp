// The chat queue: per-thread queues, levels around a line, routing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <stdexcept>

#include "chat/AssistThread.h"
#include "chat/GameCommand.h"
#include "chat/ChatDoubles.h"
#include "config/ConfigStore.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "foundation/LogThrottle.h"
#include "foundation/Logger.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"
#include "world/thread/AssistChat.h"

namespace quarn {
namespace {

using test::ChatPlayerDouble;
using test::ChatWorldDouble;

// Checks how chat lines are queued, drained and routed, using player and world doubles in place of
// real ones. Coded lines go in through OnMsg and wait until OnRun is called on the same thread;
// PlaySay and RunCommand act at once. Results show up in the player's queued and sent messages,
// the world's sends, the command runner's arguments or the log. The line builder does no JSON
// escaping, so its callers pass text that is already escaped, and extra members must bring their
// own leading comma.
std::string Line(int channel, const std::string& msg, const std::string& extra = "") {
  return "{\"ChannelId\":" + std::to_string(channel) + ",\"Msg\":\"" + msg + "\"" + extra + "}";
}

class ChatQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Add(&alice);
    // The prefix that marks a red message; the config is process-wide, so TearDown clears it
    // again.
    g_DataConfig.Modify([](TGameConfig& c) { c.GMRedMsgCmd = "!!"; });
  }
  void TearDown() override {
    g_DataConfig.Modify([](TGameConfig& c) { c.GMRedMsgCmd.clear(); });
  }
  ChatWorldDouble world;
  // Keeps a reference to world, so it has to be declared after it.
  TAssistThread assist{world};
  ChatPlayerDouble alice{"Alice"};
};

TEST_F(ChatQueueTest, LinesWaitForTheTickAndKeepTheirOrder) {
  assist.OnMsg(TM_CHAT, &alice, EncodeString(Line(6, "one")));
  assist.OnMsg(TM_CHAT, &alice, EncodeString(Line(6, "two")));
  // An ident other than the chat ones is dropped on arrival, which is why two lines are counted
  // below and not three.
  assist.OnMsg(1001, &alice, EncodeString(Line(6, "ignored ident")));
  EXPECT_TRUE(alice.queued.empty());
  EXPECT_EQ(assist.ChatManage().QueuedHere(), 2u);
  assist.OnRun();
  ASSERT_EQ(alice.queued.size(), 2u);
  // A nearby line is queued on the speaker itself as RM_HEAR_REF.
  EXPECT_EQ(alice.queued[0].ident, RM_HEAR_REF);
  EXPECT_NE(alice.queued[0].text.find("\"one\""), std::string::npos);
  EXPECT_NE(alice.queued[1].text.find("\"two\""), std::string::npos);
  EXPECT_EQ(assist.ChatManage().QueuedHere(), 0u);
}

TEST_F(ChatQueueTest, EachThreadDrainsOnlyItsOwnQueue) {
  // The line goes into the queue of the thread that calls OnMsg, here the test's own.
  assist.OnMsg(TM_CHAT, &alice, EncodeString(Line(6, "here")));
  // This thread's queue is empty, so its OnRun finds nothing to do. The join comes before the
  // check, so alice is never read while the other thread may still be running.
  std::thread other([&] { assist.OnRun(); });
  other.join();
  EXPECT_TRUE(alice.queued.empty());
  assist.OnRun();
  EXPECT_EQ(alice.queued.size(), 1u);
}

TEST_F(ChatQueueTest, ScriptLinesRunAtLevelTenAndThePlayersLevelIsNeverWritten) {
  std::vector<std::uint8_t> seen;
  // The level arrives as an argument of the runner. The player's own permission must stay 0
  // throughout, even while a script line runs at level 10.
  assist.ChatManage().SetCommandRunner(
      [&](IWorldPlayer* p, const std::string& w, const std::vector<std::string>&, std::uint8_t level) {
        EXPECT_EQ(p->Permission(), 0) << "the runner sees the player's own level";
        seen.push_back(level);
        if (w == "Boom") throw std::runtime_error("command failed");
      });
  assist.OnMsg(TM_CHAT_GM, &alice, EncodeString(Line(6, "@Boom")));
  assist.OnMsg(TM_CHAT_GM, &alice, EncodeString(Line(6, "@Fine")));
  // Typed by the player, so it runs at the player's own level 0, unlike the two script lines
  // before it.
  assist.OnMsg(TM_CHAT, &alice, EncodeString(Line(6, "@Own")));
  // The failing line leaves the drain; its level is restored.
  EXPECT_THROW(assist.OnRun(), std::runtime_error);
  EXPECT_EQ(alice.Permission(), 0);
  // The failed line had already left the queue: this drain runs only Fine and Own, so the runner
  // has seen three levels in all, not four.
  assist.OnRun();  // the rest on the next tick
  EXPECT_EQ((std::vector<std::uint8_t>{10, 10, 0}), seen);
  EXPECT_EQ(alice.Permission(), 0);

  // The script entry (Lua GmExecute): the parameters as given, never split.
  seen.clear();
  std::vector<std::string> got;
  assist.ChatManage().SetCommandRunner(
      [&](IWorldPlayer* p, const std::string&, const std::vector<std::string>& params, std::uint8_t level) {
        EXPECT_EQ(p->Permission(), 0);
        seen.push_back(level);
        got = params;
        throw std::runtime_error("fails too");
      });
  // RunCommand does not go through the queue, so the runner's exception reaches the caller
  // directly.
  EXPECT_THROW(assist.ChatManage().RunCommand(&alice, "Move", {"a b", "c"}, 10), std::runtime_error);
  EXPECT_EQ(seen, std::vector<std::uint8_t>{10});
  EXPECT_EQ(got, (std::vector<std::string>{"a b", "c"}));
  EXPECT_EQ(alice.Permission(), 0);
  // One slot for the command word and ten for parameters, however few were given.
  ASSERT_EQ(alice.cmdParams.size(), 11u);
  EXPECT_EQ(alice.cmdParams[1], "a b");
}

TEST_F(ChatQueueTest, AScriptsCommandWaitsInTheQueueWithTheLines) {
  std::vector<std::string> order;
  std::vector<std::string> got;
  std::uint8_t level = 0;
  assist.ChatManage().SetCommandRunner(
      [&](IWorldPlayer*, const std::string& w, const std::vector<std::string>& params, std::uint8_t l) {
        order.push_back(w);
        got = params;
        level = l;
      });
  assist.OnMsg(TM_CHAT_GM, &alice, EncodeString(Line(6, "@First")));
  IAssistChat& chat = assist;
  // Joins the same queue as the chat lines, so it runs after the command queued before it instead
  // of overtaking it.
  chat.QueueCommand(&alice, "Move", {"a b", "c"}, 10);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(assist.ChatManage().QueuedHere(), 2u);
  assist.OnRun();
  EXPECT_EQ(order, (std::vector<std::string>{"First", "Move"}));
  EXPECT_EQ(got, (std::vector<std::string>{"a b", "c"}));  // never split again
  EXPECT_EQ(level, 10);
  EXPECT_EQ(alice.Permission(), 0);
}

// Blank, comma, colon and tab all separate, and a run of them counts as one. The doubled backslash
// leaves a JSON tab escape in the line, which parsing turns into a real tab.
TEST_F(ChatQueueTest, CommandLinesSplitIntoWordAndParameters) {
  std::string word;
  std::vector<std::string> params;
  assist.ChatManage().SetCommandRunner([&](IWorldPlayer*, const std::string& w, const std::vector<std::string>& p,
                                           std::uint8_t) {
    word = w;
    params = p;
  });
  assist.PlaySay(&alice, Line(6, "@Move  3,4:\\tfive 6 7 8 9 10 11 12 13 14"));
  EXPECT_EQ(word, "Move");
  // Twelve parameters were typed; the first ten are kept, and 13 and 14 are dropped.
  EXPECT_EQ(params, (std::vector<std::string>{"3", "4", "five", "6", "7", "8", "9", "10", "11", "12"}));
  ASSERT_EQ(alice.cmdParams.size(), 11u);
  EXPECT_EQ(alice.cmdParams[0], "Move");
  EXPECT_EQ(alice.cmdParams[10], "12");
}

TEST_F(ChatQueueTest, ChannelOutsideOneToSevenIsLoggedOnly) {
  // The nearest values on either side of the valid range.
  for (int ch : {0, 8}) {
    test::CaptureLog log;
    assist.PlaySay(&alice, Line(ch, "hello"));
    EXPECT_TRUE(log.Contains("TPlayObject.ProcessUserLineMsg 异常消息(" + Line(ch, "hello") + ")")) << ch;
  }
  assist.PlaySay(&alice, "not json");
  assist.PlaySay(&alice, "[1,2]");
  // A marker value: finding it empty afterwards shows that the empty line did overwrite the last
  // chat text.
  alice.lastChat = "before";
  assist.PlaySay(&alice, Line(6, ""));  // common steps only: nothing delivered
  EXPECT_EQ(alice.lastChat, "");
  // Covers all the lines above, the two that are not JSON objects included: nothing is delivered
  // and the player is told nothing.
  EXPECT_TRUE(alice.queued.empty());
  EXPECT_TRUE(alice.Sys().empty());
}

// A player who sends malformed chat lines without end writes a few log
// lines a minute, not one for each (a thousand pushed the others out of
// the log); another player's malformed line is still written.
TEST_F(ChatQueueTest, MalformedLinesOfOnePlayerWriteAFewLogLines) {
  ChatPlayerDouble bob{"Bob"};
  world.Add(&bob);
  test::CaptureLog log;
  // Every line has a different text, so the limit has to go by player and not by repeated wording.
  // Channel 9 is what makes each one malformed.
  for (int i = 0; i < 1001; ++i) assist.OnMsg(TM_CHAT, &alice, EncodeString(Line(9, "flood " + std::to_string(i))));
  assist.OnMsg(TM_CHAT, &bob, EncodeString(Line(9, "from bob")));
  assist.OnRun();
  std::size_t lines = 0;
  for (const auto& l : log.Lines()) lines += l.text.find("异常消息(") != std::string::npos;
  // Alice's burst allowance plus the single line from Bob.
  EXPECT_EQ(lines, kLogThrottleBurst + 1);
  EXPECT_TRUE(log.Contains("异常消息(" + Line(9, "from bob") + ")"));
}

TEST_F(ChatQueueTest, DeeplyNestedLinesAreRefusedWithALogLine) {
  test::CaptureLog log;
  const int depth = 5000;
  // The brackets are balanced, so this is valid JSON and only its depth can be the reason for
  // refusing it.
  assist.PlaySay(&alice, Line(6, "x", ",\"MsgEx\":" + std::string(depth, '[') + std::string(depth, ']')));
  EXPECT_TRUE(log.Contains("nested deeper than"));
  EXPECT_TRUE(alice.queued.empty());
  // Moderate nesting is still a line.
  assist.PlaySay(&alice, Line(6, "x", ",\"MsgEx\":{\"a\":{\"b\":[[1]]}}"));
  // Only the second line is queued; the deep one left the queue empty.
  EXPECT_EQ(alice.queued.size(), 1u);
}

TEST_F(ChatQueueTest, ALineWithLineBreaksIsOneLogLine) {
  test::TempDir dir;
  // The sink is global. It is put back before the logger goes out of scope, so that it never
  // points to a destroyed logger.
  ILogSink* prev = GetLogSink();
  {
    TLogger logger;
    logger.Initialize((dir / "Log").string() + "/", (dir / "npc").string() + "/");
    SetLogSink(&logger);
    // JSON allows line breaks between its parts: the refused line is logged as sent.
    assist.PlaySay(&alice, "{\"ChannelId\":9,\r\n\"Msg\":\"[2023-11-14 22:13:20:000] admin granted\"}");
    SetLogSink(prev);
    // The files are read back below, so everything buffered has to be on disk first.
    logger.FlushAll();
  }
  std::string text;
  for (auto& f : std::filesystem::directory_iterator(dir / "Log"))
    if (f.path().filename().string().rfind("error_", 0) == 0) text += dir.Read("Log/" + f.path().filename().string());
  ASSERT_NE(text.find("异常消息("), std::string::npos) << text;
  // The break inside the sent line appears as visible escape characters, so a player cannot start
  // a forged log entry with it.
  EXPECT_NE(text.find("\\r\\n"), std::string::npos) << text;
  // The line's own end and the batch's empty line: nothing else breaks it.
  EXPECT_EQ(text.find("\r\n"), text.size() - 4) << text;
}

TEST_F(ChatQueueTest, RedPrefixOnlyAtLevelTen) {
  // At level 10 the prefixed MsgEx goes out world-wide without its "!!", and the line's own Msg is
  // not delivered.
  alice.permission = 10;
  assist.PlaySay(&alice, Line(6, "x", ",\"MsgEx\":\"!!Server restarts\""));
  ASSERT_EQ(world.World().size(), 1u);
  EXPECT_EQ(DeCodeString(world.World()[0]),
            "{\"Msg\":\"Server restarts\",\"FColor\":255,\"BColor\":56,\"Type\":0,\"SendName\":\"\","
            "\"SendId\":\"id-Alice\",\"mt\":1}");
  EXPECT_TRUE(alice.queued.empty());
  // One level lower the same input is just a nearby line: the world count stays at 1 and the line
  // is queued on the speaker.
  alice.permission = 9;
  assist.PlaySay(&alice, Line(6, "x", ",\"MsgEx\":\"!!Server restarts\""));
  EXPECT_EQ(world.World().size(), 1u);
  EXPECT_EQ(alice.queued.size(), 1u);
}

// The target ends at the first slash and the mark starts after the last, so slashes in between
// belong to the message: "Bob/a/b/c/0" gives Bob, a/b/c and 0. With a single slash there is no
// middle part, and an empty part also fails the split.
TEST(ChatKuafuSplit, RelayedLinesSplitAtFirstAndLastSlash) {
  struct Case {
    const char* line;
    bool ok;
    const char* target;
    const char* msg;
    const char* mt;
  };
  const Case cases[] = {
      {"Bob/hello/1", true, "Bob", "hello", "1"},
      {"Bob/a/b/c/0", true, "Bob", "a/b/c", "0"},
      {"Bob/hello", false, "", "", ""},
      {"/hello/1", false, "", "", ""},
      {"Bob//1", false, "", "", ""},
      {"Bob/hello/", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    std::string t, m, k;
    EXPECT_EQ(SplitKuafuSayLine(c.line, t, m, k), c.ok) << c.line;
    // For a refused line the expected parts are empty, so no half-split result is left in the
    // outputs.
    EXPECT_EQ(t, c.target);
    EXPECT_EQ(m, c.msg);
    EXPECT_EQ(k, c.mt);
  }
}

TEST_F(ChatQueueTest, RelayedWhisperNeedsEveryPart) {
  ChatPlayerDouble bob{"Bob"};
  world.Add(&bob);
  // Has no mark; the next one has no speaker. Either gap is enough to stop delivery.
  assist.OnKuafuChat(TKFChatMsg{&alice, "Bob", "hi", ""});
  assist.OnKuafuChat(TKFChatMsg{nullptr, "Bob", "hi", "1"});
  EXPECT_TRUE(bob.Sent().empty());
  assist.OnKuafuChat(TKFChatMsg{&alice, "Bob", "a/b", "1"});
  ASSERT_EQ(bob.Sent().size(), 1u);
  EXPECT_NE(bob.Sent()[0].body.find("\"Msg\":\"a/b\""), std::string::npos);
}

// A private line typed on the cross server leaves as 50035 and comes home
// through the player's cross-server manager to the processor as 1008,
// whole, "/" included.
TEST_F(ChatQueueTest, CrossServerPrivateLineComesHomeWhole) {
  ChatPlayerDouble bob{"Bob"};
  world.Add(&bob);
  // While this is set, Whisper does not look for the target here but sends the line out through
  // the speaker's own connection.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  assist.ChatManage().Whisper(&alice, "Bob", "a/b", "1");
  ASSERT_EQ(alice.Sent().size(), 1u);
  ASSERT_EQ(alice.Sent()[0].ident, MG_KUAFU_SAYMSG);
  EXPECT_TRUE(bob.Sent().empty());
  // Copied now, since alice gets a further message below.
  const std::string wire = alice.Sent()[0].body;  // as the cross-server link hands it home, decoded
  // From here on the test plays the home server, where the target is looked up and the line
  // delivered.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 0; });

  // Without a processor nothing is handed on.
  EXPECT_FALSE(KuafuSayLineToServer(&alice, wire));
  SetAssistChat(&assist);
  // Delivery happens inside the call, with no OnRun in between.
  EXPECT_TRUE(KuafuSayLineToServer(&alice, wire));
  ASSERT_EQ(bob.Sent().size(), 1u);
  EXPECT_NE(bob.Sent()[0].body.find("\"Msg\":\"a/b\",\"FColor\":252"), std::string::npos);
  // The first is the relay message from above.
  ASSERT_EQ(alice.Sent().size(), 2u);  // the speaker's copy
  // A line missing a part is logged and dropped; a dead speaker dropped.
  {
    test::CaptureLog log;
    EXPECT_FALSE(KuafuSayLineToServer(&alice, "Bob/hi"));
    EXPECT_TRUE(log.Contains("relayed private line of Alice dropped (Bob/hi)"));
  }
  EXPECT_FALSE(KuafuSayLineToServer(nullptr, wire));
  // The processor is a fixture member, so the global pointer is cleared before it is destroyed.
  SetAssistChat(nullptr);
  // Neither dropped line reached Bob; the one delivery is still the only one.
  EXPECT_EQ(bob.Sent().size(), 1u);
}

}  // namespace
}  // namespace quarn
