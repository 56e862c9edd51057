// A player's death as the player sees it: the killer's PK points and its
// "@KillPlay", the victim's "@PlayDie", the revenge list; the revival by the
// map's flag; and the player's side of the creature core's death and run
// (kill experience, dismounting, revival).
#include <algorithm>
#include <exception>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CreatureDeathServices.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Names a revenge list keeps (the oldest goes first).
constexpr std::size_t kMaxRevenge = 50;
// A recalled player lands within this many cells of the caller's front cell.
constexpr std::int32_t kRecallRange = 3;
constexpr std::int64_t kRecallMoveKind = 1000;

TBaseObject* LiveCret(TBaseObject* b) { return combat::Live(b) ? b : nullptr; }

// The player behind a killer: the killer itself or the player owning the pet.
TPlayObject* KillerPlayer(TBaseObject* killer) {
  TBaseObject* k = LiveCret(killer);
  if (k && !k->IsPlayerCharacter() && k->IsOwnedByPlayer()) k = LiveCret(k->m_rootOwner);
  if (!k || !k->IsPlayerCharacter()) return nullptr;
  return dynamic_cast<TPlayObject*>(k);
}

class TPlayDeathSide final : public IPlayerDeathSide {
 public:
  explicit TPlayDeathSide(TPlayObject& p) : m_p(p) {}
  void GainExp(std::int64_t nExp, TBaseObject* victim, bool boPet) override { m_p.GainExp(nExp, victim, boPet); }
  void SetHorseState(bool boOn) override { m_p.SetHorseState(boOn); }
  bool RunReAliveFrmMapFlag() override { return m_p.RunReAliveFrmMapFlag(); }
  void GetHomePoint() override { m_p.GetHomePoint(); }
  void SendAbilityAfterRecalc() override { m_p.SendAbility(false); }
  void SetIsInsure() override { m_p.m_boIsInsure = true; }

 private:
  TPlayObject& m_p;
};

}  // namespace

IPlayerDeathSide* TPlayObject::DeathSide() {
  if (!m_DeathSide) m_DeathSide = std::make_shared<TPlayDeathSide>(*this);
  return static_cast<IPlayerDeathSide*>(m_DeathSide.get());
}

void TPlayObject::AddRevengeObj(const std::string& sName) {
  if (sName.empty() || sName == m_sCharName) return;
  auto it = std::find(m_RevengeList.begin(), m_RevengeList.end(), sName);
  if (it != m_RevengeList.end()) m_RevengeList.erase(it);
  m_RevengeList.push_back(sName);
  if (m_RevengeList.size() > kMaxRevenge) m_RevengeList.erase(m_RevengeList.begin());
}

void TPlayObject::Die() {
  if (m_boSuperMan) return;
  TPlayObject* killer = KillerPlayer(m_LastHiter);
  const TMapFlag* flag = m_PEnvir ? &m_PEnvir->Flag : nullptr;
  const bool fightZone = flag && (flag->boFightZone || flag->boFight3Zone);
  if (killer && killer != this) {
    // Killing a player that is neither red nor an aggressor makes a killer.
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!fightZone && !IsRed() && !m_boPKFlag && GetGuildRelation(this, killer) != 2 && cfg)
      killer->IncPKPoint(cfg->nKillHumanAddPKPoint);
    AddRevengeObj(killer->m_sCharName);
  }
  TAnimalObject::Die();
  if (killer && killer != this) killer->FuncNpcCallArgs("@KillPlay", {m_sUserID});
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

void TPlayObject::GetHomePoint() {
  // The home point stays as the record and the scripts set it.
}

void TPlayObject::RecallHuman(const std::string& sName) {
  TBaseObject* found = LiveCret(CreatureDeathWorld().PlayerByName(sName));
  TPlayObject* target = found && found->IsPlayerCharacter() ? dynamic_cast<TPlayObject*>(found) : nullptr;
  if (target == nullptr || target->m_boGhost) {
    SysMsgEx(StrFormat("%s 现在不在线，或在其它服务器上！！！", sName.c_str()), c_Red, t_Hint, 0);
    return;
  }
  std::int32_t fx = 0, fy = 0, nx = 0, ny = 0;
  if (!GetFrontPosition(fx, fy) || m_PEnvir == nullptr ||
      (target->m_PEnvir && target->m_PEnvir->CheckInDurancePoint(target->m_nCurrX, target->m_nCurrY)) ||
      !GetEmptyPosition(fx, fy, kRecallRange, nx, ny)) {
    SysMsgEx("召唤失败！！！", c_Red, t_Hint, 0);
    return;
  }
  OutDebugLogF(">>6>>%s %s %d %d", sName.c_str(), m_sMapName.c_str(), nx, ny);
  target->uMsg->SendMsg(this, RM_CDM_MAPMOVE, 0, nx, ny, kRecallMoveKind, Utf8ToGbk(m_sMapName));
}

}  // namespace quarn
