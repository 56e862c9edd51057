#include <mutex>
#include <string>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "services/web/HttpEx.h"
#include "services/web/WendrixApi.h"

namespace quarn {

namespace {

std::mutex g_wendrixHttpMu;
std::string g_wendrixHttpBase;

// Posts a form to the platform's base address plus a path; the reply, or
// empty (logged under `who`, never with the body) on failure.
std::string WendrixHttpApiPost(const char* who, std::string_view path, const std::string& body) {
  const std::string base = WendrixBaseUrl();
  if (base.empty()) {
    OutErrorLogF("[Exception]TWendrixHttp.%s Error no platform address set, not sent", who);
    return {};
  }
  std::string reply = TWendrixHttp::Post(base + std::string(path), body);
  return reply;
}

}  // namespace

void SetWendrixBaseUrl(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  std::lock_guard<std::mutex> g(g_wendrixHttpMu);
  g_wendrixHttpBase = std::move(url);
}

std::string WendrixBaseUrl() {
  std::lock_guard<std::mutex> g(g_wendrixHttpMu);
  return g_wendrixHttpBase;
}

std::string TWendrixHttp::Get(const std::string& url) { return THttpEx::Get(url); }
bool TWendrixHttp::Get(const std::string& url, std::string& out) { return THttpEx::Get(url, out); }

std::string TWendrixHttp::Post(const std::string& url, const std::string& body) {
  THttpRequest req;
  req.sMethod = "POST";
  req.sUrl = url;
  req.boAnywhereScheme = true;
  req.sBody = Utf8ToGbk(body);  // form posts go out in GBK
  req.headers = {"Content-Type: application/x-www-form-urlencoded",
                 "User-Agent: Mozilla/3.0 (compatible; Indy Library)"};
  const THttpResult r = HttpRequest(req);
  if (!r.boSent) {
    // The body carries signs: only its size is logged.
    const TParsedUrl p = ParseURL(url, true);
    OutErrorLogF("[Exception]TWendrixHttp.Post sURL:%s sPost:%zu bytes Error %s",
                 p.boOk ? (p.sHost + ":" + std::to_string(p.nPort)).c_str() : "(bad address)", body.size(),
                 r.sError.c_str());
    return {};
  }
  return IsValidUtf8(r.sBody) ? r.sBody : GbkToUtf8(r.sBody);
}

std::string TWendrixHttp::GetTitleListPost(const std::string& body) {
  return WendrixHttpApiPost("GetTitleListPost", kWendrixPathTitleList, body);
}

std::string TWendrixHttp::ReportPost(const std::string& body) {
  return WendrixHttpApiPost("ReportPost", kWendrixPathReport, body);
}

std::string TWendrixHttp::ReportEXPost(const std::string& body) {
  return WendrixHttpApiPost("ReportEXPost", kWendrixPathReportH5, body);
}

}  // namespace quarn
