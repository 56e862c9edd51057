// quarnserver: the game-world server process.
//
// Usage: quarnserver [launcher-socket]
// Runs in the current directory (the program directory). SIGINT and SIGTERM
// run the same ordered stop as the console's stop command.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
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
#include "monsters/editor/MonsterDataManager.h"


int main(int argc, char** argv) {
  using namespace quarn;
  // The stop signals are taken by one thread of our own.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  TLogger logger;
  logger.Initialize("./Log/", "./lognpcgive/");
  logger.SetStartReadyFlag(&boStartReady);
  logger.Start();
  InitUnitGlobals();
  OpenNumberMarks();
  // The editor models live for the whole process (g_MonData).
  CreateMonData();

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
    if (web.nPort > 0) console.Start(web.nPort, ProgramPath(web.sTokenFile).string());

    std::atomic<bool> ending{false};
    std::thread signalWaiter([&] {
      SetCurrentThreadName("signals");
      int sig = 0;
      while (sigwait(&stopSignals, &sig) == 0) {
        if (ending.load()) break;
        OutErrorLogF("quarnserver: signal %d, stopping", sig);
        // Seen at once by work stuck on the main thread (a Lua run ends).
        g_boStopAsked = true;
        loop.Post([&] { frm.CloseRequest(true, false, "signal"); });
      }
    });

    frm.FormCreate();
    std::printf("quarnserver started\n");
    std::fflush(stdout);
    code = loop.Run();
    // Normally the ordered stop ended them already; after a start that ended
    // early the world threads still run and use the links freed below.
    if (parts.World) parts.World->StopWorldThreads();
    // The maps' monsters and merchants leave the engine's lists while the
    // links still exist (the parts free the links before the world).
    if (parts.World) parts.World->FreeMaps();

    console.Stop();
    CloseGameCenterLink();
    // Wake the signal thread with a signal of its own set.
    ending = true;
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
  }
  SaveNumberMarks();
  CloseNumberMarks();
  FreeMonData();
  FinalUnitGlobals();
  OutErrorLog("quarnserver stopped");
  logger.Stop();
  std::printf("quarnserver stopped\n");
  return code;
}
