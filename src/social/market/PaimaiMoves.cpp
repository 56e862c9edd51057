/*
 * Carries auction listings and paid offers as JSON move bodies and turns each body back into a job
 * for the auction list. The body builders write what SettlePaimai later reads, so key names must
 * agree on both sides. SettlePaimai rebuilds the job, ties it to the move and posts it to the main
 * loop. The outcome comes back through AnsweredPaimai, or through PaimaiMoveDeclined when the list
 * has no step for the job. Both callbacks are registered under one move kind.
 */
#include "social/market/PaimaiMoves.h"

#include <nlohmann/json.hpp>

#include "database/worker/DbMoves.h"
#include "foundation/Log.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "social/market/AuctionHandlers.h"

namespace quarn {

namespace {

using TPmJson = nlohmann::ordered_json;

// A body that is no JSON object gives an empty op, which SettlePaimai refuses as an unknown step.
std::string OpOf(const TRecordMove& move) {
  const TPmJson j = TPmJson::parse(move.sBody, nullptr, false);
  return j.is_object() ? j.value("op", std::string()) : std::string();
}

std::string PmDump(const TPmJson& j) { return j.dump(-1, ' ', false, TPmJson::error_handler_t::replace); }

TPaimaiAsker AskerOf(const TPmJson& j, const std::string& sUserID) {
  TPaimaiAsker a;
  a.sUserID = sUserID;
  if (auto it = j.find("asker"); it != j.end() && it->is_object()) {
    a.sCharName = it->value("name", std::string());
    a.sGuildID = it->value("guild", std::string());
  }
  return a;
}

// The list takes the job the record paid for (its main loop), at once;
// its decision's changes are one step of the ledger with the record's row.
// The job holds the move in flight until that step is answered.
bool SettlePaimai(const std::string& sUserID, const TRecordMove& move) {
  // May be a discarded value; the field reads in the branches below happen only after op matched,
  // which implies an object.
  const TPmJson j = TPmJson::parse(move.sBody, nullptr, false);
  const std::string op = OpOf(move);
  auto m = std::make_unique<TPaimaiMainMsg>();
  m->asker = AskerOf(j, sUserID);
  m->sMoveId = move.sId;
  m->sSide = move.sSide;
  // Only the in-flight handle of the step is kept; being shared, it lasts as long as the job or
  // anyone the job passes it to holds it.
  m->inflight = NewMoveStep(sUserID, move)->inflight;
  std::uint32_t ident = 0;
  if (op == "add") {
    m->listing = PaimaiFromMoveBody(move.sBody);
    m->sAnswer = j.value("answer", std::string());
    if (!m->listing) {
      OutErrorLog("auction move " + move.sId + " of " + sUserID + " carries no listing: " + move.sBody.substr(0, 400));
      // False means no job was posted for this move.
      return false;
    }
    ident = TM_ADDPAIMAIITEM;
  } else if (op == "join") {
    // The price offered and the amount taken travel separately, so that the list can compare its
    // own reckoning with what was really paid.
    m->sKey = j.value("key", std::string());
    m->nPrice = j.value("price", 0);
    m->nPaid = j.value("paid", 0);
    m->btCurrency = static_cast<std::uint8_t>(j.value("currency", 0));
    ident = TM_JOINPAIMAI;
  } else {
    OutErrorLog("auction move " + move.sId + " of " + sUserID + " is of no known step: " + move.sBody.substr(0, 400));
    return false;
  }
  return PostAuctionJob(ident, 0, std::move(m));
}

// On the payer's thread once its move is answered: an offer that did not
// commit gave its money back, and the bidder hears that nothing was
// settled. (A listing's count follows the list: the listing that leaves it
// takes its count along.)
void AnsweredPaimai(TPlayObject& p, const TRecordMove& note, TMoveOutcome o) {
  // Other outcomes need no message from here. A failed listing gets none either, since only the
  // join op is answered below.
  if (o != TMoveOutcome::Declined && o != TMoveOutcome::Refused) return;
  if (OpOf(note) == "join") p.SendDefMessage(SM_JOINPAIMAI, kPaimaiNoListing, 0, 0, 0, {});
}

}  // namespace

void PaimaiMoveDeclined(const TPaimaiMoveKey& key) {
  // A job without a move id or user has no record waiting for an outcome.
  if (key.sMoveId.empty() || key.sUserID.empty()) return;
  OutErrorLog("auction move " + key.sMoveId + " of " + key.sUserID + " comes to no step of the list; declined");
  TMoveStep step;
  // Id, user and kind are all that is filled in; the kind leads the outcome back to the callbacks
  // registered in InstallPaimaiMoves.
  step.sId = key.sMoveId;
  step.sUserID = key.sUserID;
  step.sKind = kMovePaimai;
  MoveOutcomeNotify(step, TMoveOutcome::Declined);
}

std::string PaimaiListingMoveBody(const TPaimai& l, const std::string& sAnswer) {
  TPmJson j;
  j["op"] = "add";
  // The seller's name stays empty; the user id is not in the asker either, as AskerOf takes it
  // from the move's owner.
  j["asker"] = {{"name", ""}, {"guild", l.sGuildID}};
  // Only these fields survive the trip. The bidder, join lists, flag, nId, nLevel and nLastTime
  // are not written, so the rebuilt listing has their defaults. The key "end" holds nExtendTime.
  j["listing"] = {{"page", l.btPage},
                  {"rate", l.MeGuildRate},
                  {"guild", l.sGuildID},
                  {"user", l.UserID},
                  {"item", l.SellItemObj ? UserItemAsString(l.SellItemObj.get(), true) : std::string()},
                  {"price", l.nCurrPrice},
                  {"type", l.btType},
                  {"last", l.nLastPrice},
                  {"add", l.nAddTime},
                  {"read", l.nReadTime},
                  {"end", l.nExtendTime}};
  j["answer"] = sAnswer;
  return PmDump(j);
}

std::unique_ptr<TPaimai> PaimaiFromMoveBody(const std::string& sBody) {
  const TPmJson j = TPmJson::parse(sBody, nullptr, false);
  if (!j.is_object()) return nullptr;
  auto it = j.find("listing");
  if (it == j.end() || !it->is_object()) return nullptr;
  const TPmJson& l = *it;
  auto p = std::make_unique<TPaimai>();
  // A missing key reads as its default, but value() throws when a key holds the wrong type; the
  // catch turns that into no listing.
  try {
    p->btPage = l.value("page", std::uint8_t{0});
    p->MeGuildRate = l.value("rate", std::uint8_t{0});
    p->sGuildID = l.value("guild", std::string());
    p->UserID = l.value("user", std::string());
    p->nCurrPrice = l.value("price", 0);
    p->btType = l.value("type", std::uint8_t{0});
    p->nLastPrice = l.value("last", 0);
    p->nAddTime = l.value("add", 0);
    p->nReadTime = l.value("read", 0);
    p->nExtendTime = l.value("end", 0);
    auto item = std::make_unique<TUserItem>();
    // An item text that does not parse, or gives an index of 0 or less, voids the whole listing:
    // without its item there is nothing to sell.
    if (item->Fromstring(l.value("item", std::string()), true) == 0 || item->GetwIndex() <= 0) return nullptr;
    p->SellItemObj = std::move(item);
  } catch (const std::exception&) {
    return nullptr;
  }
  return p;
}

// The reader is the join branch of SettlePaimai, which expects these same key names.
std::string PaimaiJoinMoveBody(const TPaimaiAsker& asker, const std::string& sKey, std::int32_t nPrice,
                               std::int32_t nPaid, std::uint8_t btCurrency) {
  const TPmJson j{{"op", "join"},
                  {"asker", {{"name", asker.sCharName}, {"guild", asker.sGuildID}}},
                  {"key", sKey},
                  {"price", nPrice},
                  {"paid", nPaid},
                  {"currency", btCurrency}};
  return PmDump(j);
}

void InstallPaimaiMoves() { RegisterMoveKind(kMovePaimai, TMoveKind{&SettlePaimai, &AnsweredPaimai}); }

}  // namespace quarn
