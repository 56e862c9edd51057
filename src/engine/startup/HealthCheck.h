#pragma once
// The main loop's health check: the world-thread watchdog and the memory
// alarm that decide whether the heartbeat goes to the launcher.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quarn {

constexpr std::int32_t kWorldStallMs = 10'000;
constexpr std::int32_t kHeartbeatHumLimit = 200;

struct THealthInput {
  std::uint64_t nowTick = 0;
  // (thread number, tick of its last run), in list order.
  std::vector<std::pair<std::int32_t, std::uint64_t>> worlds;
  bool boStartReady = false;
  std::int32_t serverType = 0;
  std::int32_t highHumCount = 0;
  std::uint64_t usedMemoryBytes = 0;
};

struct THealthResult {
  bool boHeartbeat = true;
  bool boStalled = false;        // a world thread lags more than 10 s
  std::int32_t stalledTid = 0;
  std::int32_t stalledLag = 0;
  bool boMemoryAlarm = false;
  std::int32_t memoryLimitMb = 0;
};

// The memory limit in MB for a server type.
std::int32_t MemoryLimitMb(std::int32_t serverType);
// Lag on the low 32 bits of both ticks, as a signed difference.
std::int32_t TickLag32(std::uint64_t now, std::uint64_t last);
THealthResult CheckHealth(const THealthInput& in);
// The error lines of a withheld heartbeat (the label trail is appended to
// the first when stalled).
std::vector<std::string> HealthAlarmLines(const THealthResult& r, const std::string& labelTrail);

}  // namespace quarn
