/*
 * Replaces a file in one step and reads whole files back. Writers work on separately named
 * temporary files and meet only at the rename, so a reader opening the target finds either the old
 * content or a complete new one.
 */
#include "foundation/globals/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "foundation/Log.h"

namespace quarn {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // write may take only part of the bytes, so the loop goes on from where it stopped; a call
    // interrupted by a signal is simply repeated.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
  static std::atomic<unsigned> seq{0};
  std::error_code ec;
  // The error code is not checked here: if the folder is still absent, the open below fails and
  // logs it.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path tmp = path;
  // The process id and the counter keep simultaneous writers apart.
  tmp += ".tmp" + std::to_string(::getpid()) + "." + std::to_string(seq++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    OutErrorLog("WriteFileAtomic: cannot create " + tmp.string() + ": " + std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // close may change errno, so it is saved for the log first.
  int err = errno;
  ::close(fd);
  if (!ok) {
    OutErrorLog("WriteFileAtomic: cannot write " + tmp.string() + ": " + std::strerror(err));
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    OutErrorLog("WriteFileAtomic: cannot replace " + path.string() + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // Syncing the folder makes the rename itself durable. The new file is already in place, so a
  // failure here does not change the result.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  // `bytes` is assigned only after this test, so a failed read leaves it unchanged.
  if (f.bad()) return false;
  bytes = ss.str();
  return true;
}

}  // namespace quarn
