// Throwing a bag item (or part of a stack) and gold on the ground at the
// player's feet.
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "player/items/PlayItemUtil.h"
#include "world/maps/Envir.h"
#include "world/maps/MapSideTables.h"

namespace quarn {

namespace {

constexpr const char kCanotUseItemMsg[] = "当前无法进行此操作！！！";
constexpr const char kCanotDropInSafeZoneMsg[] = "安全区不允许扔东西在地上";
constexpr const char kCanotDropGoldMsg[] = "太少的金币不允许扔在地上";
constexpr const char kCrossNoDrop[] = "跨服禁止丢弃！";
// A drop this soon after a trade action is refused.
constexpr Tick kDropAfterDealMs = 3000;

void MenuMsg(TPlayObject& p, const std::string& text) { PlayMenuMsg(p, text); }

// Both sides are wrapped in bars so that only whole names match: in "Sword|Ring" the name "Ring"
// is found and "Rin" is not. The comparison is case sensitive.
bool NameInList(const std::string& list, const std::string& name) {
  return ("|" + list + "|").find("|" + name + "|") != std::string::npos;
}

}  // namespace

// A message box on behalf of the manager NPC of the player's map.
void PlayMenuMsg(TPlayObject& p, const std::string& text) {
  // Without a map or a manager NPC the view keeps its default values, and the message is still
  // sent.
  TMerchantView v;
  if (IWorldNpc* npc = p.m_PEnvir ? PlayerScriptHost().ManageNpcOf(p.m_PEnvir) : nullptr)
    PlayerScriptHost().MerchantOf(npc, v);
  p.SendMenuMsg(v, text, "", "");
}

// Refusals come first, then the script hooks, then the split, the placing and last the removal
// from the bag. The bag entry is deleted only once the piece lies on the ground or has vanished,
// so a failed placing costs the player nothing.
bool TPlayObject::ClientDropItem(const std::string& sItemName, const std::string& sMakeIndex, std::int32_t nCount) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !m_PEnvir) return false;
  if (cfg->nKuafuServer == 0 && m_boKuafu) {
    MenuMsg(*this, kCrossNoDrop);
    return false;
  }
  if (m_boNpcLock) {
    MenuMsg(*this, kCanotUseItemMsg);
    return false;
  }
  if (nCount < 1) nCount = 1;
  if (cfg->boInSafeDisableDrop && InSafeZone()) {
    MenuMsg(*this, kCanotDropInSafeZoneMsg);
    return false;
  }
  if (m_PEnvir->Flag.boNOTHROWITEM) {
    MenuMsg(*this, kCanotUseItemMsg);
    return false;
  }
  // A zero tick means no trade action has been noted. The bound is inclusive: 3000 ms after one
  // the drop is still refused, without a message, and 3001 ms passes.
  if (m_DealLastTick != 0 && TickSince(GetTickCount64(), m_DealLastTick) <= kDropAfterDealMs) return false;
  TUserItem* item = Bagt().GetItems(sMakeIndex);
  const TItem* std = item && item->btWhere == kBagWherePlain ? StdItemOf(item->GetwIndex()) : nullptr;
  if (!std) {
    OutDebugLog("[TPlayObject] ClientDropItem: " + m_sCharName + " has no bag item " + sMakeIndex);
    return false;
  }
  if (std->IsContainProp(1) || (item->GetAddValue(1) & 1)) {
    SysMsgEx("此物品禁止丢弃！！！", c_Red, t_World, 0);
    return false;
  }
  if (m_PEnvir->Flag.boNODROPITEMFILENAME && NameInList(m_PEnvir->Flag.sNODROPITEMFILENAME, std->Name)) {
    SysMsgEx("此地图禁止丢弃物品" + std->Name, c_Red, t_World, 0);
    return false;
  }
  // The remembered item is set before the hooks run. Each way out from here on must clear it
  // again, as the returns below and putBack do.
  setm_CurPickItem(item);
  const std::string wIdx = std::to_string(std->nIdx);
  {
    const std::vector<std::string> args3{ItemIdentText(*item), std->Name, "0"};
    const std::vector<std::string> args2{ItemIdentText(*item), std->Name};
    // The first hook that answers true vetoes the drop and the rest are not called. The label of
    // this item's index goes before the general one, and both front labels go before the plain
    // ones.
    if (FuncNpcCallStop("@dropitemfront" + wIdx, args3) || FuncNpcCallStop("@dropitemfrontex", args3) ||
        FuncNpcCallStop("@dropitem" + wIdx, args2) || FuncNpcCallStop("@dropitemex", args2)) {
      setm_CurPickItem(nullptr);
      return false;
    }
  }
  // The hooks may have taken or changed the item: it is looked up again.
  item = Bagt().GetItems(sMakeIndex);
  // The old pointer may dangle after the hooks, so both the entry and its place in the bag are
  // tested afresh.
  std = item && item->btWhere == kBagWherePlain ? StdItemOf(item->GetwIndex()) : nullptr;
  if (!std) {
    setm_CurPickItem(nullptr);
    return false;
  }
  const std::int32_t stack = StackPieces(item->GetnOverLap());
  std::unique_ptr<TUserItem> split;
  // Dropping 3 of 10 makes a new item of 3 and leaves 7 in the bag. Asking for 10 or more makes no
  // split, and the entry itself is dropped.
  if (std->nOverLap > 1 && nCount < stack) {
    split = std::make_unique<TUserItem>();
    // The split piece needs an identity of its own; the number is drawn under the account, or
    // under the user id when the account is empty.
    split->SplitFrom(*item, GetItemNumberEx(m_sAccount.empty() ? m_sUserID : m_sAccount), nCount,
                     cfg->nServerId);
    item->SetnOverLap(stack - nCount);
    if (std->btRecordLog)
      ItemLog(*this, LOG_SplitItem, *split, split->GetMakeIndex(), nCount, stack,
              "拆分出物品ID为 " + std::to_string(split->GetMakeIndex()));
  }
  // Undoes the split after a refusal: the entry goes from 7 back to 10, and the split object is
  // freed when the method returns.
  auto putBack = [&] {
    if (split) item->SetnOverLap(stack);
    setm_CurPickItem(nullptr);
  };
  if (cfg->boMapEvent && MapSideTables().MapEventOn(1)) {
    m_sScatterItemName = sItemName;
    m_nScatterItemX = m_nCurrX;
    m_nScatterItemY = m_nCurrY;
    CheckMapEvent(1);
  }
  // The limit itself is allowed: with a limit of 100, a price of 99 is refused and 100 passes.
  if (cfg->boControlDropItem && static_cast<std::int64_t>(std->Price) < cfg->nCanDropPrice) {
    putBack();
    MenuMsg(*this, "价格过低的物品不允许扔在地上");
    return false;
  }
  // From here on unit is what leaves the bag, either the split piece or the whole entry.
  TUserItem& unit = split ? *split : *item;
  const bool vanish = std->IsContainProp(18) || (unit.GetAddValue(1) & 64);
  if (!vanish) {
    if (!TBaseObject::DropItemDown(unit, 1, false, nullptr, this, 0, -1)) {
      putBack();
      return false;
    }
  } else if (std->btRecordLog) {
    if (split)
      ItemLog(*this, LOG_Hum_Throw, unit, unit.GetMakeIndex(), nCount, stack, "叠加物品丢弃消失");
    else
      ItemLog(*this, LOG_Hum_Throw, unit, unit.GetMakeIndex(), stack, stack, "丢弃消失");
  }
  // Unit may still be the bag's own item, so whatever reads it has to come before the removal
  // below.
  IniPickDropInfo(&unit, std);
  if (std->IsContainProp(20)) FuncNpcCallEx("@DropItem" + wIdx, {ItemIdentText(unit)});
  setm_CurPickItem(nullptr);
  setm_LinkPickItem(nullptr);
  // The label may have changed the bag: the entry is looked up again.
  item = Bagt().GetItems(sMakeIndex);
  // After a split the entry already holds the reduced count and the client only needs to hear of
  // it; a whole entry is deleted by its make index. Either step is skipped when the label has
  // removed the entry.
  if (split) {
    if (item) SendUpdateItem(*item, 3);
  } else if (item) {
    Bagt().DelItem1(sMakeIndex, 1, true, std::string(), 0, false, 0, kDelByMakeIndex);
  }
  WeightChanged();
  return true;
}

bool TPlayObject::ClientDropGold(std::int64_t nGold) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (nGold < 0 || !cfg || !m_PEnvir) return false;
  if (cfg->nKuafuServer == 0 && m_boKuafu) {
    MenuMsg(*this, kCrossNoDrop);
    return false;
  }
  if (cfg->boInSafeDisableDrop && InSafeZone()) {
    MenuMsg(*this, kCanotDropInSafeZoneMsg);
    return false;
  }
  if (cfg->boControlDropItem && nGold < cfg->nCanDropGold) {
    MenuMsg(*this, kCanotDropGoldMsg);
    return false;
  }
  if (m_PEnvir->Flag.boNOTHROWITEM) {
    MenuMsg(*this, kCanotUseItemMsg);
    return false;
  }
  // The whole purse cannot be dropped: of 500 gold, 499 passes and 500 is refused. Negative
  // amounts were turned away above, so the cast cannot wrap one into a huge number.
  if (static_cast<std::uint64_t>(nGold) >= m_nGold) {
    OutDebugLog("[TPlayObject] ClientDropGold: " + m_sCharName + " asked to drop more gold than it may");
    return false;
  }
  if (FuncNpcCallStop("@dropgoldfront", {std::to_string(nGold)})) return false;
  // The gold leaves the purse before the pile is made and is paid back when the placing fails, so
  // the same gold is never in both places.
  if (!DecGold(static_cast<std::uint64_t>(nGold), "丢弃")) return false;
  if (!DropGoldDown(nGold, false, nullptr, this, false)) IncGold(static_cast<std::uint64_t>(nGold), "丢弃失败");
  return true;
}

}  // namespace quarn
