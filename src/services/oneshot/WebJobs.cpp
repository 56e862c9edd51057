#include "services/oneshot/WebJobs.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/NumberText.h"
#include "services/web/HttpEx.h"
#include "services/web/WendrixApi.h"

namespace quarn {

namespace {
std::string WebJobsText(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::int64_t WebJobsInt(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) return static_cast<std::int64_t>(it->get<double>());
  if (it->is_string()) return StrToInt64Def(it->get<std::string>(), 0);
  return 0;
}
}  // namespace

TWebJobs::TWebJobs(THooks hooks) : m_hooks(std::move(hooks)) {
  if (!m_hooks.keys) m_hooks.keys = &CurrentWebKeys;
}

TWebJobs::~TWebJobs() { Stop(); }

std::size_t TWebJobs::Running() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_running;
}

void TWebJobs::Reap() {
  // Under m_mu: joins the threads that have said they are done.
  for (auto it = m_threads.begin(); it != m_threads.end();) {
    auto d = std::find(m_done.begin(), m_done.end(), it->get_id());
    if (d == m_done.end()) {
      ++it;
      continue;
    }
    m_done.erase(d);
    it->join();
    it = m_threads.erase(it);
  }
}

bool TWebJobs::Start(const char* sName, std::function<void()> fn) {
  std::lock_guard<std::mutex> g(m_mu);
  Reap();
  if (m_stopped) {
    OutErrorLog(std::string("one-shot web request ") + sName + " refused: the service is stopping");
    return false;
  }
  if (m_running >= kMaxRunning) {
    OutErrorLog(std::string("one-shot web request ") + sName + " refused: " + std::to_string(kMaxRunning) +
                " are running");
    return false;
  }
  ++m_running;
  m_threads.emplace_back([this, sName, fn = std::move(fn)] {
    try {
      fn();
    } catch (const std::exception& e) {
      OutErrorLog(std::string("[Exception]") + sName + ".Execute Error ", e);
    }
    std::lock_guard<std::mutex> lk(m_mu);
    --m_running;
    m_done.push_back(std::this_thread::get_id());
    m_idle.notify_all();
  });
  return true;
}

void TWebJobs::HandOn(const std::function<void()>& fn) {
  std::lock_guard<std::mutex> g(m_handMu);
  if (!m_cancelled) fn();
}

void TWebJobs::Stop() {
  {
    std::lock_guard<std::mutex> g(m_handMu);
    m_cancelled = true;
  }
  std::list<std::thread> threads;
  {
    std::lock_guard<std::mutex> g(m_mu);
    m_stopped = true;
    threads.swap(m_threads);
    m_done.clear();
  }
  for (std::thread& t : threads)
    if (t.joinable()) t.join();
}

bool TWebJobs::Cancelled() {
  std::lock_guard<std::mutex> g(m_handMu);
  return m_cancelled;
}

void TWebJobs::WaitIdle() {
  std::unique_lock<std::mutex> lk(m_mu);
  m_idle.wait(lk, [this] { return m_running == 0; });
}

bool TWebJobs::Get(const std::string& sUrl) {
  if (sUrl.empty()) return false;
  return Start("TPostThread", [sUrl] {
    THttpRequest req;
    req.sUrl = sUrl;
    req.nTimeoutMs = kTimeoutMs;
    req.boFollowRedirects = true;
    (void)HttpRequest(req);  // the reply and any failure are not read
  });
}

bool TWebJobs::BindWeChat(const std::string& sJson) {
  const nlohmann::json j = nlohmann::json::parse(sJson, nullptr, false);
  if (!j.is_object()) {
    OutErrorLog("TIdHttpWeChatThread: the request is no JSON object; not sent");
    return false;
  }
  const std::string roleid = WebJobsText(j, "roleid"), domain = WebJobsText(j, "domain"),
                    servername = WebJobsText(j, "servername"), rolename = WebJobsText(j, "rolename"),
                    serverid = WebJobsText(j, "serverid"), account = WebJobsText(j, "account"),
                    bind = WebJobsText(j, "bind"), type = WebJobsText(j, "type");
  if (!ParseInt32(bind)) {
    OutErrorLog("TIdHttpWeChatThread: \"bind\" is no integer; not sent");
    return false;
  }
  const TWebKeys k = m_hooks.keys();
  if (!m_missing.Have(k.sBindCodeUrl, "the binding-code service address (Web-Service BindCodeUrl)",
                      "binding requests") ||
      !m_missing.Have(k.sBindCodeKey, "the binding-code service key (Web-Service BindCodeKey)", "binding requests"))
    return false;
  const std::string sign = Md5Hex(roleid + domain + servername + rolename + serverid + bind + k.sBindCodeKey);
  const TFormFields form = {{"roleid", roleid}, {"domain", domain},   {"servername", servername},
                            {"rolename", rolename}, {"serverid", serverid}, {"bind", bind},
                            {"sign", sign},     {"type", type},       {"account", account}};
  THttpRequest req;
  req.sMethod = "POST";
  req.sUrl = k.sBindCodeUrl + kBindCodePath;
  req.sBody = WebFormUrlEncodedGbk(form);
  req.headers.push_back("Content-Type: application/x-www-form-urlencoded");
  req.boFollowRedirects = true;
  req.nTimeoutMs = kTimeoutMs;
  return Start("TIdHttpWeChatThread", [this, req = std::move(req), roleid] {
    const THttpResult r = HttpRequest(req);
    if (!r.boSent) return;
    const nlohmann::json reply = nlohmann::json::parse(r.sBody, nullptr, false);
    if (!reply.is_object()) return;
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return;
    const std::string code = WebJobsText(*data, "code");
    if (code.empty()) return;
    HandOn([&] {
      if (m_hooks.WeChatCode) m_hooks.WeChatCode(roleid, code);
    });
  });
}

bool TWebJobs::ParseTitles(const std::string& sReply, TWendrixTitles& out) {
  const nlohmann::json j = nlohmann::json::parse(sReply, nullptr, false);
  if (!j.is_object()) {
    OutErrorLog("[Exception]TIdHttpWendrixTitleThread.Execute Error2 " + sReply.substr(0, kWebLogReplyMax));
    return false;
  }
  if (WebJobsInt(j, "code") != 200) {
    OutErrorLog("[Exception]TIdHttpWendrixTitleThread.Execute Error1 " + sReply.substr(0, kWebLogReplyMax));
    return false;
  }
  static const nlohmann::json kEmptyObject = nlohmann::json::object();
  static const nlohmann::json kEmptyArray = nlohmann::json::array();
  auto d = j.find("data");
  if (d != j.end() && d->is_null()) return false;
  const nlohmann::json& data = (d != j.end() && d->is_object()) ? *d : kEmptyObject;
  auto l = data.find("list");
  if (l != data.end() && l->is_null()) return false;
  const nlohmann::json& list = (l != data.end() && l->is_array()) ? *l : kEmptyArray;
  out = TWendrixTitles{};
  for (std::size_t i = 0; i < std::min(kTitleEntries, list.size()); ++i) {
    const nlohmann::json& e = list[i];
    if (!e.is_object()) continue;
    const std::int64_t id = WebJobsInt(e, "id"), content = WebJobsInt(e, "content");
    if (id < 0 || content <= 0) continue;
    out.adv.nAbil[i] = static_cast<std::int32_t>(id);
    out.adv.nValue[i] = content;
    out.adv.nType[i] = static_cast<std::uint8_t>(WebJobsInt(e, "is_percent"));
    out.adv.sDesc[i] = std::string(CutGbk(WebJobsText(e, "desc"), kTitleDescBytes));
    out.sSummary += StrFormat("ID:%lld - %lld ", static_cast<long long>(id), static_cast<long long>(content));
  }
  out.nTitleId = static_cast<std::int32_t>(WebJobsInt(data, "chenghao_id"));
  out.sListJson = list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return true;
}

bool TWebJobs::FetchTitles(const std::string& sText) {
  const TWebKeys k = m_hooks.keys();
  if (!m_missing.Have(k.sPlatformKey, "the platform key (Gift_Key)", "title list requests")) return false;
  const std::string body = EncodeForm(TitleListForm(k.sDomain, k.nGameId, k.sPlatformKey, NewWendrixStamp()));
  OutDataLog("TIconMsg TIdHttpWendrixTitleThread sParam=" + sText);
  return Start("TIdHttpWendrixTitleThread", [this, body] {
    const std::string reply = TWendrixHttp::GetTitleListPost(body);
    OutDataLog("拉取WendrixTile " + reply.substr(0, kWebLogReplyMax));
    if (reply.empty()) return;
    TWendrixTitles t;
    if (!ParseTitles(reply, t)) return;
    // The main loop publishes the table and logs its summary.
    HandOn([&] {
      if (m_hooks.Titles) m_hooks.Titles(std::move(t));
    });
  });
}

bool TWebJobs::SendWendrixType(const std::string& sModule, const std::string& sAccount) {
  const TWebKeys k = m_hooks.keys();
  if (!m_missing.Have(k.sPlatformKey, "the platform key (Gift_Key)", "platform reports")) return false;
  const std::string body =
      EncodeForm(ReportForm(k.sDomain, false, k.nGameId, sModule, sAccount, k.sPlatformKey, NewWendrixStamp()));
  return Start("TIdHttpSendWendrixThread", [body] {
    const std::string reply = TWendrixHttp::ReportPost(body);
    OutDataLog("提交 WendrixType " + reply.substr(0, kWebLogReplyMax));
  });
}

}  // namespace quarn
