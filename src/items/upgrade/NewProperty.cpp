// New-property rolls, the one-time roll of the mystery jewellery, step
// groups and death-drop chances.
#include <cmath>

#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/UserItem.h"
#include "items/defs/Item.h"

namespace quarn {

namespace {

// The mask picks the slots to roll, trials and rate go to GetRandomRange, and chance goes to
// IsCanRandomUpgrade.
struct TKindSet {
  std::int32_t mask, trials, rate, chance;
};

bool KindOf(const TItem& it, const TGameConfig& c, TKindSet& k) {
// Pastes the prefix onto four config field names and returns, so the cases below need no break and
// cannot fall through. KIND(nRing22) reads nRing22ItemValue, nRing22MaxLimitValue,
// nRing22AddValueRate and nRing22AddRate.
#define KIND(p) k = {c.p##ItemValue, c.p##MaxLimitValue, c.p##AddValueRate, c.p##AddRate}; return true
  switch (it.ItemType) {
    case 0:
      if (it.StdMode == 5 || it.StdMode == 6) { KIND(nNewWeapon); }
      return false;
    case 1: KIND(nDress);
    case 2:
      switch (it.StdMode) {
        case 15: KIND(nHelMet);
        case 19: KIND(nNeckLace19);
        case 20: case 21: case 24: KIND(nNeckLace202124);
        case 22: KIND(nRing22);
        case 23: KIND(nRing23);
        case 26: KIND(nArmRing26);
        case 52: case 54: case 62: case 64: KIND(nXieYao);
        default: return false;
      }
    case 4:
      if (it.StdMode == 28) { KIND(nMaiP); }
      if (it.StdMode == 48) { KIND(nDunP); }
      return false;
    default:
      return false;
  }
#undef KIND
}

}  // namespace

// Three gates come before any value is set: the config switch, the chance for the way the item was
// made, and an item kind that KindOf knows.
void TItem::RandomUpgradeItemEx(TUserItem* UserItem, std::int32_t ItemMakeType) const {
  if (!UserItem) return;
  auto cfg = g_DataConfig.Pin();
  if (cfg->nUseNewProperty != 1) return;
  std::int32_t N = -1;
  switch (ItemMakeType) {
    case 0: N = cfg->nItemOtherRate; break;
    case 1: N = cfg->nMonDropRate; break;
    case 2: N = cfg->nMakeRate; break;
    case 3: N = cfg->nJBRate; break;
    default: break;
  }
  // With N at 5 one item in five goes on, and 100 or more stops all. A make type not listed above
  // keeps N at -1 and passes without a draw.
  if (N >= 0 && (N >= 100 || GameRandom(N) != 0)) return;
  TKindSet k{};
  if (!KindOf(*this, *cfg, k)) return;
  // Pairs of mask bit and value slot. A mask of 12 is 4 + 8 and rolls slots 32 and 20; the slot -1
  // stands for a random one from kAny.
  static const std::pair<std::int32_t, std::int32_t> kBits[] = {{2, 30},   {4, 32},   {8, 20},   {16, 21},
                                                                {32, 22},  {64, 23},  {128, 26}, {256, 24},
                                                                {512, 25}, {1024, 31}, {2048, -1}};
  static const std::int32_t kAny[] = {20, 21, 22, 23, 24, 25, 26, 30, 31, 32};
  for (const auto& [bit, slot0] : kBits) {
    if (!(k.mask & bit)) continue;
    std::int32_t slot = slot0 >= 0 ? slot0 : kAny[GameRandom(10)];
    std::int32_t v = GetRandomRange(k.trials, k.rate);
    // The value is drawn before its chance is tested. A success overwrites the slot, even with 0.
    if (IsCanRandomUpgrade(k.chance)) UserItem->SetValue(slot, v);
  }
}

void TItem::InitSpItemAttr(TUserItem* UserItem) const {
  if (!UserItem) return;
  if (!(StdMode == 15 || StdMode == 22 || StdMode == 26) || !(Shape >= 130 && Shape <= 132)) return;
  // Slot 33 marks an item as rolled, so a second call leaves its values alone.
  if (UserItem->GetValue(33) != 0) return;
  UserItem->SetValue(33, 1);
  auto cfg = g_DataConfig.Pin();
  // Points at five pairs of rate and limit, one pair for each of the value slots 0 to 4.
  const std::int32_t* f = nullptr;
  std::int32_t ring[10] = {cfg->nUnknowRingACAddRate,  cfg->nUnknowRingACAddValueMaxLimit,
                           cfg->nUnknowRingMACAddRate, cfg->nUnknowRingMACAddValueMaxLimit,
                           cfg->nUnknowRingDCAddRate,  cfg->nUnknowRingDCAddValueMaxLimit,
                           cfg->nUnknowRingMCAddRate,  cfg->nUnknowRingMCAddValueMaxLimit,
                           cfg->nUnknowRingSCAddRate,  cfg->nUnknowRingSCAddValueMaxLimit};
  std::int32_t neck[10] = {cfg->nUnknowNecklaceACAddRate,  cfg->nUnknowNecklaceACAddValueMaxLimit,
                           cfg->nUnknowNecklaceMACAddRate, cfg->nUnknowNecklaceMACAddValueMaxLimit,
                           cfg->nUnknowNecklaceDCAddRate,  cfg->nUnknowNecklaceDCAddValueMaxLimit,
                           cfg->nUnknowNecklaceMCAddRate,  cfg->nUnknowNecklaceMCAddValueMaxLimit,
                           cfg->nUnknowNecklaceSCAddRate,  cfg->nUnknowNecklaceSCAddValueMaxLimit};
  std::int32_t helm[10] = {cfg->nUnknowHelMetACAddRate,  cfg->nUnknowHelMetACAddValueMaxLimit,
                           cfg->nUnknowHelMetMACAddRate, cfg->nUnknowHelMetMACAddValueMaxLimit,
                           cfg->nUnknowHelMetDCAddRate,  cfg->nUnknowHelMetDCAddValueMaxLimit,
                           cfg->nUnknowHelMetMCAddRate,  cfg->nUnknowHelMetMCAddValueMaxLimit,
                           cfg->nUnknowHelMetSCAddRate,  cfg->nUnknowHelMetSCAddValueMaxLimit};
  if (StdMode == 22 && Shape == 130) f = ring;
  else if (StdMode == 26 && Shape == 131) f = neck;
  else if (StdMode == 15 && Shape == 132) f = helm;
  // The first test takes mode and shape separately, so a pair such as mode 22 with shape 131 gets
  // this far and is marked, but receives no values.
  if (!f) return;
  for (int i = 0; i < 5; ++i) {
    std::int32_t A = f[2 * i], M = f[2 * i + 1];
    // The rate A lowers the ceiling and must stay below 100 to leave a range to draw from. With A
    // at 20 and M at 10 the draw is at most 79, and 0.79 * 10 = 7.9 rounds to 8. In the default
    // rounding mode halves go to the even number, so 2.5 becomes 2.
    double x = GameRandom(100 - A) / 100.0;
    std::int64_t v = std::min<std::int64_t>(M, static_cast<std::int64_t>(std::nearbyint(x * M)));
    UserItem->SetValue(i, static_cast<std::int32_t>(v));
  }
}

std::int32_t TItem::CalcStepGroup(std::int32_t nStep, bool IsMon) const {
  // Steps outside 0 to 255 give 0 without a look at the config.
  if (nStep < 0 || nStep > 255) return 0;
  return g_DataConfig->EquipQualityRow(nStep, IsMon);
}

// The row is chosen by the item's nEquipStep. Flag 1 reads the equip rates and flag 2 the bag
// rates, with avRed choosing the red column; a missing row or another flag gives 0.
std::int32_t TItem::GetDropRate(std::int32_t avFlag, bool avRed) const {
  const THumDropRec* r = g_DataConfig->HumDropRowOf(nEquipStep);
  if (!r) return 0;
  if (avFlag == 1) return avRed ? r->nEquipQualityDropRedRate : r->nEquipQualityDropRate;
  if (avFlag == 2) return avRed ? r->nBagQualityDropRedRate : r->nBagQualityDropRate;
  return 0;
}

}  // namespace quarn
