/*
 * Plays one end of a framed TCP connection with a blocking socket and a receive buffer. ReadSome
 * appends received bytes to m_in, Fill repeats that until enough are buffered, and TakeFrame cuts
 * one header and body off at m_off. ReadFrame and ReadFrameOf wait up to a limit, while
 * ReadFrameNow takes only what has already arrived. m_eof stays set once the stream has ended,
 * until the next successful Connect.
 */
#include "support/GateDouble.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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
  m_off = 0;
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
    // send may accept only part of the bytes, so off advances by what it took. MSG_NOSIGNAL makes
    // a write to a closed peer return an error instead of raising SIGPIPE.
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

bool GateDouble::ReadSome(bool wait) {
  if (m_fd < 0 || m_eof) return false;
  // The taken prefix is erased only when it is at least half the buffer, so a move never shifts
  // more bytes than it drops: of 100 bytes held, an m_off of 40 stays, and 50 is erased.
  if (m_off > 0 && m_off * 2 >= m_in.size()) {
    m_in.erase(0, m_off);
    m_off = 0;
  }
  char buf[65536];
  const ssize_t n = ::recv(m_fd, buf, sizeof buf, wait ? 0 : MSG_DONTWAIT);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    m_eof = true;
    return false;
  }
  if (n < 0) return false;
  m_in.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool GateDouble::Fill(std::size_t need, int waitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (Buffered() < need) {
    if (m_fd < 0 || m_eof) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{m_fd, POLLIN, 0};
    // A timeout and an interrupted poll both return to the loop, where the time left decides
    // whether to go on.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    if (!ReadSome(true) && m_eof) return false;
  }
  return true;
}

bool GateDouble::TakeFrame(TMsgHeader& head, std::string& body) {
  if (Buffered() < sizeof(TMsgHeader)) return false;
  head = LoadHead<TMsgHeader>(m_in.data() + m_off);
  // A negative length would turn into a huge size in the cast below.
  if (head.nLength < 0) return false;
  const std::size_t total = sizeof(TMsgHeader) + static_cast<std::size_t>(head.nLength);
  if (Buffered() < total) return false;
  body.assign(m_in, m_off + sizeof(TMsgHeader), static_cast<std::size_t>(head.nLength));
  m_off += total;
  if (m_off == m_in.size()) {
    m_in.clear();
    m_off = 0;
  }
  return true;
}

bool GateDouble::ReadFrame(TMsgHeader& head, std::string& body, int waitMs) {
  if (!Fill(sizeof(TMsgHeader), waitMs)) return false;
  // The header is only peeked at: m_off stays, so a body that comes too late leaves the frame
  // buffered for a later call.
  head = LoadHead<TMsgHeader>(m_in.data() + m_off);
  if (head.nLength < 0) return false;
  if (!Fill(sizeof(TMsgHeader) + static_cast<std::size_t>(head.nLength), waitMs)) return false;
  return TakeFrame(head, body);
}

bool GateDouble::ReadFrameNow(TMsgHeader& head, std::string& body) {
  for (;;) {
    // Buffered frames go out before the socket is read, so those that arrived before the end are
    // still delivered after it.
    if (TakeFrame(head, body)) return true;
    if (!ReadSome(false)) return false;
  }
}

bool GateDouble::ReadFrameOf(std::uint16_t ident, TMsgHeader& head, std::string& body, int waitMs) {
  // One deadline covers all frames read here, so a stream of other kinds cannot prolong the wait.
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
    // With bytes left in the buffer, Fill(1) would return at once without reading the socket, and
    // the end would never be seen.
    m_in.clear();
    m_off = 0;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0 || m_fd < 0) return false;
    Fill(1, static_cast<int>(left));
  }
  return true;
}

}  // namespace quarn::test
