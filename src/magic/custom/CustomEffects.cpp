// The side effects of a custom magic on one target (or at a cell):
// poisons, statuses, armour breaking, draining, revival, shields,
// imprisonment, pushes, teleports, timed attributes and table buffs.
// Every effect fails silently; a kind with too few parameters, an attribute
// id outside 1..91 or an unknown kind is logged once per magic and skipped.
#include <cstdio>

#include "foundation/Clock.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/buff/Buff.h"
#include "magic/custom/CustomCastParts.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

using custom::Live;

// Works through a magic's effect list one entry at a time, against one caster and at most one
// target. DoAddEffect checks the kind and the parameter count, wraps the parameters and skill
// level in a TFx, and calls the matching helper if the magic's mode and the caster's relation to
// the target allow it. The helpers roll their own chance, then write to the creature directly or
// send it a delayed message. They index the parameters unchecked, so they must run behind that
// count check. Buffs and the recalculation after attribute changes come last, once the whole list
// has been walked.
constexpr std::uint32_t kShieldDelayMs = 500;
constexpr std::uint32_t kDuranceDelayMs = 500;
constexpr std::int32_t kPushCellShow = 270;
constexpr std::uint64_t kNoSuckAction = 128;
constexpr std::int32_t kFirstAttr = 1, kLastAttr = 91;
constexpr std::size_t kNoACSlot = 24, kNoMACSlot = 25;
// The shown effect is later cast to an unsigned byte, so a larger id would wrap to another effect.
constexpr std::int32_t kMaxShownEffect = 255;

// The comparison is strict: with pct 30 a roll of 29 passes and a roll of 30 fails.
bool Chance(std::int64_t pct) { return GameRandom(100) < pct; }

void Hint(TBaseObject* T, const std::string& s) {
  if (!T->CheckPlayer()) return;
  if (IPlayerCore* p = T->PlayerCore()) p->SysMsg(s, c_Red, t_Hint);
}

// The format must hold exactly one %d. The cast to int matches it, since a 64-bit value passed to
// %d is undefined behaviour. Text beyond 127 bytes is cut off.
std::string Fmt(const char* fmt, std::int64_t v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, static_cast<int>(v));
  return buf;
}

// A creature without a buff object yields 0, so a test for a forbidden-action bit reads as not
// forbidden.
std::uint64_t DisAction(const TBaseObject* b) { return b->Buff() ? b->Buff()->m_nDisAction : 0; }

// Asks about the cell the creature stands on now, so a teleport must test it before moving. A
// creature with no map counts as not blocked.
bool Blocked(const TBaseObject* b) {
  return b->m_PEnvir != nullptr && b->m_PEnvir->CheckInDurancePoint(b->m_nCurrX, b->m_nCurrY);
}

// One effect's parameters p0.. with the level folded in where a+L*b.
struct TFx {
  // A reference, not a copy: a TFx must not outlive the effect entry it was built from.
  // DoAddEffect keeps it within one loop pass.
  const std::vector<std::int32_t>& p;
  std::int64_t L;
  std::int64_t operator[](std::size_t i) const { return p[i]; }
  // Base plus level times step, in 64 bits: base 20, step 5 at level 3 gives 35.
  std::int64_t Lv(std::size_t a, std::size_t b) const { return std::int64_t(p[a]) + L * p[b]; }
};

// Parameters 0 and 1 give the chance, 2 and 3 the time, 4 its cap, 5 and 6 the strength. A poison
// of the same kind that is still running is left as it is, neither renewed nor strengthened. Only
// the green kind hands the caster to MakePoison.
void Poison(TBaseObject* A, TBaseObject* T, std::int32_t kind, const TFx& f) {
  if (T->m_boUnPosion || !Chance(f.Lv(0, 1))) return;
  // The cap applies even at 0: base 10, step 2 at level 5 gives 20, which a cap of 15 cuts to 15
  // and a cap of 0 cuts to 0. Durance treats its cap differently.
  const std::int64_t time = std::min(f.Lv(2, 3), f[4]);
  const std::int64_t strength = f.Lv(5, 6);
  if (kind == CME_GreenPoison) {
    if (T->m_wStatusTimeArr[POISON_DECHEALTH] == 0) T->MakePoison(POISON_DECHEALTH, time, strength, true, A, 0);
  } else if (T->m_wStatusTimeArr[POISON_DAMAGEARMOR] == 0) {
    T->MakePoison(POISON_DAMAGEARMOR, time, strength, true, nullptr, 0);
  }
}

void Status(TBaseObject* T, std::int32_t kind, const TFx& f) {
  const std::int64_t r = f.Lv(0, 1);
  const std::int64_t t = std::min(f.Lv(2, 3), f[4]);
  MyAbil& a = T->Abil();
  // Shared by the three holding statuses. The roll is out of 10000 so that resistance can count in
  // hundredths of a percent: a chance of 30 against a resistance of 500 leaves 2500, or 25
  // percent. Resistance above the chance is floored at 0.
  auto stone = [&](bool immune, std::int64_t resist, std::int32_t status) {
    if (immune || GameRandom(10000) >= std::max<std::int64_t>(0, r * 100 - resist)) return;
    if (T->m_wStatusTimeArr[static_cast<std::size_t>(status)] != 0) return;
    T->MakePoison(status, t, 0, true, nullptr, 0);
  };
  switch (kind) {
    case CME_Paralysis: stone(T->m_boUnParalysis, a.m_nDecStone, POISON_STONE); break;
    case CME_Ice: stone(T->m_boUnMode12, a.m_nDecBD, POISON_COOL); break;
    case CME_Spiderweb: stone(T->m_boUnMode13, a.m_nDecZW, POISON_SPIDER); break;
    case CME_ZeroAC: {
      // A reference into the creature's own array, so setting nTime below changes the creature
      // itself.
      TChangeMode& m = T->m_wStatusArrValue3[kNoACSlot];
      if (GameRandom(10000) >= std::max<std::int64_t>(0, r * 100 - a.m_nIgnoreDefDec) || m.nTime > 0) return;
      // Stored as the Unix second at which the break ends, not as a remaining duration. The flag
      // on the next line is set together with it.
      m.nTime = static_cast<std::int32_t>(GetUnixTime() + t);
      T->m_boNoAC = true;
      Hint(T, Fmt("你的防御被破了，%d秒后恢复", t));
      break;
    }
    case CME_ZeroMAC: {
      TChangeMode& m = T->m_wStatusArrValue3[kNoMACSlot];
      // Unlike the armour break above, this roll is in whole percent and no resistance is
      // subtracted.
      if (!Chance(r) || m.nTime > 0) return;
      m.nTime = static_cast<std::int32_t>(GetUnixTime() + t);
      T->m_boNoMAC = true;
      Hint(T, Fmt("你的魔防被破了，%d秒后恢复", t));
      break;
    }
    default: break;
  }
}

// Drains HP or MP from the target and credits the caster. Parameter 4 selects how the amount is
// read: 0 as a percentage of the target's maximum, 2 as a percentage of the cast's power P, other
// values as a flat number.
void Suck(TBaseObject* A, TBaseObject* T, std::int32_t kind, const TFx& f, std::int64_t P) {
  const std::int64_t rate = f.Lv(0, 1);
  std::int64_t d = f.Lv(2, 3);
  MyAbil& ta = T->Abil();
  MyAbil& aa = A->Abil();
  const bool mp = kind == CME_SuckMP;
  // With a maximum of 2000 and an amount of 5 the drain is 100 points.
  if (f[4] == 0) d = combat::Round(static_cast<double>(mp ? ta.GetMaxMP() : ta.GetMaxHP()) / 100.0 * d);
  else if (f[4] == 2) d = combat::Round(static_cast<double>(P) / 100.0 * d);
  // Also ends a drain based on power when P is 0, which is what a ground event's tick passes in.
  if (d <= 0) return;
  if (mp) {
    if (!Chance(rate)) return;
    const std::int64_t before = ta.GetMP();
    ta.SetMp(before > d ? before - d : 0);
    // The difference is taken after the set, so it records what the target really lost, as a
    // negative number.
    T->m_ChgMPValue += ta.GetMP() - before;
    const std::int64_t mine = aa.GetMP();
    aa.SetMp(std::min(aa.GetMaxMP(), mine + d));
    A->m_ChgMPValue += aa.GetMP() - mine;
  } else {
    // The forbidding bit on the target stops the whole drain. On the caster, tested further down,
    // it only withholds the gain while the target still loses HP.
    if (T->m_boUnSuckHp || A->m_boDeath || (DisAction(T) & kNoSuckAction) != 0) return;
    if (GameRandom(10000) >= std::max<std::int64_t>(0, rate * 100 - ta.m_nMobSuckHpRate)) return;
    const std::int64_t before = ta.GetHP();
    // An HP drain does not kill: with 50 HP and a drain of 80 the target is left at 1. A target
    // already at 0 is not lifted to 1.
    if (d < before) ta.SetHp(before - d);
    else if (before > 0) ta.SetHp(1);
    T->m_ChgHPValue = ta.GetHP() - before;
    if ((DisAction(A) & kNoSuckAction) == 0) {
      const std::int64_t mine = aa.GetHP();
      aa.SetHp(std::min(aa.GetMaxHP(), mine + d));
      A->m_ChgHPValue = aa.GetHP() - mine;
    }
  }
  // Reached only when the drain went through; each refusal above returns before the two flags are
  // set.
  T->m_UpdateHPMP = true;
  A->m_UpdateHPMP = true;
}

// Raises dead friends of the caster on one cell, each with its own chance roll. Parameter 5 equal
// to 1 makes the amount flat HP and MP; otherwise it is a percentage of each maximum.
void Revival(TBaseObject* A, const TFx& f, std::int32_t x, std::int32_t y) {
  if (x <= 0 || y <= 0) return;
  // The last argument asks for dead creatures too; without it the cell list would leave out the
  // ones wanted here.
  for (TBaseObject* o : custom::CellCreatures(A->m_PEnvir, x, y, true)) {
    if (!o->m_boDeath || !A->IsProperFriend(o) || !Chance(f.Lv(0, 1))) continue;
    // Must come before the HP and MP are set, so that the amounts from the parameters are the ones
    // that remain.
    o->ReAlive();
    const std::int64_t v = f.Lv(2, 3);
    MyAbil& a = o->Abil();
    if (f[5] == 1) {
      a.SetHp(std::min(v, a.GetMaxHP()));
      a.SetMp(std::min(v, a.GetMaxMP()));
    } else {
      // With a maximum of 2000 HP and an amount of 30 this sets 600, and above 100 percent it
      // stops at the maximum.
      a.SetHp(std::min(static_cast<std::int64_t>(static_cast<double>(a.GetMaxHP()) / 100.0 * v), a.GetMaxHP()));
      a.SetMp(std::min(static_cast<std::int64_t>(static_cast<double>(a.GetMaxMP()) / 100.0 * v), a.GetMaxMP()));
    }
  }
}

void BlueBlood(TBaseObject* T, const TFx& f) {
  // A nonzero tick means the shield is already running, so a second cast does not extend it.
  if (!Chance(f.Lv(0, 1)) || T->m_nBlueBloodTick.load() != 0) return;
  const std::int64_t secs = f.Lv(2, 3);
  T->m_boMagicShield = true;
  // A deadline in milliseconds on the tick clock: 5 seconds is stored as the current tick plus
  // 5000.
  T->m_nBlueBloodTick = static_cast<std::int64_t>(GetTickCount64()) + secs * 1000;
  Hint(T, Fmt("你被附加了护身效果，%d秒后消失", secs));
}

// Changes nothing itself: the time, strength and level travel in a message the target receives
// after the delay. The check for a running shield is made now, at sending.
void MagicShield(TBaseObject* T, const TFx& f) {
  if (!Chance(f.Lv(0, 1)) || T->m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] != 0) return;
  T->Msg().SendDelayMsg(T, RM_MAGICSHIELD, 0, f.Lv(2, 3), f.Lv(4, 5), f.L, "", kShieldDelayMs, 0);
}

// Parameter 2 must be positive or nothing happens. It is sent on with the cell the target occupies
// at this moment, not the one it may stand on when the message arrives.
void Durance(TBaseObject* T, const TFx& f) {
  if (f[2] <= 0 || !Chance(f.Lv(0, 1))) return;
  std::int64_t time = f.Lv(3, 4);
  // A cap of 0 or less means no cap here, so 0 leaves the computed time alone.
  if (f[5] > 0 && time > f[5]) time = f[5];
  T->Msg().SendDelayMsg(T, RM_DUEANCE, 0, T->m_nCurrX, T->m_nCurrY, f[2], "", kDuranceDelayMs,
                        static_cast<std::int32_t>(time));
}

// The push has to run first, because the broadcast reports the cell the creature ended on and a
// value scaled by the cells really moved: 3 cells give 810.
void PushOne(TBaseObject* T, std::uint8_t dir, std::int32_t n, std::int32_t nMagicID) {
  const std::int32_t moved = T->CharPushed(dir, n, 1);
  T->Msg().SendRefMsg(RM_PUSH, TBaseObject::GetBackDir(dir), T->m_nCurrX, T->m_nCurrY,
                      static_cast<std::uint16_t>(moved * kPushCellShow), "", nMagicID);
}

// Parameter 0 selects the form: 2 pushes the target away from the caster, 1 pushes the enemies
// around the caster, 3 those around the target. One chance roll covers the whole push, and the
// distance is at least one cell.
void Push(TBaseObject* A, TBaseObject* T, const TFx& f, std::int32_t nMagicID) {
  if (!Chance(f.Lv(1, 2))) return;
  const std::int32_t n = static_cast<std::int32_t>(std::max<std::int64_t>(1, f[4]));
  auto allowed = [&](TBaseObject* o) {
    // Parameter 3 equal to 1 waives the level comparison. MagPushFuncCall still has the final say
    // for each creature.
    const bool lv = f[3] == 1 || A->HighLevelForMagic(o, false, true);
    return TMagicManager::MagPushFuncCall(o, A, nMagicID, lv, 1);
  };
  const std::int64_t kind = f[0];
  if (kind == 2) {
    if (!Live(T) || !allowed(T)) return;
    PushOne(T, static_cast<std::uint8_t>(GetNextDirection(A->m_nCurrX, A->m_nCurrY, T->m_nCurrX, T->m_nCurrY)), n,
            nMagicID);
  } else if (kind == 1 || kind == 3) {
    TBaseObject* centre = kind == 1 ? A : T;
    if (!Live(centre)) return;
    // Everyone is collected before anyone moves. Pushing during the scan could shift a creature
    // into a neighbouring cell not yet visited, and it would be pushed again.
    std::vector<std::pair<TBaseObject*, std::uint8_t>> pushed;
    for (std::int32_t dir = 0; dir < 8; ++dir) {
      std::int32_t dx = 0, dy = 0;
      custom::DirDelta(dir, dx, dy);
      for (TBaseObject* o : custom::CellCreatures(centre->m_PEnvir, centre->m_nCurrX + dx, centre->m_nCurrY + dy, false))
        if (o != A && A->IsProperTarget(o) && allowed(o)) pushed.emplace_back(o, static_cast<std::uint8_t>(dir));
    }
    // Each creature is tested again, since an earlier push may have changed its state after the
    // list was made.
    for (auto& [o, dir] : pushed)
      if (Live(o)) PushOne(o, dir, n, nMagicID);
  }
}

void MoveTo(TBaseObject* who, std::int32_t x, std::int32_t y, const TFx& f, TEnvirnoment* envir) {
  if (!envir || !envir->InMap(x, y)) return;
  // Sent before the move, so the effect belongs to the place being left. The map check above keeps
  // it from showing for a cell outside the map.
  who->Msg().SendRefMsg(RM_SPACEMOVE_FIRE2, f[4], 0, 0, 0, "");
  who->SpaceMove(envir->sMapName, x, y, 1, false, static_cast<std::int32_t>(f[5]));
}

void RandomAround(const TBaseObject* o, std::int64_t r, std::int32_t& x, std::int32_t& y) {
  const auto span = static_cast<std::int32_t>(2 * r + 1);
  x = o->m_nCurrX + GameRandom(span) - static_cast<std::int32_t>(r) - 1;
  y = o->m_nCurrY + GameRandom(span) - static_cast<std::int32_t>(r) - 1;
}

// Parameter 0 selects who moves and where, parameter 3 is the radius or distance. The target may
// be null here: cases 1 and 99 move only the caster and work without one, while the others stop
// when tv is false.
void SpaceMove(TBaseObject* A, TBaseObject* T, const TFx& f, std::int32_t x, std::int32_t y) {
  if (!Chance(f.Lv(1, 2))) return;
  TEnvirnoment* envir = A->m_PEnvir;
  const std::int64_t r = f[3];
  const bool tv = Live(T);
  std::int32_t nx = 0, ny = 0;
  switch (f[0]) {
    case 1:
      if (!Blocked(A)) MoveTo(A, x, y, f, envir);
      break;
    case 2: {
      if (!tv || Blocked(T)) break;
      // Taken from the target towards the caster, so the caster lands on the side it came from.
      // The turn on the next line makes it face the target.
      auto dir = static_cast<std::uint8_t>(GetNextDirection(T->m_nCurrX, T->m_nCurrY, A->m_nCurrX, A->m_nCurrY));
      A->TurnTo(static_cast<std::uint8_t>(GetNextDirection(A->m_nCurrX, A->m_nCurrY, T->m_nCurrX, T->m_nCurrY)));
      if (T->GetNearPosition(dir, nx, ny, true)) MoveTo(A, nx, ny, f, envir);
      break;
    }
    case 3: {
      if (!tv || Blocked(A)) break;
      auto dir = static_cast<std::uint8_t>(GetNextDirection(A->m_nCurrX, A->m_nCurrY, T->m_nCurrX, T->m_nCurrY));
      T->TurnTo(static_cast<std::uint8_t>(GetNextDirection(T->m_nCurrX, T->m_nCurrY, A->m_nCurrX, A->m_nCurrY)));
      if (A->GetNearPosition(dir, nx, ny, true)) MoveTo(T, nx, ny, f, envir);
      break;
    }
    case 4:
      if (!tv || r <= 0 || Blocked(T)) break;
      RandomAround(T, r, nx, ny);
      MoveTo(T, nx, ny, f, envir);
      break;
    case 5:
      if (!tv || r <= 0) break;
      // The two moves are independent: a caster or target held in place does not stop the other
      // from being moved.
      if (!Blocked(T)) {
        RandomAround(T, r, nx, ny);
        MoveTo(T, nx, ny, f, envir);
      }
      if (!Blocked(A)) {
        RandomAround(A, r, nx, ny);
        MoveTo(A, nx, ny, f, envir);
      }
      break;
    case 6: {
      if (!tv || r <= 0) break;
      // Fixed before anyone moves, so the pair keeps its original bearing at the new place.
      auto d = static_cast<std::uint8_t>(GetNextDirection(A->m_nCurrX, A->m_nCurrY, T->m_nCurrX, T->m_nCurrY));
      RandomAround(A, r, nx, ny);
      if (!Blocked(A)) {
        MoveTo(A, nx, ny, f, envir);
        // Works on copies, so if no neighbouring cell is found nx and ny still hold the caster's
        // random cell and the target is sent there.
        std::int32_t cx = nx, cy = ny;
        if (A->GetNearPosition(d, cx, cy, true)) nx = cx, ny = cy;
      }
      if (!Blocked(T)) {
        // Comes after the caster's move, so the direction is worked out from the caster's new
        // position.
        T->TurnTo(static_cast<std::uint8_t>(GetNextDirection(T->m_nCurrX, T->m_nCurrY, A->m_nCurrX, A->m_nCurrY)));
        MoveTo(T, nx, ny, f, envir);
      }
      break;
    }
    case 99:
      if (r <= 0 || Blocked(A) || !envir) break;
      if (envir->GetNextPosition(A->m_nCurrX, A->m_nCurrY, A->m_btDirection, static_cast<std::int32_t>(r), nx, ny))
        MoveTo(A, nx, ny, f, envir);
      break;
    default: break;
  }
}

// True when the target's attributes changed; `shown` the attack effect to show.
bool Attr(TBaseObject* A, TBaseObject* T, const TFx& f, std::int32_t nMagicID, std::uint8_t mode,
          std::int32_t& shown) {
  // Cleared first because the caller reads it even when this returns false.
  shown = 0;
  // Tested before the chance roll, so bad data is reported even when the roll would have failed.
  if (f[2] < kFirstAttr || f[2] > kLastAttr) {
    TCustomMagicManager::BadDataOnce(nMagicID, "attribute id " + std::to_string(f[2]) + " outside 1..91");
    return false;
  }
  if (!Chance(f.Lv(0, 1))) return false;
  std::int64_t value = f.Lv(3, 4);
  // Hostile modes turn the amount into a loss: base 10, step 2 at level 3 is 16 and is applied as
  // -16. Friendly modes keep the sign, other modes change nothing.
  if (mode == 1 || mode == 5) value = -value;
  else if (mode != 2 && mode != 6) return false;
  const bool changed = T->AddCustomMagicBuff(A, nMagicID, static_cast<std::int32_t>(f[2]), value,
                                             static_cast<std::int32_t>(f.Lv(5, 6)));
  // Set whether or not the buff changed anything, so the effect can show without an attribute
  // change.
  shown = static_cast<std::int32_t>(std::clamp<std::int64_t>(f[7], 0, kMaxShownEffect));
  return changed;
}

}  // namespace

// E is true when a ground event's tick calls this; revival, imprisonment, pushes and teleports are
// then left out. P matters only to drains, x and y only to revival and teleports.
void TCustomMagicManager::DoAddEffect(const TCustomMagic& C, TBaseObject* A, TBaseObject* T, std::int32_t L,
                                      bool E, std::int32_t x, std::int32_t y, std::int64_t P) {
  if (!C.AddEffect || !Live(A)) return;
  // A target that fails the test becomes null and not a reason to stop, because revival and some
  // teleports need only the caster and a cell.
  if (!Live(T)) T = nullptr;
  const std::uint8_t mode = C.nMode;
  const bool hostileMode = mode == 1 || mode == 5;
  const bool friendMode = mode == 2 || mode == 6;
  // only the relation the magic's mode asks about is worked out
  const bool attack = T && hostileMode && A->IsAttackTarget(T);
  const bool friendly = T && friendMode && A->IsProperFriend(T);
  bool attrChanged = false, anyShown = false;
  std::vector<std::int32_t> shownIds;
  for (const TCMagicEffect& e : *C.AddEffect) {
    // Must precede the parameter check, which uses the kind as an index into CME_ParamCount.
    if (e.nTypeID < 0 || e.nTypeID > CME_Buff) {
      BadDataOnce(C.nMagicID, "unknown effect kind " + std::to_string(e.nTypeID));
      continue;
    }
    // Buffs are not applied from this list; they come from cmBuffID after the loop.
    if (e.nTypeID == CME_Buff) continue;
    if (e.nParam.size() < static_cast<std::size_t>(CME_ParamCount[static_cast<std::size_t>(e.nTypeID)])) {
      BadDataOnce(C.nMagicID, "too few parameters for effect kind " + std::to_string(e.nTypeID));
      continue;
    }
    const TFx f{e.nParam, L};
    switch (e.nTypeID) {
      case CME_GreenPoison:
      case CME_RedPoison:
        if (hostileMode && attack) Poison(A, T, e.nTypeID, f);
        break;
      case CME_Paralysis:
      case CME_Ice:
      case CME_Spiderweb:
      case CME_ZeroAC:
      case CME_ZeroMAC:
        if (hostileMode && attack) Status(T, e.nTypeID, f);
        break;
      case CME_SuckHP:
      case CME_SuckMP:
        if (hostileMode && attack) Suck(A, T, e.nTypeID, f, P);
        break;
      case CME_Revival:
        if (mode == 3 && !E) Revival(A, f, x, y);
        break;
      case CME_BlueBlood:
        if (friendMode && friendly) BlueBlood(T, f);
        break;
      case CME_MagicShield:
        if (friendMode && friendly) MagicShield(T, f);
        break;
      case CME_Durance:
        // Narrower than the cases above: only modes 1 and 2 qualify, not the ground modes 5 and 6.
        // Pushes follow the same rule.
        if (!E && ((mode == 1 && attack) || (mode == 2 && friendly))) Durance(T, f);
        break;
      case CME_Push:
        if (!E && ((mode == 1 && attack) || (mode == 2 && friendly))) Push(A, T, f, C.nMagicID);
        break;
      case CME_SpaceMove:
        if (mode == 7 && !E) SpaceMove(A, T, f, x, y);
        break;
      case CME_Attr: {
        if (!((hostileMode && attack) || (friendMode && friendly))) break;
        std::int32_t shown = 0;
        if (Attr(A, T, f, C.nMagicID, mode, shown)) attrChanged = true;
        // Several attributes may name the same effect; each id is sent once per call, to the
        // caster and the target if they are players.
        if (shown > 0 && std::find(shownIds.begin(), shownIds.end(), shown) == shownIds.end()) {
          shownIds.push_back(shown);
          anyShown = true;
          for (TBaseObject* who : {A, T})
            if (who->CheckPlayer()) who->SendAttackEff(static_cast<std::uint8_t>(shown), T->m_sUserID, 0);
        }
        break;
      }
      default: break;
    }
    // An effect can change the caster's own state, so it is tested after each one. Leaving here
    // also skips the buffs and the recalculation below.
    if (!Live(A)) return;
  }
  // Both relation flags imply a non-null target, which is what allows T to be used in this block.
  if (C.cmBuffID && !C.cmBuffID->empty() && ((hostileMode && attack) || (friendMode && friendly)))
    if (auto* buff = dynamic_cast<TBuff*>(T->Buff()))
      for (std::int32_t id : *C.cmBuffID) buff->AddBuff1(id, 0, 1, A, nullptr, nullptr);
  // Done once after the loop, so a magic with several attributes recalculates a monster a single
  // time. A player gets the text hint only if no attack effect was shown.
  if (attrChanged && T) {
    if (T->CheckMon()) T->RecalcAbilitys(true);
    if (!anyShown && T->CheckPlayer() && (hostileMode || friendMode) && !C.sAddAttrHint.empty()) Hint(T, C.sAddAttrHint);
  }
}

}  // namespace quarn
