// Healing over time: the single heal (skill 2) and the group heal (skill
// 29) put buff 45 on a hurt friend; the buff step draws each tick's share
// from the total in nParam1.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"

namespace quarn {

namespace {

constexpr std::int32_t kHealSkill = 2;        // SKILL_HEALLING
constexpr std::int32_t kBigHealSkill = 29;    // SKILL_BIGHEALLING
constexpr std::int32_t kExtraHealSkill = 129;  // SKILL_EXTRAHEAL
constexpr std::int32_t kHealBuff = 45;         // BUFF_SkillAdd_Hp
// A heal whose interval times ticks is shorter than this gives no buff.
constexpr std::int64_t kHealMinSpanMs = 200;

bool HealKnowsExtraHeal(TBaseObject* caster) {
  std::uint8_t lv = 0;
  IPlayerCore* p = caster->PlayerCore();
  return p != nullptr && p->LearnedMagicLevel(kExtraHealSkill, lv);
}

bool HealHasBuff(TBaseObject* o) { return o->Buff() != nullptr && o->Buff()->FindBuff(kHealBuff); }

// The spirit bonuses of a heal skill: to the total (settings (s,5,0) and
// (s,5,1)) and to the extra value (settings (s,5,2) and (s,5,3)).
void HealSpiritBonus(std::int32_t s, std::int64_t sc2, std::int64_t& heal, std::int64_t& extra) {
  heal = 0;
  if (const std::int32_t a = SkillCfg(s, 5, 0), b = SkillCfg(s, 5, 1); a > 0 && b > 0)
    heal = combat::Round(static_cast<double>(sc2 / a) * b / 1000.0);
  if (const std::int32_t c = SkillCfg(s, 5, 2), d = SkillCfg(s, 5, 3); c > 0 && d > 0)
    extra += combat::SatMul(sc2 / c, d);
}

// Puts the filled heal on `target`: the player's script label, the
// extra-heal flag, the first-tick stamp and buff 45.
bool HealPut(TBaseObject* caster, TBaseObject* target, const TMagic& magic, TOtherParam& p, std::int64_t nPlanned) {
  if (target->CheckPlayer())
    if (IPlayerCore* tp = target->PlayerCore())
      tp->FuncNpcCallArgs("@MagTagFuncEx" + std::to_string(magic.wMagicID),
                          {caster->m_sUserID, std::to_string(nPlanned)});
  target->FCheckSkillAddHPTick = GetTickCount64() + static_cast<Tick>(std::max(magic.nDelayDefault, 0));
  if (magic.nDelayCell > 0) p.nParam2 = magic.nDelayCell;
  ICreatureBuff* buff = target->Buff();
  return buff != nullptr && buff->AddBuffParam(kHealBuff, p.nParam2 * p.nParam3 + magic.nDelayDefault + 1, 1, p);
}

}  // namespace

bool TMagicManager::MagHealing(TBaseObject* PlayObject, TBaseObject* TargeTBaseObject, TUserMagic* UserMagic,
                               double /*leup*/) {
  try {
    if (PlayObject == nullptr || UserMagic == nullptr || UserMagic->MagicInfo == nullptr) return false;
    if (!combat::Live(TargeTBaseObject) || HealHasBuff(TargeTBaseObject)) return false;
    const std::int32_t L = UserMagic->btLevel;
    const std::int64_t I = SkillCfg(kHealSkill, 1, L);
    const std::int64_t N = static_cast<std::int64_t>(SkillCfg(kHealSkill, 2, L)) + 1;
    const std::int64_t P = SkillCfg(kHealSkill, 3, L);
    std::int64_t E = SkillCfg(kHealSkill, 4, L);
    std::int64_t H = combat::Round(static_cast<double>(TargeTBaseObject->Abil().GetMaxHP()) * P / 1000.0);
    std::int64_t bonus = 0;
    HealSpiritBonus(kHealSkill, PlayObject->Abil().GetSc2(), bonus, E);
    if (bonus > 0) H += bonus;
    // Two negative settings multiply past the guard: both must be 1 or more.
    if (I < 1 || N < 1 || I * N < kHealMinSpanMs) return false;
    TOtherParam p;
    p.nParam1 = H;
    p.nParam2 = I;
    p.nParam3 = N;
    p.nParam4 = E;
    p.nParam5 = L;
    p.nParam6 = HealKnowsExtraHeal(PlayObject) ? 1 : 0;
    p.nParam7 = combat::Round(static_cast<double>(H) / static_cast<double>(N));
    const bool ok = HealPut(PlayObject, TargeTBaseObject, *UserMagic->MagicInfo, p, (N - 1) * p.nParam7);
    if (ok && PlayObject->m_boAbilSeeHealGauge)
      PlayObject->Msg().SendMsg(TargeTBaseObject, RM_10414, 0, 0, 0, 0, "", 0, PlayObject->m_btCurrSkillId);
    return ok;
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[TMagicManager.MagHealing] ") + e.what());
    return false;
  }
}

bool TMagicManager::MagBigHealing(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nX, std::int32_t nY) {
  try {
    if (PlayObject == nullptr || UserMagic == nullptr || UserMagic->MagicInfo == nullptr) return false;
    const TMagic& magic = *UserMagic->MagicInfo;
    std::vector<TBaseObject*> list;
    TBaseObject::GetMapBaseObjects(PlayObject->m_PEnvir, nX, nY, 1, &list);
    const std::int32_t L = UserMagic->btLevel;
    const std::int64_t P1 = SkillCfg(kBigHealSkill, 1, L);
    const std::int64_t P2 = SkillCfg(kBigHealSkill, 2, L);
    const std::int64_t P3 = SkillCfg(kBigHealSkill, 3, L);
    std::int64_t P4 = SkillCfg(kBigHealSkill, 4, L);
    std::int64_t bonus = 0;
    HealSpiritBonus(kBigHealSkill, PlayObject->Abil().GetSc2(), bonus, P4);
    const bool extra = HealKnowsExtraHeal(PlayObject);
    bool result = false;
    for (TBaseObject* o : list) {
      if (o == nullptr || !PlayObject->IsProperFriend(o)) continue;
      if (combat::Live(o) && o->Abil().GetHP() < o->Abil().GetMaxHP()) {
        if (HealHasBuff(o)) continue;  // no gauge message either
        // The same guard as the single heal: an interval or tick count below 1 heals nothing.
        if (P1 >= 1 && P2 + 1 >= 1) {
          const std::int64_t total = combat::Round(static_cast<double>(o->Abil().GetMaxHP()) * P3 / 1000.0);
          TOtherParam p;
          p.nParam1 = total + bonus;
          p.nParam2 = P1;
          p.nParam3 = P2 + 1;
          p.nParam4 = P4;
          p.nParam5 = L;
          p.nParam6 = extra ? 1 : 0;
          p.nParam7 = combat::Round(static_cast<double>(total) / static_cast<double>(P2 + 1));
          if (HealPut(PlayObject, o, magic, p, P2 * p.nParam7)) result = true;
        }
      }
      if (PlayObject->m_boAbilSeeHealGauge)
        PlayObject->Msg().SendMsg(o, RM_10414, 0, 0, 0, 0, "", 0, PlayObject->m_btCurrSkillId);
    }
    return result;
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[TMagicManager.MagBigHealing] ") + e.what());
    return false;
  }
}

}  // namespace quarn
