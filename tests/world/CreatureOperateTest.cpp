// The base message table: healing, delayed HP, confinement zones, the struck
// display with its types and hooks, and idents it does not handle.
#include "CreatureMotionKit.h"
#include "support/CaptureLog.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn::test {
namespace {

TProcessMessage Msg(std::int32_t ident, std::int64_t w = 0, std::int64_t p1 = 0, std::int64_t p2 = 0,
                    std::int64_t p3 = 0, std::int64_t p4 = 0, const std::string& s = {}) {
  TProcessMessage m;
  m.wIdent = ident;
  m.wParam = w;
  m.nParam1 = p1;
  m.nParam2 = p2;
  m.nParam3 = p3;
  m.nParam4 = p4;
  m.sMsg = s;
  return m;
}

constexpr std::int64_t kNoHook = 999996;

std::int64_t P(const void* p) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p)); }

class OperateTest : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    map = AddOpenMap("0", 40, 40);
    mon = Spawn("mon", map, 10, 10);
  }
  // What the creature's own queue holds (its area messages while it hides).
  std::vector<TProcessMessage> Drain(Mover* c) {
    std::vector<TProcessMessage> out;
    On(map, [&] {
      TProcessMessage m;
      bool other = false;
      while (c->Msg().GetMessage(m, 1, other)) out.push_back(m);
    });
    return out;
  }
  bool Op(Mover* c, TProcessMessage m) {
    bool r = false;
    On(map, [&] { r = c->Operate(m); });
    return r;
  }
  TEnvirnoment* map = nullptr;
  Mover* mon = nullptr;
};

TEST_F(OperateTest, HealingCapsAt300AndKeepsTheStep) {
  struct Case {
    std::int32_t start, amount, inc, per;
  } cases[] = {{250, 50, 300, 9}, {250, 49, 299, 5}, {0, 400, 300, 9}};
  for (const Case& c : cases) {
    mon->m_nIncHealing = c.start;
    mon->m_nPerHealing = 9;
    EXPECT_FALSE(Op(mon, Msg(RM_MAGHEALING, 0, c.amount)));
    EXPECT_EQ(mon->m_nIncHealing, c.inc) << c.amount;
    EXPECT_EQ(mon->m_nPerHealing, c.per) << c.amount;
  }
}

TEST_F(OperateTest, IdentsOutsideTheTableChangeNothing) {
  mon->m_nIncHealing = 7;
  for (std::int32_t id : {0, RM_STRUCK, 12345}) EXPECT_FALSE(Op(mon, Msg(id, 1, 2, 3, 4)));
  EXPECT_EQ(mon->m_nIncHealing, 7);
  EXPECT_TRUE(Drain(mon).empty());
}

TEST_F(OperateTest, DelayedHpChangesAndTheLockStopsIt) {
  Mover* caster = Spawn("caster", map, 12, 12);
  mon->m_LastCaster = caster;
  TProcessMessage m = Msg(RM_DELAYHP, 1, 250, 0, 0, 0, "-");
  m.BaseObject = mon;
  Op(mon, m);
  EXPECT_EQ(mon->Abil().GetHP(), 0);
  ASSERT_EQ(mon->hp.size(), 1u);
  EXPECT_EQ(mon->hp[0], std::make_tuple(1, std::int64_t{250}));  // the full amount, type 1
  EXPECT_EQ(mon->m_LastCaster, nullptr);

  m.sMsg = "+";
  m.nParam1 = 30;
  Op(mon, m);
  EXPECT_EQ(mon->Abil().GetHP(), 30);
  EXPECT_EQ(mon->hp.back(), std::make_tuple(4, std::int64_t{30}));
  m.sMsg = "=";
  m.nParam1 = 77;
  Op(mon, m);
  EXPECT_EQ(mon->Abil().GetHP(), 77);

  // Under DA_LOCKHP nothing changes, not even the last caster.
  mon->m_LastCaster = caster;
  mon->buff->m_nDisAction = DA_LOCKHP;
  m.sMsg = "-";
  m.nParam1 = 10;
  Op(mon, m);
  EXPECT_EQ(mon->Abil().GetHP(), 77);
  EXPECT_EQ(mon->m_LastCaster, caster);
}

TEST_F(OperateTest, ConfinementZoneIsRefusedWhereItWouldOverlap) {
  Op(mon, Msg(RM_DUEANCE, 0, 20, 20, 3, 60));
  EXPECT_EQ(map->DurancePointCount(), 1u);
  EXPECT_TRUE(map->CheckInDurancePoint(21, 22));
  Op(mon, Msg(RM_DUEANCE, 0, 25, 20, 3, 60));  // 5 < 3 + 3: overlaps, refused
  EXPECT_EQ(map->DurancePointCount(), 1u);
  Op(mon, Msg(RM_DUEANCE, 0, 26, 20, 3, 60));  // 6 apart: allowed
  EXPECT_EQ(map->DurancePointCount(), 2u);
}

TEST_F(OperateTest, StruckDisplayTypesAndAttackEffect) {
  Mover* attacker = Spawn("attacker", map, 11, 11);
  mon->m_RealboFixedHideMode = true;  // its area messages come back to its own queue
  struct Case {
    std::int32_t ident;
    std::int64_t damage;
    std::int64_t type;
  } cases[] = {{RM_GEDANG, 10, 5}, {RM_10100, 10, 2}, {RM_Huixin, 10, 17}, {RM_HolyHit, 10, 25},
               {RM_GEDANG, 0, 0},  {RM_HolyHit, -3, 0}};
  for (const Case& c : cases) {
    TProcessMessage m = Msg(c.ident, c.damage, 90, 100, P(attacker), kNoHook);
    m.BaseObject = reinterpret_cast<TBaseObject*>(static_cast<std::intptr_t>(RM_STRUCK_MAG));
    Op(mon, m);
    auto got = Drain(mon);
    ASSERT_EQ(got.size(), 1u) << c.ident;
    EXPECT_EQ(got[0].wIdent, RM_STRUCK_MAG);
    EXPECT_EQ(got[0].wParam, c.damage);
    EXPECT_EQ(got[0].nParam1, c.type) << c.ident << " " << c.damage;
  }
  // An attacker's forced type applies to as many hits as it has left.
  attacker->m_nAttackEff = 7;
  attacker->m_nAttackEffNum = 1;
  for (std::int64_t want : {7, 5}) {
    TProcessMessage m = Msg(RM_GEDANG, 10, 90, 100, P(attacker), kNoHook);
    m.BaseObject = reinterpret_cast<TBaseObject*>(static_cast<std::intptr_t>(RM_STRUCK_MAG));
    Op(mon, m);
    auto got = Drain(mon);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].nParam1, want);
  }
}

TEST_F(OperateTest, StruckRequeuesForMonstersAndEndsFastParalysis) {
  mon->m_RealboFixedHideMode = true;
  mon->m_boFastParalysis = true;
  TProcessMessage m = Msg(RM_GEDANG, 10, 90, 100, 0, kNoHook);
  m.BaseObject = reinterpret_cast<TBaseObject*>(static_cast<std::intptr_t>(RM_STRUCK));
  Op(mon, m);
  auto got = Drain(mon);
  ASSERT_EQ(got.size(), 2u);  // the area refresh, then the monster's own RM_STRUCK
  EXPECT_EQ(got[1].wIdent, RM_STRUCK);
  EXPECT_EQ(got[1].nParam1, 90);  // HP, not a display type
  EXPECT_FALSE(mon->m_boFastParalysis);
  EXPECT_EQ(mon->m_wStatusTimeArr[POISON_STONE], 1);

  MovePlayer side;
  Mover* hum = Spawn("hum", map, 15, 15, CRET_PLAYER, &side);
  hum->m_RealboFixedHideMode = true;
  Op(hum, m);
  got = Drain(hum);
  ASSERT_EQ(got.size(), 1u);  // a player is not queued its own RM_STRUCK
}

TEST_F(OperateTest, HooksRunUnlessTheSpellSaysNot) {
  MovePlayer side;
  Mover* hum = Spawn("hum", map, 15, 15, CRET_PLAYER, &side);
  TProcessMessage m = Msg(RM_GEDANG, 10, 90, 100, P(hum), kNoHook);
  m.BaseObject = reinterpret_cast<TBaseObject*>(static_cast<std::intptr_t>(RM_STRUCK_MAG));
  Op(mon, m);
  EXPECT_EQ(mon->attackHooks + mon->struckHooks, 0);
  m.nParam4 = 12;
  Op(mon, m);  // a player's hit on a monster: the attack hook only
  EXPECT_EQ(mon->attackHooks, 1);
  EXPECT_EQ(mon->struckHooks, 0);
  m.nParam3 = P(mon);
  Op(hum, m);  // a monster's hit on a player: the struck hook only
  EXPECT_EQ(hum->attackHooks, 0);
  EXPECT_EQ(hum->struckHooks, 1);
}

}  // namespace
}  // namespace quarn::test
