/*
 * Implements the host object through which the NPC classes clear, load and run scripts, and the
 * lookup of the state those scripts live in. Calls that carry a player wrap it in a script view
 * for the length of the call, then pass on to the interpreter's free functions. The merchant state
 * files go through three replaceable hooks that share one mutex.
 */
#include "script/npc/NpcScripts.h"

#include <mutex>

#include "engine/startup/Placeholders.h"
#include "script/compile/ScriptCompiler.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/ScriptPlayer.h"
#include "script/merchant/MerchantGoods.h"
#include "script/npc/MyLua.h"

namespace quarn {

namespace {

std::mutex g_merchantDataMu;
TMerchantDataLoader g_merchantData;
TMerchantDataLoader g_merchantSave;
TMerchantDataLoader g_merchantUpg;

// Runs the installed state-file hook on the merchant; says once that the
// state files are missing when none is installed.
void RunMerchantHook(const TMerchantDataLoader& slot, TMerchant& m, const char* what) {
  // The hook is copied under the lock and called after it is released, so a slow file load holds
  // up no other merchant, and a hook that itself calls a setter below does not deadlock on the
  // non-recursive mutex.
  TMerchantDataLoader hook;
  {
    std::lock_guard<std::mutex> g(g_merchantDataMu);
    hook = slot;
  }
  if (hook)
    hook(m);
  else
    NotPresent("merchant state files", what);
}

class TScriptNpcHost final : public INpcScriptHost {
 public:
  void ClearScript(TNormNpc& npc) override {
    // The pointer is tested first because NpcScripts would build a state just to empty it. Only
    // the compiled list goes; m_myLua and the label fields stay.
    if (npc.m_pScriptState) NpcScripts(npc).m_ScriptList.clear();
  }

  void LoadPlainNpcScript(TNormNpc& npc) override {
    // A quest NPC's script name carries its map: "Guard" on map "0" loads "Guard-0", any other NPC
    // loads plain "Guard".
    if (npc.m_boIsQuest) {
      npc.m_sPath = "Npc_def";
      quarn::LoadNpcScript(&npc, npc.m_sFilePath, npc.m_sCharName + "-" + npc.m_sMapName);
    } else {
      npc.m_sPath = npc.m_sFilePath;
      quarn::LoadNpcScript(&npc, npc.m_sFilePath, npc.m_sCharName);
    }
  }

  void LoadMerchantScript(TMerchant& m, bool btMapname) override {
    // Emptied before loading so that a reload keeps no item types of the previous script.
    m.m_ItemTypeList.clear();
    m.m_sPath = "Market_Def";
    // With btMapname set the script name stands alone; otherwise a map name follows, so "Smith" on
    // map "3" becomes "Smith-3". m_bo316 switches that part to m_sOldMapName.
    if (btMapname)
      LoadScriptFile(&m, "Market_Def\\", m.m_sScript, true);
    else
      LoadScriptFile(&m, "Market_Def\\", m.m_sScript + "-" + (m.m_bo316 ? m.m_sOldMapName : m.m_sMapName), true);
  }

  void GotoLable(TNormNpc& npc, IWorldPlayer* player, const std::string& sLabel) override {
    TScriptPlayerRef ref(player);
    quarn::GotoLable(npc, ref.get(), sLabel);
  }

  std::string GetLineVariableText(TNormNpc& npc, IWorldPlayer* player, const std::string& sText) override {
    TScriptPlayerRef ref(player);
    return NpcLineVariableText(npc, ref.get(), sText);
  }

  void LoadNPCData(TMerchant& m) override { RunMerchantHook(g_merchantData, m, "LoadNPCData (goods, prices, upgrades)"); }

  void SaveNPCData(TMerchant& m) override { RunMerchantHook(g_merchantSave, m, "SaveNPCData (goods, prices)"); }

  void LoadUpgradeList(TMerchant& m) override { RunMerchantHook(g_merchantUpg, m, "LoadUpgradeList"); }

  void RefillGoods(TMerchant& m, bool boForce) override { quarn::RefillGoods(m, boForce, GetTickCount64()); }
};

TScriptNpcHost g_scriptNpcHost;

}  // namespace

// Defined here and not in the header, where TMyLua is only declared: destroying the unique_ptr
// needs the complete type.
TNpcScriptState::TNpcScriptState() = default;
TNpcScriptState::~TNpcScriptState() = default;

TNpcScriptState& NpcScripts(TNormNpc& npc) {
  if (!npc.m_pScriptState) npc.m_pScriptState = std::make_unique<TNpcScriptState>();
  // The cast is unchecked, so m_pScriptState may only ever hold a TNpcScriptState.
  return static_cast<TNpcScriptState&>(*npc.m_pScriptState);
}

const TNpcScriptState* FindNpcScripts(const TNormNpc& npc) {
  // Creates nothing; an NPC without a state gives a null pointer, which survives the cast as null.
  return static_cast<const TNpcScriptState*>(npc.m_pScriptState.get());
}

void InstallNpcScriptHost() { SetNpcScriptHost(&g_scriptNpcHost); }

void SetMerchantDataLoader(TMerchantDataLoader loader) {
  std::lock_guard<std::mutex> g(g_merchantDataMu);
  // Replaces the earlier hook; a call already under way finishes with its own copy.
  g_merchantData = std::move(loader);
}

void SetMerchantDataSaver(TMerchantDataLoader saver) {
  std::lock_guard<std::mutex> g(g_merchantDataMu);
  g_merchantSave = std::move(saver);
}

void SetMerchantUpgradeLoader(TMerchantDataLoader loader) {
  std::lock_guard<std::mutex> g(g_merchantDataMu);
  g_merchantUpg = std::move(loader);
}

}  // namespace quarn
