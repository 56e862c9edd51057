#include "services/web/HttpEx.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"

namespace quarn {

namespace {

std::once_flag g_httpExCurlOnce;
std::mutex g_httpExMu;
std::string g_httpExCaFile;
std::string g_httpExExceptUrl, g_httpExPlayerExceptUrl, g_httpExMsgFlag;
bool g_httpExRelease = false;
std::string g_httpExKey163Url, g_httpExAppId, g_httpExTaskType, g_httpExKey163;

void HttpExGlobalInit() {
  std::call_once(g_httpExCurlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HttpExStartsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The reply collector: keeps at most `limit` bytes and ends the transfer
// once more arrive.
struct THttpExSink {
  std::string* out = nullptr;
  std::size_t limit = 0;
  bool truncated = false;
};

std::size_t HttpExWrite(char* data, std::size_t size, std::size_t n, void* user) {
  auto* sink = static_cast<THttpExSink*>(user);
  const std::size_t len = size * n;
  const std::size_t room = sink->limit > sink->out->size() ? sink->limit - sink->out->size() : 0;
  if (len <= room) {
    sink->out->append(data, len);
    return len;
  }
  sink->out->append(data, room);
  sink->truncated = true;
  return 0;  // ends the transfer: the reply is cut at the bound
}

// The host of an address, for log lines (never the path or query).
std::string HttpExHostOf(const std::string& url) {
  const TParsedUrl p = ParseURL(url, true);
  return p.boOk ? p.sHost + ":" + std::to_string(p.nPort) : std::string("(bad address)");
}

// The progress hook of a request that can be cancelled: non-zero aborts.
int HttpExCancelCheck(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(user);
  return flag->load() ? 1 : 0;
}

bool HttpExSameHost(const TParsedUrl& from, const TParsedUrl& to) {
  if (!to.boOk || to.nPort != from.nPort || to.sHost.size() != from.sHost.size()) return false;
  if (from.boHttps && !to.boHttps) return false;
  return std::equal(from.sHost.begin(), from.sHost.end(), to.sHost.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

THttpResult HttpExPerform(CURL* h, const THttpRequest& req, int hops = 0) {
  THttpResult res;
  const TParsedUrl url = ParseURL(req.sUrl, req.boAnywhereScheme);
  if (!url.boOk) {
    res.sError = "not an http or https address";
    return res;
  }
  if (req.boHttpsOnly && !url.boHttps) {
    res.sError = "refused: plain http for a request that must be secured";
    return res;
  }
  curl_easy_reset(h);
  const std::string target = url.Url();
  curl_easy_setopt(h, CURLOPT_URL, target.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(req.nConnectTimeoutMs));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(req.nTimeoutMs));
  if (req.nIdleTimeoutMs > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>((req.nIdleTimeoutMs + 999) / 1000));
  }
  if (req.pCancel) {
    if (req.pCancel->load()) {
      res.boCancelled = true;
      res.sError = "cancelled";
      return res;
    }
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &HttpExCancelCheck);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(req.pCancel));
  }
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string ca = HttpCaFile();
  if (!ca.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
  if (req.boFollowRedirects && !req.boSameHostRedirects) {
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(kHttpMaxRedirects));
    // A secured request never goes on over plain http.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, url.boHttps ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_POSTREDIR, 0L);
  }
  if (req.sMethod == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.sBody.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.sBody.size()));
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  curl_slist* headers = nullptr;
  bool hasType = false;
  for (const std::string& line : req.headers) {
    headers = curl_slist_append(headers, line.c_str());
    if (HttpExStartsNoCase(line, "content-type:")) hasType = true;
  }
  // Without a type of its own a post carries none (as the helpers that add
  // no header), not curl's form type.
  if (req.sMethod == "POST" && !hasType) headers = curl_slist_append(headers, "Content-Type:");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  THttpExSink sink{&res.sBody, req.nMaxReply, false};
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpExWrite);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  char err[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, err);
  const CURLcode rc = curl_easy_perform(h);
  curl_slist_free_all(headers);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  res.nStatus = status;
  res.boTruncated = sink.truncated;
  if (rc == CURLE_ABORTED_BY_CALLBACK && req.pCancel) {
    res.boCancelled = true;
    res.sError = "cancelled";
    return res;
  }
  if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && sink.truncated)) {
    res.boSent = status > 0;
    if (!res.boSent) res.sError = "no reply";
  } else {
    res.sError = std::string(curl_easy_strerror(rc)) + (err[0] ? std::string(" (") + err + ")" : std::string());
    // No TLS session came of the connection, and not for a certificate:
    // the handshake was answered with something else (or closed), or the
    // peer kept silent.
    double secured = 0;
    curl_easy_getinfo(h, CURLINFO_APPCONNECT_TIME, &secured);
    res.boNoTls = url.boHttps && secured == 0 &&
                  (rc == CURLE_SSL_CONNECT_ERROR || rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_RECV_ERROR ||
                   rc == CURLE_GOT_NOTHING);
  }
  // Redirects of a request that keeps to its host: followed here, each
  // checked before anything is sent to it.
  if (res.boSent && req.boFollowRedirects && req.boSameHostRedirects && status >= 300 && status < 400) {
    char* where = nullptr;
    curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &where);
    if (where && *where) {
      const TParsedUrl to = ParseURL(where);
      if (!HttpExSameHost(url, to)) {
        OutErrorLog("HTTP: " + url.sHost + ":" + std::to_string(url.nPort) + " redirected to " +
                    (to.boOk ? to.sHost + ":" + std::to_string(to.nPort) : std::string("a bad address")) +
                    "; not followed (another host)");
        res.boSent = false;
        res.sError = "refused: a redirect to another host";
        return res;
      }
      if (hops >= kHttpMaxRedirects) {
        res.boSent = false;
        res.sError = "too many redirects";
        return res;
      }
      THttpRequest next = req;
      next.sUrl = to.Url();
      next.boAnywhereScheme = false;
      // As browsers and curl do: 301, 302 and 303 turn a POST into a GET.
      if (status != 307 && status != 308 && next.sMethod == "POST") {
        next.sMethod = "GET";
        next.sBody.clear();
      }
      return HttpExPerform(h, next, hops + 1);
    }
  }
  // The last address a redirect led to must not hold a secret either: the
  // error text names curl's reason only.
  return res;
}

// A GET or POST through HttpRequest; false (logged with the host only)
// when it failed.
bool HttpExSimple(const char* who, THttpRequest req, std::string& out) {
  THttpResult r = HttpRequest(req);
  if (!r.boSent) {
    OutErrorLogF("[Exception]%s %s Error %s", who, HttpExHostOf(req.sUrl).c_str(), r.sError.c_str());
    return false;
  }
  out += r.sBody;
  return true;
}

std::string HttpExAlertBody(const std::string& text) {
  nlohmann::json j;
  j["msgtype"] = "text";
  j["text"]["content"] = text;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string TParsedUrl::Url() const {
  return std::string(boHttps ? "https://" : "http://") + sHost + ":" + std::to_string(nPort) + sPath;
}

TParsedUrl ParseURL(std::string_view url, bool boAnywhere) {
  TParsedUrl p;
  std::string_view rest;
  if (boAnywhere) {
    std::size_t at = url.find("http://");
    if (at != std::string_view::npos) {
      rest = url.substr(at + 7);
    } else if ((at = url.find("https://")) != std::string_view::npos) {
      rest = url.substr(at + 8);
      p.boHttps = true;
    } else {
      return p;
    }
  } else if (HttpExStartsNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (HttpExStartsNoCase(url, "https://")) {
    rest = url.substr(8);
    p.boHttps = true;
  } else {
    return p;
  }
  const std::size_t slash = rest.find('/');
  std::string_view host = rest.substr(0, slash);
  p.sPath = slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
  p.nPort = p.boHttps ? 443 : 80;
  const std::size_t colon = host.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    host = host.substr(0, colon);
    long n = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    if (ec != std::errc() || end != port.data() + port.size() || port.empty()) {
      p.nPort = 80;  // a port that is no number
    } else if (n < 1 || n > 65535) {
      return TParsedUrl{};
    } else {
      p.nPort = static_cast<int>(n);
    }
  }
  // A host holding anything that could change the request's meaning.
  if (host.empty() || host.find_first_of(" \t\r\n@?#") != std::string_view::npos) return TParsedUrl{};
  if (p.sPath.find_first_of(" \r\n") != std::string::npos) return TParsedUrl{};
  p.sHost = std::string(host);
  p.boOk = true;
  return p;
}

THttpResult HttpRequest(const THttpRequest& req) {
  HttpExGlobalInit();
  CURL* h = curl_easy_init();
  if (!h) {
    THttpResult r;
    r.sError = "no handle";
    return r;
  }
  THttpResult r = HttpExPerform(h, req);
  curl_easy_cleanup(h);
  return r;
}

struct THttpSession::TImpl {
  CURL* h = nullptr;
};

THttpSession::THttpSession() : m_impl(std::make_unique<TImpl>()) {
  HttpExGlobalInit();
  m_impl->h = curl_easy_init();
}

THttpSession::~THttpSession() {
  if (m_impl->h) curl_easy_cleanup(m_impl->h);
}

bool THttpSession::Valid() const { return m_impl->h != nullptr; }

THttpResult THttpSession::Perform(const THttpRequest& req) {
  if (!m_impl->h) {
    THttpResult r;
    r.sError = "no handle";
    return r;
  }
  return HttpExPerform(m_impl->h, req);
}

void SetHttpCaFile(std::string path) {
  std::lock_guard<std::mutex> g(g_httpExMu);
  g_httpExCaFile = std::move(path);
}

std::string HttpCaFile() {
  std::lock_guard<std::mutex> g(g_httpExMu);
  return g_httpExCaFile;
}

void SetAlertUrls(std::string sExceptUrl, std::string sPlayerExceptUrl) {
  std::lock_guard<std::mutex> g(g_httpExMu);
  g_httpExExceptUrl = std::move(sExceptUrl);
  g_httpExPlayerExceptUrl = std::move(sPlayerExceptUrl);
}

void SetAlertRelease(bool boRelease, std::string sMsgFlag) {
  std::lock_guard<std::mutex> g(g_httpExMu);
  g_httpExRelease = boRelease;
  g_httpExMsgFlag = std::move(sMsgFlag);
}

// ---- THttpEx ----

bool THttpEx::Get(const std::string& url, std::string& out) {
  THttpRequest req;
  req.sUrl = url;
  req.boFollowRedirects = true;
  return HttpExSimple("THttpEx.Get", std::move(req), out);
}

std::string THttpEx::Get(const std::string& url) {
  std::string out;
  if (!Get(url, out)) return {};
  return GbkToUtf8(out);
}

std::string THttpEx::GetEx(const std::string& url) {
  std::string out;
  if (!Get(url, out)) return {};
  return IsValidUtf8(out) ? out : GbkToUtf8(out);
}

bool THttpEx::Post(const std::string& url, const std::string& data, std::string& out) {
  THttpRequest req;
  req.sMethod = "POST";
  req.sUrl = url.substr(0, url.find('?'));  // the query is not sent
  req.sBody = Utf8ToGbk(data);
  return HttpExSimple("THttpEx.Post", std::move(req), out);
}

std::string THttpEx::Post(const std::string& url, const std::string& data) {
  std::string out;
  if (!Post(url, data, out)) return {};
  return GbkToUtf8(out);
}

void THttpEx::Post1(const std::string& url, const std::string& body, std::string& out, bool boJson,
                    bool boAntiCheat, const std::string& sAppId) {
  THttpRequest req;
  req.sMethod = "POST";
  req.sUrl = url;
  req.sBody = body;
  req.headers.push_back(boJson ? "Content-Type: application/json"
                               : "Content-Type: application/x-www-form-urlencoded");
  if (boAntiCheat) {
    std::string task;
    {
      std::lock_guard<std::mutex> g(g_httpExMu);
      task = g_httpExTaskType;
    }
    if ((sAppId + task).find_first_of("\r\n") != std::string::npos) throw std::runtime_error("Err:-1");
    req.headers.push_back("Content-ID: " + sAppId);
    if (!task.empty()) req.headers.push_back("taskType: " + task);
  }
  THttpResult r = HttpRequest(req);
  if (!r.boSent) {
    OutErrorLogF("THttpEx.Post1 %s: %s", HttpExHostOf(url).c_str(), r.sError.c_str());
    throw std::runtime_error("Err:" + std::to_string(r.nStatus));
  }
  out += r.sBody;
}

bool THttpEx::PostMsg(const std::string& url, const std::string& body, bool boJson) {
  try {
    std::string out;
    Post1(url, body, out, boJson);
    return out.find("ok") != std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

std::string THttpEx::PostMsgStr(const std::string& url, const std::string& body, bool boJson) {
  try {
    std::string out;
    Post1(url, body, out, boJson);
    return IsValidUtf8(out) ? out : GbkToUtf8(out);
  } catch (const std::exception&) {
    return "Erro PostMsgStr";
  }
}

std::string EncodeAppId(std::string_view id) {
  std::string mixed(id.size(), '\0');
  unsigned char key = kAppIdKeySeed;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const auto b = static_cast<unsigned char>(id[i]);
    mixed[i] = static_cast<char>(b ^ key);
    key = b;
  }
  std::string out(4 * ((mixed.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(mixed.data()), static_cast<int>(mixed.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

void SetAntiCheatUpload(std::string url, std::string appId, std::string taskType) {
  std::lock_guard<std::mutex> g(g_httpExMu);
  g_httpExKey163Url = std::move(url);
  g_httpExAppId = std::move(appId);
  g_httpExTaskType = std::move(taskType);
  g_httpExKey163.clear();
}

bool THttpEx::PostKey163(const std::string& body) {
  std::string url, key;
  {
    std::lock_guard<std::mutex> g(g_httpExMu);
    if (g_httpExKey163.empty() && !g_httpExAppId.empty()) g_httpExKey163 = EncodeAppId(g_httpExAppId);
    url = g_httpExKey163Url;
    key = g_httpExKey163;
  }
  if (url.empty() || key.empty()) {
    OutErrorLog("THttpEx.PostKey163: no anti-cheat upload address or application id set, not sent");
    return false;
  }
  try {
    std::string out;
    Post1(url, body, out, true, true, key);
    return out.find("ok") != std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

bool THttpEx::ExceptDingText(const std::string& text) {
  std::string url;
  {
    std::lock_guard<std::mutex> g(g_httpExMu);
    url = g_httpExPlayerExceptUrl;
  }
  if (url.empty()) {
    OutErrorLog("THttpEx.ExceptDingText: no alert address set, not sent");
    return false;
  }
  return PostMsg(url, HttpExAlertBody(text), true);
}

bool THttpEx::DingText(const std::string& text, const std::string& flag, bool) {
  std::string url, msgFlag;
  {
    std::lock_guard<std::mutex> g(g_httpExMu);
    if (!g_httpExRelease) return false;
    url = g_httpExExceptUrl;
    msgFlag = g_httpExMsgFlag;
  }
  if (url.empty()) {
    OutErrorLog("THttpEx.DingText: no alert address set, not sent");
    return false;
  }
  return PostMsg(url, HttpExAlertBody(msgFlag + " Err " + flag + "\r\n" + text), true);
}

std::string THttpEx::URLEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  const std::u16string units = [&] {
    std::u16string u;
    std::size_t i = 0;
    while (i < text.size()) {
      const auto c = static_cast<unsigned char>(text[i]);
      std::size_t len = Utf8CharLen(c);
      char32_t cp = c;
      if (len > 1 && i + len <= text.size()) {
        cp = c & (0xFF >> (len + 1));
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      } else {
        len = 1;  // a stray byte stands for itself
      }
      if (cp >= 0x10000) {
        cp -= 0x10000;
        u.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        u.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
      } else {
        u.push_back(static_cast<char16_t>(cp));
      }
      i += len;
    }
    return u;
  }();
  for (char16_t u : units) {
    if (u == u' ') {
      out += '+';
    } else if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
      out += static_cast<char>(u);
    } else {
      out += '%';
      bool lead = true;
      for (int shift = 12; shift >= 0; shift -= 4) {
        const int d = (u >> shift) & 0xF;
        if (lead && d == 0 && shift > 4) continue;  // at least two digits
        lead = false;
        out += kHex[d];
      }
    }
  }
  return out;
}

std::int64_t THttpEx::MyGetUnixTime(std::int64_t unixSecAsUtc) { return unixSecAsUtc - 28800; }

}  // namespace quarn
