// The player's side of its trips to the cross server: what other threads
// ask of a player (the end of a trip when the link is lost, the way home,
// posts to its world thread), the sends of name and health changes, and
// the run steps of a trip (the start's time-out, the way home, the
// return).
#include <mutex>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayEnvRows.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/kuafu/KuafuBuffMirror.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

namespace {

bool KuafuOnCrossServer() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg && cfg->nKuafuServer == 1;
}

// The link was lost: the trip ends and the player goes to its home point.
bool OpKuafuLinkEnd(TPlayObject& p, TProcessMessage&) {
  if (!p.m_boKuafu) return false;
  p.m_kuafuManager.KuafuEnd();
  PlayMoveToHome(p);
  return false;
}

// A start the cross server has not completed in time leaves the player at
// home; a completion that still comes finishes the trip after all.
void StepKuafuWait(TPlayObject& p) {
  if (!p.m_boWainKuafu) return;
  if (TickSince(GetTickCount64(), p.m_nWainKuafuTick) < static_cast<Tick>(kKuafuWaitMs)) return;
  p.m_boWainKuafu = false;
  OutDataLog(">>>>>Kuafu start timed out: " + p.m_sCharName);
}

// Sent home (cross-server play switched off, a script): the move to the
// cross-server home point, which ends the trip.
void StepKuafuGoHome(TPlayObject& p) {
  if (!p.m_boGoHome.exchange(false)) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  p.uMsg->SendRefMsg(RM_SPACEMOVE_FIRE, 0, SPACEMOVE_HOME, 0, 0, "");
  p.TBaseObject::SpaceMove(cfg->sKuafuHomeMap, cfg->nKuafuHomeX, cfg->nKuafuHomeY, SPACEMOVE_HOME);
}

// The return from a trip.
void StepKuafuReturn(TPlayObject& p) {
  if (!p.m_boKuafuEnd) return;
  p.m_boKuafuEnd = false;
  ClearKuafuBuffMirrors(p);
  // The client showed the cross server's buff icons: it gets the home
  // list again.
  p.RefBuff();
  p.CalcSpeed(true);
  p.FuncNpcCallEx("@KUAFUEND", {});
}

TPlayObject* KuafuTraveller(TBaseObject* obj) {
  return obj && obj->CheckPlayer() ? dynamic_cast<TPlayObject*>(obj) : nullptr;
}

void KuafuMoveThere(TBaseObject* obj, const std::string& sMap, std::int32_t nX, std::int32_t nY) {
  if (TPlayObject* p = KuafuTraveller(obj)) p->m_kuafuManager.KuafuSpaveMove(sMap, nX, nY);
}

void KuafuEndTrip(TBaseObject* obj) {
  if (TPlayObject* p = KuafuTraveller(obj)) p->m_kuafuManager.KuafuEnd();
}

void KuafuBeginTrip(TBaseObject* obj) {
  if (TPlayObject* p = KuafuTraveller(obj); p && !p->IsNonePlayObject() && !p->m_boDummyObject)
    p->m_kuafuManager.Kuafu();
}

// What the link asks of the players, on their own threads.
class TKuafuPlayerSide final : public IKuafuTripSide {
 public:
  void SendKuafu(TPlayObject& player, const TDefaultMessage& head, std::string_view sMsg) override {
    player.m_kuafuManager.SendKuafu(head, sMsg);
  }
  void SendAbilToKuafu(TPlayObject& player) override { player.m_kuafuManager.SendAbilToKuafu(true); }
  void SendKuafuAdvAbil(TPlayObject& player) override { player.m_kuafuManager.SendKuafuAdvAbil(); }
  void KuafuEnd(TPlayObject& player) override { player.m_kuafuManager.KuafuEnd(); }
  std::int32_t KuafuID(const TPlayObject& player) override { return player.m_kuafuManager.KuafuID(); }
};

}  // namespace

void TPlayObject::SetGoHome() {
  m_boGoHome = true;
  WakeRun();
}

void TPlayObject::KuafuEnd() { QueueMsg(RM_KUAFU_LINKEND, 0, 0, 0, 0, {}, 0); }

void TPlayObject::PostToOwnWorld(std::uint32_t nIdent, std::uint64_t lParam2, void* pParam) {
  if (TThreadPool* pool = MsgEnvirThread()) {
    pool->PostMsg(nIdent, lParam2, pParam);
    return;
  }
  // No world thread to take it: the record is freed here.
  OutErrorLogF("[TPlayObject] message %u for %s dropped: the player has no world thread", nIdent,
               m_sUserID.c_str());
  if (nIdent == TM_TONGQUREADKEYTOUSER) delete static_cast<TTongVarMsg*>(pParam);
}

void TPlayObject::SendDiyVal(const std::string& sName, const std::string& sValue, std::uint8_t btType) {
  SendDefMessage(MG_KUAFU_DIYVAL, btType, 0, 0, 0, sName + "|" + sValue);
}

void TPlayObject::SendKuafuRefMsg(std::int32_t nMsgID, const std::string& sData) {
  m_kuafuManager.SendKuafuRefMsg(nMsgID, sData);
}

bool TPlayObject::KuafuRefNameColor() {
  if (!m_boKuafu) return false;
  m_kuafuManager.SendKuafuRefMsg(RM_USERNAME, {});
  return true;
}

void TPlayObject::SendKuafuHpMp() {
  if (m_boKuafu) m_kuafuManager.SendKuaufHpMp();
}

void TPlayObject::SendKuaFuHPMP() {
  if (!KuafuOnCrossServer()) return;
  const MyAbil& a = Abil();
  SendDefMessage(MG_KUAFU_HPMP, 0, 0, 0, 0,
                 "{\"Hp\":" + std::to_string(a.GetHP()) + ",\"Mp\":" + std::to_string(a.GetMP()) +
                     ",\"MaxHp\":" + std::to_string(a.GetMaxHP()) + ",\"MaxMp\":" + std::to_string(a.GetMaxMP()) +
                     "}");
}

// A traveller's logout: the cross server is told to close the player's
// user there (the trip ends), and the logout goes on 600 ms later.
bool TPlayObject::HoldLeaveForKuafu() {
  if (m_boKuafu && !KuafuOnCrossServer()) {
    m_kuafuManager.KuafuEnd();
    m_dwDelayKuaFuEnd = std::max<Tick>(GetTickCount64(), 1);
    return true;
  }
  if (m_dwDelayKuaFuEnd == 0) return false;
  if (TickSince(GetTickCount64(), m_dwDelayKuaFuEnd) < static_cast<Tick>(kKuafuLogoutDelayMs)) return true;
  m_dwDelayKuaFuEnd = 0;
  return false;
}

void InstallKuafuPlaySteps() {
  static std::once_flag once;
  std::call_once(once, [] {
    TCreatureKuafu k;
    k.Connected = &KuafuLinkConnected;
    k.SpaceMove = &KuafuMoveThere;
    k.End = &KuafuEndTrip;
    k.Begin = &KuafuBeginTrip;
    SetCreatureKuafu(k);
    RegisterPlayOperate(RM_KUAFU_LINKEND, "RM_KUAFU_LINKEND", &OpKuafuLinkEnd);
    RegisterPlayStep(TPlayStepKind::Run, "cross-server start time-out", &StepKuafuWait);
    RegisterPlayStep(TPlayStepKind::Run, "cross-server go home", &StepKuafuGoHome);
    RegisterPlayStep(TPlayStepKind::Run, "cross-server return", &StepKuafuReturn);
  });
  // The link's calls back (installed again by every call: a test may have
  // put its own in between).
  static TKuafuPlayerSide side;
  SetKuafuTripSide(&side);
}

}  // namespace quarn
