// The moves across two stores in the running server (player/PlayMoves.h):
// the kinds whose second store is the game database post their keyed
// steps to its SQL worker, and a record's load reads its rows of the move
// table there. Installed once the worker runs (a home server); a cross
// server has none, and its players move the old way.
#include <memory>
#include <string>
#include <vector>

#include "app/AppConsoleMoves.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "engine/mail/MailSender.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/UserEngine.h"
#include "foundation/Log.h"
#include "items/bag/Bagt.h"
#include "player/PlayMoves.h"
#include "services/gift/GiftServices.h"
#include "social/DealMoves.h"
#include "social/guild/GuildMoves.h"
#include "social/mail/MailMoves.h"
#include "social/market/PaimaiMoves.h"
#include "player/PlayObject.h"

namespace quarn {

TDbThread* AppGameDbThread();
void AppInstallRechargeMoves();  // AppConsole.cpp
void AppInstallTradeMoves();     // AppTrading.cpp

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
  // Read on the player's thread under the worker's lock: the log-on waits
  // for it (and for the character's moves in flight before it).
  link.rows = [](const std::string& sUserID, std::int64_t mark, std::vector<TLedgerRow>& rows) {
    TDbThread* db = AppGameDbThread();
    return db && LedgerRowsAfter(*db, sUserID, mark, rows) == TSqlStatus::Ok;
  };
  link.prune = [](const std::string& sUserID, std::int64_t mark) {
    if (mark <= 0) return;
    auto* prune = new TMovePrune{sUserID, mark};
    if (!AppPostMoveRecord(kMovePruneRequest, prune)) delete prune;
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
  mail.taken = [](TPlayObject& p, std::int64_t nKind, const std::string& sTitle, const std::string& sItem) {
    p.FuncNpcCall("@GetMailItem", std::vector<std::string>{std::to_string(nKind), sTitle, sItem});
  };
  InstallMailMoves(std::move(mail));
  InstallGuildMoves(TGuildMoveLinks{&AppPostMoveStep});
  InstallDealMoves(TDealMoveLinks{&AppPostMoveStep});
  InstallPaimaiMoves();
  AppInstallConsoleMoves();
  AppInstallRechargeMoves();
  AppInstallTradeMoves();
  InstallGiftMoves(&AppPostMoveStep);
}

void AppFreeMoves() { SetMoveStoreLink({}); }

}  // namespace quarn
