/*
 * Gives the web workers their shared record list, stop flag, drain wait and recovery file.
 * PostRecord hands a record to the thread's messages, the derived OnMsg puts it on the list with
 * Queue, and the derived OnRun removes it with TakeFirst. Derived classes call RestoreRecovery
 * when they begin and SaveRecovery when they end, so unsent records outlive a restart if a file is
 * named. m_mu guards the list and the stop flag; m_drainMu serves only the wait.
 */
#include "services/posts/WebPostWorker.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

namespace {
// The recovery file is private to the server's user: it may hold signed
// bodies.
constexpr unsigned kWebRecoveryMode = 0600;
// How long one step of the drain's wait rests at most (ms).
constexpr int kWebDrainStepMs = 5;
// A script request with headers is kept with this ident in the file.
constexpr std::uint32_t kWebRecoveryHttpIdent = TM_HTTPMSGFORCALLBACK;

// The ident decides which half of the record is written. WebRecoveryFromJson reads the same short
// names, so the two must change together.
nlohmann::json WebRecoveryToJson(const TWebRecoveryRec& r) {
  nlohmann::json j;
  j["ident"] = r.nIdent;
  if (r.nIdent == kWebRecoveryHttpIdent) {
    j["url"] = r.http.sUrl;
    j["post"] = r.http.boPost;
    j["body"] = r.http.sParam;
    j["head"] = r.http.sHead;
    j["npc"] = r.http.nNPCIdx;
  } else {
    j["json"] = r.post.boJson;
    j["url"] = r.post.sUrl;
    j["p1"] = r.post.sParam1;
    j["p2"] = r.post.sParam2;
    j["p3"] = r.post.sParam3;
    j["p4"] = r.post.sParam4;
    j["n1"] = r.post.nParam1;
    j["n2"] = r.post.nParam2;
  }
  return j;
}

// A missing member takes its default, so a line lacking some fields still loads; only a value that
// is no object is refused here.
bool WebRecoveryFromJson(const nlohmann::json& j, TWebRecoveryRec& r) {
  if (!j.is_object()) return false;
  r.nIdent = j.value("ident", 0u);
  if (r.nIdent == kWebRecoveryHttpIdent) {
    r.http.sUrl = j.value("url", "");
    r.http.boPost = j.value("post", false);
    r.http.sParam = j.value("body", "");
    r.http.sHead = j.value("head", "");
    r.http.nNPCIdx = j.value("npc", 0);
  } else {
    r.post.boJson = j.value("json", false);
    r.post.sUrl = j.value("url", "");
    r.post.sParam1 = j.value("p1", "");
    r.post.sParam2 = j.value("p2", "");
    r.post.sParam3 = j.value("p3", "");
    r.post.sParam4 = j.value("p4", "");
    r.post.nParam1 = j.value("n1", 0);
    r.post.nParam2 = j.value("n2", 0);
  }
  return true;
}
}  // namespace

bool SaveWebRecovery(const std::filesystem::path& file, const std::vector<TWebRecoveryRec>& recs) {
  std::error_code ec;
  if (recs.empty()) {
    // Nothing is left to send, so a file from an earlier stop must not stay and be read at the
    // next start.
    std::filesystem::remove(file, ec);
    return true;
  }
  std::string text;
  // One record per line works because dump escapes line breaks inside strings. The replace handler
  // swaps bytes that are not UTF-8 for a substitute character, where the default would throw.
  for (const TWebRecoveryRec& r : recs) text += WebRecoveryToJson(r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (!WriteFileAtomic(file.string(), text, kWebRecoveryMode)) {
    OutErrorLog("web posts: " + std::to_string(recs.size()) + " unsent records could not be written to " +
                file.string() + "; they are lost");
    return false;
  }
  OutErrorLog("web posts: " + std::to_string(recs.size()) + " unsent records written to " + file.string() +
              "; they are sent at the next start");
  return true;
}

std::vector<TWebRecoveryRec> TakeWebRecovery(const std::filesystem::path& file) {
  std::vector<TWebRecoveryRec> out;
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return out;
  std::string text;
  if (!ReadFileBytes(file.string(), text)) {
    OutErrorLog("web posts: cannot read " + file.string());
    // The file stays in place here, so a later start can try it again.
    return out;
  }
  std::size_t at = 0, bad = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    // A last line without a line break still counts and runs to the end of the text.
    if (nl == std::string::npos) nl = text.size();
    const std::string_view line(text.data() + at, nl - at);
    at = nl + 1;
    if (line.empty()) continue;
    TWebRecoveryRec r;
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !WebRecoveryFromJson(j, r)) {
      ++bad;
      continue;
    }
    out.push_back(std::move(r));
  }
  if (bad) OutErrorLog("web posts: " + std::to_string(bad) + " unreadable lines of " + file.string() + " skipped");
  // Removed once its records are in memory; left in place, it would have them queued again at the
  // next start.
  std::filesystem::remove(file, ec);
  OutDebugLog("web posts: " + std::to_string(out.size()) + " records of the last run queued again from " +
              file.string());
  return out;
}

TWebPostWorker::TWebPostWorker(std::string sName, std::filesystem::path recoveryFile)
    : TThreadPool(1, 1), m_sName(std::move(sName)), m_recovery(std::move(recoveryFile)) {
  // Uses the member, since the parameter sName has been moved from by now.
  SetThreadName(m_sName);
}

// On false the record is freed here; on true the message carries the raw pointer and OnMsg must
// take ownership.
bool TWebPostWorker::PostRecord(std::uint32_t nIdent, std::unique_ptr<TPostMsg> rec) {
  if (!rec) return false;
  {
    std::lock_guard<std::mutex> g(m_mu);
    if (m_stopping) {
      OutErrorLog(m_sName + ": a post (" + std::to_string(nIdent) + ") came after the stop began; dropped");
      return false;
    }
  }
  PostMsg(nIdent, 0, rec.release());
  return true;
}

std::size_t TWebPostWorker::QueuedCount() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_MsgList.size();
}

bool TWebPostWorker::Stopping() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_stopping;
}

void TWebPostWorker::BeginStop() {
  {
    std::lock_guard<std::mutex> g(m_mu);
    m_stopping = true;
  }
  NotifyDrain();
}

// The lock covers only the removal, so producers and counters do not wait while the caller sends
// the record.
std::unique_ptr<TPostMsg> TWebPostWorker::TakeFirst() {
  std::unique_ptr<TPostMsg> r;
  {
    std::lock_guard<std::mutex> g(m_mu);
    if (m_MsgList.empty()) return r;
    r = std::move(m_MsgList.front());
    m_MsgList.pop_front();
  }
  return r;
}

void TWebPostWorker::Queue(std::unique_ptr<TPostMsg> rec) {
  if (!rec) return;
  std::lock_guard<std::mutex> g(m_mu);
  m_MsgList.push_back(std::move(rec));
}

// Call it after a change to the queues or the stop flag, with m_mu released.
void TWebPostWorker::NotifyDrain() {
  { std::lock_guard<std::mutex> g(m_drainMu); }
  m_drained.notify_all();
}

// The deadline is a GetTickCount64 value, not a length of time. Emptiness is tested first, so a
// deadline already past still answers true when nothing waits.
bool TWebPostWorker::WaitDrained(std::uint64_t deadline) {
  for (;;) {
    // Messages first: a message handled has put its record on the list.
    if (MsgCount() == 0 && QueuedCount() == 0) return true;
    if (TickReached(GetTickCount64(), deadline)) return false;
    std::unique_lock<std::mutex> lk(m_drainMu);
    // The counts are read before m_drainMu is taken, so a notice can slip in between; the 5 ms
    // limit then brings the loop round again.
    m_drained.wait_for(lk, std::chrono::milliseconds(kWebDrainStepMs));
  }
}

void TWebPostWorker::RestoreRecovery() {
  for (TWebRecoveryRec& r : TakeWebRecovery(m_recovery)) {
    if (r.nIdent == kWebRecoveryHttpIdent)
      RestoreExtra(r);
    else
      Queue(std::make_unique<TPostMsg>(std::move(r.post)));
  }
}

// Empties the list into the file in queue order, followed by what the derived class adds. Without
// a file name the records are only counted in the log.
void TWebPostWorker::SaveRecovery() {
  std::vector<TWebRecoveryRec> recs;
  {
    std::lock_guard<std::mutex> g(m_mu);
    for (auto& p : m_MsgList) {
      TWebRecoveryRec r;
      // The record is finished, so its first ident no longer matters; 0 keeps it apart from the
      // header requests and sends it back to the plain list.
      r.nIdent = 0;
      r.post = *p;
      recs.push_back(std::move(r));
    }
    m_MsgList.clear();
  }
  // Called after m_mu is released, as the derived class takes its own lock in there.
  ExtraRecovery(recs);
  if (m_recovery.empty()) {
    if (!recs.empty()) OutErrorLog(m_sName + ": " + std::to_string(recs.size()) + " unsent records dropped at the stop");
    return;
  }
  SaveWebRecovery(m_recovery, recs);
}

}  // namespace quarn
