#include "services/market/AuctionCommit.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayMoves.h"
#include "player/items/PlayItemUtil.h"
#include "social/mail/MailMoves.h"
#include "social/mail/MailStore.h"
#include "social/market/PaimaiStore.h"

namespace quarn {

struct TAuctionRowless {
  mutable std::mutex mu;
  std::set<std::string> keys;
};

namespace {

constexpr char kAuctionItemMailSender[] = "系统";

std::string ListingKey(const TPaimai& p) { return p.SellItemObj ? p.SellItemObj->MakeIndexEx() : std::string(); }

// What one run of the step found (a replay runs it again from the start).
struct TCommitRun {
  std::vector<std::shared_ptr<TPaimai>> refused;  // inserts the table did not take
  std::vector<std::string> inserted;              // keys whose row the step wrote
};

void RowlessAdd(TAuctionRowless* r, const std::string& key) {
  if (!r || key.empty()) return;
  std::lock_guard<std::mutex> g(r->mu);
  r->keys.insert(key);
}

void RowlessErase(TAuctionRowless* r, const std::string& key) {
  if (!r) return;
  std::lock_guard<std::mutex> g(r->mu);
  r->keys.erase(key);
}

// A step that changes a listing without a row of its own, or hands its item
// over, would write another listing's row or pay out what was never listed.
bool TouchesRowless(const TAuctionRowless* r, const TPaimaiCommit& c, std::string& which) {
  if (!r) return false;
  for (const auto& [op, copy] : c.rows)
    if (op != 1 && copy && AuctionRowlessHas(*r, ListingKey(*copy))) {
      which = ListingKey(*copy);
      return true;
    }
  for (const auto& [user, item] : c.items)
    if (item && AuctionRowlessHas(*r, item->MakeIndexEx())) {
      which = item->MakeIndexEx();
      return true;
    }
  return false;
}

void LeaveList(const TAuctionCommitLinks& l, const std::string& key) {
  RowlessAdd(l.rowless.get(), key);
  if (l.unstored && !key.empty()) l.unstored(key);
}

}  // namespace

std::shared_ptr<TAuctionRowless> MakeAuctionRowless() { return std::make_shared<TAuctionRowless>(); }

bool AuctionRowlessHas(const TAuctionRowless& r, const std::string& key) {
  std::lock_guard<std::mutex> g(r.mu);
  return r.keys.count(key) != 0;
}

std::unique_ptr<TMoveStep> AuctionCommitStep(TPaimaiCommit c, TAuctionCommitLinks links) {
  auto step = std::make_unique<TMoveStep>();
  const bool keyed = !c.key.sMoveId.empty() && !c.key.sUserID.empty();
  // The list's own step is keyed by an id of its own: a replay after a lost
  // reply finds it and writes nothing again.
  step->sId = keyed ? c.key.sMoveId : NewMoveId();
  step->sUserID = c.key.sUserID;
  step->sKind = kMovePaimai;
  if (keyed && !c.key.sSide.empty()) step->sides.push_back({c.key.sUserID, c.key.sSide, 0});
  step->inflight = c.key.inflight;
  auto commit = std::make_shared<TPaimaiCommit>(std::move(c));
  auto l = std::make_shared<TAuctionCommitLinks>(std::move(links));
  auto found = std::make_shared<TCommitRun>();
  step->run = [commit, l, found](TDbThread& db, TMoveStep& s) {
    *found = {};
    std::string rowless;
    if (TouchesRowless(l->rowless.get(), *commit, rowless)) {
      OutErrorLog("auction step " + s.sId + " of listing " + rowless +
                  ", which has no row of its own, writes nothing");
      s.bDeclined = true;
      return TSqlStatus::Ok;
    }
    for (const auto& [op, copy] : commit->rows) {
      if (!copy) continue;
      if (op == 1) {
        bool written = false;
        const TSqlStatus st = PaimaiStoreAdd(db, *copy, &written);
        if (st != TSqlStatus::Ok) return st;
        if (written)
          found->inserted.push_back(ListingKey(*copy));
        else
          found->refused.push_back(copy);
        continue;
      }
      const TSqlStatus st = op == 2 ? PaimaiStoreDel(db, *copy) : PaimaiStoreUpdate(db, *copy);
      if (st != TSqlStatus::Ok) return st;
    }
    for (const TPaimaiMail& m : commit->mails) {
      std::unique_ptr<TMailInfo> mail = l->mailOf ? l->mailOf(m) : nullptr;
      if (!mail) continue;
      const TSqlStatus st = MailMoveWrite(db, *mail, s);
      if (st != TSqlStatus::Ok) return st;
    }
    s.sOut = std::to_string(s.mails.size());  // the item mails follow
    auto itemMail = [&](const std::string& user, const TUserItem& item) {
      const TMailInfo mail{0, user, kAuctionItemMailSender, kAuctionItemMailTitle, {}, RefundMailItems(0, 0, &item)};
      return MailMoveWrite(db, mail, s);
    };
    for (const auto& [user, item] : commit->items) {
      if (!item) continue;
      const TSqlStatus st = itemMail(user, *item);
      if (st != TSqlStatus::Ok) return st;
    }
    // A listing the table did not take goes back to its seller with the step.
    for (const std::shared_ptr<TPaimai>& p : found->refused) {
      if (!p->SellItemObj) continue;
      OutErrorLog("auction listing " + ListingKey(*p) + " of " + p->UserID +
                  " has no row (the key is taken in the table); its item goes back by mail");
      const TSqlStatus st = itemMail(p->UserID, *p->SellItemObj);
      if (st != TSqlStatus::Ok) return st;
    }
    return TSqlStatus::Ok;
  };
  step->done = [commit, l, found](TMoveStep& s, TMoveOutcome o) {
    if (o == TMoveOutcome::Declined || o == TMoveOutcome::Refused) {
      // The table kept each listing as it was: the list's copy is not what
      // the table holds, so it leaves the list (the next start lists the
      // row as it stands).
      for (const auto& [op, copy] : commit->rows)
        if (copy) LeaveList(*l, ListingKey(*copy));
      return;
    }
    std::set<std::string> unanswered;
    if (o == TMoveOutcome::Committed) {
      for (const std::string& key : found->inserted) RowlessErase(l->rowless.get(), key);
      for (const std::shared_ptr<TPaimai>& p : found->refused) {
        LeaveList(*l, ListingKey(*p));
        unanswered.insert(p->UserID);
      }
      MailMoveNotify(s);
      std::size_t first = s.mails.size();
      try {
        first = static_cast<std::size_t>(std::stoul(s.sOut));
      } catch (const std::exception&) {
      }
      // Each item's mail is taken into its recipient's bag.
      for (std::size_t i = first; i < s.mails.size(); ++i) {
        auto* take = new TMailRequest{s.mails[i].second, {}, s.mails[i].first, kMailTakeAuto};
        if (!l->post || !l->post(static_cast<std::uint32_t>(TM_GETMAILITEM), take)) delete take;
      }
    }
    if (!l->answer) return;
    for (const TPaimaiCommit::TAnswer& a : commit->answers)
      if (a.wIdent != SM_ADDPAIMAIITEM || !unanswered.count(a.sUserID)) l->answer(a);
  };
  return step;
}

void AuctionStepDropped(TMoveStep& step) {
  OutErrorLog("auction step " + step.sId + " (" + step.sUserID + ") dropped: no game database worker");
  try {
    if (step.done) step.done(step, TMoveOutcome::Declined);
  } catch (const std::exception& e) {
    OutErrorLog("auction step " + step.sId + ": its answer failed", e);
  }
  if (!step.sUserID.empty()) MoveOutcomeNotify(step, TMoveOutcome::Declined);
}

}  // namespace quarn
