/*
 * Checks the datagram link between the server and its launcher, in both directions, over Unix
 * sockets in a temporary folder. A fake launcher reads what the link sends and can write to the
 * link's own socket; commands that pass the link's checks end in a sink through the handler given
 * to Open. Covered are the byte layout, malformed datagrams, a launcher that is stalled or gone,
 * and the user a command comes from. Commands are handled on another thread, so a test waits on
 * the sink, the counters or the log before it compares.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/TextCoding.h"
#include "foundation/globals/LauncherLink.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// A launcher double: a bound Unix datagram socket that the test reads.
class FakeLauncher {
 public:
  explicit FakeLauncher(const std::string& path, int rcvbuf = 0) : m_path(path) {
    m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Must come before any traffic: a small buffer makes the queue fill after few datagrams. Zero
    // leaves the system's default.
    if (rcvbuf > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The address is zeroed and one byte is held back, so the path ends in a zero even when it is
    // cut.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
  }
  ~FakeLauncher() {
    ::close(m_fd);
    ::unlink(m_path.c_str());
  }
  // One datagram (waits up to 5 s so a slow machine still passes), with the sender's address.
  std::string Receive(std::string* from = nullptr) {
    pollfd p{m_fd, POLLIN, 0};
    // A timeout, an error and an empty datagram all come back as an empty string.
    if (::poll(&p, 1, 5000) != 1) return {};
    char buf[70000];
    sockaddr_un a{};
    socklen_t len = sizeof a;
    ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&a), &len);
    // A sender without a bound path gives a length that covers no path bytes; the caller's string
    // is then left as it was.
    if (from && len > offsetof(sockaddr_un, sun_path)) *from = a.sun_path;
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }
  // Sends a datagram to a path from this socket.
  bool SendTo(const std::string& path, const std::string& bytes) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
           static_cast<ssize_t>(bytes.size());
  }

 private:
  std::string m_path;
  int m_fd;
};

struct Decoded {
  std::uint16_t ident = 0;
  std::string text;
};
// A failed decode is recorded with its reason but does not stop the test, so callers still compare
// the fields.
Decoded Decode(const std::string& d) {
  Decoded r;
  std::string why;
  EXPECT_TRUE(DecodeLauncherMsg(d, r.ident, r.text, why)) << why;
  return r;
}

TEST(LauncherLink, WireFormatOfOneMessage) {
  std::string d = EncodeLauncherMsg(SG_QuarnHEART, "");
  // Four bytes of wParam, four of length, no text and the closing zero. The length counts that
  // zero, so it is 1 for an empty text.
  ASSERT_EQ(d.size(), 9u);
  std::uint32_t wParam, cbData;
  std::memcpy(&wParam, d.data(), 4);
  std::memcpy(&cbData, d.data() + 4, 4);
  EXPECT_EQ(wParam, 65798147u);  // 1004 << 16 | 3
  EXPECT_EQ(cbData, 1u);
  EXPECT_EQ(d[8], '\0');
  // Texts travel as GBK.
  std::string s = EncodeLauncherMsg(SG_STARTNOW, "正在启动游戏主程序...");
  // Skips the 8 header bytes and leaves out the closing zero, 9 bytes in all.
  EXPECT_EQ(s.substr(8, s.size() - 9), Utf8ToGbk("正在启动游戏主程序..."));
}

TEST(LauncherLink, MalformedDatagramsAreRefused) {
  // Ten bytes: the header, "x" and the zero. The cases cut it inside the header, overwrite the
  // zero, append two bytes so that the length field says 2 while 4 follow, and put 4 in the low
  // word where 3 belongs.
  const std::string good = EncodeLauncherMsg(GS_QUIT, "x");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"short", good.substr(0, 5)},
      {"no terminator", good.substr(0, good.size() - 1) + "y"},
      {"length larger than data", good + std::string("zz")},
      {"bad low word", std::string("\x04\x00\x65\x7d", 4) + good.substr(4)},
  };
  for (const Case& c : cases) {
    std::uint16_t ident;
    std::string text, why;
    EXPECT_FALSE(DecodeLauncherMsg(c.bytes, ident, text, why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST(LauncherLink, LauncherReceivesStartCodesAndHeartbeat) {
  test::TempDir dir;
  const std::string lpath = (dir / "launcher.sock").string();
  FakeLauncher launcher(lpath);
  TLauncherLink link;
  // No handler is given, yet the link's own path is still bound, which is what gives its datagrams
  // a sender address.
  ASSERT_TRUE(link.Open(lpath, (dir / "server.sock").string(), nullptr));
  ASSERT_TRUE(link.Send(SG_FORMHANDLE, std::to_string(::getpid())));
  ASSERT_TRUE(link.Send(SG_STARTNOW, "正在启动游戏主程序..."));
  ASSERT_TRUE(link.Send(SG_STARTOK, "游戏主程序启动完成..."));
  ASSERT_TRUE(link.Send(SG_QuarnHEART, ""));
  std::string from;
  // Unix datagrams arrive in the order they were sent, so the four messages can be read one by
  // one.
  Decoded a = Decode(launcher.Receive(&from));
  EXPECT_EQ(a.ident, SG_FORMHANDLE);
  EXPECT_EQ(a.text, std::to_string(::getpid()));
  EXPECT_EQ(from, (dir / "server.sock").string());  // the launcher can answer there
  Decoded b = Decode(launcher.Receive());
  EXPECT_EQ(b.ident, SG_STARTNOW);
  EXPECT_EQ(b.text, "正在启动游戏主程序...");
  EXPECT_EQ(Decode(launcher.Receive()).ident, SG_STARTOK);
  Decoded h = Decode(launcher.Receive());
  EXPECT_EQ(h.ident, SG_QuarnHEART);
  EXPECT_EQ(h.text, "");
  EXPECT_EQ(link.SentCount(), 4u);
}

TEST(LauncherLink, StalledOrMissingLauncherNeverBlocksTheSender) {
  test::TempDir dir;
  const std::string lpath = (dir / "launcher.sock").string();
  FakeLauncher launcher(lpath, 1024);  // never reads; tiny buffer
  TLauncherLink link;
  ASSERT_TRUE(link.Open(lpath, "", nullptr));
  // A blocking send would hang here once the launcher's queue is full.
  for (int i = 0; i < 5000; ++i) link.Send(SG_QuarnHEART, "");
  EXPECT_GT(link.DroppedCount(), 0u);
  // Every Send counts once, as sent or as dropped, so the two add up to the number of calls.
  EXPECT_EQ(link.SentCount() + link.DroppedCount(), 5000u);

  // A launcher that has gone away: dropped as well.
  TLauncherLink gone;
  // Open does not need the launcher to be there; its absence shows only when Send fails.
  ASSERT_TRUE(gone.Open((dir / "nobody.sock").string(), "", nullptr));
  EXPECT_FALSE(gone.Send(SG_QuarnHEART, ""));
  EXPECT_EQ(gone.DroppedCount(), 1u);
  // No launcher at all: nothing is sent, nothing fails loudly.
  TLauncherLink none;
  ASSERT_TRUE(none.Open("", "", nullptr));
  EXPECT_FALSE(none.Send(SG_QuarnHEART, ""));
}

// Collects commands for the test thread to look at, under a mutex because the link calls the
// handler from its own thread. The handler holds a pointer to the sink, so the sink must outlive
// the link; the tests declare it first.
class CommandSink {
 public:
  TLauncherLink::TCommandHandler Handler() {
    return [this](std::uint16_t ident, const std::string& text) {
      std::lock_guard<std::mutex> g(m_mu);
      m_got.push_back({ident, text});
      m_cv.notify_all();
    };
  }
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> g(m_mu);
    // The condition is tested before the first wait, so commands that came in earlier count too.
    // False means 30 seconds passed.
    return m_cv.wait_for(g, std::chrono::seconds(30), [&] { return m_got.size() >= n; });
  }
  std::vector<Decoded> Got() {
    std::lock_guard<std::mutex> g(m_mu);
    // Returns a copy, so the caller compares without holding the lock.
    return m_got;
  }

 private:
  std::mutex m_mu;
  std::condition_variable m_cv;
  std::vector<Decoded> m_got;
};

// Waits until the link has looked at `n` datagrams in all.
void WaitSeen(const TLauncherLink& link, std::uint64_t n) {
  // Gives up silently after about 5 seconds; the checks that follow report what is missing.
  for (int i = 0; i < 5000 && link.AcceptedCount() + link.RefusedCount() < n; ++i) ::usleep(1000);
}

TEST(LauncherLink, CommandsFromTheSameUserAreAcceptedMalformedOnesDropped) {
  test::TempDir dir;
  const std::string lpath = (dir / "launcher.sock").string(), spath = (dir / "server.sock").string();
  FakeLauncher launcher(lpath);
  CommandSink sink;
  test::CaptureLog log;
  TLauncherLink link;
  ASSERT_TRUE(link.Open(lpath, spath, sink.Handler()));
  struct stat st{};
  ASSERT_EQ(::stat(spath.c_str(), &st), 0);
  // Only the owner may write to the socket, which keeps other users out before any uid check.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Sent first, to show that a refused datagram does not stop the link from taking the next one.
  ASSERT_TRUE(launcher.SendTo(spath, "garbage"));
  ASSERT_TRUE(launcher.SendTo(spath, EncodeLauncherMsg(GS_QUIT, "")));
  ASSERT_TRUE(sink.WaitFor(1));
  // The sink shows only that the command arrived; this waits until both datagrams are counted, one
  // accepted and one refused.
  WaitSeen(link, 2);
  auto got = sink.Got();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].ident, GS_QUIT);
  EXPECT_EQ(link.RefusedCount(), 1u);
  EXPECT_TRUE(log.Contains("malformed"));
  link.Close();
  // Closing a Unix socket leaves its file behind, so Close has to remove the file as well.
  EXPECT_FALSE(std::filesystem::exists(spath));
}

TEST(LauncherLink, CommandsFromAnotherUserAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
  test::TempDir dir;
  const std::string spath = (dir / "server.sock").string();
  CommandSink sink;
  test::CaptureLog log;
  TLauncherLink link;
  ASSERT_TRUE(link.Open("", spath, sink.Handler()));
  ::chmod(spath.c_str(), 0666);  // let the stranger reach the socket at all
  ::chmod(dir.path().c_str(), 0777);
  // Made before the fork: the link's thread runs, and the child may not
  // allocate (a lock held at the fork stays held in the child).
  const std::string d = EncodeLauncherMsg(GS_QUIT, "");
  pid_t child = ::fork();
  if (child == 0) {
    // The child leaves through _exit on every path, so it never runs the parent's destructors,
    // which would remove the shared folder. Code 2 means the user could not be changed, 3 that the
    // send failed.
    if (::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, spath.c_str(), sizeof a.sun_path - 1);
    ssize_t n = ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::_exit(n == static_cast<ssize_t>(d.size()) ? 0 : 3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // Zero proves the datagram was sent, so the refusal below comes from the link and not from file
  // permissions.
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The refusal is logged on the link's thread: wait for the line as for the count.
  for (int i = 0; i < 5000 && !log.Contains("refused from uid 65534"); ++i) ::usleep(1000);
  WaitSeen(link, 1);
  EXPECT_TRUE(log.Contains("refused from uid 65534"));
  EXPECT_EQ(link.RefusedCount(), 1u);
  EXPECT_TRUE(sink.Got().empty());
}

}  // namespace
}  // namespace quarn
