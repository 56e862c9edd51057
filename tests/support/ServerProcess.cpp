#include "support/ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/globals/LauncherLink.h"

namespace quarn::test {

namespace {
sockaddr_in Loopback(int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sa;
}
}  // namespace

// Ports for the servers the tests start. The kernel's pick (bind to port 0)
// comes from the ephemeral range, where any test's outgoing connection may
// take the port between this pick and the server's own bind, and the server
// then fails to start or, worse, the wait for it finds another process
// listening. So the pick lies below that range (read from the kernel; no
// outgoing connection is given such a port). Test programs run side by side
// (ctest shares): they walk that range together through one counter in a
// file under the temporary folder, taken under a file lock, so two programs
// never pick the same port until the walk wraps; a port someone holds is
// skipped. Without the file each program walks from its own random point.
namespace {

constexpr int kFreePortSpan = 12000;

// The next port of the walk shared by this user's test programs, or 0.
int SharedNextPort(int first, int last, int fallback) {
  const std::string path = "/tmp/quarn-test-ports-" + std::to_string(::getuid());
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  int port = 0;
  if (::flock(fd, LOCK_EX) == 0) {
    char buf[16] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    int next = n > 0 ? std::atoi(buf) : 0;
    if (next < first || next >= last) next = fallback;
    port = next;
    next = next + 1 >= last ? first : next + 1;
    const std::string text = std::to_string(next);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
      port = 0;
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return port;
}

}  // namespace

int FreeTcpPort() {
  static std::mutex mu;
  static int first = 0, last = 0, next = 0;
  std::lock_guard<std::mutex> g(mu);
  if (next == 0) {
    int low = 32768;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
      int lo = 0, hi = 0;
      if (std::fscanf(f, "%d %d", &lo, &hi) == 2 && lo > 0) low = lo;
      std::fclose(f);
    }
    first = std::max(1024, low - kFreePortSpan);
    last = low;  // exclusive
    std::random_device rd;
    next = last > first ? first + static_cast<int>(rd() % static_cast<unsigned>(last - first)) : 0;
  }
  for (int tries = 0; last > first && tries < last - first; ++tries) {
    int port = SharedNextPort(first, last, next);
    if (port == 0) port = next;
    next = port + 1 >= last ? first : port + 1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    sockaddr_in sa = Loopback(port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    if (free) return port;
  }
  // No room below the ephemeral range: the kernel's pick.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa = Loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  ::close(fd);
  return ntohs(sa.sin_port);
}

bool WaitForListen(int port, std::chrono::milliseconds wait) {
  auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = Loopback(port);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

LauncherSocket::LauncherSocket(const std::filesystem::path& path) : m_path(path) {
  m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
  ::unlink(path.c_str());
  ::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
}

LauncherSocket::~LauncherSocket() {
  if (m_fd >= 0) ::close(m_fd);
  ::unlink(m_path.c_str());
}

bool LauncherSocket::Receive(std::uint16_t& code, std::string& text, std::chrono::milliseconds wait) {
  pollfd p{m_fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buf[65536];
  ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
  if (n <= 0) return false;
  std::string why;
  return DecodeLauncherMsg(std::string_view(buf, static_cast<std::size_t>(n)), code, text, why);
}

bool LauncherSocket::SendCommand(const std::filesystem::path& to, std::uint16_t code, const std::string& text) {
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::strncpy(sa.sun_path, to.c_str(), sizeof sa.sun_path - 1);
  std::string msg = EncodeLauncherMsg(code, text);
  return ::sendto(m_fd, msg.data(), msg.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa) ==
         static_cast<ssize_t>(msg.size());
}

ServerProcess::ServerProcess(const std::string& binary, const std::filesystem::path& dir,
                             const std::vector<std::string>& args, const std::filesystem::path& stdoutFile,
                             const std::filesystem::path& stderrFile) {
  // Made before the fork: the child of a process with other threads (the
  // peer doubles' I/O threads) may call only what is safe there until it
  // runs the program, and allocating is not (a lock another thread held at
  // the fork stays held in the child, which then hangs before it starts).
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The error output is opened here and kept: the program's faults are read
  // back from it at the end, however the program ended.
  if (stderrFile.empty()) {
    m_errFd = ::memfd_create("server-stderr", MFD_CLOEXEC);
    m_errToTest = true;
  } else {
    m_errFd = ::open(stderrFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  const pid_t parent = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) {
    // The program ends with the thread that started it: a test process
    // killed (a time-out, a crash, a stop from outside) leaves no server
    // running on, holding a port and a core. Checked again after the call
    // for a parent that was already gone.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(125);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int out = ::open(stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) ::dup2(out, 1);
    if (m_errFd >= 0) ::dup2(m_errFd, 2);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
}

ServerProcess::~ServerProcess() {
  if (m_pid > 0 && !m_exited) {
    ::kill(m_pid, SIGKILL);
    int st = 0;
    ::waitpid(m_pid, &st, 0);
  }
  CheckErrorOutput();
  if (m_errFd >= 0) ::close(m_errFd);
}

std::string ServerProcess::ErrorOutput() const {
  std::string all;
  if (m_errFd < 0) return all;
  char buf[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(m_errFd, buf, sizeof buf, at);
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return all;
}

namespace {

// The first lines of the reports the sanitizers print.
constexpr const char* kServerProcessReportMarks[] = {"WARNING: ThreadSanitizer:", "ERROR: AddressSanitizer:",
                                                     "ERROR: LeakSanitizer:", "runtime error:"};
// A report is shown up to its summary line, its closing rule or this many
// bytes; so many bytes of reports in all.
constexpr std::size_t kServerProcessReportBytes = 12 * 1024;
constexpr std::size_t kServerProcessReportsBytes = 48 * 1024;
// The error output shown again when a test fails: its last bytes.
constexpr std::size_t kServerProcessErrTailBytes = 64 * 1024;

}  // namespace

std::string SanitizerReports(const std::string& out) {
  std::string reports;
  std::size_t from = 0;
  int more = 0;
  for (;;) {
    std::size_t at = std::string::npos;
    for (const char* mark : kServerProcessReportMarks) at = std::min(at, out.find(mark, from));
    if (at == std::string::npos) break;
    const std::size_t newline = at == 0 ? std::string::npos : out.rfind('\n', at - 1);
    const std::size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
    std::size_t end = std::min(out.size(), lineStart + kServerProcessReportBytes);
    const std::size_t summary = out.find("\nSUMMARY: ", at);
    if (summary != std::string::npos && summary < end) {
      const std::size_t eol = out.find('\n', summary + 1);
      end = eol == std::string::npos ? out.size() : eol + 1;
    }
    const std::size_t rule = out.find("\n==================", at);
    if (rule != std::string::npos && rule + 1 < end) end = rule + 1;
    if (reports.size() < kServerProcessReportsBytes)
      reports.append(out, lineStart, end - lineStart);
    else
      ++more;
    from = std::max(end, at + 1);
  }
  if (more > 0) reports += "... and " + std::to_string(more) + " more report(s)\n";
  return reports;
}

void ServerProcess::CheckErrorOutput() {
  const std::string out = ErrorOutput();
  const std::string reports = SanitizerReports(out);
  if (!reports.empty()) ADD_FAILURE() << "the server program printed a sanitizer report:\n" << reports;
  if (m_errToTest && ::testing::Test::HasFailure() && !out.empty()) {
    const std::size_t skip = out.size() > kServerProcessErrTailBytes ? out.size() - kServerProcessErrTailBytes : 0;
    std::cerr << "--- the server program's error output" << (skip > 0 ? " (its end)" : "") << " ---\n"
              << std::string_view(out).substr(skip) << "--- end of the server program's error output ---\n";
  }
}

void ServerProcess::Signal(int sig) {
  if (m_pid > 0 && !m_exited) ::kill(m_pid, sig);
}

bool ServerProcess::WaitExit(int& status, std::chrono::milliseconds wait) {
  auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    int st = 0;
    pid_t r = ::waitpid(m_pid, &st, WNOHANG);
    if (r == m_pid) {
      m_exited = true;
      status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

HttpReply HttpRequest(int port, const std::string& method, const std::string& path,
                      const std::map<std::string, std::string>& headers, const std::string& body) {
  HttpReply reply;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa = Loopback(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return reply;
  }
  std::string req = method + " " + path + " HTTP/1.1\r\n";
  bool hasHost = headers.count("Host") != 0;
  if (!hasHost) req += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  for (auto& [k, v] : headers) req += k + ": " + v + "\r\n";
  req += "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string all;
  char buf[8192];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 15000) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (all.rfind("HTTP/1.1 ", 0) != 0) return reply;
  reply.status = std::atoi(all.c_str() + 9);
  auto pos = all.find("\r\n\r\n");
  if (pos != std::string::npos) {
    reply.body = all.substr(pos + 4);
    const auto firstEnd = all.find("\r\n");
    if (firstEnd < pos) reply.headers = all.substr(firstEnd + 2, pos - firstEnd - 2);
  }
  return reply;
}

}  // namespace quarn::test
