// The script NPC list ("Npcs.txt"), the map quests ("MapQuest.txt") and
// the guards ("GuardList.txt").
#include <memory>
#include <string>
#include <vector>
#include <strings.h>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/MapMonsters.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/Officials.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/LoaderPaths.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace {

// Drops a matching pair of quotes, or a leading quote that has no partner. A quote found only at
// the end stays. `"Old Smith"` and `"Old Smith` both give `Old Smith`, and a lone `"` gives an
// empty name, which the loaders then refuse.
std::string NpcListUnquoted(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  if (!s.empty() && s.front() == '"') return s.substr(1);
  return s;
}

// The hidden NPC of a map quest: its script is "MapQuest_def\" + the quest
// script name; the map's NPC registry owns it and loads the script when the
// map initialises its merchants.
TCellCreature* MakeMapQuestNpc(TEnvirnoment* envir, const std::string& sScript) {
  // The registry is looked up before anything is allocated, so a map without one returns null and
  // leaves nothing to free.
  TNpcManage* npcs = NpcManageOf(envir);
  if (!npcs) return nullptr;
  auto* npc = new TMerchant(0);
  npc->m_sMapName = envir->sMapName;
  npc->m_sCharName = sScript;
  npc->m_sFilePath = "MapQuest_def\\";
  npc->m_boIsHide = true;
  npc->m_boIsQuest = false;
  npc->m_boPlainScript = true;
  // Hidden quest NPCs all share this one index, with m_sUserID as its text form, so neither tells
  // two of them apart; the map and m_sCharName do.
  npc->m_nIdx = kMapQuestNpcIdx;
  npc->m_sUserID = std::to_string(kMapQuestNpcIdx);
  npc->m_PEnvir = envir;
  npcs->AddMerchant(npc);
  return npc;
}

// Role 0 accepts any map and role 1 only maps flagged boKuafu. Any other role refuses them all,
// and LoadMapQuest then counts each of its quest lines as not accepted.
bool ServerRoleAllows(const TEnvirnoment* envir) {
  const std::int32_t role = g_DataConfig->nKuafuServer;
  return role == 0 || (role == 1 && envir->Flag.boKuafu);
}

}  // namespace

// Returns 1 on every path, also when Npcs.txt cannot be loaded. A line that cannot be used is
// logged and skipped, and the lines after it still load.
int TFrmDB::LoadNpcs() {
  // The loaders take this one mutex, so loads on different threads run one after another. Being
  // recursive, it lets a thread that already holds it enter another loader without deadlocking.
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  std::vector<std::string> lines;
  if (LoadTextLines(FileInFolder(EnvirRootPath().string(), "Npcs.txt"), lines) != TTextLoad::Ok) return 1;
  TMapManager* maps = EnvirMapManager();
  for (const std::string& raw : lines) {
    const std::string line(TrimBlanks(raw));
    if (line.empty() || line[0] == ';') continue;
    std::string name, kind, map, x, y, flag, appr;
    std::string rest = GetValidStrCap(line, name, " \t");
    name = NpcListUnquoted(name);
    // The fields are filled in column order: `Smith 0 3 330 270 0 12` gives kind 0, map 3,
    // position 330,270, flag 0 and appearance 12.
    for (std::string* f : {&kind, &map, &x, &y, &flag, &appr}) rest = GetValidStr3(rest, *f, " \t");
    // Runs of blanks count as one divider, so a left-out field shifts the later ones forward and
    // it is the last, appr, that ends up empty. Testing it therefore catches any short line.
    if (name.empty() || map.empty() || appr.empty()) {
      OutErrorLog("[LoadNpcs] Npcs.txt line skipped (name, map and appearance needed): " + line);
      continue;
    }
    std::unique_ptr<TNormNpc> npc;
    // A kind that is not a number falls back to 0 and makes a merchant; only a number outside 0 to
    // 2 reaches the default branch.
    switch (Str_ToInt(kind, 0)) {
      case 0: npc = std::make_unique<TMerchant>(0); break;
      case 1: npc = std::make_unique<TGuildOfficial>(0); break;
      case 2: npc = std::make_unique<TCastleOfficial>(0); break;
      default:
        OutErrorLog("[LoadNpcs] Npcs.txt line skipped (kind " + kind + " is not 0, 1 or 2): " + line);
        continue;
    }
    npc->m_sMapName = map;
    npc->m_nCurrX = Str_ToInt(x, 0);
    npc->m_nCurrY = Str_ToInt(y, 0);
    npc->m_sCharName = name;
    // The field is eight bits wide, so a flag has to lie within -128 to 127; 200 would be stored
    // as -56.
    npc->m_nFlag = static_cast<std::int8_t>(Str_ToInt(flag, 0));
    npc->m_wAppr = Str_ToInt(appr, 0);
    npc->m_nIdx = GetOtherItemNumber();
    // Nothing above sets m_boIsQuest, so the constructed type decides whether icons are read. For
    // Smith on map 3 the file is `NpcIcons\Smith-3.txt`.
    if (npc->m_boIsQuest) LoadIcons("NpcIcons\\" + name + "-" + map + ".txt", *npc);
    // No map manager, an unknown map and a map without an NPC registry all end as a null `npcs`,
    // so the one test below covers the three cases.
    TEnvirnoment* envir = maps ? maps->FindMap(map) : nullptr;
    TNpcManage* npcs = envir ? NpcManageOf(envir) : nullptr;
    if (!npcs) {  // freed with its holder
      OutErrorLog("[LoadNpcs] Npcs.txt: map " + map + " of " + name + " is not loaded");
      continue;
    }
    npc->m_PEnvir = envir;
    // Ownership passes to the registry only here, after the last `continue`; until then the
    // unique_ptr frees the NPC of a skipped line.
    npcs->AddNpc(npc.release());
  }
  return 1;
}

int TFrmDB::LoadMapQuest() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  // The maps ask for their quests' hidden NPCs through this service.
  if (!EnvirServices().CreateQuestNpc) EnvirServices().CreateQuestNpc = &MakeMapQuestNpc;
  std::vector<std::string> lines;
  if (LoadTextLines(FileInFolder(EnvirRootPath().string(), "MapQuest.txt"), lines) != TTextLoad::Ok) return 1;
  TMapManager* maps = EnvirMapManager();
  int result = 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == ';') continue;
    std::string map, flagField, value, mon, item, quest, group;
    std::string rest = line;
    for (std::string* f : {&map, &flagField, &value, &mon, &item, &quest, &group}) rest = GetValidStr3(rest, *f, " \t");
    std::int32_t nFlag = 0;
    // `[100]` has its brackets at 0 and 4, so three characters from position 1 are read and the
    // flag is 100. Without a proper pair of brackets the flag stays 0.
    const auto open = flagField.find('['), close = flagField.find(']');
    if (open != std::string::npos && close != std::string::npos && close > open)
      nFlag = Str_ToInt(flagField.substr(open + 1, close - open - 1), 0);
    mon = NpcListUnquoted(mon);
    item = NpcListUnquoted(item);
    // Only the first five letters count, in either case: `group` and `GROUPED` both set it, `GRO`
    // does not.
    const bool grouped = group.size() >= 5 && strncasecmp(group.c_str(), "GROUP", 5) == 0;
    TEnvirnoment* envir = maps && !map.empty() ? maps->FindMap(map) : nullptr;
    // The order matters: ServerRoleAllows dereferences envir, and CreateQuest runs only once all
    // the cheaper tests have passed. An empty item is let through, an empty monster or quest name
    // is not.
    const bool ok = envir && !mon.empty() && !quest.empty() && ServerRoleAllows(envir) &&
                    envir->CreateQuest(nFlag, Str_ToInt(value, 0), mon, item, quest, grouped);
    if (!ok) {
      // Minus the line's index; the first line, whose index is 0, gives -1
      // so that its failure is still a failure.
      result = i == 0 ? -1 : -static_cast<int>(i);
      OutErrorLog("[LoadMapQuest] MapQuest.txt line " + std::to_string(i + 1) + " not accepted: " + line);
    }
  }
  return result;
}

// Returns -1 when the file cannot be loaded and 1 otherwise, even if lines were skipped. No guard
// is created here; each line becomes a request posted to the worker of its map.
int TFrmDB::LoadGuardList() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  std::vector<std::string> lines;
  if (LoadTextLines(FileInFolder(EnvirRootPath().string(), "GuardList.txt"), lines) != TTextLoad::Ok) return -1;
  TMapManager* maps = EnvirMapManager();
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    std::string name, map, x, y, dir;
    std::string rest = GetValidStrCap(line, name, " ");
    name = NpcListUnquoted(name);
    rest = GetValidStr3(rest, map, " ");
    // The divider sets change from field to field to take `330,270:4` apart: x stops at the comma,
    // y at the colon, and the direction 4 is what remains.
    rest = GetValidStr3(rest, x, " ,");
    rest = GetValidStr3(rest, y, " ,:");
    GetValidStr3(rest, dir, " :");
    if (name.empty() || map.empty() || dir.empty()) {
      OutErrorLog("[LoadGuardList] GuardList.txt line skipped (name map x,y:direction needed): " + line);
      continue;
    }
    TEnvirnoment* envir = maps ? maps->FindMap(map) : nullptr;
    // A map that has no m_ehr, or whose m_ehr has no worker pool, is treated like an unknown map,
    // and no request is allocated for it.
    TThreadPool* thread = envir && envir->m_ehr ? envir->m_ehr->WorkerPool() : nullptr;
    if (!thread) {
      OutErrorLog("[LoadGuardList] GuardList.txt: map " + map + " of guard " + name + " is not loaded");
      continue;
    }
    // The record only carries values here: btID holds x, btJob holds y, nValue the direction and
    // sParam the name. The TM_MONGEN handler has to read them the same way.
    auto req = std::make_unique<TAddAbilInfo>();
    req->btID = Str_ToInt(x, 0);
    req->btJob = Str_ToInt(y, 0);
    req->nValue = Str_ToInt(dir, 0);
    req->sParam = name;
    // The world thread owns the request from here.
    thread->PostMsg(TM_MONGEN, reinterpret_cast<std::uint64_t>(envir), req.release());
  }
  return 1;
}

}  // namespace quarn
