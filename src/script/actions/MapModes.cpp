// Map actions of the scripts: map modes, mirror maps, the mass move,
// navigation, weather, the map kill-rate and the map facts read into
// variables.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/files/CsvReader.h"
#include "foundation/files/TextLines.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/MapActions.h"
#include "script/actions/MapSummary.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptHandOff.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace map_modes {

// Turns script action lines into work on maps. A handler finds its map by name, checks the
// parameters, then either answers into a script variable or hands the change to the thread that
// runs the map, through SyncProcByEnvir or a posted message. The OnThread functions are the far
// half of that hand-off and look the map up again, since their arguments carry no map. Facts about
// maps run by other threads come from the summary those threads last published. ApplyMapMode does
// the flag work for both text scripts and other callers, and the registration at the end ties
// handlers to action numbers.
constexpr std::size_t kMapModeTextMax = 200;  // the flag record's short texts
// Shared answer slot of both mirror actions: creation writes 0 or 1, the clock query writes the
// seconds left, or -1 when there is no running mirror. A script has to read it before its next
// mirror action overwrites it.
constexpr const char* kMirrorVar = "D99";

TEnvirnoment* FindMapNamed(const std::string& sName) { return ActionMap(sName); }

// The text between "(" and ")" of the word; empty when either is missing.
std::string Bracketed(const std::string& s) {
  const std::size_t open = s.find('(');
  if (open == std::string::npos) return {};
  const std::size_t close = s.find(')', open + 1);
  if (close == std::string::npos) return {};
  // For "A(xyz)" the brackets stand at 1 and 5, so 5 - 1 - 1 = 3 characters are taken: "xyz". An
  // empty pair gives the same blank text as no pair at all.
  return s.substr(open + 1, std::min(close - open - 1, kMapModeTextMax));
}

// The plain text-to-integer conversion (0 when the whole text is not a
// number).
std::int32_t PlainInt(const std::string& s) {
  // stoll throws on text without digits and on values past 64 bits; both end as 0 through the
  // catch.
  try {
    std::size_t used = 0;
    const long long v = std::stoll(s, &used);
    // The whole text has to be used up: "12" gives 12, while "12a" uses two of three characters
    // and gives 0.
    return used == s.size() ? static_cast<std::int32_t>(v) : 0;
  } catch (...) {
    return 0;
  }
}

void PostToMapThread(TEnvirnoment* e, std::uint32_t ident, TAddAbilInfo* info) {
  // Ownership is taken before anything can return, so the record is freed when the map has no
  // thread or no worker pool.
  std::unique_ptr<TAddAbilInfo> own(info);
  IEnvirThread* t = e ? e->m_ehr : nullptr;
  if (!t || !t->WorkerPool()) return;
  // The map travels as an integer inside the message. The record is released only in the call
  // itself, and from then on belongs to the receiving side.
  t->WorkerPool()->PostMsg(ident, reinterpret_cast<std::uint64_t>(e), own.release());
}

IVarActor* ActorOf(IScriptPlayer* p) { return p ? p->VarActor() : nullptr; }

void SetVarText(IScriptPlayer* player, const std::string& sVar, const std::string& sValue) {
  SetActionVar(player, sVar, sValue);
}

// ---- SETMAPMODE -----------------------------------------------------------

void SetMapModeOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  // Naming the script as caller opens the script-only words of ApplyMapMode and its lenient
  // reading of numbers.
  SetMapModeOnMapThread(a, TMapModeCaller::Script);
}

void ActionOfSetMapMode(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TEnvirnoment* e = FindMapNamed(a.sParam1);
  // A blank mode word is reported like an unknown map. A word that is merely not recognised is not
  // reported, because the result of ApplyMapMode is dropped on the map's thread.
  if (!e || a.sParam2.empty()) {
    MapActionError(npc, player, a, "SETMAPMODE");
    return;
  }
  // The flags are changed by the thread that runs the map.
  SyncProcByEnvir(npc, e, player, a, &SetMapModeOnThread);
}

// ---- mirror maps ------------------------------------------------------------

void ActionOfAddMirrorMap(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  // The failure answer is written first, so each early return below leaves "0" behind without
  // setting it again.
  SetVarText(player, kMirrorVar, "0");
  if (a.sParam1.empty() || a.sParam3.empty() || a.nParam4 <= 0) return;
  TMapManager* maps = EnvirMapManager();
  if (!maps) return;
  std::string back = a.sParam5;
  // The fifth parameter names the map to go back to. If no such map is found, the configured home
  // map takes its place, or blank text when no configuration is loaded.
  if (!FindMapNamed(back)) {
    const TGameConfig* cfg = g_DataConfig.Get();
    back = cfg ? cfg->sHomeMap : std::string();
  }
  // Limited before narrowing: 3000000000 seconds become 2147483647 instead of wrapping to a
  // negative lifetime.
  const auto secs = static_cast<std::int32_t>(std::min<std::int64_t>(a.nParam4, INT32_MAX));
  if (!maps->AddCopyEnvir(a.sParam1, a.sParam2, a.sParam3, secs, back)) return;
  SetVarText(player, kMirrorVar, "1");
  // Run by another thread, the mirror's clock is read from what that
  // thread publishes: published now, so that the script's next line sees it.
  if (TEnvirnoment* m = FindMapNamed(a.sParam2); m && m->m_boMirror && !m->OnOwnerThread())
    PublishNewMirror(m, static_cast<std::int64_t>(secs) * 1000);
}

// The mirror's new lifetime, set on the mirror's own thread (its run ends
// the map by these two fields), and published at once for other threads.
void SetMirrorTimeOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  TEnvirnoment* e = FindMapNamed(a.sParam1);
  // The handler's checks are made again because the mirror may have ended between the hand-off and
  // this run.
  if (!e || !e->m_boMirror || e->m_boEnd) return;
  // Seconds become milliseconds. The handler's upper limit on the parameter keeps this product
  // inside 64 bits.
  e->m_nEndTime = a.nParam2 * 1000;
  // The start moves to the present, so the new lifetime replaces the old one and is not added to
  // it: a mirror with 100 seconds left that is given 60 has 60 left.
  e->m_StartTick.nTime = static_cast<std::int64_t>(GetTickCount64());
  PublishMapSummary(e);
}

// A copy of the clock that can be judged without touching the map again. The defaults describe no
// mirror, so a missing map and a map without a published summary fail the same test in the caller.
struct TMirrorClock {
  bool bMirror = false;
  bool bEnded = false;
  std::int64_t nEndTick = 0;
};

// The mirror's clock belongs to its world thread: read there from the map,
// elsewhere from the summary that thread last published.
TMirrorClock MirrorClockOf(TEnvirnoment* e) {
  TMirrorClock c;
  if (!e) return c;
  if (e->OnOwnerThread()) {
    c.bMirror = e->m_boMirror;
    c.bEnded = e->m_boEnd;
    // An absolute moment on the GetTickCount64 scale: a start at 50000 with a lifetime of 60000 ms
    // ends at 110000. The summary's nEndTick is compared with the same clock.
    c.nEndTick = e->m_StartTick.nTime + e->m_nEndTime;
  } else if (const std::shared_ptr<const TMapSummary> facts = MapFacts(e)) {
    c.bMirror = facts->bMirror;
    c.bEnded = facts->bEnded;
    c.nEndTick = facts->nEndTick;
  }
  return c;
}

// A new lifetime is handed to the mirror's thread.
void ActionOfMirrorMapTime(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TEnvirnoment* e = FindMapNamed(a.sParam1);
  const TMirrorClock clock = MirrorClockOf(e);
  // Covers an unknown map, a map that is no mirror and a mirror already ended; the script sees -1
  // for each.
  if (!clock.bMirror || clock.bEnded) {
    SetVarText(player, kMirrorVar, "-1");
    return;
  }
  // A blank second parameter makes this a query, any other text a request for a new lifetime.
  if (a.sParam2.empty()) {
    const std::int64_t leftMs = clock.nEndTick - static_cast<std::int64_t>(GetTickCount64());
    // To the nearest second, halves to the even neighbour.
    const auto secs = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(leftMs) / 1000.0));
    SetVarText(player, kMirrorVar, std::to_string(secs));
    return;
  }
  // Values outside the range are ignored without an error, and on this path the answer variable
  // keeps what it held before. The upper limit protects the multiplication by 1000 on the mirror's
  // thread.
  if (a.nParam2 > 0 && a.nParam2 < INT64_MAX / 1000) SyncProcByEnvir(npc, e, player, a, &SetMirrorTimeOnThread);
}

// ---- the mass move, navigation --------------------------------------------

void ActionOfMoveMapPlay(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  TEnvirnoment* e = FindMapNamed(a.sParam1);
  if (!e) return;
  auto info = std::make_unique<TAddAbilInfo>();
  // The record's fields serve as plain carriers: btID and btJob take the third and fourth
  // parameters as numbers, 0 when they cannot be read, and sParam takes the second as text.
  info->btID = Str_ToInt(a.sParam3, 0);
  info->btJob = Str_ToInt(a.sParam4, 0);
  info->sParam = a.sParam2;
  PostToMapThread(e, TM_MAPMOVE, info.release());
}

std::string ValueText(IScriptPlayer* player, const std::string& s) {
  IVarActor* actor = ActorOf(player);
  // Without an actor there are no variables to look in, so the text stands for itself.
  return actor ? GetValueOfName(s, actor) : s;
}

void ActionOfNavigation(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p || a.sParam1.empty() || a.sParam2.empty() || a.sParam3.empty()) {
    MapActionError(npc, player, a, "NAVIGATION");
    return;
  }
  // Variables are resolved here, since the client gets plain text: values 3, 100 and 200 are sent
  // as "3,100,200".
  const std::string body =
      ValueText(player, a.sParam1) + "," + ValueText(player, a.sParam2) + "," + ValueText(player, a.sParam3);
  p->SendDefMessage(SM_NAVIGATION, 0, 0, 0, 0, body);
}

void ActionOfNavigationEx(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  // Only the first and seventh parameters are required; the loop below fills or passes on the
  // rest.
  if (!p || a.sParam1.empty() || a.sParam7.empty()) {
    MapActionError(npc, player, a, "NAVIGATIONEX");
    return;
  }
  std::string body;
  for (int i = 1; i <= 8; ++i) {
    // The blank test comes after the variable lookup, so a variable that holds blanks also turns
    // into "0". Values A, blank, blank, 5, blank, blank, B, blank are sent as "A,0,,5,0,0,B,0",
    // which keeps all eight positions.
    std::string v = ValueText(player, a.Param(i));
    // Numbers the client needs: blank ones read as "0" (the third is sent as it is).
    if (i != 1 && i != 3 && TrimBlanks(v).empty()) v = "0";
    if (i > 1) body += ',';
    body += v;
  }
  p->SendDefMessage(SM_NAVIGATIONEX, 0, 0, 0, 0, body);
}

// ---- map facts into variables ------------------------------------------------

bool IsPersonalIntNo(int n) {
  auto in = [n](int lo, int hi) { return n >= lo && n <= hi; };
  // Both ends of a range count: 399 is accepted and 400 is not.
  return in(0, 99) || in(200, 399) || in(500, 599) || in(1000, 1254) || in(2400, 2999) || n == 100001;
}

void ActionOfGetPlayCountInMap(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  // The player is dereferenced further down without another test, so this check has to stay first.
  if (!LiveScriptPlayer(player)) return;
  std::string sMap;
  // The map may be given through a variable. If that yields nothing, the parameter itself is taken
  // as the map's name.
  if (!ConditionOfGetValValue(player, a.sParam1, sMap) || sMap.empty()) sMap = a.sParam1;
  TEnvirnoment* e = FindMapNamed(sMap);
  if (!e) return;
  // Stays 0 for a mode other than 0 or 1, and for mode 1 when the map has no published summary;
  // that 0 is still stored.
  std::int64_t count = 0;
  if (a.nParam2 == 0) {
    count = e->GetHumCount();
  } else if (a.nParam2 == 1) {
    if (auto facts = MapFacts(e)) count = facts->nLivePlayers;
  }
  // Only the player's own integer variables take the count.
  const int no = GetValNameNo(a.sParam3);
  IPlayerVarStore* vars = player->Vars();
  if (vars && IsPersonalIntNo(no)) vars->SetVar(no, count, a.sParam2);
}

void ActionOfGetMapName(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  try {
    TEnvirnoment* e = FindMapNamed(a.sParam1);
    if (!e) return;
    // The map's description is stored, not the name it is looked up by. An unknown map leaves the
    // variable as it was.
    SetVarText(player, a.sParam2, e->sMapDesc);
  } catch (const std::exception& ex) {
    OutErrorLog(std::string("TNormNpc.ActionofGetMapName ") + ex.what());
  }
}

// Common body of the two guild actions; names chooses between the joined guild names and their
// count. A blank map name is reported, while an unknown map or one without a summary leaves the
// variable unchanged.
void GuildFacts(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a, const char* sCmd, bool names) {
  if (!LiveScriptPlayer(player)) return;
  if (a.sParam1.empty()) {
    MapActionError(npc, player, a, sCmd);
    return;
  }
  TEnvirnoment* e = FindMapNamed(a.sParam1);
  if (!e) return;
  auto facts = MapFacts(e);
  if (!facts) return;
  SetVarText(player, a.sParam2, names ? facts->GuildNames() : std::to_string(facts->Guilds.size()));
}

void ActionOfGetMapGuildNumber(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  GuildFacts(npc, player, a, "GETMAPGUILDNUMBER", false);
}
void ActionOfGetMapGuildName(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  GuildFacts(npc, player, a, "GETMAPGUILDNAME", true);
}

// ---- weather ------------------------------------------------------------------

void SetWeatherOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  // Scripts number the effects from 1 and the map from 0, so 1 is passed as 0. The handler has
  // already held the number between 1 and INT32_MAX.
  if (TEnvirnoment* e = FindMapNamed(a.sParam1))
    e->AddWeatherEffect(static_cast<std::int32_t>(a.nParam2 - 1),
                        static_cast<std::uint32_t>(std::min<std::int64_t>(a.nParam3, UINT32_MAX)));
}

void DelWeatherOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  TEnvirnoment* e = FindMapNamed(a.sParam1);
  if (!e) return;
  // A positive number removes one effect, again counted from 1; zero or less clears them all.
  if (a.nParam2 > 0)
    e->DelWeatherEffect(static_cast<std::int32_t>(std::min<std::int64_t>(a.nParam2 - 1, INT32_MAX)));
  else
    e->ClearWeatherEffect();
}

void ActionOfSetWeatherEffect(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (!LiveScriptPlayer(player)) return;
  // The upper limit belongs to the effect number alone, which is narrowed on the map's thread. A
  // longer third parameter is cut there instead of being refused here.
  if (a.sParam1.empty() || a.nParam2 <= 0 || a.nParam3 <= 0 || a.nParam2 > INT32_MAX) {
    MapActionError(npc, player, a, "SETWEATHEREFFECT");
    return;
  }
  if (TEnvirnoment* e = FindMapNamed(a.sParam1)) SyncProcByEnvir(npc, e, player, a, &SetWeatherOnThread);
}

void ActionOfDelWeatherEffect(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (!LiveScriptPlayer(player)) return;
  if (a.sParam1.empty()) {
    MapActionError(npc, player, a, "DELWEATHEREFFECT");
    return;
  }
  if (TEnvirnoment* e = FindMapNamed(a.sParam1)) SyncProcByEnvir(npc, e, player, a, &DelWeatherOnThread);
}

// ---- the player's map kill-rate ----------------------------------------------

void ActionOfMapKillMonExpRate(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  // The map is kept as text and not looked up, so a name without a loaded map is accepted. A rate
  // that is no number becomes 0.
  p->m_nKillMonExpRate2Map = a.sParam1;
  p->m_nKillMonExpRate2 = Str_ToInt(a.sParam2, 0);
}

}  // namespace map_modes

TEnvirnoment* ActionMap(const std::string& sName) {
  TMapManager* maps = EnvirMapManager();
  // The one lookup behind the handlers of both map action files: null for a blank name, for an
  // unknown map and while no map manager exists. Callers have to test the result.
  return maps && !sName.empty() ? maps->FindMap(sName) : nullptr;
}

void SetActionVar(IScriptPlayer* player, const std::string& sVar, const std::string& sValue) {
  if (IVarActor* a = player ? player->VarActor() : nullptr) SetValueOfName(sVar, sValue, a, false);
}

void MapActionError(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const char* sCmd) {
  ScriptActionError(npc, player, "", info, sCmd);
}

void SetMapModeOnMapThread(const TQuestActionInfo& a, TMapModeCaller caller) {
  // Must already be running on the map's thread, because the flags are written below without a
  // lock.
  TEnvirnoment* e = map_modes::FindMapNamed(a.sParam1);
  if (!e) return;
  ApplyMapMode(e->Flag, a.sParam2, a.sParam3, a.sParam4, caller);
  // The map's players take the new modes on its thread (also for a word
  // that changed nothing).
  IEnvirThread* t = e->m_ehr;
  if (t && t->WorkerPool()) t->WorkerPool()->PostMsg(TM_SETMAPMODE, reinterpret_cast<std::uint64_t>(e), nullptr);
}

// Sets one mode word on a map's flags. The tables are tried first, then the words with rules of
// their own. The result tells whether this caller may use the word, not whether a flag changed.
bool ApplyMapMode(TMapFlag& f, const std::string& sMode, const std::string& sOn, const std::string& sValue2,
                  TMapModeCaller caller) {
  // Any text switches the mode on, even "0"; only a blank parameter switches it off.
  const bool on = !sOn.empty();
  const bool script = caller == TMapModeCaller::Script;
  // Matching uses this upper-case copy, while bracketed lists are cut from sMode so that they keep
  // their own letters.
  const std::string w = UpperAscii(sMode);
  auto number = [&](std::int32_t def) { return Str_ToInt(sOn, def); };
  // Text that is no number becomes -1 for a script and 0 for another caller. Neither equals 1, so
  // both leave the walk flag off.
  auto runNumber = [&] { return script ? number(-1) : map_modes::PlainInt(sOn); };
  // The pointer to member lets one loop write any flag, so a new on/off word needs just a table
  // row.
  struct TBoolWord {
    const char* word;
    bool TMapFlag::*field;
  };
  static const TBoolWord kPlain[] = {
      {"SAFE", &TMapFlag::boSAFE},           {"DARK", &TMapFlag::boDarkness},
      {"FIGHT", &TMapFlag::boFightZone},
      {"FIGHT2", &TMapFlag::boFight2Zone},   {"FIGHT3", &TMapFlag::boFight3Zone},
      {"FIGHT4", &TMapFlag::boFight4Zone},   {"FIGHT5", &TMapFlag::boFIGHT5Zone},
      {"QUIZ", &TMapFlag::boQUIZ},
      {"NORUNHUMAN", &TMapFlag::boNORUNHUMAN}, {"WALKMON", &TMapFlag::boWalkMON},
      {"NORUNMON", &TMapFlag::boNORUNMON},   {"NEEDHOLE", &TMapFlag::boNEEDHOLE},
      {"NORECALL", &TMapFlag::boNORECALL},   {"NODEAL", &TMapFlag::boNoDeal},
      {"NOGUILDRECALL", &TMapFlag::boNOGUILDRECALL}, {"NODEARRECALL", &TMapFlag::boNODEARRECALL},
      {"NOMASTERRECALL", &TMapFlag::boNOMASTERRECALL}, {"NORANDOMMOVE", &TMapFlag::boNORANDOMMOVE},
      {"NODRUG", &TMapFlag::boNODRUG},       {"MINE", &TMapFlag::boMINE},
      {"NOPOSITIONMOVE", &TMapFlag::boNOPOSITIONMOVE}, {"CARSTOPENTER", &TMapFlag::boCarStopEnter},
  };
  // Words of the text scripts only.
  static const TBoolWord kScriptPlain[] = {
      {"KILLER", &TMapFlag::boKiller},
      {"MISSION", &TMapFlag::boMISSION},
  };
  // Words are compared whole, so "FIGHT" does not catch "FIGHT2" and the order of the rows does
  // not matter.
  for (const TBoolWord& b : kPlain)
    if (w == b.word) {
      f.*(b.field) = on;
      return true;
    }
  if (script)
    for (const TBoolWord& b : kScriptPlain)
      if (w == b.word) {
        f.*(b.field) = on;
        return true;
      }
  struct TValueWord {
    const char* word;
    bool TMapFlag::*flag;
    std::int32_t TMapFlag::*value;
  };
  static const TValueWord kValued[] = {
      {"EXPRATE", &TMapFlag::boEXPRATE, &TMapFlag::nEXPRATE},
      {"PKWINLEVEL", &TMapFlag::boPKWINLEVEL, &TMapFlag::nPKWINLEVEL},
      {"PKWINEXP", &TMapFlag::boPKWINEXP, &TMapFlag::nPKWINEXP},
      {"PKLOSTLEVEL", &TMapFlag::boPKLOSTLEVEL, &TMapFlag::nPKLOSTLEVEL},
      {"PKLOSTEXP", &TMapFlag::boPKLOSTEXP, &TMapFlag::nPKLOSTEXP},
  };
  for (const TValueWord& v : kValued)
    if (w == v.word) {
      f.*(v.flag) = on;
      // Switching off clears the flag and leaves the old number in place. EXPRATE with "200"
      // stores 200; a later blank leaves 200 behind a false flag, so readers have to test the flag
      // first.
      if (on) f.*(v.value) = number(-1);
      return true;
    }
  // Only the first 16 characters are compared, because the bracketed list follows in the same
  // word. The second parameter merely switches: NOTALLOWUSEMAGIC(Fire) stores "Fire" when on and
  // blank text when off.
  if (script && CompareLStr(w, "NOTALLOWUSEMAGIC", 16)) {
    f.sNOTALLOWUSEMAGIC = on ? map_modes::Bracketed(sMode) : std::string();
    return true;
  }
  // Two spellings lead to the same field; the lengths 15 and 16 are those of the words themselves.
  if (script && (CompareLStr(w, "NOALLOWUSEITEMS", 15) || CompareLStr(w, "NOTALLOWUSEITEMS", 16))) {
    f.sNOALLOWUSEITEMS = on ? map_modes::Bracketed(sMode) : std::string();
    return true;
  }
  if (w == "NORECONNECT") {
    f.boNORECONNECT = on;
    if (on) f.sNoReConnectMap = sOn.substr(0, map_modes::kMapModeTextMax);
    return true;
  }
  if (w == "DECHP" || w == "INCHP") {
    // Both the time and the points are needed. If one is blank the mode is switched off, and the
    // numbers stored earlier stay. DECHP with 5 and 10 stores time 5 and points 10.
    const bool both = on && !sValue2.empty();
    const bool dec = w == "DECHP";
    (dec ? f.boDECHP : f.boINCHP) = both;
    if (both) {
      (dec ? f.nDECHPTIME : f.nINCHPTIME) = Str_ToInt(sOn, 0);
      (dec ? f.nDECHPPOINT : f.nINCHPPOINT) = Str_ToInt(sValue2, 0);
    }
    return true;
  }
  if (w == "DECGAMEGOLD" || w == "INCGAMEGOLD" || w == "DECGAMEPOINT" || w == "INCGAMEPOINT") return true;
  if (w == "RUNHUMAN") {
    f.boRUNHUMAN = on;
    // Only the number 1 sets the walk flag; another number clears it. Switching RUNHUMAN off
    // leaves the walk flag as it was.
    if (on) f.boWalkHum = runNumber() == 1;
    return true;
  }
  if (w == "RUNMON") {
    f.boRUNMON = on;
    // WALKMON writes this same flag, so the later of the two words decides.
    if (on) f.boWalkMON = runNumber() == 1;
    return true;
  }
  // Reached by unknown words, and by script-only words when the caller is not a script.
  return false;
}

void RegisterMapModeActions() {
  using namespace map_modes;
  // The first argument is the action's number. No number repeats here or in the monster actions'
  // list, and a new action needs one that is still free.
  RegisterNpcAction(285, &ActionOfSetMapMode);
  RegisterNpcAction(316, &ActionOfAddMirrorMap);
  RegisterNpcAction(397, &ActionOfMirrorMapTime);
  RegisterNpcAction(3, &ActionOfMoveMapPlay);
  RegisterNpcAction(499, &ActionOfNavigation);
  RegisterNpcAction(896, &ActionOfNavigationEx);
  RegisterNpcAction(778, &ActionOfGetPlayCountInMap);
  RegisterNpcAction(891, &ActionOfGetMapName);
  RegisterNpcAction(872, &ActionOfGetMapGuildNumber);
  RegisterNpcAction(882, &ActionOfGetMapGuildName);
  RegisterNpcAction(870, &ActionOfSetWeatherEffect);
  RegisterNpcAction(871, &ActionOfDelWeatherEffect);
  RegisterNpcAction(20, &ActionOfMapKillMonExpRate);
}

}  // namespace quarn
