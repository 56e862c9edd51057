// Dummy players and offline characters: queuing dummy log-ons, steering a
// dummy and loading its settings, offline play and the removal of offline
// characters.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/startup/Placeholders.h"
#include "foundation/FileUtil.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/move/PlayOffline.h"
#include "script/actions/EnvKit.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/actions/PlayerOwners.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptHandOff.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/maps/Envir.h"
#include "world/abil/MyAbil.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace dummyactions {

// The square TDUMMY searches a map in, around (0, 0).
constexpr std::int32_t kOffLineSearchRange = 1000;
constexpr std::int32_t kOnlyOffLine = 2;  // GetMapRageHuman's filter
constexpr std::size_t kDummyTextRoom = 50;

// Guards g_dummies and the two step functions below it; they are read through Dummies().
std::mutex g_dummiesMu;
TScriptDummies g_dummies;

std::function<void(TPlayObject&, std::int32_t, std::int32_t)> g_dummyGoTo;
std::function<void(TPlayObject&, const std::string&)> g_dummyLoadConfig;

// Returns a copy made under the lock, so callers run the functions after the mutex is released and
// keep one consistent set for the whole action, even if a setter replaces them meanwhile.
TScriptDummies Dummies() {
  std::lock_guard<std::mutex> g(g_dummiesMu);
  TScriptDummies d = g_dummies;
  // A step installed through SetScriptDummies wins; the one from SetScriptDummySteps only fills a
  // gap. The two setters can therefore be called in either order.
  if (!d.AutoGoToXY) d.AutoGoToXY = g_dummyGoTo;
  if (!d.LoadConfig) d.LoadConfig = g_dummyLoadConfig;
  return d;
}

// The text variable of that name, else the text itself.
std::string DummyTextOrVar(IScriptPlayer* player, const std::string& s) {
  std::string v;
  if (!s.empty() && ConditionOfGetValValue(player, s, v)) return v;
  return s;
}

TEnvirnoment* DummyMap(const std::string& name) {
  TMapManager* maps = EnvirMapManager();
  return maps && !name.empty() ? maps->FindMap(name) : nullptr;
}

std::string Cut50(const std::string& s) { return std::string(CutGbk(s, kDummyTextRoom)); }

// The level test of TDUMMY: "*" passes everyone, else level 1..max.
bool PassesTDummyLevel(TPlayObject& p, const TQuestActionInfo& info) {
  if (info.sParam2 == "*") return true;
  // A maximum of 0 or less passes nobody, so a line without a level removes no one by accident.
  // With a maximum of 35, level 35 passes and level 36 stays.
  return info.nParam2 > 0 && p.Abil().GetLevel() <= info.nParam2;
}

// On the character's own thread: ends its offline play and removes it.
void RemoveOffLineChar(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // ActionOfTDummy has already seen the offline flag, but this may run later on another thread, so
  // the state is tested again before anything is ended. The level is tested only here, where the
  // character's own thread reads it.
  if (!p || p->m_boGhost || !p->IEnginePlayer::m_boOffLinePlay.load() || !PassesTDummyLevel(*p, info)) return;
  EndOffLinePlay(*p);
}

}  // namespace dummyactions

using namespace dummyactions;

void SetScriptDummies(TScriptDummies dummies) {
  std::lock_guard<std::mutex> g(g_dummiesMu);
  g_dummies = std::move(dummies);
}

void SetScriptDummySteps(std::function<void(TPlayObject&, std::int32_t, std::int32_t)> autoGoToXY,
                         std::function<void(TPlayObject&, const std::string&)> loadConfig) {
  std::lock_guard<std::mutex> g(g_dummiesMu);
  g_dummyGoTo = std::move(autoGoToXY);
  g_dummyLoadConfig = std::move(loadConfig);
}

// Turns the script's file name into a path relative to the environment folder. An empty result
// means that no usable name is left, and the caller reports it as an error.
std::string DummyConfigName(const std::string& sName, const std::string& sNpcFilePath) {
  std::string n = sName;
  // All later tests look for backslashes only, so this must come first: "../a.txt" is then handled
  // like "..\a.txt".
  std::replace(n.begin(), n.end(), '/', '\\');
  // Leading parent steps are dropped, not followed: "..\..\a.txt" becomes "a.txt".
  if (n.rfind("..\\", 0) == 0) {
    while (n.rfind("..\\", 0) == 0) n.erase(0, 3);
    return n;
  }
  if (n.rfind(".\\", 0) == 0) return n.substr(2);
  if (n.size() >= 3 && n.compare(1, 2, ":\\") == 0) return {};  // a drive path: outside the folder
  if (!n.empty() && n[0] == '.') return n;
  // The name would be put behind the NPC's folder, so a folder given as a drive path is refused as
  // well.
  if (sNpcFilePath.size() >= 3 && sNpcFilePath.compare(1, 2, ":\\") == 0) return {};
  // The prefix is 11 characters with its backslash and is compared without regard to case; such a
  // name already starts at the root and gets no NPC folder.
  if (UpperAscii(n.substr(0, 11)) == "QUESTDIARY\\") return n;
  // Joined without adding a separator, so the folder must end in its own: "sub\" and "a.txt" give
  // "sub\a.txt".
  return sNpcFilePath + n;
}

void ActionOfDummyLogon(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TScriptDummies d = Dummies();
  // All four functions are used further down, so one that is not installed stops the line before
  // any setting is written.
  if (!d.AddDummyLogon || !d.FindDummyLogon || !d.DummyNameList || !d.SetLoginSettings) {
    NotPresent("dummy players", "DUMMYLOGON (the dummy log-on list)");
    return;
  }
  const std::string sMap = DummyTextOrVar(player, info.sParam1);
  const std::int64_t x = PlayerVarOrNum(player, info.sParam2, -1);
  const std::int64_t y = PlayerVarOrNum(player, info.sParam3, -1);
  TDummyLoginSettings set;
  set.nDummyLoginRand = static_cast<std::int32_t>(PlayerVarOrNum(player, info.sParam4, 0));
  set.nDummyJob = static_cast<std::int32_t>(PlayerVarOrNum(player, info.sParam5, 0));
  std::int64_t count = PlayerVarOrNum(player, info.sParam6, -1);
  set.nDummyLoginTime = static_cast<std::int32_t>(PlayerVarOrNum(player, info.sParam7, 3));
  const std::int64_t mode = PlayerVarOrNum(player, info.sParam8, 0);
  if (!DummyMap(sMap)) {
    d.SetLoginSettings(set);  // written before the map is looked at
    ScriptActionError(npc, player, "", info, "DUMMYLOGON");
    return;
  }
  const std::vector<std::string> names = d.DummyNameList();
  // Keeps names[i] within the list in mode 0: 10 asked with 4 names gives 4. A missing count stays
  // -1, which is stored in the settings and makes the loop run zero times.
  count = std::min<std::int64_t>(count, static_cast<std::int64_t>(names.size()));
  set.nDummyLoginCount = static_cast<std::int32_t>(count);
  d.SetLoginSettings(set);
  const auto& online = DispatchWorld().PlayerByName;
  const auto n = static_cast<std::int32_t>(names.size());
  for (std::int64_t i = 0; i < count; ++i) {
    TDummyLogon logon;
    logon.sMapName = Cut50(sMap);
    logon.nX = static_cast<std::int32_t>(x);
    logon.nY = static_cast<std::int32_t>(y);
    logon.sUserID = std::to_string(i);
    std::string name;
    // Mode 0 takes the names in list order, modes 1 and 2 draw at random, and another mode leaves
    // the name empty, so nothing is queued. The loop body runs only when the list has a name, so n
    // is at least 1 for the draw.
    if (mode == 0)
      name = names[static_cast<std::size_t>(i)];
    else if (mode == 1 || mode == 2)
      name = names[static_cast<std::size_t>(GameRandom(n))];  // any of the names, the last one too
    logon.sCharName = Cut50(name);
    // The name is tested after the cut, in the form that would be queued. Names already online or
    // found in the log-on list are skipped without a replacement, so fewer than count may be
    // added.
    if (logon.sCharName.empty() || (online && online(logon.sCharName)) || d.FindDummyLogon(logon.sCharName))
      continue;
    d.AddDummyLogon(logon);
  }
}

void ActionOfDummyGoto(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !p->m_boDummyObject || !DummyMap(info.sParam1)) return;
  const std::int64_t x = Str_ToInt64(info.sParam2, -1), y = Str_ToInt64(info.sParam3, -1);
  // Zero is refused along with missing or unreadable coordinates, which arrive as -1.
  if (x <= 0 || y <= 0) return;
  const TScriptDummies d = Dummies();
  if (!d.AutoGoToXY) {
    NotPresent("dummy players", "DUMMYGOTO (the dummy's walk)");
    return;
  }
  d.AutoGoToXY(*p, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

void ActionOfLoadDummyConfig(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !p->m_boDummyObject) return;
  const std::string sName = DummyTextOrVar(player, info.sParam1);
  if (sName.empty()) return;
  const std::string rel = DummyConfigName(sName, npc.m_sFilePath);
  std::string path;
  // Tested before EnvRootPath so that the error can quote the name as the script gave it.
  if (rel.empty()) {
    ScriptActionError(npc, player, "file name outside the environment folder: " + sName, info, "LOADDUMMYCONFIG");
    return;
  }
  if (!EnvRootPath(npc, player, info, rel, "LOADDUMMYCONFIG", path)) return;
  const TScriptDummies d = Dummies();
  if (!d.LoadConfig) {
    NotPresent("dummy players", "LOADDUMMYCONFIG (the dummy's settings)");
    return;
  }
  d.LoadConfig(*p, path);
}

void ActionOfOffLinePlay(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  StartOffLinePlay(*p, info.nParam1, static_cast<std::int32_t>(info.nParam2));
}

void ActionOfTDummy(TNormNpc& npc, IScriptPlayer*, const TQuestActionInfo& info) {
  if (info.sParam1.empty()) return;
  std::vector<TPlayObject*> list;
  if (info.sParam1 == "*") {
    if (const auto& all = DispatchWorld().OnlinePlayers) all(list);
  } else {
    TEnvirnoment* e = DummyMap(info.sParam1);
    TPlayManager* pm = e ? PlayManageOf(e) : nullptr;
    // An unknown map, or one without a play manager, ends the line with nobody removed.
    if (!pm) return;
    std::vector<IWorldPlayer*> found;
    pm->GetMapRageHuman(0, 0, kOffLineSearchRange, kOnlyOffLine, &found);
    for (IWorldPlayer* w : found)
      if (TPlayObject* p = w ? w->AsPlayObject() : nullptr) list.push_back(p);
  }
  std::size_t examined = list.size();
  // The limit counts list entries looked at, not characters removed. With a limit of 3 and only
  // one offline character among the first three, just that one is handed on. A limit of "*", of 0
  // or less, or beyond the list size leaves the whole list, so the index stays in range.
  if (info.sParam3 != "*" && info.nParam3 > 0 && static_cast<std::uint64_t>(info.nParam3) < list.size())
    examined = static_cast<std::size_t>(info.nParam3);
  for (std::size_t i = 0; i < examined; ++i) {
    TPlayObject* p = list[i];
    // With "*" the list holds online players of every kind; this keeps ordinary ones from being
    // handed a removal.
    if (!p || !p->IEnginePlayer::m_boOffLinePlay.load()) continue;
    // Each removal runs on the character's own thread.
    TScriptPlayerRef ref(p);
    SyncProcByPlayer(npc, ref.get(), info, &RemoveOffLineChar);
  }
}

void RegisterPlayerDummyActions() {
  RegisterNpcAction(462, &ActionOfDummyLogon);
  RegisterNpcAction(467, &ActionOfDummyGoto);
  RegisterNpcAction(468, &ActionOfLoadDummyConfig);
  RegisterNpcAction(355, &ActionOfOffLinePlay);
  RegisterNpcAction(606, &ActionOfTDummy);
}

}  // namespace quarn
