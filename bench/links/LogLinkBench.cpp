// The log server link: packetising item records (batches of five,
// compressed above 512 bytes) on one core, and the backlog of a busy
// server against a log server that reads 1 MB a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "links/gamelog/LogLinkStats.h"
#include "links/gamelog/LogManage.h"
#include "links/gamelog/LogPacket.h"
#include "support/LogServerDouble.h"

namespace quarn {
namespace {

// Item records as the worker makes them: the ident, then a JSON object of
// about 120 bytes of fields and 200 bytes of item details.
std::vector<std::string> LogLinkBenchRecords(std::size_t n) {
  std::mt19937 gen(42);
  const char* alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<std::string> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string details;
    while (details.size() < 200) details.push_back(alphabet[gen() % 36]);
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%.5d{\"appid\":\"quarn\",\"region\":\"s1\",\"time\":\"2026-12-16 01:02:%02zu.123\",\"userid\":\"U%07u\","
                  "\"name\":\"Player%u\",\"itemid\":%u,\"count\":%u,\"details\":\"%s\"}",
                  2006, i % 60, static_cast<unsigned>(gen() % 10000000), static_cast<unsigned>(gen() % 5000),
                  static_cast<unsigned>(gen() % 30000), static_cast<unsigned>(1 + gen() % 99), details.c_str());
    out.emplace_back(buf);
  }
  return out;
}

void BM_LogPacketiseItemRecords(benchmark::State& state) {
  const auto records = LogLinkBenchRecords(1000);
  TLogPacker packer;
  std::string packet;
  std::size_t at = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    packer.Pack(std::span<const std::string>(records.data() + at, kLogMergeCount), packet);
    bytes += packet.size();
    at = (at + kLogMergeCount) % (records.size() - kLogMergeCount);
  }
  state.counters["entries/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kLogMergeCount),
                                                   benchmark::Counter::kIsRate);
  state.counters["wire_bytes/entry"] = static_cast<double>(bytes) / static_cast<double>(state.iterations() * kLogMergeCount);
}
BENCHMARK(BM_LogPacketiseItemRecords);

// A worker idle-ticking every millisecond and adding `rate` records a
// second for four seconds, against a log server reading 1 MB a second.
// Reports the largest backlog seen (the link drops the oldest beyond
// 15,000) and what got through.
void BM_LogLinkBacklogAgainstSlowPeer(benchmark::State& state) {
  const auto rate = static_cast<std::size_t>(state.range(0));
  const auto records = LogLinkBenchRecords(1000);
  std::size_t maxQueue = 0;
  std::size_t received = 0;
  std::uint64_t dropped = 0;
  for (auto _ : state) {
    test::LogServerDouble peer;
    peer.SetReadRate(1'000'000);
    TLogManage link("127.0.0.1", peer.Port());
    const auto dropped0 = GetLogLinkStats().EntriesDropped;
    const auto start = std::chrono::steady_clock::now();
    std::size_t added = 0;
    for (;;) {
      const auto elapsed = std::chrono::steady_clock::now() - start;
      if (elapsed >= std::chrono::seconds(4)) break;
      const auto due = static_cast<std::size_t>(std::chrono::duration<double>(elapsed).count() * static_cast<double>(rate));
      for (; added < due; ++added) link.AddLog(records[added % records.size()]);
      link.run();
      maxQueue = std::max(maxQueue, link.Queued());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    dropped = GetLogLinkStats().EntriesDropped - dropped0;
    received = peer.EntryCount();
  }
  state.counters["max_queue"] = static_cast<double>(maxQueue);
  state.counters["received"] = static_cast<double>(received);
  state.counters["dropped"] = static_cast<double>(dropped);
}
BENCHMARK(BM_LogLinkBacklogAgainstSlowPeer)->Arg(2000)->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarn
