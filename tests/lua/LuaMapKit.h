#pragma once
// The Lua map tests: two 50 x 50 maps "A" and "B" registered in a map
// manager, each run by its own real world thread (A by thread 7, B by the
// default thread, where mirror maps go), monster definitions in the engine
// registries (a boss among them), the Lua state's NPC on A, and players
// standing on A's cells. Chunks run on A's thread, as the NPC's map runs
// its state.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "foundation/globals/DelayFree.h"
#include "foundation/wire/idents/GameCodes.h"
#include "lua/LuaHostKit.h"
#include "monsters/MonsterTestKit.h"
#include "monsters/MonsterSubsystems.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {

class LuaMapTest : public LuaStateTest {
 protected:
  class MapTwoThreads final : public IEnvirThreadList {
   public:
    MapTwoThreads(IEnvirThread& a, IEnvirThread& b) : m_a(a), m_b(b) {}
    std::vector<IEnvirThread*> Threads() override { return {&m_a, &m_b}; }
    IEnvirThread* CreateThread(std::int32_t tid) override { return tid == DEFAULT_ENVIR_THREAD ? &m_b : &m_a; }

   private:
    IEnvirThread& m_a;
    IEnvirThread& m_b;
  };

  void SetUp() override {
    LuaStateTest::SetUp();
    GameRandomize(20261215);
    if (const TGameConfig* c = g_DataConfig.Get()) saved = *c;
    CreateDelayFreeList();
    SetWorldSubsystems(&sub);
    auto hen = MonDef("Hen", 51);
    hen->nColor = 9;
    PublishDefs({hen, MonDef("Deer", 52), MonDef("Boss1", 80, 1000, 1), MonDef("Mon", 80)});
    ta.StartRun();
    tb.StartRun();
    mgr.SetProgramDir(dir.path());
    mgr.SetThreadList(&threads);
    SetEnvirMapManager(&mgr);
    std::vector<std::string> rows = OpenMapRows(50, 50);
    rows[30][30] = '#';  // one wall cell at (30, 30)
    WriteTestMap(dir, "Map/A.map", rows);
    WriteTestMap(dir, "Map/B.map", OpenMapRows(50, 50));
    a = mgr.AddMapInfo("A", "", "Alpha", 7, MakeDefaultMapFlag());
    b = mgr.AddMapInfo("B", "", "Beta", DEFAULT_ENVIR_THREAD, MakeDefaultMapFlag());
    ASSERT_TRUE(a && b && a->m_ehr == &ta && b->m_ehr == &tb);
    npc->m_PEnvir = a;
    npc->m_sMapName = "A";
  }
  void TearDown() override {
    OnA([&] {
      for (TPlayObject* p : placed)
        if (p->m_PEnvir) {
          p->m_PEnvir->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
          if (TPlayManager* pm = ta.PlayManageOf(p->m_PEnvir)) pm->DelPlayer(p);
        }
    });
    npc->m_PEnvir = nullptr;
    OnB([&] {
      mgr.DelMap("B");
      delete b;
    });
    tb.Stop();
    for (TEnvirnoment* e : retired) delete e;  // out of the registry, its thread gone
    OnA([&] {
      mgr.DelMap("A");
      delete a;
    });
    ta.Stop();
    SetEnvirMapManager(nullptr);
    SetWorldSubsystems(nullptr);
    DestroyDelayFreeList();
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
    LuaStateTest::TearDown();
  }

  void PublishDefs(const std::vector<std::shared_ptr<TMonInfo>>& defs) {
    auto table = std::make_shared<TMonsterTable>();
    int idx = 1;
    for (auto& d : defs) {
      d->Idx = idx++;
      table->Add(d);
    }
    reg.SetMonsterList(table);
  }

  static void OnThread(TEnvirThread& t, const std::function<void()>& f) {
    std::promise<void> done;
    t.Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
  void OnA(const std::function<void()>& f) { OnThread(ta, f); }
  void OnB(const std::function<void()>& f) { OnThread(tb, f); }
  // Both threads have handled what was posted to them (B may post on to A).
  void Drain() {
    OnA([] {});
    OnB([] {});
    OnA([] {});
  }
  void Run(const std::string& code) {
    OnA([&] { LuaStateTest::Run(code); });
  }
  // A player standing on A at (x, y), in A's player manager.
  TPlayObject* Stand(const std::string& name, int x, int y) {
    TPlayObject* p = MakePlayer(name);
    OnA([&] {
      p->m_PEnvir = a;
      p->m_sMapName = "A";
      p->m_nCurrX = x;
      p->m_nCurrY = y;
      a->AddToMap(x, y, OS_MOVINGOBJECT, p);
      ta.PlayManageOf(a)->AddPlayer(p);
      p->m_boReadyRun = true;
    });
    placed.push_back(p);
    SetGlobal(name.c_str(), LuaIdentText(p->FStru));
    return p;
  }
  // The values of a Lua sequence held by a global.
  std::vector<std::string> Seq(const char* name) {
    std::vector<std::string> out;
    OnA([&] {
      lua_getglobal(L(), name);
      if (lua_istable(L(), -1))
        for (lua_Integer i = 1;; ++i) {
          lua_rawgeti(L(), -1, i);
          if (lua_isnil(L(), -1)) {
            lua_pop(L(), 1);
            break;
          }
          out.emplace_back(lua_tostring(L(), -1));
          lua_pop(L(), 1);
        }
      lua_pop(L(), 1);
    });
    return out;
  }
  std::string G(const char* name) {
    std::string s;
    OnA([&] { s = Global(name); });
    return s;
  }

  TGameConfig saved{};
  TEngineRegistries reg;
  TMonsterSubsystems sub{[this] { return &reg; }};
  MonWorldThread ta{7};
  MonWorldThread tb{DEFAULT_ENVIR_THREAD};
  MapTwoThreads threads{ta, tb};
  TempDir dir;
  TMapManager mgr;
  TEnvirnoment* a = nullptr;
  TEnvirnoment* b = nullptr;
  std::vector<TPlayObject*> placed;
  std::vector<TEnvirnoment*> retired;  // ended mirrors B still held
};

}  // namespace quarn::test
