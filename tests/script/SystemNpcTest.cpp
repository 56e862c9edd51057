// The system script NPCs on two real world threads, the Lua name lists and
// the reload of the Lua function NPCs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <lua.hpp>
#include <set>
#include <thread>

#include "foundation/wire/idents/ThreadIdents.h"
#include "script/CompilerTestKit.h"
#include "script/FuncLableList.h"
#include "script/npc/MyLua.h"
#include "script/ScriptParts.h"
#include "script/npc/SystemNpcs.h"
#include "monsters/npc/NpcCastle.h"
#include "foundation/records/MagicRegistry.h"
#include "support/PlaceholderParts.h"
#include "world/thread/WorldSubsystems.h"
#include "world/thread/EnvirThread.h"

namespace quarn {
namespace {

using test::ScriptEnvKit;

// Reads the global "version" from the NPC's own Lua state, which tells which copy of its file was
// compiled last. It gives -1 for an NPC without script state or Lua, and 0 when the global is
// missing or no number. The pop keeps the Lua stack as it was.
lua_Integer SysTestVersion(IWorldNpc* npc) {
  auto* n = dynamic_cast<TNormNpc*>(npc);
  const TNpcScriptState* st = n ? FindNpcScripts(*n) : nullptr;
  if (!st || !st->m_myLua) return -1;
  lua_State* L = st->m_myLua->FLuaState();
  lua_getglobal(L, "version");
  lua_Integer v = lua_tointegerx(L, -1, nullptr);
  lua_pop(L, 1);
  return v;
}

// World threads work on their own time, so the log line is the sign that they have finished. It is
// polled every 5 ms, and after 60 seconds the wait gives up with false.
bool SysTestWaitFor(const test::CaptureLog& log, const std::string& text) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    if (log.Contains(text, TLogChannel::Script)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

struct TSysNpcWant {
  const char* name;
  std::int32_t idx;
  const char* userId;  // nullptr: not set
  bool boIsSys;
  bool boLua;
  bool boCastle;  // holds the world's castle
};

// The world's one castle, as the castle parts give it to NPCs.
struct TSysTestCastle final : INpcCastle {
  // Installs itself and remembers the provider that was there, which the destructor puts back. The
  // object must therefore outlive the checks that ask for the castle.
  TSysTestCastle() : before(NpcCastle()) { SetNpcCastle(this); }
  ~TSysTestCastle() override { SetNpcCastle(before); }
  TUserCastle* CastleOfArea(TEnvirnoment*, std::int32_t, std::int32_t) override { return nullptr; }
  // The pointer is only a non-null mark to compare with. There is no real TUserCastle behind it,
  // so nothing may read through it.
  TUserCastle* MainCastle() override { return reinterpret_cast<TUserCastle*>(this); }
  INpcCastle* before;
};

void SysTestCheck(IWorldNpc* npc, const TSysNpcWant& w) {
  SCOPED_TRACE(w.name);
  auto* m = dynamic_cast<TMerchant*>(npc);
  // An ASSERT here leaves only this helper; the calling test goes on with its next check.
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_sCharName, w.name);
  EXPECT_EQ(m->m_nIdx, w.idx);
  if (w.userId)
    EXPECT_EQ(m->m_sUserID, w.userId);
  else  // not set: the creature's own identity text
    EXPECT_EQ(m->m_sUserID.find("99999999"), std::string::npos);
  EXPECT_EQ(m->m_boIsSys, w.boIsSys);
  EXPECT_EQ(m->m_boLua, w.boLua);
  EXPECT_EQ(m->m_Castle != nullptr, w.boCastle);
  if (w.boCastle) EXPECT_EQ(m->m_Castle, NpcCastle() ? NpcCastle()->MainCastle() : nullptr);
  EXPECT_EQ(m->m_sMapName, "0");
  EXPECT_TRUE(m->m_boIsHide);
  EXPECT_FALSE(m->m_boIsQuest);
  EXPECT_EQ(m->m_PEnvir, nullptr);  // no map "0" and no maps of the thread
}

TEST(SystemNpcs, TwoWorldThreadsAndOneRobot) {
  ScriptEnvKit kit;
  kit.Put("MapQuest_def/QManage.txt", "[@Startup]\nhi\n");
  // The script answers "@Walk" and the spell label of magic 12, but not "@Run" or those of magic
  // 7. "@NotATrigger" is not a trigger label.
  kit.Put("Market_Def/QFunction-0.txt", "[@Walk]\n#ACT\ngive A 1\n[@NotATrigger]\n[@MagSelfFunc12]\n");
  kit.Put("Market_Def/LuaFunc-0.lua", "version = 1\n");
  kit.Put("Market_Def/LuaCond-0.lua", "version = 1\n");
  kit.Put("Market_Def/LuaFuncList.txt", "MyFunc\n\nhas blank\n");
  TEnvirThreadList& threads = EnvirThreadList();
  // Both threads must exist before CreateSystemNpcs, which gives each of them its own four NPCs.
  threads.CreateThread(0);
  threads.CreateThread(1);
  TSysTestCastle castle;
  // The loaded magics give the spell labels.
  TMagicRegistry magics;
  {
    std::vector<std::unique_ptr<TMagic>> defs;
    for (std::uint16_t id : {12, 7}) {
      defs.push_back(std::make_unique<TMagic>());
      defs.back()->wMagicID = id;
    }
    ASSERT_TRUE(magics.Publish(std::move(defs)));
  }
  // The registry is a local object, so the process pointer is put back right after the NPCs are
  // made. The label table keeps the labels built from it, as the later probes show.
  const TMagicRegistry* magicsBefore = ProcessMagicRegistry();
  SetProcessMagicRegistry(&magics);

  CreateSystemNpcs();
  SetProcessMagicRegistry(magicsBefore);
  EXPECT_TRUE(std::filesystem::is_directory(kit.dir / "Envir" / "Robot_def"));
  std::set<IWorldNpc*> seen;
  for (TEnvirThread* t : threads.List()) {
    SysTestCheck(t->ManageNPC, {"QManage", 999999996, nullptr, true, false, false});
    SysTestCheck(t->FunctionNPC, {"QFunction", 999999999, "999999999", true, false, true});
    SysTestCheck(t->LuaFuncNPC, {"LuaFunc", 999999994, "999999994", true, true, true});
    SysTestCheck(t->LuaCondNPC, {"LuaCond", 999999995, "999999995", true, true, true});
    for (IWorldNpc* n : {t->ManageNPC, t->FunctionNPC, t->LuaFuncNPC, t->LuaCondNPC}) seen.insert(n);
    EXPECT_EQ(NpcScripts(*static_cast<TNormNpc*>(t->ManageNPC)).m_ScriptList.size(), 1u);
    EXPECT_EQ(NpcScripts(*static_cast<TNormNpc*>(t->FunctionNPC)).m_ScriptList.size(), 1u);
    EXPECT_EQ(SysTestVersion(t->LuaFuncNPC), 1);
  }
  // Four NPCs on each of two threads, none shared: 2 * 4 = 8 different pointers.
  EXPECT_EQ(seen.size(), 8u);
  ASSERT_NE(RobotNpc(), nullptr);
  // The robot NPC belongs to the process and not to a thread. It differs from the others in that
  // it is not marked as a system NPC, and like the manager it holds no castle.
  SysTestCheck(RobotNpc(), {"RobotManage", 999999998, "999999998", false, false, false});
  EXPECT_TRUE(kit.log.Contains("Robot_def/RobotManage.txt", TLogChannel::Data));
  const TFuncLableList* labels = g_FuncLableList.load();
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->Probe("@WALK"), 2);
  EXPECT_EQ(labels->Probe("@RUN"), 1);
  // Spells of a magic the script does not answer run nothing there.
  EXPECT_EQ(labels->Probe("@MAGSELFFUNC12"), 2);
  EXPECT_EQ(labels->Probe("@MAGTAGFUNCEX7"), 1);
  EXPECT_EQ(labels->Probe("@MAGMONFUNC7"), 1);

  // After a list reload the Lua function NPCs, and only they, compile again.
  std::vector<std::string> list = {"OLD"};
  // The result counts the lines of the file, not the names kept: three lines are read, "has blank"
  // is left out, and the empty line stays as an entry. The old content of the list is replaced.
  ASSERT_EQ(LoadLuaFuncList(list), 3);
  EXPECT_EQ(list, (std::vector<std::string>{"MYFUNC", ""}));
  kit.Put("Market_Def/LuaFunc-0.lua", "version = 2\n");
  // The condition file changes as well, so that its NPC still reporting version 1 below shows it
  // was left alone.
  kit.Put("Market_Def/LuaCond-0.lua", "version = 2\n");
  std::vector<const TScript*> funcScripts;
  for (TEnvirThread* t : threads.List()) {
    // The script's address is kept to show later that the function NPC still has the same script
    // object.
    funcScripts.push_back(NpcScripts(*static_cast<TNormNpc*>(t->FunctionNPC)).m_ScriptList[0].get());
    // Sub-code 19 asks a thread to reload its LuaFunc NPC. The message is only queued here and is
    // handled on that thread.
    t->PostMsg(TM_RELOADNPC, 19, nullptr);
  }
  // Both threads have to report before this thread looks into their NPCs, or it would read a Lua
  // state while it is being replaced.
  ASSERT_TRUE(SysTestWaitFor(kit.log, "线程：0 LuaFunc重新加载成功..."));
  ASSERT_TRUE(SysTestWaitFor(kit.log, "线程：1 LuaFunc重新加载成功..."));
  std::size_t i = 0;
  for (TEnvirThread* t : threads.List()) {
    EXPECT_EQ(SysTestVersion(t->LuaFuncNPC), 2);
    EXPECT_EQ(SysTestVersion(t->LuaCondNPC), 1);
    EXPECT_EQ(NpcScripts(*static_cast<TNormNpc*>(t->FunctionNPC)).m_ScriptList[0].get(), funcScripts[i++]);
  }

  // 0, 1 and 20 reload the function, manager and Lua condition NPCs; the
  // function script's new labels are marked.
  kit.Put("Market_Def/QFunction-0.txt", "[@Walk]\n[@Run]\n");
  kit.Put("MapQuest_def/QManage.txt", "[@Second]\n");
  TEnvirThread* first = threads.List()[0];
  auto* fn = static_cast<TNormNpc*>(first->FunctionNPC);
  auto* mg = static_cast<TNormNpc*>(first->ManageNPC);
  for (std::uint64_t sub : {0, 1, 20}) first->PostMsg(TM_RELOADNPC, sub, nullptr);
  // Only the last of the three messages is waited for. The checks below rely on a thread handling
  // its messages in the order they were posted, so the first two are done by then.
  ASSERT_TRUE(SysTestWaitFor(kit.log, "线程：0 LuaCond重新加载成功..."));
  ASSERT_EQ(NpcScripts(*fn).m_ScriptList.size(), 1u);
  ASSERT_EQ(NpcScripts(*mg).m_ScriptList.size(), 1u);
  EXPECT_NE(NpcScripts(*fn).m_ScriptList[0]->FindRecord("@RUN"), nullptr);
  EXPECT_NE(NpcScripts(*mg).m_ScriptList[0]->FindRecord("@SECOND"), nullptr);
  // The list still holds one script and the old label is gone, so a reload replaces the script and
  // does not add to it.
  EXPECT_EQ(NpcScripts(*mg).m_ScriptList[0]->FindRecord("@STARTUP"), nullptr);
  EXPECT_EQ(SysTestVersion(first->LuaCondNPC), 2);
  EXPECT_EQ(labels->Probe("@RUN"), 2);

  // The threads stop before the robot NPC and the label table are freed, because a reload running
  // on them marks labels in that table.
  threads.StopAll();
  FreeRobotNpc();
  FreeFuncLableList();
}

// The map quest load ends with the system NPCs made and the robots
// reloaded onto the new robot NPC, also when the inner load fails.
TEST(SystemNpcs, MapQuestLoadMakesTheNpcsThenReloadsTheRobots) {
  struct Subsystems final : IWorldSubsystems {
    int reloads = 0;
    bool robotNpcThen = false;
    void ReloadRobot() override {
      ++reloads;
      // Records whether the robot NPC existed at the moment of the call. Checking after the load
      // would not show the order of the two steps.
      robotNpcThen = RobotNpc() != nullptr;
    }
  } sub;
  ScriptEnvKit kit;
  SetWorldSubsystems(&sub);
  test::PlaceholderLoader inner;
  EXPECT_EQ(LoadMapQuestWithSystemNpcs(inner), 0);
  EXPECT_EQ(sub.reloads, 1);
  EXPECT_TRUE(sub.robotNpcThen);
  // "sub" is a local object, so the process must let go of it before the test returns.
  SetWorldSubsystems(nullptr);
  FreeRobotNpc();
  FreeFuncLableList();
}

TEST(SystemNpcs, LuaNameLists) {
  ScriptEnvKit kit;
  std::vector<std::string> list = {"KEPT"};
  // A missing file gives -1 and leaves the caller's list as it was, so a failed reload does not
  // lose the names in use.
  EXPECT_EQ(LoadLuaFuncList(list), -1);
  EXPECT_EQ(LoadLuaCondList(list), -1);
  EXPECT_EQ(list, std::vector<std::string>{"KEPT"});
  kit.Put("Market_Def/LuaFuncList.txt", "  mixedCase  \n\nhas blank\ntrailing \n");
  EXPECT_EQ(LoadLuaFuncList(list), 4);
  // Names are trimmed and put in capitals. The empty line keeps its place but the line with an
  // inner blank does not, so "TRAILING" is the fourth line and ends up at index 2. Since the index
  // gives a function's code, this order matters to compiled scripts.
  EXPECT_EQ(list, (std::vector<std::string>{"MIXEDCASE", "", "TRAILING"}));
  kit.Put("Market_Def/LuaCondList.txt", "cond1 \n\n two words\n");
  EXPECT_EQ(LoadLuaCondList(list), 3);
  // The condition list is read by a different rule: capitals too, but blanks stay and no line is
  // left out, so the count and the size agree.
  EXPECT_EQ(list, (std::vector<std::string>{"COND1 ", "", " TWO WORDS"}));
}

}  // namespace
}  // namespace quarn
