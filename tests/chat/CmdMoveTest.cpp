// Movement, recall and search commands with real players on the maps of
// two real world threads: the move each command queues (read from the
// mover's queue), its debug line, refusals and usage texts, the waits with
// an injected clock, and the partner's side on the other thread.
#include <atomic>
#include <chrono>
#include <thread>

#include "chat/CmdWorldKit.h"
#include "chat/CommandDispatch.h"
#include "items/body/BodyOwner.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

struct MoveWant {
  std::int32_t x, y;
  std::int64_t kind;
  std::string map;
};

class CmdMove : public CmdWorldTest {
 protected:
  void SetUp() override {
    CmdWorldTest::SetUp();
    // A wall at (20, 20) of A; B runs on the second world thread.
    std::vector<std::string> rows = OpenMapRows(40, 40);
    rows[20][20] = '#';
    a = AddMap("A", 1, 40, 40, MakeDefaultMapFlag(), rows);
    b = AddMap("B", 2);
    ASSERT_NE(a->m_ehr, b->m_ehr);
    gm = Put("Gm", a, 10, 10, 10);
    bob = Put("Bob", a, 12, 10);
    mid = Put("Mid", a, 14, 10, 3);
    eve = Put("Eve", b, 5, 5);
  }
  static void ExpectMove(const std::vector<AreaMsg>& moves, const MoveWant& w, const std::string& what) {
    ASSERT_EQ(moves.size(), 1u) << what;
    EXPECT_EQ(moves[0].w, 0) << what;
    EXPECT_EQ(moves[0].p1, w.x) << what;
    EXPECT_EQ(moves[0].p2, w.y) << what;
    EXPECT_EQ(moves[0].p3, w.kind) << what;
    EXPECT_EQ(moves[0].s, w.map) << what;
  }
  static std::vector<CmdHint> Take(CmdKitPlayer* p) {
    auto h = p->Hints();
    p->ClearHints();
    return h;
  }
  // Public: the case tables point at them.
 public:
  TEnvirnoment* a = nullptr;
  TEnvirnoment* b = nullptr;
  CmdKitPlayer *gm = nullptr, *bob = nullptr, *mid = nullptr, *eve = nullptr;
};

TEST_F(CmdMove, GameMasterMovesRefusalsUsagesAndTheirDebugLines) {
  struct Case {
    const char* what;
    CmdKitPlayer* CmdMove::*speaker;
    const char* word;
    std::vector<std::string> params;
    std::vector<CmdHint> hints;     // to the speaker
    bool moves;                     // the speaker's queue holds one move
    MoveWant want;
    const char* debug;              // a debug line fragment, or nullptr
  };
  const Case cases[] = {
      {"MOVE below its level says nothing", &CmdMove::bob, "Move", {"B"}, {}, false, {}, nullptr},
      {"MOVE ?", &CmdMove::gm, "Move", {"?"}, {}, false, {}, nullptr},
      {"MOVE to no map", &CmdMove::gm, "Move", {"Nowhere"}, {}, false, {}, nullptr},
      {"MOVE", &CmdMove::gm, "Move", {"B"}, {}, true, {0, 0, 1000, "B"}, ">>13>>Gm B 0 0"},
      {"POSITIONMOVE between its levels says nothing", &CmdMove::mid, "PositionMove", {"B", "5", "6"}, {}, false, {},
       nullptr},
      {"POSITIONMOVE below", &CmdMove::bob, "PositionMove", {"B", "5", "6"}, {{"权限不够...", c_Red}}, false, {},
       nullptr},
      {"POSITIONMOVE", &CmdMove::gm, "PositionMove", {"B", "5", "6"}, {}, true, {5, 6, 1000, "B"},
       ">>15>>Gm B 5 6"},
      {"POSITIONMOVE 0 0 is a random point", &CmdMove::gm, "PositionMove", {"B", "0", "0"}, {}, true,
       {0, 0, 1000, "B"}, ">>15>>Gm B 0 0"},
      {"POSITIONMOVE into a wall", &CmdMove::gm, "PositionMove", {"A", "20", "20"},
       {{"无法移动到地图: A X:20 Y:20", c_Green}}, false, {}, nullptr},
      {"POSITIONMOVE off the map", &CmdMove::gm, "PositionMove", {"A", "99", "x"},
       {{"无法移动到地图: A X:99 Y:x", c_Green}}, false, {}, nullptr},
      {"REGOTO to the other thread's player", &CmdMove::gm, "ReGoto", {"Eve"}, {}, true, {5, 5, 1000, "B"},
       ">>19>>Gm B 5 5"},
      {"REGOTO nobody", &CmdMove::gm, "ReGoto", {"Nobody"},
       {{"Nobody 现在不在线，或在其它服务器上！！！", c_Red}}, false, {}, nullptr},
      {"REGOTO usage", &CmdMove::gm, "ReGoto", {}, {{"命令格式: @ReGoto 人物名称", c_Red}}, false, {}, nullptr},
      {"REGOTO below", &CmdMove::bob, "ReGoto", {"Eve"}, {{"权限不够...", c_Red}}, false, {}, nullptr},
      {"RECALL usage", &CmdMove::gm, "Recall", {"?x"}, {{"命令格式: @Recall 人物名称", c_Red}}, false, {},
       nullptr},
      {"MAPMOVE usage", &CmdMove::gm, "MapMove", {"A"}, {{"命令格式: @MapMove 源地图  目标地图", c_Red}}, false,
       {}, nullptr},
      {"MAPMOVE no source", &CmdMove::gm, "MapMove", {"Nowhere", "B"}, {{"地图〖Nowhere〗不存在！！！", c_Red}},
       false, {}, nullptr},
      {"MAPMOVE no destination", &CmdMove::gm, "MapMove", {"A", "Nowhere"},
       {{"地图〖Nowhere〗不存在！！！", c_Red}}, false, {}, nullptr},
      {"MAPMOVE below", &CmdMove::bob, "MapMove", {"A", "B"}, {{"权限不够...", c_Red}}, false, {}, nullptr},
  };
  for (const Case& c : cases) {
    CmdKitPlayer* s = this->*c.speaker;
    log.Clear();
    Cmd(s, c.word, c.params);
    Settle();
    const auto hints = Take(s);
    ASSERT_EQ(hints.size(), c.hints.size()) << c.what;
    for (std::size_t i = 0; i < hints.size(); ++i) {
      EXPECT_EQ(hints[i].text, c.hints[i].text) << c.what;
      EXPECT_EQ(hints[i].color, c.hints[i].color) << c.what;
    }
    const auto moves = Moves(s);
    if (c.moves)
      ExpectMove(moves, c.want, c.what);
    else
      EXPECT_TRUE(moves.empty()) << c.what;
    if (c.debug) EXPECT_TRUE(log.Contains(c.debug, TLogChannel::Debug)) << c.what;
    for (CmdKitPlayer* other : {gm, bob, mid, eve}) EXPECT_TRUE(Moves(other).empty()) << c.what;
  }
}

TEST_F(CmdMove, RecallQueuesTheMoveToTheRecalledPlayerNearTheSpeaker) {
  gm->m_btDirection = 4;  // facing down: the front cell is (10, 11)
  Cmd(gm, "Recall", {"Eve"});
  Settle();
  const auto moves = Moves(eve);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].p3, 1000);
  EXPECT_EQ(moves[0].s, "A");
  EXPECT_LE(std::abs(moves[0].p1 - 10), 3);
  EXPECT_LE(std::abs(moves[0].p2 - 11), 3);
  EXPECT_TRUE(log.Contains(">>6>>Eve A", TLogChannel::Debug));
  Cmd(gm, "Recall", {"Nobody"});
  EXPECT_TRUE(ClientGot("Nobody 现在不在线，或在其它服务器上！！！"));
}

// Sending players home to a map named in Chinese: the name goes through
// the real queue once converted and the sent player arrives there.
TEST_F(CmdMove, TingSendsHomeToAMapNamedInChinese) {
  InstallChatControlCommands();
  TEnvirnoment* town = AddMap("比奇", 1);
  ASSERT_NE(town, nullptr);
  gm->m_sHomeMap = "比奇";
  Cmd(gm, "Ting", {"Eve"});
  Settle();
  std::vector<std::string> maps;
  On(b, [&] {
    TProcessMessage m;
    bool other = false;
    while (eve->Msg().GetMessage(m, 1, other)) {
      if (m.wIdent == RM_CDM_MAPMOVE) maps.push_back(m.sMsg);
      if (m.wIdent == RM_CDM_MAPMOVE || m.wIdent == RM_THR_REFMSG) eve->Operate(m);
    }
  });
  EXPECT_EQ(maps, std::vector<std::string>{Utf8ToGbk("比奇")});
  EXPECT_TRUE(Arrives(eve, town));
}

// A map named in Chinese: the queue hands the name out in GBK, the
// recalled player finds the map and arrives there from the other world
// thread; a game master's own jump there likewise.
TEST_F(CmdMove, RecallOntoAMapNamedInChineseArrivesFromTheOtherThread) {
  TEnvirnoment* town = AddMap("比奇", 1);
  ASSERT_NE(town, nullptr);
  CmdKitPlayer* lord = Put("Lord", town, 10, 10, 10);
  lord->m_btDirection = 4;
  Cmd(lord, "Recall", {"Eve"});
  Settle();
  std::vector<AreaMsg> moves;
  On(b, [&] { moves = OfIdent(DrainQueue(eve), RM_CDM_MAPMOVE); });
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].s, Utf8ToGbk("比奇"));
  On(b, [&] {
    TProcessMessage m;
    m.wIdent = RM_CDM_MAPMOVE;
    m.nParam1 = moves[0].p1;
    m.nParam2 = moves[0].p2;
    m.nParam3 = moves[0].p3;
    m.sMsg = moves[0].s;
    eve->Operate(m);
  });
  EXPECT_TRUE(Arrives(eve, town));
  Cmd(gm, "Move", {"比奇"});
  moves = Moves(gm);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].s, Utf8ToGbk("比奇"));
}

TEST_F(CmdMove, MapMoveLeavesTheSpeakerAndWorksOnTheOtherThreadsMap) {
  CmdKitPlayer* carl = Put("Carl", b, 7, 7);
  CmdKitPlayer* gm2 = Put("Gm2", b, 9, 9, 10);
  // From A, the players of B go to A; the speaker of B stays.
  Cmd(gm, "MapMove", {"B", "A"});
  Settle();
  ExpectMove(Moves(eve), {0, 0, 1000, "A"}, "Eve");
  ExpectMove(Moves(carl), {0, 0, 1000, "A"}, "Carl");
  ExpectMove(Moves(gm2), {0, 0, 1000, "A"}, "Gm2");
  EXPECT_TRUE(log.Contains(">>14>>Eve A 0 0", TLogChannel::Debug));
  // The speaker standing on the source map is left where it is.
  Cmd(gm2, "MapMove", {"B", "A"});
  Settle();
  EXPECT_TRUE(Moves(gm2).empty());
  EXPECT_EQ(Moves(eve).size(), 1u);
  EXPECT_TRUE(gm->Hints().empty());
}

TEST_F(CmdMove, UserMoveNeedsTheItemAndWaits) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.dwUserMoveTime = 10;
    c.nRevivalMoveTime = 3000;
  });
  Cmd(bob, "UserMove", {"15", "15"});
  ASSERT_EQ(bob->Hints().size(), 1u);
  EXPECT_EQ(bob->Hints()[0].text, "您现在还无法使用此功能！！！");
  Take(bob);
  bob->BodyPowers().m_boTeleport = true;
  clock.Advance(20000);
  Cmd(bob, "UserMove", {"15", "15"});
  ExpectMove(Moves(bob), {15, 15, 11000, "A"}, "first");
  EXPECT_TRUE(log.Contains(">>16>>Bob A 15 15", TLogChannel::Debug));
  clock.Advance(3000);
  Cmd(bob, "UserMove", {"16", "16"});
  EXPECT_TRUE(Moves(bob).empty());
  auto h = Take(bob);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "7秒之后才可以再使用此功能！！！");
  EXPECT_EQ(h[0].color, c_Red);
  // Level 7 skips the wait.
  Cmd(bob, "UserMove", {"16", "16"}, 7);
  ExpectMove(Moves(bob), {16, 16, 11000, "A"}, "level 7");
  // Letters are -1: off the map.
  clock.Advance(20000);
  Cmd(bob, "UserMove", {"ab", "cd"});
  h = Take(bob);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "无法移动到地图: A X:ab Y:cd");
  EXPECT_EQ(h[0].color, c_Green);
  // Just revived.
  On(a, [&] { bob->m_dwRevivalTick = GetTickCount64(); });
  clock.Advance(1000);
  Cmd(bob, "UserMove", {"15", "15"});
  h = Take(bob);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "请稍后再使用此功能");
  clock.Advance(5000);
  a->Flag.boNOPOSITIONMOVE = true;
  Cmd(bob, "UserMove", {"15", "15"});
  h = Take(bob);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "此地图禁止使用此命令！！！");
  EXPECT_TRUE(Moves(bob).empty());
}

TEST_F(CmdMove, SearchingWaitsTenSecondsBelowLevelThree) {
  Cmd(bob, "Searching", {"Eve"});
  EXPECT_EQ(Take(bob)[0].text, "您现在还无法使用此功能！！！");
  bob->BodyPowers().m_boProbeNecklace = true;
  // The wait starts with the player object.
  Cmd(bob, "Searching", {"Eve"});
  EXPECT_EQ(Take(bob)[0].text, "10 秒之后才可以再使用此功能！！！");
  clock.Advance(10001);
  Cmd(bob, "Searching", {"Eve"});
  Settle();  // where she stands is read on her thread
  auto h = Take(bob);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "Eve 现在位于 BDesc 5:5");
  EXPECT_EQ(h[0].color, c_Blue);
  clock.Advance(3000);
  Cmd(bob, "Searching", {"Nobody"});
  EXPECT_EQ(Take(bob)[0].text, "7 秒之后才可以再使用此功能！！！");
  Cmd(bob, "Searching", {"Nobody"}, 3);
  EXPECT_EQ(Take(bob)[0].text, "Nobody 现在不在线，或位于其它服务器上！！！");
  Cmd(bob, "Searching", {});
  EXPECT_EQ(Take(bob)[0].text, "命令格式: @Searching 人物名称");
  // Level 6 needs no necklace.
  bob->BodyPowers().m_boProbeNecklace = false;
  Cmd(bob, "Searching", {"Gm"}, 6);
  EXPECT_EQ(Take(bob)[0].text, "Gm 现在位于 ADesc 10:10");
}

TEST_F(CmdMove, GroupRecallMarksMembersWhoseRunsBringThemToTheLeader) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nGroupRecallTime = 30; });
  CmdKitPlayer* carl = Put("Carl", a, 16, 16);
  CmdKitGroup group({"U_Bob", "U_Carl", "U_Eve", "U_Gm"});
  for (CmdKitPlayer* p : {bob, carl, eve, gm}) p->group = &group;
  Cmd(bob, "GroupRecall", {});
  EXPECT_EQ(Take(bob)[0].text, "您现在还无法使用此功能！！！");
  bob->BodyPowers().m_boRecallSuite = true;
  eve->m_boAllowGroupReCall = true;
  gm->m_boAllowGroupReCall = true;
  clock.Advance(100000);
  Cmd(bob, "GroupRecall", {});
  Settle();  // each member is asked on its own thread
  auto h = Take(bob);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "Carl 禁止天地合一传送。");
  EXPECT_TRUE(eve->m_boGroupRecall.load());
  EXPECT_TRUE(gm->m_boGroupRecall.load());
  EXPECT_FALSE(carl->m_boGroupRecall.load());
  // Four seconds later 26 are left.
  clock.Advance(4000);
  Cmd(bob, "GroupRecall", {});
  h = Take(bob);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "26 秒后才能使用！");
  // A member of the leader's thread is recalled by its own run.
  bob->m_btDirection = 4;
  On(a, [&] { GroupRecallStep(*gm); });
  EXPECT_FALSE(gm->m_boGroupRecall.load());
  auto moves = Moves(gm);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].s, "A");
  EXPECT_EQ(moves[0].p3, 1000);
  // The member on the other thread first goes to a random point of the
  // leader's map and is recalled there.
  On(b, [&] { GroupRecallStep(*eve); });
  EXPECT_TRUE(eve->m_boGroupRecall.load());
  Settle();  // the leader's thread names his map
  std::vector<AreaMsg> toLeaderMap;
  On(b, [&] { toLeaderMap = DrainQueue(eve); });
  ASSERT_EQ(toLeaderMap.size(), 1u);
  EXPECT_EQ(toLeaderMap[0].ident, RM_CDM_MAPMOVE);
  EXPECT_EQ(toLeaderMap[0].p1, 0);
  EXPECT_EQ(toLeaderMap[0].s, "A");
  On(b, [&] {
    TProcessMessage m;
    m.wIdent = RM_CDM_MAPMOVE;
    m.nParam3 = 1000;
    m.sMsg = "A";
    eve->Operate(m);
  });
  ASSERT_TRUE(Arrives(eve, a));
  Settle();
  On(a, [&] {
    DrainQueue(eve);
    GroupRecallStep(*eve);
  });
  EXPECT_FALSE(eve->m_boGroupRecall.load());
  EXPECT_TRUE(log.Contains(">>6>>Eve A", TLogChannel::Debug));
  // Not the leader: nothing, but the wait restarts only for the leader.
  carl->BodyPowers().m_boRecallSuite = true;
  Cmd(carl, "GroupRecall", {});
  EXPECT_TRUE(carl->Hints().empty());
}

// The leader walks between two maps of his thread while a member on the
// other thread runs her recall step again and again: his map is read on his
// thread only, and each time she is sent to the map he stands on there.
TEST_F(CmdMove, AGroupRecallToALeaderOfAnotherThreadAsksHisThreadWhereHeIs) {
  TEnvirnoment* a2 = AddMap("A2", 1);
  ASSERT_EQ(a2->m_ehr, a->m_ehr);
  CmdKitGroup group({"U_Bob", "U_Eve"});
  bob->group = &group;
  eve->group = &group;
  std::atomic<bool> done{false};
  std::atomic<int> walks{0};
  std::thread walker([&] {
    for (int i = 0; !done.load(); ++i) {
      On(a, [&] { bob->SpaceMove(i % 2 == 0 ? "A2" : "A", 10, 10, 0); });
      walks.fetch_add(1);
    }
  });
  // A bounded number of rounds, until he has walked a while.
  for (int i = 0; i < 2000 && (i < 30 || walks.load() < 30); ++i)
    On(b, [&] {
      eve->m_boGroupRecall.store(true);
      eve->m_dwGroupRecallMoveTick = 0;
      GroupRecallStep(*eve);
    });
  done = true;
  walker.join();
  Settle();
  const auto moves = Moves(eve);
  ASSERT_FALSE(moves.empty());
  for (const AreaMsg& m : moves) {
    EXPECT_TRUE(m.s == "A" || m.s == "A2") << m.s;
    EXPECT_EQ(m.p1, 0);
    EXPECT_EQ(m.p3, 1000);
  }
  EXPECT_TRUE(eve->m_boGroupRecall.load());  // the recall itself follows on his thread
}

TEST_F(CmdMove, SpouseAndMasterRecallsAndSearches) {
  bob->m_sDearName = "Eve";
  eve->m_sDearName = "Bob";
  eve->m_btGender = 1;
  clock.Advance(20000);
  // A man asks: all green; his wife on the other thread learns where he is.
  Cmd(bob, "Dear", {});
  Settle();
  auto h = Take(bob);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].text, "您的老婆现在位于:");
  EXPECT_EQ(h[0].color, c_Green);
  EXPECT_EQ(h[1].text, "Eve BDesc(5:5)");
  EXPECT_EQ(h[1].color, c_Green);
  h = Take(eve);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].text, "您的老公正在找您，他现在位于:");
  EXPECT_EQ(h[1].text, "Bob ADesc(12:10)");
  // A woman asks: her first line is red.
  Cmd(eve, "Dear", {});
  Settle();
  h = Take(eve);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].text, "您的老公现在位于:");
  EXPECT_EQ(h[0].color, c_Red);
  EXPECT_EQ(h[1].color, c_Green);
  EXPECT_EQ(Take(bob).size(), 2u);
  Cmd(gm, "Dear", {});
  EXPECT_EQ(Take(gm)[0].text, "您都没结婚查什么？");
  Cmd(bob, "Dear", {"?"});
  EXPECT_EQ(Take(bob)[0].text, "此命令用于查询配偶当前所在位置。");

  // The spouse recall: usage in green, the partner's refusal, the wait.
  Cmd(bob, "DearRecall", {"?"});
  h = Take(bob);
  EXPECT_EQ(h[0].text, "命令格式: @DearRecall (夫妻传送，将对方传送到自己身边，对方必须允许传送。)");
  EXPECT_EQ(h[0].color, c_Green);
  Cmd(bob, "DearRecall", {});
  Settle();  // the wife's consent is read on her thread
  EXPECT_EQ(Take(bob)[0].text, "Eve 不允许传送！！！");
  eve->m_boCanDearRecall = true;
  Cmd(bob, "DearRecall", {});
  EXPECT_EQ(Take(bob)[0].text, "稍等会才能再次使用此功能！！！");
  clock.Advance(10000);
  Cmd(bob, "DearRecall", {});
  EXPECT_TRUE(bob->Hints().empty());
  ASSERT_EQ(Moves(eve).size(), 1u);
  Cmd(gm, "DearRecall", {});
  EXPECT_EQ(Take(gm)[0].text, "你没有结婚！！！");

  // The master recall: no apprentice allows it; the second use waits.
  gm->m_boMaster = true;
  gm->m_sMasterName = "Bob";
  gm->m_MasterList = {"U_Bob"};
  bob->m_sMasterName = "Gm";
  bob->m_MasterHuman = "U_Gm";
  Cmd(gm, "MasterRecall", {});
  EXPECT_EQ(Take(gm)[0].text, "Bob 不允许传送！！！");
  Cmd(gm, "MasterRecall", {});
  EXPECT_EQ(Take(gm)[0].text, "稍等伙才能再次使用此功能！！！");
  Cmd(gm, "MasterRecall", {"?"});
  EXPECT_EQ(Take(gm)[0].color, c_Green);
  // The master's search: its heading, then each apprentice's place.
  Cmd(gm, "Master", {});
  Settle();
  h = Take(gm);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].text, "您的徒弟现在位于:");
  EXPECT_EQ(h[1].text, "Bob ADesc(12:10)");
  h = Take(bob);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].text, "您的师父正在找您，他现在位于:");
  EXPECT_EQ(h[1].text, "Gm ADesc(10:10)");
  // The apprentice's: the first line red.
  Cmd(bob, "Master", {});
  Settle();
  h = Take(bob);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].text, "您的师父现在位于:");
  EXPECT_EQ(h[0].color, c_Red);
  EXPECT_EQ(h[1].text, "Gm ADesc(10:10)");
  EXPECT_EQ(Take(gm)[0].text, "您的徒弟正在找您，他现在位于:");
  Cmd(eve, "Master", {});
  EXPECT_EQ(Take(eve)[0].text, "您都没师徒关系查什么？");
}

TEST_F(CmdMove, AllowGroupCallSwitchesAndTellsTheClient) {
  gate.Clear();
  Cmd(bob, "AllowGroupRecall", {});
  EXPECT_TRUE(bob->m_boAllowGroupReCall);
  Cmd(bob, "AllowGroupRecall", {});
  EXPECT_FALSE(bob->m_boAllowGroupReCall);
  const auto sent = gate.Sent();
  std::vector<std::int32_t> series;
  for (const auto& m : sent)
    if (m.head.Ident == SM_NotifyClientConfig) {
      EXPECT_EQ(m.head.Tag, 106);
      series.push_back(m.head.Series);
    }
  EXPECT_EQ(series, (std::vector<std::int32_t>{1, 0}));
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

TEST(CmdFamilies, EveryWordOfTheThreeFamiliesHasItsHandler) {
  InstallMoveCommands();
  InstallMonsterCommands();
  InstallGuildCastleCommands();
  using C = TGameCommand;
  for (auto f : {&C::MOVE, &C::MAPMOVE, &C::POSITIONMOVE, &C::USERMOVE, &C::RECALL, &C::REGOTO, &C::DEARRECALL,
                 &C::MASTERECALL, &C::ALLOWGROUPCALL, &C::GROUPRECALLL, &C::SEARCHING, &C::DEAR, &C::MASTER,
                 &C::MOB, &C::MOBCOUNT, &C::MOBFIREBURN, &C::MOBLEVEL, &C::MOBPLACE, &C::CLEARMON, &C::MONCLEAR,
                 &C::CreateMon, &C::RECALLMOB, &C::KILL, &C::ADDGUILD, &C::DELGUILD, &C::ENDGUILD,
                 &C::CHANGEKORVATHLORD, &C::FORCEDWALLCONQUESTWAR, &C::KORVATHWALLGOLD, &C::RELOADGUILD})
    EXPECT_TRUE(HasCommandHandler(f));
}

}  // namespace
}  // namespace quarn::test
