/*
 * Builds the scripted robots from a list file and their timetables, then fires the robot NPC's
 * labels when a schedule falls due. TRobotManage owns the robots and starts a pass at most every
 * 500 ms. Each pass goes through RunRobot and ProcessAutoRun to AutoRun, which decides by schedule
 * kind and ends in Fire. The progress of a schedule lives in its TAutoRunInfo, so rows are handed
 * down by reference. Loading only appends, so a reload has to clear first.
 */
#include "script/robots/RobotManage.h"

#include <ctime>
#include <filesystem>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/HUtil32.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

constexpr const char* kRobotListFile = "Robot.txt";
constexpr const char* kRobotDefDir = "Robot_def";
constexpr const char* kDefaultRobotName = "系统控制";
constexpr const char* kDefaultRobotScript = "AutoRunRobot";
constexpr std::string_view kRobotDividers = " /\t";

// The fields of a line: runs of blanks, "/" and tabs separate them.
std::vector<std::string> RobotFields(const std::string& line) {
  // GetValidStr3 returns the text still to be read and puts the field it cut off in f. Empty
  // fields are dropped, so "MIN  5" with two blanks still gives two fields.
  std::vector<std::string> out;
  std::string rest = line, f;
  while (!rest.empty()) {
    rest = GetValidStr3(rest, f, kRobotDividers);
    if (!f.empty()) out.push_back(f);
  }
  return out;
}

// The lines worth reading (not empty, not a ";" comment) with their numbers.
std::vector<std::pair<std::size_t, std::string>> RobotLines(const std::string& path) {
  std::vector<std::string> lines;
  std::vector<std::pair<std::size_t, std::string>> out;
  // A file that can't be loaded yields the same empty result as one with only comments.
  if (LoadTextLines(path, lines) != TTextLoad::Ok) return out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string t(TrimBlanks(lines[i]));
    if (t.empty() || t[0] == ';') continue;
    // Numbers start at 1 and count skipped lines too, so a logged number matches the line in a
    // text editor.
    out.emplace_back(i + 1, std::move(t));
  }
  return out;
}

// Day of the week 1 (Monday) .. 7 (Sunday) and the clock of now, local.
std::tm RobotNow() { return LocalTime(GetUnixTime()); }
int RobotWeekDay(const std::tm& tm) { return tm.tm_wday == 0 ? 7 : tm.tm_wday; }

// The three ":"-separated parts of a clock parameter (-1: missing or no number).
void ClockParts(const std::string& s, std::int32_t& a, std::int32_t& b, std::int32_t& c) {
  // Parts are filled from the left: "1:20:30" gives 1, 20, 30, while "20:30" gives 20, 30, -1.
  // Callers rely on -1 to tell an absent part from a real 0.
  std::int32_t* out[3] = {&a, &b, &c};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    *out[i] = -1;
    if (start == std::string::npos) continue;
    std::size_t p = s.find(':', start);
    std::string part = s.substr(start, p == std::string::npos ? std::string::npos : p - start);
    *out[i] = StrToIntDef(part, -1);
    start = p == std::string::npos ? std::string::npos : p + 1;
  }
}

std::int64_t KindUnitMs(std::int32_t kind) {
  switch (kind) {
    case nRODAY: return 86400000;
    case nROHOUR: return 3600000;
    case nROMIN: return 60000;
    case nROSEC: return 1000;
    default: return 0;
  }
}

}  // namespace

std::int32_t RobotScheduleKind(const std::string& k) {
  static const std::pair<const char*, std::int32_t> kinds[] = {
      {"DAY", nRODAY},           {"HOUR", nROHOUR},         {"MIN", nROMIN},
      {"SEC", nROSEC},           {"RUNONWEEK", nRUNONWEEK}, {"RUNONDAY", nRUNONDAY},
      {"RUNONHOUR", nRUNONHOUR}, {"RUNONMIN", nRUNONMIN},   {"RUNONSEC", nRUNONSEC}};
  for (const auto& [word, kind] : kinds)
    if (SameTextAscii(k, word)) return kind;
  return 0;
}

// ---- TRobotObject ----

TRobotObject::TRobotObject(std::int32_t /*nRace*/) : TPlayObject(false) { m_boSuperMan = true; }

TRobotObject::~TRobotObject() { ClearScript(); }

void TRobotObject::LoadScript(const std::string& sEnvirDir) {
  std::string path;
  // The timetable name comes from Robot.txt, so it is resolved against Robot_def, and a name that
  // is refused leaves the robot without schedules.
  if (!ResolveUnderRoot((std::filesystem::path(sEnvirDir) / kRobotDefDir).string(), m_sScriptFileName + ".txt",
                        path, "robot timetable")) {
    OutErrorLog("[Robot] " + m_sCharName + ": timetable name \"" + m_sScriptFileName + "\" refused");
    return;
  }
  if (!FileExists(path)) return;
  const std::int32_t kuafu = g_DataConfig->nKuafuServer;
  // One tick is taken for the whole file, so all its intervals start counting from the same
  // moment.
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  for (const auto& [no, line] : RobotLines(path)) {
    std::vector<std::string> f = RobotFields(line);
    if (f.size() < 5 || !SameTextAscii(f[0], sROAUTORUN) || !SameTextAscii(f[1], sRONPCLABLEJMP)) {
      OutDataLogF("[Robot] %s line %zu ignored: %s", path.c_str(), no, line.c_str());
      continue;
    }
    TAutoRunInfo r;
    r.dwRunTick = now;
    r.nMoethod = RobotScheduleKind(f[2]);
    if (r.nMoethod == 0) OutDataLogF("[Robot] %s line %zu: unknown kind %s never fires", path.c_str(), no, f[2].c_str());
    r.sParam1 = f[3];
    r.sParam2 = f[4];
    r.sParam3 = f.size() > 5 && f[5] != "0" ? f[5] : std::string();
    r.sParam4 = f.size() > 6 ? f[6] : std::string();
    // The server field is cut to its low byte. A missing field or "0" gives 0, and text that is no
    // number gives -1, which becomes 255 and matches no server.
    const std::int32_t sel = (r.sParam3.empty() ? 0 : StrToIntDef(r.sParam3, -1)) & 0xFF;
    // A row with 2 is kept on servers of kind 0 and 1; otherwise the row must name this server's
    // kind. A server of another kind keeps no rows.
    const bool admit = (kuafu == 0 || kuafu == 1) && (sel == 2 || sel == kuafu);
    if (admit) m_AutoRunList.push_back(std::move(r));
  }
}

void TRobotObject::RunRobot(IWorldNpc* npc, TEnvirnoment* firstMap) {
  // The map is set only while the robot has none, so a null firstMap simply leaves the choice to a
  // later pass.
  if (!m_PEnvir && firstMap) m_PEnvir = firstMap;
  ProcessAutoRun(npc);
}

void TRobotObject::ProcessAutoRun(IWorldNpc* npc) {
  for (TAutoRunInfo& r : m_AutoRunList) AutoRun(npc, r);
}

void TRobotObject::Fire(IWorldNpc* npc, const TAutoRunInfo& r) {
  // The counter belongs to the robot and would otherwise carry over from one firing to the next.
  m_nScriptGotoCount = 0;
  npc->GotoLable(this, r.sParam2);
}

void TRobotObject::AutoRun(IWorldNpc* npc, TAutoRunInfo& r) {
  const std::int64_t tick = static_cast<std::int64_t>(GetTickCount64());
  // For calendar kinds dwRunTimeLen stays 0, so this test only waits for the tick to pass the load
  // time. Interval kinds are held here until their full length has gone by.
  if (!npc || tick - r.dwRunTick < 0 || tick - r.dwRunTick <= r.dwRunTimeLen || r.nRunCmd != nRONPCLABLEJMP) return;
  switch (r.nMoethod) {
    case nRODAY:
    case nROHOUR:
    case nROMIN:
    case nROSEC: {
      // The length is worked out on the first pass and kept: MIN with 5 gives 5 * 60000 = 300000
      // ms. A parameter that is no number counts as 1.
      if (r.dwRunTimeLen == 0) {
        const std::int64_t n = StrToInt64Def(r.sParam1, 1);
        r.dwRunTimeLen = n * KindUnitMs(r.nMoethod);
      }
      // A negative count never fires.
      if (r.dwRunTimeLen < 0) return;
      if (r.dwRunTick + r.dwRunTimeLen < tick) {
        // Moving on by one length, not to the current tick, keeps the rhythm free of drift. After
        // a stall the missed firings are made up, one per pass.
        r.dwRunTick += r.dwRunTimeLen;
        Fire(npc, r);
      }
      break;
    }
    case nRUNONWEEK: AutoRunOfOnWeek(npc, r); break;
    case nRUNONDAY: AutoRunOfOnDay(npc, r); break;
    case nRUNONSEC: AutoRunOfOnSec(npc, r); break;
    default: break;  // RUNONHOUR, RUNONMIN and unknown kinds never fire
  }
}

void TRobotObject::AutoRunOfOnWeek(IWorldNpc* npc, TAutoRunInfo& r) {
  std::int32_t w = -1, h = -1, m = -1;
  ClockParts(r.sParam1, w, h, m);
  const std::tm now = RobotNow();
  // Leaving here keeps boStatus as it is. A row for 20:59 stays latched when the hour ends and is
  // released at 20:00 on its next matching day.
  if (w < 1 || w > 7 || w != RobotWeekDay(now) || h < 0 || h > 24 || h != now.tm_hour || m < 0 || m > 60) return;
  if (m == now.tm_min) {
    // Several passes fall within the matching minute; the latch lets only the first of them fire.
    if (!r.boStatus) {
      r.boStatus = true;
      Fire(npc, r);
    }
  } else {
    r.boStatus = false;
  }
}

void TRobotObject::AutoRunOfOnDay(IWorldNpc* npc, TAutoRunInfo& r) {
  std::int32_t h = -1, m = -1, sec = -1;
  ClockParts(r.sParam1, h, m, sec);
  const std::tm now = RobotNow();
  if (h < 0 || h > 24 || h != now.tm_hour || m < 0 || m > 60) return;
  if (m == now.tm_min) {
    // Without a seconds part the first pass in the minute fires. With one, the latch stays open
    // until a pass lands in that second.
    if (!r.boStatus && (sec == -1 || sec == now.tm_sec)) {
      r.boStatus = true;
      Fire(npc, r);
    }
  } else {
    r.boStatus = false;
  }
}

void TRobotObject::AutoRunOfOnSec(IWorldNpc* npc, TAutoRunInfo& r) {
  const std::int64_t n = StrToInt64Def(r.sParam1, -1);
  const std::int64_t tick = static_cast<std::int64_t>(GetTickCount64());
  if (n > 0 && tick - r.dwRunTick > n * 1000) {
    // Unlike the SEC kind, the count restarts from the current tick, so time lost in a stall is
    // not made up.
    r.dwRunTick = tick;
    Fire(npc, r);
  }
}

// ---- TRobotManage ----

TRobotManage::TRobotManage(TRobotLinks links) : m_links(std::move(links)) { LoadRobot(); }

TRobotManage::~TRobotManage() { UnLoadRobot(); }

void TRobotManage::LoadRobot() {
  const std::string envir = m_links.EnvirDir ? m_links.EnvirDir() : std::string();
  auto add = [&](const std::string& name, const std::string& script) {
    auto robot = std::make_unique<TRobotObject>(0);
    robot->m_sCharName = name;
    robot->m_sScriptFileName = script;
    robot->LoadScript(envir);
    // The lock is taken only after the timetable has been read, so file access doesn't hold up a
    // run pass.
    std::lock_guard<std::recursive_mutex> g(m_mu);
    RobotHumanList.emplace_back(name, std::move(robot));
  };
  const std::string list = FileInFolder(envir, kRobotListFile);
  // The default robot stands in only for a missing list; a list that exists but has no usable line
  // gives no robots.
  if (!FileExists(list)) {
    add(kDefaultRobotName, kDefaultRobotScript);
    return;
  }
  for (const auto& [no, line] : RobotLines(list)) {
    std::vector<std::string> f = RobotFields(line);
    if (f.size() < 2) {
      OutDataLogF("[Robot] %s line %zu ignored: a robot needs a name and a timetable", list.c_str(), no);
      continue;
    }
    add(f[0], f[1]);
  }
}

void TRobotManage::UnLoadRobot() {
  // An unload from another thread waits here until a running pass has finished with the robots.
  std::lock_guard<std::recursive_mutex> g(m_mu);
  while (!RobotHumanList.empty()) RobotHumanList.pop_back();
}

void TRobotManage::Run(TEnvirnoment* firstMap) {
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  if (now - m_RunTickCount < kRunIntervalMs) return;
  m_RunTickCount = now;
  IWorldNpc* npc = m_links.RobotNpc ? m_links.RobotNpc() : nullptr;
  std::lock_guard<std::recursive_mutex> g(m_mu);
  // The try block surrounds the whole loop, so an exception also ends the pass for the robots
  // after the one that threw. The next pass starts again at the first.
  try {
    for (auto& [name, robot] : RobotHumanList) robot->RunRobot(npc, firstMap);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TRobotManage::Run", e);
  }
}

std::size_t TRobotManage::Count() const {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  return RobotHumanList.size();
}

TRobotObject* TRobotManage::Find(const std::string& sName) const {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  // Names may repeat in the list, and the first match wins. The list keeps ownership, so the
  // pointer is good only until the next unload.
  for (const auto& [name, robot] : RobotHumanList)
    if (name == sName) return robot.get();
  return nullptr;
}

}  // namespace quarn
