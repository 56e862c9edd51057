// Summoned servants: the skeleton (17), the super skeleton (105), the
// divine beast (30), the angel (1055) and the flame demon (140). Each takes
// the servant's name, count and experience level from its settings and its
// level table, has the caster make it, sets its speeds and tells the
// client; a failed summon calls the existing servants of that name back.
#include <string>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/MsgManage.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "magic/spell/SpellArea.h"
#include "magic/spell/SpellPlayerSide.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

constexpr std::int32_t kSkeletonSkill = 17, kSuperSkeletonSkill = 105, kSinSuSkill = 30, kFlameDemonSkill = 140;
constexpr std::int32_t kSummonRows = 10;
constexpr std::uint64_t kOwnSpeedsMask = 4;  // its speeds come from its per-level attribute list
constexpr std::int64_t kDefaultRoyaltySec = 864000;  // ten days
constexpr std::int64_t kSecPerHour = 3600;
constexpr bool kSinSuDCEx = true;  // the divine beast passes 10

// What one summon asks of the caster's MakeSlave.
struct TSummon {
  std::string sName;
  std::int32_t nMakeLevel = 0, nExpLevel = 0, nCount = 0;
  bool bDCEx = false;
  bool boSpeeds = false;  // set the speeds below
  bool boHitTime = true;  // m_nHitTime too (the flame demon keeps its own)
  std::int32_t nMoveTime = 0, nHitTime = 0;
};

std::int64_t ServantRoyalty() {
  const std::int32_t h = combat::Cfg().nBBMutinyTime;
  return h >= 1 ? static_cast<std::int64_t>(h) * kSecPerHour : kDefaultRoyaltySec;
}

// The last row that applies to the caster's level, rows while the row's
// nHumLevel is not 0 (the angel's: above 0).
void ServantRows(const TRecallMigic (&rows)[kSummonRows], std::int32_t nLevel, bool positiveOnly, TSummon& s) {
  for (const TRecallMigic& r : rows) {
    if (positiveOnly ? r.nHumLevel <= 0 : r.nHumLevel == 0) break;
    if (nLevel < r.nHumLevel) continue;
    s.sName = r.sMonName;
    s.nExpLevel = r.nLevel;
    s.nCount = r.nCount;
  }
}

void ServantTell(TBaseObject* c, const std::string& s) {
  if (IPlayerCore* p = c->PlayerCore()) p->SysMsg(s, c_Red, t_Hint);
}

// Steps 5 to 7 of every summon; recall: call the existing ones back on a failure.
bool ServantMake(TBaseObject* c, const TUserMagic* um, const TSummon& s, bool recall) {
  TBaseObject* slave =
      c->MakeSlave(s.sName, s.nMakeLevel, s.nExpLevel, s.nCount, ServantRoyalty(), s.bDCEx, um->wMagIdx);
  if (!spell::Live(slave)) {
    if (recall) c->RecallSlave(s.sName);
    return false;
  }
  slave->m_MonSkillID = um->wMagIdx;
  if (s.boSpeeds && (slave->m_nObjMask & kOwnSpeedsMask) == 0) {
    if (s.boHitTime) slave->m_nHitTime = s.nHitTime;
    slave->SetNextHitTime(s.nHitTime);
    slave->m_nMoveTime = s.nMoveTime;
    slave->SetNextWalkTime(s.nMoveTime);
  }
  if (ISpellPlayerSide* side = SpellPlayerSide()) side->SetMakeSlaveCount(c, s.nCount - 1);
  c->Msg().SendDefMessage(SM_DOGDIE, 1, s.nCount, slave->m_MonSkillID, 0, "");
  return true;
}

// The model of the family: skeleton, super skeleton and divine beast.
bool ServantSummon(TBaseObject* c, TUserMagic* um, std::int32_t nForceLevel, std::int32_t skill,
                   const std::string& sDefault, std::int32_t nDefaultCount, const TRecallMigic (&rows)[kSummonRows],
                   bool bDCEx) {
  if (!spell::CastReady(c, um)) return false;
  const std::int32_t L = um->btLevel;
  TSummon s;
  s.sName = sDefault;
  s.nMakeLevel = nForceLevel == -1 ? L : nForceLevel;
  s.nExpLevel = L;
  s.nCount = nDefaultCount;
  s.bDCEx = bDCEx;
  s.boSpeeds = true;
  s.nMoveTime = spell::S(skill, 1, s.nMakeLevel);
  s.nHitTime = spell::S(skill, 2, s.nMakeLevel);
  ServantRows(rows, c->Abil().GetLevel(), false, s);
  return ServantMake(c, um, s, true);
}

}  // namespace

bool TMagicManager::MagMakeSlave(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nForceLevel) {
  return spell::Guard("MagMakeSlave", false, [&] {
    const TGameConfig& g = combat::Cfg();
    return ServantSummon(PlayObject, UserMagic, nForceLevel, kSkeletonSkill, g.sSkeleton, g.nSkeletonCount,
                         g.SkeletonArray, false);
  });
}

bool TMagicManager::MagMakeSlaveEX(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nForceLevel) {
  return spell::Guard("MagMakeSlaveEX", false, [&] {
    const TGameConfig& g = combat::Cfg();
    return ServantSummon(PlayObject, UserMagic, nForceLevel, kSuperSkeletonSkill, g.sSuperSkeleton,
                         g.nSuperSkeletonCount, g.SuperSkeletonArray, false);
  });
}

bool TMagicManager::MagMakeSinSuSlave(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nForceLevel) {
  return spell::Guard("MagMakeSinSuSlave", false, [&] {
    const TGameConfig& g = combat::Cfg();
    return ServantSummon(PlayObject, UserMagic, nForceLevel, kSinSuSkill, g.sDragon, g.nDragonCount, g.DragonArray,
                         kSinSuDCEx);
  });
}

bool TMagicManager::MagMakeAngelSlave(TBaseObject* PlayObject, TUserMagic* UserMagic) {
  return spell::Guard("MagMakeAngelSlave", false, [&] {
    if (!spell::CastReady(PlayObject, UserMagic)) return false;
    const TGameConfig& g = combat::Cfg();
    TSummon s;
    s.sName = g.sAngel;
    s.nMakeLevel = s.nExpLevel = UserMagic->btLevel;
    s.nCount = g.nAngelCount;
    ServantRows(g.AngleArray, PlayObject->Abil().GetLevel(), true, s);
    return ServantMake(PlayObject, UserMagic, s, g.boAngleReaptCallBack);
  });
}

bool TMagicManager::MagMakeFlameDemon(TBaseObject* PlayObject, TUserMagic* UserMagic) {
  return spell::Guard("MagMakeFlameDemon", false, [&] {
    if (!spell::CastReady(PlayObject, UserMagic)) return false;
    if (const std::int32_t n = spell::S(kFlameDemonSkill, 6, 0); n > 0) {
      std::int32_t idx = 0;
      std::uint8_t shape = 0;
      if (!CheckAmulet(PlayObject, n, 1, idx, shape, nullptr, 0)) {
        ServantTell(PlayObject, "需要佩带《护身符》才能使用");
        return false;
      }
    }
    const std::int32_t L = UserMagic->btLevel;
    TSummon s;
    s.sName = spell::SText(kFlameDemonSkill, 1, L);
    s.nMakeLevel = s.nExpLevel = spell::S(kFlameDemonSkill, 2, L);
    s.nCount = spell::S(kFlameDemonSkill, 4, L);
    s.boSpeeds = true;
    s.boHitTime = false;
    s.nMoveTime = spell::S(kFlameDemonSkill, 5, L);
    s.nHitTime = spell::S(kFlameDemonSkill, 3, L);
    return ServantMake(PlayObject, UserMagic, s, true);
  });
}

}  // namespace quarn
