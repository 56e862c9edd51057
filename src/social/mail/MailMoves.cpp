/*
 * Settles two kinds of mail move on the SQL worker: writing a paid mail, and marking an
 * attachment's row as taken. A settle function wraps the move in a step and posts it; the step's
 * run does the SQL, and its outcome then leads to the recipient's notice or to the taker's script
 * and client answer. The links to the outside are shared by all of this and must be installed
 * before a move is settled.
 */
#include "social/mail/MailMoves.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "database/sql/SqlDialect.h"
#include "database/worker/DbThread.h"
#include "engine/mail/MailSender.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "social/mail/MailStore.h"

namespace quarn {

namespace {

// Guards only the pointer. The links behind it are const once published, so a replacement swaps
// the pointer and never edits them in place.
std::mutex g_MailMoveMu;
std::shared_ptr<const TMailMoveLinks> g_MailMoveLinks = std::make_shared<TMailMoveLinks>();

std::shared_ptr<const TMailMoveLinks> MailMoveLinks() {
  std::lock_guard<std::mutex> g(g_MailMoveMu);
  return g_MailMoveLinks;
}

bool PostMailStep(std::unique_ptr<TMoveStep> step) {
  // The local copy keeps these links alive during the call even if new ones are installed
  // meanwhile, and the mutex is not held while foreign code runs.
  const auto links = MailMoveLinks();
  return links->post && links->post(std::move(step));
}

bool SettleMail(const std::string& sUserID, const TRecordMove& move) {
  auto step = NewMoveStep(sUserID, move);
  step->run = [](TDbThread& db, TMoveStep& s) {
    TMailInfo mail;
    if (!MailInfoFromJson(s.sBody, mail)) {
      OutErrorLog("mail move " + s.sId + " of " + s.sUserID + " carries no readable mail; declined: " +
                  s.sBody.substr(0, 400));
      // Ok together with bDeclined says that the database did its work but the move is refused; an
      // error status would report an SQL failure instead.
      s.bDeclined = true;
      return TSqlStatus::Ok;
    }
    return MailMoveWrite(db, mail, s);
  };
  step->done = [](TMoveStep& s, TMoveOutcome o) {
    // The recipient is told only after the commit, so a notice never points to a row that was
    // rolled back.
    if (o == TMoveOutcome::Committed) MailMoveNotify(s);
  };
  return PostMailStep(std::move(step));
}

// The attachment is the taker's once its row is marked taken in the
// move's own transaction: a row taken before (a repeated take) declines
// the move, and nothing comes.
bool SettleMailTake(const std::string& sUserID, const TRecordMove& move) {
  const nlohmann::json body = nlohmann::json::parse(move.sBody, nullptr, false);
  // A body that is not a JSON object gives id 0.
  const std::int64_t id = body.is_object() ? body.value("id", std::int64_t{0}) : 0;
  auto step = NewMoveStep(sUserID, move);
  step->run = [id](TDbThread& db, TMoveStep& s) {
    std::int64_t changed = 0;
    const TSqlStatus st = MailStoreMarkTaken(db, id, s.sUserID, changed);
    // For two takes of mail 7, the first update changes one row; the second finds RecvFlag already
    // 1, changes none and is declined.
    if (st == TSqlStatus::Ok && changed == 0) {
      OutDebugLog("mail " + std::to_string(id) + " of " + s.sUserID + " was taken before; nothing comes again");
      s.bDeclined = true;
    }
    return st;
  };
  return PostMailStep(std::move(step));
}

void AnsweredMailTake(TPlayObject& p, const TRecordMove& note, TMoveOutcome o) {
  if (o != TMoveOutcome::Committed && o != TMoveOutcome::Before) return;
  const nlohmann::json body = nlohmann::json::parse(note.sBody, nullptr, false);
  if (!body.is_object()) return;
  const std::int64_t id = body.value("id", std::int64_t{0});
  const bool all = body.value("all", 0) != 0;
  const auto links = MailMoveLinks();
  // The script runs before the client is answered. A single take of mail 7 sends 1 and 7; a
  // take-all sends 2 and 0, naming no mail.
  if (links->taken) links->taken(p, body.value("kind", std::int64_t{0}), body.value("title", std::string()),
                                 body.value("item", std::string()));
  if (links->send) links->send(p.m_sUserID, SM_MAILGETITEM, all ? 2 : 1, all ? 0 : id);
}

}  // namespace

TSqlStatus MailMoveWrite(TDbThread& db, const TMailInfo& mail, TMoveStep& step) {
  const TSqlDialect& d = db.Dialect();
  std::string to = mail.sUserID;
  // A lone "#" has no name behind it and is used as a user id as it stands.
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
      // The move does not happen: what paid for it goes back.
      OutErrorLog("mail of move " + step.sId + " to " + to + ": no such character; the move is declined: " +
                  mail.sItem.substr(0, 400));
      step.bDeclined = true;
      return TSqlStatus::Ok;
    }
    to = found;
  }
  TSqlStatus s = MailStoreInsert(d, to, mail, [&db](std::string_view sql, std::span<const TSqlValue> params,
                                                    const TSqlRowFn& onRow) { return db.Exec(sql, params, onRow); });
  if (s != TSqlStatus::Ok) return s;
  std::int64_t id = 0;
  // Must directly follow the insert on the same connection, because another insert in between
  // would change the identity that is read.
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
    // The links are published before the kinds are registered, so a settle function reached
    // through the registry finds them.
    std::lock_guard<std::mutex> g(g_MailMoveMu);
    g_MailMoveLinks = std::make_shared<const TMailMoveLinks>(std::move(links));
  }
  RegisterMoveKind(kMoveMail, TMoveKind{&SettleMail, {}});
  RegisterMoveKind(kMoveMailTake, TMoveKind{&SettleMailTake, &AnsweredMailTake});
}

}  // namespace quarn
