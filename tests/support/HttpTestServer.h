#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the web clients:
// scripted replies per path (status, body, extra headers, a delay before
// answering, chunked bodies cut where the test says, redirects), every
// request recorded, and a TLS mode whose certificate is signed by a CA made
// at test time (CaFile() names the CA's PEM; a self-signed mode for the
// refusal case). Each connection is served on a thread of its own and
// kept open while the client keeps it.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarn::test {

struct THttpTestRequest {
  std::string sMethod, sTarget, sPath, sQuery, sBody;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string Header(const std::string& lowerName) const;
  // The body read as a form: each field, decoded ("%XX", "+" as space).
  std::vector<std::pair<std::string, std::string>> Form() const;
};

struct THttpTestReply {
  int nStatus = 200;
  std::string sBody;
  std::vector<std::string> headers;   // "Name: value"
  // Non-empty: the body goes out chunked, cut after each of these sizes
  // (the rest as a last chunk).
  std::vector<std::size_t> chunks;
  std::string sLocation;              // set: a redirect (nStatus 302 unless given)
  int nDelayMs = 0;                   // the server's latency before it answers
  bool boHold = false;                // wait for Release() before answering
  bool boClose = false;               // close without any answer

  static THttpTestReply Body(std::string body, int status = 200) {
    THttpTestReply r;
    r.nStatus = status;
    r.sBody = std::move(body);
    return r;
  }
};

enum class THttpTestTls { None, CaSigned, SelfSigned };

class THttpTestServer {
 public:
  explicit THttpTestServer(THttpTestTls tls = THttpTestTls::None);
  // Plain HTTP on the given IPv4 address and port (a service whose port is
  // fixed, on an address of the loopback range of its own); throws
  // std::runtime_error when it cannot listen there.
  THttpTestServer(const std::string& bindAddr, int port);
  ~THttpTestServer();
  THttpTestServer(const THttpTestServer&) = delete;
  THttpTestServer& operator=(const THttpTestServer&) = delete;

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>" or "https://localhost:<port>".
  std::string BaseUrl() const;
  // The CA bundle (PEM file) that verifies this server (TLS modes).
  std::string CaFile() const { return m_caFile; }

  // The reply of a path (without query); a path without one gets 404.
  void On(const std::string& path, THttpTestReply reply);
  // A reply computed from the request.
  void On(const std::string& path, std::function<THttpTestReply(const THttpTestRequest&)> fn);
  // Lets held requests answer (and every later one at once).
  void Release();

  // Every request received so far, in order.
  std::vector<THttpTestRequest> Requests() const;
  std::size_t RequestCount() const;
  // Waits until at least n requests have arrived (false after 20 s: the
  // test fails on the count, never on the time).
  bool WaitRequests(std::size_t n);
  // Waits until at least n requests have been answered (or dropped).
  bool WaitAnswered(std::size_t n);
  // Connections accepted (a kept-open connection counts once).
  std::size_t Connections() const;
  // TLS greetings the plain server received (each answered 400 and closed,
  // as a web server answers a request line it cannot read).
  std::size_t TlsGreetings() const;

 private:
  struct TImpl;
  void Listen(const std::string& bindAddr, int port);

  std::unique_ptr<TImpl> m_impl;
  std::string m_bindAddr = "127.0.0.1";
  int m_port = 0;
  std::string m_caFile;
};

}  // namespace quarn::test
