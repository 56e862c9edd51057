/*
 * Exchanges short text messages with a launcher over a Unix datagram socket. Open creates the
 * socket and, when given a path of its own, binds it and starts a receiver thread that checks the
 * sender's user id, decodes the datagram and calls the handler. Send uses the same socket, and
 * Close wakes and joins the thread before it closes any descriptor. The functions at the end wrap
 * one process-wide link and guard its opening, closing and own path with g_linkMu.
 */
#include "foundation/globals/LauncherLink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadName.h"

namespace quarn {
namespace {

// Lowest byte first on any host: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The caller guarantees four bytes from at. The cast to unsigned char matters where char is
// signed: 0xFF would otherwise widen to 0xFFFFFFFF and overwrite the higher bytes.
std::uint32_t GetU32(std::string_view s, size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return v;
}

bool MakeAddr(const std::string& path, sockaddr_un& addr, socklen_t& len) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The >= leaves room for the closing zero, which the memset has supplied and the + 1 in len
  // counts.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

}  // namespace

// Layout: a word with the ident in its upper half and 3 in its lower, a length that includes the
// closing zero, then the GBK text and the zero. Ident 5 with "hi" gives 0x00050003, length 3 and
// 11 bytes in all.
std::string EncodeLauncherMsg(std::uint16_t wIdent, std::string_view utf8Text) {
  std::string text = Utf8ToGbk(utf8Text);
  if (text.size() > kLauncherMaxText) text.resize(kLauncherMaxText);
  std::string out;
  out.reserve(8 + text.size() + 1);
  PutU32(out, (static_cast<std::uint32_t>(wIdent) << 16) | 3u);
  PutU32(out, static_cast<std::uint32_t>(text.size() + 1));
  out += text;
  out.push_back('\0');
  return out;
}

// The outputs wIdent and utf8Text are written only on success; on failure why holds the reason.
bool DecodeLauncherMsg(std::string_view d, std::uint16_t& wIdent, std::string& utf8Text,
                       std::string& why) {
  // Nine bytes is an empty text: two words and the zero. This check also covers the GetU32 reads
  // and keeps d.size() - 8 from wrapping.
  if (d.size() < 9) {
    why = "short datagram (" + std::to_string(d.size()) + " bytes)";
    return false;
  }
  std::uint32_t wParam = GetU32(d, 0), cbData = GetU32(d, 4);
  if ((wParam & 0xFFFFu) != 3u) {
    why = "bad wParam " + std::to_string(wParam);
    return false;
  }
  if (cbData < 1 || cbData > kLauncherMaxText + 1 || cbData != d.size() - 8) {
    why = "bad length " + std::to_string(cbData) + " for " + std::to_string(d.size()) + " bytes";
    return false;
  }
  if (d.back() != '\0') {
    why = "text not terminated";
    return false;
  }
  wIdent = static_cast<std::uint16_t>(wParam >> 16);
  utf8Text = GbkToUtf8(d.substr(8, cbData - 1));
  return true;
}

struct TLauncherLink::TImpl {
  // Atomic because Send may load it while Close swaps it out. stopFd can be plain: it is set
  // before the receiver starts and changed only after the join.
  std::atomic<int> fd{-1};
  int stopFd = -1;
  std::string ownPath;
  sockaddr_un launcher{};
  socklen_t launcherLen = 0;
  std::atomic<bool> hasLauncher{false};
  std::thread receiver;
  TCommandHandler handler;
  std::atomic<bool> sendFailing{false};  // log a failure streak once
};

TLauncherLink::TLauncherLink() : m_impl(std::make_unique<TImpl>()) {}
TLauncherLink::~TLauncherLink() { Close(); }

bool TLauncherLink::Open(const std::string& launcherPath, const std::string& ownPath,
                         TCommandHandler handler) {
  // Ends an earlier receiver first: it still uses the old handler, and assigning to a joinable
  // std::thread terminates the process.
  Close();
  TImpl& m = *m_impl;
  m.handler = std::move(handler);
  m.hasLauncher = false;
  if (!launcherPath.empty()) {
    // A launcher address that does not fit is only logged; the link can still receive, while Send
    // returns false.
    if (MakeAddr(launcherPath, m.launcher, m.launcherLen))
      m.hasLauncher = true;
    else
      OutErrorLog("launcher: socket name too long or empty: " + launcherPath);
  }
  m.fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m.fd < 0) {
    OutErrorLog(std::string("launcher: socket failed: ") + std::strerror(errno));
    m.hasLauncher = false;
    return false;
  }
  // Without a path of its own the link only sends, so there is no bind and no thread.
  if (ownPath.empty()) return true;
  sockaddr_un own;
  socklen_t ownLen;
  if (!MakeAddr(ownPath, own, ownLen)) {
    OutErrorLog("launcher: own socket name too long: " + ownPath);
    return false;
  }
  ::unlink(ownPath.c_str());
  // The mask applies to the whole process, so it is put back right after the bind.
  mode_t oldMask = ::umask(0177);  // the socket file: owner only
  int rc = ::bind(m.fd, reinterpret_cast<sockaddr*>(&own), ownLen);
  ::umask(oldMask);
  if (rc != 0) {
    OutErrorLog("launcher: cannot bind " + ownPath + ": " + std::strerror(errno));
    return false;
  }
  // Recorded only after a successful bind, since Close unlinks whatever path is stored here.
  m.ownPath = ownPath;
  // Makes the kernel attach the sender's pid and uid to each datagram; without that the receiver
  // would refuse every command.
  int one = 1;
  ::setsockopt(m.fd, SOL_SOCKET, SO_PASSCRED, &one, sizeof one);
  // Poll below has no timeout, so a write to this descriptor is how Close wakes the thread.
  m.stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m.stopFd < 0) {
    OutErrorLog(std::string("launcher: eventfd failed: ") + std::strerror(errno));
    return false;
  }
  NoteThreadStart();
  m.receiver = std::thread([this] {
    SetCurrentThreadName("launcher");
    TImpl& im = *m_impl;
    const uid_t me = ::geteuid();
    for (;;) {
      pollfd fds[2] = {{im.fd.load(), POLLIN, 0}, {im.stopFd, POLLIN, 0}};
      int n = ::poll(fds, 2, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        OutErrorLog(std::string("launcher: poll failed: ") + std::strerror(errno));
        return;
      }
      // Checked before the socket, so commands still queued at closing time are not read.
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      // The largest valid datagram is kLauncherMaxText + 9 bytes. One that overruns the buffer
      // arrives with MSG_TRUNC set and is dropped below.
      char buf[kLauncherMaxText + 64];
      alignas(cmsghdr) char ctl[CMSG_SPACE(sizeof(ucred))];
      iovec iov{buf, sizeof buf};
      msghdr msg{};
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      msg.msg_control = ctl;
      msg.msg_controllen = sizeof ctl;
      // Must not block: the thread would then wait here, where the stop event cannot reach it.
      ssize_t got = ::recvmsg(im.fd, &msg, MSG_DONTWAIT);
      if (got < 0) continue;
      const ucred* cred = nullptr;
      for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS)
          cred = reinterpret_cast<const ucred*>(CMSG_DATA(c));
      if (!cred || cred->uid != me) {
        // Log before counting: whoever watches the count may read the log next.
        // Any local user can send these: a few lines a minute for each.
        const std::string uid = cred ? std::to_string(cred->uid) : std::string("unknown");
        OutErrorLogFrom("launcher: command refused", "uid " + uid,
                        "launcher: command refused from uid " + uid + " pid " +
                            (cred ? std::to_string(cred->pid) : std::string("unknown")));
        m_refused.fetch_add(1);
        continue;
      }
      std::uint16_t ident = 0;
      std::string text, why;
      // A truncated datagram skips the decoder, which leaves why empty; the log line then says
      // "too long".
      if ((msg.msg_flags & MSG_TRUNC) ||
          !DecodeLauncherMsg(std::string_view(buf, static_cast<size_t>(got)), ident, text, why)) {
        OutErrorLogFrom("launcher: malformed command", "pid " + std::to_string(cred->pid),
                        "launcher: malformed command dropped: " + (why.empty() ? std::string("too long") : why));
        m_refused.fetch_add(1);
        continue;
      }
      // Runs on the receiver thread, so a slow handler delays the next command, and a handler must
      // not call Close, which would join its own thread.
      if (im.handler) {
        try {
          im.handler(ident, text);
        } catch (const std::exception& e) {
          OutErrorLog("launcher: command handler failed", e);
        }
      }
      m_accepted.fetch_add(1);  // counted once handled, so a watcher sees its effects
    }
  });
  return true;
}

// The order matters: the thread polls both descriptors, so they are closed only after the join.
// Everything is reset to its unopened state, so a repeated call does nothing more.
void TLauncherLink::Close() {
  TImpl& m = *m_impl;
  if (m.receiver.joinable()) {
    std::uint64_t one = 1;
    (void)!::write(m.stopFd, &one, sizeof one);
    m.receiver.join();
  }
  if (m.stopFd >= 0) ::close(m.stopFd);
  m.stopFd = -1;
  int fd = m.fd.exchange(-1);
  if (fd >= 0) ::close(fd);
  if (!m.ownPath.empty()) ::unlink(m.ownPath.c_str());
  m.ownPath.clear();
  m.hasLauncher = false;
}

// Never waits for the launcher: a message that cannot go out at once is counted as dropped and not
// retried.
bool TLauncherLink::Send(std::uint16_t wIdent, std::string_view utf8Text) {
  TImpl& m = *m_impl;
  int fd = m.fd.load();
  if (!m.hasLauncher || fd < 0) return false;
  std::string d = EncodeLauncherMsg(wIdent, utf8Text);
  ssize_t n = ::sendto(fd, d.data(), d.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                       reinterpret_cast<const sockaddr*>(&m.launcher), m.launcherLen);
  if (n == static_cast<ssize_t>(d.size())) {
    m_sent.fetch_add(1);
    if (m.sendFailing.exchange(false)) OutDebugLog("launcher: messages get through again");
    return true;
  }
  // Saved first, because the calls that follow may change errno.
  int err = errno;
  m_dropped.fetch_add(1);
  // The exchange lets one thread report the start of a streak: a hundred failures in a row give
  // one line, and the next success gives another.
  if (!m.sendFailing.exchange(true))
    OutDebugLog("launcher: message " + std::to_string(wIdent) + " dropped: " +
                (n < 0 ? std::string(std::strerror(err)) : std::string("short send")));
  return false;
}

namespace {
// CloseGameCenterLink holds this while it joins the receiver, so a command handler must not call a
// function that takes it.
std::mutex g_linkMu;
std::string g_ownPath;  // guarded by g_linkMu
}  // namespace

TLauncherLink& GameCenterLink() {
  static TLauncherLink link;
  return link;
}

void OpenGameCenterLink(const std::string& launcherPath, TLauncherLink::TCommandHandler handler) {
  std::lock_guard<std::mutex> g(g_linkMu);
  // The pid gives each server process its own name: "/run/x" with pid 4242 becomes "/run/x.4242".
  std::string own = launcherPath.empty() ? std::string()
                                         : launcherPath + "." + std::to_string(::getpid());
  g_ownPath = GameCenterLink().Open(launcherPath, own, std::move(handler)) ? own : std::string();
}

void CloseGameCenterLink() {
  std::lock_guard<std::mutex> g(g_linkMu);
  GameCenterLink().Close();
  g_ownPath.clear();
}

std::string GameCenterOwnPath() {
  std::lock_guard<std::mutex> g(g_linkMu);
  return g_ownPath;
}

// The result is dropped on purpose of the void signature; Send itself counts and logs failures on
// an open link.
void SendGameCenterMsg(std::uint16_t wIdent, std::string_view sSENDMSG) {
  GameCenterLink().Send(wIdent, sSENDMSG);
}

}  // namespace quarn
