// Slaves and masters: summoning (MakeSlave), a caster's doll monsters
// (MakeMon, CheckMiHunMonList), recall, slave counts, the skill bonus of a
// slave, betrayal, the slave's target from its owner and the owner look-ups.
#include <algorithm>
#include <set>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

// Wraps ValidCret so that a stored pointer can be tested and used in one expression; a null result
// stands for a missing or no longer valid creature.
TBaseObject* SlaveLive(TBaseObject* o) { return ValidCret(o) ? o : nullptr; }

// The four skills whose summons take a bonus in SetSlavepropAdd; another id yields 0 there.
// MakeSlave picks the first-step delay by the same ids.
bool SummonSkill(std::int32_t n) { return n == 17 || n == 30 || n == 105 || n == 140; }

// One of the bits 8, 16 or 32 is enough: a mask of 9 passes, 64 does not. MakeSlave sets bit 8, so
// its slaves pass.
bool FightSlaveMask(std::uint64_t m) { return (m & (8u | 16u | 32u)) != 0; }

}  // namespace

// A root owner that points back at the creature itself means "no owner", as MonPanBian leaves it.
// The pointer is validated before the owner's own members are called.
bool TBaseObject::IsOwnedByPlayer() {
  TBaseObject* r = m_rootOwner;
  return r && r != this && SlaveLive(r) && r->IsPlayerCharacter();
}

bool TBaseObject::IsPetWithRelax3() { return IsOwnedByPlayer() && m_rootOwner->m_btSlaveRelax == 3; }

// Does not return null: a missing, invalid or self-pointing root gives this creature. Callers find
// out that there is no owner by comparing the result with this.
TBaseObject* TBaseObject::RootOwnerOrSelf() {
  TBaseObject* r = m_rootOwner;
  return r && r != this && SlaveLive(r) ? r : this;
}

// Climbs the m_Master links one by one, where RootOwnerOrSelf reads the stored root in one step.
// It stops at the last valid master; a creature without one gets itself.
TBaseObject* TBaseObject::GetTopMaster() {
  TBaseObject* cur = this;
  // Master chains have no cycles; the bound guards against a corrupt one.
  for (int guard = 0; guard < 64; ++guard) {
    TBaseObject* m = SlaveLive(cur->m_Master);
    if (!m || m == cur) break;
    cur = m;
  }
  return cur;
}

// Looks at the direct master only. The slave of a player's slave fails here although
// IsOwnedByPlayer can still hold for it through the root.
bool TBaseObject::IsPlayerPet() const {
  TBaseObject* m = m_Master;
  return SlaveLive(m) && m->CheckPlayer();
}

// Null comes back only for null input. Without a live master of race 0 the creature itself is
// returned, so the result need not be a player.
TBaseObject* TBaseObject::GetMasterPlayer(TBaseObject* BaseObject) {
  if (!BaseObject) return nullptr;
  TBaseObject* m = SlaveLive(BaseObject->m_Master);
  if (m && !m->m_boGhost && m->m_wRaceServer == 0) return m;
  return BaseObject;
}

// The count MakeSlave holds against its limit. With a skill given, slaves of other skills are left
// out but those without a skill id still count: for skills 17, 30 and 0 in the list, asking for 17
// gives 2 and asking for 0 gives 3.
std::int32_t TBaseObject::GetRealSlaveCount(std::int32_t nSkillID) {
  std::int32_t n = 0;
  for (TBaseObject* s : m_SlaveList) {
    if (!SlaveLive(s)) {
      ++n;  // counted as the list stands; the run loop prunes it
      continue;
    }
    if (s->m_nType == CRET_PICKUPMON || s->m_nType == CRET_PET) continue;
    if (nSkillID > 0 && s->m_MonSkillID > 0 && s->m_MonSkillID != nSkillID) continue;
    ++n;
  }
  return n;
}

// Exact match on the skill id. Unlike GetRealSlaveCount it leaves out invalid entries and does not
// filter by creature type.
std::int32_t TBaseObject::GetRealSlaveCountBySkillID(std::int32_t nSkillID) {
  return static_cast<std::int32_t>(
      std::count_if(m_SlaveList.begin(), m_SlaveList.end(),
                    [&](TBaseObject* s) { return SlaveLive(s) && s->m_MonSkillID == nSkillID; }));
}

std::int32_t TBaseObject::GetFightSlaveCount() {
  return static_cast<std::int32_t>(std::count_if(m_SlaveList.begin(), m_SlaveList.end(), [](TBaseObject* s) {
    return SlaveLive(s) && !s->m_boDeath && !s->m_boGhost && s->m_nType != CRET_PICKUPMON &&
           FightSlaveMask(s->m_nObjMask);
  }));
}

// Tells how many different skill kinds there would be after a summon with nSkillID. With kinds 17
// and 30 present, asking for 17 sets nCheckedCnt to 1 and returns 2; asking for 105 sets it to 0
// and returns 3.
std::int32_t TBaseObject::CheckSkillLvCount(std::int32_t& nCheckedCnt, std::int32_t nSkillID) {
  std::set<std::int32_t> kinds;
  for (TBaseObject* s : m_SlaveList)
    if (SlaveLive(s) && s->m_MonSkillID > 0) kinds.insert(s->m_MonSkillID);
  nCheckedCnt = kinds.count(nSkillID) ? 1 : 0;
  return static_cast<std::int32_t>(kinds.size()) + (nCheckedCnt ? 0 : 1);
}

// Every refusal returns null before the slave list changes. An nMaxMob of 0 refuses each summon,
// since the count is at least 0.
TBaseObject* TBaseObject::MakeSlave(const std::string& sMonName, std::int32_t nMakeLevel, std::int32_t nExpLevel,
                                    std::int32_t nMaxMob, std::int64_t dwRoyaltySec, bool /*bDCEx*/,
                                    std::int32_t nSKillID) {
  if (CheckStall("召唤") || !m_PEnvir) return nullptr;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (nSKillID > 0) {
    std::int32_t checked = 0;
    // The count already includes the new skill, hence the strict comparison: with a limit of 2 a
    // third kind is refused, while another slave of a kind already held passes.
    if (CheckSkillLvCount(checked, nSKillID) > (cfg ? cfg->nBBkindNum : 2)) {
      if (IsPlayerCharacter()) m_Player->SysMsg("召唤失败，宠物种类超上限", c_Red, t_World);
      return nullptr;
    }
  }
  if (GetRealSlaveCount(nSKillID) >= nMaxMob) return nullptr;
  std::int32_t x = 0, y = 0;
  GetDirectPosition(x, y, m_nCurrX, m_nCurrY, 1, m_btDirection, 0);
  // Both coordinates still 0 is taken as no square found in front of the master.
  if (x == 0 && y == 0) GetRandomPosition(m_nCurrX, m_nCurrY, x, y);
  TBaseObject* slave = CreatureDeathWorld().RegenMonsterByName(m_PEnvir, x, y, sMonName, this);
  if (!SlaveLive(slave)) return nullptr;
  const Tick now = GetTickCount64();
  slave->m_Master = this;
  // Taken from the master's own root, so a slave's slave points straight at the top owner.
  slave->m_rootOwner = RootOwnerOrSelf();
  slave->m_MasterUserID = m_sUserID;
  // Holds the moment the loyalty ends, in Unix seconds, not the duration.
  slave->m_nMasterRoyaltyTime = static_cast<std::int32_t>(GetUnixTime() + dwRoyaltySec);
  // Both levels are kept in a byte, so callers must pass 0 to 255.
  slave->m_btSlaveMakeLevel = static_cast<std::uint8_t>(nMakeLevel);
  slave->m_btSlaveExpLevel = static_cast<std::uint8_t>(nExpLevel);
  slave->m_MonSkillID = nSKillID;
  slave->RecalcAbilitys(true);
  const std::int64_t n = static_cast<std::int64_t>(now);
  // The tick is back-dated so that tick plus walk speed lies 500 ms ahead for 17 and 105, 1000 ms
  // for 140 and half the walk speed by default. At time 10000 and speed 1200 the ticks are 9300,
  // 9800 and 9400.
  switch (nSKillID) {
    case 17:
    case 105: slave->m_dwWalkTick = n - (slave->m_nWalkSpeed - 500); break;
    case 30: slave->m_dwWalkTick = 0; break;
    case 140: slave->m_dwWalkTick = n - (slave->m_nWalkSpeed - 1000); break;
    default: slave->m_dwWalkTick = n - slave->m_nWalkSpeed / 2; break;
  }
  slave->m_CallMon = true;
  // Filled only after RecalcAbilitys, so that the health matches the recalculated maximum.
  slave->Abil().SetHp(slave->Abil().GetMaxHP());
  slave->RefNameColor();
  // Listed before the script call below, so a script that counts slaves finds the new one.
  m_SlaveList.push_back(slave);
  if (IsPlayerCharacter()) {
    if (IPlayerDeathSide* s = DeathSide()) s->SetSlavebbName(slave->m_sCharName);
    m_Player->FuncNpcCallArgs("@Slavebb", {slave->m_sUserID});
  }
  slave->m_nObjMask |= 8;
  WorldSubsystems().AddMon(m_PEnvir, slave);
  if (IsPlayerCharacter()) m_Player->SetSlaveofLastHit(slave);
  return slave;
}

// A doll gets no m_Master here and does not enter m_SlaveList; it is tied to its caster by
// m_RecallCret and the caster's square. A list that is not empty refuses a new doll.
TBaseObject* TBaseObject::MakeMon(const std::string& sMonName, std::int64_t dwRoyaltySec, std::int32_t /*nUnused*/,
                                  std::int64_t avSetHP, bool avNoAttack) {
  if (!m_MiHunMonList.empty() || !m_PEnvir) return nullptr;
  std::int32_t x = 0, y = 0;
  GetFrontPosition(x, y, 1);
  if (!m_PEnvir->CanWalk(x, y, false)) return nullptr;
  TBaseObject* mon = CreatureDeathWorld().RegenMonsterByName(m_PEnvir, x, y, sMonName, this);
  if (!SlaveLive(mon)) return nullptr;
  mon->m_nMasterRoyaltyTime = static_cast<std::int32_t>(GetUnixTime() + dwRoyaltySec);
  mon->RecalcAbilitys(true);
  // Follows RecalcAbilitys so that the caller's value stands instead of the computed maximum.
  mon->Abil().SetMaxHp(avSetHP);
  mon->Abil().SetHp(avSetHP);
  mon->RefNameColor();
  if (avNoAttack) mon->m_nViewRange = 0;
  mon->m_RecallCret = FStru;
  // The caster's square, not the doll's: CheckMiHunMonList compares it with where the caster
  // stands later.
  mon->m_RecallCretX = m_nCurrX;
  mon->m_RecallCretY = m_nCurrY;
  m_MiHunMonList.push_back(mon);
  WorldSubsystems().AddMon(m_PEnvir, mon);
  return mon;
}

void TBaseObject::CheckMiHunMonList() {
  // Runs backwards so that an erase does not shift entries still to be visited.
  for (std::size_t i = m_MiHunMonList.size(); i-- > 0;) {
    TBaseObject* d = m_MiHunMonList[i];
    // A doll of another world thread is on another map than its caster
    // (who went there): it ends, and nothing of it is read here (its ghost
    // is made on its own thread).
    const bool here = SlaveLive(d) && d->IsOnOwnerThread();
    // The caster must not have moved: a doll cast from 10,10 ends as soon as its caster stands on
    // 11,10.
    const bool keep = here && !d->m_boDeath && !d->m_boGhost && CretFromIdent(d->m_RecallCret) == this &&
                      d->m_PEnvir == m_PEnvir && d->m_RecallCretX == m_nCurrX && d->m_RecallCretY == m_nCurrY;
    if (keep) continue;
    m_MiHunMonList.erase(m_MiHunMonList.begin() + static_cast<long>(i));
    if (SlaveLive(d)) d->MakeGhost();
  }
}

void TBaseObject::RecallSlave(const std::string& sSlaveName) {
  std::uint8_t dir = m_btDirection;
  std::int32_t x = 0, y = 0;
  if (!GetNearPosition(dir, x, y, false)) GetRandomPosition(m_nCurrX, m_nCurrY, x, y);
  const TGameConfig* cfg = g_DataConfig.Get();
  // Asking for sDragon also brings the slaves named sDragon1; asking for sDragon1 brings only
  // those.
  const bool dragons = cfg && !cfg->sDragon.empty() && sSlaveName == cfg->sDragon;
  for (std::size_t i = m_SlaveList.size(); i-- > 0;) {
    TBaseObject* s = m_SlaveList[i];
    if (!SlaveLive(s)) {
      m_SlaveList.erase(m_SlaveList.begin() + static_cast<long>(i));
      continue;
    }
    if (s->m_btCarType != 0) continue;
    const bool chosen = dragons ? (s->m_sCharName == cfg->sDragon || s->m_sCharName == cfg->sDragon1)
                                : s->m_sCharName == sSlaveName;
    // The move is only queued here, and the slaves chosen in one call share the same target
    // square.
    if (chosen) s->Msg().SendMsg(this, RM_CDM_MAPMOVE, 1, x, y, 1001, m_sMapName);
  }
}

void TBaseObject::RecallAllSlave() {
  std::int32_t x = 0, y = 0;
  GetBackPosition(x, y);
  for (std::size_t i = m_SlaveList.size(); i-- > 0;) {
    TBaseObject* s = m_SlaveList[i];
    if (!SlaveLive(s)) {
      m_SlaveList.erase(m_SlaveList.begin() + static_cast<long>(i));
      continue;
    }
    if (s->m_btCarType == 0) s->Msg().SendMsg(this, RM_CDM_MAPMOVE, 1, x, y, 1001, m_sMapName);
  }
}

// Adds two shares, each a master's value divided by a setting and multiplied by the one for
// avAddtype (0 to 3). The division comes first and drops the remainder: mac 55, divisor 10 and
// factor 3 give 15, not 16. A divisor of 0 gives no share.
std::int64_t TBaseObject::SetSlavepropAdd(std::int32_t nSKillID, std::int32_t avAddtype, TBaseObject* Master) {
  if (!SummonSkill(nSKillID) || avAddtype < 0 || avAddtype > 3) return 0;
  TBaseObject* o = SlaveLive(Master) ? Master : this;
  auto V = [](std::int32_t i) { return static_cast<std::int64_t>(CreatureWorld().SkillCfgValue(30, 3, i)); };
  std::int64_t a = 0, b = 0;
  if (const std::int64_t v0 = V(0); v0 > 0) a = o->Abil().GetSc2() / v0 * V(1 + avAddtype);
  const std::int64_t mac = o->Abil().m_MacAckAbil[6];
  if (const std::int64_t v6 = V(6); mac > 0 && v6 > 0) b = mac / v6 * V(7 + avAddtype);
  return a + b;
}

void TBaseObject::MonPanBian() {
  TBaseObject* m = SlaveLive(m_Master);
  if (m) {
    auto& list = m->m_SlaveList;
    // Off the master's list before the script runs, so the script no longer finds it among the
    // slaves.
    if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
    if (m->IsPlayerCharacter()) {
      if (IPlayerDeathSide* s = m->DeathSide()) s->SetMobTreacheryName(m_sCharName);
      m->PlayerCore()->FuncNpcCallArgs("@MobTreachery", {m_sUserID});
    } else if (m->CheckHero()) {
      if (IPlayerDeathSide* s = m->DeathSide()) s->SetMobTreacheryName(m_sCharName);
      // Borrowed only to reach the hero's own master for the script call; it is cleared below.
      m_Master = m->m_Master;
      if (TBaseObject* hm = SlaveLive(m_Master); hm && hm->IsPlayerCharacter())
        hm->PlayerCore()->FuncNpcCallArgs("@HeroMobTreachery", {m_sUserID});
    }
  }
  m_Master = nullptr;
  m_MasterUserID.clear();
  m_rootOwner = this;
  const TGameConfig* cfg = g_DataConfig.Get();
  // Without a config the creature ends as well; only with the setting off does it live on,
  // ownerless and with a tenth of its health.
  if (!cfg || cfg->bBaoBaoPBDie) {
    MakeGhost();
    return;
  }
  uAbil->SetHp(uAbil->GetHP() / 10);
  m_boAutoChangeColor = false;
  RefNameColor();
  RefShowName();
}

// Returns 0 without a player owner, -1 when the owner is a ghost and the pet ends too, 1 for no
// order, 2 for a target passed in, 3 after following the owner's target, and the relax state plus
// 3 when at rest, so 4 or 7.
std::int32_t TBaseObject::SetTargetByMaster(bool /*flag*/, TBaseObject* targetObj) {
  TBaseObject* r = RootOwnerOrSelf();
  if (r == this || !r->IsPlayerCharacter()) return 0;
  if (!SameThreadAs(r)) {
    // An owner on another world thread gives no orders: only its ghost
    // mark (atomic) is read; the pet goes on by itself and asks to follow.
    if (r->MsgIsGhost()) {
      DelTargetCreat(nullptr);
      MakeGhost();
      return -1;
    }
    return 1;
  }
  if (r->m_boGhost) {
    DelTargetCreat(nullptr);
    MakeGhost();
    return -1;
  }
  // A target passed in outranks the owner's relax state, which is tested after it.
  if (SlaveLive(targetObj)) {
    setm_TargetCret(targetObj);
    return 2;
  }
  if (r->m_btSlaveRelax == 1 || r->m_btSlaveRelax == 4 || m_wRaceServer == RC_PICKUPMON) {
    DelTargetCreat(nullptr);
    return r->m_btSlaveRelax + 3;
  }
  IPlayerDeathSide* rs = r->DeathSide();
  if (!rs || !rs->BBAttackMasterHit()) return 1;
  TBaseObject* t = r->Getm_TargetCret();
  const TGameConfig* cfg = g_DataConfig.Get();
  // With the option on, the pet mirrors its owner and loses its target when the owner has none it
  // may attack. With it off, the old target stays until a new attackable one appears.
  if (cfg && cfg->bPetSuodingOpt) {
    setm_TargetCret(t && IsAttackTarget(t) ? t : nullptr);
  } else if (t && t != Getm_TargetCret() && IsAttackTarget(t)) {
    setm_TargetCret(t);
  }
  return 3;
}

}  // namespace quarn
