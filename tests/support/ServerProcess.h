#pragma once
// Helpers for tests that run the built server program: a child process in
// a program directory, the launcher's datagram socket, free loopback ports
// and a small HTTP client.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quarn::test {

// A loopback TCP port that was free a moment ago.
int FreeTcpPort();
// True once something accepts on 127.0.0.1:port (polls up to `wait`).
bool WaitForListen(int port, std::chrono::milliseconds wait);

// The launcher's side of the launcher link: a Unix datagram socket.
class LauncherSocket {
 public:
  explicit LauncherSocket(const std::filesystem::path& path);
  ~LauncherSocket();
  const std::filesystem::path& Path() const { return m_path; }
  // The next message (code and UTF-8 text); false after `wait` without one.
  bool Receive(std::uint16_t& code, std::string& text, std::chrono::milliseconds wait);
  // Sends one launcher command to the server's own socket at `to`.
  bool SendCommand(const std::filesystem::path& to, std::uint16_t code, const std::string& text);

 private:
  std::filesystem::path m_path;
  int m_fd = -1;
};

// The program running in `dir` with `args`; killed when still running at
// destruction. Its standard output goes to `stdoutFile` (default: nowhere),
// its standard error to `stderrFile` (default: kept in memory and shown
// when the test fails). At destruction a sanitizer report in its standard
// error fails the running test and is printed: the program's faults are
// the test's faults, however it was stopped. The program is killed when
// the thread that started it ends (a test process killed from outside
// leaves no program behind): start it from the thread that outlives it.
class ServerProcess {
 public:
  ServerProcess(const std::string& binary, const std::filesystem::path& dir, const std::vector<std::string>& args,
                const std::filesystem::path& stdoutFile = {}, const std::filesystem::path& stderrFile = {});
  ~ServerProcess();
  pid_t Pid() const { return m_pid; }
  // Waits for the exit; false after `wait`. `status` is the exit code, or
  // 128 + signal.
  bool WaitExit(int& status, std::chrono::milliseconds wait);
  void Signal(int sig);
  // What the program wrote to its standard error so far.
  std::string ErrorOutput() const;

 private:
  void CheckErrorOutput();

  pid_t m_pid = -1;
  bool m_exited = false;
  int m_errFd = -1;          // the program's standard error, read back at the end
  bool m_errToTest = false;  // no file was named: shown again when the test fails
};

// The sanitizer reports (ThreadSanitizer, AddressSanitizer, LeakSanitizer,
// undefined behaviour) found in a program's error output, each from its
// first line on; empty when there is none.
std::string SanitizerReports(const std::string& errorOutput);

struct HttpReply {
  int status = 0;
  std::string body;
  std::string headers;  // the header lines, CRLF between them
};
// One HTTP/1.1 request to 127.0.0.1:port (Connection: close). status 0
// when no answer came.
HttpReply HttpRequest(int port, const std::string& method, const std::string& path,
                      const std::map<std::string, std::string>& headers = {}, const std::string& body = {});

}  // namespace quarn::test
