/*
 * Runs the file uploads, downloads and gate queries over HTTP, one thread per exchange, and hands
 * each outcome on as a TFileState through the post function. Start launches a thread and joins
 * those already finished; Execute builds the request, carries it out and turns the reply into a
 * result code or a gate address. Two mutexes divide the shared state: m_mu guards the thread lists
 * and the running count, m_handMu the moment of posting against Stop. Once Stop has returned,
 * every thread it took over is joined and nothing more is posted.
 */
#include "links/tong/TongFileJobs.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadName.h"
#include "foundation/UrlCoding.h"
#include "services/web/HttpEx.h"

namespace quarn {

namespace {

constexpr const char* kTongLoadPath = "/TelorLoad/";
constexpr const char* kTongGatePath = "/TelorGate/";
constexpr const char* kTongFormType = "Content-Type: application/x-www-form-urlencoded";
// Whole exchange at most (the read time-out ends a stalled one sooner).
constexpr int kTongHttpTotalMs = 60000;
// The code of a gate query that got no usable answer (the service's own
// codes are HTTP-like).
constexpr std::int32_t kTongGateNoAnswer = -1;

// The common part of all three exchanges; the upload adds its method and body afterwards.
THttpRequest TongJobRequest(const TTongJobSpec& spec, const std::atomic<bool>& cancel) {
  THttpRequest req;
  req.sUrl = TongJobUrl(spec);
  // A redirect may move a file within the service, never to another host:
  // an upload's script would go there, a download's script come from there.
  req.boFollowRedirects = true;
  req.boSameHostRedirects = true;
  req.nConnectTimeoutMs = kTongHttpTimeoutMs;
  req.nIdleTimeoutMs = kTongHttpTimeoutMs;
  req.nTimeoutMs = kTongHttpTotalMs;
  req.headers.push_back(kTongFormType);
  // A longer reply is cut and flagged as truncated, which the download checks before it writes.
  req.nMaxReply = kTongFileMax;
  // The request keeps a pointer to the flag, so the flag must outlive the exchange; Stop joins the
  // threads before the object goes.
  req.pCancel = &cancel;
  return req;
}

// One exchange, over plain http: the service's ports speak nothing else
// (a TLS greeting costs it a bad request, and a silent one the whole
// time-out).
THttpResult TongExchange(const THttpRequest& req) { return HttpRequest(req); }

bool TongHttpOk(const THttpResult& r) { return r.boSent && r.nStatus >= 200 && r.nStatus < 300; }

std::string TongHttpWhy(const THttpResult& r) {
  if (!r.sError.empty()) return r.sError;
  return "HTTP status " + std::to_string(r.nStatus);
}

// Takes a number in any of its usual forms: 200, 200.0 and "200" all give 200. Of a text the
// leading digits count, so "200 OK" gives 200 and "abc" gives 0, as does any other JSON type.
std::int32_t TongJsonInt(const nlohmann::json& v) {
  if (v.is_number_integer()) return static_cast<std::int32_t>(v.get<std::int64_t>());
  if (v.is_number_float()) return static_cast<std::int32_t>(v.get<double>());
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    std::int32_t n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    return n;
  }
  return 0;
}

}  // namespace

std::string TongJobUrl(const TTongJobSpec& spec) {
  // A gate query for game 3 and server 12 ends in /TelorGate/3/12; file exchanges add the file
  // name, turned into GBK before its bytes are encoded.
  std::string url = "http://" + spec.sHost + ":" + std::to_string(spec.nPort);
  if (spec.FType == TTongJobKind::Gate)
    return url + kTongGatePath + std::to_string(spec.FnGameID) + "/" + std::to_string(spec.FnServerID);
  // One path segment: "/" and every other reserved byte are encoded.
  return url + kTongLoadPath + std::to_string(spec.FnGameID) + "/" + std::to_string(spec.FnServerID) + "/" +
         PercentEncodeBytes(Utf8ToGbk(spec.FsFileName));
}

bool ParseTongGateReply(const std::string& sReply, TFileState& out) {
  // With exceptions off, broken JSON gives a discarded value, which is no object and so ends in
  // false.
  const nlohmann::json j = nlohmann::json::parse(sReply, nullptr, false);
  if (!j.is_object()) return false;
  std::int32_t code = 0;
  if (auto it = j.find("Code"); it != j.end()) code = TongJsonInt(*it);
  std::string ip;
  if (auto it = j.find("IP"); it != j.end() && it->is_string()) ip = it->get<std::string>();
  // Without an address the reply is useless whatever its code; out is still untouched at this
  // point.
  if (ip.empty()) return false;
  // "host:7000" gives the name "host" and index 7000. With no colon, or with a port such as "70x",
  // the index stays 0, which TongGateAddressSound later refuses.
  const std::size_t colon = ip.find(':');
  out.sName = ip.substr(0, colon);
  out.nIndex = 0;
  if (colon != std::string::npos) {
    const std::string port = ip.substr(colon + 1);
    std::int32_t n = 0;
    const auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    if (ec == std::errc() && p == port.data() + port.size()) out.nIndex = n;
  }
  out.nCode = code;
  out.nDown = false;
  // True means readable, not granted: the code may still be a refusal, and GateInfo judges it.
  return true;
}

bool TongGateAddressSound(const std::string& sHost, std::int32_t nPort) {
  if (sHost.empty() || nPort < 1 || nPort > 65535) return false;
  return std::none_of(sHost.begin(), sHost.end(), [](char c) {
    return c == '/' || c == '@' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
  });
}

TTongFileJobs::TTongFileJobs(TPost post) : m_post(std::move(post)) {}

// Destroying a std::thread that is still joinable would end the process.
TTongFileJobs::~TTongFileJobs() { Stop(); }

std::size_t TTongFileJobs::Running() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_running;
}

// The caller must hold m_mu. A thread enters its id in m_done as its last step under that same
// lock, so the join waits only for the thread to exit.
void TTongFileJobs::Reap() {
  for (auto it = m_threads.begin(); it != m_threads.end();) {
    auto d = std::find(m_done.begin(), m_done.end(), it->get_id());
    if (d == m_done.end()) {
      ++it;
      continue;
    }
    // The id leaves the list before the join, as the system may give it to a later thread, which
    // would then be taken for finished.
    m_done.erase(d);
    it->join();
    it = m_threads.erase(it);
  }
}

bool TTongFileJobs::Start(TTongJobSpec spec) {
  std::lock_guard<std::mutex> g(m_mu);
  Reap();
  if (m_stopped) return false;
  // Counted before the thread exists. Since m_mu is held until Start returns, even a very quick
  // job cannot report itself done before it is in m_threads.
  ++m_running;
  NoteThreadStart();
  m_threads.emplace_back([this, spec = std::move(spec)] {
    SetCurrentThreadName("TTQIdHttpThread");
    try {
      Execute(spec);
    } catch (const std::exception& e) {
      // An exception leaving the thread function would end the whole process.
      OutErrorLog("[Exception]TTQIdHttpThread.Execute Error ", e);
    }
    std::lock_guard<std::mutex> lk(m_mu);
    --m_running;
    m_done.push_back(std::this_thread::get_id());
  });
  return true;
}

void TTongFileJobs::Stop() {
  {
    // Waits for a post in progress; any HandOn that gets the lock afterwards sees the flag and
    // drops its record. The same flag cancels running requests.
    std::lock_guard<std::mutex> g(m_handMu);
    m_cancel.store(true);
  }
  std::list<std::thread> threads;
  {
    std::lock_guard<std::mutex> g(m_mu);
    m_stopped = true;
    // The threads are joined outside the lock, because each needs m_mu to finish and a join under
    // it would never end.
    threads.swap(m_threads);
    m_done.clear();
  }
  for (std::thread& t : threads)
    if (t.joinable()) t.join();
}

void TTongFileJobs::HandOn(std::uint32_t nIdent, std::uint64_t lParam2, std::unique_ptr<TFileState> rec) {
  // The post runs under the lock, so the post function must not call Stop or HandOn itself.
  std::lock_guard<std::mutex> g(m_handMu);
  if (m_cancel.load() || !m_post) return;
  m_post(nIdent, lParam2, rec.release());
}

void TTongFileJobs::Execute(const TTongJobSpec& spec) {
  // These must equal TM_TONG_LOADFILES and TM_TONG_GETGATEINFO in TongClient.h, since OnMsg picks
  // its case by them.
  constexpr std::uint32_t kLoadFiles = 1002, kGateInfo = 1003;
  auto result = [&](std::int32_t code) {
    auto st = std::make_unique<TFileState>();
    st->sName = spec.FsSFileName;
    st->nIndex = spec.FIndex;
    st->nDown = spec.FType == TTongJobKind::Download;
    st->nCode = code;
    HandOn(kLoadFiles, st->nDown ? 0 : 1, std::move(st));
  };
  THttpRequest req = TongJobRequest(spec, m_cancel);
  switch (spec.FType) {
    case TTongJobKind::Upload: {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(spec.sLocalPath, ec)) return result(kTongUpFailed);
      std::string bytes, err;
      if (!ReadFileBytes(spec.sLocalPath, bytes, &err)) {
        OutErrorLog("[exception] UpLoadFile " + spec.FsSFileName + " Error " + err);
        return result(kTongUpFailed);
      }
      // Refused before anything is sent.
      if (bytes.size() > kTongFileMax) return result(kTongUpRefused);
      OutDataLogF("TTQIdHttpThread.Execute0: %d, %d, %s", spec.FnGameID, spec.FnServerID, spec.FsFileName.c_str());
      req.sMethod = "POST";
      req.sBody = std::move(bytes);
      const THttpResult r = TongExchange(req);
      // Cancelled means that Stop is under way, so no result is made; HandOn would drop it anyway.
      if (r.boCancelled) return;
      if (!TongHttpOk(r)) {
        OutErrorLog("[exception] UpLoadFile " + spec.FsSFileName + " Error " + TongHttpWhy(r));
        return result(kTongUpFailed);
      }
      // A success status is not enough: the body must be exactly "ok", and any other text counts
      // as a refusal.
      return result(r.sBody == "ok" ? kTongUpOk : kTongUpRefused);
    }
    case TTongJobKind::Download: {
      OutDataLogF("TTQIdHttpThread.Execute1: %d, %d, %s", spec.FnGameID, spec.FnServerID, spec.FsFileName.c_str());
      const THttpResult r = TongExchange(req);
      if (r.boCancelled) return;
      if (!TongHttpOk(r)) {
        OutErrorLog("[exception]DownLoad " + spec.FsSFileName + " Error " + TongHttpWhy(r));
        return result(kTongDownFailed);
      }
      // Checked before writing, or a cut-off file would replace the good local one.
      if (r.boTruncated) {
        OutErrorLogF("[exception]DownLoad %s Error: the reply is over %zu bytes; the file is kept",
                     spec.FsSFileName.c_str(), kTongFileMax);
        return result(kTongDownFailed);
      }
      if (r.sBody.empty()) {
        OutErrorLogF("[exception]DownFile Error %d %d %s", spec.FnGameID, spec.FnServerID, spec.FsFileName.c_str());
        return result(kTongDownEmpty);
      }
      std::string err;
      if (!WriteFileAtomic(spec.sLocalPath, r.sBody, 0644, &err)) {
        OutErrorLog("[exception]DownLoad " + spec.FsSFileName + " Error " + err);
        return result(kTongDownFailed);
      }
      return result(kTongDownSaved);
    }
    case TTongJobKind::Gate: {
      // A query without a usable answer is asked again as after a refusal:
      // a service down for a moment at the start never leaves the link
      // unmade for the whole run.
      auto noAnswer = [&] {
        auto st = std::make_unique<TFileState>();
        // Any code but 200 makes GateInfo arm the repeat, so the other fields can stay at their
        // defaults.
        st->nCode = kTongGateNoAnswer;
        HandOn(kGateInfo, 0, std::move(st));
      };
      OutDataLogF("TTQIdHttpThread.Execute2: %d, %d, %s", spec.FnGameID, spec.FnServerID, "");
      const THttpResult r = TongExchange(req);
      if (r.boCancelled) return;
      if (!TongHttpOk(r)) {
        OutErrorLog("TTQIdHttpThread: the gate query failed: " + TongHttpWhy(r) + "; asked again in 10 s");
        return noAnswer();
      }
      // Converted first, because the JSON parser accepts only UTF-8.
      const std::string reply = GbkToUtf8(r.sBody);
      if (reply.empty()) {
        OutErrorLog("TTQIdHttpThread: the gate answer is empty; asked again in 10 s");
        return noAnswer();
      }
      OutDataLog("GateInfo " + reply);
      auto st = std::make_unique<TFileState>();
      if (!ParseTongGateReply(reply, *st)) {
        OutErrorLog("TTQIdHttpThread: the gate answer is no JSON object with an \"IP\"; asked again in 10 s");
        return noAnswer();
      }
      HandOn(kGateInfo, 0, std::move(st));
      return;
    }
  }
}

}  // namespace quarn
