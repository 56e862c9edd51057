// The siege war: the tick, start and stop, owner changes and the attacker
// registrations with their dialog texts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/TimeHelpers.h"
#include "social/castle/UserCastle.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

namespace {

// The war tick acts at most this often (ms).
constexpr std::uint64_t kCastleRunIntervalMs = 999;

// The format must take the text first and, if at all, a long long second. A format with just %s
// ignores the number. The result is cut at 511 bytes.
std::string CastleFmt(const char* fmt, const std::string& a, long long n = 0) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, a.c_str(), n);
  return buf;
}

// Compares calendar days in local time, not a span of 24 hours: 23:59 and 00:01 are different
// days.
bool CastleSameDay(std::int64_t a, std::int64_t b) { return LocalDayNumber(a) == LocalDayNumber(b); }

void CastleStoneWalls(TObjUnit* walls[3], bool on) {
  for (int i = 0; i < 3; ++i)
    if (TBaseObject* w = walls[i]->BaseObject) w->m_boStoneMode = on;
}

// The length of a guild name as the dialog's line counter counts it: in
// characters (one for each character of the basic plane, two for one
// beyond it, as the client's wide strings count), not in bytes.
std::int32_t DialogTextLength(std::string_view utf8) {
  std::int32_t n = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    // The lower bound of 1 keeps the loop moving when a byte yields no length; a step of 0 would
    // never end.
    const std::size_t len = std::max<std::size_t>(Utf8CharLen(static_cast<unsigned char>(utf8[i])), 1);
    n += len == 4 ? 2 : 1;
    i += len;
  }
  return n;
}

}  // namespace

// The text goes to the log even when the host has no broadcast hook.
void TUserCastle::Broadcast(const std::string& text) {
  if (m_host.Broadcast) m_host.Broadcast(text);
  OutDataLog(text);
}

bool TUserCastle::CallLabel(TEnvirnoment* envir, const std::string& sLabel, const std::vector<std::string>& args,
                            bool boByStop) {
  return m_host.CallLabel ? m_host.CallLabel(envir, sLabel, args, boByStop) : false;
}

ICreatureGuild* TUserCastle::FindGuild(const std::string& sName) const {
  return m_host.FindGuild ? m_host.FindGuild(sName) : nullptr;
}

// While m_boForceWar is set, a registration for any day counts as due. AddRegistration sets the
// flag for an immediate war, and Run clears it when the start hour is handled.
bool TUserCastle::TodayOrForced(const TAttackerInfo& a, std::int64_t now) const {
  return m_boForceWar || CastleSameDay(a.AttackDate, now);
}

// Drives the siege from the world's tick: day change, announcement, start, capture, end and the
// delayed treasury save. Pending units are built ahead of the interval check, so they do not wait
// for the next acting tick.
void TUserCastle::Run() {
  if (m_boUnitsPending) BuildUnits();
  const std::uint64_t tick = GetTickCount64();
  if (TickSince(tick, m_nRunTick) <= kCastleRunIntervalMs) return;
  m_nRunTick = tick;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  // The mutex has to be recursive, because StartWallconquestWar and StopWallconquestWar are called
  // from here and lock it again.
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  try {
    const std::int64_t now = GetUnixTime();
    // A new local day clears the income counter and both start flags, which allows one scheduled
    // war per day.
    if (!CastleSameDay(now, m_IncomeToday)) {
      m_nTodayIncome = 0;
      m_IncomeToday = now;
      m_boStartWar = false;
      m_boPreStartWar = false;
    }
    if ((!m_boStartWar || m_boGMOrder) && !m_boUnderWar) {
      const std::tm t = LocalTime(now);
      // The announcement opens dwCasualCastleTime milliseconds before the start hour, counted in
      // minutes of the day. Hour 20 with 1800000 gives 1200 - 30 = 1170, which is 19:30. Hour 0
      // would give -30 and is raised to 0, so it is announced from midnight on and not on the
      // evening before.
      const std::int64_t threshold =
          std::max<std::int64_t>(0, static_cast<std::int64_t>(cfg->nStartCastlewarTime) * 60 - cfg->dwCasualCastleTime / 60000);
      if (!m_boPreStartWar && (t.tm_hour * 60 + t.tm_min >= threshold || m_boGMOrder)) {
        m_boPreStartWar = true;
        for (auto it = m_AttackWarList.rbegin(); it != m_AttackWarList.rend(); ++it)
          if (TodayOrForced(**it, now)) {
            CallLabel(m_MapCastle, "@preCastleWar");
            break;
          }
      }
      // The whole start hour qualifies: with hour 20, a server that comes up at 20:40 still starts
      // the war, but one that comes up at 21:00 does not. m_boStartWar then blocks a second try
      // that day, even if no registration was due.
      if (t.tm_hour == cfg->nStartCastlewarTime || m_boGMOrder) {
        m_boStartWar = true;
        m_IsCasual = true;
        for (auto it = m_AttackWarList.rbegin(); it != m_AttackWarList.rend(); ++it)
          if (TodayOrForced(**it, now)) {
            m_boUnderWar = true;
            m_boShowOverMsg = false;
            m_WarDate = now;
            break;
          }
        m_boForceWar = false;
        // A game master's order starts the war without any registration. It must be cleared before
        // the war branch below, where the same flag means an order to stop and would end the war
        // in the tick that began it.
        if (m_boGMOrder) {
          m_boGMOrder = false;
          m_boUnderWar = true;
        }
        if (m_boUnderWar) StartWallconquestWar(1);
      }
    }
    // Adding 0 turns the two arrays of different length into plain pointers, so one loop can walk
    // both. Slots holding ghosts are emptied so that the castle does not keep pointing at
    // departing creatures.
    for (TObjUnit* units : {m_Guard + 0, m_Archer + 0}) {
      const int count = units == m_Guard ? kCastleGuardCount : kCastleArcherCount;
      for (int i = 0; i < count; ++i)
        if (units[i].BaseObject && units[i].BaseObject->MsgIsGhost()) units[i].BaseObject = nullptr;
    }
    // Recomputed on each acting tick, so the flag falls back to 0 as soon as no war condition sets
    // it again.
    m_FreeFightFlag = 0;
    TObjUnit* walls[3] = {&m_LeftWall, &m_CenterWall, &m_RightWall};
    if (m_boUnderWar) {
      const std::int64_t elapsed = static_cast<std::int64_t>(TickSince(tick, m_dwStartCastleWarTick));
      // With a war of 7200000 ms and a notice time of 600000 ms, the notice goes out after 6600000
      // ms and names 10 minutes. A war shorter than the notice time gives a negative value and is
      // announced at once.
      const std::int64_t endMsgAt = static_cast<std::int64_t>(cfg->dwCastleWarTime) - cfg->dwShowCastleWarEndMsgTime;
      if (!m_boShowOverMsg && (endMsgAt < 0 || elapsed > endMsgAt)) {
        m_boShowOverMsg = true;
        Broadcast(CastleFmt("[%s 攻城战离结束还有%lld分钟]", m_sName, cfg->dwShowCastleWarEndMsgTime / 60000));
      }
      // Carries out the capture that SetNewMasterGuild recorded. The request is cleared, so one
      // palace win changes the owner once.
      if (cfg->bCastle1 && (m_boGMOrder || m_boMasterGuildChange) && m_NewMasterGuild) {
        m_boMasterGuildChange = false;
        GetCastle(m_NewMasterGuild, 1);
        m_NewMasterGuild = nullptr;
        // The list also holds the guild that owned the castle at the start. An unowned castle with
        // a single attacker has size 1 and the war ends with the capture; an owner plus one
        // attacker makes 2 and the fight goes on.
        if (m_boGMOrder || m_AttackGuildList.size() <= 1) {
          StopWallconquestWar(1);
          return;
        }
      }
      const std::int64_t nowTick = static_cast<std::int64_t>(tick);
      // m_EndTick is 0 until the castle changes hands in this war. After that the countdown runs
      // from the latest capture, since GetCastle sets the tick anew.
      const bool endCountOver = m_EndTick > 0 && nowTick - m_EndTick > cfg->dwCastleEndWarTime;
      if (cfg->bCastle1 || !m_boGMOrder) {
        const std::int64_t freeAt = static_cast<std::int64_t>(cfg->dwCastleWarTime) - cfg->dwFreeFightFlagTime;
        if (freeAt < 0 || elapsed > freeAt || endCountOver) m_FreeFightFlag = 1;
      } else {
        m_FreeFightFlag = 1;
      }
      const bool warTimeOver = cfg->dwCastleWarTime < 0 || elapsed > cfg->dwCastleWarTime;
      // Copied first because StopWallconquestWar clears m_boGMOrder and the log line after it
      // still needs the value.
      const bool gm = m_boGMOrder;
      // With bCastle1 set, the countdown after a capture does not end the war here; only the full
      // war time or an order does.
      if (gm || warTimeOver || (!cfg->bCastle1 && endCountOver)) {
        StopWallconquestWar(1);
        OutDataLogF(">>>维3攻城结束 run：%d, %d, %d, %d", gm ? 1 : 0, cfg->bCastle1 ? 1 : 0, warTimeOver ? 1 : 0,
                    endCountOver ? 1 : 0);
      }
    } else {
      CastleStoneWalls(walls, true);
    }
    SaveTreasuryIfDue();
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TUserCastle::Run", e);
  }
}

void TUserCastle::StartWallconquestWar(std::int32_t trigger) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  m_boGMOrder = false;
  m_boUnderWar = true;
  // Immediate registrations have already put their guilds into this list, so it is emptied before
  // being rebuilt from the registrations; otherwise those guilds would appear twice.
  m_AttackGuildList.clear();
  // Every registration joins this war and is used up, whatever its day.
  for (auto it = m_AttackWarList.rbegin(); it != m_AttackWarList.rend(); ++it)
    if ((*it)->Guild && (*it)->Guild != m_MasterGuild) m_AttackGuildList.push_back((*it)->Guild);
  m_AttackWarList.clear();
  // The owner is skipped in the loop and added once here, so that SetNewMasterGuild can find it if
  // it retakes the castle.
  if (m_MasterGuild) m_AttackGuildList.push_back(m_MasterGuild);
  m_dwStartCastleWarTick = GetTickCount64();
  // Saved after the clear, so that the used registrations are not kept for another war.
  SaveAttackKorvathWall();
  Broadcast(CastleFmt("[%s 攻城战已经开始]", m_sName));
  for (int i = 0; i < 3; ++i) MainDoorControl(true, i);
  if (trigger == 1) CallLabel(m_MapCastle, "@CastleWarStart");
  // A capture made before this war must not start the end countdown in Run.
  m_EndTick = 0;
  if (m_MapPalace && m_host.PalaceWarStarted) m_host.PalaceWarStarted(m_MapPalace, m_nHomeX, m_nHomeY);
}

void TUserCastle::StopWallconquestWar(std::int32_t trigger) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TGameConfig* cfg = g_DataConfig.Get();
  const bool mode1 = cfg && cfg->bCastle1;
  const bool gm = m_boGMOrder;
  // An order that ended the war must not survive it: in peace Run reads the same flag as an order
  // to start, and it overrides the once-a-day limit.
  m_boGMOrder = false;
  m_boUnderWar = false;
  if (mode1)
    OutDataLogF(">>>维2攻城结束 run：%d, %d, %d", gm ? 1 : 0, 1, static_cast<int>(m_AttackGuildList.size()));
  else
    OutDataLog(">>>维3攻城结束");
  m_AttackGuildList.clear();
  SaveConfigFile();
  Broadcast(CastleFmt("[%s 攻城战已经结束]", m_sName));
  TObjUnit* walls[3] = {&m_LeftWall, &m_CenterWall, &m_RightWall};
  CastleStoneWalls(walls, false);
  // Runs after the owner and the war state are final. The argument is an empty name when nobody
  // owns the castle.
  if (trigger == 1) CallLabel(m_MapCastle, "@CastleWarEnd", {m_sOwnGuild});
}

// Refreshes the old and new owners first, then guilds allied to either; skipping the two owners in
// the walk avoids refreshing them twice. Without the guild walk, only the owners are refreshed.
void TUserCastle::RefreshAllyNames(ICreatureGuild* oldOwner, ICreatureGuild* newOwner) {
  if (oldOwner) oldOwner->RefMemberName();
  if (newOwner && newOwner != oldOwner) newOwner->RefMemberName();
  if (!m_host.AllGuilds) return;
  for (ICreatureGuild* other : m_host.AllGuilds()) {
    if (!other || other == oldOwner || other == newOwner) continue;
    if ((oldOwner && oldOwner->IsAllyGuild(other)) || (newOwner && newOwner->IsAllyGuild(other)))
      other->RefMemberName();
  }
}

// Changes and saves the owner before the label runs and names are refreshed, so both see the new
// state. The attack list is left alone, which is what turns the former owner into an attacker
// during a war.
void TUserCastle::GetCastle(ICreatureGuild* guild, std::int32_t trigger) {
  if (!guild) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  ICreatureGuild* old = m_MasterGuild;
  m_MasterGuild = guild;
  m_sOwnGuild = guild->GuildName();
  m_ChangeDate = GetUnixTime();
  SaveMasterFile();
  if (trigger == 1) CallLabel(m_MapCastle, cfg && cfg->bCastle1 ? "@GetCastle1" : "@GetCastle0");
  RefreshAllyNames(old, guild);
  char buf[512];
  std::snprintf(buf, sizeof buf, "[%s 已被 %s 占领]", m_sName.c_str(), m_sOwnGuild.c_str());
  Broadcast(buf);
  m_EndTick = static_cast<std::int64_t>(GetTickCount64());
}

void TUserCastle::CanCelCastle(std::int32_t trigger) {
  const TGameConfig* cfg = g_DataConfig.Get();
  ICreatureGuild* old = m_MasterGuild;
  m_MasterGuild = nullptr;
  m_sOwnGuild.clear();
  m_ChangeDate = GetUnixTime();
  SaveMasterFile();
  if (trigger == 1) CallLabel(m_MapCastle, cfg && cfg->bCastle1 ? "@CancelCastle1" : "@CancelCastle0");
  if (old) old->RefMemberName();
  OutDataLog("[科瓦斯已被清除归属]");
}

// An empty name clears the ownership and still returns false, so false does not mean that nothing
// changed. An unknown guild name leaves the owner as it was.
bool TUserCastle::SetOwnerGuild(const std::string& sGuildName, std::int32_t trigger) {
  if (sGuildName.empty()) {
    CanCelCastle(1);
    return false;
  }
  ICreatureGuild* guild = FindGuild(sGuildName);
  if (!guild) return false;
  GetCastle(guild, trigger);
  return true;
}

// Clears the owner in memory only: no save, no label and no refresh of member names, unlike
// CanCelCastle.
void TUserCastle::NpcReSetCastle() {
  m_sOwnGuild.clear();
  m_MasterGuild = nullptr;
}

void TUserCastle::AddRegistration(ICreatureGuild* guild, std::int32_t nDay, bool boNow) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t now = GetUnixTime();
  auto a = std::make_unique<TAttackerInfo>();
  // Day 0 selects the configured delay, or 4 days without a configuration. The caller must hold
  // m_Lock and pass a guild that is not null.
  a->AttackDate = AddDateTimeOfDay(now, nDay != 0 ? nDay : (cfg ? cfg->nStartCastleWarDays : 4));
  a->sGuildName = guild->GuildName();
  a->Guild = guild;
  if (boNow) {
    a->AttackDate = now;
    m_boForceWar = true;
    // Makes IsAttackGuild answer true for this guild at once, before the war has started.
    m_AttackGuildList.push_back(guild);
  }
  m_AttackWarList.push_back(std::move(a));
  SaveAttackKorvathWall();
}

// The name "*" registers all guilds and succeeds if at least one was found. The owner may be
// registered as well; StartWallconquestWar leaves it out of the attackers.
bool TUserCastle::NpcAddAttacker(const std::string& sGuildName, std::int32_t nDay, bool boNow) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (sGuildName != "*") {
    ICreatureGuild* guild = FindGuild(sGuildName);
    if (!guild) return false;
    AddRegistration(guild, nDay, boNow);
    return true;
  }
  bool any = false;
  if (m_host.AllGuilds)
    for (ICreatureGuild* guild : m_host.AllGuilds()) {
      if (!guild) continue;
      AddRegistration(guild, nDay, boNow);
      any = true;
    }
  return any;
}

// Replaces the existing registrations with one per guild, dated now, whereas NpcAddAttacker adds
// to them. It does not set m_boForceWar, so the war still waits for the start hour.
void TUserCastle::NpcAddAttackerAll() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  m_AttackWarList.clear();
  if (!m_host.AllGuilds) return;
  const std::int64_t now = GetUnixTime();
  for (ICreatureGuild* guild : m_host.AllGuilds()) {
    if (!guild) continue;
    auto a = std::make_unique<TAttackerInfo>();
    a->AttackDate = now;
    a->sGuildName = guild->GuildName();
    a->Guild = guild;
    m_AttackWarList.push_back(std::move(a));
    SaveAttackKorvathWall();
  }
}

std::string TUserCastle::GetWarDate() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (m_AttackWarList.empty()) return {};
  // Takes the first entry in registration order, which need not be the earliest date.
  const std::tm t = LocalTime(m_AttackWarList.front()->AttackDate);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d年%d月%d日", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return buf;
}

std::string TUserCastle::GetAttackWarList() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  std::string text;
  std::int32_t counter = 0;
  std::int64_t prevDay = 0;
  bool first = true;
  for (std::size_t i = 0; i < m_AttackWarList.size(); ++i) {
    const TAttackerInfo& a = *m_AttackWarList[i];
    const std::int64_t day = LocalDayNumber(a.AttackDate);
    // A date heading is written when the day differs from the previous entry, so a day that
    // returns later in the list gets a second heading. The separate first flag is needed because 0
    // in prevDay could itself be a valid day number.
    if (first || day != prevDay) {
      if (!text.empty()) text += "\\";
      const std::tm t = LocalTime(a.AttackDate);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%d年%d月%d日\\", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
      text += buf;
      counter = 0;
    }
    first = false;
    prevDay = day;
    // The width is tested before a name is added, so a line may run past 40 but no name is split.
    // Names of 4 characters count 6 with their quotes; seven make 42, and the eighth begins a new
    // line.
    if (counter > 40) {
      text += "\\";
      counter = 0;
    }
    text += "\"" + a.sGuildName + "\"";
    counter += DialogTextLength(a.sGuildName) + 2;
  }
  return text;
}

}  // namespace quarn
