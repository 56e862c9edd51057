#pragma once
// The gate listener: a TCP server on the configured address and port that
// accepts gates only from the allowed addresses and feeds the gate table.
// One I/O thread; the socket code stays inside GateListener.cpp.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class TRunSocket;

struct TGateListenOptions {
  std::string sAddr = "127.0.0.1";  // IOCPIpaddr
  std::uint16_t nPort = 5000;       // IOCPPort; 0 picks a free port
  std::vector<std::string> AllowAddrs{"127.0.0.1", "::1"};
  // Bytes waiting to be written to one gate before the gate counts as
  // stuck and is dropped.
  std::size_t nMaxSendBacklog = 64 * 1024 * 1024;
  // Bytes received from one gate and not yet handled by its slot before
  // reading from it pauses.
  std::size_t nMaxRecvBacklog = 16 * 1024 * 1024;
};

class TGateListener {
 public:
  explicit TGateListener(TRunSocket& table);
  ~TGateListener();
  TGateListener(const TGateListener&) = delete;
  TGateListener& operator=(const TGateListener&) = delete;

  // Binds and starts accepting; false (logged) when the address cannot be
  // bound. `why` (when given) then holds the system's reason.
  bool Open(const TGateListenOptions& opts, std::string* why = nullptr);
  // Stops accepting, closes every gate connection and waits for the I/O
  // thread. Idempotent.
  void Close();
  // The bound port (after Open).
  std::uint16_t Port() const;

  // The listener settings of the published configuration.
  static TGateListenOptions OptionsFromConfig();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m;
};

}  // namespace quarn
