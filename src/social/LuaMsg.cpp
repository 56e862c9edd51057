/*
 * Turns a client's numbered Lua message into a script call. A number above kLuaMsgPlainLast is
 * first looked up in the installed index function; a positive index makes the message a click on
 * that map NPC, with place checks. Other messages go to the function NPC of the player's map, if
 * it runs on Lua. The look-up is shared state behind its own mutex.
 */
#include "social/LuaMsg.h"

#include <cstdlib>
#include <mutex>

#include "config/ConfigStore.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayScriptHost.h"
#include "player/items/PlayItemUtil.h"
#include "world/creature/TimesTask.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

std::mutex g_LuaMsgMu;
std::function<std::int32_t(std::int32_t)> g_LuaMsgNpcIndex;

// The function is copied under the lock and called after it is released, so a slow look-up, or one
// that installs a new function, cannot block on this mutex.
std::int32_t LuaMsgNpcIndex(std::int32_t nMsgId) {
  std::function<std::int32_t(std::int32_t)> fn;
  {
    std::lock_guard<std::mutex> g(g_LuaMsgMu);
    fn = g_LuaMsgNpcIndex;
  }
  return fn ? fn(nMsgId) : 0;
}

bool OpLuaMsg(TPlayObject& p, TProcessMessage& m) {
  ClientListenLuaMsg(p, static_cast<std::int32_t>(m.nParam1), static_cast<std::int32_t>(m.nParam2),
                     static_cast<std::int32_t>(m.nParam3), static_cast<std::int32_t>(m.wParam), ClientBodyText(m.sMsg));
  return false;
}

}  // namespace

void SetLuaMsgNpcIndex(std::function<std::int32_t(std::int32_t)> fn) {
  std::lock_guard<std::mutex> g(g_LuaMsgMu);
  g_LuaMsgNpcIndex = std::move(fn);
}

void ClientListenLuaMsg(TPlayObject& p, std::int32_t nMsgId, std::int32_t nParam, std::int32_t nTag,
                        std::int32_t nSeries, const std::string& sBody) {
  IPlayerScriptHost& host = PlayerScriptHost();
  // Number 1000 skips the look-up and 1001 uses it; a result of 0 still falls through to
  // "handlerequest".
  const std::int32_t idx = nMsgId > kLuaMsgPlainLast ? LuaMsgNpcIndex(nMsgId) : 0;
  if (idx > 0) {
    IWorldNpc* npc = p.m_PEnvir ? host.FindMapMerchant(p.m_PEnvir, idx) : nullptr;
    // Merchants are tried before other NPCs. An index found in neither ends the request without
    // reaching "handlerequest".
    if (!npc && p.m_PEnvir) npc = host.FindMapNpc(p.m_PEnvir, idx);
    if (!ValidNpc(npc)) return;
    TEnvirnoment* envir = nullptr;
    std::int32_t x = 0, y = 0;
    if (!host.NpcPlace(npc, envir, x, y)) return;
    const bool sameMap = envir && (envir == p.m_PEnvir || (p.m_PEnvir && envir->sMapName == p.m_PEnvir->sSourMapName));
    if (!sameMap && !p.m_boKuafu) return;
    // Each axis is tested alone: an offset of 15 and 15 passes, 16 and 0 does not. m_boKuafu lifts
    // both the map and the distance test.
    if (!p.m_boKuafu && (std::abs(x - p.m_nCurrX) > kLuaMsgNpcRange || std::abs(y - p.m_nCurrY) > kLuaMsgNpcRange))
      return;
    const TGameConfig* cfg = g_DataConfig.Get();
    p.TimesTask().AddTask("TPlayObject.ClientListenLuaMsg", cfg ? static_cast<std::uint32_t>(cfg->nClickNpcSpeed) : 0,
                          0, "", true, false);
    // Set before the script call, so "@ClickNPC" already finds the clicked NPC here. A true result
    // from it replaces the normal click.
    p.m_CurrNPC = npc;
    // Read as the click of ClientClickNPC reads it (TScriptValue::Truth).
    if (!p.FuncNpcCallEx("@ClickNPC", {std::to_string(idx)}).Truth()) host.Click(npc, &p);
    return;
  }
  IWorldNpc* fn = p.m_PEnvir ? PlayerScriptHost().FunctionNpcOf(p.m_PEnvir) : nullptr;
  if (!ValidNpc(fn) || !host.IsLuaNpc(fn)) return;
  // The four numbers reach the script as Lua integers, the body as text.
  host.CallLuaNumbers(fn, &p, "handlerequest", {nMsgId, nParam, nTag, nSeries}, {sBody});
}

bool IsLuaQF(const TPlayObject& p) {
  IWorldNpc* fn = p.m_PEnvir ? PlayerScriptHost().FunctionNpcOf(p.m_PEnvir) : nullptr;
  return ValidNpc(fn) && PlayerScriptHost().IsLuaNpc(fn);
}

void InstallLuaMsgRows() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterPlayOperate(CM_LUAMSG, "CM_LUAMSG", &OpLuaMsg); });
}

}  // namespace quarn
