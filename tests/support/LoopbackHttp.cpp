#include "support/LoopbackHttp.h"

#include "support/ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace quarn::test {

namespace {
// Longer than the console waits for its main thread to take a request up
// (30 s; then it answers 503 itself): a loaded machine gets the server's
// answer, never a client that gave up first.
constexpr long kLoopbackHttpWaitSeconds = 60;
}  // namespace

// The walk below the ephemeral range that every test program of this user
// shares: a port the kernel picks from the ephemeral range may be handed to
// another program's outgoing connection before the server binds it.
int FreeLoopbackPort() { return FreeTcpPort(); }

namespace {
std::pair<int, std::string> Exchange(int port, const std::string& method, const std::string& path,
                                     const std::string& token, const std::string& body, const std::string& host,
                                     long waitSeconds) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{waitSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);  // the connect's wait too
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return {-1, ""};
  }
  std::string req = method + " " + path + " HTTP/1.1\r\nHost: " +
                    (host.empty() ? "127.0.0.1:" + std::to_string(port) : host) + "\r\nConnection: close\r\n";
  if (!token.empty()) req += "Authorization: Bearer " + token + "\r\n";
  req += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string resp;
  char buf[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    resp.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  int status = resp.size() > 12 ? std::atoi(resp.c_str() + 9) : -1;
  std::size_t split = resp.find("\r\n\r\n");
  return {status, split == std::string::npos ? "" : resp.substr(split + 4)};
}
}  // namespace

std::pair<int, std::string> LoopbackHttp(int port, const std::string& method, const std::string& path,
                                         const std::string& token, const std::string& body, const std::string& host) {
  return Exchange(port, method, path, token, body, host, kLoopbackHttpWaitSeconds);
}

std::pair<int, std::string> LoopbackHttpWithin(int port, const std::string& path, const std::string& token,
                                               long waitSeconds) {
  return Exchange(port, "GET", path, token, "", "", waitSeconds);
}

}  // namespace quarn::test
