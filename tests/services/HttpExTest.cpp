// The HTTP client layer against the loopback test server: addresses,
// encodings, redirects, chunked and bounded replies, time-outs, TLS with a
// CA of the test's own (and a self-signed server refused), the alerts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/web/HttpEx.h"
#include "support/CaptureLog.h"
#include "support/HttpTestServer.h"
#include "support/LoopbackHttp.h"

namespace quarn {
namespace {

using test::THttpTestReply;
using test::THttpTestServer;
using test::THttpTestTls;

// Restores the process-wide settings the tests change.
struct HttpExSettings {
  // These settings outlive a test, so they are reset in a destructor, which also runs when a
  // failed ASSERT leaves the test early. Without it a later test would inherit this one's
  // authority file or addresses.
  ~HttpExSettings() {
    SetHttpCaFile({});
    SetAlertUrls({}, {});
    SetAlertRelease(false);
    SetWendrixBaseUrl({});
    SetAntiCheatUpload({}, {}, {});
  }
};

// With anywhere false the scheme must open the address, in either case of letters. The query stays
// part of sPath, a missing path becomes "/", and the host keeps its spelling.
TEST(HttpExUrl, AddressesSplitIntoHostPortAndPath) {
  struct Case {
    const char* url;
    bool anywhere, ok, https;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://h.example:8080/a/b?x=1&y=2", false, true, false, "h.example", 8080, "/a/b?x=1&y=2"},
      {"https://h.example", false, true, true, "h.example", 443, "/"},
      {"HTTP://H.example/x", false, true, false, "H.example", 80, "/x"},
      {"HttpS://h/x", false, true, true, "h", 443, "/x"},
      {"http://h:abc/x", false, true, false, "h", 80, "/x"},  // a port that is no number
      {"https://h:/x", false, true, true, "h", 80, "/x"},
      {"http://h:70000/x", false, false, false, "", 0, ""},   // out of range
      {"ftp://h/x", false, false, false, "", 0, ""},
      {"h.example/x", false, false, false, "", 0, ""},
      {"http:///x", false, false, false, "", 0, ""},          // no host
      {"http://user@h/x", false, false, false, "", 0, ""},
      {"http://h/a b", false, false, false, "", 0, ""},
      // The platform posts' rule: the scheme anywhere, case-sensitive.
      {"url=http://h:81/p", true, true, false, "h", 81, "/p"},
      {"HTTP://h/p", true, false, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const TParsedUrl p = ParseURL(c.url, c.anywhere);
    EXPECT_EQ(p.boOk, c.ok);
    // A refused address is judged by boOk alone; the empty and zero columns of its row are not
    // compared.
    if (!c.ok) continue;
    EXPECT_EQ(p.boHttps, c.https);
    EXPECT_EQ(p.sHost, c.host);
    EXPECT_EQ(p.nPort, c.port);
    EXPECT_EQ(p.sPath, c.path);
  }
}

// Letters and digits stay and a space becomes "+". Other units are written in hex, with two digits
// up to 0xFF and four above: é is U+00E9 and gives %E9, 中 is U+4E2D and gives %4E2D. A character
// beyond U+FFFF is a surrogate pair, so it gives two groups.
TEST(HttpExUrl, URLEncodeWorksByUtf16Unit) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"a Z9", "a+Z9"},  {"&", "%26"},       {"中", "%4E2D"}, {"é", "%E9"},  {"\n", "%0A"},
      {"-_.~", "%2D%5F%2E%7E"}, {"\xF0\x9F\x98\x80", "%D83D%DE00"},  // one character, two units
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(THttpEx::URLEncode(c.in), c.want) << c.in;
  EXPECT_EQ(THttpEx::MyGetUnixTime(28800), 0);
}

// The last argument chooses the content type: false sends a form, true sends JSON. The body goes
// out as it was passed in either case.
TEST(HttpEx, PostsFormsAndJsonWithTheirTypes) {
  THttpTestServer srv;
  srv.On("/api", THttpTestReply::Body(R"({"errcode":0,"errmsg":"ok"})"));
  EXPECT_TRUE(THttpEx::PostMsg(srv.BaseUrl() + "/api?q=1", "a=1", false));
  EXPECT_TRUE(THttpEx::PostMsg(srv.BaseUrl() + "/api", R"({"a":1})", true));
  EXPECT_EQ(THttpEx::PostMsgStr(srv.BaseUrl() + "/api", "x", false), R"({"errcode":0,"errmsg":"ok"})");
  const auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].sMethod, "POST");
  EXPECT_EQ(reqs[0].sTarget, "/api?q=1");
  EXPECT_EQ(reqs[0].sBody, "a=1");
  EXPECT_EQ(reqs[0].Header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(reqs[1].Header("content-type"), "application/json");
  // Nothing answers on a closed port; another scheme makes no request.
  const int closed = test::FreeLoopbackPort();
  // PostMsgStr has only its string to report with, so a failed request comes back as this fixed
  // text, which callers must tell from a real reply.
  EXPECT_EQ(THttpEx::PostMsgStr("http://127.0.0.1:" + std::to_string(closed) + "/", "x", false), "Erro PostMsgStr");
  EXPECT_FALSE(THttpEx::PostMsg("ftp://127.0.0.1:" + std::to_string(srv.Port()) + "/api", "x", false));
  std::string out;
  // Post1 reports an unusable scheme by throwing, where PostMsg above returns false.
  EXPECT_THROW(THttpEx::Post1("gopher://127.0.0.1/", "x", out, false), std::runtime_error);
  // The count is still that of the three good posts. The ftp address names this server's own port,
  // so a client that ignored the scheme would have raised it.
  EXPECT_EQ(srv.RequestCount(), 3u);
}

TEST(HttpEx, GetsFollowRedirectsAndPostsDoNot) {
  THttpTestServer srv;
  THttpTestReply moved;
  moved.sLocation = "/there";
  moved.sBody = "moved";
  srv.On("/here", moved);
  srv.On("/there", THttpTestReply::Body("arrived"));
  EXPECT_EQ(THttpEx::Get(srv.BaseUrl() + "/here"), "arrived");
  std::string out;
  // The redirect counts as a successful answer here: Post returns true and hands back the body of
  // the redirect itself.
  EXPECT_TRUE(THttpEx::Post(srv.BaseUrl() + "/here?key=v", "x", out));
  EXPECT_EQ(out, "moved");
  EXPECT_EQ(srv.Requests().back().sTarget, "/here");  // the streamed post leaves the query out
  // A loop of redirects ends at the bound.
  THttpTestReply loop;
  loop.sLocation = "/loop";
  srv.On("/loop", loop);
  EXPECT_EQ(THttpEx::Get(srv.BaseUrl() + "/loop"), "");
  // Three requests came before the loop: /here and /there for the Get, then /here for the Post.
  // The loop adds its first request and one for each redirect followed.
  EXPECT_EQ(srv.RequestCount(), 3u + 1u + kHttpMaxRedirects);
}

TEST(HttpEx, ChunkedRepliesComeWholeAndUtf8SurvivesTheCuts) {
  THttpTestServer srv;
  THttpTestReply text = THttpTestReply::Body("中文ok");
  // 中 is bytes 1 to 3 and 文 bytes 4 to 6, and the cuts fall after bytes 1, 2, 4 and 5. A client
  // that decoded each piece by itself would spoil both characters.
  text.chunks = {1, 1, 2, 1};  // every cut inside a character
  srv.On("/t", text);
  EXPECT_EQ(THttpEx::GetEx(srv.BaseUrl() + "/t"), "中文ok");
  THttpTestReply gbk = THttpTestReply::Body("\xD6\xD0");  // "中" in GBK, as a plain Get reads it
  // The single cut parts the two bytes of the character, so the conversion from GBK has to wait
  // until the pieces are joined.
  gbk.chunks = {1};
  srv.On("/g", gbk);
  EXPECT_EQ(THttpEx::Get(srv.BaseUrl() + "/g"), "中");
  std::string big(150000, 'x');
  // Three bytes replace three, so the length stays 150,000. The character starts at offset 65,535:
  // its first byte is the last one before the mark and the other two follow it.
  big.replace(65535, 3, "中");  // across the 65,536-byte mark
  THttpTestReply large = THttpTestReply::Body(big);
  // The first two cuts, after 65,536 and 65,537 bytes, both fall inside that character.
  large.chunks = {65536, 1, 40000};
  srv.On("/big", large);
  EXPECT_EQ(TWendrixHttp::Post(srv.BaseUrl() + "/big", "a=1"), big);
}

TEST(HttpEx, RepliesAreBounded) {
  THttpTestServer srv;
  srv.On("/huge", THttpTestReply::Body(std::string(kMaxReplyBytes + 5000, 'y')));
  THttpRequest req;
  req.sUrl = srv.BaseUrl() + "/huge";
  THttpResult r = HttpRequest(req);
  // A reply that is cut at the bound is still a success; boTruncated is the only one of these
  // marks that tells it from a whole one.
  EXPECT_TRUE(r.boSent);
  EXPECT_TRUE(r.boTruncated);
  EXPECT_EQ(r.sBody.size(), kMaxReplyBytes);
  // A request can set a bound of its own below the general one, and the body then ends at exactly
  // that many bytes.
  req.nMaxReply = 10;
  r = HttpRequest(req);
  EXPECT_TRUE(r.boTruncated);
  EXPECT_EQ(r.sBody, std::string(10, 'y'));
}

TEST(HttpEx, AServerThatDoesNotAnswerEndsInTheTimeOut) {
  THttpTestServer srv;
  THttpTestReply held = THttpTestReply::Body("late");
  // The reply waits until Release is called, so the request can end only by its own 200 ms limit,
  // however slow the machine is.
  held.boHold = true;
  srv.On("/slow", held);
  THttpRequest req;
  req.sUrl = srv.BaseUrl() + "/slow";
  req.nTimeoutMs = 200;
  const THttpResult r = HttpRequest(req);
  EXPECT_FALSE(r.boSent);
  EXPECT_FALSE(r.sError.empty());
  srv.Release();
  // A slow answer within the time-out arrives.
  THttpTestReply slow = THttpTestReply::Body("slow");
  slow.nDelayMs = 50;
  srv.On("/slow", slow);
  // The limit is raised along with the new reply, so that the 50 ms delay lies far inside it and
  // the test does not hang on timing.
  req.nTimeoutMs = kHttpTotalTimeoutMs;
  EXPECT_EQ(HttpRequest(req).sBody, "slow");
  THttpTestReply cut;
  cut.boClose = true;
  srv.On("/cut", cut);
  req.sUrl = srv.BaseUrl() + "/cut";
  // A connection that closes without an answer is reported like a time-out, with boSent false.
  EXPECT_FALSE(HttpRequest(req).boSent);
}

TEST(HttpEx, SecuredRequestsStayOffPlainHttp) {
  THttpTestServer srv;
  srv.On("/p", THttpTestReply::Body("ok"));
  THttpRequest req;
  req.sMethod = "POST";
  req.sUrl = srv.BaseUrl() + "/p";
  req.sBody = "password=x";
  // The refusal comes before anything is sent: the server sees no request, so the password in the
  // body never crosses the wire in the clear.
  req.boHttpsOnly = true;
  EXPECT_FALSE(HttpRequest(req).boSent);
  EXPECT_EQ(srv.RequestCount(), 0u);
}

TEST(HttpExTls, TheServerIsVerifiedAgainstTheTrustedAuthorities) {
  // Declared first, so it is destroyed last and the settings are reset after the servers below are
  // gone.
  HttpExSettings restore;
  THttpTestServer good(THttpTestTls::CaSigned);
  good.On("/s", THttpTestReply::Body("secure ok"));
  THttpTestServer self(THttpTestTls::SelfSigned);
  self.On("/s", THttpTestReply::Body("secure ok"));
  // The system's store does not know the test's authority.
  EXPECT_FALSE(THttpEx::PostMsg(good.BaseUrl() + "/s", "x", false));
  // The same address is refused before this call and accepted after it, so the trusted authority
  // is what makes the difference.
  SetHttpCaFile(good.CaFile());
  EXPECT_TRUE(THttpEx::PostMsg(good.BaseUrl() + "/s", "x", false));
  EXPECT_FALSE(THttpEx::PostMsg(self.BaseUrl() + "/s", "x", false));
  // Verification fails during the handshake, before the request is written, so the refused server
  // never sees the body.
  EXPECT_EQ(self.RequestCount(), 0u);
  // The name must match: the certificate holds localhost and 127.0.0.1 only.
  EXPECT_FALSE(THttpEx::PostMsg("https://127.0.0.2:" + std::to_string(good.Port()) + "/s", "x", false));
  // A secured request never follows a redirect onto plain http.
  THttpTestServer plain;
  plain.On("/p", THttpTestReply::Body("plain"));
  THttpTestReply down;
  // The target is a full http address on another server, which makes following it a step down from
  // TLS.
  down.sLocation = plain.BaseUrl() + "/p";
  good.On("/down", down);
  // The result is empty and the plain server was not asked: the redirect is refused before it is
  // followed, not after its reply has come.
  EXPECT_EQ(THttpEx::Get(good.BaseUrl() + "/down"), "");
  EXPECT_EQ(plain.RequestCount(), 0u);
}

TEST(HttpExAlerts, AlertsGoOnlyWhenSwitchedOnAndAreValidJson) {
  HttpExSettings restore;
  THttpTestServer srv;
  srv.On("/robot", THttpTestReply::Body(R"({"errmsg":"ok"})"));
  // Both addresses are set while the switch is still off, so the refusal that follows can come
  // only from the switch.
  SetAlertUrls(srv.BaseUrl() + "/robot", srv.BaseUrl() + "/robot");
  EXPECT_FALSE(THttpEx::DingText("text", "flag"));
  EXPECT_EQ(srv.RequestCount(), 0u);
  // The second argument is the name that DingText puts ahead of its text, as in "S1 Err F" below.
  SetAlertRelease(true, "S1");
  EXPECT_TRUE(THttpEx::DingText("a \"quoted\" text", "F"));
  EXPECT_TRUE(THttpEx::ExceptDingText("player \"x\""));
  const auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  // The body is parsed, not compared as text, because the alert's quotes and line break must be
  // escaped. If they were pasted in raw, parse would throw.
  const auto j = nlohmann::json::parse(reqs[0].sBody);
  EXPECT_EQ(j["msgtype"], "text");
  EXPECT_EQ(j["text"]["content"], "S1 Err F\r\na \"quoted\" text");
  // ExceptDingText sends its text as it is, without the name and flag line.
  EXPECT_EQ(nlohmann::json::parse(reqs[1].sBody)["text"]["content"], "player \"x\"");
  // Without an address nothing is sent; one error line says so.
  test::CaptureLog log;
  // The switch stays on and only the addresses are emptied, so this refusal has another cause than
  // the first one.
  SetAlertUrls({}, {});
  EXPECT_FALSE(THttpEx::DingText("t", "f"));
  EXPECT_TRUE(log.Contains("no alert address", TLogChannel::Error));
  EXPECT_EQ(srv.RequestCount(), 2u);
}

TEST(HttpExAntiCheat, UploadsCarryTheScrambledApplicationId) {
  HttpExSettings restore;
  EXPECT_EQ(EncodeAppId("A123456789"), "G3ADAQcBAwEPAQ==");
  EXPECT_EQ(EncodeAppId(""), "");
  THttpTestServer srv;
  srv.On("/api/v1/s/tf_m", THttpTestReply::Body(R"({"code":200,"msg":"ok"})"));
  test::CaptureLog log;
  EXPECT_FALSE(THttpEx::PostKey163(R"({"a":1})"));  // nothing set yet
  EXPECT_TRUE(log.Contains("PostKey163", TLogChannel::Error));
  // The address, the application id and the task type are set together, and the upload that was
  // refused above now goes out.
  SetAntiCheatUpload(srv.BaseUrl() + "/api/v1/s/tf_m", "A123456789", "dGFza1R5cGVWYWx1ZTEyMzQ=");
  EXPECT_TRUE(THttpEx::PostKey163(R"({"a":1})"));
  const auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  // The id travels only in its scrambled form, the same text EncodeAppId gave above, while the
  // task type is sent exactly as it was set.
  EXPECT_EQ(reqs[0].Header("content-id"), "G3ADAQcBAwEPAQ==");
  EXPECT_EQ(reqs[0].Header("tasktype"), "dGFza1R5cGVWYWx1ZTEyMzQ=");
  EXPECT_EQ(reqs[0].Header("content-type"), "application/json");
  EXPECT_EQ(reqs[0].sBody, R"({"a":1})");
}

TEST(HttpExSession, AKeptHandleReusesItsConnection) {
  THttpTestServer srv;
  srv.On("/k", THttpTestReply::Body("k"));
  THttpSession s;
  ASSERT_TRUE(s.Valid());
  THttpRequest req;
  req.sMethod = "POST";
  req.sUrl = srv.BaseUrl() + "/k";
  // The session must outlive all three posts, since the open connection belongs to it. A new
  // session for each post would raise the server's count to three.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Perform(req).sBody, "k");
  EXPECT_EQ(srv.Connections(), 1u);
}

TEST(WendrixHttp, PlatformPostsGoUnderTheBaseAddressInGbk) {
  HttpExSettings restore;
  THttpTestServer srv;
  srv.On("/api/GameApi/getTitleList", THttpTestReply::Body(R"({"code":200})"));
  srv.On("/api/GameApi/loadReport", THttpTestReply::Body("r"));
  srv.On("/api/GameApi/loadReportH5", THttpTestReply::Body("h5"));
  test::CaptureLog log;
  EXPECT_EQ(TWendrixHttp::GetTitleListPost("a=1"), "");  // no base address yet
  EXPECT_TRUE(log.Contains("no platform address", TLogChannel::Error));
  // The base address may end in a slash: the paths registered above must still match, without a
  // doubled slash.
  SetWendrixBaseUrl(srv.BaseUrl() + "/");
  EXPECT_EQ(TWendrixHttp::GetTitleListPost("domain=中"), R"({"code":200})");
  EXPECT_EQ(TWendrixHttp::ReportPost("b=2"), "r");
  // The two report calls differ in their path, loadReport against loadReportH5, and the different
  // bodies show which one was reached.
  EXPECT_EQ(TWendrixHttp::ReportEXPost("c=3"), "h5");
  const auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  // The caller passes UTF-8 and the post converts it: the three bytes of 中 become the two GBK
  // bytes D6 D0.
  EXPECT_EQ(reqs[0].sBody, "domain=\xD6\xD0");
  EXPECT_EQ(reqs[0].Header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(reqs[0].Header("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
  // A failed post logs the host and the body's size, never the body.
  SetWendrixBaseUrl("http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()));
  EXPECT_EQ(TWendrixHttp::ReportPost("sign=SECRETSIGN"), "");
  // The capture began before the first post, so this covers the lines of the whole test and not
  // just those of the failed one.
  for (const auto& l : log.Lines()) EXPECT_EQ(l.text.find("SECRETSIGN"), std::string::npos) << l.text;
}

}  // namespace
}  // namespace quarn
