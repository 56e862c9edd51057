// The worn weapon's luck (value 5), strength (value 28) and pending
// refinement (value 15).
#include <cstdlib>
#include <mutex>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/BagOwner.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/hints/MsgHintMgr.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// Changes the worn weapon by chance: luck and strength move one step up or down per attempt, and a
// pending refinement is settled as success, kept failure or breakage. Both kinds of attempt take
// m_Lock, roll against the game configuration, with LadderGains as the shared rule for a rise, and
// end in FinishAttempt. CheckWeaponUpgrade leaves the verdict to CheckWeaponUpgradeStatus, and on
// breakage it frees the weapon before abilities and looks are renewed and the script label runs.
inline constexpr std::int32_t kHintRefineFailBreak = 73;
inline constexpr std::int32_t kHintRefineOk = 74;
inline constexpr std::int32_t kHintRefineFailKeep = 75;
inline constexpr const char* kRefineBreakLabel = "精炼失败";

// The old ladder: true when the value rises.
bool LadderGains(std::int32_t v, std::int32_t spread) {
  // Values below point 1 always rise. Between the points a rise needs a draw of exactly 1, and a
  // larger spread enlarges the number passed to GameRandom. A value below point 2 that misses its
  // draw still falls through to the point 3 draw; at or above point 3, with the points in
  // ascending order, nothing rises.
  const TGameConfig& c = *g_DataConfig;
  if (v < 0) return true;
  if (v < c.nWeaponMakeLuckPoint1) return true;
  if (v < c.nWeaponMakeLuckPoint2 && GameRandom(spread + c.nWeaponMakeLuckPoint2Rate) == 1) return true;
  return v < c.nWeaponMakeLuckPoint3 && GameRandom(spread * c.nWeaponMakeLuckPoint3Rate) == 1;
}

// The distance between definition values 3 and 4 in whole fifths: 10 and 35 give 5, while a
// distance under 5 gives 0.
std::int32_t SpreadOf(const TItem& std) {
  return static_cast<std::int32_t>(std::llabs(std.GetItemAddValue(4) - std.GetItemAddValue(3)) / 5);
}
}  // namespace

// A change only marks the owner for recalculation on its next turn, while the client gets the new
// item at once. The text for an unchanged weapon is shared by both kinds of attempt.
void TBody::FinishAttempt(TUserItem& weapon, bool changed) {
  if (changed) {
    m_baseObj->SetRecal();
    m_baseObj->SendUpdateItem(weapon);
  } else {
    m_baseObj->SysMsg(g_DataConfig->g_sWeaptonNotMakeLuck, c_Green, t_Hint);
  }
}

// Returns true whenever an attempt took place, even if the luck stayed the same; false means no
// valid owner or no weapon with a definition.
bool TBody::WeaptonMakeLuck() {
  if (!OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  TUserItem* w = Occupied(U_WEAPON);
  const TItem* std = StdOf(w);
  if (!std) return false;
  const TGameConfig& c = *g_DataConfig;
  // The old value is kept because gain and loss alter the item, and the report at the end needs
  // both values.
  const std::int32_t L = w->GetValue(kValLuck);
  bool changed = false;
  auto gain = [&] {
    w->IncIntValue(kValLuck);
    m_baseObj->SysMsg(c.g_sWeaptonMakeLuck, c_Green, t_Hint);
    changed = true;
  };
  auto loss = [&] {
    w->DecIntValue(kValLuck);
    m_baseObj->SysMsg(c.g_sTheWeaponIsCursed, c_Red, t_Hint);
    changed = true;
  };
  if (c.bNewLuckConfig) {
    if (L <= 0) {
      gain();
    } else {
      // The shared pointer keeps this luck table alive while arr and node point into it.
      std::shared_ptr<const TLuckConfig> luck = GetLuckConfig();
      const std::vector<TLuckNode>* arr = luck ? &luck->g_LuckArr : nullptr;
      std::size_t i = 0;
      while (arr && i < arr->size() && (*arr)[i].nIdx != L) ++i;
      if (arr && i < arr->size()) {
        const TLuckNode& node = (*arr)[i];
        // The last node has no next step, so it cannot gain and goes straight to the loss draw.
        // The two draws are separate: with rates 30 and 20, a first draw of 25 gains, while 60
        // followed by 10 loses. A luck value without a node changes nothing.
        if (i + 1 < arr->size() && GameRandom(100) < node.nUpRate) gain();
        else if (GameRandom(100) < node.nDownRate) loss();
      }
    }
  } else if (GameRandom(c.nWeaponMakeUnLuckRate) == 1) {
    // A draw of 1 uses up the attempt even at luck 0 or below: nothing is lost then, but the
    // ladder is not tried either.
    if (L > 0) loss();
  } else if (LadderGains(L, SpreadOf(*std))) {
    gain();
  }
  FinishAttempt(*w, changed);
  m_baseObj->DiyMsgWeaptonLuck(std->StdMode, std->nIdx, L, w->GetValue(kValLuck), changed);
  return true;
}

bool TBody::WeaptonQD() {
  if (!OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  TUserItem* w = Occupied(U_WEAPON);
  const TItem* std = StdOf(w);
  if (!std) return false;
  const TGameConfig& c = *g_DataConfig;
  const std::int32_t Q = w->GetValue(kValStrength);
  bool changed = false;
  // Follows the older luck scheme with its own rate. A strength of 0 is not lowered, and the
  // ladder is skipped on that draw.
  if (GameRandom(c.nDecRate) == 1) {
    if (Q > 0) {
      w->DecIntValue(kValStrength);
      m_baseObj->SysMsg(c.g_sTheWeaponDecQD, c_Red, t_Hint);
      changed = true;
    }
  } else if (LadderGains(Q, SpreadOf(*std))) {
    w->IncIntValue(kValStrength);
    m_baseObj->SysMsg(c.g_sWeaptonMakeQD, c_Green, t_Hint);
    changed = true;
  }
  FinishAttempt(*w, changed);
  return true;
}

void TBody::CheckWeaponUpgrade() {
  if (!OwnerValid()) return;
  TUserItem* w = Occupied(U_WEAPON);
  if (!w || w->GetValue(kValRefine) == 0) return;
  // Sends the hint twice over, by number and as text; without a hint manager the text is empty.
  auto hint = [this](std::int32_t id) {
    m_baseObj->SysMsgHint(id);
    TMsgHintMgr* m = MsgHint();
    m_baseObj->SysMsg(m ? m->GetMsgHint(id) : std::string(), c_Red, t_Hint);
  };
  if (CheckWeaponUpgradeStatus(*w)) {
    hint(kHintRefineOk);
    m_baseObj->SendUpdateItem(*w);
    m_baseObj->RecalcAbilitys();
    m_baseObj->SendAbility();
    // The slot is looked up again after the owner's recalculation, so the script runs only if a
    // weapon is still worn.
    if (TUserItem* still = Occupied(U_WEAPON)) m_baseObj->FuncNpcCallItem("@refinesucceed", *still);
    return;
  }
  if (g_DataConfig->boUpgradeFailNotBreakWeapon) {
    hint(kHintRefineFailKeep);
    m_baseObj->SendUpdateItem(*w);
  } else {
    hint(kHintRefineFailBreak);
    // The weapon is destroyed with the whole removal order: client, item
    // log, free, suits and extended attributes, abilities, then the looks.
    {
      // The lock covers only the removal; the broadcast and the script call come after it is
      // released.
      std::lock_guard g(m_Lock);
      std::unique_ptr<TUserItem> gone = std::move(Getpm_UseItems()[U_WEAPON]);
      const TItem* std = StdOf(gone.get());
      m_baseObj->SendDelItems(*gone, 0, false, 0);
      if (std && std->btRecordLog) LogRemoval(LOG_Npc_HuiShou, *gone, kRefineBreakLabel);
      // Must be read before the item is freed, because AfterRemoval needs it to decide whether the
      // extended attributes are recomputed.
      const bool hadEx = gone->GetAddValue(kAddHasExAbil) > 0;
      gone.reset();
      AfterRemoval(std, hadEx);
    }
    // Checked again because AfterRemoval has run the owner's recalculation in between.
    if (OwnerValid()) {
      m_baseObj->OwnerObject()->Msg().SendRefMsg(RM_BREAKWEAPON, 0, 0, 0, 0, "");
      m_baseObj->FeatureChanged(1, 0);
    }
  }
  if (OwnerValid()) m_baseObj->FuncNpcCall("@refinefailed", {});
}

}  // namespace quarn
