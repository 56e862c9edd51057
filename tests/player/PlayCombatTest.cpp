// The player's blow and spell requests: the position and direction the
// client gives, the target it names (only a creature the player sees on its
// own map), the server's hit and spell intervals, and the cast through the
// installed spell engine with the MP it costs. Also the deaths between
// players: the killer's PK points and labels, the revenge list.
#include <utility>
#include <vector>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayerParts.h"
#include "player/items/PlayItemUtil.h"
#include "player/move/PlaySpellHooks.h"
#include "world/MapTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/maps/MapSideTables.h"

namespace quarn::test {
namespace {

struct CbCast {
  int calls = 0;
  TBaseObject* target = nullptr;
  std::int32_t x = 0, y = 0;
  bool result = true;
};
CbCast* g_CbCast = nullptr;

bool CbCastFn(TBaseObject*, TUserMagic*, std::int32_t x, std::int32_t y, TBaseObject* t, std::int64_t&,
              std::uint8_t) {
  ++g_CbCast->calls;
  g_CbCast->target = t;
  g_CbCast->x = x;
  g_CbCast->y = y;
  return g_CbCast->result;
}

// The spell engine's skill cool-downs as the request sees them: the
// milliseconds left, and the starts asked for (player, magic id).
std::int64_t g_CbCoolLeft = 0;
std::vector<std::pair<TBaseObject*, std::int32_t>> g_CbCoolStarts;
std::int64_t CbCoolLeftFn(TBaseObject*, std::int32_t) { return g_CbCoolLeft; }
void CbCoolStartFn(TBaseObject* p, std::int32_t id) { g_CbCoolStarts.emplace_back(p, id); }
const TPlayerSkillCoolDown kCbCoolDown{&CbCoolLeftFn, &CbCoolStartFn};

std::vector<std::int32_t>* g_CbMapEvents = nullptr;
void CbMapEventFn(TPlayObject&, std::int32_t nKind) { g_CbMapEvents->push_back(nKind); }

TMagic g_CbMagic;
const TMagic* CbMagicFn(std::int32_t id) { return id == 11 ? &g_CbMagic : nullptr; }

class PlayCombat : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    InstallPlayerCore();
    map = MakeOpenMap(12, 12, "CB");
    other = MakeOpenMap(12, 12, "OT");
    p = MakePlayer("Fighter");
    Put(*p, *map, 5, 5);
    p->Abil().m_WAbil.HP = p->Abil().m_WAbil.MaxHP = 50;
    p->Abil().m_WAbil.DC1 = p->Abil().m_WAbil.DC2 = 10;
    p->RecalcHitSpeed();
    monPtr = std::make_unique<TestCreature>(CRET_MON);
    farPtr = std::make_unique<TestCreature>(CRET_MON);
    Put(mon(), *map, 6, 5);
    mon().Abil().m_WAbil.HP = mon().Abil().m_WAbil.MaxHP = 1000;
    Put(far(), *other, 6, 5);
    far().Abil().m_WAbil.HP = far().Abil().m_WAbil.MaxHP = 1000;
    // What the view search would have found.
    p->m_VisibleActors.AddOrSetValue(mon().m_sUserID, &mon());
    p->m_VisibleActors.AddOrSetValue(far().m_sUserID, &far());
    g_CbCast = &cast;
    g_CbMagic = TMagic{};
    g_CbMagic.wMagicID = 11;
    g_CbMagic.wSpell = 8;  // 2 MP at level 0
  }
  void TearDown() override {
    SetPlayerSpellCast(nullptr);
    SetPlayerMagicLookup(nullptr);
    SetPlayerSkillCoolDown(nullptr);
    g_CbCoolLeft = 0;
    g_CbCoolStarts.clear();
    g_CbCast = nullptr;
    g_DataConfig.Modify([](TGameConfig& g) { g.boMapEvent = false; });
    MapSideTables().ClearMapEventIds();
    SetPlayMapEventCheck(nullptr);
    g_CbMapEvents = nullptr;
    for (TBaseObject* o : std::initializer_list<TBaseObject*>{p, monPtr.get(), farPtr.get()})
      if (o->m_PEnvir) o->m_PEnvir->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o);
    monPtr.reset();
    farPtr.reset();
    PlayerTest::TearDown();
  }
  static void Put(TBaseObject& o, TEnvirnoment& m, int x, int y) {
    o.m_PEnvir = &m;
    o.m_sMapName = m.sMapName;
    o.m_nCurrX = x;
    o.m_nCurrY = y;
    m.AddToMap(x, y, OS_MOVINGOBJECT, &o);
  }
  bool Hit(int x, int y, int dir, const std::string& id) {
    std::int32_t d = 0;
    return p->ClientHitXY(CM_HIT, x, y, dir, id, d);
  }
  bool Spell(int magic, int x, int y, const std::string& id) {
    std::int32_t d = 0;
    return p->ClientSpellXY(CM_SPELL, magic, x, y, id, d);
  }

  std::unique_ptr<TEnvirnoment> map, other;
  TPlayObject* p = nullptr;
  std::unique_ptr<TestCreature> monPtr, farPtr;
  TestCreature& mon() { return *monPtr; }
  TestCreature& far() { return *farPtr; }
  CbCast cast;
};

TEST_F(PlayCombat, BlowRequests) {
  struct Case {
    const char* name;
    int x, y, dir;
    std::string id;
    bool ok;
  } cases[] = {
      {"not where the player stands", 4, 5, 2, "", false},
      {"a bad direction", 5, 5, 8, "", false},
      {"a forged target", 5, 5, 2, "no-such-id", false},
      {"a creature of another map", 5, 5, 2, far().m_sUserID, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hit(c.x, c.y, c.dir, c.id), c.ok);
  }
  EXPECT_EQ(mon().Abil().GetHP(), 1000);
  EXPECT_EQ(far().Abil().GetHP(), 1000);
  // The named creature in front takes the blow.
  ASSERT_TRUE(Hit(5, 5, 2, mon().m_sUserID));
  const std::int64_t after = mon().Abil().GetHP();
  EXPECT_LT(after, 1000);
  EXPECT_EQ(p->m_btDirection, 2);
  // Too early for the next; at the interval it goes.
  clock.Advance(static_cast<Tick>(p->HitInterval() - 1));
  EXPECT_FALSE(Hit(5, 5, 2, ""));
  EXPECT_EQ(p->m_LastMoveRefusal, TMoveRefusal::TooEarly);
  clock.Advance(1);
  EXPECT_TRUE(Hit(5, 5, 2, ""));  // nobody named: the creature in front
  EXPECT_LT(mon().Abil().GetHP(), after);
  // A dead player strikes nothing.
  clock.Advance(100000);
  p->m_boDeath = true;
  EXPECT_FALSE(Hit(5, 5, 2, ""));
}

// A blow the server takes raises the map event of hitting (3) when map
// events are on and the table holds one of that kind; a refused blow and
// the other switches raise nothing.
TEST_F(PlayCombat, BlowsRaiseTheHittingMapEvent) {
  std::vector<std::int32_t> raised;
  g_CbMapEvents = &raised;
  SetPlayMapEventCheck(&CbMapEventFn);
  struct Case {
    const char* name;
    bool mapEvents;
    std::uint8_t tableKind;  // the kind the table holds (0: none)
    bool early;              // within the hit interval: refused
    std::vector<std::int32_t> want;
  } cases[] = {
      {"map events off", false, 3, false, {}},
      {"no hitting event in the table", true, 4, false, {}},
      {"a refused blow", true, 3, true, {}},
      {"a blow taken", true, 3, false, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    raised.clear();
    MapSideTables().ClearMapEventIds();
    if (c.tableKind) {
      TMapEventInfo e;
      e.sMapName = "CB";
      e.nX = -1;
      e.btEventID = c.tableKind;
      e.sEventItem = "*";
      MapSideTables().AddMapEvent(e);
    }
    g_DataConfig.Modify([&](TGameConfig& g) { g.boMapEvent = c.mapEvents; });
    clock.Advance(100000);
    ASSERT_TRUE(Hit(5, 5, 2, ""));
    raised.clear();
    if (!c.early) clock.Advance(static_cast<Tick>(p->HitInterval()));
    EXPECT_EQ(Hit(5, 5, 2, ""), !c.early);
    EXPECT_EQ(raised, c.want);
  }
}

TEST_F(PlayCombat, SpellRequests) {
  p->Abil().m_WAbil.MP = p->Abil().m_WAbil.MaxMP = 5;
  // Not learned.
  EXPECT_FALSE(Spell(11, 6, 5, ""));
  p->m_MagicList.push_back({11, 0, 0, 0, 0});
  // Learned, but the spell engine and the definitions are not there.
  EXPECT_FALSE(Spell(11, 6, 5, ""));
  SetPlayerSpellCast(&CbCastFn);
  SetPlayerMagicLookup(&CbMagicFn);
  clock.Advance(100000);
  EXPECT_FALSE(Spell(11, 6, 5, "no-such-id"));  // forged target
  EXPECT_FALSE(Spell(11, 6, 5, far().m_sUserID));  // not on this map
  EXPECT_FALSE(Spell(11, 60, 5, ""));            // a cell off the map
  EXPECT_EQ(cast.calls, 0);
  ASSERT_TRUE(Spell(11, 6, 5, mon().m_sUserID));
  EXPECT_EQ(cast.calls, 1);
  EXPECT_EQ(cast.target, &mon());
  EXPECT_EQ(p->Abil().GetMP(), 3);
  // Too early for the next spell.
  EXPECT_FALSE(Spell(11, 6, 5, ""));
  EXPECT_EQ(cast.calls, 1);
  clock.Advance(100000);
  // A cast the engine refuses costs nothing.
  cast.result = false;
  EXPECT_FALSE(Spell(11, 6, 5, ""));
  EXPECT_EQ(p->Abil().GetMP(), 3);
  // Not enough MP: the engine is not asked.
  cast.result = true;
  clock.Advance(100000);
  p->Abil().m_WAbil.MP = 1;
  EXPECT_FALSE(Spell(11, 6, 5, ""));
  EXPECT_EQ(cast.calls, 2);
  // A cost on a half rounds to the even neighbour: 10 / 4 at level 0 is 2.
  g_CbMagic.wSpell = 10;
  clock.Advance(100000);
  p->Abil().m_WAbil.MP = 2;
  ASSERT_TRUE(Spell(11, 6, 5, ""));
  EXPECT_EQ(cast.calls, 3);
  EXPECT_EQ(p->Abil().GetMP(), 0);
}

// Every refused spell request is answered (SM_MAGICFAIL naming the target
// the client named), a cast that went off starts the skill's cool-down, and
// a request while it runs is refused without a cast.
TEST_F(PlayCombat, RefusedSpellRequestsAreAnsweredAndACastStartsTheCoolDown) {
  p->Abil().m_WAbil.MP = p->Abil().m_WAbil.MaxMP = 50;
  SetPlayerSpellCast(&CbCastFn);
  SetPlayerMagicLookup(&CbMagicFn);
  SetPlayerSkillCoolDown(&kCbCoolDown);
  auto fails = [&] {
    int n = 0;
    for (const TSentMsg& m : gate.Sent()) n += m.head.Ident == SM_MAGICFAIL;
    return n;
  };
  auto lastFail = [&] {
    std::string body;
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == SM_MAGICFAIL) body = m.body;
    return body;
  };
  gate.Clear();
  EXPECT_FALSE(Spell(11, 6, 5, mon().m_sUserID));  // not learned
  EXPECT_EQ(fails(), 1);
  EXPECT_EQ(lastFail(), mon().m_sUserID);
  p->m_MagicList.push_back({11, 0, 0, 0, 0});
  clock.Advance(100000);
  EXPECT_FALSE(Spell(11, 6, 5, "no-such-id"));  // forged target
  EXPECT_EQ(fails(), 2);
  EXPECT_EQ(lastFail(), "no-such-id");
  EXPECT_FALSE(Spell(11, 60, 5, ""));  // a cell off the map
  EXPECT_EQ(fails(), 3);
  ASSERT_TRUE(Spell(11, 6, 5, mon().m_sUserID));
  EXPECT_EQ(fails(), 3) << "a cast that went off is not refused";
  EXPECT_EQ(g_CbCoolStarts, (std::vector<std::pair<TBaseObject*, std::int32_t>>{{p, 11}}));
  EXPECT_FALSE(Spell(11, 6, 5, ""));  // too early
  EXPECT_EQ(fails(), 4);
  // The skill's cool-down runs: refused, no cast, no new start.
  clock.Advance(100000);
  g_CbCoolLeft = 500;
  EXPECT_FALSE(Spell(11, 6, 5, ""));
  EXPECT_EQ(fails(), 5);
  EXPECT_EQ(cast.calls, 1);
  // Over: the engine refuses the cast; nothing starts, the client is told.
  g_CbCoolLeft = 0;
  cast.result = false;
  EXPECT_FALSE(Spell(11, 6, 5, ""));
  EXPECT_EQ(cast.calls, 2);
  EXPECT_EQ(fails(), 6);
  EXPECT_EQ(g_CbCoolStarts.size(), 1u);
}

TEST_F(PlayCombat, APlayerKilledByAPlayer) {
  FakeScriptHost host;
  FakeNpc function{"function"};
  host.function = &function;
  TPlayObject* k = MakePlayer("Killer");
  Put(*k, *map, 4, 5);
  k->Abil().m_WAbil.HP = 10;
  p->m_LastHiter = k;
  p->Die();
  EXPECT_TRUE(p->m_boDeath);
  EXPECT_EQ(k->Abil().m_nPkPoint, g_DataConfig.Get()->nKillHumanAddPKPoint);
  ASSERT_EQ(p->m_RevengeList.size(), 1u);
  EXPECT_EQ(p->m_RevengeList[0].sFUserID, k->m_sUserID);  // the killer, by user id
  EXPECT_EQ(p->m_RevengeList[0].sUserID, p->m_sUserID);
  EXPECT_EQ(std::count(host.gotos.begin(), host.gotos.end(), "@KillPlay"), 1);
  EXPECT_EQ(std::count(host.gotos.begin(), host.gotos.end(), "@PlayDie"), 1);
  // The killer, now an aggressor, dies to its victim's friend: no PK points for that.
  TPlayObject* f = MakePlayer("Friend");
  Put(*f, *map, 3, 5);
  k->m_boPKFlag = true;
  k->m_LastHiter = f;
  k->Die();
  EXPECT_EQ(f->Abil().m_nPkPoint, 0);
  for (TPlayObject* q : {k, f}) map->DeleteFromMap(q->m_nCurrX, q->m_nCurrY, OS_MOVINGOBJECT, q);
  k->m_PEnvir = f->m_PEnvir = nullptr;
}

}  // namespace
}  // namespace quarn::test
