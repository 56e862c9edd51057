#pragma once
// The mail's moves (player/PlayMoves.h), one transaction each on the SQL
// worker:
//  - a mail the record paid for (kMoveMail; its body the mail) is written
//    with the payer's ledger row, and the recipient is told of it then; a
//    recipient by name that no character has declines it (the payment goes
//    back);
//  - a mail's attachment the record took (kMoveMailTake; {"id", "all",
//    "kind", "title", "item"}): its row is marked taken by a conditional
//    update with the taker's row (the attachment, received), and the taker
//    gets it then (SM_MAILGETITEM, "@GetMailItem"); a row taken before
//    declines it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "database/sql/SqlConnection.h"
#include "database/worker/DbMoves.h"
#include "foundation/records/SharedRecords.h"

namespace quarn {

class TDbThread;
class TPlayObject;

struct TMailMoveLinks {
  // Hands a step to the SQL worker, which owns it from then on; false
  // when there is none (the record keeps its note).
  std::function<bool(std::unique_ptr<TMoveStep>)> post;
  // SM_NEWMAIL to the recipient, when online.
  std::function<void(const std::string& sUserID)> notify;
  // A client message to an online player.
  std::function<void(const std::string& sUserID, std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam)> send;
  // On the taker's thread once a taken attachment is in its bag: the
  // script's "@GetMailItem" (kind, title, the mail's item text).
  std::function<void(TPlayObject& p, std::int64_t nKind, const std::string& sTitle, const std::string& sItem)> taken;
};
// Registers both kinds (start-up).
void InstallMailMoves(TMailMoveLinks links);

// Writes one mail of a move in the step's transaction: a "#name" recipient
// is looked up (none: the move is declined, logged, and what paid for it
// goes back); the new row's id and recipient go to step.mails.
TSqlStatus MailMoveWrite(TDbThread& db, const TMailInfo& mail, TMoveStep& step);
// SM_NEWMAIL to each recipient of the mails the step wrote.
void MailMoveNotify(const TMoveStep& step);

}  // namespace quarn
