// The active families: the search step and the spit, gas, magic-cow, cow
// king and rising zombie twists.
#include "monsters/ActiveMons.h"

#include <cmath>

#include "foundation/Clock.h"
#include "foundation/wire/idents/GameCodes.h"
#include "monsters/FamilyKit.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace monfam;

namespace {

// Hurt stages of the cow king and the stage from which its phases start.
constexpr std::int32_t kCowKingStages = 7;
constexpr std::int32_t kCowKingPhaseStage = 2;
constexpr std::int64_t kCowKingCheckMs = 30000;
constexpr std::int64_t kCowKingPhaseMs = 8000;
// Blocked neighbours from which the king counts as cornered.
constexpr std::int32_t kCorneredCells = 5;

// The random part of up to a second and a half spreads the searches of monsters created together.
std::int64_t SearchTimeFrom(std::int64_t base) { return base + GameRandom(1500); }

}  // namespace

// Directions run clockwise from 0, which points to smaller y. Direction 2, for example, has its
// ones in row 2 at columns 3 and 4, which is dx +1 and +2 with dy 0.
const std::int32_t g_SpitMap[8][5][5] = {
    {{0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}},
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}},
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
};

// ---- TATMonster ---------------------------------------------------------------

TATMonster::TATMonster(std::int32_t nRace) : TMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom(1500));
}

// The search comes before the base step so that a target found now can be used in the same tick.
// Dead, vanished or held monsters skip the search but still take the base step.
void TATMonster::Run() {
  if (!m_boDeath && !m_boGhost && !HaveDebuff(kHeldMask)) SearchRule(*this, NowMs());
  TMonster::Run();
}

// ---- TSpitSpider ------------------------------------------------------------------

TSpitSpider::TSpitSpider(std::int32_t nRace) : TATMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom(1500));
  m_boAnimal = true;
  m_boUsePoison = true;
}

// The range test fills in the direction, and the strike receives that same value, so the spit goes
// along the line on which the target was found.
bool TSpitSpider::AttackTarget() {
  return RangedAttackTarget(
      *this, [this](TBaseObject* t, std::uint8_t& d) { return TargetInSpitRange(t, d); },
      [this](std::uint8_t d) { SpitAttack(d); });
}

// One power roll serves both cells, while each victim has its own accuracy roll and its own
// resistance. The aimed target gets no special treatment: whoever stands on the two cells can be
// hit.
void TSpitSpider::SpitAttack(std::uint8_t btDir) {
  m_btDirection = btDir;
  const std::int64_t power = PowerRoll(*this);
  // Without power the spider has turned but shows no attack motion.
  if (power <= 0) return;
  SendHitMsg(0, "");
  ForSpitCells(*this, btDir, [&](TBaseObject& c) {
    // With agility 15 against accuracy 10 the roll of 0 to 14 hits ten times in fifteen. A victim
    // whose agility does not exceed the accuracy can't dodge.
    if (!IsAttackTarget(&c) || GameRandom(c.Abil().m_btSpeedPoint) >= Abil().m_btHitPoint) return;
    std::int64_t kind = 0, parried = 0;
    std::int64_t dmg = c.GetMagStruckDamage(this, power, kind, parried, 0, 1, 100);
    if (dmg <= 0) return;
    dmg = AddPoserFrmMon(dmg, &c);
    c.StruckDamage(dmg, this, true, 0);
    c.SetLastHiter(this);
    SendStruckNotice(c, *this, dmg, kStruckNoticeMs);
  });
}

void ForSpitCells(TBaseObject& m, std::uint8_t btDir, const std::function<void(TBaseObject&)>& f) {
  // The direction indexes a table of eight entries, so anything above 7 must stop here.
  if (!m.m_PEnvir || btDir > 7) return;
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 5; ++col) {
      if (g_SpitMap[btDir][row][col] != 1) continue;
      // The grid's centre is (2, 2), hence the offsets. From (100, 100) in direction 3 the cells
      // are (101, 101) and (102, 102).
      const std::int32_t x = m.m_nCurrX + col - 2, y = m.m_nCurrY + row - 2;
      // The cast gives null both for an empty cell and for an object that is not a creature;
      // either is passed over.
      auto* c = dynamic_cast<TBaseObject*>(m.m_PEnvir->GetMovingObject(x, y, true));
      if (c && ValidCret(c) && c != &m) f(*c);
    }
  }
}

// ---- TScorpion, TCowMonster ------------------------------------------------------

TScorpion::TScorpion(std::int32_t nRace) : TATMonster(nRace) { m_boAnimal = true; }

TCowMonster::TCowMonster(std::int32_t nRace) : TATMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom(1500));
}

// ---- the gas and magic-cow blow ----------------------------------------------------

TBaseObject* FrontMagicBlow(TMonster& m, std::uint8_t btDir, bool checkHit) {
  m.m_btDirection = btDir;
  const std::int64_t power = PowerRoll(m);
  // Every early exit returns null, because a caller may attach an extra effect to the returned
  // creature and must do so only after real damage.
  if (power < 1) return nullptr;
  // Sent before the victim is looked up, so the motion shows even when the blow then finds nobody
  // or misses.
  m.SendHitMsg(0, "");
  TBaseObject* c = m.GetPoseCreate(true);
  if (!c || !ValidCret(c) || !m.IsAttackTarget(c)) return nullptr;
  // The gas blow checks accuracy against agility; the magic cow's blow goes
  // on only while its own magic resistance is not negative.
  if (checkHit ? GameRandom(c->Abil().m_btSpeedPoint) >= m.Abil().m_btHitPoint : m.Abil().MagicParry(10) < 0)
    return nullptr;
  std::int64_t kind = 0, parried = 0;
  std::int64_t dmg = c->GetMagStruckDamage(&m, power, kind, parried, 0, 1, 100);
  if (dmg < 1) return nullptr;
  dmg = m.AddPoserFrmMon(dmg, c);
  c->StruckDamage(dmg, &m, true, 0);
  SendStruckNotice(*c, m, dmg, kStruckNoticeMs);
  return c;
}

// ---- TGasAttackMonster -----------------------------------------------------------------

TGasAttackMonster::TGasAttackMonster(std::int32_t nRace) : TATMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom(1500));
  m_boAnimal = true;
}

bool TGasAttackMonster::AttackTarget() {
  return RangedAttackTarget(
      *this, [this](TBaseObject* t, std::uint8_t& d) { return GetAttackDir(t, d); },
      [this](std::uint8_t d) { sub_4A9C78(d); });
}

// The paralysis is tied to a blow that did damage: a miss, a full block or an empty cell returns
// before the poison roll.
TBaseObject* TGasAttackMonster::sub_4A9C78(std::uint8_t btDir) {
  TBaseObject* c = FrontMagicBlow(*this, btDir, true);
  if (!c) return nullptr;
  const std::int32_t q = c->Abil().PoisonParry(10);
  // Resistance widens the roll: a value of 0 gives one chance in 20, a value of 50 one in 25.
  const auto chance = static_cast<std::int32_t>(std::nearbyint((q + 200) / 10.0));
  if (GameRandom(chance) == 0 && !c->m_boUnParalysis) c->MakePoison(POISON_STONE, 5, 0, true, nullptr, 0);
  return c;
}

// ---- TMagCowMonster ------------------------------------------------------------------------

TMagCowMonster::TMagCowMonster(std::int32_t nRace) : TATMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom(1500));
}

bool TMagCowMonster::AttackTarget() {
  return RangedAttackTarget(
      *this, [this](TBaseObject* t, std::uint8_t& d) { return GetAttackDir(t, d); },
      [this](std::uint8_t d) { sub_4A9F6C(d); });
}

void TMagCowMonster::sub_4A9F6C(std::uint8_t btDir) { FrontMagicBlow(*this, btDir, false); }

// ---- TCowKingMonster -------------------------------------------------------------------------

TCowKingMonster::TCowKingMonster(std::int32_t nRace) : TATMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(500 + GameRandom(1500));
  // Starting from the current time puts the first check 30 seconds after creation.
  dw558 = NowMs();
  bo2BF = true;
  n560 = 0;
  bo55C = bo55D = false;
}

void TCowKingMonster::Initialize() {
  // The king's own intervals are noted before the phases can change them; Run puts these values
  // back when the frenzy ends. A speed changed later without updating these fields is lost at that
  // point.
  dw56C = m_nNextHitTime;
  dw570 = m_nWalkSpeed;
  TATMonster::Initialize();
}

void TCowKingMonster::Attack(TBaseObject* target, std::uint8_t /*nDir*/) {
  // One roll is split evenly between the two damage arguments. Integer division drops the odd
  // point: 101 becomes 50 and 50.
  const std::int64_t p = LuckPower(*this);
  HitMagAttackTarget(target, p / 2, p / 2, true);
}

std::int32_t TCowKingMonster::HurtStage() {
  const std::int64_t maxHp = Abil().GetMaxHP();
  const std::int64_t unit = maxHp / kCowKingStages;
  // Below seven points of maximum HP there is no stage to divide by.
  if (unit <= 0) return 0;
  // With 700 maximum HP a unit is 100: full HP gives stage 0, 650 gives 1 and 50 gives 7. The
  // clamp is needed because the unit is rounded down: 13 of 13 HP would otherwise give -6.
  const std::int64_t s = kCowKingStages - Abil().GetHP() / unit;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, 0, kCowKingStages));
}

void TCowKingMonster::Run() {
  const std::int64_t now = NowMs();
  if (!m_boDeath && !m_boGhost && now - dw558 > kCowKingCheckMs) {
    dw558 = now;
    TBaseObject* t = Getm_TargetCret();
    // A cornered king with a target jumps to the cell behind it, or to a random place on the map
    // if that cell can't be walked on.
    if (t && GetBlockedNearCount() >= kCorneredCells && m_PEnvir) {
      std::int32_t bx = 0, by = 0;
      t->GetBackPosition(bx, by);
      if (m_PEnvir->CanWalk(bx, by, false))
        SpaceMove(m_PEnvir->sMapName, bx, by, 1000, false, 0);
      else
        MapRandomMove(m_PEnvir->sMapName, 0);
      // After a jump this tick ends: neither the hurt stage nor the base step is handled.
      return;
    }
    const std::int32_t old = n560;
    n560 = HurtStage();
    // A phase starts on a change of stage, not on the stage itself, so a king that stays at stage
    // 3 does not start over. Healing from stage 4 back to 3 counts as a change as well.
    if (n560 >= kCowKingPhaseStage && n560 != old) {
      bo55C = true;
      dw564 = now;
    }
    if (bo55C) {
      if (now - dw564 < kCowKingPhaseMs) {
        SetNextHitTime(10000);
      } else {
        bo55C = false;
        // Set ahead of the next block on purpose: the frenzy takes over in the same pass that ends
        // the slow phase.
        bo55D = true;
        dw568 = now;
      }
    }
    if (bo55D) {
      if (now - dw568 < kCowKingPhaseMs) {
        SetNextHitTime(500);
        SetNextWalkTime(400);
      } else {
        bo55D = false;
        SetNextHitTime(dw56C);
        SetNextWalkTime(dw570);
      }
    }
  }
  TATMonster::Run();
}

// ---- TZilKinZombi ------------------------------------------------------------------------------

TZilKinZombi::TZilKinZombi(std::int32_t nRace) : TATMonster(nRace) {
  m_nViewRange = 6;
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom(2500));
  m_dwSearchTick = GetTickCount64();
  nZilKillCount = 0;
  // One zombie in three gets one to three revivals; the others stay at zero.
  if (GameRandom(3) == 0) nZilKillCount = 1 + GameRandom(3);
}

void TZilKinZombi::Die() {
  // The delay of 4 to 23 seconds is drawn while the count still includes this death's revival, so
  // the test must stay ahead of the decrement.
  if (nZilKillCount > 0) {
    dw558 = NowMs();
    dw560 = static_cast<std::uint32_t>(GameRandom(20)) * 1000 + 4000;
  }
  // Each death lowers the count, even from zero. With one revival the first death leaves 0, which
  // Run accepts, and the second leaves -1, which it refuses.
  --nZilKillCount;
  TATMonster::Die();
}

void TZilKinZombi::Run() {
  const std::int64_t now = NowMs();
  // Rising needs something in view, so a corpse whose delay has run out waits until then.
  if (m_boDeath && !m_boGhost && nZilKillCount >= 0 && !HaveDebuff(kHeldMask) && !FActorLock &&
      m_VisibleActors.Count() > 0 && now - dw558 >= static_cast<std::int64_t>(dw560)) {
    m_boNoItem = true;
    TAbility& w = Abil().m_WAbil;
    // Each revival halves maximum HP and experience again: 800 becomes 400, then 200.
    w.MaxHP = w.MaxHP >> 1;
    m_dwFightExp = m_dwFightExp / 2;
    // HP is filled from the halved maximum, so this must follow the halving.
    w.HP = w.MaxHP;
    ReAlive();
    m_dwWalkTick = now + 1000;
  }
  TATMonster::Run();
}

}  // namespace quarn
