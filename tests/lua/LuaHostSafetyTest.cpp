// Host functions called by a script whose state is at its memory cap: no
// Lua error may unwind the function's C++ frames, so nothing it held (the
// bag's lock) stays held and nothing it made leaks; the script gets the
// memory error once the host function is done, and the state goes on.
#include <thread>

#include "LuaItemKit.h"
#include "player/PlayObject.h"
#include "script/npc/LuaBudget.h"

namespace quarn::test {
namespace {

constexpr std::size_t kHostSafetyCap = std::size_t{8} << 20;

class LuaHostSafety : public LuaItemTest {
 protected:
  void SetUp() override {
    LuaItemTest::SetUp();
    // A state with a small cap, so that the script can fill it.
    SetLuaBudgetsForTests(0, kHostSafetyCap);
    lua = std::make_unique<TMyLua>(env.Envir());
    lua->NpcIdx = &npc;
  }
  void TearDown() override {
    lua.reset();
    SetLuaBudgetsForTests(0, 0);
    LuaItemTest::TearDown();
  }
  // Fills the state up to its cap in steps of shrinking pieces (kept in a
  // chain of small tables: no large table to grow), leaving no room for a
  // new table.
  void FillToTheCap() {
    Lua("hold = nil "
        "for _, n in ipairs({4096, 256, 16, 1}) do "
        "  pcall(function() while true do hold = {hold, string.rep('x', n)} end end) "
        "end");
  }
};

TEST_F(LuaHostSafety, AHostFunctionAtTheCapLeavesNoLockHeld) {
  TPlayObject* p = Hero();
  Give(p, Item(kActSingle, 8000001));
  Give(p, Item(kActSingle, 8000002));
  Give(p, Item(kActSingle, 8000003));
  // Everything the script runs at the cap is made before it fills up (a
  // chunk compiled there would fail for want of memory).
  Lua("lasterr = '' "
      "function probe() local fails = 0 for i = 1, 20 do local ok, err = pcall(getbagitems, P) "
      "if not ok then fails = fails + 1 lasterr = err end end return fails end "
      "function release() hold = nil collectgarbage() end");
  FillToTheCap();
  TScriptValue fails;
  lua->Call(fails, nullptr, "probe", {}, TScriptValue::Int(-1));
  // The calls meet the cap (a collection between them may make room for one).
  EXPECT_GT(fails.n, 0) << "the calls should meet the cap";
  // The bag's lock is free for another thread.
  bool locked = false;
  std::thread other([&] {
    locked = p->Bagt().ListLock().try_lock();
    if (locked) p->Bagt().ListLock().unlock();
  });
  other.join();
  EXPECT_TRUE(locked) << "the bag's lock was left held";
  // With room again the same call works.
  TScriptValue none;
  lua->Call(none, nullptr, "release", {}, {});
  EXPECT_NE(G("lasterr").find("not enough memory"), std::string::npos) << G("lasterr");
  Lua("local t = getbagitems(P) n = #t");
  EXPECT_EQ(G("n"), "3");
}

}  // namespace
}  // namespace quarn::test
