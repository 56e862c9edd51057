// quarnserver: the game-world server process.
//
// Usage: quarnserver [launcher-socket]
// Runs in the current directory (the program directory). Stops cleanly on
// SIGINT and SIGTERM.
#include <csignal>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/Log.h"

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop.store(true); }
}  // namespace

int main(int, char**) {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("quarnserver started\n");
  std::fflush(stdout);
  while (!g_stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::printf("quarnserver stopped\n");
  return 0;
}
