// Spells that move creatures: the repulsion that pushes everything next
// to the caster away (and the script question every push asks), the
// random teleport on the caster's map and the place swap with a target.
#include "foundation/Clock.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/SpellArea.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace spell;

namespace {

// Each spell here checks CastReady or Live first and then does its work inside Guard, which is
// given the answer to fall back on. The push moves its creatures at once through CharPushed and
// queues only the damage, while the map move and the place swap are queued as delayed messages. A
// true answer from the teleport or the swap therefore means that the cast was accepted, not that
// anybody has moved yet. The swap spells share QueueSkyMove, and the rolled one takes its odds
// from SkyMoveChance.
constexpr std::int32_t kPushRange = 1;
constexpr std::int32_t kPushCellShow = 270;
constexpr std::int32_t kPushHitDelayMs = 400;
constexpr std::int32_t kPushHitKind = 8;
constexpr std::int32_t kSkyMoveShow = 107;
constexpr std::int32_t kMapMoveDelayMs = 500;
constexpr std::int32_t kSkyMoveDelayMs = 500;
constexpr std::uint16_t kPendingSkyMove = 1;
constexpr std::int32_t kRevivalWaitFloorMs = 1000;
constexpr char kWaitAfterRevival[] = "请稍后再使用此功能";

// A creature without a map counts as not standing on such a point.
bool OnDurancePoint(TBaseObject* b) {
  return b->m_PEnvir != nullptr && b->m_PEnvir->CheckInDurancePoint(b->m_nCurrX, b->m_nCurrY);
}

// The place swap itself: marks it pending and lets the creature core swap
// the two cells when the message is delivered.
void QueueSkyMove(TBaseObject* C, TBaseObject* T) {
  // The bit is set before the message is queued and is OR-ed in, so other pending moves in the
  // same field survive.
  C->m_wDelayMagicMove |= kPendingSkyMove;
  C->Msg().SendDelayMsg(T, RM_DELAYMAKESKYMOVE, 0, 0, 0, 0, "", kSkyMoveDelayMs, 0);
}

bool IsPlayerChar(TBaseObject* b) { return Live(b) && b->CheckPlayer(); }

}  // namespace

// Answers how many creatures passed every test and were pushed. One that was blocked and moved 0
// cells still counts and still takes the strike.
std::int32_t TMagicManager::MagPushArround(TBaseObject* C, TUserMagic* um, std::int32_t /*nPushLevel*/) {
  if (!CastReady(C, um)) return 0;
  return Guard("MagPushArround", 0, [&] {
    const std::int32_t L = um->btLevel;
    std::int64_t power = L + 1;
    // Up to level 3 the power is just L + 1. Above that a magic roll is added: at level 4 with MC1
    // 10, MC2 30 and a draw of 15, it is 5 + Round(10 + 15 * 0.1 * 4) = 21. The clamp keeps the
    // draw's bound at 0 or more when MC2 is below MC1.
    if (L > 3) {
      const TAbility& base = C->Abil().m_Abil;
      power += combat::Round(static_cast<double>(base.MC1) +
                             GameRandom(static_cast<std::int32_t>(std::clamp<std::int64_t>(base.MC2 - base.MC1, 0,
                                                                                           0x7FFFFFFF))) *
                                 0.1 * L);
    }
    TRingPool pool(*this, C, um);
    const bool sameLv = combat::Cfg().bMagPushSamelv;
    // the pushes change the view list: walk a copy
    std::vector<TBaseObject*> seen(C->m_VisibleActors.Values(),
                                   C->m_VisibleActors.Values() + C->m_VisibleActors.Count());
    std::int32_t count = 0;
    for (std::size_t i = seen.size(); i-- > 0;) {
      TBaseObject* B = seen[i];
      if (!Live(B) || std::abs(B->m_nCurrX - C->m_nCurrX) > kPushRange ||
          std::abs(B->m_nCurrY - C->m_nCurrY) > kPushRange || B->m_boDeath || B == C || B->CheckBoss() ||
          B->m_boStickMode)
        continue;
      // The draw is out of 20: at skill level 3 against an equal level the bound is 15, so 75
      // percent pass, and a caster 5 levels higher always passes. At skill level 0 a caster 6
      // levels lower never does. Since this comes first, the script is asked only about creatures
      // that passed the draw.
      if (!(GameRandom(20) < 3 * L + (Level(C) - Level(B)) + 6)) continue;
      if (!C->IsProperTarget(B)) continue;
      if (!MagPushFuncCall(B, C, um->wMagIdx, C->HighLevelForMagic(B, sameLv, true), 1)) continue;
      // Tested after the script question, so a script that allows the push can't override these
      // two states.
      if (B->m_MagicState.boSteelBody || B->CheckStall("")) continue;
      // Levels 0 and 1 push 1 or 2 cells, level 3 pushes 3 or 4.
      const std::int32_t d = std::max(L - 1, 0) + GameRandom(2) + 1;
      const auto dir = static_cast<std::uint8_t>(GetNextDirection(C->m_nCurrX, C->m_nCurrY, B->m_nCurrX, B->m_nCurrY));
      const std::int32_t moved = B->CharPushed(dir, d, 1);
      // Sent after CharPushed, so the coordinates are those of the cell reached. The show time
      // follows the cells really moved: 2 cells give 540. The direction is turned round, so the
      // creature faces the caster while it slides away.
      B->Msg().SendRefMsg(RM_PUSH, TBaseObject::GetBackDir(dir), B->m_nCurrX, B->m_nCurrY,
                          static_cast<std::int64_t>(moved) * kPushCellShow, "", um->wMagIdx);
      C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, CellOf(B), d + 1, CretArg(B), "", kPushHitDelayMs, kPushHitKind);
      ++count;
      pool.Add(B, power);
    }
    pool.Finish();
    return count;
  });
}

// Picks the player whose script is asked: a hero's player master, else the pusher itself, or for a
// hero's pet the master of that hero. Any other pusher asks nobody, and boReslut stands as the
// answer.
bool TMagicManager::MagPushFuncCall(TBaseObject* Target, TBaseObject* Hiter, std::int32_t nMagicID, bool boReslut,
                                    std::uint8_t iStep) {
  if (!Live(Target) || !Live(Hiter)) return boReslut;
  try {
    TBaseObject* rec = Hiter->SetNpcCallTypeInfo(Target, Hiter, nMagicID);
    TBaseObject* runner = nullptr;
    const char* label = nullptr;
    TBaseObject* m = Hiter->m_Master;
    if (Hiter->CheckHero() && IsPlayerChar(m)) {
      runner = m;
      label = "@HeroCanPush";
    } else if (Hiter->CheckPlayer() || Hiter->CheckHero()) {
      runner = Hiter;
      label = "@CanPush";
    } else if (Live(m) && m->CheckHero() && IsPlayerChar(m->m_Master)) {
      runner = m->m_Master;
      label = "@HeroBBCanPush";
    }
    bool result = boReslut;
    IPlayerCore* p = runner ? runner->PlayerCore() : nullptr;
    if (p != nullptr) {
      const std::int64_t v = p->FuncNpcCallResult(
          label,
          {Target->m_sUserID, Hiter->m_sUserID, std::to_string(nMagicID), boReslut ? "1" : "0", std::to_string(iStep)},
          boReslut ? 1 : 0);
      // the answer is taken as a byte: 1 allows, 0 refuses, others keep the rule
      const auto b = static_cast<std::uint8_t>(v & 0xFF);
      // Only the low byte counts: 257 reads as 1 and allows, 256 reads as 0 and refuses, while -1
      // reads as 255 and leaves boReslut in force.
      if (b == 1) result = true;
      else if (b == 0) result = false;
    }
    TBaseObject::ClearOtherbject(rec);
    return result;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TMagicManager.MagPushFuncCall Error ", e);
  }
  // A failing script call ends here after the log line, so the push falls back on the level rule
  // instead of being lost.
  return boReslut;
}

bool TMagicManager::MagSaceMove(TBaseObject* C, TUserMagic* um) {
  if (!CastReady(C, um)) return false;
  return Guard("MagSaceMove", false, [&] {
    const std::int32_t L = um->btLevel;
    const std::int32_t wait = combat::Cfg().nRevivalMoveTime;
    // Only players wait after a revival, and a configured wait of 1000 ms or less is ignored.
    if (C->CheckPlayer() && wait > kRevivalWaitFloorMs &&
        GetTickCount64() - C->m_dwRevivalTick < static_cast<Tick>(wait)) {
      if (IPlayerCore* p = C->PlayerCore()) p->SysMsg(kWaitAfterRevival, c_Red, t_Hint);
      return false;
    }
    bool success = false;
    if (S(SKILL_SPACEMOVE, 9, 0) == 1) {
      std::int64_t rate = S(SKILL_SPACEMOVE, 1, L);
      const std::int32_t a = S(SKILL_SPACEMOVE, 9, 1), b = S(SKILL_SPACEMOVE, 9, 2);
      // Both settings must be above 0, which also keeps the division from a zero divisor. The
      // division drops the remainder: a stat of 25 with a = 10 and b = 3 adds 2 * 3 = 6 percent.
      // The cap on the next line applies with or without this bonus.
      if (a > 0 && b > 0) rate = combat::SatAdd(rate, combat::SatMul(C->Abil().m_MacAckAbil[6] / a, b));
      rate = std::min<std::int64_t>(rate, S(SKILL_SPACEMOVE, 9, 3));
      success = GameRandom(100) < rate;
    } else {
      // Level 0 succeeds in 4 of 11 draws, level 3 in 10 of 11.
      success = GameRandom(11) < 2 * L + 4;
    }
    if (!success || OnDurancePoint(C)) return false;
    C->Msg().SendRefMsg(RM_SPACEMOVE_FIRE, 0, kSkyMoveShow, 0, 0, "");
    if (C->CheckPlayer()) {
      OutDebugLogF(">>20>>%s %s %d %d", C->m_sCharName.c_str(), C->m_sMapName.c_str(), 0, 0);
      // Carries the name of the caster's present map and no cell, so the landing place is left to
      // the handler of the message.
      C->Msg().SendDelayMsg(C, RM_CDM_MAPMOVE, 0, 0, 0, kSkyMoveShow, C->m_sMapName, kMapMoveDelayMs, 0);
    }
    return true;
  });
}

// Answers a percentage that may exceed 100, which then always succeeds, or fall below 0 under the
// fixed formula, which never does.
std::int64_t spell::SkyMoveChance(TBaseObject* C, TBaseObject* T, std::int32_t L) {
  const std::int32_t lc = Level(C), lt = Level(T);
  const bool custom = S(SKILL_MAKESKYMOVE, 6, 2) == 1;
  const bool same = S(SKILL_MAKESKYMOVE, 6, 0) == 1;
  std::int64_t v = 0;
  if (custom) {
    v = S(SKILL_MAKESKYMOVE, 1, L);
    std::int64_t w = S(SKILL_MAKESKYMOVE, 2, L);
    const bool always = S(SKILL_MAKESKYMOVE, 6, 3) == 1;
    if (IsPlayerRace(T)) {
      std::int32_t c = lc, d = lt;
      if (ReLevel(C) != ReLevel(T)) {
        c = ReLevel(C);
        d = ReLevel(T);
        w = S(SKILL_MAKESKYMOVE, 3, L);
      }
      // The level gap counts only when the target is higher, unless the setting makes it count
      // both ways. With v = 50, w = 5 and levels 3 against 5 the chance is 50 + 5 * (3 - 5) = 40.
      if (!same && (c < d || always)) v = std::max<std::int64_t>(0, combat::SatAdd(v, combat::SatMul(w, c - d)));
    } else if (T->CheckMon()) {
      v = S(SKILL_MAKESKYMOVE, 4, L);
      w = S(SKILL_MAKESKYMOVE, 5, L);
      if (!same && (lc < lt || always)) v = std::max<std::int64_t>(0, combat::SatAdd(v, combat::SatMul(w, lc - lt)));
    }
  } else if (TakesPlayerRule(T)) {
    v = combat::Round((3.0 * L + 10.0) / 40.0 * 100.0);
  } else {
    // A level lead helps up to 10 levels. Skill level 3 with a lead of 5 gives (10 + 9 + 6) / 30,
    // or 83 percent.
    v = combat::Round((2.0 * std::min(lc - lt, 10) + 3.0 * L + 6.0) / 30.0 * 100.0);
  }
  return v;
}

bool TMagicManager::MagMakeSkyMove(TBaseObject* C, TBaseObject* T, TUserMagic* um) {
  if (!CastReady(C, um)) return false;
  return Guard("MagMakeSkyMove", false, [&] {
    // Shown before the target is tested, so a refused swap still has its visible effect.
    C->Msg().SendRefMsg(RM_SPACEMOVE_FIRE, 0, kSkyMoveShow, 0, 0, "");
    if (!Live(T) || OnDurancePoint(C) || T->CheckBoss() || T->m_boStickMode || !C->IsProperTarget(T)) return false;
    const bool custom = S(SKILL_MAKESKYMOVE, 6, 2) == 1;
    const bool same = S(SKILL_MAKESKYMOVE, 6, 0) == 1;
    const std::int32_t rule = C->SameLevelForMagic(T, !same, false, custom);
    if (rule == 0) return false;
    // Rule 0 has already refused; rule 2 skips the draw and succeeds outright.
    if (rule != 2 && !(GameRandom(100) < SkyMoveChance(C, T, um->btLevel))) return false;
    QueueSkyMove(C, T);
    return true;
  });
}

// The swap without a draw: no CastReady, level rule or IsProperTarget test applies, only the
// durance point, stick mode and boss tests.
bool TMagicManager::MagMakeSkyMoveEx(TBaseObject* A, TBaseObject* T) {
  if (!Live(A)) return false;
  return Guard("MagMakeSkyMoveEx", false, [&] {
    A->Msg().SendRefMsg(RM_SPACEMOVE_FIRE, 0, kSkyMoveShow, 0, 0, "");
    if (!Live(T) || OnDurancePoint(A) || T->m_boStickMode || T->CheckBoss()) return false;
    QueueSkyMove(A, T);
    return true;
  });
}

// Drops the answer, so a caller can't tell a refused swap from a queued one.
void TMagicManager::MagQKDNY(TBaseObject* avBase, TBaseObject* avTarg) { MagMakeSkyMoveEx(avBase, avTarg); }

}  // namespace quarn
