#pragma once
// The mail's moves across two stores (player/PlayMoves.h), on the SQL
// worker:
//  - a mail the record paid for (kMoveMail; its body the mail) is written
//    to the mail table once that record is stored, keyed by the move, and
//    the recipient is told of it then;
//  - a mail's attachment the record took (kMoveMailTake; {"id", "all"})
//    has its row marked taken once that record is stored, and the taker's
//    answer (SM_MAILGETITEM) comes then.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "database/sql/SqlConnection.h"
#include "database/worker/DbMoves.h"
#include "foundation/records/SharedRecords.h"

namespace quarn {

class TDbThread;

struct TMailMoveLinks {
  // Hands a step to the SQL worker, which owns it from then on; false
  // when there is none (the record keeps its note).
  std::function<bool(std::unique_ptr<TMoveStep>)> post;
  // SM_NEWMAIL to the recipient, when online.
  std::function<void(const std::string& sUserID)> notify;
  // A client message to an online player.
  std::function<void(const std::string& sUserID, std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam)> send;
};
// Registers both kinds (start-up).
void InstallMailMoves(TMailMoveLinks links);

// Writes one mail of a move in the step's transaction: a "#name" recipient
// is looked up (none: the mail is dropped, logged); the new row's id and
// recipient go to step.mails.
TSqlStatus MailMoveWrite(TDbThread& db, const TMailInfo& mail, TMoveStep& step);
// SM_NEWMAIL to each recipient of the mails the step wrote.
void MailMoveNotify(const TMoveStep& step);

}  // namespace quarn
