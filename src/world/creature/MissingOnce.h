#pragma once
// Tells once that a subsystem is missing, from a call site that may be hot
// (every tick, every step): after the first call it costs one load.
#include <atomic>

#include "engine/startup/Placeholders.h"

namespace quarn {

class TMissingOnce {
 public:
  void Say(const char* subsystem, const char* what) {
    if (m_said.load(std::memory_order_relaxed)) return;
    if (!m_said.exchange(true)) NotPresent(subsystem, what);
  }

 private:
  std::atomic<bool> m_said{false};
};

}  // namespace quarn
