// The channels: common steps, waits, levels, private lines, world lines.
#include <gtest/gtest.h>

#include <condition_variable>

#include "chat/AssistThread.h"
#include "chat/ChatBodies.h"
#include "chat/ChatDoubles.h"
#include "chat/ChatServices.h"
#include "chat/GameCommand.h"
#include "config/ConfigStore.h"
#include "engine/startup/DenySayList.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/FakeClock.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

using test::ChatPlayerDouble;
using test::ChatWorldDouble;

// Answers the ban question for one account, the one named in `banned`. For other accounts `n`
// stays as the caller passed it, so the return value has to be checked first.
class BanDouble final : public IChatBanList {
 public:
  bool IsChatBlack(std::int32_t kind, const std::string& account, std::int32_t& n) override {
    // Stored before the account is compared, so a test can read which kind was asked for even when
    // nobody is banned. The starting value -2 differs from the 0 a test expects, so a call that
    // never came shows up.
    lastKind = kind;
    if (account != banned) return false;
    n = seconds;
    return true;
  }
  std::string banned;
  std::int32_t seconds = 0, lastKind = -2;
};

// Flattens each log call to "channel|receiver|text|target", with "-" for a null receiver. Speaker
// and flag are dropped, so these strings can't prove who spoke.
class LogDouble final : public IChatLog {
 public:
  void Chat(std::int32_t ch, IWorldPlayer*, IWorldPlayer* receiver, const std::string& text, const std::string& target,
            bool) override {
    lines.push_back(std::to_string(ch) + "|" + (receiver ? receiver->CharName() : "-") + "|" + text + "|" + target);
  }
  std::vector<std::string> lines;
};

// Wires one channel processor to two level 50 players in an in-memory world. Tests send lines
// through Say and then read what the doubles recorded. Settings and the mute list are process-wide
// globals, hence the work in SetUp and TearDown.
class ChatChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Add(&alice);
    world.Add(&bob);
    chat.SetBanList(&bans);
    chat.SetChatLog(&log);
    alice.SetEnvir(&envir);
    bob.SetEnvir(&envir);
    g_DenySayMsgList = &deny;
    PublishGameCommand(std::make_shared<TGameCommand>());
  }
  void TearDown() override {
    // The global points at a member of this fixture, which dies after the test; left set, it would
    // dangle into the next one.
    g_DenySayMsgList = nullptr;
    // Puts every setting back to its default, so a test that lowers a level or sets a wait doesn't
    // change the tests after it.
    g_DataConfig.Modify([](TGameConfig& c) { c = TGameConfig(); });
  }
  // Sends one line through the same entry for every channel. The type travels twice, as text and
  // as a number: "3" gives sMt "3" and nMt 3, while "" keeps sMt empty with nMt 0. sMsgEx stays
  // unset, so a test that needs it builds its own TChatLine.
  void Say(ChatPlayerDouble& p, int ch, const std::string& msg, const std::string& mt = "0",
           const std::string& target = "") {
    TChatLine l;
    l.nChannel = ch;
    l.sMsg = msg;
    l.sMt = mt;
    l.nMt = mt.empty() ? 0 : std::atoi(mt.c_str());
    l.sTarget = target;
    chat.ProcessSayMsg(&p, ch, l);
  }
  static void Set(const std::function<void(TGameConfig&)>& f) { g_DataConfig.Modify(f); }
  // Gives the newest system text, or "" when there is none. The record is never cleared, so an old
  // refusal can still match here; to prove that a line was silent, compare the size of Sys()
  // before and after instead.
  std::string LastSys(ChatPlayerDouble& p) {
    auto s = p.Sys();
    return s.empty() ? "" : s.back().text;
  }

  test::FakeClock clock;
  ChatWorldDouble world;
  // Holds a reference to `world`, so `world` has to be declared above it: members are built in
  // declaration order.
  TChatManage chat{world};
  BanDouble bans;
  LogDouble log;
  TDenySayMsgList deny;
  TEnvirnoment envir;
  ChatPlayerDouble alice{"Alice"};
  ChatPlayerDouble bob{"Bob"};
};

// Each case sends a pair of lines `after` ms apart and checks whether the second gets through. At
// 5000 ms the shout is still refused although the text already shows 0 seconds left; at 4999 ms
// the guild line is 1 ms short and shows 1 second.
TEST_F(ChatChannelTest, WaitsBetweenLines) {
  struct Case {
    int channel;
    Tick after;
    bool passes;
    const char* shown;
  };
  Set([](TGameConfig& c) {
    c.nCanShoutMsgTime = 5;
    c.nGuildChatTime = 5;
    c.nCanShoutMsgLevel = 0;
    c.nGuildChatLevel = 0;
  });
  alice.hasGuild = true;
  // A shout waits "no more than" 5 s; the guild passes at exactly 5 s.
  for (const Case& k : {Case{2, 5000, false, "0秒后才能再次发文字！！"}, Case{2, 5001, true, ""},
                        Case{4, 4999, false, "1秒后才能再次发文字！！"}, Case{4, 5000, true, ""}}) {
    // Packs both case values into one number for the failure output: channel 2 after 5001 ms reads
    // 205001.
    SCOPED_TRACE(k.channel * 100000 + static_cast<int>(k.after));
    Say(alice, k.channel, "first");
    const std::size_t sysBefore = alice.Sys().size();
    clock.Advance(k.after);
    Say(alice, k.channel, "second");
    EXPECT_EQ(alice.Sys().size() == sysBefore, k.passes);
    if (!k.passes) {
      EXPECT_EQ(LastSys(alice), k.shown);
    }
    // Far longer than the 5 s wait, so the next case's first line isn't held back by this case's
    // second.
    clock.Advance(100000);
  }
  // Two cases per channel: the refused one delivers its first line only, the passing one both, so
  // 1 + 2 = 3.
  EXPECT_EQ(world.cries.size(), 3u);
  EXPECT_EQ(alice.guildLines.size(), 3u);
}

TEST_F(ChatChannelTest, LevelBoundaries) {
  ChatPlayerDouble seven{"Seven", 7}, zero{"Zero", 0};
  seven.hasGuild = true;
  // The limit of 7 has to be exceeded, not just reached, on these three channels: a level 7
  // speaker is turned away and nothing goes out.
  for (int ch : {2, 4, 5}) {
    Say(seven, ch, "hi");
    EXPECT_EQ(LastSys(seven), "等级达到7级以上才能使用") << ch;
  }
  EXPECT_TRUE(world.cries.empty());
  EXPECT_TRUE(seven.guildLines.empty());
  EXPECT_TRUE(seven.groupLines.empty());
  // Turns off the need for a voice item; otherwise the missing item, not the level, would decide
  // the next line.
  Set([](TGameConfig& c) { c.boNeedCYT = false; });
  Say(zero, 7, "world");  // level 0 reaches the world setting of 0
  EXPECT_EQ(world.World().size(), 1u);
  // The group tick is set with or without a group.
  Say(alice, 5, "team");
  EXPECT_EQ(alice.groupLines.size(), 1u);
  EXPECT_NE(alice.ticks[2], 0u);
}

TEST_F(ChatChannelTest, SilentAndShownRefusals) {
  // Chat ban: minutes of the remaining seconds; a permanent ban shows 166.
  bans.banned = "id-Alice";
  // Whole minutes, rounded down: 9999 / 60 = 166.65, shown as 166.
  bans.seconds = 9999;
  Say(alice, 6, "x");
  EXPECT_EQ(LastSys(alice), "你被禁言中！ 剩余时间 166 分钟!");
  EXPECT_EQ(bans.lastKind, 0);
  bans.banned.clear();
  // Map speaking level.
  envir.Flag.boSAYLEVEL = true;
  envir.Flag.nSAYLEVEL = 50;
  Say(alice, 6, "x");
  EXPECT_EQ(LastSys(alice), "等级必须大于 50 级才可以说话");
  envir.Flag.boSAYLEVEL = false;
  // Taken after the two refusals that do show a text. None of the lines up to the final count may
  // add to it.
  const std::size_t shown = alice.Sys().size();
  // Silent: the buff bit, the mute list, a map without chat, a quiz map's shout.
  alice.disAction = 0x20;
  Say(alice, 6, "buff");
  // Sets the five bits below 0x20 and leaves that one clear. The next line gets as far as being
  // stored, which shows that these bits don't stop speech.
  alice.disAction = 0x1F;
  deny.Add("Alice", 0);
  Say(alice, 6, "muted");
  EXPECT_EQ(alice.lastChat, "muted");  // stored before the mute check
  deny.Remove("Alice");
  envir.Flag.boNOCHAT = true;
  Say(alice, 6, "nochat");
  envir.Flag.boNOCHAT = false;
  envir.Flag.boQUIZ = true;
  Set([](TGameConfig& c) { c.nCanShoutMsgLevel = 0; });
  Say(alice, 2, "quiz");
  envir.Flag.boQUIZ = false;
  Say(alice, 1, "channel one");
  EXPECT_EQ(alice.Sys().size(), shown);
  EXPECT_TRUE(alice.queued.empty());
  EXPECT_TRUE(world.cries.empty());
  // With every block lifted the same speaker is heard again, so the silence above came from the
  // blocks and not from a broken setup.
  Say(alice, 6, "now");
  EXPECT_EQ(alice.queued.size(), 1u);
}

TEST_F(ChatChannelTest, FilteredSpeakerReachesOnlyItself) {
  Set([](TGameConfig& c) { c.nCanShoutMsgLevel = 0; });
  alice.filter = true;
  Say(alice, 2, "shout");
  // Queued second, after the shout; the checks below rely on that order. The private line adds
  // nothing to the queue, so the count stays at 2.
  Say(alice, 6, "near");
  Say(alice, 3, "psst", "0", "Bob");
  EXPECT_TRUE(world.cries.empty());
  EXPECT_TRUE(bob.Sent().empty());
  ASSERT_EQ(alice.queued.size(), 2u);
  EXPECT_EQ(alice.queued[0].ident, RM_CRY);
  EXPECT_EQ(alice.queued[0].nParam2, 0xFFFF);
  EXPECT_EQ(alice.queued[1].ident, RM_HEAR);
}

// The limit counts characters, not bytes. A hundred "字" take 300 bytes in UTF-8 and are cut to 80
// characters, 240 bytes, hence the factor 3 in the expected text. An empty type counts as 0 and is
// cut too; type 2 keeps all 100.
TEST_F(ChatChannelTest, LongLinesAreCutForTypesZeroAndOne) {
  const std::string hundred(100, 'a');
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "字";
  struct Case {
    std::string msg, mt;
    std::size_t keptChars;
  };
  for (const Case& k : {Case{hundred, "0", 80}, Case{hundred, "1", 80}, Case{hundred, "2", 100},
                        Case{hundred, "", 80}, Case{wide, "0", 80}}) {
    Say(alice, 6, k.msg, k.mt);
    EXPECT_EQ(alice.lastChat, k.msg.substr(0, k.keptChars * (k.msg == wide ? 3 : 1))) << k.mt;
  }
  // Type 1 lines go to the game log with "MsgEx" and the target.
  log.lines.clear();
  TChatLine l;
  l.nChannel = 3;
  l.sMsg = "hi";
  l.sMsgEx = "ex";
  l.nMt = 1;
  l.sMt = "1";
  l.sTarget = "Bob";
  chat.ProcessSayMsg(&alice, 3, l);
  EXPECT_EQ(log.lines, std::vector<std::string>{"3|Bob|ex|Bob"});
}

// The word goes in the target field of a private line and matches whatever its case and outer
// spaces. Without the permission it is refused; otherwise the speaker alone gets the counts, 12
// and 3 being the fixed answers of the world double.
TEST_F(ChatChannelTest, WhoWordGivesTheOnlineCount) {
  Set([](TGameConfig& c) { c.nCanPrivateMsgLevel = 0; });
  Say(alice, 3, "x", "0", "  wHO ");
  EXPECT_EQ(LastSys(alice), "权限不够...");
  alice.permission = 3;
  Say(alice, 3, "x", "0", "WHO");
  ASSERT_EQ(alice.Sent().size(), 1u);
  EXPECT_EQ(alice.Sent()[0].ident, SM_HEAR);
  EXPECT_EQ(alice.Sent()[0].body, "{\"Msg\":\"在线人数: 12 离线数: 3\",\"ChannelId\":3,\"FColor\":0,\"BColor\":255}");
}

TEST_F(ChatChannelTest, PrivateLineRefusalsAndDelivery) {
  Set([](TGameConfig& c) { c.nCanPrivateMsgLevel = 0; });
  struct Case {
    std::function<void()> arrange;
    std::string target, shown;
  };
  const Case cases[] = {
      {[] {}, "Nobody", "Nobody  没有在线..."},
      {[&] { bob.m_boReadyRun = false; }, "Bob", "Bob无法发送信息."},
      {[&] { bob.hearWhisper = false; }, "Bob", "Bob  拒绝私聊..."},
      {[&] { bob.blocked = "Alice"; }, "Bob", "Bob  拒绝私聊..."},
      {[&] { bob.blackId = "id-Alice"; }, "Bob", "Bob  拒绝私聊..."},
  };
  for (const Case& k : cases) {
    // Everything is reset before `arrange` runs. Without this, Bob's state from an earlier case
    // could refuse the line first and hide the check under test.
    bob.m_boReadyRun = true;
    bob.hearWhisper = true;
    bob.blocked.clear();
    bob.blackId.clear();
    k.arrange();
    Say(alice, 3, "psst", "0", k.target);
    EXPECT_EQ(LastSys(alice), k.shown);
  }
  EXPECT_TRUE(bob.Sent().empty());
  // The last case left Bob's black list set, so he has to be made reachable again before delivery
  // is tested.
  bob.m_boReadyRun = true;
  bob.hearWhisper = true;
  bob.blocked.clear();
  bob.blackId.clear();
  alice.vip = "VIP";
  Say(alice, 3, "psst", "2", "Bob");
  ASSERT_EQ(bob.Sent().size(), 1u);
  EXPECT_EQ(bob.Sent()[0].body,
            "{\"ChannelId\":3,\"Msg\":\"psst\",\"FColor\":252,\"BColor\":255,\"SendName\":\"Alice\","
            "\"SendId\":\"id-Alice\",\"viplabel\":\"VIP\",\"vipcolor\":7,\"mt\":\"2\",\"Suffix\":\"[%d级]\","
            "\"Level\":50}");
  EXPECT_EQ(bob.Labels(), std::vector<std::string>{"@privatechat:psst"});
  // The speaker's own copy names the other side, Bob, as SendName, yet keeps Alice's id as SendId.
  ASSERT_EQ(alice.Sent().size(), 1u);
  EXPECT_EQ(alice.Sent()[0].body,
            "{\"ChannelId\":3,\"Msg\":\"psst\",\"FColor\":255,\"BColor\":56,\"SendName\":\"Bob\","
            "\"SendId\":\"id-Alice\",\"mt\":\"2\"}");
  // A game master's line takes the GM colours.
  alice.permission = 1;
  Say(alice, 3, "gm", "0", "Bob");
  EXPECT_NE(bob.Sent().back().body.find("\"FColor\":255,\"BColor\":56"), std::string::npos);
}

TEST_F(ChatChannelTest, CrossServerNodeSendsPrivateLinesHome) {
  Set([](TGameConfig& c) {
    c.nCanPrivateMsgLevel = 0;
    c.nKuafuServer = 1;
  });
  Say(alice, 3, "a/b", "1", "Bob");
  // Bob is known to this world, but the line isn't delivered here: the speaker's connection
  // carries it away instead.
  EXPECT_TRUE(bob.Sent().empty());
  ASSERT_EQ(alice.Sent().size(), 1u);
  EXPECT_EQ(alice.Sent()[0].ident, MG_KUAFU_SAYMSG);
  // The relayed text splits back whole, "/" included.
  std::string t, m, k;
  ASSERT_TRUE(SplitKuafuSayLine(alice.Sent()[0].body, t, m, k));
  EXPECT_EQ(t + "|" + m + "|" + k, "Bob|a/b|1");
}

// Bob's map runs on another world thread: the checks and the delivery run
// there; the refusal reaches Alice through her own queue.
TEST_F(ChatChannelTest, PrivateLineToAnotherWorldThreadIsCheckedThere) {
  Set([](TGameConfig& c) { c.nCanPrivateMsgLevel = 0; });
  class Worker final : public TThreadPool {
   public:
    Worker() : TThreadPool(1, 1) { StartRun(); }
    // Stops the pool while Worker is still whole; once this destructor is done, virtual calls no
    // longer reach the overrides above.
    ~Worker() override { Stop(); }
    void OnMsg(std::uint32_t, std::uint64_t, void*) override {}
    void OnRun() override {}
  };
  Worker other;
  bob.home = &other;
  // Waits (bounded) until Bob's thread has handled what was posted so far.
  auto settle = [&] {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    // The `done` flag covers the case where this task runs before the wait begins. Notifying under
    // the lock matters because `cv` lives in this call's frame, and a woken waiter needs `mu`
    // before it can return.
    other.Async([&] {
      std::lock_guard<std::mutex> g(mu);
      done = true;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::seconds(30), [&] { return done; });
  };
  Say(alice, 3, "over there", "0", "Bob");
  ASSERT_TRUE(settle());
  ASSERT_EQ(bob.Sent().size(), 1u);
  EXPECT_NE(bob.Sent()[0].body.find("over there"), std::string::npos);
  EXPECT_EQ(bob.labelPool, &other);  // "@privatechat" ran on Bob's thread
  EXPECT_EQ(alice.Sent().size(), 1u);
  // Changed only after settle(), because the flag is a plain bool that Bob's thread reads during
  // its checks.
  bob.hearWhisper = false;
  Say(alice, 3, "refused", "0", "Bob");
  ASSERT_TRUE(settle());
  // One post per line. Alice has no home thread, so a post to her would return false without being
  // counted.
  EXPECT_EQ(world.posted.load(), 2);
  EXPECT_EQ(bob.Sent().size(), 1u);
  EXPECT_EQ(LastSys(alice), "Bob  拒绝私聊...");
  other.Stop();
}

// A world line costs 1000 points: 1500 drops to 500, and the second line uses up the item but is
// still sent. The third finds the slot empty and is refused with a text.
TEST_F(ChatChannelTest, VoiceItemPaysForWorldLines) {
  alice.voice = {true, true, 7, 0, 1, 1500, 42};
  Say(alice, 7, "one");
  EXPECT_EQ(alice.voice.nDura, 500);
  Say(alice, 7, "two");
  EXPECT_FALSE(alice.voice.boPresent);
  ASSERT_EQ(world.World().size(), 2u);
  EXPECT_EQ(DeCodeString(world.World()[0]),
            "{\"Msg\":\"one\",\"FColor\":255,\"BColor\":253,\"Type\":0,\"SendName\":\"Alice\",\"SendId\":\"id-Alice\"}");
  Say(alice, 7, "three");
  EXPECT_EQ(LastSys(alice), "需要佩带传音筒或千里传音才能使用！");
  // A voice tube carries type 1 lines only; other types send nothing.
  alice.voice = {true, true, 7, 0, 2, 5000, 43};
  Say(alice, 7, "tube", "1");
  EXPECT_EQ(DeCodeString(world.World().back()),
            "{\"Msg\":\"tube\",\"FColor\":151,\"BColor\":234,\"SendName\":\"Alice\",\"SendId\":\"id-Alice\","
            "\"Type\":8,\"Time\":30}");
  EXPECT_EQ(alice.voice.nDura, 4000);
  Say(alice, 7, "tube0", "0");
  EXPECT_EQ(world.World().size(), 3u);
  EXPECT_EQ(alice.voice.nDura, 4000);
  // Wrong kind or worn out: silent.
  alice.voice = {true, true, 5, 0, 1, 5000, 44};
  Say(alice, 7, "wrong");
  EXPECT_EQ(world.World().size(), 3u);
  // Without the setting, slot 12 is left alone.
  Set([](TGameConfig& c) { c.boNeedCYT = false; });
  alice.voice = {true, true, 7, 0, 1, 1500, 45};
  Say(alice, 7, "plain", "2");
  EXPECT_EQ(alice.voice.nDura, 1500);
  EXPECT_EQ(DeCodeString(world.World().back()),
            "{\"Msg\":\"plain\",\"FColor\":151,\"BColor\":234,\"Type\":0,\"SendName\":\"Alice\","
            "\"SendId\":\"id-Alice\",\"mt\":2}");
}

TEST_F(ChatChannelTest, WorldLineScriptsCanStopIt) {
  Set([](TGameConfig& c) { c.boNeedCYT = false; });
  // Two separate vetoes: first the check script asks to stop, then a script leaves an out value of
  // 0. An out value of 1 lets the line pass.
  alice.stopLabel = "@CheckChannelWorld";
  Say(alice, 7, "stopped");
  alice.stopLabel.clear();
  alice.qfHas = true;
  alice.qfValue = 0;
  Say(alice, 7, "vetoed");
  EXPECT_TRUE(world.World().empty());
  alice.qfValue = 1;
  Say(alice, 7, "ok");
  EXPECT_EQ(world.World().size(), 1u);
}

TEST_F(ChatChannelTest, NearbyAndShoutBodies) {
  Set([](TGameConfig& c) { c.nCanShoutMsgLevel = 0; });
  alice.colorTime = 10;
  Say(alice, 6, "look", "3");  // show-item colours beat a bought colour
  // An empty type falls back to the bought colour, 77 from the double, and leaves "mt" out of the
  // body altogether.
  Say(alice, 6, "plain", "");
  ASSERT_EQ(alice.queued.size(), 2u);
  EXPECT_EQ(alice.queued[0].text,
            "{\"FColor\":255,\"BColor\":56,\"Msg\":\"look\",\"ChannelId\":6,\"SendName\":\"Alice\","
            "\"SendId\":\"id-Alice\",\"mt\":\"3\"}");
  EXPECT_EQ(alice.queued[1].text,
            "{\"FColor\":77,\"BColor\":255,\"Msg\":\"plain\",\"ChannelId\":6,\"SendName\":\"Alice\","
            "\"SendId\":\"id-Alice\"}");
  Say(alice, 2, "hey", "1");
  EXPECT_EQ(world.cries, std::vector<std::string>{"Alice|0|151|hey|1"});
}

}  // namespace
}  // namespace quarn
