// The area harm action: the caster hits every fitting creature of a square
// (or the creature of the running script hook) with a damage amount and one
// extra effect (push, poisons, drains, losses, lock, settle immunity), and
// may play an effect animation on each hit target.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/JsonDump.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/AddAbility.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Applies one extra effect and then ordinary damage to each creature the caster may hit.
// RangeHarmObject gathers candidates, filters them, and for a push decides who is moved before it
// touches anyone. For each target the effect comes first, so the damage meets the target as the
// effect left it, and the animation comes last. HP gains shown to a player caster are collected
// between BeginMergeShowAddHP and EndMergeShowAddHP and sent as one number.
constexpr std::uint64_t kHarmNoDamageBit = 128;
constexpr std::int32_t kHarmNoHookSkill = 999996;  // VOID_MAGICID
constexpr std::uint32_t kHarmShowDelayMs = 300;
constexpr std::uint8_t kHarmRegenEffect = 23, kHarmManaEffect = 20;
constexpr std::uint8_t kHarmAttackEffDamage = 1, kHarmAttackEffLeech = 4;

enum THarmType : std::int32_t {
  kPush = 1, kCool = 2, kStone = 3, kHpDrain = 4, kMpDrain = 5, kFixedLoss = 6, kSpider = 7, kArmor = 8,
  kDecHealth = 9, kLock = 10, kSettleImmune = 11, kMaxHpPercent = 12, kHpPercent = 13
};

// A target without a buff object can be damaged. The bit stops HP drains, HP losses, the ordinary
// hit and the animation, but not poisons, pushes, locks or MP drains.
bool NoDamage(const TBaseObject* t) { return t->Buff() && (t->Buff()->m_nDisAction & kHarmNoDamageBit) != 0; }

bool MatchesTargetType(const TBaseObject* t, std::int32_t type) {
  switch (type) {
    case 0: return true;
    case 1: return t->CheckPlayer() || t->CheckHero();
    case 2: return t->CheckMon();
    default: return false;
  }
}

// The square around (x, y), cut to the map, column by column from the west.
std::vector<TBaseObject*> HarmCandidates(TEnvirnoment* envir, std::int32_t cx, std::int32_t cy, std::int32_t r) {
  std::vector<TBaseObject*> out;
  if (!envir || r < 0) return out;
  // The sums are made in 64 bits so that a large radius cannot overflow before it is cut to the
  // map. With cx = 3 and r = 5 the columns run from 0 to 8. A square wholly off the map gives an
  // empty range and no candidates.
  const std::int64_t x0 = std::max<std::int64_t>(0, std::int64_t(cx) - r);
  const std::int64_t x1 = std::min<std::int64_t>(envir->Width() - 1, std::int64_t(cx) + r);
  const std::int64_t y0 = std::max<std::int64_t>(0, std::int64_t(cy) - r);
  const std::int64_t y1 = std::min<std::int64_t>(envir->Height() - 1, std::int64_t(cy) + r);
  for (std::int64_t x = x0; x <= x1; ++x)
    for (std::int64_t y = y0; y <= y1; ++y)
      TBaseObject::GetMapBaseObjects(envir, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0, &out);
  return out;
}

// Moves up to V HP from T to C and never takes T's last point. With V = 50, a caster at 980 of
// 1000 has room for only 20, so a target at 300 drops to 280. A caster with ample room facing a
// target at 30 gains 29 and leaves it at 1.
void HpDrain(TBaseObject& C, TBaseObject& T, std::int64_t V) {
  if (NoDamage(&T)) return;
  TAbility& c = C.Abil().m_WAbil;
  TAbility& t = T.Abil().m_WAbil;
  std::int64_t drained = 0, gained = 0;
  if (t.HP > V) {
    if (c.HP + V < c.MaxHP) {
      t.HP -= V;
      c.HP += V;
      drained = gained = V;
    } else {
      gained = std::max<std::int64_t>(0, c.MaxHP - c.HP);
      // The maximum keeps HP that already stands above MaxHP from being cut; gained is then 0.
      c.HP = std::max(c.HP, c.MaxHP);
      drained = gained;
      t.HP = std::max<std::int64_t>(1, t.HP - gained);
    }
  } else {
    drained = std::max<std::int64_t>(0, t.HP - 1);
    // The minimum keeps a target already at 0 from being raised to 1.
    t.HP = std::min<std::int64_t>(t.HP, 1);
    if (c.HP + V < c.MaxHP) {
      gained = drained;
      c.HP += gained;
    } else {
      gained = std::max<std::int64_t>(0, c.MaxHP - c.HP);
      c.HP = std::max(c.HP, c.MaxHP);
    }
  }
  C.HealthSpellChanged(kHarmRegenEffect, gained, 1);
  T.HealthSpellChanged(0, 0, 0);
  if (drained > 0 && C.IsPlayerCharacter()) {
    C.SendAttackEff(kHarmAttackEffDamage, T.m_sUserID, drained);
    C.PlayerCore()->MergeShowAddHP(drained);
  }
}

// Follows the pattern of HpDrain for MP but does not ask NoDamage. With V = 50, a target at 200
// and a caster at 90 of 100, 10 points move and the target keeps 190.
void MpDrain(TBaseObject& C, TBaseObject& T, std::int64_t V) {
  TAbility& c = C.Abil().m_WAbil;
  TAbility& t = T.Abil().m_WAbil;
  std::int64_t gained = 0;
  if (t.MP > V) {
    if (c.MP + V < c.MaxMP) {
      t.MP -= V;
      c.MP += V;
      gained = V;
    } else {
      gained = std::max<std::int64_t>(0, c.MaxMP - c.MP);
      c.MP = std::max(c.MP, c.MaxMP);
      t.MP = std::max<std::int64_t>(1, t.MP - gained);
    }
  } else {
    // The target is left at 1; a target already empty still feeds the
    // caster the whole value.
    const std::int64_t m = t.MP;
    t.MP = 1;
    if (c.MP + V < c.MaxMP) {
      gained = m >= 1 ? m - 1 : V;
      c.MP += gained;
    } else {
      gained = std::max<std::int64_t>(0, c.MaxMP - c.MP);
      c.MP = std::max(c.MP, c.MaxMP);
    }
  }
  C.HealthSpellChanged(kHarmManaEffect, gained, 1);
  T.HealthSpellChanged(0, 0, 0);
}

// T loses `loss` HP (not below 0); a player caster is shown `shown`.
void HpLoss(TBaseObject& C, TBaseObject& T, std::int64_t loss, std::int64_t shown) {
  TAbility& t = T.Abil().m_WAbil;
  // Unlike HpDrain, this can take the target to 0.
  t.HP = t.HP > loss ? t.HP - loss : 0;
  T.HealthSpellChanged(0, 0, 0);
  if (shown > 0 && C.IsPlayerCharacter()) C.SendAttackEff(kHarmAttackEffDamage, T.m_sUserID, shown);
}

}  // namespace

void TBaseObject::RangeHarmObject(const TRangeHarmData& d) {
  const bool player = IsPlayerCharacter();
  // Opened before any drain can report a gain and closed after the loop. A return added in between
  // would skip the closing call.
  if (player) m_Player->BeginMergeShowAddHP();

  std::vector<TBaseObject*> candidates;
  // A range of 0 selects the creature of the running hook instead of a square. A negative range
  // goes to HarmCandidates, which returns nothing.
  if (d.DestRange != 0) {
    candidates = HarmCandidates(m_PEnvir, d.DestX, d.DestY, d.DestRange);
  } else if (combat::Live(m_Otherbject) && !m_Otherbject->m_boDeath && !m_Otherbject->m_boGhost) {
    candidates.push_back(m_Otherbject);
  }
  std::vector<TBaseObject*> eligible;
  // The validity test comes first because the others read the creature. The caster's own slaves,
  // creatures on another map and those in stick mode are dropped here, before n is taken for the
  // push draw.
  for (TBaseObject* t : candidates)
    if (combat::Live(t) && t->m_Master != this && t->m_PEnvir == m_PEnvir && !t->m_boStickMode &&
        MatchesTargetType(t, d.TargetType) && IsProperTarget(t))
      eligible.push_back(t);

  // Which pushable targets are pushed: MonNum flags drawn among them.
  const std::size_t n = eligible.size();
  std::vector<bool> flags(n, false);
  if (d.AddType == kPush && n > 0 && d.MonNum >= 0) {
    // A MonNum of 0, or one above n, flags everyone. A negative one skips this block, so no flag
    // is set and no target is pushed.
    const std::size_t k = (d.MonNum == 0 || static_cast<std::size_t>(d.MonNum) > n) ? n : static_cast<std::size_t>(d.MonNum);
    for (std::size_t i = 0; i < k; ++i) {
      // A draw that lands on a taken slot falls to the first free one, so exactly k flags are set
      // without drawing again. With n = 4 and k = 3, the draws 2, 2, 0 set flags 2, 0 and 1.
      const std::size_t p = static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(n)));
      if (!flags[p]) {
        flags[p] = true;
      } else {
        for (std::size_t j = 0; j < n; ++j)
          if (!flags[j]) {
            flags[j] = true;
            break;
          }
      }
    }
  }
  std::size_t flagCounter = 0;
  const std::int64_t V = d.TypeValue;

  for (TBaseObject* T : eligible) {
    bool hit = true;
    switch (d.AddType) {
      case kPush: {
        const bool immune = T->m_MagicState.boSteelBody || (T->CheckPlayer() && T->CheckStall("")) || T->CheckBoss();
        // An immune target uses up no flag and keeps hit true, so it stays put but still takes the
        // damage below.
        if (immune) break;
        const std::size_t i = flagCounter++;
        if (i >= n || !flags[i]) {
          // A target passed over by the draw is spared the damage and the animation as well as the
          // push.
          hit = false;
          break;
        }
        // The direction runs from the centre of the area to the target, so targets are driven
        // outwards. The message is sent after CharPushed and therefore carries the new position;
        // its last number is the result times 270, so 3 gives 810.
        const auto dir = static_cast<std::uint8_t>(GetNextDirection(d.DestX, d.DestY, T->m_nCurrX, T->m_nCurrY));
        const std::int32_t moved = T->CharPushed(dir, d.TypeValue, 1);
        T->Msg().SendRefMsg(RM_PUSH, GetBackDir(dir), T->m_nCurrX, T->m_nCurrY, std::int64_t(moved) * 270, "");
        break;
      }
      case kCool: T->MakePoison(POISON_COOL, V, 0, d.CheckTypeState, nullptr, 0); break;
      case kStone: T->MakePoison(POISON_STONE, V, 0, d.CheckTypeState, nullptr, 0); break;
      case kHpDrain: HpDrain(*this, *T, V); break;
      case kMpDrain: MpDrain(*this, *T, V); break;
      case kFixedLoss:
        if (!NoDamage(T)) HpLoss(*this, *T, V, V);
        break;
      case kSpider: T->MakePoison(POISON_SPIDER, V, 0, d.CheckTypeState, nullptr, 0); break;
      case kArmor: T->MakePoison(POISON_DAMAGEARMOR, V, 0, d.CheckTypeState, nullptr, 0); break;
      // Damage is used twice for this type: as an argument of the poison and again as the ordinary
      // hit below.
      case kDecHealth: T->MakePoison(POISON_DECHEALTH, V, d.Damage, d.CheckTypeState, nullptr, 0); break;
      case kLock: T->SetActorLock(d.TypeValue); break;
      case kSettleImmune:
        T->m_boUnSettle = true;
        T->Msg().SendDelayMsg(this, RM_DELAYUNMODEL1, 0, 0, 0, 0, "",
                              static_cast<std::uint32_t>(std::max<std::int64_t>(V, 1)));
        break;
      case kMaxHpPercent:
      case kHpPercent:
        if (!NoDamage(T)) {
          const std::int64_t base = d.AddType == kMaxHpPercent ? T->Abil().GetMaxHP() : T->Abil().GetHP();
          // V is a percentage of the maximum or of the current HP: 250 HP at 10 gives 25. A small
          // base still costs a point, since 3 HP at 10 rounds to 0 and is raised to 1.
          const std::int64_t loss =
              std::max<std::int64_t>(1, RoundHalfEven(static_cast<double>(base) / 100.0 * static_cast<double>(V)));
          HpLoss(*this, *T, loss, loss);
        }
        break;
      default: break;
    }
    // Done for every eligible target, including those that the next line spares from damage.
    T->SetTargetCreat(this);
    if (!hit || NoDamage(T)) continue;
    if (d.Damage > 0) {
      std::int64_t kind = 0, parried = 0;
      std::int64_t dmg = T->GetHitStruckDamage(this, d.Damage, kind, parried, 0);
      // The damage is taken before the messages are built, so the HP they carry is what remains
      // after the hit. Both messages have the same delay, the parried part queued first.
      T->StruckDamage(dmg, this, true, kHarmNoHookSkill);
      if (parried > 0)
        T->Msg().SendDelayMsg(combat::IdentSender(RM_STRUCK), RM_GEDANG, parried, T->Abil().GetHP(), T->Abil().GetMaxHP(),
                              combat::CretArg(this), "", kHarmShowDelayMs, kHarmNoHookSkill);
      const std::int32_t ident = kind == 1 ? RM_10100 : kind == 2 ? RM_Huixin : kind == 3 ? RM_HolyHit : RM_10101;
      T->Msg().SendDelayMsg(combat::IdentSender(RM_STRUCK), ident, dmg, T->Abil().GetHP(), T->Abil().GetMaxHP(),
                            combat::CretArg(this), "", kHarmShowDelayMs, kHarmNoHookSkill);
    }
    // Plays even when Damage is 0. The caster sends it, and iUserId names the target that shows
    // it.
    if (d.ModelEffectId > 0) {
      nlohmann::ordered_json e;
      e["iUserId"] = T->m_sUserID;
      e["sEffSrc"] = std::to_string(d.ModelEffectId);
      e["iFrame"] = 0;
      e["iCount"] = 1;
      e["iStartTime"] = GetUnixTime();
      e["iBehind"] = 0;
      e["offsetX"] = 0;
      e["offsetY"] = 0;
      uMsg->SendRefMsg(RM_PEOPLEEFFECT, 1, 0, 0, 0, JsonDump(nlohmann::ordered_json::array({e})));
    }
  }

  if (player) {
    const std::int64_t total = m_Player->EndMergeShowAddHP();
    if (total > 0) SendAttackEff(kHarmAttackEffLeech, m_sUserID, total);
  }
}

}  // namespace quarn
