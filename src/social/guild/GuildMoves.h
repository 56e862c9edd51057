#pragma once
// A founded guild as a move of its founder's record (player/PlayMoves.h):
// the founder's price is taken and the founding noted in the record, which
// is saved at once; the guild's rows (its own and the founder's member row,
// and whatever the guild makes meanwhile) wait until that record is stored
// and then go in order. A record's load that still notes the founding finds
// the guild in memory (its rows go now) or its row in the game database;
// finding neither (a stop before the rows were written), it founds the
// guild again under its id, or, when another guild has taken the name
// meanwhile, mails the price back.
#include <functional>
#include <memory>
#include <string>

#include "database/worker/DbMoves.h"

namespace quarn {

class TGUild;
class TPlayObject;

struct TGuildMoveLinks {
  // Hands a step to the SQL worker (which owns it from then on); false when
  // there is none (the record keeps its note).
  std::function<bool(std::unique_ptr<TMoveStep>)> post;
};
// Registers the founding's kind (start-up).
void InstallGuildMoves(TGuildMoveLinks links);

// The founding paid by `founder` (its price gone, its rows held under
// sMoveId): noted and saved at once; where the founder has no record to
// note it in, the record is queued first and the rows go now.
void BeginGuildFounding(TPlayObject* founder, TGUild& g, const std::string& sMoveId, const std::string& sRefund);

}  // namespace quarn
