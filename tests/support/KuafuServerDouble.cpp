/*
 * Loopback TCP endpoints for tests of a framed link: two listening ends and one connecting end,
 * each reading on a thread of its own while the test sends from outside it. Received bytes gather
 * in a buffer until a header and the nLength bytes behind it are whole; the frame then goes to a
 * handler or into a queue that the test drains with a time limit. The listening ends serve one
 * connection at a time and guard its descriptor with a mutex shared by sending and closing.
 * Destructors set a stop flag, join the thread and only then close the socket it used.
 */
#include "support/KuafuServerDouble.h"
#include "foundation/ThreadName.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"

namespace quarn::test {

namespace {

// Largest nLength both read loops accept, the limit itself included. Beyond it the header counts
// as garbage, so a bad length cannot make a loop wait for gigabytes.
constexpr std::int32_t kMaxBody = 64 * 1024;

// send() may take only part of the bytes, so the view shrinks until it is empty. MSG_NOSIGNAL
// turns a write to a closed peer into a false return instead of a SIGPIPE that would end the test
// process.
bool WriteAll(int fd, std::string_view b) {
  while (!b.empty()) {
    ssize_t n = ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    b.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads frames from fd until it closes or stop is set; calls f(head, body)
// for each sound system frame; counts refused ones.
void ReadFrames(int fd, std::atomic<bool>& stop, std::atomic<int>& refused,
                const std::function<void(std::string_view)>& f) {
  // Outlives the single recv: TCP keeps no frame borders, so a read may end inside a frame or
  // bring several.
  std::string buf;
  char tmp[4096];
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    // The 20 ms limit is what lets a silent connection notice stop; without it the join in a
    // destructor could hang.
    if (::poll(&p, 1, 20) <= 0) continue;
    ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
    if (n <= 0) return;
    buf.append(tmp, static_cast<std::size_t>(n));
    while (buf.size() >= sizeof(TMsgHeader)) {
      TMsgHeader h;
      std::memcpy(&h, buf.data(), sizeof h);
      // Checked before nLength is used as a size, where a negative value would become huge. With
      // the framing lost there is no next header to find, so everything buffered goes and counts
      // as one refusal.
      if (h.dwCode != RUNGATECODE || h.nLength < 0 || h.nLength > kMaxBody) {
        ++refused;
        buf.clear();
        break;
      }
      // With a 20-byte header and nLength 40, 50 buffered bytes are not enough for the 60 needed;
      // the header stays in buf and is parsed again after the next recv.
      if (buf.size() < sizeof h + static_cast<std::size_t>(h.nLength)) break;
      std::string body = buf.substr(sizeof h, static_cast<std::size_t>(h.nLength));
      buf.erase(0, sizeof h + static_cast<std::size_t>(h.nLength));
      // Here the framing is intact, so only this frame is dropped. The size test also guarantees
      // callers a full TDefaultMessage to copy out of the body.
      if (h.wIdent != GM_DATA_SYS_KUAFU || body.size() < sizeof(TDefaultMessage)) {
        ++refused;
        continue;
      }
      f(body);
    }
  }
}

}  // namespace

// The two lengths differ: the inner one counts the text alone, the outer one the inner head, the
// text and a closing zero. For "abc" and a 36-byte head they are 3 and 40.
std::string MakeSysFrame(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::int32_t nTag,
                         std::int32_t nSeries, std::string_view sMsg) {
  TDefaultMessage d;
  d.Ident = wIdent;
  d.Recog = nRecog;
  d.Param = nParam;
  d.Tag = nTag;
  d.Series = nSeries;
  d.nLength = static_cast<std::int32_t>(sMsg.size());
  TMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.wIdent = GM_DATA_SYS_KUAFU;
  h.nLength = static_cast<std::int32_t>(sizeof d + sMsg.size() + 1);
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  out.append(reinterpret_cast<const char*>(&d), sizeof d);
  out.append(sMsg);
  out.push_back('\0');
  return out;
}

// mu guards cfd, where -1 means no connection. The handler is set before the thread starts and is
// called on that thread alone.
struct KuafuServerDouble::TImpl {
  int lfd = -1;
  int cfd = -1;
  int port = 0;
  std::atomic<bool> stop{false};
  std::atomic<int> refused{0};
  std::mutex mu;
  std::thread th;
  Handler handler;
};

KuafuServerDouble::KuafuServerDouble(Handler h) : m(std::make_unique<TImpl>()) {
  m->handler = std::move(h);
  m->lfd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port makes bind() pick a free one; getsockname() reads it back for Port().
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m->lfd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(m->lfd, 1);
  socklen_t len = sizeof a;
  ::getsockname(m->lfd, reinterpret_cast<sockaddr*>(&a), &len);
  m->port = ntohs(a.sin_port);
  NoteThreadStart();
  // The raw pointer stays valid because the destructor joins the thread before the unique_ptr
  // frees the state.
  m->th = std::thread([im = m.get()] {
    while (!im->stop) {
      pollfd p{im->lfd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept(im->lfd, nullptr, nullptr);
      if (fd < 0) continue;
      {
        // The lock ends before ReadFrames starts, so a handler can call SendSys, which takes the
        // same mutex.
        std::lock_guard<std::mutex> g(im->mu);
        im->cfd = fd;
      }
      ReadFrames(fd, im->stop, im->refused, [im](std::string_view body) {
        TDefaultMessage d;
        std::memcpy(&d, body.data(), sizeof d);
        im->handler(d, body.substr(sizeof d));
      });
      // Close and reset happen under one lock; otherwise SendSys could write to a descriptor
      // number already reused elsewhere.
      std::lock_guard<std::mutex> g(im->mu);
      ::close(im->cfd);
      im->cfd = -1;
    }
  });
}

KuafuServerDouble::~KuafuServerDouble() {
  m->stop = true;
  m->th.join();
  ::close(m->lfd);
}

int KuafuServerDouble::Port() const { return m->port; }
int KuafuServerDouble::FramesRefused() const { return m->refused.load(); }

// Without a connection in service the frame is dropped silently, so the link must be up before a
// test relies on it.
void KuafuServerDouble::SendSys(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::int32_t nTag,
                                std::int32_t nSeries, std::string_view sMsg) {
  std::lock_guard<std::mutex> g(m->mu);
  if (m->cfd >= 0) WriteAll(m->cfd, MakeSysFrame(wIdent, nRecog, nParam, nTag, nSeries, sMsg));
}

std::string MakeKuafuFrame(std::uint16_t wIdent, std::int32_t nSocket, std::int32_t wGSocketIdx,
                           std::uint16_t wUserListIndex, std::int32_t nLength, std::string_view body) {
  TMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.nSocket = nSocket;
  h.wGSocketIdx = wGSocketIdx;
  h.wIdent = wIdent;
  h.wUserListIndex = wUserListIndex;
  h.nLength = nLength;
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  out.append(body);
  return out;
}

// mu guards cfd, accepts, closed and frames, and cv announces changes to the last three. closed is
// false before the first connection, true after one ends and false again at the next accept.
struct KuafuCrossDouble::TImpl {
  int lfd = -1;
  int cfd = -1;
  int port = 0;
  int accepts = 0;
  bool closed = false;
  std::atomic<bool> stop{false};
  std::thread th;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::string> frames;

  // Unlike ReadFrames it filters no ident and keeps the header, so the test can examine every
  // well-framed message as it came.
  void Serve(int fd) {
    std::string buf;
    char tmp[65536];
    for (;;) {
      if (stop) return;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
      if (n <= 0) return;
      buf.append(tmp, static_cast<std::size_t>(n));
      while (buf.size() >= sizeof(TMsgHeader)) {
        TMsgHeader h;
        std::memcpy(&h, buf.data(), sizeof h);
        if (h.dwCode != RUNGATECODE || h.nLength < 0 || h.nLength > kMaxBody) {
          buf.clear();  // the test sees the frame missing
          break;
        }
        const std::size_t whole = sizeof h + static_cast<std::size_t>(h.nLength);
        if (buf.size() < whole) break;
        std::lock_guard<std::mutex> g(mu);
        frames.push_back(buf.substr(0, whole));
        buf.erase(0, whole);
        cv.notify_all();
      }
    }
  }
};

KuafuCrossDouble::KuafuCrossDouble() : m(std::make_unique<TImpl>()) {
  m->lfd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m->lfd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(m->lfd, 4);
  socklen_t len = sizeof a;
  ::getsockname(m->lfd, reinterpret_cast<sockaddr*>(&a), &len);
  m->port = ntohs(a.sin_port);
  NoteThreadStart();
  m->th = std::thread([im = m.get()] {
    while (!im->stop) {
      pollfd p{im->lfd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept(im->lfd, nullptr, nullptr);
      if (fd < 0) continue;
      {
        std::lock_guard<std::mutex> g(im->mu);
        im->cfd = fd;
        // Reset in the same locked step as the count, so a test that has seen accept n cannot take
        // the end of connection n-1 for the end of this one.
        im->closed = false;
        ++im->accepts;
        im->cv.notify_all();
      }
      im->Serve(fd);
      std::lock_guard<std::mutex> g(im->mu);
      ::close(im->cfd);
      im->cfd = -1;
      im->closed = true;
      im->cv.notify_all();
    }
  });
}

KuafuCrossDouble::~KuafuCrossDouble() {
  m->stop = true;
  m->th.join();
  ::close(m->lfd);
}

int KuafuCrossDouble::Port() const { return m->port; }

int KuafuCrossDouble::Accepts() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->accepts;
}

std::optional<std::string> KuafuCrossDouble::NextFrame(int limitMs) {
  std::unique_lock<std::mutex> g(m->mu);
  // cv also fires for accepts and closes, so the predicate looks at the queue itself. Frames
  // already queued are returned without waiting.
  if (!m->cv.wait_for(g, std::chrono::milliseconds(limitMs), [&] { return !m->frames.empty(); }))
    return std::nullopt;
  std::string f = std::move(m->frames.front());
  m->frames.pop_front();
  return f;
}

// limitMs applies to each wait for a frame, not to the whole search: every dropped frame starts it
// afresh.
std::optional<std::string> KuafuCrossDouble::NextFrameOf(std::uint16_t wIdent, int limitMs) {
  for (;;) {
    std::optional<std::string> f = NextFrame(limitMs);
    if (!f) return f;
    TMsgHeader h;
    std::memcpy(&h, f->data(), sizeof h);
    if (h.wIdent == wIdent) return f;
  }
}

// n is a total since construction, so waiting for a reconnect after one connection means passing
// 2.
bool KuafuCrossDouble::AwaitAccepts(int n, int limitMs) {
  std::unique_lock<std::mutex> g(m->mu);
  return m->cv.wait_for(g, std::chrono::milliseconds(limitMs), [&] { return m->accepts >= n; });
}

bool KuafuCrossDouble::AwaitClosed(int limitMs) {
  std::unique_lock<std::mutex> g(m->mu);
  return m->cv.wait_for(g, std::chrono::milliseconds(limitMs), [&] { return m->closed; });
}

void KuafuCrossDouble::Send(std::string_view bytes) {
  std::lock_guard<std::mutex> g(m->mu);
  if (m->cfd >= 0) WriteAll(m->cfd, bytes);
}

// fd and connected are settled before the thread starts, so they need no lock; mu guards only
// frames.
struct KuafuHomeLink::TImpl {
  int fd = -1;
  bool connected = false;
  std::atomic<bool> stop{false};
  std::atomic<int> refused{0};
  std::thread th;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::string> frames;
};

KuafuHomeLink::KuafuHomeLink(int port) : m(std::make_unique<TImpl>()) {
  m->fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  m->connected = ::connect(m->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (m->connected) {
    NoteThreadStart();
    m->th = std::thread([im = m.get()] {
      ReadFrames(im->fd, im->stop, im->refused, [im](std::string_view body) {
        std::lock_guard<std::mutex> g(im->mu);
        // Copied into a string, since the view points into a buffer local to ReadFrames.
        im->frames.emplace_back(body);
        im->cv.notify_all();
      });
    });
  }
}

KuafuHomeLink::~KuafuHomeLink() {
  m->stop = true;
  // After a failed connect there is no thread, and joining an empty std::thread would throw.
  if (m->th.joinable()) m->th.join();
  ::close(m->fd);
}

bool KuafuHomeLink::Connected() const { return m->connected; }

void KuafuHomeLink::SendSys(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::int32_t nTag,
                            std::int32_t nSeries, std::string_view sMsg) {
  WriteAll(m->fd, MakeSysFrame(wIdent, nRecog, nParam, nTag, nSeries, sMsg));
}

// Bypasses MakeSysFrame, so a test can send broken headers or split one frame over several calls.
void KuafuHomeLink::SendRaw(std::string_view bytes) { WriteAll(m->fd, bytes); }

std::optional<std::string> KuafuHomeLink::NextSys(int limitMs) {
  std::unique_lock<std::mutex> g(m->mu);
  if (!m->cv.wait_for(g, std::chrono::milliseconds(limitMs), [&] { return !m->frames.empty(); }))
    return std::nullopt;
  std::string f = std::move(m->frames.front());
  m->frames.pop_front();
  return f;
}

}  // namespace quarn::test
