#include "engine/console/ConsoleRoutes.h"

#include <mutex>

namespace quarn {

namespace {
std::mutex g_routesMu;
std::vector<TConsoleRoute>& Routes() {
  static std::vector<TConsoleRoute> r;
  return r;
}
}  // namespace

void RegisterConsoleRoute(TConsoleRoute route) {
  std::lock_guard<std::mutex> g(g_routesMu);
  for (auto& r : Routes())
    if (r.method == route.method && r.path == route.path) {
      r = std::move(route);
      return;
    }
  Routes().push_back(std::move(route));
}

std::vector<TConsoleRoute> ConsoleRoutes() {
  std::lock_guard<std::mutex> g(g_routesMu);
  return Routes();
}

}  // namespace quarn
