#pragma once
// A move between two character records (a trade, a stall sale): one step
// of the move ledger (player/PlayMoves.h) writes both records' sides in one
// transaction; each record notes the move with its whole side applied.
// Whichever record the database server stores, or loses, its next load
// takes its row of the ledger: a record that was not stored with its side
// gets it then, so an item never stays with both or neither.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/worker/DbMoves.h"

namespace quarn {

class TPlayObject;

struct TDealSide {
  std::vector<std::pair<std::int32_t, std::int64_t>> money;  // currency, change (negative: given)
  std::vector<std::string> out;                              // keys of the items that left
  std::vector<std::string> in;                               // the items that came, as text
};

struct TDealMoveLinks {
  // Hands a step to the SQL worker (which owns it from then on); false when
  // there is none (the record keeps its note).
  std::function<bool(std::unique_ptr<TMoveStep>)> post;
};
// Registers the kind (start-up).
void InstallDealMoves(TDealMoveLinks links);

// Notes both halves and saves both records as one pair; false (nothing
// noted) where a record cannot note it (the caller saves the old way).
bool BeginDealMove(TPlayObject& a, const TDealSide& sideA, TPlayObject& b, const TDealSide& sideB);


}  // namespace quarn
