// The warehouse: deposits and take-backs through a merchant of the player's
// map (stacks merge on the way in, either way may split a stack), and the
// once-a-second and log-on countdown of the timed items in bag and
// warehouse.
#include <algorithm>
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/RefMsgBodies.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/MsgBuffer.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayJson.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "player/items/PlayStorage.h"
#include "player/use/PlayUseUtil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Shown in the merchant's menu when an item may not be stored; kNoStoreLine goes out as a system
// line for the same refusal.
constexpr const char kNoStoreMenu[] = "您不能寄存物品。";
constexpr const char kNoStoreLine[] = "此物品禁止存仓库！！！";
constexpr const char kCanotGetItems[] = "无法携带更多的东西.";
// A take-back needs the merchant within this many cells (exclusive).
constexpr std::int32_t kTakeBackRange = 15;
// The timed kinds a warehouse counts down; 104 also while offline.
constexpr std::uint32_t kStoreTimedFirst = 102, kStoreTimedLast = 104, kStoreTimedOffline = 104;
// A timed item is sent again when its remaining value modulo this is kResendAt.
constexpr std::int32_t kResendEvery = 50, kResendAt = 10;


// An item counts as timed when its kind is 102 to 104, it has time left in add value 0, and its
// value 46 repeats the kind. With bLogout only kind 104 passes, so an item of kind 102 or 103
// keeps its time while the player is away.
bool StoreTimed(const TUserItem& item, const TItem& std, bool bLogout) {
  if (std.Need < kStoreTimedFirst || std.Need > kStoreTimedLast) return false;
  if (bLogout && std.Need != kStoreTimedOffline) return false;
  return item.GetAddValue(0) > 0 && item.GetValue(46) == static_cast<std::int32_t>(std.Need);
}

// Logs a count of at least 1, so an item without a stack count still shows as one piece.
void StoreLog(TPlayObject& p, std::int32_t nIdent, const TUserItem& item, std::int64_t nCount, const std::string& s) {
  ItemLog(p, nIdent, item, item.GetMakeIndex(), std::max<std::int64_t>(1, nCount), 0, s);
}

}  // namespace

// The player's own extra slots plus the configured base, held to the configured maximum and then
// to 0..MAXSTORAGEITEM. With 40 extra, a base of 48 and a maximum of 80, the result is 80. The sum
// is made in 64 bits so that large values cannot wrap. Without a config the base is 0.
std::int32_t TPlayObject::StorageCapacity() const {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t org = cfg ? cfg->nStorageOrgSize : 0;
  const std::int64_t max = cfg ? cfg->nMaxStorage : MAXSTORAGEITEM;
  const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(m_SysVal[kSysValStorage]) + org, max);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, MAXSTORAGEITEM));
}

// Both steps must succeed: the merchant is found on the player's map, and its view is filled in.
// On null the view must not be used.
IWorldNpc* TPlayObject::FindMerchantOnMap(std::int32_t nMerchant, TMerchantView& view) {
  if (!m_PEnvir) return nullptr;
  IWorldNpc* npc = PlayerScriptHost().FindMapMerchant(m_PEnvir, nMerchant);
  if (!npc || !PlayerScriptHost().MerchantOf(npc, view)) return nullptr;
  return npc;
}

void TPlayObject::SendSaveItemList(const std::string& sUserID) {
  if (m_PEnvir && m_PEnvir->Flag.boNOUSESTORAGE) {
    SysMsg("此地图禁止存取仓库！！！", c_Red, t_System);
    return;
  }
  // Between writes the remaining times live in m_StoreTimers, not in the items; without this the
  // client would be sent old times.
  SettleStorageCountDown();
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const auto& e : m_StorageItemList) {
    // An entry whose text does not parse is left out instead of spoiling the whole list.
    nlohmann::ordered_json one = nlohmann::ordered_json::parse(UserItemToClient(*e, m_sUserID), nullptr, false);
    if (!one.is_discarded()) items.push_back(std::move(one));
  }
  std::int64_t index = 0;
  // The id is text and may be empty or no number, in which case stoll throws and the index becomes
  // 0.
  try {
    index = std::stoll(sUserID);
  } catch (const std::exception&) {
    index = 0;
  }
  nlohmann::ordered_json j;
  j["Count"] = StorageCapacity();
  j["index"] = index;
  j["Items"] = std::move(items);
  // The replace handler swaps invalid UTF-8 for a substitute character; the default handler would
  // throw from dump.
  SendDefMessage(SM_SAVEITEMLIST, sUserID == "0" ? 1 : 0, 0, 0, static_cast<std::int64_t>(m_StorageItemList.size()),
                 j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void TPlayObject::SendMenuMsg(const TMerchantView& npc, const std::string& sMsg, const std::string& sBtn1,
                              const std::string& sBtn2) {
  nlohmann::ordered_json j;
  j["UserID"] = npc.sUserID;
  j["newIndex"] = npc.nIdx;
  j["Msg"] = sMsg;
  j["Btn1"] = sBtn1;
  j["Btn2"] = sBtn2;
  SendDefMessage(SM_MENU_OK, 0, 0, 0, 0, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Pours the item into like warehouse stacks; true when nothing is left.
bool TPlayObject::SortOverLap(TUserItem& UserItem) {
  // Unknown items and items with a stack limit of 1 or less never merge; the caller stores them as
  // entries of their own.
  const TItem* std = StdItemOf(UserItem.GetwIndex());
  if (!std || std->nOverLap <= 1) return false;
  const std::int32_t limit = std->nOverLap;
  std::int32_t n = StackPieces(UserItem.GetnOverLap());
  TUserItem* last = nullptr;
  for (const auto& e : m_StorageItemList) {
    if (n <= 0) break;
    TUserItem& s = *e;
    // Stacks are alike only when both the item index and add value 1 agree, so pieces with
    // different flags are not mixed.
    if (s.GetwIndex() != UserItem.GetwIndex() || s.GetAddValue(1) != UserItem.GetAddValue(1)) continue;
    const std::int32_t have = s.GetnOverLap();
    if (have >= limit) continue;
    std::int32_t moved = 0;
    // Fills this stack to the limit and carries the rest on. With a limit of 20, a stack of 15 and
    // 8 pieces to pour, 5 move and 3 go on to the next like stack.
    if (have + n > limit) {
      moved = limit - have;
      n -= moved;
      s.SetnOverLap(limit);
    } else {
      moved = n;
      s.SetnOverLap(have + n);
      n = 0;
    }
    last = &s;
    OutDebugLogF("UpdateStorage1:%s Index:%d, MIndex:%lld, OverLap:%d, oldOverLap:%d", m_sCharName.c_str(),
                 s.GetwIndex(), static_cast<long long>(s.GetMakeIndex()), s.GetnOverLap(), have);
    if (std->btRecordLog) StoreLog(*this, LOG_StoreAdd, s, moved, "仓库存|" + std::to_string(s.GetMakeIndex()));
  }
  // The remainder is written back before returning false. The pieces already poured stay in the
  // warehouse, so the caller must store the item with its reduced count.
  if (n > 0) {
    UserItem.SetnOverLap(n);
    return false;
  }
  // Names the stack that took the final pieces and the item that was used up, so the client can
  // match the two.
  if (last) {
    nlohmann::ordered_json j;
    j["SMakeIndex1"] = last->MakeIndexEx();
    j["SMakeIndex2"] = UserItem.MakeIndexEx();
    SendDefMessage(SM_STORAGE_UPDATE_New, 0, last->GetnOverLap(), 1, 0, j.dump());
  }
  return true;
}

// Moves a bag item, or nSaveCnt pieces of it, into the warehouse. Refusals come first and change
// nothing; then the stack is split if asked, poured into like stacks by SortOverLap, and what is
// left becomes a new entry.
void TPlayObject::ClientStorageItem(std::int32_t nMerchant, const std::string& MakeIndex, std::int32_t nWhere,
                                    std::int32_t nSaveCnt) {
  TMerchantView npc;
  if (!FindMerchantOnMap(nMerchant, npc)) return;
  const std::string sMakeIndex = BodyMakeIndex(MakeIndex);
  TUserItem* item = Bagt().GetItems(sMakeIndex);
  // Only an item lying plainly in the bag can be stored; anything else is dropped without an
  // answer.
  if (!item || item->btWhere != kBagWherePlain) return;
  const TItem* std = StdItemOf(item->GetwIndex());
  // Two item properties or bit 4 of add value 1 forbid storing. The client gets a menu, a failure
  // for its item slot and a system line.
  if (std && (std->IsContainProp(6) || std->IsContainProp(3) || (item->GetAddValue(1) & 4))) {
    SendMenuMsg(npc, kNoStoreMenu, "确定", "");
    SendDefMessage(SM_STORAGE_FAIL_NEW, 0, nWhere, 0, 0, MakeIndexJson(sMakeIndex));
    SysMsgEx(kNoStoreLine, c_Red, t_World, 0);
    return;
  }
  if (item->MakeIndexEx() != sMakeIndex) {
    SendDefMessage(SM_STORAGE_FAIL_NEW, 0, nWhere, 0, 0, MakeIndexJson(sMakeIndex));
    return;
  }
  const std::int32_t cap = StorageCapacity();
  // The room test comes before merging, so a full warehouse refuses even pieces that like stacks
  // could take. The second test holds the hard limit by itself.
  if (static_cast<std::int64_t>(m_StorageItemList.size()) >= cap || m_StorageItemList.size() >= MAXSTORAGEITEM) {
    SendDefMessage(SM_STORAGE_FULL_NEW, 0, nWhere, 0, 0, MakeIndexJson(sMakeIndex));
    return;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t stack = StackPieces(item->GetnOverLap());
  // A count of 0, a negative count or one that covers the whole stack means the whole item.
  // Storing 3 of 10 splits; storing 10 of 10 does not.
  const bool split = nSaveCnt > 0 && nSaveCnt < stack;
  std::unique_ptr<TUserItem> part;
  if (split) {
    // The bag item is reduced and sent to the client before the part is made. For 3 of 10 the bag
    // keeps 7, and the part gets 3 pieces and a new item number.
    item->SetnOverLap(stack - nSaveCnt);
    SendUpdateItem(*item, 0);
    part = std::make_unique<TUserItem>();
    part->SplitFrom(*item, GetItemNumberEx(m_sAccount.empty() ? m_sUserID : m_sAccount), nSaveCnt,
                    cfg ? cfg->nServerId : 0);
    if (std && std->btRecordLog) {
      StoreLog(*this, LOG_StoreAdd, *item, item->GetnOverLap(), "仓库存,拆分减少");
      StoreLog(*this, LOG_StoreAdd, *part, part->GetnOverLap(), "仓库存,拆分获得");
      StoreLog(*this, LOG_Split, *part, part->GetnOverLap(), "拆分出物品ID为 " + std::to_string(part->GetMakeIndex()));
    }
  }
  // From here on both cases are handled alike: unit is the new part or the bag item itself. It
  // stays valid below, as only the owning pointer moves, not the item.
  TUserItem& unit = split ? *part : *item;
  const bool merged = SortOverLap(unit);
  std::string okBody;
  if (!merged) {
    // Ownership passes to the warehouse: a part is already held here, while a whole item is taken
    // out of the bag.
    std::unique_ptr<TUserItem> stored = split ? std::move(part) : Bagt().DelItem1(sMakeIndex, kDelByMakeIndex);
    if (!stored) return;  // the bag no longer had it
    stored->btWhere = static_cast<std::int8_t>(nWhere);
    OutDebugLogF("SaveStorage1:%s Index:%d, MIndex:%lld", m_sCharName.c_str(), stored->GetwIndex(),
                 static_cast<long long>(stored->GetMakeIndex()));
    if (std && std->btRecordLog) StoreLog(*this, LOG_StoreAdd, *stored, stored->GetnOverLap(), "仓库存");
    // The body is encoded before the move into the list, because stored is empty after push_back.
    const TMsgBuffer& b = stored->ToBuf(false);
    okBody = EncodeBuffer(b.Data(), b.DataLen());
    m_StorageItemList.push_back(std::move(stored));
    // A new entry may be a timed one; the flag makes RunItemSecond look through the warehouse at
    // its next second.
    m_BoCheckStore = true;
  } else if (!split) {
    Bagt().DelItem1(sMakeIndex, kDelByMakeIndex);  // fully merged: the bag item is released
  }
  // Runs for merged and stored items alike, since both take weight out of the bag.
  WeightChanged();
  if (!merged) {
    TDefaultMessage dm = MakeDefaultMsg(SM_STORAGE_OK_NEW, 0, nWhere, 1, split ? 1 : 0);
    SendSocket(&dm, okBody);
    OutDebugLogF(split ? "SaveStorage_拆分:%s json:%s" : "SaveStorage_非拆分:%s json:%s", m_sCharName.c_str(),
                 okBody.c_str());
  }
}

// Moves a warehouse entry, or nBackCnt pieces of it, into the bag. All tests come before the entry
// is touched, and a refused add is undone at the end.
void TPlayObject::ClientTakeBackStorageItem(std::int32_t nMerchant, const std::string& MakeIndex,
                                            std::int32_t nBackCnt) {
  TMerchantView npc;
  if (!FindMerchantOnMap(nMerchant, npc)) return;
  SettleStorageCountDown();  // a split copies the entry's remaining time
  const std::string sMakeIndex = BodyMakeIndex(MakeIndex);
  auto fail = [&] { SendDefMessage(SM_TAKEBACKSTORAGEITEM_FAIL_NEW, 0, 0, 0, 0, MakeIndexJson(sMakeIndex)); };
  if (!IsEnoughBag(1)) {
    OutDebugLog("[TPlayObject] " + m_sCharName + ": no bag room for a take-back");
    return fail();
  }
  // The list size stands for "not found". The search runs from the end, so the last entry with
  // this id wins.
  std::size_t at = m_StorageItemList.size();
  for (std::size_t i = m_StorageItemList.size(); i-- > 0;)
    if (m_StorageItemList[i]->MakeIndexEx() == sMakeIndex) {
      at = i;
      break;
    }
  if (at == m_StorageItemList.size()) return fail();
  TUserItem* entry = m_StorageItemList[at].get();
  const TItem* std = StdItemOf(entry->GetwIndex());
  if (!std) return;
  if (!IsAddWeightAvailable(std->Weight)) {
    SysMsgEx(kCanotGetItems, c_Red, t_Hint, 0);
    return fail();
  }
  if (!npc.boGetback) {
    OutDebugLog("[TPlayObject] " + m_sCharName + ": merchant " + npc.sUserID + " gives nothing back");
    return fail();
  }
  // A merchant whose four numbers add up to zero skips the map and distance test. For the others
  // each axis is tested by itself: 14 cells away still works, 15 does not.
  if (npc.nFlag + npc.wAppr + npc.nX + npc.nY != 0 &&
      (npc.envir != m_PEnvir || std::abs(npc.nX - m_nCurrX) >= kTakeBackRange ||
       std::abs(npc.nY - m_nCurrY) >= kTakeBackRange)) {
    OutDebugLog("[TPlayObject] " + m_sCharName + ": merchant " + npc.sUserID + " is too far for a take-back");
    return fail();
  }
  const std::int32_t stack = StackPieces(entry->GetnOverLap());
  // The same rule as for a deposit: 0 or the full count takes the whole entry. Taking 4 of 10
  // leaves 6 in the entry and makes a new item of 4.
  const bool split = nBackCnt > 0 && nBackCnt < stack;
  std::unique_ptr<TUserItem> moving;
  if (split) {
    const TGameConfig* cfg = g_DataConfig.Get();
    entry->SetnOverLap(stack - nBackCnt);
    moving = std::make_unique<TUserItem>();
    moving->SplitFrom(*entry, GetItemNumberEx(m_sAccount.empty() ? m_sUserID : m_sAccount), nBackCnt,
                      cfg ? cfg->nServerId : 0);
    if (std->btRecordLog) {
      StoreLog(*this, LOG_StoreAdd, *entry, entry->GetnOverLap(), "仓库取,拆分减少");
      StoreLog(*this, LOG_StoreAdd, *moving, moving->GetnOverLap(), "仓库取,拆分获得");
      StoreLog(*this, LOG_Split, *moving, moving->GetnOverLap(),
               "拆分出物品ID为 " + std::to_string(moving->GetMakeIndex()));
    }
  } else {
    // The entry leaves the list at once; its place is kept in at so that a refusal can put it back
    // there.
    moving = m_StorageItemList.Extract(at);
  }
  // Count and ids are read now because AddItemToBag may take the item over and leave moving empty.
  // The log copy is made for the same reason.
  const std::int64_t movedCount = StackPieces(moving->GetnOverLap());
  const std::string movedIndex = moving->MakeIndexEx();
  const std::int64_t movedMake = moving->GetMakeIndex();
  std::unique_ptr<TUserItem> logCopy;
  if (std->btRecordLog) {
    logCopy = std::make_unique<TUserItem>();
    logCopy->CloneFrom(moving.get());
  }
  if (AddItemToBag(moving, false, 1, false)) {
    OutDebugLogF("TakeStorage1:%s MIndex:%lld, sMakeIndex:%s", m_sCharName.c_str(), static_cast<long long>(movedMake),
                 movedIndex.c_str());
    // A whole entry is reported as gone by its id; after a split the client gets the count left in
    // the entry.
    if (!split) {
      m_BoCheckStore = true;
      SendDefMessage(SM_TAKEBACKSTORAGEITEM_OK_NEW, 0, 0, 0, 0, MakeIndexJson(sMakeIndex));
    } else {
      SendDefMessage(SM_STORAGE_UPDATE_New, 0, entry->GetnOverLap(), 1, 0,
                     "{\"SMakeIndex1\":" + JsonQuote(entry->MakeIndexEx()) + "}");
    }
    if (logCopy) StoreLog(*this, LOG_StoreDec, *logCopy, movedCount, "仓库取");
    return;
  }
  // The bag refused (the rest of) it: the warehouse keeps what did not
  // reach the bag (pieces a bag stack took before it filled stay there).
  if (split) {
    // The pieces still held go back to the entry. If 4 of 10 were split off and the bag took 1,
    // moving holds 3 and the entry returns from 6 to 9. The split item is then released, as its
    // pieces live in the entry again.
    entry->SetnOverLap(entry->GetnOverLap() + (moving ? StackPieces(moving->GetnOverLap()) : 0));
    moving.reset();
  } else if (moving) {
    // Returns the entry to its old position, so the order of the warehouse does not change.
    m_StorageItemList.Insert(at, std::move(moving));
  }
  SendDefMessage(SM_TAKEBACKSTORAGEITEM_FULLBAG_NEW, 0, 0, 0, 0, MakeIndexJson(movedIndex));
}

// Stops at the first timed item, as one is enough to start the countdown. It only ever switches
// the flag on.
void TPlayObject::CheckStorageCountDownItems() {
  for (std::size_t i = m_StorageItemList.size(); i-- > 0;) {
    const TUserItem& it = *m_StorageItemList[i];
    if (it.GetwIndex() <= 0 || it.GetDura() <= 0) continue;
    const TItem* std = StdItemOf(it.GetwIndex());
    if (std && StoreTimed(it, *std, false)) {
      m_BoStoreCountDown = true;
      return;
    }
  }
}

bool TPlayObject::StorageItemCountDown(std::int32_t nCnt, bool bLogout) {
  SettleStorageCountDown(true);  // the items hold their time; the pass takes the list anew
  return CountDownStoreBefore(m_StorageItemList.size(), nCnt, bLogout);
}

// Counts down the entries below end, last to first, so that removing one does not shift those
// still to come. StorageSecond uses it to finish a pass it has begun on the compact copy. True
// when at least one item ran out.
bool TPlayObject::CountDownStoreBefore(std::size_t end, std::int32_t nCnt, bool bLogout) {
  bool result = false;
  try {
    for (std::size_t i = end; i-- > 0;) {
      if (i >= m_StorageItemList.size()) continue;  // a label emptied part of the list
      TUserItem* it = m_StorageItemList[i].get();
      if (it->GetwIndex() <= 0 || it->GetDura() <= 0) continue;
      const TItem* std = StdItemOf(it->GetwIndex());
      if (!std || !StoreTimed(*it, *std, bLogout)) continue;
      // Subtracts in 64 bits and saturates, so a long absence cannot wrap round to a large
      // remaining time.
      const std::int32_t left = SatInt32(static_cast<std::int64_t>(it->GetAddValue(0)) - nCnt);
      it->SetAddValue(0, left);
      if (left >= 1) {
        // Sends at 10, 60, 110 and so on; in between the client is not told.
        if (left % kResendEvery == kResendAt) SendUpdateItem(*it, 0);
        continue;
      }
      ExpireStored(it, *std);
      result = true;
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]TPlayObject.StorageItemCountDown Error ", e);
  }
  return result;
}

// Runs the script label for an item whose time is up, then removes the item. For a hero the label
// runs on the master, if there is a valid one.
void TPlayObject::ExpireStored(TUserItem* it, const TItem& std) {
  m_sExpiredItemName = std.Name;
  // Kept because the label may free the item and a new one may get the same address; only address
  // and number together prove it is the same entry.
  const std::int64_t mi = it->GetMakeIndex();
  if (CheckHero()) {
    if (m_Master && ValidCret(m_Master) && m_Master->PlayerCore())
      m_Master->PlayerCore()->FuncNpcCall("@HeroItemExpired");
  } else {
    FuncNpcCallEx("@ItemExpired", {});
  }
  // The label may have changed the warehouse: the entry is found again.
  for (std::size_t k = m_StorageItemList.size(); k-- > 0;)
    if (m_StorageItemList[k].get() == it && it->GetMakeIndex() == mi) {
      // The extracted pointer is not kept, so the item is freed here.
      m_StorageItemList.Extract(k);
      break;
    }
}

// The one-second pass touches only a compact copy of the timed items'
// remaining times: the items themselves (hash-keyed values, spread over
// the heap) are written when the client must hear of one (every 50 units),
// when one runs out, and when anything else reads or changes the warehouse.
// The result is that of StorageItemCountDown(1, false) each second.
void TPlayObject::TakeStoreTimers() {
  m_StoreTimers.clear();
  TItemMagange* mgr = ItemManager();
  // Remembers which item tables the timers were judged by; StorageSecond compares this to notice
  // that the tables were replaced.
  m_StoreTimersTables = mgr ? static_cast<const void*>(mgr->Tables()) : nullptr;
  for (std::size_t i = 0; i < m_StorageItemList.size(); ++i) {
    TUserItem* it = m_StorageItemList[i].get();
    if (!it || it->GetwIndex() <= 0 || it->GetDura() <= 0) continue;
    const TItem* std = StdItemOf(it->GetwIndex());
    if (!std || !StoreTimed(*it, *std, false)) continue;
    const std::int32_t v = it->GetAddValue(0);
    // Both numbers start equal, meaning that nothing has to be written back yet. The index is kept
    // so that a broken-off pass can go on from there.
    m_StoreTimers.push_back({it, static_cast<std::uint32_t>(i), v, v});
  }
  // Set even when no timed item was found, so an empty result is not gathered again each second.
  m_StoreTimersOn = true;
}

// Writes the times that differ from what the items hold. Without release the timers keep running;
// with release they are dropped, and the next StorageSecond gathers them anew from the list.
void TPlayObject::SettleStorageCountDown(bool release) {
  if (!m_StoreTimersOn) return;
  if (release) m_StoreTimersOn = false;  // first: a write below never comes back here
  for (TStoreTimer& t : m_StoreTimers)
    if (t.item && t.left != t.written) {
      t.item->SetAddValue(0, t.left);
      t.written = t.left;
    }
  if (release) m_StoreTimers.clear();
}

bool TPlayObject::StorageSecond() {
  TItemMagange* mgr = ItemManager();
  const void* tables = mgr ? static_cast<const void*>(mgr->Tables()) : nullptr;
  // New tables may change an item's kind, so the old timers are written back and the list is
  // judged again.
  if (m_StoreTimersOn && m_StoreTimersTables != tables) SettleStorageCountDown(true);  // judged anew
  if (!m_StoreTimersOn) TakeStoreTimers();
  try {
    for (std::size_t k = m_StoreTimers.size(); k-- > 0;) {
      TStoreTimer& t = m_StoreTimers[k];
      t.left = SatInt32(static_cast<std::int64_t>(t.left) - 1);
      // The usual second ends here: a timer falling from 75 to 74 only changes the compact copy
      // and does not touch the item.
      if (t.left >= 1 && t.left % kResendEvery != kResendAt) continue;
      TUserItem* it = t.item;
      it->SetAddValue(0, t.left);
      t.written = t.left;
      if (t.left >= 1) {
        SendUpdateItem(*it, 0);
        continue;
      }
      // Run out: from here on the items hold their time and the rest of the
      // pass goes over the list itself, as a label may change it.
      const std::size_t pos = t.pos;
      SettleStorageCountDown(true);
      const TItem* std = StdItemOf(it->GetwIndex());
      if (std) ExpireStored(it, *std);
      // Entries above pos have already lost this second, so only those below it remain. With
      // timers at 0, 2 and 5 and the one at 2 running out, 5 is done and 0 is counted here.
      CountDownStoreBefore(pos, 1, false);
      // The loop must end here, as the timers it walks over are gone.
      return true;
    }
  } catch (const std::exception& e) {
    // The seconds counted so far are kept in the items, and the next pass starts from a fresh
    // list.
    SettleStorageCountDown(true);
    OutErrorLog("[Exception]TPlayObject.StorageItemCountDown Error ", e);
  }
  return false;
}

void TPlayObject::RunItemSecond(Tick now) {
  // Called on every run step, but lets one pass through per 1000 ms.
  if (TickSince(now, m_dwItemSecondTick) < 1000) return;
  // On the player's run phase, as the body's second.
  m_dwItemSecondTick = static_cast<Tick>(std::max<std::int64_t>(OnRunPhase(static_cast<std::int64_t>(now), 1000, 1), 0));
  TBagt& bag = Bagt();
  if (bag.BoNeedCheckBag()) {
    // The flag is lowered before the check, so a change raised during the check is seen at the
    // next second. The warehouse flag below is handled the same way.
    bag.SetBoNeedCheckBag(false);
    bag.CheckCountDownItems();
  }
  // A bag item that ran out changes what the player carries.
  if (bag.BoBagCountDown() && bag.CountDown(1, false)) SetRecal();
  if (m_BoCheckStore) {
    // The check precedes the countdown, so a newly stored timed item starts to lose time in this
    // same second.
    m_BoCheckStore = false;
    CheckStorageCountDownItems();
  }
  if (m_BoStoreCountDown) StorageSecond();
}

// After the worn items: the bag, then the warehouse lose the seconds the
// player was away (only the kinds that age offline).
void TPlayObject::ItemsLogonCountDown() {
  // A player without a log-out time, or one whose clock difference is not positive, loses nothing.
  if (m_dLastLogOut <= 0) return;
  const std::int64_t away = GetUnixTime() - quarn::GetUnixTime(m_dLastLogOut);
  if (away <= 0) return;
  // After an hour away n is 3600: a warehouse item of kind 104 with 5000 left drops to 1400, while
  // one of kind 102 keeps its time. The cap keeps a very long absence within 32 bits.
  const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(away, INT32_MAX));
  Bagt().CountDown(n, true);
  StorageItemCountDown(n, true);
}

namespace {

// The merchant is in nParam1, the place in nParam3 and the count in wParam; the body holds the
// item id.
bool OpStorageItem(TPlayObject& p, TProcessMessage& m) {
  p.ClientStorageItem(SatInt32(m.nParam1), ClientBodyText(m.sMsg), SatInt32(m.nParam3), SatInt32(m.wParam));
  return false;
}

// Here nParam3 carries the count, not a place as in a deposit.
bool OpTakeBackStorageItem(TPlayObject& p, TProcessMessage& m) {
  p.ClientTakeBackStorageItem(SatInt32(m.nParam1), ClientBodyText(m.sMsg), SatInt32(m.nParam3));
  return false;
}

void StepItemSecond(TPlayObject& p) { p.RunItemSecond(GetTickCount64()); }

// The items meant to drop when their owner leaves the game go to the ground
// while the player still stands on his map.
void StepOffLineDrops(TPlayObject& p) {
  if (!p.CheckHero()) p.Bagt().DropItemOfOffLine();
}

}  // namespace

// The plain and the _NEW request of each kind share one handler, so both must carry their
// parameters in the same fields.
void InstallPlayerStorageRows() {
  RegisterPlayOperate(CM_USERSTORAGEITEM, "CM_USERSTORAGEITEM", &OpStorageItem);
  RegisterPlayOperate(CM_USERSTORAGEITEM_NEW, "CM_USERSTORAGEITEM_NEW", &OpStorageItem);
  RegisterPlayOperate(CM_USERTAKEBACKSTORAGEITEM, "CM_USERTAKEBACKSTORAGEITEM", &OpTakeBackStorageItem);
  RegisterPlayOperate(CM_USERTAKEBACKSTORAGEITEM_NEW, "CM_USERTAKEBACKSTORAGEITEM_NEW", &OpTakeBackStorageItem);
  RegisterPlayStep(TPlayStepKind::Run, "bag and warehouse countdown", &StepItemSecond);
  RegisterPlayStep(TPlayStepKind::LogonOut, "bag items that drop at log-off", &StepOffLineDrops);
}

}  // namespace quarn

namespace quarn {

// Mode 0 or less takes sItem as an item index and removes every entry of that kind; a higher mode
// takes it as a make index and removes one entry at most. Returns the number removed.
std::int32_t TPlayObject::DelStorageItem(const std::string& sItem, std::int64_t nMode) {
  std::int32_t removed = 0;
  if (nMode <= 0) {
    // Text that is no number becomes -1 and removes nothing.
    const std::int64_t idx = Str_ToInt64(sItem, -1);
    if (idx < 0) return 0;
    for (std::size_t k = m_StorageItemList.size(); k-- > 0;) {
      if (!m_StorageItemList[k] || m_StorageItemList[k]->GetwIndex() != idx) continue;
      // The entry is taken out of the list before it is disposed of, so the list never holds a
      // released item. Walking backwards keeps the remaining indexes right.
      std::unique_ptr<TUserItem> gone = m_StorageItemList.Extract(k);
      DisPoseUserItem(gone, true);
      ++removed;
    }
  } else {
    for (std::size_t k = m_StorageItemList.size(); k-- > 0;) {
      if (!m_StorageItemList[k] || m_StorageItemList[k]->MakeIndexEx() != sItem) continue;
      std::unique_ptr<TUserItem> gone = m_StorageItemList.Extract(k);
      DisPoseUserItem(gone, true);
      removed = 1;
      break;
    }
  }
  // Asks for a new look at the warehouse only when something was really removed.
  if (removed > 0) m_BoCheckStore = true;
  return removed;
}

}  // namespace quarn
