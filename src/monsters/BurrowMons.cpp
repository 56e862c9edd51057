// Hidden and breeding monsters.
#include "monsters/BurrowMons.h"

#include <cstdlib>
#include <string>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/FamilyKit.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/SpiderGasMons.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureConsts.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace monfam;

namespace {

constexpr std::uint32_t kZenDelayMs = 500;
constexpr std::uint32_t kCentipedeHitDelayMs = 600;
constexpr std::uint32_t kHeartHitDelayMs = 200;
constexpr std::uint32_t kBlastNoticeMs = 700;
constexpr std::int64_t kCentipedeRestMs = 10000;
constexpr std::int64_t kCentipedeAttackMs = 3000;
constexpr std::uint8_t kRelaxFollow = 1;
constexpr std::uint8_t kRelaxRest = 4;

std::int64_t BreedSearchTime() { return 2500 + GameRandom(1500); }

// Common gate of the monsters here: a creature that is gone, dead, held or locked takes no action
// of its own.
bool NotFree(TBaseObject& m) { return m.m_boGhost || m.m_boDeath || m.HaveDebuff(kHeldMask) || m.FActorLock; }

// Includes the limit, while AxesBelow excludes it: at 4 cells with n = 4 this is true and the
// other false. Both measure a square, each axis by itself.
bool AxesWithin(const TBaseObject& a, const TBaseObject& b, std::int32_t n) {
  return std::abs(a.m_nCurrX - b.m_nCurrX) <= n && std::abs(a.m_nCurrY - b.m_nCurrY) <= n;
}
bool AxesBelow(const TBaseObject& a, const TBaseObject& b, std::int32_t n) {
  return std::abs(a.m_nCurrX - b.m_nCurrX) < n && std::abs(a.m_nCurrY - b.m_nCurrY) < n;
}

// The master must not be null; callers check that first.
bool RelaxBlocks(const TBaseObject* master) {
  return master->m_btSlaveRelax == kRelaxFollow || master->m_btSlaveRelax == kRelaxRest;
}

// The stick monster's and the explosion spider's attack: on a neighbouring
// cell a due hit strikes (true either way), else chase on the same map.
template <class Test, class Strike>
bool NeighbourAttack(TAnimalObject& m, Test test, Strike strike) {
  return InReachAttack(
      m, test, [&m](TBaseObject* t, std::uint8_t& d) { return m.GetAttackDir(t, d); },
      [&](TBaseObject* t, std::uint8_t dir) {
        DueHit(m, [&] { strike(t, dir); });
        return true;
      });
}

// The nests' step: a due walk step (>=) takes a due hit step (>=) that
// searches and breeds against a valid target; children that are gone are
// forgotten on every step.
template <class Breed>
void NestRun(TAnimalObject& m, std::vector<TBaseObject*>& list, Breed breed) {
  // The hit test sits inside the walk step, so the nest breeds no faster than the slower of its
  // two intervals allows. A due hit is used up even when the search finds no target.
  const std::int64_t now = NowMs();
  if (!NotFree(m) && now - m.m_dwWalkTick >= m.m_nWalkSpeed) {
    m.m_dwWalkTick = now;
    if (now - m.m_dwHitTick >= m.m_nNextHitTime) {
      m.m_dwHitTick = now;
      m.SearchTarget();
      if (m.Getm_TargetCret()) breed();
    }
  }
  // Stands outside the gates so that a held or locked nest also forgets lost children. They would
  // otherwise fill the limit and stay in the list as stale pointers.
  DropGone(list);
}

// Shows the attack motion and queues one breed half a second later, while
// the nest keeps fewer than kMaxNestChildren. Breeds already queued are not
// counted: a hit interval under 500 ms may pass the limit.
void QueueBreed(TAnimalObject& m, const std::vector<TBaseObject*>& list) {
  if (list.size() >= kMaxNestChildren) return;
  m.SendHitMsg(0, "");
  m.Msg().SendDelayMsg(&m, RM_ZEN_BEE, 0, 0, 0, 0, "", kZenDelayMs);
}

void BreedAt(TAnimalObject& m, std::vector<TBaseObject*>& list, std::int32_t x, std::int32_t y,
             const std::string& name) {
  // Without a monster manager or a living child the breed is silently dropped, and the list stays
  // unchanged.
  TMonManage* mm = MonManageOf(m.m_PEnvir);
  if (!mm) return;
  TBaseObject* child = mm->RegenMonsterByName(x, y, name, false, 0, nullptr);
  if (!child || !ValidCret(child)) return;
  // The young join the nest's current fight at once instead of having to search first.
  if (TBaseObject* t = m.Getm_TargetCret()) child->SetTargetCreat(t);
  list.push_back(child);
}

const TGameConfig& Config() {
  // Default settings stand in until a configuration is loaded, so callers always get a usable
  // reference.
  static const TGameConfig kDefaults{};
  const TGameConfig* c = g_DataConfig.Get();
  return c ? *c : kDefaults;
}

}  // namespace

// ---- TStickMonster -----------------------------------------------------------------

TStickMonster::TStickMonster(std::int32_t nRace) : TAnimalObject(nRace) {
  m_nViewRange = 7;
  m_nRunTime = 250;
  m_dwSearchTime = static_cast<Tick>(BreedSearchTime());
  m_dwSearchTick = GetTickCount64();
  nComeOutValue = 4;
  nAttackRange = 4;
  m_boStickMode = true;
  m_boAnimal = true;
  m_nType = CRET_MON;
}

// Works as two states, buried and out, and decides once per due walk step. Buried, it only looks
// for somebody near enough; out, it attacks what is in range and otherwise burrows again.
void TStickMonster::Run() {
  const std::int64_t now = NowMs();
  if (!NotFree(*this) && WalkDue(*this, now)) {
    m_dwWalkTick = now;
    if (m_RealboFixedHideMode) {
      if (CheckComeOut()) ComeOut();
    } else {
      if (HitDue(*this, now)) SearchTarget();
      TBaseObject* t = Getm_TargetCret();
      if (t && AxesWithin(*this, *t, nAttackRange))
        AttackTarget();
      else
        ComeDown();
    }
  }
  TAnimalObject::Run();
}

bool TStickMonster::Operate(TProcessMessage& msg) { return TAnimalObject::Operate(msg); }

bool TStickMonster::CheckComeOut() {
  bool found = false;
  ForEachInView(*this, [&](TBaseObject& c) {
    // The comparison is strict: with a come-out value of 4 the prey must be at most 3 cells away
    // on each axis.
    if (c.m_boDeath || !IsAttackTarget(&c) || !Seen(*this, c) || !AxesBelow(*this, c, nComeOutValue)) return false;
    found = true;
    return true;
  });
  return found;
}

void TStickMonster::ComeOut() {
  // The hide mode is off when the message goes out, here as in ComeDown, which therefore uses the
  // opposite order.
  setm_boFixedHideMode(false);
  Msg().SendRefMsg(RM_DIGUP, m_btDirection, m_nCurrX, m_nCurrY, 0, "");
}

void TStickMonster::ComeDown() {
  Msg().SendRefMsg(RM_DIGDOWN, m_btDirection, m_nCurrX, m_nCurrY, 0, "");
  setm_boFixedHideMode(true);
}

bool TStickMonster::AttackTarget() {
  return NeighbourAttack(
      *this, [this](TBaseObject* t) { return IsAttackTarget(t); },
      [this](TBaseObject* t, std::uint8_t dir) { Attack(t, dir); });
}

// Works in layers whose order matters. Flat refusals return first, then r collects the reasons to
// attack by kind of monster, the crazy and nasty modes may overrule a no, and protected targets
// overrule the modes. A holy hold is judged last and by distance alone.
bool TStickMonster::IsAttackTarget(TBaseObject* t) {
  if (!t || !ValidCret(t) || t == this || t->m_boObMode || t->m_PEnvir != m_PEnvir) return false;
  // Bit 1 on the attacker spares players; bit 2 on the target spares it from everybody.
  if ((t->CheckPlayer() && (m_dwActionType & 1u) != 0) || (t->m_dwActionType & 2u) != 0) return false;
  TBaseObject* ownA = RoleCret();
  TBaseObject* ownB = t->RoleCret();
  // Refuses a target with the same owner, and also one where both owners are monsters, so wild
  // monsters don't fight each other's followers.
  if (ownA == ownB || (ownA && ownB && ownA->CheckMon() && ownB->CheckMon())) return false;
  // A pet whose master is on another world thread takes no target.
  if (MasterElsewhere()) return false;
  TBaseObject* master = MasterHere();
  if (master && RelaxBlocks(master)) return false;
  if (t == m_Master) return false;
  if (t->m_wRaceServer == RC_NPC || t->m_wRaceServer == RC_PEACENPC || t->m_wRaceServer == RC_PICKUPMON) return false;
  const bool tHasMaster = ValidCret(t->m_Master);
  if (CheckFenShen()) {
    if (t->m_wRaceServer == RC_GUARD || t->m_wRaceServer == RC_ARCHERGUARD) return false;
    if (tHasMaster && t->m_Master == this) return false;
  }
  // If a player's pets do no damage to people, they leave players and all pets alone.
  if (master && master->CheckPlayer() && m_SlaveAttackHumPowerRate == 0 && (t->CheckPlayer() || tHasMaster))
    return false;
  bool r = false;
  if (m_wRaceServer < 50) {
    r = true;
  } else if (master) {
    // A pet fights for its master: whoever hit the master, and whatever the master is fighting.
    if (t == master->m_LastHiter || t == master->m_ExpHitter || t == master->Getm_TargetCret()) r = true;
    TBaseObject* tt = t->Getm_TargetCret();
    // It also turns on those who attack the master, on creatures other than race 0 that attack a
    // fellow pet, and on monsters of race 50 and up that attack the pet itself.
    if (tt && ValidCret(tt) && (tt == master || (tt->m_Master == master && t->m_wRaceServer != 0))) r = true;
    if (tt == this && t->m_wRaceServer >= 50) r = true;
    // This assigns r instead of adding to it: for a pet of the master's opponent the safe-zone
    // setting alone decides, whatever the lines above found.
    if (tHasMaster && (t->m_Master == master->m_LastHiter || master->Getm_TargetCret() == t->m_Master))
      r = !(Config().boForBidMonsterSafeAreaPk && (InSafeZone() || t->InSafeZone()));
    // Vetoes come after the grants, so they win: fellow pets, held targets and the master are
    // spared even if a reason to attack was found.
    if (t->m_Master == master || t->m_boHolySeize || RelaxBlocks(master) || t == master) r = false;
    if (t->m_wRaceServer == 0 && t->InSafeZone()) r = false;
    // The master's own rules have the last word: a pet can't attack what its master may not.
    r = r && master->IsAttackTarget(t);
    BreakCrazyMode();
  } else {
    // A wild monster of race 50 or above goes for race 0 and for pets, not for other wild
    // monsters.
    r = t->m_wRaceServer == 0 || tHasMaster;
  }
  if (m_boCrazyMode && (t->m_wRaceServer == 0 || t->m_wRaceServer > 15)) r = true;
  if (m_boNastyMode && (t->m_wRaceServer < 10 || t->m_wRaceServer > 15)) r = true;
  // Placed after the two modes so that neither can turn a monster on an administrator or a
  // petrified creature.
  if (t->m_boAdminMode || t->m_boStoneMode) r = false;
  // A held monster accepts only a neighbour. Accepting one ends the hold, so this query changes
  // state and should not be called merely to look.
  if (m_boHolySeize) {
    if (!AxesWithin(*this, *t, 1)) return false;
    BreakHolySeizeMode();
    return true;
  }
  return r;
}

// ---- TCentipedeKingMonster ------------------------------------------------------------

TCentipedeKingMonster::TCentipedeKingMonster(std::int32_t nRace) : TStickMonster(nRace) {
  m_nViewRange = 6;
  nComeOutValue = 4;
  nAttackRange = 6;
  m_boAnimal = false;
  // Counts as the start of a rest, so the king stays down for its first ten seconds.
  m_dwAttickTick = NowMs();
}

bool TCentipedeKingMonster::sub_4A5B0C() {
  bool found = false;
  ForEachInView(*this, [&](TBaseObject& c) {
    if (c.m_boDeath || !IsProperTarget(&c) || !AxesWithin(*this, c, m_nViewRange)) return false;
    found = true;
    return true;
  });
  return found;
}

bool TCentipedeKingMonster::AttackTarget() {
  // False means that nobody is in range, and Run takes it as leave to burrow. Waiting for the next
  // hit returns true, which keeps the king above ground.
  if (!sub_4A5B0C()) return false;
  const std::int64_t now = NowMs();
  if (!HitDue(*this, now)) return true;
  m_dwHitTick = now;
  SendAttackMsg(RM_HIT, m_btDirection, m_nCurrX, m_nCurrY, 0, 0, 0);
  // One roll covers everybody; the damage itself arrives later through a delayed message for each
  // victim.
  const std::int64_t power = PowerRoll(*this);
  ForEachInView(*this, [&](TBaseObject& c) {
    // Strictly below the view range, while the presence test includes it: somebody exactly 6 cells
    // away keeps the king up but isn't struck.
    if (c.m_boDeath || !IsProperTarget(&c) || !AxesBelow(*this, c, m_nViewRange)) return false;
    m_dwTargetFocusTick = now;
    Msg().SendDelayMsg(this, RM_DELAYMAGIC, power, PackCell(c.m_nCurrX, c.m_nCurrY), 2, combat::CretArg(&c), "",
                       kCentipedeHitDelayMs);
    // One victim in four is poisoned: a third of those get the stone poison, the rest the
    // health-draining one. A victim on whom it takes hold becomes the target.
    if (GameRandom(4) == 0) {
      const bool poisoned = GameRandom(3) == 0 ? c.MakePoison(POISON_STONE, 5, 0, true, nullptr, 0)
                                               : c.MakePoison(POISON_DECHEALTH, 60, 3, true, nullptr, 0);
      if (poisoned) setm_TargetCret(&c);
    }
    return false;
  });
  return true;
}

void TCentipedeKingMonster::ComeOut() {
  TStickMonster::ComeOut();
  // Each time it surfaces it is back at full HP, so damage does not carry over from one emergence
  // to the next.
  Abil().SetHp(Abil().GetMaxHP());
}

void TCentipedeKingMonster::Run() {
  const std::int64_t now = NowMs();
  if (!NotFree(*this) && WalkDue(*this, now)) {
    // Using up the walk step here keeps the base Run, called below, from taking the same step with
    // its own rules for surfacing and burrowing.
    m_dwWalkTick = now;
    if (m_RealboFixedHideMode) {
      if (now - m_dwAttickTick > kCentipedeRestMs) {
        ForEachInView(*this, [&](TBaseObject& c) {
          if (c.m_boDeath || !IsProperTarget(&c) || !Seen(*this, c) || !AxesBelow(*this, c, nComeOutValue))
            return false;
          ComeOut();
          m_dwAttickTick = now;
          // Stops the walk at the first prey, so the king surfaces once and not once per creature.
          return true;
        });
      }
    } else if (now - m_dwAttickTick > kCentipedeAttackMs) {
      // The tick dates from surfacing and is not renewed by attacks: strikes begin after 3
      // seconds, and burrowing needs both 10 seconds above ground and nobody in range.
      if (!AttackTarget() && now - m_dwAttickTick > kCentipedeRestMs) {
        ComeDown();
        m_dwAttickTick = now;
      }
    }
  }
  TStickMonster::Run();
}

// ---- TBeeQueen ----------------------------------------------------------------------------

TBeeQueen::TBeeQueen(std::int32_t nRace) : TAnimalObject(nRace) {
  m_nViewRange = 9;
  m_nRunTime = 250;
  m_dwSearchTime = static_cast<Tick>(BreedSearchTime());
  m_dwSearchTick = GetTickCount64();
  m_boStickMode = true;
  m_nType = CRET_MON;
}

void TBeeQueen::Run() {
  NestRun(*this, BBList, [this] { MakeChildBee(); });
  TAnimalObject::Run();
}

void TBeeQueen::MakeChildBee() { QueueBreed(*this, BBList); }

bool TBeeQueen::Operate(TProcessMessage& msg) {
  // The second half of breeding: MakeChildBee queued this message, and the young appears on the
  // queen's own cell when it arrives. The base class still gets the message afterwards.
  if (msg.wIdent == RM_ZEN_BEE) BreedAt(*this, BBList, m_nCurrX, m_nCurrY, Config().sBee);
  return TAnimalObject::Operate(msg);
}

bool TBeeQueen::IsAttackTarget(TBaseObject* t) {
  // Besides players this accepts creatures with an object mask above 4, which includes any that
  // carry the lure mark of 16.
  return t && ValidCret(t) && !t->m_boHideModeEX && !t->m_boObMode && (t->CheckPlayer() || t->m_nObjMask > 4);
}

// ---- TSpiderHouseMonster ---------------------------------------------------------------------

TSpiderHouseMonster::TSpiderHouseMonster(std::int32_t nRace) : TAnimalObject(nRace) {
  m_nViewRange = 9;
  m_nRunTime = 250;
  m_dwSearchTime = static_cast<Tick>(BreedSearchTime());
  m_dwSearchTick = 0;
  m_boStickMode = true;
  m_nType = CRET_MON;
}

void TSpiderHouseMonster::Run() {
  NestRun(*this, BBList, [this] { GenBB(); });
  TAnimalObject::Run();
}

void TSpiderHouseMonster::GenBB() { QueueBreed(*this, BBList); }

bool TSpiderHouseMonster::Operate(TProcessMessage& msg) {
  // The cell below is tested when the message arrives, not when it was queued. If it is blocked by
  // then, this breed is lost and not retried.
  if (msg.wIdent == RM_ZEN_BEE && m_PEnvir && m_PEnvir->CanWalk(m_nCurrX, m_nCurrY + 1, true))
    BreedAt(*this, BBList, m_nCurrX, m_nCurrY + 1, Config().sSpider);
  return TAnimalObject::Operate(msg);
}

// ---- TBigHeartMonster --------------------------------------------------------------------------

TBigHeartMonster::TBigHeartMonster(std::int32_t nRace) : TAnimalObject(nRace) {
  m_nViewRange = 16;
  m_boAnimal = false;
  m_nType = CRET_MON;
}

void TBigHeartMonster::Run() {
  // The heart needs no target of its own: anything in view is enough to start its attack on
  // everybody in range.
  if (!NotFree(*this) && m_VisibleActors.Count() > 0) AttackTarget();
  TAnimalObject::Run();
}

bool TBigHeartMonster::AttackTarget() {
  const std::int64_t now = NowMs();
  if (!HitDue(*this, now)) return false;
  m_dwHitTick = now;
  const std::int64_t power = PowerRoll(*this);
  ForEachInView(*this, [&](TBaseObject& c) {
    if (c.m_boDeath || !IsProperTarget(&c) || !AxesWithin(*this, c, m_nViewRange)) return false;
    // Each victim gets its own encoded hit record, sent once with the motion and again with the
    // delayed damage, so one attack sends as many hit messages as it has victims.
    const std::string text = EncodedHitRcd(*this, c.m_sUserID);
    Msg().SendRefMsg(RM_HIT, 0, 0, 0, 0, text);
    Msg().SendDelayMsg(this, RM_DELAYMAGIC, power, PackCell(c.m_nCurrX, c.m_nCurrY), 1, combat::CretArg(&c), text,
                       kHeartHitDelayMs);
    return false;
  });
  return true;
}

// ---- TExplosionSpider ------------------------------------------------------------------------------

TExplosionSpider::TExplosionSpider(std::int32_t nRace) : TMonster(nRace) {
  m_nViewRange = 5;
  m_nRunTime = 250;
  m_dwSearchTime = static_cast<Tick>(BreedSearchTime());
  m_dwSearchTick = 0;
  // The fuse is lit at creation.
  dw558 = NowMs();
}

void TExplosionSpider::Run() {
  const std::int64_t now = NowMs();
  if (!m_boDeath && !HaveDebuff(kHeldMask) && !m_boGhost) SearchRule(*this, now);
  // The spider bursts when the fuse runs out even if it never met anybody. The tick is renewed
  // first, so the blast can't be triggered again on the next run.
  if (!m_boDeath && !m_boGhost && now - dw558 > kFuseMs) {
    dw558 = now;
    sub_4A65C4();
  }
  TMonster::Run();
}

// A due hit on a neighbouring target is the explosion itself; the target and direction are ignored
// because the blast covers all sides.
bool TExplosionSpider::AttackTarget() {
  return NeighbourAttack(
      *this, [this](TBaseObject* t) { return TMonster::IsAttackTarget(t); },
      [this](TBaseObject*, std::uint8_t) { sub_4A65C4(); });
}

void TExplosionSpider::sub_4A65C4() {
  // The spider gives up its life before anybody is hit, so it dies even if the blast finds no
  // victim.
  Abil().SetHp(0);
  const std::int64_t power = PowerRoll(*this);
  ForEachInView(*this, [&](TBaseObject& c) {
    if (c.m_boDeath || !IsProperTarget(&c) || !AxesWithin(*this, c, 1)) return false;
    std::int64_t kind = 0, parried = 0;
    // Half of the roll goes against physical defence and half against magic, and the sum is dealt
    // as one blow: a roll of 41 sends in 20 and 20. A victim that blocks one half can still be
    // hurt by the other.
    std::int64_t dmg = c.GetHitStruckDamage(this, power / 2, kind, parried, 0);
    dmg += c.GetMagStruckDamage(this, power / 2, kind, parried, 0, 1, 100);
    if (dmg > 0) {
      dmg = AddPoserFrmMon(dmg, &c);
      c.StruckDamage(dmg, this, true, 0);
      SendStruckNotice(c, *this, dmg, kBlastNoticeMs);
    }
    return false;
  });
}

}  // namespace quarn
