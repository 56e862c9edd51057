#pragma once
// One gate's TCP connection as the gate table sees it. The listener
// (GateListener) implements it; tests may use their own.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class TFrameBlockPool;

class IGateConnection {
 public:
  virtual ~IGateConnection() = default;
  // Queues bytes for sending; never waits for the socket.
  virtual void Send(std::string&& bytes) = 0;
  // Queues several pieces of the byte stream at once, in order.
  virtual void Send(std::vector<std::string>&& frames) {
    for (auto& f : frames) Send(std::move(f));
  }
  // Where pieces go once written (a slot's frame blocks), for reuse.
  virtual void SetBlockPool(std::shared_ptr<TFrameBlockPool> /*pool*/) {}
  // Closes the connection (the listener then reports it with CloseGate).
  virtual void Close() = 0;
  virtual bool Closed() const = 0;
  // The gate table has handled n received bytes (reading pauses while too
  // many wait for the slot).
  virtual void Consumed(std::size_t /*n*/) {}
  virtual std::string RemoteAddr() const = 0;
  virtual int RemotePort() const = 0;
};

using TGateConnPtr = std::shared_ptr<IGateConnection>;

}  // namespace quarn
