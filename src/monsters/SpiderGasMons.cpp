// Spider, gas, poison and magic-strike monsters.
#include "monsters/SpiderGasMons.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/records/CharMagicSpell.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/FamilyKit.h"
#include "monsters/MonManage.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"

namespace quarn {

using namespace monfam;

namespace {

// Both gas monsters get this view range in their constructors.
constexpr std::int32_t kGasViewRange = 7;
// Delay of the struck notice for the scorpion's lightning and the ice guard's magic. The damage
// itself is applied at once.
constexpr std::uint32_t kMagicNoticeMs = 200;
// The gecko's fire: magic, event type, life (ms); green poison (s).
constexpr std::int32_t kGasFireMagic = 22;
constexpr std::int32_t kGasFireEventType = 5;
constexpr std::uint32_t kGeckoFireMs = 60000;
constexpr std::int32_t kGreenPoisonSecs = 60;
// The poisoner: backs off within, strikes within, stays within (cells).
constexpr std::int32_t kPoisonerBackCells = 2;
constexpr std::int32_t kPoisonerHitCells = 6;
constexpr std::int32_t kPoisonerStayCells = 4;
// Measured from the poisoner's target, not from the poisoner, so the burst can reach past the six
// cells it strikes within.
constexpr std::int32_t kPoisonerAreaCells = 2;
constexpr std::int32_t kScorpionCells = 2;


std::uint8_t DirTo(const TBaseObject& m, const TBaseObject& t) {
  return static_cast<std::uint8_t>(GetNextDirection(m.m_nCurrX, m.m_nCurrY, t.m_nCurrX, t.m_nCurrY));
}

// The magic struck damage of power on target, raised by the monster power
// bonus and applied, with a struck notice after delayMs; the damage or 0.
std::int64_t MagicBlow(TBaseObject& m, TBaseObject& t, std::int64_t power, std::uint32_t delayMs) {
  // The target's defence is worked out first and the monster bonus is added to what gets through.
  // A blow reduced to nothing therefore earns no bonus, does no damage and sends no notice.
  std::int64_t kind = 0, parried = 0;
  std::int64_t dmg = t.GetMagStruckDamage(&m, power, kind, parried, 0, 1, 100);
  if (dmg <= 0) return 0;
  dmg = m.AddPoserFrmMon(dmg, &t);
  t.StruckDamage(dmg, &m, true, 0);
  SendStruckNotice(t, m, dmg, delayMs);
  return dmg;
}

// Green poison of floor(maxHP / 100) for 60 s.
void GreenPoison(TBaseObject& m, TBaseObject& t) {
  // The strength comes from the maximum HP of the poisoning monster m, not of its victim: 950 HP
  // gives 9 points, and anything below 100 HP gives 0.
  t.MakePoison(POISON_DECHEALTH, kGreenPoisonSecs, m.Abil().GetMaxHP() / 100, true, nullptr, 0);
}

}  // namespace

// Direction and cell are read from mon at the moment of the call, so a caller must turn the
// monster towards its target before asking for the record.
std::string EncodedHitRcd(TBaseObject& mon, const std::string& sTargetID) {
  TMsgHitRcd rcd;
  GetMsgHitRcd(rcd, mon.m_sUserID, mon.m_btDirection, mon.m_nCurrX, mon.m_nCurrY, 0, sTargetID);
  const std::string bytes = rcd.ToBytes();
  return EncodeBuffer(bytes.data(), bytes.size());
}

// ---- gas monsters ----------------------------------------------------------------

TGasMothMonster::TGasMothMonster(std::int32_t nRace) : TGasAttackMonster(nRace) { m_nViewRange = kGasViewRange; }

TGasDungMonster::TGasDungMonster(std::int32_t nRace) : TGasAttackMonster(nRace) { m_nViewRange = kGasViewRange; }

// The base class picks the creature in btDir. If that creature is hidden, a one in three roll cuts
// its transparency time to 1 here; m_boHideMode itself is left as it is. The result of the base
// call is passed on unchanged, null included.
TBaseObject* TGasMothMonster::sub_4A9C78(std::uint8_t btDir) {
  TBaseObject* c = TGasAttackMonster::sub_4A9C78(btDir);
  if (c && ValidCret(c) && GameRandom(3) == 0 && c->m_boHideMode) c->m_wStatusTimeArr[STATE_TRANSPARENT] = 1;
  return c;
}

// Does its own target search before handing over to TATMonster::Run, because the moth must also be
// able to pick hidden creatures.
void TGasMothMonster::Run() {
  const std::int64_t now = NowMs();
  if (!Idle(*this) && WalkDue(*this, now)) {
    const std::int64_t since = now - m_dwSearchEnemyTick;
    // With a target the search is repeated after more than 8 seconds, without one after more than
    // 1 second. The tick is renewed even if nothing is found, so an empty search is not repeated
    // on every run.
    if (since > 8000 || (since > 1000 && !Getm_TargetCret())) {
      m_dwSearchEnemyTick = now;
      // The nearest live proper target in view, hidden ones included.
      TBaseObject* best = nullptr;
      std::int32_t bestD = std::numeric_limits<std::int32_t>::max();
      // Returning false keeps the walk going, so every creature in view is compared. There is no
      // Seen test, which is what lets hidden ones in. Distance is the sum of both axes: a creature
      // 3 across and 3 down counts 6 and loses to one 5 cells straight ahead. On a tie the first
      // one found stays.
      ForEachInView(*this, [&](TBaseObject& c) {
        if (c.m_boDeath || c.m_boGhost || !IsProperTarget(&c)) return false;
        const std::int32_t d = std::abs(c.m_nCurrX - m_nCurrX) + std::abs(c.m_nCurrY - m_nCurrY);
        if (d < bestD) {
          best = &c;
          bestD = d;
        }
        return false;
      });
      // An empty search leaves the present target in place.
      if (best) SetTargetCreat(best);
    }
  }
  TATMonster::Run();
}

// ---- spiders ---------------------------------------------------------------------------

THighRiskSpider::THighRiskSpider(std::int32_t nRace) : TSpitSpider(nRace) {
  m_boAnimal = false;
  m_boUsePoison = false;
}

TBigPoisionSpider::TBigPoisionSpider(std::int32_t nRace) : TSpitSpider(nRace) {
  m_boAnimal = false;
  m_boUsePoison = true;
}

// ---- TDoubleCriticalMonster ------------------------------------------------------------

TDoubleCriticalMonster::TDoubleCriticalMonster(std::int32_t nRace) : TATMonster(nRace) { m_boAnimal = false; }

// The melee direction is tried first and the spit range only if that fails. Whichever succeeds
// fills d, and DoubleAttack gets that direction.
bool TDoubleCriticalMonster::AttackTarget() {
  return RangedAttackTarget(
      *this, [this](TBaseObject* t, std::uint8_t& d) { return GetAttackDir(t, d) || TargetInSpitRange(t, d); },
      [this](std::uint8_t d) { DoubleAttack(d); });
}

// One power roll serves all creatures on the cells struck, but each has its own hit roll and its
// own defence. The monster turns even when the roll gives no power; the hit message is sent only
// when there is some.
void TDoubleCriticalMonster::DoubleAttack(std::uint8_t btDir) {
  m_btDirection = btDir;
  const std::int64_t power = PowerRoll(*this);
  if (power <= 0) return;
  SendHitMsg(0, "");
  ForSpitCells(*this, btDir, [&](TBaseObject& c) {
    // A miss is a roll at or above the hit points. With speed 15 and hit 10, rolls 10 to 14 miss,
    // one in three. With speed no higher than hit the blow lands. The return leaves only this
    // creature out; the others are still tried.
    if (!IsProperTarget(&c) || GameRandom(c.Abil().m_btSpeedPoint) >= Abil().m_btHitPoint) return;
    std::int64_t kind = 0, parried = 0;
    std::int64_t dmg = c.GetHitStruckDamage(this, power, kind, parried, 0);
    if (dmg <= 0) return;
    dmg = AddPoserFrmMon(dmg, &c);
    c.StruckDamage(dmg, this, true, 0);
    SendStruckNotice(c, *this, dmg, kStruckNoticeMs);
  });
}

// ---- TElectronicScolpionMon ---------------------------------------------------------------

TElectronicScolpionMon::TElectronicScolpionMon(std::int32_t nRace) : TMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom1500());
  m_boUseMagic = false;
}

void TElectronicScolpionMon::Run() {
  if (Idle(*this)) {
    TMonster::Run();
    return;
  }
  const std::int64_t now = NowMs();
  // Worked out afresh on each active run, so the mode ends again once healing lifts the HP. Half
  // is rounded down: with a maximum of 101, the mode starts at 49 HP.
  m_boUseMagic = Abil().GetHP() < Abil().GetMaxHP() / 2;
  SearchWithoutTarget(*this, now);
  TBaseObject* t = Getm_TargetCret();
  // With no target the run ends here, and TMonster::Run is not reached.
  if (!t) return;
  const std::int32_t dx = std::abs(t->m_nCurrX - m_nCurrX), dy = std::abs(t->m_nCurrY - m_nCurrY);
  // A scorpion in good health uses lightning only on the outer ring of the 5 by 5 square: a target
  // at 2 across and 1 down is struck, one at 1 and 1 is not. Below half HP the inner cells count
  // too.
  if (dx <= kScorpionCells && dy <= kScorpionCells && (m_boUseMagic || dx == kScorpionCells || dy == kScorpionCells) &&
      HitDue(*this, now)) {
    m_dwHitTick = now;
    LightingAttack(DirTo(*this, *t));
  }
  TMonster::Run();
}

// Turns first, then strikes the current target directly. A strike that does no damage returns
// before the healing, so it restores nothing.
void TElectronicScolpionMon::LightingAttack(std::uint8_t btDir) {
  m_btDirection = btDir;
  TBaseObject* t = Getm_TargetCret();
  if (!t) return;
  const std::int64_t power = McPower(*this);
  std::int64_t kind = 0, parried = 0;
  std::int64_t dmg = t->GetMagStruckDamage(this, power, kind, parried, 0, 1, 100);
  if (dmg <= 0) return;
  // Only the low byte of MP divides the damage: MP 260 leaves 4, so a blow of 100 heals 25. MP 256
  // leaves 0, and the test then skips the healing and with it a division by zero.
  const std::int64_t lowByte = Abil().GetMP() & 0xFF;
  if (lowByte != 0) {
    // No cap at the maximum HP; only the value's own range stops it.
    const std::int64_t heal = dmg / lowByte, hp = Abil().GetHP();
    // Comparing against the maximum less the heal avoids the signed overflow that testing hp +
    // heal would cause. The heal is never negative here, since dmg is above 0 and the divisor is 1
    // to 255.
    Abil().SetHp(hp > std::numeric_limits<std::int64_t>::max() - heal ? std::numeric_limits<std::int64_t>::max()
                                                                       : hp + heal);
  }
  // Added after the healing, so the monster bonus raises the damage but not the HP gained.
  dmg = AddPoserFrmMon(dmg, t);
  t->StruckDamage(dmg, this, true, 0);
  SendStruckNotice(*t, *this, dmg, kMagicNoticeMs);
}

// ---- TFireGeckoMonster -------------------------------------------------------------------------

TFireGeckoMonster::TFireGeckoMonster(std::int32_t nRace) : TATMonster(nRace) {}

bool TFireGeckoMonster::AttackTarget() {
  return InReachAttack(
      *this, [this](TBaseObject* t) { return IsAttackTarget(t); },
      [this](TBaseObject* t, std::uint8_t& d) { return GetAttackDir(t, d); },
      [this](TBaseObject* t, std::uint8_t dir) {
        DueHit(*this, [&] {
          // With the default rate of 10, a roll of 0 is the fire burst and 1 to 9 a melee blow.
          // One melee blow in five then poisons, which is 18 in 100 of all attacks.
          if (GameRandom(m_nMagicRate) != 0) {
            Attack(t, dir);
            // The target is checked again because the blow just struck may have changed its state.
            if (ValidCret(t) && GameRandom(m_nPosionRate) == 0) GreenPoison(*this, *t);
          } else {
            FireBurst();
          }
        });
        // Runs, and the attack counts as handled, whether or not DueHit let a hit through.
        BreakHolySeizeMode();
        return true;
      });
}

void TFireGeckoMonster::FireBurst() {
  TEngineRegistries* reg = MonsterRegistries();
  // Only the spell display depends on the magic record. Without registries or without the record,
  // the fires below are still laid.
  if (const TMagic* mg = reg ? reg->FindMagic(kGasFireMagic) : nullptr) {
    TCharMagicSpell sp;
    sp.sUserID = m_sUserID;
    sp.btDir = m_btDirection;
    sp.wMagicId = kGasFireMagic;
    sp.btEffect = mg->btEffect;
    sp.nTargetX = m_nCurrX;
    sp.nTargetY = m_nCurrY;
    Msg().SendRefMsg(RM_SPELL, 0, 1, 0, 0, EncodeCharMagicSpell(sp));
  }
  // Rolled once, so all the fires of one burst carry the same power.
  const std::int64_t power = DcPower(*this);
  static constexpr std::int32_t kCells[5][2] = {{0, 0}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}};
  for (const auto& d : kCells) {
    const std::int32_t x = m_nCurrX + d[0], y = m_nCurrY + d[1];
    // A cell that already holds an event is passed over, so a second burst on the same spot does
    // not stack fires.
    if (!m_PEnvir || !m_PEnvir->EventManage || m_PEnvir->GetEvent(x, y)) continue;
    // The event manager takes ownership through release(). A cell for which Make returns nothing
    // is simply left without fire.
    if (auto ev = TFireBurnEvent::Make(this, x, y, kGasFireEventType, kGeckoFireMs, power, kGasFireMagic, 0))
      m_PEnvir->EventManage->AddEvent(ev.release());
  }
}

// ---- TPoisonMonster -------------------------------------------------------------------------------

TPoisonMonster::TPoisonMonster(std::int32_t nRace) : TATMonster(nRace) {}

// True is returned only for a strike. The order of the tests makes the bands: within 2 cells it
// backs off and does not strike, within 6 it strikes when a hit is due, within 4 it otherwise
// waits, and beyond that it walks up. So at 5 cells with no hit due it moves closer.
bool TPoisonMonster::AttackTarget() {
  TBaseObject* t = Getm_TargetCret();
  if (!t) return false;
  // A target that has gone to another map is dropped as well, since the distances below compare
  // bare coordinates.
  if (!IsAttackTarget(t) || t->m_PEnvir != m_PEnvir) {
    DelTargetCreat(nullptr);
    return false;
  }
  m_btDirection = DirTo(*this, *t);
  const std::int64_t now = NowMs();
  if (Within(*this, *t, kPoisonerBackCells)) {
    m_dwWalkTick = now;
    std::uint8_t dir = 0;
    // The facing is settled before GetBackPosition is asked, as that call is given no direction.
    if (GetAttackDir(t, dir)) m_btDirection = dir;
    std::int32_t x = 0, y = 0;
    GetBackPosition(x, y);
    SetTargetXY(x, y);
    return false;
  }
  if (HitDue(*this, now) && Within(*this, *t, kPoisonerHitCells)) {
    m_dwHitTick = now;
    m_dwTargetFocusTick = now;
    // A target without green poison is poisoned first. While the poison lasts, later strikes are
    // the area magic instead.
    if (t->m_wStatusTimeArr[POISON_DECHEALTH] > 0) {
      MagicAttack();
    } else {
      SendAttackMsg(RM_HIT, m_btDirection, m_nCurrX, m_nCurrY, 0, 0, 0);
      GreenPoison(*this, *t);
    }
    return true;
  }
  if (Within(*this, *t, kPoisonerStayCells)) return false;
  SetTargetXY(t->m_nCurrX, t->m_nCurrY);
  return false;
}

void TPoisonMonster::MagicAttack() {
  TBaseObject* t = Getm_TargetCret();
  if (!t) return;
  m_btDirection = DirTo(*this, *t);
  Msg().SendRefMsg(RM_HIT, 0, 0, 0, 0, EncodedHitRcd(*this, t->m_sUserID));
  const std::int64_t power = DcPower(*this);
  std::vector<TBaseObject*> around;
  GetMapBaseObjects(m_PEnvir, t->m_nCurrX, t->m_nCurrY, kPoisonerAreaCells, &around);
  // Each creature gathered around the target is checked again and sent the same power as a
  // message. No damage is worked out or applied here.
  for (TBaseObject* c : around) {
    if (!c || !ValidCret(c) || !IsProperTarget(c)) continue;
    c->Msg().SendMsg(this, RM_MAGSTRUCK, 0, power, 0, 0, "");
  }
}

// ---- TIceGuard --------------------------------------------------------------------------------------

TIceGuard::TIceGuard(std::int32_t nRace) : TATMonster(nRace) {}

// With the default rate of 8, a roll of 0 casts the magic and 1 to 7 strike in melee. In reach it
// returns true even when no hit is due.
bool TIceGuard::AttackTarget() {
  return InReachAttack(
      *this, [this](TBaseObject* t) { return IsAttackTarget(t); },
      [this](TBaseObject* t, std::uint8_t& d) { return GetAttackDir(t, d); },
      [this](TBaseObject* t, std::uint8_t dir) {
        DueHit(*this, [&] {
          if (GameRandom(m_nMagicRate) != 0)
            Attack(t, dir);
          else
            MagicAttack();
        });
        return true;
      });
}

void TIceGuard::MagicAttack() {
  TBaseObject* t = Getm_TargetCret();
  if (!t) return;
  // Must come before EncodedHitRcd, which copies the direction into the record.
  m_btDirection = DirTo(*this, *t);
  Msg().SendRefMsg(RM_HIT, 0, 0, 0, 0, EncodedHitRcd(*this, t->m_sUserID));
  MagicBlow(*this, *t, DcPower(*this), kMagicNoticeMs);
}

}  // namespace quarn
