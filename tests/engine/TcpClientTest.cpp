// The peer links' TCP client against a peer that accepts and then stops
// reading: what is sent to it waits in a bounded queue; past the bound the
// connection is dropped with one line, and the link connects again.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/TcpClient.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

template <class F>
bool TcpWaitFor(F f, int ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!f()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A loopback listener whose accepted connections are never read.
class DeafPeer {
 public:
  DeafPeer() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 4) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    m_port = ntohs(a.sin_port);
  }
  ~DeafPeer() {
    for (int fd : m_accepted)
      if (fd >= 0) ::close(fd);
    if (m_fd >= 0) ::close(m_fd);
  }
  int Port() const { return m_port; }
  // Takes the next connection (blocking) and keeps it unread.
  bool Accept() {
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    m_accepted.push_back(fd);
    return true;
  }
  // True once the n-th accepted connection was closed by the other side
  // (what it was sent is read away first).
  bool SeesClosed(std::size_t n) {
    if (n >= m_accepted.size()) return false;
    char buf[65536];
    for (;;) {
      const ssize_t got = ::recv(m_accepted[n], buf, sizeof buf, MSG_DONTWAIT);
      if (got == 0) return true;
      if (got < 0) return errno == ECONNRESET;
    }
  }

 private:
  int m_fd = -1;
  int m_port = 0;
  std::vector<int> m_accepted;
};

TEST(TcpClient, APeerThatStopsReadingIsDroppedPastTheQueueBoundWithOneLineAndTheLinkComesBack) {
  DeafPeer peer;
  ASSERT_GT(peer.Port(), 0);
  test::CaptureLog log;
  std::atomic<int> connects{0}, drops{0};
  TTcpClient client("DeafLink");
  client.SetCallbacks({[&](bool ok) { connects += ok; }, [&] { ++drops; }, nullptr});
  client.Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(peer.Accept());
  ASSERT_TRUE(TcpWaitFor([&] { return connects.load() == 1; }));

  // Twice the bound: the socket's buffers take a few MiB, the queue the rest
  // up to its bound.
  const std::string chunk(1 << 20, 'x');
  const std::size_t chunks = 2 * TTcpClient::kMaxQueuedBytes / chunk.size();
  for (std::size_t i = 0; i < chunks && client.Connected(); ++i) client.Send(chunk);
  ASSERT_TRUE(TcpWaitFor([&] { return drops.load() == 1; })) << "the queue grew past its bound";
  EXPECT_FALSE(client.Connected());
  for (std::size_t i = 0; i < 4; ++i) client.Send(chunk);  // no connection: dropped at once
  ASSERT_TRUE(TcpWaitFor([&] { return peer.SeesClosed(0); }));
  int lines = 0;
  for (auto& l : log.Lines()) lines += l.text.find("DeafLink") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(log.Contains("the connection is dropped"));

  client.Connect("127.0.0.1", peer.Port());  // as the owner's tick does
  ASSERT_TRUE(peer.Accept());
  ASSERT_TRUE(TcpWaitFor([&] { return connects.load() == 2; }));
  EXPECT_EQ(drops.load(), 1);
  client.Shutdown();
}

}  // namespace
}  // namespace quarn
