/*
 * Guards one settings snapshot with a mutex, so readers copy out a complete set, never a
 * half-written one.
 */
#include "engine/EngineSettings.h"

#include <mutex>

namespace quarn {
namespace {
std::mutex g_mu;
TEngineLinkSettings g_settings;
}  // namespace

TEngineLinkSettings EngineLinkSettings() {
  std::lock_guard<std::mutex> g(g_mu);
  return g_settings;
}

void SetEngineLinkSettings(const TEngineLinkSettings& s) {
  std::lock_guard<std::mutex> g(g_mu);
  g_settings = s;
}

}  // namespace quarn
