// Script control from Lua on real players: callscript's refusals and its
// custom parameters, callscriptex's parameters, callcheckscriptex for the
// system player, gotolabel's routes and gmexecute's one GM entry.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "lua/LuaHostKit.h"
#include "script/dispatch/DispatchParts.h"
#include "world/thread/AssistChat.h"

namespace quarn::test {
namespace {

class LuaControlTest : public LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    p = MakePlayer("Ann");
    p->m_sMapName = "NoSuchMap";
    SetGlobal("me", LuaIdentText(p->FStru));
  }

  TPlayObject* p = nullptr;
};

TEST_F(LuaControlTest, CallScriptRefusalsAndItsCustomParameters) {
  kit.Put("Market_Def/quest/a.txt", "[@go]\n#SAY\nhello\n");
  struct Case {
    const char* code;
    const char* line;
  };
  const Case cases[] = {
      {"callscript('zz', '/quest/a', '@go')", "对象获取或转换失败;"},
      {"callscript(me, '', '@go')", "NPC文件名为空;"},
      {"callscript(me, '/quest/none', '@go')", "NPC加载错误 "},
      {"callscript(me, '../Envir/quest/a', '@go')", "NPC加载错误 "},
      {"callscript(me, '/quest/a', ',1')", "执行标签为空;"},
      // The script is there, the player's map is not.
      {"callscript(me, '/quest/a', '@go,1,2')", "玩家所在环境不存在"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    kit.log.Clear();
    Run(c.code);
    EXPECT_TRUE(kit.log.Contains(c.line, TLogChannel::Script));
  }
  // "@go,1,2" set parameters 1 and 2 and kept 3 and 4; a sixth piece is dropped.
  p->m_sCustParam[2] = "kept";
  p->m_sCustParam[3] = "kept";
  Run("callscript(me, '/quest/a', '@go,1,2')");
  EXPECT_EQ(p->m_sCustParam[0], "1");
  EXPECT_EQ(p->m_sCustParam[1], "2");
  EXPECT_EQ(p->m_sCustParam[2], "kept");
  EXPECT_EQ(p->m_sCustParam[3], "kept");
  Run("callscript(me, '/quest/a', '@go,a,b,c,d,e')");
  EXPECT_EQ(p->m_sCustParam[0], "a");
  EXPECT_EQ(p->m_sCustParam[3], "d");
}

TEST_F(LuaControlTest, SingleTextCommandsTakeTheirParametersFromLua) {
  // An unknown word: nothing, no line.
  kit.log.Clear();
  Run("callscriptex(me, 'NOSUCHWORD', 'x')");
  EXPECT_EQ(lua->QuestActionInfo().nCMDCode, 0);
  EXPECT_TRUE(kit.log.Lines().empty());
  // A known word: each parameter's text and leading number.
  Run("callscriptex(me, 'SENDMSG', '12abc', 7, '0x1F', '')");
  const TQuestActionInfo& a = lua->QuestActionInfo();
  EXPECT_NE(a.nCMDCode, 0);
  EXPECT_EQ(a.sParam1, "12abc");
  EXPECT_EQ(a.nParam1, 12);
  EXPECT_EQ(a.sParam2, "7");
  EXPECT_EQ(a.nParam2, 7);
  EXPECT_EQ(a.nParam3, 31);
  EXPECT_EQ(a.sParam4, "");
  EXPECT_EQ(a.nParam4, 0);
  ASSERT_EQ(lua->QuestAction.size(), 1u);
  // Not a player: the error line with the traceback.
  kit.log.Clear();
  Run("callscriptex('zz', 'SENDMSG', 'x')");
  EXPECT_TRUE(kit.log.Contains("lua.CallScriptEx 错误的对象类型; ", TLogChannel::Error));

  // A condition for an unresolvable actor is tested for the system player.
  Run("r = callcheckscriptex('zz', 'CHECKLEVEL', '>', 0)");
  EXPECT_EQ(lua->QuestConditionInfo().sParam1, ">");
  EXPECT_EQ(lua->QuestConditionInfo().nParam2, 0);
}

TEST_F(LuaControlTest, GotoLabelRoutesByType) {
  struct Sent {
    std::string route, label;
    bool boSelf;
    std::int32_t range;
  };
  std::vector<Sent> sent;
  const TDispatchWorld saved = DispatchWorld();
  TDispatchWorld w = saved;
  w.GroupGotoLabel = [&](TPlayObject&, const std::string& l, bool self, std::int32_t r, bool) {
    sent.push_back({"group", l, self, r});
    return true;
  };
  w.GuildGotoLabel = [&](TPlayObject&, const std::string& l, bool self, std::uint8_t r, bool) {
    sent.push_back({"guild", l, self, r});
    return true;
  };
  w.MapGotoLabel = [&](const std::string& l, const std::string& map, TPlayObject*, int self, int r, bool) {
    sent.push_back({"map:" + map, l, self == 1, r});
  };
  SetDispatchWorld(w);
  Run("for t = 0, 8 do gotolabel(me, t, 'go', 3) end gotolabel(me, 1, '@x', 300) gotolabel(me, 0, '', 1)");
  SetDispatchWorld(saved);
  const std::vector<std::string> routes{"group", "guild", "map:NoSuchMap", "map:NoSuchMap", "group",
                                        "guild", "map:NoSuchMap", "map:NoSuchMap", "guild"};
  ASSERT_EQ(sent.size(), routes.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].route, routes[i]);
    EXPECT_EQ(sent[i].label, i < 8 ? "@go" : "@x");
    EXPECT_EQ(sent[i].boSelf, i >= 4 && i < 8);
    EXPECT_EQ(sent[i].range, i < 8 ? 3 : 300 & 0xFF);
  }
}

class LuaCtlChat final : public IAssistChat {
 public:
  void OnMsg(std::int32_t, IWorldPlayer*, std::string_view) override {}
  void OnKuafuChat(const TKFChatMsg&) override {}
  void PlaySay(IWorldPlayer*, std::string_view) override {}
  void QueueCommand(IWorldPlayer*, const std::string&, const std::vector<std::string>&, std::uint8_t) override {}
  void RunCommand(IWorldPlayer* player, const std::string& sWord, const std::vector<std::string>& params,
                  std::uint8_t nLevel) override {
    who = player;
    word = sWord;
    args = params;
    level = nLevel;
    ownLevel = player ? player->Permission() : 0;
  }
  IWorldPlayer* who = nullptr;
  std::string word;
  std::vector<std::string> args;
  std::uint8_t level = 0, ownLevel = 0;
};

TEST_F(LuaControlTest, GmExecuteRunsTheOneGmEntryAtLevelTen) {
  LuaCtlChat chat;
  IAssistChat* saved = GetAssistChat();
  SetAssistChat(&chat);
  p->m_btPermission = 1;
  Run("gmexecute(me, 'move', 'self', '', 'x')");
  EXPECT_EQ(chat.who, static_cast<IWorldPlayer*>(p));
  EXPECT_EQ(chat.word, "move");
  EXPECT_EQ(chat.args, (std::vector<std::string>{"Ann", "", "x"}));
  EXPECT_EQ(chat.level, 10);
  EXPECT_EQ(chat.ownLevel, 1);  // the player's own level is never raised
  EXPECT_EQ(p->m_btPermission, 1);
  EXPECT_TRUE(kit.log.Contains("gmexecute for Ann", TLogChannel::Script));
  // Control characters are refused.
  chat.word.clear();
  Run("gmexecute(me, 'move', 'a\\nb')");
  EXPECT_TRUE(chat.word.empty());
  EXPECT_TRUE(kit.log.Contains("gmexecute refused for Ann", TLogChannel::Script));
  SetAssistChat(saved);
}

TEST_F(LuaControlTest, ParseTextAndTheStack) {
  Run("t = parsetext('plain text', me) n = select('#', parsetext('', me))");
  lua_State* L = lua->FLuaState();
  lua_getglobal(L, "t");
  EXPECT_STREQ(lua_tostring(L, -1), "plain text");
  lua_getglobal(L, "n");
  EXPECT_EQ(lua_tointeger(L, -1), 0);
  lua_settop(L, 0);
  Run("s = getluastack2(me) z = select('#', getluastack2('zz'))");
  lua_getglobal(L, "s");
  EXPECT_NE(std::string(lua_tostring(L, -1)).find("stack traceback"), std::string::npos);
  lua_getglobal(L, "z");
  EXPECT_EQ(lua_tointeger(L, -1), 0);
  lua_settop(L, 0);
}

}  // namespace
}  // namespace quarn::test
