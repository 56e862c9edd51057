#include "world/maps/MapSettings.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace quarn {

namespace {
const TMapSettings g_defaults{};
std::atomic<const TMapSettings*> g_current{&g_defaults};
std::mutex g_mu;
// Published copies are kept: readers on other threads may still hold one.
std::vector<std::unique_ptr<TMapSettings>>& Retired() {
  static std::vector<std::unique_ptr<TMapSettings>> v;
  return v;
}
}  // namespace

const TMapSettings& MapSettings() { return *g_current.load(std::memory_order_acquire); }

void PublishMapSettings(const TMapSettings& s) {
  std::lock_guard<std::mutex> g(g_mu);
  auto copy = std::make_unique<TMapSettings>(s);
  g_current.store(copy.get(), std::memory_order_release);
  Retired().push_back(std::move(copy));
}

}  // namespace quarn
