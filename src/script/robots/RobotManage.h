#pragma once
// Scheduled script robots: invisible players that never log in and serve
// the robot NPC ("RobotManage") as the player for whom it runs labels on a
// timetable. `Robot.txt` in the environment directory names the robots and
// their timetable files; each timetable is "Robot_def/<name>.txt", one
// "#AUTORUN NPC <kind> <param> <label> <server>" line per schedule.
//
// Threads: Run and the label calls run on the first world thread; a reload
// comes from a world thread or from the data reload. The robot list is
// locked for a whole run pass, a whole unload and each addition.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/PlayObject.h"

namespace quarn {

class IWorldNpc;
class TEnvirnoment;

// Schedule kinds.
constexpr std::int32_t nRONPCLABLEJMP = 100;
constexpr std::int32_t nRODAY = 200;
constexpr std::int32_t nROHOUR = 201;
constexpr std::int32_t nROMIN = 202;
constexpr std::int32_t nROSEC = 203;
constexpr std::int32_t nRUNONWEEK = 300;
constexpr std::int32_t nRUNONDAY = 301;
constexpr std::int32_t nRUNONHOUR = 302;
constexpr std::int32_t nRUNONMIN = 303;
constexpr std::int32_t nRUNONSEC = 304;
inline constexpr const char* sROAUTORUN = "#AUTORUN";
inline constexpr const char* sRONPCLABLEJMP = "NPC";

struct TAutoRunInfo {
  std::int64_t dwRunTick = 0;
  std::int64_t dwRunTimeLen = 0;
  std::int32_t nRunCmd = nRONPCLABLEJMP;
  std::int32_t nMoethod = 0;  // 0: an unknown keyword (never fires)
  std::string sParam1, sParam2, sParam3, sParam4;
  std::int32_t nParam1 = 0, nParam2 = 0, nParam3 = 0, nParam4 = 0;
  bool boStatus = false;
};

// What robots use of the process: the robot NPC and the server kind.
struct TRobotLinks {
  std::function<IWorldNpc*()> RobotNpc;
  // The environment directory (holds Robot.txt and Robot_def).
  std::function<std::string()> EnvirDir;
};

class TRobotObject : public TPlayObject {
 public:
  explicit TRobotObject(std::int32_t nRace = 0);
  ~TRobotObject() override;
  // A robot takes no player step; the manager runs its timetable.
  void Run() override {}

  // Loads the timetable (nothing when its file is missing or refused).
  void LoadScript(const std::string& sEnvirDir);
  void ClearScript() { m_AutoRunList.clear(); }
  void ReloadScript(const std::string& sEnvirDir) {
    ClearScript();
    LoadScript(sEnvirDir);
  }
  // One pass over the timetable; firstMap: the map a robot without one takes.
  void RunRobot(IWorldNpc* npc, TEnvirnoment* firstMap);
  void ProcessAutoRun(IWorldNpc* npc);
  void AutoRun(IWorldNpc* npc, TAutoRunInfo& r);

  std::string m_sScriptFileName;
  std::vector<TAutoRunInfo> m_AutoRunList;

 private:
  void Fire(IWorldNpc* npc, const TAutoRunInfo& r);
  void AutoRunOfOnWeek(IWorldNpc* npc, TAutoRunInfo& r);
  void AutoRunOfOnDay(IWorldNpc* npc, TAutoRunInfo& r);
  void AutoRunOfOnSec(IWorldNpc* npc, TAutoRunInfo& r);
};

class TRobotManage {
 public:
  static constexpr std::int64_t kRunIntervalMs = 500;
  explicit TRobotManage(TRobotLinks links);
  ~TRobotManage();

  void LoadRobot();
  void UnLoadRobot();
  void RELOADROBOT() {
    UnLoadRobot();
    LoadRobot();
  }
  void Run(TEnvirnoment* firstMap);
  std::size_t Count() const;
  // The robot of that name, or nullptr (for tests and tools).
  TRobotObject* Find(const std::string& sName) const;

 private:
  TRobotLinks m_links;
  mutable std::recursive_mutex m_mu;  // RobotHumanList's lock
  std::vector<std::pair<std::string, std::unique_ptr<TRobotObject>>> RobotHumanList;
  std::int64_t m_RunTickCount = 0;
};

// The schedule kind of a keyword (letter case ignored); 0: none.
std::int32_t RobotScheduleKind(const std::string& sKeyword);

}  // namespace quarn
