// CALLLUA on a real second world thread that runs the player's map: the
// Lua NPC made once (hidden, its script under the merchant folder) and its
// label run for each call, on the map's thread at once and from another
// thread through the player's queue (the first call too).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../dispatch/DispatchTestKit.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/MapMonsters.h"
#include "monsters/NpcManage.h"
#include "script/actions/UiActions.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/maps/MapFlag.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

// Makes the merchants the map's thread asks for and finds the player by
// user id.
class UiLuaWorld final : public IWorldSubsystems {
 public:
  UiLuaWorld() { SetWorldSubsystems(this); }
  ~UiLuaWorld() override { SetWorldSubsystems(nullptr); }
  IWorldNpc* CreateMerchant(TEnvirnoment* envir, const TNpcSpec& spec) override {
    auto* m = new TMerchant(0);
    m->m_sCharName = spec.sCharName;
    m->m_PEnvir = envir;
    m->m_sMapName = envir->sMapName;
    m->m_nCurrX = spec.nX;
    m->m_nCurrY = spec.nY;
    m->m_sScript = spec.sScript;
    NpcManageOf(envir)->AddMerchant(m);
    std::lock_guard<std::mutex> g(mu);
    specs.push_back(spec);
    made.push_back(m);
    return m;
  }
  IWorldPlayer* OnlinePlayer(const std::string& sUserID) override {
    return player && player->UserID() == sUserID ? player : nullptr;
  }
  std::size_t Made() {
    std::lock_guard<std::mutex> g(mu);
    return specs.size();
  }
  std::mutex mu;
  std::vector<TNpcSpec> specs;
  std::vector<IWorldNpc*> made;
  IWorldPlayer* player = nullptr;
};

class UiLuaCallTest : public DispatchActionsTest {
 protected:
  void SetUp() override {
    DispatchActionsTest::SetUp();
    RegisterUiActions();
    maps.SetProgramDir(dir.path());
    WriteTestMap(dir, "Map/Quest.map", OpenMapRows(10, 10));
    quest = maps.AddMapInfo("Quest", "", "Quest", 0, MakeDefaultMapFlag());
    ASSERT_NE(quest, nullptr);
    quest->m_ehr = &thread;
    thread.AddMap(quest);
    thread.StartRun();
  }
  void TearDown() override {
    thread.Stop();
    DispatchActionsTest::TearDown();
  }
  TPlayObject* QuestPlayer() {
    TPlayObject* p = Player();
    p->m_sMapName = "Quest";
    world.player = p;
    return p;
  }
  // The lines run for the player on the map's own thread.
  void RunOnMapThread(TPlayObject* p, std::vector<TQuestActionInfo> lines) {
    std::promise<void> done;
    thread.Async([&] {
      TScriptPlayerRef ref(p);
      const std::string label = "@main";
      TNpcRun run{npc, ref.get(), label, {}};
      ScriptNpcCommands().RunActions(run, lines);
      done.set_value();
    });
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  }
  // The label runs queued to the player, waited for (bounded).
  std::vector<TProcessMessage> AwaitGotoLabels(TPlayObject* p, std::size_t n) {
    std::vector<TProcessMessage> out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (out.size() < n && std::chrono::steady_clock::now() < until) {
      for (TProcessMessage& m : Queued(p))
        if (m.wIdent == RM_THR_GOTOLABLE) out.push_back(m);
      if (out.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return out;
  }
  TempDir dir;
  UiLuaWorld world;
  TEnvirThread thread{2};
  TEnvirnoment* quest = nullptr;
};

TEST_F(UiLuaCallTest, OnTheMapsThreadTheNpcIsMadeOnceAndEachCallRunsItsLabel) {
  TPlayObject* p = QuestPlayer();
  RunOnMapThread(p, {DispatchLine(773, {"npc/quest.LUA", "@main"}), DispatchLine(773, {"npc/quest.LUA", "@main"})});
  ASSERT_EQ(world.Made(), 1u);
  const TNpcSpec& s = world.specs[0];
  EXPECT_EQ(s.sCharName, "npc/quest.LUA");
  EXPECT_EQ(s.sScript, "npc\\quest");
  EXPECT_EQ(s.btScriptMode, 1);
  EXPECT_EQ(s.nX, -10);
  EXPECT_EQ(s.nY, -10);
  EXPECT_EQ(std::count(host.gotos.begin(), host.gotos.end(), "@main"), 2);
  // Missing texts do nothing.
  RunOnMapThread(p, {DispatchLine(773, {"", "@main"}), DispatchLine(773, {"npc/other.lua", ""})});
  EXPECT_EQ(world.Made(), 1u);
  EXPECT_EQ(std::count(host.gotos.begin(), host.gotos.end(), "@main"), 2);
}

TEST_F(UiLuaCallTest, FromAnotherThreadTheFirstCallRunsItsLabelToo) {
  TPlayObject* p = QuestPlayer();
  Run(p, {DispatchLine(773, {"npc/quest.lua", "@first"})});
  auto runs = AwaitGotoLabels(p, 1);
  ASSERT_EQ(runs.size(), 1u) << "the map's thread queued no label run";
  ASSERT_EQ(world.Made(), 1u);
  const auto madeNpc = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(world.made[0]));
  EXPECT_EQ(runs[0].nParam2, madeNpc);
  EXPECT_EQ(runs[0].sMsg, "@first");
  // The NPC is there now: found by name, its label queued at once.
  Run(p, {DispatchLine(773, {"npc/quest.lua", "@second"})});
  runs = AwaitGotoLabels(p, 1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].nParam2, madeNpc);
  EXPECT_EQ(runs[0].sMsg, "@second");
  EXPECT_EQ(world.Made(), 1u);
}

}  // namespace
}  // namespace quarn::test
