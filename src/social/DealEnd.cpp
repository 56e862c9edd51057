// The confirm of a trade and the exchange.
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "social/Deal.h"
#include "social/DealMoves.h"
#include "social/SocialWorld.h"
#include "world/maps/Envir.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

// The worn-item slot of wedding rings.
constexpr int kDealRingSlot = 8;

struct TDealMoved {
  std::string lastKey;         // key of the last item moved (empty: none)
  const TItem* lastStd = nullptr;
  std::size_t count = 0;       // offer entries
  std::vector<std::string> keys;   // the items that left the giver
  std::vector<std::string> texts;  // and reached the taker, as they were
};

std::int64_t FreeCells(TPlayObject& p) {
  return static_cast<std::int64_t>(p.Bagt().BagSize()) - p.Bagt().GetCount();
}

// The giver's offer must still be in its bag, marked as offered.
bool DealOfferIntact(TPlayObject& giver) {
  for (std::size_t i = giver.m_DealItemList.size(); i-- > 0;) {
    TUserItem* item = G_ItemIdent ? G_ItemIdent->GetObj(giver.m_DealItemList[i]) : nullptr;
    if (!item || !giver.Bagt().FindDealItems(item->GetsMakeIndex())) return false;
  }
  return true;
}

// Moves the giver's offer into the taker's bag. An item the taker's bag
// refuses (full, or vetoed by "@AddBagBefore") goes back to its giver.
TDealMoved DealMoveItems(TPlayObject& giver, TPlayObject& taker) {
  TDealMoved moved;
  moved.count = giver.m_DealItemList.size();
  for (const std::string& id : giver.m_DealItemList) {
    TUserItem* item = G_ItemIdent ? G_ItemIdent->GetObj(id) : nullptr;
    if (!item) continue;
    const std::string key = item->GetsMakeIndex();
    const TItem* std = StdItemOf(item->GetwIndex());
    if (std && std->btRecordLog)
      ItemLog(taker, LOG_Deal_Add, *item, item->GetMakeIndex(), StackPieces(item->GetnOverLap()), 0,
              SocialFill("交易得到(%s)", {giver.m_sCharName}));
    // Out of the giver's bag first, so a merge in the taker's bag cannot
    // change which entry the removal finds.
    std::unique_ptr<TUserItem> out;
    if (!giver.Bagt().DealDelItem(key, 0, false, std::string(), false, &out) || !out) continue;
    out->btWhere = kBagWherePlain;
    TUserItem* raw = out.get();
    std::string text = UserItemAsString(raw, true);
    if (!taker.AddItemToBag(out, false, 0, false) && out) {
      OutErrorLog(StrFormat("[Deal] %s refused %s from %s: it stays with its giver", taker.m_sCharName.c_str(),
                            key.c_str(), giver.m_sCharName.c_str()));
      std::unique_ptr<TUserItem> back = std::move(out);
      if (!giver.Bagt().AddItemEx(back))
        OutErrorLog("[Deal] the giver's bag took " + key + " back only over its size");
      giver.SendAddItem(*raw, kBagWherePlain, 0);
      continue;
    }
    moved.lastKey = key;
    moved.lastStd = std;
    moved.keys.push_back(key);
    moved.texts.push_back(std::move(text));
  }
  return moved;
}

// Money leaves the giver first; only what was taken reaches the taker.
// The amount that crossed (0 when none did).
std::int64_t DealMoveMoney(TPlayObject& giver, TPlayObject& taker, std::int32_t amount, std::int32_t money,
                           const char* sGain, const char* sLoss) {
  if (amount <= 0) return 0;
  if (!giver.ChangeMoney(money, '-', static_cast<std::uint64_t>(amount), 0, sLoss, true)) {
    OutErrorLog(StrFormat("[Deal] %s could not give %d of money %d", giver.m_sCharName.c_str(), amount, money));
    return 0;
  }
  if (!taker.ChangeMoney(money, '+', static_cast<std::uint64_t>(amount), 0, sGain, true)) {
    OutErrorLog(StrFormat("[Deal] %s could not take %d of money %d: it goes back", taker.m_sCharName.c_str(),
                          amount, money));
    giver.ChangeMoney(money, '+', static_cast<std::uint64_t>(amount), 0, sLoss, true);
    return 0;
  }
  return amount;
}

// Ends a trade whose partner is on another world thread: this side here,
// the partner's side on its own thread.
void DealCancelApart(TPlayObject& p, TPlayObject& partner) {
  const TPlayObject* self = &p;  // compared only, never read there
  p.m_DealCreat = nullptr;
  DealCancel(p);
  OnPlayerThread(partner, [self](TPlayObject& q) {
    if (q.m_DealCreat != self) return;
    q.m_DealCreat = nullptr;
    DealCancel(q);
  });
}

void DealFinish(TPlayObject& p) {
  p.SendDefMessage(SM_DEALSUCCESS, 0, 0, 0, 0, {});
  p.SysMsg(kDealSuccessMsg, c_Green, t_Hint);
  p.m_DealCreat = nullptr;
  p.m_boDealing = false;
  p.m_DealItemList.clear();
  p.m_nDealGolds = 0;
  p.m_boDealOK = false;
  p.m_boDealLock = false;
}

}  // namespace

void ClientDealEnd(TPlayObject& p) {
  if (!p.m_boDealLock) {
    p.SysMsg(kDealLockFirstMsg, c_Red, t_Hint);
    return;
  }
  p.m_boDealOK = true;
  TPlayObject* partner = DealPartner(p);
  if (!partner || partner->OffLine()) return;
  // The exchange changes both bags at once: only with both players on this
  // world thread. A map change ends a trade, so this is a fault: refuse it.
  if (!OnPlayersThread(*partner)) {
    OutErrorLog(StrFormat("[Deal] %s and %s trade across two world threads: the exchange is refused",
                          p.m_sUserID.c_str(), partner->m_sUserID.c_str()));
    DealCancelApart(p, *partner);
    return;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  const Tick okMs = cfg ? cfg->dwDealOKTime : 1000;
  const Tick now = GetTickCount64();
  if (TickSince(now, p.m_DealLastTick) < okMs || TickSince(now, partner->m_DealLastTick) < okMs) {
    p.SysMsg(kDealOKTooFastMsg, c_Red, t_Hint);
    DealCancel(p);
    return;
  }
  if (!partner->m_boDealLock || !partner->m_boDealOK) {
    p.SysMsg(kDealYouOKMsg, c_Green, t_Hint);
    partner->SysMsg(kDealPoseOKMsg, c_Green, t_Hint);
    return;
  }
  const std::int32_t money = cfg ? cfg->nDealGoldTypeId : 1;
  const std::uint64_t goldMax = cfg ? cfg->nGoldNumMax : 2'100'000'000;
  auto room = [goldMax, money](TPlayObject& who) -> std::int64_t {
    const std::int64_t have = std::max<std::int64_t>(who.QueryMoney(money), 0);
    return static_cast<std::int64_t>(goldMax) - have;
  };
  bool failed = false;
  auto fail = [&](const char* text) {
    p.SysMsg(text, c_Red, t_Hint);
    failed = true;
  };
  if (FreeCells(p) < static_cast<std::int64_t>(partner->m_DealItemList.size())) fail(kDealBagTooSmallMsg);
  if (partner->m_nDealGolds >= 0 && room(p) < partner->m_nDealGolds) fail(kDealGoldLimitMsg);
  if (FreeCells(*partner) < static_cast<std::int64_t>(p.m_DealItemList.size())) fail(kDealHumanBagTooSmallMsg);
  if (p.m_nDealGolds >= 0 && room(*partner) < p.m_nDealGolds) fail(kDealHumanGoldLimitMsg);
  if (partner->m_nDealGolds > 0 && !partner->CheckMoney(money, partner->m_nDealGolds)) fail("对方没有足够的货币交易");
  if (p.m_nDealGolds > 0 && !p.CheckMoney(money, p.m_nDealGolds)) fail("你没有足够的货币交易");
  if (failed) {
    DealCancel(p);
    return;
  }
  bool intact = false;
  try {
    const bool mine = DealOfferIntact(p);
    const bool theirs = DealOfferIntact(*partner);
    intact = mine && theirs;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::ClientDealEnd1, ", e);
  }
  if (!intact) {
    OutErrorLog(StrFormat("DealEnd.数据异常:%s(%d,%d) %s=>%s", p.m_PEnvir ? p.m_PEnvir->sMapName.c_str() : "",
                          p.m_nCurrX.Get(), p.m_nCurrY.Get(), p.m_sCharName.c_str(), partner->m_sCharName.c_str()));
    DealCancel(p);
    return;
  }
  try {
    const TDealMoved given = DealMoveItems(p, *partner);
    partner->FuncNpcCallArgs("@DealEnd", {given.lastKey, std::to_string(given.count), p.m_sCharName});
    const TDealMoved taken = DealMoveItems(*partner, p);
    p.FuncNpcCallArgs("@DealEnd", {taken.lastKey, std::to_string(taken.count), partner->m_sCharName});
    const std::int64_t mineGiven = DealMoveMoney(p, *partner, p.m_nDealGolds, money, "交易目标收到", "交易者给出");
    const std::int64_t theirsGiven =
        DealMoveMoney(*partner, p, partner->m_nDealGolds, money, "交易者收到", "交易目标给出");
    if (given.count == 1 && taken.count == 1 && given.lastStd && taken.lastStd &&
        CheckUserItems(kDealRingSlot, given.lastStd->StdMode) && CheckUserItems(kDealRingSlot, taken.lastStd->StdMode))
      if (const auto& ring = SocialWorld().OnEachRing) ring(partner->m_sUserID, p.m_sUserID, given.lastKey, taken.lastKey);
    DealFinish(*partner);
    DealFinish(p);
    p.WeightChanged();
    partner->WeightChanged();
    // What crossed is one move of the two records, each noting both sides,
    // saved as one pair: whichever the database server stores, the other's
    // side waits in the game database for the record that was not stored.
    TDealSide mine, theirs;
    mine.money.emplace_back(money, theirsGiven - mineGiven);
    mine.out = given.keys;
    mine.in = taken.texts;
    theirs.money.emplace_back(money, mineGiven - theirsGiven);
    theirs.out = taken.keys;
    theirs.in = given.texts;
    if (!BeginDealMove(*partner, theirs, p, mine)) TPlayManager::SaveAfterMove(partner, &p);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::ClientDealEnd2, ", e);
  }
}

}  // namespace quarn
