/*
 * Handles the game side of platform trading: pre-orders, sale checks, taking an item out of the
 * bag for a listing, and the visit check at log-on. Requests leave through two installed post
 * functions, each behind its own mutex, and answers come back through PlayCheckCanVisit and
 * QueryOffLineAllInfoReturn. A refused visit sets flags on the player that WendrixVisitRun later
 * turns into a kick. Requests to the workers are not made where nKuafuServer is 1.
 */
#include "social/WendrixSale.h"

#include <nlohmann/json.hpp>

#include <mutex>

#include "config/ConfigStore.h"
#include "database/worker/DbCharRequests.h"
#include "foundation/Log.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

constexpr char kWendrixForbidMsg[] = " 此物品禁止上架交易行!";
constexpr std::int32_t kPropNoTrade = 9;
// Tested as a bit mask on added value 1: 257 & 256 is 256, so the item is bound, while 255 & 256
// is 0.
constexpr std::int32_t kBoundBit = 256;
constexpr std::int32_t kSellableFromValue = 15;  // added value: Unix time from which it may be sold

// The largest view text a player takes (longer ones are logged first).
constexpr std::size_t kViewLogLength = 999999;

// Guards g_PreOrderPost only; the player post has its own mutex, so the two never wait for each
// other.
std::mutex g_PreOrderMu;
std::mutex g_WendrixPlayerMu;
TWendrixPlayerPost g_WendrixPlayerPost;

// Copies the post function under the lock and calls it outside, so a post that blocks does not
// hold up the installer. If none is installed or it refuses, the request is logged and lost; there
// is no retry.
bool WendrixPlayerPost(std::int32_t ident, TPlayObject& p, std::unique_ptr<TThreadMsg> m) {
  TWendrixPlayerPost post;
  {
    std::lock_guard<std::mutex> g(g_WendrixPlayerMu);
    post = g_WendrixPlayerPost;
  }
  // The player's address goes into the message before the message is moved away, and is passed to
  // the post function as well.
  m->nPlayer = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(&p));
  if (post && post(static_cast<std::uint32_t>(ident), reinterpret_cast<std::uintptr_t>(&p), std::move(m))) return true;
  OutErrorLog("platform trading: request " + std::to_string(ident) + " of " + p.m_sUserID + " dropped: no trading worker");
  return false;
}

bool OpQueryUserAllState(TPlayObject& p, TProcessMessage& m) {
  std::string id = ClientBodyText(m.sMsg);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.pop_back();
  // An id made only of spaces and zero bytes is empty by now and sends no request.
  if (!id.empty()) ClientQueryUserAllState(p, id, 0);
  return false;
}
bool OpQueryWendrixSellItem(TPlayObject& p, TProcessMessage& m) {
  const TGameConfig* cfg = g_DataConfig.Get();
  // A missing configuration does not stop the request; only the value 1 does.
  if (cfg && cfg->nKuafuServer == 1) return false;
  auto r = std::make_unique<TThreadMsg>();
  r->sParam = std::to_string(static_cast<std::int32_t>(m.nParam1));
  r->nParam = static_cast<std::int32_t>(m.nParam2);
  WendrixPlayerPost(TM_WENDRIX_QUERYWENDRIXITEMS, p, std::move(r));
  return false;
}
std::function<bool(std::unique_ptr<TPreOrderMsg>)> g_PreOrderPost;

bool OpPreOrder(TPlayObject& p, TProcessMessage& m) {
  ClientPreOrder(p, ClientBodyText(m.sMsg));
  return false;
}
bool OpCheckWendrix(TPlayObject& p, TProcessMessage& m) {
  ClientCheckWendrixSellItem(p, BodyMakeIndex(ClientBodyText(m.sMsg)));
  return false;
}

}  // namespace

void SetPreOrderPost(std::function<bool(std::unique_ptr<TPreOrderMsg>)> post) {
  std::lock_guard<std::mutex> g(g_PreOrderMu);
  g_PreOrderPost = std::move(post);
}

// The request carries the user id, account and character name beside the text, so it names its
// player without pointing to the object. A pre-order that cannot be posted is logged and dropped,
// and the player gets no message.
void ClientPreOrder(TPlayObject& p, const std::string& sText) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->nKuafuServer == 1) return;
  std::function<bool(std::unique_ptr<TPreOrderMsg>)> post;
  {
    std::lock_guard<std::mutex> g(g_PreOrderMu);
    post = g_PreOrderPost;
  }
  auto r = std::make_unique<TPreOrderMsg>();
  r->sUserID = p.m_sUserID;
  r->sAccount = p.m_sAccount;
  r->sChrName = p.m_sCharName;
  r->sMsg = sText;
  if (!post || !post(std::move(r))) OutErrorLog("pre-order of " + p.m_sCharName + " dropped: no game database");
}

// Tells the client whether an item may be offered: 1 for yes, -1 when it is not in the bag, -3
// when the script says no. An item barred from trade gets a system line instead. A missing
// definition, a running resale lock or a request that comes too early gets no answer at all. The
// item stays in the bag.
void ClientCheckWendrixSellItem(TPlayObject& p, const std::string& sMakeIndex) {
  const Tick now = GetTickCount64();
  if (now < p.m_dwAddWendrixSellItemTick) return;
  // Set before the look-up, so failed checks use up the waiting time too.
  p.m_dwAddWendrixSellItemTick = now + kWendrixCheckMs;
  const TUserItem* item = sMakeIndex.empty() ? nullptr : p.Bagt().GetItems(sMakeIndex);
  if (!item) {
    p.SendDefMessage(SM_CHECKWENDRIXSELLITEM, -1, 0, 0, 0, {});
    return;
  }
  const TItem* std = StdItemOf(item->GetwIndex());
  if (!std) return;
  if (std->IsContainProp(kPropNoTrade) || (item->GetAddValue(1) & kBoundBit) != 0) {
    p.SysMsg(std->Name + kWendrixForbidMsg, c_Red, t_Hint);
    return;
  }
  // With a stored value of 1000 the item is held back at time 999 and passes at 1000; 0 means no
  // lock.
  if (item->GetAddValue(kSellableFromValue) > GetUnixTime()) return;
  // The flag is the script's way to answer. It has to be true before the call, or a value left by
  // an earlier script would decide; a script that does not touch it allows the sale.
  p.m_qfTempBoolean = true;
  p.FuncNpcCall("@CanWendrixSellItem", std::vector<std::string>{std::to_string(std->nIdx), sMakeIndex});
  p.SendDefMessage(SM_CHECKWENDRIXSELLITEM, p.m_qfTempBoolean ? 1 : -3, 0, 0, 0, {});
}

namespace {

// Why a bag item may not go to the platform's trading house now (nullptr:
// it may): the rules of the client's check, and the item is not shown in
// the player's stall nor offered in an open trade.
const char* WendrixUnsellable(TPlayObject& p, const TUserItem& item) {
  // The first rule that fails gives the reason, which goes into the log. The trade, bound and lock
  // tests repeat those of ClientCheckWendrixSellItem, so a change to one belongs in both.
  const TItem* std = StdItemOf(item.GetwIndex());
  if (!std) return "its definition is missing";
  if (std->IsContainProp(kPropNoTrade) || (item.GetAddValue(1) & kBoundBit) != 0) return "it may not be traded";
  if (item.GetAddValue(kSellableFromValue) > GetUnixTime()) return "its resale lock has not ended";
  if (p.IsStallItem(&item)) return "it is shown in the stall";
  if (p.CheckDealItem(item.GetsMakeIndex())) return "it is offered in an open trade";
  return nullptr;
}

}  // namespace

// Removes the item from the bag and returns its client view, or an empty text if nothing was
// taken. The removed object is destroyed on return, so the view and the optional record text are
// all the caller keeps of it. This function does not save the player; CheckWendrixSellItem does
// that after it, and another caller has to see to it as well.
std::string TakeWendrixSellItem(TPlayObject& p, const std::string& sMakeIndex, std::string* pRecordText) {
  const TUserItem* item = sMakeIndex.empty() ? nullptr : p.Bagt().GetItems(sMakeIndex);
  if (!item) return {};
  // The client's check came earlier: what it checked may have changed.
  if (const char* why = WendrixUnsellable(p, *item)) {
    OutErrorLog("platform listing of " + sMakeIndex + " by " + p.m_sUserID + " refused: " + why);
    return {};
  }
  // The view is built while the item is still in the bag, because the item pointer is not to be
  // used after the removal.
  const std::string text = UserItemToClientEx(*item, p.m_sUserID);
  std::unique_ptr<TUserItem> taken = p.Bagt().DelItem1(sMakeIndex, "11唯一ID删除");
  if (!taken) return {};
  // The record text comes from the removed object, and only for callers that ask for it.
  if (pRecordText) *pRecordText = MoveItemText(*taken);
  const TItem* std = StdItemOf(taken->GetwIndex());
  if (std && std->btRecordLog == 1) {
    // A stack count of 0 is logged as one piece, a stack of 20 as 20.
    const std::int64_t n = taken->GetnOverLap() > 0 ? taken->GetnOverLap() : 1;
    ItemLog(p, LOG_Npc_HuiShou, *taken, taken->GetMakeIndex(), n, 0, "交易行上架");
  }
  return text;
}

std::string CheckWendrixSellItem(TPlayObject& p, const std::string& sMakeIndex) {
  const std::string text = TakeWendrixSellItem(p, sMakeIndex, nullptr);
  // The item goes on to the trading worker's listing row: the seller's
  // record without it is queued first.
  if (!text.empty()) TPlayManager::SaveAfterMove(&p);
  return text;
}

// An empty function takes the post out of use: HasWendrixPlayerPost then gives false and requests
// are dropped with a log line.
void SetWendrixPlayerPost(TWendrixPlayerPost post) {
  std::lock_guard<std::mutex> g(g_WendrixPlayerMu);
  g_WendrixPlayerPost = std::move(post);
}

bool HasWendrixPlayerPost() {
  std::lock_guard<std::mutex> g(g_WendrixPlayerMu);
  return static_cast<bool>(g_WendrixPlayerPost);
}

// Starts the visit check by posting the user id. Dummy and non-player objects are left out, as are
// servers with nKuafuServer 1.
void WendrixVisitLogon(TPlayObject& p) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (p.m_boDummyObject || p.IsNonePlayObject() || (cfg && cfg->nKuafuServer == 1)) return;
  auto r = std::make_unique<TThreadMsg>();
  r->sParam = p.m_sUserID;
  WendrixPlayerPost(TM_CHECKCANVISIT, p, std::move(r));
}

// queryType travels along as a number: client requests use 0, and the refused visit in
// PlayCheckCanVisit uses 1.
void ClientQueryUserAllState(TPlayObject& p, const std::string& sUserID, std::int32_t queryType) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->nKuafuServer == 1) return;
  auto r = std::make_unique<TThreadMsg>();
  r->sParam = sUserID;
  r->nParam = queryType;
  WendrixPlayerPost(TM_QUERYUSERAllInfo, p, std::move(r));
}

// Takes the answer to the visit check. Zero or less lets the player stay; a positive result marks
// him to be kicked and first asks for his own full view. The kick waits in WendrixVisitRun until
// that view arrives or the time runs out.
void PlayCheckCanVisit(TPlayObject& p, std::int32_t result) {
  p.SendDefMessage(SM_CHECKCANVISIT, result, 0, 0, 0, {});
  if (result <= 0) {
    p.m_boCheckVisit = true;
    return;
  }
  OutDebugLog("TPlayObject.CheckCanVisit:" + std::to_string(result));
  // The mark and its start time are set before the query, so that the answer is already taken as
  // part of the kick and the wait is measured from here.
  p.m_NeedKick = true;
  p.m_dwVisitKickTick = GetTickCount64();
  p.m_SetNoOffLine = 1;
  ClientQueryUserAllState(p, p.m_sUserID, 1);
}

// Serves two purposes, told apart by m_NeedKick: for a player about to be kicked it ends the wait,
// otherwise it sends the queried view to the client. An empty text does neither, so a pending kick
// then runs into its time limit.
void QueryOffLineAllInfoReturn(TPlayObject& p, const std::string& sText, bool mustSend) {
  if (sText.empty()) return;
  if (sText.size() > kViewLogLength) OutDebugLog("QueryOffLineAllInfoReturn=====>" + std::to_string(sText.size()));
  if (p.m_NeedKick) {
    p.m_boCheckVisit = true;
    // With mustSend the text is not stored, but the wait still ends.
    if (!mustSend) p.m_VisitUserData = sText;
    return;
  }
  // Exceptions are turned off: broken text gives a discarded value, which fails the object test
  // below just as an array or a number does.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(sText, nullptr, false);
  if (!j.is_object()) {
    OutErrorLog("TPlayObject.QueryOffLineAllInfoReturn===== the view of a character is no JSON object");
    return;
  }
  auto dump = [](const nlohmann::ordered_json& v) {
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  const nlohmann::ordered_json none = nlohmann::ordered_json::array();
  // The view goes out in three messages numbered 1 to 3: bag, store, and the rest. A missing list
  // is sent as an empty array, so the client gets all three parts.
  p.SendDefMessage(SM_SENDAllUSERSTATE, 1, 0, 0, 0, dump(j.contains("BagItems") ? j["BagItems"] : none));
  p.SendDefMessage(SM_SENDAllUSERSTATE, 2, 0, 0, 0, dump(j.contains("StoreItems") ? j["StoreItems"] : none));
  // Both lists are erased once sent, so the third message does not repeat them.
  j.erase("BagItems");
  j.erase("StoreItems");
  p.SendDefMessage(SM_SENDAllUSERSTATE, 3, 0, 0, 0, dump(j));
}

void WendrixVisitRun(TPlayObject& p) {
  if (!p.m_NeedKick || p.m_boGhost) return;
  // Waits for whichever comes first: the view has arrived, or kWendrixVisitKickWaitMs have passed
  // since the refusal.
  if (!p.m_boCheckVisit && TickSince(GetTickCount64(), p.m_dwVisitKickTick) < kWendrixVisitKickWaitMs) return;
  // Cleared before the close flags are set, so later passes return at the first test and the kick
  // is logged once.
  p.m_NeedKick = false;
  OutDebugLogF("TPlayObject.CheckCanVisit: %s (%s) may not play; sent away", p.m_sCharName.c_str(), p.m_sUserID.c_str());
  p.m_boEmergencyClose = 3;
  p.m_boKickFlag = 3;
}

void InstallWendrixSaleRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(CM_SENDAllUSERSTATE, "CM_SENDAllUSERSTATE", &OpQueryUserAllState);
    RegisterPlayOperate(CM_QUERYWENDRIXSELLITEM, "CM_QUERYWENDRIXSELLITEM", &OpQueryWendrixSellItem);
    // This one is a run step, not a client message: it looks at the kick mark again on later
    // passes of the player's run.
    RegisterPlayStep(TPlayStepKind::Run, "platform visit check (sending a refused character away)", &WendrixVisitRun);
    RegisterPlayOperate(CM_PREORDER, "CM_PREORDER", &OpPreOrder);
    RegisterPlayOperate(CM_CHECKWENDRIXSELLITEM, "CM_CHECKWENDRIXSELLITEM", &OpCheckWendrix);
  });
}

}  // namespace quarn
