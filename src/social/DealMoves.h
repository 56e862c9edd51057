#pragma once
// A move between two character records (a trade, a stall sale) as two
// halves of one move (player/PlayMoves.h): each record notes the move with
// what it gave and got (its side) and the other's side, and the two are
// saved as one pair. The database server stores each on its own: once one
// record is stored, its step writes the other's side into the game
// database's move table (open, unless that record holds the move already),
// so that the other record, if it was never stored (refused, lost, the
// server failing between the two), takes its side at its next load. Both
// stored, nothing is left open.
//
// A side: {"money": [[currency, change], ...], "out": [item keys that
// left], "in": [item texts that came]}.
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

// Applies a side to a record that was not stored with it (its load).
void ApplyDealSide(TPlayObject& p, const std::string& sSideJson, const std::string& sMoveId);

}  // namespace quarn
