/*
 * Answers the player side's requests to the script system: calling Lua functions, running labels,
 * finding NPCs on a map and handling clicks and selections. Each NPC arrives as an IWorldNpc and
 * is first narrowed to the class the request needs; when that fails, the call returns an empty
 * result, does nothing or falls back to the base host. Clicks and selections are then routed by
 * the NPC's concrete class, with the general label runner as the last resort.
 */
#include "script/npc/PlayerScriptHost.h"

#include <typeinfo>

#include "monsters/MapMonsters.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "monsters/npc/Officials.h"
#include "script/FuncLableList.h"
#include "script/merchant/MerchantTrade.h"
#include "script/merchant/Officials.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

class TInterpreterScriptHost final : public IPlayerScriptHost {
 public:
  bool IsLuaNpc(IWorldNpc* npc) override {
    TNormNpc* n = AsNormNpc(npc);
    // FindNpcScripts is used because, unlike NpcScripts, it does not create a state for an NPC
    // that is merely asked about.
    const TNpcScriptState* st = n ? FindNpcScripts(*n) : nullptr;
    // The m_boLua flag alone is not enough: the Lua state must exist too.
    return n && n->m_boLua && st && st->m_myLua;
  }

  TScriptValue CallLua(IWorldNpc* npc, TPlayObject* player, const std::string& sFunc,
                       const std::vector<std::string>& args) override {
    TNormNpc* n = AsNormNpc(npc);
    const TNpcScriptState* st = n ? FindNpcScripts(*n) : nullptr;
    // A failed narrowing leaves st null, so this one test covers a foreign NPC, one without a
    // state and one with text scripts only. The caller gets an empty value.
    if (!st || !st->m_myLua) return {};
    // The call puts the live player's identity first itself.
    std::vector<TLuaArg> luaArgs;
    luaArgs.reserve(args.size());
    for (const std::string& a : args) luaArgs.push_back(TLuaArg::Text(a));
    TScriptValue r;
    st->m_myLua->Call(r, player, sFunc, luaArgs, {});
    return r;
  }

  TScriptValue CallLuaNumbers(IWorldNpc* npc, TPlayObject* player, const std::string& sFunc,
                              const std::vector<std::int64_t>& nums, const std::vector<std::string>& texts) override {
    TNormNpc* n = AsNormNpc(npc);
    const TNpcScriptState* st = n ? FindNpcScripts(*n) : nullptr;
    if (!st || !st->m_myLua) return {};
    std::vector<TLuaArg> luaArgs;
    luaArgs.reserve(nums.size() + texts.size());
    // Numbers go in before texts, whatever the caller's own order: nums {5, 7} with texts {"a"}
    // reach the function as 5, 7, "a".
    for (const std::int64_t v : nums) luaArgs.push_back(TLuaArg::Int(v));
    for (const std::string& a : texts) luaArgs.push_back(TLuaArg::Text(a));
    TScriptValue r;
    st->m_myLua->Call(r, player, sFunc, luaArgs, {});
    return r;
  }

  void GotoLable(IWorldNpc* npc, TPlayObject* player, const std::string& sLabel) override {
    TNormNpc* n = AsNormNpc(npc);
    if (!n) return IPlayerScriptHost::GotoLable(npc, player, sLabel);
    TScriptPlayerRef ref(player);
    // The qualifier is needed: inside this class the bare name finds the member GotoLable, which
    // hides the free function.
    quarn::GotoLable(*n, ref.get(), sLabel);
  }

  int ProbeFuncLable(std::string_view sUpperLabel) override { return FuncLableProbe(sUpperLabel); }

  IWorldNpc* FindMapNpc(TEnvirnoment* envir, std::int32_t nIndex) override {
    TNpcManage* m = NpcManageOf(envir);
    if (!m) return nullptr;
    // Merchants are searched first, so an index present in both lists yields the merchant.
    if (IWorldNpc* merchant = m->FindMerchant(nIndex)) return merchant;
    return m->FindNpc(nIndex);
  }

  IWorldNpc* FindMapMerchant(TEnvirnoment* envir, std::int32_t nIndex) override {
    TNpcManage* m = NpcManageOf(envir);
    return m ? m->FindMerchant(nIndex) : nullptr;
  }

  IWorldNpc* FindMapMerchantById(TEnvirnoment* envir, const std::string& sID) override {
    TNpcManage* m = NpcManageOf(envir);
    return m ? m->FindMerchant(sID) : nullptr;
  }

  bool MerchantOf(IWorldNpc* npc, TMerchantView& out) override {
    TMerchant* m = AsMerchant(npc);
    // On false the view is left unwritten, so callers must check the result before reading it.
    if (!m) return false;
    out.sUserID = m->m_sUserID;
    out.nIdx = m->m_nIdx;
    out.envir = m->m_PEnvir;
    out.nX = m->m_nCurrX;
    out.nY = m->m_nCurrY;
    out.nFlag = m->m_nFlag;
    out.wAppr = m->m_wAppr;
    out.boGetback = m->m_boGetback;
    return true;
  }

  bool NpcPlace(IWorldNpc* npc, TEnvirnoment*& envir, std::int32_t& nX, std::int32_t& nY) override {
    TNormNpc* n = AsNormNpc(npc);
    // As with MerchantOf, the outputs keep their old values when this returns false.
    if (!n) return false;
    envir = n->m_PEnvir;
    nX = n->m_nCurrX;
    nY = n->m_nCurrY;
    return true;
  }

  void Click(IWorldNpc* npc, TPlayObject* player) override {
    TNormNpc* n = AsNormNpc(npc);
    if (!n) return;
    // A castle official has its own click handling, but only with a player, since that function
    // takes a reference; without one the general Click runs.
    if (auto* castle = dynamic_cast<TCastleOfficial*>(n); castle && player) return CastleOfficialClick(*castle, *player);
    TScriptPlayerRef ref(player);
    quarn::Click(*n, ref.get());
  }

  void UserSelect(IWorldNpc* npc, TPlayObject* player, const std::string& sData) override {
    TNormNpc* n = AsNormNpc(npc);
    if (!n) return;
    TMerchant* m = AsMerchant(npc);
    // The exact type is compared, not just the base: a class derived from TMerchant must fall
    // through to the official checks and the general runner below, which an AsMerchant test alone
    // would cut off.
    if (m && player && typeid(*m) == typeid(TMerchant)) return MerchantUserSelect(*m, *player, sData);
    if (player) {
      if (auto* castle = dynamic_cast<TCastleOfficial*>(n)) return CastleOfficialUserSelect(*castle, *player, sData);
      if (auto* guild = dynamic_cast<TGuildOfficial*>(n)) return GuildOfficialUserSelect(*guild, *player, sData);
    }
    TScriptPlayerRef ref(player);
    // Reached by the remaining NPC classes, and by every NPC when there is no player.
    RunUserSelect(*n, ref.get(), sData);
  }
};

TInterpreterScriptHost g_interpreterScriptHost;

}  // namespace

// Hands over the address of a static object, so there is nothing to free and a repeated call sets
// the same pointer.
void InstallPlayerScriptHost() { SetPlayerScriptHost(&g_interpreterScriptHost); }

}  // namespace quarn
