#include "services/market/AuctionCommit.h"

#include <string>

#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayMoves.h"
#include "player/items/PlayItemUtil.h"
#include "social/mail/MailMoves.h"
#include "social/mail/MailStore.h"
#include "social/market/PaimaiStore.h"

namespace quarn {

namespace {

constexpr char kAuctionItemMailSender[] = "系统";

}  // namespace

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
  step->run = [commit, l](TDbThread& db, TMoveStep& s) {
    for (const auto& [op, copy] : commit->rows) {
      if (!copy) continue;
      const TSqlStatus st =
          op == 1 ? PaimaiStoreAdd(db, *copy) : op == 2 ? PaimaiStoreDel(db, *copy) : PaimaiStoreUpdate(db, *copy);
      if (st != TSqlStatus::Ok) return st;
    }
    for (const TPaimaiMail& m : commit->mails) {
      std::unique_ptr<TMailInfo> mail = l->mailOf ? l->mailOf(m) : nullptr;
      if (!mail) continue;
      const TSqlStatus st = MailMoveWrite(db, *mail, s);
      if (st != TSqlStatus::Ok) return st;
    }
    s.sOut = std::to_string(s.mails.size());  // the item mails follow
    for (const auto& [user, item] : commit->items) {
      if (!item) continue;
      const TMailInfo mail{0, user, kAuctionItemMailSender, kAuctionItemMailTitle, {}, RefundMailItems(0, 0, item.get())};
      const TSqlStatus st = MailMoveWrite(db, mail, s);
      if (st != TSqlStatus::Ok) return st;
    }
    return TSqlStatus::Ok;
  };
  step->done = [commit, l](TMoveStep& s, TMoveOutcome o) {
    if (o == TMoveOutcome::Before && l->answer)
      for (const TPaimaiCommit::TAnswer& a : commit->answers) l->answer(a);
    if (o == TMoveOutcome::Committed) {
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
      if (l->answer)
        for (const TPaimaiCommit::TAnswer& a : commit->answers) l->answer(a);
    }
  };
  return step;
}

}  // namespace quarn
