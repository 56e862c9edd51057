// The secret the server keeps for its back-office console while the
// settings give none: in a file of the program directory that only the
// server's user can read, kept across starts so that the back-office agent
// set up to read it once keeps working.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/RandomText.h"
#include "services/console/ServerConsole.h"

namespace quarn {

namespace {

constexpr std::size_t kSecretBytes = 32;  // 64 hexadecimal digits
constexpr off_t kSecretFileMaxBytes = 4096;

// A new secret; empty when the system gives no random bytes.
std::string NewSecret() { return RandomHexText(kSecretBytes); }

bool IsSecret(const std::string& s) {
  if (s.size() != kSecretBytes * 2) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The secret the file holds, when it is a file of this user that no one
// else can read; empty otherwise (`why` tells, empty when there is none).
std::string KeptSecret(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) why = std::strerror(errno);
    return {};
  }
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kSecretFileMaxBytes) {
    why = "not a small regular file";
  } else if (st.st_uid != ::geteuid()) {
    why = "owned by another user";
  } else if ((st.st_mode & 077) != 0) {
    why = "readable or writable by other users";
  } else {
    char buf[kSecretFileMaxBytes];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        why = std::strerror(errno);
        text.clear();
        break;
      }
      text.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (IsSecret(text)) return text;
  if (why.empty()) why = "holds no secret";
  return {};
}

}  // namespace

std::string ConsoleSecretFromFile(const std::string& path) {
  std::string why;
  std::string secret = KeptSecret(path, why);
  if (!secret.empty()) {
    OutDebugLog("[Console] no ConsoleSecret in Setup.json: requests carry the secret kept in " + path);
    return secret;
  }
  if (!why.empty()) OutErrorLog("back-office console: " + path + " is not used (" + why + "): a new secret replaces it");
  secret = NewSecret();
  std::string err = "no random bytes";
  if (secret.empty() || !WriteFileAtomic(path, secret + "\n", 0600, &err)) {
    OutErrorLog("back-office console: not listening: no secret. Set \"ConsoleSecret\" in the \"Console-Service\" "
                "section of Setup.json; the server could not keep one of its own in " +
                path + " (" + err + ")");
    return {};
  }
  OutDebugLog("[Console] no ConsoleSecret in Setup.json: a new secret is kept in " + path +
              " (mode 0600); requests carry it as \"secret\"");
  return secret;
}

}  // namespace quarn
