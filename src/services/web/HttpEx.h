#pragma once
// The HTTP client layer: every request to an outside web service goes
// through here. Each call is synchronous, runs on the calling thread and
// owns its handle and reply buffer, so workers may call at the same time.
//
// Safe forms kept throughout: only "http" and "https" are spoken; TLS is
// verified in full (peer and host name); replies are bounded
// (kMaxReplyBytes unless the request asks for less); redirects are
// followed only where a request says so, and never from https to http.
// Nothing here writes a request body or a URL query to a log.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarn {

// The largest reply any request keeps (bytes); the rest is cut off and the
// transfer ends.
inline constexpr std::size_t kMaxReplyBytes = 1024 * 1024;
// Time-outs of a request unless it gives its own (milliseconds).
inline constexpr int kHttpConnectTimeoutMs = 5000;
inline constexpr int kHttpTotalTimeoutMs = 15000;
// Redirects a request that follows them takes at most.
inline constexpr int kHttpMaxRedirects = 5;

// An address split into its parts (ParseURL).
struct TParsedUrl {
  bool boOk = false;     // false: not http/https, or no host, or a bad port
  bool boHttps = false;
  std::string sHost;
  int nPort = 0;         // 80 / 443 unless the address names one
  std::string sPath;     // from the first "/" after the host, query included; "/" when none
  // The address as it is requested: scheme://host:port/path.
  std::string Url() const;
};

// Splits an address. The scheme is "http://" or "https://" at the start,
// in any case (or, with boAnywhere, found anywhere in the text,
// case-sensitive: the platform posts' rule). A port that is no number
// reads as 80; one outside 1..65535 makes the address bad.
TParsedUrl ParseURL(std::string_view url, bool boAnywhere = false);

// One request.
struct THttpRequest {
  std::string sMethod = "GET";  // "GET" or "POST"
  std::string sUrl;
  std::string sBody;            // sent as it stands (POST)
  std::vector<std::string> headers;  // "Name: value" lines
  bool boFollowRedirects = false;
  // With boFollowRedirects: a redirect is followed only to the same host
  // and port (from http to https at most); one to another host ends the
  // request unfollowed, with an error.
  bool boSameHostRedirects = false;
  bool boHttpsOnly = false;     // refuse a plain http address (secrets in the body)
  bool boAnywhereScheme = false;  // ParseURL's platform rule
  int nConnectTimeoutMs = kHttpConnectTimeoutMs;
  int nTimeoutMs = kHttpTotalTimeoutMs;  // the whole request
  std::size_t nMaxReply = kMaxReplyBytes;
  // Above 0: the transfer ends when no byte has moved for this long.
  int nIdleTimeoutMs = 0;
  // Set: the transfer is aborted soon after the flag turns true (checked
  // at least once a second).
  const std::atomic<bool>* pCancel = nullptr;
};

// What came of a request.
struct THttpResult {
  bool boSent = false;       // the request went out and a reply (any status) came back
  bool boTruncated = false;  // the reply was longer than the request's bound
  long nStatus = 0;          // the HTTP status; 0 when nothing came back
  std::string sBody;         // the reply bytes, at most the bound
  std::string sError;        // why it failed (no secrets: the address's host only)
  bool boCancelled = false;  // aborted through pCancel
  // An https request whose peer took the connection but never completed a
  // TLS handshake (it answered with something else, closed, or kept
  // silent): a peer that speaks plain http only. A failed certificate
  // check is not this.
  bool boNoTls = false;
};

// Sends one request on a handle of its own.
THttpResult HttpRequest(const THttpRequest& req);

// A kept-open connection to one service: the handle is reused, so the
// connection stays open between requests. Used by one thread at a time.
class THttpSession {
 public:
  THttpSession();
  ~THttpSession();
  THttpSession(const THttpSession&) = delete;
  THttpSession& operator=(const THttpSession&) = delete;
  // False when the handle could not be made.
  bool Valid() const;
  THttpResult Perform(const THttpRequest& req);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m_impl;
};

// The certificate authorities TLS trusts: empty (the default) is the
// system's store; tests name a bundle file of their own. Set before any
// request runs.
void SetHttpCaFile(std::string path);
std::string HttpCaFile();

// The general helpers (class-level functions only).
class THttpEx {
 public:
  // GET, following redirects; the reply read as GBK (Get) or UTF-8 (GetEx),
  // returned as UTF-8; empty on failure.
  static std::string Get(const std::string& url);
  static std::string GetEx(const std::string& url);
  // GET: the reply bytes into out; false on failure.
  static bool Get(const std::string& url, std::string& out);
  // POST of data (GBK) with no added headers to the address without its
  // query; the reply text (Post) or bytes.
  static std::string Post(const std::string& url, const std::string& data);
  static bool Post(const std::string& url, const std::string& data, std::string& out);
  // POST of a UTF-8 body as JSON or a form; with boAntiCheat the
  // application id goes in the "Content-ID" header. Throws
  // std::runtime_error("Err:<code>") when it cannot be sent.
  static void Post1(const std::string& url, const std::string& body, std::string& out, bool boJson,
                    bool boAntiCheat = false, const std::string& sAppId = {});
  // True when the reply contains "ok".
  static bool PostMsg(const std::string& url, const std::string& body, bool boJson);
  // The reply text, or "Erro PostMsgStr" on failure.
  static std::string PostMsgStr(const std::string& url, const std::string& body, bool boJson);
  // The anti-cheat data upload: the body as JSON to the upload address with
  // the scrambled application id (computed once) and the task header; true
  // when the reply contains "ok". Not sent (false, one error line) while
  // the address or the id is unset.
  static bool PostKey163(const std::string& body);
  // The robot alert web hooks: a text message built by a JSON writer.
  static bool ExceptDingText(const std::string& text);
  // Makes no request and answers false while g_Release is off.
  static bool DingText(const std::string& text, const std::string& flag, bool boWait = false);
  // Per UTF-16 unit of the UTF-8 text: space "+", ASCII letters and digits
  // kept, any other unit "%" and its value in upper-case hex (two digits
  // at least: "&" is "%26", U+4E2D is "%4E2D").
  static std::string URLEncode(std::string_view text);
  // Unix seconds of a Unix time taken as UTC+8 wall clock: t less 28,800.
  static std::int64_t MyGetUnixTime(std::int64_t unixSecAsUtc);
};

// The scrambled application id: each byte XORed with a running key (first
// kAppIdKeySeed, then the previous plain byte), then Base64 (padded): ten
// bytes give sixteen characters.
inline constexpr unsigned char kAppIdKeySeed = 0x5A;
std::string EncodeAppId(std::string_view id);
// The anti-cheat upload's address, application id and "taskType" header
// value; none is built in.
void SetAntiCheatUpload(std::string url, std::string appId, std::string taskType);

// The robot alerts' addresses and switch (empty address: not sent, one
// error line). g_Release is off at start.
void SetAlertUrls(std::string sExceptUrl, std::string sPlayerExceptUrl);
void SetAlertRelease(bool boRelease, std::string sMsgFlag = {});

// The companion platform's form posts (class-level functions only).
class TWendrixHttp {
 public:
  static std::string Get(const std::string& url);
  static bool Get(const std::string& url, std::string& out);
  // Posts a form (GBK bytes) and returns the reply as UTF-8; empty on
  // failure (logged without the body).
  static std::string Post(const std::string& url, const std::string& body);
  // The platform's title list, report and H5 report under its base address
  // (SetWendrixBaseUrl); empty reply on failure, logged.
  static std::string GetTitleListPost(const std::string& body);
  static std::string ReportPost(const std::string& body);
  static std::string ReportEXPost(const std::string& body);
};

// The platform API's base address (scheme and host, no path), read from
// the settings at start; empty: platform requests are not sent (one error
// line each).
void SetWendrixBaseUrl(std::string url);
std::string WendrixBaseUrl();

}  // namespace quarn
