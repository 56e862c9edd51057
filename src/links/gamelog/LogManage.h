#pragma once
// The game-log worker's connection to the log server. Entries wait in a
// queue and leave in batches of up to five behind a six-byte head, the
// larger ones compressed; an idle link carries a keep-alive, a lost one is
// made again every ten seconds. The log server is never read from.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

// The game-log worker's connection to the log server; lives on the worker's thread only.
class TLogManage {
 public:
  TLogManage(std::string sHost, int nPort);
  ~TLogManage();
  TLogManage(const TLogManage&) = delete;
  TLogManage& operator=(const TLogManage&) = delete;

  void AddLog(std::string entry);            // one entry: "%.5d" ident + payload, GBK bytes (no terminator)
  void run();                                 // one idle-tick pass: keep-alive, send, or reconnect
  std::size_t Queued() const;                 // entries waiting
  std::size_t DrainFor(std::int64_t ms);      // at stop: passes until sent or ms elapsed (5 s given by the caller); returns entries left

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m;
};

}  // namespace quarn
