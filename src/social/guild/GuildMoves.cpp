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

bool PostGuildStep(std::unique_ptr<TMoveStep> step) {
  const auto links = GuildMoveLinks();
  return links->post && links->post(std::move(step));
}

// The founding is one transaction: the founder's side (the price and the
// horn out) with the guild's rows held for it, which go to the worker in
// order right behind it once it is committed; a founding refused has its
// guild closed and its price given back (the founder's record).
bool SettleFounding(const std::string& sUserID, const TRecordMove& move) {
  TFounding f;
  if (!ReadFounding(move.sBody, f)) {
    OutErrorLog("guild founding " + move.sId + " of " + sUserID + " names no guild: " + move.sBody);
    return false;
  }
  auto step = NewMoveStep(sUserID, move);
  step->done = [f](TMoveStep& s, TMoveOutcome o) {
    TGuildManager* m = GuildManager();
    TGUild* g = m ? m->FindGuildById(f.sGuildID) : nullptr;
    if (o == TMoveOutcome::Committed || o == TMoveOutcome::Before) {
      if (g) g->ReleaseRows();
      return;
    }
    OutErrorLog("guild founding " + s.sId + " of " + s.sUserID + " was " +
                (o == TMoveOutcome::Declined ? "declined" : "refused") + ": the guild " + f.sName +
                " is not founded; its price goes back");
    if (g && m) m->DELGUILD(f.sName, false);
  };
  return PostGuildStep(std::move(step));
}

constexpr char kTakenTitle[] = "行会仓库取出";

std::string ItemMailItems(const TUserItem& item) { return RefundMailItems(0, 0, &item); }

// The deposit: the storage takes the item now (poured into like stacks),
// and the guild's save whose row holds it writes the depositor's ledger
// row in its transaction; a guild gone or a full storage declines it, and
// the item goes back to the depositor's bag.
bool SettleDeposit(const std::string& sUserID, const TRecordMove& move) {
  const nlohmann::json j = nlohmann::json::parse(move.sBody, nullptr, false);
  const std::string guildId = j.is_object() ? j.value("guild", std::string()) : std::string();
  auto item = std::make_shared<TUserItem>();
  if (!j.is_object() || item->Fromstring(j.value("item", std::string()), true) == 0 || item->GetwIndex() <= 0) {
    OutErrorLog("guild deposit " + move.sId + " of " + sUserID + " carries no item: " + move.sBody.substr(0, 400));
    return false;
  }
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildById(guildId) : nullptr;
  if (!g || g->IsClosed()) {
    OutErrorLog("guild deposit " + move.sId + " of " + sUserID + ": the guild is gone; the item stays");
    return false;
  }
  bool full = false;
  {
    std::lock_guard<std::recursive_mutex> l(g->StorageLock());
    auto& list = g->StorageItems();
    // Poured into like stacks first, as a deposit is.
    const TItem* def = StdItemOf(item->GetwIndex());
    std::int32_t n = StackPieces(item->GetnOverLap());
    std::int32_t room = 0;
    if (def && def->nOverLap > 1)
      for (const auto& e : list)
        if (e && e->GetwIndex() == item->GetwIndex() && e->GetnOverLap() < def->nOverLap)
          room += def->nOverLap - e->GetnOverLap();
    if (n > room && static_cast<std::int64_t>(list.size()) >= g->m_StorageMaxCount) {
      full = true;
    } else {
      if (def && def->nOverLap > 1)
        for (const auto& e : list) {
          if (!e || e->GetwIndex() != item->GetwIndex() || e->GetnOverLap() >= def->nOverLap) continue;
          const std::int32_t moved = std::min(n, def->nOverLap - e->GetnOverLap());
          e->SetnOverLap(e->GetnOverLap() + moved);
          n -= moved;
          if (n == 0) break;
        }
      if (n > 0) {
        std::unique_ptr<TUserItem> stored;
        item->CloneTo(stored);
        if (def && def->nOverLap > 1) stored->SetnOverLap(n);
        stored->btWhere = kGuildStorageWhere;
        list.push_back(std::move(stored));
      }
      // The ledger row goes with the first save whose state holds the item.
      TGuildSaveMove owed{move.sId, sUserID, std::nullopt, move.sKind, move.sSide, nullptr};
      owed.inflight = NewMoveStep(sUserID, move)->inflight;
      g->OweMove(std::move(owed));
    }
  }
  if (full) {
    OutErrorLog("guild deposit " + move.sId + " of " + sUserID + ": the storage is full; the item stays");
    return false;
  }
  g->SaveGuildInfoFile();
  return true;
}

}  // namespace

bool BeginGuildDeposit(TPlayObject& p, TGUild& g, const TUserItem& item) {
  const nlohmann::json body{{"guild", g.sGuildID}, {"item", UserItemAsString(&item, true)}};
  TMoveSide side;
  side.out.push_back(MoveItemText(item));
  return BeginMove(p, TRecordMove{NewMoveId(), kMoveGuildStore, body.dump()}, side);
}

bool GuildTakeByMail(TPlayObject& p, TGUild& g, const TUserItem& item) {
  if (!MoveKindKnown(kMoveGuildStore) || IsKuaFu()) return false;
  g.OweMove(TGuildSaveMove{{}, {}, TMailInfo{0, p.m_sUserID, kRefundSender, kTakenTitle, {}, ItemMailItems(item)}});
  return true;
}

TSqlStatus GuildSaveMovesWrite(TDbThread& db, const TGuildInfo& g, TMoveStep& step) {
  step.sides.clear();
  for (const TGuildSaveMove& m : g.moves) {
    if (!m.sMoveId.empty() && !m.sUserID.empty()) {
      TLedgerSide side{m.sUserID, m.sSide.empty() ? std::string("{}") : m.sSide, 0};
      bool before = false;
      const TSqlStatus st = LedgerWriteSide(db, m.sMoveId, m.sKind.empty() ? kMoveGuildStore : m.sKind, side, before);
      if (st != TSqlStatus::Ok) return st;
      step.sides.push_back(std::move(side));
    }
    if (m.mail) {
      const TSqlStatus st = MailMoveWrite(db, *m.mail, step);
      if (st != TSqlStatus::Ok) return st;
    }
  }
  return TSqlStatus::Ok;
}

void GuildSaveMovesDone(TDbThread& db, const TGuildInfo& g, TMoveStep& step) {
  std::size_t i = 0;
  for (const TGuildSaveMove& m : g.moves) {
    if (m.sMoveId.empty() || m.sUserID.empty()) continue;
    if (i >= step.sides.size()) break;
    // Each depositor's record takes its row now.
    TMoveStep one;
    one.sId = m.sMoveId;
    one.sUserID = m.sUserID;
    one.sKind = m.sKind;
    one.sides.push_back(step.sides[i++]);
    MoveOutcomeNotify(one, TMoveOutcome::Committed);
  }
  MailMoveNotify(step);
  // Each taken item's mail goes into its taker's bag (the take is the
  // taker's record's own move).
  for (const auto& [id, user] : step.mails)
    db.PostMsg(static_cast<std::uint32_t>(TM_GETMAILITEM), 0, new TMailRequest{user, {}, id, kMailTakeAuto});
}

void BeginGuildFounding(TPlayObject* founder, TGUild& g, const std::string& sMoveId, const std::string& sRefund) {
  const nlohmann::json body{{"guild", g.sGuildID}, {"name", g.sGuildName}, {"refund", sRefund}};
  // What the founder paid, as the refund's entries name it: currencies and
  // whole items.
  TMoveSide paid;
  const nlohmann::json refund = nlohmann::json::parse(sRefund, nullptr, false);
  if (refund.is_array())
    for (const nlohmann::json& e : refund) {
      if (!e.is_object()) continue;
      const std::string detail = e.value("ItemDetail", std::string());
      if (!detail.empty()) {
        paid.out.push_back(detail);
        continue;
      }
      const std::int64_t index = e.value("Index", std::int64_t{-1}), count = e.value("Count", std::int64_t{0});
      if (index >= 0 && index < 100 && count > 0) paid.money.emplace_back(static_cast<std::int32_t>(index), -count);
    }
  if (founder && BeginMove(*founder, TRecordMove{sMoveId, kMoveGuild, body.dump()}, paid)) return;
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
