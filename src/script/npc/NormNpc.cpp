/*
 * Fills an NPC with its compiled script: the load methods pick a folder and a script name, set
 * m_sPath and hand over to the script compiler. TMerchant::LoadNpcScript chooses between the plain
 * path it inherits and its own market path. Merchant state comes from one process-wide loader,
 * guarded by a mutex.
 */
#include "script/npc/NormNpc.h"

#include <mutex>

#include "engine/startup/Placeholders.h"
#include "script/compile/ScriptCompiler.h"
#include "script/npc/MyLua.h"

namespace quarn {

namespace {
std::mutex g_merchantDataMu;
TMerchantDataLoader g_merchantData;
}  // namespace

void SetMerchantDataLoader(TMerchantDataLoader loader) {
  std::lock_guard<std::mutex> g(g_merchantDataMu);
  g_merchantData = std::move(loader);
}

TNormNpc::TNormNpc() = default;
TNormNpc::~TNormNpc() = default;

void TNormNpc::ClearScript() { m_ScriptList.clear(); }

void TNormNpc::LoadPlainNpcScript() {
  if (m_boIsQuest) {
    m_sPath = "Npc_def";
    quarn::LoadNpcScript(this, m_sFilePath, m_sCharName + "-" + m_sMapName);
  } else {
    m_sPath = m_sFilePath;
    quarn::LoadNpcScript(this, m_sFilePath, m_sCharName);
  }
}

void TNormNpc::LoadNpcScript(std::uint8_t) { LoadPlainNpcScript(); }

void TNormNpc::GotoLable(IWorldPlayer*, const std::string&) {
  NotPresent("script interpreter", "GotoLable (labels are compiled but not run)");
}

TMerchant::TMerchant() { m_wAppr = 0; }
TMerchant::~TMerchant() = default;

void TMerchant::ClearScript() {
  TNormNpc::ClearScript();
  m_RefillGoodsList.clear();
}

void TMerchant::LoadNpcScript(std::uint8_t mode) {
  if (m_boPlainScript)
    LoadPlainNpcScript();
  else
    LoadMerchantScript(mode != 0);
}

void TMerchant::LoadMerchantScript(bool btMapname) {
  // ClearScript leaves the item types alone, so a reload empties them here.
  m_ItemTypeList.clear();
  m_sPath = "Market_Def";
  if (btMapname)
    LoadScriptFile(this, "Market_Def\\", m_sScript, true);
  else
    LoadScriptFile(this, "Market_Def\\", m_sScript + "-" + (m_bo316 ? m_sOldMapName : m_sMapName), true);
}

void TMerchant::LoadNPCData() {
  TMerchantDataLoader loader;
  {
    // The loader is copied under the lock and run after its release, so a long load holds up no
    // other merchant and a loader may itself call SetMerchantDataLoader without a deadlock.
    std::lock_guard<std::mutex> g(g_merchantDataMu);
    loader = g_merchantData;
  }
  if (loader)
    loader(*this);
  else
    NotPresent("merchant state files", "LoadNPCData (goods, prices, upgrades)");
}

}  // namespace quarn
