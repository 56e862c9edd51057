// The command set: the name table, the hand-over of a request to its
// handler, and the waits that run through Tick (player reports, the SQL
// worker's reply slot, the offline grants). The handlers are in
// ConsoleCmdHandlers.cpp.
#include "services/console/ConsoleCmd.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "services/console/ConsoleCmdKit.h"
#include "services/console/ConsoleMask.h"

namespace quarn {

struct TConsoleCmd::TState {
  // Player reports: filled on the main window's thread, answered there.
  // `run` is shared with the posted work: 0 waiting, 1 taken by the
  // player's thread (it reports), 2 withdrawn by the time-out (the work
  // does nothing when it runs).
  struct TPlayerJob {
    quarn::Tick due = 0;
    TAnswer answer;
    std::string sTimeout;
    std::shared_ptr<std::atomic<int>> run;
    // Work that answers later: the answer when its reply is late, and when.
    bool later = false;
    std::string sLate;
    quarn::Tick lateDue = 0;
  };
  std::map<std::uint64_t, TPlayerJob> players;
  std::uint64_t nextJob = 1;

  struct TSlot {
    std::int32_t nIdent = 0;
    std::int64_t nParam = 0;
    std::string sUserID;
    std::function<std::string(bool, std::int64_t)> build;
    TAnswer answer;
    bool started = false;
    quarn::Tick due = 0;
  };
  std::deque<TSlot> slots;

  struct TAssistJob {
    std::string sUserID;
    std::int32_t nId = 0, nCount = 0;
    std::string sKey, sSig;
    TAnswer answer;
    quarn::Tick queuedUntil = 0;  // latest start
    std::int64_t handle = -1;
    quarn::Tick due = 0;
    bool cancelling = false;
  };
  std::deque<TAssistJob> assists;

  // Request ids of the money commands: the first outcome, and the repeats
  // that wait for it.
  struct TRequestRec {
    std::string sig;
    std::optional<std::string> outcome;
    std::vector<TAnswer> waiting;
  };
  std::map<std::string, TRequestRec> requests;
  std::deque<std::string> requestOrder;
};

namespace {
constexpr int kJobWaiting = 0, kJobTaken = 1, kJobWithdrawn = 2;
}  // namespace

TConsoleCmd::TConsoleCmd(IConsoleCmdHost& host, TPoster postMain)
    : m_host(host), m_post(std::move(postMain)), m(std::make_shared<TState>()) {
  RegistCmd();
}

TConsoleCmd::~TConsoleCmd() {
  // Work still waiting is dropped unanswered: the console closes its
  // connections at the stop.
  for (auto& a : m->assists)
    if (a.handle >= 0 && m_host.CancelAssist(a.handle)) m_host.EndAssist(a.handle);
}

void TConsoleCmd::Add(const char* name, THandler h) { m_lstMethod.emplace(LowerAscii(name), h); }

bool TConsoleCmd::HasCommand(const std::string& sName) const { return m_lstMethod.count(LowerAscii(sName)) > 0; }

std::size_t TConsoleCmd::Pending() const { return m->players.size() + m->slots.size() + m->assists.size(); }

void TConsoleCmd::HandleCommand(const std::string& text, TAnswer answer) {
  if (text.empty()) {
    answer({});
    return;
  }
  OutDebugLog("后台命令：" + MaskConsoleText(text));
  const TCmdJson req = ConsoleJsonDepth(text, kConsoleMaxDepth) > kConsoleMaxDepth
                           ? TCmdJson(TCmdJson::value_t::discarded)
                           : TCmdJson::parse(text, nullptr, false);
  if (!req.is_object()) {
    OutErrorLog("backend command: the request is no JSON object; not answered");
    answer({});
    return;
  }
  const std::string name = CmdText(req, "command");
  const auto it = m_lstMethod.find(LowerAscii(name));
  if (it == m_lstMethod.end() || !it->second) {
    answer({});
    return;
  }
  OutDebugLog("处理命令 (" + MaskConsoleText(text) + ")");
  try {
    it->second(*this, text, answer);
  } catch (const TCmdBadValue& e) {
    OutDataLog("backend command " + name + " refused: " + e.what());
    if (answer) {
      TCmdAnswerJson o = CmdAnswer(0);
      o["msg"] = e.what();
      answer(o.dump());
    }
  } catch (const std::exception& e) {
    OutErrorLog("backend command " + name, e);
    if (answer) answer({});
  }
}

void TConsoleCmd::OnPlayer(const std::string& sUserID, std::function<std::string(IConsoleCmdPlayer&)> fn,
                           TAnswer answer, std::string sTimeout) {
  RunOnPlayer(
      sUserID, [fn = std::move(fn)](IConsoleCmdPlayer& p, TAnswer reply) { reply(fn(p)); }, std::move(answer),
      std::move(sTimeout), std::nullopt);
}

void TConsoleCmd::OnPlayerLater(const std::string& sUserID,
                                std::function<void(IConsoleCmdPlayer&, TAnswer reply)> fn, TAnswer answer,
                                std::string sTimeout, std::string sLate) {
  RunOnPlayer(sUserID, std::move(fn), std::move(answer), std::move(sTimeout), std::move(sLate));
}

void TConsoleCmd::RunOnPlayer(const std::string& sUserID, std::function<void(IConsoleCmdPlayer&, TAnswer reply)> fn,
                              TAnswer answer, std::string sTimeout, std::optional<std::string> sLate) {
  const std::uint64_t id = m->nextJob++;
  auto run = std::make_shared<std::atomic<int>>(kJobWaiting);
  const quarn::Tick now = GetTickCount64();
  TState::TPlayerJob job;
  job.due = now + kPlayerReplyMs;
  job.answer = std::move(answer);
  job.sTimeout = sTimeout;
  job.run = run;
  if (sLate) {
    job.later = true;
    job.sLate = std::move(*sLate);
    job.lateDue = now + kPlayerReplyMs + kPlayerMovedMs;
  }
  m->players[id] = std::move(job);
  std::weak_ptr<TState> weak = m;
  const bool posted = m_host.OnPlayer(sUserID, [weak, post = m_post, id, run, sTimeout, sUserID,
                                                fn = std::move(fn)](IConsoleCmdPlayer& p) {
    int expect = kJobWaiting;
    if (!run->compare_exchange_strong(expect, kJobTaken)) {
      OutDebugLog("backend command: the work on " + sUserID + " came after its answer; not carried out");
      return;
    }
    // The reply may come from another thread (a move committed), once.
    auto once = std::make_shared<std::atomic<bool>>(false);
    TAnswer reply = [weak, post, id, once](std::string text) {
      if (once->exchange(true)) return;
      post([weak, id, text = std::move(text)]() mutable {
        auto st = weak.lock();
        if (!st) return;
        const auto it = st->players.find(id);
        if (it == st->players.end()) return;  // answered by the time-out, or as late
        TAnswer a = std::move(it->second.answer);
        st->players.erase(it);
        a(std::move(text));
      });
    };
    try {
      fn(p, reply);
    } catch (const std::exception& e) {
      OutErrorLog("backend command on " + sUserID, e);
      reply(sTimeout);
    }
  });
  if (!posted) {
    // Gone between the look-up and the post: the not-online answer.
    const auto it = m->players.find(id);
    TAnswer a = std::move(it->second.answer);
    m->players.erase(it);
    a(std::move(sTimeout));
  }
}

bool TConsoleCmd::Repeat(const std::string& sRequestId, const std::string& sig, TAnswer& answer) {
  if (sRequestId.empty()) return false;
  if (sRequestId.size() > kRequestIdMaxBytes) {
    OutErrorLog("backend command: a request id of " + std::to_string(sRequestId.size()) + " bytes is refused");
    answer(CmdState(0));
    return true;
  }
  const auto it = m->requests.find(sRequestId);
  if (it != m->requests.end()) {
    TState::TRequestRec& r = it->second;
    if (r.sig != sig) {
      OutErrorLog("backend command: request id " + sRequestId + " was used for another request; refused");
      answer(CmdOtherRequest());
    } else if (r.outcome) {
      OutDebugLog("backend command: request id " + sRequestId + " again; answered with its first outcome");
      answer(*r.outcome);
    } else {
      r.waiting.push_back(std::move(answer));
    }
    return true;
  }
  m->requests[sRequestId].sig = sig;
  m->requestOrder.push_back(sRequestId);
  // Forget the oldest finished ids beyond the bound.
  while (m->requestOrder.size() > kRequestIdsKept) {
    const auto old = m->requests.find(m->requestOrder.front());
    if (old != m->requests.end() && !old->second.outcome) break;
    if (old != m->requests.end()) m->requests.erase(old);
    m->requestOrder.pop_front();
  }
  std::weak_ptr<TState> weak = m;
  answer = [weak, sRequestId, first = std::move(answer)](std::string text) {
    std::vector<TAnswer> waiting;
    if (auto st = weak.lock()) {
      const auto r = st->requests.find(sRequestId);
      if (r != st->requests.end()) {
        waiting = std::move(r->second.waiting);
        // Not an outcome of this id: timed out (the next try asks the
        // ledger again), or the ledger holds the id for another request
        // (which the id stays with).
        if (text == CmdUnconfirmed() || text == CmdOtherRequest())
          st->requests.erase(r);
        else
          r->second.outcome = text;
      }
    }
    first(text);
    for (TAnswer& w : waiting) w(text);
  };
  return false;
}

void TConsoleCmd::SlotQuery(std::int32_t nIdent, std::int64_t nParam, const std::string& sUserID,
                            std::function<std::string(bool, std::int64_t)> build, TAnswer answer) {
  TState::TSlot s;
  s.nIdent = nIdent;
  s.nParam = nParam;
  s.sUserID = sUserID;
  s.build = std::move(build);
  s.answer = std::move(answer);
  m->slots.push_back(std::move(s));
  PollSlot(GetTickCount64());
}

void TConsoleCmd::Assist(const std::string& sUserID, std::int32_t nId, std::int32_t nCount, std::string sKey,
                         std::string sSig, TAnswer answer) {
  TState::TAssistJob j;
  j.sUserID = sUserID;
  j.nId = nId;
  j.nCount = nCount;
  j.sKey = std::move(sKey);
  j.sSig = std::move(sSig);
  j.answer = std::move(answer);
  j.queuedUntil = GetTickCount64() + kAssistQueueMs;
  m->assists.push_back(std::move(j));
  PollAssist(GetTickCount64());
}

void TConsoleCmd::Tick() {
  const quarn::Tick now = GetTickCount64();
  PollPlayers(now);
  PollSlot(now);
  PollAssist(now);
}

void TConsoleCmd::PollPlayers(quarn::Tick now) {
  for (auto it = m->players.begin(); it != m->players.end();) {
    if (!TickReached(now, it->second.due)) {
      ++it;
      continue;
    }
    // Withdrawn unless the player's thread has it in hand: then its report
    // (due at once) gives the answer; for work that answers later, by
    // its own time at the latest.
    int expect = kJobWaiting;
    if (!it->second.run->compare_exchange_strong(expect, kJobWithdrawn)) {
      if (it->second.later && TickReached(now, it->second.lateDue)) {
        TAnswer a = std::move(it->second.answer);
        std::string t = std::move(it->second.sLate);
        it = m->players.erase(it);
        OutDebugLog("backend command: the player's move was not committed in time; answered as timed out");
        a(std::move(t));
        continue;
      }
      ++it;
      continue;
    }
    TAnswer a = std::move(it->second.answer);
    std::string t = std::move(it->second.sTimeout);
    it = m->players.erase(it);
    OutDebugLog("backend command: the player did not report in time; the request is withdrawn");
    a(std::move(t));
  }
}

// One query at a time: it starts with an empty slot, and ends with its
// answer, a foreign or failed answer, or the time-out.
void TConsoleCmd::PollSlot(quarn::Tick now) {
  while (!m->slots.empty()) {
    TState::TSlot& s = m->slots.front();
    bool finished = false, got = false;
    std::int64_t value = 0;
    if (!s.started) {
      m_host.ClearDbReply();
      s.started = true;
      s.due = now + kDbReplyMs;
      if (!m_host.PostDbQuery(s.nIdent, s.nParam, s.sUserID)) finished = true;
    } else if (std::optional<bool> r = m_host.PollDbReply(s.nIdent, s.sUserID, value)) {
      finished = true;
      got = *r;
    } else if (TickReached(now, s.due)) {
      finished = true;
    }
    if (!finished) return;
    TState::TSlot done = std::move(s);
    m->slots.pop_front();
    done.answer(done.build(got, got ? value : 0));
  }
}

void TConsoleCmd::PollAssist(quarn::Tick now) {
  while (!m->assists.empty()) {
    TState::TAssistJob& j = m->assists.front();
    int state = -1;  // -1 waiting, 0 refused, 1 granted
    if (j.handle < 0) {
      if (TickReached(now, j.queuedUntil)) {
        OutErrorLog("assist: the grants before the one of " + j.sUserID + " took too long; not granted");
        state = 0;
      } else {
        j.handle = m_host.StartAssistOffline(j.sUserID, j.nId, j.nCount, j.sKey, j.sSig);
        j.due = now + kAssistOwnMs;
        if (j.handle < 0) state = 0;
      }
    }
    if (state < 0) {
      switch (m_host.AssistState(j.handle)) {
        case TCmdAssistState::Granted: state = 1; break;
        case TCmdAssistState::Failed: state = 0; break;
        case TCmdAssistState::Pending:
          // Overdue: cancelled unless the worker has it in hand, which
          // then ends it soon either way.
          if (TickReached(now, j.due) && m_host.CancelAssist(j.handle)) {
            OutErrorLog("assist: the offline grant of " + j.sUserID + " timed out; cancelled, not granted");
            state = 0;
          }
          break;
      }
    }
    if (state < 0) return;
    TState::TAssistJob done = std::move(j);
    m->assists.pop_front();
    if (done.handle >= 0) m_host.EndAssist(done.handle);
    done.answer(CmdState(state));
  }
}

}  // namespace quarn
