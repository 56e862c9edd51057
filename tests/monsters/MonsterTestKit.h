#pragma once
// The monster tests' world: a real world thread (started, its map stage
// held back) that runs each test body on its worker, maps from picture
// rows, a published monster table, the identity registry, the delayed-free
// list and an injected clock.
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/Monster.h"
#include "monsters/MonsterSubsystems.h"
#include "monsters/NpcManage.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/QueuedMsgs.h"
#include "support/MapFiles.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"
#include "support/TempDir.h"
#include "world/maps/MapFile.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {

class MonWorldThread : public TEnvirThread {
 public:
  using TEnvirThread::TEnvirThread;
  using TEnvirThread::OnMsg;
  ~MonWorldThread() override { Stop(); }
};

// A player object for the creature core's owner rules: its pets follow its
// pet mode (m_btSlaveRelax), and bbHit stands for the "pets take my
// target" switch the core reads.
class KitPlayer : public TAnimalObject, public IPlayerCore, public IPlayerDeathSide {
 public:
  KitPlayer() {
    m_nType = CRET_PLAYER;
    m_wRaceServer = RC_PLAYOBJECT;
    m_Player = this;
  }
  bool bbHit = false;
  std::vector<std::string> calls;
  std::string GetSaveVar(const std::string&) override { return {}; }
  void SetSaveVar(const std::string&, const std::string&) override {}
  void FuncNpcCall(const std::string& l) override { calls.push_back(l); }
  void SysMsg(const std::string&, TMsgColor, TMsgType) override {}
  void SetEmergencyClose(std::uint8_t) override {}
  bool BBAttackMasterHit() const override { return bbHit; }
  IPlayerDeathSide* DeathSide() override { return this; }
};

// Makes pet a loyal pet of master, as a summon does, with the master in
// pet mode `mode`.
inline void BindPet(TBaseObject* pet, TBaseObject* master, std::uint8_t mode = 2) {
  pet->m_Master = master;
  pet->m_rootOwner = master;
  pet->m_nMasterRoyaltyTime = 0x7FFFFFFF;
  master->m_btSlaveRelax = mode;
}

inline std::unique_ptr<TEnvirnoment> MonMap(const std::string& name, const std::vector<std::string>& rows) {
  TMapFileData d;
  std::string err;
  EXPECT_TRUE(ParseMapFile(MapFileBytes(rows), d, err)) << err;
  auto e = std::make_unique<TEnvirnoment>();
  e->sMapName = name;
  e->sMapFileName = name;
  e->LoadCells(d);
  return e;
}

inline std::shared_ptr<TMonInfo> MonDef(const std::string& name, int race, std::int64_t hp = 100, int boss = 0) {
  auto d = std::make_shared<TMonInfo>();
  d->sName = name;
  d->wRace = race;
  d->nHP = hp;
  d->boIsBoss = boss;
  d->wWalkSpeed = 100;
  d->wAttackSpeed = 100;
  d->wWalkStep = 100;
  return d;
}

// Scripted draws for GameRandom while alive: the function answers the
// draw for Random(n), or -1 to leave it to the generator.
class ScriptedDraws {
 public:
  explicit ScriptedDraws(TGameRandomDraws f) { SetGameRandomDraws(std::move(f)); }
  // Random(n) of that n is always v; others are left to the generator.
  ScriptedDraws(std::int32_t n, std::int32_t v) : ScriptedDraws([n, v](std::int32_t m) { return m == n ? v : -1; }) {}
  ~ScriptedDraws() { SetGameRandomDraws(nullptr); }
  ScriptedDraws(const ScriptedDraws&) = delete;
  ScriptedDraws& operator=(const ScriptedDraws&) = delete;
};

class MonWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    GameRandomize(20261213);
    if (const TGameConfig* c = g_DataConfig.Get()) saved = *c;
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    CreateDelayFreeList();
    SetWorldSubsystems(&sub);
    Publish({MonDef("Hen", 51), MonDef("Deer", 52), MonDef("Boss", 80, 1000, 1), MonDef("Mon", 80),
             MonDef("Ball", 120), MonDef("Tree", 209), MonDef("Spider", 82)});
    t.StartRun();
  }
  void TearDown() override {
    OnWorld([&] {
      for (auto& m : maps) {
        m.reset();
      }
    });
    t.Stop();
    DestroyDelayFreeList();
    SetWorldSubsystems(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
  }

  void Publish(const std::vector<std::shared_ptr<TMonInfo>>& defs) {
    auto table = std::make_shared<TMonsterTable>();
    int idx = 1;
    for (auto& d : defs) {
      d->Idx = idx++;
      table->Add(d);
    }
    reg.SetMonsterList(table);
  }

  // A map run by the world thread (its map stage is held back).
  TEnvirnoment* AddMap(const std::string& name, const std::vector<std::string>& rows) {
    maps.push_back(MonMap(name, rows));
    TEnvirnoment* e = maps.back().get();
    e->m_ehr = &t;
    t.AddMap(e);
    return e;
  }
  TEnvirnoment* AddOpenMap(const std::string& name, int w = 40, int h = 40) {
    return AddMap(name, OpenMapRows(w, h));
  }

  // Runs f on the world thread and waits for it.
  void OnWorld(const std::function<void()>& f) { OnThread(t, f); }
  // Runs f on a world thread and waits for it.
  static void OnThread(MonWorldThread& on, const std::function<void()>& f) {
    std::promise<void> done;
    on.Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }

  static TMonGenInfo* AddEntry(TMonManage& mm, const std::string& mon, int race, int count, int x = 0, int y = 0,
                               int range = 5) {
    auto e = std::make_unique<TMonGenInfo>();
    e->sMapName = mm.m_pEnvir->sMapName;
    e->sMonName = mon;
    e->nRace = race;
    e->nCount = count;
    e->nX = x;
    e->nY = y;
    e->nRange = range;
    e->dwZenTime = 1000;
    return mm.addMonGen(std::move(e));
  }

  static int LiveIn(const TMonGenInfo& e) {
    int n = 0;
    for (TBaseObject* o : e.CertList) n += ValidCret(o) && !o->m_boDeath && !o->m_boGhost;
    return n;
  }

  TGameConfig saved{};
  FakeClock clock;
  CaptureLog log;
  TEngineRegistries reg;
  TMonsterSubsystems sub{[this] { return &reg; }};
  MonWorldThread t{7};
  std::vector<std::unique_ptr<TEnvirnoment>> maps;
};

// A map manager over the kit's world thread, for moves between maps
// (SpaceMove finds its maps through it). Its maps are loaded from files
// and freed on the world thread before the kit stops.
class TravelMaps : public IEnvirThreadList {
 public:
  explicit TravelMaps(MonWorldThread& t) : m_t(t) {
    mgr = std::make_unique<TMapManager>();
    mgr->SetProgramDir(dir.path());
    mgr->SetThreadList(this);
    SetEnvirMapManager(mgr.get());
  }
  ~TravelMaps() override { SetEnvirMapManager(nullptr); }
  std::vector<IEnvirThread*> Threads() override {
    if (m_second) return {&m_t, m_second};
    return {&m_t};
  }
  IEnvirThread* CreateThread(std::int32_t tid) override {
    return m_second && tid == m_second->Tid() ? m_second : &m_t;
  }
  // A second world thread: maps added with its number belong to it.
  void SetSecondThread(MonWorldThread* t2) { m_second = t2; }
  TEnvirnoment* Add(const std::string& name, const std::vector<std::string>& rows, MonWorldThread* on = nullptr) {
    WriteTestMap(dir, "Map/" + name + ".map", rows);
    TEnvirnoment* e = mgr->AddMapInfo(name, "", name, (on ? *on : m_t).Tid(), MakeDefaultMapFlag());
    EXPECT_NE(e, nullptr) << name;
    return e;
  }
  // On the world thread, before the kit's tear-down.
  void Free() {
    SetEnvirMapManager(nullptr);
    mgr.reset();
  }
  TempDir dir;
  std::unique_ptr<TMapManager> mgr;

 private:
  MonWorldThread& m_t;
  MonWorldThread* m_second = nullptr;
};

// Creatures the test places by hand; off the map again when it ends.
class Cast {
 public:
  explicit Cast(TEnvirnoment* m) : m_map(m) {}
  ~Cast() {
    for (auto& o : m_list)
      if (o->m_PEnvir) o->m_PEnvir->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o.get());
  }
  template <class T = TAnimalObject>
  T* Put(int type, int race, int x, int y) {
    auto o = std::make_unique<T>();
    o->m_nType = type;
    o->m_wRaceServer = static_cast<std::uint16_t>(race);
    o->m_PEnvir = m_map;
    o->m_sMapName = m_map->sMapName;
    o->m_nCurrX = x;
    o->m_nCurrY = y;
    o->Abil().m_WAbil.HP = o->Abil().m_WAbil.MaxHP = 100;
    m_map->AddToMap(x, y, OS_MOVINGOBJECT, o.get());
    T* raw = o.get();
    m_list.push_back(std::move(o));
    return raw;
  }
  TAnimalObject* Player(int x, int y) { return Put(CRET_PLAYER, RC_PLAYOBJECT, x, y); }
  TMonster* Mon(int x, int y) {
    TMonster* mo = Put<TMonster>(CRET_MON, RC_MONSTER, x, y);
    mo->m_nWalkSpeed = 100;
    mo->m_nNextHitTime = 100;
    mo->m_nWalkStep = 100;
    return mo;
  }
  // A monster of a family class on the map, with quick walk and hit
  // intervals and no rests.
  template <class T>
  T* Fam(int race, int x, int y, int type = CRET_MON) {
    T* mo = Put<T>(type, race, x, y);
    mo->m_nWalkSpeed = 100;
    mo->m_nNextHitTime = 100;
    mo->m_nWalkStep = 100;
    return mo;
  }
  // Puts o in the view of who (as the view search would).
  static void See(TBaseObject* who, TBaseObject* o) { who->m_VisibleActors.AddOrSetValue(o->m_sUserID, o); }
  // Takes o off the map and frees it (entries that still name it are left
  // to the lists that hold them).
  void Free(TBaseObject* o) {
    if (o->m_PEnvir) o->m_PEnvir->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o);
    std::erase_if(m_list, [o](const std::unique_ptr<TBaseObject>& p) { return p.get() == o; });
  }
  void Move(TBaseObject* o, int x, int y) {
    m_map->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o);
    o->m_nCurrX = x;
    o->m_nCurrY = y;
    m_map->AddToMap(x, y, OS_MOVINGOBJECT, o);
  }

 private:
  TEnvirnoment* m_map;
  std::vector<std::unique_ptr<TBaseObject>> m_list;
};

// A player as the monster families see it: its jumps, script labels and
// messages are noted; its trade, stall and carrying room are set by hand.
class PlayerDouble : public TAnimalObject, public IPlayerCore {
 public:
  PlayerDouble() { m_Player = this; }
  std::vector<std::string> labels, moves, msgs;
  std::string gateMove;
  bool dealing = false, stall = false, weightOk = true;
  std::string GetSaveVar(const std::string&) override { return {}; }
  void SetSaveVar(const std::string&, const std::string&) override {}
  void FuncNpcCall(const std::string& l) override { labels.push_back(l); }
  void SysMsg(const std::string& s, TMsgColor, TMsgType) override { msgs.push_back(s); }
  void SetEmergencyClose(std::uint8_t) override {}
  void SetGateMove(const std::string& m, std::int32_t x, std::int32_t y) override {
    gateMove = m + ":" + std::to_string(x) + ":" + std::to_string(y);
  }
  bool IsDealing() const override { return dealing; }
  bool StallFlag() const override { return stall; }
  bool IsAddWeightAvailable(std::int32_t) override { return weightOk; }
  void SpaceMove(const std::string& m, std::int32_t x, std::int32_t y, std::int32_t kind, bool, std::int32_t) override {
    moves.push_back(m + ":" + std::to_string(x) + ":" + std::to_string(y) + ":" + std::to_string(kind));
  }
};

}  // namespace quarn::test
