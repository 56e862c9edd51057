// The player's side of the attribute-point table: earning points with the
// levels, spending them on abilities and elements, taking them back, and
// the share of the abilities they give.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "config/ConfigStore.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "player/PlayObject.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

using TField = std::int32_t TUpgradeObj::*;

// The value each kind raises, in kind order (HP, MP, DC, MC, SC, AC, MAC,
// then the elements fire, ice, thunder, wind, holy, dark, phantom).
constexpr TField kKindValue[kUpgKindCount] = {
    &TUpgradeObj::UpgradeMaxHP, &TUpgradeObj::UpgradeMaxMP, &TUpgradeObj::UpgradeMaxDC, &TUpgradeObj::UpgradeMaxMC,
    &TUpgradeObj::UpgradeMaxSC, &TUpgradeObj::UpgradeMaxAC, &TUpgradeObj::UpgradeMaxMAC, &TUpgradeObj::UpgradeFire,
    &TUpgradeObj::UpgradeICE,   &TUpgradeObj::UpgradeThun,  &TUpgradeObj::UpgradeWind,   &TUpgradeObj::UpgradeHOLY,
    &TUpgradeObj::UpgradeDark,  &TUpgradeObj::UpgradePhan};
// The step counter of each kind; the elements share one.
constexpr TField kKindCount[kUpgKindCount] = {
    &TUpgradeObj::UpgradeMaxHPCnt, &TUpgradeObj::UpgradeMaxMPCnt, &TUpgradeObj::UpgradeMaxDcCnt,
    &TUpgradeObj::UpgradeMaxMCCnt, &TUpgradeObj::UpgradeMaxSCCnt, &TUpgradeObj::UpgradeMaxACCnt,
    &TUpgradeObj::UpgradeMaxMACCnt, &TUpgradeObj::UpgradeAtomCnt, &TUpgradeObj::UpgradeAtomCnt,
    &TUpgradeObj::UpgradeAtomCnt,  &TUpgradeObj::UpgradeAtomCnt, &TUpgradeObj::UpgradeAtomCnt,
    &TUpgradeObj::UpgradeAtomCnt,  &TUpgradeObj::UpgradeAtomCnt};
// The fixed record's upgrade slots: MaxDC..MaxMAC, then the elements.
constexpr TField kFixedOrder[14] = {
    &TUpgradeObj::UpgradeMaxDC, &TUpgradeObj::UpgradeMaxMC, &TUpgradeObj::UpgradeMaxSC, &TUpgradeObj::UpgradeMaxHP,
    &TUpgradeObj::UpgradeMaxMP, &TUpgradeObj::UpgradeMaxAC, &TUpgradeObj::UpgradeMaxMAC, &TUpgradeObj::UpgradeFire,
    &TUpgradeObj::UpgradeICE,   &TUpgradeObj::UpgradeThun,  &TUpgradeObj::UpgradeWind,   &TUpgradeObj::UpgradeHOLY,
    &TUpgradeObj::UpgradeDark,  &TUpgradeObj::UpgradePhan};
// Held as 64 bits so that range checks and sums against it are done in 64-bit arithmetic.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The record counts in 32 bits, the fixed fields in 16. Clamping pins 70000 to 65535, where a
// plain cast would wrap it to 4464; a negative value becomes 0.
std::uint16_t ToU16(std::int64_t v) {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::uint16_t>::max()));
}

// The 64-bit `b` widens the sum, so it cannot overflow before it is clamped to 0..2147483647. A
// counter therefore stays at its ceiling instead of turning negative.
std::int32_t AddCapped(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, 0, kInt32Max));
}

// Spending and clean-up both end here. The fixed fields are brought in line first, and the
// abilities are sent last so that the client gets the recalculated ones.
void RecalcAndSend(TPlayObject& player) {
  MirrorUpgradeRecord(player);
  player.RecalcAbilitys(true);
  player.SendAbility();
}

}  // namespace

// Creates the record on first use, so even the two OnCheck methods may allocate one. The player
// owns it; the reference holds only until `FUpgradeObj` is replaced or reset.
TUpgradeObj& PlayerUpgradeRecord(TPlayObject& player) {
  if (!player.FUpgradeObj) player.FUpgradeObj = std::make_unique<TUpgradeObj>();
  return *player.FUpgradeObj;
}

void MirrorUpgradeRecord(TPlayObject& player) {
  const TUpgradeObj& u = PlayerUpgradeRecord(player);
  player.m_wCanUseUpgPoint = ToU16(u.CanUseUpgPoint);
  player.m_nMaxUpgPointLevel = u.MaxUpgPointLevel;
  player.m_wUsedUpgPoint = ToU16(u.UsedUpgPoint);
  // Slot order differs from kind order: slot 0 is MaxDC, while kind 0 is HP. Indexing with
  // `kKindValue` here would put values in the wrong slots.
  for (std::size_t i = 0; i < 14; ++i) player.m_wUpgrade[i] = ToU16(u.*kFixedOrder[i]);
}

void AddUpgradeAbil(TPlayObject& player) {
  // Reads the pointer directly, so a player without a record gets no bonus and no record is
  // created during the calculation.
  const TUpgradeObj* u = player.FUpgradeObj.get();
  if (!u) return;
  MyAbil& a = player.Abil();
  TAbility& w = a.m_WAbil;
  // Every line adds to what is already there. A second call on the same abilities would count the
  // upgrades twice, so they must have been rebuilt from their base values before this runs.
  w.MaxHP += u->UpgradeMaxHP;
  w.MaxMP += u->UpgradeMaxMP;
  w.DC2 += u->UpgradeMaxDC;
  w.MC2 += u->UpgradeMaxMC;
  w.SC2 += u->UpgradeMaxSC;
  w.AC2 += u->UpgradeMaxAC;
  w.MAC2 += u->UpgradeMaxMAC;
  // Atom1 is kind 7, so `e` = 0 adds `UpgradeFire` to the first element attack and `e` = 6 adds
  // `UpgradePhan` to the last. This relies on the elements staying together at the end of the kind
  // order.
  for (std::size_t e = 0; e < 7; ++e)
    a.m_MacAckAbil[e] += u->*kKindValue[static_cast<std::size_t>(TUpgKind::Atom1) + e];
}

bool TUpgPointMgr::OnCheckPlayerUseUpgPoint(TPlayObject& player) const {
  const std::int32_t minLevel = Rules().MinLevel();
  // A minimum of 0 means the table has no level row. Without that test, the level comparison alone
  // would let a player of any level through.
  if (minLevel <= 0 || player.Abil().GetLevel() < minLevel) return false;
  const TUpgradeObj& u = PlayerUpgradeRecord(player);
  // Strictly less: with 10 earned and 10 spent the answer is false.
  return u.UsedUpgPoint < u.CanUseUpgPoint;
}

bool TUpgPointMgr::OnCheckPlayerCleanUpgPoint(TPlayObject& player) const {
  const TUpgradeObj& u = PlayerUpgradeRecord(player);
  // Spent points alone are enough. Otherwise one value or counter that is not 0 suffices, since
  // the clean-up clears those too. The shared element counter is simply looked at seven times.
  if (u.UsedUpgPoint != 0) return true;
  for (std::size_t i = 0; i < kUpgKindCount; ++i)
    if (u.*kKindValue[i] != 0 || u.*kKindCount[i] != 0) return true;
  return false;
}

TUpgUseResult TUpgPointMgr::OnPlayerBatchUseUpgPoint(TPlayObject& player, const TQuestActionInfo& action) const {
  TUpgKind kind{};
  if (!UpgKindByName(action.sParam1, kind)) return TUpgUseResult::BadRequest;
  // A blank parameter takes the default, while the fallback -1 lies outside both accepted ranges
  // and so ends as BadRequest.
  const std::int64_t steps = action.sParam2.empty() ? 1 : Str_ToInt64(action.sParam2, -1);
  const std::int64_t asked = action.sParam3.empty() ? 0 : Str_ToInt64(action.sParam3, -1);
  // Keeping both numbers within 32 bits also protects the product below: the largest, about
  // 4.6e18, still fits in 64 bits. An explicit 0 for the cost passes and means the same as a
  // blank.
  if (steps < 1 || steps > kInt32Max || asked < 0 || asked > kInt32Max) return TUpgUseResult::BadRequest;
  const TUpgStepRule& rule = Rules().Steps[static_cast<std::size_t>(kind)];
  if (!rule.boSet) return TUpgUseResult::NoRule;
  // Tested before the cost, so a player with nothing left gets NotAllowed; NotEnough means some
  // points are left, but too few.
  if (!OnCheckPlayerUseUpgPoint(player)) return TUpgUseResult::NotAllowed;
  TUpgradeObj& u = PlayerUpgradeRecord(player);
  // With 3 steps, no cost asked and a row cost of 2, the cost is 6. If 5 points are left, nothing
  // changes. If 8 are left and a step adds 4, the spent points rise by 6, the kind's value by 12
  // and its counter by 3.
  const std::int64_t cost = steps * (asked > 0 ? asked : rule.nCost);
  const std::int64_t left = static_cast<std::int64_t>(u.CanUseUpgPoint) - u.UsedUpgPoint;
  if (cost > left) return TUpgUseResult::NotEnough;
  const std::size_t k = static_cast<std::size_t>(kind);
  // All refusals lie above this line, so the three updates happen together or not at all.
  u.UsedUpgPoint = AddCapped(u.UsedUpgPoint, cost);
  u.*kKindValue[k] = AddCapped(u.*kKindValue[k], steps * rule.nValue);
  u.*kKindCount[k] = AddCapped(u.*kKindCount[k], steps);
  RecalcAndSend(player);
  return TUpgUseResult::Spent;
}

// `CanUseUpgPoint` and `MaxUpgPointLevel` are left alone: the points can be spent again, and
// OnPlayerLevelUp does not pay the same levels twice.
void TUpgPointMgr::OnPlayerBatchCleanUpgPoint(TPlayObject& player) const {
  TUpgradeObj& u = PlayerUpgradeRecord(player);
  u.UsedUpgPoint = 0;
  for (std::size_t i = 0; i < kUpgKindCount; ++i) {
    u.*kKindValue[i] = 0;
    u.*kKindCount[i] = 0;
  }
  RecalcAndSend(player);
  player.SysMsg("你受到的祝福能力已消失。", c_Green, t_Hint);
}

void TUpgPointMgr::OnPlayerLevelUp(TPlayObject& player) const {
  const TUpgRules& rules = Rules();
  if (rules.LevelPoints.empty()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  // Without a configuration the cap is 0, so no level row can pay, as rows start at level 1.
  const std::int32_t cap = cfg ? cfg->nUpgradePointMaxLv : 0;
  const std::int32_t top = std::min<std::int32_t>(player.Abil().GetLevel(), cap);
  TUpgradeObj& u = PlayerUpgradeRecord(player);
  // The highest paid level never falls, so a player who loses levels and regains them earns
  // nothing a second time.
  if (top <= u.MaxUpgPointLevel) return;
  std::int64_t earned = 0;
  // upper_bound skips the level already paid. With 40 paid, the player at 43 under a cap of 50 and
  // rows 40:5, 41:2 and 43:3, the sum is 2 + 3 = 5.
  for (auto it = rules.LevelPoints.upper_bound(u.MaxUpgPointLevel); it != rules.LevelPoints.end() && it->first <= top;
       ++it)
    earned += it->second;
  // Moves up to `top` even when no row lies in between, so the levels passed count as paid.
  u.MaxUpgPointLevel = top;
  u.CanUseUpgPoint = AddCapped(u.CanUseUpgPoint, earned);
  // Earned points change no ability until they are spent, so mirroring is enough and nothing is
  // recalculated.
  MirrorUpgradeRecord(player);
}

}  // namespace quarn
