/*
 * Sets up the scene the hero tests share: two open maps, a skill lookup, recording world hooks, a
 * master at (20, 20) and its hero one cell below. Helpers then add monsters, worn items and
 * learned skills, push client requests through the master and read back what its gate was sent.
 * The hooks append names to plain vectors, so a test counts saves and loads by their size.
 * Creatures are owned by the player and monster lists and point at each other and at the maps with
 * raw pointers, which sets the order of building and tearing down.
 */
#pragma once
// A master and its hero on an open 60 x 60 map (a second map "T2" beside
// it), with the item table of the item tests plus amulets, powders and a
// dragon heart, a skill table (healing and the two warrior blows), the
// master's client messages read back and the hero world's hooks recorded.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "companions/hero/HeroMaster.h"
#include "companions/hero/HeroObject.h"
#include "companions/hero/HeroWorld.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "items/body/Body.h"
#include "player/PlayOperate.h"
#include "player/items/ItemHandKit.h"
#include "player/move/PlaySpellHooks.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {

constexpr int kAmuletIdx = 4001, kGreyPowderIdx = 4002, kYellowPowderIdx = 4003, kHeartIdx = 4004;

// The definitions are function statics, so a pointer handed out outlives the test that asked for
// it. An id other than these two gives null.
inline const TMagic* HeroKitMagic(std::int32_t id) {
  static const TMagic heal = [] {
    TMagic m;
    m.wMagicID = kSkillHealling;
    m.sMagicName = "治愈术";
    m.btTrainLv = 3;
    m.wSpell = 5;
    m.btDefSpell = 2;
    m.TrainLevel[0] = 7;
    m.MaxTrain[0] = 50;
    m.btJob = 2;
    m.iSkillCD = 800;
    return m;
  }();
  static const TMagic kaitian = [] {
    TMagic m;
    m.wMagicID = kSkillKaiTian;
    m.sMagicName = "开天斩";
    m.wSpell = 10;
    return m;
  }();
  if (id == kSkillHealling) return &heal;
  if (id == kSkillKaiTian) return &kaitian;
  return nullptr;
}

// A hero whose teleports are recorded and carried out on its own map.
class RecordingHero final : public THeroObject {
 public:
  using THeroObject::SpaceMove;
  // Records the request before anything changes, then does a plain move without range or cell
  // checks.
  void SpaceMove(const std::string& sMap, std::int32_t nX, std::int32_t nY, std::int32_t nInt, bool = false,
                 std::int32_t = 0) override {
    jumps.push_back({sMap, nX, nY, nInt, TThreadPool::CurrentPool()});
    // Must come before the assignments below: the hero is taken off the map and cell it still
    // stands on.
    if (m_PEnvir) m_PEnvir->DeleteFromMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this);
    // With no resolver, or a name it answers with null, the hero keeps its current map although
    // m_sMapName takes the new name.
    if (resolve)
      if (TEnvirnoment* e = resolve(sMap)) m_PEnvir = e;
    m_sMapName = sMap;
    m_nCurrX = nX;
    m_nCurrY = nY;
    if (m_PEnvir) m_PEnvir->AddToMap(nX, nY, OS_MOVINGOBJECT, this, 0);
  }
  struct Jump {
    std::string map;
    std::int32_t x, y, code;
    TThreadPool* pool;  // the thread the jump ran on
  };
  std::vector<Jump> jumps;
  std::function<TEnvirnoment*(const std::string&)> resolve;
};

class HeroTest : public ItemHandTest {
 protected:
  // The shapes are what the amulet tests read back: CheckAmulet reports 5 for the amulet and 2 for
  // the yellow powder.
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kAmuletIdx, "护身符", 25, 0).Shape = 5;
    def(kGreyPowderIdx, "灰色药粉", 25, 0).Shape = 1;
    def(kYellowPowderIdx, "黄色药粉", 25, 0).Shape = 2;
    def(kHeartIdx, "龙之心", 25, 0).Shape = 9;
  }
  // The order matters: maps before the characters placed on them, and the master before MakeHero,
  // which reads its id and links the two.
  void SetUp() override {
    ItemHandTest::SetUp();
    map = MakeOpenMap(60, 60, "T");
    map2 = MakeOpenMap(60, 60, "T2");
    SetPlayerMagicLookup(&HeroKitMagic);
    InstallHeroMasterRows();
    THeroWorld w;
    w.SaveHero = [this](THeroObject& h) { saves.push_back(h.m_sCharName); };
    w.LoadHero = [this](TPlayObject& m) { loads.push_back(m.m_sUserID); };
    // Heroes sit in the same list as players, so they are skipped here; a hero is not returned as
    // somebody's master even if the ids match.
    w.OnlinePlayer = [this](const std::string& id) -> TBaseObject* {
      for (auto& p : players)
        if (p->m_sUserID == id && !p->CheckHero()) return p.get();
      return nullptr;
    };
    w.FindMonster = [this](TPlayObject&, const std::string& id) -> TBaseObject* {
      for (auto& m : mobs)
        if (m->m_sUserID == id) return m.get();
      return nullptr;
    };
    HeroWorld() = w;
    // Moves time on before the characters exist, so a tick left at zero counts as at least 100 s
    // ago.
    clock.Advance(100000);
    master = Player("Master", 20, 20);
    master->m_SysVal[kSysValBagSize] = 46;
    hero = MakeHero(20, 21);
  }
  // The hooks go first because their lambdas capture this fixture. Creatures go before map2
  // because they hold raw map pointers.
  void TearDown() override {
    HeroWorld() = THeroWorld{};
    mobs.clear();
    SetPlayerMagicLookup(nullptr);
    players.clear();
    map2.reset();
    ItemHandTest::TearDown();
  }

  // A hero bound to the master at (x, y) of the first map, run-ready.
  RecordingHero* MakeHero(int x, int y, int job = 0) {
    auto h = std::make_unique<RecordingHero>();
    // Taken before the move: players owns the hero from the next line on.
    RecordingHero* r = h.get();
    players.push_back(std::move(h));
    r->m_sCharName = "HeroA";
    r->m_btJob = static_cast<std::uint8_t>(job);
    r->m_PEnvir = map.get();
    r->m_sMapName = "T";
    r->m_nCurrX = x;
    r->m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, r, 0);
    r->Abil().m_Abil.Level = r->Abil().m_WAbil.Level = 10;
    r->Abil().m_WAbil.HP = r->Abil().m_WAbil.MaxHP = 100;
    r->Abil().m_WAbil.MP = r->Abil().m_WAbil.MaxMP = 100;
    r->m_Master = master;
    r->m_MasterUserID = master->m_sUserID;
    // A newly built hero has this flag set, so it is cleared here.
    r->m_boObMode = false;
    // A name other than "T2" leads to the first map, even an unknown one.
    r->resolve = [this](const std::string& name) { return name == "T2" ? map2.get() : map.get(); };
    master->m_HeroObject = r;
    return r;
  }
  // A monster-like creature at (x, y) of a map.
  TBaseObject* Mob(int x, int y, TEnvirnoment* envir = nullptr) {
    // The list holds pointers, so a creature returned earlier stays valid when more are added.
    mobs.push_back(std::make_unique<TAnimalObject>(0));
    TBaseObject* m = mobs.back().get();
    m->m_nType = CRET_MON;
    m->m_wRaceServer = 80;
    m->m_PEnvir = envir ? envir : map.get();
    m->m_nCurrX = x;
    m->m_nCurrY = y;
    m->m_PEnvir->AddToMap(x, y, OS_MOVINGOBJECT, m, 0);
    m->uAbil->m_WAbil.HP = m->uAbil->m_WAbil.MaxHP = 50;
    return m;
  }
  // Puts the item straight into the slot without any wearing rules, replacing what was there. The
  // number 9000 + slot keeps items in different slots apart.
  void Wear(int slot, int idx, int dura) {
    auto it = Item(idx, 9000 + slot);
    it->SetDura(dura);
    it->DuraMax = 30000;
    hero->Bodyt().Getpm_UseItems()[slot] = std::move(it);
  }
  // Key 0 leaves the skill switched on and key 1 switches it off. Learning an id twice adds a
  // second entry.
  void Learn(int id, int key = 0) {
    TSaveUserMagic m;
    m.wMagIdx = static_cast<std::uint16_t>(id);
    m.btKey = static_cast<std::uint8_t>(key);
    hero->m_MagicList.push_back(m);
  }
  // The master's client messages of an ident.
  std::vector<TSentMsg> Got(std::int32_t ident) {
    std::vector<TSentMsg> out;
    for (TSentMsg& m : gate.Sent())
      if (m.head.Ident == ident) out.push_back(std::move(m));
    return out;
  }
  // Parsing runs with exceptions off, so a body that is not JSON, or has no Msg, is returned as it
  // stands.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const TSentMsg& m : Got(SM_SYSMESSAGE)) {
      const nlohmann::json j = nlohmann::json::parse(m.body, nullptr, false);
      out.push_back(j.is_object() && j.contains("Msg") ? j["Msg"].get<std::string>() : m.body);
    }
    return out;
  }
  // Matches part of a line, so a test need not spell out the prefix.
  bool GotLine(const std::string& text) {
    for (const std::string& l : Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Runs inside the call, so its effects can be checked right after. An empty body is passed on
  // without encoding.
  void Send(std::int32_t ident, std::int64_t recog = 0, std::int64_t param = 0, std::int64_t tag = 0,
            const std::string& body = {}) {
    TProcessMessage m;
    m.wIdent = ident;
    m.nParam1 = recog;
    m.nParam2 = param;
    m.nParam3 = tag;
    m.sMsg = body.empty() ? std::string() : EncodeString(body);
    master->Operate(m);
  }

  std::unique_ptr<TEnvirnoment> map2;
  // Both are borrowed from players and dangle once TearDown clears it.
  TPlayObject* master = nullptr;
  RecordingHero* hero = nullptr;
  std::vector<std::unique_ptr<TBaseObject>> mobs;
  // Saves hold the hero's character name, loads the master's user id.
  std::vector<std::string> saves, loads;
};

}  // namespace quarn::test
