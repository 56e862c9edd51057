// Making items for a player from Lua: giveitem (into the bag, stacks cut
// at the definition's stack size) and giveonitem (one stack of the whole
// count, then worn or laid into an item-box slot). Treasure boxes open
// into their contents. Nothing given is lost: an item the bag refuses is
// mailed by the bag-full rule or dropped at the player's feet with a new
// virtual make index; the make record is written once an item is placed
// or mailed.
#include <algorithm>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/records/ItemViews.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "items/bag/BagOwner.h"
#include "items/bag/Bagt.h"
#include "items/bag/BoxWalk.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "lua/world/ItemFunctions.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/ItemActionKit.h"
#include "script/npc/MyLua.h"
#include "world/maps/Envir.h"

namespace quarn::luahost {

namespace {

constexpr const char kGiveGold[] = "金币";
constexpr std::int32_t kGiveCurrencyBelow = 100;

bool GiveIsBox(const TItem& std) { return std.StdMode == 200 && std.Shape == 1; }

std::int32_t GiveServerId() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg ? cfg->nServerId : 0;
}

// One record of the item log for the player.
void GiveLog(std::int32_t nIdent, TPlayObject& p, std::int64_t nMakeIndex, std::int32_t nItemIdx, std::int64_t nCount,
             std::int64_t nTotal, const std::string& sReason, const std::string& sMakeIndex,
             const std::string& sItemText, TBaseObject* related) {
  TItemLogRec rec;
  rec.nIdent = nIdent;
  rec.Actor = &p;
  rec.nMakeIndex = nMakeIndex;
  rec.nItemIdx = nItemIdx;
  rec.nCount = nCount;
  rec.nTotal = nTotal;
  rec.sReason = sReason;
  rec.sMakeIndex = sMakeIndex;
  rec.sItemText = sItemText;
  rec.Related = related;
  WriteItemLog(rec);
}

// What an item is, noted before the bag may take it over.
struct TGiveNote {
  std::int64_t nMakeIndex = 0;
  std::string sMakeIndex;
  std::string sText;
  std::int32_t nStack = 0;
  // The texts only for a definition that logs (the item text is costly).
  static TGiveNote Of(const TUserItem& it, const TItem& std) {
    if (!std.btRecordLog) return {it.GetMakeIndex(), {}, {}, it.GetnOverLap()};
    return {it.GetMakeIndex(), it.GetsMakeIndex(), UserItemAsString(&it, true), it.GetnOverLap()};
  }
};

// An item that found no room: its make index goes back, a new virtual one
// is stamped and recorded, and a copy lies at the player's feet.
void GiveDropRefused(TPlayObject& p, std::unique_ptr<TUserItem> item, const TItem& std, const char* sTag) {
  if (!item) return;
  item->_Ownerid.clear();
  const std::int64_t oldMi = item->GetMakeIndex();
  item->ResetMakeIndex(GetVirtualItemNumber(), GiveServerId());
  // A changed make index is always recorded, whatever the definition logs.
  GiveLog(LOG_ChgMakeIndex, p, oldMi, std.nIdx, StackPieces(item->GetnOverLap()), 0,
          std::string(sTag) + "物品ID更新为 " + std::to_string(item->GetMakeIndex()), item->GetsMakeIndex(),
          UserItemAsString(item.get(), true), nullptr);
  if (!p.DropItemDown(*item, 3, false, &p, nullptr, 0, -1))
    OutErrorLog("[Lua] " + p.m_sCharName + ": item " + std::to_string(std.nIdx) +
                " found no room in the bag nor on the ground; lost");
}

// AddItemToBag for a new instance; the bag entry that holds it afterwards
// (nullptr when mailed). `placed` tells whether it went anywhere.
TUserItem* GiveToBag(TPlayObject& p, std::unique_ptr<TUserItem>& it, bool& placed) {
  TUserItem* lastBefore = nullptr;
  std::int32_t lastStack = 0;
  std::int32_t countBefore = 0;
  {
    std::lock_guard<std::recursive_mutex> g(p.Bagt().ListLock());
    const auto& list = p.Bagt().BagItemList();
    countBefore = static_cast<std::int32_t>(list.size());
    if (!list.empty()) {
      lastBefore = list.back().get();
      lastStack = lastBefore->GetnOverLap();
    }
  }
  placed = p.AddItemToBag(it, false, 0, false);
  if (!placed) return nullptr;
  std::lock_guard<std::recursive_mutex> g(p.Bagt().ListLock());
  const auto& list = p.Bagt().BagItemList();
  if (list.empty()) return nullptr;
  TUserItem* last = list.back().get();
  // Mailed: the bag did not change.
  if (static_cast<std::int32_t>(list.size()) == countBefore && last == lastBefore && last->GetnOverLap() == lastStack)
    return nullptr;
  return last;
}

struct TGiveCtx {
  TMyLua& lua;
  TNormNpc* npc;
  TPlayObject& p;
  std::string sMapDesc;
  std::string NpcName() const { return lua.GetCharName(); }
};

// A treasure box: its roll (boxes in it opened in turn) given entry by
// entry; currencies paid once per entry.
void GiveOpenBox(TGiveCtx& c, const TItem& box, std::int32_t nBind) {
  TItemMagange* mgr = ItemManager();
  if (!mgr) return;
  WalkBoxRoll(*mgr, box.nIdx, c.p.m_btGender, c.p.m_btJob, "lua.GiveItem", [&](const TBoxItemInfo& e) {
    const std::int32_t id = static_cast<std::int32_t>(e.nItemID);
    for (std::int32_t i = 0; i < e.nCount; ++i) {
      const TItem* es = mgr->GetItem(id);
      if (!es) continue;
      if (id < kGiveCurrencyBelow) {
        c.p.ChangeMoney(id, '+', static_cast<std::uint64_t>(std::max<std::int32_t>(0, e.nCount)), 0,
                        c.NpcName() + "|Lua_Give", true);
        break;
      }
      auto it = std::make_unique<TUserItem>();
      it->SetwIndex(id);
      it->SetMakeIndex(GetItemNumberEx(c.p.m_sUserID));
      it->SetsMakeIndex(MakeIndexText(GiveServerId(), it->GetMakeIndex()));
      it->SetDura(static_cast<std::int32_t>(es->DuraMax));
      it->DuraMax = static_cast<std::int32_t>(es->DuraMax);
      it->SetAddValue(1, nBind != 0 ? nBind : e.nArticle);
      const TGameConfig* cfg = g_DataConfig.Get();
      if (cfg && cfg->boItemDropSource)
        AddSrcToItem(*it, c.sMapDesc, "NPC制造", c.p.m_sCharName, static_cast<std::int32_t>(GetUnixTime()), ditNpc);
      es->RandomUpgradeItemEx(it.get(), 3);
      c.p.BeforeAdditemtoBag(*it, false);
      const TGiveNote note = TGiveNote::Of(*it, *es);
      bool placed = false;
      GiveToBag(c.p, it, placed);
      if (placed) {
        if (es->btRecordLog)
          GiveLog(LOG_NPC_Make, c.p, note.nMakeIndex, es->nIdx, StackPieces(note.nStack), 0, c.NpcName(),
                  note.sMakeIndex, note.sText, nullptr);
      } else if (it) {
        GiveDropRefused(c.p, std::move(it), *es, "6-");
      }
    }
  });
}

// The first steps of both makers: a new instance with a virtual make index,
// the origin, the stack and the binding state, the random attributes.
std::unique_ptr<TUserItem> GiveNewInstance(TGiveCtx& c, const TItem& std, std::int32_t nBind, std::int32_t nStack,
                                           bool useStamp) {
  TItemMagange* mgr = ItemManager();
  auto it = std::make_unique<TUserItem>();
  it->_TempUserID = c.p.m_sUserID;
  if (!mgr || !mgr->CopyToUserItemFromName(std.Name, *it, true)) return nullptr;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boItemDropSource) {
    if (useStamp && c.lua.sExtendInfo.Time != 0)
      it->extdt.SetSrc(c.lua.sExtendInfo);
    else
      AddSrcToItem(*it, c.sMapDesc, "NPC制造", c.p.m_sCharName, static_cast<std::int32_t>(GetUnixTime()), ditNpc);
  }
  if (nStack > 0) it->SetnOverLap(nStack);
  it->SetAddValue(1, nBind);
  std.RandomUpgradeItemEx(it.get(), 3);
  return it;
}

// giveitem's maker: the bag entry that holds the item, or nullptr.
TUserItem* GiveItemMaker(TGiveCtx& c, const TItem& std, std::int32_t nBind, std::int32_t nStack) {
  if (GiveIsBox(std)) {
    GiveOpenBox(c, std, nBind);
    return nullptr;
  }
  auto it = GiveNewInstance(c, std, nBind, nStack, true);
  if (!it) return nullptr;
  if (std.StdMode == 49) {
    it->SetDura(1);
    it->DuraMax = static_cast<std::int32_t>(std.DuraMax * 10000);
  }
  c.p.BeforeAdditemtoBag(*it, false);
  const TGiveNote note = TGiveNote::Of(*it, std);
  bool placed = false;
  TUserItem* entry = GiveToBag(c.p, it, placed);
  if (placed) {
    if (std.btRecordLog)
      GiveLog(LOG_NPC_Make, c.p, note.nMakeIndex, std.nIdx, StackPieces(note.nStack), nStack, c.NpcName(),
              note.sMakeIndex, note.sText, c.npc);
    return entry;
  }
  if (it) GiveDropRefused(c.p, std::move(it), std, "6-");
  return nullptr;
}

// giveonitem's maker.
void GiveOnItemMaker(TGiveCtx& c, const TItem& std, const std::string& sPos, std::int32_t nBind, std::int32_t nStack) {
  if (GiveIsBox(std)) {
    GiveOpenBox(c, std, nBind);
    return;
  }
  auto it = GiveNewInstance(c, std, nBind, nStack, false);
  if (!it) return;
  if (it->IsVirMakeIndex()) {
    it->ResetMakeIndex(GetItemNumberEx(c.p.m_sUserID), GiveServerId());
    GiveLog(LOG_ChgMakeIndex, c.p, it->GetMakeIndex(), std.nIdx, StackPieces(nStack), 0,
            "5-物品ID更新为 " + std::to_string(it->GetMakeIndex()), it->GetsMakeIndex(),
            UserItemAsString(it.get(), true), nullptr);
  }
  const TGiveNote note = TGiveNote::Of(*it, std);
  const bool placed = c.p.AddOnItem(it, sPos, 0);
  if (!placed && it) {
    // No cell free: the bag-full rule of giveitem (mail, else the ground).
    bool mailed = false;
    GiveToBag(c.p, it, mailed);
    if (!mailed) {
      if (it) GiveDropRefused(c.p, std::move(it), std, "5-");
      return;
    }
  }
  if (std.btRecordLog)
    GiveLog(LOG_NPC_Make, c.p, note.nMakeIndex, std.nIdx, StackPieces(nStack), 0, "NPC制造|" + c.NpcName(),
            note.sMakeIndex, note.sText, &c.p);
}

// Count of pieces (or of stacks) a call makes at most.
std::int64_t GiveCapped(std::int64_t nCount, const TItem& std, const char* sFunc) {
  const std::int64_t perUnit = std.nOverLap > 1 ? std.nOverLap : 1;
  const std::int64_t most = kLuaGiveMostUnits * perUnit;
  if (nCount <= most) return nCount;
  OutErrorLog(StrFormat("[Lua] %s: %lld of %s cut to %lld (at most %d stacks or pieces per call)", sFunc,
                        static_cast<long long>(nCount), std.Name.c_str(), static_cast<long long>(most),
                        kLuaGiveMostUnits));
  return most;
}

// The shared head: the player, the name and the count; gold paid here.
// Returns the number of results already pushed, or -1 to go on.
int GiveHead(TMyLua& lua, lua_State* L, const char* sFunc, int nameArg, TPlayObject*& p, std::string& name,
             std::int64_t& count, const TItem*& std) {
  p = GetPlayObj(lua, L, sFunc);
  if (!p) return 0;
  name = LuaArgText(L, nameArg);
  count = LuaArgInt(L, nameArg + 1);
  if (count < 1) count = 1;
  if (name.empty()) {
    OutErrorLog(StrFormat("[%s]参数错误", sFunc));
    return 0;
  }
  if (SameTextAscii(name, kGiveGold)) {
    p->IncGold(static_cast<std::uint64_t>(count), lua.GetCharName());
    return 0;
  }
  TItemMagange* mgr = ItemManager();
  std = mgr ? mgr->GetItem(std::string_view(name)) : nullptr;
  if (!std) return LuaResult(L, {TLuaValue::Bool(false)});
  count = GiveCapped(count, *std, sFunc);
  return -1;
}

}  // namespace

int GiveItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = nullptr;
  std::string name;
  std::int64_t count = 0;
  const TItem* std = nullptr;
  if (int r = GiveHead(lua, L, "GiveItem", 2, p, name, count, std); r >= 0) return r;
  const std::int32_t bind = static_cast<std::int32_t>(LuaArgInt(L, 4));
  TGiveCtx c{lua, lua.NpcIdx, *p, p->m_PEnvir ? p->m_PEnvir->sMapDesc : std::string()};
  TUserItem* last = nullptr;
  if (std->nOverLap > 1) {
    for (std::int64_t left = count; left > 0;) {
      const std::int64_t n = std::min<std::int64_t>(std->nOverLap, left);
      left -= n;
      last = GiveItemMaker(c, *std, bind, static_cast<std::int32_t>(n));
    }
  } else {
    for (std::int64_t i = 0; i < count; ++i) last = GiveItemMaker(c, *std, bind, 0);
  }
  return LuaResult(L, {TLuaValue::Bool(true), TLuaValue::Item(last)});
}

int GiveOnItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = nullptr;
  std::string name;
  std::int64_t count = 0;
  const TItem* std = nullptr;
  if (int r = GiveHead(lua, L, "GiveOnItem", 3, p, name, count, std); r >= 0) return r;
  const std::string pos = LuaArgText(L, 2);
  const std::int32_t bind = static_cast<std::int32_t>(LuaArgInt(L, 5));
  TGiveCtx c{lua, lua.NpcIdx, *p, p->m_PEnvir ? p->m_PEnvir->sMapDesc : std::string()};
  if (std->nOverLap > 1) {
    // One stack of the whole count, not cut at the stack size.
    GiveOnItemMaker(c, *std, pos, bind, static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX)));
  } else {
    for (std::int64_t i = 0; i < count; ++i) GiveOnItemMaker(c, *std, pos, bind, 0);
  }
  return LuaResult(L, {TLuaValue::Bool(true)});
}

}  // namespace quarn::luahost
