#pragma once
// The world the map, merchant and NPC list loaders fill in tests: a program
// directory with its Envir folder, maps written as files, a real map
// manager whose maps join real world threads, the identity registry, the
// delayed-free list, the engine's merchant list and recording subsystems.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../items/ItemsTestSupport.h"
#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/MonsterSubsystems.h"
#include "monsters/npc/NormNpc.h"
#include "script/loaders/FrmDB.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/MapFiles.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/MapManager.h"
#include "world/maps/MapSideTables.h"
#include "world/maps/StartPointManage.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {

// The monster subsystem as the world threads call it, recording the
// requests the loaders post.
class LoaderSubsystems : public TMonsterSubsystems {
 public:
  explicit LoaderSubsystems(TEngineRegistries* reg) : TMonsterSubsystems([reg] { return reg; }) {}
  void MonGen(TEnvirnoment* envir, const TAddAbilInfo& info) override {
    Add("MonGen:" + envir->sMapName + ":" + info.sParam + ":" + std::to_string(info.btID) + "," +
        std::to_string(info.btJob) + ":" + std::to_string(info.nValue));
  }
  // Recorded after the work, so a test that saw the record sees its effects.
  bool NpcInit(IWorldNpc* npc) override {
    const std::string name = npc->CharName();
    const bool ok = TMonsterSubsystems::NpcInit(npc);
    Add("NpcInit:" + name);
    return ok;
  }
  void DelNpc(IWorldNpc* npc) override {
    const std::string name = npc->CharName();
    TMonsterSubsystems::DelNpc(npc);
    Add("DelNpc:" + name);
  }
  void Add(const std::string& s) {
    std::lock_guard<std::mutex> g(mu);
    calls.push_back(s);
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> g(mu);
    return calls;
  }
  // Waits (bounded) until n calls were recorded.
  std::vector<std::string> WaitCalls(std::size_t n) {
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard<std::mutex> g(mu);
        if (calls.size() >= n) return calls;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Calls();
  }

 private:
  std::mutex mu;
  std::vector<std::string> calls;
};

// Error lines holding the fragment.
inline int Mentions(const CaptureLog& log, const std::string& fragment) {
  int n = 0;
  for (const auto& l : log.Lines()) n += l.channel == TLogChannel::Error && l.text.find(fragment) != std::string::npos;
  return n;
}

class LoaderWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const TGameConfig* c = g_DataConfig.Get()) saved = *c;
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    CreateDelayFreeList();
    SetWorldSubsystems(&sub);
    maps = std::make_unique<TMapManager>();
    maps->SetProgramDir(env.Root());
    maps->SetThreadList(&threads);
    SetEnvirMapManager(maps.get());
    SetStartPointMgr(&starts);
    MapSideTables().Clear();
  }
  void TearDown() override {
    threads.StopAll();
    SetEnvirMapManager(nullptr);
    maps.reset();
    SetStartPointMgr(nullptr);
    EnvirServices().MiniMapNumber = nullptr;
    EnvirServices().CreateQuestNpc = nullptr;
    MapSideTables().Clear();
    DestroyDelayFreeList();
    SetWorldSubsystems(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
  }

  // Map/<name>.map, w x h open cells.
  void WriteMap(const std::string& name, int w = 40, int h = 40) {
    std::filesystem::create_directories(env.Root() / "Map");
    std::ofstream o(env.Root() / "Map" / (name + ".map"), std::ios::binary);
    o << MapFileBytes(OpenMapRows(w, h));
  }
  // A text file under Envir (relative name, "/" separated).
  void WriteText(const std::string& rel, const std::string& text) {
    const auto p = env.Envir() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream o(p, std::ios::binary);
    o << text;
  }
  void WriteSheet(const char* file, const std::vector<TRowValues>& rows) { WriteSheetFile(env.Data() / file, rows); }
  // Everything posted to the world threads so far has run (the route gates
  // and markers go onto the maps on their own threads).
  void Settle() {
    for (TEnvirThread* t : threads.List()) {
      std::promise<void> ran;
      t->Async([&ran] { ran.set_value(); });
      ran.get_future().wait();
    }
  }
  void SetKuafu(int n) {
    g_DataConfig.Modify([n](TGameConfig& c) { c.nKuafuServer = n; });
  }

  TGameConfig saved{};
  FakeClock clock;
  TItemsEnv env;
  TEngineRegistries reg;
  LoaderSubsystems sub{&reg};
  TStartPointManager starts;
  std::unique_ptr<TMapManager> maps;  // freed after the threads stopped
  TEnvirThreadList threads;
  TFrmDB db{TFrmDBLinks{}};
};

}  // namespace quarn::test
