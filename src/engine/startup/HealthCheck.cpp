/*
 * Judges one snapshot of world-thread ticks, player count and memory, and words the error lines
 * for a withheld heartbeat. CheckHealth looks for a stalled thread first and weighs memory only
 * while the heartbeat still stands. No state is kept between calls.
 */
#include "engine/startup/HealthCheck.h"

#include "foundation/Log.h"

namespace quarn {

std::int32_t MemoryLimitMb(std::int32_t serverType) {
  switch (serverType) {
    case 2: return 10'240;
    case 5: return 20'480;
    case 6: return 8'192;
    default: return 6'144;
  }
}

// The unsigned subtraction survives the 32-bit wrap: last 0xFFFFFFF0 and now 0x100000010 give 32.
// A tick slightly newer than now gives a negative lag, so no stall.
std::int32_t TickLag32(std::uint64_t now, std::uint64_t last) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(last));
}

THealthResult CheckHealth(const THealthInput& in) {
  THealthResult r;
  for (auto& [tid, last] : in.worlds) {
    std::int32_t lag = TickLag32(in.nowTick, last);
    if (lag > kWorldStallMs) {
      r.boStalled = true;
      r.stalledTid = tid;
      r.stalledLag = lag;
      if (in.boStartReady) r.boHeartbeat = false;
      break;
    }
  }
  r.memoryLimitMb = MemoryLimitMb(in.serverType);
  if (r.boHeartbeat && in.highHumCount < kHeartbeatHumLimit &&
      in.usedMemoryBytes / 1'048'576 > static_cast<std::uint64_t>(r.memoryLimitMb)) {
    r.boHeartbeat = false;
    r.boMemoryAlarm = true;
  }
  return r;
}

std::vector<std::string> HealthAlarmLines(const THealthResult& r, const std::string& labelTrail) {
  std::vector<std::string> out;
  // A stall before boStartReady leaves the heartbeat on; if memory then withholds it, only the
  // memory line is written.
  if (r.boStalled && !r.boHeartbeat && !r.boMemoryAlarm) {
    out.push_back(StrFormat(">>Onrun QuarnHEART 线程[%d]卡死,准备重启,心跳中断[%d]...", r.stalledTid, r.stalledLag));
    out.push_back(">>calllabel " + labelTrail);
  }
  if (r.boMemoryAlarm)
    out.push_back(StrFormat(">>Onrun QuarnHEART 人数小于200,内存占用超过%dMb,请检查刷怪数量或者过多的刷物品!!!准备重启,心跳中断...",
                            r.memoryLimitMb));
  return out;
}

}  // namespace quarn
