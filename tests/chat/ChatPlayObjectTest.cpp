// The chat processor with real player objects: the voice item worn in the
// charm slot pays for world lines, and a receiver's own switches and lists
// refuse private lines.
#include <gtest/gtest.h>

#include <map>

#include "chat/AssistThread.h"
#include "chat/ChatServices.h"
#include "chat/GameCommand.h"
#include "config/ConfigStore.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "player/PlayerTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/thread/AssistChat.h"

namespace quarn::test {
namespace {

// Drives the chat processor against real player objects, with an in-memory online table that
// records world-wide lines. The fixture publishes two charm items, raises Hero and Friend to level
// 30 and registers both under their names, so a private line can find its target. A test dresses
// or adjusts a player, speaks through the processor, then reads what reached the world table, what
// the gate sent, and what changed on the player. Config edits and the item manager are
// process-wide, so teardown undoes both.
constexpr int kFarVoiceIdx = 3100;
constexpr int kPlainCharmIdx = 3101;

// The online table of the test and the world-wide sends it saw.
class PlayWorld final : public IChatWorld {
 public:
  IWorldPlayer* PlayerByName(const std::string& s) override {
    // Exact, case-sensitive match; an unknown name gives nullptr, which is how a target counts as
    // offline here.
    auto it = players.find(s);
    return it == players.end() ? nullptr : it->second;
  }
  std::int32_t UserCount() override { return static_cast<std::int32_t>(players.size()); }
  std::int32_t FreeListCount() override { return 0; }
  // Lines arrive six-bit coded; they are decoded before storing so that tests can search the JSON
  // text.
  void SendWorldMsg(const std::string& s) override { world.push_back(DeCodeString(s)); }
  void CryCry(IWorldPlayer*, std::uint8_t, std::uint8_t, const std::string&, const std::string&) override {}
  // Every player counts as being on the calling thread, so these tests stay on one thread. Posting
  // reports failure and drops the function without running it.
  bool OnPlayerThread(IWorldPlayer*) override { return true; }
  bool PostToPlayerThread(IWorldPlayer*, std::function<void()>) override { return false; }
  std::map<std::string, IWorldPlayer*> players;
  std::vector<std::string> world;
};

// The owner is the account whose list holds the entry, the second argument the account it blocks.
TBlack Black(const std::string& owner, const std::string& blocked) {
  TBlack b;
  b.sUserID = owner;
  b.sBUserID = blocked;
  return b;
}

class ChatPlayObject : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    auto t = std::make_unique<TItemTables>();
    // Both items fit the charm slot in these tests and differ in StdMode and AniCount: 3100 gets 7
    // and 1, 3101 gets 25 and 0.
    for (auto [idx, ani] : {std::pair{kFarVoiceIdx, 1}, std::pair{kPlainCharmIdx, 0}}) {
      auto d = std::make_unique<TItem>();
      d->nIdx = idx;
      d->Name = idx == kFarVoiceIdx ? "千里传音" : "护身符";
      d->StdMode = idx == kFarVoiceIdx ? 7 : 25;
      d->AniCount = ani;
      t->m_ItemList.add(std::move(d));
    }
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    PublishGameCommand(std::make_shared<TGameCommand>());
    hero = MakePlayer("Hero");
    friendP = MakePlayer("Friend");
    for (TPlayObject* p : {hero, friendP}) {
      p->Abil().SetLevel(30);
      p->m_boReadyRun = true;
      // Keyed by character name, the same text a private line gives as its target.
      world.players[p->CharName()] = p;
    }
  }
  void TearDown() override {
    // A fresh TGameConfig replaces the whole config, so a test may change any setting without
    // restoring it itself.
    g_DataConfig.Modify([](TGameConfig& c) { c = TGameConfig(); });
    // The manager is a fixture member; the global pointer must be dropped before it is destroyed.
    SetItemManager(nullptr);
    PlayerTest::TearDown();
  }
  // Puts the item straight into the slot, with no equip step, replacing whatever was worn. The
  // maximum is set equal to the current points, so the item starts full.
  void Wear(TPlayObject* p, int idx, int dura, std::int64_t makeIndex) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    it->SetMakeIndex(makeIndex);
    it->SetsMakeIndex("0_" + std::to_string(makeIndex));
    it->SetDura(dura);
    it->DuraMax = static_cast<decltype(it->DuraMax)>(dura);
    p->Bodyt().Getpm_AllUseItems()[U_CHARM] = std::move(it);
  }
  int CharmDura(TPlayObject* p) {
    TUserItem* it = p->Bodyt().UseItem(U_CHARM);
    // -1 means an empty slot, which keeps a removed item apart from one that is still worn with 0
    // points.
    return it ? it->GetDura() : -1;
  }
  // Hands the processor a ready-made line, so JSON parsing and command splitting are not part of
  // what these tests exercise.
  void Say(TPlayObject* p, int ch, const std::string& msg, const std::string& target = "") {
    TChatLine l;
    l.nChannel = ch;
    l.sMsg = msg;
    l.sTarget = target;
    chat.ProcessSayMsg(p, ch, l);
  }
  // Counts over all clients together since the last Clear, not per player: a delivered private
  // line therefore counts twice.
  int Count(std::int32_t ident, const std::string& what) {
    int n = 0;
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == ident && m.body.find(what) != std::string::npos) ++n;
    return n;
  }

  TItemMagange mgr;
  PlayWorld world;
  // Holds a reference to world, so it has to be declared after it.
  TChatManage chat{world};
  TPlayObject* hero = nullptr;
  TPlayObject* friendP = nullptr;
};

TEST_F(ChatPlayObject, FarVoiceItemPaysForTwoWorldLinesThenIsGone) {
  Wear(hero, kFarVoiceIdx, 1500, 901);
  Say(hero, 7, "one");
  // The first line costs 1000 points: 1500 - 1000 = 500. The second still goes out with only 500
  // left and uses the item up.
  EXPECT_EQ(CharmDura(hero), 500);
  Say(hero, 7, "two");
  EXPECT_EQ(CharmDura(hero), -1);  // used up and removed
  ASSERT_EQ(world.world.size(), 2u);
  EXPECT_NE(world.world[0].find("\"FColor\":255,\"BColor\":253"), std::string::npos);
  Say(hero, 7, "three");
  EXPECT_EQ(world.world.size(), 2u);
  // Exactly one refusal: the two paid lines produced none.
  EXPECT_EQ(Count(SM_SYSMESSAGE, "需要佩带传音筒或千里传音才能使用！"), 1);
  // Another kind of charm carries no world line and keeps its points.
  Wear(hero, kPlainCharmIdx, 1500, 902);
  Say(hero, 7, "four");
  EXPECT_EQ(world.world.size(), 2u);
  EXPECT_EQ(CharmDura(hero), 1500);
}

TEST_F(ChatPlayObject, WithoutTheVoiceSettingTheCharmSlotIsUntouched) {
  // With this off a world line needs no voice item, and it goes out in the colours 151 and 234
  // instead of 255 and 253.
  g_DataConfig.Modify([](TGameConfig& c) { c.boNeedCYT = false; });
  Wear(hero, kPlainCharmIdx, 1500, 903);
  Say(hero, 7, "plain");
  ASSERT_EQ(world.world.size(), 1u);
  EXPECT_NE(world.world[0].find("\"FColor\":151,\"BColor\":234"), std::string::npos);
  EXPECT_EQ(CharmDura(hero), 1500);
}

// An output value of 0 left by an earlier script call does not stop a
// world line: only what "@speechbefore" itself returns counts.
TEST_F(ChatPlayObject, AnEarlierScriptsOutputValueDoesNotStopAWorldLine) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boNeedCYT = false; });
  // Together these two fields look like a script that has just returned 0.
  hero->m_QfHasOutValue = true;
  hero->m_QfOutValue = 0;
  Say(hero, 7, "plain");
  EXPECT_EQ(world.world.size(), 1u);
}

TEST_F(ChatPlayObject, ReceiversSwitchesAndListsRefusePrivateLines) {
  struct Case {
    const char* name;
    std::function<void(TPlayObject&)> set;
    bool delivered;
  };
  const std::vector<Case> cases = {
      {"open", [](TPlayObject&) {}, true},
      {"no whispers", [](TPlayObject& r) { r.m_boHearWhisper = false; }, false},
      {"blocked name, other case", [](TPlayObject& r) { r.m_BlockWhisperList = {"hERO"}; }, false},
      {"black list by account", [](TPlayObject& r) { r.m_BlackList.push_back(Black("U_Friend", "U_Hero")); }, false},
      {"black list of another account", [](TPlayObject& r) { r.m_BlackList.push_back(Black("U_Friend", "U_X")); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a receiver that refuses nothing, so a refusal can only come from the
    // one change the case makes.
    friendP->m_boHearWhisper = true;
    friendP->m_BlockWhisperList.clear();
    friendP->m_BlackList.clear();
    c.set(*friendP);
    // Count looks at everything sent, so refusals of earlier cases must go first; they all carry
    // the same text.
    gate.Clear();
    Say(hero, 3, std::string("psst ") + c.name, "Friend");
    const int heard = Count(SM_HEAR, std::string("psst ") + c.name);
    // Delivered: the receiver's line and the speaker's copy.
    EXPECT_EQ(heard, c.delivered ? 2 : 0);
    EXPECT_EQ(Count(SM_SYSMESSAGE, "Friend  拒绝私聊..."), c.delivered ? 0 : 1);
  }
  // The last line and its channel stay with the speaker.
  EXPECT_EQ(hero->m_nChatChannel, 3);
  // The last case in the table is a delivered one; the text is kept without its target name.
  EXPECT_EQ(hero->m_sChatMsg, "psst black list of another account");
}

TEST_F(ChatPlayObject, CommandWordsAndWaitsLiveOnThePlayer) {
  // The words of a command line are kept for the scripts ($PARAM).
  chat.PlaySay(hero, R"({"ChannelId":1,"Msg":"@Move  Town,10 20"})");
  // The two blanks after the word make no empty parameter, and the comma separates like a blank:
  // Move, Town, 10, 20, then an empty slot.
  EXPECT_EQ(hero->m_sCmdParams[0], "Move");
  EXPECT_EQ(hero->m_sCmdParams[1], "Town");
  EXPECT_EQ(hero->m_sCmdParams[3], "20");
  EXPECT_EQ(hero->m_sCmdParams[4], "");
  // A shout sets the player's shout tick; a second within the wait is refused.
  g_DataConfig.Modify([](TGameConfig& c) { c.nCanShoutMsgTime = 5; });
  Say(hero, 2, "loud");
  EXPECT_NE(hero->m_dwShoutMsgTick, 0u);
  // Follows the first shout at once, so it falls inside the wait of 5.
  Say(hero, 2, "again");
  EXPECT_EQ(Count(SM_SYSMESSAGE, "秒后才能再次发文字"), 1);
}

}  // namespace
}  // namespace quarn::test
