#include "foundation/FileUtil.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "foundation/Log.h"

namespace quarn {
namespace fs = std::filesystem;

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

bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode, std::string* err) {
  static std::atomic<unsigned> seq{0};
  std::error_code ec;
  fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(seq++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  auto fail = [&](const char* what) {
    if (err) *err = path + ": " + what + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  };
  if (fd < 0) return fail("create");
  // Keep the permission of an existing file (a secret file stays private).
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("fsync");
  if (::close(fd) != 0) {
    fd = -1;
    return fail("close");
  }
  fd = -1;
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename");
  return true;
}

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

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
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
    cur += "/";
    cur += chosen;
    i = j + 1;
  }
  out = cur;
  return true;
}

}  // namespace quarn
