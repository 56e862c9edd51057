/*
 * Runs a small threaded HTTP/1.1 server, plain or TLS, for tests of a client. An acceptor thread
 * starts one worker per connection; the worker reads requests in turn, logs them, runs the route
 * registered for the path and writes the reply. Routes, request log and counters are shared under
 * mu, and cv wakes both the tests waiting on counts and the workers holding back a reply.
 * Certificates are made before listening starts. Destruction first shuts the sockets down so that
 * blocked threads return, then joins them and closes the connections.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "support/TempDir.h"

namespace quarn::test {

namespace {

// The longest WaitRequests and WaitAnswered block before they return false.
constexpr auto kHttpTestWait = std::chrono::seconds(20);

std::string HttpTestLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Decodes form text: "a%2Bb+c" becomes "a+b c". A percent sign without two hex digits after it is
// kept as it stands, so "%4" stays "%4".
std::string HttpTestDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// ---- certificates made at test time ----
EVP_PKEY* HttpTestKey() {
  // The caller owns the key and must free it.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) throw std::runtime_error("test server: no key");
  return key;
}

// Without an issuer the certificate is self-signed: it carries its own subject as issuer and is
// signed with its own key. The caller owns the result.
X509* HttpTestCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, bool ca, long serial) {
  X509* x = X509_new();
  // The field counts from zero, so 2 means X.509 version 3, the version that allows the extensions
  // added below.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  // Valid from an hour ago, so a check made at once or by a slightly slow clock still passes,
  // until 30 days from now.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 30);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
  auto add = [&](int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
      // X509_add_ext stores a copy, so the extension made here is still ours to free.
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
  };
  if (ca) {
    add(NID_basic_constraints, "critical,CA:TRUE");
    add(NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add(NID_basic_constraints, "critical,CA:FALSE");
    // Clients match the host against these names; BaseUrl uses localhost for TLS.
    add(NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    add(NID_ext_key_usage, "serverAuth");
  }
  // Signing comes last because the signature covers the fields and extensions set above.
  X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256());
  return x;
}

void HttpTestWritePem(const std::filesystem::path& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) throw std::runtime_error("test server: cannot write " + path.string());
  PEM_write_X509(f, cert);
  std::fclose(f);
}

}  // namespace

std::string THttpTestRequest::Header(const std::string& lowerName) const {
  // Names are stored in lower case, so the lookup must use lower case too. A missing header and an
  // empty one both give an empty string.
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

std::vector<std::pair<std::string, std::string>> THttpTestRequest::Form() const {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t pos = 0;
  // "a=1&b" gives (a, 1) and (b, empty). A trailing '&' leaves pos equal to the size and so adds
  // one empty pair; an empty body gives no pairs.
  while (pos <= sBody.size() && !sBody.empty()) {
    std::size_t amp = sBody.find('&', pos);
    if (amp == std::string::npos) amp = sBody.size();
    const std::string_view part(sBody.data() + pos, amp - pos);
    const std::size_t eq = part.find('=');
    out.emplace_back(HttpTestDecode(part.substr(0, eq)),
                     eq == std::string_view::npos ? std::string() : HttpTestDecode(part.substr(eq + 1)));
    pos = amp + 1;
  }
  return out;
}

struct THttpTestServer::TImpl {
  THttpTestTls tls = THttpTestTls::None;
  TempDir dir;
  SSL_CTX* ctx = nullptr;
  int listenFd = -1;
  std::thread acceptor;
  mutable std::mutex mu;
  std::condition_variable cv;
  std::map<std::string, std::function<THttpTestReply(const THttpTestRequest&)>> routes;
  std::vector<THttpTestRequest> requests;
  // Counts requests that are finished with, including those closed without a reply.
  std::size_t answered = 0;
  std::size_t connections = 0;
  std::size_t tlsGreetings = 0;
  bool released = false;
  bool stopping = false;
  // These stay open until the workers are joined, so a descriptor number cannot be reused while
  // the destructor may still shut it down.
  std::vector<int> connFds;
  std::vector<std::thread> workers;

  // One connection's byte stream, plain or TLS.
  struct TConn {
    int fd = -1;
    SSL* ssl = nullptr;
    // Bytes read past the current request stay here for the next one on the same connection.
    std::string buf;
    bool Read() {
      char tmp[4096];
      const int n = ssl ? SSL_read(ssl, tmp, sizeof tmp) : static_cast<int>(::recv(fd, tmp, sizeof tmp, 0));
      if (n <= 0) return false;
      buf.append(tmp, static_cast<std::size_t>(n));
      return true;
    }
    bool Write(std::string_view s) {
      while (!s.empty()) {
        const int n = ssl ? SSL_write(ssl, s.data(), static_cast<int>(s.size()))
                          : static_cast<int>(::send(fd, s.data(), s.size(), MSG_NOSIGNAL));
        if (n <= 0) return false;
        s.remove_prefix(static_cast<std::size_t>(n));
      }
      return true;
    }
  };

  void Serve(int fd) {
    TConn c;
    c.fd = fd;
    if (ctx) {
      c.ssl = SSL_new(ctx);
      SSL_set_fd(c.ssl, fd);
      if (SSL_accept(c.ssl) <= 0) {
        SSL_free(c.ssl);
        return;
      }
    }
    while (ServeOne(c)) {
    }
    if (c.ssl) {
      SSL_shutdown(c.ssl);
      SSL_free(c.ssl);
    }
    // The client sees the end at once (the descriptor is closed at the end).
    ::shutdown(fd, SHUT_RDWR);
  }

  // One request on the connection; false when it is to be closed.
  bool ServeOne(TConn& c) {
    std::size_t end;
    // The buffer is searched before the socket is read, so a request that came along with the
    // previous one is served without waiting for more bytes.
    while ((end = c.buf.find("\r\n\r\n")) == std::string::npos) {
      if (!c.Read()) return false;
      // A TLS greeting to the plain server: answered as a web server
      // answers a request line it cannot read, and closed.
      if (!c.ssl && c.buf[0] == '\x16') {
        c.Write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        std::lock_guard<std::mutex> g(mu);
        ++tlsGreetings;
        return false;
      }
    }
    THttpTestRequest req;
    const std::string head = c.buf.substr(0, end);
    c.buf.erase(0, end + 4);
    std::size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    // The target lies between the first and the last space: "GET /a?b=1 HTTP/1.1" gives the target
    // "/a?b=1", the path "/a" and the query "b=1".
    const std::size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    req.sMethod = first.substr(0, sp1);
    req.sTarget = first.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::size_t q = req.sTarget.find('?');
    req.sPath = req.sTarget.substr(0, q);
    if (q != std::string::npos) req.sQuery = req.sTarget.substr(q + 1);
    // lineEnd stands on the line break before the next header. The last header has none after it,
    // since head was cut at the blank line, so next becomes npos and ends the loop. A repeated
    // header keeps its last value.
    while (lineEnd != std::string::npos) {
      const std::size_t next = head.find("\r\n", lineEnd + 2);
      const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string v = line.substr(colon + 1);
        v.erase(0, v.find_first_not_of(' '));
        req.headers[HttpTestLower(line.substr(0, colon))] = v;
      }
      lineEnd = next;
    }
    // Without a Content-Length the body is taken as empty.
    const std::size_t len = req.headers.count("content-length") ? std::stoul(req.headers["content-length"]) : 0;
    while (c.buf.size() < len)
      if (!c.Read()) return false;
    req.sBody = c.buf.substr(0, len);
    c.buf.erase(0, len);

    std::function<THttpTestReply(const THttpTestRequest&)> route;
    {
      std::lock_guard<std::mutex> g(mu);
      requests.push_back(req);
      auto it = routes.find(req.sPath);
      // The route is copied under the lock and called outside it, so a handler may call this
      // server's own locking methods, and a slow one does not hold up other connections.
      if (it != routes.end()) route = it->second;
    }
    // Sent before the route runs, so WaitRequests can return while the reply is still delayed or
    // held.
    cv.notify_all();
    THttpTestReply reply;
    if (route) {
      reply = route(req);
    } else {
      reply.nStatus = 404;
      reply.sBody = "not found";
    }
    if (reply.nDelayMs > 0) {
      // The latency of a far service (woken early when the server stops).
      std::unique_lock<std::mutex> lk(mu);
      // Only stopping cuts the delay short; Release does not.
      cv.wait_for(lk, std::chrono::milliseconds(reply.nDelayMs), [&] { return stopping; });
    }
    if (reply.boHold) {
      std::unique_lock<std::mutex> lk(mu);
      // released is never reset, so after one Release later held replies pass straight through.
      cv.wait(lk, [&] { return released || stopping; });
    }
    // Stays false for boClose: the client then sees the connection end without an answer.
    bool ok = false;
    if (!reply.boClose) ok = WriteReply(c, reply, req.Header("connection") == "close");
    {
      std::lock_guard<std::mutex> g(mu);
      ++answered;
    }
    cv.notify_all();
    return ok && !reply.boClose && req.Header("connection") != "close";
  }

  bool WriteReply(TConn& c, const THttpTestReply& r, bool close) {
    int status = r.nStatus;
    // A location turns only the status 200 into a redirect; another status, such as 301, is sent
    // as given.
    if (!r.sLocation.empty() && status == 200) status = 302;
    std::string out = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
    if (!r.sLocation.empty()) out += "Location: " + r.sLocation + "\r\n";
    for (const std::string& h : r.headers) out += h + "\r\n";
    if (close) out += "Connection: close\r\n";
    if (r.chunks.empty()) {
      out += "Content-Length: " + std::to_string(r.sBody.size()) + "\r\n\r\n" + r.sBody;
      return c.Write(out);
    }
    out += "Transfer-Encoding: chunked\r\n\r\n";
    if (!c.Write(out)) return false;
    std::size_t pos = 0;
    auto chunk = [&](std::size_t n) {
      char hex[32];
      // Chunk sizes are hexadecimal on the wire: 26 bytes are announced as "1a".
      std::snprintf(hex, sizeof hex, "%zx\r\n", n);
      const bool ok = c.Write(hex) && c.Write(std::string_view(r.sBody).substr(pos, n)) && c.Write("\r\n");
      pos += n;
      return ok;
    };
    for (std::size_t n : r.chunks) {
      // Sizes are cut to what is left of the body, and a remainder goes out as one last chunk: 10
      // bytes with sizes {4, 20} or just {4} are sent as 4 and 6. Zero sizes are skipped because
      // an empty chunk would end the body.
      n = std::min(n, r.sBody.size() - pos);
      if (n > 0 && !chunk(n)) return false;
    }
    if (pos < r.sBody.size() && !chunk(r.sBody.size() - pos)) return false;
    return c.Write("0\r\n\r\n");
  }

  void Accept() {
    for (;;) {
      const int fd = ::accept(listenFd, nullptr, nullptr);
      // The destructor's shutdown of the listening socket makes accept fail, which ends this
      // thread.
      if (fd < 0) return;
      std::lock_guard<std::mutex> g(mu);
      // Checked under mu, because the destructor sets stopping and shuts down the listed
      // connections in one locked step. A connection added after that would not be shut down, and
      // joining its worker could block forever.
      if (stopping) {
        ::close(fd);
        return;
      }
      ++connections;
      connFds.push_back(fd);
      workers.emplace_back([this, fd] { Serve(fd); });
    }
  }
};

THttpTestServer::THttpTestServer(THttpTestTls tls) : m_impl(std::make_unique<TImpl>()) {
  m_impl->tls = tls;
  if (tls != THttpTestTls::None) {
    EVP_PKEY* caKey = HttpTestKey();
    X509* caCert = HttpTestCert(caKey, "Quarn Test CA", nullptr, nullptr, true, 1);
    EVP_PKEY* key = HttpTestKey();
    // In the other TLS mode the server certificate is self-signed, so a client that trusts only
    // the CA written to m_caFile has no chain to it.
    X509* cert = tls == THttpTestTls::CaSigned ? HttpTestCert(key, "localhost", caCert, caKey, false, 2)
                                                : HttpTestCert(key, "localhost", nullptr, nullptr, false, 3);
    m_caFile = (m_impl->dir / "ca.pem").string();
    HttpTestWritePem(m_caFile, caCert);
    m_impl->ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(m_impl->ctx, cert);
    SSL_CTX_use_PrivateKey(m_impl->ctx, key);
    // The context holds its own references to the certificate and key, so these calls give up only
    // ours.
    X509_free(cert);
    X509_free(caCert);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
  }
  // Port 0 lets the system pick a free port, which Listen reads back into m_port.
  Listen("127.0.0.1", 0);
}

THttpTestServer::THttpTestServer(const std::string& bindAddr, int port) : m_impl(std::make_unique<TImpl>()) {
  m_impl->tls = THttpTestTls::None;
  m_bindAddr = bindAddr;
  Listen(bindAddr, port);
}

void THttpTestServer::Listen(const std::string& bindAddr, int port) {
  // As in the server program: a write to a connection the peer has closed
  // (a TLS write goes through OpenSSL's plain write, the client under test
  // sets no signal handling of its own) fails instead of ending the process.
  static const bool sigpipeIgnored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)sigpipeIgnored;
  m_impl->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(m_impl->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // Only a numeric IPv4 address is accepted; a host name such as "localhost" throws.
  if (::inet_pton(AF_INET, bindAddr.c_str(), &a.sin_addr) != 1) {
    ::close(m_impl->listenFd);
    throw std::runtime_error("test server: bad address " + bindAddr);
  }
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(m_impl->listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_impl->listenFd, 64) != 0) {
    ::close(m_impl->listenFd);
    throw std::runtime_error("test server: cannot listen on " + bindAddr + ":" + std::to_string(port));
  }
  socklen_t len = sizeof a;
  ::getsockname(m_impl->listenFd, reinterpret_cast<sockaddr*>(&a), &len);
  m_port = ntohs(a.sin_port);
  // Started last, when the socket already listens and the TLS context is ready. The thread uses a
  // plain pointer to the TImpl, which stays valid because the destructor joins the thread first.
  m_impl->acceptor = std::thread([impl = m_impl.get()] { impl->Accept(); });
}

THttpTestServer::~THttpTestServer() {
  {
    std::lock_guard<std::mutex> g(m_impl->mu);
    m_impl->stopping = true;
    for (int fd : m_impl->connFds) ::shutdown(fd, SHUT_RDWR);
  }
  m_impl->cv.notify_all();
  ::shutdown(m_impl->listenFd, SHUT_RDWR);
  ::close(m_impl->listenFd);
  // Only the acceptor adds to workers and connFds, so once it has ended both lists are final and
  // can be walked without the lock.
  m_impl->acceptor.join();
  for (std::thread& t : m_impl->workers) t.join();
  for (int fd : m_impl->connFds) ::close(fd);
  // Freed after the workers are joined, since they create their TLS sessions from it.
  if (m_impl->ctx) SSL_CTX_free(m_impl->ctx);
}

std::string THttpTestServer::BaseUrl() const {
  return (m_impl->tls == THttpTestTls::None ? "http://" + m_bindAddr + ":" : std::string("https://localhost:")) +
         std::to_string(m_port);
}

void THttpTestServer::On(const std::string& path, THttpTestReply reply) {
  // The reply is captured by value, so the same answer is given for each request to the path.
  On(path, [reply](const THttpTestRequest&) { return reply; });
}

void THttpTestServer::On(const std::string& path, std::function<THttpTestReply(const THttpTestRequest&)> fn) {
  std::lock_guard<std::mutex> g(m_impl->mu);
  // A second call for the same path replaces the route; a request that has already copied the old
  // one still finishes with it.
  m_impl->routes[path] = std::move(fn);
}

void THttpTestServer::Release() {
  {
    std::lock_guard<std::mutex> g(m_impl->mu);
    m_impl->released = true;
  }
  m_impl->cv.notify_all();
}

std::vector<THttpTestRequest> THttpTestServer::Requests() const {
  std::lock_guard<std::mutex> g(m_impl->mu);
  // Returns a copy, so a test can inspect it while workers go on adding requests.
  return m_impl->requests;
}

std::size_t THttpTestServer::RequestCount() const {
  std::lock_guard<std::mutex> g(m_impl->mu);
  return m_impl->requests.size();
}

bool THttpTestServer::WaitRequests(std::size_t n) {
  std::unique_lock<std::mutex> lk(m_impl->mu);
  return m_impl->cv.wait_for(lk, kHttpTestWait, [&] { return m_impl->requests.size() >= n; });
}

bool THttpTestServer::WaitAnswered(std::size_t n) {
  std::unique_lock<std::mutex> lk(m_impl->mu);
  return m_impl->cv.wait_for(lk, kHttpTestWait, [&] { return m_impl->answered >= n; });
}

std::size_t THttpTestServer::TlsGreetings() const {
  std::lock_guard<std::mutex> g(m_impl->mu);
  return m_impl->tlsGreetings;
}

std::size_t THttpTestServer::Connections() const {
  std::lock_guard<std::mutex> g(m_impl->mu);
  return m_impl->connections;
}

}  // namespace quarn::test
