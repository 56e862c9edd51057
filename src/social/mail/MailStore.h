#pragma once
// The players' mail in Tbl_Mail, served on the SQL worker: the queued new
// mails (request 1018, written by the worker's tick), the mail list and
// the unread notice, reading, deleting, taking one or all attachments and
// deleting all read mail. Answers go to the player's client or, where the
// bag, the currencies or the scripts are involved, into the player's own
// queue (RM_MAILOP, RM_THR_GETMAIL).
//
// Every request carries the requester's user id and acts only on that
// player's rows: a mail id of another player changes nothing.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "database/sql/SqlConnection.h"
#include "foundation/records/SharedRecords.h"

namespace quarn {

class TDbThread;
class TDbMails;

// How an attachment is taken (the flags of a take request, handed on with
// its delivery).
inline constexpr std::int32_t kMailTakeAll = 1;   // one of a take-all
inline constexpr std::int32_t kMailTakeAuto = 2;  // taken for the player (a mail this server wrote to hand an item
                                                  // over): only into a bag with room, else it waits in the mail

// The request that marks an attachment taken at once (a player with no
// record to note the take in; a number of this process's own, outside the
// game's thread messages).
inline constexpr std::int32_t kMailMarkTakenRequest = 0x10000 + 1039;

// A mail request of a player (the worker frees it).
struct TMailRequest {
  std::string sUserID;    // the requester, whose rows alone are touched
  std::string sCharName;  // shown as "sChrName" in the list
  std::int64_t nId = 0;   // the mail id (read, delete, take one)
  std::int32_t nFlags = 0;  // kMailTake*
};

// What the worker hands to the rest of the process (any thread).
struct TMailStoreHooks {
  // A client message to the online player of that user id; false when the
  // player is not online.
  std::function<bool(const std::string& sUserID, std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam,
                      const std::string& sBody)>
      send;
  // A message into the online player's queue: RM_MAILOP (kind, id, title)
  // or RM_THR_GETMAIL (kind, title, attachment text, the take's flags);
  // false when the player is not online (then nothing was queued).
  std::function<bool(const std::string& sUserID, std::int32_t wIdent, std::int64_t nKind, std::int64_t nId,
                      const std::string& sTitle, const std::string& sItem, std::int32_t nFlags)>
      queue;
  // True while the player of that user id is online.
  std::function<bool(const std::string& sUserID)> online;
};

// The mail rows a player keeps; past this a new mail removes the oldest
// row that may go.
inline constexpr std::int64_t kMailRowsKept = 1000;
// The rows one list (and one take-all) covers.
inline constexpr std::int64_t kMailListRows = 100;
// Mail of this kind carries a whole item and is never pruned.
inline constexpr std::int32_t kMailKindWholeItem = 9999;

// Writes one mail: "#name" recipients are looked up by character name (an
// unknown name drops the mail, Ok); at kMailRowsKept rows the oldest row
// of a kind below 9999 whose attachment no longer waits is removed first.
TSqlStatus MailStoreAdd(TDbThread& db, const TMailInfo& mail);
// The statements that add one mail row for the user id sUserID (the box's
// oldest prunable row first, at kMailRowsKept rows), run through `exec`
// inside the caller's transaction: another store's write and the mail are
// then one step.
using TMailSqlExec =
    std::function<TSqlStatus(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow)>;
TSqlStatus MailStoreInsert(const TSqlDialect& d, const std::string& sUserID, const TMailInfo& mail,
                           const TMailSqlExec& exec);
// The list (SM_QUERYMAIL) or, with bNewOnly, SM_NEWMAIL when one of the
// newest kMailListRows rows is unread.
TSqlStatus MailStoreQuery(TDbThread& db, const TMailStoreHooks& h, const TMailRequest& r, bool bNewOnly);
// First read of an unread mail: marks it read and queues RM_MAILOP.
TSqlStatus MailStoreRead(TDbThread& db, const TMailStoreHooks& h, const TMailRequest& r);
// Marks a mail deleted unless its attachment still waits.
TSqlStatus MailStoreDel(TDbThread& db, const TMailRequest& r);
// Takes one attachment: queues its delivery to the player; the row stays
// waiting until the take's move marks it (in the move's own transaction,
// which answers SM_MAILGETITEM (1, id) once committed). Nothing for an
// offline requester or a text that is no non-empty JSON array.
TSqlStatus MailStoreTakeOne(TDbThread& db, const TMailStoreHooks& h, const TMailRequest& r);
// Takes all: unread mail without attachment becomes read; the newest
// kMailListRows waiting attachments are queued each as one take (marked
// by its move); SM_MAILGETITEM (2) at once when only read marks were made.
TSqlStatus MailStoreTakeAll(TDbThread& db, const TMailStoreHooks& h, const TMailRequest& r);
// The take's second step: the requester's row marked taken, when it still
// waits (changed: 1 then).
TSqlStatus MailStoreMarkTaken(TDbThread& db, std::int64_t nId, const std::string& sUserID, std::int64_t& changed);
// Deletes every read mail whose attachment no longer waits; SM_MAILRESPONSE.
TSqlStatus MailStoreDelAll(TDbThread& db, const TMailStoreHooks& h, const TMailRequest& r);

// Registers the mail requests (1034-1038, 1040, 10078) and gives the queue
// of 1018 its writer.
void InstallMailStore(TDbThread& db, TDbMails& queue, TMailStoreHooks hooks);

}  // namespace quarn
