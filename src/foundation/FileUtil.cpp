/*
 * Reads and replaces whole files, turns data-supplied names into paths under a root, and folds
 * ASCII letter case. Both write functions end in WriteFileAtomicParts, which fills a temporary
 * file beside the target and renames it into place once its data is flushed. ResolveUnderRoot
 * relies on NormaliseRelativeName to refuse escaping names before it touches the disk, then uses
 * SameTextAscii to match directory entries. Failed reads and writes report through a bool and an
 * optional err string built from errno.
 */
#include "foundation/FileUtil.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "foundation/Log.h"

namespace quarn {
namespace fs = std::filesystem;

// On a read error midway, out holds the bytes read so far, so use it only when the result is true.
// An empty file is a success with an empty out.
bool ReadFileBytes(const std::string& path, std::string& out, std::string* err) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (err) *err = path + ": " + std::strerror(errno);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (err) *err = path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

int OpenNewFileExclusive(const std::string& path, unsigned mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

namespace {

// Attempts at a fresh temporary name before a write gives up (a clash of
// 64 random bits is not expected; a second try covers a stale leftover).
constexpr int kTempNameTries = 8;

// A temporary name beside `path` that another local user cannot foresee.
std::string RandomTempName(const std::string& path) {
  // If getrandom does not fill all eight bytes, two random_device draws make up the high and low
  // halves, and a counter shared by all threads is mixed in.
  std::uint64_t r = 0;
  if (::getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
    static std::atomic<std::uint64_t> seq{0};
    r = std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ ++seq;
  }
  // Sixteen zero-padded hex digits plus the terminating NUL.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(r));
  return path + ".tmp" + hex;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode, std::string* err) {
  return WriteFileAtomicParts(path, {bytes}, mode, err);
}

bool WriteFileAtomicParts(const std::string& path, const std::vector<std::string_view>& parts, unsigned mode,
                          std::string* err) {
  std::error_code ec;
  fs::path target(path);
  // The error code is dropped on purpose of flow: if the folder is still missing, creating the
  // temporary file fails below and reports why.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Keeps permission bits only; the fchmod below relies on this to mask the file type out of
  // st_mode.
  mode &= 07777;
  // Created exclusively (never an existing file, never through a link).
  std::string tmp;
  int fd = -1;
  for (int i = 0; i < kTempNameTries && fd < 0; ++i) {
    tmp = RandomTempName(path);
    fd = OpenNewFileExclusive(tmp, mode);
    // Only a name clash is worth another random name; any other error would repeat.
    if (fd < 0 && errno != EEXIST) break;
  }
  // Reads errno before close and unlink can change it. It cleans up only while fd is open, so
  // paths that have closed fd set it to -1 and unlink the file themselves.
  auto fail = [&](const char* what) {
    if (err) *err = path + ": " + what + ": " + std::strerror(errno);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
    }
    return false;
  };
  if (fd < 0) return fail("create");
  // An existing file keeps a narrower permission (a secret file stays
  // private), but never gets a wider one than asked for.
  struct stat st;
  // An existing 0600 file written with mode 0644 stays 0600, while a 0666 one becomes 0644. lstat
  // does not follow a link, so a link's target has no say here.
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, st.st_mode & mode) != 0)
    return fail("chmod");
  for (std::string_view bytes : parts) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail("write");
      }
      // write may take fewer bytes than asked; the loop goes on from where it stopped.
      done += static_cast<size_t>(n);
    }
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (::fsync(fd) != 0) return fail("fsync");
  if (::close(fd) != 0) {
    const int e = errno;
    fd = -1;
    ::unlink(tmp.c_str());
    errno = e;
    return fail("close");
  }
  fd = -1;
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    return fail("rename");
  }
  return true;
}

// Builds a stack of parts: "a\..\b//c" gives "b/c", while "a/../../b" is refused at the second
// "..", when the stack is empty. A name that cancels out entirely, such as "a/..", is refused too.
bool NormaliseRelativeName(std::string_view name, std::string& out) {
  out.clear();
  if (name.empty()) return false;
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  if (s[0] == '/') return false;
  if (s.size() >= 2 && s[1] == ':') return false;
  std::vector<std::string> parts;
  size_t i = 0;
  // With <=, a trailing slash yields one last empty part, which is dropped; i then passes the size
  // and ends the loop.
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i, j - i);
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  if (parts.empty()) return false;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '/';
    out += parts[k];
  }
  return true;
}

bool SameTextAscii(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Must fold case exactly as SameTextAscii does, or names that compare equal would land in
// different buckets.
std::size_t TAsciiNoCaseHash::operator()(std::string_view s) const noexcept {
  // FNV-1a over the upper-cased bytes.
  std::size_t h = 14695981039346656037ull;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 32);
    h = (h ^ u) * 1099511628211ull;
  }
  return h;
}

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

bool ResolveUnderRoot(const std::string& root, std::string_view name, std::string& out,
                      std::string_view what) {
  std::string rel;
  if (!NormaliseRelativeName(name, rel)) {
    OutErrorLog(std::string("refused ") + std::string(what) + " name outside its folder: " + std::string(name));
    return false;
  }
  std::string cur = root.empty() ? std::string(".") : root;
  while (cur.size() > 1 && cur.back() == '/') cur.pop_back();
  size_t i = 0;
  while (i <= rel.size()) {
    size_t j = rel.find('/', i);
    if (j == std::string::npos) j = rel.size();
    std::string part = rel.substr(i, j - i);
    std::string chosen = part;
    std::string exact = cur + "/" + part;
    struct stat st;
    // An exact match wins and saves the directory scan; otherwise the first entry that matches
    // without case is taken, in readdir's order.
    if (::stat(exact.c_str(), &st) != 0) {
      if (DIR* d = ::opendir(cur.c_str())) {
        while (dirent* e = ::readdir(d)) {
          if (SameTextAscii(e->d_name, part)) {
            chosen = e->d_name;
            break;
          }
        }
        ::closedir(d);
      }
    }
    // The next part is looked up inside the name chosen here, so the real spelling of each folder
    // carries on down the path.
    cur += "/";
    cur += chosen;
    i = j + 1;
  }
  out = cur;
  return true;
}

}  // namespace quarn
