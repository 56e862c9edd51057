// A player's death as the player sees it: the killer's PK points and its
// "@KillPlay", the victim's "@PlayDie", the revenge list; the revival by the
// map's flag; and the player's side of the creature core's death and run
// (kill experience, dismounting, revival).
#include <algorithm>
#include <exception>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "player/PlayEnvRows.h"
#include "player/PlayObject.h"
#include "player/PlaySocial.h"
#include "player/items/PlayItemUtil.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/creature/MissingOnce.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureRelations.h"
#include "world/maps/Envir.h"
#include "world/maps/StartPointManage.h"

namespace quarn {

namespace {

// Names a revenge list keeps (the oldest goes first).
// A recalled player lands within this many cells of the caller's front cell.
constexpr std::int32_t kRecallRange = 3;
constexpr std::int64_t kRecallMoveKind = 1000;
// The delay of the stall's closing after its keeper died.
constexpr std::int64_t kStopStallDelayMs = 300;

TBaseObject* LiveCret(TBaseObject* b) { return combat::Live(b) ? b : nullptr; }

// The player behind a killer: the killer itself or the player owning the pet.
// A pet on another world thread than the victim is not read (its owner is
// its thread's): it names no player.
TPlayObject* KillerPlayer(const TBaseObject& victim, TBaseObject* killer) {
  TBaseObject* k = LiveCret(killer);
  if (k && !k->IsPlayerCharacter())
    k = victim.HereOrNull(k) && k->IsOwnedByPlayer() ? LiveCret(k->m_rootOwner) : nullptr;
  if (!k || !k->IsPlayerCharacter()) return nullptr;
  return dynamic_cast<TPlayObject*>(k);
}

// The player's answers to the creature core's death, drop, revival and
// slave calls. Each runs on the player's own world thread (the core posts
// work for a player of another thread there). Parts whose subsystem is not
// built here say so once.
class TPlayDeathSide final : public IPlayerDeathSide {
 public:
  explicit TPlayDeathSide(TPlayObject& p) : m_p(p) {}

  // ---- kill records ----
  void SetKillMon(const std::string& sName, std::int32_t nX, std::int32_t nY, std::int32_t nLevel) override {
    m_p.m_sKillMonName = sName;
    m_p.m_nKillMonX = nX;
    m_p.m_nKillMonY = nY;
    m_p.m_nKillMonLv = nLevel;
  }
  void SetGroupKillMonName(const std::string& sName) override { m_p.SetGroupKillMonName(sName); }
  void SetKillSlave(const std::string& sSlave, const std::string& sMaster) override {
    if (!sSlave.empty()) m_p.m_sKillSlaveName = sSlave;
    if (!sMaster.empty()) m_p.m_sKillSlaveMaxterName = sMaster;
  }
  void SetParamBaseObj(TBaseObject* obj) override {
    if (obj)
      m_p.m_ParamBaseObjStru = obj->FStru;
    else
      m_p.m_ParamBaseObjStru.Clear();
  }
  void GainExp(std::int64_t nExp, TBaseObject* victim, bool boPet) override { m_p.GainExp(nExp, victim, boPet); }
  std::string GroupOwnerName() override {
    auto fn = PlaySocialHooks().GroupOwnerName;
    return fn ? fn(m_p) : std::string();
  }
  std::vector<std::string> GroupMemberNames() override {
    auto fn = PlaySocialHooks().GroupMemberNames;
    return fn ? fn(m_p) : std::vector<std::string>();
  }

  // ---- slaves ----
  void SetSlavebbName(const std::string& sName) override { m_p.m_sSlavebbName = sName; }
  void SetMobTreacheryName(const std::string& sName) override { m_p.m_sMobTreacheryName = sName; }
  bool BBAttackMasterHit() const override { return m_p.m_boBBAttackMasterHit; }

  // ---- the anti-drop charm ----
  TUserItem* SpEquipItem() override { return m_p.Bodyt().UseItem(U_SPEQUIP); }
  void DelSpEquipItem() override {
    // The charm's own abilities leave with it.
    if (m_p.Bodyt().DelPosItem(U_SPEQUIP, false, std::string())) m_p.SetRecal();
  }
  void SendDelItems(const TUserItem& item) override { m_p.SendDelItems(item, 0); }
  void SendUpdateItem(const TUserItem& item) override { m_p.SendUpdateItem(item, 0); }

  // ---- money ----
  bool IncGold(std::uint64_t nGold, const std::string& sReason) override { return m_p.IncGold(nGold, sReason); }
  bool DecGold(std::uint64_t nGold, const std::string& sReason) override { return m_p.DecGold(nGold, sReason); }

  // ---- drop hooks, insurance, map events ----
  void IniPickDropInfo(const TUserItem& item) override {
    TItemMagange* mgr = ItemManager();
    m_p.IniPickDropInfo(&item, mgr ? mgr->GetItem(item.GetwIndex()) : nullptr);
  }
  void ClearPickItems() override {
    m_p.setm_CurPickItem(nullptr);
    m_p.setm_LinkPickItem(nullptr);
  }
  void SetInsure(std::int32_t nCount, std::int32_t nType, std::int32_t nGold, const std::string& sName) override {
    m_p.m_InsureCount = static_cast<std::uint16_t>(std::clamp(nCount, 0, 0xFFFF));
    m_p.m_InsureType = static_cast<std::uint8_t>(std::clamp(nType, 0, 0xFF));
    m_p.m_InsureGold = nGold;
    m_p.m_InsureName = sName;
  }
  void SetIsInsure() override { m_p.m_boIsInsure = true; }
  void SetScatterItem(const std::string& sName, std::int32_t nX, std::int32_t nY) override {
    m_p.m_sScatterItemName = sName;
    m_p.m_nScatterItemX = nX;
    m_p.m_nScatterItemY = nY;
  }
  void CheckMapEvent(std::int32_t nEvent) override { m_p.CheckMapEvent(nEvent); }

  // ---- revival ----
  void SetHorseState(bool boOn) override { m_p.SetHorseState(boOn); }
  bool RunReAliveFrmMapFlag() override { return m_p.RunReAliveFrmMapFlag(); }
  void ItemDamageRevivalRing() override { m_p.Bodyt().ItemDamageRevivalRing(); }
  void KuafuSendReAlive() override { m_p.m_kuafuManager.SendReAlive(); }

  // ---- run loop ----
  void GetHomePoint() override { m_p.GetHomePoint(); }
  TBaseObject* DealCreat() override { return m_p.m_DealCreat; }
  void ClearDealCreat() override { m_p.m_DealCreat = nullptr; }
  void RetractAllPets() override { m_p.RetractAllPets(); }
  void SendAbilityAfterRecalc() override { m_p.SendAbility(false); }
  // A slowing curse saved the intervals it replaced (the ...old fields);
  // they come back when its status ends, and the viewers hear the speeds.
  void RestoreSlowedIntervals() override {
    bool changed = false;
    if (m_p.m_dwRunIntervalTimeold > 0) {
      m_p.m_dwRunIntervalTime = m_p.m_dwRunIntervalTimeold;
      if (m_p.m_dwWalkIntervalTimeold > 0) m_p.m_dwWalkIntervalTime = m_p.m_dwWalkIntervalTimeold;
      m_p.m_dwRunIntervalTimeold = m_p.m_dwWalkIntervalTimeold = 0;
      changed = true;
    }
    if (m_p.m_wStatusTimeArr[POISON_LOWATTACK] <= 0) changed = RestoreHit() || changed;
    if (changed) SendSpeeds();
  }
  void RestoreSlowedHitInterval() override {
    if (RestoreHit()) SendSpeeds();
  }

 private:
  bool RestoreHit() {
    if (m_p.m_dwHitIntervalTimeold == 0) return false;
    m_p.m_dwHitIntervalTime = m_p.m_dwHitIntervalTimeold;
    m_p.m_dwHitIntervalTimeold = 0;
    return true;
  }
  void SendSpeeds() {
    m_p.SendRefMsg(RM_SPEED, m_p.m_dwWalkIntervalTime, m_p.m_dwRunIntervalTime, m_p.m_dwHitIntervalTime,
                   m_p.m_dwMagicHitIntervalTime, m_p.m_sUserID);
  }
  TPlayObject& m_p;
};

}  // namespace

IPlayerDeathSide* TPlayObject::DeathSide() {
  if (!m_DeathSide) m_DeathSide = std::make_shared<TPlayDeathSide>(*this);
  return static_cast<IPlayerDeathSide*>(m_DeathSide.get());
}

namespace {
TBaseObject* LiveFromIdent(const TObjNodeInfor& ident) {
  TBaseObject* o = ident.IsZero() ? nullptr : CretFromIdent(ident);
  return ValidCret(o) ? o : nullptr;
}
}  // namespace

void TPlayObject::SetAttackTarget(TBaseObject* target) {
  if (target)
    m_AttackTargetStru = target->FStru;
  else
    m_AttackTargetStru.Clear();
}

void TPlayObject::SetSlaveofLastHit(TBaseObject* slave) {
  if (slave)
    m_SlaveofLastHitStru = slave->FStru;
  else
    m_SlaveofLastHitStru.Clear();
}

TBaseObject* TPlayObject::AttackTarget() const { return LiveFromIdent(m_AttackTargetStru); }
TBaseObject* TPlayObject::SlaveofLastHit() const { return LiveFromIdent(m_SlaveofLastHitStru); }
TBaseObject* TPlayObject::ParamBaseObj() const { return LiveFromIdent(m_ParamBaseObjStru); }

void TPlayObject::AddRevengeObj(const std::string& sUserID) {
  if (sUserID.empty() || sUserID == m_sUserID) return;
  if (auto fn = PlaySocialHooks().AddRevenge) {
    fn(*this, sUserID);
    return;
  }
  for (const TRevenge& r : m_RevengeList)
    if (r.sFUserID == sUserID) return;
  m_RevengeList.push_back({m_sUserID, sUserID});
}

void TPlayObject::Die() {
  if (m_boSuperMan) return;
  RetractAllPets();  // the summoned pets go home first
  PlayDealCancel(*this);  // a running trade ends on both sides
  TPlayObject* killer = KillerPlayer(*this, m_LastHiter);
  if (killer == this) killer = nullptr;
  // For the death labels ("<$LASTHITERISPLAYER>"): the last hitter itself is a live player.
  const TBaseObject* hitter = LiveCret(m_LastHiter);
  m_LastHiterIsPlayer = hitter && hitter->IsPlayerCharacter() ? 1 : 0;
  const TMapFlag* flag = m_PEnvir ? &m_PEnvir->Flag : nullptr;
  const bool fightZone = flag && (flag->boFightZone || flag->boFight3Zone);
  if (killer) {
    // Killing a player that is neither red nor an aggressor makes a killer.
    // The killer may stand on another world thread: its points and label
    // run there, and its guild and cell are not read here (no guild war
    // spares it).
    const TGameConfig* cfg = g_DataConfig.Get();
    const bool warKill = HereOrNull(killer) && GetGuildRelation(this, killer) == GUILD_REL_WAR;
    if (!fightZone && !IsRed() && !m_boPKFlag && !warKill && cfg) {
      const std::int32_t points = cfg->nKillHumanAddPKPoint;
      killer->RunOnOwnerThread([points](TBaseObject* k) {
        if (auto* kp = dynamic_cast<TPlayObject*>(k)) kp->IncPKPoint(points);
      });
    }
    AddRevengeObj(killer->m_sUserID);
  }
  TAnimalObject::Die();
  // A dead player returns to its home map: when that map has a start point,
  // its centre is where it comes back.
  if (!CheckHero() && !m_sHomeMap.empty()) {
    std::int32_t hx = 0, hy = 0;
    if (GetPosFrmManName(m_sHomeMap, hx, hy)) {
      m_nHomeX = hx;
      m_nHomeY = hy;
    }
  }
  // A stall closes shortly after its keeper died (without one there is
  // nothing to close, and no message waits in the delay worker).
  if (TCellCreature::m_boStallFlag) uMsg->SendDelayMsg(this, RM_StopStall, 0, 0, 0, 0, "", kStopStallDelayMs);
  if (killer) {
    killer->RunOnOwnerThread([id = m_sUserID](TBaseObject* k) {
      if (auto* kp = dynamic_cast<TPlayObject*>(k)) kp->FuncNpcCallArgs("@KillPlay", {id});
    });
  }
  if (CheckHero()) {
    // A hero's death is its master's label.
    if (TPlayObject* master = HeroMaster()) master->FuncNpcCallArgs("@HeroDie", {m_sUserID});
  } else if (!m_boNonePlay) {
    FuncNpcCall("@PlayDie");
  }
}

bool TPlayObject::RunReAliveFrmMapFlag() {
  if (!m_boDeath || m_boGhost || m_PEnvir == nullptr || !m_PEnvir->Flag.boREVIVAL) return false;
  if (m_nAliveCount <= 0) return false;
  --m_nAliveCount;
  m_dwREVIVALDecTick = GetTickCount64();
  ReAlive();
  Abil().SetHp(Abil().GetMaxHP());
  Abil().SetMp(Abil().GetMaxMP());
  HealthSpellChanged(0, 0, 0);
  return true;
}

// The first start point of the player's map whose centre lies within 49
// cells becomes his home; away from every start point the home stays.
void TPlayObject::GetHomePoint() {
  const TStartPointManager* points = StartPointMgr();
  if (!points) return;
  std::string sMap;
  std::int32_t x = 0, y = 0;
  if (!points->GetHomePoint(m_sMapName, m_nCurrX, m_nCurrY, sMap, x, y)) return;
  m_sHomeMap = sMap;
  m_nHomeX = x;
  m_nHomeY = y;
}

namespace {

std::string PlayDieOfflineText(const std::string& sName) {
  return StrFormat("%s 现在不在线，或在其它服务器上！！！", sName.c_str());
}

}  // namespace

void TPlayObject::RecallHuman(const std::string& sName, TRecallConsent consent) {
  TBaseObject* found = LiveCret(CreatureDeathWorld().PlayerByName(sName));
  auto* target = found && found->IsPlayerCharacter() ? dynamic_cast<TPlayObject*>(found) : nullptr;
  if (target == nullptr || (target->IsOnOwnerThread() && target->m_boGhost)) {
    SysMsgEx(PlayDieOfflineText(sName), c_Red, t_Hint, 0);
    return;
  }
  RecallPlayer(target, consent);
}

void TPlayObject::RecallPlayer(TPlayObject* target, TRecallConsent consent) {
  if (!ValidCret(target)) return;
  const bool here = target->IsOnOwnerThread();
  // This player's side, on its own thread: the free cell in front of it.
  std::int32_t fx = 0, fy = 0, nx = 0, ny = 0;
  const bool placed = GetFrontPosition(fx, fy) && m_PEnvir != nullptr && GetEmptyPosition(fx, fy, kRecallRange, nx, ny);
  const std::string map = m_sMapName;
  // The target's side, on its thread: a refusal for this player (a missing
  // consent is told as a hint line), none when the move was queued to it.
  struct TRefusal {
    std::string text;
    bool hint = false;
  };
  auto targetSide = [consent, placed, nx, ny, map](TPlayObject& t, TBaseObject* speaker) -> TRefusal {
    if (t.m_boGhost) return {PlayDieOfflineText(t.m_sCharName)};
    const bool allowed = consent == TRecallConsent::Dear     ? t.m_boCanDearRecall
                         : consent == TRecallConsent::Master ? t.m_boCanMasterRecall
                                                             : true;
    if (!allowed) return {t.m_sCharName + " 不允许传送！！！", true};
    if (!placed || (t.m_PEnvir && t.m_PEnvir->CheckInDurancePoint(t.m_nCurrX, t.m_nCurrY))) return {"召唤失败！！！"};
    OutDebugLogF(">>6>>%s %s %d %d", t.m_sCharName.c_str(), map.c_str(), nx, ny);
    t.uMsg->SendMsg(speaker, RM_CDM_MAPMOVE, 0, nx, ny, kRecallMoveKind, map);
    return {};
  };
  auto tell = [](TPlayObject& p, const TRefusal& r) {
    if (r.text.empty()) return;
    if (r.hint)
      p.SysMsg(std::string_view(r.text), c_Red, t_Hint);
    else
      p.SysMsgEx(r.text, c_Red, t_Hint, 0);
  };
  if (here) {
    tell(*this, targetSide(*target, this));
    return;
  }
  const TObjNodeInfor speaker = FStru;
  target->RunOnOwnerThread([speaker, targetSide, tell](TBaseObject* o) {
    auto* t = dynamic_cast<TPlayObject*>(o);
    TBaseObject* s = CretFromIdent(speaker);
    if (!t || !ValidCret(s)) return;
    // The speaker is named in the move only as its sender.
    TRefusal refused = targetSide(*t, s);
    if (refused.text.empty()) return;
    s->RunOnOwnerThread([refused = std::move(refused), tell](TBaseObject* back) {
      if (auto* p = dynamic_cast<TPlayObject*>(back)) tell(*p, refused);
    });
  });
}

}  // namespace quarn
