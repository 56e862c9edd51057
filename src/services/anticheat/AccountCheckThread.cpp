/*
 * Passes login reports and beat checks from other threads to a worker that sends them one at a
 * time. PostCheck puts a record on the pool's message queue, OnMsg moves it into m_MsgList, and
 * OnRun takes the oldest one once the gap has passed and sends it as a beat or a login report. A
 * beat's reply goes through Verdict to the Deliver hook, while a login report only logs a failed
 * send. m_mu guards the list and the stop flag and is released before a request starts.
 */
#include "services/anticheat/AccountCheckThread.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/UrlCoding.h"
#include "services/web/HttpEx.h"
#include "services/web/WendrixApi.h"

namespace quarn {

TAccountCheckThread::TAccountCheckThread(TOptions o) : TThreadPool(1, 1), m_opt(std::move(o)) {
  if (!m_opt.keys) m_opt.keys = &CurrentWebKeys;
  SetThreadName("g_AccountCheck");
}

TAccountCheckThread::~TAccountCheckThread() { Stop(); }

bool TAccountCheckThread::PostCheck(std::unique_ptr<TPostMsg> rec) {
  if (!rec) return false;
  {
    std::lock_guard<std::mutex> g(m_mu);
    if (m_stopped) return false;
  }
  // The raw pointer carries ownership through the message queue; OnMsg puts it back into a
  // unique_ptr.
  PostMsg(kIdent, 0, rec.release());
  return true;
}

std::size_t TAccountCheckThread::QueuedCount() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_MsgList.size();
}

// The gap is counted from here, so the first request waits for it too.
void TAccountCheckThread::OnBegin() { m_RunTick = GetTickCount64(); }

void TAccountCheckThread::OnEnd() {
  std::lock_guard<std::mutex> g(m_mu);
  m_stopped = true;
  if (!m_MsgList.empty())
    OutDebugLog("g_AccountCheckThread: " + std::to_string(m_MsgList.size()) + " unsent checks dropped at the stop");
  m_MsgList.clear();
}

void TAccountCheckThread::OnMsg(std::uint32_t wParam, std::uint64_t, void* pParam) {
  if (wParam != kIdent || !pParam) return;
  std::unique_ptr<TPostMsg> m(static_cast<TPostMsg*>(pParam));
  std::lock_guard<std::mutex> g(m_mu);
  m_MsgList.push_back(std::move(m));
}

// An empty list asks for no timed run. Otherwise the wait is counted from m_RunTick, the same tick
// that OnRun tests.
std::int64_t TAccountCheckThread::RunDueIn() {
  if (QueuedCount() == 0) return kNoRunDue;
  TRunDue due(GetTickCount64());
  due.Every(m_RunTick, kGapMs);
  return due.In();
}

void TAccountCheckThread::OnRun() {
  const std::uint64_t now = GetTickCount64();
  // At 50 ms since the last run this still returns; at 51 ms the run goes on.
  if (TickSince(now, m_RunTick) <= kGapMs) return;
  m_RunTick = now;
  std::unique_ptr<TPostMsg> m;
  {
    std::lock_guard<std::mutex> g(m_mu);
    if (m_MsgList.empty()) return;
    // The record leaves the list before it is sent, so a failed request loses it. The lock ends
    // with this block, because a request may take up to kTimeoutMs and PostCheck must not wait for
    // it.
    m = std::move(m_MsgList.front());
    m_MsgList.pop_front();
  }
  try {
    if (m->boJson)
      SendCheckMsg(*m);
    else
      SendLoginMsg(*m);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]TAccountCheckThread.OnRun ", e);
  }
}

std::string TAccountCheckThread::Address(const TWebKeys& k, bool boBeat, const TPostMsg& m) {
  // The empty result tells both senders to give the record up without a request.
  if (!m_missing.Have(k.sDeviceCheckUrl, "the device-check gateway address (Web-Service DeviceCheckUrl)",
                      "login reports and beat checks"))
    return {};
  return k.sDeviceCheckUrl + std::string(boBeat ? kWendrixPathBeat : kWendrixPathBeatLogin) +
         "?gameId=" + std::to_string(m.nParam1) + "&roleId=" + PercentEncodeBytes(m.sParam1)  /* nothing in it can add a parameter */ + "&type=3";
}

void TAccountCheckThread::SendLoginMsg(const TPostMsg& m) {
  THttpRequest req;
  req.sUrl = Address(m_opt.keys(), false, m);
  if (req.sUrl.empty()) return;
  req.boFollowRedirects = true;
  req.nTimeoutMs = kTimeoutMs;
  req.headers.push_back("Content-Type: application/json");
  const THttpResult r = HttpRequest(req);
  if (!r.boSent) OutErrorLog("[Exception]TAccountCheckThread.SendLoginMsg Error " + r.sError);
}

std::int32_t TAccountCheckThread::Verdict(const std::string& sReply) {
  // With exceptions switched off, broken JSON gives a discarded value, which is not an object and
  // so ends as kNoVerdict.
  const nlohmann::json j = nlohmann::json::parse(sReply, nullptr, false);
  if (!j.is_object()) return kNoVerdict;
  auto code = j.find("code");
  if (code == j.end() || !code->is_number_integer() || code->get<std::int64_t>() != 200) return kNoVerdict;
  auto data = j.find("data");
  // A missing "data" or "isDetected" counts as 0, but a null or wrongly typed one as kNoVerdict.
  // So {"code":200} gives 0, {"code":200,"data":null} gives 100 and
  // {"code":200,"data":{"isDetected":true}} gives 1.
  if (data == j.end()) return 0;
  if (data->is_null() || !data->is_object()) return kNoVerdict;
  auto det = data->find("isDetected");
  if (det == data->end()) return 0;
  if (det->is_number_integer()) return static_cast<std::int32_t>(det->get<std::int64_t>());
  if (det->is_boolean()) return det->get<bool>() ? 1 : 0;
  return kNoVerdict;
}

void TAccountCheckThread::SendCheckMsg(const TPostMsg& m) {
  OutDataLog("TAccountCheckThread3.SendCheckMsg=====");
  THttpRequest req;
  req.sUrl = Address(m_opt.keys(), true, m);
  if (req.sUrl.empty()) return;
  req.boFollowRedirects = true;
  req.nTimeoutMs = kTimeoutMs;
  req.headers.push_back("Content-Type: application/x-www-form-urlencoded");
  const THttpResult r = HttpRequest(req);
  if (!r.boSent) {
    // A failed beat ends here: nothing goes to the player.
    OutErrorLog("[Exception]TAccountCheckThread.SendCheckMsg Error " + r.sError);
    return;
  }
  OutDataLog("TAccountCheckThread4.SendCheckMsg=====>" + r.sBody.substr(0, kWebLogReplyMax));
  const std::int32_t verdict = Verdict(r.sBody);
  // kNoVerdict is delivered like any other verdict, so the receiver has to tell it apart.
  if (m_opt.Deliver && m_opt.Deliver(m.sParam1, verdict))
    OutDataLog("TAccountCheckThread5.SendCheckMsg=====>" + m.sParam1);
}

}  // namespace quarn
