/*
 * Copies listings for use outside the list and holds the one pointer through which the process
 * reaches that list. Both copy functions clone the item, so a copy shares no item with the listing
 * it came from. The pointer is atomic and not owned here; callers test it through PaimaiListReady
 * before relying on it.
 */
#include "social/market/PaimaiList.h"

#include <atomic>

#include "engine/startup/Placeholders.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"

namespace quarn {

namespace {
std::atomic<IPaimaiList*> g_PaimaiListInstalled{nullptr};
}  // namespace

// Leaves out sJoin, enjoyList, nLevel, nServerID and _nConTime; a new listing field must be added
// here by hand if readers need it.
TPaimaiView PaimaiViewOf(const TPaimai& p) {
  TPaimaiView v;
  v.nId = p.nId;
  v.btPage = p.btPage;
  v.MeGuildRate = p.MeGuildRate;
  v.sGuildID = p.sGuildID;
  v.UserID = p.UserID;
  v.nCurrPrice = p.nCurrPrice;
  v.btType = p.btType;
  v.nLastPrice = p.nLastPrice;
  v.sCurrUser = p.sCurrUser;
  v.nAddTime = p.nAddTime;
  v.nReadTime = p.nReadTime;
  v.nLastTime = p.nLastTime;
  v.btFlag = p.btFlag;
  v.joinList = p.joinList;
  v.nExtendTimeCnt = p.nExtendTimeCnt;
  v.nExtendTime = p.nExtendTime;
  if (p.SellItemObj) {
    std::unique_ptr<TUserItem> item;
    p.SellItemObj->CloneTo(item);
    v.item = std::move(item);
  }
  return v;
}

// Copies field by field because the item needs a clone; a field forgotten here keeps its default
// in the copy.
std::unique_ptr<TPaimai> PaimaiCopy(const TPaimai& p) {
  auto c = std::make_unique<TPaimai>();
  c->nId = p.nId;
  c->btPage = p.btPage;
  c->MeGuildRate = p.MeGuildRate;
  c->sGuildID = p.sGuildID;
  c->UserID = p.UserID;
  if (p.SellItemObj) p.SellItemObj->CloneTo(c->SellItemObj);
  c->nCurrPrice = p.nCurrPrice;
  c->btType = p.btType;
  c->nLastPrice = p.nLastPrice;
  c->sCurrUser = p.sCurrUser;
  c->nAddTime = p.nAddTime;
  c->nReadTime = p.nReadTime;
  c->_nConTime = p._nConTime;
  c->nLastTime = p.nLastTime;
  c->btFlag = p.btFlag;
  c->sJoin = p.sJoin;
  c->joinList = p.joinList;
  c->enjoyList = p.enjoyList;
  c->nLevel = p.nLevel;
  c->nServerID = p.nServerID;
  c->nExtendTimeCnt = p.nExtendTimeCnt;
  c->nExtendTime = p.nExtendTime;
  return c;
}

// The acquire pairs with the release in SetPaimaiList, so a thread that sees the pointer also sees
// the list fully built.
IPaimaiList* PaimaiList() { return g_PaimaiListInstalled.load(std::memory_order_acquire); }
void SetPaimaiList(IPaimaiList* list) { g_PaimaiListInstalled.store(list, std::memory_order_release); }

bool PaimaiListReady() {
  if (PaimaiList()) return true;
  NotPresent("auction house", "g_PaimaiList");
  return false;
}

}  // namespace quarn
