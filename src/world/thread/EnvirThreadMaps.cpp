// TEnvirThread's map services: NPCs, effect events, mirror retirement,
// item drops, auction updates and the screen shake.
#include <nlohmann/json.hpp>

#include <random>

#include "foundation/JsonDump.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"
#include "foundation/Log.h"
#include "world/maps/DropHint.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/MapConsts.h"
#include "world/maps/MapManager.h"

namespace quarn {

namespace {

// Each thread has its own generator, seeded on its first use, so no lock is needed.
std::mt19937& Rng() {
  thread_local std::mt19937 rng{std::random_device{}()};
  return rng;
}

// A random walkable cell within range of (x, y); (x, y) itself when none is found.
void RandXY(TEnvirnoment* envir, std::int32_t& x, std::int32_t& y, std::int32_t range) {
  if (range <= 0) return;
  // Both ends are included: a range of 3 draws offsets from -3 to 3, a square of 49 cells with the
  // starting cell among them.
  std::uniform_int_distribution<std::int32_t> d(-range, range);
  // The draws are independent and may repeat, so a free cell can be missed. The limit keeps a
  // blocked area from looping forever.
  for (int i = 0; i < 50; ++i) {
    const std::int32_t nx = x + d(Rng()), ny = y + d(Rng());
    if (envir->CanWalk(nx, ny, true)) {
      x = nx;
      y = ny;
      return;
    }
  }
}

}  // namespace

// Fills a spec from the script's parameters and lets the subsystems build the merchant. The caller
// needs the pointer at once, so a call from a foreign thread is refused and not posted. A map that
// has no thread yet passes the check.
IWorldNpc* TEnvirThread::CreateNpc(TEnvirnoment* Envir, const TQuestActionInfo& info, bool boIsSys) {
  if (!Envir) return nullptr;
  if (Envir->m_ehr && !Envir->m_ehr->IsCurrentThread()) {
    OutErrorLog("CreateNpc refused: called off the map's world thread (" + Envir->sMapName + ")");
    return nullptr;
  }
  TNpcSpec spec;
  spec.sCharName = info.sParam1;
  spec.sMapName = Envir->sMapName;
  spec.wAppr = static_cast<std::uint16_t>(info.nParam5);
  spec.boIsSys = boIsSys;
  spec.sScript = info.sParam6;
  spec.nIdx = info.nParam8 > 0 ? static_cast<std::int32_t>(info.nParam8) : 0;
  // Only the low byte is kept, so 258 becomes 2.
  spec.btScriptMode = static_cast<std::uint8_t>(info.nParam7 & 0xFF);
  // One coordinate of -1 is enough to drop both. The NPC then gets -10, -10, unless its script
  // name holds a '-', which asks for a random cell where it can stand.
  if (info.nParam3 == -1 || info.nParam4 == -1) {
    spec.nX = -10;
    spec.nY = -10;
    if (spec.sScript.find('-') != std::string::npos) {
      std::int32_t x = 0, y = 0;
      Envir->GetRandCanMovePoint(x, y);
      spec.nX = x;
      spec.nY = y;
    }
  } else {
    spec.nX = static_cast<std::int32_t>(info.nParam3);
    spec.nY = static_cast<std::int32_t>(info.nParam4);
  }
  return WorldSubsystems().CreateMerchant(Envir, spec);
}

// m_Lock is held for the whole walk, so the list can't change under the index.
void TEnvirThread::ReloadNpc() {
  std::lock_guard<TMyLock> g(m_Lock);
  for (int i = m_EnvirList.Count() - 1; i >= 0; --i) WorldSubsystems().ReloadNpc(m_EnvirList.GetV(i)->envir);
}

void TEnvirThread::ReloadNpcByID(std::int32_t npcID) {
  std::lock_guard<TMyLock> g(m_Lock);
  for (int i = m_EnvirList.Count() - 1; i >= 0; --i)
    WorldSubsystems().ReloadNpcByID(m_EnvirList.GetV(i)->envir, npcID);
}

void TEnvirThread::DelEffEvent(std::int32_t iEffId) {
  std::lock_guard<TMyLock> g(m_Lock);
  // A map without an event manager is passed over.
  for (int i = m_EnvirList.Count() - 1; i >= 0; --i)
    if (TEventManager* ev = m_EnvirList.GetV(i)->envir->EventManage.get()) ev->CloseEffectEvent(iEffId);
}

// Renames the map and files its entry again under the new key, marked as retired; the entry itself
// is not freed here. With no worker running there is nobody to post to, so the work is done in
// place. A posted call carries the bare pointer, so the map must live until it has run.
void TEnvirThread::FreeMirrorMap(TEnvirnoment* Envir) {
  if (!Envir) return;
  if (!IsCurrentThread() && ActiveThreadCount() > 0) {
    // The map and its name belong to this thread: the retirement runs there.
    Async([this, Envir] { FreeMirrorMap(Envir); });
    return;
  }
  std::lock_guard<TMyLock> g(m_Lock);
  // Taken before the rename, because the entry can only be found and removed under the key made
  // from the old name.
  const std::string oldKey = EnvirUpperKey(Envir->sMapName);
  TEnvirEntry* e = nullptr;
  // The pointer is compared too, since a different map may be filed under the same name.
  if (!m_EnvirList.TryGetValue(oldKey, e) || e->envir != Envir) {
    OutErrorLog("FreeMirrorMap: " + Envir->sMapName + " is not run by this thread");
    return;
  }
  // A repeated request ends here, so a retired map is not renamed a second time.
  if (e->boRetired) return;
  TMapManager* mm = EnvirMapManager();
  // Without a map manager the name is made from the key and a fresh item number: "M1" and 77 give
  // "M1@77".
  const std::string newName =
      mm ? mm->FreeMirrorMap(Envir) : oldKey + "@" + std::to_string(GetMapItemNumber());
  if (m_EnvirList.ContainsKey(EnvirUpperKey(newName))) {
    // The entry stays under its old key; the retirement is retried later.
    throw std::runtime_error("Key重复");
  }
  // The key and sMapName have to change together under m_Lock, because look-ups build the key from
  // the name.
  m_EnvirList.Remove(oldKey);
  Envir->sMapName = newName;
  m_EnvirList.Add(EnvirUpperKey(newName), e);
  e->boRetired = true;
}

// Searches square rings outward from the origin. True means a cell without an item was found.
// False still leaves a position to use: the least crowded cell seen, or the origin. With nRange of
// 0 or less nothing is searched and the origin comes back.
bool TEnvirThread::GetDropPosition(TEnvirnoment* Envir, std::int32_t nOrgX, std::int32_t nOrgY, std::int32_t nRange,
                                   std::int32_t& nDX, std::int32_t& nDY) {
  std::int32_t bestCount = 999;
  std::int32_t bestX = nOrgX, bestY = nOrgY;
  bool haveBest = false;
  for (std::int32_t i = 1; i <= nRange; ++i) {
    for (std::int32_t dy = -i; dy <= i; ++dy) {
      for (std::int32_t dx = -i; dx <= i; ++dx) {
        // Skips cells that a smaller ring has covered. Ring 1 takes all 9 cells, the origin
        // included, and ring 2 only the 16 on the edge of its 5 by 5 square.
        if (!(std::abs(dy) >= i || std::abs(dx) >= i || i <= 1)) continue;
        nDX = nOrgX + dx;
        nDY = nOrgY + dy;
        std::int32_t count = 0;
        TCellItem* item = Envir->GetItemEx(nDX, nDY, count);
        if (!item && Envir->bo2C) return true;
        // The strict comparison keeps the first cell on a tie, which is the one in the nearer
        // ring.
        if (item && Envir->bo2C && count < bestCount) {
          bestCount = count;
          bestX = nDX;
          bestY = nDY;
          haveBest = true;
        }
      }
    }
  }
  // If the lowest count is 3, that cell is used; if it is 8 or more, the item goes to the origin.
  if (haveBest && bestCount < 8) {
    nDX = bestX;
    nDY = bestY;
  } else {
    nDX = nOrgX;
    nDY = nOrgY;
  }
  return false;
}

// Places the item and, when a name is given and the item calls for it, announces the drop to the
// world.
void TEnvirThread::AddItemToMap(TEnvirnoment* Envir, std::int32_t dx, std::int32_t dy, std::int32_t nScatterRange,
                                std::unique_ptr<TCellItem> MapItem, const std::string& sDropUserName,
                                std::int32_t iRandomXY) {
  if (!Envir || !MapItem) return;
  std::int32_t x = dx, y = dy;
  // Only the value 1 scatters the item. x and y then hold the chosen cell, which is also the one
  // the announcement names.
  if (iRandomXY == 1) RandXY(Envir, x, y, nScatterRange);
  TCellItem* item = MapItem.get();
  // MapItem still owns the object during this call. The returned pointer tells whether the map
  // kept this very object, and only then is ownership given up.
  TCellObject* kept = Envir->AddToMap(x, y, OS_ITEMOBJECT, item, 0);
  if (kept != item) return;  // refused or merged into a pile: MapItem frees the object
  MapItem.release();         // the map keeps it
  IWorldSubsystems& sub = WorldSubsystems();
  // Reached only for an object the map kept, so an item merged into a pile is not announced.
  if (!sDropUserName.empty() && sub.DropAnnounced(item)) {
    // One pass, as the creature's announcement: a map or item name holding
    // a placeholder stays as it is.
    TDropHintValues v;
    v.sName = sDropUserName;
    v.sMap = Envir->sMapDesc;
    v.sItem = item->Name;
    v.nMakeId = static_cast<std::uint64_t>(item->nID);
    v.nItemColor = item->nColor;
    v.nX = x;
    v.nY = y;
    const std::string text = FillDropHint(sub.ThrowItemHint(), v);
    sub.SendBroadCastMsg(text);
    sub.AddChatItem(item);
  }
}

// Builds the entry's JSON once and sends it to each player of this thread's maps who has the
// auction open. Only "joinuser" differs between them.
void TEnvirThread::PaiMaiSendToClient(const TPaimai& Paimai, std::uint8_t btType) {
  IWorldSubsystems& sub = WorldSubsystems();
  nlohmann::ordered_json j;
  const std::string view = sub.AuctionItemView(Paimai);
  nlohmann::ordered_json item = nlohmann::ordered_json::object();
  if (!view.empty()) {
    // With exceptions turned off, bad text gives a discarded value. It is replaced by an empty
    // object, so the update still goes out.
    item = nlohmann::ordered_json::parse(view, nullptr, false);
    if (item.is_discarded()) {
      OutErrorLog("PaiMaiSendToClient: item view of entry " + std::to_string(Paimai.nId) + " is not JSON");
      item = nlohmann::ordered_json::object();
    }
  }
  j["useritem"] = std::move(item);
  j["userid"] = Paimai.UserID;
  j["index"] = Paimai.nId;
  j["page"] = Paimai.btPage;
  j["type"] = Paimai.btType;
  j["price"] = Paimai.nCurrPrice;
  j["lastprice"] = Paimai.nLastPrice;
  j["time"] = Paimai.nAddTime;
  j["lasttime"] = Paimai.nLastTime;
  j["flag"] = Paimai.btFlag;
  j["curruserid"] = Paimai.sCurrUser;
  j["guildid"] = Paimai.sGuildID;
  j["meguildrate"] = Paimai.MeGuildRate;
  j["endtime"] = Paimai.nExtendTime;
  // Widened before adding, so the sum is made in 64 bits.
  j["showtime"] = static_cast<std::int64_t>(Paimai.nAddTime) + Paimai.nReadTime;
  std::int64_t canBid = 0;
  bool hasCanBid = false;
  // The later of two limits wins. A last bid at 1000 with a protection time of 30 gives 1030; an
  // extended end of 1100 raises that to 1100, while one of 1020 leaves it. If neither applies,
  // "canbidtime" is left out.
  if (Paimai.nLastTime > 0) {
    canBid = static_cast<std::int64_t>(Paimai.nLastTime) + sub.PaiMaiProtectTime();
    hasCanBid = true;
  }
  if (Paimai.nExtendTimeCnt > 0 && canBid < Paimai.nExtendTime) {
    canBid = Paimai.nExtendTime;
    hasCanBid = true;
  }
  if (hasCanBid) j["canbidtime"] = canBid;

  std::lock_guard<TMyLock> g(m_Lock);
  for (int i = m_EnvirList.Count() - 1; i >= 0; --i) {
    m_EnvirList.GetV(i)->playManage->ForEachPlayer([&](IWorldPlayer* p) {
      if (!ValidPlayer(p) || !p->AuctionOpen()) return;
      bool joined = false;
      for (const auto& a : Paimai.joinList)
        if (a == p->UserID()) joined = true;
      // Overwritten for each receiver before the text is made, so one player's value never reaches
      // the next.
      j["joinuser"] = joined ? 1 : 0;
      p->SendDefMessage(SM_UPDATEPAIMAI, btType, 0, 0, 0, JsonDump(j));
    });
  }
}

// Collects the managers under m_Lock and calls f after releasing it, so a slow callback doesn't
// hold up other threads that need the list. f must not cause one of these managers to be freed
// during the walk.
void TEnvirThread::ForEachOwnPlayer(const std::function<void(IWorldPlayer*)>& f) {
  if (!IsCurrentThread()) {
    OutErrorLogF("world thread %d: its players were asked for from another thread; refused", m_Tid);
    return;
  }
  std::vector<TPlayManager*> managers;
  {
    std::lock_guard<TMyLock> g(m_Lock);
    for (int i = m_EnvirList.Count() - 1; i >= 0; --i)
      if (TEnvirEntry* e = m_EnvirList.GetV(i); e && e->playManage) managers.push_back(e->playManage.get());
  }
  for (TPlayManager* pm : managers) pm->ForEachPlayer([&](IWorldPlayer* p) { f(p); });
}

// Works like ForEachOwnPlayer, with the same demand on f, but walks the heroes.
void TEnvirThread::ForEachOwnHero(const std::function<void(IWorldPlayer*)>& f) {
  if (!IsCurrentThread()) {
    OutErrorLogF("world thread %d: its heroes were asked for from another thread; refused", m_Tid);
    return;
  }
  std::vector<TPlayManager*> managers;
  {
    std::lock_guard<TMyLock> g(m_Lock);
    for (int i = m_EnvirList.Count() - 1; i >= 0; --i)
      if (TEnvirEntry* e = m_EnvirList.GetV(i); e && e->playManage) managers.push_back(e->playManage.get());
  }
  for (TPlayManager* pm : managers) pm->ForEachHero([&](IWorldPlayer* h) { f(h); });
}

void TEnvirThread::SceneVibration(const std::string& sMapName, std::int32_t nX, std::int32_t nY, std::int32_t nRange,
                                  const TQuestActionInfo& info) {
  // Text that is not a number falls back to 0 here and to 1 for the next value.
  const std::int32_t recog = StrToIntDef(info.sParam2, 0);
  const std::int32_t param = StrToIntDef(info.sParam3, 1);
  // Held from the look-up to the last send, because FindEnvir relies on the caller's lock.
  std::lock_guard<TMyLock> g(m_Lock);
  TEnvirnoment* envir = FindEnvir(sMapName);
  if (!envir) return;
  TPlayManager* pm = PlayManageOf(envir);
  if (!pm) return;
  pm->ForEachPlayer([&](IWorldPlayer* p) {
    if (!ValidPlayer(p) || p->Death() || p->Ghost()) return;
    // The area is a square, and 0 means the whole map. With a range of 5 around 100, 100 a player
    // at 105, 95 gets the message and one at 106, 100 does not. A negative range reaches nobody.
    if (nRange != 0 && (std::abs(p->CurrX() - nX) > nRange || std::abs(p->CurrY() - nY) > nRange)) return;
    p->SendDefMessage(SM_SCENESHAKE, recog, param, 0, 0, {});
  });
}

}  // namespace quarn
