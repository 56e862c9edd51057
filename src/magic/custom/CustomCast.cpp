// The cast of a custom magic: gates, items, the script hook, the power, the
// distance test by shape, the cast shown and the tips; and the damage of
// one target.
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/custom/CustomCastParts.h"
#include "magic/custom/CustomMagicSide.h"
#include "magic/formula/Formulation.h"
#include "magic/power/PowerRolls.h"
#include "magic/spell/SpellArea.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"

namespace quarn {

namespace {

// Carries out the cast of a custom magic and settles its damage on single targets.
// DoSpellCustomMagic passes the gates, then either recalls a monster or works out one power figure
// and hands it to the routine for the magic's shape. DamageOne takes such a figure, rolls for a
// miss, applies or queues the damage and adds the magic's effects. Item skill power comes through
// a process-wide ICustomMagicSide pointer, which may be null and is tested before use.
std::atomic<ICustomMagicSide*> g_CustomSide{nullptr};

constexpr std::int32_t kDefaultHitDelayMs = 400;
constexpr std::uint8_t kCustomMissEffect = 3;
// The struck message by critical-hit kind 0 to 3.
constexpr std::int32_t aDmgType[4] = {RM_10101, RM_10100, RM_Huixin, RM_HolyHit};

using custom::Live;


void MissEffect(TBaseObject* A, TBaseObject* T) {
  for (TBaseObject* who : {A, T})
    if (who->CheckPlayer()) who->SendAttackEff(kCustomMissEffect, T->m_sUserID, 0);
}

// Lowers HP directly, past GetHitStruckDamage and StruckDamage, and stops at 0. The caller has to
// queue the struck message itself.
void TrueDamage(TBaseObject* T, std::int64_t P) {
  MyAbil& a = T->Abil();
  a.SetHp(std::max<std::int64_t>(0, a.GetHP() - P));
}

}  // namespace

// The acquire here pairs with the release in the setter, so a thread that sees the pointer also
// sees the object set up before it was published. The pointer is not owned, and the object must
// outlive its use.
ICustomMagicSide* CustomMagicSide() { return g_CustomSide.load(std::memory_order_acquire); }
void SetCustomMagicSide(ICustomMagicSide* side) { g_CustomSide.store(side, std::memory_order_release); }

void TCustomMagicManager::BadDataOnce(std::int32_t nMagicID, const std::string& what) {
  static std::mutex mu;
  static std::set<std::pair<std::int32_t, std::string>> said;
  {
    std::lock_guard<std::mutex> g(mu);
    // Each pair of magic and text is logged once for the life of the process. The lock is released
    // before the log call.
    if (!said.emplace(nMagicID, what).second) return;
  }
  OutErrorLog("[CustomMagic] magic " + std::to_string(nMagicID) + ": " + what + ", that part does nothing");
}

std::int64_t TCustomMagicManager::GetPowerCustom(TBaseObject* caster, std::int64_t nBase,
                                                 const TUserMagic* UserMagic) {
  const TMagic* m = UserMagic ? UserMagic->MagicInfo.get() : nullptr;
  if (!m || !caster) return 0;
  // A rolled base plus a share that grows with level: with nBase 40, train level 3 and level 1,
  // the share is 40 / 4 * 2 = 20.
  std::int64_t p = LuckyPower(m->btDefPower, std::int64_t(m->btDefMaxPower) - m->btDefPower,
                              caster->Abil().m_nLuck) +
                   combat::Round(static_cast<double>(nBase) / (m->btTrainLv + 1) * (UserMagic->btLevel + 1));
  // With a rate of 50 and nBase 40, type 1 adds 50 percent of nBase, that is 20, and type 2 adds a
  // flat 50.
  if (m->btRateType == 1) p += combat::Round(static_cast<double>(nBase) / 100.0 * m->nRatePower);
  else if (m->btRateType == 2) p += m->nRatePower;
  return p;
}

void TCustomMagicManager::SendTips(TBaseObject* caster, const TCustomMagic& rec, std::int32_t nIndex) {
  // The range test must precede the array access. The cast uses index 1 for missing items and
  // index 0 once it has run through.
  if (!caster || !caster->CheckPlayer() || nIndex < 0 || nIndex > 2) return;
  const TCMagicTip& tip = rec.MagicTip[static_cast<std::size_t>(nIndex)];
  if (!tip.bEnable || tip.sTip.empty()) return;
  if (IPlayerCore* p = caster->PlayerCore()) p->SysMsg(tip.sTip, c_Red, t_Hint);
}

bool TCustomMagicManager::DoSpellCustomMagic(TBaseObject* A, TUserMagic* U, std::int32_t nX, std::int32_t nY,
                                             TBaseObject* T, std::uint8_t /*btReleaseMagic*/) {
  if (!Live(A) || !A->m_PEnvir || !U || !U->MagicInfo.get()) return false;
  // a replaced table stays whole for the length of a cast
  const std::shared_ptr<const TCustomMagicTable> table = CustomMagicList();
  auto found = table->find(U->wMagIdx);
  if (found == table->end()) return false;
  const TCustomMagic& C = found->second;
  const TMagic& magic = *U->MagicInfo;
  // A target that fails Live is dropped, and the cast goes on towards nX and nY.
  if (!Live(T)) T = nullptr;

  // gates
  if (!C.boUseInSafe && ((T && T->InSafeZone()) || A->InSafeZone())) return false;
  if (!C.boUseInCityWar && ((T && T->InCastleWarArea()) || A->InCastleWarArea())) return false;
  if (C.MagicItem && !CheckMagicItem(A, C)) {
    SendTips(A, C, 1);
    return false;
  }
  // A script can stop a player's cast by answering true; it gets an empty id when there is no
  // target.
  if (A->CheckPlayer())
    if (IPlayerCore* p = A->PlayerCore())
      if (p->FuncNpcCallByStop("@custommagicdamage" + std::to_string(C.nMagicID), {T ? T->m_sUserID : ""}))
        return false;

  bool result = false;
  // A recall skips power, distance and shape, but still ends with the closing tip.
  if (C.nMode == 4 && C.cmRecall) {
    result = RecallMonster(A, U, C);
  } else {
    // power
    const TGameConfig& cfg = combat::Cfg();
    const bool playerCaster = combat::IsPlayerRace(A);
    const double r = playerCaster ? 1.0 + cfg.nMagicAddRate / 100.0 : 1.0;
    std::int64_t P = 0;
    // When GetFMPower returns true, its value in P stands and the calculation below is skipped.
    if (playerCaster && !GetFMPower(A, U, P, r)) {
      std::int32_t attr = C.nPowerAttr;
      // Attribute 3 follows the job: 0, 1 and 2 choose Dc, Mc and Sc, and any other job falls back
      // to Dc.
      if (attr == 3) attr = A->m_btJob <= 2 ? A->m_btJob : 0;
      const MyAbil& a = A->Abil();
      std::int64_t lo = a.GetDc1(), hi = a.GetDc2();
      if (attr == 1) lo = a.GetMc1(), hi = a.GetMc2();
      else if (attr == 2) lo = a.GetSc1(), hi = a.GetSc2();
      P = A->GetAttackPower(GetPowerCustom(A, MPow(U, a.m_nLuck), U) + lo, hi - lo + 1, r, magic.btMcType);
      if (C.nPowerAttr != 0) {
        if (magic.btRateType == 1) P += combat::Round(static_cast<double>(P) / 100.0 * magic.nRatePower);
        else if (magic.btRateType == 2) P += magic.nRatePower;
      }
    }
    // item and skill modifiers
    std::int64_t k = 0;
    ICustomMagicSide* side = CustomMagicSide();
    // players and heroes carry skill power on their items and scripts
    if (playerCaster || A->CheckHero()) {
      if (IPlayerCore* p = A->PlayerCore()) P += p->GetUserMagicPower(C.nMagicID, 0, P);
      if (side) k += side->ItemSkillPower(A, C.nMagicID, false);
    }
    if (T && (combat::IsPlayerRace(T) || T->CheckHero())) {
      // The target's share is worked out from P as already raised by the caster's own bonus, so
      // the order of the two matters.
      if (IPlayerCore* p = T->PlayerCore()) P -= p->GetUserMagicPower(C.nMagicID, 1, P);
      if (side) k -= side->ItemSkillPower(T, C.nMagicID, true);
      A->SetTargetCreat(T);
    }
    // Both sides' percentages are summed first: 30 for the caster against 50 for the target gives
    // -20, and 500 becomes 400. Below -100 the result would be negative and is held at 0.
    if (k != 0) P = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::trunc(P * (k / 100.0 + 1))));

    // distance and shape
    const std::int32_t d = T ? custom::Chebyshev(A->m_nCurrX, A->m_nCurrY, T->m_nCurrX, T->m_nCurrY)
                             : custom::Chebyshev(A->m_nCurrX, A->m_nCurrY, nX, nY);
    bool onSelf = false;
    switch (C.nTargetType) {
      case 0:
        // Out of range leaves at once, with neither the cast shown nor the closing tip.
        if (d > C.TargetParam[0]) return false;
        result = DoSpellOfSingle(A, U, nX, nY, T, C, P);
        break;
      case 1:
        // A first parameter of 0 or less centres the area on the caster and needs no distance
        // test.
        if (C.TargetParam[0] > 0) {
          if (d > C.TargetParam[0]) return false;
        } else {
          nX = A->m_nCurrX;
          nY = A->m_nCurrY;
          onSelf = true;
        }
        result = DoSpellOfRange(A, U, nX, nY, T, C, P);
        break;
      case 2:
        result = DoSpellOfLine(A, U, nX, nY, C, P);
        onSelf = true;
        break;
      case 3:
        // The arc needs its target, or the aimed cell when there is none, within one cell.
        if (d > 1) return false;
        result = DoSpellOfArc(A, U, nX, nY, T, C, P);
        onSelf = true;
        break;
      default:
        BadDataOnce(C.nMagicID, "unknown shape " + std::to_string(C.nTargetType));
        return false;
    }
    // With boEveryEffect set, no cast is shown here. Otherwise the target is tested again, since
    // the shape routine may have ended it.
    if (!C.boEveryEffect) {
      if (onSelf) A->SendMagicFire(magic, A);
      else if (Live(T)) A->SendMagicFire(magic, T);
      else A->SendMagicFire(magic, nX, nY, "");
    }
  }
  SendTips(A, C, 0);
  return result;
}

// The result says whether a mode 1 hit passed the first parry roll, not whether HP was lost. Mode
// 2 only adds effects and returns false.
bool TCustomMagicManager::DamageOne(TBaseObject* A, TUserMagic* U, const TCustomMagic& C, TBaseObject* T,
                                    std::int64_t P) {
  if (!Live(A) || !Live(T)) return false;
  bool hit = false;
  if (C.nMode == 1 && A->IsProperTarget(T)) {
    // The setting chooses the scale of the roll. On the scale of 10 with a parry of 3, draws 0 to
    // 2 miss and 3 to 9 land.
    const TGameConfig& cfg = combat::Cfg();
    const bool landed = cfg.boNewMagicMissType ? GameRandom(10000) >= T->Abil().MagicParry(10000)
                                               : GameRandom(10) >= T->Abil().MagicParry(10);
    if (!landed) {
      MissEffect(A, T);
    } else {
      hit = true;
      T->SetLastHiter(A);
      const std::int32_t delay = spell::HitDelayOf(A, T, U ? U->MagicInfo.get() : nullptr, kDefaultHitDelayMs);
      // A negative delay would become a very long wait once cast to unsigned.
      const auto wait = static_cast<std::uint32_t>(std::max(delay, 0));
      // HP is read when the message is queued, so calling this after the damage sends the reduced
      // value.
      auto queueStruck = [&](std::int32_t ident, std::int64_t amount) {
        T->Msg().SendDelayMsg(combat::IdentSender(RM_STRUCK), ident, amount, T->Abil().GetHP(), T->Abil().GetMaxHP(),
                              combat::CretArg(A), "", wait, C.nMagicID);
      };
      if (C.nPowerAttr == 0) {
        const std::int32_t speed = T->Abil().m_btSpeedPoint;
        // A second roll for attribute 0: accuracy 12 against speed 15 misses on 13 and 14. The hit
        // still counts, but with P at 0 no damage follows.
        if (speed > 0 && A->Abil().m_btHitPoint < GameRandom(speed)) {
          P = 0;
          MissEffect(A, T);
        }
        if (P > 0) {
          if (C.nRealHarm == 0) {
            std::int64_t kind = 0, blocked = 0;
            P = T->GetHitStruckDamage(A, P, kind, blocked, C.nMagicID);
            if (blocked > 0) queueStruck(RM_GEDANG, blocked);
            if (P > 0) {
              // Added after GetHitStruckDamage, so that call does not reduce this bonus.
              P = A->AddPoserFrmMon(P, T);
              T->StruckDamage(P, A, true, C.nMagicID);
              // The mask keeps the index inside the four entries: a kind of 5 would read entry 1.
              queueStruck(kind > 0 ? aDmgType[kind & 3] : RM_10101, P);
            }
          } else if (C.nRealHarm == 1) {
            TrueDamage(T, P);
            queueStruck(RM_10101, P);
          }
        }
      } else if (C.nPowerAttr == 1 || C.nPowerAttr == 2) {
        if (GameRandom(100) >= T->Abil().MagicParry(100)) {
          // Ordinary magic damage is not taken here but sent to the caster as a delayed message
          // naming the target, so the target's HP is still unchanged when this method returns.
          if (C.nRealHarm == 0) {
            A->Msg().SendDelayMsg(A, RM_DELAYMAGIC, P, spell::CellOf(T), 2, combat::CretArg(T), "", wait,
                                  C.nMagicID);
          } else if (C.nRealHarm == 1) {
            TrueDamage(T, P);
            queueStruck(RM_10101, P);
          }
        }
      }
    }
  }
  // Mode 2 needs no roll, mode 1 needs a hit. P is passed as the steps above left it, and a
  // missing U counts as level 0.
  if (C.nMode == 2 || (C.nMode == 1 && hit))
    DoAddEffect(C, A, T, U ? U->btLevel : 0, false, 0, 0, P);
  return hit;
}

}  // namespace quarn
