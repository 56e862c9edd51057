// The console's form requests and a busy main thread: a request the main
// thread has not taken up within the start wait is withdrawn (503, its
// handler never runs, not even once the thread is free); one the thread
// has begun is answered however long it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "engine/console/ConsoleRoutes.h"
#include "engine/console/WebConsole.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/MainWindowLoop.h"
#include "engine/startup/ServiceParts.h"
#include "support/LoopbackHttp.h"
#include "support/PlaceholderParts.h"
#include "support/TempDir.h"
#include "world/thread/WorldParts.h"

namespace quarn {
namespace {

constexpr std::chrono::milliseconds kTestStartWait{200};

TEST(WebConsoleRoutes, ARequestTheBusyMainThreadNeverTookUpIsWithdrawnAndOneItBeganIsAnswered) {
  // The route stays registered after the test: it owns what it counts.
  auto runsOwned = std::make_shared<std::atomic<int>>(0);
  auto slowOwned = std::make_shared<std::atomic<bool>>(false);
  std::atomic<int>& runs = *runsOwned;
  std::atomic<bool>& slow = *slowOwned;
  RegisterConsoleRoute({"POST", "/api/test/withdraw", [runsOwned, slowOwned](const std::string&, const std::string&) {
                          ++*runsOwned;
                          if (slowOwned->load()) {
                            // Runs well past the start wait once begun.
                            const auto until = std::chrono::steady_clock::now() + 3 * kTestStartWait;
                            while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
                          }
                          return TConsoleReply{200, R"({"ok":true})"};
                        }});
  test::TempDir dir;
  TServiceParts parts;
  parts.World = std::make_unique<TWorldParts>();  // nothing of it runs here
  test::FillTestParts(parts);
  TMainWindowLoop loop;
  {
    TFrmMain frm(parts, loop);
    TWebConsole console(frm, loop);
    console.SetRouteStartWait(kTestStartWait);
    const int port = test::FreeLoopbackPort();
    const std::string tokenFile = (dir.path() / "token.txt").string();
    ASSERT_TRUE(console.Start(port, tokenFile));
    std::thread runner([&] { loop.Run(); });
    std::string token;
    std::ifstream(tokenFile) >> token;

    // The main thread held by other work: the request is withdrawn.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> held;
    loop.Post([released, &held] {
      held.set_value();
      released.wait();
    });
    held.get_future().wait();
    auto [st, body] = test::LoopbackHttp(port, "POST", "/api/test/withdraw", token, "{}");
    EXPECT_EQ(st, 503) << body;
    release.set_value();
    // Once the thread is free, the withdrawn request stays undone.
    std::promise<void> drained;
    loop.Post([&drained] { drained.set_value(); });
    drained.get_future().wait();
    EXPECT_EQ(runs.load(), 0);

    // Begun, it is answered even when it runs past the start wait.
    slow = true;
    auto [st2, body2] = test::LoopbackHttp(port, "POST", "/api/test/withdraw", token, "{}");
    EXPECT_EQ(st2, 200) << body2;
    EXPECT_EQ(runs.load(), 1);

    console.Stop();
    loop.Quit(0);
    runner.join();
  }
}

}  // namespace
}  // namespace quarn
