/*
 * Runs one outgoing TCP connection on an I/O thread of its own. Connect, Send and Close post their
 * work to that thread, so the socket, the queue and the generation counter need no lock; the
 * atomics Conn, Busy and Down are what other threads read. Each connect and each drop raises Gen,
 * and a handler that finds another Gen than its own returns without acting. Callbacks run on the
 * I/O thread and are read without a lock, so SetCallbacks belongs before the first Connect.
 */
#include "engine/net/TcpClient.h"

#include <asio.hpp>
#include <atomic>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "foundation/ThreadName.h"

namespace quarn {

// Checks only the characters and length of a host name. Literal addresses are parsed before this
// is asked, so ":" need not be allowed for IPv6.
bool TcpHostNameSound(std::string_view host) {
  if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.') return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Pending handlers and posted requests hold a shared pointer to this object, so it outlives them
// even when the client is gone.
struct TTcpClient::TImpl : std::enable_shared_from_this<TTcpClient::TImpl> {
  std::string Name;
  asio::io_context Io;
  // Keeps run() from returning while nothing is pending; Shutdown releases it.
  asio::executor_work_guard<asio::io_context::executor_type> Work{Io.get_executor()};
  asio::ip::tcp::socket Sock{Io};
  asio::ip::tcp::resolver Resolver{Io};
  std::thread Thread;
  TCallbacks Cb;
  std::atomic<bool> Conn{false};
  std::atomic<bool> Busy{false};  // connected or connecting
  std::atomic<bool> Down{false};
  struct TOut {
    std::string Bytes;
    // Called after these bytes were written; a message still queued when the connection drops is
    // discarded without the call.
    std::function<void()> Written;
  };
  std::deque<TOut> Out;           // I/O thread only
  std::size_t OutBytes = 0;       // the bytes in Out, I/O thread only
  // True while a write is under way. Two writes at once on a stream could interleave their bytes.
  bool Writing = false;
  bool Connecting = false;        // I/O thread only
  char Buf[16384];
  std::uint64_t Gen = 0;          // connection generation, I/O thread only

  void Start(std::string threadName) {
    NoteThreadStart();
    Thread = std::thread([this, threadName] {
      SetCurrentThreadName(threadName);
      try {
        Io.run();
      } catch (const std::exception& e) {
        OutErrorLog("[Exception] " + Name + " I/O thread: ", e);
      }
    });
  }

  void Drop(std::uint64_t gen) {
    if (gen != Gen) return;
    // Raised before the cancel and close, so the handlers they abort see a stale generation and do
    // nothing.
    ++Gen;
    asio::error_code ec;
    Resolver.cancel();
    Sock.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    Sock.close(ec);
    Out.clear();
    OutBytes = 0;
    Writing = false;
    Connecting = false;
    // OnDisconnect is for connections that were up. Dropping an attempt still in progress gives no
    // callback, since its handler is stale by then.
    bool was = Conn.exchange(false);
    Busy = false;
    if (was && !Down && Cb.OnDisconnect) Cb.OnDisconnect();
  }

  void Failed(const std::string& why) {
    Connecting = false;
    Busy = false;
    if (!why.empty()) OutErrorLog(Name + ": " + why);
    if (!Down && Cb.OnConnect) Cb.OnConnect(false);
  }

  void DoConnect(std::string addr, int port) {
    // Decided here, in the order of the posted requests: a Connect that
    // follows a Close starts a new connection once the old one is dropped.
    if (Conn || Connecting) return;
    std::uint64_t gen = ++Gen;
    asio::error_code ec;
    auto ip = asio::ip::make_address(addr, ec);
    Connecting = true;
    auto self = shared_from_this();
    // A literal address goes straight to the connect and needs no resolver.
    if (!ec) {
      ConnectTo({asio::ip::tcp::endpoint(ip, static_cast<unsigned short>(port))}, gen);
      return;
    }
    // A host name: every outgoing link resolves here, without blocking its
    // I/O thread, and tries the addresses in the resolver's order.
    if (!TcpHostNameSound(addr)) return Failed("bad address " + addr.substr(0, 64));
    Resolver.async_resolve(addr, std::to_string(port), asio::ip::tcp::resolver::numeric_service,
                           [this, self, gen, addr](const asio::error_code& e,
                                                   asio::ip::tcp::resolver::results_type found) {
                             if (gen != Gen) return;
                             if (e || found.empty())
                               return Failed("cannot resolve " + addr + (e ? " (" + e.message() + ")" : ""));
                             std::vector<asio::ip::tcp::endpoint> eps;
                             for (const auto& r : found) eps.push_back(r.endpoint());
                             ConnectTo(std::move(eps), gen);
                           });
  }

  void ConnectTo(std::vector<asio::ip::tcp::endpoint> eps, std::uint64_t gen) {
    auto self = shared_from_this();
    // Tries the endpoints in turn until one accepts, so OnConnect(false) comes once, after the
    // last has failed.
    asio::async_connect(Sock, eps,
                        [this, self, gen](const asio::error_code& e, const asio::ip::tcp::endpoint&) {
                          if (gen != Gen) return;
                          Connecting = false;
                          if (e) {
                            asio::error_code ig;
                            Sock.close(ig);
                            Busy = false;
                            if (!Down && Cb.OnConnect) Cb.OnConnect(false);
                            return;
                          }
                          asio::error_code ig;
                          Sock.set_option(asio::ip::tcp::no_delay(true), ig);
                          // Set before OnConnect, because Send discards bytes while Conn is false
                          // and the callback may want to send at once.
                          Conn = true;
                          if (!Down && Cb.OnConnect) Cb.OnConnect(true);
                          ReadMore(gen);
                          WriteMore(gen);
                        });
  }

  void ReadMore(std::uint64_t gen) {
    auto self = shared_from_this();
    Sock.async_read_some(asio::buffer(Buf), [this, self, gen](const asio::error_code& e, std::size_t n) {
      if (gen != Gen) return;
      if (e) {
        Drop(gen);
        return;
      }
      // The bytes are copied since Buf is reused by the next read. A chunk can end anywhere in a
      // message, so the receiver must join the pieces itself.
      if (n > 0 && !Down && Cb.OnRead) Cb.OnRead(std::string(Buf, n));
      ReadMore(gen);
    });
  }

  void WriteMore(std::uint64_t gen) {
    if (Writing || Out.empty() || !Conn) return;
    Writing = true;
    auto self = shared_from_this();
    // Writes the whole front message. Appending to a deque does not move its elements, so the
    // buffer stays valid while Send queues more.
    asio::async_write(Sock, asio::buffer(Out.front().Bytes), [this, self, gen](const asio::error_code& e, std::size_t) {
      if (gen != Gen) return;
      Writing = false;
      if (e) {
        Drop(gen);
        return;
      }
      // Moved out first, because pop_front destroys the entry; it is called once the queue is up
      // to date.
      std::function<void()> written = std::move(Out.front().Written);
      OutBytes -= Out.front().Bytes.size();
      Out.pop_front();
      if (written && !Down) written();
      WriteMore(gen);
    });
  }
};

TTcpClient::TTcpClient(std::string name, std::string threadName) : m(std::make_shared<TImpl>()) {
  // The name is set before the thread starts, as that thread reads it.
  m->Name = std::move(name);
  m->Start(threadName.empty() ? m->Name : threadName);
}

TTcpClient::~TTcpClient() { Shutdown(); }

void TTcpClient::SetCallbacks(TCallbacks cb) { m->Cb = std::move(cb); }

void TTcpClient::Connect(const std::string& addr, int port) {
  if (m->Down) return;
  // Set on the caller's thread, so Active() is true as soon as Connect returns, before DoConnect
  // has run.
  m->Busy = true;
  auto im = m;
  asio::post(m->Io, [im, addr, port] { im->DoConnect(addr, port); });
}

void TTcpClient::Send(std::string bytes) { Send(std::move(bytes), nullptr); }

void TTcpClient::Send(std::string bytes, std::function<void()> written) {
  // Bytes sent without a connection are discarded, not kept for the next one, and written is not
  // called.
  if (m->Down || !m->Conn || bytes.empty()) return;
  auto im = m;
  asio::post(m->Io, [im, b = std::move(bytes), w = std::move(written)]() mutable {
    // Checked again, as the connection may have dropped between the post and this point.
    if (!im->Conn) return;
    // OutBytes includes the message being written. A peer that stops reading thus costs at most
    // kMaxQueuedBytes before it is dropped.
    if (im->OutBytes + b.size() > kMaxQueuedBytes) {
      OutErrorLog(im->Name + ": the peer has not taken " + std::to_string(im->OutBytes) +
                  " bytes sent to it; the connection is dropped");
      im->Drop(im->Gen);
      return;
    }
    im->OutBytes += b.size();
    im->Out.push_back({std::move(b), std::move(w)});
    im->WriteMore(im->Gen);
  });
}

void TTcpClient::Close() {
  // Only queues the drop, so Connected() may still be true on return. A Connect posted afterwards
  // runs after the drop and opens a new connection.
  auto im = m;
  asio::post(m->Io, [im] { im->Drop(im->Gen); });
}

bool TTcpClient::Connected() const { return m->Conn; }
bool TTcpClient::Active() const { return m->Busy || m->Conn; }

void TTcpClient::Shutdown() {
  // The first call sets Down, which silences the callbacks and turns away new Connect and Send
  // calls; later calls return at once.
  if (m->Down.exchange(true)) return;
  auto im = m;
  asio::post(m->Io, [im] {
    im->Drop(im->Gen);
    im->Work.reset();  // run() returns once the aborted handlers have run
  });
  // Waits for the I/O thread to end, so Shutdown and the destructor must run on another thread,
  // not inside a callback.
  if (m->Thread.joinable()) m->Thread.join();
}

}  // namespace quarn
