// GetCharDesc: the packed description record a client draws a creature
// from. Player-side values (intervals, looks, castle, stall, light) come
// from the player core through IPlayerCore::GetCharDescInfo.
#include "world/creature/CombatCommon.h"
#include "world/creature/CharDescRcd.h"
#include "world/creature/CharDescShare.h"

#include <algorithm>
#include <cstddef>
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

// Builds the description in two layers: a base that is the same for every viewer, and a patch with
// the guild relation, colour and icons that depend on who looks. CharDescFor joins them, taking
// the base from CharDescBase and patching its own copy. While a TCharDescShare for the creature
// lives on the thread, the base is built once and reused for further viewers; otherwise each call
// builds it anew.
constexpr std::uint8_t kDescSecretNameColor = 2;
// The kDescSecret values are bits of the map's nSecretConfig and can be combined: 26 = 16 + 8 + 2
// turns on all three.
constexpr std::uint8_t kDescSecretHidesGuild = 8;
constexpr std::uint8_t kDescSecretLooks = 16;
constexpr std::int64_t kDescSysValFindMe = 16;
constexpr std::int64_t kDescSysValHideHair = 64;
constexpr std::int32_t kDescLightStdMode = 30;

// HP and MP beyond the record's 32-bit fields saturate; negatives are 0.
std::uint32_t DescU32(std::int64_t v) {
  if (v <= 0) return 0;
  // Without this limit the cast would keep only the low 32 bits, and 4,294,967,297 would be sent
  // as 1.
  if (v > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

// No map gives 0, so wherever a secret bit is found set, m_PEnvir is known to be non-null.
std::uint8_t DescSecret(const TBaseObject* b) { return b->m_PEnvir ? b->m_PEnvir->Flag.nSecretConfig : 0; }

bool DescInfoOf(TBaseObject* b, TCharDescPlayerInfo& info) {
  IPlayerCore* p = b ? b->PlayerCore() : nullptr;
  return p && p->GetCharDescInfo(info);
}

}  // namespace

namespace {

// Fills the part of b's record that no viewer changes; r is zero.
void BuildCharDescBase(TBaseObject& b, TCharDescRcd& r, bool AShowMasterName) {
  const TGameConfig& cfg = combat::Cfg();
  TCharDescPlayerInfo info;
  // The result is ignored on purpose of the defaults: without a player core, info keeps its zeros
  // and empty texts.
  DescInfoOf(&b, info);
  const std::uint8_t secret = DescSecret(&b);
  const bool masterLive = combat::Live(b.m_Master);
  // Beyond his user id, a master on another world thread is not read.
  const bool masterHere = b.MasterHere() != nullptr;
  IPlayerCore* player = b.PlayerCore();
  // Set when the cross-server name has been written, so that the general name step near the end
  // does not replace it.
  bool nameSet = false;

  r.m_sUserID.Set(b.m_sUserID);
  r.m_wRaceServer = b.m_wRaceServer;
  if (b.CheckPlayer()) {
    r.WalkCurrSpeed = info.nWalkInterval;
    r.RunCurrSpeed = info.nRunInterval;
    r.AttackCurrSpeed = info.nHitInterval;
    r.MagicCurrSpeed = info.nMagicHitInterval;
  } else {
    r.WalkCurrSpeed = b.m_nWalkSpeed;
    r.RunCurrSpeed = b.m_nWalkSpeed;
    // The attack interval is the monster's own, the magic interval its master's. If the master is
    // on another thread, MagicCurrSpeed stays 0.
    if (b.CheckPlayMon() && masterLive && b.m_Master->CheckPlayer()) {
      r.AttackCurrSpeed = info.nHitInterval;
      TCharDescPlayerInfo masterInfo;
      if (masterHere && DescInfoOf(b.m_Master, masterInfo)) r.MagicCurrSpeed = masterInfo.nMagicHitInterval;
    }
  }

  const std::int64_t sysVal0 = player ? player->GetSysVal(0) : 0;
  if (b.CheckPlayer()) {
    r.boShenMiRen = info.boHatShowName;
    r.boIsPlayer = true;
    r.sex = b.m_btGender;
    r.RangeCanFindMe = (sysVal0 & kDescSysValFindMe) != 0 ? 1 : 0;
    r.nFootID = info.nFootID;
    // The base has no viewer, so an effect meant only for the player himself is left out and its
    // fields stay 0.
    if (!info.boShowEffSelf) {
      r.nTotleTime = info.nTotleTime;
      r.nPerTime = info.nPerTime;
      r.nTransparent = info.nTransparent;
      r.nColor = info.nColor;
    }
    r.Job = b.m_btJob;
    r.OffLine = b.m_boOffLinePlay;
    if ((sysVal0 & kDescSysValHideHair) != 0 && !cfg.bIntegratedFashionShowHair) {
      r.Hair = 0;
    } else {
      r.Hair = b.m_btHair;
      r.HairColor = b.m_btHairColor;
    }
    // The map's looks replace the player's own; the effect and cap fields stay 0, so they do not
    // show through.
    if ((secret & kDescSecretLooks) != 0) {
      r.boPEnvir = true;
      r.weaponID = b.m_PEnvir->Flag.nSecretWeaponID;
      r.clothID = b.m_PEnvir->Flag.nSecretClothID;
    } else {
      r.weaponID = info.looks.weaponID;
      r.clothID = info.looks.clothID;
      r.clothEff = info.looks.clothEff;
      r.weaponEff = info.looks.weaponEff;
      r.CapID = info.looks.CapID;
    }
    r.Group = player && player->InOwnedGroup() ? 1 : 0;
    if ((secret & kDescSecretHidesGuild) == 0 && !r.boShenMiRen) {
      std::string guildName;
      if (b.m_MyGuild) {
        r.boHaveGuild = true;
        r.GuildID.Set(b.m_MyGuild->GuildID().empty() ? b.m_sGuildID : b.m_MyGuild->GuildID());
        guildName = b.m_sGuildName;
        r.Rank = b.m_nGuildRankNo;
        r.RankName.Set(b.m_sGuildRankName);
        if (info.boCastleMember) {
          r.boHaveCastle = true;
          r.CastleName.Set(info.sCastleName);
        }
      }
      // Reached only when the guild may be shown; a player with hidden identity gets the plain
      // GetHeadShow name later. With server "S1", name "Abc" becomes "S1_Abc", while an empty
      // guild name stays empty instead of becoming "S1_".
      if (IsKuaFu()) {
        r.Name.Set(info.sLocalServer + "_" + b.GetHeadShow(AShowMasterName));
        nameSet = true;
        if (!guildName.empty()) guildName = info.sLocalServer + "_" + guildName;
      }
      r.GuildName.Set(guildName);
    }
    r.pklv = info.nPKLevelEx;
    if (b.m_boStallFlag) r.StallName.Set(info.sStallName);
    r.HorseAppr = info.dwHorseAppr;
  } else if (b.CheckHero()) {
    r.boIsHero = true;
    r.sex = b.m_btGender;
    r.Hair = b.m_btHair;
    r.HairColor = b.m_btHairColor;
    r.Job = b.m_btJob;
    r.weaponID = info.looks.weaponID;
    r.clothID = info.looks.clothID;
    r.clothEff = info.looks.clothEff;
    r.weaponEff = info.looks.weaponEff;
    r.CapID = info.looks.CapID;
    if (masterLive) {
      r.MasterId.Set(b.m_Master->m_sUserID);
      if (masterHere && b.m_Master->m_MyGuild) {
        r.GuildName.Set(b.m_Master->m_sGuildName);
        r.GuildID.Set(b.m_Master->m_MyGuild->GuildID().empty() ? b.m_Master->m_sGuildID
                                                                : b.m_Master->m_MyGuild->GuildID());
      }
    }
    if ((sysVal0 & kDescSysValHideHair) != 0) r.Hair = 0;
  } else if (b.CheckPlayMon()) {
    r.boIsPlayMon = true;
    r.sex = b.m_btGender;
    r.Hair = b.m_btHair;
    r.HairColor = b.m_btHairColor;
    r.Job = b.m_btJob;
    r.weaponID = info.looks.weaponID;
    r.clothID = info.looks.clothID;
    if (masterLive) {
      r.boHaveMaster = true;
      r.MasterId.Set(b.m_Master->m_sUserID);
    }
  } else if (b.CheckMon() || b.CheckGuild() || b.CheckPet()) {
    r.boIsMon = true;
    r.boIsGuild = true;
    r.clothID = b.m_wAppr;
    r.nIsBoss = b.m_boIsBoss;
    if (masterLive) {
      r.boHaveMaster = true;
      r.MasterId.Set(b.m_Master->m_sUserID);
    }
    // The owner's names may be read only on his own thread. If the hitter is not a player, his
    // master is named instead, provided that one is a player on this thread too.
    if (cfg.nShowOwnerName == 1 && combat::Live(b.m_ExpHitter) && b.SameThreadAs(b.m_ExpHitter)) {
      TBaseObject* owner = b.m_ExpHitter;
      if (owner->CheckPlayer()) {
        r.OwnerID.Set(owner->m_sUserID);
        r.OwnerName.Set(owner->m_sShowName.empty() ? owner->m_sCharName : owner->m_sShowName);
      } else if (combat::Live(owner->m_Master) && b.SameThreadAs(owner->m_Master) && owner->m_Master->CheckPlayer()) {
        r.OwnerID.Set(owner->m_Master->m_sUserID);
        r.OwnerName.Set(owner->m_Master->m_sCharName);
      }
    }
  } else if (b.CheckNpc()) {
    r.clothID = b.m_wAppr;
    // Only the low 32 bits fit the field: 4,294,967,301 is sent as 5.
    r.RevivalTick = static_cast<std::int32_t>(static_cast<std::uint32_t>(b.m_dwRevivalTick & 0xFFFFFFFFu));
    r.Times = b.m_nViewRange;
  }

  if (b.CheckPlayer()) {
    std::uint32_t helmet = 0, weapon = 0, dress = 0;  // packed fields take no references
    b.ConvertColorMaskToInt(helmet, weapon, dress);
    r.HelmetColorMask = helmet;
    r.WeaponColorMask = weapon;
    r.DressColorMask = dress;
  }
  if (b.CheckMon()) {
    r.BoShowLevel = cfg.boShowMonLevel;
    r.BoShowLevelFlag = cfg.boShowMonLevelFlag;
  } else {
    r.BoShowLevel = true;
    r.BoShowLevelFlag = true;
  }
  if (b.CheckPlayer()) {
    r.nsetloading = info.nSetLoading;
    r.nupdataloading = info.nUpdataLoading;
  }
  // One bit per state, so a dead creature shown as a skeleton gives 2 + 4 = 6.
  r.CurState =
      static_cast<std::uint8_t>((b.m_RealboFixedHideMode ? 1 : 0) | (b.m_boSkeleton ? 2 : 0) | (b.m_boDeath ? 4 : 0));
  r.nLevel = b.uAbil->GetLevel();
  r.Hp = DescU32(b.uAbil->m_WAbil.HP);
  // The maximum is raised to the current value if that is higher: HP 120 of 100 is sent as 120 of
  // 120.
  r.MaxHp = DescU32(std::max(b.uAbil->m_WAbil.MaxHP, b.uAbil->m_WAbil.HP));
  r.Mp = DescU32(b.uAbil->m_WAbil.MP);
  r.MaxMp = DescU32(std::max(b.uAbil->m_WAbil.MaxMP, b.uAbil->m_WAbil.MP));

  if (!nameSet) r.Name.Set(b.GetHeadShow(AShowMasterName));

  r.StoneMode = b.m_nCharStatusEx;
  r.title = b.GetTitleIdx();
  r.Through = b.m_btThrough;
  r.ActionType = b.m_dwActionType;

  if (b.CheckPlayer()) {
    r.Effect.sUserID.Set(b.m_sUserID);
    b.GetEffectList(r.Effect.EffectList);
    if (info.nLightStdMode == kDescLightStdMode && (info.nLightShape == 1 || info.nLightShape == 2))
      r.Candle = static_cast<std::uint8_t>(info.nLightShape);
  }
}

// The record shared on this thread: whose it is, whether it is built yet
// and with which master-name choice.
struct TCharDescMemo {
  // Compared by address only; null means that no share is active on this thread.
  const TBaseObject* who = nullptr;
  bool built = false;
  bool showMaster = true;
  TCharDescRcd base;
};
// One per thread, so it needs no lock, but it holds only one creature at a time.
thread_local TCharDescMemo t_CharDescMemo;

// Needed before each build: the branches skip fields that do not apply and rely on their being 0,
// and all bytes of the record are sent, including the unused ends of texts.
void ZeroCharDesc(TCharDescRcd& r) { std::memset(&r, 0, sizeof(r)); }

}  // namespace

// The first share on a thread wins; one created inside it does nothing, even for another creature.
// The base is not refreshed when who changes, so keep a share only around code that leaves the
// creature as it is.
TCharDescShare::TCharDescShare(const TBaseObject* who) {
  TCharDescMemo& m = t_CharDescMemo;
  if (who == nullptr || m.who != nullptr) return;
  m.who = who;
  m.built = false;
  m_Owns = true;
}

// Only the owner clears the memo, otherwise an inner share would end the outer one early. The
// address must not outlive the share, since a later creature could be given the same one.
TCharDescShare::~TCharDescShare() {
  if (!m_Owns) return;
  t_CharDescMemo.who = nullptr;
  t_CharDescMemo.built = false;
}

// Returns scratch when who is not shared, and otherwise the memo's record with scratch left
// untouched, so callers must use the returned reference. A different master-name choice rebuilds
// the memo, which changes the record behind references handed out earlier.
const TCharDescRcd& CharDescBase(TBaseObject& who, TCharDescRcd& scratch, bool AShowMasterName) {
  TCharDescMemo& m = t_CharDescMemo;
  if (m.who != &who) {
    ZeroCharDesc(scratch);
    BuildCharDescBase(who, scratch, AShowMasterName);
    return scratch;
  }
  if (!m.built || m.showMaster != AShowMasterName) {
    ZeroCharDesc(m.base);
    BuildCharDescBase(who, m.base, AShowMasterName);
    m.built = true;
    m.showMaster = AShowMasterName;
  }
  return m.base;
}

// The record must hold a full TCharDescRcd. Fields are copied bytewise because packing leaves them
// unaligned, GuildRelation for one at offset 55.
void PatchCharDescViewer(TBaseObject& who, char* record, TBaseObject* viewer) {
  // In the order the fields were always read: the relation (which notes
  // whether who stands in a guild war area), the colour, the icons.
  const bool live = combat::Live(viewer);
  const std::int32_t relation = who.CheckPlayer() && live ? who.GetGuildRelation(&who, viewer) : 0;
  std::int32_t color = live ? viewer->GetCharColor(&who) : 255;
  if (who.CheckPlayer() && (DescSecret(&who) & kDescSecretNameColor) != 0) color = 255;
  // kIconSlots has to match the 11 slots of the record: they take 660 bytes from offset 420, and
  // Effect follows at 1080.
  TIcon icons[kIconSlots];
  who.GetIconsStruct(icons, viewer == &who);
  std::memcpy(record + offsetof(TCharDescRcd, GuildRelation), &relation, sizeof relation);
  std::memcpy(record + offsetof(TCharDescRcd, Color), &color, sizeof color);
  std::memcpy(record + offsetof(TCharDescRcd, icons), icons, sizeof icons);
}

void CharDescFor(TBaseObject& who, TCharDescRcd& out, TBaseObject* viewer, bool AShowMasterName) {
  const TCharDescRcd& base = CharDescBase(who, out, AShowMasterName);
  // The shared base is copied before patching, or one viewer's colour and icons would end up in
  // the next viewer's record. Without a share, base already is out.
  if (&base != &out) std::memcpy(&out, &base, sizeof out);
  PatchCharDescViewer(who, reinterpret_cast<char*>(&out), viewer);
}

std::string TBaseObject::GetCharDesc(std::int32_t /*n*/, TBaseObject* viewer, bool AShowMasterName) {
  TCharDescRcd r;
  CharDescFor(*this, r, viewer, AShowMasterName);
  // The length is passed explicitly because the record contains zero bytes, which would otherwise
  // end the text early.
  return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
}

}  // namespace quarn
