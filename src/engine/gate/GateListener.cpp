#include "engine/gate/GateListener.h"

#include <asio.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "config/ConfigStore.h"
#include "engine/gate/FrameBlocks.h"
#include "engine/gate/GateConnection.h"
#include "engine/gate/RunSocket.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/ThreadName.h"

namespace quarn {

namespace {
// After a failed accept the listener waits this long, doubling up to the
// second value, before it accepts again.
constexpr std::int64_t kGateAcceptBackoffMs = 50;
constexpr std::int64_t kGateAcceptBackoffMaxMs = 1000;
}  // namespace
namespace {

using asio::ip::tcp;

std::string PlainAddr(const asio::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
  return a.to_string();
}

class TAsioGateConn;

// Shared by the listener and its connections: a connection the gate table
// still holds after the listener has closed keeps the I/O context (which
// its socket belongs to) alive, and posts nothing to it any more.
struct TListenerCore {
  explicit TListenerCore(TRunSocket& t) : table(t) {}
  TRunSocket& table;
  asio::io_context io;
  std::mutex mu;  // conns, stopped
  std::set<std::shared_ptr<TAsioGateConn>> conns;
  bool stopped = false;
  std::size_t maxBacklog = 0;
  std::size_t maxUnread = 0;

  template <class F>
  void Post(F&& fn) {
    std::lock_guard<std::mutex> g(mu);
    if (!stopped) asio::post(io, std::forward<F>(fn));
  }
};

class TAsioGateConn final : public IGateConnection, public std::enable_shared_from_this<TAsioGateConn> {
 public:
  TAsioGateConn(std::shared_ptr<TListenerCore> core, tcp::socket sock, std::string addr, int port)
      : m_corePtr(std::move(core)), m_core(*m_corePtr), m_sock(std::move(sock)), m_addr(std::move(addr)), m_port(port) {}

  void Send(std::string&& bytes) override {
    if (bytes.empty()) return;
    std::vector<std::string> one;
    one.push_back(std::move(bytes));
    Send(std::move(one));
  }

  void Send(std::vector<std::string>&& frames) override {
    if (m_closed.load() || frames.empty()) return;
    // The pieces are written as they come: the slots hand over their
    // frames in blocks (FrameBlocks.h), large enough for few system calls.
    std::size_t total = 0;
    for (const auto& f : frames) total += f.size();
    bool start = false;
    bool stuck = false;
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_backlog += total;
      if (m_backlog > m_core.maxBacklog) {
        stuck = true;
      } else {
        for (auto& f : frames)
          if (!f.empty()) m_pending.push_back(std::move(f));
        start = !m_writing;
        m_writing = true;
      }
    }
    if (stuck) {
      OutErrorLogF("gate %s:%d does not take its data (%zu bytes waiting), gate dropped", m_addr.c_str(), m_port,
                   m_backlog);
      Close();
      return;
    }
    if (start) m_core.Post([self = shared_from_this()] { self->WriteMore(); });
  }

  void Close() override {
    if (m_closed.exchange(true)) return;
    m_core.Post([self = shared_from_this()] {
      asio::error_code ec;
      self->m_sock.shutdown(tcp::socket::shutdown_both, ec);
      self->m_sock.close(ec);
    });
  }
  bool Closed() const override { return m_closed.load(); }
  void SetBlockPool(std::shared_ptr<TFrameBlockPool> pool) override {
    std::lock_guard<std::mutex> g(m_mu);
    m_pool = std::move(pool);
  }
  std::string RemoteAddr() const override { return m_addr; }
  int RemotePort() const override { return m_port; }

  void StartRead() {
    m_sock.async_read_some(asio::buffer(m_buf), [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
      if (!ec && n > 0) {
        self->m_unread.fetch_add(n);
        self->m_core.table.SocketRead(self.get(), self->m_buf.data(), n);
        self->ReadOnOrPause();
        return;
      }
      self->Lost();
    });
  }

  // Received bytes the slot has not handled yet are bounded: past the
  // limit, reading waits until the slot has caught up to half of it.
  void Consumed(std::size_t n) override {
    const std::size_t left = m_unread.fetch_sub(n) - n;
    if (left <= m_core.maxUnread / 2 && m_paused.exchange(false))
      m_core.Post([self = shared_from_this()] { self->StartRead(); });
  }

  void ReadOnOrPause() {
    if (m_unread.load() > m_core.maxUnread) {
      m_paused.store(true);
      // The slot may have caught up meanwhile.
      if (m_unread.load() > m_core.maxUnread / 2 || !m_paused.exchange(false)) return;
    }
    StartRead();
  }

  void CloseNow() {
    m_closed.store(true);
    asio::error_code ec;
    m_sock.close(ec);
    if (m_paused.exchange(false)) Lost();  // no read pending that would report it
  }

 private:
  void Lost() {
    if (m_lost.exchange(true)) return;
    m_closed.store(true);
    asio::error_code ec;
    m_sock.close(ec);
    m_core.table.CloseGate(this);
    std::lock_guard<std::mutex> g(m_core.mu);
    m_core.conns.erase(shared_from_this());
  }

  void WriteMore() {
    {
      std::lock_guard<std::mutex> g(m_mu);
      if (m_pending.empty() || m_closed.load()) {
        m_writing = false;
        return;
      }
      m_inflight.swap(m_pending);
      m_pending.clear();
    }
    m_bufs.clear();
    for (auto& s : m_inflight) m_bufs.emplace_back(asio::buffer(s));
    asio::async_write(m_sock, m_bufs, [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
      std::vector<std::string> written;
      std::shared_ptr<TFrameBlockPool> pool;
      {
        std::lock_guard<std::mutex> g(self->m_mu);
        self->m_backlog -= std::min(self->m_backlog, n);
        written.swap(self->m_inflight);
        pool = self->m_pool;
      }
      // The slot's blocks go back to its pool for its next frames.
      if (pool) pool->Give(written);
      if (ec) {
        std::lock_guard<std::mutex> g(self->m_mu);
        self->m_writing = false;
        return;  // the read side reports the loss
      }
      self->WriteMore();
    });
  }

  std::shared_ptr<TListenerCore> m_corePtr;  // outlives m_sock
  TListenerCore& m_core;
  tcp::socket m_sock;
  std::string m_addr;
  int m_port;
  std::atomic<bool> m_closed{false};
  std::atomic<std::size_t> m_unread{0};
  std::atomic<bool> m_paused{false};
  std::atomic<bool> m_lost{false};
  std::array<char, 64 * 1024> m_buf{};
  std::mutex m_mu;
  std::vector<std::string> m_pending, m_inflight;
  std::shared_ptr<TFrameBlockPool> m_pool;  // where written pieces go (under m_mu)
  std::vector<asio::const_buffer> m_bufs;
  std::size_t m_backlog = 0;
  bool m_writing = false;
};

}  // namespace

struct TGateListener::TImpl {
  explicit TImpl(TRunSocket& t)
      : corePtr(std::make_shared<TListenerCore>(t)), core(*corePtr), acceptor(core.io), acceptPause(core.io) {}
  std::shared_ptr<TListenerCore> corePtr;
  TListenerCore& core;
  tcp::acceptor acceptor;
  asio::steady_timer acceptPause;
  std::int64_t pauseMs = 0;  // the last pause after a failed accept (0: none since)
  std::vector<std::string> allow;
  std::thread thread;
  std::atomic<std::uint16_t> port{0};
  bool open = false;

  bool Allowed(const std::string& a) const { return std::find(allow.begin(), allow.end(), a) != allow.end(); }

  void Accept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket sock) {
      if (ec) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        // It fails again at once while its cause lasts (no descriptor
        // left): pause before the next try, doubling up to a second.
        OutErrorLogFromF("gate accept failed", ec.message(), "gate listener: accept failed: %s; accepting again after a pause",
                         ec.message().c_str());
        pauseMs = std::min(kGateAcceptBackoffMaxMs, pauseMs == 0 ? kGateAcceptBackoffMs : pauseMs * 2);
        acceptPause.expires_after(std::chrono::milliseconds(pauseMs));
        acceptPause.async_wait([this](const asio::error_code& wec) {
          if (!wec && acceptor.is_open()) Accept();
        });
        return;
      }
      pauseMs = 0;
      asio::error_code ec2;
      tcp::endpoint peer = sock.remote_endpoint(ec2);
      if (ec2) {
        Accept();
        return;
      }
      const std::string addr = PlainAddr(peer.address());
      if (!Allowed(addr)) {
        OutErrorLogFromF("gate address not allowed", addr, "gate connection from %s:%d refused: address not allowed",
                         addr.c_str(), peer.port());
        sock.close(ec2);
        Accept();
        return;
      }
      sock.set_option(tcp::no_delay(true), ec2);
      auto conn = std::make_shared<TAsioGateConn>(corePtr, std::move(sock), addr, peer.port());
      {
        std::lock_guard<std::mutex> g(core.mu);
        core.conns.insert(conn);
      }
      core.table.AddGate(conn);
      conn->StartRead();
      Accept();
    });
  }
};

TGateListener::TGateListener(TRunSocket& table) : m(std::make_unique<TImpl>(table)) {}

TGateListener::~TGateListener() { Close(); }

bool TGateListener::Open(const TGateListenOptions& opts, std::string* why) {
  if (m->open) return true;
  try {
    asio::ip::address addr = asio::ip::make_address(opts.sAddr);
    tcp::endpoint ep(addr, opts.nPort);
    m->acceptor.open(ep.protocol());
    m->acceptor.set_option(tcp::acceptor::reuse_address(true));
    m->acceptor.bind(ep);
    m->acceptor.listen();
    m->port.store(m->acceptor.local_endpoint().port());
  } catch (const std::exception& e) {
    OutErrorLogF("gate listener: cannot listen on %s:%u: %s", opts.sAddr.c_str(), opts.nPort, e.what());
    if (why) *why = e.what();
    asio::error_code ec;
    m->acceptor.close(ec);
    return false;
  }
  m->allow = opts.AllowAddrs;
  m->core.maxBacklog = opts.nMaxSendBacklog;
  m->core.maxUnread = opts.nMaxRecvBacklog;
  m->open = true;
  m->Accept();
  NoteThreadStart();
  m->thread = std::thread([this] {
    SetCurrentThreadName("gate-listen");
    for (;;) {
      try {
        m->core.io.run();
        return;
      } catch (const std::exception& e) {
        OutErrorLogF("gate listener: %s", e.what());
      }
    }
  });
  return true;
}

void TGateListener::Close() {
  if (!m->open) return;
  m->open = false;
  asio::post(m->core.io, [this] {
    asio::error_code ec;
    m->acceptor.close(ec);
    m->acceptPause.cancel(ec);
    std::set<std::shared_ptr<TAsioGateConn>> conns;
    {
      std::lock_guard<std::mutex> g(m->core.mu);
      conns = m->core.conns;
    }
    for (auto& c : conns) c->CloseNow();
  });
  if (m->thread.joinable()) m->thread.join();  // run() returns once every handler has finished
  {
    std::lock_guard<std::mutex> g(m->core.mu);
    m->core.stopped = true;  // nothing is posted from now on
    m->core.conns.clear();
  }
  // Handlers posted while the thread was ending run here, once.
  m->core.io.restart();
  m->core.io.poll();
}

std::uint16_t TGateListener::Port() const { return m->port.load(); }

TGateListenOptions TGateListener::OptionsFromConfig() {
  TGateListenOptions o;
  if (const TGameConfig* c = g_DataConfig.Get()) {
    o.sAddr = c->sGateAddr;
    o.nPort = static_cast<std::uint16_t>(c->nGatePort);
    o.AllowAddrs = c->GateAllowList();
  }
  return o;
}

}  // namespace quarn
