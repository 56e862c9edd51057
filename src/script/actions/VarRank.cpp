// Rankings and calculations: SORTHUMVAR, SORTVARSTR, MAKELONGNUM,
// FORMULATION, SETSCRIPTFLAG and SENDREDVARTOCLIENT.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/Formula.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/VarSort.h"
#include "foundation/records/NpcTextScan.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/actions/VarKit.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "engine/startup/Placeholders.h"

namespace quarn {

namespace var_rank {

// Each number is the command id that RegisterVarRankActions ties to one handler.
constexpr std::int32_t kCmdSortHumVar = 381, kCmdSortVarStr = 903, kCmdMakeLongNum = 729, kCmdFormulation = 868,
                       kCmdSetScriptFlag = 300, kCmdSendRedVar = 947;
// Values of nParam4 in DoSortHumVar; a value outside these three ends the command with nothing
// written.
constexpr std::int64_t kSourceAllCharacters = 0, kSourceOnline = 1, kSourceGuilds = 2;
// A top count above this pads no further (two variables a position), so a
// huge top count cannot stall the map thread; the online and guild
// rankings write no more positions than this either.
constexpr std::int64_t kMaxRankPositions = 1000;

// One contender of a ranking, a character or a guild, with the number it is ordered by.
struct TRankEntry {
  std::string name;
  std::int64_t value = 0;
};

// Text that does not parse as a 32-bit number ranks as 0, so its holder still takes a place.
std::int32_t RankInt32(const std::string& s) {
  std::int32_t n = 0;
  return ParseVarInt32(s, n) ? n : 0;
}

// The rankings' shell sort: its order of equal values is the ranking's.
void SortEntries(std::vector<TRankEntry>& rows, bool desc) {
  // Both comparisons are strict, so two equal values never count as being in the wrong order. With
  // desc, 5 goes ahead of 3; without it, 3 goes ahead of 5.
  ShellSortBy(rows, [desc](const TRankEntry& x, const TRankEntry& y) {
    return desc ? x.value < y.value : x.value > y.value;
  });
}

// Positions 1 to top (0: every entry): names and values into the prefixed
// variables; positions past the entries get an empty name and 0.
void WriteRanking(IScriptPlayer* p, const std::vector<TRankEntry>& rows, std::int64_t top, const std::string& sNamePfx,
                  const std::string& sValuePfx) {
  // The cap follows the default, so it also limits a full listing: 1500 entries with top 0 give
  // 1000 positions. With 3 entries and top 5, positions 4 and 5 are written as blanks, which
  // clears what a longer ranking left there.
  if (top <= 0) top = static_cast<std::int64_t>(rows.size());
  top = std::min(top, kMaxRankPositions);
  IVarActor* actor = VarActorOf(p);
  for (std::int64_t i = 1; i <= top; ++i) {
    // Positions count from 1 and rows from 0, so this test must hold before rows[i - 1] is read.
    const bool has = static_cast<std::size_t>(i) <= rows.size();
    const std::string pos = std::to_string(i);
    SetValueOfName(sNamePfx + pos, has ? rows[i - 1].name : std::string(), actor, false);
    SetValueOfName(sValuePfx + pos, has ? std::to_string(rows[i - 1].value) : std::string("0"), actor, false);
  }
}

// sParam1 names the ranked variable, sParam2 and sParam3 are the prefixes for names and values,
// nParam5 gives the direction and nParam6 the top count. The online and guild sources collect rows
// here and share WriteRanking; the all-characters source gets finished name and value pairs and
// returns from its own case.
void DoSortHumVar(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo& a) {
  const std::string name = UpperAscii(a.sParam1);
  std::vector<TRankEntry> rows;
  switch (a.nParam4) {
    case kSourceAllCharacters: {
      if (IsKuaFu()) return;
      TVarDbLink db = VarDb();
      if (!db.SortHumVar) {
        NotPresent("game database workers", "SortHumVar");
        return;
      }
      // The game database ranks and names the variables to set: at least
      // one position per holder, padded to the top count. Runs on this
      // thread under the database worker's lock (the stall is measured by
      // the ranking benchmark).
      std::vector<std::pair<std::string, std::string>> sets;
      // Clamped while still 64 bits wide, so the cast cannot wrap: 5000 becomes 1000 and -3
      // becomes 0.
      const std::int32_t top = static_cast<std::int32_t>(std::clamp<std::int64_t>(a.nParam6, 0, kMaxRankPositions));
      // On failure nothing is set, so the variables keep their earlier ranking.
      if (!db.SortHumVar(name, a.sParam2, a.sParam3, top, a.nParam5 == 1 ? 1 : 0, sets)) return;
      IVarActor* actor = VarActorOf(p);
      for (const auto& [var, value] : sets) SetValueOfName(var, value, actor, false);
      return;
    }
    case kSourceOnline: {
      std::vector<TPlayObject*> online;
      TDispatchWorld world = DispatchWorld();
      if (world.OnlinePlayers) world.OnlinePlayers(online);
      // With nobody online the variables keep what they held, instead of being blanked.
      if (online.empty()) return;
      for (TPlayObject* o : online) {
        // A player without the variable still takes part, with the value 0; in the guild ranking
        // such a guild is left out.
        auto v = o->Vart().GetSaveVar(name);
        rows.push_back({o->m_sCharName, v ? RankInt32(v->sValue) : 0});
      }
      SortEntries(rows, a.nParam5 != 0);
      break;
    }
    case kSourceGuilds: {
      TVarGuildLink link = VarGuilds();
      std::vector<IScriptGuildVars*> guilds;
      if (link.All) link.All(guilds);
      // Only the guilds that hold the variable take part.
      for (IScriptGuildVars* g : guilds)
        if (auto v = g->Getvar(name)) rows.push_back({g->GuildName(), RankInt32(v->sValue)});
      // No guild holds the variable: the earlier ranking stays.
      if (rows.empty()) return;
      SortEntries(rows, a.nParam5 != 0);
      break;
    }
    default:
      return;
  }
  WriteRanking(p, rows, a.nParam6, a.sParam2, a.sParam3);
}

void DoSortVarStr(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty()) {
    ScriptActionError(npc, p, "", a, "SORTVARSTR");
    return;
  }
  IVarActor* actor = VarActorOf(p);
  const std::string list = GetValueOfName(UpperAscii(a.sParam1), actor);
  // The sorted list goes back into the variable it was read from.
  const std::string sorted = SortVarString(list, static_cast<int>(a.nParam2), a.nParam3 == 0, a.nParam4 == 1);
  SetValueOfName(a.sParam1, sorted, actor, false);
}

void DoMakeLongNum(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  // The numbers already parsed from the line are the fallback: a half whose lookup fails is logged
  // and keeps its parsed number, and the result is still written.
  std::int64_t high = a.nParam2, low = a.nParam3;
  std::int32_t v = 0;
  if (ConditionOfGetValValue(p, a.sParam2, v))
    high = v;
  else
    ScriptActionError(npc, p, "", a, "ActionOfMAKELONGNUM出错");
  if (ConditionOfGetValValue(p, a.sParam3, v))
    low = v;
  else
    ScriptActionError(npc, p, "", a, "ActionOfMAKELONGNUM出错");
  // Each half keeps its low 16 bits: high 1 and low 2 give 65538, and a half of -1 counts as
  // 65535. The unsigned result prints without a minus sign even when the top bit is set.
  const std::uint32_t result = static_cast<std::uint32_t>(((static_cast<std::uint64_t>(high) & 0xFFFFu) << 16) |
                                                          (static_cast<std::uint64_t>(low) & 0xFFFFu));
  SetValueOfName(a.sParam1, std::to_string(result), VarActorOf(p), false);
}

// Casting a double outside the integer's range is undefined in C++, so such values are settled
// before the cast.
std::int64_t ClampToInt64(double x) {
  // The largest double below 2^63; whatever passes the two tests lies strictly inside the 64-bit
  // range.
  constexpr double kHi = 9.2233720368547748e18;
  if (std::isnan(x)) return 0;
  if (x >= kHi) return std::numeric_limits<std::int64_t>::max();
  if (x <= -kHi) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

void DoFormulation(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty()) return;
  double x = 0;
  // Stays the answer when the formula cannot be computed. A formula whose value is -1 writes the
  // same text.
  std::string out = "-1";
  if (ComputeFormulation(Utf8ToGbk(a.sParam1), x)) {
    // Remains 0 when x is 0 and, in the rounding branches, when x is not a number, since both
    // comparisons then fail.
    std::int64_t r = 0;
    // With nParam3 equal to 1 the fraction is cut off, so 2.5 gives 2 and -2.5 gives -2. Otherwise
    // halves round away from zero, giving 3 and -3.
    if (a.nParam3 == 1)
      r = ClampToInt64(std::trunc(x));
    else if (x > 0)
      r = ClampToInt64(std::trunc(x + 0.5));
    else if (x < 0)
      r = ClampToInt64(std::trunc(x - 0.5));
    out = std::to_string(r);
  }
  SetValueOfName(a.sParam2, out, VarActorOf(p), false);
}

void DoSetScriptFlag(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  // The default of -1 sends an unreadable flag number to the error line instead of to flag 0.
  const std::int64_t flag = StrToInt32Def(a.sParam1, -1);
  const bool on = StrToInt32Def(a.sParam2, 0) == 1;
  if (flag == 0) {
    if (TPlayObject* po = VarPlayOf(p)) po->m_boSendMsgFlag = on;
  } else if (flag == 1) {
    if (LiveScriptPlayer(p)) p->ChangeItemNameFlag() = on;
  } else {
    ScriptActionError(npc, p, "", a, "SETSCRIPTFLAG");
  }
}

void DoSendRedVar(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo&) {
  // Only raises the mark on the player; nothing is sent from within this call.
  if (TPlayObject* po = VarPlayOf(p)) po->m_boRedPointSendNow = true;
}

}  // namespace var_rank

void RegisterVarRankActions() {
  using namespace var_rank;
  RegisterNpcAction(kCmdSortHumVar, &DoSortHumVar);
  RegisterNpcAction(kCmdSortVarStr, &DoSortVarStr);
  RegisterNpcAction(kCmdMakeLongNum, &DoMakeLongNum);
  RegisterNpcAction(kCmdFormulation, &DoFormulation);
  RegisterNpcAction(kCmdSetScriptFlag, &DoSetScriptFlag);
  RegisterNpcAction(kCmdSendRedVar, &DoSendRedVar);
}

}  // namespace quarn
