/*
 * Creates the hidden NPCs that carry server scripts: four for each world thread, kept in that
 * thread's slots, and one for the process, kept in an atomic pointer. CreateSystemNpcs gathers the
 * magic and item numbers for the trigger labels, then runs the five creators in a fixed order. The
 * per-thread ones set up a TMerchant, install it and load its script afterwards, while the robot
 * NPC is loaded before it is published. Running a creator again replaces its NPCs. The two Lua
 * list readers stand apart and only fill the caller's vector.
 */
#include "script/npc/SystemNpcs.h"

#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/files/TextLines.h"
#include "foundation/records/MagicRegistry.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NpcCastle.h"
#include "script/compile/ScriptCompiler.h"
#include "script/npc/NpcScripts.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace {

// Owns the robot NPC. The release store pairs with the acquire load in RobotNpc, so a thread that
// sees the pointer also sees the loaded NPC behind it.
std::atomic<TMerchant*> g_RobotNPC{nullptr};

void SysMakeFolder(const std::string& envir, const char* name) {
  std::string dir = FileInFolder(envir, name);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    // The error_code form reports a failure in ec instead of throwing, so a folder that cannot be
    // made is logged and the caller goes on to create its NPCs.
    std::filesystem::create_directories(dir, ec);
    if (ec) OutErrorLog("无法创建脚本目录 " + dir + ": " + ec.message());
  }
}

// The world's castle (g_Castle), which the function and Lua NPCs answer
// for in their scripts' castle conditions; nullptr when there is none.
TUserCastle* SysMainCastle() {
  INpcCastle* c = NpcCastle();
  return c ? c->MainCastle() : nullptr;
}

TEnvirnoment* SysMapZero() {
  TMapManager* maps = EnvirMapManager();
  return maps ? maps->FindMap("0") : nullptr;
}

// Fills in what the system NPCs share; the caller adds the script fields, and the map object where
// one is wanted, and decides when to install.
std::unique_ptr<TMerchant> SysNewNpc(const char* name, const char* folder, std::int32_t idx, bool userId) {
  auto m = std::make_unique<TMerchant>();
  m->m_sCharName = name;
  m->m_sFilePath = folder;
  m->m_nIdx = idx;
  if (userId) m->m_sUserID = std::to_string(idx);
  m->m_sMapName = "0";
  m->m_nCurrX = 0;
  m->m_nCurrY = 0;
  m->m_nFlag = 0;
  m->m_wAppr = 0;
  m->m_boIsHide = true;
  m->m_boIsQuest = false;
  m->m_boIsSys = true;
  return m;
}

// Runs `make` for every world thread; an exception is logged with the NPC
// and the thread, and the NPCs made so far stay.
void SysForEachThread(const char* what, const std::function<void(TEnvirThread&)>& make) {
  for (TEnvirThread* t : EnvirThreadList().List()) {
    // The try sits inside the loop, so a failed load in one thread does not keep the next threads
    // from getting their NPC.
    try {
      make(*t);
    } catch (const std::exception& e) {
      OutErrorLog(std::string("[Script] ") + what + " for world thread " + std::to_string(t->Tid()) + " failed", e);
    }
  }
}

// Installs an NPC in one of the thread's slots; one already there goes to
// the delayed release.
void SysInstall(IWorldNpc*& slot, std::unique_ptr<TMerchant> npc) {
  IWorldNpc* old = slot;
  // The slot is switched before the old NPC is handed over, so it never holds a pointer already
  // queued for release.
  slot = npc.release();
  if (old) AddDelayFreeObject(old, [](void* p) { delete static_cast<IWorldNpc*>(p); }, 30);
}

int SysLoadLuaList(const char* file, bool trim, std::vector<std::string>& list) {
  std::string path = FileInFolder(FileInFolder(CurrentScriptEnv().sEnvirDir, "Market_Def"), file);
  if (!FileExists(path)) return -1;
  std::vector<std::string> lines;
  if (LoadTextLines(path, lines) != TTextLoad::Ok) return -1;
  // Cleared only once the file has been read, so both -1 returns leave the caller's entries alone.
  list.clear();
  for (const std::string& raw : lines) {
    if (trim) {
      std::string_view s = TrimBlanks(raw);
      if (s.find(' ') != std::string_view::npos) continue;
      list.push_back(UpperAscii(s));
    } else {
      list.push_back(UpperAscii(raw));
    }
  }
  // Counts lines, not entries: of three lines, one with a space inside its text, the trimming form
  // stores two and returns 3.
  return static_cast<int>(lines.size());
}

}  // namespace

void QMangeNPC() {
  SysMakeFolder(CurrentScriptEnv().sEnvirDir, "MapQuest_def");
  SysForEachThread("QManage", [](TEnvirThread& t) {
    auto m = SysNewNpc("QManage", "MapQuest_def\\", kManageNpcIdx, false);
    m->m_boPlainScript = true;
    m->m_PEnvir = SysMapZero();
    // Taken before the move empties m. From SysInstall on the slot owns the NPC, and a script load
    // that throws leaves it installed.
    TMerchant* npc = m.get();
    SysInstall(t.ManageNPC, std::move(m));
    npc->LoadPlainNpcScript();
  });
}

void QFunctionNPC(const TFuncLableSource& labels) {
  InitFuncLableList(labels);
  SysMakeFolder(CurrentScriptEnv().sEnvirDir, "Market_Def");
  SysForEachThread("QFunction", [](TEnvirThread& t) {
    auto m = SysNewNpc("QFunction", "Market_Def\\", kFunctionNpcIdx, true);
    m->m_sScript = "QFunction";
    m->m_PEnvir = SysMapZero();
    TMerchant* npc = m.get();
    SysInstall(t.FunctionNPC, std::move(m));
    npc->LoadMerchantScript(false);
    npc->LoadNPCData();
    npc->m_Castle = SysMainCastle();
  });
}

void RobotNPC() {
  try {
    SysMakeFolder(CurrentScriptEnv().sEnvirDir, "Robot_def");
    auto m = SysNewNpc("RobotManage", "Robot_def\\", kRobotNpcIdx, true);
    m->m_boIsSys = false;
    m->m_boPlainScript = true;
    m->LoadPlainNpcScript();
    // The old robot is deleted at once, not through the delayed release, so no thread may still be
    // using a pointer it got from RobotNpc. Until the store below, RobotNpc returns nullptr.
    FreeRobotNpc();
    g_RobotNPC.store(m.release(), std::memory_order_release);
  } catch (const std::exception& e) {
    OutErrorLog("[Script] RobotManage failed; the process has no robot NPC", e);
    FreeRobotNpc();
  }
}

namespace {
void SysLuaNpcs(bool cond) {
  SysMakeFolder(CurrentScriptEnv().sEnvirDir, "Market_Def");
  SysForEachThread(cond ? "LuaCond" : "LuaFunc", [cond](TEnvirThread& t) {
    const char* name = cond ? "LuaCond" : "LuaFunc";
    auto m = SysNewNpc(name, "Market_Def\\", cond ? kLuaCondNpcIdx : kLuaFuncNpcIdx, true);
    m->m_sScript = name;
    m->m_boLua = true;
    TEnvirnoment* first = t.GetFirstMap();
    // The thread's own first map is preferred; map "0" serves only a thread that has none.
    m->m_PEnvir = first ? first : SysMapZero();
    // The condition NPC holds the castle before its script loads, the
    // function NPC after.
    if (cond) m->m_Castle = SysMainCastle();
    TMerchant* npc = m.get();
    SysInstall(cond ? t.LuaCondNPC : t.LuaFuncNPC, std::move(m));
    npc->LoadMerchantScript(false);
    if (!cond) npc->m_Castle = SysMainCastle();
  });
}
}  // namespace

void LuaFuncNPC() { SysLuaNpcs(false); }
void LuaCondNPC() { SysLuaNpcs(true); }

void CreateSystemNpcs() {
  TFuncLableSource labels;
  // The spell labels of every loaded magic, in list order.
  if (const TMagicRegistry* magics = ProcessMagicRegistry())
    magics->ForEach([&labels](const TMagic& m) { labels.MagicIds.push_back(m.wMagicID); });
  if (TItemMagange* items = ItemManager())
    if (const TItemTables* t = items->Tables()) {
      const auto& list = t->m_ItemList.Items();
      labels.ItemIdxs.reserve(list.size());
      for (const auto& it : list) labels.ItemIdxs.push_back(it->nIdx);
    }
  QMangeNPC();
  QFunctionNPC(labels);
  RobotNPC();
  LuaFuncNPC();
  LuaCondNPC();
  std::size_t threads = EnvirThreadList().List().size();
  OutDebugLog("[Script] system NPCs: " + std::to_string(threads) + " world thread(s), robot NPC " +
              (RobotNpc() ? "present" : "absent"));
}

TMerchant* RobotNpc() { return g_RobotNPC.load(std::memory_order_acquire); }

// The exchange hands the pointer to one caller only, so a repeated call deletes nullptr, which
// does nothing.
void FreeRobotNpc() { delete g_RobotNPC.exchange(nullptr, std::memory_order_acq_rel); }

int LoadLuaFuncList(std::vector<std::string>& list) { return SysLoadLuaList("LuaFuncList.txt", true, list); }
int LoadLuaCondList(std::vector<std::string>& list) { return SysLoadLuaList("LuaCondList.txt", false, list); }

}  // namespace quarn
