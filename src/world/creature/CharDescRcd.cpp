// GetCharDesc: the packed description record a client draws a creature
// from. Player-side values (intervals, looks, castle, stall, light) come
// from the player core through IPlayerCore::GetCharDescInfo.
#include "world/creature/CombatCommon.h"
#include "world/creature/CharDescRcd.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/ProcessGlobals.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

constexpr std::uint8_t kDescSecretNameColor = 2;
constexpr std::uint8_t kDescSecretHidesGuild = 8;
constexpr std::uint8_t kDescSecretLooks = 16;
constexpr std::int64_t kDescSysValFindMe = 16;
constexpr std::int64_t kDescSysValHideHair = 64;
constexpr std::int32_t kDescLightStdMode = 30;

// HP and MP beyond the record's 32-bit fields saturate; negatives are 0.
std::uint32_t DescU32(std::int64_t v) {
  if (v <= 0) return 0;
  if (v > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

std::uint8_t DescSecret(const TBaseObject* b) { return b->m_PEnvir ? b->m_PEnvir->Flag.nSecretConfig : 0; }

bool DescInfoOf(TBaseObject* b, TCharDescPlayerInfo& info) {
  IPlayerCore* p = b ? b->PlayerCore() : nullptr;
  return p && p->GetCharDescInfo(info);
}

}  // namespace

std::string TBaseObject::GetCharDesc(std::int32_t /*n*/, TBaseObject* viewer, bool AShowMasterName) {
  TCharDescRcd r;
  std::memset(&r, 0, sizeof(r));
  const TGameConfig& cfg = combat::Cfg();
  TCharDescPlayerInfo info;
  DescInfoOf(this, info);
  const std::uint8_t secret = DescSecret(this);
  const bool masterLive = combat::Live(m_Master);
  // Beyond his user id, a master on another world thread is not read.
  const bool masterHere = MasterHere() != nullptr;
  bool nameSet = false;

  r.m_sUserID.Set(m_sUserID);
  r.m_wRaceServer = m_wRaceServer;
  if (CheckPlayer()) {
    r.WalkCurrSpeed = info.nWalkInterval;
    r.RunCurrSpeed = info.nRunInterval;
    r.AttackCurrSpeed = info.nHitInterval;
    r.MagicCurrSpeed = info.nMagicHitInterval;
  } else {
    r.WalkCurrSpeed = m_nWalkSpeed;
    r.RunCurrSpeed = m_nWalkSpeed;
    if (CheckPlayMon() && masterLive && m_Master->CheckPlayer()) {
      r.AttackCurrSpeed = info.nHitInterval;
      TCharDescPlayerInfo masterInfo;
      if (masterHere && DescInfoOf(m_Master, masterInfo)) r.MagicCurrSpeed = masterInfo.nMagicHitInterval;
    }
  }

  const std::int64_t sysVal0 = m_Player ? m_Player->GetSysVal(0) : 0;
  if (CheckPlayer()) {
    r.boShenMiRen = info.boHatShowName;
    r.boIsPlayer = true;
    if (combat::Live(viewer)) r.GuildRelation = GetGuildRelation(this, viewer);
    r.sex = m_btGender;
    r.RangeCanFindMe = (sysVal0 & kDescSysValFindMe) != 0 ? 1 : 0;
    r.nFootID = info.nFootID;
    if (!info.boShowEffSelf) {
      r.nTotleTime = info.nTotleTime;
      r.nPerTime = info.nPerTime;
      r.nTransparent = info.nTransparent;
      r.nColor = info.nColor;
    }
    r.Job = m_btJob;
    r.OffLine = m_boOffLinePlay;
    if ((sysVal0 & kDescSysValHideHair) != 0 && !cfg.bIntegratedFashionShowHair) {
      r.Hair = 0;
    } else {
      r.Hair = m_btHair;
      r.HairColor = m_btHairColor;
    }
    if ((secret & kDescSecretLooks) != 0) {
      r.boPEnvir = true;
      r.weaponID = m_PEnvir->Flag.nSecretWeaponID;
      r.clothID = m_PEnvir->Flag.nSecretClothID;
    } else {
      r.weaponID = info.looks.weaponID;
      r.clothID = info.looks.clothID;
      r.clothEff = info.looks.clothEff;
      r.weaponEff = info.looks.weaponEff;
      r.CapID = info.looks.CapID;
    }
    r.Group = m_Player && m_Player->InOwnedGroup() ? 1 : 0;
    if ((secret & kDescSecretHidesGuild) == 0 && !r.boShenMiRen) {
      std::string guildName;
      if (m_MyGuild) {
        r.boHaveGuild = true;
        r.GuildID.Set(m_MyGuild->GuildID().empty() ? m_sGuildID : m_MyGuild->GuildID());
        guildName = m_sGuildName;
        r.Rank = m_nGuildRankNo;
        r.RankName.Set(m_sGuildRankName);
        if (info.boCastleMember) {
          r.boHaveCastle = true;
          r.CastleName.Set(info.sCastleName);
        }
      }
      if (IsKuaFu()) {
        r.Name.Set(info.sLocalServer + "_" + GetHeadShow(AShowMasterName));
        nameSet = true;
        if (!guildName.empty()) guildName = info.sLocalServer + "_" + guildName;
      }
      r.GuildName.Set(guildName);
    }
    r.pklv = info.nPKLevelEx;
    if (m_boStallFlag) r.StallName.Set(info.sStallName);
    r.HorseAppr = info.dwHorseAppr;
  } else if (CheckHero()) {
    r.boIsHero = true;
    r.sex = m_btGender;
    r.Hair = m_btHair;
    r.HairColor = m_btHairColor;
    r.Job = m_btJob;
    r.weaponID = info.looks.weaponID;
    r.clothID = info.looks.clothID;
    r.clothEff = info.looks.clothEff;
    r.weaponEff = info.looks.weaponEff;
    r.CapID = info.looks.CapID;
    if (masterLive) {
      r.MasterId.Set(m_Master->m_sUserID);
      if (masterHere && m_Master->m_MyGuild) {
        r.GuildName.Set(m_Master->m_sGuildName);
        r.GuildID.Set(m_Master->m_MyGuild->GuildID().empty() ? m_Master->m_sGuildID : m_Master->m_MyGuild->GuildID());
      }
    }
    if ((sysVal0 & kDescSysValHideHair) != 0) r.Hair = 0;
  } else if (CheckPlayMon()) {
    r.boIsPlayMon = true;
    r.sex = m_btGender;
    r.Hair = m_btHair;
    r.HairColor = m_btHairColor;
    r.Job = m_btJob;
    r.weaponID = info.looks.weaponID;
    r.clothID = info.looks.clothID;
    if (masterLive) {
      r.boHaveMaster = true;
      r.MasterId.Set(m_Master->m_sUserID);
    }
  } else if (CheckMon() || CheckGuild() || CheckPet()) {
    r.boIsMon = true;
    r.boIsGuild = true;
    r.clothID = m_wAppr;
    r.nIsBoss = m_boIsBoss;
    if (masterLive) {
      r.boHaveMaster = true;
      r.MasterId.Set(m_Master->m_sUserID);
    }
    if (cfg.nShowOwnerName == 1 && combat::Live(m_ExpHitter) && SameThreadAs(m_ExpHitter)) {
      TBaseObject* owner = m_ExpHitter;
      if (owner->CheckPlayer()) {
        r.OwnerID.Set(owner->m_sUserID);
        r.OwnerName.Set(owner->m_sShowName.empty() ? owner->m_sCharName : owner->m_sShowName);
      } else if (combat::Live(owner->m_Master) && SameThreadAs(owner->m_Master) && owner->m_Master->CheckPlayer()) {
        r.OwnerID.Set(owner->m_Master->m_sUserID);
        r.OwnerName.Set(owner->m_Master->m_sCharName);
      }
    }
  } else if (CheckNpc()) {
    r.clothID = m_wAppr;
    r.RevivalTick = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_dwRevivalTick & 0xFFFFFFFFu));
    r.Times = m_nViewRange;
  }

  if (CheckPlayer()) {
    std::uint32_t helmet = 0, weapon = 0, dress = 0;  // packed fields take no references
    ConvertColorMaskToInt(helmet, weapon, dress);
    r.HelmetColorMask = helmet;
    r.WeaponColorMask = weapon;
    r.DressColorMask = dress;
  }
  if (CheckMon()) {
    r.BoShowLevel = cfg.boShowMonLevel;
    r.BoShowLevelFlag = cfg.boShowMonLevelFlag;
  } else {
    r.BoShowLevel = true;
    r.BoShowLevelFlag = true;
  }
  if (CheckPlayer()) {
    r.nsetloading = info.nSetLoading;
    r.nupdataloading = info.nUpdataLoading;
  }
  r.CurState = static_cast<std::uint8_t>((m_RealboFixedHideMode ? 1 : 0) | (m_boSkeleton ? 2 : 0) | (m_boDeath ? 4 : 0));
  r.nLevel = uAbil->GetLevel();
  r.Hp = DescU32(uAbil->m_WAbil.HP);
  r.MaxHp = DescU32(std::max(uAbil->m_WAbil.MaxHP, uAbil->m_WAbil.HP));
  r.Mp = DescU32(uAbil->m_WAbil.MP);
  r.MaxMp = DescU32(std::max(uAbil->m_WAbil.MaxMP, uAbil->m_WAbil.MP));

  if (!nameSet) r.Name.Set(GetHeadShow(AShowMasterName));
  r.Color = combat::Live(viewer) ? viewer->GetCharColor(this) : 255;
  if (CheckPlayer() && (secret & kDescSecretNameColor) != 0) r.Color = 255;

  r.StoneMode = m_nCharStatusEx;
  r.title = GetTitleIdx();
  r.Through = m_btThrough;
  r.ActionType = m_dwActionType;
  GetIconsStruct(r.icons, viewer == this);

  if (CheckPlayer()) {
    r.Effect.sUserID.Set(m_sUserID);
    GetEffectList(r.Effect.EffectList);
    if (info.nLightStdMode == kDescLightStdMode && (info.nLightShape == 1 || info.nLightShape == 2))
      r.Candle = static_cast<std::uint8_t>(info.nLightShape);
  }
  return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
}

}  // namespace quarn
