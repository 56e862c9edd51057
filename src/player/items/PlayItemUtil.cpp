// Helpers of the player's item handling: definitions, identity texts, the
// item log, the bag-full mail, the wear and trade hooks.
#include "player/items/PlayItemUtil.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/mail/MailSender.h"
#include "foundation/Log.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/SixBitCoding.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {
// Gives the player's item handling its shared pieces: texts and log records built from an item,
// mails that carry items or money, and checks on what a client sends. An item mail goes through
// the attachment text, the search for a sender and a judgement of the result; for a player who is
// present it also passes through MailFromRecord, which ties the mail to the record that pays for
// it. The two atomics hold hooks that other units install. They stay null until then, so the
// functions that use them test for null first.
std::atomic<TPlayDealCancel> g_PlayDealCancel{nullptr};
std::atomic<TPlayMapEventCheck> g_PlayMapEventCheck{nullptr};
}  // namespace

const TItem* StdItemOf(std::int32_t wIndex) {
  TItemMagange* m = ItemManager();
  return m ? m->GetItem(wIndex) : nullptr;
}

std::string ItemIdentText(const TUserItem& item) { return item.FStru.ToAnsiString(); }

void ItemLog(TPlayObject& p, std::int32_t nIdent, const TUserItem& item, std::int64_t nMakeIndex, std::int64_t nCount,
             std::int64_t nTotal, const std::string& sReason, TBaseObject* related) {
  TItemLogRec r;
  r.nIdent = nIdent;
  r.Actor = &p;
  // A hero's record is booked on its master, but just while the master passes ValidCret; otherwise
  // the hero itself stays the actor.
  if (p.CheckHero() && p.m_Master && ValidCret(p.m_Master)) r.Actor = p.m_Master;
  // The number is cut to 32 bits here, while sMakeIndex below takes the text form from the item
  // itself.
  r.nMakeIndex = static_cast<std::int32_t>(nMakeIndex);
  r.nItemIdx = item.GetwIndex();
  r.nCount = nCount;
  r.nTotal = nTotal;
  r.sReason = sReason;
  r.Related = related;
  r.sMakeIndex = item.MakeIndexEx();
  r.sItemText = UserItemAsString(&item, true);
  WriteItemLog(r);
}

namespace {

// The attachment text of a whole bag item in a configured mail.
std::string BagItemRewards(const TUserItem& item, const TItem& std) {
  const std::int32_t count = StackPieces(item.GetnOverLap());
  // The four parts are joined by "#": definition index, pieces, make index, item text. Index 1234
  // with 5 pieces starts as "1234#5#".
  return std::to_string(std.nIdx) + "#" + std::to_string(count) + "#" + item.MakeIndexEx() + "#" +
         UserItemAsString(&item, true);
}

TMailSender* BagMailSenderFor(const TUserItem& item, const std::string& sWho) {
  TMailSender* mail = BagMailSender();
  if (!mail) {
    // The start-up makes the sender before any player comes; only a player
    // made without it (a tool, a test) gets here.
    OutErrorLog("[TPlayObject] no mail sender exists: the item " + item.MakeIndexEx() + " for " + sWho +
                " is not mailed and stays with the caller");
  }
  return mail;
}

bool MailWentOut(TMailResult r, const TUserItem& item, const std::string& sWho) {
  // Stored and Forwarded both count as sent; every other result is logged and becomes false, which
  // leaves the item with the caller.
  if (r != TMailResult::Stored && r != TMailResult::Forwarded) {
    OutErrorLog("[TPlayObject] the mail of item " + item.MakeIndexEx() + " for " + sWho + " was not sent");
    return false;
  }
  return true;
}

}  // namespace

// The item is just read here, so its owner stays the caller, who may release it only after true.
bool MailItemToUser(const std::string& sUserID, const std::string& sWho, const TUserItem& item, const TItem& std,
                    std::int32_t nMailId) {
  TMailSender* mail = BagMailSenderFor(item, sWho);
  if (!mail) return false;
  return MailWentOut(mail->SendMail2(nMailId, sUserID, BagItemRewards(item, std), item.GetAddValue(1)), item, sWho);
}

bool MailMoneyToUser(const std::string& sUserID, std::int32_t nMoneyIdx, std::int64_t nCount, std::int32_t nMailId) {
  TMailSender* mail = BagMailSender();
  // The count must lie in 1 to 2147483647; 2147483648 is refused here rather than passed on.
  if (!mail || nCount <= 0 || nCount > std::numeric_limits<std::int32_t>::max()) return false;
  const TMailResult r = mail->SendMail2(nMailId, sUserID, std::to_string(nMoneyIdx) + "#" + std::to_string(nCount), 0);
  return r == TMailResult::Stored || r == TMailResult::Forwarded;
}

bool MailBagItem(TPlayObject& p, const TUserItem& item, const TItem& std, std::int32_t nMailId) {
  TMailSender* mail = BagMailSenderFor(item, p.m_sCharName);
  if (!mail) return false;
  // The player is here: the mail is a move out of his record.
  TMailResult r = TMailResult::NoConfig;
  std::unique_ptr<TMailInfo> built = mail->BuildMail2(nMailId, p.m_sUserID, BagItemRewards(item, std), item.GetAddValue(1), r);
  TMoveSide side;
  // The item is named as what leaves the record, so that MailFromRecord can note the loss and the
  // mail in one move.
  side.out.push_back(MoveItemText(item));
  if (built) r = MailFromRecord(p, std::move(built), side);
  if (!MailWentOut(r, item, p.m_sCharName)) return false;
  // Logged after the mail is known to be out, and just for definitions that ask for it with
  // btRecordLog.
  if (std.btRecordLog) ItemLog(p, LOG_MailToBag, item, item.GetMakeIndex(), StackPieces(item.GetnOverLap()), 0, "物品进邮件");
  return true;
}

void KeepInBag(TPlayObject& p, std::unique_ptr<TUserItem> item, const std::string& sWhy) {
  if (!item) return;
  // The plain pointer is taken before the bag gets ownership, because the client message below
  // still needs the item when the unique_ptr is empty.
  TUserItem* kept = item.get();
  OutErrorLog("[TPlayObject] " + sWhy + ": " + item->MakeIndexEx() + " for " + p.m_sCharName +
              " found no room nor mail; kept in the bag beyond its size");
  p.Bagt().ForceAppend(std::move(item));
  p.m_bobagChange = true;
  p.WeightChanged();
  p.SendAddItem(*kept, kBagWherePlain, 0);
}

// Builds a JSON array of up to two entries: 500 of currency 2 without an item gives
// [{"Count":500,"Index":2}], and neither amount nor item gives [].
std::string RefundMailItems(std::int32_t nCurrency, std::int64_t nAmount, const TUserItem* item) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  if (nAmount > 0) out.push_back({{"Count", nAmount}, {"Index", nCurrency}});
  // The whole item as it was (its key and its text form).
  if (item)
    out.push_back({{"Count", 1},
                   {"Index", item->GetwIndex()},
                   {"Bind", item->GetAddValue(1)},
                   {"sMakeIndex", item->MakeIndexEx()},
                   {"ItemDetail", UserItemAsString(item, true)}});
  // With the replace handler, bytes that are not valid UTF-8 become a substitute character; the
  // default handler would throw here.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TMailResult MailFromRecord(TPlayObject& p, std::unique_ptr<TMailInfo> mail, const TMoveSide& paid) {
  if (!mail) return TMailResult::Refused;
  TMailSender* sender = BagMailSender();
  if (!sender || sender->StoresHere()) {
    // When BeginMove declines, mail still holds the letter, since it was only read for its JSON,
    // and control falls through to the delivery below.
    if (BeginMove(p, TRecordMove{NewMoveId(), kMoveMail, MailInfoJson(*mail), {}}, paid)) return TMailResult::Stored;
  }
  // No record to note it in: the record that gave goes first, then the mail.
  TPlayManager::SaveAfterMove(&p);
  if (!sender) {
    OutErrorLog("mail to " + mail->sUserID + " from the record of " + p.m_sUserID + " not sent: no mail sender");
    return TMailResult::Refused;
  }
  return sender->Deliver(std::move(mail));
}

bool WearFromBag(TPlayObject& p, std::int32_t nWhere, const std::string& sMakeIndex) {
  return p.ClientTakeOnItems(nWhere, sMakeIndex);
}

void SetPlayDealCancel(TPlayDealCancel fn) { g_PlayDealCancel.store(fn); }

void PlayDealCancel(TPlayObject& p) {
  // The hook is loaded once into a local, so the test and the call use the same pointer even if
  // another thread stores a new one in between.
  if (TPlayDealCancel fn = g_PlayDealCancel.load()) {
    fn(p);
    return;
  }
  // Without the trade handlers no trade can have been opened.
  p.m_boDealing = false;
}

void SetPlayMapEventCheck(TPlayMapEventCheck fn) { g_PlayMapEventCheck.store(fn); }

void TPlayObject::CheckMapEvent(std::int32_t nKind) {
  // The social layer installs the check with the player core's parts.
  if (TPlayMapEventCheck fn = g_PlayMapEventCheck.load()) fn(*this, nKind);
}

// Clamps instead of casting: 3000000000 becomes 2147483647, where a plain cast would give a
// negative number.
std::int32_t SatInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::string ClientBodyText(const std::string& sMsg) {
  const std::size_t i = sMsg.find_first_not_of(" \t");
  // Looks at the first character after blanks and tabs and does not parse, so broken JSON also
  // passes unchanged and is left to the caller's parser.
  if (i != std::string::npos && (sMsg[i] == '{' || sMsg[i] == '[')) return sMsg;
  return DeCodeString(sMsg);
}

std::string BodyMakeIndex(const std::string& sBody) {
  const std::size_t first = sBody.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && sBody[first] == '{') return JsonGetsMakeIndex(sBody);
  const std::size_t last = sBody.find_last_not_of(" \t\r\n");
  // The bare text is trimmed at both ends, so " 12AB " gives "12AB". A body of nothing but white
  // space gives an empty string, tested before substr could get an invalid start.
  return first == std::string::npos ? std::string() : sBody.substr(first, last - first + 1);
}

void PlayBadBody(const TPlayObject& p, const char* sWhat) {
  static std::atomic<Tick> last{0};
  constexpr Tick kEveryMs = 10000;
  const Tick now = GetTickCount64();
  Tick seen = last.load();
  // Zero means no line was written yet. After a line at tick 50000, further ones are dropped until
  // 60000, whichever player or request they concern.
  if (seen != 0 && TickSince(now, seen) < kEveryMs) return;
  // Of several threads that read the same old tick, one wins the exchange and writes the line; the
  // others return.
  if (!last.compare_exchange_strong(seen, now)) return;
  OutDebugLog(std::string("[TPlayObject] ") + sWhat + " of " + p.m_sCharName + ": malformed body; dropped");
}

}  // namespace quarn
