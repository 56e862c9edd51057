// What the NPC scripts make happen later: the delayed jumps (DELAYGOTOW),
// the delayed label with a subject (DELAYMSGGOTO), the Lua NPC call
// (CALLLUA), the timed notice (SENDDELAYMSG) and the progress bar
// (SHOWPROGRESSBARDLG). The player's run fires them (PlayTimedScript.cpp).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/MapMonsters.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "player/PlayTimedScript.h"
#include "script/actions/MapActions.h"
#include "script/actions/UiActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"

namespace quarn {

namespace {

constexpr std::int64_t kUiTimedMsPerSecond = 1000;
// The timed notice lasts at least this long.
constexpr std::int64_t kUiTimedMinNoticeMs = 1000;
// The create-NPC record of a Lua call (the CREATENPC action's code).
constexpr std::int32_t kUiTimedCreateNpcCode = 194;

std::string UiTimedJson(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void ActionOfDelayGotoW(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  const std::int64_t slot = Str_ToInt(a.sParam1, 0);
  const std::int64_t delay = Str_ToInt(a.sParam2, -1);
  if (slot < 0 || slot >= kDleaTimeSlots || delay < 0 || a.sParam3.empty()) {
    ScriptActionError(npc, player, "", a, "DELAYGOTOW");
    return;
  }
  const Tick due = GetTickCount64() + static_cast<Tick>(delay * kUiTimedMsPerSecond);
  ArmDelayGotoSlot(*p, static_cast<std::int32_t>(slot), due, a.sParam3, &npc);
}

void ActionOfDelayMsgGoto(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  if (a.sParam2.empty()) {
    ScriptActionError(npc, player, "", a, "DELAYMSGGOTO");
    return;
  }
  QueueDelayMsgGoto(*p, &npc, &npc, a.nParam1, a.sParam2);
}

// The script file of a Lua NPC: "/" turned into "\", a final ".lua" (any
// case) dropped.
std::string UiTimedLuaScriptName(const std::string& name) {
  std::string s = name;
  std::replace(s.begin(), s.end(), '/', '\\');
  constexpr std::string_view kExt = ".lua";
  if (s.size() >= kExt.size()) {
    std::string tail = s.substr(s.size() - kExt.size());
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    if (tail == kExt) s.resize(s.size() - kExt.size());
  }
  return s;
}

// The merchant of that name on the map, alive (its own thread).
IWorldNpc* UiTimedLuaNpcOn(TEnvirnoment* e, const std::string& name) {
  TNpcManage* n = NpcManageOf(e);
  TMerchant* m = n ? n->FindMerchantByName(name) : nullptr;
  return m && ValidCret(m) && !m->MsgIsGhost() ? m : nullptr;
}

// The create-NPC record of a Lua NPC: hidden (no position, look -1), its
// script taken as named under the merchant folder.
TQuestActionInfo UiTimedLuaNpcRecord(const TPlayObject& p, const std::string& name) {
  TQuestActionInfo r;
  r.nCMDCode = kUiTimedCreateNpcCode;
  r.sParam1 = name;
  r.sParam2 = p.m_sMapName;
  r.nParam3 = r.nParam4 = r.nParam5 = -1;
  r.sParam6 = UiTimedLuaScriptName(name);
  r.sParam7 = "1";
  r.nParam7 = 1;
  r.sOtherPlayer = p.m_sCharName;
  return r;
}

void ActionOfCallLua(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p || a.sParam1.empty() || a.sParam2.empty()) return;
  TEnvirnoment* e = ActionMap(p->m_sMapName);
  if (!e) return;
  IWorldNpc* found = UiTimedLuaNpcOn(e, a.sParam1);  // the registry locks its list
  if (!e->m_ehr || e->m_ehr->IsCurrentThread()) {
    if (!found) {
      auto* thread = dynamic_cast<TEnvirThread*>(e->m_ehr);
      if (!thread) return;
      found = thread->CreateNpc(e, UiTimedLuaNpcRecord(*p, a.sParam1), false);
      if (!found) return;
    }
    PlayerScriptHost().GotoLable(found, p, a.sParam2);
    return;
  }
  if (found) {
    p->Msg().SendMsg(&npc, RM_THR_GOTOLABLE, 0, 0, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(found)),
                     0, a.sParam2);
    return;
  }
  // Made by the map's thread, which then queues the label to the player
  // (kept in the record: parameter 10 the label, 11 the player's user id).
  TThreadPool* pool = e->m_ehr->WorkerPool();
  if (!pool) return;
  auto request = std::make_unique<TQuestActionInfo>(UiTimedLuaNpcRecord(*p, a.sParam1));
  request->sParam10 = a.sParam2;
  request->sParam11 = p->m_sUserID;
  pool->PostMsg(TM_CREATENPC, reinterpret_cast<std::uint64_t>(e), request.release());
}

void ActionOfSendTimeMsg(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  const std::int64_t ms = std::max(a.nParam2 * kUiTimedMsPerSecond, kUiTimedMinNoticeMs);
  p->m_nTimeTick = GetTickCount64() + static_cast<Tick>(ms);
  p->m_boChangeMapClaer = a.nParam4 > 0;
  p->m_sTimeMsgLabel = a.sParam5;
  p->m_TimeMsgNpc = &npc;
  nlohmann::ordered_json j;
  j["Type"] = kTimedNoticeType;
  j["Msg"] = a.sParam1;
  j["FColor"] = a.nParam3;
  j["Time"] = a.nParam2;
  j["X"] = a.nParam6;
  j["isDelete"] = p->m_boChangeMapClaer;
  p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, UiTimedJson(j));
  p->m_boTimeMsg = true;
}

void ActionOfShowProgressBarDlg(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  p->m_boJump = true;
  p->m_nJumpTime = GetUnixTime() + a.nParam1;
  p->m_sJumpSucc = a.sParam2;
  p->m_btDisJump = static_cast<std::uint8_t>(a.nParam4 & 0xFF);
  p->m_sJumpFail = a.sParam5;
  p->m_btNoDisJump = static_cast<std::uint8_t>(a.nParam6 & 0xFF);
  p->m_pBarMap = p->m_PEnvir;
  p->m_pBarMapX = p->m_nCurrX;
  p->m_pBarMapY = p->m_nCurrY;
  nlohmann::ordered_json j;
  j["msg"] = ProgressBarText(a.sParam3);
  j["time"] = a.nParam1;
  j["dis"] = a.nParam4;
  p->SendDefMessage(SM_STARTOPENBOX, 0, 0, 0, 0, UiTimedJson(j));
}

}  // namespace

void RegisterUiTimedActions() {
  RegisterNpcAction(723, &ActionOfDelayGotoW);
  RegisterNpcAction(568, &ActionOfDelayMsgGoto);
  RegisterNpcAction(773, &ActionOfCallLua);
  RegisterNpcAction(552, &ActionOfSendTimeMsg);
  RegisterNpcAction(334, &ActionOfShowProgressBarDlg);
}

}  // namespace quarn
