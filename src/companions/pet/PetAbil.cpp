// The pet's ability recalculation in three stages (level table, equipment,
// script attributes), experience and level gains.
#include <algorithm>

#include "companions/pet/PetLevel.h"
#include "companions/pet/PetManager.h"
#include "companions/pet/PetObject.h"
#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/wire/HUtil32.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// A null cfg is allowed and counts as an ordinary server.
bool PetAbilIsCrossServer(const TGameConfig* cfg) { return cfg && cfg->nKuafuServer == 1; }

// The next level's experience of a kind, 0 when the table has no row for it.
std::int64_t PetAbilMaxExpOf(std::int32_t nMonID, std::int32_t nLevel, std::int32_t nReLevel) {
  // With no table installed or no row for the level the result is 0, which GetExp takes as the end
  // of the levelling.
  const TPetLevelManager* t = PetLevelTable();
  const TPetLevelRecord* r = t ? t->GetPetLevel(nMonID, nLevel) : nullptr;
  return r ? FormulationResult(r->sExp, nLevel, nReLevel) : 0;
}

}  // namespace

// Rebuilds the pet's values in a fixed order: RecalcLevelAbilitys overwrites m_WAbil, so it must
// come before the equipment and script stages, whose additions it would otherwise wipe out. On a
// cross-server nothing is recomputed and just the pending flag is cleared.
void TPetObject::RecalcAbilitys(bool) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (PetAbilIsCrossServer(cfg)) {
    m_boRecal = false;
    return;
  }
  MyAbil& a = Abil();
  // Read before the stages run, because RecalcLevelAbilitys resets HP and MP.
  const std::int64_t hp = a.GetHP(), mp = a.GetMP();
  RecalcLevelAbilitys();
  RecalcBodyItemAbilitys();
  RecalcScritpAbil(0);
  TAbility& w = a.m_WAbil;
  // An upper value may not lie below its lower one once the additions are in: DC1 12 with DC2 9
  // gives DC2 12.
  w.AC2 = std::max(w.AC2, w.AC1);
  w.MAC2 = std::max(w.MAC2, w.MAC1);
  w.DC2 = std::max(w.DC2, w.DC1);
  w.MC2 = std::max(w.MC2, w.MC1);
  w.SC2 = std::max(w.SC2, w.SC1);
  // Hit points of 0 or less are replaced by the full maximum; MP has no such fallback.
  a.SetHp(hp > 0 ? hp : w.MaxHP);
  a.SetMp(mp);
  // A one-shot request: it is cleared when honoured, so the next recalculation keeps the current
  // hit points again.
  if (m_boFullHP) {
    m_boFullHP = false;
    a.SetHp(w.MaxHP);
  }
  HealthSpellChanged(0, 0, 0);
  m_boRecal = false;
}

void TPetObject::RecalcLevelAbilitys() {
  MyAbil& a = Abil();
  // Taken before the definition's look is written to m_wAppr, so the comparison further down sees
  // a real change of look.
  const std::int32_t oldAppr = m_wAppr;
  if (a.m_Abil.Level == 0) a.m_Abil.Level = 1;
  std::shared_ptr<const TMonsterTable> keep;  // keeps the definition alive
  const TMonInfo* d = PetMonInfo(m_nMonID, keep);
  if (!d) return;
  a.initAbil();
  TAbility& b = a.m_Abil;
  m_boIsBoss = d->boIsBoss;
  // A name that is already set, such as one from a stored record, wins over the definition's.
  if (m_sShowName.empty()) m_sShowName = d->sShowName;
  m_btType = d->btType;
  m_wRaceServer = static_cast<std::uint16_t>(d->wRace);
  m_wRaceImg = static_cast<std::uint16_t>(d->wRaceImg);
  m_wAppr = d->wAppr;
  m_btLifeAttrib = d->btLifeAttrib;
  m_btCoolEye = d->wCoolEye;
  m_dwFightExp = d->dwExp;
  b.HP = d->nHP;
  b.MaxHP = d->nHP;
  b.MP = 0;
  b.MaxMP = d->nMP;
  b.AC1 = d->wAC1;
  b.AC2 = d->wAC2;
  b.MAC1 = d->wMAC1;
  b.MAC2 = d->wMAC2;
  b.DC1 = d->wDC1;
  b.DC2 = d->wDC2;
  b.MC1 = d->wMC1;
  b.MC2 = d->wMC2;
  b.SC1 = d->wSC1;
  b.SC2 = d->wSC2;
  CopyMonRates(*d, *this);
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t level = b.Level;
  const TPetLevelManager* lt = PetLevelTable();
  if (const TPetLevelRecord* r = lt ? lt->GetPetLevel(m_nMonID, level) : nullptr) {
    b.MaxExp = FormulationResult(r->sExp, level, m_nReLevel);
    // Added to m_Abil before it is copied to m_WAbil, so both hold them. An item "3#L*5" adds 50
    // to attribute 3 at level 10.
    for (const TPetAttrItem& item : lt->AttrItems(r))
      a.AddAbilFromID(item.nId, FormulationResult(item.sFormula, level, m_nReLevel), false, b, false);
    if (!r->sMagic.empty()) SetCustomData(r->sMagic);
    m_wAppr = r->nAppr != 0 ? r->nAppr : d->wAppr;
    if (m_wAppr != oldAppr) SendFeature();
    // The configured interval is a floor: a row's 400 with a configured 600 gives 600.
    m_nWalkSpeed = std::max(r->nMoveCD, cfg ? cfg->nPetsWalkSpeed : 0);
    m_nNextHitTime = std::max(r->nHitCD, cfg ? cfg->nPetsNextHitTime : 0);
    // A MaxExp of 0 marks the last level; GetExp then returns at once.
    if (!lt->GetPetLevel(m_nMonID, level + 1)) b.MaxExp = 0;
  }
  if (cfg && level >= cfg->nMaxLevel) b.MaxExp = 0;
  a.m_WAbil = b;
  TAbility& w = a.m_WAbil;
  // The bonus goes on the working copy alone and m_Abil stays without it. Values of 0 or below are
  // ignored.
  const TNakedAbility& bonus = m_BonusAbil;
  if (bonus.DC > 0) w.DC1 += bonus.DC, w.DC2 += bonus.DC;
  if (bonus.MC > 0) w.MC1 += bonus.MC, w.MC2 += bonus.MC;
  if (bonus.SC > 0) w.SC1 += bonus.SC, w.SC2 += bonus.SC;
  if (bonus.AC > 0) w.AC1 += bonus.AC, w.AC2 += bonus.AC;
  if (bonus.MAC > 0) w.MAC1 += bonus.MAC, w.MAC2 += bonus.MAC;
  if (bonus.HP > 0) w.MaxHP += bonus.HP;
  if (bonus.MP > 0) w.MaxMP += bonus.MP;
  if (bonus.Hit > 0) a.m_btHitPoint += bonus.Hit;
  if (bonus.Speed > 0) a.m_btSpeedPoint += bonus.Speed;
}

void TPetObject::RecalcBodyItemAbilitys() {
  // Emptied first, since the items add up in it and an earlier run's totals would count again.
  m_ItemAbil = TAddAbility{};
  for (std::int32_t idx : m_EquipList)
    if (idx > 0) AddAbilByItem(idx, false);
  Abil().AddAbil(m_ItemAbil);
}

bool TPetObject::AddAbilByItem(std::int32_t nItemIdx, bool boAddToAbil) {
  TItemMagange* im = ItemManager();
  const TItem* std = im ? im->GetItem(nItemIdx) : nullptr;
  if (!std) return false;
  TAddAbility one{};
  std->ApplyItemParameters(0, m_ItemAbil, one, 0);
  if (boAddToAbil) Abil().AddAbil(one);
  return true;
}

// The names in the lists are attribute numbers written as text. A name that is no number reads as
// 0 and is skipped, as is a value of 0.
void TPetObject::RecalcScritpAbil(int) {
  MyAbil& a = Abil();
  const auto& lists = m_ScriptAttList.Lists();
  for (auto it = lists.rbegin(); it != lists.rend(); ++it)
    for (const auto& [name, value] : it->ValueList) {
      const std::int32_t id = Str_ToInt(name, 0);
      const std::int64_t v = Str_ToInt64(value, 0);
      if (id >= 1 && v != 0) a.AddAbilFromID(id, v, false, a.m_WAbil, false);
    }
}

void TPetObject::GetExp(std::int64_t dwExp) {
  MyAbil& a = Abil();
  TAbility& b = a.m_Abil;
  if (b.MaxExp == 0) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t maxLevel = cfg ? cfg->nMaxLevel : 0;
  if (cfg && b.Level >= maxLevel && maxLevel > 0 && cfg->boChangeExp && cfg->nKillAnimalExp > 0)
    dwExp = cfg->nKillAnimalExp;
  std::int64_t total = b.Exp + dwExp;
  int gained = 0;
  // One gain may cross several levels. With Exp 90, MaxExp 100 and a gain of 250 the total is 340;
  // 240 remain after the first level, and if the next needs 150, 90 remain after the second.
  while (total >= b.MaxExp && b.MaxExp > 0) {
    if (b.Level >= maxLevel && maxLevel != 0) {
      b.MaxExp = 0;
      break;
    }
    total -= b.MaxExp;
    b.Level = static_cast<std::uint16_t>(b.Level + 1);
    b.MaxExp = PetAbilMaxExpOf(m_nMonID, b.Level, m_nReLevel);
    ++gained;
  }
  // Experience left over at the last level is dropped.
  b.Exp = b.MaxExp > 0 ? total : 0;
  // Copied by hand because a gain without a new level triggers no recalculation.
  a.m_WAbil.Level = b.Level;
  a.m_WAbil.Exp = b.Exp;
  a.m_WAbil.MaxExp = b.MaxExp;
  if (gained > 0) HasLevelUp(true);
}

void TPetObject::HasLevelUp(bool boShowEffect) {
  RecalcAbilitys(true);
  MyAbil& a = Abil();
  a.SetHp(a.m_WAbil.MaxHP);
  if (boShowEffect) AddPeopleEffect(kLevelUpEffect, 0, 0, 1, 0, false);
  if (TPlayObject* o = Owner()) {
    // The script sees this pet as the current one; the owner's own choice is put back after the
    // call.
    const std::int32_t pos = OwnerPosition();
    const std::int32_t old = o->m_nCurPetIdx;
    o->m_nCurPetIdx = pos;
    o->FuncNpcCall("@PetLevelUp", {std::to_string(pos), std::to_string(a.m_Abil.Level), std::to_string(m_nReLevel)});
    o->m_nCurPetIdx = old;
    OutDebugLogF(">>TPetObject.HasLevelUp Pet:%s ReLv:%d Lv:%d", m_sUserID.c_str(), m_nReLevel, a.m_Abil.Level);
  }
  SaveToDB();
}

}  // namespace quarn
