/*
 * Serves the players' auction requests: listing, searching, bidding, buying, claiming and
 * withdrawing. A handler checks the request, may let a script label refuse it, and takes the item
 * or money out before anything is handed on. The result then travels either as a move begun on the
 * player's record or as a TPaimaiMainMsg posted to the main loop, where RunAuctionJob applies it
 * to the auction list and reports through TAuctionJobHooks. The post functions and the job
 * installer must be in place first; without a main loop post a job is refused and the listing and
 * bidding handlers put back what they took.
 */
#include "social/market/AuctionHandlers.h"

#include <cmath>
#include <mutex>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/mail/MailSender.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayJournal.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"
#include "social/SocialWorld.h"
#include "social/market/MarketUtil.h"
#include "social/market/PaimaiMoves.h"
#include "social/market/PaimaiStore.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureWorld.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

using TAucJson = TMarketJson;

constexpr std::int32_t LOG_PAIMAI_UP = 2111;
constexpr std::int32_t LOG_PAIMAI_DOWN = 2112;
// Hint numbers handed to MarketLevelOk, one for the rebirth-level check and one for the level
// check, separately for selling and buying.
constexpr std::int32_t kAucHintSellReLevel = 64, kAucHintSellLevel = 65;
constexpr std::int32_t kAucHintBuyReLevel = 66, kAucHintBuyLevel = 67;
constexpr std::int32_t kAucVipSysVal = 0;
// Tested in m_SysVal[0]; when set, the player gets the second entry of nPaimaiCount as listing
// limit.
constexpr std::uint32_t kAucVipBit = 256;
// Tested in GetAddValue(1) of the single item, unlike kAucForbidProp, which bars every item of a
// definition.
constexpr std::int32_t kAucBoundBit = 256;
constexpr std::int32_t kAucForbidProp = 9;
constexpr std::int32_t kAucCurrencyShape = 99;
constexpr std::int32_t kAucMaxCurrency = 100;
constexpr std::int32_t kAucNameVar = 600;  // "S0"
// The limit covers the item name and the message together, so a long name costs the end of the
// message.
constexpr std::size_t kAucExistsHintBytes = 50;
constexpr std::size_t kAucForbidHintBytes = 48;
constexpr char kAucCanotUseItemMsg[] = "当前无法进行此操作！！！";

struct TAuctionPosts {
  TAuctionMainLoopPost mainLoop;
  TAuctionSearchPost search;
};
// Guards g_AucPosts, which the two setters write and AucPosts reads.
std::mutex g_AucPostsMu;
TAuctionPosts g_AucPosts;

// Hands out a copy so that the callbacks run without the mutex held. A post already copied still
// uses the old callback after a setter has replaced it.
TAuctionPosts AucPosts() {
  std::lock_guard<std::mutex> g(g_AucPostsMu);
  return g_AucPosts;
}


// The guild object's own id wins and the id stored on the player is the fallback. Without a guild
// object the result is empty even if m_sGuildID still holds text. An empty id puts a listing on
// page 0 and rules out the guild price.
std::string AucGuildId(const TPlayObject& p) {
  if (!p.m_MyGuild) return {};
  const std::string id = p.m_MyGuild->GuildID();
  return id.empty() ? p.m_sGuildID : id;
}

TPaimaiAsker AucAsker(const TPlayObject& p) { return {p.m_sUserID, p.m_sCharName, AucGuildId(p)}; }

// Runs a veto label with the item's name in "S0": true when it let the
// request go on (the flag set before is still set).
bool AucLabelAllows(TPlayObject& p, const std::string& itemName, const std::string& label,
                    const std::vector<std::string>& args) {
  p.Vart().SetStringVal(kAucNameVar, itemName, "S0");
  // Must be set before each call, since a refusal by an earlier label would otherwise still stand
  // and block this request.
  p.m_qfTempBoolean = true;
  p.FuncNpcCall(label, args);
  return p.m_qfTempBoolean;
}

void AucRedHint(TPlayObject& p, const std::string& name, const char* tail, std::size_t maxBytes) {
  p.SysMsg(std::string(CutGbk(name + tail, maxBytes)), c_Red, t_Hint);
}

// True means the main loop took the job. On false the message is gone together with any listing in
// it, so the caller must hold its own copy of whatever it has to give back.
bool AucPost(std::uint32_t ident, std::uint64_t lParam, std::unique_ptr<TPaimaiMainMsg> m) {
  const TAuctionPosts posts = AucPosts();
  // Read before the message is moved away, because the error text below still needs it.
  const std::string move = m ? m->sMoveId : std::string();
  if (posts.mainLoop && posts.mainLoop(ident, lParam, std::move(m))) return true;
  OutErrorLogF("auction job %u dropped: no main loop%s", ident,
               move.empty() ? "" : "; the move is not begun and what it took goes back");
  return false;
}

// Builds the seller's answer. The item text is parsed without exceptions, and a listing without an
// item gets an empty object under "useritem".
TAucJson AucListingJson(const TPaimai& l) {
  TAucJson o;
  o["useritem"] = l.SellItemObj ? TAucJson::parse(UserItemToClient(*l.SellItemObj, l.UserID), nullptr, false)
                                : TAucJson::object();
  o["userid"] = l.UserID;
  o["index"] = l.nId;
  o["page"] = l.btPage;
  o["type"] = l.btType;
  o["meguildrate"] = l.MeGuildRate;
  o["guildid"] = l.sGuildID;
  o["price"] = l.nCurrPrice;
  o["lastprice"] = l.nLastPrice;
  o["time"] = l.nAddTime;
  o["lasttime"] = l.nLastTime;
  o["flag"] = l.btFlag;
  o["endtime"] = l.nExtendTime;
  o["curruserid"] = l.sCurrUser;
  // Widened before adding so that a late time plus the show period cannot overflow 32 bits.
  // ClientJoinPaimai refuses offers until this same moment.
  o["showtime"] = static_cast<std::int64_t>(l.nAddTime) + l.nReadTime;
  return o;
}

}  // namespace

TPaimaiAsker PaimaiAskerOf(const TPlayObject& p) { return AucAsker(p); }

bool PostAuctionJob(std::uint32_t ident, std::uint64_t lParam, std::unique_ptr<TPaimaiMainMsg> m) {
  return AucPost(ident, lParam, std::move(m));
}

void SetAuctionMainLoopPost(TAuctionMainLoopPost post) {
  std::lock_guard<std::mutex> g(g_AucPostsMu);
  g_AucPosts.mainLoop = std::move(post);
}

void SetAuctionSearchPost(TAuctionSearchPost post) {
  std::lock_guard<std::mutex> g(g_AucPostsMu);
  g_AucPosts.search = std::move(post);
}

// Lists a bag item or part of its stack. Every check up to the second item lookup leaves the bag
// untouched, so returning early there needs no undo. After that the item is out of the bag, and
// each path must end in a begun move, a posted job or the item's return.
void ClientAddPaimai(TPlayObject& p, const std::string& body) {
  if (!PaimaiListReady()) return;
  IPaimaiList* list = PaimaiList();
  const TGameConfig& cfg = MarketCfg();
  // Selects the limit: index 1 with the bit set, otherwise 0.
  const int k = (p.m_SysVal[kAucVipSysVal] & kAucVipBit) != 0 ? 1 : 0;
  if (p.m_nPaiMaiCount.load() >= cfg.nPaimaiCount[k]) return;
  const Tick now = GetTickCount64();
  if (now < p.m_dwAddPaimaiTick) return;
  if (p.m_boNpcLock) {
    PlayMenuMsg(p, kAucCanotUseItemMsg);
    return;
  }
  if (!MarketLevelOk(p, cfg.nPaimaiSellMinZsLv, cfg.nPaimaiSellMinLv, kAucHintSellReLevel, kAucHintSellLevel)) return;
  // Set before the body is parsed, so a malformed request also uses up the spacing, while the
  // refusals above do not.
  p.m_dwAddPaimaiTick = now + kPaimaiListSpacingMs;
  const TAucJson j = MarketParse(body, kPaimaiMaxBody);
  if (j.is_null()) return;
  // Prices are whole numbers the listing can hold, up to the money ceiling.
  const std::int64_t ceiling = std::min<std::int64_t>(static_cast<std::int64_t>(std::min<std::uint64_t>(cfg.nGoldNumMax, INT64_MAX)), INT32_MAX);
  const std::int64_t price = MarketInt(j, "price"), last = MarketInt(j, "lastprice"), count = MarketInt(j, "count");
  // The ceiling is nGoldNumMax cut to INT32_MAX: a maximum of 5000000000 gives 2147483647. That
  // keeps the later casts of both prices to 32 bits exact.
  if (price < 1 || last < 1 || last > ceiling || count < 1 || price > ceiling) return;
  // The default of -1 makes a missing type fail the range check; 0 would count as a currency
  // number.
  const std::int64_t type = MarketInt(j, "type", -1);
  // An auction currency: a currency number whose definition has shape 99.
  const TItem* currency = type >= 0 && type <= kAucMaxCurrency ? StdItemOf(static_cast<std::int32_t>(type)) : nullptr;
  if (!currency || currency->Shape != kAucCurrencyShape) return;
  const std::string key = MarketText(j, "SMakeIndex");
  TUserItem* bagItem = key.empty() ? nullptr : p.Bagt().GetItems(key);
  if (!bagItem) return;
  // An item on display in the stall is sold there as listed: it is never
  // listed here as well.
  if (p.IsStallItem(bagItem)) {
    OutErrorLogF("auction listing of %s refused for %s: the item is listed in the stall", key.c_str(),
                 p.m_sUserID.c_str());
    return;
  }
  // An item that does not stack may hold 0 and counts as one piece. Comparing count with this
  // value also keeps the later casts of count within 32 bits.
  const std::int32_t stack = std::max(bagItem->GetnOverLap(), 1);
  if (stack < count) return;
  const TItem* def = StdItemOf(bagItem->GetwIndex());
  if (!def) return;
  const std::string name = MarketItemName(*bagItem);
  // The list finds its entries by item key, so a second listing under the same key could not be
  // told apart from the first.
  if (list->GetItem(key)) {
    AucRedHint(p, name, " 拍卖物品ID已存在!", kAucExistsHintBytes);
    return;
  }
  if (def->IsContainProp(kAucForbidProp) || (bagItem->GetAddValue(1) & kAucBoundBit) != 0) {
    AucRedHint(p, name, " 此物品禁止拍卖!", kAucForbidHintBytes);
    return;
  }
  if (!AucLabelAllows(p, name, "@CanPaimaiItem",
                      {std::to_string(def->nIdx), key, std::to_string(type), std::to_string(price)}))
    return;
  // The label may have taken, split or changed the item: it is looked up
  // again and checked as before, never used through the old pointer.
  const std::int32_t wasIndex = def->nIdx;
  bagItem = p.Bagt().GetItems(key);
  if (!bagItem || bagItem->GetwIndex() != wasIndex || std::max(bagItem->GetnOverLap(), 1) < count ||
      (bagItem->GetAddValue(1) & kAucBoundBit) != 0 || p.IsStallItem(bagItem)) {
    OutErrorLogF("auction listing of %s by %s dropped: the item changed during @CanPaimaiItem", key.c_str(),
                 p.m_sUserID.c_str());
    return;
  }
  // Read afresh because the label may have changed the stack. If 10 became 7 and 5 are sold, 2
  // must remain, not 5.
  const std::int32_t stackNow = std::max(bagItem->GetnOverLap(), 1);
  // The listing is a move of the seller's record (the item out) where the
  // record can note it.
  const bool noted = CanNoteMove(p, kMovePaimai);
  TMoveSide listed;
  // The sold part: the whole bag item, or a copy under a new key.
  std::unique_ptr<TUserItem> sold;
  std::unique_ptr<TUserItem> rest;  // a noted split: the stack's rest, back once the listing commits
  // With 10 in the stack and a count of 3, 7 remain: the bag's stack keeps its key and the 3 leave
  // under a new one. At 0 the whole item leaves with its own key.
  const std::int32_t remain = stackNow - static_cast<std::int32_t>(count);
  if (remain > 0) {
    bagItem->CloneTo(sold);
    sold->SetnOverLap(static_cast<std::int32_t>(count));
    // The clone starts with the key of the bag's stack; without a new one, the listing and the
    // rest would share a key.
    sold->ResetMakeIndex(GetItemNumberEx(p.m_sUserID), cfg.nServerId);
    if (noted) {
      // The side names items by key: the whole stack leaves and its rest
      // comes back under the key, so that the side is exact for a record
      // stored before the listing, with it, or after.
      listed.out.push_back(MoveItemText(*bagItem));
      rest = p.Bagt().DelItem1(key, "11唯一ID删除");
      // Nothing has left the bag here; the clone is simply dropped.
      if (!rest) return;
      p.SendDelItems(*rest, 0);
      rest->SetnOverLap(remain);
      listed.in.push_back(MoveItemText(*rest));
    } else {
      // Without a note the rest never leaves the bag; only its count shrinks, and the client is
      // told.
      bagItem->SetnOverLap(remain);
      p.SendUpdateItem(*bagItem, 0);
    }
  } else {
    sold = p.Bagt().DelItem1(key, "11唯一ID删除");
    if (!sold) return;
    if (sold->GetnOverLap() > 0) sold->SetnOverLap(static_cast<std::int32_t>(count));
  }
  sold->btWhere = 0;
  auto listing = std::make_unique<TPaimai>();
  listing->UserID = std::string(CutGbk(p.m_sUserID, 50));
  listing->sGuildID = AucGuildId(p);
  listing->btPage = listing->sGuildID.empty() ? 0 : 1;
  listing->nCurrPrice = static_cast<std::int32_t>(price);
  listing->btType = static_cast<std::uint8_t>(type);
  // Clamped before narrowing, since 300 would otherwise wrap to 44 in eight bits. ClientJoinPaimai
  // reads 0 as no guild price.
  listing->MeGuildRate = static_cast<std::uint8_t>(std::clamp<std::int64_t>(MarketInt(j, "meguildrate"), 0, 100));
  listing->nLastPrice = static_cast<std::int32_t>(last);
  listing->nAddTime = static_cast<std::int32_t>(GetUnixTime());
  listing->nReadTime = cfg.nPaimaiShowTime;
  listing->nExtendTime = static_cast<std::int32_t>(listing->GetEndTime(static_cast<std::uint32_t>(cfg.nPaimaiEndTime) * 60));
  listing->SellItemObj = std::move(sold);
  const TAucJson answer = AucListingJson(*listing);
  const std::string logText = SocialFill("拍卖上架|%s|%s|%s", {std::to_string(type), std::to_string(price),
                                                              std::to_string(last)});
  // The listing is moved away below, so this copy serves the log, the move's side for a whole
  // item, and the return to the bag if the post fails.
  std::unique_ptr<TUserItem> logCopy;
  listing->SellItemObj->CloneTo(logCopy);
  // Raised before the job leaves this thread. The main loop may answer with -1 at once, and
  // ownCount stops at 0, so raising it afterwards could leave the count one too high.
  ++p.m_nPaiMaiCount;
  // The seller gives: the listing is a move of its record (the item out);
  // the list takes it at once, and its row is written with the seller's
  // ledger row in one transaction, the seller answered then.
  const std::string answerText = MarketDump(answer);
  // Still empty when the whole item was sold or the split was not noted; a noted split has filled
  // it already.
  if (listed.out.empty()) listed.out.push_back(MoveItemText(*logCopy));
  TRecordMove move;
  move.sId = NewMoveId();
  move.sKind = kMovePaimai;
  move.sBody = PaimaiListingMoveBody(*listing, answerText);
  // Once the move has begun, the item belongs to it and nothing below may run, or the item would
  // be listed twice.
  if (noted && BeginMove(p, move, listed)) {
    if (def->btRecordLog == 1) ItemLog(p, LOG_PAIMAI_UP, *logCopy, logCopy->GetMakeIndex(), count, 0, logText);
    p.WeightChanged();
    return;
  }
  // Not begun: the stack's rest is the bag's again.
  if (rest) p.AddItemToBag(rest, true, 0, false);
  auto m = std::make_unique<TPaimaiMainMsg>();
  m->asker = AucAsker(p);
  m->listing = std::move(listing);
  // No record to note it in: the record without the item goes first.
  TPlayManager::SaveAfterMove(&p);
  if (!AucPost(TM_ADDPAIMAIITEM, 0, std::move(m))) {
    // Nobody took the listing: the item goes back.
    --p.m_nPaiMaiCount;
    // Same item and key as the lost listing had. The save that follows replaces the one made
    // before the post, which lacks the item.
    p.AddItemToBag(logCopy, true, 0, false);
    TPlayManager::SaveAfterMove(&p);
    return;
  }
  // Sent here because no move exists whose commit would answer the seller.
  p.SendDefMessage(SM_ADDPAIMAIITEM, 0, 0, 0, 0, answerText);
  if (def->btRecordLog == 1) ItemLog(p, LOG_PAIMAI_UP, *logCopy, logCopy->GetMakeIndex(), count, 0, logText);
  p.WeightChanged();
}

// Passes the raw body on to the search and sends no result itself. The auction window counts as
// open only once the search was accepted, and OpAucClose clears that flag.
void ClientQueryPaimai(TPlayObject& p, const std::string& body) {
  if (MarketCfg().nKuafuServer == 1) return;
  if (!PaimaiListReady()) return;
  if (body.size() > kPaimaiMaxBody) return;
  auto q = std::make_unique<TPaimaiQuery>();
  q->sUserID = p.m_sUserID;
  q->sGuildID = AucGuildId(p);
  q->sBody = body;
  const TAuctionPosts posts = AucPosts();
  if (!posts.search || !posts.search(std::move(q))) {
    OutErrorLogF("auction search of %s dropped: no game database", p.m_sUserID.c_str());
    return;
  }
  p.m_boOpenPaimai = true;
}

// One request covers both bid and purchase: an offer that reaches the buy-out price buys, a lower
// one bids. The checks use a snapshot of the listing that may be outdated by the time the offer is
// settled, so the list decides again and refunds an offer it refuses.
void ClientJoinPaimai(TPlayObject& p, const std::string& body) {
  if (!PaimaiListReady() || p.m_boNpcLock) return;
  const TAucJson j = MarketParse(body, kPaimaiMaxBody);
  if (j.is_null()) return;
  const std::string key = MarketText(j, "SMakeIndex");
  const std::int64_t price = MarketInt(j, "price");
  auto answer = [&](std::int32_t code) { p.SendDefMessage(SM_JOINPAIMAI, code, 0, 0, 0, {}); };
  const std::optional<TPaimaiView> v = key.empty() ? std::nullopt : PaimaiList()->GetItem(key);
  if (!v || v->btFlag != 0) return answer(kPaimaiNoListing);
  if (v->UserID == p.m_sUserID) return answer(kPaimaiOwnListing);
  const std::int64_t now = GetUnixTime();
  // With nAddTime 1000 and nReadTime 300, an offer at 1299 is refused and one at 1300 goes on.
  if (now < static_cast<std::int64_t>(v->nAddTime) + v->nReadTime) return answer(kPaimaiShowPeriod);
  const TItem* def = v->item ? StdItemOf(v->item->GetwIndex()) : nullptr;
  if (!def) return;
  const TGameConfig& cfg = MarketCfg();
  if (!MarketLevelOk(p, cfg.nPaimaiBuyMinZsLv, cfg.nPaimaiBuyMinLv, kAucHintBuyReLevel, kAucHintBuyLevel)) return;
  const std::int32_t currency = v->btType;
  std::int64_t buyOut = v->nLastPrice;
  const std::string myGuild = AucGuildId(p);
  // Members of the seller's guild pay a percentage, rounded down: 999 at rate 85 gives 849.15, so
  // 849.
  if (!myGuild.empty() && myGuild == v->sGuildID && v->MeGuildRate != 0)
    buyOut = static_cast<std::int64_t>(std::trunc(v->nLastPrice / 100.0 * v->MeGuildRate));
  // Offers are whole numbers the listing can hold.
  if (price < 1 || price > INT32_MAX) return;
  if (!p.CheckMoney(currency, price)) return;
  const std::string name = MarketItemName(*v->item);
  std::int64_t pay = 0;
  // A guild price can round to nothing: 1 at rate 50 gives 0. Such a listing then takes bids only,
  // rather than being sold for 0.
  if (price < buyOut || buyOut < 1) {
    // A bid must exceed the current price, even the first one: at a price of 100, 100 is refused
    // and 101 accepted.
    if (price <= v->nCurrPrice) return answer(kPaimaiBidTooLow);
    if (!AucLabelAllows(p, name, "@BiddingPaimaiItem", {})) return;
    pay = price;
  } else {
    // Applies to purchases only. With nPaiMaiExtendTime 60 and 50 seconds left, a listing whose
    // nExtendTimeCnt is above 0 can no longer be bought out, but still takes bids.
    if (v->nExtendTimeCnt > 0 && v->nExtendTime - now < cfg.nPaiMaiExtendTime) return answer(kPaimaiClosing);
    if (now - v->nLastTime < cfg.nPaiMaiProtectTime) return answer(kPaimaiProtected);
    if (!AucLabelAllows(p, name, "@BuyPaimaiItem",
                        {std::to_string(def->nIdx), key, std::to_string(currency), std::to_string(buyOut)}))
      return;
    // An offer above the buy-out price pays just that price: 1000 offered against 849 costs 849.
    // Both numbers go to the list.
    pay = buyOut;
  }
  // The bidder gives: the offer is a move of its record (the payment out);
  // the list settles it at once in one transaction with the bidder's ledger
  // row, a refused offer refunded by mail in the same step.
  TMoveSide paid;
  paid.money.emplace_back(static_cast<std::int32_t>(currency), -pay);
  TRecordMove move;
  move.sId = NewMoveId();
  move.sKind = kMovePaimai;
  move.sBody = PaimaiJoinMoveBody(AucAsker(p), key, static_cast<std::int32_t>(price), static_cast<std::int32_t>(pay),
                                  static_cast<std::uint8_t>(currency));
  bool noted = CanNoteMove(p, kMovePaimai);
  // The money's change runs its script ("@MoneyChange"), which may queue a
  // save: the record notes the move before the money leaves, so that no
  // save holds the payment without the move.
  if (noted) {
    // A copy, because BeginMove receives the side separately and move itself stays without it.
    TRecordMove begun = move;
    begun.sSide = MoveSideText(paid);
    // If the note cannot be added, the offer continues on the path without a move.
    noted = RecordMoveAdd(p.m_sAttrJson, begun);
  }
  if (!p.ChangeMoney(currency, '-', static_cast<std::uint64_t>(pay), 0, "竞拍", true)) {
    // No money left, so the note must go too, or the record would carry a payment that was never
    // made.
    if (noted) RecordMoveDrop(p.m_sAttrJson, move.sId);
    return;
  }
  if (noted) {
    if (BeginMove(p, move, paid)) return;
    // The money is already taken, but the move did not begin. Dropping the note lets the posted
    // job below carry the payment alone.
    RecordMoveDrop(p.m_sAttrJson, move.sId);
  }
  auto m = std::make_unique<TPaimaiMainMsg>();
  m->asker = AucAsker(p);
  m->sKey = key;
  m->nPrice = static_cast<std::int32_t>(price);
  m->nPaid = static_cast<std::int32_t>(pay);
  m->btCurrency = static_cast<std::uint8_t>(currency);
  // No record to note it in: the record without the payment goes first.
  TPlayManager::SaveAfterMove(&p);
  if (!AucPost(TM_JOINPAIMAI, 0, std::move(m))) {
    // No job carries the payment, so it is returned and the record saved again over the save that
    // lacks it.
    p.ChangeMoney(currency, '+', static_cast<std::uint64_t>(pay), 0, "竞拍", true);
    TPlayManager::SaveAfterMove(&p);
  }
}

// Checks only the key and the script's stop label; whether this player may claim the item is left
// to the list on the main loop.
void ClientGetPaimaiItem(TPlayObject& p, const std::string& body) {
  if (!PaimaiListReady() || p.m_boNpcLock) return;
  const std::string key = BodyMakeIndex(body);
  if (key.empty() || p.FuncNpcCallByStop("@GetPaimaiItem", {})) return;
  auto m = std::make_unique<TPaimaiMainMsg>();
  m->asker = AucAsker(p);
  m->sKey = key;
  AucPost(TM_GETPAIMAIITEM, 0, std::move(m));
}

// Works on a snapshot and takes nothing itself: the item stays in the list until the main loop
// handles the job.
void ClientBackPaimaiItem(TPlayObject& p, const std::string& body) {
  if (!PaimaiListReady() || p.m_boNpcLock) return;
  const std::string key = BodyMakeIndex(body);
  const std::optional<TPaimaiView> v = key.empty() ? std::nullopt : PaimaiList()->GetItem(key);
  if (!v || v->UserID != p.m_sUserID || v->btFlag == 1 || !v->item) return;
  const TItem* def = StdItemOf(v->item->GetwIndex());
  const std::string name = def ? MarketItemName(*v->item) : std::string();
  // Tells the script whether the listing's time has already run out.
  const bool ended = v->nExtendTime < GetUnixTime();
  if (!AucLabelAllows(p, name, "@CanGetBackPaimaiItem", {ended ? "1" : "0"})) return;
  if (def && def->btRecordLog == 1) ItemLog(p, LOG_PAIMAI_DOWN, *v->item, v->item->GetMakeIndex(), 1, 0, "拍卖下架");
  // The list checks again, refunds a bidder and hands the item over.
  auto m = std::make_unique<TPaimaiMainMsg>();
  m->asker = AucAsker(p);
  m->sKey = key;
  AucPost(TM_BACKPAIMAIITEM, 0, std::move(m));
}

// The body is passed on unparsed; only its size is limited here.
void ClientReAddpaimai(TPlayObject& p, const std::string& body) {
  if (!PaimaiListReady() || p.m_boNpcLock || body.size() > kPaimaiMaxBody) return;
  auto m = std::make_unique<TPaimaiMainMsg>();
  m->asker = AucAsker(p);
  m->sBody = body;
  AucPost(TM_READDPAIMAI, 0, std::move(m));
}

// The low byte of kind travels in lParam and comes back to the client with the page, while the
// same job also resets the player's listing count.
void ClientQuerySelfPaimai(TPlayObject& p, std::int32_t kind) {
  if (!PaimaiListReady()) return;
  auto m = std::make_unique<TPaimaiMainMsg>();
  m->asker = AucAsker(p);
  AucPost(TM_QUERY_SELFPAIMAI, static_cast<std::uint64_t>(kind & 0xFF), std::move(m));
}

// Runs one job on the main loop. A job may carry an item or money already taken from a player, so
// each way out must hand it to the list, decline its move or give it back through the hooks.
void RunAuctionJob(IPaimaiList* list, const TAuctionJobHooks& h, std::uint32_t ident, std::uint64_t lParam,
                   TPaimaiMainMsg& m) {
  const std::string& user = m.asker.sUserID;
  // The user is filled in only together with a move id; a job without a move passes both empty.
  const TPaimaiMoveKey move{m.sMoveId, m.sMoveId.empty() ? std::string() : user, m.sAnswer, m.sSide, m.inflight};
  // The word of a listing without a row of its own (AuctionCommit.h).
  if (ident == TM_ADDPAIMAIITEM && lParam == kPaimaiDropUnstored) {
    if (list && !m.sKey.empty()) list->DropUnstored(m.sKey);
    return;
  }
  if (!list) {
    PaimaiListReady();
    // A move of a record is declined: what it held goes back.
    if (!m.sMoveId.empty()) {
      OutErrorLog("auction job of move " + m.sMoveId + " of " + user + " declined: no auction list");
      // Reverses the increment ClientAddPaimai made when it listed the item.
      if (ident == TM_ADDPAIMAIITEM && h.ownCount) h.ownCount(user, -1, false);
      // Declining returns what the move held. Leaving right after keeps the hooks below from
      // giving it back a second time.
      PaimaiMoveDeclined(move);
      return;
    }
    // Nothing may stay taken: the bid's money and the listed item go back.
    if (ident == TM_JOINPAIMAI && m.nPaid > 0 && h.refund) h.refund(user, m.btCurrency, m.nPaid);
    if (ident == TM_ADDPAIMAIITEM && m.listing && m.listing->SellItemObj) {
      if (h.ownCount) h.ownCount(user, -1, false);
      if (h.returnItem) h.returnItem(m.listing->UserID, std::move(m.listing->SellItemObj));
    }
    return;
  }
  switch (ident) {
    case TM_QUERY_SELFPAIMAI: {
      std::int32_t own = 0;
      // own is filled in by this call, so the count can be set only afterwards. Setting it
      // outright also corrects any drift from earlier increments and decrements.
      const std::string body = list->GetPageItem(static_cast<std::int32_t>(lParam), m.asker, own);
      if (h.ownCount) h.ownCount(user, own, true);
      if (h.send) h.send(user, SM_QUERYSELFPAIMAI, static_cast<std::int64_t>(lParam), body);
      break;
    }
    case TM_GETPAIMAIITEM:
      list->GetPaimaiItem(m.asker, m.sKey);
      break;
    case TM_BACKPAIMAIITEM:
      // The list answers once the item's mail is written.
      if (list->BackPaimaiItem(m.asker, m.sKey) == TPaimaiBackResult::Returned && h.ownCount)
        h.ownCount(user, -1, false);
      break;
    case TM_READDPAIMAI:
      list->ReAddpaimai(m.asker, m.sBody);
      break;
    case TM_ADDPAIMAIITEM:
      if (m.listing) {
        list->AddItem(std::move(m.listing), move);
      } else if (!m.sMoveId.empty()) {
        // A move that arrives without a listing has nothing to add, so it is declined and the
        // seller's count lowered again.
        if (h.ownCount) h.ownCount(user, -1, false);
        PaimaiMoveDeclined(move);
      }
      break;
    case TM_JOINPAIMAI:
      // A refused bid was paid on the bidder's thread: the list refunds it
      // in the step of its answer.
      list->JoinPaimaiPaid(m.asker, m.sKey, m.nPrice, m.nPaid, m.btCurrency, move);
      break;
    default:
      // A job number without a case of its own must not leave its move open.
      PaimaiMoveDeclined(move);
      break;
  }
}

void InstallAuctionJobs(TAuctionJobHooks hooks) {
  // Shared so that the stored callback keeps the hooks alive after this function returns.
  auto h = std::make_shared<TAuctionJobHooks>(std::move(hooks));
  SetMainLoopAuctionJob([h](std::uint32_t ident, std::uint64_t lParam, std::unique_ptr<TMainLoopRecord> rec) {
    // A record of another type yields null and is dropped. The message lives only as long as rec,
    // so RunAuctionJob must move out what is to outlast the call.
    auto* m = dynamic_cast<TPaimaiMainMsg*>(rec.get());
    if (!m) return;
    RunAuctionJob(PaimaiList(), *h, ident, lParam, *m);
  });
}

namespace {

constexpr char kAucMailSender[] = "系统";
constexpr char kAucRefundTitle[] = "拍卖退款";
constexpr char kAucReturnTitle[] = "拍卖物品退回";

// Mails the items text to a player. A missing sender counts as NoConfig, and anything but stored
// or forwarded is logged with the full text, the only trace left of what was owed.
void AucMail(const std::string& sUserID, const char* title, std::string items) {
  TMailSender* sender = BagMailSender();
  auto mail = std::make_unique<TMailInfo>();
  mail->btType = 0;
  mail->sUserID = sUserID;
  mail->sSendName = kAucMailSender;
  mail->sLable = title;
  mail->sItem = std::move(items);
  // Copied before Deliver takes the mail, since the error line still needs it.
  const std::string what = mail->sItem;
  const TMailResult r = sender ? sender->Deliver(std::move(mail)) : TMailResult::NoConfig;
  if (r != TMailResult::Stored && r != TMailResult::Forwarded)
    OutErrorLogF("auction mail to %s not sent: %s", sUserID.c_str(), what.c_str());
}

}  // namespace

TAuctionJobHooks MakeAuctionJobHooks() {
  TAuctionJobHooks h;
  h.send = [](const std::string& sUserID, std::int32_t wIdent, std::int64_t nRecog, const std::string& sBody) {
    if (TPlayObject* p = SocialOnline(sUserID)) p->SendDefMessage(wIdent, nRecog, 0, 0, 0, sBody);
  };
  h.refund = [](const std::string& sUserID, std::uint8_t btCurrency, std::int32_t nAmount) {
    // A refund of 500 in currency 2 becomes [{"Count":500,"Index":2}]. The explicit array call
    // keeps the one entry wrapped in a list.
    AucMail(sUserID, kAucRefundTitle, MarketDump(TAucJson::array({TAucJson{{"Count", nAmount}, {"Index", btCurrency}}})));
  };
  h.returnItem = [](const std::string& sUserID, std::unique_ptr<TUserItem> item) {
    if (!item) return;
    TAucJson e;
    e["Count"] = std::max(item->GetnOverLap(), 1);
    e["Index"] = item->GetwIndex();
    e["Bind"] = item->GetAddValue(1);
    e["sMakeIndex"] = item->MakeIndexEx();
    e["ItemDetail"] = UserItemAsString(item.get(), true);
    AucMail(sUserID, kAucReturnTitle, MarketDump(TAucJson::array({e})));
  };
  // Sets the count or adds n to it; an offline player is skipped.
  h.ownCount = [](const std::string& sUserID, std::int32_t n, bool bSet) {
    TPlayObject* p = SocialOnline(sUserID);
    if (!p) return;
    if (bSet) {
      p->m_nPaiMaiCount.store(n);
      return;
    }
    std::int32_t cur = p->m_nPaiMaiCount.load();
    // The player's own thread may change the count meanwhile. A failed exchange reloads cur and
    // the sum is taken again. Adding -1 to 0 stays 0, which a plain atomic add could not ensure.
    while (!p->m_nPaiMaiCount.compare_exchange_weak(cur, std::max(cur + n, 0))) {
    }
  };
  return h;
}

namespace {

std::string AucBody(const TProcessMessage& m) { return ClientBodyText(m.sMsg); }

bool OpAucAdd(TPlayObject& p, TProcessMessage& m) {
  ClientAddPaimai(p, AucBody(m));
  return false;
}
bool OpAucQuery(TPlayObject& p, TProcessMessage& m) {
  ClientQueryPaimai(p, AucBody(m));
  return false;
}
bool OpAucClose(TPlayObject& p, TProcessMessage&) {
  p.m_boOpenPaimai = false;
  return false;
}
bool OpAucJoin(TPlayObject& p, TProcessMessage& m) {
  ClientJoinPaimai(p, AucBody(m));
  return false;
}
bool OpAucGet(TPlayObject& p, TProcessMessage& m) {
  ClientGetPaimaiItem(p, AucBody(m));
  return false;
}
bool OpAucBack(TPlayObject& p, TProcessMessage& m) {
  ClientBackPaimaiItem(p, AucBody(m));
  return false;
}
bool OpAucReAdd(TPlayObject& p, TProcessMessage& m) {
  ClientReAddpaimai(p, AucBody(m));
  return false;
}
bool OpAucRedPoint(TPlayObject& p, TProcessMessage&) {
  // The readiness check comes first because the list pointer is used without a test of its own.
  if (PaimaiListReady()) PaimaiList()->CheckRedPoint(AucAsker(p), false);
  return false;
}
bool OpAucSelf(TPlayObject& p, TProcessMessage& m) {
  ClientQuerySelfPaimai(p, static_cast<std::int32_t>(m.nParam1 & 0xFF));
  return false;
}

}  // namespace

// Binds the client message numbers to the handlers. The _NEW numbers for claiming and withdrawing
// share the handler of the plain ones, so a change there affects both.
void InstallAuctionRows() {
  RegisterPlayOperate(CM_ADDPAIMAIITEM, "CM_ADDPAIMAIITEM", &OpAucAdd);
  RegisterPlayOperate(CM_QUERYPAIMAI, "CM_QUERYPAIMAI", &OpAucQuery);
  RegisterPlayOperate(CM_CLOSEPAIMAI, "CM_CLOSEPAIMAI", &OpAucClose);
  RegisterPlayOperate(CM_JOINPAIMAI, "CM_JOINPAIMAI", &OpAucJoin);
  RegisterPlayOperate(CM_GETPAIMAIITEM, "CM_GETPAIMAIITEM", &OpAucGet);
  RegisterPlayOperate(CM_GETPAIMAIITEM_NEW, "CM_GETPAIMAIITEM_NEW", &OpAucGet);
  RegisterPlayOperate(CM_BACKPAIMAIITEM, "CM_BACKPAIMAIITEM", &OpAucBack);
  RegisterPlayOperate(CM_BACKPAIMAIITEM_NEW, "CM_BACKPAIMAIITEM_NEW", &OpAucBack);
  RegisterPlayOperate(CM_READDPAIMAI, "CM_READDPAIMAI", &OpAucReAdd);
  RegisterPlayOperate(CM_PAIMAIREDPOINT, "CM_PAIMAIREDPOINT", &OpAucRedPoint);
  RegisterPlayOperate(CM_QUERYSELFPAIMAI, "CM_QUERYSELFPAIMAI", &OpAucSelf);
}

}  // namespace quarn
