// Picking up what lies under the player's feet (ClientPickUpItem), the bag
// listing on request, the item lookup by make index, the map events of the
// item actions and the ground helpers the automatic pick-up shares.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/items/PlayGroundItems.h"
#include "player/items/PlayItemUtil.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapSideTables.h"
#include "world/thread/EnvirThread.h"

namespace quarn {

namespace {

constexpr std::size_t kHideRecSize = 16;
// The bag listing goes out in parts of this many items.
constexpr std::int32_t kBagListPart = 60;

std::int32_t PickupSeconds(std::int64_t protectMs, Tick elapsed) {
  const std::int64_t left = protectMs - static_cast<std::int64_t>(elapsed);
  return static_cast<std::int32_t>(std::max<std::int64_t>(0, left) / 1000);
}

void TimeRefusal(TPlayObject& p, std::int64_t protectMs, Tick elapsed, bool timed) {
  if (timed)
    p.SysMsgEx(StrFormat("%d秒后可以拾取此物品", PickupSeconds(protectMs, elapsed)), c_Red, t_Hint, 0);
  else
    p.SysMsgEx("在一定时间内无法捡起此物品", c_Red, t_Hint, 0);
}

}  // namespace

std::string HideItemRecord(std::int64_t nID, std::int32_t x, std::int32_t y) {
  std::uint8_t rec[kHideRecSize] = {};
  for (int i = 0; i < 8; ++i) rec[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(nID) >> (8 * i));
  rec[8] = static_cast<std::uint8_t>(x & 0xFF);
  rec[9] = static_cast<std::uint8_t>((x >> 8) & 0xFF);
  rec[10] = static_cast<std::uint8_t>(y & 0xFF);
  rec[11] = static_cast<std::uint8_t>((y >> 8) & 0xFF);
  return EncodeBuffer(rec, sizeof rec);
}

bool IsGoldPile(const TMapItem& item) { return UpperAscii(item.Name) == UpperAscii(kGoldName); }

bool OnCrossServer() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return IsKuaFu() || (cfg && cfg->nKuafuServer == 1);
}

void PutBackOnCell(TEnvirnoment* envir, std::int32_t x, std::int32_t y, std::unique_ptr<TCellItem> item) {
  if (!item) return;
  if (envir) {
    TCellObject* kept = envir->AddToMap(x, y, OS_ITEMOBJECT, item.get(), 0);
    if (kept == item.get()) {
      item.release();
      return;
    }
    if (kept) return;  // merged into a pile on the cell: ours is freed
    std::int32_t dx = x, dy = y;
    TEnvirThread::GetDropPosition(envir, x, y, 2, dx, dy);
    kept = envir->AddToMap(dx, dy, OS_ITEMOBJECT, item.get(), 0);
    if (kept == item.get()) {
      item.release();
      return;
    }
    if (kept) return;
  }
  OutErrorLog("[TPlayObject] a ground item (" + item->Name + ") could not be put back on its map; it is lost");
}

std::unique_ptr<TCellItem> TakeOffCell(TEnvirnoment* envir, std::int32_t x, std::int32_t y, TCellItem* item) {
  if (!envir || !item) return nullptr;
  if (envir->DeleteFromMap(x, y, OS_ITEMOBJECT, item) != 1) return nullptr;
  return std::unique_ptr<TCellItem>(item);
}

void SendKuafuPickedItem(TPlayObject& p, const TUserItem& item) {
  TKuaFuPickItem msg;
  auto copy = std::make_unique<TUserItem>();
  copy->CloneFrom(&item);
  msg.UserItem.reset(std::move(copy));
  const TMsgBuffer& b = msg.ToBuf(false);
  // Tag: the byte length of the buffer the text encodes (the home server
  // decodes that many).
  TDefaultMessage dm = MakeDefaultMsg(MG_KUAFU_PICKUP, 0, 0, static_cast<std::int64_t>(b.DataLen()), 0);
  p.SendSocket(&dm, EncodeBuffer(b.Data(), b.DataLen()));
}

void SendKuafuPickedGold(TPlayObject& p, std::int64_t nGold) {
  p.SendDefMessage(MG_KUAFU_PICKUPGOLD, nGold, nGold, nGold, nGold, {});
}

// "@pickupitemfront" + index, then (while the current pick item is still
// set) "@pickupitemfrontex", with the copy; false when they vetoed it or
// the script cleared the current pick item.
static bool RunPickFrontHooks(TPlayObject& p, TUserItem& copy, const TItem* std) {
  p.IniPickDropInfo(&copy, std);
  const bool tracked = !p.m_CurPickItemStru.IsZero();
  auto stillSet = [&] { return !tracked || p.Getm_CurPickItem() != nullptr; };
  const std::vector<std::string> args{ItemIdentText(copy)};
  if (p.FuncNpcCallStop("@pickupitemfront" + std::to_string(copy.GetwIndex()), args)) return false;
  if (!stillSet()) return false;
  if (p.FuncNpcCallStop("@pickupitemfrontex", args)) return false;
  return stillSet();
}

// Who may take the ground item now (the hand pick-up's rules); false after
// telling the player why not.
static bool HandPickAllowed(TPlayObject& p, TCellItem& mi, Tick elapsed) {
  const TGameConfig& cfg = *g_DataConfig.Get();
  const std::int64_t floorMs = cfg.dwFloorItemCanPickUpTime;
  if (mi.iDropType == 3 && static_cast<std::int64_t>(elapsed) < cfg.dwNoOwnerPickUpTime) {
    TimeRefusal(p, cfg.dwNoOwnerPickUpTime, elapsed, cfg.boPickTimeHint);
    return false;
  }
  if (static_cast<std::int64_t>(elapsed) > floorMs) mi.OfBaseObject = nullptr;
  if (mi.OfBaseObject && (!ValidCret(mi.OfBaseObject) || mi.OfBaseObject->m_boGhost)) mi.OfBaseObject = nullptr;
  ICreatureGroup* group = p.Group();
  auto inGroup = [&](const std::string& account) { return group && group->IsGroupMember(account); };
  const std::string guild = p.m_MyGuild ? p.m_MyGuild->GuildID() : std::string();
  if (mi.iDropType != 0 || !mi.sOwner.empty()) {
    switch (mi.iDropType) {
      case 1:
      case 3:
        if (mi.sOwner.empty()) return true;
        break;
      case 2:
        if (!guild.empty() && guild == mi.sOwner) return true;
        p.SysMsgEx("此物品仅归属者可拾取", c_Red, t_Hint, 0);
        return false;
      case 4:
        if (static_cast<std::int64_t>(elapsed) > floorMs || (!guild.empty() && guild == mi.sOwner)) return true;
        TimeRefusal(p, floorMs, elapsed, true);
        return false;
      case 5:
        if (static_cast<std::int64_t>(elapsed) > floorMs || inGroup(mi.sOwner) || mi.sOwner == p.m_sUserID)
          return true;
        TimeRefusal(p, floorMs, elapsed, true);
        return false;
      default:
        break;
    }
    if (mi.sOwner == p.m_sUserID || inGroup(mi.sOwner)) return true;
    p.SysMsgEx("此物品仅物品归属者可拾取", c_Red, t_Hint, 0);
    return false;
  }
  // Kind 0 without an owner text: reserved for the owner object (and its group).
  if (mi.OfBaseObject && mi.OfBaseObject != &p) {
    if (inGroup(mi.OfBaseObject->m_sUserID)) return true;
    TimeRefusal(p, floorMs, elapsed, cfg.boPickTimeHint);
    return false;
  }
  return true;
}

// The pick-up of an item copy into the bag after the hooks; shared with the
// automatic pick-up. Result: 1 in the bag, 0 vetoed (the ground item is back),
// -2 refused (weight, kind, bag; the ground item is back).
std::int32_t PickItemIntoBag(TPlayObject& p, std::unique_ptr<TCellItem> ground, std::int32_t x, std::int32_t y,
                             bool runFrontHooks, const char* logText, std::unique_ptr<TUserItem> copy) {
  TEnvirnoment* envir = p.m_PEnvir;
  if (!ground->ItemObj) {
    PutBackOnCell(envir, x, y, std::move(ground));
    return -2;
  }
  if (!copy) {
    copy = std::make_unique<TUserItem>();
    copy->CloneFrom(ground->ItemObj.get());
  }
  const std::int32_t wIndex = copy->GetwIndex();
  const TItem* std = StdItemOf(wIndex);
  if (runFrontHooks) {
    if (!RunPickFrontHooks(p, *copy, std)) {
      p.setm_CurPickItem(nullptr);
      PutBackOnCell(envir, x, y, std::move(ground));
      return 0;
    }
    // A hook may have changed the copy's definition.
    std = StdItemOf(copy->GetwIndex());
  }
  if (!std || !p.IsAddWeightAvailable(std->Weight) || std->IsContainProp(16)) {
    PutBackOnCell(envir, x, y, std::move(ground));
    return -2;
  }
  p.BeforeAdditemtoBag(*copy, false);
  p.SaveToBagItem(*copy);
  const std::int32_t idx = std->nIdx;
  const bool logIt = std->btRecordLog != 0;
  // The log names the item as it was handed to the bag (a merge frees it).
  std::unique_ptr<TUserItem> logCopy;
  if (logIt) {
    logCopy = std::make_unique<TUserItem>();
    logCopy->CloneFrom(copy.get());
  }
  if (!p.AddItemToBag(copy, false, 0, true)) {
    // Pieces a bag stack took before the bag filled stay there: the ground
    // item keeps only the rest.
    if (copy && ground->ItemObj) ground->ItemObj->SetnOverLap(copy->GetnOverLap());
    PutBackOnCell(envir, x, y, std::move(ground));
    return -2;
  }
  if (logCopy)
    ItemLog(p, LOG_Pick, *logCopy, logCopy->GetMakeIndex(), StackPieces(logCopy->GetnOverLap()), 0,
            StrFormat(logText, p.m_nCurrX.Get(), p.m_nCurrY.Get()));
  // FuncPickUpItem: the remembered details, then the labels with the item.
  TUserItem* inBag = p.Bagt().GetItems(p.m_nToBagItemMakeIndex);
  const std::vector<std::string> args{inBag ? ItemIdentText(*inBag) : std::string()};
  if (inBag) p.IniPickDropInfo(inBag, StdItemOf(inBag->GetwIndex()));
  p.FuncNpcCallEx("@PickUpItem" + std::to_string(idx), args);
  p.FuncNpcCallEx("@PickUpItemEx", args);
  p.setm_CurPickItem(nullptr);
  p.setm_LinkPickItem(nullptr);
  return 1;
}

bool TPlayObject::ClientPickUpItem(const std::string& sMsg) {
  if (m_boDealing || m_boStallFlag || !m_PEnvir) return false;
  const std::int32_t x = m_nCurrX, y = m_nCurrY;
  std::string text = sMsg;
  if (!text.empty() && text.back() == ';') text.pop_back();
  const std::int64_t id = StrToInt64Def(text, -1);
  TCellItem* mi = id == -1 ? m_PEnvir->GetItem(x, y) : m_PEnvir->GetItem(x, y, id);
  if (!mi) {
    const std::string first = text.substr(0, text.find(';'));
    if (!first.empty()) SendHideRecords(*this, HideItemRecord(StrToInt64Def(first, 0), x, y));
    OutDebugLog("[TPlayObject] ClientPickUpItem: " + m_sCharName + " asked for ground item " + first +
                " that is not under it");
    return false;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  const Tick elapsed = TickSince(GetTickCount64(), mi->dwCanPickUpTick);
  if (!HandPickAllowed(*this, *mi, elapsed)) return false;
  const bool cross = OnCrossServer();

  if (IsGoldPile(*mi)) {
    if (FuncNpcCallStop("@pickupitemfrontex", {})) return false;
    std::unique_ptr<TCellItem> pile = TakeOffCell(m_PEnvir, x, y, mi);
    if (!pile) return false;
    if (cross) {
      SendKuafuPickedGold(*this, pile->Count);
      return false;
    }
    if (pile->Count < 1 || !IncGold(static_cast<std::uint64_t>(pile->Count), "拾取金币"))
      PutBackOnCell(m_PEnvir, x, y, std::move(pile));
    return false;
  }

  if (!IsEnoughBag(1) && !cross) {
    SendDefMessage(SM_PICKUP_FAIL, -1, 0, 0, 0, {});
    return false;
  }
  if (cross) {
    std::unique_ptr<TCellItem> ground = TakeOffCell(m_PEnvir, x, y, mi);
    if (!ground || !ground->ItemObj) {
      if (ground) PutBackOnCell(m_PEnvir, x, y, std::move(ground));
      return false;
    }
    TUserItem& item = *ground->ItemObj;
    if (item.GetwIndex() < 100) item.SetnOverLap(ground->Count);
    SendKuafuPickedItem(*this, item);
    OutDebugLog(StrFormat(">>跨服捡取：%s, %lld, %d, %d", m_sCharName.c_str(), static_cast<long long>(item.GetMakeIndex()),
                          ground->Count, item.GetnOverLap()));
    return false;
  }

  // The hooks run while the item still lies on the cell; it is taken off
  // only when they let the pick-up go on.
  if (!mi->ItemObj) {
    SendDefMessage(SM_PICKUP_FAIL, -2, 0, 0, 0, {});
    return false;
  }
  auto copy = std::make_unique<TUserItem>();
  copy->CloneFrom(mi->ItemObj.get());
  const std::int64_t groundId = mi->nID;
  const std::int32_t wIndex = copy->GetwIndex();
  if (!RunPickFrontHooks(*this, *copy, StdItemOf(wIndex))) {
    setm_CurPickItem(nullptr);
    return false;
  }
  setm_CurPickItem(nullptr);
  // A hook may have taken the item meanwhile: it is looked up again.
  mi = m_PEnvir->GetItem(x, y, groundId);
  std::unique_ptr<TCellItem> ground = mi ? TakeOffCell(m_PEnvir, x, y, mi) : nullptr;
  if (!ground) {
    SendDefMessage(SM_PICKUP_FAIL, -2, 0, 0, 0, {});
    return false;
  }
  const std::string itemName = ground->Name;
  const std::int32_t r = PickItemIntoBag(*this, std::move(ground), x, y, false, "拾取 x:%d y:%d", std::move(copy));
  if (r != 1) {
    SendDefMessage(SM_PICKUP_FAIL, -2, 0, 0, 0, {});
    return false;
  }
  SendDefMessage(SM_AUTOPICKITEMLIST, 0, 0, 0, 0, StrFormat("%d,%d,%d", wIndex, x, y));
  if (cfg && cfg->boMapEvent && MapSideTables().MapEventOn(2)) {
    m_sScatterItemName = itemName;
    m_nScatterItemX = x;
    m_nScatterItemY = y;
    CheckMapEvent(2);
  }
  return true;
}

void TPlayObject::ClientQueryBagItems() {
  std::int32_t total = 0, from = 0;
  std::string part = Bagt().ToClient_Buffer(total, from, kBagListPart);
  const std::int32_t size = BagSize();
  if (!part.empty()) {
    TDefaultMessage dm = MakeDefaultMsg(SM_BAGITEMS, size, 0, 0, kBagListPart);
    SendSocket(&dm, part);
  }
  while (from < total) {
    const std::int32_t before = from;
    part = Bagt().ToClient_Buffer(total, from, kBagListPart);
    if (from <= before) break;
    if (part.empty()) continue;
    TDefaultMessage dm = MakeDefaultMsg(SM_BAGITEMS1, size, 0, 0, kBagListPart);
    SendSocket(&dm, part);
  }
}

TUserItem* TPlayObject::GetItemByMakeIndex(const std::string& sMakeIndex, std::int32_t& nPosition) {
  const std::int32_t where = nPosition;
  nPosition = 0;
  if (where == 0 || where == 1) {
    if (TUserItem* it = Bodyt().GetItem(sMakeIndex)) {
      nPosition = 1;
      return it;
    }
  }
  if (where == 0 || where == 2) {
    if (TUserItem* it = Bagt().GetItems(sMakeIndex)) {
      nPosition = 2;
      return it;
    }
  }
  if (where == 0 || where == 3) {
    // A warehouse entry counts when both its text and its make index (the
    // number behind "_") match.
    auto numberOf = [](const std::string& text) -> std::int64_t {
      const std::size_t us = text.rfind('_');
      return StrToInt64Def(us == std::string::npos ? text : text.substr(us + 1), 0);
    };
    if (TUserItem* it = m_StorageItemList.Find(sMakeIndex, +numberOf)) {
      SettleStorageCountDown();  // the caller may read its remaining time
      nPosition = 3;
      return it;
    }
  }
  return nullptr;
}

void SendHideRecords(TPlayObject& p, const std::string& records) {
  if (records.empty()) return;
  TDefaultMessage dm = MakeDefaultMsg(SM_ITEMHIDE, 0, 0, 0, 0);
  p.SendSocket(&dm, records);
}

}  // namespace quarn
