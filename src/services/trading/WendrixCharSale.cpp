// Character sale and transfer on the trading worker: the lock and unlock of
// a character row, its transfer to the buyer's account (types 0, 1, 2), the
// platform's re-drive of a sale (CheckOrderForHT) and the password text
// assembled from the character's saved variables.
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#include "database/sql/SqlDialect.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/wire/HUtil32.h"
#include "services/trading/WendrixSaleOpsImpl.h"
#include "services/trading/WendrixSellDbThread.h"

namespace quarn {

namespace {

// Numbers used in a password text run from 1 to 255 and read slot number - 1.
constexpr std::int32_t kUvarSlots = 255;

// Blanks and tabs go at both ends only: " a b " becomes "a b", and a text of nothing else becomes
// empty.
std::string CharSaleTrim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Index 10 is the blank between day and time in "YYYY-MM-DD hh:mm:ss"; a text of another shape
// passes unchanged.
std::string CharSaleNow() {
  std::string s = SqlDateTime(GetUnixTime());
  if (s.size() > 10 && s[10] == ' ') s[10] = 'T';
  return s;
}

// Transfer type 1 has no report of its own and yields null, so callers test the result before they
// post.
const char* TransferReportType(std::int32_t nType) { return nType == 0 ? "3" : nType == 2 ? "4" : nullptr; }

}  // namespace

// An id of 0 or less means that no quest waits for the result, as in the calls CheckOrderForHT
// makes.
void TWendrixSaleOps::Quest(std::int64_t nQuestID, std::int32_t status, const std::string& msg) {
  if (nQuestID > 0) m_w.UpDateQuestID(nQuestID, status, msg, 1);
}

// Both directions come down to whether one character row stands as asked: `changed` is 1 when it
// does, whether written now or found so, and this alone picks the answer. The lock keeps the
// owner's account in FLD_REALACCOUNT and the unlock puts it back. `again` marks a repeat, which is
// answered like a first run but does not write its sale row twice.
void TWendrixSaleOps::LockHum(const std::string& /*sAccount: the kept account is used*/, const std::string& sUserId, const std::string& sOrder,
                              bool boLock, bool bNeedUpList, const std::string& sHttpurl, std::int64_t nQuestID) {
  Quest(nQuestID, kQuestRunning, "");
  if (!sOrder.empty() && !m_w.CheckOrderState(sOrder, 1))
    m_w.PostStateForWendrixSell(sUserId, sOrder, "1", "1", sHttpurl, sOrder, "", nQuestID);
  // The trimmed id is used for the database and the notices, while the state reports carry the id
  // as it was received.
  const std::string uid = CharSaleTrim(sUserId);
  const TSqlDialect& d = m_w.Dialect();
  // Held to the end, so that the reads and the UPDATE resting on them are not interleaved with
  // other work under this lock. It must be recursive: CheckOrderForHT calls in here while holding
  // it.
  std::lock_guard<std::recursive_mutex> g(m_w.Lock());
  // The order's sale row of this character, while it is open.
  const auto openSale = [&] {
    bool open = false;
    if (sOrder.empty()) return open;
    m_w.Exec("SELECT FLD_ORDER FROM " + d.Table("TBL_WENDRIX_SELL") +
                 " WHERE FLD_USERID = ? AND FLD_ORDER = ? AND FLD_STATE <> 4",
             {SqlText(uid), SqlText(sOrder)}, [&](const TSqlRow&) {
               open = true;
               return false;
             });
    return open;
  };
  std::int64_t changed = 0;
  std::string account;  // the account the row has after the step
  // The step stands already (a repeat of the request, or one cut off before
  // its sale row was written): answered as done, its sale row written once.
  bool again = false;
  // The lock's UPDATE matches a row that is locked already, so its row count cannot show a repeat.
  // If account A is kept and FLD_ACCOUNT is B by now, a second lock still keeps A.
  if (boLock) {
    // A row locked already keeps the owner's account it kept at the first
    // lock (its FLD_ACCOUNT may be another's by then).
    m_w.Exec("UPDATE " + d.Table("TBL_CHARACTER") +
                 " SET FLD_LOCKHUM = 1, FLD_LOCKDATE = ?, FLD_REALACCOUNT = CASE WHEN FLD_LOCKHUM = 1 AND "
                 "COALESCE(FLD_REALACCOUNT, '') <> '' THEN FLD_REALACCOUNT ELSE FLD_ACCOUNT END WHERE FLD_USERID = ?",
             {SqlText(CharSaleNow()), SqlText(uid)}, {}, &changed);
    // An open sale row shows that an earlier run got past the lock. Without one `again` stays
    // false and the sale row is written below, which completes a run that was cut off in between.
    if (changed == 1) again = openSale();
  } else {
    // The account kept at the lock comes back; a row without one stays.
    bool found = false;
    // Read first to tell three cases apart: locked with a kept account, locked without one, and
    // not locked.
    m_w.Exec("SELECT FLD_REALACCOUNT FROM " + d.ReadTable("TBL_CHARACTER") + " WHERE FLD_USERID = ? AND FLD_LOCKHUM = 1",
             {SqlText(uid)}, [&](const TSqlRow& r) {
               found = true;
               account = r.Text(0);
               return false;
             });
    // `changed` stays 0 here, so the request ends in the failure answer and the row remains
    // locked.
    if (found && account.empty())
      OutErrorLogF("TWendrixSellDbThread.LockHum: %s has no kept account; the unlock of order %s is refused",
                   uid.c_str(), sOrder.c_str());
    // The WHERE repeats the lock and the account just read: if the row changed in the meantime,
    // nothing matches and the unlock fails. FLD_ACCOUNT is set before FLD_REALACCOUNT is emptied,
    // because a database that assigns from left to right would otherwise copy the empty text.
    if (found && !account.empty())
      m_w.Exec("UPDATE " + d.Table("TBL_CHARACTER") +
                   " SET FLD_LOCKHUM = 0, FLD_LOCKDATE = ?, FLD_ACCOUNT = FLD_REALACCOUNT, FLD_REALACCOUNT = '' "
                   "WHERE FLD_USERID = ? AND FLD_LOCKHUM = 1 AND FLD_REALACCOUNT = ?",
               {SqlText(CharSaleNow()), SqlText(uid), SqlText(account)}, {}, &changed);
    if (!found) {
      // A free character was unlocked before.
      m_w.Exec("SELECT FLD_ACCOUNT FROM " + d.ReadTable("TBL_CHARACTER") + " WHERE FLD_USERID = ? AND FLD_LOCKHUM = 0",
               {SqlText(uid)}, [&](const TSqlRow& r) {
                 again = true;
                 account = r.Text(0);
                 return false;
               });
      // Nothing was written; the 1 leads the repeat into the success branch. A character id
      // without a row leaves it 0 and fails.
      if (again) changed = 1;
    }
  }
  if (again)
    OutDataLogF("TWendrixSellDbThread.LockHum: the %s of %s for order %s stands already; answered as done",
                boLock ? "lock" : "unlock", uid.c_str(), sOrder.c_str());
  if (changed != 1) {
    m_w.PostStateForWendrixSell(sUserId, sOrder, boLock ? "1" : "2", "-1", sHttpurl, "", "", nQuestID);
    Quest(nQuestID, kQuestFailed, kQuestUpdateFailedMsg);
    OutDebugLog(StrFormat("--------Wendrix_Sell LockHum Faild %s %lld", uid.c_str(), static_cast<long long>(changed)));
  } else {
    // A first run always writes the sale row. A repeated lock skips it, since the open row is what
    // marked it as a repeat; a repeated unlock writes it only while the sale is still open, which
    // means the earlier run did not finish it.
    if (!again || (!boLock && openSale()))
      m_w.SetWendrixSellUpDate(uid, sOrder, boLock, bNeedUpList, sHttpurl, nQuestID);
    if (boLock) {
      m_w.PostStateForWendrixSell(sUserId, sOrder, "1", "1", sHttpurl, "", "", nQuestID);
    } else {
      m_w.PostStateForWendrixSell(sUserId, sOrder, "2", "1", sHttpurl, "", "", nQuestID);
      // Only the unlock changes the row's account, so only it tells the database server: the
      // account restored now, or the one a free character already has.
      const std::string text = uid + "&" + account;
      if (m_hooks.tellDbServer) m_hooks.tellDbServer(text);
      OutDebugLog("LockHum " + text);
    }
    Quest(nQuestID, kQuestDone, kQuestOkMsg);
  }
  DropView(uid);
}

// The transfer is one conditional UPDATE, and everything after it follows from its result: notices
// first, then the report and the quest, the sale row last. A failure in the sale row does not undo
// the transfer. Running the same request again is expected and must stay harmless, which the lock
// conditions and the lookup for type 0 provide.
void TWendrixSaleOps::ChangHum(const std::string& sSellAccount, const std::string& sSellUserID,
                               const std::string& sBuyAccount, const std::string& sOrder,
                               const std::string& spayOrder, const std::string& sServerId, std::int32_t nType,
                               const std::string& sHttpurl, std::int64_t nQuestID, const std::string& sPassWord) {
  Quest(nQuestID, kQuestRunning, "");
  std::string pass;
  bool passDone = false;
  // This report needs the password text before the transfer, so it is built here and passDone
  // saves building it twice. Otherwise it is built only once the transfer stands.
  if (!spayOrder.empty() && !m_w.CheckOrderState(spayOrder, 1)) {
    pass = GetPassWord(sSellUserID, sPassWord);
    passDone = true;
    m_w.PostStateForWendrixSell(sSellUserID, sOrder, "3", "1", sHttpurl, spayOrder, pass, nQuestID);
  }
  if (sSellUserID.empty() || sBuyAccount.empty() || sSellAccount.empty()) return;
  // Thrown before any SQL is built, so an unknown type changes no character row.
  if (nType < 0 || nType > 2) throw TWendrixSqlError("transfer type " + std::to_string(nType) + " is unknown");
  const std::string uid = CharSaleTrim(sSellUserID);
  const std::string buyer = CharSaleTrim(sBuyAccount);
  const std::string seller = CharSaleTrim(sSellAccount);
  const TSqlDialect& d = m_w.Dialect();
  std::string sql = "UPDATE " + d.Table("TBL_CHARACTER") + " SET ";
  std::vector<TSqlValue> params;
  // Text and parameters grow together and must keep the same order. Type 0 with a server id binds
  // server, buyer, 0, seller, character; without one the list starts at the buyer.
  if (!sServerId.empty()) {
    sql += "FLD_SERVERID = ?, ";
    params.push_back(SqlText(CharSaleTrim(sServerId)));
  }
  sql += "FLD_ACCOUNT = ?, FLD_DELETED = 0, FLD_LOCKHUM = ?";
  params.push_back(SqlText(buyer));
  // The type doubles as the lock value left behind: 0 frees the character, 1 and 2 keep it locked.
  params.push_back(SqlInt(nType == 0 ? 0 : nType));
  // Types 1 and 2 leave the kept account alone, so a later transfer still matches the seller and
  // an unlock still returns the character to that account.
  if (nType == 0) sql += ", FLD_STORAGEPWD = '', FLD_ISBUYCHAR = 1, FLD_REALACCOUNT = ''";
  // The row must be locked and its kept account must be the seller's. Type 0 clears both, which is
  // why the same request cannot move the character a second time.
  sql += " WHERE FLD_LOCKHUM > 0 AND FLD_REALACCOUNT = ? AND FLD_USERID = ?";
  params.push_back(SqlText(seller));
  params.push_back(SqlText(uid));

  std::lock_guard<std::recursive_mutex> g(m_w.Lock());
  std::int64_t changed = 0;
  m_w.Exec(sql, params, {}, &changed);
  const char* type = TransferReportType(nType);
  // A completed transfer leaves no lock to match: a character that stands
  // with the buyer as this transfer leaves it was moved by an earlier run
  // of the same request (a repeat, or one cut off before its sale row was
  // finished). It is answered as done and its remaining steps run again;
  // the character does not move twice.
  bool done = false;
  // Only type 0 needs this lookup: after types 1 and 2 the lock and the kept account are still
  // there, so a repeat meets the UPDATE's conditions again.
  if (changed != 1 && nType == 0) {
    m_w.Exec("SELECT FLD_USERID FROM " + d.ReadTable("TBL_CHARACTER") +
                 " WHERE FLD_USERID = ? AND FLD_ACCOUNT = ? AND FLD_LOCKHUM = 0 AND COALESCE(FLD_REALACCOUNT, '') = '' "
                 "AND FLD_ISBUYCHAR = 1",
             {SqlText(uid), SqlText(buyer)}, [&](const TSqlRow&) {
               done = true;
               return false;
             });
    if (done)
      OutDataLogF("TWendrixSellDbThread.ChangHum: %s stands with %s already (order %s); answered as done", uid.c_str(),
                  buyer.c_str(), sOrder.c_str());
  }
  if (changed != 1 && !done) {
    // For type 1 the failure shows only in the quest and the log.
    if (type) m_w.PostStateForWendrixSell(sSellUserID, sOrder, type, "-1", sHttpurl, spayOrder, "", nQuestID);
    Quest(nQuestID, kQuestFailed, kQuestUpdateFailedMsg);
    OutDebugLog(StrFormat("--------Wendrix_Sell ChangeChrName Sell Faild:%s:%s sBuy:%s %lld", seller.c_str(),
                          uid.c_str(), buyer.c_str(), static_cast<long long>(changed)));
    DropView(uid);
    return;
  }
  const std::string text = uid + "&" + buyer;
  if (m_hooks.tellDbServer) m_hooks.tellDbServer(text);
  OutDebugLog("ChangHum " + text);
  // An online player of a character moved before is the buyer's own.
  if (!done && m_hooks.setOnlineAccount) m_hooks.setOnlineAccount(uid, buyer);
  if (!passDone) {
    pass = GetPassWord(sSellUserID, sPassWord);
    passDone = true;
  }
  if (type) m_w.PostStateForWendrixSell(sSellUserID, sOrder, type, "1", sHttpurl, spayOrder, pass, nQuestID);
  Quest(nQuestID, kQuestDone, kQuestOkMsg);
  OutDebugLog(StrFormat("--------Wendrix_Sell ChangeChrName Sell Successed:%s:%s sBuy:%s ", seller.c_str(), uid.c_str(),
                        buyer.c_str()));
  // The sale row follows the character. The transfer stands and is
  // answered as done: a sale row that cannot be written now is logged, and
  // the transfer run again (the platform's re-drive) finishes it.
  const std::string sellTable = d.Table("TBL_WENDRIX_SELL");
  // The report and the quest have already answered done, so an exception is caught here and does
  // not turn the finished transfer into a failure; DropView still runs after it.
  try {
    if (nType == 0) {
      m_w.Exec("UPDATE " + sellTable + " SET FLD_STATUS = 3 WHERE FLD_USERID = ? AND FLD_ORDER = ?",
               {SqlText(uid), SqlText(sOrder)});
      m_w.UpDateWendrixSellState(uid, sOrder, buyer, 4, 0, 0, sHttpurl, spayOrder, true, false, pass, 0);
    } else if (nType == 2) {
      m_w.Exec("UPDATE " + sellTable + " SET FLD_STATUS = 1 WHERE FLD_USERID = ? AND FLD_ORDER = ?",
               {SqlText(uid), SqlText(sOrder)});
      m_w.UpDateWendrixSellState(uid, sOrder, buyer, 1, 0, 0, sHttpurl, spayOrder, false, false, pass, 0);
    } else {
      // Type 1 only empties the pay order and leaves the row's status alone. The row is found by
      // the order alone, without the character id.
      m_w.Exec("UPDATE " + sellTable + " SET FLD_PAYORDER = '' WHERE FLD_ORDER = ?", {SqlText(sOrder)});
    }
  } catch (const std::exception& e) {
    OutErrorLogF("TWendrixSellDbThread.ChangHum: %s is with %s; the sale row of order %s is not finished (the "
                 "transfer run again finishes it): %s",
                 uid.c_str(), buyer.c_str(), sOrder.c_str(), e.what());
  }
  DropView(uid);
}

// Check type 1 drives an unlock, check type 2 with a pay order drives the transfer or its payment
// report, and anything else does nothing. The calls pass quest id 0, so the outcome reaches the
// platform through the state reports only.
void TWendrixSaleOps::CheckOrderForHT(const std::string& sUserId, const std::string& sOrderId,
                                      const std::string& sHttpurl, const std::string& sPayOrder,
                                      const std::string& sPassWord, const std::string& sBuyAccount,
                                      const std::string& sSellAccount, const std::string& sServerId,
                                      std::int32_t nCheckType, std::int32_t nType) {
  if (nCheckType == 1) {
    // Kept through LockHum, so that no other work under this lock can change the row between the
    // check and the unlock.
    std::lock_guard<std::recursive_mutex> g(m_w.Lock());
    bool locked = false;
    m_w.Exec("SELECT FLD_USERID FROM " + m_w.Dialect().ReadTable("TBL_CHARACTER") +
                 " WHERE FLD_LOCKHUM > 0 AND FLD_USERID = ?",
             {SqlText(sUserId)}, [&](const TSqlRow&) {
               locked = true;
               return false;
             });
    if (!locked) {
      // Nothing is left to unlock, so the answer is the same "2", "1" that a completed unlock
      // reports.
      m_w.PostStateForWendrixSell(sUserId, sOrderId, "2", "1", sHttpurl, sPayOrder, "", 0);
      return;
    }
    LockHum("", sUserId, sOrderId, false, false, sHttpurl, 0);
    return;
  }
  if (nCheckType != 2 || sPayOrder.empty()) return;
  // ChangHum makes this same check for its early report, so when it holds, that report is passed
  // over and the transfer itself runs. When it does not hold, only the payment is reported, with
  // the password text, and no character is moved.
  if (m_w.CheckOrderState(sPayOrder, 1)) {
    ChangHum(sSellAccount, sUserId, sBuyAccount, sOrderId, sPayOrder, sServerId, nType, sHttpurl, 0, sPassWord);
    return;
  }
  const std::string pass = GetPassWord(sUserId, sPassWord);
  m_w.PostStateForWendrixSell(sUserId, sOrderId, "3", "1", sHttpurl, sPayOrder, pass, 0);
}

// The parameter is a list of "prefix:name" entries parted by ";", and their values are joined
// without a separator. "U:3;T:9;X:pin" takes slot 3 of FLD_UVAR, then the TBL_VAR values named
// "T9" and "pin"; with 12, ab and cd the result is "12abcd".
std::string TWendrixSaleOps::GetPassWord(const std::string& sSellUserID, const std::string& sPassWordParam) {
  std::string out;
  if (sPassWordParam.empty()) return out;
  // Zero-filled, so a character without a readable FLD_UVAR yields "0" for each valid U entry.
  std::int32_t uvar[kUvarSlots] = {};
  std::lock_guard<std::recursive_mutex> g(m_w.Lock());
  const TSqlDialect& d = m_w.Dialect();
  m_w.Exec("SELECT FLD_UVAR FROM " + d.ReadTable("TBL_CHARACTER") + " WHERE FLD_USERID = ?", {SqlText(sSellUserID)},
           [&](const TSqlRow& r) {
             // The column may arrive as bytes or as text. The pointer refers into the row, so the
             // copy is made inside the callback.
             const std::string* bytes = nullptr;
             if (r.Size() > 0) {
               if (const auto* b = std::get_if<TSqlBytes>(&r.cols[0]))
                 bytes = &b->data;
               else if (const auto* t = std::get_if<std::string>(&r.cols[0]))
                 bytes = t;
             }
             // Only a value of exactly the expected size is copied; a shorter or longer one is
             // left out whole. kWendrixUvarBytes must stay within the 255 four-byte slots of uvar.
             if (bytes && bytes->size() == kWendrixUvarBytes) std::memcpy(uvar, bytes->data(), kWendrixUvarBytes);
             return false;
           });
  std::string rest = sPassWordParam, entry;
  while (!rest.empty()) {
    // Takes the next entry off the front; empty ones, as in "U:1;;U:2", are skipped.
    rest = GetValidStr3(rest, entry, ";");
    if (entry.empty()) continue;
    const auto colon = entry.find(':');
    const std::string prefix = entry.substr(0, colon);
    const std::string name = colon == std::string::npos ? std::string() : entry.substr(colon + 1);
    if (prefix.empty()) continue;
    if (prefix == "U") {
      // The limit of three characters keeps the conversion in range, and a name that is no number
      // becomes 0. Both 0 and 300 fall outside the slots and add nothing.
      const std::int32_t n = IsStringNumber(name) && !name.empty() && name.size() <= 3 ? Str_ToInt(name, 0) : 0;
      if (n >= 1 && n <= kUvarSlots) out += std::to_string(uvar[n - 1]);
      continue;
    }
    // Only T becomes part of the variable's name. Another prefix merely has to be present, and an
    // entry without a colon has an empty name: "T" alone looks up "T", "X" alone is skipped.
    const std::string var = prefix == "T" ? "T" + name : name;
    if (var.empty()) continue;
    m_w.Exec("SELECT FLD_VAR_VALUE FROM " + d.ReadTable("TBL_VAR") + " WHERE FLD_USERID = ? AND FLD_VAR_NAME = ?",
             {SqlText(sSellUserID), SqlText(var)}, [&](const TSqlRow& r) {
               // A variable without a row adds nothing, so the text simply gets shorter.
               out += r.Text(0);
               return false;
             });
  }
  return out;
}

void TWendrixSaleOps::GetUserPassWordForHT(const std::string& sUserID, const std::string& sHttpurl,
                                           const std::string& sPassWord) {
  // Without a password parameter the text would come out empty, so nothing is reported.
  if (sUserID.empty() || sPassWord.empty()) return;
  const std::string pass = GetPassWord(sUserID, sPassWord);
  m_w.PostStateForWendrixSell(sUserID, "", "3", "1", sHttpurl, "", pass, 0);
}

}  // namespace quarn
