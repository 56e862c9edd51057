/*
 * Runs one NPC label as a call of a function in the NPC's own Lua script. RunLuaLabel takes the
 * state's lock, opens a run, finds the function through LuaLabelPushOwn and calls it with the
 * player's identity text first. A label without a comma takes the short path; one with commas is
 * split into a name and further text arguments. Errors are logged, and some of them also set a
 * flag that makes LuaLabelReload load the script again at the end.
 */
#include "script/npc/LuaLabel.h"

#include <lua.hpp>

#include <exception>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/RegistFunc.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

// Pushes the global when it is a Lua function of the script itself.
bool LuaLabelPushOwn(lua_State* L, const std::string& name) {
  // A script function whose name is also a registered one is refused here, before the globals of
  // the state are looked at.
  if (name.empty() || IsRegistFunc(name)) return false;
  return LuaPushGlobalFunction(L, name, true);
}

void LuaLabelReload(TNormNpc& npc) {
  npc.ClearScript();
  npc.LoadNpcScript(0);
}

}  // namespace

void RunLuaLabel(TNormNpc& npc, TNpcScriptState& st, IScriptPlayer* player, const std::string& sLabel, bool boExtJmp) {
  if (boExtJmp) return;
  TMyLua* lua = st.m_myLua.get();
  if (!lua || !lua->FLuaState()) return;
  bool reload = false;
  try {
    std::lock_guard<std::recursive_mutex> g(lua->Lock());
    // Declared after the lock guard, so it is destroyed first: the run ends while the lock is
    // still held, on early returns and exceptions too.
    TMyLuaRun run(*lua);
    lua_State* L = lua->FLuaState();
    lua_settop(L, 0);
    const bool valid = player && player->IsValid();
    IWorldPlayer* prev = lua->PlayIdx;
    // Expects the function on top of the stack. PlayIdx points at this player only during the
    // call; the previous value goes back afterwards, so a label run from inside another one leaves
    // the outer player in place.
    auto call = [&](const std::vector<TLuaArg>& args) {
      lua->PlayIdx = valid ? player->WorldPlayer() : nullptr;
      lua->SetExtendInfo();
      const int r = LuaCallTop(L, args);
      lua->PlayIdx = prev;
      return r;
    };
    // Without a valid player the function still runs, with "0" as its identity text and a null
    // PlayIdx.
    const std::string ident = valid ? player->IdentText() : std::string("0");
    if (sLabel.find(',') == std::string::npos) {
      std::string name = LowerAscii(sLabel);
      if (!name.empty() && name[0] == '@') name.erase(0, 1);
      if (!LuaLabelPushOwn(L, name)) return;
      const int r = call({TLuaArg::Text(ident)});
      if (r != LUA_OK) {
        // The error text is copied off the Lua stack before the settop below clears it.
        const std::string m = LuaErrorText(L, -1);
        const std::string text = StrFormat("[脚本错误2]:%d, %s,%s,调用函数(%s)时出错: %s, %s", r, npc.m_sCharName.c_str(),
                                           npc.m_sFilePath.c_str(), sLabel.c_str(), m.c_str(),
                                           st.m_sCurLabel.c_str());
        OutScriptLog(text);
        if (NpcRunEnv().boQuarnOutErrorLog) MainOutMessage(text);
      }
      lua_settop(L, 0);
      return;
    }
    std::vector<std::string> pieces;
    std::string rest = sLabel, piece;
    while (!rest.empty()) {
      rest = GetValidStr3(rest, piece, ",");
      // Empty pieces are dropped, so the arguments after them move up one place.
      if (!piece.empty()) pieces.push_back(piece);
    }
    if (pieces.empty()) return;
    std::string name = pieces[0];
    if (!name.empty() && name[0] == '@') name.erase(0, 1);
    if (!LuaLabelPushOwn(L, name)) return;
    std::vector<TLuaArg> args;
    // The identity takes the slot the name had: "@Func,a,b" gives three pieces and three
    // arguments, the identity, "a" and "b".
    args.reserve(pieces.size());
    args.push_back(TLuaArg::Text(ident));
    for (std::size_t i = 1; i < pieces.size(); ++i)
      args.push_back(TLuaArg::Text(Utf8ToGbk(pieces[i])));  // strings cross into Lua as GBK
    const int r = call(args);
    if (r != LUA_OK) {
      const std::string m = LuaErrorText(L, -1);
      // A stack overflow is reported whatever the error log setting is, and leads to a reload;
      // other errors on this path keep the loaded script.
      if (m.find("stack overflow") != std::string::npos) {
        MainOutMessage(StrFormat("Lua调用失败：[%s]%s-%s", npc.m_sCharName.c_str(), pieces.back().c_str(), m.c_str()));
        reload = true;
      } else if (NpcRunEnv().boQuarnOutErrorLog) {
        MainOutMessage(StrFormat("[脚本错误1]:%s,%s,调用函数(%s)时出错: %s", npc.m_sCharName.c_str(),
                                 npc.m_sFilePath.c_str(), sLabel.c_str(), m.c_str()));
      }
    }
    lua_settop(L, 0);
  } catch (const std::exception& e) {
    OutErrorLog("NPC GOTOLABLE2 Error=0 " + npc.m_sCharName + " | " + sLabel + "  lab:" + st.m_sCurLabel, e);
    reload = true;
  }
  // After the state's lock is let go: the reload replaces the state (the
  // old one goes through the delayed release).
  if (reload) LuaLabelReload(npc);
}

}  // namespace quarn
