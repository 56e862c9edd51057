// The console's transport: the listener, one connection per request, the
// read of the whole request and the answer's write, on the console's own
// I/O thread. The request itself is served on the main window's thread
// (ConsoleRequests.cpp).
#include "services/console/ServerConsole.h"

#include <asio.hpp>
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadName.h"

namespace quarn {

namespace {

using asio::ip::tcp;

constexpr const char* kConsoleNoData = "后台错误，数据为空或超时未收到数据!";

// Where the JSON object of a request ends: brace depth outside strings,
// with GBK's two-byte characters (whose second byte may be a backslash or
// a quote) stepped over whole.
class TConsoleJsonEnd {
 public:
  // Feeds bytes from `from`; true once the object is complete. Past
  // kConsoleMaxDepth it stops and TooDeep tells.
  bool Feed(const std::string& buf, std::size_t from) {
    for (std::size_t i = from; i < buf.size(); ++i) {
      const auto c = static_cast<unsigned char>(buf[i]);
      if (m_trail) {
        m_trail = false;
        continue;
      }
      if (c >= 0x81 && c <= 0xFE) {
        m_trail = true;
        continue;
      }
      if (m_inString) {
        if (m_escape)
          m_escape = false;
        else if (c == '\\')
          m_escape = true;
        else if (c == '"')
          m_inString = false;
        continue;
      }
      if (c == '"') {
        m_inString = true;
      } else if (c == '{' || c == '[') {
        if (++m_depth > static_cast<int>(kConsoleMaxDepth)) {
          m_tooDeep = true;
          return false;
        }
      } else if (c == '}' || c == ']') {
        if (--m_depth <= 0) return true;
      }
    }
    return false;
  }
  bool TooDeep() const { return m_tooDeep; }

 private:
  int m_depth = 0;
  bool m_tooDeep = false;
  bool m_inString = false, m_escape = false, m_trail = false;
};

// The first byte that is not white space; 0 while there is none.
char ConsoleFirstByte(const std::string& s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c;
  return 0;
}

}  // namespace

// A log line now and then: the first, then at most one per
// kConsoleRefusedLogGapMs, each with the count of the ones left out.
struct TServerConsole::TRefusals {
  struct TGap {
    std::mutex mu;
    std::int64_t last = -1;
    std::uint64_t skipped = 0;
    // True when a line is due (`skipped`: the ones left out before it).
    bool Due(std::uint64_t& skippedOut) {
      const auto now = static_cast<std::int64_t>(GetTickCount64());
      std::lock_guard<std::mutex> g(mu);
      if (last >= 0 && now - last < kConsoleRefusedLogGapMs) {
        ++skipped;
        return false;
      }
      last = now;
      skippedOut = skipped;
      skipped = 0;
      return true;
    }
  };
  TGap refused, noData, acceptFailed;

  static std::string Since(std::uint64_t skipped) {
    return skipped == 0 ? std::string() : StrFormat(" (%llu more since the last line)", static_cast<unsigned long long>(skipped));
  }
  void Refused(std::size_t bytes, const std::string& peer, const char* why) {
    std::uint64_t skipped = 0;
    if (!refused.Due(skipped)) return;
    OutErrorLogF("back-office console: refused, %zu bytes from %s: %s%s", bytes, peer.c_str(), why,
                 Since(skipped).c_str());
  }
  void AcceptFailed(const std::string& why) {
    std::uint64_t skipped = 0;
    if (!acceptFailed.Due(skipped)) return;
    OutErrorLogF("console listener: accept failed: %s; accepting again after a pause%s", why.c_str(),
                 Since(skipped).c_str());
  }
  // A connection that sent nothing, or no whole request in time.
  void NoData(std::size_t bytes, const std::string& peer) {
    std::uint64_t skipped = 0;
    if (!noData.Due(skipped)) return;
    OutDataLog(StrFormat("%s (%zu bytes from %s)%s", kConsoleNoData, bytes, peer.c_str(), Since(skipped).c_str()));
  }
};

void TServerConsole::NoteRefused(std::size_t bytes, const std::string& peer, const char* why) {
  m_refusals->Refused(bytes, peer, why);
}

struct TServerConsole::TImpl : std::enable_shared_from_this<TServerConsole::TImpl> {
  explicit TImpl(TServerConsole& c) : owner(&c), refusals(c.m_refusals), acceptor(io), acceptPause(io) {}

  // One connection.
  struct TConn : std::enable_shared_from_this<TConn> {
    TConn(std::shared_ptr<TImpl> i, tcp::socket s) : impl(std::move(i)), sock(std::move(s)), timer(impl->io) {}
    std::shared_ptr<TImpl> impl;
    tcp::socket sock;
    asio::steady_timer timer;
    std::string peer;
    std::string source;     // the peer's address
    std::uint64_t seq = 0;  // order of accept
    std::chrono::steady_clock::time_point since;   // the accept
    std::chrono::steady_clock::time_point active;  // the accept, or the last bytes that came
    std::string data;
    std::array<char, 4096> buf{};
    TConsoleJsonEnd end;
    bool done = false;  // read finished (served or closed)

    // Nothing sent yet, and not closed.
    bool Idle() const { return !done && data.empty(); }

    // Until the first byte the idle limit runs, then the read limit (both
    // from the accept).
    void Begin() {
      since = std::chrono::steady_clock::now();
      active = since;
      Arm(kConsoleIdleMs);
      Read();
    }
    void Arm(std::int64_t limitMs) {
      timer.expires_at(since + std::chrono::milliseconds(limitMs));
      timer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
        if (ec || self->done) return;
        self->done = true;
        self->impl->refusals->NoData(self->data.size(), self->peer);
        self->CloseNow();
      });
    }

    void Read() {
      sock.async_read_some(asio::buffer(buf), [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
        self->OnRead(ec, n);
      });
    }

    void OnRead(const asio::error_code& ec, std::size_t n) {
      if (done) return;
      const std::size_t from = data.size();
      if (!ec) data.append(buf.data(), n);
      if (!ec && n > 0) active = std::chrono::steady_clock::now();
      if (from == 0 && !data.empty()) Arm(kConsoleReadMs);
      if (data.size() > kConsoleMaxRequest) {
        Refuse("over the size limit");
        return;
      }
      const char first = ConsoleFirstByte(data);
      if (first != 0 && first != '{') {
        Refuse("not a JSON object");
        return;
      }
      const bool whole = !ec && end.Feed(data, from);
      if (end.TooDeep()) {
        Refuse("nested too deep");
        return;
      }
      if (!whole && !ec) {
        Read();
        return;
      }
      Finish();
      if (first == 0) {  // nothing came before the peer's close or an error
        impl->refusals->NoData(data.size(), peer);
        CloseNow();
        return;
      }
      if (impl->stopping.load()) {
        CloseNow();
        return;
      }
      // The peer's half-close ends the request too: what came is served.
      impl->ToMain(shared_from_this(), GbkToUtf8(data));
    }

    // Closed unanswered; only the length and the peer are logged.
    void Refuse(const char* why) {
      Finish();
      impl->refusals->Refused(data.size(), peer, why);
      CloseNow();
    }

    void Finish() {
      done = true;
      asio::error_code ig;
      timer.cancel(ig);
    }

    void Answer(std::string gbk) {
      if (gbk.empty()) {
        CloseNow();
        return;
      }
      auto bytes = std::make_shared<std::string>(std::move(gbk));
      asio::async_write(sock, asio::buffer(*bytes),
                        [self = shared_from_this(), bytes](const asio::error_code&, std::size_t) { self->CloseNow(); });
    }

    void CloseNow() {
      asio::error_code ig;
      sock.shutdown(tcp::socket::shutdown_both, ig);
      sock.close(ig);
      timer.cancel(ig);
      std::lock_guard<std::mutex> g(impl->mu);
      // A place is free: a listener that waited for one accepts again.
      if (impl->conns.erase(shared_from_this()) > 0 && !impl->ioDone)
        asio::post(impl->io, [i = impl] { i->AcceptIfRoom(); });
    }
  };

  TServerConsole* owner;  // reset by Stop (under serveMu and mu) before the console goes
  std::shared_ptr<TServerConsole::TRefusals> refusals;
  std::recursive_mutex serveMu;  // a request being served
  asio::io_context io;
  tcp::acceptor acceptor;
  std::thread thread;
  asio::steady_timer acceptPause;
  std::int64_t pauseMs = 0;  // the last pause after a failed accept (0: none since)
  // At the cap with every place being served: the listener waits for a
  // place (I/O thread).
  bool waitingForRoom = false;
  std::uint64_t accepted = 0;
  std::mutex mu;
  std::set<std::shared_ptr<TConn>> conns;
  std::atomic<bool> stopping{false};
  std::atomic<bool> active{false};
  std::atomic<std::uint16_t> port{0};
  bool ioDone = false;  // under mu: the I/O thread has ended
  std::string lastError;

  void Accept() {
    acceptor.async_accept([self = shared_from_this()](const asio::error_code& ec, tcp::socket sock) {
      if (ec) {
        if (ec == asio::error::operation_aborted || !self->acceptor.is_open()) return;
        // A failed accept fails again at once while its cause lasts (no
        // descriptor left): pause, and say so once in a while.
        self->refusals->AcceptFailed(ec.message());
        self->pauseMs = std::min(kConsoleAcceptBackoffMaxMs,
                                 self->pauseMs == 0 ? kConsoleAcceptBackoffMs : self->pauseMs * 2);
        self->acceptPause.expires_after(std::chrono::milliseconds(self->pauseMs));
        self->acceptPause.async_wait([self](const asio::error_code& wec) {
          if (wec || self->stopping.load() || !self->acceptor.is_open()) return;
          self->Accept();
        });
        return;
      }
      self->pauseMs = 0;
      if (self->stopping.load()) {
        asio::error_code ig;
        sock.close(ig);
        return;
      }
      asio::error_code ig;
      const tcp::endpoint peer = sock.remote_endpoint(ig);
      auto conn = std::make_shared<TConn>(self, std::move(sock));
      conn->source = peer.address().to_string();
      conn->peer = conn->source + ":" + std::to_string(peer.port());
      conn->seq = ++self->accepted;
      {
        std::lock_guard<std::mutex> g(self->mu);
        self->conns.insert(conn);
      }
      conn->Begin();
      self->waitingForRoom = true;
      self->AcceptIfRoom();
    });
  }

  // After an accept, and whenever a place may have come free: accepts the
  // next connection. Past the first cap the idle connection that has waited
  // longest makes room once it has waited its grace; at the second a place
  // is taken at once (PlaceAtTheCap); the listener waits only while every
  // place holds a request being served (a connection that goes ends it).
  void AcceptIfRoom() {
    if (!waitingForRoom || stopping.load() || !acceptor.is_open()) return;
    const auto now = std::chrono::steady_clock::now();
    std::shared_ptr<TConn> idle, place;
    {
      std::lock_guard<std::mutex> g(mu);
      if (conns.size() >= kConsoleMaxConnections) {
        for (const auto& c : conns)
          if (c->Idle() && (!idle || c->seq < idle->seq)) idle = c;
        if (!idle || now - idle->since < std::chrono::milliseconds(kConsoleIdleGraceMs)) idle = nullptr;
        if (!idle && conns.size() >= kConsoleMaxOpenConnections) {
          place = PlaceAtTheCap();
          if (!place) return;  // every place holds a request being served
        }
      }
    }
    if (idle) idle->Refuse("too many connections open: the idle one that has waited longest is closed");
    if (place)
      place->Refuse(place->Idle() ? "too many connections open: the idle one that has waited longest of the source "
                                    "that holds the most is closed"
                                  : "too many connections open: the request stalled longest of the source that "
                                    "holds the most is closed");
    waitingForRoom = false;
    Accept();
  }

  // Under mu, at the second cap: the connection whose place a newcomer
  // takes, among those still reading their request (none: every place is
  // being served). Of the source that holds the most places; its idle one
  // that has waited longest, or its request that has stalled longest.
  std::shared_ptr<TConn> PlaceAtTheCap() const {
    std::map<std::string, std::size_t> held;
    for (const auto& c : conns) ++held[c->source];
    std::shared_ptr<TConn> best;
    std::size_t bestHeld = 0;
    for (const auto& c : conns) {
      if (c->done) continue;
      const std::size_t h = held[c->source];
      bool better = !best || h > bestHeld;
      if (best && h == bestHeld) {
        if (c->Idle() != best->Idle())
          better = c->Idle();
        else
          better = c->Idle() ? c->seq < best->seq : c->active < best->active;
      }
      if (better) {
        best = c;
        bestHeld = h;
      }
    }
    return best;
  }

  // Serves the request on the main window's thread, answers on the I/O
  // thread.
  void ToMain(std::shared_ptr<TConn> conn, std::string text) {
    TPoster post;
    {
      std::lock_guard<std::mutex> g(mu);
      if (!owner) {
        asio::post(io, [conn] { conn->CloseNow(); });
        return;
      }
      post = owner->m_post;
    }
    post([self = shared_from_this(), conn, text = std::move(text)]() mutable {
      std::optional<std::string> answer;
      bool deferred = false;
      {
        // Stop clears the owner under this lock, so it waits for a
        // request being served and none starts after it; a request that
        // stops the console itself takes it again (the I/O thread never
        // takes it, so the stop's wait for that thread cannot block).
        std::lock_guard<std::recursive_mutex> g(self->serveMu);
        if (self->owner && !self->stopping.load()) {
          try {
            answer = self->owner->Serve(
                text, conn->peer,
                [self, conn](std::string later) { self->Deliver(conn, Utf8ToGbk(later)); }, deferred);
          } catch (const std::exception& e) {
            OutErrorLog("ServerConsole.Execute", e);
          }
        }
      }
      if (deferred) return;  // answered by the request's own reply
      std::string gbk = answer ? Utf8ToGbk(*answer) : std::string();
      self->Deliver(conn, std::move(gbk));
    });
  }

  // The answer (empty: none) goes out on the I/O thread; once that has
  // ended the connection is just closed.
  void Deliver(const std::shared_ptr<TConn>& conn, std::string gbk) {
    {
      std::lock_guard<std::mutex> g(mu);
      if (!ioDone) {
        asio::post(io, [conn, gbk = std::move(gbk)]() mutable { conn->Answer(std::move(gbk)); });
        return;
      }
    }
    conn->CloseNow();
  }
};

TServerConsole::TServerConsole(IConsoleWorld& world, TPoster postToMain)
    : m_world(world),
      m_post(std::move(postToMain)),
      m_refusals(std::make_shared<TRefusals>()),
      m(std::make_shared<TImpl>(*this)) {}

TServerConsole::~TServerConsole() { Stop(); }

bool TServerConsole::Start() {
  if (Active()) return true;
  if (Port <= 0 || Port > 65535) {
    m->lastError = "no console port";
    return false;
  }
  return StartAt(static_cast<std::uint16_t>(Port));
}

bool TServerConsole::StartAt(std::uint16_t port) {
  if (Active()) return true;
  if (m->stopping.load()) return false;
  if (Secret.empty()) {
    m->lastError = "no console secret";
    OutErrorLog(
        "back-office console: not listening: no secret. Set \"ConsoleSecret\" in the \"Console-Service\" section of "
        "Setup.json, or leave it empty and the server keeps one in " +
        std::string(kConsoleSecretFile) + " (mode 0600); each request carries it as \"secret\"");
    return false;
  }
  try {
    const tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);
    m->acceptor.open(ep.protocol());
    m->acceptor.set_option(tcp::acceptor::reuse_address(true));
    m->acceptor.bind(ep);
    m->acceptor.listen();
    m->port.store(m->acceptor.local_endpoint().port());
  } catch (const std::exception& e) {
    m->lastError = e.what();
    OutErrorLogF("console listener: cannot listen on 127.0.0.1:%u: %s", static_cast<unsigned>(port), e.what());
    asio::error_code ig;
    m->acceptor.close(ig);
    return false;
  }
  m->active.store(true);
  m->Accept();
  NoteThreadStart();
  m->thread = std::thread([impl = m] {
    SetCurrentThreadName("console-io");
    for (;;) {
      try {
        impl->io.run();
        return;
      } catch (const std::exception& e) {
        OutErrorLog("ServerConsole.Execute", e);
      }
    }
  });
  return true;
}

std::string TServerConsole::LastError() const { return m->lastError; }
std::uint16_t TServerConsole::BoundPort() const { return m->port.load(); }
bool TServerConsole::Active() const { return m->active.load(); }

void TServerConsole::Stop() {
  m_stoping.store(true);
  m->stopping.store(true);
  {
    std::lock_guard<std::recursive_mutex> serving(m->serveMu);
    std::lock_guard<std::mutex> g(m->mu);
    m->owner = nullptr;
  }
  if (!m->active.exchange(false)) return;
  asio::post(m->io, [impl = m] {
    asio::error_code ig;
    impl->acceptor.close(ig);
    impl->acceptPause.cancel(ig);
    std::set<std::shared_ptr<TImpl::TConn>> conns;
    {
      std::lock_guard<std::mutex> g(impl->mu);
      conns = impl->conns;
    }
    for (auto& c : conns) {
      c->done = true;
      c->CloseNow();
    }
  });
  if (m->thread.joinable()) m->thread.join();
  {
    std::lock_guard<std::mutex> g(m->mu);
    m->ioDone = true;
  }
  // Handlers posted while the thread was ending run here, once.
  m->io.restart();
  m->io.poll();
  std::lock_guard<std::mutex> g(m->mu);
  m->conns.clear();
}

}  // namespace quarn
