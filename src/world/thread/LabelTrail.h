#pragma once
// The trail of the last labels a thread jumped to: 51 slots of at most 50
// characters each, written by the script interpreter on every jump of its thread
// and read by the main loop's watchdog when a world thread is stuck. Each
// thread has its own trail, found by the OS thread id.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quarn {

class TLabelTrail {
 public:
  static constexpr int kSlots = 51;
  static constexpr std::size_t kLabelChars = 50;

  // recordGotoCall: writes the label (cut to 50 characters, never inside
  // one) and advances.
  void Record(std::string_view sLabel);
  // recordcsstr: "|" and the slot's text for each of the 51 slots, from the
  // slot the next jump writes backwards.
  std::string Text() const;

 private:
  mutable std::mutex m_mu;  // the watchdog reads from another thread
  std::array<std::string, kSlots> m_slots;
  int m_next = 0;
};

// The calling thread's trail (made on first use).
TLabelTrail& CurrentLabelTrail();
// The trail of the thread with that OS thread id (nullptr: it never jumped).
std::shared_ptr<TLabelTrail> LabelTrailOfThread(std::uint32_t osThreadId);
// The calling thread's OS thread id.
std::uint32_t CurrentOsThreadId();

}  // namespace quarn
