/*
 * One thread runs the io_context and its accept and read handlers. The public methods that use the
 * client post their work to that thread through OnIo and wait for the result, so the connection
 * state needs no lock. Received text is the exception: it sits behind a mutex and is read
 * directly. Accept and Read rearm themselves after each success, which keeps io.run() going until
 * the destructor closes the sockets.
 */
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include "support/SessionServerDouble.h"
#include "foundation/ThreadName.h"

#include <asio.hpp>
#include <future>
#include <mutex>
#include <thread>

#include "foundation/wire/SixBitCoding.h"

namespace quarn::test {

using asio::ip::tcp;

struct SessionServerDouble::TImpl : std::enable_shared_from_this<TImpl> {
  asio::io_context io;
  tcp::acceptor acc{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::shared_ptr<tcp::socket> client;
  int accepted = 0;
  std::thread th;
  mutable std::mutex mu;
  std::string received;
  char buf[4096];

  void Accept() {
    auto self = shared_from_this();
    auto s = std::make_shared<tcp::socket>(io);
    acc.async_accept(*s, [this, self, s](const asio::error_code& e) {
      if (e) return;
      client = s;
      ++accepted;
      Read(s);
      Accept();
    });
  }
  void Read(std::shared_ptr<tcp::socket> s) {
    auto self = shared_from_this();
    s->async_read_some(asio::buffer(buf), [this, self, s](const asio::error_code& e, std::size_t n) {
      if (e) {
        // A dropped connection's read can fail after a newer client was accepted; the comparison
        // keeps it from clearing the newer one.
        if (client == s) client.reset();
        return;
      }
      {
        std::lock_guard<std::mutex> g(mu);
        received.append(buf, n);
      }
      Read(s);
    });
  }
  // Runs f on the io thread and returns its result. Capturing by reference works because fut.get()
  // blocks until f has run; a call from a handler on the io thread would wait for itself forever.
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

SessionServerDouble::SessionServerDouble() : m(std::make_shared<TImpl>()) {
  // Armed before the thread starts, because io.run() returns at once when it has no work. TImpl's
  // own constructor could not do it: shared_from_this() needs the owning shared_ptr to exist.
  m->Accept();
  NoteThreadStart();
  m->th = std::thread([im = m] { im->io.run(); });
}

SessionServerDouble::~SessionServerDouble() {
  m->OnIo([im = m.get()] {
    asio::error_code ig;
    im->acc.close(ig);
    if (im->client) im->client->close(ig);
    im->client.reset();
  });
  m->th.join();  // the aborted handlers run and let go of the double
}

int SessionServerDouble::Port() const { return m->acc.local_endpoint().port(); }

bool SessionServerDouble::HasClient() const {
  return m->OnIo([im = m.get()] { return im->client != nullptr; });
}

int SessionServerDouble::Accepted() const {
  return m->OnIo([im = m.get()] { return im->accepted; });
}

void SessionServerDouble::SendRaw(const std::string& text) {
  m->OnIo([im = m.get(), text] {
    // With no client connected the text is dropped without a sign to the caller.
    if (!im->client) return;
    asio::error_code ig;
    asio::write(*im->client, asio::buffer(text), ig);
  });
}

void SessionServerDouble::Admit(const std::string& account, int sessionId, const std::string& addr) {
  SendRaw("(100/" + EncodeString(account) + "/" + std::to_string(sessionId) + "/" + addr + ")");
}

void SessionServerDouble::DropClient() {
  m->OnIo([im = m.get()] {
    asio::error_code ig;
    if (im->client) im->client->close(ig);
    im->client.reset();
  });
}

std::string SessionServerDouble::Received() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->received;
}

}  // namespace quarn::test
