/*
 * Runs a timed portal whose life is driven by Run. The first Run calls Opened, which reads the
 * spawn entry and fills the target, the open time and the creation second; MovePlayer and the
 * closing test read these, so it has to come before them. Each Run then serves the players nearby
 * and checks whether the time is up, in which case it announces the closing and turns the gate
 * into a ghost. FWaitFlag and FWaitList carry over between runs and tell a player who is still
 * standing there from one who has just come.
 */
#include "monsters/GateMon.h"

#include <ctime>

#include "engine/RefMsgBodies.h"
#include "engine/kv/KeyValueStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {
// Objects of the gate's store entries (application 3, keyed by m_nIdx).
constexpr std::int32_t kGateObjOpen = 8;   // 1/0 and the map's display name
constexpr std::int32_t kGateObjX = 9;
constexpr std::int32_t kGateObjY = 10;
constexpr std::int32_t kGateObjNext = 11;  // next opening, Unix seconds
constexpr std::size_t kGateParamItems = 4;

std::string GateMapDesc(const TGateMon& g) { return g.m_PEnvir ? g.m_PEnvir->sMapDesc : std::string(); }
}  // namespace

TGateMon::TGateMon(std::int32_t nRace) : TAnimalObject(nRace) {
  FInit = false;
  m_nViewRange = 0;
  m_nType = OBJ_MON;
  m_dwRunTick = 0;
  m_nRunTime = 500;
  m_boStickMode = true;
  bo2B9 = true;
  // This bit makes a guard's ScanView drop the gate from its view. MonInitialize replaces the
  // value with the definition's action type when it finds one.
  m_dwActionType = 2;
}

bool TGateMon::ParseGateParams(const std::string& sParams) {
  std::vector<std::string> items = SplitDelimitedText(sParams, '#');
  // Tested before anything is written, so a bad string leaves the target and time as they were.
  if (items.size() != kGateParamItems) return false;
  tvTarMapName = items[0];
  tvTarX = StrToIntDef(items[1], 0);
  tvTarY = StrToIntDef(items[2], 0);
  // Minutes become seconds: "30" gives 1800. Text that is no number gives 0, and the gate then
  // closes as soon as the clock shows a later second.
  tvLast = StrToIntDef(items[3], 0) * 60;
  return true;
}

// A closing body blanks the map and zeroes the position but keeps the name and next opening.
std::string TGateMon::GateJson(bool open) const {
  std::string j = "{\"Gates\":[{\"Gate\":" + JsonQuote(m_sCharName) + ",\"Map\":" +
                  JsonQuote(open ? GateMapDesc(*this) : std::string()) + ",\"X\":" +
                  std::to_string(open ? m_nCurrX : 0) + ",\"Y\":" + std::to_string(open ? m_nCurrY : 0) +
                  ",\"Open\":" + (open ? "1" : "0") + ",\"NextOpen\":" + std::to_string(tvNextGateOpen) + "}]}";
  return j;
}

std::string TGateMon::ClosingLine() const {
  // The next opening in the server's local time (not a fixed zone offset).
  const std::tm tm = LocalTime(tvNextGateOpen);
  char hms[16];
  std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return m_sCharName + ":关闭,下次开启时间:" + hms;
}

void TGateMon::Opened() {
  FCreateSec = static_cast<std::uint32_t>(GetUnixTime());
  const std::string params = m_MonGen ? m_MonGen->sGateParams : std::string();
  // The mark sits on the spawn entry, not on the gate, so the message is logged once although each
  // respawn makes a new gate.
  if (!ParseGateParams(params) && m_MonGen && !m_MonGen->boGateParamsLogged) {
    m_MonGen->boGateParamsLogged = true;
    OutErrorLog("[TGateMon] " + m_sCharName + " on " + m_sMapName + ": gate parameters \"" + params +
                "\" are not map#x#y#minutes; the gate keeps no target and closes at once");
  }
  const std::uint32_t zen = m_MonGen ? m_MonGen->dwZenTime : 0;
  // Milliseconds to seconds, counted from the opening and not from the closing: a dwZenTime of
  // 3600000 gives the creation second plus 3600.
  tvNextGateOpen = static_cast<std::int32_t>(zen / 1000 + FCreateSec);
  const std::string desc = GateMapDesc(*this);
  if (IKeyValueStore* kv = O2OStore()) {
    kv->SetKValuePS(kStoreApp, kGateObjOpen, m_nIdx, 1, desc, false);
    kv->SetKValue(kStoreApp, kGateObjX, m_nIdx, m_nCurrX, false);
    kv->SetKValue(kStoreApp, kGateObjY, m_nIdx, m_nCurrY, false);
    kv->SetKValue(kStoreApp, kGateObjNext, m_nIdx, tvNextGateOpen, false);
  }
  IWorldSubsystems& sub = WorldSubsystems();
  sub.SendWorldBaroadCastBody(SM_GATEOPENCLOSE, GateJson(true));
  sub.SendBroadCastMsg(
      StrFormat("%s:开启(%s:%d, %d)", m_sCharName.c_str(), desc.c_str(), m_nCurrX.Get(), m_nCurrY.Get()));
}

void TGateMon::Run() {
  // The opening waits for the first Run because the constructor knows too little: map, cell and
  // name are set later by AddBaseObject, and the spawn entry after that.
  if (!FInit) {
    FInit = true;
    Opened();
  }
  FWaitFlag = FWaitFlag == 1 ? 0 : 1;
  MovePlayer();
  // The ghost test keeps the closing from being announced again if Run is called after MakeGhost.
  if (GetUnixTime() - static_cast<std::int64_t>(FCreateSec) > tvLast && !m_boGhost) {
    IWorldSubsystems& sub = WorldSubsystems();
    sub.SendWorldBaroadCastBody(SM_GATEOPENCLOSE, GateJson(false));
    sub.SendBroadCastMsg(ClosingLine());
    if (IKeyValueStore* kv = O2OStore()) kv->SetKValuePS(kStoreApp, kGateObjOpen, m_nIdx, 0, GateMapDesc(*this), false);
    MakeGhost();
  }
  TAnimalObject::Run();
}

void TGateMon::MovePlayer() {
  std::vector<TBaseObject*> near;
  GetMapBaseObjects(m_PEnvir, m_nCurrX, m_nCurrY, kMoveRange, &near);
  for (TBaseObject* o : near) {
    if (!o || o == this || o->m_boDeath || o->m_boGhost || !o->CheckPlayer()) continue;
    if (!tvbGateMonUseQF) {
      o->SpaceMove(tvTarMapName, tvTarX, tvTarY, kMoveKind, false, 0);
      continue;
    }
    bool found = false;
    for (TWaitRec& w : FWaitList) {
      if (w.sWaitPlayer != o->m_sUserID) continue;
      // Marks the player as seen in this pass. Say he was noted with flag 1: the next pass has
      // flag 0, and he gets 0 if still near; if he has left, his record keeps 1 and the erase
      // below removes it, so coming back counts as a new visit.
      w.nWaitFlag = FWaitFlag;
      found = true;
      break;
    }
    if (found) continue;
    FWaitList.push_back({FWaitFlag, o->m_sUserID});
    if (IPlayerCore* pc = o->PlayerCore()) {
      // The target is handed over before the script label is called, so it is already set when the
      // label runs.
      pc->SetGateMove(tvTarMapName, tvTarX, tvTarY);
      pc->FuncNpcCall("@GateMonMove" + std::to_string(m_nIdx));
    }
  }
  std::erase_if(FWaitList, [this](const TWaitRec& w) { return w.nWaitFlag != FWaitFlag; });
}

}  // namespace quarn
