#pragma once
// A test client of the back-office console: one connection, raw bytes
// sent (in segments if need be), everything read until the server closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace quarn::test {

// What a connection got: the bytes before the server closed it.
struct ConsoleReply {
  bool closed = false;
  std::string bytes;
};

// A test client's connection to the console.
class ConsoleClient {
 public:
  // `waitAtMost` (when set) bounds the connect and each read: a reply that
  // does not come by then reads as what came so far. `from` (when set) is
  // the loopback address the connection comes from (any of 127.0.0.0/8).
  explicit ConsoleClient(std::uint16_t port, std::chrono::seconds waitAtMost = {}, const char* from = nullptr)
      : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (waitAtMost.count() > 0) {
      const timeval tv{static_cast<time_t>(waitAtMost.count()), 0};
      ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    if (from) {
      sockaddr_in f{};
      f.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &f.sin_addr);
      if (::bind(m_fd, reinterpret_cast<sockaddr*>(&f), sizeof f) != 0) return;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~ConsoleClient() { ::close(m_fd); }
  bool Connected() const { return m_ok; }
  void Send(const std::string& bytes) {
    std::size_t off = 0;
    while (off < bytes.size()) {
      const ssize_t n = ::send(m_fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;  // the server may close before all is sent
      off += static_cast<std::size_t>(n);
    }
  }
  void HalfClose() { ::shutdown(m_fd, SHUT_WR); }
  // Reads until the server closes.
  ConsoleReply ReadAll() {
    ConsoleReply r;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
      if (n <= 0) {
        r.closed = m_ok;
        return r;
      }
      r.bytes.append(buf, static_cast<std::size_t>(n));
    }
  }

 private:
  int m_fd;
  bool m_ok = false;
};

// The "ConsoleSecret" the tests' servers are given.
inline constexpr const char* kConsoleTestSecret = "console-test-secret-0123456789";

// The request (or its first segment) with the console's "secret" as its
// first key; a text that does not start a JSON object is left as it is.
inline std::string ConsoleWithSecret(const std::string& request, const std::string& secret) {
  const std::size_t at = request.find_first_not_of(" \t\r\n");
  if (at == std::string::npos || request[at] != '{') return request;
  const std::size_t next = request.find_first_not_of(" \t\r\n", at + 1);
  const bool empty = next != std::string::npos && request[next] == '}';
  return request.substr(0, at + 1) + "\"secret\":\"" + secret + "\"" + (empty ? "" : ",") + request.substr(at + 1);
}

// Sends the segments (pausing between them), optionally half-closes, then
// reads until the server closes.
inline ConsoleReply ConsoleAsk(std::uint16_t port, const std::vector<std::string>& segments,
                        std::chrono::milliseconds pause = std::chrono::milliseconds(0), bool halfClose = false) {
  ConsoleClient c(port);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0 && pause.count() > 0) std::this_thread::sleep_for(pause);  // the segments must arrive apart
    c.Send(segments[i]);
  }
  if (halfClose) c.HalfClose();
  return c.ReadAll();
}

}  // namespace quarn::test
