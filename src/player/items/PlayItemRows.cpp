// The rows of the player's item handling in the message dispatch: picking
// up, the bag listing, dropping items and gold, the automatic pick-up, the
// pick-up pet's report and items handed over by other threads; the trade
// guard as the dispatch's pre-hook and the shop counters' tick.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayJson.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayGroundItems.h"
#include "player/items/PlayItemUtil.h"
#include "player/items/PlayStorage.h"
#include "player/reclaim/ReclaimMgr.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

bool OpPickUp(TPlayObject& p, TProcessMessage& m) {
  if (p.m_boKuafu) {
    if (!p.IsEnoughBag(1)) {
      p.SendDefMessage(SM_PICKUP_FAIL, -1, 0, 0, 0, {});
      return false;
    }
    // The pick-up is made on the cross server, at the cell the client names.
    p.m_kuafuManager.SendKuafuPick(SatInt32(m.nParam2), SatInt32(m.nParam3));
    return false;
  }
  if (m.nParam2 != p.m_nCurrX || m.nParam3 != p.m_nCurrY) {
    OutDebugLog("[TPlayObject] CM_PICKUP of " + p.m_sCharName + " names a cell it does not stand on");
    return false;
  }
  return p.ClientPickUpItem(ClientBodyText(m.sMsg));
}

bool OpQueryBagItems(TPlayObject& p, TProcessMessage&) {
  p.ClientQueryBagItems();
  return false;
}

bool OpDropItem(TPlayObject& p, TProcessMessage& m) {
  const std::string body = ClientBodyText(m.sMsg);
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object()) {
    OutDebugLog("[TPlayObject] CM_DROPITEM of " + p.m_sCharName + " is not a JSON object; dropped");
    return false;
  }
  const bool ok = p.ClientDropItem(PlayJsonText(j, "ItemName"), PlayJsonText(j, "SMakeIndex"),
                                   SatInt32(m.nParam2));
  p.SendDefMessage(ok ? SM_DROPITEM_SUCCESS_New : SM_DROPITEM_FAIL_New, 0, 0, 0, 0, body);
  return false;
}

bool OpDropGold(TPlayObject& p, TProcessMessage& m) {
  if (m.nParam1 >= 1)
    p.ClientDropGold(m.nParam1);
  else
    OutDebugLog("[TPlayObject] CM_DROPGOLD of " + p.m_sCharName + " names no gold; dropped");
  return false;
}

bool OpPickRange(TPlayObject& p, TProcessMessage& m) {
  p.DoAutoPickUpItems(ClientBodyText(m.sMsg));
  return false;
}

bool OpPetPicked(TPlayObject& p, TProcessMessage& m) {
  p.DoMonAutoPickUpItems(SatInt32(m.nParam1), SatInt32(m.nParam2), m.nParam3);
  return false;
}

// Items other threads hand to players: kept here under a number until the
// player's thread takes them. The message carries only the number, so a
// client frame with the same ident can name nothing but a hand-over meant
// for the same player. An entry names its player by user id and registry
// identity (never by address): the leaving save takes what is still here
// into the record, and one the player never took (freed without a leaving
// save) is mailed when the object goes.
struct THandOver {
  std::string sUserID;
  TObjNodeInfor owner;
  std::unique_ptr<TUserItem> item;
};
std::mutex g_HandOverMu;
std::unordered_map<std::int64_t, THandOver> g_HandOvers;
std::int64_t g_NextHandOver = 0;

bool HandOverIsFor(const THandOver& h, const TPlayObject& p) {
  return h.sUserID == p.m_sUserID && h.owner.IdxInArray == p.FStru.IdxInArray && h.owner.Ident == p.FStru.Ident;
}

std::unique_ptr<TUserItem> TakeHandOver(const TPlayObject& p, std::int64_t nId) {
  std::lock_guard<std::mutex> g(g_HandOverMu);
  auto it = g_HandOvers.find(nId);
  if (it == g_HandOvers.end() || !HandOverIsFor(it->second, p)) return nullptr;
  std::unique_ptr<TUserItem> item = std::move(it->second.item);
  g_HandOvers.erase(it);
  return item;
}

// Every hand-over still waiting for the player, in the order they came;
// with `close`, later ones are refused (their senders mail them).
std::vector<std::unique_ptr<TUserItem>> TakeAllHandOvers(TPlayObject& p, bool close) {
  std::vector<std::pair<std::int64_t, std::unique_ptr<TUserItem>>> found;
  {
    std::lock_guard<std::mutex> g(g_HandOverMu);
    if (close) p.m_boHandOversClosed = true;
    for (auto it = g_HandOvers.begin(); it != g_HandOvers.end();) {
      if (HandOverIsFor(it->second, p)) {
        found.emplace_back(it->first, std::move(it->second.item));
        it = g_HandOvers.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::unique_ptr<TUserItem>> items;
  for (auto& f : found)
    if (f.second) items.push_back(std::move(f.second));
  return items;
}

// An item handed over by another thread. It is never lost: bag, else
// mail, else the owner's feet (a leaving player's: its warehouse list,
// which its leaving save holds).
void PlaceHandedItem(TPlayObject& p, std::unique_ptr<TUserItem> item, bool leaving = false) {
  if (p.AddItemToBag(item, false, 0, false) || !item) return;
  const TItem* std = StdItemOf(item->GetwIndex());
  if (std && MailBagItem(p, *item, *std, 310)) return;
  if (!leaving && p.TBaseObject::DropItemDown(*item, 1, false, nullptr, &p, 0, -1)) {
    OutDebugLog("[TPlayObject] an item handed to " + p.m_sCharName + " found no room and was put at its feet");
    return;
  }
  OutErrorLog("[TPlayObject] an item handed to " + p.m_sCharName +
              " found no room, mail or ground; kept in the warehouse list");
  p.m_StorageItemList.push_back(std::move(item));
}

bool OpThrAddItemToBag(TPlayObject& p, TProcessMessage& m) {
  std::unique_ptr<TUserItem> item = TakeHandOver(p, m.nParam1);
  if (!item) {
    OutDebugLog("[TPlayObject] RM_THR_ADDITEMTOBAG for " + p.m_sCharName + " names no item handed to it; dropped");
    return false;
  }
  PlaceHandedItem(p, std::move(item));
  // The item has left its store (an auction row, say): it is saved with
  // the player at once, wherever it landed.
  TPlayManager::SaveAfterMove(&p);
  return false;
}

void PreResetDealing(TPlayObject& p, std::int32_t wIdent) { p.ResetDealingAction(wIdent); }

void StepShopVars(TPlayObject& p) { p.RunShopVarTick(GetTickCount64()); }

}  // namespace

std::int64_t HandItemToPlayer(TPlayObject& p, std::unique_ptr<TUserItem>& item) {
  if (!item) return 0;
  std::int64_t id = 0;
  {
    std::lock_guard<std::mutex> g(g_HandOverMu);
    // Its leaving save is taken: the caller keeps the item (and mails it).
    if (p.m_boHandOversClosed) return 0;
    id = ++g_NextHandOver;
    g_HandOvers[id] = THandOver{p.m_sUserID, p.FStru, std::move(item)};
  }
  p.QueueMsg(RM_THR_ADDITEMTOBAG, 0, id, 0, 0, {}, 0);
  return id;
}

void TPlayObject::BeforeLeavingSave() {
  for (std::unique_ptr<TUserItem>& item : TakeAllHandOvers(*this, true)) {
    OutDebugLog("[TPlayObject] an item handed to " + m_sCharName + " goes into its leaving save");
    PlaceHandedItem(*this, std::move(item), true);
  }
}

void MailLeftHandOvers(TPlayObject& p) {
  for (std::unique_ptr<TUserItem>& item : TakeAllHandOvers(p, true)) {
    const TItem* std = StdItemOf(item->GetwIndex());
    if (std && MailBagItem(p, *item, *std, 310)) {
      OutErrorLog("[TPlayObject] an item handed to " + p.m_sUserID + " was not taken before it left; mailed");
      continue;
    }
    OutErrorLog("[TPlayObject] an item handed to " + p.m_sUserID + " was not taken before it left and cannot be "
                "mailed: " + item->MakeIndexEx() + " " + UserItemAsString(item.get(), true));
  }
}

void InstallPlayerItemRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(CM_PICKUP, "CM_PICKUP", &OpPickUp);
    RegisterPlayOperate(CM_QUERYBAGITEMS, "CM_QUERYBAGITEMS", &OpQueryBagItems);
    RegisterPlayOperate(CM_DROPITEM, "CM_DROPITEM", &OpDropItem);
    RegisterPlayOperate(CM_DROPITEM_NEW, "CM_DROPITEM_NEW", &OpDropItem);
    RegisterPlayOperate(CM_DROPGOLD, "CM_DROPGOLD", &OpDropGold);
    RegisterPlayOperate(CM_PICKRANGITEMS, "CM_PICKRANGITEMS", &OpPickRange);
    RegisterPlayOperate(RM_PLAY_PICKITEM, "RM_PLAY_PICKITEM", &OpPetPicked);
    RegisterPlayOperate(RM_THR_ADDITEMTOBAG, "RM_THR_ADDITEMTOBAG", &OpThrAddItemToBag);
    SetPlayOperatePreHook(&PreResetDealing);
    RegisterPlayStep(TPlayStepKind::Run, "shop counters", &StepShopVars);
    InstallPlayerStorageRows();
    InstallPlayerBoxRows();
    InstallPlayerReclaimRows();
    InstallPlayerLootRows();
    InstallPlayerAimRows();
    InstallPlayerSmallRows();
  });
}

}  // namespace quarn
