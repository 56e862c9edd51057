// Item sales on the trading worker: an item taken from a seller's bag is
// kept as its JSON text, in memory by order id and in TBL_WENDRIX_SELLITEM,
// until the platform withdraws it (mailed back to its seller), sells it
// (mailed to the buyer with a resale lock) or returns it (mailed to the
// named user with a resale lock).
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "database/sql/SqlDialect.h"
#include "engine/mail/MailSender.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/trading/WendrixSaleOpsImpl.h"
#include "services/trading/WendrixSellDbThread.h"
#include "social/mail/MailStore.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {

namespace {

// Id of the entry in an item's "AddValues" list whose Value holds the Unix time of the resale
// lock.
constexpr std::int64_t kResaleLockId = 15;
constexpr std::int64_t kSecondsPerHour = 3600;
// Written by CheckSellItemInfo. This state and the next are the open ones: only rows in 0 or 1 are
// loaded at start or can still be settled.
constexpr std::int32_t kItemRegistered = 0;
constexpr std::int32_t kItemOnSale = 1;
constexpr std::int32_t kItemWithdrawn = 3;
// Final state of a purchase and of a return alike; FLD_BUYUSERID then names the user who got the
// item.
constexpr std::int32_t kItemDone = 4;
constexpr const char* kItemExists = "执行失败：已存在存在该商品信息";
constexpr const char* kItemMissing = "执行失败：不存在该商品信息";

}  // namespace

// Strips one outer pair of brackets by looking at the first and last character only: [{"a":1}]
// becomes {"a":1} and [] becomes empty. Other text is given back unchanged.
std::string GetsItemJson(const std::string& sItemJson) {
  if (sItemJson.size() >= 2 && sItemJson.front() == '[' && sItemJson.back() == ']')
    return sItemJson.substr(1, sItemJson.size() - 2);
  return sItemJson;
}

// Changes only the first item of the array. On false the text is left exactly as it was, because
// the new text is assigned at the very end.
bool WendrixSetResaleLock(std::string& sItemJson, std::int64_t lockUnix) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(sItemJson, nullptr, false);
  if (j.is_discarded() || !j.is_array() || j.empty() || !j[0].is_object()) return false;
  nlohmann::ordered_json& item = j[0];
  // A missing "AddValues", or one that is no array, is replaced by an empty list so that the loop
  // and the append below have something to work on.
  if (!item.contains("AddValues") || !item["AddValues"].is_array()) item["AddValues"] = nlohmann::ordered_json::array();
  bool found = false;
  for (auto& e : item["AddValues"]) {
    // Entries of another shape are passed over and kept; reading a missing or non-numeric Id would
    // throw.
    if (!e.is_object() || !e.contains("Id") || !e["Id"].is_number_integer()) continue;
    if (e["Id"].get<std::int64_t>() != kResaleLockId) continue;
    e["Value"] = lockUnix;
    found = true;
  }
  // An existing lock is overwritten above instead of a second one being added, so an item sold
  // again does not collect lock entries.
  if (!found) item["AddValues"].push_back({{"Id", kResaleLockId}, {"Value", lockUnix}});
  // Compact, on one line; invalid UTF-8 would be replaced instead of making the dump throw.
  sItemJson = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return true;
}

// Carries out one item request by nParam. sParam is the order and sParam2 the user; sParam7 is the
// item's text for a listing but the mail's text for types 2, 3 and 4.
void TWendrixSaleOps::SellItems(const TThreadWendrixMsg& m) {
  switch (m.nParam) {
    case 1: {
      // The item left its seller's bag on the way here: unless it is listed
      // now, it goes back to the seller, whatever stopped the listing.
      bool listed = false;
      try {
        // sParam3 is the item id, which is used only in the log lines; the item itself is the text
        // in sParam7.
        listed = LockSellItem(m.sParam, m.sParam2, m.sParam3, m.sParam6, m.sParam7, m.nParam4);
      } catch (...) {
        GiveItemBack(m, "the listing failed");
        throw;
      }
      if (!listed) GiveItemBack(m, "it is not listed");
      break;
    }
    case 2: UnLockSellItem(m.sParam, m.sParam2, m.sParam6, m.sParam7, m.nParam4); break;
    // Unlike the other cases, the request id comes as text in sParam5; text that is no number
    // reads as 0, meaning no id.
    case kWendrixListedByMove: {
      // Listed by its move (the row and the request's status written with
      // the seller's item out): kept here, and the platform is told.
      const std::int64_t quest = StrToInt64Def(m.sParam5, 0);
      // Only memory is filled here; a second INSERT would give the order two rows on sale.
      m_items[m.sParam] = {m.sParam, m.sParam2, static_cast<std::uint8_t>(kItemOnSale), m.sParam7};
      if (quest > 0) m_w.NoteQuestStatus(quest, kQuestDone);
      // In these reports the third argument is the step ("1" listing, "2" withdrawal, "3" purchase
      // or return) and the fourth the result, "1" done or "-1" failed.
      m_w.PostStateForWendrixSell(m.sParam2, m.sParam, "1", "1", m.sParam6, "", "", quest);
      break;
    }
    case 3: BuySellItem(m.sParam, m.sParam2, m.sParam3, m.sParam6, m.sParam7, m.sParam4, m.nParam1, m.nParam4); break;
    case 4: ReturnSellItem(m.sParam, m.sParam2, m.sParam6, m.sParam7, m.nParam1, m.nParam4); break;
    default: break;
  }
}

// Writes a listing's row and its request's status through the caller's exec. A refusal sets
// declined and returns Ok, while any other status is a database failure, so a caller must check
// both. It opens no transaction of its own: the statements share one only if exec runs inside it.
TSqlStatus WendrixListingWrite(const TSqlDialect& d, const TWendrixListingExec& exec, const std::string& sOrder,
                               const std::string& sUserID, const std::string& sItemJson, std::int64_t nQuestID,
                               bool& declined) {
  declined = false;
  std::int64_t n = 0;
  // Returning false ends the reading after the first row, which is all a COUNT gives. Both queries
  // below share this callback and n.
  const TSqlRowFn count = [&n](const TSqlRow& r) {
    n = r.Int(0);
    return false;
  };
  TSqlStatus st = TSqlStatus::Ok;
  // An id of 0 or less means the request has none: no repeat is looked for, and no status row is
  // written at the end.
  if (nQuestID > 0) {
    st = exec("SELECT COUNT(*) FROM " + d.Table("TBL_QUESTINFO") + " WHERE questid = ?",
              std::vector<TSqlValue>{SqlInt(nQuestID)}, count);
    if (st != TSqlStatus::Ok) return st;
    if (n > 0) {
      OutDataLog("TWendrixSellDbThread.LockSellItem: request id " + std::to_string(nQuestID) + " of order " + sOrder +
                 " has its outcome already; not listed again");
      declined = true;
      return st;
    }
  }
  // Cleared so that the second count does not start from the first one's result.
  n = 0;
  st = exec("SELECT COUNT(*) FROM " + d.Table("TBL_WENDRIX_SELLITEM") + " WHERE FLD_ORDER = ? AND FLD_STATE = ?",
            std::vector<TSqlValue>{SqlText(sOrder), SqlInt(kItemOnSale)}, count);
  if (st != TSqlStatus::Ok) return st;
  // Only a row in state 1 blocks the listing. An order that was withdrawn (state 3) may be listed
  // again and then has two rows.
  if (n > 0) {
    OutDebugLog(StrFormat("--------TWendrixSellDbThread.LockSellItem  已存在存在上架商品 :%s sOrder:%s ", sUserID.c_str(),
                          sOrder.c_str()));
    declined = true;
    return st;
  }
  // Taken once, so the created, updated and status times of this listing are equal.
  const std::string now = WendrixNow();
  st = exec("INSERT INTO " + d.Table("TBL_WENDRIX_SELLITEM") +
                " (FLD_ORDER, FLD_USERID, FLD_BUYUSERID, FLD_CREATEDATE, FLD_UPDATEEDATE, FLD_STATE, FLD_ITEMINFO) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
            std::vector<TSqlValue>{SqlText(sOrder), SqlText(sUserID), SqlText(""), SqlText(now), SqlText(now),
                                   SqlInt(kItemOnSale), SqlText(sItemJson)},
            {});
  // The status row comes last, so a failed listing leaves no "done" behind that would make a
  // repeat be declined.
  if (st != TSqlStatus::Ok || nQuestID <= 0) return st;
  return exec("INSERT INTO " + d.Table("TBL_QUESTINFO") + " (questid, questStatus, questMsg, questdate) VALUES (?, ?, ?, ?)",
              std::vector<TSqlValue>{SqlInt(nQuestID), SqlInt(kQuestDone), SqlText(kQuestOkMsg), SqlText(now)}, {});
}

// Only a listing has an item in sParam7; for the other types that field is mail text and must not
// be sent out as an item.
void TWendrixSaleOps::GiveItemBack(const TThreadWendrixMsg& m, const char* why) {
  if (m.nParam != 1 || m.sParam7.empty()) return;
  if (Mail(m.sParam2, "", m.sParam7)) {
    OutDataLog("TWendrixSellDbThread.LockSellItem: the item of order " + m.sParam + " goes back to " + m.sParam2 +
               " (" + why + ")");
    return;
  }
  // The item's full text goes into the log, as it has not reached the seller and this function
  // keeps no copy.
  OutErrorLog("TWendrixSellDbThread.LockSellItem: the item of order " + m.sParam + " could not go back to " +
              m.sParam2 + " (" + why + "): " + m.sParam7);
}

// 4415: the listing could not take the item (the seller not online or not
// ready, or no such bag item).
void TWendrixSaleOps::CheckItems(const TThreadWendrixMsg& m) {
  // A repeat of a request whose outcome is recorded (its item was taken by
  // the first one): that outcome stands.
  if (m.nParam4 > 0 && m_w.QuestStatus(m.nParam4)) {
    OutDataLog("TWendrixSellDbThread: request id " + std::to_string(m.nParam4) + " of order " + m.sParam +
               " is a repeat; its item was not taken again and its outcome stands");
    return;
  }
  OutDataLog("TWendrixSellDbThread: the item of order " + m.sParam + " of " + m.sParam2 + " was not taken");
  // Reported as a failed listing. Nothing has to be given back, since the item never left the bag.
  m_w.PostStateForWendrixSell(m.sParam2, m.sParam, "1", "-1", m.sParam6, "", "", m.nParam4);
  // A request id is answered through its row: the failure is recorded as
  // a row of its own (a repeat of the id finds it, also after a restart).
  if (m.nParam4 > 0) m_w.RecordQuestOutcome(m.nParam4, kQuestFailed, kQuestUpdateFailedMsg);
}

// Mails through the hook, outside any transaction, and serves items that have no settled row.
// Deliveries that close a row go through SettleAndMail instead.
bool TWendrixSaleOps::Mail(const std::string& sUserID, const std::string& sMailText, const std::string& sItemJson) {
  if (!m_hooks.sendMail) {
    OutErrorLog("TWendrixSellDbThread: no mail sender; the item for " + sUserID + " is not mailed");
    return false;
  }
  return m_hooks.sendMail(sUserID, sMailText, sItemJson);
}

// Lists an item: row first, then memory, then the report. False means it is not listed and the
// caller still has to return the item.
bool TWendrixSaleOps::LockSellItem(const std::string& sOrder, const std::string& sUserID,
                                   const std::string& sMakeIndex, const std::string& sHttpurl,
                                   const std::string& sItemJosn, std::int64_t nQuestID) {
  Quest(nQuestID, kQuestRunning, "");
  // Memory holds the open orders, so a duplicate is refused without asking the database. The entry
  // already there is left as it is.
  if (m_items.count(sOrder)) {
    m_w.PostStateForWendrixSell(sUserID, sOrder, "1", "-1", sHttpurl, "", "", nQuestID);
    Quest(nQuestID, kQuestFailed, kItemExists);
    OutDebugLog(StrFormat("--------TWendrixSellDbThread.LockSellItem  已存在存在上架商品 :%s sOrder:%s -%s ",
                          sUserID.c_str(), sOrder.c_str(), sMakeIndex.c_str()));
    return false;
  }
  const std::string now = WendrixNow();
  try {
    std::int64_t changed = 0;
    m_w.Exec("INSERT INTO " + m_w.Dialect().Table("TBL_WENDRIX_SELLITEM") +
                 " (FLD_ORDER, FLD_USERID, FLD_BUYUSERID, FLD_CREATEDATE, FLD_UPDATEEDATE, FLD_STATE, FLD_ITEMINFO) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {SqlText(sOrder), SqlText(sUserID), SqlText(""), SqlText(now), SqlText(now), SqlInt(kItemOnSale),
              SqlText(sItemJosn)},
             {}, &changed);
    // Anything but exactly one written row counts as failure and joins the database errors in the
    // handler below.
    if (changed != 1) throw TWendrixSqlError("the listing row was not written");
  } catch (const std::exception& e) {
    // Not listed: nothing stays in memory (the caller gives the item back).
    OutErrorLog(StrFormat("TWendrixSellDbThread.LockSellItem Erro %s-%s-%s", sUserID.c_str(), sOrder.c_str(),
                          sMakeIndex.c_str()) +
                " " + e.what());
    m_w.PostStateForWendrixSell(sUserID, sOrder, "1", "-1", sHttpurl, "", "", nQuestID);
    Quest(nQuestID, kQuestFailed, kQuestUpdateFailedMsg);
    return false;
  }
  // Set only after the row is written, so a failed INSERT cannot leave an order that exists in
  // memory alone.
  m_items[sOrder] = {sOrder, sUserID, static_cast<std::uint8_t>(kItemOnSale), sItemJosn};
  m_w.PostStateForWendrixSell(sUserID, sOrder, "1", "1", sHttpurl, "", "", nQuestID);
  // The listing stands: a status that cannot be written is logged.
  try {
    // Caught here because an exception leaving this function would make SellItems mail the item
    // back while it is on sale, so it would exist twice.
    Quest(nQuestID, kQuestDone, kQuestOkMsg);
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("TWendrixSellDbThread.LockSellItem: order %s is listed, but the status of request id %lld "
                          "cannot be written: %s",
                          sOrder.c_str(), static_cast<long long>(nQuestID), e.what()));
  }
  return true;
}

// Gives a listed item back to its seller. An order that is no longer in memory is judged by its
// rows, so a repeated request gets the answer of the first.
void TWendrixSaleOps::UnLockSellItem(const std::string& sOrder, const std::string& sUserID,
                                     const std::string& sHttpurl, const std::string& sMailText,
                                     std::int64_t nQuestID) {
  Quest(nQuestID, kQuestRunning, "");
  const auto it = m_items.find(sOrder);
  if (it == m_items.end()) {
    // The same withdrawal again (its row and mail were written, its answer
    // was lost with a crash, say) is answered as done: every row of the
    // order is this seller's withdrawal. An order listed again after a
    // withdrawal keeps the older row: once a later sale of it was bought
    // or returned, the withdrawal asked now did not happen.
    std::int64_t rows = 0, withdrawn = 0;
    // One query counts the order's rows and those withdrawn by this seller. Rows in states 3 and 4
    // give 2 and 1, so the request fails; a single row in state 3 gives 1 and 1 and is answered as
    // done.
    m_w.Exec("SELECT COUNT(*), SUM(CASE WHEN FLD_USERID = ? AND FLD_STATE = ? THEN 1 ELSE 0 END) FROM " +
                 m_w.Dialect().Table("TBL_WENDRIX_SELLITEM") + " WHERE FLD_ORDER = ?",
             {SqlText(sUserID), SqlInt(kItemWithdrawn), SqlText(sOrder)}, [&](const TSqlRow& r) {
               rows = r.Int(0);
               withdrawn = r.Int(1);
               return false;
             });
    // rows is tested first: for an unknown order both counts would otherwise agree at 0 and pass
    // as a withdrawal.
    if (rows > 0 && withdrawn == rows) {
      OutDataLogF("TWendrixSellDbThread.UnLockSellItem: order %s was withdrawn to %s already; answered as done",
                  sOrder.c_str(), sUserID.c_str());
      m_w.PostStateForWendrixSell(sUserID, sOrder, "2", "1", sHttpurl, "", "", nQuestID);
      Quest(nQuestID, kQuestDone, kQuestOkMsg);
      return;
    }
    m_w.PostStateForWendrixSell(sUserID, sOrder, "2", "-1", sHttpurl, "", "", nQuestID);
    Quest(nQuestID, kQuestFailed, kItemMissing);
    OutDebugLog(StrFormat("--------TWendrixSellDbThread.UnLockSellItem  不存在下架商品 :%s sOrder:%s  ", sUserID.c_str(),
                          sOrder.c_str()));
    return;
  }
  // Only the item's own seller gets it back.
  if (it->second.sUserId != sUserID) {
    OutErrorLog(StrFormat("TWendrixSellDbThread.UnLockSellItem: order %s belongs to %s, not to %s; refused",
                          sOrder.c_str(), it->second.sUserId.c_str(), sUserID.c_str()));
    m_w.PostStateForWendrixSell(sUserID, sOrder, "2", "-1", sHttpurl, "", "", nQuestID);
    Quest(nQuestID, kQuestFailed, kQuestUpdateFailedMsg);
    return;
  }
  // The row and the mail together, and only of an item on sale.
  const TDelivery d = SettleAndMail(sOrder, kItemWithdrawn, "", sUserID, sMailText, it->second.sItemJson, nQuestID);
  if (d == TDelivery::NotOnSale) {
    // Memory and database disagree and the row decides. With the entry dropped, a later request
    // for this order is judged by its rows.
    m_items.erase(it);
    RefuseItem("UnLockSellItem", "2", sUserID, sOrder, sHttpurl, "", nQuestID, "its row is not on sale");
    return;
  }
  if (d == TDelivery::Failed) {
    // The entry stays in memory and the row stays open, so the platform can ask again.
    RefuseItem("UnLockSellItem", "2", sUserID, sOrder, sHttpurl, "", nQuestID,
               "the item could not be mailed; it stays on sale");
    return;
  }
  m_items.erase(it);
  // Only the report is left to do; the request's status was written as done together with the row
  // and the mail.
  m_w.PostStateForWendrixSell(sUserID, sOrder, "2", "1", sHttpurl, "", "", nQuestID);
}

// Moves an open row to a final state and tells whether there was one. The condition on states 0
// and 1 lets only the first of two settlements change the row, so an item cannot be delivered
// twice.
bool TWendrixSaleOps::SettleItemRow(const std::string& sOrder, std::int32_t nState, const std::string& sBuyUserid) {
  std::int64_t changed = 0;
  const std::string table = m_w.Dialect().Table("TBL_WENDRIX_SELLITEM");
  // A withdrawal has no buyer, so FLD_BUYUSERID is left alone.
  if (nState == kItemWithdrawn)
    m_w.Exec("UPDATE " + table + " SET FLD_STATE = ?, FLD_UPDATEEDATE = ? WHERE FLD_ORDER = ? AND FLD_STATE IN (0, 1)",
             {SqlInt(nState), SqlText(WendrixNow()), SqlText(sOrder)}, {}, &changed);
  else
    m_w.Exec("UPDATE " + table +
                 " SET FLD_STATE = ?, FLD_BUYUSERID = ?, FLD_UPDATEEDATE = ? WHERE FLD_ORDER = ? AND FLD_STATE IN (0, 1)",
             {SqlInt(nState), SqlText(sBuyUserid), SqlText(WendrixNow()), SqlText(sOrder)}, {}, &changed);
  return changed > 0;
}

// Closes the row, writes the mail and records the request's success in one transaction, so that
// the item is neither lost nor doubled if a step fails. NotOnSale means there was no open row, and
// Failed that nothing was written.
TWendrixSaleOps::TDelivery TWendrixSaleOps::SettleAndMail(const std::string& sOrder, std::int32_t nState,
                                                          const std::string& sBuyUserid, const std::string& sMailTo,
                                                          const std::string& sMailText,
                                                          const std::string& sItemJson, std::int64_t nQuestID) {
  // Built before the transaction starts, which then holds only the database writes.
  const std::unique_ptr<TMailInfo> mail = WendrixSellMail(sMailTo, sMailText, sItemJson);
  bool settled = false;
  try {
    m_w.InTransaction([&] {
      settled = SettleItemRow(sOrder, nState, sBuyUserid);
      // Without an open row no mail may be written; the flag carries this out of the lambda.
      if (!settled) return;
      // The mail store expects a status from its executor. Exec signals failure by throwing, so
      // coming back from it counts as Ok.
      const TSqlStatus st = MailStoreInsert(
          m_w.Dialect(), sMailTo, *mail,
          [this](std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow) {
            m_w.Exec(sql, params, onRow);
            return TSqlStatus::Ok;
          });
      // Thrown, not returned, because only an exception undoes the row change made just before.
      if (st != TSqlStatus::Ok) throw TWendrixSqlError("the mail row was not written");
      Quest(nQuestID, kQuestDone, kQuestOkMsg);
    });
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("TWendrixSellDbThread: the delivery of order %s to %s is not written (row and mail "
                          "alike): %s",
                          sOrder.c_str(), sMailTo.c_str(), e.what()));
    return TDelivery::Failed;
  }
  if (!settled) return TDelivery::NotOnSale;
  // Called after the transaction has ended, so the recipient is not told of a mail that was rolled
  // back.
  if (m_hooks.mailWritten) m_hooks.mailWritten(sMailTo);
  return TDelivery::Done;
}

// The common end of a refused item request: log, report "-1", status failed. The reason in why
// goes to the log only; the recorded status gets a general message.
void TWendrixSaleOps::RefuseItem(const char* op, const char* sType, const std::string& sUserID,
                                 const std::string& sOrder, const std::string& sHttpurl, const std::string& sPayOrder,
                                 std::int64_t nQuestID, const std::string& why) {
  OutErrorLogF("TWendrixSellDbThread.%s: order %s of %s is refused: %s", op, sOrder.c_str(), sUserID.c_str(),
               why.c_str());
  m_w.PostStateForWendrixSell(sUserID, sOrder, sType, "-1", sHttpurl, sPayOrder, "", nQuestID);
  Quest(nQuestID, kQuestFailed, kQuestUpdateFailedMsg);
}

// Delivers a listed item to its buyer with a resale lock. sUserID is the seller and must match the
// listing.
void TWendrixSaleOps::BuySellItem(const std::string& sOrder, const std::string& sUserID,
                                  const std::string& sBuyUserid, const std::string& sHttpurl,
                                  const std::string& sMailText, const std::string& sPayOrder,
                                  std::int32_t nLimitTime, std::int64_t nQuestID) {
  Quest(nQuestID, kQuestRunning, "");
  const auto it = m_items.find(sOrder);
  if (it == m_items.end()) {
    // The same purchase again (delivered to this buyer) is answered as done.
    std::int64_t delivered = 0;
    // The buyer is part of the match: a repeat for the same buyer is answered as done, but a
    // request naming someone else for a sold order fails.
    m_w.Exec("SELECT COUNT(*) FROM " + m_w.Dialect().Table("TBL_WENDRIX_SELLITEM") +
                 " WHERE FLD_ORDER = ? AND FLD_USERID = ? AND FLD_BUYUSERID = ? AND FLD_STATE = ?",
             {SqlText(sOrder), SqlText(sUserID), SqlText(sBuyUserid), SqlInt(kItemDone)}, [&](const TSqlRow& r) {
               delivered = r.Int(0);
               return false;
             });
    if (delivered > 0) {
      OutDataLogF("TWendrixSellDbThread.BuySellItem: order %s was delivered to %s already; answered as done",
                  sOrder.c_str(), sBuyUserid.c_str());
      m_w.PostStateForWendrixSell(sUserID, sOrder, "3", "1", sHttpurl, sPayOrder, "", nQuestID);
      Quest(nQuestID, kQuestDone, kQuestOkMsg);
      return;
    }
    m_w.PostStateForWendrixSell(sUserID, sOrder, "3", "-1", sHttpurl, sPayOrder, "", nQuestID);
    Quest(nQuestID, kQuestFailed, kItemMissing);
    OutDebugLog(StrFormat("--------TWendrixSellDbThread.UnLockSellItem  不存在购买商品 :%s-%s sOrder:%s  ",
                          sUserID.c_str(), sBuyUserid.c_str(), sOrder.c_str()));
    return;
  }
  // Works on a copy, so the lock time is not left in the stored text when the delivery fails; a
  // new attempt sets a fresh one.
  std::string json = it->second.sItemJson;
  // Widened before multiplying, since hours times 3600 can pass the 32-bit range. With 24 hours at
  // time 1700000000 the lock is 1700000000 + 86400 = 1700086400.
  const std::int64_t lock = GetUnixTime() + static_cast<std::int64_t>(nLimitTime) * kSecondsPerHour;
  if (!WendrixSetResaleLock(json, lock)) {
    // The order stays: its text is kept as it came.
    OutErrorLog(StrFormat("TWendrixSellDbThread.BuySellItem Erro %s-%s-%s", sOrder.c_str(), sUserID.c_str(),
                          sBuyUserid.c_str()) +
                " the item text is no item array");
    m_w.PostStateForWendrixSell(sUserID, sOrder, "3", "-1", sHttpurl, sPayOrder, "", nQuestID);
    Quest(nQuestID, kQuestFailed, kQuestUpdateFailedMsg);
    return;
  }
  if (it->second.sUserId != sUserID) {
    RefuseItem("BuySellItem", "3", sUserID, sOrder, sHttpurl, sPayOrder, nQuestID,
               "the item is " + it->second.sUserId + "'s");
    return;
  }
  // The buyer is passed twice: once for the row's FLD_BUYUSERID and once as the mail's recipient.
  const TDelivery d = SettleAndMail(sOrder, kItemDone, sBuyUserid, sBuyUserid, sMailText, json, nQuestID);
  if (d == TDelivery::NotOnSale) {
    // The row was closed elsewhere, so the stale entry goes; nothing was mailed.
    m_items.erase(it);
    RefuseItem("BuySellItem", "3", sUserID, sOrder, sHttpurl, sPayOrder, nQuestID, "its row is not on sale");
    return;
  }
  if (d == TDelivery::Failed) {
    RefuseItem("BuySellItem", "3", sUserID, sOrder, sHttpurl, sPayOrder, nQuestID,
               "the item could not be mailed to " + sBuyUserid + "; it stays on sale");
    return;
  }
  m_items.erase(it);
  m_w.PostStateForWendrixSell(sUserID, sOrder, "3", "1", sHttpurl, sPayOrder, "", nQuestID);
}

// Mails the item to the named user. Its text comes from memory or, failing that, from the order's
// latest row. Returns carry no request id, so 0 is used throughout and the outcome is known only
// from the report.
void TWendrixSaleOps::ReturnSellItem(const std::string& sOrder, const std::string& sUserID,
                                     const std::string& sHttpurl, const std::string& sMailText,
                                     std::int32_t nLimitTime, std::int64_t /*nQuestID*/) {
  const auto it = m_items.find(sOrder);
  std::string json;
  const TSqlDialect& d = m_w.Dialect();
  // Held until the function returns, so the lookup of the row and its settlement are not split by
  // another holder. Being recursive, it can be taken again on this thread.
  std::lock_guard<std::recursive_mutex> g(m_w.Lock());
  if (it != m_items.end()) {
    json = it->second.sItemJson;
  } else {
    // Stays -1 when the order has no row, which is neither final state and leads to the empty-text
    // exit below.
    std::int64_t state = -1;
    // The order's latest row (an order listed again after a withdrawal
    // has two).
    m_w.Exec("SELECT FLD_ITEMINFO, FLD_STATE FROM " + d.ReadTable("TBL_WENDRIX_SELLITEM") +
                 " WHERE FLD_ORDER = ? ORDER BY FLD_UPDATEEDATE DESC, FLD_CREATEDATE DESC",
             {SqlText(sOrder)}, [&](const TSqlRow& r) {
               // Only the newest row is read, as returning false stops after it. An old withdrawal
               // thus does not block the return of a later listing.
               json = r.Text(0);
               state = r.Int(1);
               return false;
             });
    // The item has already gone out by mail, and returning it would create a second one.
    if (state == kItemWithdrawn || state == kItemDone) {
      OutErrorLog(StrFormat("TWendrixSellDbThread.ReturnSellItem: order %s was delivered already (state %lld); the "
                            "return to %s is refused",
                            sOrder.c_str(), static_cast<long long>(state), sUserID.c_str()));
      m_w.PostStateForWendrixSell(sUserID, sOrder, "3", "-1", sHttpurl, "", "", 0);
      return;
    }
  }
  // Reached for an unknown order and for a row without item text; in both cases there is nothing
  // to mail.
  if (json.empty()) {
    OutDebugLog(StrFormat("--------TWendrixSellDbThread.ReturnSellItem 不存在该订单 :%s sOrder:%s  ", sUserID.c_str(),
                          sOrder.c_str()));
    return;
  }
  WendrixSetResaleLock(json, GetUnixTime() + static_cast<std::int64_t>(nLimitTime) * kSecondsPerHour);
  // The receiving user is also recorded in FLD_BUYUSERID, and the row ends in the same state as a
  // purchase.
  const TDelivery delivered = SettleAndMail(sOrder, kItemDone, sUserID, sUserID, sMailText, json, 0);
  if (delivered == TDelivery::NotOnSale) {
    // The iterator is at the end when the text came from the database, and erasing that would be
    // undefined behaviour.
    if (it != m_items.end()) m_items.erase(it);
    RefuseItem("ReturnSellItem", "3", sUserID, sOrder, sHttpurl, "", 0, "its row is not on sale");
    return;
  }
  if (delivered == TDelivery::Failed) {
    RefuseItem("ReturnSellItem", "3", sUserID, sOrder, sHttpurl, "", 0,
               "the item could not be mailed; it stays on sale");
    return;
  }
  if (it != m_items.end()) m_items.erase(it);
  m_w.PostStateForWendrixSell(sUserID, sOrder, "3", "1", sHttpurl, "", "", 0);
}

// Rebuilds the in-memory list from the open rows. The lookups by order depend on it after a
// restart, since an order missing from memory is treated as already settled or unknown.
void TWendrixSaleOps::LoadWendrixSellItems() {
  std::lock_guard<std::recursive_mutex> g(m_w.Lock());
  std::size_t n = 0;
  m_w.Exec("SELECT FLD_ORDER, FLD_USERID, FLD_STATE, FLD_ITEMINFO FROM " +
               m_w.Dialect().ReadTable("TBL_WENDRIX_SELLITEM") + " WHERE FLD_STATE IN (0, 1) ORDER BY FLD_CREATEDATE",
           {}, [&](const TSqlRow& r) {
             // Rows come oldest first, so if an order has two open rows the newer one overwrites
             // the older.
             TWendrixSellItemInfo& e = m_items[r.Text(0)];
             e.sOrder = r.Text(0);
             e.sUserId = r.Text(1);
             e.nOrderState = static_cast<std::uint8_t>(r.Int(2) & 0xFF);
             e.sItemJson = r.Text(3);
             ++n;
             // True asks for the next row, unlike the single-row callbacks elsewhere, which return
             // false.
             return true;
           });
  if (n) OutDataLogF("TWendrixSellDbThread: %zu listed items loaded", n);
}

void TWendrixSaleOps::QuerySellItemInfo(std::uint64_t player, std::int32_t nOrderID, std::int32_t nParam) {
  OutDebugLog("TWendrixSellDbThread.QuerySellItemInfo:" + std::to_string(nOrderID));
  // Orders are stored as text, so the number has to match its plain decimal form: 7 finds "7" but
  // not "007".
  const auto it = m_items.find(std::to_string(nOrderID));
  const std::string text = it != m_items.end() ? GetsItemJson(it->second.sItemJson) : std::string();
  // The view is called for an unknown order too, with an empty text, so the asking player still
  // gets an answer.
  if (m_hooks.sellItemView) m_hooks.sellItemView(player, nOrderID, nParam, text);
}

// Registers an item under a key of its own, made from user and item index: user "u1" with index 42
// gives "u1_42". The row is open but not on sale, and QuerySellItemInfo cannot find it, as its
// keys are plain numbers.
void TWendrixSaleOps::CheckSellItemInfo(std::int32_t nMakeIndex, const std::string& sUserId,
                                        const std::string& sItemInfo) {
  const std::string key = sUserId + "_" + std::to_string(nMakeIndex);
  const std::string now = WendrixNow();
  m_w.Exec("INSERT INTO " + m_w.Dialect().Table("TBL_WENDRIX_SELLITEM") +
               " (FLD_ORDER, FLD_USERID, FLD_BUYUSERID, FLD_CREATEDATE, FLD_UPDATEEDATE, FLD_STATE, FLD_ITEMINFO) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
           {SqlText(key), SqlText(sUserId), SqlText(""), SqlText(now), SqlText(now), SqlInt(kItemRegistered),
            SqlText(sItemInfo)});
  // Follows the INSERT, so a database error that throws leaves memory unchanged.
  m_items[key] = {key, sUserId, static_cast<std::uint8_t>(kItemRegistered), sItemInfo};
}

}  // namespace quarn
