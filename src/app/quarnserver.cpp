// quarnserver: the game-world server process.
//
// Usage: quarnserver [launcher-socket]
// Runs in the current directory (the program directory). SIGINT and SIGTERM
// run the same ordered stop as the console's stop command.
//
// The terminal gets what a person starting the server needs: every error
// of the start (also written to Log/), "quarnserver started" once the gate
// listener is up, and which peers play needs. A start that fails (a load
// that ends it early, a listener that cannot bind) runs the ordered stop
// and exits with code 1.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/AppParts.h"
#include "engine/console/WebConsole.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/Log.h"
#include "foundation/Logger.h"
#include "foundation/ThreadName.h"
#include "foundation/globals/LauncherLink.h"
#include "foundation/globals/NeverRepeat.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/StopAsked.h"
#include "foundation/wire/idents/LauncherIdents.h"

namespace quarn {
namespace {

// Exit code of a start that failed.
constexpr int kStartFailedExit = 1;
// What the terminal is told while the stop waits.
constexpr const char* kSecondSignalText =
    "Ctrl-C again stops at once: saves the database server has not taken go to a recovery file in Log/, sent "
    "again at the next start";

// Hands every line to the log writer and, until the start has succeeded,
// also writes the error channel's lines to stderr.
class TStartErrorEcho final : public ILogSink {
 public:
  explicit TStartErrorEcho(ILogSink& inner) : m_inner(inner) {}
  void Append(TLogChannel channel, std::string line) override {
    if (channel == TLogChannel::Error && m_on.load(std::memory_order_relaxed)) {
      const std::string text = EscapeLogText(line);
      std::fprintf(stderr, "%s\n", text.c_str());
    }
    m_inner.Append(channel, std::move(line));
  }
  void Off() { m_on.store(false, std::memory_order_relaxed); }

 private:
  ILogSink& m_inner;
  std::atomic<bool> m_on{true};
};

}  // namespace
}  // namespace quarn

int main(int argc, char** argv) {
  using namespace quarn;
  // The stop signals are taken by one thread of our own.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit reached (the operator's, or a disk quota) is a failed
  // write like a full disk, which the writers hold and retry; by default it
  // would end the process, world and unsaved players with it.
  signal(SIGXFSZ, SIG_IGN);

  TLogger logger;
  logger.Initialize("./Log/", "./lognpcgive/");
  logger.SetStartReadyFlag(&boStartReady);
  logger.Start();
  TStartErrorEcho echo(logger);
  SetLogSink(&echo);
  InitUnitGlobals();
  OpenNumberMarks();
  // The editor models live for the whole process (g_MonData, g_MagicData,
  // g_BuffData, g_AttrData).
  CreateEditorModels();

  int code = 0;
  {
    TMainWindowLoop loop;
    TServiceParts parts;
    WireAppParts(parts);
    TFrmMain frm(parts, loop);

    std::string launcher = argc > 1 ? argv[1] : "";
    OpenGameCenterLink(launcher, [&](std::uint16_t ident, const std::string&) {
      if (ident != GS_QUIT) return;
      g_boStopAsked = true;
      loop.Post([&] { frm.CloseRequest(true, true, "launcher"); });
    });

    TWebConsole console(frm, loop);
    TWebConsoleSettings web = ReadWebConsoleSettings(ProgramPath("Setup.json").string());
    bool consoleOk = true;
    if (web.nPort > 0) {
      std::string why;
      consoleOk = console.Start(web.nPort, ProgramPath(web.sTokenFile).string(), &why);
      if (consoleOk) {
        std::printf("web console: http://127.0.0.1:%d/?token=<token>, the token is in %s (new at every start)\n",
                    web.nPort, console.TokenPath().c_str());
      } else {
        std::fprintf(stderr,
                     "quarnserver: start failed: web console: %s\n"
                     "quarnserver: set \"WebConsolePort\": 0 in the \"Web-Console\" section of Setup.json to "
                     "run without the console\n",
                     why.c_str());
        code = kStartFailedExit;
      }
    }

    bool startFailed = false;
    frm.SetStartOutcome([&](const TFrmMain::TStartOutcome& o) {
      if (o.ok) {
        echo.Off();
        std::printf("quarnserver started: gate listener on %s\n", o.gateAddr.c_str());
        std::printf(
            "quarnserver: players need three servers this project does not ship: a gateway (it connects to the "
            "gate listener above; clients connect to it), the %s. Until they run nobody can log in; the server "
            "keeps retrying them in the background, and the console shows the links' states.\n",
            o.peerAddrs.empty() ? "database server and the session server" : o.peerAddrs.c_str());
        std::fflush(stdout);
        return;
      }
      startFailed = true;
      std::fprintf(stderr, "quarnserver: start failed: %s\nquarnserver: stopping (details in Log/)\n",
                   o.why.c_str());
      loop.Post([&] { frm.CloseRequest(true, false, "the failed start"); });
    });

    // The stop's wait shows on the terminal, with what a second signal does.
    frm.SetCloseProgress([](const std::string& line) {
      std::printf("quarnserver: %s (%s)\n", line.c_str(), kSecondSignalText);
      std::fflush(stdout);
    });

    std::atomic<bool> ending{false};
    std::thread signalWaiter;
    if (consoleOk) {
      signalWaiter = std::thread([&] {
        SetCurrentThreadName("signals");
        int sig = 0;
        int seen = 0;
        while (sigwait(&stopSignals, &sig) == 0) {
          if (ending.load()) break;
          if (++seen == 1)
            std::printf("quarnserver: signal %d: stopping; the players are kicked and the stop waits until the "
                        "database server has taken every save (%s)\n",
                        sig, kSecondSignalText);
          else
            std::printf("quarnserver: signal %d again: stopping now\n", sig);
          std::fflush(stdout);
          OutErrorLogF("quarnserver: signal %d, stopping", sig);
          // Seen at once by work stuck on the main thread (a Lua run ends).
          g_boStopAsked = true;
          loop.Post([&] { frm.CloseRequest(true, false, "signal"); });
        }
      });

      frm.FormCreate();
      std::fflush(stdout);
      code = loop.Run();
      if (startFailed) code = kStartFailedExit;
    }
    // A world thread stuck in a call that never returns was let go by the
    // stop (its players were saved with the rest): nothing it may still use
    // is freed, and the process ends here without the destructors.
    const bool abandoned = g_boWorkerAbandoned.load();
    // Normally the ordered stop ended them already; after a start that ended
    // early the world threads still run and use the links freed below.
    if (parts.World && !abandoned) parts.World->StopWorldThreads();
    // The maps' monsters and merchants leave the engine's lists while the
    // links still exist (the parts free the links before the world).
    if (parts.World && !abandoned) parts.World->FreeMaps();
    // The game database's worker goes while the links its hooks reach still
    // exist (the parts free the links before it); the ordered stop has
    // freed it already unless the start ended before the service.
    if (parts.Db && !abandoned) parts.Db->FreeMain();

    console.Stop();
    CloseGameCenterLink();
    // Wake the signal thread with a signal of its own set.
    ending = true;
    if (signalWaiter.joinable()) {
      pthread_kill(signalWaiter.native_handle(), SIGTERM);
      signalWaiter.join();
    }
    if (abandoned) {
      SaveNumberMarks();
      CloseNumberMarks();
      OutErrorLog("quarnserver stopped; a stuck world thread was left behind");
      SetLogSink(&logger);
      logger.Stop();
      std::printf("quarnserver stopped\n");
      std::fflush(stdout);
      std::_Exit(code);
    }
  }
  SaveNumberMarks();
  CloseNumberMarks();
  FreeEditorModels();
  FinalUnitGlobals();
  OutErrorLog("quarnserver stopped");
  SetLogSink(&logger);
  logger.Stop();
  std::printf("quarnserver stopped\n");
  return code;
}
