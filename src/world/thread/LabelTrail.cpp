/*
 * Keeps a ring of recent labels per thread and a process-wide map from OS thread id to ring. A
 * thread's first CurrentLabelTrail call creates and lists its ring; the listing is weak, so the
 * ring dies with its thread unless a reader still holds it. g_trailsMu guards the map, and each
 * ring's own mutex guards its slots.
 */
#include "world/thread/LabelTrail.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "foundation/TextCoding.h"

namespace quarn {

namespace {

std::mutex g_trailsMu;
std::map<std::uint32_t, std::weak_ptr<TLabelTrail>>& TrailRegistry() {
  // Never deleted, so threads that end during process exit can still unlist themselves.
  static auto* m = new std::map<std::uint32_t, std::weak_ptr<TLabelTrail>>;
  return *m;
}

// The thread's trail; unlisted when the thread ends.
struct TThreadTrail {
  std::uint32_t tid = CurrentOsThreadId();
  std::shared_ptr<TLabelTrail> trail = std::make_shared<TLabelTrail>();
  TThreadTrail() {
    std::lock_guard<std::mutex> g(g_trailsMu);
    TrailRegistry()[tid] = trail;
  }
  ~TThreadTrail() {
    std::lock_guard<std::mutex> g(g_trailsMu);
    auto it = TrailRegistry().find(tid);
    // The system may reuse a thread id, so the entry goes only if it still refers to this trail.
    if (it != TrailRegistry().end() && it->second.lock() == trail) TrailRegistry().erase(it);
  }
};

}  // namespace

void TLabelTrail::Record(std::string_view sLabel) {
  std::size_t end = 0;
  // Steps by whole characters; min stops a sequence cut short at the end from running past the
  // text: a lead byte claiming 3 with 1 byte left adds 1.
  for (std::size_t chars = 0; end < sLabel.size() && chars < kLabelChars; ++chars)
    end += std::min(Utf8CharLen(static_cast<unsigned char>(sLabel[end])), sLabel.size() - end);
  sLabel = sLabel.substr(0, end);
  std::lock_guard<std::mutex> g(m_mu);
  m_slots[static_cast<std::size_t>(m_next)].assign(sLabel);
  m_next = m_next >= kSlots - 1 ? 0 : m_next + 1;
}

std::string TLabelTrail::Text() const {
  std::lock_guard<std::mutex> g(m_mu);
  std::string out;
  // The newest label sits just before m_next, so it comes out second: with m_next 3 the order is
  // 3, 2, 1, 0, 50 down to 4.
  int i = m_next;
  for (int n = 0; n < kSlots; ++n) {
    out += '|';
    out += m_slots[static_cast<std::size_t>(i)];
    i = i == 0 ? kSlots - 1 : i - 1;
  }
  return out;
}

TLabelTrail& CurrentLabelTrail() {
  thread_local TThreadTrail t;
  return *t.trail;
}

std::shared_ptr<TLabelTrail> LabelTrailOfThread(std::uint32_t osThreadId) {
  std::lock_guard<std::mutex> g(g_trailsMu);
  auto it = TrailRegistry().find(osThreadId);
  return it == TrailRegistry().end() ? nullptr : it->second.lock();
}

std::uint32_t CurrentOsThreadId() {
  thread_local std::uint32_t id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
  return id;
}

}  // namespace quarn
