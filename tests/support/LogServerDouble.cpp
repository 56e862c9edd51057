/*
 * Accepts connections on a loopback port, cuts their streams into packets of a 6-byte head and a
 * body, inflates bodies marked as compressed and splits the text into entries. One thread runs the
 * io_context; the connection list, the stall flag and the read rate belong to it, so control calls
 * are posted there and waited for. Packets, faults and counters are shared with the test under a
 * mutex, and changes to them raise a version number. A waiting test reads Version(), checks its
 * condition and hands that number to WaitChange, so a change in between is not missed.
 */
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include "support/LogServerDouble.h"

#include <asio.hpp>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "foundation/ThreadName.h"
#include "foundation/wire/ZipMsgObj.h"

namespace quarn::test {

using asio::ip::tcp;

namespace {
// Largest body the double accepts (the link's entries are 1 MiB at most,
// five to a packet).
constexpr std::int32_t kLogDoubleMaxBody = 8 << 20;
// Limit handed to ZlibInflate for one packet's text, well above the 8 MiB body limit because text
// grows when inflated.
constexpr std::size_t kLogDoubleMaxText = 64u << 20;
}  // namespace

// Held by shared_ptr because each pending handler keeps a reference, so the state outlives its
// last asynchronous operation.
struct LogServerDouble::TImpl : std::enable_shared_from_this<TImpl> {
  asio::io_context io;
  // Keeps the thread running while nothing is pending (refusing connects).
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  tcp::acceptor acc{io};
  unsigned short port = 0;
  struct TConn {
    tcp::socket sock;
    int index;
    std::string pending;  // bytes of a packet not yet whole
    // Allows one read at a time per connection, as all reads fill the same buf; Resume calls Read
    // even where one is pending.
    bool reading = false;
    bool broken = false;  // a malformed packet: the rest is ignored
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    std::uint64_t bytes = 0;  // read so far
    char buf[16384];
    explicit TConn(asio::io_context& io, int i) : sock(io), index(i) {}
  };
  std::vector<std::shared_ptr<TConn>> conns;  // open connections, newest last
  bool stalled = false;
  std::size_t readRate = 0;  // bytes a second; 0: as fast as they come
  std::thread th;

  mutable std::mutex mu;
  mutable std::condition_variable cv;
  int accepted = 0;
  int open = 0;
  std::uint64_t version = 0;
  std::vector<TPacket> packets;
  std::vector<std::string> faults;

  // The caller holds mu.
  void Changed() {
    ++version;
    cv.notify_all();
  }

  // Port 0 picks a free port; Listen passes the stored one to come back at the same address.
  // reuse_address lets that bind succeed while old connections linger in TIME_WAIT.
  void Open(unsigned short p) {
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), p);
    acc.open(ep.protocol());
    acc.set_option(asio::socket_base::reuse_address(true));
    acc.bind(ep);
    acc.listen();
    port = acc.local_endpoint().port();
    Accept();
  }

  void Accept() {
    auto self = shared_from_this();
    auto c = std::make_shared<TConn>(io, accepted + 1);
    acc.async_accept(c->sock, [this, self, c](const asio::error_code& e) {
      // Closing the acceptor lands here and ends the accept chain; Open starts a new one.
      if (e) return;
      {
        std::lock_guard<std::mutex> g(mu);
        ++accepted;
        c->index = accepted;
        ++open;
        Changed();
      }
      conns.push_back(c);
      Read(c);
      Accept();
    });
  }

  void Read(std::shared_ptr<TConn> c) {
    // A stalled connection simply stops asking for data. A read already pending when the stall
    // begins still completes and its bytes are taken.
    if (c->reading || stalled) return;
    c->reading = true;
    auto self = shared_from_this();
    c->sock.async_read_some(asio::buffer(c->buf), [this, self, c](const asio::error_code& e, std::size_t n) {
      c->reading = false;
      if (e) {
        Ended(c);
        return;
      }
      Take(*c, n);
      if (readRate == 0) {
        Read(c);
        return;
      }
      // A slow reader: the next read waits until the bytes read so far
      // fit the rate since the connection began.
      c->bytes += n;
      auto t = std::make_shared<asio::steady_timer>(io);
      // At 500 bytes a second, 1000 bytes counted put the next read 2 s after c->since. A time
      // already past fires at once.
      t->expires_at(c->since + std::chrono::nanoseconds(static_cast<std::int64_t>(
                                   static_cast<double>(c->bytes) * 1'000'000'000.0 / static_cast<double>(readRate))));
      t->async_wait([this, self, c, t](const asio::error_code& te) {
        if (!te) Read(c);
      });
    });
  }

  // Bytes left over mean the peer stopped inside a packet, which is a fault unless one was already
  // noted for this connection. open drops only when the entry is found, so it stays in step with
  // conns.
  void Ended(const std::shared_ptr<TConn>& c) {
    std::lock_guard<std::mutex> g(mu);
    if (!c->pending.empty() && !c->broken)
      faults.push_back("connection " + std::to_string(c->index) + " ended inside a packet (" +
                       std::to_string(c->pending.size()) + " bytes)");
    c->pending.clear();
    for (auto it = conns.begin(); it != conns.end(); ++it)
      if (*it == c) {
        conns.erase(it);
        --open;
        break;
      }
    Changed();
  }

  // Called with mu held. The socket is still read afterwards and Take discards the bytes, so the
  // sender does not block and the connection gets no second fault from its data.
  void Fault(TConn& c, std::string what) {
    c.broken = true;
    c.pending.clear();
    faults.push_back("connection " + std::to_string(c.index) + ": " + std::move(what));
    Changed();
  }

  // Cuts whole packets off the connection's bytes.
  void Take(TConn& c, std::size_t n) {
    if (c.broken) return;
    c.pending.append(c.buf, n);
    std::lock_guard<std::mutex> g(mu);
    // Offset of the first unconsumed byte; whole packets are erased together after the loop. It
    // advances only over bytes present, so the subtraction cannot wrap.
    std::size_t at = 0;
    while (c.pending.size() - at >= 6) {
      const auto* h = reinterpret_cast<const std::uint8_t*>(c.pending.data() + at);
      std::int32_t size;
      std::memcpy(&size, h + 2, 4);
      // The head is a byte that must be 6, a compression flag of 0 or 1 and a 4-byte size at
      // offset 2, in host byte order. Size 0 is valid and gives a packet without entries.
      if (h[0] != 6 || h[1] > 1 || size < 0 || size > kLogDoubleMaxBody) {
        Fault(c, "bad head " + std::to_string(h[0]) + "/" + std::to_string(h[1]) + "/" + std::to_string(size));
        return;
      }
      // A size of 10 needs 16 bytes; with 12 present the packet stays pending until more arrive.
      if (c.pending.size() - at < 6 + static_cast<std::size_t>(size)) break;
      TPacket p;
      p.Bz = h[0];
      p.Zlib = h[1];
      p.Size = size;
      p.Wire = c.pending.substr(at, 6 + static_cast<std::size_t>(size));
      p.Connection = c.index;
      at += 6 + static_cast<std::size_t>(size);
      if (size > 0) {
        if (p.Wire.back() != '\0') {
          Fault(c, "body without its terminating zero");
          return;
        }
        const char* body = p.Wire.data() + 6;
        // size counts the closing zero, which is neither inflated nor kept in the text.
        const std::size_t len = static_cast<std::size_t>(size) - 1;
        if (p.Zlib) {
          if (!ZlibInflate(body, len, kLogDoubleMaxText, p.Text)) {
            Fault(c, "body does not inflate");
            return;
          }
        } else {
          p.Text.assign(body, len);
        }
        // Also catches text shorter than two bytes, as compare then reports a difference.
        if (p.Text.compare(0, 2, "\x0A\x0D") != 0) {
          Fault(c, "batch text without the leading separator");
          return;
        }
        // The separator stands before each entry: for 0A 0D "A" 0A 0D "B" the first search finds
        // position 3 and yields "A", then from is 5 and the rest is "B". A separator at the very
        // end yields an empty entry.
        std::size_t from = 2;
        for (;;) {
          const std::size_t sep = p.Text.find("\x0A\x0D", from);
          p.Entries.push_back(p.Text.substr(from, sep == std::string::npos ? std::string::npos : sep - from));
          if (sep == std::string::npos) break;
          from = sep + 2;
        }
      }
      packets.push_back(std::move(p));
      Changed();
    }
    c.pending.erase(0, at);
  }

  // Runs f on the io thread and blocks until it is done, which is why capturing locals by
  // reference works. Calling it from that thread would deadlock.
  template <class F>
  auto OnIo(F f) {
    std::promise<decltype(f())> p;
    auto fut = p.get_future();
    asio::post(io, [&] {
      if constexpr (std::is_void_v<decltype(f())>) {
        f();
        p.set_value();
      } else {
        p.set_value(f());
      }
    });
    return fut.get();
  }
};

LogServerDouble::LogServerDouble() : m(std::make_shared<TImpl>()) {
  // Listening begins before the thread does, so the port is known once the constructor returns.
  m->Open(0);
  NoteThreadStart();
  m->th = std::thread([im = m] {
    SetCurrentThreadName("LogServerDbl");
    im->io.run();
  });
}

LogServerDouble::~LogServerDouble() {
  // Closing the sockets aborts their pending operations, and releasing the work guard lets run()
  // return once no handler is left.
  m->OnIo([im = m.get()] {
    asio::error_code ig;
    im->acc.close(ig);
    for (auto& c : im->conns) c->sock.close(ig);
    im->work.reset();
  });
  m->th.join();  // the aborted handlers run and let go of the double
}

int LogServerDouble::Port() const { return m->port; }

std::vector<LogServerDouble::TPacket> LogServerDouble::Packets() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->packets;
}

std::vector<std::string> LogServerDouble::Entries(bool withKeepAlive) const {
  std::lock_guard<std::mutex> g(m->mu);
  std::vector<std::string> out;
  for (const auto& p : m->packets)
    for (const auto& e : p.Entries)
      if (withKeepAlive || e != "00010") out.push_back(e);
  return out;
}

std::size_t LogServerDouble::EntryCount(bool withKeepAlive) const {
  std::lock_guard<std::mutex> g(m->mu);
  std::size_t n = 0;
  // The condition adds 1 or 0; only an entry exactly equal to "00010" is left out.
  for (const auto& p : m->packets)
    for (const auto& e : p.Entries) n += withKeepAlive || e != "00010";
  return n;
}

// Searches backwards and passes over packets without entries; an empty result means no entry
// matched or the entry itself was empty.
std::string LogServerDouble::LastEntry(bool withKeepAlive) const {
  std::lock_guard<std::mutex> g(m->mu);
  for (auto p = m->packets.rbegin(); p != m->packets.rend(); ++p)
    for (auto e = p->Entries.rbegin(); e != p->Entries.rend(); ++e)
      if (withKeepAlive || *e != "00010") return *e;
  return {};
}

std::size_t LogServerDouble::PacketCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->packets.size();
}

std::vector<std::string> LogServerDouble::Faults() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->faults;
}

int LogServerDouble::Accepted() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->accepted;
}

int LogServerDouble::OpenConnections() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->open;
}

// Unread data fills the socket buffers, and TCP flow control then holds the sender back.
void LogServerDouble::Stall() {
  m->OnIo([im = m.get()] { im->stalled = true; });
}

void LogServerDouble::Resume() {
  m->OnIo([im = m.get()] {
    im->stalled = false;
    for (auto& c : im->conns) im->Read(c);
  });
}

void LogServerDouble::SetReadRate(std::size_t bytesPerSecond) {
  m->OnIo([im = m.get(), bytesPerSecond] { im->readRate = bytesPerSecond; });
}

// Closes only the sending half of the newest connection: the client sees end of stream while its
// data is still read.
void LogServerDouble::CloseClient() {
  m->OnIo([im = m.get()] {
    asio::error_code ig;
    if (!im->conns.empty()) im->conns.back()->sock.shutdown(tcp::socket::shutdown_send, ig);
  });
}

void LogServerDouble::DropClient() {
  m->OnIo([im = m.get()] {
    if (im->conns.empty()) return;
    asio::error_code ig;
    im->conns.back()->sock.close(ig);  // its pending read ends it
  });
}

// Open connections carry on; only new ones are turned away.
void LogServerDouble::Refuse() {
  m->OnIo([im = m.get()] {
    asio::error_code ig;
    im->acc.close(ig);
  });
}

void LogServerDouble::Listen() {
  m->OnIo([im = m.get()] {
    if (!im->acc.is_open()) im->Open(im->port);
  });
}

std::uint64_t LogServerDouble::Version() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->version;
}

// Returns on a change or after slice without saying which, so callers check their condition again.
void LogServerDouble::WaitChange(std::uint64_t seen, std::chrono::milliseconds slice) const {
  std::unique_lock<std::mutex> g(m->mu);
  m->cv.wait_for(g, slice, [&] { return m->version != seen; });
}

}  // namespace quarn::test
