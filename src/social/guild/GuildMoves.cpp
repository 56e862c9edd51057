#include "social/guild/GuildMoves.h"

#include <algorithm>
#include <mutex>

#include <nlohmann/json.hpp>

#include "database/sql/SqlDialect.h"
#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "database/worker/DbGuilds.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/items/PlayItemUtil.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "social/SocialWorld.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"
#include "social/mail/MailMoves.h"
#include "social/mail/MailStore.h"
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

constexpr char kDepositBackTitle[] = "行会仓库退还";
constexpr char kTakenTitle[] = "行会仓库取出";

std::string ItemMailItems(const TUserItem& item) { return RefundMailItems(0, 0, &item); }

// The deposit's item back to its depositor by mail, keyed by the deposit.
void DepositBack(const std::string& sUserID, const TRecordMove& move, std::shared_ptr<TUserItem> item) {
  auto step = FoundingStep(sUserID, move);
  step->run = [item](TDbThread& db, TMoveStep& s) {
    return MailMoveWrite(db, TMailInfo{0, s.sUserID, kRefundSender, kDepositBackTitle, {}, ItemMailItems(*item)}, s);
  };
  step->done = [](TMoveStep& s, bool ran, bool) {
    if (ran) MailMoveNotify(s);
    MoveSettled(s.sUserID, s.sId);
  };
  PostGuildStep(std::move(step));
}

void ApplyDeposit(const std::string& sUserID, const TRecordMove& move) {
  const nlohmann::json j = nlohmann::json::parse(move.sBody, nullptr, false);
  const std::string guildId = j.is_object() ? j.value("guild", std::string()) : std::string();
  auto item = std::make_shared<TUserItem>();
  if (!j.is_object() || item->Fromstring(j.value("item", std::string()), true) == 0 || item->GetwIndex() <= 0) {
    OutErrorLog("guild deposit " + move.sId + " of " + sUserID + " carries no item: " + move.sBody.substr(0, 400));
    MoveSettled(sUserID, move.sId);
    return;
  }
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildById(guildId) : nullptr;
  if (!g || g->IsClosed()) {
    OutErrorLog("guild deposit " + move.sId + " of " + sUserID + ": the guild is gone; the item goes back by mail");
    DepositBack(sUserID, move, item);
    return;
  }
  bool full = false;
  {
    std::lock_guard<std::recursive_mutex> l(g->StorageLock());
    // In the storage already, its save on the way (or given back by a
    // refusal, for the next): that save settles the note.
    if (g->MoveUnwritten(move.sId)) return;
    auto& list = g->StorageItems();
    const std::string key = item->MakeIndexEx();
    bool there = false;
    for (const auto& e : list)
      if (e && e->MakeIndexEx() == key) there = true;
    if (!there) {
      // Poured into like stacks first, as a deposit is.
      const TItem* def = StdItemOf(item->GetwIndex());
      std::int32_t n = StackPieces(item->GetnOverLap());
      if (def && def->nOverLap > 1)
        for (const auto& e : list) {
          if (!e || e->GetwIndex() != item->GetwIndex() || e->GetnOverLap() >= def->nOverLap) continue;
          const std::int32_t moved = std::min(n, def->nOverLap - e->GetnOverLap());
          e->SetnOverLap(e->GetnOverLap() + moved);
          n -= moved;
          if (n == 0) break;
        }
      if (n > 0) {
        if (static_cast<std::int64_t>(list.size()) >= g->m_StorageMaxCount) {
          full = true;
        } else {
          std::unique_ptr<TUserItem> stored;
          item->CloneTo(stored);
          if (def && def->nOverLap > 1) stored->SetnOverLap(n);
          stored->btWhere = kGuildStorageWhere;
          list.push_back(std::move(stored));
        }
      }
    }
    // The key goes with the first save whose state holds the item.
    if (!full) g->OweMove(TGuildSaveMove{move.sId, sUserID, std::nullopt});
  }
  if (full) {
    OutErrorLog("guild deposit " + move.sId + " of " + sUserID + ": the storage is full; the item goes back by mail");
    DepositBack(sUserID, move, item);
    return;
  }
  g->SaveGuildInfoFile();
}

void SettleDeposit(const std::string& sUserID, const TRecordMove& move, bool atLoad) {
  if (!atLoad) {
    ApplyDeposit(sUserID, move);
    return;
  }
  // At a load the row may hold it already: its key decides.
  auto ask = FoundingStep(sUserID, move);
  ask->bCheckOnly = true;
  ask->done = [move](TMoveStep& s, bool, bool held) {
    if (held)
      MoveSettled(s.sUserID, s.sId);
    else
      ApplyDeposit(s.sUserID, move);
  };
  PostGuildStep(std::move(ask));
}

}  // namespace

bool BeginGuildDeposit(TPlayObject& p, TGUild& g, const TUserItem& item) {
  const nlohmann::json body{{"guild", g.sGuildID}, {"item", UserItemAsString(&item, true)}};
  return BeginMove(p, TRecordMove{NewMoveId(), kMoveGuildStore, body.dump()});
}

bool GuildTakeByMail(TPlayObject& p, TGUild& g, const TUserItem& item) {
  if (!MoveKindKnown(kMoveGuildStore) || IsKuaFu()) return false;
  g.OweMove(TGuildSaveMove{{}, {}, TMailInfo{0, p.m_sUserID, kRefundSender, kTakenTitle, {}, ItemMailItems(item)}});
  return true;
}

TSqlStatus GuildSaveMovesWrite(TDbThread& db, const TGuildInfo& g, TMoveStep& step) {
  for (const TGuildSaveMove& m : g.moves) {
    if (!m.sMoveId.empty() && !m.sUserID.empty() && MoveTableReady()) {
      std::optional<TMoveRow> have;
      TSqlStatus st = MoveRowRead(db, m.sMoveId, m.sUserID, have);
      if (st != TSqlStatus::Ok) return st;
      if (!have || have->nState == TMoveState::Open) {
        st = MoveRowWrite(db, TMoveRow{m.sMoveId, m.sUserID, kMoveGuildStore, {}, TMoveState::Held});
        if (st != TSqlStatus::Ok) return st;
      }
    }
    if (m.mail) {
      const TSqlStatus st = MailMoveWrite(db, *m.mail, step);
      if (st != TSqlStatus::Ok) return st;
    }
  }
  return TSqlStatus::Ok;
}

void GuildSaveMovesDone(TDbThread& db, const TGuildInfo& g, TMoveStep& step) {
  for (const TGuildSaveMove& m : g.moves)
    if (!m.sMoveId.empty() && !m.sUserID.empty()) MoveSettled(m.sUserID, m.sMoveId);
  MailMoveNotify(step);
  // Each taken item's mail goes into its taker's bag (the take is the
  // taker's record's own move).
  for (const auto& [id, user] : step.mails)
    db.PostMsg(static_cast<std::uint32_t>(TM_GETMAILITEM), 0, new TMailRequest{user, {}, id, kMailTakeAuto});
}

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
  RegisterMoveKind(kMoveGuildStore, TMoveKind{&SettleDeposit, {}});
}

}  // namespace quarn
