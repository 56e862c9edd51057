#include "social/guild/GuildMoves.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "database/sql/SqlDialect.h"
#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/records/SharedRecords.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "social/SocialWorld.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"
#include "social/mail/MailMoves.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

constexpr char kRefundSender[] = "系统";
constexpr char kRefundTitle[] = "行会创建退还";

std::mutex g_GuildMoveMu;
std::shared_ptr<const TGuildMoveLinks> g_GuildMoveLinks = std::make_shared<TGuildMoveLinks>();

std::shared_ptr<const TGuildMoveLinks> GuildMoveLinks() {
  std::lock_guard<std::mutex> g(g_GuildMoveMu);
  return g_GuildMoveLinks;
}

struct TFounding {
  std::string sGuildID, sName, sRefund;
};

bool ReadFounding(const std::string& sBody, TFounding& f) {
  const nlohmann::json j = nlohmann::json::parse(sBody, nullptr, false);
  if (!j.is_object()) return false;
  f.sGuildID = j.value("guild", std::string());
  f.sName = j.value("name", std::string());
  f.sRefund = j.value("refund", std::string());
  return !f.sGuildID.empty();
}

void PostGuildStep(std::unique_ptr<TMoveStep> step) {
  const auto links = GuildMoveLinks();
  const std::string what = step->sId + " of " + step->sUserID;
  if (!links->post || !links->post(std::move(step)))
    OutErrorLog("guild founding " + what + ": no game database worker; the record keeps its note");
}

std::unique_ptr<TMoveStep> FoundingStep(const std::string& sUserID, const TRecordMove& move) {
  auto step = std::make_unique<TMoveStep>();
  step->sId = move.sId;
  step->sUserID = sUserID;
  step->sKind = move.sKind;
  step->sBody = move.sBody;
  step->done = [](TMoveStep& s, bool, bool) { MoveSettled(s.sUserID, s.sId); };
  return step;
}

// The founding's key, posted behind the rows it follows (the worker serves
// its requests in order).
void KeyFounding(const std::string& sUserID, const TRecordMove& move) { PostGuildStep(FoundingStep(sUserID, move)); }

// Neither in memory nor in the game database: founded again from the
// record under its id, on the founder's thread; a name another guild has
// taken meanwhile gives the price back by mail, keyed by the founding.
void FoundAgain(const std::string& sUserID, const TRecordMove& move, const TFounding& f) {
  TPlayObject* p = SocialOnline(sUserID);
  if (!p) return;  // its next load tries again
  OnPlayerThread(*p, [move, f](TPlayObject& q) {
    TGuildManager* m = GuildManager();
    if (!m || !RecordMoveHas(q.m_sAttrJson, move.sId)) return;
    if (m->FindGuildById(f.sGuildID)) {
      KeyFounding(q.m_sUserID, move);
      return;
    }
    if (m->AddGuild(f.sName, &q, {}, f.sGuildID)) {
      OutErrorLog("guild " + f.sName + " (" + f.sGuildID + ") of " + q.m_sUserID +
                  " was founded again from its founder's record: its rows were never written");
      if (TGUild* g = m->MemberOfGuild(q.m_sUserID)) {
        GuildSetPlayerGuild(q, g);
        q.RefShowName();
        q.SendMyGuild(0);
      }
      KeyFounding(q.m_sUserID, move);
      return;
    }
    OutErrorLog("guild " + f.sName + " (" + f.sGuildID + ") of " + q.m_sUserID +
                " cannot be founded again (its name is taken or refused): the price goes back by mail");
    auto step = FoundingStep(q.m_sUserID, move);
    const std::string refund = f.sRefund;
    step->run = [refund](TDbThread& db, TMoveStep& s) {
      if (refund.empty() || refund == "[]") return TSqlStatus::Ok;
      return MailMoveWrite(db, TMailInfo{0, s.sUserID, kRefundSender, kRefundTitle, {}, refund}, s);
    };
    step->done = [](TMoveStep& s, bool ran, bool) {
      if (ran) MailMoveNotify(s);
      MoveSettled(s.sUserID, s.sId);
    };
    PostGuildStep(std::move(step));
  });
}

void SettleFounding(const std::string& sUserID, const TRecordMove& move, bool /*atLoad*/) {
  TFounding f;
  if (!ReadFounding(move.sBody, f)) {
    OutErrorLog("guild founding " + move.sId + " of " + sUserID + " names no guild; dropped: " + move.sBody);
    MoveSettled(sUserID, move.sId);
    return;
  }
  TGuildManager* m = GuildManager();
  if (TGUild* g = m ? m->FindGuildById(f.sGuildID) : nullptr) {
    // Its rows go now (a repeat finds them gone already), then the key.
    g->ReleaseRows();
    KeyFounding(sUserID, move);
    return;
  }
  // Not in memory: the guild's row tells whether it was written.
  auto step = FoundingStep(sUserID, move);
  step->run = [id = f.sGuildID](TDbThread& db, TMoveStep& s) {
    std::int64_t n = 0;
    const TSqlStatus st = db.Exec("SELECT COUNT(*) FROM " + db.Dialect().Table("TBL_GUILD_INFO") + " WHERE sGuildID = ?",
                                  {SqlText(id)}, [&](const TSqlRow& r) {
                                    n = r.Int(0);
                                    return false;
                                  });
    if (st == TSqlStatus::Ok && n == 0) s.bLeaveUnkeyed = true;
    return st;
  };
  step->done = [f](TMoveStep& s, bool ran, bool held) {
    if (ran || held) {
      MoveSettled(s.sUserID, s.sId);
      return;
    }
    FoundAgain(s.sUserID, TRecordMove{s.sId, s.sKind, s.sBody}, f);
  };
  PostGuildStep(std::move(step));
}

}  // namespace

void BeginGuildFounding(TPlayObject* founder, TGUild& g, const std::string& sMoveId, const std::string& sRefund) {
  const nlohmann::json body{{"guild", g.sGuildID}, {"name", g.sGuildName}, {"refund", sRefund}};
  if (founder && BeginMove(*founder, TRecordMove{sMoveId, kMoveGuild, body.dump()})) return;
  // No record to note it in: the founder's record first, then the rows.
  if (founder) TPlayManager::SaveAfterMove(founder);
  g.ReleaseRows();
}

void InstallGuildMoves(TGuildMoveLinks links) {
  {
    std::lock_guard<std::mutex> g(g_GuildMoveMu);
    g_GuildMoveLinks = std::make_shared<const TGuildMoveLinks>(std::move(links));
  }
  RegisterMoveKind(kMoveGuild, TMoveKind{&SettleFounding, {}});
}

}  // namespace quarn
