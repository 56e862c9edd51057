// The script bridge: labels of the function NPC (text or Lua), results,
// the stop flag, delayed jumps, and the dialog checks against forged labels.
#include <functional>

#include <nlohmann/json.hpp>

#include "PlayerTestKit.h"
#include "player/NpcDialogParams.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/CaptureLog.h"
#include "world/creature/CreatureConsts.h"

namespace quarn::test {
namespace {

class PlayScript : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    host.function = &function;
    host.manager = &manager;
  }
  FakeScriptHost host;
  FakeNpc function{"function", "9001"}, manager{"manager", "9002"}, shop{"shop", "N55"};
  TEnvirnoment map;
};

struct CallCase {
  const char* name;
  bool lua;          // the function NPC runs Lua
  int tableValue;    // the label's mark: 0 absent, 1 not defined, 2 defined
  bool hero;         // called on a hero whose master is the player
  bool ghost;
  bool noMap;
  bool wantRun;      // the label (or Lua function) ran
};

TEST_F(PlayScript, FuncNpcCallTable) {
  const CallCase cases[] = {
      {"text, absent", false, 0, false, false, false, true},
      {"text, label 1", false, 1, false, false, false, false},
      {"text, label 2", false, 2, false, false, false, true},
      {"lua ignores the table", true, 1, false, false, false, true},
      {"hero runs on its master", false, 2, true, false, false, true},
      {"ghost", false, 2, false, true, false, false},
      {"no map", false, 2, false, false, true, false},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.gotos.clear();
    host.luaCalls.clear();
    host.luaNpc = c.lua ? &function : nullptr;
    host.table = {{"@ONKILL", c.tableValue}};
    TPlayObject* p = MakePlayer("P");
    p->m_PEnvir = c.noMap ? nullptr : &map;
    p->m_boGhost = c.ghost;
    TPlayObject* caller = p;
    if (c.hero) {
      caller = MakePlayer("H");
      caller->m_nType = CRET_HERO;
      caller->m_Master = p;
      caller->m_PEnvir = nullptr;  // the master's map counts
    }
    host.luaResult = TScriptValue::Bool(true);
    host.onGoto = [](TPlayObject* who, const std::string&) { who->SetLuaResult(TScriptValue::Int(1)); };
    const bool got = caller->FuncNpcCall(std::string("@OnKill"), std::vector<std::string>{"a", "b"});
    const bool ran = c.lua ? !host.luaCalls.empty() : !host.gotos.empty();
    EXPECT_EQ(ran, c.wantRun);
    EXPECT_EQ(got, c.wantRun);
    if (c.lua && ran) {
      EXPECT_EQ(host.luaCalls[0], "onkill");  // without "@", lower case
      EXPECT_EQ(host.luaArgs, (std::vector<std::string>{"a", "b"}));
    }
    if (!c.lua && ran) {
      EXPECT_EQ(p->m_sCustParam[0], "a");
    }
  }
}

TEST_F(PlayScript, ResultNoneIsFalseAndStopFlagStops) {
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  host.onGoto = nullptr;
  EXPECT_FALSE(p->FuncNpcCall(std::string("@Quiet"), {}));  // the label set no result
  host.onGoto = [](TPlayObject* who, const std::string&) { who->SetStopFlag(true); };
  EXPECT_TRUE(p->FuncNpcCallByStop("@CanPush", {}));
  host.onGoto = nullptr;
  EXPECT_FALSE(p->FuncNpcCallByStop("@CanPush", {}));
  // A Lua function that answers false stops the action.
  host.luaNpc = &function;
  host.luaResult = TScriptValue::Bool(false);
  EXPECT_TRUE(p->FuncNpcCallByStop("@CanPush", {}));
  // No map: a script-log line, no stop.
  CaptureLog log;
  p->m_PEnvir = nullptr;
  EXPECT_FALSE(p->FuncNpcCallByStop("@CanPush", {}));
  EXPECT_TRUE(log.Contains("地图为空", TLogChannel::Script));
}

// A label asked for a number (the damage hooks, the buff HP change): a
// Lua function's whole number, fraction or decimal text comes back; a
// text script's result likewise; anything else keeps the caller's default.
TEST_F(PlayScript, ALabelsResultIsReadAsAWholeNumber) {
  struct Case {
    const char* name;
    TScriptValue result;
    std::int64_t want;
  } cases[] = {
      {"integer", TScriptValue::Int(42), 42},
      {"negative integer", TScriptValue::Int(-5), -5},
      {"fraction", TScriptValue::Double(7.9), 7},
      {"decimal text", TScriptValue::Text("17"), 17},
      {"other text", TScriptValue::Text("17a"), 100},
      {"empty text", TScriptValue::Text(""), 100},
      {"flag", TScriptValue::Bool(true), 100},
      {"none", TScriptValue{}, 100},
  };
  TPlayObject* p = MakePlayer("P");
  p->m_PEnvir = &map;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.luaNpc = &function;
    host.luaResult = c.result;
    EXPECT_EQ(p->FuncNpcCallResult("@StruckDamage", {"a", "b"}, 100), c.want);
    host.luaNpc = nullptr;
    host.onGoto = [&](TPlayObject* who, const std::string&) { who->SetLuaResult(c.result); };
    EXPECT_EQ(p->FuncNpcCallResult("@StruckDamage", {"a", "b"}, 100), c.want);
    host.onGoto = nullptr;
  }
  EXPECT_EQ(host.luaArgs, (std::vector<std::string>{"a", "b"}));
}

TEST_F(PlayScript, LeavingTheServerFiresTheOfflineLabelOnce) {
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  p->SetExitServer(2);
  p->SetExitServer(2);
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@PlayOffLine"}));
}

TEST_F(PlayScript, AnExceptionInALabelIsLoggedAndTheCallerGoesOn) {
  CaptureLog log;
  TPlayObject* p = MakePlayer("Thrower");
  p->m_PEnvir = &map;
  host.onGoto = [](TPlayObject*, const std::string&) { throw std::runtime_error("bad script"); };
  EXPECT_FALSE(p->FuncNpcCall(std::string("@Boom"), {}));
  EXPECT_TRUE(log.Contains("FuncNpcCall Err Thrower:@Boom"));
}

TEST_F(PlayScript, EveryRefusedDelayedJumpIsCountedInTheScriptLog) {
  CaptureLog log;
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  const Tick now = GetTickCount64();
  for (std::size_t i = 0; i < kMaxDelayGoto; ++i) ASSERT_TRUE(p->AddDelayGoto({true, now + 1000, "@X", false, &shop, &map}));
  // The 1,001st is refused and said at once; the next two within the
  // spacing are counted in the following line.
  EXPECT_FALSE(p->AddDelayGoto({true, now + 1000, "@Over1", false, &shop, &map}));
  EXPECT_TRUE(log.Contains("...@Over1: refused (1 refused since the last line)", TLogChannel::Script));
  EXPECT_FALSE(p->AddDelayGoto({true, now + 1000, "@Over2", false, &shop, &map}));
  EXPECT_FALSE(p->AddDelayGoto({true, now + 1000, "@Over3", false, &shop, &map}));
  EXPECT_EQ(log.Count(TLogChannel::Script), 1u);
  clock.Advance(3001);
  EXPECT_FALSE(p->AddDelayGoto({true, now + 1000, "@Over4", false, &shop, &map}));
  EXPECT_TRUE(log.Contains("...@Over4: refused (3 refused since the last line)", TLogChannel::Script));
  // Refusals left uncounted by a line are said when room comes back.
  EXPECT_FALSE(p->AddDelayGoto({true, now + 1000, "@Over5", false, &shop, &map}));
  p->ClearDelayTime("@X");
  EXPECT_TRUE(p->AddDelayGoto({true, now + 1000, "@Room", false, &shop, &map}));
  EXPECT_TRUE(log.Contains("DelayGoto: 1 more refused", TLogChannel::Script));
  EXPECT_EQ(p->DelayGotoCount(), kMaxDelayGoto);
}

TEST_F(PlayScript, DelayedJumpsRunInTickOrderAndTheListIsCapped) {
  CaptureLog log;
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  const Tick now = GetTickCount64();
  ASSERT_TRUE(p->AddDelayGoto({true, now + 300, "@Late", false, &shop, &map}));
  ASSERT_TRUE(p->AddDelayGoto({true, now + 100, "@Early", true, &shop, &map}));
  p->RunDelayGoto(now + 50);
  EXPECT_TRUE(shop.labels.empty());
  p->RunDelayGoto(now + 400);
  EXPECT_EQ(shop.labels, (std::vector<std::string>{"@Early", "@Late"}));
  EXPECT_EQ(p->DelayGotoCount(), 0u);
  for (std::size_t i = 0; i < kMaxDelayGoto; ++i) ASSERT_TRUE(p->AddDelayGoto({true, now + 1000, "@X", i % 2 == 0, &shop, &map}));
  EXPECT_FALSE(p->AddDelayGoto({true, now + 1000, "@Over", false, &shop, &map}));
  EXPECT_TRUE(log.Contains("DelayGoto 过多", TLogChannel::Script));
  p->DelDelayGotoByMap();
  EXPECT_EQ(p->DelayGotoCount(), kMaxDelayGoto / 2);
  p->ClearDelayTime("@X");
  EXPECT_EQ(p->DelayGotoCount(), kMaxDelayGoto / 2 - 1);
  p->ClearDelayTime("");
  EXPECT_EQ(p->DelayGotoCount(), 0u);
}

// Map, group and guild jumps come from other players' scripts, often on
// another thread: they only queue, and the player runs them at its own run.
TEST_F(PlayScript, QueuedLabelsWaitForThePlayersOwnRun) {
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  p->uAbil->SetHp(1000);  // in good health: no low-health label runs
  p->uAbil->SetMp(1000);
  p->GotoLabel("@First", false);
  p->GotoLabel("@Second", false);  // one pending label: the later one replaces it
  p->GotoLabel("@A", true);
  p->GotoLabel("@B", true);
  p->GotoLabel("", true);  // nothing to queue
  EXPECT_TRUE(host.gotos.empty());
  p->Run();
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@Second", "@A", "@B"}));
  host.gotos.clear();
  p->Run();
  EXPECT_TRUE(host.gotos.empty());
}

std::string Select(std::int64_t index, const std::string& act, const std::string& input = "",
                   const std::string& uid = "N55") {
  nlohmann::json j;
  j["UserID"] = uid;
  j["index"] = index;
  j["Act"] = act;
  if (!input.empty()) j["Input"] = input;
  return j.dump();
}

TEST_F(PlayScript, DialogSelectionsOnlyFollowOfferedLabels) {
  CaptureLog log;
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  p->m_nCurrX = 100;
  p->m_nCurrY = 100;
  host.npcs[55] = &shop;
  host.places[&shop] = {&map, 110, 100};
  p->SendMerchantSayMsg(&shop, 55, "Welcome <Buy/@buy> <Leave/@exit>");
  struct Case {
    std::string body;
    bool wantRun;
  } cases[] = {
      {Select(55, "@buy"), true},
      {Select(55, "@MAIN"), true},
      {Select(55, "@exit"), true},
      {Select(55, "@buy", "5 arrows"), true},
      {Select(55, "@givegold"), false},            // not on the page
      {Select(55, "@bu"), false},                  // a part of a link
      {Select(55, "@BUY"), true},
      {Select(55, "@buy\r@givegold"), false},      // CR in the label
      {Select(55, "@buy", "x\ny"), false},         // LF in the input
      {Select(55, "@buy", "", "N56"), false},      // another NPC's id
      {Select(55, "@buy", "", "U_Hero1"), false},  // the player's own id names no NPC
      {Select(55, "@buy", "", ""), true},          // no id: the index alone
      {Select(kFunctionNpcIndex, "@secret", "", "9001"), false},  // system NPCs are checked too
      {Select(kManagerNpcIndex, "@buy", "", "9002"), true},
      {"not json", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    host.selects.clear();
    p->ClientMerchantDlgSelect(c.body);
    EXPECT_EQ(!host.selects.empty(), c.wantRun);
  }
  host.selects.clear();
  p->ClientMerchantDlgSelect(Select(55, "@buy", "5 arrows"));
  ASSERT_EQ(host.selects.size(), 1u);
  EXPECT_EQ(host.selects[0], "@buy\r5 arrows");
  // Too far away: refused.
  host.selects.clear();
  host.places[&shop] = {&map, 130, 100};
  p->ClientMerchantDlgSelect(Select(55, "@buy"));
  EXPECT_TRUE(host.selects.empty());
  // An unknown NPC closes the dialog.
  gate.Clear();
  p->ClientMerchantDlgSelect(Select(77, "@buy"));
  auto sent = gate.Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().head.Ident, 644);
  // The dice label works once.
  p->m_sPlayDiceLabel = "@dice_done";
  host.places[&shop] = {&map, 100, 100};
  host.selects.clear();
  p->ClientMerchantDlgSelect(Select(55, "@dice_done"));
  p->ClientMerchantDlgSelect(Select(55, "@dice_done"));
  EXPECT_EQ(host.selects.size(), 1u);
}

// Every close of a dialog goes out in one form: SM_MERCHANTDLGCLOSE with
// {"UserID": the NPC's id}, whether a script closes it or a selection names
// an NPC that is not there.
TEST_F(PlayScript, DialogClosesHaveOneForm) {
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  struct Case {
    const char* name;
    std::function<void()> close;
    const char* body;
  } cases[] = {
      {"a script's close", [&] { p->SendNpcClose("90"); }, R"({"UserID":"90"})"},
      {"an unknown NPC", [&] { p->ClientMerchantDlgSelect(R"({"UserID":"91","index":77,"Act":"@buy"})"); },
       R"({"UserID":"91"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gate.Clear();
    c.close();
    const auto sent = gate.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].head.Ident, SM_MERCHANTDLGCLOSE);
    EXPECT_EQ(sent[0].head.Recog, 0);
    EXPECT_EQ(sent[0].body, c.body);
  }
}

TEST_F(PlayScript, DialogSubmissionKeepsItsControlsAndNumbers) {
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  p->m_nCurrX = 100;
  p->m_nCurrY = 100;
  host.npcs[55] = &shop;
  host.places[&shop] = {&map, 110, 100};
  p->SendMerchantSayMsg(&shop, 55, "Pick <Go/@go>");
  EXPECT_EQ(p->m_NPCParamsJson, nullptr);
  nlohmann::json j = nlohmann::json::parse(Select(55, "@go"));
  j["commonInput"] = "hello";
  j["CheckBox"] = nlohmann::json::array({{{"id", "c1"}, {"value", "on"}}, 7, {{"id", "c2"}, {"value", 3}}});
  j["Slider"] = nlohmann::json::array({{{"id", "s"}, {"value", "40"}}});
  j["MenuItem"] = "not an array";
  j["InputInt"] = nlohmann::json::array({5, -2, "x", 5'000'000'000LL, 1, 2, 3, 4, 5, 6, 99});
  p->ClientMerchantDlgSelect(j.dump());
  ASSERT_NE(p->m_NPCParamsJson, nullptr);
  EXPECT_EQ(p->m_NPCParamsJson->commonInput, "hello");
  using Pairs = TNpcParamsJson::TPairs;
  EXPECT_EQ(p->m_NPCParamsJson->CheckBox, (Pairs{{"c1", "on"}, {"c2", "3"}}));
  EXPECT_EQ(p->m_NPCParamsJson->Slider, (Pairs{{"s", "40"}}));
  EXPECT_TRUE(p->m_NPCParamsJson->MenuItem.empty());
  EXPECT_EQ(p->m_InputInt, (std::array<std::int32_t, 10>{5, -2, 0, 0, 1, 2, 3, 4, 5, 6}));
  // A refused selection changes nothing; the next accepted one replaces all.
  nlohmann::json refused = nlohmann::json::parse(Select(55, "@other"));
  refused["commonInput"] = "sneaky";
  p->ClientMerchantDlgSelect(refused.dump());
  EXPECT_EQ(p->m_NPCParamsJson->commonInput, "hello");
  p->ClientMerchantDlgSelect(Select(55, "@MAIN"));
  EXPECT_EQ(p->m_NPCParamsJson->commonInput, "");
  EXPECT_TRUE(p->m_NPCParamsJson->CheckBox.empty());
  EXPECT_EQ(p->m_InputInt[0], 0);
}

TEST_F(PlayScript, ButtonClicksNeedTheirKeyAndContent) {
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  p->m_BtnNpcCallList["0#3"] = "<Go/@open_box>";
  auto click = [&](std::int64_t index, std::int64_t subid, const std::string& act) {
    nlohmann::json j;
    j["index"] = index;
    j["subid"] = subid;
    j["Act"] = act;
    host.selects.clear();
    p->ClientClickNewbutton(j.dump());
    return !host.selects.empty();
  };
  EXPECT_TRUE(click(0, 3, "@open_box"));
  EXPECT_FALSE(click(0, 4, "@open_box"));   // wrong key
  EXPECT_FALSE(click(0, 3, "@give_all"));   // not in the content
  EXPECT_TRUE(click(0, 9, "@Message_1"));   // exempt
  EXPECT_TRUE(click(0, 9, "@_Diary7"));     // exempt
  EXPECT_FALSE(click(0, 9, "@diyfunc_x"));  // checked by default
  TPlayObject::SetCheckDiyFuncButtons(false);
  EXPECT_TRUE(click(0, 9, "@diyfunc_x"));
  TPlayObject::SetCheckDiyFuncButtons(true);
  EXPECT_FALSE(click(0, 3, "@open_box\n"));
  // Whole links only, for buttons as for pages.
  p->m_BtnNpcCallList["0#5"] = "<Take/@give10>";
  EXPECT_TRUE(click(0, 5, "@give10"));
  EXPECT_TRUE(click(0, 5, "@GIVE10"));
  EXPECT_FALSE(click(0, 5, "@give1"));
  EXPECT_FALSE(click(0, 5, "@give"));
}

TEST_F(PlayScript, ClickingAnNpcOffersTheClickLabelFirst) {
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  p->m_nCurrX = 100;
  p->m_nCurrY = 100;
  host.npcs[55] = &shop;
  host.places[&shop] = {&map, 105, 100};
  p->ClientClickNPC("{\"index\":55}", 0);
  EXPECT_EQ(host.clicks, 1);
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@ClickNPC"}));
  host.onGoto = [](TPlayObject* who, const std::string&) { who->SetLuaResult(TScriptValue::Bool(true)); };
  p->ClientClickNPC("{\"index\":55}", 0);
  EXPECT_EQ(host.clicks, 1);  // the label took the click
  host.onGoto = nullptr;
  host.places[&shop] = {&map, 120, 100};
  p->ClientClickNPC("{\"index\":55}", 0);
  EXPECT_EQ(host.clicks, 1);  // too far
  p->ClientClickNPC("{\"index\":55}", 1);
  EXPECT_EQ(host.clicks, 2);  // type 1: the same map is enough
}

// A click names the NPC in "UserID" as the page the server sends does; the
// NPC is found by its index, and an id of another NPC is refused.
TEST_F(PlayScript, AClickNamesTheNpcByItsId) {
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  host.npcs[55] = &shop;
  host.places[&shop] = {&map, 0, 0};
  struct Case {
    const char* body;
    bool clicked;
  } cases[] = {
      {R"({"UserID":"N55","index":55})", true},
      {R"({"index":55})", true},
      {R"({"UserID":"","index":55})", true},
      {R"({"UserID":"N56","index":55})", false},      // another NPC
      {R"({"UserID":"U_Hero1","index":55})", false},  // the player's own id
      {R"({"UserID":"N55","index":56})", false},      // no NPC of that index
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    host.clicks = 0;
    p->ClientClickNPC(c.body, 0);
    EXPECT_EQ(host.clicks, c.clicked ? 1 : 0);
  }
}

}  // namespace
}  // namespace quarn::test
