/*
 * Runs creatures on real maps while the fixture controls the settings, services and threads around
 * them. MoveWorldTest::SetUp installs the map manager, the thread list and the service hooks;
 * AddMap then writes a map file into a temporary directory and loads it through that manager.
 * Spawn and On hand their work to the thread of the map, because map cells and creatures on them
 * belong to that thread. TearDown takes creatures off their maps, stops the threads and only then
 * frees the objects and clears the globals, and this order has to be kept.
 */
#pragma once
// A small world for the movement and view tests: real maps in a map list,
// each server number run by a real world thread, creatures with the base
// message table, and a player side that records what it was told.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CreatureTestKit.h"
#include "MapTestKit.h"
#include "world/creature/CreatureWorld.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "support/TempDir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {

class MovePlayer : public FakePlayer {
 public:
  std::vector<std::string> labels;   // label and its arguments joined by "|"
  std::set<std::string> stopAt;      // labels that stop the action
  std::vector<std::string> appeared, gone;
  std::string oldMap;
  std::map<std::int32_t, std::int32_t> questFlags;
  std::uint8_t ai = 0;
  std::string connect;
  // A label "@Move" with arguments "3" and "4" is recorded as "@Move|3|4".
  void FuncNpcCallArgs(const std::string& l, const std::vector<std::string>& args) override {
    std::string s = l;
    for (const auto& a : args) s += "|" + a;
    labels.push_back(s);
  }
  // The call is recorded here and also passed on, so the lists kept by FakePlayer still fill up.
  void FuncNpcCall(const std::string& l) override {
    labels.push_back(l);
    FakePlayer::FuncNpcCall(l);
  }
  // The label is recorded even when it stops the action. The stop is looked up by the bare label,
  // without its arguments.
  bool FuncNpcCallByStop(const std::string& l, const std::vector<std::string>& args) override {
    FuncNpcCallArgs(l, args);
    return stopAt.count(l) != 0;
  }
  void SMAppear(TBaseObject* o) override { appeared.push_back(o->m_sCharName); }
  void SMDispear(TBaseObject* o) override { gone.push_back(o->m_sCharName); }
  void SetOldMap(const std::string& m) override { oldMap = m; }
  // A flag the test never set reads as 0, because the map's operator[] inserts a zero entry.
  std::int32_t GetQuestFalgStatus(std::int32_t n) override { return questFlags[n]; }
  std::uint8_t AIOperation() const override { return ai; }
  void SetMapConnect(std::int32_t id, const std::string& m, std::int32_t x, std::int32_t y) override {
    connect = std::to_string(id) + ":" + m + ":" + std::to_string(x) + "," + std::to_string(y);
  }
  // Compares the whole recorded text, so a label called with arguments is found only when they are
  // given too, joined by "|".
  bool HasLabel(const std::string& s) const {
    for (const auto& l : labels)
      if (l == s) return true;
    return false;
  }
};

// A creature with the base handlers.
class Mover : public TAnimalObject {
 public:
  // Starts with 100 of 100 HP. Any type other than CRET_PLAYER gets race 50, and a player gets
  // race 0.
  explicit Mover(const std::string& name, int type = CRET_MON, MovePlayer* player = nullptr) {
    m_sCharName = name;
    m_nType = type;
    m_Player = player;
    m_wRaceServer = type == CRET_PLAYER ? 0 : 50;
    Abil().m_WAbil.MaxHP = Abil().m_WAbil.HP = 100;
    auto b = std::make_unique<FakeBuff>();
    // The raw pointer is taken before ownership moves into the creature, since b is empty
    // afterwards. It stays usable only while the creature keeps this buff.
    buff = b.get();
    SetBuff(std::move(b));
  }
  FakeBuff* buff;
  using TBaseObject::HealthSpellChanged;
  std::vector<std::tuple<int, std::int64_t>> hp;
  // Replaces the base reaction: type and value are recorded, the third argument is dropped and
  // nothing is passed on.
  void HealthSpellChanged(std::uint8_t t, std::int64_t v, std::int32_t) override { hp.emplace_back(t, v); }
  bool safe = false;
  // The answer comes from the test's own switch, not from the map's zones.
  bool InSafeZone() const override { return safe; }
  int attackHooks = 0, struckHooks = 0;
  void AttackFuncNpcCall(std::int64_t, TBaseObject*, std::int64_t) override { ++attackHooks; }
  void StruckFuncNpcCall(std::int64_t, TBaseObject*, std::int64_t) override { ++struckHooks; }
};

// Skill settings for one test (skill, setting, level) -> value.
class TestCreatureWorld : public ICreatureWorld {
 public:
  // Construction makes this object the global creature world and destruction sets that global to
  // null, not to an earlier world. Two of them must therefore not overlap in one test.
  TestCreatureWorld() {
    SetCreatureWorld(this);
    SetCreatureHintText([](std::int32_t id) { return "hint" + std::to_string(id); });
  }
  ~TestCreatureWorld() override {
    SetCreatureHintText(nullptr);
    SetCreatureWorld(nullptr);
  }
  std::map<std::tuple<int, int, int>, int> skill;
  // A setting that was not entered yields 0, and find avoids adding an entry on a mere read.
  std::int32_t SkillCfgValue(std::int32_t s, std::int32_t n, std::int32_t l) override {
    auto it = skill.find({s, n, l});
    return it == skill.end() ? 0 : it->second;
  }
};

class WorldThreads : public IEnvirThreadList {
 public:
  std::vector<IEnvirThread*> Threads() override {
    std::vector<IEnvirThread*> v;
    for (auto& t : list) v.push_back(t.get());
    return v;
  }
  // The list owns the thread object. Growing the vector moves only the unique_ptrs, so pointers
  // handed out earlier stay valid.
  IEnvirThread* CreateThread(std::int32_t tid) override {
    auto t = std::make_unique<TEnvirThread>(tid);
    t->StartRun();
    list.push_back(std::move(t));
    return list.back().get();
  }
  // Stops the threads but keeps their objects, so pointers held by maps do not dangle yet.
  void StopAll() {
    for (auto& t : list) t->Stop();
  }
  std::vector<std::unique_ptr<TEnvirThread>> list;
};

// Edits the settings for one test and puts the old copy back.
class ScopedConfig {
 public:
  // The copy must be taken before the edit. The destructor puts the whole configuration back, so
  // any other change made in the meantime is undone as well.
  explicit ScopedConfig(const std::function<void(TGameConfig&)>& edit) {
    m_old = *g_DataConfig.Get();
    g_DataConfig.Modify(edit);
  }
  ~ScopedConfig() {
    TGameConfig old = m_old;
    g_DataConfig.Modify([&](TGameConfig& c) { c = old; });
  }

 private:
  TGameConfig m_old;
};

class MoveWorldTest : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    // A fixed seed makes random choices repeat from run to run.
    GameRandomize(7);
    maps = std::make_unique<TMapManager>();
    maps->SetProgramDir(dir.path());
    maps->SetThreadList(&threads);
    SetEnvirMapManager(maps.get());
    EnvirServices().AddRunMon = [this](TEnvirnoment* e, TCellCreature* c) {
      // The hook may be called from a world thread, so the list is filled under a lock.
      std::lock_guard<std::mutex> g(runMu);
      runMons.emplace_back(e, c);
    };
  }
  void TearDown() override {
    for (auto& c : cretList) {
      Mover* m = c.get();
      if (TThreadPool* t = m->MsgEnvirThread()) {
        // Removal uses the creature's current map and cell, which may differ from where it was
        // spawned, and runs on its own thread. A creature without a message thread is skipped.
        RunOn(*t, [m] {
          if (m->m_PEnvir) m->m_PEnvir->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m);
        });
      }
    }
    threads.StopAll();
    cretList.clear();
    SetEnvirMapManager(nullptr);
    // Drops each hook, including the one that captured this fixture and those set by a test, so
    // none reaches into the next test.
    EnvirServices() = TEnvirServices{};
    maps.reset();
    CreatureTest::TearDown();
  }

  TEnvirnoment* AddMap(const std::string& name, const std::vector<std::string>& rows, int server = 1,
                       TMapFlag flag = MakeDefaultMapFlag()) {
    WriteTestMap(dir, "Map/" + name + ".map", rows);
    TEnvirnoment* e = maps->AddMapInfo(name, "", name, server, flag);
    // A function that returns a value cannot use ASSERT, so a failed load is reported and the null
    // pointer still goes back to the caller.
    EXPECT_NE(e, nullptr);
    return e;
  }
  TEnvirnoment* AddOpenMap(const std::string& name, int w, int h, int server = 1,
                           TMapFlag flag = MakeDefaultMapFlag()) {
    return AddMap(name, OpenMapRows(w, h), server, flag);
  }
  static TThreadPool& ThreadOf(TEnvirnoment* e) { return *e->m_ehr->WorkerPool(); }

  // A creature placed on a map (on the map's thread), view refreshed.
  Mover* Spawn(const std::string& name, TEnvirnoment* e, int x, int y, int type = CRET_MON,
               MovePlayer* player = nullptr, bool refresh = true) {
    cretList.push_back(std::make_unique<Mover>(name, type, player));
    Mover* m = cretList.back().get();
    // The lambda captures locals by reference, so this relies on RunOn returning only after it has
    // run. With refresh false, the creature is placed but its view is not built.
    RunOn(ThreadOf(e), [&] {
      m->m_PEnvir = e;
      m->m_sMapName = e->sMapName;
      m->m_nCurrX = x;
      m->m_nCurrY = y;
      e->AddToMap(x, y, OS_MOVINGOBJECT, m);
      if (refresh) m->SearchViewRangeNew();
    });
    return m;
  }

  void On(TEnvirnoment* e, const std::function<void()>& f) { RunOn(ThreadOf(e), f); }

  TempDir dir;
  WorldThreads threads;
  std::unique_ptr<TMapManager> maps;
  std::vector<std::unique_ptr<Mover>> cretList;
  std::mutex runMu;
  std::vector<std::pair<TEnvirnoment*, TCellCreature*>> runMons;
};

// Two open maps on two world threads: home ("0", thread 1) and far ("9",
// thread 2).
class TwoThreadWorldTest : public MoveWorldTest {
 protected:
  void SetUp() override {
    // The base must come first, since AddOpenMap needs the map manager it creates. The server
    // numbers 1 and 2 put the maps on different threads.
    MoveWorldTest::SetUp();
    home = AddOpenMap("0", 40, 40, 1);
    far = AddOpenMap("9", 40, 40, 2);
  }
  TEnvirnoment* home = nullptr;
  TEnvirnoment* far = nullptr;
};

}  // namespace quarn::test
