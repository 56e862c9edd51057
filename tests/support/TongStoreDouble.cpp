/*
 * A single thread accepts a connection, serves it until it ends and only then accepts the next.
 * Serve cuts the byte stream into frames, lets Answer reply when store mode is on, and queues each
 * frame for NextFrame. The test's thread and the service thread share the descriptor, counters,
 * queue and kept values under mu, and cv is notified on every accept, frame and close, which is
 * what the waiting methods sleep on. The free functions build and read the fixed-layout records
 * that both Answer and the tests use.
 */
#include "support/TongStoreDouble.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "foundation/ThreadName.h"
#include "foundation/wire/DeflateWriter.h"
#include "foundation/wire/ZipMsgObj.h"
#include "foundation/wire/idents/GameConstants.h"

namespace quarn::test {

namespace {

constexpr std::int32_t kTongDoubleMaxBody = 1 << 20;
constexpr std::size_t kTongDoubleVarSize = 8316;
constexpr std::size_t kTongDoubleAckSize = 312;

bool TongDoubleWriteAll(int fd, std::string_view b) {
  while (!b.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return instead of a SIGPIPE that would end the test program.
    ssize_t n = ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    b.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes a text field as one length byte followed by up to room bytes; longer text is cut. The
// field takes room + 1 bytes, and the rest of it keeps the zeros the record was created with.
void TongDoublePut(std::string& rec, std::size_t at, std::size_t room, std::string_view text) {
  const std::size_t n = std::min(text.size(), room);
  rec[at] = static_cast<char>(n);
  std::memcpy(rec.data() + at + 1, text.data(), n);
}

std::string TongDoubleGet(const std::string& rec, std::size_t at, std::size_t room) {
  // The length byte is read as unsigned, since a length of 200 would be negative in a signed char,
  // and is limited to room so that a wrong length cannot reach into the next field.
  const std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(rec[at]), room);
  return rec.substr(at + 1, n);
}

template <class T>
void TongDoubleStore(std::string& rec, std::size_t at, T v) {
  // memcpy fixes the width to sizeof(T) and works at any offset, aligned or not. The bytes are in
  // the host's order.
  std::memcpy(rec.data() + at, &v, sizeof v);
}

std::string TongDoubleHead(std::uint16_t ident, std::int32_t p1, std::int64_t p3, std::int64_t p4,
                           std::string_view body) {
  TQMsgHeader h;
  h.dwCode = GATECODE;
  h.wIdent = ident;
  h.nParam1 = p1;
  h.nParam3 = p3;
  h.nParam4 = p4;
  h.nLength = static_cast<std::int32_t>(body.size());
  return MakeTongDoubleFrame(h, body);
}

}  // namespace

std::string MakeTongDoubleFrame(const TQMsgHeader& head, std::string_view body) {
  std::string out(sizeof head, '\0');
  StoreHead(out.data(), head);
  out.append(body);
  return out;
}

// Offsets follow from the length-prefixed fields: key at 0 (1 + 50 bytes), userId at 51, account
// at 102 (1 + 200), value at 303 for 8000 bytes. That ends at 8303, so the integers start at the
// next multiple of four, 8304. nLenOverride changes only the stated length: a 3-byte value with an
// override of 9000 still copies 3 bytes.
std::string TongDoubleVarRecord(std::string_view key, std::string_view userId, std::string_view account,
                                std::string_view value, std::int32_t nIndex, std::uint8_t nType,
                                std::optional<std::int32_t> nLenOverride) {
  std::string rec(kTongDoubleVarSize, '\0');
  TongDoublePut(rec, 0, 50, key);
  TongDoublePut(rec, 51, 50, userId);
  TongDoublePut(rec, 102, 200, account);
  const std::size_t n = std::min<std::size_t>(value.size(), 8000);
  std::memcpy(rec.data() + 303, value.data(), n);
  TongDoubleStore<std::int32_t>(rec, 8304, nLenOverride.value_or(static_cast<std::int32_t>(n)));
  TongDoubleStore<std::int32_t>(rec, 8308, nIndex);
  rec[8312] = static_cast<char>(nType);
  return rec;
}

std::string TongDoubleAck(std::string_view key, std::string_view userId, std::string_view account,
                          std::int32_t nIndex, std::uint8_t nType) {
  std::string rec(kTongDoubleAckSize, '\0');
  TongDoublePut(rec, 0, 50, key);
  TongDoublePut(rec, 51, 50, userId);
  TongDoublePut(rec, 102, 200, account);
  // The three texts end at 303, and nIndex sits at the next multiple of four.
  TongDoubleStore<std::int32_t>(rec, 304, nIndex);
  rec[308] = static_cast<char>(nType);
  return rec;
}

std::string TongDoublePack(std::string_view plain) {
  std::string out;
  DeflateRecordInto(plain.data(), plain.size(), out);
  return out;
}

std::string TongDoubleUnpack(std::string_view packed) {
  std::string out;
  // Output is limited to 1 << 20 bytes, and a failed inflate discards whatever was already
  // produced.
  if (!ZlibInflate(packed.data(), packed.size(), 1 << 20, out)) out.clear();
  return out;
}

struct TongStoreDouble::TImpl {
  int lfd = -1;
  int cfd = -1;
  int port = 0;
  int accepts = 0;
  // True before the first connection too, so AwaitClosed returns at once if nothing has connected
  // yet.
  bool closed = true;
  bool store = false;
  std::atomic<bool> stop{false};
  std::thread th;
  mutable std::mutex mu;
  std::condition_variable cv;
  std::deque<TongDoubleFrame> frames;
  // (scope, id, key) -> value, GBK bytes as they came.
  std::map<std::tuple<int, std::string, std::string>, std::string> kept;

  void SendLocked(std::string_view bytes) {
    if (cfd >= 0) TongDoubleWriteAll(cfd, bytes);
  }

  // The store's answer to one frame (under mu).
  void Answer(const TongDoubleFrame& f) {
    switch (f.head.wIdent) {
      case 3004: {  // a write
        const std::string rec = TongDoubleUnpack(f.body);
        // A body that does not unpack to a whole record gets no reply, but Serve still queues the
        // frame.
        if (rec.size() != kTongDoubleVarSize) return;
        std::int32_t nLen = 0, nIndex = 0;
        std::memcpy(&nLen, rec.data() + 8304, 4);
        std::memcpy(&nIndex, rec.data() + 8308, 4);
        const int scope = static_cast<unsigned char>(rec[8312]);
        const std::string key = TongDoubleGet(rec, 0, 50), user = TongDoubleGet(rec, 51, 50),
                          account = TongDoubleGet(rec, 102, 200);
        const std::string id = scope == 1 ? user : scope == 2 ? account : std::string();
        // The sender's length is clamped to the value field: -5 keeps an empty value and 9000
        // keeps 8000 bytes. Writing the same scope, id and key again replaces the value.
        kept[{scope, id, key}] = rec.substr(303, static_cast<std::size_t>(std::clamp(nLen, 0, 8000)));
        SendLocked(TongDoubleHead(3005, 0, nIndex, 0,
                                  TongDoubleAck(key, user, account, nIndex, static_cast<std::uint8_t>(scope))));
        return;
      }
      case 3002: {  // a read
        std::string text = f.body;
        if (!text.empty() && text.back() == '\0') text.pop_back();
        const int scope = static_cast<int>(f.head.nParam4);
        std::string key = text, id;
        // In scope 0 the whole text is the key. In other scopes it is split at the first '&':
        // "score&u7" gives key "score" and id "u7", and without an '&' the id is empty.
        if (scope != 0) {
          const std::size_t amp = text.find('&');
          key = text.substr(0, amp);
          id = amp == std::string::npos ? std::string() : text.substr(amp + 1);
        }
        auto it = kept.find({scope, id, key});
        // An unknown key is answered like one holding an empty value, with a length of 0. Unlike
        // the write acknowledgement, this record is sent packed.
        const std::string value = it == kept.end() ? std::string() : it->second;
        const std::string rec =
            TongDoubleVarRecord(key, scope == 1 ? id : std::string(), scope == 2 ? id : std::string(), value,
                                static_cast<std::int32_t>(f.head.nParam3), static_cast<std::uint8_t>(scope));
        SendLocked(TongDoubleHead(3003, 0, 0, 0, TongDoublePack(rec)));
        return;
      }
      case 3008:
        SendLocked(TongDoubleHead(3009, 0, 0, static_cast<std::int64_t>(kept.size()), {}));
        return;
      default:
        return;
    }
  }

  void Serve(int fd, int conn) {
    std::string buf;
    char tmp[65536];
    for (;;) {
      if (stop) return;
      pollfd p{fd, POLLIN, 0};
      // The short timeout lets the loop notice stop within about 20 ms even when the client is
      // silent.
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
      if (n <= 0) return;
      buf.append(tmp, static_cast<std::size_t>(n));
      while (buf.size() >= sizeof(TQMsgHeader)) {
        const TQMsgHeader h = LoadHead<TQMsgHeader>(buf.data());
        // The length is checked before it is converted to size_t, where a negative value would
        // become huge. A bad header drops all buffered bytes but leaves the connection open.
        if (h.dwCode != GATECODE || h.nLength < 0 || h.nLength > kTongDoubleMaxBody) {
          buf.clear();  // the test sees the frame missing
          break;
        }
        const std::size_t whole = sizeof h + static_cast<std::size_t>(h.nLength);
        // One recv can hold several frames or part of one. With a 56-byte header and nLength 10,
        // nothing is taken until 66 bytes are there.
        if (buf.size() < whole) break;
        TongDoubleFrame f{h, buf.substr(sizeof h, static_cast<std::size_t>(h.nLength)), conn};
        buf.erase(0, whole);
        std::lock_guard<std::mutex> g(mu);
        // Answering comes before queuing, so once a test receives a frame, its value is already
        // kept and the reply was sent ahead of anything the test sends next. It must also precede
        // the move of f.
        if (store) Answer(f);
        frames.push_back(std::move(f));
        cv.notify_all();
      }
    }
  }
};

TongStoreDouble::TongStoreDouble() : m(std::make_unique<TImpl>()) {
  m->lfd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m->lfd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(m->lfd, 4);
  // Binding to port 0 made the system choose a free port; getsockname reads it back.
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
      int conn;
      {
        std::lock_guard<std::mutex> g(im->mu);
        im->cfd = fd;
        im->closed = false;
        conn = ++im->accepts;
        im->cv.notify_all();
      }
      im->Serve(fd, conn);
      // Closing and clearing cfd under one lock keeps Send and Cut from using a descriptor number
      // that has already been released.
      std::lock_guard<std::mutex> g(im->mu);
      ::close(im->cfd);
      im->cfd = -1;
      im->closed = true;
      im->cv.notify_all();
    }
  });
}

TongStoreDouble::~TongStoreDouble() {
  m->stop = true;
  // The thread still polls lfd until it sees stop, so the listening socket is closed only after
  // the join.
  m->th.join();
  ::close(m->lfd);
}

int TongStoreDouble::Port() const { return m->port; }

int TongStoreDouble::Accepts() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->accepts;
}

void TongStoreDouble::AnswerAsStore(bool on) {
  std::lock_guard<std::mutex> g(m->mu);
  m->store = on;
}

std::optional<TongDoubleFrame> TongStoreDouble::NextFrame(int limitMs) {
  std::unique_lock<std::mutex> g(m->mu);
  if (!m->cv.wait_for(g, std::chrono::milliseconds(limitMs), [&] { return !m->frames.empty(); }))
    return std::nullopt;
  TongDoubleFrame f = std::move(m->frames.front());
  m->frames.pop_front();
  return f;
}

std::optional<TongDoubleFrame> TongStoreDouble::NextFrameOf(std::uint16_t wIdent, int limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    // The limit covers the whole search: with 1000 ms, a frame of another ident arriving after 400
    // ms leaves 600 ms for the next wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    std::optional<TongDoubleFrame> f = NextFrame(static_cast<int>(left.count()));
    if (!f) return std::nullopt;
    if (f->head.wIdent == wIdent) return f;
  }
}

void TongStoreDouble::Send(std::string_view bytes) {
  std::lock_guard<std::mutex> g(m->mu);
  m->SendLocked(bytes);
}

void TongStoreDouble::Cut() {
  std::lock_guard<std::mutex> g(m->mu);
  // shutdown only ends the traffic. It wakes the service thread, whose recv then returns 0, and
  // that thread closes the descriptor; AwaitClosed tells when this is done.
  if (m->cfd >= 0) ::shutdown(m->cfd, SHUT_RDWR);
}

bool TongStoreDouble::AwaitAccepts(int n, int limitMs) {
  std::unique_lock<std::mutex> g(m->mu);
  // Counts connections since construction, so waiting for a reconnect after the first one means n
  // = 2.
  return m->cv.wait_for(g, std::chrono::milliseconds(limitMs), [&] { return m->accepts >= n; });
}

bool TongStoreDouble::AwaitClosed(int limitMs) {
  std::unique_lock<std::mutex> g(m->mu);
  return m->cv.wait_for(g, std::chrono::milliseconds(limitMs), [&] { return m->closed; });
}

}  // namespace quarn::test
