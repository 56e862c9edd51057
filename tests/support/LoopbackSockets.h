#pragma once
// Raw loopback connections for tests of the listeners' limits: idle
// connections, whether the server closed one, and a descriptor limit
// lowered for a while.
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>

namespace quarn::test {

// A connection to 127.0.0.1:port that sends nothing (-1 when none can be
// made: no descriptor left, or refused). Reads wait at most 60 s.
int OpenLoopbackConnection(std::uint16_t port);

// True when the server closed the connection (end of stream or a reset)
// within `ms`; false while it stays open.
bool ClosedByPeerWithin(int fd, int ms);

// Lowers the process's descriptor limit to those open now plus `spare`,
// for its lifetime (Restore gives the old limit back sooner).
class DescriptorLimit {
 public:
  explicit DescriptorLimit(std::size_t spare);
  ~DescriptorLimit() { Restore(); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;
  bool Lowered() const { return m_lowered; }
  void Restore();

 private:
  rlimit m_was{};
  bool m_lowered = false;
};

}  // namespace quarn::test
