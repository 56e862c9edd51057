// The guild storage from the member's side: opening it, storing items for
// contribution (stacks poured into stored stacks first, the oldest item
// destroyed when it is full), taking items back for contribution, the
// members' destruction of stored items, and the storage log.
//
// Mends beside the plain rules: counts are 0 (the whole stack) or 1 to the
// stack; taking an unstacked item costs one piece's value; destroying needs
// the goods bit and follows the rank-4 rule; the cross server's guild
// copies store and hand out nothing. A deposit or a take of a member whose
// record notes moves is a move of that record (GuildMoves.h): the guild's
// save that writes its ledger row is posted at once, and the member is
// answered once it commits. Other saves after a change are coalesced:
// posted by the guild manager's next tick or the member's log-out,
// whichever comes first.
#include <algorithm>
#include <mutex>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/MsgBuffer.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/BagOwner.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "player/items/PlayStorage.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildJson.h"
#include "social/guild/GuildMoves.h"
#include "world/maps/Envir.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

constexpr std::int32_t kStoreLogDonate = 1, kStoreLogExchange = 2, kStoreLogDestroy = 3, kStoreLogAuto = 4;
constexpr std::int32_t kStorePercent = 100;
constexpr std::size_t kStoreDestroyMax = 200;  // make-indexes one destroy request names
constexpr std::size_t kStoreMinDestroyBody = 4;

void GsLog(TPlayObject& p, std::int32_t nIdent, const TUserItem& item, std::int64_t nCount, const std::string& s) {
  ItemLog(p, nIdent, item, item.GetMakeIndex(), std::max<std::int64_t>(1, nCount), 0, s);
}

bool GsRank4Refused(TPlayObject& p, TGUild& g) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if ((cfg && cfg->boRank4CK) || g.GetUserRank(p.m_sUserID) != kGuildNewMemberRank) return false;
  p.SysMsg("新行会成员禁止使用行会仓库！！！", c_Red, t_Hint);
  return true;
}

std::string GsItemName(const TUserItem& item) {
  const TItem* std = StdItemOf(item.GetwIndex());
  return std ? std->Name : std::string();
}

std::string GsBufBody(const TUserItem& item) {
  const TMsgBuffer& b = item.ToBuf(false);
  return EncodeBuffer(b.Data(), b.DataLen());
}

void GsSendStore(TPlayObject& p, std::int32_t outcome, std::int64_t nParam, const std::string& body) {
  if (outcome > 0) {
    // The stored item as its coded buffer.
    TDefaultMessage dm = MakeDefaultMsg(SM_GUILDSTORAGEITEM, outcome, nParam, 0, GuildContri(p));
    p.SendSocket(&dm, body);
  } else {
    p.SendDefMessage(SM_GUILDSTORAGEITEM, outcome, nParam, 0, GuildContri(p), body);
  }
}

// The index of the last stored item with that key; npos: none.
std::size_t GsFindLast(const std::vector<std::unique_ptr<TUserItem>>& list, const std::string& key) {
  for (std::size_t i = list.size(); i-- > 0;)
    if (list[i]->MakeIndexEx() == key) return i;
  return std::string::npos;
}

void GsAutoDestroy(TPlayObject& p, TGUild& g, const std::string key) {  // a copy: the key of an item it frees
  auto& list = g.StorageItems();
  const std::size_t at = GsFindLast(list, key);
  if (at == std::string::npos) return;
  std::unique_ptr<TUserItem> gone = std::move(list[at]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  g.StorageInOutLog(kStoreLogAuto, p.m_sCharName, GsItemName(*gone));
  gone.reset();
  g.SaveGuildInfoSoon();
  p.SendDefMessage(SM_GUILDDESTORYSTORAGEITEM, 0, 0, 0, 0, "[" + sMakeIndexToJsonStr(key) + "]");
}

// Pours the item into like stored stacks; true when nothing is left.
bool GsSortOverLap(TPlayObject& p, TGUild& g, TUserItem& item, const TItem& std) {
  if (std.nOverLap <= 1) return false;
  const std::int32_t came = item.GetnOverLap();
  std::int32_t n = StackPieces(came);
  TUserItem* last = nullptr;
  for (const auto& e : g.StorageItems()) {
    TUserItem& s = *e;
    if (s.GetwIndex() != item.GetwIndex() || s.GetnOverLap() >= std.nOverLap) continue;
    const std::int32_t have = s.GetnOverLap();
    if (have + n <= std.nOverLap) {
      s.SetnOverLap(have + n);
      if (std.btRecordLog) GsLog(p, LOG_StoreAdd, s, n, "行会仓库存|" + std::to_string(s.GetMakeIndex()));
      n = 0;
    } else {
      const std::int32_t moved = std.nOverLap - have;
      if (std.btRecordLog) GsLog(p, LOG_StoreAdd, s, moved, "仓库存|" + std::to_string(s.GetMakeIndex()));
      n -= moved;
      s.SetnOverLap(std.nOverLap);
    }
    last = &s;
    OutDebugLogF("UpdateStorage1:%s Index:%d, MIndex:%lld, OverLap:%d, oldOverLap:%d", p.m_sCharName.c_str(),
                 s.GetwIndex(), static_cast<long long>(item.GetMakeIndex()), n, came);
    if (n == 0) break;
  }
  if (n > 0) {
    item.SetnOverLap(n);
    return false;
  }
  GsSendStore(p, 3, came, last ? GsBufBody(*last) : std::string());
  return true;
}

// Appends a JSON string of UTF-8 text (quotes, backslashes and control
// characters escaped).
void GsJsonString(std::string& out, const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

}  // namespace

void SendGuildStorageLog(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  std::lock_guard<std::recursive_mutex> l(g->StorageLock());
  const auto& log = g->StorageLog();
  if (log.empty()) return;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, g->m_StorageMaxCount)), log.size());
  // Written directly: it goes out after every move.
  std::string text = "{\"Log\":[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) text += ',';
    GsJsonString(text, log[log.size() - 1 - i]);
  }
  text += "]}";
  p.SendDefMessage(SM_GUILDSTORAGELOG, 0, static_cast<std::int64_t>(log.size()), 0, 0, text);
}

void ClientGuildOpenStorage(TPlayObject& p) {
  if (p.m_PEnvir && p.m_PEnvir->Flag.boNOUSESTORAGE) {
    p.SysMsg("此地图禁止存取仓库！！！", c_Red, t_World);
    return;
  }
  TGUild* g = GuildOf(p);
  if (!g) return;
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  {
    std::lock_guard<std::recursive_mutex> l(g->StorageLock());
    for (const auto& e : g->StorageItems()) {
      nlohmann::ordered_json one = nlohmann::ordered_json::parse(UserItemToClient(*e, std::string()), nullptr, false);
      if (!one.is_discarded()) items.push_back(std::move(one));
    }
  }
  nlohmann::ordered_json j;
  j["StorageMaxCount"] = g->m_StorageMaxCount;
  j["Items"] = std::move(items);
  p.SendDefMessage(SM_GUILDOPENSTORAGE, 0, GuildContri(p), 0, 0, guildjson::Text(j));
  SendGuildStorageLog(p);
}

void ClientGuildStorageItem(TPlayObject& p, const std::string& sBody, std::int64_t nSaveCnt) {
  TGUild* g = GuildOf(p);
  if (!g || GsRank4Refused(p, *g)) return;
  std::unique_lock<std::recursive_mutex> l(g->StorageLock());
  const std::string key = BodyMakeIndex(sBody);
  TUserItem* item = p.Bagt().GetItems(key);
  if (!item || item->btWhere != kBagWherePlain) return;
  const TItem* std = StdItemOf(item->GetwIndex());
  if (!std) return;
  const std::int32_t stack = StackPieces(item->GetnOverLap());
  if (nSaveCnt < 0 || nSaveCnt > stack || IsKuaFu()) {
    GsSendStore(p, -3, 0, sMakeIndexToJsonStr(key));
    return;
  }
  const std::int64_t count = nSaveCnt != 0 ? nSaveCnt : item->GetnOverLap();
  const auto contri = static_cast<std::int32_t>(count * std->nGuildContri);
  if (contri == 0) {
    p.SysMsg("此物品贡献值为0禁止存行会仓库！！！", c_Red, t_Hint);
    return;
  }
  if (std->boArticle || item->GetAddValue(1) > 0) {
    GsSendStore(p, -2, 0, sMakeIndexToJsonStr(key));
    p.SysMsg("此物品禁止存行会仓库！！！", c_Red, t_Hint);
    return;
  }
  if (item->MakeIndexEx() != key) {
    GsSendStore(p, -3, 0, sMakeIndexToJsonStr(key));
    return;
  }
  auto& list = g->StorageItems();
  if (!list.empty() && static_cast<std::int64_t>(list.size()) >= g->m_StorageMaxCount)
    GsAutoDestroy(p, *g, list.front()->MakeIndexEx());
  if (static_cast<std::int64_t>(list.size()) >= g->m_StorageMaxCount) {
    GsSendStore(p, -1, 0, sMakeIndexToJsonStr(key));
    return;
  }
  const bool split = nSaveCnt > 0 && nSaveCnt < item->GetnOverLap();
  if (CanNoteMove(p, kMoveGuildStore)) {
    // The deposit is a move of the depositor's record: what it gives leaves
    // the bag now (a split stack goes whole, its rest comes back with the
    // move), the storage takes the item now, and the guild's save whose row
    // holds it writes the depositor's ledger row; the contribution comes,
    // and the answer, once that save commits.
    const TGameConfig* cfg = g_DataConfig.Get();
    std::unique_ptr<TUserItem> stored = std::make_unique<TUserItem>();
    if (split)
      stored->SplitFrom(*item, GetItemNumberEx(p.m_sUserID), static_cast<std::int32_t>(nSaveCnt),
                        cfg ? cfg->nServerId : 0);
    else
      stored->CloneFrom(item);
    stored->btWhere = kGuildStorageWhere;
    if (std->btRecordLog && split) {
      TUserItem rest;
      rest.CloneFrom(item);
      rest.SetnOverLap(item->GetnOverLap() - static_cast<std::int32_t>(nSaveCnt));
      GsLog(p, LOG_StoreAdd, rest, rest.GetnOverLap(), "行会仓库存,拆分减少");
      GsLog(p, LOG_StoreAdd, *stored, stored->GetnOverLap(), "行会仓库存,拆分获得");
      GsLog(p, LOG_Split, rest, rest.GetnOverLap(), "拆分出物品ID为 " + std::to_string(stored->GetMakeIndex()));
    }
    TMoveSide left;
    if (!MoveTakeItemPieces(p, key, split ? static_cast<std::int32_t>(nSaveCnt) : stack, left, kDelByMakeIndex)) return;
    p.WeightChanged();
    if (!BeginGuildDeposit(p, *g, *stored, left, contri, split)) {
      // Not begun (logged): what left the bag comes back.
      for (const std::string& text : left.out) {
        auto back = std::make_unique<TUserItem>();
        if (back->Fromstring(text, true) == 0) continue;
        back->btWhere = kBagWherePlain;
        if (!p.AddItemToBag(back, true, 0, false) && back)
          OutErrorLog("guild deposit of " + p.m_sUserID + ": " + back->MakeIndexEx() + " found no way back");
      }
      p.WeightChanged();
      GsSendStore(p, -3, 0, sMakeIndexToJsonStr(key));
      return;
    }
    if (std->btRecordLog) GsLog(p, LOG_StoreAdd, *stored, stored->GetnOverLap(), "行会仓库存");
    g->StorageInOutLog(kStoreLogDonate, p.m_sCharName, std->Name);
    SendGuildStorageLog(p);
    l.unlock();  // a save takes the guild's locks in their order
    g->SaveGuildInfoFile();
    return;
  }
  std::unique_ptr<TUserItem> part;
  if (split) {
    const TGameConfig* cfg = g_DataConfig.Get();
    item->SetnOverLap(item->GetnOverLap() - static_cast<std::int32_t>(nSaveCnt));
    p.SendUpdateItem(*item, 1);
    part = std::make_unique<TUserItem>();
    part->SplitFrom(*item, GetItemNumberEx(p.m_sUserID), static_cast<std::int32_t>(nSaveCnt), cfg ? cfg->nServerId : 0);
    if (std->btRecordLog) {
      GsLog(p, LOG_StoreAdd, *item, item->GetnOverLap(), "行会仓库存,拆分减少");
      GsLog(p, LOG_StoreAdd, *part, part->GetnOverLap(), "行会仓库存,拆分获得");
      GsLog(p, LOG_Split, *item, item->GetnOverLap(), "拆分出物品ID为 " + std::to_string(part->GetMakeIndex()));
    }
  }
  GuildSetContri(p, GuildContri(p) + static_cast<std::uint32_t>(contri));
  TUserItem& unit = split ? *part : *item;
  const bool absorbed = GsSortOverLap(p, *g, unit, *std);
  std::string okBody;
  if (!absorbed) {
    std::unique_ptr<TUserItem> stored = split ? std::move(part) : p.Bagt().DelItem1(key, kDelByMakeIndex);
    if (!stored) return;
    stored->btWhere = kGuildStorageWhere;
    OutDebugLogF("SaveGuildStorage1:%s Index:%d, MIndex:%lld", p.m_sCharName.c_str(), stored->GetwIndex(),
                 static_cast<long long>(stored->GetMakeIndex()));
    if (std->btRecordLog) GsLog(p, LOG_StoreAdd, *stored, stored->GetnOverLap(), "行会仓库存");
    okBody = GsBufBody(*stored);
    list.push_back(std::move(stored));
  } else if (!split) {
    p.Bagt().DelItem1(key, kDelByMakeIndex);  // poured in whole: the bag item is released
  }
  p.WeightChanged();
  if (!absorbed) GsSendStore(p, split ? 1 : 2, 0, okBody);
  g->StorageInOutLog(kStoreLogDonate, p.m_sCharName, std->Name);
  // The player gives: its record is queued now, the guild's row that takes
  // the item on the guild manager's next tick (a crash between them never
  // finds the item in both).
  TPlayManager::SaveAfterMove(&p);
  g->SaveGuildInfoSoon();
  SendGuildStorageLog(p);
}

void ClientGuildTakeBackStorageItem(TPlayObject& p, const std::string& sBody, std::int64_t nBackCnt) {
  TGUild* g = GuildOf(p);
  if (!g || GsRank4Refused(p, *g) || IsKuaFu()) return;
  std::unique_lock<std::recursive_mutex> l(g->StorageLock());
  std::string key = BodyMakeIndex(sBody);
  auto answer = [&](std::int32_t outcome, const std::string& useKey) {
    p.SendDefMessage(SM_GUILDTAKEBACKSTORAGEITEM, outcome, 0, 0, GuildContri(p), sMakeIndexToJsonStr(useKey));
  };
  if (!p.IsEnoughBag(1)) return answer(-1, key);
  auto& list = g->StorageItems();
  const std::size_t at = GsFindLast(list, key);
  if (at == std::string::npos) return;
  TUserItem* entry = list[at].get();
  const TItem* std = StdItemOf(entry->GetwIndex());
  if (!std) return;
  const std::int32_t stack = StackPieces(entry->GetnOverLap());
  if (nBackCnt < 0 || nBackCnt > stack) return;
  const std::int64_t count = nBackCnt != 0 ? nBackCnt : stack;
  const auto cost = static_cast<std::int32_t>(static_cast<std::int64_t>(std->nGuildContri) * count *
                                              g_DataConfig->nGuildStorageBackRate / kStorePercent);
  if (cost > static_cast<std::int64_t>(GuildContri(p))) {
    p.SysMsg("贡献值不够", c_Red, t_Hint);
    return answer(-2, key);
  }
  if (!p.IsAddWeightAvailable(std->Weight)) {
    p.SysMsg("无法携带更多的东西.", c_Red, t_Hint);
    return answer(-1, key);
  }
  const bool split = nBackCnt > 0 && nBackCnt < entry->GetnOverLap();
  std::unique_ptr<TUserItem> moving;
  if (split) {
    const TGameConfig* cfg = g_DataConfig.Get();
    entry->SetnOverLap(entry->GetnOverLap() - static_cast<std::int32_t>(nBackCnt));
    moving = std::make_unique<TUserItem>();
    moving->SplitFrom(*entry, GetItemNumberEx(p.m_sUserID), static_cast<std::int32_t>(nBackCnt),
                      cfg ? cfg->nServerId : 0);
    key = moving->MakeIndexEx();
    if (std->btRecordLog) {
      GsLog(p, LOG_StoreAdd, *entry, entry->GetnOverLap(), "行会仓库取,拆分减少");
      GsLog(p, LOG_StoreAdd, *moving, moving->GetnOverLap(), "行会仓库取,拆分获得");
      GsLog(p, LOG_Split, *entry, entry->GetnOverLap(), "拆分出物品ID为 " + std::to_string(moving->GetMakeIndex()));
    }
  } else {
    moving = std::make_unique<TUserItem>();
    moving->CloneFrom(entry);
  }
  moving->btWhere = kBagWherePlain;
  const std::int64_t movedCount = moving->GetnOverLap();
  const std::int64_t movedMake = moving->GetMakeIndex();
  TUserItem logCopy;
  logCopy.CloneFrom(moving.get());
  if (CanNoteMove(p, kMoveGuildTake)) {
    // The take is a move of the taker's record: the item leaves the storage
    // now and the contribution it costs is held; the guild's save whose row
    // no longer holds the item writes the taker's ledger row (the item in,
    // the contribution out), and the item comes, with the answer, once that
    // save commits (a bag full by then sends it by mail).
    GuildSetContri(p, GuildContri(p) - static_cast<std::uint32_t>(cost));
    const std::int64_t left = split ? entry->GetnOverLap() : 0;
    const std::string entryKey = split ? entry->MakeIndexEx() : std::string();
    std::unique_ptr<TUserItem> held;
    if (!split) {
      held = std::move(list[at]);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (!BeginGuildTake(p, *g, *moving, cost, split, left, entryKey)) {
      // Not begun (logged): the storage and the taker keep what they had.
      GuildSetContri(p, GuildContri(p) + static_cast<std::uint32_t>(cost));
      if (split)
        entry->SetnOverLap(entry->GetnOverLap() + static_cast<std::int32_t>(nBackCnt));
      else
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(held));
      return answer(-1, key);
    }
    g->StorageInOutLog(kStoreLogExchange, p.m_sCharName, std->Name);
    SendGuildStorageLog(p);
    if (std->btRecordLog) GsLog(p, LOG_StoreDec, logCopy, movedCount, "行会仓库取");
    l.unlock();  // a save takes the guild's locks in their order
    g->SaveGuildInfoFile();
    return;
  }
  // The item has left the storage: the contribution paid, the client and
  // the storage's log told (a split stack stays with what is left).
  auto taken = [&] {
    GuildSetContri(p, GuildContri(p) - static_cast<std::uint32_t>(cost));
    if (split) {
      p.SendDefMessage(SM_GUILDTAKEBACKSTORAGEITEM, 2, entry->GetnOverLap(), 1, GuildContri(p),
                       "{\"SMakeIndex1\":" + nlohmann::json(entry->MakeIndexEx()).dump() + "}");
    } else {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
      answer(0, key);
    }
    g->StorageInOutLog(kStoreLogExchange, p.m_sCharName, std->Name);
  };
  if (!p.AddItemToBag(moving, false, 1, false)) {
    if (split) entry->SetnOverLap(entry->GetnOverLap() + static_cast<std::int32_t>(nBackCnt));
    return answer(-1, key);
  }
  OutDebugLogF("TakeGuildStorage1:%s MIndex:%lld, sMakeIndex:%s", p.m_sCharName.c_str(),
               static_cast<long long>(movedMake), key.c_str());
  taken();
  g->SaveGuildInfoSoon();
  g->SaveTakerAfterGuild(p.m_sUserID);
  SendGuildStorageLog(p);
  if (std->btRecordLog) GsLog(p, LOG_StoreDec, logCopy, movedCount, "行会仓库取");
}

void GuildStorageStoredAnswer(TPlayObject& p, bool bWritten, bool bSplit, const TUserItem& stored) {
  if (!bWritten) return GsSendStore(p, -3, 0, sMakeIndexToJsonStr(stored.MakeIndexEx()));
  GsSendStore(p, bSplit ? 1 : 2, 0, GsBufBody(stored));
}

void GuildStorageTakenAnswer(TPlayObject& p, bool bWritten, const std::string& sKey, bool bSplit, std::int64_t nLeft,
                             const std::string& sEntryKey) {
  if (!bWritten) {
    p.SendDefMessage(SM_GUILDTAKEBACKSTORAGEITEM, -1, 0, 0, GuildContri(p), sMakeIndexToJsonStr(sKey));
  } else if (bSplit) {
    p.SendDefMessage(SM_GUILDTAKEBACKSTORAGEITEM, 2, nLeft, 1, GuildContri(p),
                     "{\"SMakeIndex1\":" + nlohmann::json(sEntryKey).dump() + "}");
  } else {
    p.SendDefMessage(SM_GUILDTAKEBACKSTORAGEITEM, 0, 0, 0, GuildContri(p), sMakeIndexToJsonStr(sKey));
  }
}

void ClientGuildDestoryStorageItem(TPlayObject& p, const std::string& sBody) {
  TGUild* g = GuildOf(p);
  if (sBody.size() < kStoreMinDestroyBody || !g || sBody.size() > kGuildBodyMaxBytes) return;
  const nlohmann::json arr = nlohmann::json::parse(sBody, nullptr, false);
  if (!arr.is_array()) return;
  if (GsRank4Refused(p, *g) || !g->GetMemAuth(p.m_sUserID, p.m_sUserID, kGuildAuthGoods)) return;
  bool any = false;
  std::lock_guard<std::recursive_mutex> l(g->StorageLock());
  auto& list = g->StorageItems();
  std::size_t seen = 0;
  for (const auto& e : arr) {
    if (++seen > kStoreDestroyMax) break;
    if (!e.is_object()) continue;
    const std::string key = guildjson::Str(e, "SMakeIndex");
    const std::size_t at = GsFindLast(list, key);
    if (key.empty() || at == std::string::npos) continue;
    std::unique_ptr<TUserItem> gone = std::move(list[at]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    g->StorageInOutLog(kStoreLogDestroy, p.m_sCharName, GsItemName(*gone));
    gone.reset();
    g->SaveGuildInfoSoon();
    SendGuildStorageLog(p);
    any = true;
  }
  if (any) p.SendDefMessage(SM_GUILDDESTORYSTORAGEITEM, 0, 0, 0, 0, sBody);
}

}  // namespace quarn
