/*
 * Puts a dummy into a small world whose surroundings are process-wide hooks: the magic registry,
 * the skill look-up, the cast function, the environment folder and the random draws. SetUp
 * installs the hooks before it makes the dummy, and TearDown withdraws them before the fixture's
 * members die. A cast the dummy makes ends in a static list, which the tests read back instead of
 * looking for a spell's effect. The helpers that place creatures set the position fields and enter
 * the map cell together; a test that moves one by hand must keep both in step.
 */
#pragma once
// A dummy player on an open 50 x 50 map, with the item table of the item
// tests plus a sword, boxes and an amulet, a skill table of one skill per
// job and one for any job, profile files in a temporary environment
// folder, the labels it raises recorded and its casts recorded.
#include <memory>
#include <string>
#include <vector>

#include "companions/dummy/DummyObject.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/idents/GameCodes.h"
#include "items/body/Body.h"
#include "player/items/ItemHandKit.h"
#include "player/move/PlaySpellHooks.h"
#include "support/TempDir.h"
#include "world/MapTestKit.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {

// Item numbers of these tests (well away from the sample's and the kit's).
constexpr int kDumSwordIdx = 1171, kDumBoxIdx = 1172, kDumRobeIdx = 1173, kDumSelfBoxIdx = 1174,
              kDumAmuletIdx = 1175, kDumHighAmuletIdx = 1176;

// The casts the spell engine was asked for: skill id and target.
struct DummyCasts {
  std::vector<std::pair<int, TBaseObject*>> list;
  int Count(int id) const {
    int n = 0;
    for (auto& c : list) n += c.first == id;
    return n;
  }
};
// The cast hook is a plain function without a context, so its record is a static. It lives on
// between tests, and SetUp empties it.
inline DummyCasts& DumCasts() {
  static DummyCasts c;
  return c;
}
// Only notes the cast and reports success; it changes neither the target nor the caster.
inline bool DumCastFn(TBaseObject*, TUserMagic* um, std::int32_t, std::int32_t, TBaseObject* target, std::int64_t&,
                      std::uint8_t) {
  DumCasts().list.push_back({um->wMagIdx, target});
  return true;
}

// Makes a definition the first time an id is asked for, so it does not answer null. Map nodes keep
// their address, so earlier pointers stay good as more ids are added.
inline const TMagic* DumMagicDef(std::int32_t id) {
  static std::map<std::int32_t, TMagic> defs;
  auto it = defs.find(id);
  if (it == defs.end()) {
    TMagic m;
    m.wMagicID = static_cast<std::uint16_t>(id);
    m.sMagicName = "skill" + std::to_string(id);
    m.btTrainLv = 3;
    // The last training mark differs by id: id 5 gives 905.
    m.MaxTrain[3] = 900 + id;
    it = defs.emplace(id, m).first;
  }
  return &it->second;
}

class DummyTest : public ItemHandTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kDumSwordIdx, "DumSword", 5, 0).DuraMax = 5000;
    def(kDumBoxIdx, "DumBox", 200, 0).Shape = 1;
    def(kDumRobeIdx, "DumRobe", 10, 0).DuraMax = 7000;
    def(kDumSelfBoxIdx, "SelfBox", 200, 0).Shape = 1;
    def(kDumAmuletIdx, "DumAmulet", 25, 0).Shape = 5;
    TItem& high = def(kDumHighAmuletIdx, "HighAmulet", 25, 0);
    // The same shape as the ordinary amulet, so a search by shape finds it and only the level
    // stands in the way.
    high.Shape = 5;
    high.Need = 0;
    high.NeedLevel = 60000;  // a level no dummy here has
  }
  void ExtraTables(TItemTables& t) override {
    // The box gives a sword to a warrior, a robe to a wizard, and 500 gold.
    ASSERT_TRUE(t.m_BoxList.AddBoxFromText(
        kDumBoxIdx, std::to_string(kDumSwordIdx) + "#1#1#2#0;" + std::to_string(kDumRobeIdx) + "#1#1#2#1;" +
                        std::to_string(kGoldIdx) + "#500#1"));
    // A box whose one entry is the box itself.
    ASSERT_TRUE(t.m_BoxList.AddBoxFromText(kDumSelfBoxIdx, std::to_string(kDumSelfBoxIdx) + "#1#1"));
  }
  void SetUp() override {
    ItemHandTest::SetUp();
    map = MakeOpenMap(50, 50, "T");
    std::vector<std::unique_ptr<TMagic>> defs;
    auto add = [&](int id, const std::string& name, int job) {
      // Works on a copy, so the name and job set here do not reach the shared definition. The
      // registry says "Slash" where the look-up says "skill" and the id.
      auto m = std::make_unique<TMagic>(*DumMagicDef(id));
      m->sMagicName = name;
      m->btJob = static_cast<std::uint8_t>(job);
      defs.push_back(std::move(m));
    };
    add(SKILL_ERGUM, "Slash", 0);
    add(SKILL_FIREBALL, "FireBall", 1);
    add(SKILL_YEDO, "Any", 99);
    magics.Publish(std::move(defs));
    SetProcessMagicRegistry(&magics);
    SetPlayerMagicLookup(&DumMagicDef);
    SetPlayerSpellCast(&DumCastFn);
    DumCasts().list.clear();
    // The callback holds this fixture, which is why TearDown resets the dummy world.
    DummyWorld().EnvirDir = [this] { return env.path().string(); };
    // A fixed seed gives the same draws on each run.
    GameRandomize(97);
    clock.Advance(100000);
    dummy = MakeDummy("Dum1", 20, 20);
  }
  void TearDown() override {
    // A test may have left a draw function that refers to its own locals, which are gone by now.
    SetGameRandomDraws({});
    DummyWorld() = TDummyWorld{};
    SetPlayerSpellCast(nullptr);
    SetPlayerMagicLookup(nullptr);
    // The registry is a member of this fixture, so the global pointer to it must not outlast it.
    SetProcessMagicRegistry(nullptr);
    mobs.clear();
    ItemHandTest::TearDown();
  }

  // The list of players owns the dummy; the returned pointer is for use only. Without a map it
  // goes on the fixture's own.
  TDummyObject* MakeDummy(const std::string& name, int x, int y, TEnvirnoment* on = nullptr) {
    auto d = std::make_unique<TDummyObject>();
    TDummyObject* r = d.get();
    players.push_back(std::move(d));
    TEnvirnoment* e = on ? on : map.get();
    r->m_sCharName = name;
    r->m_sUserID = "D_" + name;
    r->m_PEnvir = e;
    r->m_sMapName = e->sMapName;
    r->m_nCurrX = x;
    r->m_nCurrY = y;
    e->AddToMap(x, y, OS_MOVINGOBJECT, r, 0);
    // The level is stored twice, in the base and the working abilities. A test that changes one
    // leaves the other at 30.
    r->Abil().m_Abil.Level = r->Abil().m_WAbil.Level = 30;
    r->Abil().m_WAbil.HP = r->Abil().m_WAbil.MaxHP = 100;
    r->Abil().m_WAbil.MP = r->Abil().m_WAbil.MaxMP = 1000;
    r->Abil().m_WAbil.MaxWeight = 1000;
    r->m_nViewRange = 8;
    return r;
  }
  // Owned by mobs. It stays where it is put unless a test runs or moves it.
  TBaseObject* Mob(int x, int y, int level = 1, TEnvirnoment* on = nullptr) {
    mobs.push_back(std::make_unique<TAnimalObject>(0));
    TBaseObject* m = mobs.back().get();
    m->m_nType = CRET_MON;
    m->m_wRaceServer = 80;
    m->m_PEnvir = on ? on : map.get();
    m->m_nCurrX = x;
    m->m_nCurrY = y;
    m->m_PEnvir->AddToMap(x, y, OS_MOVINGOBJECT, m, 0);
    m->uAbil->m_Abil.Level = m->uAbil->m_WAbil.Level = static_cast<std::uint16_t>(level);
    m->uAbil->m_WAbil.HP = m->uAbil->m_WAbil.MaxHP = 50;
    return m;
  }
  // Appends without looking for the same skill, so clear the list before learning one again with
  // another key.
  void Learn(int id, int key = 0) {
    TSaveUserMagic m;
    m.wMagIdx = static_cast<std::uint16_t>(id);
    m.btKey = static_cast<std::uint8_t>(key);
    dummy->m_MagicList.push_back(m);
  }
  std::string Profile(const std::string& name, const std::string& text) {
    env.Write(name, text);
    return (env / name).string();
  }
  // Counts exact matches among the labels the script host recorded.
  int Labels(const std::string& label) const {
    int n = 0;
    for (const std::string& l : host.gotos) n += l == label;
    return n;
  }

  TMagicRegistry magics;
  TempDir env;
  TDummyObject* dummy = nullptr;
  std::vector<std::unique_ptr<TBaseObject>> mobs;
};

}  // namespace quarn::test
