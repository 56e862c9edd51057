#include "player/PlayMoves.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/NeverRepeat.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

std::mutex g_MoveMu;
std::map<std::string, TMoveKind> g_MoveKinds;
TMoveStoreLink g_MoveLink;

bool FindMoveKind(const std::string& sKind, TMoveKind& out) {
  std::lock_guard<std::mutex> g(g_MoveMu);
  auto it = g_MoveKinds.find(sKind);
  if (it == g_MoveKinds.end()) return false;
  out = it->second;
  return true;
}

TMoveStoreLink MoveLink() {
  std::lock_guard<std::mutex> g(g_MoveMu);
  return g_MoveLink;
}

void SettleMove(const std::string& sUserID, const TRecordMove& move, bool atLoad) {
  TMoveKind kind;
  if (!FindMoveKind(move.sKind, kind) || !kind.settle) {
    OutErrorLog("move " + move.sId + " of " + sUserID + ": no step for its kind " + move.sKind +
                "; the record keeps its note");
    return;
  }
  try {
    kind.settle(sUserID, move, atLoad);
  } catch (const std::exception& e) {
    OutErrorLog("move " + move.sId + " of " + sUserID + ": its step failed to start; the record keeps its note", e);
  }
}

// The online player of that user id, on its own thread.
void OnMovePlayer(const std::string& sUserID, std::function<void(TPlayObject&)> f) {
  auto* p = dynamic_cast<TPlayObject*>(WorldSubsystems().OnlinePlayer(sUserID));
  if (!p || !ValidCret(p)) return;
  p->RunOnOwnerThread([sUserID, f = std::move(f)](TBaseObject* o) {
    auto* q = dynamic_cast<TPlayObject*>(o);
    if (q && q->m_sUserID == sUserID) f(*q);
  });
}

bool MovesHere() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return !cfg || cfg->nKuafuServer == 0;
}

}  // namespace

void RegisterMoveKind(const std::string& sKind, TMoveKind kind) {
  std::lock_guard<std::mutex> g(g_MoveMu);
  g_MoveKinds[sKind] = std::move(kind);
}

bool MoveKindKnown(const std::string& sKind) {
  std::lock_guard<std::mutex> g(g_MoveMu);
  auto it = g_MoveKinds.find(sKind);
  return it != g_MoveKinds.end() && it->second.settle;
}

std::string NewMoveId() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return "m" + std::to_string(cfg ? cfg->nServerId : 0) + "." + std::to_string(ItemNumberCounter().Next());
}

bool CanNoteMove(const TPlayObject& p, const std::string& sKind) {
  return MovesHere() && !p.DummyObject() && !p.IsHero() && MoveKindKnown(sKind);
}

namespace {

// Notes the move, runs `before` (what moves with the note in the same
// save) and saves the record at once.
bool BeginMoveWith(TPlayObject& p, const TRecordMove& move, const std::function<void()>& before) {
  if (!CanNoteMove(p, move.sKind)) return false;
  if (!RecordMoveAdd(p.m_sAttrJson, move)) {
    OutErrorLog("move " + move.sId + " of " + p.m_sUserID + " cannot be noted in its record; moved the old way");
    return false;
  }
  if (before) before();
  const std::string user = p.m_sUserID;
  if (!TPlayManager::SaveMoveNow(&p, [user, move] { SettleMove(user, move, false); })) {
    if (before)
      OutErrorLog("move " + move.sId + " of " + p.m_sUserID + ": the record could not be queued; its next save "
                  "carries the move");
    else
      RecordMoveDrop(p.m_sAttrJson, move.sId);
    return static_cast<bool>(before);
  }
  return true;
}

}  // namespace

bool BeginMove(TPlayObject& p, const TRecordMove& move) { return BeginMoveWith(p, move, {}); }

bool BeginMovePair(TPlayObject& a, const TRecordMove& ma, TPlayObject& b, const TRecordMove& mb) {
  if (!CanNoteMove(a, ma.sKind) || !CanNoteMove(b, mb.sKind)) return false;
  if (!RecordMoveAdd(a.m_sAttrJson, ma)) return false;
  if (!RecordMoveAdd(b.m_sAttrJson, mb)) {
    RecordMoveDrop(a.m_sAttrJson, ma.sId);
    return false;
  }
  const std::string ua = a.m_sUserID, ub = b.m_sUserID;
  if (!TPlayManager::SaveAfterMove(&a, [ua, ma] { SettleMove(ua, ma, false); }, &b,
                                   [ub, mb] { SettleMove(ub, mb, false); })) {
    RecordMoveDrop(a.m_sAttrJson, ma.sId);
    RecordMoveDrop(b.m_sAttrJson, mb.sId);
    return false;
  }
  return true;
}

void MoveSettled(const std::string& sUserID, const std::string& sId) {
  OnMovePlayer(sUserID, [sId](TPlayObject& q) { RecordMoveDrop(q.m_sAttrJson, sId); });
}

bool MoveNoted(const TPlayObject& p, const std::string& sId) { return RecordMoveHas(p.m_sAttrJson, sId); }

void SetMoveStoreLink(TMoveStoreLink link) {
  std::lock_guard<std::mutex> g(g_MoveMu);
  g_MoveLink = std::move(link);
}

void SettleMovesAtLogon(TPlayObject& p) {
  if (!MovesHere() || p.DummyObject() || p.IsHero() || p.m_sUserID.empty()) return;
  // The loaded record was stored: each move it notes asks its step again.
  // Only those: a move begun since the load (before this step, in the
  // log-on) is not stored yet, and its own save runs its step.
  const std::vector<TRecordMove> notes = RecordMoves(p.m_sAttrJsonLoaded);
  auto loaded = std::make_shared<std::set<std::string>>();
  for (const TRecordMove& m : notes) {
    loaded->insert(m.sId);
    SettleMove(p.m_sUserID, m, true);
  }
  const TMoveStoreLink link = MoveLink();
  if (!link.rows) return;
  const std::string user = p.m_sUserID;
  link.rows(user, [user, loaded](std::vector<TMoveRowView> rows) {
    if (rows.empty()) return;
    auto shared = std::make_shared<std::vector<TMoveRowView>>(std::move(rows));
    OnMovePlayer(user, [shared, loaded](TPlayObject& q) { SettleMoveRows(q, *shared, *loaded); });
  });
}

void SettleMoveRows(TPlayObject& p, const std::vector<TMoveRowView>& rows, const std::set<std::string>& loaded) {
  const TMoveStoreLink link = MoveLink();
  for (const TMoveRowView& row : rows) {
    // A move the loaded record notes is its note's to settle (its note
    // may be gone from memory by now, not yet from the stored record).
    if (loaded.count(row.sId) != 0) continue;
    if (!row.bOpen) {
      // The stored record holds no note of it: the move is over for it.
      if (link.drop) link.drop(row.sId, p.m_sUserID);
      continue;
    }
    // Taken meanwhile (a delivery of this session).
    if (RecordMoveHas(p.m_sAttrJson, row.sId)) continue;
    TMoveKind kind;
    if (!FindMoveKind(row.sKind, kind) || !kind.apply) {
      OutErrorLog("move " + row.sId + " waits for " + p.m_sUserID + " with a kind (" + row.sKind +
                  ") this server cannot apply; it keeps waiting");
      continue;
    }
    const TRecordMove m{row.sId, row.sKind, row.sBody};
    // The half the other record moved is applied now, noted with it and
    // saved; its step then marks it held.
    OutDebugLog("move " + row.sId + " (" + row.sKind + ") is applied to " + p.m_sUserID + " at its load");
    if (!BeginMoveWith(p, m, [&] { kind.apply(p, m); }))
      OutErrorLog("move " + row.sId + " cannot be noted in the record of " + p.m_sUserID + "; its row stays open");
  }
}

void InstallPlayMoves() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterPlayStep(TPlayStepKind::Logon, "open moves settled", &SettleMovesAtLogon); });
}

}  // namespace quarn
