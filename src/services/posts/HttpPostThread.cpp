/*
 * Sends HTTP requests for scripts from a worker that keeps two queues: plain posts in the base
 * class's list, requests with headers in m_CBMsgList. A producer hands a record over as a thread
 * message, OnMsg moves it into the matching queue, and OnRun empties the first queue and then the
 * second, with a gap between passes. OnBegin puts back what the recovery file holds, and OnEnd
 * saves what is still unsent. m_cbMu guards the second queue alone and is not held while a request
 * runs.
 */
#include "services/posts/HttpPostThread.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/posts/WebKeys.h"
#include "services/web/HttpEx.h"
#include "services/web/WendrixApi.h"

namespace quarn {

namespace {
// A CR or LF ends a header line in HTTP, so a name or value holding one would spill into a further
// line.
bool HttpPostLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }
}  // namespace

THttpPostThread::THttpPostThread(std::filesystem::path recoveryFile)
    : TWebPostWorker("g_HttpPost", std::move(recoveryFile)) {}

// The stop belongs here and not in the base destructor: OnEnd, ExtraRecovery and m_CBMsgList must
// still exist while the worker winds down.
THttpPostThread::~THttpPostThread() { Stop(); }

// Takes the record in either case: on false it is freed here, on true the raw pointer travels in
// the message and OnMsg owns it again.
bool THttpPostThread::PostHttpMsg(std::unique_ptr<THttpMsg> msg) {
  if (!msg) return false;
  if (Stopping()) {
    OutErrorLog("g_HttpPost: a script request came after the stop began; dropped");
    return false;
  }
  PostMsg(TM_HTTPMSGFORCALLBACK, 0, msg.release());
  return true;
}

std::size_t THttpPostThread::QueuedCBCount() const {
  std::lock_guard<std::mutex> g(m_cbMu);
  return m_CBMsgList.size();
}

// N is the parameter's position, not a running count: with only sParam1 "a" and sParam3 "b" set,
// the body is "Param1=a&Param3=b".
std::string THttpPostThread::PostBody(const TPostMsg& m) {
  TFormFields f;
  const std::string* values[] = {&m.sParam1, &m.sParam2, &m.sParam3, &m.sParam4};
  for (int i = 0; i < 4; ++i)
    if (!values[i]->empty()) f.emplace_back("Param" + std::to_string(i + 1), *values[i]);
  return EncodeForm(f);
}

void THttpPostThread::OnBegin() {
  m_RunTick = GetTickCount64();
  RestoreRecovery();
}

void THttpPostThread::OnEnd() { SaveRecovery(); }

// Both queues must count here, or a request with headers waiting alone would not ask for a pass.
std::int64_t THttpPostThread::RunDueIn() {
  if (QueuedCount() == 0 && QueuedCBCount() == 0) return kNoRunDue;
  TRunDue due(GetTickCount64());
  due.Every(m_RunTick, kPassGapMs);
  return due.In();
}

// The ident tells which type pParam points to, so a producer must pair TM_HTTPMSGFORCALLBACK with
// a THttpMsg and other idents with a TPostMsg.
void THttpPostThread::OnMsg(std::uint32_t wParam, std::uint64_t, void* pParam) {
  if (!pParam) return;
  if (wParam == TM_HTTPMSGFORCALLBACK) {
    std::unique_ptr<THttpMsg> m(static_cast<THttpMsg*>(pParam));
    std::lock_guard<std::mutex> g(m_cbMu);
    m_CBMsgList.push_back(std::move(m));
  } else if (wParam == TM_SENDPOSTMSG) {
    Queue(std::unique_ptr<TPostMsg>(static_cast<TPostMsg*>(pParam)));
  } else {
    // Only this worker's own posts carry a record: any other is a post
    // record sent to the wrong ident, freed here.
    delete static_cast<TPostMsg*>(pParam);
    OutErrorLog("g_HttpPost: message " + std::to_string(wParam) + " is none of its own; dropped");
  }
  NotifyDrain();
}

std::unique_ptr<THttpMsg> THttpPostThread::TakeFirstCB() {
  std::lock_guard<std::mutex> g(m_cbMu);
  if (m_CBMsgList.empty()) return nullptr;
  std::unique_ptr<THttpMsg> m = std::move(m_CBMsgList.front());
  m_CBMsgList.pop_front();
  return m;
}

void THttpPostThread::OnRun() {
  const std::uint64_t now = GetTickCount64();
  if (TickSince(now, m_RunTick) <= kPassGapMs) return;
  // Set before sending, so the gap runs from the start of one pass to the start of the next,
  // however long the sends take.
  m_RunTick = now;
  // The stop is checked before a record is taken, so those not yet taken stay queued for OnEnd to
  // save.
  while (!Stopping()) {
    std::unique_ptr<TPostMsg> m = TakeFirst();
    if (!m) break;
    SendMsg(*m);
  }
  NotifyDrain();
  while (!Stopping()) {
    std::unique_ptr<THttpMsg> m = TakeFirstCB();
    if (!m) break;
    SendCBMsg(*m);
  }
}

void THttpPostThread::SendMsg(const TPostMsg& m) {
  if (m.sUrl.empty()) return;
  try {
    if (!THttpEx::PostMsg(m.sUrl, PostBody(m), m.boJson))
      OutDebugLog("g_HttpPost: " + WebLogSafeUrl(m.sUrl) + " did not answer ok");
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]THttpPostThread.SendMsg Error ", e);
  }
}

// Headers and body are read for a POST only; a GET goes out with its address alone. One bad header
// gives up the whole request.
void THttpPostThread::SendCBMsg(const THttpMsg& m) {
  const std::string url = WebLogSafeUrl(m.sUrl);
  try {
    THttpRequest req;
    req.sUrl = m.sUrl;
    req.boFollowRedirects = true;
    if (m.boPost) {
      req.sMethod = "POST";
      req.sBody = m.sParam;
      if (!m.sHead.empty()) {
        // With exceptions off, bad JSON parses to a discarded value, which the is_object test
        // turns away as well.
        const nlohmann::json head = nlohmann::json::parse(m.sHead, nullptr, false);
        if (!head.is_object()) {
          OutErrorLog("[Exception]Visit URL (" + url + ") Error : the headers are no JSON object");
          return;
        }
        for (const auto& [name, value] : head.items()) {
          // A value that is no string is sent as its JSON text: 5 becomes "5", true becomes
          // "true".
          const std::string v = value.is_string() ? value.get<std::string>() : value.dump();
          if (name.empty() || HttpPostLineBreak(name) || HttpPostLineBreak(v) ||
              name.find(':') != std::string::npos) {
            OutErrorLog("[Exception]Visit URL (" + url + ") Error : a header that cannot be sent");
            return;
          }
          req.headers.push_back(name + ": " + v);
        }
      }
    } else {
      req.sMethod = "GET";
    }
    const THttpResult r = HttpRequest(req);
    OutDebugLogF("Visit URL (%s) (NPCIdx: %d)", url.c_str(), m.nNPCIdx);
    if (!r.boSent) {
      OutErrorLog("[Exception]Visit URL (" + url + ") Error " + r.sError);
      return;
    }
    OutDebugLog("THttpPostThread.SendCBMsg Result: @" + r.sBody.substr(0, kWebLogReplyMax));
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]Visit URL (" + url + ") Error ", e);
  }
}

void THttpPostThread::ExtraRecovery(std::vector<TWebRecoveryRec>& out) {
  std::lock_guard<std::mutex> g(m_cbMu);
  for (auto& m : m_CBMsgList) {
    TWebRecoveryRec r;
    // This ident makes RestoreRecovery hand the record to RestoreExtra at the next start instead
    // of to the plain list.
    r.nIdent = TM_HTTPMSGFORCALLBACK;
    r.http = *m;
    out.push_back(std::move(r));
  }
  m_CBMsgList.clear();
}

void THttpPostThread::RestoreExtra(TWebRecoveryRec& r) {
  std::lock_guard<std::mutex> g(m_cbMu);
  m_CBMsgList.push_back(std::make_unique<THttpMsg>(std::move(r.http)));
}

}  // namespace quarn
