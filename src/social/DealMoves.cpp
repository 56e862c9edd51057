/*
 * Saves a finished exchange as one paired move of two player records and later settles it as one
 * step. BeginDealMove starts both halves under one shared move id. SettleDeal, the handler for
 * kMoveDeal, rebuilds a step with both sides and hands it to the post link. InstallDealMoves sets
 * the links before it registers the handler, so a settle that arrives through it finds them.
 */
#include "social/DealMoves.h"

#include <algorithm>
#include <mutex>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

using TDealJson = nlohmann::ordered_json;

std::mutex g_DealMoveMu;
std::shared_ptr<const TDealMoveLinks> g_DealMoveLinks = std::make_shared<TDealMoveLinks>();

// Returns a shared copy, so a caller can use the links without the lock even while
// InstallDealMoves replaces them.
std::shared_ptr<const TDealMoveLinks> DealMoveLinks() {
  std::lock_guard<std::mutex> g(g_DealMoveMu);
  return g_DealMoveLinks;
}

// The pair's one step: both sides in one transaction (the partner's side
// rides in the body, PlayMoves.cpp).
bool SettleDeal(const std::string& sUserID, const TRecordMove& move) {
  // With exceptions off, a broken body parses to a discarded value, which is no object, and ends
  // in the log line below.
  const TDealJson j = TDealJson::parse(move.sBody, nullptr, false);
  const std::string partner = j.is_object() ? j.value("with", std::string()) : std::string();
  const std::string side = j.is_object() ? j.value("side", std::string()) : std::string();
  if (partner.empty() || side.empty()) {
    OutErrorLog("deal move " + move.sId + " of " + sUserID + " names no partner: " + move.sBody.substr(0, 400));
    return false;
  }
  auto step = NewMoveStep(sUserID, move);
  auto other = NewMoveStep(partner, TRecordMove{move.sId, move.sKind, {}, side, true});
  step->sides.push_back(other->sides.front());
  // The other step dies on return, so this one must hold both inflight handles until it is done.
  step->inflight = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(step->inflight,
                                                                                          other->inflight);
  const auto links = DealMoveLinks();
  return links->post && links->post(std::move(step));
}

}  // namespace

bool BeginDealMove(TPlayObject& a, const TDealSide& sideA, TPlayObject& b, const TDealSide& sideB) {
  // What one gave is what the other got: its texts serve both.
  TMoveSide ma{sideA.money, sideB.in, sideA.in}, mb{sideB.money, sideA.in, sideB.in};
  const std::string id = NewMoveId();
  return BeginMovePair(a, TRecordMove{id, kMoveDeal, {}}, ma, b, TRecordMove{id, kMoveDeal, {}}, mb);
}

void InstallDealMoves(TDealMoveLinks links) {
  {
    std::lock_guard<std::mutex> g(g_DealMoveMu);
    g_DealMoveLinks = std::make_shared<const TDealMoveLinks>(std::move(links));
  }
  RegisterMoveKind(kMoveDeal, TMoveKind{&SettleDeal, {}});
}

}  // namespace quarn
