// A script page doing a merchant's work on the player's items: selling
// named bag items to the merchant the player deals with, quoting the repair
// cost of a worn item and repairing it (charging is the script's own).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/BagActions.h"
#include "script/actions/BagKit.h"
#include "script/actions/ItemActionKit.h"
#include "script/merchant/MerchantTrade.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/creature/BaseObject.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

constexpr std::int32_t kBagSaleCodeSell = 967, kBagSaleCodeCost = 160, kBagSaleCodeRepair = 162;
constexpr std::int64_t kBagSaleTopSlot = 150;
constexpr std::int32_t kBagSaleNoRepairMode = 43;  // ores are never repaired
constexpr std::int32_t kBagSaleNoRepairProp = 4;
constexpr std::int32_t kBagSaleNoRepairState = 8;  // add-value 1 bit: cannot be repaired
constexpr const char kBagSaleLogText[] = "脚本出售道具给NPC";

// The merchant the player deals with, when it buys from players on the
// player's map; nullptr otherwise.
TMerchant* BagSaleMerchant(TPlayObject& p) {
  IWorldNpc* cur = p.m_CurrNPC;
  if (!cur || !ValidNpc(cur)) return nullptr;
  auto* m = dynamic_cast<TMerchant*>(cur);
  if (!m || !ValidCret(m) || m->m_boGhost || !m->m_boSell || m->m_PEnvir != p.m_PEnvir) return nullptr;
  return m;
}

// A worn item of the shown page (0 .. 150) with a make index and a known
// definition; nullptr otherwise.
TUserItem* BagSaleWorn(TPlayObject& p, std::int64_t where, const TItem*& std) {
  std = nullptr;
  if (where < 0 || where > kBagSaleTopSlot) return nullptr;
  TUserItem* it = p.Bodyt().UseItem(static_cast<int>(where));
  if (!it || it->GetMakeIndex() == 0 || it->GetwIndex() <= 0) return nullptr;
  std = StdItemOf(it->GetwIndex());
  return std ? it : nullptr;
}

}  // namespace

namespace {
// The next "#"-divided token of rest, as GetValidStr3 reads it (leading
// dividers skipped, a zero byte ends the token); rest moves past it.
void BagSaleNextToken(std::string_view& rest, std::string& dest) {
  std::size_t i = rest.find_first_not_of('#');
  if (i == std::string_view::npos) i = rest.size();
  const std::size_t end = std::min(rest.find('#', i), rest.size());
  const std::string_view token = rest.substr(i, end - i);
  dest.assign(token.substr(0, std::min(token.find('\0'), token.size())));
  rest = end >= rest.size() ? std::string_view{} : rest.substr(end + 1);
}
}  // namespace

void ActionOfSellBagItem(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  TMerchant* m = p ? BagSaleMerchant(*p) : nullptr;
  if (!m) return;
  // Pairs of name and price; a price that is no number (or below 0) lets
  // the merchant use its own.
  // Read through a view: a long list costs one pass, not a copy of the
  // rest per name.
  std::string_view rest = info.sParam1.size() >= BUF_SIZE - 1 ? std::string_view{} : std::string_view(info.sParam1);
  while (!rest.empty()) {
    std::string name, priceText;
    BagSaleNextToken(rest, name);
    BagSaleNextToken(rest, priceText);
    if (name.empty()) continue;
    const std::int64_t price = std::max<std::int64_t>(0, Str_ToInt64(priceText, 0));
    std::vector<TUserItem*> found;
    p->Bagt().GetItemsListByName(&found, name);
    std::vector<std::string> offers;
    offers.reserve(found.size());
    for (const TUserItem* it : found) offers.push_back(it->MakeIndexEx());
    for (const std::string& mi : offers) {
      // Found again: an earlier sale may have run the merchant's labels.
      const TUserItem* it = p->Bagt().GetItems(mi);
      const TItem* std = it ? StdItemOf(it->GetwIndex()) : nullptr;
      if (!it) continue;
      TUserItem offered;
      const bool logs = std && std->btRecordLog == 1;
      if (logs) offered.CloneFrom(it);
      if (ClientSellItem(*m, *p, mi, price) && logs)
        LogScriptItem(LOG_SellToNpc, *p, offered, std, 1, 0, kBagSaleLogText, offered.MakeIndexEx(), m);
      if (!ValidCret(m)) break;
    }
  }
  p->WeightChanged();
}

void ActionOfGETREPAIRCOST(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!p || !cfg || info.sParam3.empty()) return;
  const TItem* std = nullptr;
  TUserItem* it = BagSaleWorn(*p, info.nParam1, std);
  // No maximum durability: nothing to quote, the variable is left alone.
  if (!it || it->DuraMax <= 0) return;
  const double price = std::nearbyint(static_cast<double>(std->Price) * cfg->nNPCGoodPriceRate / 100.0);
  const std::int64_t third = static_cast<std::int64_t>(price) / 3;
  // An item above its maximum costs nothing (never a negative cost).
  const std::int64_t missing = std::max<std::int64_t>(0, static_cast<std::int64_t>(it->DuraMax) - it->GetDura());
  std::int64_t cost =
      static_cast<std::int64_t>(std::nearbyint(static_cast<double>(third) / it->DuraMax * static_cast<double>(missing)));
  if (info.nParam2 > 0) cost *= cfg->nSuperRepairPriceRate;
  SetValueOfName(info.sParam3, std::to_string(cost), p->VarActor());
}

void ActionOfClientRepairItem(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!p || !cfg) return;
  const TItem* std = nullptr;
  TUserItem* it = BagSaleWorn(*p, info.nParam1, std);
  if (!it || std->Price == 0 || it->GetDura() >= it->DuraMax || std->StdMode == kBagSaleNoRepairMode ||
      std->IsContainProp(kBagSaleNoRepairProp) || (it->GetAddValue(1) & kBagSaleNoRepairState) != 0)
    return;
  if (info.nParam2 <= 0 && cfg->nRepairItemDecDura > 0)
    it->DuraMax -= (it->DuraMax - it->GetDura()) / cfg->nRepairItemDecDura;
  it->SetDura(it->DuraMax);
  p->SendUpdateItem(*it, 0);
}

void RegisterBagSaleActions() {
  RegisterNpcAction(kBagSaleCodeSell, &ActionOfSellBagItem);
  RegisterNpcAction(kBagSaleCodeCost, &ActionOfGETREPAIRCOST);
  RegisterNpcAction(kBagSaleCodeRepair, &ActionOfClientRepairItem);
}

}  // namespace quarn
