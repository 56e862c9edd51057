// The platform post worker against a service that answers each request
// after 50 ms: 1,000 queued reports, the rate they go out at and the
// longest pass, and how many passes ran over 150 ms (the target: none; a
// pass never starts a record it judges would end past the budget, but a
// request the service answers late still ends its pass late).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/records/WebPostRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/posts/NewHttpPostThread.h"
#include "support/HttpTestServer.h"

namespace quarn {
namespace {

constexpr int kWebPostBenchPosts = 1000;
constexpr int kWebPostBenchLatencyMs = 50;

void BM_WebPostQueuedAt50msLatency(benchmark::State& state) {
  test::THttpTestServer srv;
  test::THttpTestReply reply = test::THttpTestReply::Body("ok");
  reply.nDelayMs = kWebPostBenchLatencyMs;  // the service's latency
  srv.On("/api/GameApi/loadReport", reply);
  std::uint64_t maxPassMs = 0, passes = 0, over = 0;
  double seconds = 0;
  for (auto _ : state) {
    std::mutex mu;
    std::condition_variable cv;
    std::size_t sent = 0;
    TNewHttpPostThread::TOptions o;
    o.keys = [base = srv.BaseUrl()] {
      TWebKeys k;
      k.sBaseUrl = base;
      k.sPlatformKey = "BenchKey0123456789abcdefBenchKey";
      k.sDomain = "bench";
      return k;
    };
    o.onPass = [&](std::size_t n, std::uint64_t ms) {
      std::lock_guard<std::mutex> g(mu);
      sent += n;
      ++passes;
      maxPassMs = std::max(maxPassMs, ms);
      over += ms > TNewHttpPostThread::kPassBudgetMs;
      cv.notify_all();
    };
    TNewHttpPostThread w(std::move(o));
    w.StartRun();
    // One post first: the client layer's first request (its library and
    // TLS set-up) is not the steady state measured.
    {
      auto m = std::make_unique<TPostMsg>();
      m->sParam2 = "0";
      w.PostRecord(TM_SENDWENDRIXMSG, std::move(m));
      std::unique_lock<std::mutex> lk(mu);
      cv.wait(lk, [&] { return sent >= 1; });
      sent = 0;
      passes = 0;
      maxPassMs = 0;
      over = 0;
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kWebPostBenchPosts; ++i) {
      auto m = std::make_unique<TPostMsg>();
      m->sParam1 = std::to_string(i);
      m->sParam2 = "0";
      m->sParam3 = "acct";
      w.PostRecord(TM_SENDWENDRIXMSG, std::move(m));
    }
    {
      std::unique_lock<std::mutex> lk(mu);
      cv.wait(lk, [&] { return sent >= static_cast<std::size_t>(kWebPostBenchPosts); });
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    w.Stop();
  }
  state.counters["posts/s"] = seconds > 0 ? kWebPostBenchPosts * static_cast<double>(state.iterations()) / seconds : 0;
  state.counters["max_pass_ms"] = static_cast<double>(maxPassMs);
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["passes_over_150ms"] = static_cast<double>(over);
}
BENCHMARK(BM_WebPostQueuedAt50msLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace quarn
