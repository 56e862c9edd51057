// The game database's set-up from several connections at once: the SQL
// worker, the cross server's settings reader, the stores and the trading
// worker each open the same new file on a thread of their own and prepare
// it. Every one of them succeeds and nothing is logged as an error.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/GameConfig.h"
#include "database/GameSchema.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

TEST(GameDbThreads, ConnectionsPreparingOneNewFileAtOnceAllSucceedWithoutAnError) {
  constexpr int kFiles = 12;
  constexpr int kOpeners = 4;
  test::CaptureLog log;
  for (int f = 0; f < kFiles; ++f) {
    SCOPED_TRACE(f);
    test::TempDir dir;
    const TGameConfig cfg;
    std::atomic<int> ready{0}, opened{0}, ok{0};
    std::vector<std::thread> openers;
    for (int i = 0; i < kOpeners; ++i)
      openers.emplace_back([&] {
        auto c = MakeGameDbConnection(cfg, dir.path());
        // All open, then prepare, together, as the start's threads do; one
        // that cannot open still counts in, so that the others go on.
        ready.fetch_add(1);
        while (ready.load() < kOpeners) std::this_thread::yield();
        const bool isOpen = c->Open();
        if (isOpen) opened.fetch_add(1);
        ready.fetch_add(1);
        while (ready.load() < 2 * kOpeners) std::this_thread::yield();
        if (isOpen && PrepareGameDb(*c)) ok.fetch_add(1);
      });
    for (std::thread& t : openers) t.join();
    EXPECT_EQ(opened.load(), kOpeners);
    EXPECT_EQ(ok.load(), kOpeners);
  }
  std::string errors;
  for (const test::CaptureLog::Line& l : log.Lines())
    if (l.channel == TLogChannel::Error) errors += l.text + "\n";
  EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace quarn
