/*
 * Keeps two copies of a hero in step: the player object's own fields and the companion state that
 * the engine fills. PullState carries the state into the object, while LoadFromRecord and
 * TakeLevelAbilities carry results back, so that a later pull does not restore old values. The
 * energy part turns the durability of a worn item into power, step by step, and drains that power
 * again during a joint attack. Skill training queues a delayed progress message, which Operate
 * later passes on to the master's client.
 */
#include "companions/hero/HeroObject.h"
#include "companions/hero/HeroMaster.h"

#include <algorithm>
#include <cmath>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "player/PlayerParts.h"
#include "engine/MsgManage.h"
#include "world/abil/MyAbil.h"

namespace quarn {

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
std::int64_t HeroNearest(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

THeroObject* AsHero(TBaseObject* obj) {
  if (!obj || !obj->CheckHero()) return nullptr;
  return dynamic_cast<THeroObject*>(obj);
}

THeroObject::THeroObject() : TPlayObject(false) {
  m_nType = CRET_HERO;
  m_wRaceServer = 1;
  m_boWantRefMsg = false;
  m_RealboFixedHideMode = false;
  m_boObMode = true;  // until its master binds it
  // Both bases have a field of this name, so each is set by its qualified name; setting one would
  // leave the other at its old interval.
  IWorldPlayer::m_nRunTime = kHeroRunTime;
  TBaseObject::m_nRunTime = kHeroRunTime;
  IWorldPlayer::m_dwSearchTime = kHeroSearchTime;
  const Tick now = GetTickCount64();
  IWorldPlayer::m_dwSearchTick = now;
  m_dwHitTick = static_cast<std::int64_t>(now);
  IWorldPlayer::m_dwSaveRcdTick = now;
  m_dwHeroSaveTick = now;
  m_dwSearchEnemyTick = 0;
  m_nTargetX = -1;  // no walk target yet
  m_dwThinkTick = m_dwSpellTick = m_dwStartWalkTick = now;
  m_dwHintMsgTick = m_boDrangonHeartTime = now;
  m_dwTickSkill39 = m_dwTickSkill41 = now;
  // The configured interval has a floor of 200: a setting of 150 gives 200, one of 900 stays 900.
  // Without a configuration the inherited value stays.
  if (const TGameConfig* c = g_DataConfig.Get()) m_nNextHitTime = std::max(200, c->nHeroNextHitTime_Warr);
  m_State.sUserID.clear();
}

THeroObject::~THeroObject() { RemoveLivePlayer(this); }

bool THeroObject::ValidObject() const { return IWorldPlayer::m_dwObjFlag == IWorldPlayer::kLiveMarker; }

// ---- the companion state ------------------------------------------------------------------

void THeroObject::PullState() {
  // Empty names and speeds of zero or less mean "not set" and leave the object's value alone. The
  // other fields are copied as they are, zeros included, so the state must be filled before a
  // pull.
  TCompanionState& s = m_State;
  m_sAccount = s.sAccount.empty() ? m_sAccount : s.sAccount;
  if (!s.sCharName.empty()) m_sCharName = s.sCharName;
  if (!s.sMapName.empty()) m_sMapName = s.sMapName;
  m_nCurrX = s.nCurrX;
  m_nCurrY = s.nCurrY;
  m_btDirection = s.btDirection;
  m_btJob = s.btJob;
  m_btGender = s.btGender;
  TAbility& a = uAbil->m_Abil;
  a.Level = static_cast<std::uint16_t>(s.nLevel);
  a.HP = s.nHP;
  a.MP = s.nMP;
  a.MaxHP = s.nMaxHP;
  a.MaxMP = s.nMaxMP;
  a.Exp = s.nExp;
  a.MaxExp = s.nMaxExp;
  a.Weight = static_cast<std::uint16_t>(s.nWeight);
  a.MaxWeight = static_cast<std::uint16_t>(s.nMaxWeight);
  m_boCoolEye = s.boCoolEye;
  m_nWalkStep = s.nWalkStep;
  if (s.nNextHitTime > 0) m_nNextHitTime = s.nNextHitTime;
  if (s.nWalkSpeed > 0) m_nWalkSpeed = s.nWalkSpeed;
}

// Writes the new maxima back to the state, because the next PullState would otherwise overwrite
// them with the old ones. Current hit and magic points are not written back.
void THeroObject::TakeLevelAbilities() {
  uAbil->NewHumRecalcAbils();
  const TAbility& a = uAbil->m_Abil;
  TCompanionState& s = m_State;
  s.nMaxHP = a.MaxHP;
  s.nMaxMP = a.MaxMP;
  s.nMaxExp = a.MaxExp;
  s.nMaxWeight = a.MaxWeight;
}

void THeroObject::CopyWorkAbil() {
  // The pull comes first, so that the working abilities start from the state's values and not from
  // what the object held before.
  PullState();
  uAbil->m_WAbil = uAbil->m_Abil;
}

void THeroObject::AddItemToBag(std::unique_ptr<TUserItem> item) {
  // A new hero's starter items go straight into its bag: the bag's own
  // checks refuse items while the hero has no master yet.
  if (!item) return;
  if (!Bagt().AddItemEx(item)) OutErrorLog("hero " + m_sCharName + ": a starter item did not fit the bag");
}

void THeroObject::RecalcAbilitys() {
  // This overload takes the state's values before it calculates; the one with a flag works from
  // what the object already holds.
  PullState();
  RecalcAbilitys(true);
}

void THeroObject::RecalcAbilitys(bool boFlag) {
  TPlayObject::RecalcAbilitys(boFlag);
  CalcSpeed();
}

bool THeroObject::MakeSaveRcd(THumDataInfo& rcd) {
  if (!TPlayObject::MakeSaveRcd(rcd)) return false;
  // The record is filed under the master's user id; the hero keeps its own.
  if (!m_MasterUserID.empty()) rcd.Data.sUserID.Set(m_MasterUserID);
  rcd.Data.boIsHero = true;
  return true;
}

void THeroObject::LoadFromRecord(const THumDataInfo& rcd, const std::string& sHeroUID) {
  // Taken before GetHumData fills the object from the record: MakeSaveRcd may have filed that
  // record under the master's user id, which must not become the hero's.
  const std::string ownNumber = m_sUserID;
  GetHumData(rcd, 1);
  m_sUserID = sHeroUID.empty() ? ownNumber : sHeroUID;
  // Both texts are derived from the id and must be rebuilt whenever it changes. An id of 42 gives
  // {"UserID":"42"}, which is then encoded.
  m_formatId = "{\"UserID\":\"" + m_sUserID + "\"}";
  m_EnformatId = EncodeString(m_formatId);
  TCompanionState& s = m_State;
  s.sAccount = m_sAccount;
  s.sCharName = m_sCharName;
  s.btDirection = m_btDirection;
  s.btJob = m_btJob;
  s.btGender = m_btGender;
  const TAbility& a = uAbil->m_Abil;
  s.nLevel = a.Level;
  s.nHP = a.HP;
  s.nMP = a.MP;
  s.nMaxHP = a.MaxHP;
  s.nMaxMP = a.MaxMP;
  s.nExp = a.Exp;
  s.nMaxExp = a.MaxExp;
  s.nWeight = a.Weight;
  s.nMaxWeight = a.MaxWeight;
}

void THeroObject::MakeGhost() {
  // Its leaving time goes with its record: the next summon counts the
  // timed items down by the time away.
  if (!m_boGhost && IsOnOwnerThread()) m_dLastLogOut = UnixToLocalDateTime(GetUnixTime());
  TPlayObject::MakeGhost();
}

// ---- energy ------------------------------------------------------------------------------------

TUserItem* THeroObject::WornItem(int slot) { return Bodyt().UseItem(slot); }

const TItem* THeroObject::StdOfItem(const TUserItem* item) const { return TBody::StdOf(item); }

void THeroObject::CheckDrangonHeart() {
  // Cleared first, so an empty slot or an item of another kind leaves the heart off. A match
  // starts the charge again from zero.
  m_boDrangonHeart = false;
  const TItem* std = StdOfItem(WornItem(kHeroSlotBujuk));
  if (!std || std->StdMode != kAmuletStdMode || std->Shape != static_cast<std::uint32_t>(kDragonHeartShape)) return;
  m_boDrangonHeart = true;
  if (const TGameConfig* c = g_DataConfig.Get()) m_nMaxEnergyPower = c->nEnergyMaxPower;
  m_nMinEnergyPower = 0;
  m_boEnergyMax = false;
}

void THeroObject::InitEnergy() {
  m_boJointAttackReady = false;
  // Set without looking at the slot; EnergyStep checks for the worn item itself before it charges.
  m_boDrangonHeart = true;
  if (const TGameConfig* c = g_DataConfig.Get()) m_nMaxEnergyPower = c->nEnergyMaxPower;
  m_nMinEnergyPower = 0;
  m_boEnergyMax = false;
  SendEnergyValue();
}

void THeroObject::SendEnergyValue() {
  const TGameConfig* c = g_DataConfig.Get();
  const std::int32_t powerTime = c ? c->nEnergyPowerTime : 0;
  const std::int32_t adv = c ? c->nEnergyAdvPower : 0;
  SendHeroDefMessage(SM_HEROENERGYVALUE, m_nMaxEnergyPower, m_nMinEnergyPower, m_boEnergyMax ? 1 : 0, powerTime,
                     std::to_string(adv));
}

// One call makes at most one step, and a negative interval makes a step on each call. Charging
// costs durability, while draining during a joint attack costs none.
void THeroObject::EnergyStep(Tick now) {
  const TGameConfig* c = g_DataConfig.Get();
  if (!c || !m_boDrangonHeart) return;
  const std::int64_t powerTime = c->nEnergyPowerTime;
  if (!(powerTime < 0 || static_cast<std::int64_t>(now - m_boDrangonHeartTime) >= powerTime)) return;
  // The interval restarts before the item is checked, so a step that finds an empty slot also uses
  // up its turn.
  m_boDrangonHeartTime = now;
  if (m_boEnergyMax && m_boJointAttackReady) {
    m_nMinEnergyPower -= c->nEnergyAdvPower;
    // Only a value below zero ends the attack. With a power of 200 and steps of 10, the twentieth
    // step reaches 0 and the twenty-first clears both flags.
    if (m_nMinEnergyPower < 0) {
      m_nMinEnergyPower = 0;
      m_boEnergyMax = false;
      m_boJointAttackReady = false;
    }
    SendEnergyValue();
    return;
  }
  // No joint attack is charged here (that is both flags, above): a joint
  // order left standing while the heart was put on again charges anew.
  TUserItem* item = WornItem(kHeroSlotBujuk);
  if (!item || item->GetwIndex() <= 0) return;
  // Already full: the value is sent again and the item loses no durability.
  if (m_nMinEnergyPower >= m_nMaxEnergyPower) {
    m_nMinEnergyPower = m_nMaxEnergyPower;
    m_boEnergyMax = true;
    SendEnergyValue();
  } else if (item->GetDura() < c->nEnergyItemDec) {
    // Too little durability is left to pay for a step, so the rest is forfeited and charging
    // stops; the power gathered so far stays. With a cost of 10, a durability of 9 ends here,
    // while 10 still pays for one step.
    item->SetDura(0);
    m_boDrangonHeart = false;
  } else {
    item->DecDura(c->nEnergyItemDec);
    m_nMinEnergyPower += c->nEnergyAdvPower;
    if (m_nMinEnergyPower >= m_nMaxEnergyPower) {
      m_nMinEnergyPower = m_nMaxEnergyPower;
      m_boEnergyMax = true;
    }
    SendEnergyValue();
  }
  SendHeroUpdateItem(item);
}

void THeroObject::HasLevelUp(std::int32_t /*nOldLevel*/) {
  RecalcAbilitys(true);
  TPlayObject* m = MasterPlayer();
  if (!m) return;
  if (m->IsOnOwnerThread()) {
    HeroHasLevelUp(*m, true);
    return;
  }
  // A master on another world thread runs its label there; the hero shows
  // its level-up here.
  m->RunOnOwnerThread([](TBaseObject* o) {
    if (auto* p = dynamic_cast<TPlayObject*>(o)) p->FuncNpcCall(std::string("@HeroLevelUp"));
  });
  ShowHeroLevelUp();
}

// ---- skills ------------------------------------------------------------------------------------

TSaveUserMagic* THeroObject::UsableSkill(std::int32_t nMagicId) {
  TSaveUserMagic* m = FindLearnedMagic(nMagicId);
  // Key 0 means switched on; ClientSetMagicOff stores 1 to switch a skill off, and it then counts
  // as not usable here.
  return m && m->btKey == 0 ? m : nullptr;
}

void THeroObject::TrainingSkill(TUserMagic& skill) {
  const TMagic* def = skill.MagicInfo.get();
  if (!def) return;
  const std::int32_t lvl = skill.btLevel;
  // Must stay ahead of the next check, because the level indexes TrainLevel there. With a
  // btTrainLv of 3, a skill trains at levels 0 to 2 and stops at 3.
  if (lvl >= def->btTrainLv || lvl < 0 || lvl >= 10) return;
  if (uAbil->m_Abil.Level < def->TrainLevel[lvl]) return;
  TrainSkill(&skill, 1 + GameRandom(3));
  // Without a level-up only the progress is reported, through a delayed message that Operate
  // handles.
  if (!CheckMagicLevelup(&skill)) {
    double up = GetMagicLevelUpValue(&skill);
    uMsg->SendDelayMsg(this, RM_MAGIC_LVEXP, skill.wMagIdx, skill.btLevel, static_cast<std::int64_t>(up),
                       skill.nTranPoint, "", kHeroLvExpDelayMs);
  }
  // Copies the result into the learned skill in both cases, level-up or not; the lists and later
  // look-ups read that entry.
  if (TSaveUserMagic* s = FindLearnedMagic(skill.wMagIdx)) {
    s->btLevel = skill.btLevel;
    s->btLevelUp = skill.btLevelUp;
    s->nTranPoint = skill.nTranPoint;
  }
}

bool THeroObject::HeroDoSpell(TUserMagic* skill, TBaseObject* target) {
  if (!skill || !target) return false;
  TurnTo(GetNextDirection(m_nCurrX, m_nCurrY, target->m_nCurrX, target->m_nCurrY));
  m_btCurrSkillId = skill->wMagIdx;
  m_nLastSkillId = skill->wMagIdx;
  const bool ok = DoSpell(*skill, target->m_nCurrX, target->m_nCurrY, target, 0);
  // Moves the spell tick back by 450 but not below zero, whether or not the cast succeeded: 1000
  // becomes 550, and 300 becomes 0.
  m_nSpellTick = std::max<std::int64_t>(0, m_nSpellTick - 450);
  return ok;
}

void THeroObject::ClientSetMagicOff(std::int32_t nMagIdx, std::int32_t nKey) {
  // Only 0 (on) and 1 (off) are accepted; other keys leave the skill unchanged.
  if (nMagIdx <= 0 || nKey < 0 || nKey > 1) return;
  if (TSaveUserMagic* m = FindLearnedMagic(nMagIdx)) m->btKey = static_cast<std::uint8_t>(nKey);
}

void THeroObject::ClientUnLockTarget() {
  // Without a master nothing is cleared, not even the hero's own target. With one, both lose their
  // target, so the master's does not stay behind.
  if (!m_Master) return;
  m_Master->SetTargetCreat(nullptr);
  SetTargetCreat(nullptr);
  m_nTargetX = -1;
  m_LockTarget = nullptr;
  OnCancelTarget();
  SendHeroRelax();
}

// ---- Operate ------------------------------------------------------------------------------------

bool THeroObject::Operate(TProcessMessage& msg) {
  switch (msg.wIdent) {
    case RM_MAGIC_LVEXP: {
      // The skill's text: its skill object as the lists show it.
      TUserMagic um;
      std::string text;
      if (MakeUserMagic(static_cast<std::int32_t>(msg.wParam), um))
        if (const TSaveUserMagic* s = FindLearnedMagic(um.wMagIdx)) text = SkillJson(*s, um.MagicInfo.get(), false);
      // Sent even when the skill can no longer be found; the text is then empty and the numbers
      // still come from the queued message.
      SendHeroDefMessage(SM_HEROMAGIC_LVEXP, msg.wParam, msg.nParam1, msg.nParam2, msg.nParam3, text);
      return true;
    }
    case RM_HEROLEVELUP:
      SendHeroAbility();
      return true;
    default: return TPlayObject::Operate(msg);
  }
}

}  // namespace quarn
