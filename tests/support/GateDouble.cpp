#include "support/GateDouble.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "foundation/wire/Frames.h"

namespace quarn::test {

GateDouble::~GateDouble() { Close(); }

bool GateDouble::Connect(std::uint16_t port, const char* bindAddr) {
  Close();
  m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (m_fd < 0) return false;
  int one = 1;
  ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (bindAddr) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, bindAddr, &local.sin_addr);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      Close();
      return false;
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    Close();
    return false;
  }
  m_in.clear();
  m_eof = false;
  return true;
}

void GateDouble::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void GateDouble::SendRaw(std::string_view bytes) {
  std::size_t off = 0;
  while (m_fd >= 0 && off < bytes.size()) {
    ssize_t n = ::send(m_fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += static_cast<std::size_t>(n);
  }
}

std::string GateDouble::Frame(std::uint16_t ident, std::int32_t nSocket, std::string_view body,
                              std::uint16_t wUserListIndex, std::int32_t wGSocketIdx) {
  return MakeGateFrame(ident, nSocket, wGSocketIdx, wUserListIndex, body);
}

std::string GateDouble::DataBody(const TDefaultMessage& head, std::string_view rest) {
  std::string b(sizeof(TDefaultMessage), '\0');
  StoreHead(b.data(), head);
  b.append(rest);
  return b;
}

bool GateDouble::Fill(std::size_t need, int waitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (m_in.size() < need) {
    if (m_fd < 0 || m_eof) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[65536];
    ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
    if (n <= 0) {
      m_eof = true;
      return false;
    }
    m_in.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

bool GateDouble::ReadFrame(TMsgHeader& head, std::string& body, int waitMs) {
  if (!Fill(sizeof(TMsgHeader), waitMs)) return false;
  head = LoadHead<TMsgHeader>(m_in.data());
  if (head.nLength < 0) return false;
  const std::size_t total = sizeof(TMsgHeader) + static_cast<std::size_t>(head.nLength);
  if (!Fill(total, waitMs)) return false;
  body.assign(m_in, sizeof(TMsgHeader), static_cast<std::size_t>(head.nLength));
  m_in.erase(0, total);
  return true;
}

bool GateDouble::ReadFrameOf(std::uint16_t ident, TMsgHeader& head, std::string& body, int waitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !ReadFrame(head, body, static_cast<int>(left))) return false;
    if (head.wIdent == ident) return true;
  }
}

bool GateDouble::WaitClosed(int waitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!m_eof) {
    m_in.clear();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0 || m_fd < 0) return false;
    Fill(1, static_cast<int>(left));
  }
  return true;
}

}  // namespace quarn::test
