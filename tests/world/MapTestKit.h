#pragma once
// Doubles and helpers for the map tests.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/MapFiles.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapSettings.h"

namespace quarn::test {

// A creature double: kind, race and the flags the rules read are public
// fields of the base; the view table is a set of accounts.
class FakeCreature : public TCellCreature {
 public:
  explicit FakeCreature(std::string name = "mon", int type = OBJ_MON, std::uint16_t race = 50) {
    m_sCharName = name;
    m_sUserID = std::move(name);
    m_nType = type;
    m_wRaceServer = race;
  }
  static std::unique_ptr<FakeCreature> Player(const std::string& n) {
    return std::make_unique<FakeCreature>(n, OBJ_GAMEPLAY, RC_PLAYOBJECT);
  }
  static std::unique_ptr<FakeCreature> Monster(const std::string& n) {
    return std::make_unique<FakeCreature>(n, OBJ_MON, 50);
  }
  static std::unique_ptr<FakeCreature> Npc(const std::string& n) {
    return std::make_unique<FakeCreature>(n, OBJ_NPC, RC_NPC);
  }
  static std::unique_ptr<FakeCreature> Guard(const std::string& n) {
    return std::make_unique<FakeCreature>(n, OBJ_GUARD, RC_GUARD);
  }

  bool pet = false, safe = false, war = false;
  std::set<std::string> visible;
  std::vector<std::string> appeared, gone;
  std::vector<int> envirFlags;

  bool IsPlayerPet() const override { return pet; }
  bool InSafeZone() const override { return safe; }
  bool InCastleWarArea() const override { return war; }
  void ModBaseEnvirFlag(std::int8_t f) override { envirFlags.push_back(f); }
  bool UpdateVisibleGay(TCellCreature* o) override { return visible.insert(o->m_sUserID).second; }
  bool HasVisible(const std::string& a) const override { return visible.count(a) != 0; }
  void RemoveVisible(const std::string& a) override { visible.erase(a); }
  void SMAppear(TCellCreature* o) override { appeared.push_back(o->m_sUserID); }
  void SMDispear(TCellCreature* o) override { gone.push_back(o->m_sUserID); }
};

// A world thread double that keeps the area messages it was given.
class FakeEnvirThread : public IEnvirThread {
 public:
  explicit FakeEnvirThread(std::int32_t tid = 9999) : m_tid(tid), m_id(std::this_thread::get_id()) {}
  std::int32_t Tid() const override { return m_tid; }
  bool IsCurrentThread() const override { return std::this_thread::get_id() == m_id; }
  void AddMap(TEnvirnoment* e) override { maps.push_back(e); }
  void PostRefMsg(std::unique_ptr<TMapRefMsg> m) override { msgs.push_back(std::move(m)); }
  void PretendOtherThread() { m_id = std::thread::id(); }

  std::vector<TEnvirnoment*> maps;
  std::vector<std::unique_ptr<TMapRefMsg>> msgs;

 private:
  std::int32_t m_tid;
  std::thread::id m_id;
};

class FakeThreadList : public IEnvirThreadList {
 public:
  std::vector<IEnvirThread*> Threads() override {
    std::vector<IEnvirThread*> v;
    for (auto& t : threads) v.push_back(t.get());
    return v;
  }
  IEnvirThread* CreateThread(std::int32_t tid) override {
    threads.push_back(std::make_unique<FakeEnvirThread>(tid));
    ++created;
    return threads.back().get();
  }
  std::vector<std::unique_ptr<FakeEnvirThread>> threads;
  int created = 0;
};

// Publishes settings for one test and restores the defaults afterwards.
class ScopedMapSettings {
 public:
  explicit ScopedMapSettings(const TMapSettings& s) { PublishMapSettings(s); }
  ~ScopedMapSettings() { PublishMapSettings(TMapSettings{}); }
};

// Installs services for one test and clears them afterwards.
class ScopedServices {
 public:
  ScopedServices() = default;
  ~ScopedServices() { EnvirServices() = TEnvirServices{}; }
  TEnvirServices& operator*() { return EnvirServices(); }
  TEnvirServices* operator->() { return &EnvirServices(); }
};

// A map built in memory from a picture.
inline std::unique_ptr<TEnvirnoment> MakeMap(const std::vector<std::string>& rows, const std::string& name = "T") {
  TMapFileData d;
  std::string err;
  ParseMapFile(MapFileBytes(rows), d, err);
  auto e = std::make_unique<TEnvirnoment>();
  e->sMapName = name;
  e->sMapFileName = name;
  e->LoadCells(d);
  return e;
}

inline std::unique_ptr<TEnvirnoment> MakeOpenMap(int w, int h, const std::string& name = "T") {
  return MakeMap(OpenMapRows(w, h), name);
}

// Places a creature on a map at (x, y).
inline void Place(TEnvirnoment& m, FakeCreature& c, int x, int y) {
  c.m_PEnvir = &m;
  c.m_sMapName = m.sMapName;
  c.m_nCurrX = x;
  c.m_nCurrY = y;
  m.AddToMap(x, y, OS_MOVINGOBJECT, &c);
}

}  // namespace quarn::test
