// The game master's character, item, mode and reload commands with real
// player objects: what the speaker reads, what the target queues and what
// the target's rows then change.
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "chat/AssistThread.h"
#include "chat/ChatServices.h"
#include "chat/CmdGmCommands.h"
#include "chat/CommandDispatch.h"
#include "chat/GameCommand.h"
#include "config/ConfigStore.h"
#include "engine/drops/DropSets.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayerTestKit.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

// Text and colour are compared together, so comparing two lists of lines checks wording, colour,
// number and order at once.
struct GmLine {
  std::string text;
  int color;
  bool operator==(const GmLine& o) const { return text == o.text && color == o.color; }
};
// Lets a failed expectation print the line and its colour instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const GmLine& l) { return os << l.text << " (" << l.color << ")"; }

// A real player whose system lines and queued messages the test reads; the
// queued messages are carried out when the test says so.
class GmPlayer final : public TPlayObject {
 public:
  using TPlayObject::SysMsg;
  // Keeps the line for the test in place of sending it; the third argument is dropped.
  void SysMsg(std::string_view sMsg, int color, int) override { lines.push_back({std::string(sMsg), color}); }
  // Holds the message in place of the real queue, which separates what a command asks for from
  // what the target later does. The last argument is dropped, so nothing here is delayed.
  void QueueMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                std::int64_t nParam3, std::string_view sMsg, std::int32_t) override {
    // Held as the real queue hands it out (its text in GBK).
    TSendMessage in;
    in.wIdent = wIdent;
    in.wParam = wParam;
    in.nParam1 = nParam1;
    in.nParam2 = nParam2;
    in.nParam3 = nParam3;
    in.sMsg = std::string(sMsg);
    TProcessMessage m;
    ToProcessMessage(in, m);
    queued.push_back(m);
  }
  // Carries out the queued command messages (the target's next run).
  void Drain() {
    // The list is moved out first because Operate may queue more messages, and growing the list
    // while looping over it would invalidate the loop. Such new messages wait for the next Drain.
    auto q = std::move(queued);
    queued.clear();
    for (auto& m : q) Operate(m);
  }
  // Counts what is still waiting, so the result falls to 0 after Drain unless the rows queued the
  // same ident again.
  int Queued(std::int32_t ident) const {
    int n = 0;
    for (const auto& m : queued) n += m.wIdent == ident;
    return n;
  }
  // Hands over the lines and empties the list, so the next Take shows just what was said in
  // between.
  std::vector<GmLine> Take() {
    auto out = std::move(lines);
    lines.clear();
    return out;
  }
  std::vector<GmLine> lines;
  std::vector<TProcessMessage> queued;
};

class GmWorld final : public IChatWorld {
 public:
  // Looks the name up exactly as given and answers null for an unknown one, which is how the tests
  // play a target that is offline.
  IWorldPlayer* PlayerByName(const std::string& s) override {
    auto it = players.find(s);
    return it == players.end() ? nullptr : it->second;
  }
  std::int32_t UserCount() override { return static_cast<std::int32_t>(players.size()); }
  std::int32_t FreeListCount() override { return 0; }
  void SendWorldMsg(const std::string&) override {}
  void CryCry(IWorldPlayer*, std::uint8_t, std::uint8_t, const std::string&, const std::string&) override {}
  // Answers yes for any player, so commands may touch their target directly on the test thread.
  // PostToPlayerThread accordingly takes nothing.
  bool OnPlayerThread(IWorldPlayer*) override { return true; }
  bool PostToPlayerThread(IWorldPlayer*, std::function<void()>) override { return false; }
  // Holds the work until RunMainLoop, so a test can look at the state between the typed line and
  // the reload.
  void RunOnMainLoop(std::function<void()> fn) override { mainLoop.push_back(std::move(fn)); }
  void SendQuestMsg(const std::string& s) override { quests.push_back(s); }
  void RunMainLoop() {
    // Moved out before running, so work that schedules more work does not disturb the loop; the
    // new work waits for the next call.
    auto q = std::move(mainLoop);
    mainLoop.clear();
    for (auto& f : q) f();
  }
  std::map<std::string, IWorldPlayer*> players;
  std::vector<std::function<void()>> mainLoop;
  std::vector<std::string> quests;
};

// Loads nothing: it notes each reload in order and reports success, unless a test asks for one of
// two failures.
class GmLoader final : public IDataLoader {
 public:
  int RunLoad(TLoadId id) override {
    calls.push_back("RunLoad:" + std::string(LoadName(id)));
    return 1;
  }
  // Hands the load's own code back as the count, so the success code 1 reads as one loaded entry.
  int LoadedCount(TLoadId, int code) override { return code; }
  int ReloadExcle(int n) override {
    calls.push_back("ReloadExcle:" + std::to_string(n));
    // 3 is the number @ReloadMonItems passes, so the two switches fail that reload and leave the
    // others alone.
    if (n == 3 && failDrops) throw std::runtime_error("drop file unreadable");
    // The real loader catches a load's exception and answers -1.
    if (n == 3 && failDropsGuarded) return -1;
    return 1;
  }
  int LoadLuaList(bool, std::vector<std::string>&) override { return 0; }
  void SwapLuaList(bool, std::vector<std::string>) override {}
  std::vector<std::string> calls;
  bool failDrops = false;
  bool failDropsGuarded = false;
};

constexpr std::int32_t kGmPotion = 3101;  // stacks of 50
constexpr std::int32_t kGmSword = 3102;
constexpr std::int32_t kGmBox = 3103;      // two swords
constexpr std::int32_t kGmSelfBox = 3104;  // a sword and itself
constexpr std::int32_t kGmFireBall = 11;
constexpr std::int32_t kGmShield = 31;
constexpr std::int32_t kGmHellFire = 20;     // named in Chinese
constexpr std::int32_t kGmWoodSword = 3105;  // named in Chinese
constexpr std::int32_t kGmFixedBox = 3106;   // a sword and a potion, fixed
constexpr std::int32_t kGmMixedBox = 3107;   // a fixed sword, five potions drawn
constexpr std::int32_t kGmBoxOfBox = 3108;   // a fixed kGmFixedBox

class GmCommands : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    PublishGameCommand(std::make_shared<TGameCommand>());
    // A function and not a pointer, so the loader is looked up when a command asks for it. The
    // links must be filled before InstallGmCommands and the dispatcher receive them.
    links.Loader = [this] { return static_cast<IDataLoader*>(&loader); };
    InstallGmCommands(links);
    dispatch = std::make_unique<TCommandDispatcher>(world, links);
    // Closes the path a typed line takes: PlaySay splits it into word, parameters and level, and
    // the dispatcher finds the entry and its handler. The tests thus cover the parsing as well as
    // the commands.
    chat.SetCommandRunner([this](IWorldPlayer* pl, const std::string& w, const std::vector<std::string>& prm,
                                 std::uint8_t lv) { dispatch->Run(pl, w, prm, lv); });
    // Level 10 reaches the entries built in at 10; level 0 makes Bob an ordinary player.
    gm = Make("Gm", 10);
    bob = Make("Bob", 0);
    // Skills and items of the tests.
    auto magics = std::make_shared<TMagicTable>();
    // Number and name are enough here, since the commands find a skill by its name.
    for (auto [id, name] : {std::pair{kGmFireBall, "FireBall"}, std::pair{kGmShield, "MagicShield"},
                            std::pair{kGmHellFire, "地狱火"}}) {
      auto m = std::make_shared<TMagic>();
      m->wMagicID = static_cast<std::uint16_t>(id);
      m->sMagicName = name;
      magics->push_back(m);
    }
    regs.SetMagicList(magics);
    SetMonsterRegistries(&regs);
    auto tables = std::make_unique<TItemTables>();
    Def(*tables, 1, "金币", 41, 0);  // the gold currency
    // The stack limit of 50 is set through the returned reference. The other items keep the
    // default and do not stack.
    Def(*tables, kGmPotion, "Potion", 0, 0).nOverLap = 50;
    Def(*tables, kGmSword, "Sword", 5, 0);
    Def(*tables, kGmWoodSword, "木剑", 5, 0);
    // The boxes share StdMode 200 and Shape 1; what each one holds is added separately by
    // AddBoxFromText.
    Def(*tables, kGmBox, "Chest", 200, 1);
    Def(*tables, kGmSelfBox, "Mirror", 200, 1);
    // The number after # is the count, so this box gives two of item 3102. Entries without a
    // count, as in the three boxes further down, are the fixed items.
    tables->m_BoxList.AddBoxFromText(kGmBox, "3102#2");
    tables->m_BoxList.AddBoxFromText(kGmSelfBox, "3102#1;3104#1");
    Def(*tables, kGmFixedBox, "FixedChest", 200, 1);
    Def(*tables, kGmMixedBox, "MixedChest", 200, 1);
    Def(*tables, kGmBoxOfBox, "NestChest", 200, 1);
    tables->m_BoxList.AddBoxFromText(kGmFixedBox, "3102|3101");
    tables->m_BoxList.AddBoxFromText(kGmMixedBox, "3102;3101#5#1");
    tables->m_BoxList.AddBoxFromText(kGmBoxOfBox, "3106");
    // Ownership moves to the manager here, so the definitions and boxes have to be complete before
    // this line.
    items.Publish(std::move(tables));
    SetItemManager(&items);
  }
  void TearDown() override {
    const TGameCmdKeys* keys = GameCmdKeys();
    // The handlers are registered process-wide, so each entry is cleared; otherwise a later test
    // could run a handler installed with this fixture's links.
    for (int i = 0; i < kGameCommandCount; ++i) RegisterCommandHandler(keys[i].field, nullptr);
    // The global pointers refer to members of this fixture and must be reset before those members
    // are destroyed.
    SetItemManager(nullptr);
    SetMonsterRegistries(nullptr);
    PublishGameCommand(std::make_shared<TGameCommand>());
    // Destroys the players while the base fixture is still set up. From here on gm, bob and the
    // pointers in world.players must not be used.
    owned.clear();
    PlayerTest::TearDown();
  }
  // Takes a reference to the item before its ownership passes to the list. The item itself does
  // not move, so the caller can still set further fields through it.
  static TItem& Def(TItemTables& t, std::int32_t idx, const std::string& name, std::uint16_t stdMode,
                    std::uint32_t shape) {
    auto d = std::make_unique<TItem>();
    d->nIdx = idx;
    d->Name = name;
    d->StdMode = stdMode;
    d->Shape = shape;
    d->DuraMax = 1000;
    TItem& ref = *d;
    t.m_ItemList.add(std::move(d));
    return ref;
  }
  GmPlayer* Make(const std::string& name, std::uint8_t level) {
    // Held by unique_ptr, so the pointers given out stay valid when the vector grows with further
    // players.
    owned.push_back(std::make_unique<GmPlayer>());
    GmPlayer* p = owned.back().get();
    p->m_sCharName = name;
    p->m_sUserID = "U_" + name;
    p->m_btPermission = level;
    p->SetConnection(7, 0, 3);
    // Makes the player findable by commands; a second player of the same name would take the place
    // of the first.
    world.players[name] = p;
    return p;
  }
  // The line is pasted into the JSON text without escaping, so it must not contain quotes or
  // backslashes.
  void Type(GmPlayer* p, const std::string& line) { chat.PlaySay(p, R"({"ChannelId":1,"Msg":")" + line + R"("})"); }
  // A line of the game master; what he reads.
  std::vector<GmLine> Gm(const std::string& line) {
    // Drops lines left from earlier steps, so the result belongs to this command. Queued messages
    // are not cleared and add up until a test drains or clears them.
    gm->lines.clear();
    Type(gm, line);
    return gm->Take();
  }
  // Counts items and not pieces: a stack of 50 potions counts as one.
  std::int64_t BagCountOf(TPlayObject* p, std::int32_t idx) {
    std::int64_t n = 0;
    for (const auto& it : p->Bagt().BagItemList()) n += it->GetwIndex() == idx;
    return n;
  }

  GmWorld world;
  GmLoader loader;
  TCommandLinks links;
  std::unique_ptr<TCommandDispatcher> dispatch;
  TChatManage chat{world};
  TEngineRegistries regs;
  TItemMagange items;
  std::vector<std::unique_ptr<GmPlayer>> owned;
  GmPlayer* gm = nullptr;
  GmPlayer* bob = nullptr;
};

const GmLine Red(const std::string& s) { return {s, c_Red}; }
const GmLine Green(const std::string& s) { return {s, c_Green}; }

TEST_F(GmCommands, UsageTextsOfflineAndSilentLines) {
  // Male is gender 0, so the line that changes Bob to Male must meet the unchanged answer.
  bob->m_btGender = 0;
  struct Case {
    const char* line;
    std::vector<GmLine> said;
  };
  // Mixes three outcomes: a usage text for missing or impossible arguments, a text for an absent
  // player, skill, item or map, and no answer at all. An empty list expects silence. Values just
  // past a limit are included, such as permission 11 of 0 to 10, and a rebirth level of 256 is
  // answered with the unchanged level 0.
  const Case cases[] = {
      {"@AdjustExp Bob", {Red("命令格式: @AdjustExp 人物名称 经验值")}},
      {"@AdjustExp Bob lots", {}},  // not a number: nothing
      {"@AdjustExp Nobody 5", {Red("Nobody 现在不在线，或在其它服务器上！！！")}},
      {"@AdjustLevel Bob -5", {Red("命令格式: @AdjustLevel 人物名称 等级")}},
      {"@Level -5", {Red("命令格式: @Level ")}},
      {"@ReNewLevel Bob 256", {Green("Bob 的转生等级为 0")}},
      {"@ReNewLevel Nobody 3", {Red("Nobody 没在线上！！！")}},
      {"@ChangeGender Bob man", {Red("命令格式: @ChangeGender 人物名称 性别(男、女)")}},
      {"@ChangeGender Bob Male", {Red("Bob 的性别未改变！！！")}},
      {"@ChangeJob Bob foo", {Red("命令格式: @ChangeJob  人物名称 职业类型(Warr Wizard Taos)")}},
      {"@TrainingSkill FireBall 4", {Red("命令格式: @TrainingSkill 人物名称 技能名称 修炼等级(0-3)")}},
      {"@TrainingSkill Bob Nothing 1", {Red("Nothing 技能名称不正确！！！")}},
      {"@Training Nobody FireBall 1", {Red("Nobody不在线，或在其它服务器上！！")}},
      {"@DeleteSkill Bob", {Red("命令格式: @DeleteSkill 人物名称 技能名称)")}},
      {"@ReAlive ?", {Red("命令格式: @ReAlive 人物名称")}},
      {"@PKpoint ?", {Red("命令格式: @PKpoint 人物名称")}},
      {"@ChangeMoney 1", {}},  // no operation: nothing
      {"@make", {Red("命令格式: @make  物品名称  数量")}},
      {"@make Nothing", {Red("Nothing 物品名称不正确！！！")}},
      {"@Supermake 13 0 0", {}},  // outside the slots: silent
      {"@DeleteItem Bob", {Red("命令格式: @DeleteItem 人物名称 物品名称 数量)")}},
      {"@LotteryTicket", {Red("命令格式: @LotteryTicket ")}},
      {"@Observer ?", {Red("命令格式: @Observer ")}},
      {"@SetPermission Bob 11", {Red("命令格式: @SetPermission 人物名称 权限等级(0 - 10)")}},
      {"@TestStatus 50 1", {Red("命令格式: @TestStatus 类型(0..11) 时长")}},
      {"@Mission 5", {Red("命令格式: @Mission X  Y")}},
      {"@HumanCount NoMap", {Red("指定的地图不存在！！！")}},
      {"@SetLog Nobody", {Red("Nobody 玩家未找到 ")}},
      {"@ReloadLineNotice ?", {Red("命令格式: @ReloadLineNotice ")}},
      {"@DelNpc", {Red("命令使用方法不正确，必须与NPC面对面，才能使用此命令！！！")}},
      {"@SpecialRing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Gm(c.line), c.said);
  }
  // None of the lines above may have reached Bob or the main loop, whatever they answered.
  EXPECT_TRUE(bob->queued.empty());
  EXPECT_EQ(bob->m_btGender, 0);
  EXPECT_TRUE(world.mainLoop.empty());
}

TEST_F(GmCommands, LevelsAreQueuedAndTheTargetHoldsThemToTheMaximum) {
  // A cap below the requested 80 makes the limit visible, and the message switch is on for the log
  // line checked below.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nMaxLevel = 50;
    c.boShowMakeItemMsg = true;
  });
  bob->Abil().SetLevel(7);
  CaptureLog log;
  EXPECT_EQ(Gm("@AdjustLevel Bob 80"), std::vector<GmLine>{Green("Bob 等级调整完成。")});
  ASSERT_EQ(bob->Queued(RM_CMD_CHANGELEVEL), 1);
  // The message carries 80 as typed; the cap is applied when the target handles it, which turns 80
  // into 50.
  EXPECT_EQ(bob->queued[0].nParam1, 80);
  bob->Drain();
  EXPECT_EQ(bob->Abil().GetLevel(), 50);
  // The log gives the level before and the level reached, 7 and 50, not the 80 that was asked for.
  EXPECT_TRUE(log.Contains("[等级调整] Gm(Bob 7 -> 50)", TLogChannel::Script));
  // With no number given the level becomes 1, as for @Level below.
  Gm("@AdjustLevel Bob");
  bob->Drain();
  EXPECT_EQ(bob->Abil().GetLevel(), 1);
  // LEVEL changes the speaker's own level, without an answer.
  EXPECT_TRUE(Gm("@Level").empty());
  // The speaker's own level also changes through the queue, so it needs a Drain too.
  gm->Drain();
  EXPECT_EQ(gm->Abil().GetLevel(), 1);
  // The configuration is shared by the process, so the low cap must not remain for later tests.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nMaxLevel = 255;
    c.boShowMakeItemMsg = false;
  });
}

TEST_F(GmCommands, AttributePointsListClearAndReturn) {
  bob->m_BonusAbil.DC = 3;
  bob->m_BonusAbil.Speed = 2;
  bob->m_nBonusPoint = 5;
  EXPECT_EQ(Gm("@RestBonusPoint Bob"), std::vector<GmLine>{Green("Bob 的分配点数已复位.")});
  // The distributed points return to the free ones: 5 + 3 + 2 = 10.
  EXPECT_EQ(bob->m_nBonusPoint, 10);
  EXPECT_EQ(bob->m_BonusAbil.DC, 0);
  EXPECT_EQ(bob->m_BonusAbil.Speed, 0);
  EXPECT_EQ(bob->Take(), std::vector<GmLine>{Red("分配点数已复位！！！")});
  EXPECT_EQ(Gm("@BonusPoint Bob 0"),
            std::vector<GmLine>{Red("Bob的属性点数为:未分配点数:10 已分配点数:(DC:0 MC:0 SC:0 AC:0 MAC:0 HP:0 MP:0 "
                                    "HIT:0 SPEED:0)")});
  // 0 in the line before asks for the list, while another number replaces the free points: 10
  // becomes 7, not 17.
  EXPECT_TRUE(Gm("@BonusPoint Bob 7").empty());
  EXPECT_EQ(bob->m_nBonusPoint, 7);
  // Counts over the three lines so far, of which the reset and the setting changed points.
  EXPECT_EQ(bob->Queued(RM_ADJUST_BONUS), 2);
  EXPECT_EQ(Gm("@DelBonusPoint Bob"), std::vector<GmLine>{Green("Bob 的分配点数已清除.")});
  // Clearing drops the points for good, unlike the reset, which gives them back.
  EXPECT_EQ(bob->m_nBonusPoint, 0);
}

TEST_F(GmCommands, LooksJobEnergyAndPkPoints) {
  EXPECT_EQ(Gm("@hair Bob 300"), std::vector<GmLine>{Green("Bob 的头发已改变。")});
  // The look is kept in one byte, so 300 becomes 300 - 256 = 44.
  EXPECT_EQ(bob->m_btHair, 44);
  struct JobCase {
    const char* word;
    int job;
  };
  // Warr and warrior both lead to job 0, so the short and the long form are accepted.
  for (const JobCase& j : {JobCase{"Wizard", 1}, JobCase{"warrior", 0}, JobCase{"Taos", 2}, JobCase{"Warr", 0}}) {
    SCOPED_TRACE(j.word);
    EXPECT_EQ(Gm(std::string("@ChangeJob Bob ") + j.word), std::vector<GmLine>{Green("『Bob』的职业更改成功。")});
    EXPECT_EQ(bob->m_btJob, j.job);
    // Also empties Bob's lines, so the next round does not see this answer again.
    EXPECT_EQ(bob->Take(), std::vector<GmLine>{Green("职业更改成功。")});
  }
  EXPECT_EQ(Gm("@ChangeGender Bob Female"), std::vector<GmLine>{Green("Bob 的性别已改变。")});
  EXPECT_EQ(bob->m_btGender, 1);
  EXPECT_EQ(Gm("@Hunger Bob 4000"), std::vector<GmLine>{Green("Bob 的能量值已改变。")});
  EXPECT_EQ(bob->m_nHungerStatus, 4000);
  bob->Abil().m_nPkPoint = 10;
  // The sign picks the wording: -20 is reported as a reduction by 20. The points may go below
  // zero, 10 - 20 = -10.
  EXPECT_EQ(Gm("@IncPkPoint Bob -20"), std::vector<GmLine>{Green("『Bob』的PK值已减少20点...")});
  EXPECT_EQ(bob->Abil().m_nPkPoint, -10);
  EXPECT_EQ(Gm("@PKpoint Bob"), std::vector<GmLine>{Green("『Bob』的PK点数为:-10")});
  // Held at the 32-bit range.
  Gm("@IncPkPoint Bob 2147483647");
  // The first addition reaches 2147483637 and the second would pass the 32-bit limit, so the total
  // stops there. The answer names the amount asked for, not the 10 points that still fitted.
  EXPECT_EQ(Gm("@IncPkPoint Bob 2147483647"), std::vector<GmLine>{Green("『Bob』的PK值已增加2147483647点...")});
  EXPECT_EQ(bob->Abil().m_nPkPoint, INT32_MAX);
  EXPECT_EQ(Gm("@FreePK Bob"), std::vector<GmLine>{Green("『Bob』的PK值已经被清除...")});
  EXPECT_EQ(bob->Abil().m_nPkPoint, 0);
  // A low game master below the entries' level is refused.
  GmPlayer* low = Make("Low", 5);
  // Level 5 is below the built-in 10 of the entry, so the line is refused before Bob's look is
  // touched.
  Type(low, "@hair Bob 3");
  EXPECT_EQ(low->Take(), std::vector<GmLine>{Red("权限不够...")});
  EXPECT_EQ(bob->m_btHair, 44);
}

TEST_F(GmCommands, SkillsAreSetTaughtAndDeletedByTheTarget) {
  // The three forms of TRAINING.
  Gm("@Training FireBall 2");
  ASSERT_EQ(gm->Queued(RM_CMD_SKILLOPT), 1);
  // A skill and a level without a player name address the speaker, so the message is in his own
  // queue with the level in nParam1.
  EXPECT_EQ(gm->queued[0].wParam, 1);
  EXPECT_EQ(gm->queued[0].nParam1, 2);
  Gm("@Training Bob FireBall 3");
  ASSERT_EQ(bob->Queued(RM_CMD_SKILLOPT), 1);
  EXPECT_EQ(bob->queued[0].nParam1, 3);
  // Bob has not learned the skill yet; the message is dropped so that the teaching below starts
  // clean.
  bob->queued.clear();
  Gm("@Training MagicShield");
  // With the skill name alone the level sent is 0.
  EXPECT_EQ(gm->queued.back().nParam1, 0);
  gm->queued.clear();
  // Teaching, then the set level, then a second teaching refused.
  EXPECT_TRUE(Gm("@TrainingSkill Bob fireball 1").empty());
  bob->Drain();
  // Learned once the target's queue has run, not when the line is typed. ASSERT protects the use
  // of the pointer in the next line.
  ASSERT_NE(bob->FindLearnedMagic(kGmFireBall), nullptr);
  EXPECT_EQ(bob->FindLearnedMagic(kGmFireBall)->btLevel, 1);
  // The skill is found without regard to case, but the answer repeats the name as typed.
  EXPECT_EQ(bob->Take(), std::vector<GmLine>{Green(" fireball 技能修炼成功！！！")});
  Gm("@Training Bob FireBall 3");
  bob->Drain();
  EXPECT_EQ(bob->FindLearnedMagic(kGmFireBall)->btLevel, 3);
  // The refusal comes straight back to the speaker, with no Drain in between, so the check for a
  // known skill is made when the line runs.
  EXPECT_EQ(Gm("@TrainingSkill Bob FireBall 0"), std::vector<GmLine>{Red("FireBall 技能已修炼过了！！！")});
  Gm("@TrainingSkill Bob MagicShield 0");
  bob->Drain();
  ASSERT_EQ(bob->m_MagicList.size(), 2u);
  // Throws away the teaching message, so the deletion text further down stands alone.
  bob->Take();
  // "all" is a skill name; "All" is every skill.
  Gm("@DeleteSkill Bob all");
  bob->Drain();
  // No skill is called "all", so both skills remain.
  EXPECT_EQ(bob->m_MagicList.size(), 2u);
  Gm("@DeleteSkill Bob magicshield");
  bob->Drain();
  EXPECT_EQ(bob->m_MagicList.size(), 1u);
  EXPECT_EQ(bob->Take(), std::vector<GmLine>{Green("技能magicshield已删除。")});
  Gm("@DeleteSkill Bob All");
  bob->Drain();
  EXPECT_TRUE(bob->m_MagicList.empty());
}

TEST_F(GmCommands, ReviveAndMoney) {
  // The speaker gets both lines at once, although the revival itself is still waiting in Bob's
  // queue.
  EXPECT_EQ(Gm("@ReAlive Bob"), (std::vector<GmLine>{Green("『Bob』已获重生."), Green("Bob 已获重生。")}));
  EXPECT_EQ(bob->Queued(RM_CMD_REALIVE), 1);
  const std::uint64_t before = gm->GetGoldNum();
  Gm("@Test addjb 100");
  // The gold is added while the line runs, without a Drain. The row name is matched in lower case
  // here.
  EXPECT_EQ(gm->GetGoldNum(), before + 100);
  Gm("@Test AddJB lots");  // not a number: nothing
  Gm("@Test 12");          // no such row
  EXPECT_EQ(gm->GetGoldNum(), before + 100);
}

// A made box gives its entries without a count (its fixed items) one piece.
TEST_F(GmCommands, MakeGivesABoxsFixedItemsOnePieceEach) {
  struct Case {
    const char* box;
    // NestChest holds FixedChest, so its result of one sword and one potion shows that an inner
    // box without a count is opened once too.
    std::int64_t swords, potions;
  } cases[] = {{"FixedChest", 1, 1}, {"MixedChest", 1, 5}, {"NestChest", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // Empties the bag between boxes, as the counts below cover the whole bag.
    gm->Bagt().Clear();
    Gm(std::string("@make ") + c.box);
    EXPECT_EQ(BagCountOf(gm, kGmSword), c.swords);
    std::int64_t potions = 0;
    // Adds up pieces and not stacks: five potions in one stack count as 5, and a potion with a
    // stack number of 0 still counts as 1.
    for (const auto& it : gm->Bagt().BagItemList())
      if (it->GetwIndex() == kGmPotion) potions += std::max(1, static_cast<int>(it->GetnOverLap()));
    EXPECT_EQ(potions, c.potions);
  }
}

TEST_F(GmCommands, MakeStacksBoxesAndTheFullBag) {
  const std::int32_t size = gm->Bagt().BagSize();
  ASSERT_GE(size, 5);
  EXPECT_TRUE(Gm("@make Potion 120").empty());
  std::vector<std::int32_t> stacks;
  for (const auto& it : gm->Bagt().BagItemList())
    if (it->GetwIndex() == kGmPotion) stacks.push_back(it->GetnOverLap());
  // 120 potions at 50 to a stack fill two stacks and leave 20 in a third.
  EXPECT_EQ(stacks, (std::vector<std::int32_t>{50, 50, 20}));
  gm->Bagt().Clear();
  // A box with a count of 3 opens once: its two swords.
  Gm("@make Chest 3");
  EXPECT_EQ(BagCountOf(gm, kGmSword), 2);
  // The box is opened on the way, so none of it lands in the bag.
  EXPECT_EQ(BagCountOf(gm, kGmBox), 0);
  gm->Bagt().Clear();
  // A box that holds itself stops at the depth bound, with one line.
  CaptureLog log;
  Gm("@make Mirror");
  // Each level opened gives one sword and the same box again, so eight swords mean that eight
  // levels were opened before the bound stopped it.
  EXPECT_EQ(BagCountOf(gm, kGmSword), 8);
  int said = 0;
  for (const auto& l : log.Lines()) said += l.text.find("holds boxes beyond depth") != std::string::npos;
  EXPECT_EQ(said, 1);
  gm->Bagt().Clear();
  // Five swords into two free places: two, then the full-bag text.
  for (std::int32_t i = 0; i < size - 2; ++i) {
    auto filler = std::make_unique<TUserItem>();
    items.CopyToUserItemFromID(kGmPotion, *filler, true);
    ASSERT_TRUE(gm->Bagt().AddItemEx(filler));
  }
  EXPECT_EQ(Gm("@make Sword 5"), std::vector<GmLine>{Red("背包已满，清理背包(@ClearBag)")});
  // Items made before the bag was full stay there; the command does not take them back.
  EXPECT_EQ(BagCountOf(gm, kGmSword), 2);
  EXPECT_TRUE(Gm("@ClearBag").empty());
  EXPECT_EQ(gm->Bagt().Count(), 0);
}

TEST_F(GmCommands, SupermakeEditsAWornItem) {
  // Slot 0 is still empty, so the slot number is accepted but there is nothing to edit.
  EXPECT_EQ(Gm("@Supermake 0 14 100"), std::vector<GmLine>{Red("身上没指定物品！！！")});
  TUserItem worn;
  items.CopyToUserItemFromID(kGmSword, worn, true);
  gm->Bodyt().InitBody(0, worn);
  const auto said = Gm("@Supermake 0 14 100");
  // Stops here if there is not exactly one line, since said[0] is read next.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].color, c_Blue);
  ASSERT_NE(gm->Bodyt().UseItem(0), nullptr);
  // The 100 typed for value 14 is stored as 65000, whereas value 3 below takes its 7 unchanged.
  EXPECT_EQ(gm->Bodyt().UseItem(0)->GetValue(14), 65000);
  // rfind with position 0 tests the beginning of the text: the answer must start with "3102-".
  EXPECT_EQ(said[0].text.rfind(std::to_string(kGmSword) + "-", 0), 0u) << said[0].text;
  Gm("@Supermake 0 3 7");
  EXPECT_EQ(gm->Bodyt().UseItem(0)->GetValue(3), 7);
}

TEST_F(GmCommands, DeleteItemRemovesUpToTheCount) {
  // Swords do not stack, so these are five separate items and the count in the bag is the number
  // left.
  for (int i = 0; i < 5; ++i) {
    auto it = std::make_unique<TUserItem>();
    items.CopyToUserItemFromID(kGmSword, *it, true);
    ASSERT_TRUE(bob->Bagt().AddItemEx(it));
  }
  struct Case {
    const char* count;
    std::int64_t left;
  };
  // The rows share one bag and run in order: 0 and -2 remove nothing, 3 leaves 5 - 3 = 2, and 9
  // takes the remaining two without complaint.
  for (const Case& c : {Case{"0", 5}, Case{"-2", 5}, Case{"3", 2}, Case{"9", 0}}) {
    SCOPED_TRACE(c.count);
    EXPECT_TRUE(Gm(std::string("@DeleteItem Bob Sword ") + c.count).empty());
    bob->Drain();
    EXPECT_EQ(BagCountOf(bob, kGmSword), c.left);
  }
}

TEST_F(GmCommands, SkillAndItemNamesInChineseReachTheTargetIntact) {
  auto sword = std::make_unique<TUserItem>();
  items.CopyToUserItemFromID(kGmWoodSword, *sword, true);
  ASSERT_TRUE(bob->Bagt().AddItemEx(sword));
  // Each row gives the state after its line and builds on the row before: taught, level set, sword
  // removed, skill removed. The names travel through the GBK text of the queued message, so a
  // broken conversion would leave the target unable to match them.
  const struct {
    const char* line;
    std::size_t skills;
    std::int64_t swords;
  } rows[] = {
      {"@TrainingSkill Bob 地狱火 1", 1, 1},
      {"@Training Bob 地狱火 3", 1, 1},
      {"@DeleteItem Bob 木剑 1", 1, 0},
      {"@DeleteSkill Bob 地狱火", 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    Gm(r.line);
    bob->Drain();
    EXPECT_EQ(bob->m_MagicList.size(), r.skills);
    EXPECT_EQ(BagCountOf(bob, kGmWoodSword), r.swords);
  }
  // The level set by the second line stuck to the skill of that name.
  Gm("@TrainingSkill Bob 地狱火 2");
  Gm("@Training Bob 地狱火 3");
  // Both messages wait together and run in the order typed: taught at level 2 first, then set to
  // 3.
  bob->Drain();
  ASSERT_NE(bob->FindLearnedMagic(kGmHellFire), nullptr);
  EXPECT_EQ(bob->FindLearnedMagic(kGmHellFire)->btLevel, 3);
}

TEST_F(GmCommands, ModesAndPermissions) {
  EXPECT_EQ(Gm("@GameMaster"), std::vector<GmLine>{Green("已进入管理员模式.")});
  // The same word switches the mode on and off, so the second line must undo the first.
  EXPECT_EQ(Gm("@GameMaster"), std::vector<GmLine>{Green("已退出管理员模式.")});
  EXPECT_FALSE(gm->m_boAdminMode);
  EXPECT_EQ(Gm("@Observer"), std::vector<GmLine>{Green("已进入隐身模式.")});
  EXPECT_TRUE(gm->m_boObMode);
  // Hidden mode switches m_boSuperManEx on as well.
  EXPECT_TRUE(gm->m_boSuperManEx);
  EXPECT_EQ(Gm("@Observer"), std::vector<GmLine>{Green("已退出隐身模式.")});
  EXPECT_FALSE(gm->m_boObMode);
  EXPECT_EQ(Gm("@Superman"), std::vector<GmLine>{Green("已进入无敌模式.")});
  EXPECT_EQ(Gm("@SetPermission Bob 10"), std::vector<GmLine>{Red("Bob 当前权限为: 10")});
  EXPECT_EQ(bob->m_btPermission, 10);
  // With the entry lowered to 5, a level-5 game master neither gives more
  // than 5 nor changes a player above 5.
  auto lowered = std::make_shared<TGameCommand>();
  // Published as a separate table, so the other entries keep their built-in levels.
  lowered->SETPERMISSION.nPerMissionMin = 5;
  PublishGameCommand(lowered);
  GmPlayer* low = Make("Low", 5);
  // Low passes the entry's level of 5 but may not hand out 10, not even to himself.
  Type(low, "@SetPermission Low 10");
  EXPECT_EQ(low->Take(), std::vector<GmLine>{Red("权限不够...")});
  EXPECT_EQ(low->m_btPermission, 5);
  // Refused because of Bob's own level: 10 is above 5, although the new value 0 would be allowed.
  Type(low, "@SetPermission Bob 0");
  EXPECT_EQ(low->Take(), std::vector<GmLine>{Red("权限不够...")});
  EXPECT_EQ(bob->m_btPermission, 10);
  GmPlayer* eve = Make("Eve", 0);
  // Accepted, since both Eve's level 0 and the new level 3 are within Low's 5.
  Type(low, "@SetPermission Eve 3");
  EXPECT_EQ(eve->m_btPermission, 3);
  // SetLog, the filter switch, skill revival.
  EXPECT_EQ(Gm("@SetLog Bob"), std::vector<GmLine>{Red("Bob 开启日志 ")});
  EXPECT_TRUE(bob->m_boLog.load());
  // The command toggles, so the flag must start as true for the first answer to be the disabling
  // one. After the second line it is true again.
  boFilterWord = true;  // as the service start leaves it
  EXPECT_EQ(Gm("@DisableFilter"), std::vector<GmLine>{Green("已禁止文字过滤。")});
  EXPECT_EQ(Gm("@DisableFilter"), std::vector<GmLine>{Green("已启用文字过滤。")});
  // Typed by Bob at level 0, so these words are open to ordinary players. They set the permission
  // to a fixed state and do not toggle it.
  Type(bob, "@拒绝回生术");
  EXPECT_FALSE(bob->m_AllowSkillRelieve);
  Type(bob, "@允许回生术");
  EXPECT_TRUE(bob->m_AllowSkillRelieve);
}

TEST_F(GmCommands, WorldStatesStatusAndEffects) {
  // Read before the command, so the stored end may lie slightly later; the tolerance of 2 seconds
  // covers a change of second.
  const std::int64_t now = GetUnixTime();
  EXPECT_EQ(Gm("@祈祷生效 60"), std::vector<GmLine>{Green("祈祷叛变已开始。持续时长 60 秒。")});
  EXPECT_NEAR(g_nSpiritMutinyTime.load(), now + 60, 2);
  // Without a number the state lasts 1800 seconds, and a second start while it runs is accepted.
  EXPECT_EQ(Gm("@祈祷生效"), std::vector<GmLine>{Green("祈祷叛变已开始。持续时长 1800 秒。")});
  EXPECT_EQ(Gm("@停止叛变"), std::vector<GmLine>{Green("祈祷叛变已停止。")});
  EXPECT_EQ(g_nSpiritMutinyTime.load(), 0);
  EXPECT_EQ(Gm("@StartQuest Riddle"), std::vector<GmLine>{});
  EXPECT_EQ(world.quests, std::vector<std::string>{"Riddle"});
  // Starts from a value other than 0, so the check shows that a duration of 0 really clears the
  // state.
  gm->m_wStatusTimeArr[3] = 5000;
  EXPECT_EQ(Gm("@TestStatus 3 0"), std::vector<GmLine>{Green("状态编号:3 时间长度: 0 秒")});
  EXPECT_EQ(gm->m_wStatusTimeArr[3], 0);
  // The effect needs level 10 exactly as the line runs.
  GmPlayer* nine = Make("Nine", 9);
  Type(nine, "@ShowEffect 5");
  // Level 9 gets no refusal text for this entry, just silence.
  EXPECT_TRUE(nine->Take().empty());
  // DropSet starts the waiting period of the item's group, silently.
  TDropSetMgr drops;
  TDropSet row;
  row.nIdx = kGmSword;
  row.nGroupID = 4;
  row.nGroup = 60;
  drops.LoadRows({row});
  SetDropSetMgr(&drops);
  TDropSet loaded;
  ASSERT_TRUE(drops.GetDropSet(kGmSword, loaded));  // the group starts now
  // The group's period is 60 minutes, so moving its time back 90 minutes puts it past the waiting
  // time and the item may drop.
  const std::uint32_t past = loaded.nCurTime - 90 * 60;
  drops.SetGroupCurTime(4, past);
  EXPECT_TRUE(drops.CanDrop(kGmSword));
  EXPECT_TRUE(Gm("@DropSet 3102 0").empty());
  TDropSet after;
  ASSERT_TRUE(drops.GetDropSet(kGmSword, after));
  // The time moves on by whole periods of 60 minutes: two of them from 90 minutes ago end 30
  // minutes ahead, so the item is blocked again.
  EXPECT_EQ(after.nCurTime, past + 120 * 60);
  EXPECT_FALSE(drops.CanDrop(kGmSword));
  // The global pointer refers to a local object and must be cleared before the test returns.
  SetDropSetMgr(nullptr);
}

TEST_F(GmCommands, ReloadsOnTheMainLoopAndTheirLevel) {
  GmPlayer* five = Make("Five", 5);
  for (const char* line : {"@ReloadDropSet", "@ReloadAdmin", "@ReloadUpgPoint", "@ReloadMonItems"}) Type(five, line);
  // Below the needed level these reloads answer nothing and schedule nothing.
  EXPECT_TRUE(five->Take().empty());
  EXPECT_TRUE(world.mainLoop.empty());
  for (const char* line : {"@ReloadDropSet", "@ReloadAdmin", "@ReloadUpgPoint", "@ReloadMonItems"}) Gm(line);
  EXPECT_TRUE(gm->lines.empty());  // answered from the main loop
  world.RunMainLoop();
  // The reloads run in the order typed, and the answers below arrive in that same order.
  EXPECT_EQ(loader.calls, (std::vector<std::string>{"ReloadExcle:17", "RunLoad:LoadAdminList", "ReloadExcle:18",
                                                    "ReloadExcle:3"}));
  EXPECT_EQ(gm->Take(), (std::vector<GmLine>{Green("产出限制列表重新加载成功..."), Green("管理员列表重新加载成功..."),
                                             Green("加点列表重新加载成功..."), Green("怪物爆物品列表重加载完成...")}));
  // A failure thrown, and one the loader's guard turned into -1.
  for (bool guarded : {false, true}) {
    // Exactly one of the two failures is active in each round. The thrown one must be caught
    // inside the scheduled work, or it would leave RunMainLoop; both have to end in the same text.
    loader.failDrops = !guarded;
    loader.failDropsGuarded = guarded;
    Gm("@ReloadMonItems");
    world.RunMainLoop();
    EXPECT_EQ(gm->Take(), std::vector<GmLine>{Green("怪物爆物品列表重加载失败！！！")}) << guarded;
  }
}

TEST_F(GmCommands, LineNoticesReloadFromTheNoticeFolder) {
  TempDir dir;
  TSideLists lists(dir.path().string(), dir.path().string());
  SetServiceSideLists(&lists);
  // The file does not exist yet, which is reported as a failure.
  EXPECT_EQ(Gm("@ReloadLineNotice"), std::vector<GmLine>{Red("重新加载公告设置信息失败！！！")});
  dir.Write("LineNotice.txt", "  first \n\nsecond\n");
  EXPECT_EQ(Gm("@ReloadLineNotice"), std::vector<GmLine>{Green("重新加载公告设置信息完成。")});
  // Blanks around a line are cut and empty lines are dropped, so three lines give two notices.
  EXPECT_EQ(*lists.LineNoticeList(), (std::vector<std::string>{"first", "second"}));
  // The lists are local to the test, so the global pointer is cleared before they go.
  SetServiceSideLists(nullptr);
}

TEST_F(GmCommands, TheTargetRowsReplaceTheirPlaceholders) {
  for (std::int32_t id : {RM_CMD_DELETEITEM, RM_CMD_SKILLOPT, RM_CMD_RELOADNPC, RM_CMD_RELOADMANAGE}) {
    const TPlayOperateEntry* e = FindPlayOperate(id);
    ASSERT_NE(e, nullptr) << id;
    // The test takes a null sSubsystem as the sign that a row is no longer a placeholder.
    EXPECT_EQ(e->sSubsystem, nullptr) << id;
  }
  // RELOADNPC and RELOADMANAGE queue to the speaker itself.
  Gm("@ReloadNpc");
  Gm("@ReloadManage 2");
  EXPECT_EQ(gm->Queued(RM_CMD_RELOADNPC), 1);
  ASSERT_EQ(gm->Queued(RM_CMD_RELOADMANAGE), 1);
  // The number typed travels in wParam, and back() is right because @ReloadManage was typed last.
  EXPECT_EQ(gm->queued.back().wParam, 2);
}

}  // namespace
}  // namespace quarn::test
