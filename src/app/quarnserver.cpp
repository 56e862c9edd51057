// quarnserver: the game-world server process.
//
// Usage: quarnserver [launcher-socket]
// Runs in the current directory (the program directory): logs go to ./Log/
// and ./lognpcgive/. Stops cleanly on SIGINT and SIGTERM.
#include <pthread.h>

#include <csignal>
#include <cstdio>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Logger.h"
#include "foundation/ThreadMonitor.h"
#include "foundation/ThreadPool.h"

namespace {

// The main-loop worker; for now it only keeps its watchdog tick.
class TMainRunThread final : public quarn::TThreadPool {
 public:
  TMainRunThread() : TThreadPool(1, 1) {}
  ~TMainRunThread() override { Stop(); }
  std::atomic<int> m_nGrobalFlag{0};

 protected:
  void OnRun() override { SetThreadRunTime(static_cast<std::int64_t>(quarn::GetTickCount64())); }
};

}  // namespace

int main(int, char**) {
  // Block the stop signals in every thread; the main thread waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::atomic<bool> startReady{false};
  quarn::TLogger logger;
  logger.Initialize("./Log/", "./lognpcgive/");
  logger.SetStartReadyFlag(&startReady);
  logger.Start();

  {
    TMainRunThread mainRun;
    mainRun.SetThreadRunTime(static_cast<std::int64_t>(quarn::GetTickCount64()));
    int watch = quarn::RegisterThreadWatch(
        {quarn::TWatchKind::MainRun, "MainRunThread", &mainRun.RunTimeField(), &mainRun.m_nGrobalFlag, 0});
    mainRun.StartRun();
    startReady = true;
    quarn::OutErrorLog("quarnserver started");
    quarn::MainOutMessage("quarnserver started");
    std::printf("quarnserver started\n");
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    quarn::OutErrorLogF("quarnserver stopping (signal %d)", sig);
    startReady = false;
    quarn::UnregisterThreadWatch(watch);
    mainRun.Stop();
  }
  quarn::OutErrorLog("quarnserver stopped");
  logger.Stop();
  std::printf("quarnserver stopped\n");
  return 0;
}
