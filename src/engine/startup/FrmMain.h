#pragma once
// TFrmMain: the main window's logic without a window. It owns the start-up
// (FormCreate, the start timer, StartService, StartEngine, the gate
// listener), the status timer and log view, the close request, the close
// timer and StopService, and the menu commands. Every method runs on the
// main thread's loop (TMainWindowLoop); other threads post to it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/startup/MainWindowLoop.h"
#include "engine/startup/ServiceParts.h"

namespace quarn {

class TMainRunThread;
class TNoticeManager;
class TDenySayMsgList;
class TSideLists;
class TDropSetMgr;
class TIniFileItemConfig;

// Where the process stands.
enum class TServerStage { Created, Loading, Started, Serving, EndedEarly, Closing, Stopped };
const char* StageName(TServerStage s);

struct TCommandResult {
  bool ok = false;
  int status = 200;      // HTTP-like: 200 done, 202 queued, 400 unknown, 409 refused/needs confirm
  std::string message;
};

// One menu entry as a console command.
struct TMenuCommand {
  const char* id;
  const char* caption;
  bool confirm;  // asks the operator first (the command needs confirm=true)
  // The main window's menu it sits in: "控制", or its submenu "控制 › 重新加载".
  const char* menu = "控制";
};
const std::vector<TMenuCommand>& MenuCommands();

class TFrmMain {
 public:
  static constexpr std::uint64_t kStatusTimerMs = 2'000;
  static constexpr std::uint64_t kStartTimerMs = 100;
  static constexpr std::uint64_t kSaveVariableMs = 10'000;
  static constexpr std::uint64_t kCloseTimerMs = 100;
  static constexpr std::size_t kLogViewMax = 500;
  // The close waits, without a limit, until the players are out and every
  // save is stored; it says what is left this often. Only a forced stop
  // ends the wait (what is unsaved then goes to a recovery file).
  static constexpr std::uint64_t kCloseProgressMs = 10'000;
  // How often a link that stays down is logged again.
  static constexpr std::uint64_t kLinkDownLogMs = 60'000;

  TFrmMain(TServiceParts& parts, TMainWindowLoop& loop);
  ~TFrmMain();
  TFrmMain(const TFrmMain&) = delete;
  TFrmMain& operator=(const TFrmMain&) = delete;

  // ---- start-up ----
  // How the start ended: `ok` once the gate listener is up; otherwise the
  // start stopped early (`why`: its last line or the listener's failure).
  struct TStartOutcome {
    bool ok = false;
    std::string why;
    std::string gateAddr;   // "addr:port" the gate listener was asked for
    std::string peerAddrs;  // the database and session servers' addresses
  };
  // Called once, on the main thread, when the start timer's work ends.
  void SetStartOutcome(std::function<void(const TStartOutcome&)> fn) { m_startOutcome = std::move(fn); }
  // Sees each line of the close's progress ("close: waiting N s; ...") as
  // it is logged, on the main thread (the terminal of a stop by a signal).
  void SetCloseProgress(std::function<void(const std::string&)> fn) { m_closeProgress = std::move(fn); }
  void FormCreate();
  void StartTimerTimer();
  // False when the service already runs (a second start is refused).
  bool StartService();
  void StartEngine();
  // False (logged, `why` set) when the listener cannot be opened.
  bool OpenGateListener(std::string* why = nullptr);

  // ---- status ----
  void Timer1Timer();
  void ShowRunMessage();
  std::string Caption() const;
  // Lines of the log view after sequence number `since`; `next` is the
  // number to ask from next time; `clears` (when given) counts the view's
  // clears so far: a reader that saw another count drops what it shows.
  std::vector<std::string> LogView(std::uint64_t since, std::uint64_t& next, std::uint64_t* clears = nullptr) const;
  // One line into the log view as it stands (no log file).
  void AppendView(const std::string& line);
  // Empties the log view ("clear log", or a view grown past kLogViewMax).
  void ClearView();
  TServerStage Stage() const { return m_stage.load(); }
  // The world threads, their maps and how long ago each last ran (ms).
  struct TWorldThreadStatus {
    std::int32_t nTid = 0;
    std::uint64_t nLagMs = 0;
    std::vector<std::string> maps;
  };
  std::vector<TWorldThreadStatus> WorldStatus() const;
  // What the status view shows of the links and the players, as the
  // status timer last saw it (any thread may read it).
  struct TLinkStatus {
    bool bKnown = false;     // the status timer has filled it once the service runs
    bool bGateListening = false;
    std::string sGateAddr;   // "addr:port"
    int nGates = 0;          // gateways connected
    bool bDbUp = false, bSessionUp = false;
    std::string sPeerAddrs;
    // The same addresses in the console's language, made while the
    // settings are there (the status view keeps it through the stop).
    std::string sPeerText;
    int nOnline = 0, nHighOnline = 0;
  };
  TLinkStatus LinkStatus() const;

  // ---- stop ----
  // The close request. `confirmed`: the operator said yes (console confirm
  // flag, a stop signal). `launcher`: the launcher's GS_QUIT. A request
  // while the close waits, or one with `force`, is the operator's forced
  // stop: the wait ends and the ordered stop runs at once.
  TCommandResult CloseRequest(bool confirmed, bool launcher, const std::string& who, bool force = false);
  void CloseTimerTimer();
  void SaveVariableTimerTimer();
  void SaveItemNumber();
  void StopService();
  const std::vector<std::string>& StopLog() const { return m_stopLog; }
  std::string StopLogPath() const;

  // ---- menu ----
  // Runs a menu command on the main thread.
  // `force` on "stop"/"exit": the forced stop (see CloseRequest).
  TCommandResult RunCommand(const std::string& id, bool confirm, const std::string& who, bool force = false);

  TMainRunThread* MainRun() const { return m_mainRun.get(); }

 private:
  void Log(const std::string& s);  // one line into the log view (MainOutMessage)
  void StopLogLine(const std::string& s);
  // A step of this server's own (joins, early closes) that the stop log's
  // fixed list of lines does not name: written to the debug log only.
  static void StopStepNote(const std::string& s);
  void SetCaption(std::string c);
  TCommandResult ReloadNotice();
  TCommandResult ReloadLuaList(bool cond);
  void PostToWorldThreads(std::uint32_t n, std::uint64_t lParam);
  bool HomeServer() const;
  void WatchLinks(std::uint64_t now);
  TCommandResult ForcedStop(const std::string& who);
  void SaveBufferedFiles(bool retry);

  TServiceParts& m_parts;
  TMainWindowLoop& m_loop;
  std::atomic<TServerStage> m_stage{TServerStage::Created};
  bool m_boServiceStarted = false;  // StartService built the objects
  bool m_boServiceStopped = false;
  std::uint64_t m_FLoadTick = 0;
  std::uint64_t g_dwLogTick = 0;
  std::uint64_t m_closeStartTick = 0;
  std::uint64_t m_closeProgressTick = 0;  // last "saves left" line
  std::string sCaption;
  int m_watch = -1;                 // thread-time monitor handle of the main loop
  std::uint64_t m_linkLogTick = 0;  // last "link down" line
  bool m_dbUp = false, m_idsUp = false;
  std::function<void(const TStartOutcome&)> m_startOutcome;
  std::function<void(const std::string&)> m_closeProgress;
  std::string m_lastViewLine;  // the start's last log line (why it ended early)
  bool m_gateListening = false;
  std::string m_gateAddr;
  TLinkStatus m_linkStatus;  // guarded by m_viewMu
  std::unique_ptr<IDataLoader> m_sideLoader;  // the side lists in front of the loader

  std::unique_ptr<TMainRunThread> m_mainRun;
  std::unique_ptr<TNoticeManager> m_notices;
  std::unique_ptr<TDenySayMsgList> m_denySay;
  std::unique_ptr<TSideLists> m_sideLists;
  std::unique_ptr<TDropSetMgr> m_dropSets;  // G_DropSetMgr
  std::unique_ptr<TIniFileItemConfig> m_iniFiles;  // IniFileItem

  mutable std::mutex m_viewMu;
  std::deque<std::pair<std::uint64_t, std::string>> m_view;
  std::uint64_t m_viewSeq = 0;
  std::uint64_t m_viewClears = 0;
  std::string m_caption;

  std::vector<std::string> m_stopLog;
};

}  // namespace quarn
