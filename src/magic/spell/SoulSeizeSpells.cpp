// Soul separation (HP traded for a timed damage bonus), the seize dragon
// (a creature pulled to the caster), the death eye (a strike, a purple
// poison and a square of burning cells), the split amulet (a strike with a
// rebound) and the ten-step kill (a leap and a strike around the landing).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/SpellArea.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace spell;

namespace soulseize {

// The spells check caster and target, roll a power and then mostly post delayed messages instead
// of acting at once; a true result says the cast went through, not that damage was done. Soul
// separation is the exception: it changes the caster's HP directly and fills a timed record. The
// seize dragon marks a pending move on the caster before posting the pull, and the ten-step kill
// moves the caster before posting its strike. The death eye also leaves events on the map that
// outlast the cast.
constexpr std::uint64_t kSoulNoDrainBit = 0x80;
constexpr std::uint16_t kSeizeMoveBit = 2;
constexpr std::uint32_t kSeizeDragonDelayMs = 500;
constexpr std::uint32_t kDeathEyeDelayMs = 300;
constexpr std::uint32_t kSplitHitDelayMs = 500;
// Shorter than kSplitHitDelayMs, so the rebound message falls due 200 ms before the hit posted in
// the same cast.
constexpr std::uint32_t kSplitReboundDelayMs = 300;
constexpr std::uint32_t kTenStepDelayMs = 200;
constexpr std::int32_t kDeathEyeEventKind = 7;
constexpr std::int32_t kDeathEyeSquare = 3;
constexpr std::int32_t kDeathEyeColour = 253;
constexpr std::int32_t kTolerance = 2;
constexpr std::int32_t kSplitAmuletSkill = 1085;
constexpr std::int32_t kStoneDebuff = 4;
constexpr std::int32_t kSeizeChanceSkill = 108;

void SoulHint(TBaseObject* C, const std::string& s) {
  if (IPlayerCore* p = C->PlayerCore()) p->SysMsg(s, c_Red, t_Hint);
}

// Standard power over an ability pair.
std::int64_t PairPower(TBaseObject* C, const TUserMagic* um, double leup, std::int64_t a1, std::int64_t a2) {
  // When GetFMPower answers true, its power is final and the ability pair plays no part. Otherwise
  // the low value joins the base and the spread is inclusive: a pair of 10 and 20 gives a spread
  // of 11.
  std::int64_t p = 0;
  if (GetFMPower(C, um, p, leup)) return p;
  return C->GetAttackPower(GetPower(C, MPow(um, 0), um) + a1, a2 - a1 + 1, leup, McType(um));
}

// Takes rate as a percentage: 150 of 200 gives 300. The product is formed in doubles, so it can't
// overflow an integer before the division.
std::int64_t Rate(std::int64_t rate, std::int64_t p) {
  return combat::Round(static_cast<double>(rate) * static_cast<double>(p) / 100.0);
}

// Whether a player may be seized at all.
bool PlayerSeizable(TBaseObject* o) {
  // Two switches: the first forbids players as victims altogether, the second spares only those
  // standing in a safe zone.
  const TGameConfig& cfg = combat::Cfg();
  if (!cfg.bSeizeDragonSeizePlayer) return false;
  return !(cfg.bSeizeDragonForbidInSafe && o->InSafeZone());
}

}  // namespace soulseize

using namespace soulseize;

// Pays a share of the caster's current HP for a bonus kept in the TEMP_SOULSEPARATION record.
// Setting (id, 4, 0) at 1 takes share, factor and time from settings; otherwise they come from the
// magic's own record and the level. Both modes end in the same three values: n, the HP divisor
// times 100; factor; and secs.
bool TMagicManager::MagSoulSeparation(TBaseObject* PlayObject, TUserMagic* UserMagic) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  TBaseObject* C = PlayObject;
  MyAbil& a = C->Abil();
  if (a.GetHP() <= 0) return false;
  TStatusTempInfo& e = C->m_wStatusTempTimeArr[TEMP_SOULSEPARATION];
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  // A set nTime refuses the cast even if its tick has passed, so the record must be released
  // elsewhere before the next use. The seconds shown are what is left until that tick.
  if (e.nTime >= 1) {
    SoulHint(C, "请在" + std::to_string(combat::Round(static_cast<double>(e.nTime - now) / 1000.0)) + "秒后使用《凝血离魂》");
    return false;
  }
  const std::int32_t id = SKILL_SOULSEPARATION, L = UserMagic->btLevel;
  const TMagic& def = *UserMagic->MagicInfo;
  bool bConst = false;
  double factor = 0;
  std::int64_t n = 0, secs = 0;
  if (S(id, 4, 0) == 1) {
    bConst = S(id, 4, 6) == 1;
    // With bConst the setting is kept as it stands; without it, it becomes a multiplier: 30 gives
    // 1.3.
    factor = bConst ? S(id, 1, L) : S(id, 1, L) / 100.0 + 1;
    const std::int32_t share = S(id, 2, L);
    // The share is turned into the divisor used below: 25 percent gives 400, that is, a quarter. A
    // share of 0 is kept away from the division.
    n = share == 0 ? 0 : combat::Round(10000.0 / share);
    secs = S(id, 3, L);
    // Whole steps only: level 47 with d at 10 and b at 3 adds 12 seconds. The line below does the
    // same with m_MacAckAbil[6].
    if (const std::int32_t d = S(id, 4, 1), b = S(id, 4, 2); d > 0 && b > 0) secs += (Level(C) / d) * b;
    if (const std::int32_t d = S(id, 4, 3), b = S(id, 4, 4); d > 0 && b > 0) secs += (a.m_MacAckAbil[6] / d) * b;
    // The time moves by the full percentage up or down: 60 seconds at 10 becomes 66 or 54, never a
    // value between.
    if (const std::int32_t q = S(id, 4, 5); q > 0) {
      const std::int64_t change = combat::SatMul(secs, q) / 100;
      secs = GameRandom(2) == 1 ? secs + change : secs - change;
    }
  } else {
    // Each level lowers the divisor and so raises the cost: wPower 8 and btDefPower 1 at level 3
    // give 500, a fifth of the HP.
    n = (static_cast<std::int64_t>(def.wPower) - static_cast<std::int64_t>(L) * def.btDefPower) * 100;
    secs = 30 * L + 30;
    // Tenths above 1: with wMaxPower 2 and btDefMaxPower 1, level 3 gives 5 × 0.1 + 1 = 1.5.
    factor = (L * def.btDefMaxPower + def.wMaxPower) * 0.1 + 1;
  }
  // the divisor is at least 1 (a share of 0 or a built-in n of 0 or less)
  n = std::max<std::int64_t>(1, n);
  const ICreatureBuff* buff = C->Buff();
  // With n at 400, a caster with 1000 HP loses 250. At least 1 HP is left, so the price can't
  // kill. A buff holder with bit 0x80 set in m_nDisAction spares the HP but not the rest: the
  // record is still filled. A caster without a buff holder pays.
  if (!(buff && (buff->m_nDisAction & kSoulNoDrainBit)))
    a.SetHp(std::max<std::int64_t>(1, a.GetHP() - combat::Round(static_cast<double>(a.GetHP()) / (n / 100.0))));
  e.nID = UserMagic->wMagIdx;
  e.nTime = now + combat::SatMul(secs, 1000);
  e.nValue = n;
  e.dValue = factor;
  // boCustom here tells a fixed amount from a multiplier. It does not say that settings were used:
  // a configured cast with setting (id, 4, 6) off stores false.
  e.boCustom = bConst;
  C->m_UpdateHPMP = true;
  // Asked for after the record is complete, since the bonus is read from it.
  if (IPlayerCore* p = C->PlayerCore()) p->SetRecal();
  combat::SendCrossBuffChange(*C, SKILL_SOULSEPARATION, secs, nlohmann::json::array({n, factor, bConst}).dump());
  SoulHint(C, "使用《凝血离魂》持续(" + std::to_string(secs) + "秒)");
  if (ICreatureBuff* b = C->Buff()) b->AddBuff(UserMagic->wMagIdx, secs);
  return true;
}

// A live target given by the client is checked and used or refused; it is never swapped for
// another. Without one, the creatures nearest to the given cell are searched. For skill 108 a
// chance roll follows. The pull is only posted here, to arrive 500 ms later.
bool TMagicManager::MagSeizeDragon(TBaseObject* PlayObject, TBaseObject* TargeTBaseObject, TUserMagic* UserMagic,
                                   std::int32_t nTargetX, std::int32_t nTargetY, double /*leup*/) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  return Guard("MagSeizeDragon", false, [&] {
    TBaseObject* C = PlayObject;
    const TGameConfig& cfg = combat::Cfg();
    // Two independent switches packed into one number, 0 to 3, which SameOptForMagic receives for
    // either kind of target.
    const std::int32_t opt = (cfg.bSeizeDragonLowLevel ? 1 : 0) + (cfg.bSeizeDragonLowReLevel ? 2 : 0);
    TBaseObject* T = nullptr;
    if (Live(TargeTBaseObject)) {
      T = TargeTBaseObject;
      if (T->CheckPlayer() ? !PlayerSeizable(T) : T->m_boStickMode) return false;
      if (!C->SameOptForMagic(T, opt)) return false;
    } else {
      const std::int32_t R = ClampRange(cfg.nSeizeDragonSiteRange);
      // Holds the smallest squared distance found so far. With R at 3 it starts at 10: the corner
      // (3, 3) with 18 is skipped, and a fit creature at (2, 1) lowers it to 5.
      std::int64_t best = static_cast<std::int64_t>(R) * R + 1;
      std::vector<TBaseObject*> nearest;
      for (std::int32_t dx = -R; dx <= R; ++dx)
        for (std::int32_t dy = -R; dy <= R; ++dy) {
          const std::int64_t d2 = static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
          // Strictly greater, so cells as far away as the best one are still read and ties enter
          // the draw.
          if (d2 > best) continue;
          std::vector<TCellCreature*> cell;
          C->m_PEnvir->GeTBaseObjects(nTargetX + dx, nTargetY + dy, true, cell);
          for (TCellCreature* cc : cell) {
            auto* o = static_cast<TBaseObject*>(cc);
            if (!Live(o) || o->m_boDeath || o->m_boGhost || o->CheckNpc() || !C->IsAttackTarget(o)) continue;
            if (o->CheckPlayer() && !PlayerSeizable(o)) continue;
            if (!C->SameOptForMagic(o, opt)) continue;
            // A nearer creature throws out those collected so far, so the list holds only
            // creatures at one and the same distance.
            if (d2 < best) {
              best = d2;
              nearest.clear();
            }
            nearest.push_back(o);
          }
        }
      if (nearest.empty()) return false;
      // Ties are settled by lot, so the scan order of the cells gives no creature an advantage.
      // The list has at least one entry here.
      T = nearest[static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(nearest.size())))];
    }
    if (UserMagic->wMagIdx == kSeizeChanceSkill) {
      // The level lead counts up to 10 and may be negative, which lowers the chance. A lead of 4
      // at magic level 2 gives 8 + 6 + 6 = 20: 50 percent against a player, 67 against a monster.
      // A target that is neither gets 0 and can't be pulled. Other skill indexes skip the roll.
      const std::int32_t c = std::min(10, Level(C) - Level(T));
      const double base = 2.0 * c + 3.0 * UserMagic->btLevel + 6.0;
      const std::int64_t chance = IsPlayerRace(T) ? combat::Round(base / 40.0 * 100.0)
                                  : IsMonsterRace(T) ? combat::Round(base / 30.0 * 100.0)
                                                     : 0;
      if (!(GameRandom(100) < chance)) return false;
    }
    // The bit is set only after every refusal, so that a failed cast leaves no pending move
    // behind.
    C->m_wDelayMagicMove |= kSeizeMoveBit;
    C->Msg().SendDelayMsg(T, RM_DELAYSEIZEDRAGON, 0, 0, 0, 0, "", kSeizeDragonDelayMs);
    return true;
  });
}

// Posts the same pull without a search, a chance roll or any check of avTarg; the caller must have
// chosen the target. The result is false even when the pull was posted, so it says nothing about
// success.
bool TMagicManager::MagSeizeDragonEx(TBaseObject* avBase, TBaseObject* avTarg) {
  if (!Live(avBase)) return false;
  avBase->m_wDelayMagicMove |= kSeizeMoveBit;
  avBase->Msg().SendDelayMsg(avTarg, RM_DELAYSEIZEDRAGON, 0, 0, 0, 0, "", kSeizeDragonDelayMs);
  return false;
}

bool TMagicManager::MagDZXY(TBaseObject* avBase, TBaseObject* avTarg) { return MagSeizeDragonEx(avBase, avTarg); }

// Strikes the target if there is a fit one, and sets a square of cells burning whether there is or
// not. It returns true on each path, even when the caster is not ready.
bool TMagicManager::MagDeathEye(TBaseObject* PlayObject, TBaseObject* TargetBaseObject, TUserMagic* UserMagic,
                                std::int32_t nTargetX, std::int32_t nTargetY, double leup) {
  if (!CastReady(PlayObject, UserMagic)) return true;
  return Guard("MagDeathEye", true, [&] {
    TBaseObject* C = PlayObject;
    TBaseObject* T = Live(TargetBaseObject) ? TargetBaseObject : nullptr;
    // A live target moves the centre to its own cell, so the fire follows the creature and not the
    // clicked point.
    if (T) {
      nTargetX = T->m_nCurrX;
      nTargetY = T->m_nCurrY;
    }
    const TGameConfig& cfg = combat::Cfg();
    const MyAbil& a = C->Abil();
    // the power rate applies twice: once to the roll, once more to the hit
    std::int64_t p = Rate(cfg.nDeathEyePower, PairPower(C, UserMagic, leup, a.GetSc1(), a.GetSc2()));
    // With a rate of 150, a roll of 100 gives p 150 and a hit of 225. At a fire power of 20 the
    // burn below is 45, that is, 20 percent of the hit.
    const std::int64_t hit = Rate(cfg.nDeathEyePower, p);
    const std::int64_t burn = combat::Round(static_cast<double>(cfg.nDeathEyePower) * static_cast<double>(p) *
                                            cfg.nDeathEyeFirePower / 10000.0);
    if (T && T != C && C->IsProperTarget(T) && !T->CheckNpc()) {
      T->SetLastHiter(C);
      C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, hit, CellOf(T), kTolerance, CretArg(T), "", kDeathEyeDelayMs,
                            UserMagic->wMagIdx);
      // The powder is checked after the hit has been posted, so a caster without it loses only the
      // poison. A target with m_boUnParalysis set takes the hit but neither poison nor colour.
      if (!CheckDeathEyePowder(C, cfg.nDeathEyePowder, 1)) {
        SoulHint(C, "您没有带粉末，无法让目标中毒！");
      } else if (!T->m_boUnParalysis) {
        T->Msg().SendDelayMsg(C, RM_POISON, POISON_PURPLE, cfg.nDeathEyePoisonTime, CretArg(T),
                              cfg.nDeathEyePoisonPower, "", kDeathEyeDelayMs, 0);
        T->SetFullBodyColor(kDeathEyeColour, cfg.nDeathEyePoisonTime);
      }
    }
    TEnvirnoment* e = C->m_PEnvir;
    // The seconds are limited to 4294967 before they are multiplied, so the milliseconds fit into
    // 32 bits; a negative setting becomes 0.
    const std::uint32_t ms =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(cfg.nDeathEyeFireTime, 0, UINT32_MAX / 1000) * 1000);
    // Three cells to each side of the centre: 7 by 7, up to 49 fires.
    for (std::int32_t x = nTargetX - kDeathEyeSquare; x <= nTargetX + kDeathEyeSquare; ++x)
      for (std::int32_t y = nTargetY - kDeathEyeSquare; y <= nTargetY + kDeathEyeSquare; ++y) {
        if (e->GetMapCellInfo(x, y) == nullptr) continue;  // cells of the map only
        // A cell already holding an event of this kind has it refreshed and gets no second one, so
        // repeated casts do not pile up fires on a cell.
        if (auto* ev = static_cast<TEvent*>(e->GetEvent(x, y, kDeathEyeEventKind))) {
          ev->RefreshTick();
          continue;
        }
        if (!e->EventManage) continue;
        e->EventManage->AddEvent(std::make_unique<TDeathEyeFireEvent>(C, x, y, kDeathEyeEventKind, ms, burn, nTargetX,
                                                                      nTargetY, kDeathEyeSquare));
      }
    return true;
  });
}

// The target is tested before the amulet, so a cast at an unfit target ends without asking for
// one. One power roll serves both the hit and the rebound.
bool TMagicManager::MagSplitAmulet(TBaseObject* PlayObject, TBaseObject* TargeTBaseObject, TUserMagic* UserMagic,
                                   double leup) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  TBaseObject* C = PlayObject;
  TBaseObject* T = TargeTBaseObject;
  if (!Live(T) || T == C || !C->IsProperTarget(T) || T->CheckNpc()) return false;
  return Guard("MagSplitAmulet", false, [&] {
    const TGameConfig& cfg = combat::Cfg();
    if (!CheckSplitAmulet(C, cfg.nSplitAmuletSet, 1)) {
      SoulHint(C, "您没有带护身符，无法释放技能！");
      return false;
    }
    const MyAbil& a = C->Abil();
    const std::int64_t p = Rate(cfg.nSplitAmuletPower, PairPower(C, UserMagic, leup, a.GetSc1(), a.GetSc2()));
    T->SetLastHiter(C);
    C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, p, CellOf(T), kTolerance, CretArg(T), "", kSplitHitDelayMs,
                          UserMagic->wMagIdx);
    // Carries the same p as the hit, but the fixed skill 1085 in place of the magic's own index.
    C->Msg().SendDelayMsg(C, RM_SPLITAMULETREBOUND, p, 1, CretArg(T), 0, "", kSplitReboundDelayMs, kSplitAmuletSkill);
    return true;
  });
}

// All refusals come before the leap, because the move is made at once and is not undone. Only the
// strike is delayed.
bool TMagicManager::MagKillInTenStep(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                                     std::int32_t nTargetY, double leup) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  return Guard("MagKillInTenStep", false, [&] {
    TBaseObject* C = PlayObject;
    TEnvirnoment* e = C->m_PEnvir;
    const TGameConfig& cfg = combat::Cfg();
    if (e->CheckInDurancePoint(C->m_nCurrX, C->m_nCurrY)) return false;
    const TMapCellinfo* cell = e->GetMapCellInfo(nTargetX, nTargetY);
    if (cell == nullptr || !cell->FlagCanMove()) return false;
    if (C->CheckPlayer() && cfg.boStoneStopMove && C->HaveDebuff(kStoneDebuff)) return false;
    // Measured on each axis by itself, so the reach is a square: with a range of 10, a leap of 10
    // cells across and 10 down is allowed, and 11 on either axis is not.
    if (std::abs(nTargetX - C->m_nCurrX) > cfg.nKillInTenStepMoveRange ||
        std::abs(nTargetY - C->m_nCurrY) > cfg.nKillInTenStepMoveRange)
      return false;
    const bool barrier = cfg.bKillInTenStepUnThroughBarrier, npc = cfg.bKillInTenStepUnThroughNPC;
    const bool guard = cfg.bKillInTenStepUnThroughGuard, play = cfg.bKillInTenStepUnThroughPlay;
    // The path is looked at only if at least one kind of obstacle is switched on; with all four
    // off, the landing cell's own test is enough.
    if ((barrier || npc || guard || play) &&
        !e->CanMove(C->m_nCurrX, C->m_nCurrY, nTargetX, nTargetY, barrier, npc, guard, play))
      return false;
    // The direction is worked out before the call starts, so it still uses the cell the caster
    // leaves.
    C->KillInTenStepMove(nTargetX, nTargetY, GetNextDirection(C->m_nCurrX, C->m_nCurrY, nTargetX, nTargetY));
    const MyAbil& a = C->Abil();
    const std::int64_t p = Rate(cfg.nKillInTenStepPowerRate, PairPower(C, UserMagic, leup, a.GetDc1(), a.GetDc2()));
    // Falls due 200 ms after the leap and names no target; it carries the power and the range of
    // the strike.
    C->Msg().SendDelayMsg(C, RM_KILLINTENSTEP, p, 0, cfg.nKillInTenStepActRange, 0, "", kTenStepDelayMs,
                          UserMagic->wMagIdx);
    return true;
  });
}

}  // namespace quarn
