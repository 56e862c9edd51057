// Tests on the world around the target: his map and cell, the counts of a
// map or a square, map flags and cells, the server's name, the calendar, a
// weighted chance and whether a named player is online.
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/conditions/CondKit.h"
#include "script/conditions/Conditions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/maps/StartPointManage.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {
// Guards g_condWorld, which SetCondWorld replaces and CondWorld reads.
std::mutex g_condWorldMu;
TCondWorld g_condWorld;
}  // namespace

void SetCondWorld(TCondWorld world) {
  std::lock_guard<std::mutex> g(g_condWorldMu);
  g_condWorld = std::move(world);
}

// Returns a copy, so the callbacks run after the lock is released and a later SetCondWorld does
// not take them away from a test in progress. Callers check a callback before using it, since it
// may not be set.
TCondWorld CondWorld() {
  std::lock_guard<std::mutex> g(g_condWorldMu);
  return g_condWorld;
}

namespace world_tests {

using Info = TQuestConditionInfo;

// Null for an empty name, for a map that is not found and when there is no map manager; each
// caller decides whether that is a bad line or a plain false.
TEnvirnoment* MapNamed(const std::string& name) {
  TMapManager* m = EnvirMapManager();
  return m && !name.empty() ? m->FindMap(name) : nullptr;
}

std::int32_t HumansOn(TEnvirnoment* e) {
  TPlayManager* pm = PlayManageOf(e);
  return pm ? pm->GetMapHum() : 0;
}

TMonManage* MonstersOf(TEnvirnoment* e) { return MonManageOf(e); }

// A square with its edges and corners included: r = 2 around 10,10 covers 8 to 12 on both axes,
// and r = 0 only the centre cell. A negative r never holds. The 64-bit arguments keep differences
// of 32-bit coordinates from overflowing.
bool InSquare(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy, std::int64_t r) {
  return std::abs(x - cx) <= r && std::abs(y - cy) <= r;
}

// ---- where the target stands ----

bool InSafeZone(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && po->InSafeZone();
}

bool OnMapNamed(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_PEnvir && UpperAscii(po->m_PEnvir->sMapName) == UpperAscii(c.sParam1);
}

bool HumInRange(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po || !po->m_PEnvir) return false;
  // Blanks around the map name are trimmed here, which OnMapNamed does not do; both ignore case.
  if (UpperAscii(po->m_PEnvir->sMapName) != UpperAscii(TrimBlanks(c.sParam1))) return false;
  return InSquare(po->m_nCurrX, po->m_nCurrY, static_cast<std::int32_t>(c.nParam2),
                  static_cast<std::int32_t>(c.nParam3), static_cast<std::int32_t>(c.nParam4));
}

bool InMapRange(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int64_t x = -1, y = -1, r = -1;
  // Every parameter is read before the map is compared, so a bad line is reported even when the
  // player stands on some other map.
  const bool ok = !c.sParam1.empty() && CondNumberOrVar(p, c.sParam2, x) && CondNumberOrVar(p, c.sParam3, y) &&
                  CondNumberOrVar(p, c.sParam4, r);
  if (!ok) {
    ScriptConditionError(npc, p, c, "CHECKINMAPRANGE");
    return false;
  }
  return CondSameNoCase(po->m_sMapName, c.sParam1) && InSquare(po->m_nCurrX, po->m_nCurrY, x, y, r);
}

// ---- counts ----

bool CheckHum(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TEnvirnoment* e = MapNamed(c.sParam1);
  if (!e) return false;
  // Starts from the parsed number, which a variable named in the same parameter replaces. The
  // comparison is "at least": 5 humans satisfy 5 but not 6.
  std::int32_t n = static_cast<std::int32_t>(c.nParam2);
  ConditionOfGetValValue(p, c.sParam2, n);
  return HumansOn(e) >= n;
}

bool CheckMonMap(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TEnvirnoment* e = MapNamed(c.sParam1);
  std::int64_t n = -1;
  if (!CondNumberOrVar(p, c.sParam2, n) || !e) {
    ScriptConditionError(npc, p, c, "CHECKMONMAP");
    return false;
  }
  TMonManage* m = MonstersOf(e);
  // A map without a monster manager counts as 0 monsters rather than as a bad line, so a wanted
  // number of 0 holds there.
  return (m ? m->GetMapMonster() : 0) >= n;
}

bool MapHumanCount(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  std::int64_t n = Str_ToInt(c.sParam3, -1);
  bool ok = n >= 0 && !c.sParam2.empty();
  if (!ok) {
    std::int32_t v = 0;
    // Reached when the plain number did not do; the text is then tried as the name of a variable.
    if (ConditionOfGetValValue(p, c.sParam3, v)) {
      n = v;
      ok = true;
    }
  }
  if (!ok) {
    ScriptConditionError(npc, p, c, "CHECKMAPHUMANCOUNT");
    return false;
  }
  // The map name may come from a variable. An unknown map gives a plain false, while MapMonCount
  // reports it as a bad line.
  TEnvirnoment* e = MapNamed(CondTextOrVar(p, c.sParam1));
  return e && CmpG(CondOp(c.sParam2), HumansOn(e), n);
}

bool MapMonCount(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TEnvirnoment* e = MapNamed(c.sParam1);
  std::int64_t n = -1;
  if (!CondNumberOrVar(p, c.sParam3, n) || !e || c.sParam2.empty()) {
    ScriptConditionError(npc, p, c, "CHECKMAPMONCOUNT");
    return false;
  }
  TMonManage* m = MonstersOf(e);
  return CmpG(CondOp(c.sParam2), m ? m->GetMapMonster() : 0, n);
}

bool MapSameMonCount(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  TEnvirnoment* e = MapNamed(c.sParam1);
  if (!e) return false;
  TMonManage* m = MonstersOf(e);
  // Only the low byte of the fifth parameter is tested as a flag, so 256 counts as off and 1 as
  // on.
  const std::int64_t count = m ? m->GetMapMonster(c.sParam2, (c.nParam5 & 0xFF) != 0) : 0;
  return CmpS(CondOp(c.sParam3), count, c.nParam4);
}

enum class TRangeCount { Monsters, NamedMonsters, Humans };

// The square counts: map, [name,] x, y, range, operator, count.
bool RangeCount(TNormNpc& npc, IScriptPlayer* p, const Info& c, TRangeCount kind, const char* word) {
  // Position of x in the parameter list; the others follow from it. Without a name x is 2, y 3,
  // the range 4, the operator 5 and the count 6. With a name in second place each moves up by one,
  // so the count is 7.
  const int at = kind == TRangeCount::NamedMonsters ? 3 : 2;
  TEnvirnoment* e = MapNamed(c.sParam1);
  std::int64_t x = -1, y = -1, r = -1, n = -1;
  const bool ok = CondNumberOrVar(p, c.Param(at), x) && CondNumberOrVar(p, c.Param(at + 1), y) &&
                  CondNumberOrVar(p, c.Param(at + 2), r) && CondNumberOrVar(p, c.Param(at + 4), n);
  if (!ok || !e) {
    ScriptConditionError(npc, p, c, word);
    return false;
  }
  const auto ix = static_cast<std::int32_t>(x), iy = static_cast<std::int32_t>(y), ir = static_cast<std::int32_t>(r);
  std::int64_t count = 0;
  // Humans come from the play manager and monsters from the monster manager. If the one needed is
  // absent, the count is 0 and is still compared.
  if (kind == TRangeCount::Humans) {
    TPlayManager* pm = PlayManageOf(e);
    count = pm ? pm->GetMapRageHuman(ix, iy, ir, 0, nullptr) : 0;
  } else if (TMonManage* m = MonstersOf(e)) {
    // An asterisk leads to the same call as the kind without a name.
    const std::string name = kind == TRangeCount::NamedMonsters && c.sParam2 != "*" ? c.sParam2 : std::string();
    count = m->GetMapRangeMonster(ix, iy, ir, name);
  }
  return CmpG(CondOp(c.Param(at + 3)), count, n);
}

bool RangeMonCount(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return RangeCount(npc, p, c, TRangeCount::Monsters, "CHECKRANGEMONCOUNT");
}
bool RangeMonCountEx(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return RangeCount(npc, p, c, TRangeCount::NamedMonsters, "CHECKRANGEMONCOUNTEX");
}
bool RangeHumCount(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return RangeCount(npc, p, c, TRangeCount::Humans, "CHECKRANGEHUMCOUNT");
}

// ---- map identity and cells ----

bool MirrorMap(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  TEnvirnoment* e = MapNamed(c.sParam1);
  return e && e->m_boMirror;
}

bool MapGroup(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TEnvirnoment* e = MapNamed(c.sParam1);
  if (!e) {
    ScriptConditionError(npc, p, c, "CHECKMAPGROUP");
    return false;
  }
  return e->Flag.sMapGroup == c.sParam2;
}

bool GridAttr(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  const auto x = static_cast<std::int32_t>(c.nParam2), y = static_cast<std::int32_t>(c.nParam3);
  // Row 0 and column 0 are refused along with negative coordinates, before the map is looked up.
  if (x <= 0 || y <= 0) return false;
  TEnvirnoment* e = MapNamed(c.sParam1);
  if (!e) return false;
  // The fourth parameter selects the question: 1 whether the cell can be walked on, 2 whether it
  // lies in a start point's safe zone, 3 whether it belongs to the castle's war area. Other values
  // answer false.
  switch (static_cast<std::int32_t>(c.nParam4)) {
    case 1: return e->CanWalk(x, y, false, nullptr);
    case 2: {
      TStartPointManager* sp = StartPointMgr();
      return sp && sp->InSafeZone(x, y, e->sMapName);
    }
    case 3: {
      ICreatureCastle* castle = CreatureCastle();
      return castle && castle->InWarArea(e, x, y);
    }
    default: return false;
  }
}

// ---- server and calendar ----

bool ServerName(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  return c.sParam1 == g_DataConfig->sServerName;
}

// Without a positive end the span is a single value: 15 and 0 hold only on 15. Otherwise both ends
// count, so 10 and 20 hold from 10 through 20. A span does not wrap round: 25 to 5 never holds.
bool InCalendarSpan(std::int64_t from, std::int64_t to, int now) {
  const auto f = static_cast<std::int32_t>(from), t = static_cast<std::int32_t>(to);
  return t <= 0 ? now == f : f <= now && now <= t;
}

bool DayOfMonth(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  return InCalendarSpan(c.nParam1, c.nParam2, LocalTime(GetUnixTime()).tm_mday);
}

bool MonthOfYear(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  // tm_mon counts from 0, so one is added to make January 1.
  return InCalendarSpan(c.nParam1, c.nParam2, LocalTime(GetUnixTime()).tm_mon + 1);
}

bool RandomEx(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  if (!LiveScriptPlayer(p)) return false;
  if (c.sParam1.empty() || c.sParam2.empty()) {
    ScriptConditionError(npc, p, c, "RANDOMEX");
    return false;
  }
  std::int64_t a = -1, b = -1;
  if (!CondNumberOrVar(p, c.sParam1, a) || !CondNumberOrVar(p, c.sParam2, b)) return false;
  // The test holds when the draw is not above a: with a = 2 and b = 5, draws of 0, 1 and 2
  // succeed. A b of 0 or less skips the draw and uses 0, so any a from 0 up then holds.
  const std::int64_t r = b > 0 ? GameRandom(static_cast<std::int32_t>(b)) : 0;
  return a >= r;
}

bool UserOnline(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  const std::string name = CondTextOrVar(p, c.sParam1);
  TCondWorld w = CondWorld();
  IWorldPlayer* other = w.PlayerByName ? w.PlayerByName(name) : nullptr;
  TPlayObject* po = other ? other->AsPlayObject() : nullptr;
  // Being found by name is not enough: the player must also be live, be past the login notice and
  // not be marked OffLine.
  return po && ValidCret(po) && po->LoginNoticeDone() && !po->OffLine();
}

// ---- map modes ----

struct TMapMode {
  const char* word;
  bool (*flag)(const TMapFlag& f);
  // Builds the text stored in the script's variable. It is called whether or not the flag is set.
  std::string (*detail)(const TMapFlag& f);
};

std::string NoDetail(const TMapFlag&) { return {}; }
std::string WalkText(bool b) { return b ? "-1" : "0"; }

// Both macros turn an expression on f into a lambda without captures, which converts to the plain
// function pointers of TMapMode. This one leaves the detail empty.
#define QUARN_MODE(w, expr) {w, [](const TMapFlag& f) -> bool { return (expr); }, &NoDetail}
#define QUARN_MODE_D(w, expr, det) \
  {w, [](const TMapFlag& f) -> bool { return (expr); }, [](const TMapFlag& f) -> std::string { return (det); }}
// MapMode takes the first entry whose word matches. The two NOTALLOWUSEMAGIC and NOALLOWUSEITEMS
// modes have no flag of their own and are on when their list has text. Paired values are joined by
// a separator: a DECHP time of 10 and 5 points give "10/5", REVIVAL uses a colon and NEEDLEVELTIME
// a bar.
const TMapMode kMapModes[] = {
    QUARN_MODE("SAFE", f.boSAFE),
    QUARN_MODE("DARK", f.boDarkness),
    QUARN_MODE("FIGHT", f.boFightZone),
    QUARN_MODE("FIGHT2", f.boFight2Zone),
    QUARN_MODE("FIGHT3", f.boFight3Zone),
    QUARN_MODE("FIGHT4", f.boFight4Zone),
    QUARN_MODE("FIGHT5", f.boFIGHT5Zone),
    QUARN_MODE("KILLER", f.boKiller),
    QUARN_MODE("MISSION", f.boMISSION),
    QUARN_MODE("QUIZ", f.boQUIZ),
    QUARN_MODE_D("NOTALLOWUSEMAGIC", !f.sNOTALLOWUSEMAGIC.empty(), f.sNOTALLOWUSEMAGIC),
    QUARN_MODE_D("NOALLOWUSEITEMS", !f.sNOALLOWUSEITEMS.empty(), f.sNOALLOWUSEITEMS),
    QUARN_MODE_D("NORECONNECT", f.boNORECONNECT, f.sNoReConnectMap),
    QUARN_MODE_D("EXPRATE", f.boEXPRATE, std::to_string(f.nEXPRATE)),
    QUARN_MODE_D("PKWINLEVEL", f.boPKWINLEVEL, std::to_string(f.nPKWINLEVEL)),
    QUARN_MODE_D("PKWINEXP", f.boPKWINEXP, std::to_string(f.nPKWINEXP)),
    QUARN_MODE_D("PKLOSTLEVEL", f.boPKLOSTLEVEL, std::to_string(f.nPKLOSTLEVEL)),
    QUARN_MODE_D("PKLOSTEXP", f.boPKLOSTEXP, std::to_string(f.nPKLOSTEXP)),
    QUARN_MODE_D("DECHP", f.boDECHP, std::to_string(f.nDECHPTIME) + "/" + std::to_string(f.nDECHPPOINT)),
    QUARN_MODE_D("INCHP", f.boINCHP, std::to_string(f.nINCHPTIME) + "/" + std::to_string(f.nINCHPPOINT)),
    QUARN_MODE_D("RUNHUMAN", f.boRUNHUMAN, WalkText(f.boWalkHum)),
    QUARN_MODE("NORUNHUMAN", f.boNORUNHUMAN),
    QUARN_MODE_D("RUNMON", f.boRUNMON, WalkText(f.boWalkMON)),
    QUARN_MODE("WALKMON", f.boWalkMON),
    QUARN_MODE("NORUNMON", f.boNORUNMON),
    QUARN_MODE("NEEDHOLE", f.boNEEDHOLE),
    QUARN_MODE("NORECALL", f.boNORECALL),
    QUARN_MODE("NODEAL", f.boNoDeal),
    QUARN_MODE("NOGUILDRECALL", f.boNOGUILDRECALL),
    QUARN_MODE("NODEARRECALL", f.boNODEARRECALL),
    QUARN_MODE("NOMASTERRECALL", f.boNOMASTERRECALL),
    QUARN_MODE("NORANDOMMOVE", f.boNORANDOMMOVE),
    QUARN_MODE("NODRUG", f.boNODRUG),
    QUARN_MODE("MINE", f.boMINE),
    QUARN_MODE("NOPOSITIONMOVE", f.boNOPOSITIONMOVE),
    QUARN_MODE("CARSTOPENTER", f.boCarStopEnter),
    QUARN_MODE("NOUSESTORAGE", f.boNOUSESTORAGE),
    QUARN_MODE("NODROPUSEITEMS", f.boNODROPUSEITEMS),
    QUARN_MODE("DELDROPITEM", f.boDELDROPITEM),
    QUARN_MODE_D("REVIVAL", f.boREVIVAL, std::to_string(f.nREVIVALXVALUE) + ":" + std::to_string(f.nREVIVALNVALUE)),
    QUARN_MODE_D("NODROPITEMFILENAME", f.boNODROPITEMFILENAME, f.sNODROPITEMFILENAME),
    QUARN_MODE_D("NEEDLEVELTIME", f.boNEEDLEVELTIME,
                 std::to_string(f.nNEEDLEVELTIME) + "|" + f.sNEEDLEVELTIMECall),
    QUARN_MODE("HORSE", f.boHORSE),
};
#undef QUARN_MODE
#undef QUARN_MODE_D

bool MapMode(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TEnvirnoment* e = MapNamed(c.sParam1);
  if (!e || c.sParam2.empty()) {
    ScriptConditionError(npc, p, c, "CHECKMAPMODE");
    return false;
  }
  IVarActor* actor = LiveScriptPlayer(p) ? p->VarActor() : nullptr;
  for (const TMapMode& m : kMapModes) {
    if (!CondSameNoCase(c.sParam2, m.word)) continue;
    const bool r = m.flag(e->Flag);
    // Asking about REVIVAL also acts: OnReAlive and the label run whether or not the flag is set.
    // The answer was taken beforehand, while the detail is read afterwards.
    if (std::string_view(m.word) == "REVIVAL") {
      // The relocation and the label are the target player's.
      if (TPlayObject* po = CondPlayer(p); po && po->CheckPlayer()) {
        po->OnReAlive();
        po->FuncNpcCall("@Revival");
      }
    }
    // Written even when the mode is off, so a result of false does not mean the variable was left
    // alone.
    if (!c.sParam3.empty()) SetValueOfName(c.sParam3, m.detail(e->Flag), actor, false);
    return r;
  }
  // An unknown mode word clears the variable, so the script does not go on with the value of an
  // earlier call.
  if (!c.sParam3.empty()) SetValueOfName(c.sParam3, "", actor, false);
  return false;
}

}  // namespace world_tests

void RegisterWorldMapConditions() {
  using namespace world_tests;
  // OnMapNamed serves two codes, 32 and 168, with the same behaviour.
  const std::pair<std::int32_t, TNpcConditionFn> table[] = {
      {24, &InSafeZone},     {30, &HumInRange},     {31, &RangeMonCountEx}, {32, &OnMapNamed},
      {44, &CheckMonMap},    {45, &RangeMonCount},  {58, &CheckHum},        {154, &InMapRange},
      {159, &MapHumanCount}, {160, &MapMonCount},   {162, &ServerName},     {168, &OnMapNamed},
      {178, &DayOfMonth},    {179, &MonthOfYear},   {191, &MapSameMonCount}, {215, &RandomEx},
      {217, &UserOnline},    {325, &MapMode},       {329, &MapGroup},       {339, &GridAttr},
      {380, &RangeHumCount}, {398, &MirrorMap},
  };
  for (const auto& [code, fn] : table) RegisterNpcCondition(code, fn);
}

}  // namespace quarn
