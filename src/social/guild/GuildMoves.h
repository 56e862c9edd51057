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

#include "database/sql/SqlConnection.h"
#include "database/worker/DbMoves.h"

namespace quarn {

class TDbThread;
class TGUild;
class TPlayObject;
class TUserItem;
struct TGuildInfo;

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

// A storage deposit as a move of the depositor's record: the item left the
// bag and is noted; the guild's storage takes it once the record is stored
// (poured into like stacks), and the guild's row that holds it carries the
// move's key in its transaction. A guild gone, or a storage full by then,
// mails the item back, keyed. False: the depositor has no record to note
// it in (the caller stores it the old way).
bool BeginGuildDeposit(TPlayObject& p, TGUild& g, const TUserItem& item);
// A storage take: the item's mail to the taker goes with the guild's next
// save (the first whose row no longer holds it), in one transaction, and is
// then taken into the taker's bag. Called in the storage's lock with the
// item's removal; the caller saves once out of it. False when the game
// database takes no such save (the caller hands the item over the old way).
bool GuildTakeByMail(TPlayObject& p, TGUild& g, const TUserItem& item);

// What a guild's save writes for the moves it carries, and what follows
// its commit (the game database's guild store installs them).
TSqlStatus GuildSaveMovesWrite(TDbThread& db, const TGuildInfo& g, TMoveStep& step);
void GuildSaveMovesDone(TDbThread& db, const TGuildInfo& g, TMoveStep& step);

}  // namespace quarn
