// Delayed jumps, the timed notice, the progress bar, the delayed label
// message, the look-at panel and the loading values of onlookers.
#include "player/PlayTimedScript.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayScriptHost.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

// A label run from a timed step: an exception of the script is logged with
// the player and the label, the run goes on.
void TimedScriptGoto(TPlayObject& p, IWorldNpc* npc, const std::string& label, const char* what) {
  try {
    PlayerScriptHost().GotoLable(npc, &p, label);
  } catch (const std::exception& ex) {
    OutErrorLog(std::string("[TPlayObject] ") + what + " " + label + " of " + p.m_sCharName, ex);
  }
}

// RM_DELAYMSGGOTO: nParam1 the NPC whose label runs, nParam2 the subject's
// slot (low 32 bits) and serial (high 32 bits), nParam3 its address; the
// label as text.
bool OpDelayMsgGoto(TPlayObject& p, TProcessMessage& m) {
  auto* npc = reinterpret_cast<IWorldNpc*>(static_cast<std::intptr_t>(m.nParam1));
  if (!npc || !ValidNpc(npc)) return false;
  TObjNodeInfor subject;
  subject.IdxInArray = static_cast<std::int32_t>(static_cast<std::uint64_t>(m.nParam2) & 0xFFFFFFFFu);
  subject.Ident = static_cast<std::int32_t>(static_cast<std::uint64_t>(m.nParam2) >> 32);
  subject.ObjAddr = reinterpret_cast<void*>(static_cast<std::intptr_t>(m.nParam3));
  p.m_ParamBaseObjStru = subject;
  TimedScriptGoto(p, npc, GbkToUtf8(m.sMsg), "DelayMessageGotoLabel");
  p.m_ParamBaseObjStru.Clear();
  return false;
}

// CM_QUERYUSERSTATE: the panel in recog, the target's user id as coded text.
bool OpQueryUserState(TPlayObject& p, TProcessMessage& m) {
  ClientQueryUserState(p, GbkToUtf8(DeCodeString(m.sMsg)), static_cast<std::int32_t>(m.nParam1));
  return false;
}

// RM_Setloading / RM_Updataloading from a player in view: its value in
// nParam1, its user id as text; the onlooker's client hears of it with the
// player's object number.
template <std::int32_t kSmIdent>
bool OpLoadingSeen(TPlayObject& p, TProcessMessage& m) {
  const std::int64_t who = ValidCret(m.BaseObject) ? m.BaseObject->m_nIdx : 0;
  p.SendDefMessage(kSmIdent, who, m.nParam1, 0, 0, GbkToUtf8(m.sMsg));
  return false;
}

void StepDelayGotoSlots(TPlayObject& p) { RunDelayGotoSlots(p, GetTickCount64()); }
void StepTimeMsg(TPlayObject& p) { RunTimeMsg(p, GetTickCount64()); }
void StepProgressBar(TPlayObject& p) { RunProgressBar(p); }

}  // namespace

std::string MoveMsgBody(std::int64_t fColor, std::int64_t bColor, std::int64_t y, std::int64_t count,
                        const std::string& text) {
  nlohmann::ordered_json j;
  j["FColor"] = fColor;
  j["BColor"] = bColor;
  j["Y"] = y;
  j["Count"] = count;
  j["Msg"] = text;
  j["Type"] = 5;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool ArmDelayGotoSlot(TPlayObject& p, std::int32_t slot, Tick due, const std::string& label, IWorldNpc* npc) {
  if (slot < 0 || slot >= kDleaTimeSlots) return false;
  TDleaTime& s = p.m_DleaTime[static_cast<std::size_t>(slot)];
  s.boTimeGoto = true;
  s.dwTimeGotoTick = due;
  s.sTimeGotoLable = label;
  s.TimeGotoNPC = npc;
  return true;
}

void RunDelayGotoSlots(TPlayObject& p, Tick now) {
  if (p.OffLine()) return;
  for (TDleaTime& s : p.m_DleaTime) {
    if (!s.boTimeGoto || now < s.dwTimeGotoTick) continue;
    // Disarmed first: the label may arm the slot again.
    s.boTimeGoto = false;
    IWorldNpc* npc = s.TimeGotoNPC;
    const std::string label = std::move(s.sTimeGotoLable);
    s.sTimeGotoLable.clear();
    s.TimeGotoNPC = nullptr;
    if (ValidNpc(npc)) TimedScriptGoto(p, npc, label, "DelayGotoW");
  }
}

void RunTimeMsg(TPlayObject& p, Tick now) {
  if (p.OffLine() || !p.m_boTimeMsg || !ValidNpc(p.m_TimeMsgNpc) || now < p.m_nTimeTick) return;
  IWorldNpc* npc = p.m_TimeMsgNpc;
  const std::string label = p.m_sTimeMsgLabel;
  p.m_boTimeMsg = false;
  p.m_nTimeTick = 0;
  p.m_boChangeMapClaer = false;
  p.m_TimeMsgNpc = nullptr;
  if (!p.IsNonePlayObject() && !p.DummyObject() && !label.empty()) TimedScriptGoto(p, npc, label, "TimeMsg");
}

void RunProgressBar(TPlayObject& p) {
  if (!p.m_boJump) return;
  const bool inPlace = !p.m_boDeath && p.m_PEnvir == p.m_pBarMap && p.m_nCurrX == p.m_pBarMapX &&
                       p.m_nCurrY == p.m_pBarMapY;
  if (p.m_btDisJump != 1 || inPlace) {
    if (GetUnixTime() <= p.m_nJumpTime) return;
    p.m_boJump = false;
    p.FuncNpcCallEx(p.m_sJumpSucc, {});
    return;
  }
  p.m_boJump = false;
  p.FuncNpcCallEx(p.m_sJumpFail, {});
  p.SendDefMessage(SM_STARTOPENBOX, 0, 0, 0, 0, {});
}

Tick TimedScriptDue(const TPlayObject& p, Tick now) {
  if (p.m_boJump) return now;
  Tick due = ~Tick{0};
  for (const TDleaTime& s : p.m_DleaTime)
    if (s.boTimeGoto) due = std::min(due, s.dwTimeGotoTick);
  // A notice whose NPC has gone stays pending without work to do.
  if (p.m_boTimeMsg && ValidNpc(p.m_TimeMsgNpc)) due = std::min(due, p.m_nTimeTick);
  return due;
}

std::uint32_t DelayMsgGotoDelayMs(std::int64_t delayMs) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(delayMs, kDelayMsgGotoMinMs, INT32_MAX));
}

void QueueDelayMsgGoto(TPlayObject& p, TBaseObject* sender, IWorldNpc* npc, std::int64_t delayMs,
                       const std::string& label) {
  const TObjNodeInfor& s = p.m_ParamBaseObjStru;
  const std::uint64_t slotSerial =
      static_cast<std::uint32_t>(s.IdxInArray) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.Ident)) << 32);
  p.Msg().SendDelayMsg(sender, RM_DELAYMSGGOTO, 0, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(npc)),
                       static_cast<std::int64_t>(slotSerial),
                       static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(s.ObjAddr)), label,
                       DelayMsgGotoDelayMs(delayMs));
}

void ClientQueryUserState(TPlayObject& viewer, const std::string& sUserID, std::int32_t panel) {
  if (sUserID.empty()) return;
  auto* target = dynamic_cast<TPlayObject*>(WorldSubsystems().OnlinePlayer(sUserID));
  if (!target || !ValidCret(target)) return;
  if (target->IsOnOwnerThread()) {
    if (target->m_boGhost) return;
    const TDefaultMessage dm = MakeDefaultMsg(SM_SENDUSERSTATE, target->m_nIdx, panel, 0, 0);
    viewer.SendRecord(&dm, target->GetCharDesc(0, &viewer, true));
    return;
  }
  // A player of another world thread is described on his own thread and
  // the record sent from the viewer's. The guild relation between the two
  // needs both at once: it is left out (no relation shown).
  const TObjNodeInfor who = viewer.FStru;
  target->RunOnOwnerThread([who, panel](TBaseObject* t) {
    if (t->m_boGhost) return;
    const TDefaultMessage dm = MakeDefaultMsg(SM_SENDUSERSTATE, t->m_nIdx, panel, 0, 0);
    std::string desc = t->GetCharDesc(0, nullptr, true);
    TBaseObject* v = CretFromIdent(who);
    if (!ValidCret(v)) return;
    v->RunOnOwnerThread([dm, desc = std::move(desc)](TBaseObject* o) {
      if (auto* p = dynamic_cast<TPlayObject*>(o); p && !p->m_boGhost) p->SendRecord(&dm, desc);
    });
  });
}

void InstallPlayerTimedScriptRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(RM_DELAYMSGGOTO, "RM_DELAYMSGGOTO", &OpDelayMsgGoto);
    RegisterPlayOperate(CM_QUERYUSERSTATE, "CM_QUERYUSERSTATE", &OpQueryUserState);
    RegisterPlayOperate(RM_Setloading, "RM_Setloading", &OpLoadingSeen<SM_Setloading>);
    RegisterPlayOperate(RM_Updataloading, "RM_Updataloading", &OpLoadingSeen<SM_Updataloading>);
    RegisterPlayStep(TPlayStepKind::Run, "delayed jumps", &StepDelayGotoSlots);
    RegisterPlayStep(TPlayStepKind::Run, "timed notice", &StepTimeMsg);
    RegisterPlayStep(TPlayStepKind::Run, "progress bar", &StepProgressBar);
  });
}

}  // namespace quarn
