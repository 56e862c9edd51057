// Experience and levels: kill experience (GainExp), every other gain
// (GetExp, WinExp) with the level lock, the "@GetExp" label and the cut
// past the highest level, the level loop and what a new level does
// (HasLevelUp); skill training, level-ups of skills and learning from books.
#include <algorithm>
#include <exception>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/kuafu/KuafuManager.h"
#include "player/use/PlayDiyMsg.h"
#include "player/PlaySocial.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "world/abil/MyAbil.h"
#include "items/body/BodyOwner.h"
#include "world/creature/CombatCommon.h"

namespace quarn {

namespace {

// Gains above this are written to the log with their reason.
constexpr std::int64_t kLoggedExpGain = 100000;
// Experience kind of a script's gain: never cut past the highest level.
constexpr std::uint8_t kExpKindScript = 2;
// The level lock kinds.
constexpr std::int32_t kLockNoExp = 1, kLockNoLevel = 2;
// How many levels one gain may raise at most, when the setting says 0 or less.
constexpr std::int32_t kDefaultLevelBatch = 1000;

}  // namespace

bool TPlayObject::LevelLocked() const {
  if (m_nLockLevelType != kLockNoExp && m_nLockLevelType != kLockNoLevel) return false;
  return uAbil->GetLevel() >= m_nLockLevel;
}

std::int64_t TPlayObject::GetExp(std::int64_t nExp, std::uint8_t btKind, std::int64_t /*nExtra*/, bool boRunHook,
                                 bool /*boEffect*/, const std::string& sLogText, std::int32_t /*nSpecial*/) {
  if (nExp <= 0 || m_boGhost) return 0;
  if (m_nLockLevelType == kLockNoExp && LevelLocked()) return 0;
  std::int64_t amount = nExp;
  if (boRunHook) {
    const TScriptValue v = FuncNpcCallEx("@GetExp", {std::to_string(amount), std::to_string(btKind)});
    if (v.kind == TScriptValue::Kind::Int) amount = v.n;
    // A fraction counts its whole part, as before fractions had a kind.
    if (v.kind == TScriptValue::Kind::Double)
      amount = v.d >= 1 && v.d < 9.2e18 ? static_cast<std::int64_t>(v.d) : 0;
    if (amount <= 0) return 0;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t maxLevel = cfg ? cfg->nMaxLevel : 0;
  MyAbil& a = Abil();
  // With ChangeExp on, past the highest level only KillAnimalExp percent of
  // the experience counts (not for scripts); 0 percent gives none.
  if (btKind != kExpKindScript && cfg && cfg->boChangeExp && maxLevel > 0 && a.GetLevel() >= maxLevel)
    amount = combat::SatMul(amount, std::max(cfg->nKillAnimalExp, 0)) / 100;
  if (amount <= 0) return 0;
  const std::int64_t room = INT64_MAX - a.m_Abil.Exp;
  if (amount > room) amount = room;
  a.m_Abil.Exp += amount;
  a.m_WAbil.Exp = a.m_Abil.Exp;
  if (amount > kLoggedExpGain)
    OutDebugLogF("[Player] %s gained %lld experience (%s)", m_sCharName.c_str(), static_cast<long long>(amount),
                 sLogText.c_str());
  nlohmann::ordered_json j;
  j["Exp"] = a.m_Abil.Exp;
  j["Gain"] = amount;
  SendDefMessage(SM_WINEXP, amount > INT32_MAX ? INT32_MAX : amount, 0, 0, 0, j.dump());
  if (m_MyGuild)
    if (auto fn = PlaySocialHooks().GuildExpGained) fn(*this, amount, btKind == 0 && sLogText == "kill");
  CheckLevelUp();
  return amount;
}

void TPlayObject::CheckLevelUp() {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t maxLevel = cfg ? cfg->nMaxLevel : 0;
  std::int32_t batch = cfg ? cfg->nLevelUpBatch : 0;
  if (batch <= 0) batch = kDefaultLevelBatch;
  MyAbil& a = Abil();
  for (std::int32_t n = 0; n < batch; ++n) {
    if (a.m_Abil.MaxExp <= 0 || a.m_Abil.Exp < a.m_Abil.MaxExp) break;
    if (maxLevel > 0 && a.GetLevel() >= maxLevel) break;
    if (m_nLockLevelType != 0 && LevelLocked()) break;
    if (a.GetLevel() >= 65535) break;
    const std::uint16_t old = a.GetLevel();
    a.m_Abil.Exp -= a.m_Abil.MaxExp;
    a.SetLevel(static_cast<std::uint16_t>(old + 1));
    a.RecalcLevelAbilitys();
    a.m_WAbil.Exp = a.m_Abil.Exp;
    HasLevelUp(old);
  }
}

void TPlayObject::WinExp(std::int64_t nExp) { GetExp(nExp, 0, 0, true, false, "WinExp", 0); }

std::int64_t TPlayObject::KillExpWithRates(std::int64_t nExp) {
  if (nExp <= 0) return 0;
  std::int64_t exp = nExp;
  // The script's kill rate, in hundredths, while its time runs.
  if (m_dwKillMonExpRateTime > 0 && m_nKillMonExpRate != kNormalKillMonExpRate)
    exp = combat::SatMul(exp, std::max(m_nKillMonExpRate, 0)) / kNormalKillMonExpRate;
  // Worn experience items: their summed rate multiplies the gain (a sum
  // below 1 leaves it as it is).
  if (BodyPowers().m_boExpItem && Abil().m_rExpItem > 1.0) {
    const double v = static_cast<double>(exp) * Abil().m_rExpItem;
    exp = v >= static_cast<double>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(v);
  }
  return exp;
}

void TPlayObject::GainExp(std::int64_t nExp, TBaseObject* victim, bool /*boWithPet*/) {
  // Kill experience; a group with all three jobs near the kill adds its
  // percent bonus.
  std::int64_t exp = KillExpWithRates(nExp);
  if (exp <= 0) return;
  // The victim's cell counts while this thread owns it; one that another
  // world thread owns stands on another map: the killer's own cell counts.
  const bool victimHere = victim && victim->IsOnOwnerThread();
  const std::int32_t per =
      victimHere ? GroupExpPer(victim->m_nCurrX, victim->m_nCurrY) : GroupExpPer(m_nCurrX, m_nCurrY);
  if (per > 0) exp = combat::SatAdd(exp, combat::SatMul(exp, per) / 100);
  GetExp(exp, 0, 0, true, false, "kill", 0);
}

void TPlayObject::RunKillExpRate(Tick now) {
  if (m_dwKillMonExpRateTime == 0) {
    m_dwKillMonExpRateTick = now;
    return;
  }
  if (TickSince(now, m_dwKillMonExpRateTick) < 1000) return;
  const std::uint64_t secs = TickSince(now, m_dwKillMonExpRateTick) / 1000;
  m_dwKillMonExpRateTick += secs * 1000;
  m_dwKillMonExpRateTime = m_dwKillMonExpRateTime > secs ? m_dwKillMonExpRateTime - secs : 0;
  if (m_dwKillMonExpRateTime == 0) m_nKillMonExpRate = kNormalKillMonExpRate;
}

bool TPlayObject::SetKillMonExpRate(std::int64_t nRate, std::int64_t nSeconds) {
  if (nRate < 0 || nSeconds < 0 || nRate > INT32_MAX) return false;
  m_nKillMonExpRate = static_cast<std::int32_t>(nRate);
  m_dwKillMonExpRateTime = static_cast<std::uint64_t>(nSeconds);
  m_dwKillMonExpRateTick = GetTickCount64();
  if (m_dwKillMonExpRateTime == 0) m_nKillMonExpRate = kNormalKillMonExpRate;
  return true;
}

void TPlayObject::HasLevelUp(std::int32_t nOldLevel) {
  RecalcAbilitys(true);
  // The level message has no client side: the player's own handler
  // refreshes the name its viewers see.
  uMsg->SendMsg(this, RM_LEVELUP, 0, Abil().GetLevel(), nOldLevel, 0, "");
  // The levels reached earn their upgrade points before the label runs.
  if (const TUpgPointMgr* upg = UpgPointMgr()) upg->OnPlayerLevelUp(*this);
  if (!m_boNonePlay) FuncNpcCall("@PlayLevelUp");
  if (m_MyGuild)
    if (auto fn = PlaySocialHooks().GuildLevelChanged) fn(*this);
}

// ---- skills -------------------------------------------------------------------------

void TPlayObject::TrainSkill(TUserMagic* UserMagic, std::int32_t nPoints) {
  if (UserMagic == nullptr || nPoints <= 0) return;
  const std::int64_t v = static_cast<std::int64_t>(UserMagic->nTranPoint) + nPoints;
  UserMagic->nTranPoint = v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v);
}

bool TPlayObject::CheckMagicLevelup(TUserMagic* UserMagic) {
  if (UserMagic == nullptr) return false;
  const TMagic* m = UserMagic->MagicInfo.get();
  if (m == nullptr) return false;
  const std::int32_t lv = UserMagic->btLevel;
  const std::int32_t top = std::min<std::int32_t>(m->btTrainLv, 9);
  if (lv >= top) return false;  // at the highest trained level
  // The operator's switch and cap of the automatic level-up: a skill levels
  // up by itself only while the switch is on and its level is below the cap.
  if (const TGameConfig* cfg = g_DataConfig.Get(); cfg && (!cfg->bSkillAutoLevelUp || lv >= cfg->nSkillAutoLevelUpMax))
    return false;
  if (Abil().GetLevel() < m->TrainLevel[lv]) return false;
  if (UserMagic->nTranPoint < m->MaxTrain[lv]) return false;
  UserMagic->nTranPoint -= m->MaxTrain[lv];
  UserMagic->btLevel = static_cast<std::uint8_t>(lv + 1);
  UserMagic->btMaxPoint = 0;
  if (TSaveUserMagic* s = FindLearnedMagic(UserMagic->wMagIdx)) {
    s->btLevel = UserMagic->btLevel;
    s->nTranPoint = UserMagic->nTranPoint;
  }
  SendDefMessage(SM_MAGIC_LVEXP, UserMagic->wMagIdx, UserMagic->btLevel, 0, 0,
                 std::to_string(UserMagic->nTranPoint));
  return true;
}

bool TPlayObject::SendMagicLevelup(TUserMagic* UserMagic) {
  if (UserMagic == nullptr) return false;
  const TMagic* m = UserMagic->MagicInfo.get();
  const bool wasReady = UserMagic->btMaxPoint != 0;
  const std::int32_t lv = UserMagic->btLevel;
  const std::int32_t threshold = m != nullptr && lv >= 0 && lv < static_cast<std::int32_t>(std::size(m->MaxTrain))
                                     ? m->MaxTrain[lv]
                                     : 0;
  UserMagic->btMaxPoint = m != nullptr && threshold > 0 && UserMagic->nTranPoint >= threshold ? 1 : 0;
  return !wasReady;
}

void TPlayObject::TrainSkillById(std::int32_t nMagicId) {
  constexpr std::int32_t kMaxTrainLevel = 10;
  constexpr std::uint32_t kLevelExpDelayMs = 1000;
  TUserMagic um;
  if (!MakeUserMagic(nMagicId, um)) return;
  const TMagic* m = um.MagicInfo.get();
  const std::int32_t lv = um.btLevel;
  if (lv >= kMaxTrainLevel || static_cast<std::int32_t>(Abil().GetLevel()) < m->TrainLevel[lv]) return;
  TrainSkill(&um, 1 + GameRandom(3));
  if (!CheckMagicLevelup(&um) && SendMagicLevelup(&um))
    uMsg->SendDelayMsg(this, RM_MAGIC_LVEXP, nMagicId, um.btLevel, um.btLevelUp, um.nTranPoint, "", kLevelExpDelayMs);
  if (TSaveUserMagic* s = FindLearnedMagic(um.wMagIdx)) {
    s->btLevel = um.btLevel;
    s->nTranPoint = um.nTranPoint;
  }
}

bool TPlayObject::AddSkill(std::int32_t nMagicId, std::uint8_t btLevel) {
  if (nMagicId <= 0 || FindLearnedMagic(nMagicId) != nullptr) return false;
  TSaveUserMagic s;
  s.wMagIdx = static_cast<std::uint16_t>(nMagicId);
  s.btLevel = btLevel;
  m_MagicList.push_back(s);
  SendAddMagic(s);
  // A traveller's copy on the cross server learns it too.
  if (m_boKuafu) m_kuafuManager.SendAddMagic(nMagicId);
  DiyMsgAddSkill(*this, nMagicId);
  return true;
}

void TPlayObject::SendAddMagic(const TSaveUserMagic& skill) {
  nlohmann::ordered_json j;
  j["MagicID"] = skill.wMagIdx;
  j["Level"] = skill.btLevel;
  SendJsonMessage(SM_ADDMAGIC, skill.wMagIdx, skill.btLevel, 0, 0, j.dump());
}

void TPlayObject::SendDelMagic(std::int32_t nMagIdx) { SendDefMessage(SM_DELMAGIC, nMagIdx, 0, 0, 0, ""); }

bool TPlayObject::ReadBook(const TMagic* magic) {
  if (magic == nullptr) return false;
  if (magic->btJob != 99 && magic->btJob != m_btJob) return false;
  if (Abil().GetLevel() < magic->TrainLevel[0]) return false;
  return AddSkill(magic->wMagicID, 0);
}

}  // namespace quarn
