// What the game-log records read of a creature, taken on the caller's
// thread while the caller owns it.
#include <atomic>

#include "links/gamelog/ClientLogger.h"
#include "player/PlayObject.h"
#include "player/use/PlayDiyMsg.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {
std::atomic<TLogNpcText> g_LogNpcText{nullptr};

void LogObjectsBossDie(TClientLogger& log, const TLogObj& boss, TBaseObject* killer) {
  const std::string ev = log.BossDie(boss, LogObjOf(killer));
  if (ev.empty()) return;
  if (auto* p = dynamic_cast<TPlayObject*>(killer)) ReportPlayerDiyMsg(*p, "_defeat_enemy_", ev);
}

}  // namespace

void SetLogNpcText(TLogNpcText fn) { g_LogNpcText.store(fn); }

TLogObj LogObjOf(TBaseObject* obj) {
  TLogObj o;
  if (!obj || !ValidCret(obj)) return o;
  o.boLive = true;
  o.boPlayer = obj->CheckPlayer();
  o.boDummy = obj->CheckDummy();
  o.boNpc = obj->CheckNpc();
  o.sName = obj->m_sCharName;
  o.sUserID = obj->m_sUserID;
  o.sMapName = obj->m_sMapName;
  if (obj->m_PEnvir) {
    o.boOnMap = true;
    o.sMapDesc = obj->m_PEnvir->sMapDesc;
  }
  o.nX = obj->m_nCurrX;
  o.nY = obj->m_nCurrY;
  o.nIdx = obj->m_nIdx;
  o.nJob = obj->m_btJob;
  if (obj->uAbil) o.nLevel = obj->Abil().GetLevel();
  if (obj->m_MyGuild) o.sGuildName = obj->m_MyGuild->GuildName();
  if (auto* p = dynamic_cast<TPlayObject*>(obj)) {
    o.sAccount = p->m_sAccount;
    o.sSDKID = p->m_sSDKID;
    o.sIPaddr = p->m_sIPaddr;
    o.nReLevel = p->m_btReLevel;
    if (p->uAbil) o.nRoleAtt = GetLogRoleAtt(*p);
  }
  if (o.boNpc)
    if (TLogNpcText fn = g_LogNpcText.load()) fn(obj, o.sMemo, o.sFirstLabel);
  return o;
}

void TClientLogger::HumDie(std::int32_t nLogid, TBaseObject* owner, TBaseObject* killer) {
  const std::string ev = HumDie(nLogid, LogObjOf(owner), LogObjOf(killer));
  if (ev.empty()) return;
  if (auto* p = dynamic_cast<TPlayObject*>(owner)) ReportPlayerDiyMsg(*p, "_combat_death_", ev);
}

// The boss is read on its own thread; the killer, who may stand on another
// map, on its thread, where its event hook runs too (the posted part goes
// through g_Quarnlog, which outlives the world threads).
void TClientLogger::BossDie(TBaseObject* owner, TBaseObject* killer) {
  const TLogObj boss = LogObjOf(owner);
  if (!Accepting() || !boss.boLive || !boss.boOnMap || !killer || !ValidCret(killer)) return;
  if (killer->IsOnOwnerThread()) {
    LogObjectsBossDie(*this, boss, killer);
    return;
  }
  killer->RunOnOwnerThread([boss](TBaseObject* k) {
    if (TClientLogger* l = g_Quarnlog.load(std::memory_order_acquire)) LogObjectsBossDie(*l, boss, k);
  });
}

}  // namespace quarn
