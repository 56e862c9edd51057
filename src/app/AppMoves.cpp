// The moves across two stores in the running server (player/PlayMoves.h):
// the kinds whose second store is the game database post their keyed
// steps to its SQL worker, and a record's load reads its rows of the move
// table there. Installed once the worker runs (a home server); a cross
// server has none, and its players move the old way.
#include <memory>
#include <string>
#include <vector>

#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "engine/mail/MailSender.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/UserEngine.h"
#include "foundation/Log.h"
#include "items/bag/Bagt.h"
#include "player/PlayMoves.h"
#include "social/DealMoves.h"
#include "social/guild/GuildMoves.h"
#include "social/mail/MailMoves.h"
#include "social/market/PaimaiMoves.h"

namespace quarn {

TDbThread* AppGameDbThread();

namespace {

bool AppPostMoveStep(std::unique_ptr<TMoveStep> step) {
  TDbThread* db = AppGameDbThread();
  if (!db || !step) return false;
  db->PostMsg(kMoveStepRequest, 0, step.release());
  return true;
}

}  // namespace

bool AppPostMoveRecord(std::uint32_t ident, void* record) {
  TDbThread* db = AppGameDbThread();
  if (!db) return false;
  db->PostMsg(ident, 0, record);
  return true;
}

void AppInstallMoves(IEngineLinks* links) {
  InstallPlayMoves();
  TMoveStoreLink link;
  link.rows = [](const std::string& sUserID, std::function<void(std::vector<TMoveRowView>)> deliver) {
    auto* ask = new TMoveRowsAsk();
    ask->sUserID = sUserID;
    ask->deliver = [deliver = std::move(deliver)](std::vector<TMoveRow> rows) {
      std::vector<TMoveRowView> views;
      for (TMoveRow& r : rows)
        views.push_back({std::move(r.sId), std::move(r.sKind), std::move(r.sBody), r.nState == TMoveState::Open});
      deliver(std::move(views));
    };
    if (AppPostMoveRecord(kMoveRowsRequest, ask)) return true;
    delete ask;
    return false;
  };
  link.drop = [](const std::string& sId, const std::string& sUserID) {
    auto* set = new TMoveStateSet();
    set->sId = sId;
    set->sUserID = sUserID;
    set->nState = TMoveState::Dropped;
    if (!AppPostMoveRecord(kMoveStateRequest, set)) delete set;
  };
  SetMoveStoreLink(std::move(link));
  TMailMoveLinks mail;
  mail.post = &AppPostMoveStep;
  mail.notify = [](const std::string& sUserID) {
    if (TMailSender* s = BagMailSender()) s->NotifyNew(sUserID);
  };
  mail.send = [links](const std::string& sUserID, std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam) {
    TUserEngine* users = links ? links->Users() : nullptr;
    if (IEnginePlayer* p = users ? users->GetPlayObject(sUserID) : nullptr)
      p->SendDefMessage(wIdent, static_cast<std::int32_t>(nRecog), static_cast<std::int32_t>(nParam), 0, 0, {});
  };
  InstallMailMoves(std::move(mail));
  InstallGuildMoves(TGuildMoveLinks{&AppPostMoveStep});
  InstallDealMoves(TDealMoveLinks{&AppPostMoveStep});
  InstallPaimaiMoves(&AppPostMoveStep);
}

void AppFreeMoves() { SetMoveStoreLink({}); }

}  // namespace quarn
