#include "app/AppConsoleMoves.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/worker/DbMoves.h"
#include "foundation/Log.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/items/PlayMoney.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

bool AppPostMoveRecord(std::uint32_t ident, void* record);  // AppMoves.cpp

namespace {

// The money a bound-gold decrease may take in its place.
constexpr std::int32_t kConsoleIngotId = 2;

// The answers waiting for their move's outcome, by move id: the step's
// end tells the outcome, and the player's own thread answers once the
// side is applied or given back (a query after the answer sees it); a
// player no longer online is answered by the step's end.
struct TConsoleMoveReply {
  std::function<void(TCmdMoved)> reply;
  std::optional<TCmdMoved> outcome;
};
std::mutex g_ConsoleReplyMu;
std::map<std::string, TConsoleMoveReply> g_ConsoleReplies;

void PutReply(const std::string& sId, std::function<void(TCmdMoved)> done) {
  std::lock_guard<std::mutex> g(g_ConsoleReplyMu);
  g_ConsoleReplies[sId] = TConsoleMoveReply{std::move(done), std::nullopt};
}

TConsoleMoveReply TakeReply(const std::string& sId) {
  std::lock_guard<std::mutex> g(g_ConsoleReplyMu);
  const auto it = g_ConsoleReplies.find(sId);
  if (it == g_ConsoleReplies.end()) return {};
  TConsoleMoveReply r = std::move(it->second);
  g_ConsoleReplies.erase(it);
  return r;
}

bool PlayerHere(const std::string& sUserID) {
  auto* p = dynamic_cast<TPlayObject*>(WorldSubsystems().OnlinePlayer(sUserID));
  return p && ValidCret(p);
}

// The step's end: the outcome is kept for the player's thread, or
// answered now when the player has gone.
void OutcomeKnown(const std::string& sId, const std::string& sUserID, TCmdMoved m) {
  {
    std::lock_guard<std::mutex> g(g_ConsoleReplyMu);
    const auto it = g_ConsoleReplies.find(sId);
    if (it == g_ConsoleReplies.end()) return;
    it->second.outcome = m;
  }
  if (PlayerHere(sUserID)) return;
  if (TConsoleMoveReply r = TakeReply(sId); r.reply) r.reply(m);
}

// The move's outcome as the console tells it: a key found moved before
// counts as done only when one of its rows stands for the same request.
TCmdMoved ConsoleOutcome(const TMoveStep& s, TMoveOutcome o, const std::string& sig) {
  switch (o) {
    case TMoveOutcome::Committed: return TCmdMoved::Done;
    case TMoveOutcome::Before:
      for (const TLedgerRow& r : s.earlier)
        if (LedgerRequestOf(r.sSide) == sig) return TCmdMoved::Done;
      return TCmdMoved::Other;
    case TMoveOutcome::Declined:
    case TMoveOutcome::Refused: break;
  }
  return TCmdMoved::NotNow;
}

std::string SigOfBody(const std::string& sBody) {
  const nlohmann::json b = nlohmann::json::parse(sBody, nullptr, false);
  return b.is_object() && b.contains("sig") && b["sig"].is_string() ? b["sig"].get<std::string>() : std::string();
}

// The move's step: nothing of the game database's own but the key; the
// player's row carries what the request stood for.
bool SettleConsole(const std::string& sUserID, const TRecordMove& move) {
  const std::string sig = SigOfBody(move.sBody);
  std::unique_ptr<TMoveStep> step = NewMoveStep(sUserID, move);
  for (TLedgerSide& side : step->sides) side.sSide = LedgerWithRequest(side.sSide, sig);
  step->done = [sig](TMoveStep& s, TMoveOutcome o) {
    const TCmdMoved m = ConsoleOutcome(s, o, sig);
    if (m == TCmdMoved::Other)
      OutErrorLog("backend command: move " + s.sId + " of " + s.sUserID +
                  " was keyed before by another request; nothing moved");
    OutcomeKnown(s.sId, s.sUserID, m);
  };
  TMoveStep* raw = step.release();
  if (AppPostMoveRecord(kMoveStepRequest, raw)) return true;
  delete raw;
  return false;
}

// On the player's thread, its side applied or given back.
void AnsweredConsole(TPlayObject&, const TRecordMove& note, TMoveOutcome o) {
  TConsoleMoveReply r = TakeReply(note.sId);
  if (!r.reply) return;
  r.reply(r.outcome.value_or(o == TMoveOutcome::Committed ? TCmdMoved::Done : TCmdMoved::NotNow));
}

// The balances a decrease of money `id` may change.
std::vector<std::pair<std::int32_t, std::int64_t>> Balances(TPlayObject& p, std::int32_t id) {
  std::vector<std::pair<std::int32_t, std::int64_t>> out{{id, p.QueryMoney(id)}};
  if (id != kConsoleIngotId) out.emplace_back(kConsoleIngotId, p.QueryMoney(kConsoleIngotId));
  return out;
}

}  // namespace

bool AppConsoleBeginMove(TPlayObject& p, const std::string& sKey, const std::string& sSig, const TMoveSide& side,
                         std::function<void(TCmdMoved)> done) {
  PutReply(sKey, std::move(done));
  TRecordMove move;
  move.sId = sKey;
  move.sKind = kMoveConsole;
  move.sBody = nlohmann::json{{"sig", sSig}}.dump();
  if (BeginMove(p, std::move(move), side)) return true;
  if (TConsoleMoveReply r = TakeReply(sKey); r.reply) r.reply(TCmdMoved::NotNow);
  return false;
}

void AppConsoleMoveMoney(TPlayObject& p, const TCmdMoney& m, std::function<void(TCmdMoved)> done) {
  if (!CanNoteMove(p, kMoveConsole)) {
    // No record here to note the move in (a cross server's player): the
    // home server keeps the record.
    done(p.ChangeMoney(m.nId, m.op, m.nCount, 0, m.sReason, true) ? TCmdMoved::Done : TCmdMoved::Refused);
    return;
  }
  const std::string key = m.sKey.empty() ? NewMoveId() : m.sKey;
  if (MoveNoted(p, key)) {
    OutDataLog("backend command: request " + key + " on " + p.m_sUserID + " is still on its way; asked again later");
    done(TCmdMoved::NotNow);
    return;
  }
  TMoveSide side;
  side.sWhy = m.sReason;
  if (m.op == '-') {
    // Taken at once (what it takes, a bound gold's ingots included), and
    // given back unless the move commits.
    const auto before = Balances(p, m.nId);
    if (!p.ChangeMoney(m.nId, '-', m.nCount, 0, m.sReason, true)) {
      done(TCmdMoved::Refused);
      return;
    }
    for (const auto& [id, was] : before)
      if (const std::int64_t d = p.QueryMoney(id) - was; d != 0) side.money.emplace_back(id, d);
  } else if (!MoneyAddAccepted(m.nId, m.nCount)) {
    // Refused by the currencies (experience asked as money is given as
    // experience and refused, as ChangeMoney does it).
    done(p.ChangeMoney(m.nId, '+', m.nCount, 0, m.sReason, true) ? TCmdMoved::Done : TCmdMoved::Refused);
    return;
  } else {
    side.money.emplace_back(m.nId, static_cast<std::int64_t>(m.nCount));
  }
  if (AppConsoleBeginMove(p, key, m.sSig, side, std::move(done))) return;
  OutErrorLog("backend command: request " + key + " on " + p.m_sUserID + " cannot be begun; nothing moved");
  TRecordMove held;
  held.sId = key;
  held.sKind = kMoveConsole;
  held.sSide = MoveSideText(side);
  UndoMove(p, held);
}

void AppInstallConsoleMoves() { RegisterMoveKind(kMoveConsole, TMoveKind{&SettleConsole, &AnsweredConsole}); }

}  // namespace quarn
