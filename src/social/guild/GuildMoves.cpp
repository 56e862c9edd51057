#include "social/guild/GuildMoves.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/worker/DbGuilds.h"
#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildHeldRows.h"
#include "social/guild/GuildManager.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

std::mutex g_GuildMoveMu;
std::shared_ptr<const TGuildMoveLinks> g_GuildMoveLinks = std::make_shared<TGuildMoveLinks>();

std::shared_ptr<const TGuildMoveLinks> GuildMoveLinks() {
  std::lock_guard<std::mutex> g(g_GuildMoveMu);
  return g_GuildMoveLinks;
}

bool PostGuildStep(std::unique_ptr<TMoveStep> step) {
  const auto links = GuildMoveLinks();
  return links->post && links->post(std::move(step));
}

// A founding that is not written, as the founder is told.
constexpr std::int32_t kGuildFoundRefused = -4;

const char* OutcomeWord(TMoveOutcome o) { return o == TMoveOutcome::Declined ? "declined" : "refused"; }

bool Written(TMoveOutcome o) { return o == TMoveOutcome::Committed || o == TMoveOutcome::Before; }

// ---- founding ----

struct TFounding {
  std::string sGuildID, sName;
  std::int32_t nAnswer = 0;
};

bool ReadFounding(const std::string& sBody, TFounding& f) {
  const nlohmann::json j = nlohmann::json::parse(sBody, nullptr, false);
  if (!j.is_object()) return false;
  f.sGuildID = j.value("guild", std::string());
  f.sName = j.value("name", std::string());
  f.nAnswer = j.value("answer", 0);
  return !f.sGuildID.empty();
}

// The founding is one transaction: the founder's side with every row the
// guild holds when it runs (its first row and the founder's member row
// among them); once it has committed, the variables held and the rows made
// since go on in order. A founding refused drops the guild's rows and the
// guild (the founder's record gets its price back).
bool SettleFounding(const std::string& sUserID, const TRecordMove& move) {
  TFounding f;
  if (!ReadFounding(move.sBody, f)) {
    OutErrorLog("guild founding " + move.sId + " of " + sUserID + " names no guild: " + move.sBody);
    return false;
  }
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildById(f.sGuildID) : nullptr;
  std::shared_ptr<TGuildHeldRows> held = g ? g->HeldRows() : nullptr;
  if (!held || !held->Holding() || held->m_sMoveId != move.sId) {
    OutErrorLog("guild founding " + move.sId + " of " + sUserID + ": the guild " + f.sName + " holds no rows of it");
    return false;
  }
  auto step = NewMoveStep(sUserID, move);
  // What the last run wrote (a run asked again after a lost connection
  // writes the held rows again, and those held since).
  struct TWritten {
    std::size_t rows = 0;
    std::vector<std::unique_ptr<TVarInfo>> vars;
  };
  auto written = std::make_shared<TWritten>();
  step->run = [held, written](TDbThread& t, TMoveStep&) {
    TDbGuildRowsNow now(t);
    written->rows = held->WriteHeld(now);
    written->vars = now.TakeVars();
    return now.Status();
  };
  step->done = [held, written, f](TMoveStep& s, TMoveOutcome o) {
    IGuildStore* store = IsKuaFu() ? nullptr : GuildStore();
    if (Written(o)) {
      if (store)
        for (auto& v : written->vars) store->PostVar(std::move(v));
      written->vars.clear();
      held->Release(store, written->rows);
      return;
    }
    OutErrorLog("guild founding " + s.sId + " of " + s.sUserID + " was " + OutcomeWord(o) + ": the guild " + f.sName +
                " is not founded; its price goes back");
    held->Drop();
    TGuildManager* gm = GuildManager();
    if (TGUild* g = gm ? gm->FindGuildById(f.sGuildID) : nullptr) g->DeleteOnWorldThread();
  };
  return PostGuildStep(std::move(step));
}

void FoundingAnswered(TPlayObject& p, const TRecordMove& note, TMoveOutcome o) {
  TFounding f;
  if (!ReadFounding(note.sBody, f)) return;
  const bool ok = Written(o);
  switch (static_cast<TFoundingAnswer>(f.nAnswer)) {
    case TFoundingAnswer::Client:
      p.SendDefMessage(SM_BUILDGUILD_OK, ok ? 0 : kGuildFoundRefused, 0, 0, 0, {});
      break;
    case TFoundingAnswer::Official:
      if (ok)
        p.SendDefMessage(SM_BUILDGUILD_OK, 0, 0, 0, 0, {});
      else
        p.SendDefMessage(SM_BUILDGUILD_FAIL, kGuildFoundRefused, 0, 0, 0, {});
      break;
    case TFoundingAnswer::None: break;
  }
}

// ---- storage ----

struct TStorageMove {
  std::string sGuildID;
  std::unique_ptr<TUserItem> item;
  bool bSplit = false;
  std::int64_t nLeft = 0;
  std::string sEntryKey;
};

bool ReadStorageMove(const std::string& sBody, TStorageMove& m) {
  const nlohmann::json j = nlohmann::json::parse(sBody, nullptr, false);
  if (!j.is_object()) return false;
  m.sGuildID = j.value("guild", std::string());
  m.bSplit = j.value("split", 0) != 0;
  m.nLeft = j.value("left", std::int64_t{0});
  m.sEntryKey = j.value("entry", std::string());
  m.item = std::make_unique<TUserItem>();
  return m.item->Fromstring(j.value("item", std::string()), true) != 0 && m.item->GetwIndex() > 0;
}

std::string StorageBody(const TGUild& g, const TUserItem& item, bool bSplit) {
  return nlohmann::json{{"guild", g.sGuildID}, {"item", UserItemAsString(&item, true)}, {"split", bSplit ? 1 : 0}}
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The guild's open storage of that id (nullptr: gone).
// The guild a member's storage move begins on, while its begin holds the
// storage's lock: the move takes it as it is, without the manager's lock
// (which comes before the storage's).
thread_local TGUild* t_BeginningOn = nullptr;

struct TBeginningOn {
  explicit TBeginningOn(TGUild& g) { t_BeginningOn = &g; }
  ~TBeginningOn() { t_BeginningOn = nullptr; }
};

TGUild* OpenGuild(const std::string& sGuildID) {
  if (t_BeginningOn && t_BeginningOn->sGuildID == sGuildID) return t_BeginningOn->IsClosed() ? nullptr : t_BeginningOn;
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildById(sGuildID) : nullptr;
  return g && !g->IsClosed() ? g : nullptr;
}

// The member's move owed to the guild's next save: in flight until the
// save that carries it is written.
void OweToNextSave(TGUild& g, const std::string& sUserID, const TRecordMove& move) {
  TGuildSaveMove owed{move.sId, sUserID, move.sKind, move.sSide, nullptr};
  owed.inflight = NewMoveStep(sUserID, move)->inflight;
  g.OweMove(std::move(owed));
}

// The deposit: the storage takes the item now (poured into like stacks);
// the guild's save whose row holds it writes the depositor's ledger row.
// A guild gone or a full storage: not begun (the item stays the
// depositor's).
bool SettleDeposit(const std::string& sUserID, const TRecordMove& move) {
  TStorageMove d;
  if (!ReadStorageMove(move.sBody, d)) {
    OutErrorLog("guild deposit " + move.sId + " of " + sUserID + " carries no item: " + move.sBody.substr(0, 400));
    return false;
  }
  TGUild* g = OpenGuild(d.sGuildID);
  if (!g) {
    OutErrorLog("guild deposit " + move.sId + " of " + sUserID + ": the guild is gone; the item stays");
    return false;
  }
  std::lock_guard<std::recursive_mutex> l(g->StorageLock());
  auto& list = g->StorageItems();
  const TItem* def = StdItemOf(d.item->GetwIndex());
  const bool stacks = def && def->nOverLap > 1;
  std::int32_t n = StackPieces(d.item->GetnOverLap());
  std::int32_t room = 0;
  if (stacks)
    for (const auto& e : list)
      if (e && e->GetwIndex() == d.item->GetwIndex() && e->GetnOverLap() < def->nOverLap)
        room += def->nOverLap - e->GetnOverLap();
  if (n > room && static_cast<std::int64_t>(list.size()) >= g->m_StorageMaxCount) {
    OutErrorLog("guild deposit " + move.sId + " of " + sUserID + ": the storage is full; the item stays");
    return false;
  }
  if (stacks)
    for (const auto& e : list) {
      if (!e || e->GetwIndex() != d.item->GetwIndex() || e->GetnOverLap() >= def->nOverLap) continue;
      const std::int32_t moved = std::min(n, def->nOverLap - e->GetnOverLap());
      e->SetnOverLap(e->GetnOverLap() + moved);
      n -= moved;
      if (n == 0) break;
    }
  if (n > 0) {
    std::unique_ptr<TUserItem> stored;
    d.item->CloneTo(stored);
    if (stacks) stored->SetnOverLap(n);
    stored->btWhere = kGuildStorageWhere;
    list.push_back(std::move(stored));
  }
  OweToNextSave(*g, sUserID, move);
  return true;
}

// The take: the item has left the storage; the guild's save whose row no
// longer holds it writes the taker's ledger row (the item in, the
// contribution out).
bool SettleTake(const std::string& sUserID, const TRecordMove& move) {
  TStorageMove t;
  if (!ReadStorageMove(move.sBody, t)) {
    OutErrorLog("guild take " + move.sId + " of " + sUserID + " carries no item: " + move.sBody.substr(0, 400));
    return false;
  }
  TGUild* g = OpenGuild(t.sGuildID);
  if (!g) {
    OutErrorLog("guild take " + move.sId + " of " + sUserID + ": the guild is gone");
    return false;
  }
  std::lock_guard<std::recursive_mutex> l(g->StorageLock());
  OweToNextSave(*g, sUserID, move);
  return true;
}

void StorageAnswered(TPlayObject& p, const TRecordMove& note, TMoveOutcome o) {
  TStorageMove m;
  if (!ReadStorageMove(note.sBody, m)) return;
  if (note.sKind == kMoveGuildStore)
    GuildStorageStoredAnswer(p, Written(o), m.bSplit, *m.item);
  else
    GuildStorageTakenAnswer(p, Written(o), m.item->MakeIndexEx(), m.bSplit, m.nLeft, m.sEntryKey);
}

// The moves a save carries that are a member's side (the others are skipped
// on both ends alike).
bool IsMemberMove(const TGuildSaveMove& m) { return !m.sMoveId.empty() && !m.sUserID.empty(); }

}  // namespace

bool BeginGuildFounding(TPlayObject* founder, TGUild& g, const std::string& sMoveId, const TMoveSide& paid,
                        TFoundingAnswer answer) {
  if (founder && !sMoveId.empty()) {
    const nlohmann::json body{
        {"guild", g.sGuildID}, {"name", g.sGuildName}, {"answer", static_cast<std::int32_t>(answer)}};
    TRecordMove move;
    move.sId = sMoveId;
    move.sKind = kMoveGuild;
    move.sBody = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (BeginMove(*founder, std::move(move), paid)) return true;
  }
  // No record to note it in: the founder's record is queued first, what
  // comes back of the price (the rest of a stack) comes now, then the rows.
  if (founder) {
    for (const std::string& text : paid.in) {
      auto item = std::make_unique<TUserItem>();
      if (item->Fromstring(text, true) == 0 || item->GetwIndex() <= 0) continue;
      item->btWhere = kBagWherePlain;
      if (!founder->AddItemToBag(item, true, 0, false) && item)
        OutErrorLog("guild founding of " + founder->m_sUserID + ": " + item->MakeIndexEx() + " found no room nor mail");
    }
    TPlayManager::SaveAfterMove(founder);
  }
  g.ReleaseRows();
  return false;
}

bool BeginGuildDeposit(TPlayObject& p, TGUild& g, const TUserItem& stored, TMoveSide left, std::int64_t nContri,
                       bool bSplit) {
  if (nContri > 0) left.vals.emplace_back(kGuildSysValContri, nContri);
  TRecordMove move;
  move.sId = NewMoveId();
  move.sKind = kMoveGuildStore;
  move.sBody = StorageBody(g, stored, bSplit);
  const TBeginningOn on(g);
  return BeginMove(p, std::move(move), left);
}

bool BeginGuildTake(TPlayObject& p, TGUild& g, const TUserItem& item, std::int64_t nCost, bool bSplit,
                    std::int64_t nLeft, const std::string& sEntryKey) {
  TMoveSide side;
  side.in.push_back(MoveItemText(item));
  if (nCost > 0) side.vals.emplace_back(kGuildSysValContri, -nCost);
  nlohmann::json body = nlohmann::json::parse(StorageBody(g, item, bSplit));
  body["left"] = nLeft;
  body["entry"] = sEntryKey;
  TRecordMove move;
  move.sId = NewMoveId();
  move.sKind = kMoveGuildTake;
  move.sBody = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const TBeginningOn on(g);
  return BeginMove(p, std::move(move), side);
}

TSqlStatus GuildSaveMovesWrite(TDbThread& db, const TGuildInfo& g, TMoveStep& step) {
  step.sides.clear();
  step.sOut.clear();
  for (const TGuildSaveMove& m : g.moves) {
    if (!IsMemberMove(m)) continue;
    TLedgerSide side{m.sUserID, m.sSide.empty() ? std::string("{}") : m.sSide, 0};
    bool before = false;
    const TSqlStatus st = LedgerWriteSide(db, m.sMoveId, m.sKind.empty() ? kMoveGuildStore : m.sKind, side, before);
    if (st != TSqlStatus::Ok) return st;
    step.sides.push_back(std::move(side));
    step.sOut.push_back(before ? 'b' : 'c');  // each row as written now or found (asked again)
  }
  return TSqlStatus::Ok;
}

void GuildSaveMovesDone(TDbThread&, const TGuildInfo& g, TMoveStep& step) {
  std::size_t i = 0;
  for (const TGuildSaveMove& m : g.moves) {
    if (!IsMemberMove(m)) continue;
    if (i >= step.sides.size()) break;
    // Each member's record takes its row now.
    TMoveStep one;
    one.sId = m.sMoveId;
    one.sUserID = m.sUserID;
    one.sKind = m.sKind;
    one.sides.push_back(step.sides[i]);
    const bool before = i < step.sOut.size() && step.sOut[i] == 'b';
    ++i;
    MoveOutcomeNotify(one, before ? TMoveOutcome::Before : TMoveOutcome::Committed);
  }
}

void InstallGuildMoves(TGuildMoveLinks links) {
  {
    std::lock_guard<std::mutex> g(g_GuildMoveMu);
    g_GuildMoveLinks = std::make_shared<const TGuildMoveLinks>(std::move(links));
  }
  RegisterMoveKind(kMoveGuild, TMoveKind{&SettleFounding, &FoundingAnswered});
  RegisterMoveKind(kMoveGuildStore, TMoveKind{&SettleDeposit, &StorageAnswered});
  RegisterMoveKind(kMoveGuildTake, TMoveKind{&SettleTake, &StorageAnswered});
}

}  // namespace quarn
