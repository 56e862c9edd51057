#pragma once
// A TCP client connection to one peer server (database server, session
// server), with its own I/O thread. The owner asks it to connect, sends
// through it and learns of the connection state and received bytes through
// callbacks that run on the I/O thread; they should only copy and post.
//
// Send copies the bytes and never waits for the socket. A peer that stops
// reading does not make the queue grow without bound: past kMaxQueuedBytes
// the connection is dropped with one line in the error log (OnDisconnect
// runs, and the owner connects again as after any drop). Connect is ignored
// while a connection is up or being made; the owner retries on its tick.
// Every call may come from any thread; requests take effect in the order
// they were made (Close then Connect reconnects).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quarn {

// A host name the links may resolve: letters, digits, "-" and ".", at most
// 253 characters, not starting with "-" or ".".
bool TcpHostNameSound(std::string_view host);

class TTcpClient {
 public:
  // Bytes waiting for the socket at most; the database server's saves of a
  // full server are a small part of it.
  static constexpr std::size_t kMaxQueuedBytes = std::size_t{32} << 20;

  struct TCallbacks {
    std::function<void(bool ok)> OnConnect;        // result of a Connect
    std::function<void()> OnDisconnect;           // an open connection ended
    std::function<void(std::string&& bytes)> OnRead;
  };

  // `threadName` names the I/O thread (the link name when empty).
  explicit TTcpClient(std::string name, std::string threadName = {});
  ~TTcpClient();
  TTcpClient(const TTcpClient&) = delete;
  TTcpClient& operator=(const TTcpClient&) = delete;

  // Set before the first Connect.
  void SetCallbacks(TCallbacks cb);
  // `addr` is an IP address or a host name; a name is resolved on the I/O
  // thread and its addresses are tried in turn (a name that cannot be
  // resolved fails the Connect with an error line).
  void Connect(const std::string& addr, int port);
  void Send(std::string bytes);
  // As Send; `written` runs on the I/O thread once every byte has been
  // written to the socket. It never runs when the connection ends first.
  void Send(std::string bytes, std::function<void()> written);
  void Close();
  bool Connected() const;
  bool Active() const;  // connected or connecting
  // Ends the I/O thread; no callback runs after it returns.
  void Shutdown();

 private:
  struct TImpl;
  std::shared_ptr<TImpl> m;
};

}  // namespace quarn
