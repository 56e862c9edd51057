/*
 * Moves NPC script actions to the thread that owns their player or map, and calls functions in the
 * Lua states of a world thread's own NPCs. An action already on the right thread runs directly.
 * Otherwise its record is copied and posted with a callable that looks at the NPC again before it
 * runs, since the NPC may be gone by then. The Lua side turns a command code into a function name
 * through a list, packs the ten parameters and calls the state that belongs to the player's
 * thread. The last two functions log bad script lines.
 */
#include "script/npc/ScriptHandOff.h"


#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "engine/MsgManage.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/npc/NormNpc.h"
#include "script/ScriptWords.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// The queued form of an action: runs it for the player the receiving
// thread hands over, while the NPC is still there.
std::function<void(IWorldPlayer*, const TQuestActionInfo&)> HandOffProc(TNormNpc& npc, TNpcProc proc) {
  // Kept as the world's NPC type because that is what ValidNpc takes; the cast back to TNormNpc
  // comes only after that check.
  IWorldNpc* owner = &npc;
  return [owner, proc](IWorldPlayer* wp, const TQuestActionInfo& a) {
    // Time passes between the post and this call, so a vanished NPC drops the action without a
    // message.
    if (!ValidNpc(owner)) return;
    // The script view is made here, on the receiving thread, and lasts just for this call.
    TScriptPlayerRef ref(wp);
    proc(*static_cast<TNormNpc*>(owner), ref.get(), a);
  };
}

// The caller's record may change or go before the queued action runs, hence a full copy. iNeedCalc
// is set as well, so ParamWasSubstituted gives the same answer for the copy's parameters as for
// the original's.
std::unique_ptr<TQuestActionInfo> HandOffCopy(const TQuestActionInfo& info) {
  auto copy = std::make_unique<TQuestActionInfo>();
  CopyQuestActionInfo(info, *copy);
  copy->iNeedCalc = info.iNeedCalc;
  return copy;
}

void LuaBridgeMissing(const char* what, int tid) {
  static std::mutex mu;
  // One entry for each pair of NPC kind and thread. A script may run the same command constantly,
  // and the set keeps that from filling the log.
  static std::set<std::pair<std::string, int>> seen;
  {
    std::lock_guard<std::mutex> g(mu);
    // emplace reports false for a pair already present. The inner block ends the lock before the
    // log is written.
    if (!seen.emplace(what, tid).second) return;
  }
  OutScriptLogF("[Lua] world thread %d has no %s with a Lua state; its Lua commands do nothing", tid, what);
}

// The Lua state of the player's world thread's Lua NPC (cond: the
// condition NPC), or nullptr (logged once per thread).
TMyLua* LuaBridgeState(IScriptPlayer* player, bool cond) {
  // A missing player, or one on no world thread, returns quietly; only a thread whose NPC lacks a
  // Lua state is logged.
  if (!player || !player->IsValid()) return nullptr;
  TEnvirThread* t = EnvirThreadOf(player->Envir());
  if (!t) return nullptr;
  TNormNpc* npc = AsNormNpc(cond ? t->LuaCondNPC : t->LuaFuncNPC);
  const TNpcScriptState* st = npc ? FindNpcScripts(*npc) : nullptr;
  if (!st || !st->m_myLua) {
    LuaBridgeMissing(cond ? "LuaCondNPC" : "LuaFuncNPC", t->Tid());
    return nullptr;
  }
  return st->m_myLua.get();
}

// The function name of a Lua code (lower case); false (logged) beyond the list.
template <class TInfo>
bool LuaBridgeName(TNormNpc& npc, const TInfo& info, bool cond, std::string& name) {
  // The shared pointer keeps this list alive through the lookup even if another one is put in
  // force meanwhile.
  const std::shared_ptr<const TLuaNameList> list = LuaNameList(cond);
  // The code is an offset into the list: kLuaCodeBase + 2 selects the third name. A code below the
  // base gives a negative index and is refused below.
  const long idx = static_cast<long>(info.nCMDCode) - kLuaCodeBase;
  if (!list || idx < 0 || idx >= static_cast<long>(list->Names().size())) {
    OutScriptLogF("[Lua] %s code %d is beyond the Lua %s list (NPC %s)", cond ? "condition" : "action",
                  info.nCMDCode, cond ? "condition" : "function", npc.m_sCharName.c_str());
    return false;
  }
  name = LowerAscii(list->Names()[static_cast<std::size_t>(idx)]);
  return true;
}

// Always yields ten arguments, so a Lua function finds each parameter at a fixed position, with
// empty text for the unused ones.
template <class TInfo>
std::vector<TLuaArg> LuaBridgeArgs(const TInfo& info) {
  std::vector<TLuaArg> args;
  args.reserve(10);
  for (int i = 1; i <= 10; ++i) {
    const std::int64_t n = info.NParam(i);
    const std::string& s = info.Param(i);
    // A number of 0 can also mean text that is no number, so the literal "0" is tested by itself.
    // With numbers as the loader reads them, "25" goes as integer 25, "0" as integer 0, and "abc"
    // or an empty parameter as text.
    if (n != 0 || s == "0")
      args.push_back(TLuaArg::Int(n));
    else
      args.push_back(TLuaArg::Text(s));
  }
  return args;
}

}  // namespace

void SyncProcByPlayer(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, TNpcProc proc) {
  // Without a live player on a map there is no other thread to post to, so the action runs at once
  // on the caller's thread.
  if (player && player->IsValid() && player->Envir() && !OnPlayerThread(player->WorldPlayer())) {
    auto call = std::make_unique<TNpcScriptCall>();
    call->proc = HandOffProc(npc, proc);
    auto copy = HandOffCopy(info);
    // Both records leave their unique_ptr here and travel as integers in the message; from this
    // point the receiver owns them.
    player->QueueMsg(&npc, RM_THR_NPCSCRIPT, info.nCMDCode,
                     static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(copy.release())),
                     static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(call.release())));
    return;
  }
  proc(npc, player, info);
}

void SyncProcByEnvir(TNormNpc& npc, TEnvirnoment* envir, IScriptPlayer* player, const TQuestActionInfo& info,
                     TNpcProc proc) {
  IEnvirThread* t = envir ? envir->m_ehr : nullptr;
  // A map with no thread, or a thread with no worker pool, cannot take a message, so the action
  // then runs at once.
  if (t && !t->IsCurrentThread() && t->WorkerPool()) {
    auto call = std::make_unique<TNpcScriptCall>();
    // The message carries the world player, since an IScriptPlayer view may end with the current
    // call.
    call->player = player ? player->WorldPlayer() : nullptr;
    call->proc = HandOffProc(npc, proc);
    auto copy = HandOffCopy(info);
    t->WorkerPool()->PostMsg(TM_NPCSCRIPT, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(call.release())),
                             copy.release());
    return;
  }
  proc(npc, player, info);
}

void SyncProcByEnvir(TNormNpc& npc, const std::string& sMapName, IScriptPlayer* player,
                     const TQuestActionInfo& info, TNpcProc proc) {
  if (sMapName.empty()) return;
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* envir = maps ? maps->FindMap(sMapName) : nullptr;
  if (!envir) return;
  SyncProcByEnvir(npc, envir, player, info, proc);
}

bool CheckLuaOfLuaNPC(TNormNpc& npc, IScriptPlayer* player, const TQuestConditionInfo& info) {
  TMyLua* lua = LuaBridgeState(player, true);
  std::string name;
  // A state is returned only for a live player, so player needs no further test below. The npc
  // argument serves the log; the function runs in the thread NPC's state.
  if (!lua || !LuaBridgeName(npc, info, true, name)) return false;
  TScriptValue r;
  lua->Call(r, player->WorldPlayer(), name, LuaBridgeArgs(info), TScriptValue::Bool(false));
  return r.Truth();
}

void RunLuaOfLuaNPC(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TMyLua* lua = LuaBridgeState(player, false);
  std::string name;
  // On this return the player's earlier Lua result stays as it was.
  if (!lua || !LuaBridgeName(npc, info, false, name)) return;
  TScriptValue r;
  lua->Call(r, player->WorldPlayer(), name, LuaBridgeArgs(info), TScriptValue::Bool(false));
  player->SetLuaResult(r);
}

void ScriptActionError(TNormNpc& npc, IScriptPlayer* /*player*/, const std::string& sErrMsg,
                       const TQuestActionInfo& info, const std::string& sCmd) {
  OutScriptLogF(
      "[脚本错误] %s 脚本命令:%s NPC名称:%s 地图:%s(%d:%d) 参数1:%s 参数2:%s 参数3:%s 参数4:%s 参数5:%s 参数6:%s "
      "脚本:%s 行:%d",
      sErrMsg.c_str(), sCmd.c_str(), npc.m_sCharName.c_str(), npc.m_sMapName.c_str(), npc.m_nCurrX.Get(),
      npc.m_nCurrY.Get(), info.sParam1.c_str(), info.sParam2.c_str(), info.sParam3.c_str(), info.sParam4.c_str(),
      info.sParam5.c_str(), info.sParam6.c_str(), info.pScriptFile ? info.pScriptFile->c_str() : "", info.nScriptLine);
}

void ScriptConditionError(TNormNpc& npc, IScriptPlayer* /*player*/, const TQuestConditionInfo& info,
                          const std::string& sCmd) {
  OutScriptLog("[脚本参数不正确] Cmd:" + sCmd + " NPC名称:" + npc.m_sCharName + " 地图:" + npc.m_sMapName +
               " 座标:" + std::to_string(npc.m_nCurrX) + ":" + std::to_string(npc.m_nCurrY) + " 参数1:" + info.sParam1 +
               " 参数2:" + info.sParam2 + " 参数3:" + info.sParam3 + " 参数4:" + info.sParam4 + " 参数5:" +
               info.sParam5 + " 脚本:" + (info.pScriptFile ? *info.pScriptFile : std::string()) +
               " 行:" + std::to_string(info.nScriptLine));
}

}  // namespace quarn
