/*
 * Keeps the console's routes, menu entries and lease voiders in three process-wide lists behind
 * one mutex. Readers get copies, so they can walk a list while another thread registers.
 */
#include "engine/console/ConsoleRoutes.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quarn {

namespace {
std::mutex g_routesMu;
std::vector<TConsoleRoute>& Routes() {
  // Built on the first call, so a registration during static initialization finds it ready.
  static std::vector<TConsoleRoute> r;
  return r;
}
std::vector<TConsoleMenuEntry>& MenuEntries() {
  static std::vector<TConsoleMenuEntry> r;
  return r;
}
std::vector<std::function<void(const std::string&)>>& LeaseVoiders() {
  static std::vector<std::function<void(const std::string&)>> r;
  return r;
}
}  // namespace

void RegisterConsoleRoute(TConsoleRoute route) {
  std::lock_guard<std::mutex> g(g_routesMu);
  // Method and path form the key together: GET and POST on one path stay two routes.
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

void RegisterConsoleMenuEntry(TConsoleMenuEntry entry) {
  std::lock_guard<std::mutex> g(g_routesMu);
  for (auto& e : MenuEntries())
    if (e.id == entry.id) {
      // Replaced in place: the entry keeps its position in the menu's order.
      e = std::move(entry);
      return;
    }
  MenuEntries().push_back(std::move(entry));
}

std::vector<TConsoleMenuEntry> ConsoleMenuEntries() {
  std::lock_guard<std::mutex> g(g_routesMu);
  return MenuEntries();
}

void RegisterConsoleLeaseVoider(std::function<void(const std::string& why)> voider) {
  std::lock_guard<std::mutex> g(g_routesMu);
  // No key here: a voider registered twice runs twice.
  LeaseVoiders().push_back(std::move(voider));
}

void VoidConsoleLeases(const std::string& why) {
  std::vector<std::function<void(const std::string&)>> list;
  {
    std::lock_guard<std::mutex> g(g_routesMu);
    // Copied so that the voiders run unlocked: one that calls back into these functions would
    // otherwise lock the mutex its own thread holds.
    list = LeaseVoiders();
  }
  for (auto& v : list)
    if (v) v(why);
}

}  // namespace quarn
