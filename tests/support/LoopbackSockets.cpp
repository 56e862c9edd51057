/*
 * Opens plain blocking TCP connections to loopback, tells a peer's close from silence, and cuts
 * the process's soft descriptor limit for a while; the caller owns and closes each descriptor it
 * gets.
 */
#include "support/LoopbackSockets.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace quarn::test {

int OpenLoopbackConnection(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  timeval tv{60, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ClosedByPeerWithin(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return false;
  char buf[256];
  // End of stream wakes poll just as data does, so the read decides: 0 bytes or a reset is a
  // close, while waiting bytes mean false.
  const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
  return n == 0 || (n < 0 && (errno == ECONNRESET || errno == EPIPE));
}

DescriptorLimit::DescriptorLimit(std::size_t spare) {
  if (::getrlimit(RLIMIT_NOFILE, &m_was) != 0) return;
  std::size_t open = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++open;
  rlimit low = m_was;
  // Only the soft limit drops, so Restore may raise it again without privileges: 20 counted and 3
  // spare give 23, and no new descriptor numbered 23 or higher.
  low.rlim_cur = open + spare;
  m_lowered = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
}

void DescriptorLimit::Restore() {
  if (m_lowered) ::setrlimit(RLIMIT_NOFILE, &m_was);
  m_lowered = false;
}

}  // namespace quarn::test
