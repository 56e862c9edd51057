#pragma once
// The guild's moves of a member's record (player/PlayMoves.h), each one
// transaction of the game database with the member's ledger row:
//  - a founding: the founder's price (and horn) out; the guild's rows held
//    until then (its first row and the founder's member row among them)
//    are written in the founding's own transaction, and the rows made
//    since follow in order once it has committed. A founding refused
//    drops the guild (its price goes back to the founder's record). A
//    founder told of it (CM_CREATEGUILD, the guild official) is told then.
//  - a storage deposit: the item out and the contribution it earns in; the
//    storage takes the item at once, and the guild's next save, whose row
//    holds it, writes the depositor's ledger row in its transaction. The
//    contribution comes, and the depositor is answered, once it commits.
//  - a storage take: the contribution it costs out (held at once) and the
//    item in; the item leaves the storage at once, and the guild's next
//    save, whose row no longer holds it, writes the taker's ledger row in
//    its transaction. The item comes into the bag, and the taker is
//    answered, once it commits.
// A guild save that is refused gives its moves to the guild's next save; a
// save replaced by a newer one hands them on; the guild's deletion writes
// them with a last save first. Each move stays in flight (a load of the
// member waits) until the save that carries it is written.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "database/sql/SqlConnection.h"
#include "database/worker/DbMoves.h"
#include "player/PlayMoves.h"

namespace quarn {

class TDbThread;
class TGUild;
class TPlayObject;
class TUserItem;
struct TGuildInfo;
enum class TFoundingAnswer : std::int32_t;

struct TGuildMoveLinks {
  // Hands a step to the SQL worker (which owns it from then on); false when
  // there is none (the move is not begun).
  std::function<bool(std::unique_ptr<TMoveStep>)> post;
};
// Registers the guild's kinds of moves (start-up).
void InstallGuildMoves(TGuildMoveLinks links);

// The founding of `g` by `founder`, its price taken (`paid`, the founder's
// side) and its rows held under sMoveId: begun as a move of the founder's
// record (true: the founding's commit answers the founder as `answer`
// says). Otherwise (no founder, no record to note it in, no move id) the
// founder's record is queued first, what comes back of the price comes
// now, and the rows go at once (false).
bool BeginGuildFounding(TPlayObject* founder, TGUild& g, const std::string& sMoveId, const TMoveSide& paid,
                        TFoundingAnswer answer);

// A storage deposit: `left` is what left the bag already (the item, or the
// stack it was split from and that stack's rest back, MoveTakeItemPieces),
// `stored` what the storage takes, `nContri` the contribution it earns.
// The storage takes it now (poured into like stacks) and owes the move to
// its next save. Called in the storage's lock; the caller posts the save
// once out of it. False: not begun (the depositor cannot note it, or the
// storage cannot take it): the caller gives back what left the bag.
bool BeginGuildDeposit(TPlayObject& p, TGUild& g, const TUserItem& stored, TMoveSide left, std::int64_t nContri,
                       bool bSplit);
// A storage take of `item` (out of the storage already, `nCost` paid by
// the taker): owed to the guild's next save. `nLeft`/`sEntryKey`: what a
// split stack keeps in the storage, for the answer. Called in the storage's
// lock; the caller posts the save once out of it. False: not begun (the
// caller puts the item and the contribution back).
bool BeginGuildTake(TPlayObject& p, TGUild& g, const TUserItem& item, std::int64_t nCost, bool bSplit,
                    std::int64_t nLeft, const std::string& sEntryKey);

// What a guild's save writes for the moves it carries (each member's
// ledger row), and what follows its commit (each member's record takes its
// row); the game database's guild store installs them.
TSqlStatus GuildSaveMovesWrite(TDbThread& db, const TGuildInfo& g, TMoveStep& step);
void GuildSaveMovesDone(TDbThread& db, const TGuildInfo& g, TMoveStep& step);

}  // namespace quarn
