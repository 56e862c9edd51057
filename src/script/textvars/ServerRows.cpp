// Text variables of the server, the clocks, the player's identity, login,
// position, chat and script fields, social ties and last combat events.
#include <cmath>
#include <cstdio>
#include <ctime>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemViews.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/textvars/TextVarRows.h"
#include "script/textvars/TextVars.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

constexpr char kNone[] = "无";
constexpr char kNobodyInFront[] = "????";
constexpr char kMinutes[] = "分钟";
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int32_t kMaxOfflineDays = 500;
// m_SysVal entries the variables show.
constexpr std::size_t kSysValXueLong = 18, kSysValDevice = 44;

// The settings copy of this moment; rows without one keep their tag.
const TGameConfig* Cfg() { return g_DataConfig.Get(); }

template <class F>
void WithCfg(TVarCtx& c, F f) {
  if (const TGameConfig* cfg = Cfg()) Splice(c, f(*cfg));
}

std::int64_t UnixNow() { return GetUnixTime(); }

// The service's running time as h:m:s without leading zeros.
std::string RunTimeText() {
  const std::uint64_t start = g_dwStartTick.load();
  const std::uint64_t now = GetTickCount64();
  const std::uint64_t s = (now >= start ? now - start : 0) / 1000;
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%llu:%llu:%llu", static_cast<unsigned long long>(s / 3600),
                static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
  return buf;
}

// The machine's running time in days, at most four decimals.
std::string MachineDaysText() {
  struct timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  const double days = (static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6) /
                      static_cast<double>(kMsPerDay);
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.4f", days);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The local date-time of this login (days since 1899-12-30).
TDateTime LogonDateTime(const TPlayObject& p) {
  return p.m_dLogonTime == 0 ? 0 : UnixToLocalDateTime(p.m_dLogonTime);
}

// GetSecFrmDateTime: seconds from the last save to this login.
std::int64_t OfflineSeconds(const TPlayObject& p) {
  return std::llround((LogonDateTime(p) - p.m_UpdateTime) * 86400.0);
}

// GetDayFrmDateTime: calendar days away before this login.
std::int64_t OfflineDays(const TPlayObject& p) {
  const TDateTime logon = LogonDateTime(p);
  if (logon == 0 || p.m_UpdateTime == 0) return 0;
  const double a = std::floor(p.m_UpdateTime), b = std::floor(logon);
  if (b <= a) return 0;
  const double days = b - a;
  return days > kMaxOfflineDays ? kMaxOfflineDays : static_cast<std::int64_t>(days);
}

// The group leader, when the player is in a group whose leader is online.
TPlayObject* GroupLeader(TPlayObject& p) {
  ICreatureGroup* g = p.Group();
  if (!g) return nullptr;
  TPlayObject* leader = TextVarPlayerByUserID(g->GetGroupOwner());
  return leader && ValidCret(leader) ? leader : nullptr;
}

void GuildWhole(TVarCtx& c, std::string (ICreatureGuild::*field)() const) {
  if (ICreatureGuild* g = c.play.m_MyGuild)
    Splice(c, (g->*field)());
  else
    SetWhole(c, kNone);
}

void GuildPoint(TVarCtx& c, std::int32_t (ICreatureGuild::*field)() const) {
  if (ICreatureGuild* g = c.play.m_MyGuild) Splice(c, Dec((g->*field)()));
}

void CartHp(TVarCtx& c, bool max) {
  std::int32_t lost = 0;
  TBaseObject* cart = c.play.EscortCart(lost);
  if (!cart || !ValidCret(cart) || !cart->uAbil) return;
  Splice(c, Dec(max ? cart->uAbil->m_WAbil.MaxHP : cart->uAbil->m_WAbil.HP));
}

void Now(TVarCtx& c, int TDateParts::*field) { Splice(c, Dec(DatePartsOfUnix(UnixNow()).*field)); }

void BankAccount(TVarCtx& c) {
  const TGameConfig* cfg = Cfg();
  if (!cfg) return;
  const std::string* fields[10] = {&cfg->sBankAccount0, &cfg->sBankAccount1, &cfg->sBankAccount2,
                                   &cfg->sBankAccount3, &cfg->sBankAccount4, &cfg->sBankAccount5,
                                   &cfg->sBankAccount6, &cfg->sBankAccount7, &cfg->sBankAccount8,
                                   &cfg->sBankAccount9};
  const char digit = c.name.back();  // "$BANKACCOUNT0" .. "$BANKACCOUNT9"
  if (digit >= '0' && digit <= '9') Splice(c, *fields[digit - '0']);
}

}  // namespace

void AddServerRows(TVarRowTable& t) {
  // ---- server and world ----
  t.Add(2, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return g.Runtime().sRegionServerName.Get(); }); });
  t.Add(3, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return Dec(g.Runtime().iHfCount.load()); }); });
  t.Add(4, [](TVarCtx& c) {
    WithCfg(c, [](const TGameConfig& g) {
      return FormatDatePattern("YYYY/MM/DD-HH:NN:SS", DatePartsOfDateTime(g.Runtime().tHfTime.load()));
    });
  });
  t.Add(5, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return g.sServerIPaddr; }); });
  t.Add(6, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return g.sWebSite; }); });
  t.Add(7, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return g.sBbsSite; }); });
  t.Add(8, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return g.sClientDownload; }); });
  t.Add(9, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return g.sQQ; }); });
  t.Add(10, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return g.sPhone; }); });
  for (int code = 11; code <= 20; ++code) t.Add(code, BankAccount);
  t.Add(21, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return g.sGameGoldName; }); });
  t.Add(22, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return g.sGamePointName; }); });
  t.Add(23, [](TVarCtx& c) { Splice(c, Dec(TextVarUserCount())); });
  t.Add(46, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return std::string(Flag10(g.boDealFaceToFace)); }); });
  t.Add(168, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return DecU(g.dwRevivalTime / 1000); }); });
  t.Add(49, [](TVarCtx& c) { WithCfg(c, [](const TGameConfig& g) { return Dec(g.Getkfday()); }); });
  t.Add(50, [](TVarCtx& c) {
    WithCfg(c, [](const TGameConfig& g) {
      return FormatDatePattern("YYYY-M-D", DatePartsOfDateTime(g.Runtime().dtServiceTime1.load()));
    });
  });
  // Hour, minute and second of the opening time.
  t.Add(51, [](TVarCtx& c) {
    WithCfg(c, [](const TGameConfig& g) {
      return FormatDatePattern("hh:nn:ss", DatePartsOfDateTime(g.Runtime().dtServiceTime1.load()));
    });
  });

  // ---- clocks ----
  t.Add(24, [](TVarCtx& c) { Splice(c, MachineDaysText()); });
  t.Add(25, [](TVarCtx& c) { Splice(c, RunTimeText()); });
  t.Add(26, [](TVarCtx& c) { Splice(c, RunTimeText()); });
  t.Add(27, [](TVarCtx& c) { Splice(c, FormatDatePattern("dddddd,dddd,hh:mm:ss", DatePartsOfUnix(UnixNow()))); });
  t.Add(28, [](TVarCtx& c) { Now(c, &TDateParts::year); });
  t.Add(29, [](TVarCtx& c) { Now(c, &TDateParts::month); });
  t.Add(30, [](TVarCtx& c) { Now(c, &TDateParts::day); });
  t.Add(31, [](TVarCtx& c) { Now(c, &TDateParts::hour); });
  t.Add(32, [](TVarCtx& c) { Now(c, &TDateParts::minute); });
  t.Add(33, [](TVarCtx& c) { Now(c, &TDateParts::second); });
  // The local clock read as if it were UTC (the zone's offset added).
  t.Add(160, [](TVarCtx& c) {
    const std::int64_t now = UnixNow();
    const std::tm lt = LocalTime(now);
    Splice(c, Dec(now + lt.tm_gmtoff));
  });
  // True Unix time.
  t.Add(161, [](TVarCtx& c) { Splice(c, Dec(static_cast<std::int32_t>(UnixNow()))); });
  t.Add(172, [](TVarCtx& c) { Splice(c, DecU(static_cast<std::uint32_t>(GetTickCount64()))); });

  // ---- the NPC ----
  t.Add(118, [](TVarCtx& c) { Splice(c, c.npc ? c.npc->m_sCharName : std::string()); });

  // ---- identity, account and client ----
  t.Add(140, [](TVarCtx& c) { Splice(c, c.play.m_sCharName); });
  t.Add(139, [](TVarCtx& c) { Splice(c, c.play.m_sUserID); });
  t.Add(138, [](TVarCtx& c) { Splice(c, c.play.m_sAccount); });
  t.Add(173, [](TVarCtx& c) { SpliceClient(c, c.play.m_sNewCharName); });
  t.Add(253, [](TVarCtx& c) { Splice(c, c.play.m_sIPaddr); });
  t.Add(254, EmptyRow);
  t.Add(156, [](TVarCtx& c) { SpliceClient(c, c.play.m_sClientInfo); });
  t.Add(121, [](TVarCtx& c) { Splice(c, Dec(c.play.m_btClientType)); });
  t.Add(119, [](TVarCtx& c) { Splice(c, Dec(c.play.m_ScreenWidth)); });
  t.Add(120, [](TVarCtx& c) { Splice(c, Dec(c.play.m_ScreenHeight)); });
  t.Add(137, [](TVarCtx& c) { Splice(c, DecU(c.play.m_SysVal[kSysValDevice])); });
  t.Add(36, [](TVarCtx& c) { Splice(c, Dec(c.play.m_Simulator)); });
  t.Add(122, [](TVarCtx& c) { SpliceClient(c, c.play.m_sWeChatKey); });
  t.Add(123, [](TVarCtx& c) { SpliceClient(c, c.play.m_sReWeChatKey); });
  t.Add(124, [](TVarCtx& c) { SpliceClient(c, c.play.m_sNickName); });
  t.Add(125, [](TVarCtx& c) { SpliceClient(c, c.play.m_sOpenId); });
  t.Add(126, [](TVarCtx& c) { SpliceClient(c, c.play.m_sWeChatType); });

  // ---- login and offline time ----
  t.Add(52, [](TVarCtx& c) { Splice(c, Dec(c.play.m_LoginState)); });
  t.Add(232, [](TVarCtx& c) { Splice(c, DateTimeText(DatePartsOfUnix(c.play.m_dLogonTime))); });
  t.Add(234, [](TVarCtx& c) {
    Splice(c, DecU(TickSince(GetTickCount64(), c.play.m_dwLogonTick) / 60000) + kMinutes);
  });
  t.Add(129, [](TVarCtx& c) { Splice(c, Dec(OfflineDays(c.play))); });
  t.Add(130, [](TVarCtx& c) { Splice(c, Dec(OfflineSeconds(c.play))); });
  t.Add(131, [](TVarCtx& c) { Splice(c, Dec(OfflineSeconds(c.play) / 60)); });
  t.Add(132, [](TVarCtx& c) { Splice(c, Dec(OfflineSeconds(c.play) / 3600)); });

  // ---- position and map ----
  t.Add(177, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nCurrX)); });
  t.Add(178, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nCurrY)); });
  t.Add(191, [](TVarCtx& c) { Splice(c, Dec(c.play.m_btDirection)); });
  t.Add(142, [](TVarCtx& c) { Splice(c, c.play.m_PEnvir ? c.play.m_PEnvir->sMapName : std::string()); });
  t.Add(141, [](TVarCtx& c) {
    if (!ValidCret(&c.play)) return;
    Splice(c, c.play.m_PEnvir ? c.play.m_PEnvir->sMapDesc : std::string());
  });
  t.Add(48, [](TVarCtx& c) { Splice(c, c.play.m_sOldMap); });
  t.Add(159, [](TVarCtx& c) {
    const TEnvirnoment* e = c.play.m_PEnvir;
    Splice(c, e && e->m_boMirror ? Dec(e->m_StartTick.CurrDiff() / 1000) : std::string("0"));
  });
  t.Add(39, [](TVarCtx& c) {
    const Tick due = c.play.m_dwTimeRecallTick, now = GetTickCount64();
    Splice(c, due == 0 || now >= due ? std::string("0") : DecU((due - now) / 1000));
  });

  // ---- chat and script fields ----
  t.Add(34, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nChatChannel)); });
  t.Add(35, [](TVarCtx& c) { SpliceClient(c, c.play.m_sChatMsg); });
  t.Add(273, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nRandomNo)); });
  t.Add(157, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nLastMailOpTypeId)); });
  t.Add(158, [](TVarCtx& c) { Splice(c, Dec(c.play.m_CurrTaskID)); });
  t.Add(47, [](TVarCtx& c) { Splice(c, DecU(c.play.m_SysVal[kSysValXueLong])); });
  t.Add(53, [](TVarCtx& c) { Splice(c, Flag10(c.play.m_boQuavItemBoxOpened)); });
  t.Add(192, [](TVarCtx& c) {
    const std::int32_t n = c.play.m_LastBoxData.nCanCount - 1;
    Splice(c, Dec(n > 0 ? n : 0));
  });
  t.Add(233, [](TVarCtx& c) { SpliceClient(c, c.play.m_sStallName); });
  t.Add(1, [](TVarCtx& c) {
    TBaseObject* other = c.play.GetPoseCreate(true);
    const bool facing = other && ValidCret(other) && other->GetPoseCreate(true) == &c.play && other->m_wRaceServer == 0;
    Splice(c, facing ? other->m_sCharName : std::string(kNobodyInFront));
  });

  // ---- guild, group, spouse and followers ----
  t.Add(163, [](TVarCtx& c) { GuildWhole(c, &ICreatureGuild::GuildName); });
  t.Add(162, [](TVarCtx& c) { GuildWhole(c, &ICreatureGuild::Notice); });
  t.Add(195, [](TVarCtx& c) { Splice(c, c.play.m_sGuildRankName); });
  t.Add(274, [](TVarCtx& c) { GuildPoint(c, &ICreatureGuild::BuildPoint); });
  t.Add(275, [](TVarCtx& c) { GuildPoint(c, &ICreatureGuild::Aurae); });
  t.Add(276, [](TVarCtx& c) { GuildPoint(c, &ICreatureGuild::Stability); });
  t.Add(278, [](TVarCtx& c) { GuildPoint(c, &ICreatureGuild::Flourishing); });
  t.Add(179, [](TVarCtx& c) {
    TPlayObject* leader = GroupLeader(c.play);
    ICreatureGroup* g = leader ? leader->Group() : nullptr;
    Splice(c, Dec(g ? g->GetGroupCount() : 0));
  });
  t.Add(180, [](TVarCtx& c) {
    TPlayObject* leader = GroupLeader(c.play);
    Splice(c, leader ? leader->m_sCharName : std::string());
  });
  t.Add(78, [](TVarCtx& c) { Splice(c, c.play.m_sDearName); });
  t.Add(165, [](TVarCtx& c) { Splice(c, c.play.m_sDarlingpetName); });
  t.Add(277, [](TVarCtx& c) { Splice(c, Dec(static_cast<std::int64_t>(c.play.m_SlaveList.size()))); });
  t.Add(127, [](TVarCtx& c) { CartHp(c, false); });
  t.Add(128, [](TVarCtx& c) { CartHp(c, true); });

  // ---- last combat events ----
  t.Add(133, [](TVarCtx& c) { Splice(c, FilterShowName(c.play.m_sKillMonName)); });
  t.Add(134, [](TVarCtx& c) { Splice(c, c.play.m_sKillMonName); });
  t.Add(135, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nKillMonX)); });
  t.Add(136, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nKillMonY)); });
  t.Add(170, [](TVarCtx& c) { Splice(c, c.play.m_sByKillName); });
  t.Add(171, [](TVarCtx& c) { Splice(c, c.play.m_sByKillName); });
  t.Add(164, [](TVarCtx& c) { Splice(c, c.play.m_sByKillName); });
  t.Add(166, [](TVarCtx& c) { Splice(c, c.play.m_sTargetFullName); });
  t.Add(167, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nLastSkillId)); });
  t.Add(199, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nNpcdamage)); });
  t.Add(198, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nCurrExp)); });
}

}  // namespace quarn
