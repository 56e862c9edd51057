// Spells that strengthen or hide the caster and its friends: the steel
// body (128), the thunder thorns (133), the cloak (18) and the group cloak
// (19), the magic shield (31) and how it wears under hits, the iron skin
// and the frenzy (102, 106) in one temporary slot; and the cool-down stamp
// of a magic in the player's directory entry.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/buff/Buff.h"
#include "magic/power/PowerRolls.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SpellCoolDowns.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"

namespace quarn {

namespace {

// Each cast here works in the same order: refuse on bad input or an effect still held, work out a
// time in seconds from settings or from a built-in formula, write the state on the creature, then
// report it. The state lives in per-creature arrays: m_wStatusTimeArr holds a remaining time in
// milliseconds, m_dwStatusArrTick the tick it was set, and m_wStatusTempTimeArr a record with an
// absolute end tick. Buffs and cross messages take the same time in seconds. The magic shield is
// raised by one method and worn down by another, which relies on the level and mode stored at the
// cast.
constexpr std::int32_t kSteelBodySkill = 128;
constexpr std::int32_t kThornsSkill = 133;
constexpr std::int32_t kShieldSkill = 31;
constexpr std::int32_t kIronSkinSkill = 102;
constexpr std::int32_t kCloakSeekRange = 9;
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::uint32_t kGroupCloakDelayMs = 800;
// Shield wear per hit: damage × 25 / 1000 seconds, at least 1.
constexpr double kShieldWearPerMille = 25.0;
constexpr double kShieldDivisorBase = 1.8, kShieldDivisorPerLevel = 0.5, kShieldDivisorMax = 5.0;
constexpr std::int32_t kShieldBasePower = 35;
constexpr std::int32_t kMonsterRace = 50;

Tick SbNow() { return GetTickCount64(); }

// Creatures without a player core are passed over silently, so the casts can call this for any
// caster.
void SbTell(TBaseObject* c, const std::string& s) {
  if (IPlayerCore* p = c->PlayerCore()) p->SysMsg(s, c_Red, t_Hint);
}

// An integer from -a to a - 1.
std::int64_t SbSpread(std::int32_t a) { return static_cast<std::int64_t>(GameRandom(2 * a)) - a; }

// nDura is in seconds, unlike the millisecond arrays. The values travel as JSON text whose order
// matters to the reader: the steel body, for example, sends its mode flag, then ac, then mac.
void SbCrossBuff(TBaseObject* c, std::int32_t nBuff, std::int64_t nDura, const nlohmann::json& values) {
  if (IsKuaFu()) combat::SendCrossBuffChange(*c, nBuff, nDura, values.dump());
}

// False when the creature has no buff holder. The casts in this file ignore the result, because
// the state they wrote before the call stands without the buff.
bool SbAddBuff(TBaseObject* c, std::int32_t id, std::int64_t nSeconds) {
  return c->Buff() != nullptr && c->Buff()->AddBuff(id, nSeconds);
}

}  // namespace

// Two modes share one ending. With setting (128, 3, 0) at 1, the time, cool-down and both percent
// values come from settings; otherwise the time follows the level and the defaults stand: no
// cool-down, 100 for ac and mac, and silence on. A refused cast writes nothing, so it neither
// shortens a running body nor restarts the cool-down.
bool TMagicManager::SteelBody(TBaseObject* PlayObject, TUserMagic* UserMagic) {
  if (PlayObject == nullptr || UserMagic == nullptr) return false;
  TBaseObject& c = *PlayObject;
  const std::int32_t L = UserMagic->btLevel;
  const bool custom = SkillCfg(kSteelBodySkill, 3, 0) == 1;
  std::int64_t T = 0, C = 0;
  std::int32_t ac = 100, mac = 100;
  bool silence = true;
  if (custom) {
    T = SkillCfg(kSteelBodySkill, 1, L);
    // The division is done in doubles, so partial steps count: level 45 with a step of 10 and a
    // gain of 2 adds 9 seconds, not 8. A step of 0 skips the bonus and with it the division by
    // zero.
    if (const std::int32_t per = SkillCfg(kSteelBodySkill, 3, 2); per > 0)
      T += combat::Round(static_cast<double>(c.Abil().GetLevel()) / per * SkillCfg(kSteelBodySkill, 3, 3));
    // The swing comes after the level bonus and so scales the whole time. With a at 20 the roll
    // runs from -20 to 19 percent; a roll of -20 turns 50 seconds into 40.
    if (const std::int32_t a = SkillCfg(kSteelBodySkill, 3, 4); a > 0)
      T += combat::Round(static_cast<double>(SbSpread(a)) / 100.0 * static_cast<double>(T));
    C = SkillCfg(kSteelBodySkill, 2, L);
    silence = SkillCfg(kSteelBodySkill, 3, 1) == 1;
    ac = SkillCfg(kSteelBodySkill, 4, L);
    mac = SkillCfg(kSteelBodySkill, 5, L);
  } else {
    // Level 0 gives 10 seconds and level 3 gives 40.
    T = static_cast<std::int64_t>(L) * 10 + 10;
  }
  TStatusTempInfo& st = c.m_wStatusTempTimeArr[STATE_STEELBODY];
  const Tick now = SbNow();
  // A body of no length is refused in either mode (not only with a cool-down).
  if (T <= 0) {
    SbTell(PlayObject, "金刚之躯施法失败！");
    return false;
  }
  // nValue keeps the tick of the last use (0: never used).
  if (C > 0 && st.nValue > 0 && static_cast<std::int64_t>(now) - st.nValue < C * kMsPerSecond) {
    // The cool-down runs from the start of the last cast, not from the end of its body. With C at
    // 60 and 15000 ms gone, the player reads 45.
    const std::int64_t left =
        C - combat::Round(static_cast<double>(static_cast<std::int64_t>(now) - st.nValue) / kMsPerSecond);
    char buf[96];
    std::snprintf(buf, sizeof buf, "使用《金刚之躯》cd还剩余(%lld秒)", static_cast<long long>(left));
    SbTell(PlayObject, buf);
    return false;
  }
  st.boCustom = custom;
  // The end is kept twice: here as an absolute tick in 64 bits, and below as a remaining time that
  // must fit 32 bits. The cap there takes effect above 2147483 seconds, so that a long setting
  // can't wrap to a negative time.
  st.nTime = static_cast<std::int64_t>(now) + T * kMsPerSecond;
  st.nCusParam1 = ac;
  st.nCusParam2 = mac;
  // This stamp is what the cool-down test above reads at the next cast, so it must be written only
  // once the cast can no longer be refused.
  st.nValue = static_cast<std::int64_t>(now);
  c.m_wStatusTimeArr[STATE_STEELBODY] = static_cast<std::int32_t>(std::min<std::int64_t>(T * kMsPerSecond, INT32_MAX));
  c.m_dwStatusArrTick[STATE_STEELBODY] = static_cast<std::int64_t>(now);
  c.m_MagicState.boSteelBody = true;
  // The recalculation is asked for after the record is filled, so that it can't work from the old
  // ac and mac.
  if (IPlayerCore* p = c.PlayerCore()) p->SetRecal();
  SbCrossBuff(PlayObject, STATE_STEELBODY, T, nlohmann::json::array({custom ? 1 : 0, ac, mac}));
  char buf[96];
  std::snprintf(buf, sizeof buf, "使用《金刚之躯》持续(%lld秒)", static_cast<long long>(T));
  SbTell(PlayObject, buf);
  SbAddBuff(PlayObject, STATE_STEELBODY, T);
  // Silence lasts as long as the body. AddBuffEx is reached through TBuff, so a caster whose buff
  // holder is absent or of another class gets the steel body without the silence.
  if (silence)
    if (auto* b = dynamic_cast<TBuff*>(c.Buff()))
      b->AddBuffEx(BUFF_SILENCE, static_cast<std::int32_t>(std::min<std::int64_t>(T, INT32_MAX)), "");
  return true;
}

// Unlike the steel body, the thorns keep no cool-down stamp: the running status is the only lock.
// A second cast while it is not 0 is refused and does not renew the time.
bool TMagicManager::ThrunderThorns(TBaseObject* PlayObject, std::int32_t aLevel) {
  if (PlayObject == nullptr) return false;
  TBaseObject& c = *PlayObject;
  std::int64_t T = 0;
  if (SkillCfg(kThornsSkill, 5, 0) == 1)
    T = SkillCfg(kThornsSkill, 1, aLevel);
  else
    T = GetRPow(c.Abil().GetMc1(), c.Abil().GetMc2()) * (static_cast<std::int64_t>(aLevel) * aLevel + 1) / 5 + 10;
  if (T <= 0 || c.m_wStatusTimeArr[STATE_THRUNDERTHORNS] != 0) return false;
  c.m_wStatusTimeArr[STATE_THRUNDERTHORNS] = static_cast<std::int32_t>(std::min<std::int64_t>(T * kMsPerSecond, INT32_MAX));
  c.m_dwStatusArrTick[STATE_THRUNDERTHORNS] = static_cast<std::int64_t>(SbNow());
  c.m_MagicState.boThrunderThonsState = true;
  // The tick is put back to 0 so that a new run does not inherit the value left by the previous
  // one.
  c.m_MagicState.dwThrunderThonsTick = 0;
  if (c.CheckPlayer()) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "使用《天打雷劈》持续(%lld秒)", static_cast<long long>(T));
    SbTell(PlayObject, buf);
  }
  SbAddBuff(PlayObject, STATE_THRUNDERTHORNS, T);
  return true;
}

// Hides the caster for nHTime seconds and makes the creatures hunting it lose their target. The
// loop runs once, at the cast; creatures that pick a target later are not touched here. A caster
// already hidden is refused before anything changes, so the time can't be stacked.
bool TMagicManager::MagMakePrivateTransparent(TBaseObject* BaseObject, std::int64_t nHTime) {
  if (BaseObject == nullptr) return false;
  TBaseObject& c = *BaseObject;
  if (c.m_wStatusTimeArr[STATE_TRANSPARENT] > 0) return false;
  std::vector<TBaseObject*> list;
  TBaseObject::GetMapBaseObjects(c.m_PEnvir, c.m_nCurrX, c.m_nCurrY, kCloakSeekRange, &list);
  for (TBaseObject* o : list) {
    // Only creatures of race 50 or above that are aiming at this very caster are affected; lower
    // races keep their target.
    if (!combat::Live(o) || o->m_wRaceServer < kMonsterRace || o->Getm_TargetCret() != BaseObject) continue;
    // Near means the eight cells around the caster or its own cell. There a creature keeps its
    // target on half of the rolls; farther off, at a distance of 2 or more on either axis, it
    // loses the target without a roll.
    const bool near = std::abs(o->m_nCurrX - c.m_nCurrX) <= 1 && std::abs(o->m_nCurrY - c.m_nCurrY) <= 1;
    if (near && GameRandom(2) != 0) continue;
    o->setm_TargetCret(nullptr);
  }
  c.m_wStatusTimeArr[STATE_TRANSPARENT] =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(nHTime * kMsPerSecond, 0, INT32_MAX));
  c.m_dwStatusArrTick[STATE_TRANSPARENT] = static_cast<std::int64_t>(SbNow());
  SbAddBuff(BaseObject, STATE_TRANSPARENT, nHTime);
  c.m_boHideMode = true;
  c.m_boTransparent = true;
  c.m_boMoveClearHide = true;
  return true;
}

// Covers the 3 by 3 square around the given cell. Nothing is hidden at once: each live friend not
// yet hidden is sent RM_TRANSPARENT with the time, due 800 ms later. True therefore means that at
// least one friend was sent the message, and an empty square gives false.
bool TMagicManager::MagMakeGroupTransparent(TBaseObject* BaseObject, std::int32_t nX, std::int32_t nY,
                                            std::int64_t nHTime) {
  if (BaseObject == nullptr) return false;
  std::vector<TBaseObject*> list;
  TBaseObject::GetMapBaseObjects(BaseObject->m_PEnvir, nX, nY, 1, &list);
  bool result = false;
  for (TBaseObject* o : list) {
    if (!combat::Live(o) || !BaseObject->IsProperFriend(o) || o->m_wStatusTimeArr[STATE_TRANSPARENT] > 0) continue;
    o->Msg().SendDelayMsg(o, RM_TRANSPARENT, 0, nHTime, 0, 0, "", kGroupCloakDelayMs);
    result = true;
  }
  return result;
}

// Raises the shield and stores what DamageBubbleDefence needs later. The time is a power roll over
// the caster's Mc pair plus 35, cut to the level's limit and then, in custom mode, raised by steps
// and swung. A shield still up refuses the cast, so a worn shield can't be topped up.
bool TMagicManager::MagBubbleDefenceUp(TBaseObject* PlayObject, TUserMagic* UserMagic) {
  if (PlayObject == nullptr || UserMagic == nullptr) return false;
  TBaseObject& c = *PlayObject;
  const std::int32_t L = UserMagic->btLevel;
  const bool custom = SkillCfg(kShieldSkill, 4, 0) == 1;
  std::int64_t s =
      GetPowerEx(PlayObject, GetRPow(c.Abil().GetMc1(), c.Abil().GetMc2()) + kShieldBasePower, UserMagic);
  if (s <= 0 || c.m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] != 0) return false;
  // The limit is applied before the custom bonuses, so these can carry the time past it. Moving
  // this line below them would change the length of custom shields.
  s = std::min<std::int64_t>(s, SkillCfg(kShieldSkill, 2, L));
  if (custom) {
    // Whole steps only: level 45 with a at 10 and b at 5 gives 4 × 5 = 20 more seconds. Both
    // settings must be above 0, which also guards the division.
    if (const std::int32_t a = SkillCfg(kShieldSkill, 4, 1), b = SkillCfg(kShieldSkill, 4, 2); a > 0 && b > 0)
      s += static_cast<std::int64_t>(c.Abil().GetLevel() / a) * b;
    if (const std::int32_t a = SkillCfg(kShieldSkill, 4, 3), b = SkillCfg(kShieldSkill, 4, 4); a > 0 && b > 0)
      s += c.Abil().GetMc2() / a * b;
    // One of two results, with nothing between them: 120 seconds at 10 percent becomes 132 or 108.
    if (const std::int32_t pc = SkillCfg(kShieldSkill, 4, 5); pc > 0) {
      const std::int64_t d = s * pc / 100;
      s += GameRandom(2) == 0 ? d : -d;
    }
  }
  c.m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(s * kMsPerSecond, 0, INT32_MAX));
  c.m_dwStatusArrTick[STATE_BUBBLEDEFENCEUP] = static_cast<std::int64_t>(SbNow());
  if (c.m_nCharStatus != 0 && !IsKuaFu()) c.StatusChanged();
  c.m_boAbilMagBubbleDefence = true;
  // The level is frozen at the cast: hits are reckoned with this copy, even if the magic gains a
  // level while the shield is up.
  c.m_btMagBubbleDefenceLevel = static_cast<std::uint8_t>(L);
  c.m_btMagBubbleCustom = custom;
  SbAddBuff(PlayObject, STATE_BUBBLEDEFENCEUP, s);
  if (IsKuaFu() && c.CheckPlayer()) {
    nlohmann::json j;
    j["lvl"] = L;
    j["sec"] = s;
    c.Msg().SendDefMessage(static_cast<std::uint16_t>(MS_KUAFU_DEFENCEUP), 0, 0, 0, 0, j.dump());
  }
  return true;
}

// Returns the damage left after the shield and takes seconds off its time. Work is done in whole
// seconds and written back the same way, so 10900 ms with a wear of 1 becomes 9000 ms. With less
// than one second left the damage passes unchanged and the status is written as 0.
std::int64_t TMagicManager::DamageBubbleDefence(TBaseObject* PlayObject, std::int64_t nInt) {
  if (PlayObject == nullptr) return nInt;
  TBaseObject& p = *PlayObject;
  const std::int64_t t = p.m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] / kMsPerSecond;
  std::int64_t r = nInt;
  std::int64_t t2 = t;
  if (t > 0) {
    const std::int32_t lv = p.m_btMagBubbleDefenceLevel;
    // A hit of 2000 wears 50 seconds and a hit of 10 still wears 1. The level's limit is applied
    // last, so it wins over that minimum.
    std::int64_t w = std::max<std::int64_t>(combat::Round(static_cast<double>(nInt) * kShieldWearPerMille / 1000.0), 1);
    w = std::min<std::int64_t>(w, SkillCfg(kShieldSkill, 3, lv));
    // At least one second is left, so a hit alone does not bring the shield down, however hard it
    // is.
    t2 = std::max<std::int64_t>(t - w, 1);
    if (p.m_btMagBubbleCustom) {
      // A setting of 30 lets 70 percent through: 500 damage becomes 350.
      r = nInt * (100 - SkillCfg(kShieldSkill, 1, lv)) / 100;
    } else {
      // Level 3 divides by 3.3, so 330 damage becomes 100. From level 7 on the sum passes 5.0 and
      // the divisor stays there.
      const double q = std::min(kShieldDivisorPerLevel * lv + kShieldDivisorBase, kShieldDivisorMax);
      r = combat::Round(static_cast<double>(nInt) / q);
    }
    // Sent only when the time really dropped: a shield already at its last second is hit without a
    // message.
    if (t2 < t) p.Msg().SendRefMsg(RM_ADDBUFF, STATE_BUBBLEDEFENCEUP, t2, 1, 0, EncodeString(p.m_sUserID));
  }
  p.m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(t2 * kMsPerSecond, 0, INT32_MAX));
  return r;
}

// Both spells write the one TEMP_POXUEKILL record, so either blocks the other while it is held.
// They are mirror images: the iron skin raises the values that the frenzy lowers, and the reverse.
// An index other than 102 follows the frenzy's path.
bool TMagicManager::MagPXKill(TBaseObject* PlayObject, TUserMagic* UserMagic) {
  if (PlayObject == nullptr || UserMagic == nullptr || UserMagic->MagicInfo == nullptr) return false;
  TBaseObject& c = *PlayObject;
  const TMagic& m = *UserMagic->MagicInfo;
  const std::int32_t idx = UserMagic->wMagIdx;
  const bool iron = idx == kIronSkinSkill;
  const std::string name = iron ? "铁布衫" : "破血狂杀";
  const std::uint16_t k = iron ? 102 : 106;
  const bool custom = SkillCfg(k, 5, 0) == 1;
  const bool noRate = SkillCfg(k, 5, 4) == 1;
  TStatusTempInfo& slot = c.m_wStatusTempTimeArr[TEMP_POXUEKILL];
  const Tick now = SbNow();
  // Only whether nTime is set is tested, not whether it has passed. The record is free again once
  // nTime is back below 1, which does not happen in this method.
  if (slot.nTime >= 1) {
    const std::int64_t left =
        combat::Round(static_cast<double>(slot.nTime - static_cast<std::int64_t>(now)) / kMsPerSecond);
    char buf[128];
    std::snprintf(buf, sizeof buf, "请在%lld秒后使用《%s》", static_cast<long long>(left), name.c_str());
    SbTell(PlayObject, buf);
    return false;
  }
  // The sign turns one formula into both spells. With a rate of 20, the iron skin stores nValue 20
  // and a negative nParam; the frenzy stores nValue -20 and a positive nParam.
  const std::int64_t f = iron ? -1 : 1;
  const std::int32_t L = UserMagic->btLevel;
  std::int64_t T = 0;
  if (!custom) {
    const std::int64_t rate = static_cast<std::int64_t>(m.wPower) + static_cast<std::int64_t>(L) * m.btDefPower;
    T = 30 * static_cast<std::int64_t>(L) + 30;
    slot.nValue = -rate * f;
    slot.nParam = (static_cast<std::int64_t>(m.wMaxPower) + static_cast<std::int64_t>(L) * m.btDefMaxPower) * f;
  } else {
    // The level rows 1 to 4 are read under the magic's own index, the shared options of group 5
    // under k. For 102 and 106 the two are the same.
    const auto idxCfg = static_cast<std::uint16_t>(idx);
    T = SkillCfg(idxCfg, 4, L);
    if (const std::int32_t a = SkillCfg(k, 5, 1); a > 0)
      T += combat::Round(static_cast<double>(c.Abil().GetLevel()) / a * SkillCfg(k, 5, 2));
    if (const std::int32_t pc = SkillCfg(k, 5, 3); pc > 0)
      T += combat::Round(static_cast<double>(SbSpread(pc)) / 100.0 * static_cast<double>(T));
    const std::int32_t s1 = SkillCfg(idxCfg, 1, L), s2 = SkillCfg(idxCfg, 2, L), s3 = SkillCfg(idxCfg, 3, L);
    // Places 1 and 2 move one way and place 3 the other, so the settings are reordered for the
    // frenzy to keep each place's meaning. With noRate the number is a signed amount; otherwise it
    // is a percentage around 100. A setting of 20 is thus stored as 20 or -20, or as 120 or 80.
    if (iron) {
      slot.nCusParam1 = noRate ? s1 : s1 + 100;
      slot.nCusParam2 = noRate ? s2 : s2 + 100;
      slot.nCusParam3 = noRate ? -s3 : 100 - s3;
    } else {
      slot.nCusParam1 = noRate ? -s2 : 100 - s2;
      slot.nCusParam2 = noRate ? -s3 : 100 - s3;
      slot.nCusParam3 = noRate ? s1 : s1 + 100;
    }
  }
  slot.boNoRate = noRate;
  // Tells which fields count: nCusParam1 to 3 when custom, nValue and nParam when not. The other
  // set is left as an earlier cast wrote it and must not be read.
  slot.boCustom = custom;
  slot.nID = idx;
  slot.nTime = static_cast<std::int64_t>(now) + T * kMsPerSecond;
  if (IPlayerCore* p = c.PlayerCore()) p->SetRecal();
  // Two flags, then three numbers in custom mode or two in the built-in one, so the second flag
  // also tells the length of the list.
  nlohmann::json values = nlohmann::json::array({noRate ? 1 : 0, custom ? 1 : 0});
  if (custom) {
    values.push_back(slot.nCusParam1);
    values.push_back(slot.nCusParam2);
    values.push_back(slot.nCusParam3);
  } else {
    values.push_back(slot.nValue);
    values.push_back(slot.nParam);
  }
  SbCrossBuff(PlayObject, idx, T, std::move(values));
  char buf[128];
  std::snprintf(buf, sizeof buf, "使用《%s》持续(%lld秒)", name.c_str(), static_cast<long long>(T));
  SbTell(PlayObject, buf);
  SbAddBuff(PlayObject, idx, T);
  return true;
}

// Does nothing for a player without an entry or for a magic the registry does not know, so no
// entry is created here. Otherwise the magic's last tick is set to now.
void TMagicManager::UpdateCoolTime(TBaseObject* PlayObject, std::int32_t avMagicID) {
  if (PlayObject == nullptr) return;
  ISpellCoolDowns& store = SpellCoolDowns();
  if (!store.HasEntry(PlayObject->m_sUserID)) return;
  const TMagicRegistry* reg = ProcessMagicRegistry();
  if (reg == nullptr || reg->FindMagic(avMagicID) == nullptr) return;
  std::vector<TCDStru> list = store.GetCD(PlayObject->m_sUserID);
  const auto id = static_cast<std::uint16_t>(avMagicID);
  const auto now = static_cast<std::uint64_t>(SbNow());
  // An existing record is changed in place, so repeated casts do not lengthen the list.
  auto it = std::find_if(list.begin(), list.end(), [&](const TCDStru& r) { return r.MagicID == id; });
  if (it != list.end())
    it->LastTick = now;
  else
    list.push_back({id, now});
  // The list is a local vector, so the new tick reaches the store only through this call, which
  // hands back the whole list.
  store.SetCD(PlayObject->m_sUserID, std::move(list));
}

}  // namespace quarn
