#pragma once
// Two real world threads for the map actions of the scripts: maps A (the
// kit's thread) and B (a second thread) registered in a map manager over
// both, a real player and a quest NPC on A, and a way to hold B's thread
// so that a test sees whether an action was handed to it.
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "monsters/MonsterTestKit.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/EnvKit.h"
#include "script/actions/MapActions.h"
#include "script/conditions/CondTestKit.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "foundation/records/ScriptHelpers.h"
#include "world/maps/Event.h"
#include "world/maps/MapManager.h"

namespace quarn::test {
namespace map_thread_kit {

// B runs on the default world thread, where mirror maps go.
constexpr std::int32_t kTidA = 7, kTidB = DEFAULT_ENVIR_THREAD;

// The map manager over both world threads (A on the kit's, B on the second).
class TwoThreadList : public IEnvirThreadList {
 public:
  TwoThreadList(MonWorldThread& a, MonWorldThread& b) : m_a(a), m_b(b) {}
  std::vector<IEnvirThread*> Threads() override { return {&m_a, &m_b}; }
  IEnvirThread* CreateThread(std::int32_t tid) override { return tid == kTidB ? &m_b : &m_a; }

 private:
  MonWorldThread& m_a;
  MonWorldThread& m_b;
};

inline int GatesAt(TEnvirnoment* e, int x, int y) {
  int n = 0;
  if (TMapCellinfo* c = e->GetMapCellInfo(x, y); c && c->ObjList)
    for (TOSObject* o : *c->ObjList) n += o && o->btType == OS_GATEOBJECT;
  return n;
}

class MapThreads : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    InstallNpcCommands();
    RegisterMapActions();
    RegisterEnvActions();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nGlobalMonGenRate = 1;
      c.boIntelligenceGenMon = false;
    });
    t2.StartRun();
    mgr.SetProgramDir(dir.path());
    mgr.SetThreadList(&threads);
    SetEnvirMapManager(&mgr);
    for (const char* name : {"A", "B"}) {
      WriteTestMap(dir, std::string("Map/") + name + ".map", OpenMapRows(40, 40));
      mgr.AddMapInfo(name, "", name, name[0] == 'B' ? kTidB : kTidA, MakeDefaultMapFlag());
    }
    a = mgr.FindMap("A");
    b = mgr.FindMap("B");
    ASSERT_TRUE(a && b && a->m_ehr == &t && b->m_ehr == &t2);
    OnWorld([&] {
      player = PlayerOn(a, "Caller", 5, 5);
      npc->m_PEnvir = a;
      npc->m_nCurrX = npc->m_nCurrY = 3;
    });
  }
  void TearDown() override {
    SetNpcCommands(nullptr);
    OnB([&] {
      mgr.DelMap("B");
      delete b;  // its monsters and NPCs go on their own thread
    });
    t2.Stop();
    OnWorld([&] {
      npc->m_PEnvir = nullptr;
      player.reset();
      mgr.DelMap("A");
      delete a;
    });
    SetEnvirMapManager(nullptr);
    MonWorld::TearDown();
  }

  void OnB(const std::function<void()>& f) {
    std::promise<void> done;
    t2.Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }

  // Holds thread B (it waits inside a task) until Release.
  void Hold() {
    std::promise<void> inside;
    gate = std::make_unique<std::promise<void>>();
    t2.Async([&inside, f = gate->get_future().share()] {
      inside.set_value();
      f.wait();
    });
    inside.get_future().wait();
  }
  void Release() {
    gate->set_value();
    OnB([] {});  // what was handed over has run
    // and what it handed on to A and back again (a gate's destination
    // point is found on its own map's thread).
    OnWorld([] {});
    OnB([] {});
  }

  // Runs lines as one list for the player on thread A.
  void ActLinesOnA(const std::vector<std::pair<std::int32_t, std::vector<std::string>>>& list) {
    std::vector<TQuestActionInfo> lines;
    for (const auto& [code, params] : list) {
      TQuestActionInfo line;
      line.nCMDCode = code;
      for (std::size_t i = 0; i < params.size(); ++i) {
        line.Param(static_cast<int>(i) + 1) = params[i];
        line.NParam(static_cast<int>(i) + 1) = std::atoll(params[i].c_str());
      }
      lines.push_back(line);
    }
    OnWorld([&] {
      TScriptPlayerRef ref(player.get());
      const std::string label = "@main";
      TNpcRun r{*npc, ref.get(), label, {}};
      ScriptNpcCommands().RunActions(r, lines);
    });
  }
  void ActOnA(std::int32_t code, const std::vector<std::string>& params) { ActLinesOnA({{code, params}}); }

  // A text variable of the player (read on A).
  std::string VarText(const std::string& var) {
    std::string v;
    OnWorld([&] { v = player->Vart().GetStringVal(ScriptVarNo(var), var); });
    return v;
  }

  // A bare player object standing at (x, y) of the map (not on its cells).
  static std::unique_ptr<TPlayObject> PlayerOn(TEnvirnoment* e, const std::string& name, int x, int y) {
    auto p = std::make_unique<TPlayObject>();
    p->m_sCharName = name;
    p->m_sUserID = "U_" + name;
    p->m_PEnvir = e;
    p->m_sMapName = e->sMapName;
    p->m_nCurrX = x;
    p->m_nCurrY = y;
    return p;
  }
  // A merchant of B at (20, 20) with its own effect.
  TMerchant* MerchantOnB(const std::string& name, int idx, const std::string& effect) {
    TMerchant* m = nullptr;
    OnB([&] {
      m = MerchantOn(b, name, idx, 20, 20);
      if (m) m->m_sEffect = effect;
    });
    EXPECT_NE(m, nullptr) << name;
    return m;
  }
  TMerchant* MerchantOn(TEnvirnoment* e, const std::string& name, int idx, int x, int y) {
    TNpcSpec spec;
    spec.sCharName = name;
    spec.nIdx = idx;
    spec.nX = x;
    spec.nY = y;
    return dynamic_cast<TMerchant*>(sub.CreateMerchant(e, spec));
  }

  MonWorldThread t2{kTidB};
  TwoThreadList threads{t, t2};
  TempDir dir;
  TMapManager mgr;
  TEnvirnoment* a = nullptr;
  TEnvirnoment* b = nullptr;
  std::unique_ptr<TPlayObject> player;
  std::unique_ptr<TNormNpc> npc = MakeNpc();
  std::unique_ptr<std::promise<void>> gate;
};

}  // namespace map_thread_kit
}  // namespace quarn::test
