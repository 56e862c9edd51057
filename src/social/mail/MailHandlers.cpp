/*
 * Carries mail between the client, the SQL worker and the player's bag. Client requests are posted
 * through the installed link. What comes back is parked in g_MailHands under a number, and the
 * queued message brings only that number to the player's thread, where OpMailOp or OpThrGetMail
 * claims it once. An attachment's JSON becomes items and money, put straight into the bag or
 * gathered in a TMoveSide for a move tied to the mail's row. InstallMailRows has to run before the
 * requests and steps are reached.
 */
#include "social/mail/MailHandlers.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/defs/Item.h"
#include "items/exabil/ItemExAbil.h"
#include "player/PlayObject.h"
#include "player/PlayMoves.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "social/mail/MailJson.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

constexpr char kMailBagFullMsg[] = "背包满不能取出邮件物品！！！";
// The bind bits a "State" text may name as "|n|".
constexpr int kMailStateBits = 12;

// Guards g_MailLink. Callers copy the link out through MailLink and use the copy after the lock is
// released, so a poster never runs under this mutex.
std::mutex g_MailLinkMu;
TMailDbLink g_MailLink;

// What the worker hands to a player's thread, held here under a number the
// queued message carries (the texts stay as the worker read them).
struct TMailHand {
  // Compared by address only, never followed. The user id beside it catches an object that has
  // since come to serve another user.
  const TPlayObject* player = nullptr;
  std::string sUserID;
  std::int64_t nKind = 0, nId = 0;
  std::string sTitle, sItem;
  std::int32_t nFlags = 0;
};
std::mutex g_MailHandMu;
std::unordered_map<std::int64_t, TMailHand> g_MailHands;
// Raised before use, so the first key is 1 and 0 never names a hand.
std::int64_t g_MailHandNext = 0;

// Success removes the hand, so a key works once. A key of another player object or user id is
// refused and its hand stays in the map.
bool TakeMailHand(const TPlayObject& p, std::int64_t key, TMailHand& out) {
  std::lock_guard<std::mutex> g(g_MailHandMu);
  auto it = g_MailHands.find(key);
  if (it == g_MailHands.end() || it->second.player != &p || it->second.sUserID != p.m_sUserID) return false;
  out = std::move(it->second);
  g_MailHands.erase(it);
  return true;
}

TMailDbLink MailLink() {
  std::lock_guard<std::mutex> g(g_MailLinkMu);
  return g_MailLink;
}

// Reads 0 while no configuration is loaded, which the handlers below treat as a home server.
std::int32_t MailKuafuServer() {
  const TGameConfig* c = g_DataConfig.Get();
  return c ? c->nKuafuServer : 0;
}

// A missing or refusing poster ends in a log line only; the player gets no answer from here.
void PostMailRequest(TPlayObject& p, std::int32_t wIdent, std::int64_t nId) {
  auto r = std::make_unique<TMailRequest>();
  r->sUserID = p.m_sUserID;
  r->sCharName = p.m_sCharName;
  r->nId = nId;
  const TMailDbLink link = MailLink();
  if (!link.PostMail || !link.PostMail(wIdent, std::move(r)))
    OutErrorLogF("mail request %d of %s dropped: no mail worker", wIdent, p.m_sCharName.c_str());
}

// Accepts a number or a number written as text. A missing key, another type or unreadable text
// gives 0; "12abc" gives 12, because stoll stops at the first character that does not fit.
std::int64_t MailInt(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return 0;
  if (it->is_number()) return it->get<std::int64_t>();
  if (it->is_string()) {
    try {
      return std::stoll(it->get<std::string>());
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

// Unlike MailInt it does not convert: a number under this key gives an empty text.
std::string MailText(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// "Bind" plus 2^n for every token "|n|" (n 0 to 11) found in "State".
std::int32_t MailBindValue(const nlohmann::json& e) {
  // The bits are added to Bind, not or-ed. Bind 4 with State "|0|3|" gives 4 + 1 + 8 = 13;
  // neighbouring tokens may share a bar, as each is searched for on its own.
  std::int64_t bind = MailInt(e, "Bind");
  const std::string state = MailText(e, "State");
  for (int n = 0; n < kMailStateBits; ++n)
    if (state.find("|" + std::to_string(n) + "|") != std::string::npos) bind += std::int64_t{1} << n;
  return static_cast<std::int32_t>(bind);
}

// Into the bag, or (`collect`) into the side of the take's move, which
// brings it once the mail's row is marked taken.
void MailItemToBag(TPlayObject& p, std::unique_ptr<TUserItem> item, const TItem& std, const char* sLog,
                   TMoveSide* collect) {
  p.BeforeAdditemtoBag(*item, false);
  // Logged before the item is placed, and also when it is only collected for a move. An item
  // without a stack count is logged as an amount of 1.
  if (std.btRecordLog != 0) {
    const std::int64_t n = item->GetnOverLap() > 0 ? item->GetnOverLap() : 1;
    ItemLog(p, LOG_MailToBag, *item, item->GetMakeIndex(), n, 0, sLog);
  }
  if (collect) {
    // The move keeps the item as text; the object itself is freed when this function returns.
    collect->in.push_back(MoveItemText(*item));
    return;
  }
  // A refusal can leave the pointer filled; KeepInBag then takes the item over, so it is not freed
  // here with the attachment lost.
  if (!p.AddItemToBag(item, true, 0, false) && item) KeepInBag(p, std::move(item), "mail attachment");
}

// One entry of the entry form.
void MailTakeEntry(TPlayObject& p, const nlohmann::json& e, TMoveSide* collect) {
  // A missing, zero, negative or unreadable count means one.
  std::int64_t count = MailInt(e, "Count");
  if (count <= 0) count = 1;
  const std::int64_t index = MailInt(e, "Index");
  const std::string detail = MailText(e, "ItemDetail");
  // An entry that carries a whole item is that item, whatever its index (a
  // definition numbered below 100 where the data has one); the others
  // below 100 are currencies.
  if (index < 100 && detail.empty()) {
    if (collect) {
      collect->money.emplace_back(static_cast<std::int32_t>(index), count);
      return;
    }
    p.ChangeMoney(static_cast<std::int32_t>(index), '+', static_cast<std::uint64_t>(count), 0, "GetmailItem", true);
    return;
  }
  // Used only for items built from a definition; a stored item ignores the entry's Bind and State
  // and keeps what its own text says.
  const std::int32_t bind = MailBindValue(e);
  const TGameConfig* cfg = g_DataConfig.Get();
  while (count > 0) {
    // Left null for a stored item, whose index is known only after its text has been read.
    const TItem* std = detail.empty() ? StdItemOf(static_cast<std::int32_t>(index)) : nullptr;
    // An unknown index ends this entry alone; GetmailItem goes on with the next one.
    if (detail.empty() && !std) return;
    auto item = std::make_unique<TUserItem>();
    if (!detail.empty()) {
      // A stored item comes as it was, once.
      if (item->Fromstring(detail, true) == 0 || item->GetwIndex() <= 0) {
        OutErrorLog("GetmailItem: the stored item of " + p.m_sUserID + " cannot be read");
        return;
      }
      count = 0;
    } else {
      item->SetwIndex(static_cast<std::int32_t>(index));
      // Drawn inside the loop, so each item or stack split from one entry asks for its own make
      // index.
      item->ResetMakeIndex(GetItemNumberEx(p.m_sUserID), cfg ? cfg->nServerId : 0);
      item->SetDura(static_cast<std::int32_t>(std->DuraMax));
      item->DuraMax = static_cast<std::int32_t>(std->DuraMax);
      item->SetAddValue(1, bind);
      // Splits the count over items. With a stack limit of 20, a count of 45 gives stacks of 20,
      // 20 and 5; with a limit below 1, a count of 3 gives three single items.
      if (std->nOverLap < 1) {
        --count;
      } else if (std->nOverLap < count) {
        item->SetnOverLap(std->nOverLap);
        count -= std->nOverLap;
      } else {
        item->SetnOverLap(static_cast<std::int32_t>(count));
        count = 0;
      }
    }
    // Looked up from the finished item, which serves both branches, as std is null for a stored
    // one.
    const TItem* own = StdItemOf(item->GetwIndex());
    if (!own) return;
    MailItemToBag(p, std::move(item), *own, "邮件提取", collect);
  }
}

// ExtendInfo and ExAbil may arrive as JSON text or as nested JSON. Both become text here, and null
// becomes empty, so the caller handles one form.
std::string MailJsonText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

// Missing or empty arrays are skipped, but one that is too short or holds a wrong type throws. A
// bar needs 8 elements, Sockets kSocketCount and ItmSrc 5. The exception ends in GetmailItemEX,
// which then gives no item at all.
void MailApplyExtend(TUserItem& item, const nlohmann::json& x) {
  for (std::size_t b = 0; b < TUserItemExtData::kBarCount; ++b) {
    auto it = x.find("LH" + std::to_string(b));
    if (it == x.end() || !it->is_array() || it->empty()) continue;
    const nlohmann::json& a = *it;
    TItemBar bar;
    // Element 0 equal to 1 sets the top bit and element 4 fills the bits below: 1 and 3 give 0x83.
    bar.btOpenAndType = static_cast<std::uint8_t>((a.at(0).get<int>() == 1 ? 0x80 : 0) | a.at(4).get<int>());
    bar.Name = a.at(1).get<std::string>();
    bar.btColor = a.at(2).get<std::uint8_t>();
    bar.btImgCount = a.at(3).get<std::uint8_t>();
    bar.wCur = a.at(5).get<std::uint16_t>();
    bar.wMax = a.at(6).get<std::uint16_t>();
    bar.wLv = a.at(7).get<std::uint16_t>();
    item.extdt.SetBar(b, bar);
  }
  if (auto it = x.find("Sockets"); it != x.end() && it->is_array() && !it->empty())
    for (std::size_t i = 0; i < TUserItemExtData::kSocketCount; ++i) item.extdt.SetSocket(i, it->at(i).get<std::int32_t>());
  if (auto it = x.find("ItmSrc"); it != x.end() && it->is_array() && !it->empty())
    AddSrcToItem(item, it->at(0).get<std::string>(), it->at(1).get<std::string>(), it->at(2).get<std::string>(),
                 it->at(3).get<std::int32_t>(), it->at(4).get<std::int32_t>());
  // The upgrade count travels with the item too.
  if (auto it = x.find("U"); it != x.end() && it->is_number()) item.extdt.SetUpgradeCount(it->get<std::uint8_t>());
}

}  // namespace

void SetMailDbLink(TMailDbLink link) {
  std::lock_guard<std::mutex> g(g_MailLinkMu);
  g_MailLink = std::move(link);
}

// Text that is no array gives nothing. Entries are handed over one at a time, so a failure part
// way keeps the earlier ones, whether in the bag or in collect.
void GetmailItem(TPlayObject& p, const std::string& sItem, TMoveSide* collect) {
  const nlohmann::json list = MailJsonParse(sItem);
  if (!list.is_array()) return;
  try {
    for (const nlohmann::json& e : list) {
      // Stops the whole list, not just this entry.
      if (!e.is_object()) return;
      MailTakeEntry(p, e, collect);
    }
  } catch (const std::exception&) {
    // Ends quietly; what was handed over stays.
  }
}

// Reads only the first element of the array. The item is built completely before MailItemToBag
// sees it, so an exception while reading frees it and nothing half-filled reaches the bag.
void GetmailItemEX(TPlayObject& p, const std::string& sItem, TMoveSide* collect) {
  try {
    const nlohmann::json list = MailJsonParse(sItem);
    if (!list.is_array() || list.empty() || !list.at(0).is_object()) throw std::runtime_error("no item object");
    const nlohmann::json& o = list.at(0);
    auto item = std::make_unique<TUserItem>();
    item->SetwIndex(static_cast<std::int32_t>(MailInt(o, "Index")));
    // The make index comes from the mail, as this is an existing item changing hands; the entry
    // form draws new ones for what it builds.
    item->SetMakeIndex(MailInt(o, "makeindex"));
    item->SetsMakeIndex(MailText(o, "SMakeIndex"));
    item->SetDura(static_cast<std::int32_t>(MailInt(o, "dura")));
    item->DuraMax = static_cast<std::int32_t>(MailInt(o, "duramax"));
    item->btWhere = static_cast<std::int8_t>(MailInt(o, "where"));
    item->SetnOverLap(static_cast<std::int32_t>(MailInt(o, "overlap")));
    item->FColorMask = MailText(o, "ColorMask");
    for (const char* key : {"values", "AddValues"}) {
      auto it = o.find(key);
      if (it == o.end() || !it->is_array()) continue;
      for (const nlohmann::json& v : *it) {
        const auto id = static_cast<std::int32_t>(MailInt(v, "Id"));
        const auto val = static_cast<std::int32_t>(MailInt(v, "Value"));
        // The first letter tells the two lists apart: "values" goes to SetValue, "AddValues" to
        // SetAddValue.
        if (key[0] == 'v')
          item->SetValue(id, val);
        else
          item->SetAddValue(id, val);
      }
    }
    if (auto it = o.find("ExtendInfo"); it != o.end()) {
      const std::string text = MailJsonText(*it);
      if (!text.empty()) {
        const nlohmann::json x = MailJsonParse(text);
        if (!x.is_object()) throw std::runtime_error("ExtendInfo is no object");
        MailApplyExtend(*item, x);
      }
    }
    if (auto it = o.find("ExAbil"); it != o.end()) {
      const std::string text = MailJsonText(*it);
      if (!text.empty()) {
        g_ItemExAbil().AddExAbilLst(*item, text);
        // With nKuafuServer at 1 the text still goes onto the item but is not written out through
        // the link.
        if (MailKuafuServer() != 1) {
          const TMailDbLink link = MailLink();
          if (link.WriteExAbil) link.WriteExAbil(static_cast<std::int32_t>(item->GetMakeIndex()), text);
        }
      }
    }
    const TItem* std = StdItemOf(item->GetwIndex());
    if (!std) {
      OutErrorLogF("PlayObject.GetmailItemEX: item %d of %s has no definition; discarded", item->GetwIndex(),
                   p.m_sUserID.c_str());
      return;
    }
    MailItemToBag(p, std::move(item), *std, "交易行邮件提取", collect);
  } catch (const std::exception& e) {
    // Only the first 400 bytes of the text are logged, which bounds the line for a large
    // attachment.
    OutErrorLog("PlayObject.GetmailItemEX Erro " + p.m_sUserID + "-" + sItem.substr(0, 400) + " " + e.what());
  }
}

std::int64_t HandMailToPlayer(TPlayObject& p, std::int64_t nKind, std::int64_t nId, const std::string& sTitle,
                              const std::string& sItem, std::int32_t nFlags) {
  // The key is drawn and its hand stored under one lock, so two calling threads never get the same
  // number.
  std::lock_guard<std::mutex> g(g_MailHandMu);
  const std::int64_t key = ++g_MailHandNext;
  g_MailHands[key] = TMailHand{&p, p.m_sUserID, nKind, nId, sTitle, sItem, nFlags};
  return key;
}

bool QueueMailToPlayer(TPlayObject& p, std::int32_t wIdent, std::int64_t nKind, std::int64_t nId,
                       const std::string& sTitle, const std::string& sItem, std::int32_t nFlags) {
  // The key travels in the place the handlers read as m.nParam1. The hand is stored before the
  // message is queued, so it is there when the player's thread looks for it.
  p.QueueMsg(wIdent, 1, HandMailToPlayer(p, nKind, nId, sTitle, sItem, nFlags), 0, 0, {}, 0);
  return true;
}

// Depends on the mail id alone, so a repeated take of mail 57 again yields "mail.57" and MoveNoted
// can recognise it.
std::string MailTakeMoveId(std::int64_t nMailId) { return "mail." + std::to_string(nMailId); }

namespace {

bool OpQueryMail(TPlayObject& p, TProcessMessage&) {
  if (MailKuafuServer() == 0) PostMailRequest(p, TM_QUERYMAIL, 0);
  return false;
}
bool OpReadMail(TPlayObject& p, TProcessMessage& m) {
  if (MailKuafuServer() == 0) PostMailRequest(p, TM_READMAIL, m.nParam1);
  return false;
}
bool OpDelMail(TPlayObject& p, TProcessMessage& m) {
  if (MailKuafuServer() == 0) PostMailRequest(p, TM_DELMAIL, m.nParam1);
  return false;
}
bool OpDelAllMail(TPlayObject& p, TProcessMessage&) {
  if (MailKuafuServer() == 0) PostMailRequest(p, TM_DELALLMAIL, 0);
  return false;
}
bool OpGetMailItem(TPlayObject& p, TProcessMessage& m) {
  // Only the value 1 declines a take, while the query, read and delete requests need exactly 0.
  if (MailKuafuServer() == 1) return false;
  // Asks for a single free place; how many items the attachment holds is not known at this point.
  if (!p.IsEnoughBag(1)) {
    p.SysMsg(kMailBagFullMsg, c_Red, t_Hint);
    return false;
  }
  // With 1 the second parameter is the id of the one mail to take; any other value asks for all,
  // with id 0.
  if (m.nParam1 == 1)
    PostMailRequest(p, TM_GETMAILITEM, m.nParam2);
  else
    PostMailRequest(p, TM_GETMAILALLITEM, 0);
  return false;
}

bool OpMailOp(TPlayObject& p, TProcessMessage& m) {
  TMailHand h;
  if (!TakeMailHand(p, m.nParam1, h)) return false;
  // Set before the script call, so it already holds this mail's kind while "@ReadMail" runs.
  p.m_nLastMailOpTypeId = static_cast<std::int32_t>(h.nKind);
  p.FuncNpcCall("@ReadMail", std::vector<std::string>{std::to_string(h.nKind), h.sTitle});
  return false;
}

bool OpThrGetMail(TPlayObject& p, TProcessMessage& m) {
  TMailHand h;
  // The claim removes the hand, so each early return below gives up this delivery and a later take
  // needs a new one.
  if (!TakeMailHand(p, m.nParam1, h)) return false;
  const std::string moveId = MailTakeMoveId(h.nId);
  // A take of this mail in flight: the repeat gives nothing (the row's
  // conditional mark declines any later one).
  if (h.nId > 0 && MoveNoted(p, moveId)) {
    OutDebugLogF("mail %lld of %s is being taken already; the repeat gives nothing",
                 static_cast<long long>(h.nId), p.m_sUserID.c_str());
    return false;
  }
  // A mail the server wrote to hand an item over is taken for the player
  // only into a bag with room; otherwise it waits in the box.
  if ((h.nFlags & kMailTakeAuto) != 0 && !p.IsEnoughBag(1)) {
    p.SendDefMessage(SM_NEWMAIL, 0, 0, 0, 0, {});
    return false;
  }
  p.m_nLastMailOpTypeId = static_cast<std::int32_t>(h.nKind);
  // The attachment is a move: its row is marked taken with the taker's
  // ledger row in one transaction, and the attachment comes then.
  if (h.nId > 0 && CanNoteMove(p, kMoveMailTake)) {
    // The readers fill this side and not the bag, so when BeginMove declines there is nothing to
    // take back out.
    TMoveSide side;
    if (h.nKind == kMailKindWholeItem)
      GetmailItemEX(p, h.sItem, &side);
    else
      GetmailItem(p, h.sItem, &side);
    // Keeps kind, title and item text, the same three values the direct path below passes to
    // "@GetMailItem".
    const nlohmann::json body{{"id", h.nId},
                              {"all", (h.nFlags & kMailTakeAll) != 0 ? 1 : 0},
                              {"kind", h.nKind},
                              {"title", h.sTitle},
                              {"item", h.sItem}};
    // Without the replace handler, dump throws on text that is not valid UTF-8; here such bytes
    // become the replacement character. The side was built from the untouched text.
    const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Once the move has begun, this handler neither calls the script nor posts the mark; both
    // belong to the direct path only.
    if (BeginMove(p, TRecordMove{moveId, kMoveMailTake, text, {}}, side))
      return false;
    OutErrorLogF("mail %lld of %s cannot be taken now (no game database); it stays in the box",
                 static_cast<long long>(h.nId), p.m_sUserID.c_str());
    return false;
  }
  // Reached when the mail has no positive id or the move cannot be noted. No side is passed, so
  // items and money go to the player at once.
  if (h.nKind == kMailKindWholeItem)
    GetmailItemEX(p, h.sItem);
  else
    GetmailItem(p, h.sItem);
  p.FuncNpcCall("@GetMailItem", std::vector<std::string>{std::to_string(h.nKind), h.sTitle, h.sItem});
  // No record to note it in: saved at once, and the row marked now.
  TPlayManager::SaveAfterMove(&p);
  // A mail without a positive id names no row, so no mark is posted for it.
  if (h.nId > 0) {
    auto r = std::make_unique<TMailRequest>();
    r->sUserID = p.m_sUserID;
    r->nId = h.nId;
    r->nFlags = h.nFlags;
    const TMailDbLink link = MailLink();
    // A failed post does not undo the take; the player keeps the attachment and the log line names
    // the mail.
    if (!link.PostMail || !link.PostMail(kMailMarkTakenRequest, std::move(r)))
      OutErrorLogF("mail %lld of %s taken but not marked: no mail worker", static_cast<long long>(h.nId),
                   p.m_sUserID.c_str());
  }
  return false;
}

// A player who leaves with deliveries still queued: their rows still wait
// (a row is marked taken only by the take's own move); the hands go.
void StepMailLogonOut(TPlayObject& p) {
  // Hands are keyed by number, so the whole map is walked under the lock. Besides a claim this is
  // the only place that removes them; without it, unclaimed hands would pile up.
  std::lock_guard<std::mutex> g(g_MailHandMu);
  for (auto it = g_MailHands.begin(); it != g_MailHands.end();) {
    if (it->second.player == &p)
      it = g_MailHands.erase(it);
    else
      ++it;
  }
}

// The log-on's unread check (TM_QUERYNEWMAIL), home servers only.
void StepQueryNewMail(TPlayObject& p) {
  // An empty user id would be posted as the mail's owner, so such a player asks for nothing.
  if (MailKuafuServer() == 0 && !p.m_sUserID.empty()) PostMailRequest(p, TM_QUERYNEWMAIL, 0);
}

}  // namespace

void InstallMailRows() {
  static std::once_flag once;
  // Further calls do nothing, so no ident or step is registered twice.
  std::call_once(once, [] {
    RegisterPlayOperate(CM_QUERYMAIL, "CM_QUERYMAIL", &OpQueryMail);
    RegisterPlayOperate(CM_READMAIL, "CM_READMAIL", &OpReadMail);
    RegisterPlayOperate(CM_DELMAIL, "CM_DELMAIL", &OpDelMail);
    RegisterPlayOperate(CM_GETMAILITEM, "CM_GETMAILITEM", &OpGetMailItem);
    RegisterPlayOperate(CM_DELALLMAIL, "CM_DELALLMAIL", &OpDelAllMail);
    // These two idents bring back the keys of HandMailToPlayer; a hand queued under any other
    // ident is not claimed by the handlers here.
    RegisterPlayOperate(RM_MAILOP, "RM_MAILOP", &OpMailOp);
    RegisterPlayOperate(RM_THR_GETMAIL, "RM_THR_GETMAIL", &OpThrGetMail);
    RegisterLogonStep(TLogonStep::NewMail, "QueryNewMail", &StepQueryNewMail);
    RegisterPlayStep(TPlayStepKind::LogonOut, "mail deliveries", &StepMailLogonOut);
  });
}

}  // namespace quarn
