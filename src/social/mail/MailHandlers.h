#pragma once
// The player's side of mail: the mail window's requests handed to the SQL
// worker, and the worker's two queued answers on which the attachments go
// into the bag and the scripts run ("@ReadMail", "@GetMailItem").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "social/mail/MailStore.h"

namespace quarn {

class TPlayObject;
struct TMoveSide;

// The poster of requests to the SQL worker: a mail request, or another
// record the worker owns from then on; false when there is no worker (the
// record is freed by the caller). The start-up installs it with the worker.
struct TMailDbLink {
  std::function<bool(std::int32_t wIdent, std::unique_ptr<TMailRequest> r)> PostMail;
  // Request 1004: an item's extended abilities (make index, text).
  std::function<void(std::int32_t nMakeIndex, const std::string& sText)> WriteExAbil;
};
void SetMailDbLink(TMailDbLink link);

// The attachment list in its entry form: currencies and items into the
// bag (a bag full by now mails the item back). A malformed text ends
// quietly; entries already handled stay handled.
void GetmailItem(TPlayObject& p, const std::string& sItem, TMoveSide* collect = nullptr);
// The attachment of a whole-item mail (kind 9999): one item in its client
// form. Errors are logged.
void GetmailItemEX(TPlayObject& p, const std::string& sItem, TMoveSide* collect = nullptr);

// Holds what the worker hands to the player under a number that the queued
// message (RM_MAILOP, RM_THR_GETMAIL) carries in nParam1: a client frame
// with the same ident names nothing.
std::int64_t HandMailToPlayer(TPlayObject& p, std::int64_t nKind, std::int64_t nId, const std::string& sTitle,
                              const std::string& sItem, std::int32_t nFlags = 0);
// The worker's queue hand-off of RM_THR_GETMAIL / RM_MAILOP (any thread):
// false when the player is not online.
bool QueueMailToPlayer(TPlayObject& p, std::int32_t wIdent, std::int64_t nKind, std::int64_t nId,
                       const std::string& sTitle, const std::string& sItem, std::int32_t nFlags = 0);
// The move id of a mail's attachment taken into the record.
std::string MailTakeMoveId(std::int64_t nMailId);

// The rows of the mail requests and answers and the log-on's unread check.
void InstallMailRows();

}  // namespace quarn
