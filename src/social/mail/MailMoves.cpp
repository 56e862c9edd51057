#include "social/mail/MailMoves.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "database/sql/SqlDialect.h"
#include "database/worker/DbThread.h"
#include "engine/mail/MailSender.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayMoves.h"
#include "social/mail/MailStore.h"

namespace quarn {

namespace {

std::mutex g_MailMoveMu;
std::shared_ptr<const TMailMoveLinks> g_MailMoveLinks = std::make_shared<TMailMoveLinks>();

std::shared_ptr<const TMailMoveLinks> MailMoveLinks() {
  std::lock_guard<std::mutex> g(g_MailMoveMu);
  return g_MailMoveLinks;
}

void PostMailStep(std::unique_ptr<TMoveStep> step) {
  const auto links = MailMoveLinks();
  const std::string what = step->sId + " of " + step->sUserID;
  if (!links->post || !links->post(std::move(step)))
    OutErrorLog("mail move " + what + ": no game database worker; the record keeps its note");
}

std::unique_ptr<TMoveStep> MailStep(const std::string& sUserID, const TRecordMove& move) {
  auto step = std::make_unique<TMoveStep>();
  step->sId = move.sId;
  step->sUserID = sUserID;
  step->sKind = move.sKind;
  step->sBody = move.sBody;
  return step;
}

void SettleMail(const std::string& sUserID, const TRecordMove& move, bool /*atLoad*/) {
  auto step = MailStep(sUserID, move);
  step->run = [](TDbThread& db, TMoveStep& s) {
    TMailInfo mail;
    if (!MailInfoFromJson(s.sBody, mail)) {
      OutErrorLog("mail move " + s.sId + " of " + s.sUserID + " carries no readable mail; nothing written: " +
                  s.sBody.substr(0, 400));
      return TSqlStatus::Ok;
    }
    return MailMoveWrite(db, mail, s);
  };
  step->done = [](TMoveStep& s, bool ran, bool) {
    if (ran) MailMoveNotify(s);
    MoveSettled(s.sUserID, s.sId);
  };
  PostMailStep(std::move(step));
}

void SettleMailTake(const std::string& sUserID, const TRecordMove& move, bool /*atLoad*/) {
  const nlohmann::json body = nlohmann::json::parse(move.sBody, nullptr, false);
  const std::int64_t id = body.is_object() ? body.value("id", std::int64_t{0}) : 0;
  const bool all = body.is_object() && body.value("all", 0) != 0;
  auto step = MailStep(sUserID, move);
  step->run = [id](TDbThread& db, TMoveStep& s) {
    std::int64_t changed = 0;
    const TSqlStatus st = MailStoreMarkTaken(db, id, s.sUserID, changed);
    if (st == TSqlStatus::Ok && changed == 0)
      OutDebugLog("mail " + std::to_string(id) + " of " + s.sUserID + " was marked taken before");
    return st;
  };
  step->done = [id, all](TMoveStep& s, bool ran, bool) {
    if (ran) {
      const auto links = MailMoveLinks();
      if (links->send) links->send(s.sUserID, SM_MAILGETITEM, all ? 2 : 1, all ? 0 : id);
    }
    MoveSettled(s.sUserID, s.sId);
  };
  PostMailStep(std::move(step));
}

}  // namespace

TSqlStatus MailMoveWrite(TDbThread& db, const TMailInfo& mail, TMoveStep& step) {
  const TSqlDialect& d = db.Dialect();
  std::string to = mail.sUserID;
  if (to.size() > 1 && to[0] == '#') {
    std::string found;
    bool any = false;
    const TSqlStatus s = db.Exec("SELECT FLD_USERID FROM " + d.ReadTable("TBL_CHARACTER") + " WHERE FLD_CHARACTER = ?",
                                 {SqlText(to.substr(1))}, [&](const TSqlRow& r) {
                                   found = r.Text(0);
                                   any = true;
                                   return false;
                                 });
    if (s != TSqlStatus::Ok) return s;
    if (!any) {
      OutErrorLog("mail of move " + step.sId + " to " + to + ": no such character; the mail is dropped: " +
                  mail.sItem.substr(0, 400));
      return TSqlStatus::Ok;
    }
    to = found;
  }
  TSqlStatus s = MailStoreInsert(d, to, mail, [&db](std::string_view sql, std::span<const TSqlValue> params,
                                                    const TSqlRowFn& onRow) { return db.Exec(sql, params, onRow); });
  if (s != TSqlStatus::Ok) return s;
  std::int64_t id = 0;
  s = db.Exec(d.LastIdentity(), {}, [&](const TSqlRow& r) {
    id = r.Int(0);
    return false;
  });
  if (s != TSqlStatus::Ok) return s;
  step.mails.emplace_back(id, to);
  return TSqlStatus::Ok;
}

void MailMoveNotify(const TMoveStep& step) {
  const auto links = MailMoveLinks();
  if (!links->notify) return;
  for (const auto& [id, to] : step.mails) links->notify(to);
}

void InstallMailMoves(TMailMoveLinks links) {
  {
    std::lock_guard<std::mutex> g(g_MailMoveMu);
    g_MailMoveLinks = std::make_shared<const TMailMoveLinks>(std::move(links));
  }
  RegisterMoveKind(kMoveMail, TMoveKind{&SettleMail, {}});
  RegisterMoveKind(kMoveMailTake, TMoveKind{&SettleMailTake, {}});
}

}  // namespace quarn
