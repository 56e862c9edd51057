// The Lua host on two real world threads: a state is entered only on the
// thread of its NPC's map, and a script never reaches a creature that
// another world thread owns.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <future>

#include "lua/LuaHostKit.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/LabelTrail.h"

namespace quarn::test {
namespace {

class LuaThreadTest : public LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    TEnvirThreadList& threads = EnvirThreadList();
    a = static_cast<TEnvirThread*>(threads.CreateThread(71));
    b = static_cast<TEnvirThread*>(threads.CreateThread(72));
    mapA->sMapName = "MapA";
    mapA->m_ehr = a;
    mapB->sMapName = "MapB";
    mapB->m_ehr = b;
    npc->m_PEnvir = mapA.get();
    ASSERT_EQ(luaL_dostring(lua->FLuaState(), "function f(target) stop(target) return 'ran' end"), LUA_OK);
  }
  void TearDown() override {
    npc->m_PEnvir = nullptr;
    LuaStateTest::TearDown();
    EnvirThreadList().Remove(71);
    EnvirThreadList().Remove(72);
  }
  template <class F>
  auto On(TEnvirThread* t, F&& f) {
    std::packaged_task<decltype(f())()> task(std::forward<F>(f));
    auto fut = task.get_future();
    t->Async([&task] { task(); });
    return fut.get();
  }
  std::string CallOn(TEnvirThread* t, const std::string& target) {
    return On(t, [&] {
      TScriptValue r;
      lua->Call(r, nullptr, "f", {TLuaArg::Text(target)}, TScriptValue::Text("refused"));
      return r.s;
    });
  }

  TEnvirThread* a = nullptr;
  TEnvirThread* b = nullptr;
  std::unique_ptr<TEnvirnoment> mapA = std::make_unique<TEnvirnoment>();
  std::unique_ptr<TEnvirnoment> mapB = std::make_unique<TEnvirnoment>();
};

TEST_F(LuaThreadTest, OnlyTheNpcsThreadEntersItsState) {
  TPlayObject* here = MakePlayer("Here");
  here->m_PEnvir = mapA.get();
  const std::string id = LuaIdentText(here->FStru);
  // From the other world thread: refused, logged, the depth unchanged.
  EXPECT_EQ(CallOn(b, id), "refused");
  EXPECT_TRUE(kit.log.Contains(">>>Lua跨线程调用[Host]-f:", TLogChannel::Script));
  EXPECT_EQ(On(b, [] { return CurrentLuaCallDepth(); }), 0);
  EXPECT_FALSE(here->m_StopFlag);
  // On the NPC's own thread it runs, and reaches a creature of that thread.
  EXPECT_EQ(CallOn(a, id), "ran");
  EXPECT_TRUE(here->m_StopFlag);
  EXPECT_EQ(a->m_nCallLua, 1);
  here->m_PEnvir = nullptr;
}

TEST_F(LuaThreadTest, ACreatureOfAnotherWorldThreadIsNotReached) {
  TPlayObject* there = MakePlayer("There");
  there->m_PEnvir = mapB.get();
  EXPECT_EQ(CallOn(a, LuaIdentText(there->FStru)), "ran");
  EXPECT_FALSE(there->m_StopFlag);
  On(b, [] { return 0; });  // its own thread writes the refusal line (naming it)
  EXPECT_TRUE(kit.log.Contains("Thread-Protect ChrName:There NpcName:Host ChrTid:", TLogChannel::Script));
  EXPECT_TRUE(kit.log.Contains("Func Fail, obj is nil: Stop Chrid: ", TLogChannel::Script));
  there->m_PEnvir = nullptr;
}

}  // namespace
}  // namespace quarn::test
