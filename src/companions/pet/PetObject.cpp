// The pet object: creation, its run, death and revival, summon and withdraw,
// change of kind, targets, equipment and the ability text.
#include "companions/pet/PetObject.h"

#include <algorithm>
#include <random>

#include "companions/pet/PetLevel.h"
#include "companions/pet/PetManager.h"
#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "player/PlayPets.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

TPetObject::TPetObject(std::int32_t nRace) : TCustomMon(nRace) {
  m_nType = CRET_PET;
  m_sFeature.clear();
  m_wStatusTimeArr.fill(0);
  m_boRecal = false;
  m_nState = kIdle;
  m_nFlag = kFlagNew;
  m_nRetrySaveCount = 0;
  const TGameConfig* cfg = g_DataConfig.Get();
  // The first save falls due a full interval after creation, ten minutes when there are no
  // settings.
  m_nSaveTick = GetTickCount64() + static_cast<std::uint64_t>(cfg ? cfg->dwSaveHumanRcdTime : 600000);
  m_nUnRecallTick = 0;
  m_dwSearchTime = 2000;
  m_btThroughHumStatus = static_cast<std::uint8_t>((cfg ? cfg->nPetThrough : 0) & 0xFF);
  m_PEnvir = nullptr;
}

TPetObject::~TPetObject() = default;

TPlayObject* TPetObject::Owner() const {
  if (!m_Master || !ValidCret(m_Master)) return nullptr;
  return dynamic_cast<TPlayObject*>(m_Master.Get());
}

std::int32_t TPetObject::OwnerPosition() const {
  TPlayObject* o = Owner();
  TPetManager* m = o ? PetManagerOf(*o) : nullptr;
  return m ? m->IndexOf(this) : -1;
}

// The owner, when this thread runs it too: its fields are read and written
// only then (it may have gone to a map of another world thread, which the
// pet follows a moment later).
TPlayObject* TPetObject::OwnerHere() const {
  TPlayObject* o = Owner();
  return o && o->IsOnOwnerThread() ? o : nullptr;
}

void TPetObject::SearchFromOwnerThread() {
  TPlayObject* o = OwnerHere();
  if (o && !o->m_boKuafu && m_PEnvir && IsOnOwnerThread()) SearchViewRangeNew();
}

// The view is searched before and after the base run. Thread, owner and map are checked afresh
// each time, so the second search is skipped if the base run left any of them unsuitable.
void TPetObject::Run() {
  if (TPlayObject* o = OwnerHere(); o && o->m_boKuafu) o->m_btSlaveRelax = 4;
  SearchFromOwnerThread();
  TCustomMon::Run();
  // Equipment changes only raise m_boRecal; the recalculation happens here, once per run, however
  // many items changed.
  if (m_boRecal) RecalcAbilitys(true);
  SearchFromOwnerThread();
}

// The order matters: the owner is told, the base death runs, the master is put back, the state is
// set, and only then is the pet withdrawn and saved. If the owner's thread is this one, @PetDie
// runs while m_nState is not yet kDead.
void TPetObject::Die() {
  if (TPlayObject* o = Owner()) {
    // The owner hears of it and runs its label on its own thread (at once
    // when that is this one); the pet is only compared there, never read.
    o->RunOnOwnerThread([pet = static_cast<const TPetObject*>(this), sName = m_sCharName,
                         sId = m_sUserID](TBaseObject* ob) {
      auto* owner = dynamic_cast<TPlayObject*>(ob);
      TPetManager* m = owner ? PetManagerOf(*owner) : nullptr;
      if (!m) return;
      const std::int32_t p = m->IndexOf(pet);
      owner->SysMsg(PetText(PetCfg().g_sPet_PetIsDead, sName, p), c_Red, t_Hint);
      // The label runs with the dead pet as the current one, and the player's own choice is put
      // back afterwards. p is -1 if the pet has already left the list.
      const std::int32_t old = owner->m_nCurPetIdx;
      owner->m_nCurPetIdx = p;
      owner->FuncNpcCall("@PetDie", {sId, std::to_string(p)});
      owner->m_nCurPetIdx = old;
      OutDebugLog(">>TPetObject.Die " + sId);
    });
  }
  // The creature's death lets go of its master; a pet stays its owner's
  // (its death is saved under the owner, and it is revived for the owner).
  TBaseObject* keep = m_Master;
  TCustomMon::Die();
  // MakeSaveRcd refuses a missing or invalid master, so without this the saves below would queue
  // nothing.
  if (keep && ValidCret(keep)) {
    m_Master = keep;
    m_rootOwner = keep;
  }
  // Set before UnRecall, which turns kSummoned into kIdle; in the reverse order its save would
  // record an idle pet instead of a dead one.
  m_nState = kDead;
  UnRecall();
  SaveToDB();
}

// Refused unless both the pet state and the creature's death flag say dead. The pet comes back
// idle, not on the map: Recall must follow, and the rest time since its last withdrawal still
// applies.
void TPetObject::ReAlive(TBaseObject* avOwner, std::int64_t nHP) {
  if (m_nState != kDead || !m_boDeath) {
    OutErrorLogF(">>TPetObject.ReAlive %s State Error: m_boGhost: %s m_nState: %d", m_sUserID.c_str(),
                 m_boGhost ? "True" : "False", m_nState);
    return;
  }
  TCustomMon::ReAlive();
  MyAbil& a = Abil();
  std::int64_t hp = nHP <= 0 ? kReAliveHP : nHP;
  // The cap comes after the default: a request of 0 becomes 15, but a pet with 12 MaxHP gets 12; a
  // request of 500 with 300 MaxHP gives 300.
  hp = std::min(hp, a.m_WAbil.MaxHP);
  a.SetHp(hp);
  OutDebugLogF(">>TPetObject.ReAlive %s HP: %lld", m_sUserID.c_str(), static_cast<long long>(hp));
  m_nState = kIdle;
  Setm_boGhost(false);
  m_Master = avOwner;
  SaveToDB();
}

void TPetObject::Recall() {
  if (m_nState != kIdle) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t rest = static_cast<std::int64_t>(cfg ? cfg->nPetsReCallTime : 10) * 1000;
  const std::int64_t until = static_cast<std::int64_t>(m_nUnRecallTick) + rest;
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  TPlayObject* o = Owner();
  if (until >= 0 && now < until) {
    if (o) {
      const std::string t = PetText(PetCfg().g_sPet_PetIsSleep, m_sCharName, OwnerPosition());
      // Rounded up to whole seconds: withdrawn at tick 50000 with a rest of 10 s and called at
      // 52500, the pet has 7500 ms left, and (7500 + 999) / 1000 shows 8. The smallest figure
      // shown is 1.
      o->SysMsg(PetTextReplace(t, "%second", std::to_string((until - now + 999) / 1000)), c_Red, t_Hint);
    }
    return;
  }
  if (!o || !o->m_PEnvir) return;
  std::uint8_t dir = o->m_btDirection;
  std::int32_t x = o->m_nCurrX, y = o->m_nCurrY;
  o->GetNearPosition(dir, x, y, false);
  m_PEnvir = o->m_PEnvir;
  m_sMapName = o->m_sMapName;
  m_nCurrX = x;
  m_nCurrY = y;
  m_btDirection = static_cast<std::uint8_t>(GameRandom(8));
  Setm_boGhost(false);
  m_boDeath = false;
  if (m_PEnvir->AddToMap(x, y, OS_MOVINGOBJECT, this) == nullptr) {
    OutErrorLogF(">>TPetObject.Recall %s: no cell at %s (%d,%d)", m_sUserID.c_str(), m_sMapName.c_str(), x, y);
    // The pet is a ghost again and still idle, and m_nUnRecallTick is untouched, so a failed
    // summon adds no rest time.
    Setm_boGhost(true);
    return;
  }
  m_nState = kSummoned;
  if (o->m_boKuafu) o->m_btSlaveRelax = 4;
  FSearchMap = nullptr;
  if (!o->m_boKuafu) SearchViewRangeNew();
}

// On a pet already withdrawn, the ghost flag keeps DisappearA from running again, but the rest
// time restarts and another save is requested. The flag must therefore be set after that test, not
// before.
void TPetObject::UnRecall() {
  // On its map (summoned, or just died there): it leaves the cell.
  if (m_PEnvir && !m_boGhost) DisappearA();
  m_VisibleActors.Clear();
  Setm_boGhost(true);
  if (m_nState == kSummoned) m_nState = kIdle;
  m_nUnRecallTick = GetTickCount64();
  SaveToDB();
}

void TPetObject::SendFeature() {
  uMsg->SendRefMsg(RM_FEATURECHANGED, 0, 0, m_wAppr, 0, EncodeString(m_sUserID));
}

void TPetObject::SetMon(std::int32_t nMonIdx) {
  m_nMonID = nMonIdx;
  std::shared_ptr<const TMonsterTable> keep;
  // The definition lives in the table held by keep, so keep must outlast the last read through d.
  const TMonInfo* d = PetMonInfo(nMonIdx, keep);
  if (!d) return;
  m_wAppr = d->wAppr;
  m_sCharName = d->sName;
  SendFeature();
  uMsg->SendRefMsg(RM_SPACEMOVE_FIRE2, 0, 0, 0, 0, "");
  uMsg->SendRefMsg(RM_SPACEMOVE_SHOW, m_btDirection, m_nCurrX, m_nCurrY, 0, "");
  HasLevelUp(false);
  RefShowName();
}

// Adds to what is worn and removes nothing. Unknown names are skipped, a name given twice is worn
// twice, and the result is true even if nothing was added.
bool TPetObject::TakeOnItems(const std::string& sItems) {
  TItemMagange* im = ItemManager();
  for (const std::string& name : SplitDelimitedText(sItems, '#')) {
    const std::int32_t idx = im ? im->GetStdItemIdx(name) : 0;
    if (idx <= 0) continue;
    m_EquipList.push_back(idx);
    OutDebugLogF(">>TPetObject.TakeOnItems %s ItemIdx: %d", m_sUserID.c_str(), idx);
  }
  m_boFullHP = true;
  m_boRecal = true;
  return true;
}

void TPetObject::TaskOffAll() {
  m_EquipList.clear();
  OutDebugLog(">>TPetObject.TaskOffAll " + m_sUserID);
  m_boRecal = true;
}

// Only the first match comes off; if the same item is worn twice, the other stays.
void TPetObject::TaskOffItem(const std::string& sItemName) {
  TItemMagange* im = ItemManager();
  const std::int32_t idx = im ? im->GetStdItemIdx(sItemName) : 0;
  auto it = std::find(m_EquipList.begin(), m_EquipList.end(), idx);
  if (idx <= 0 || it == m_EquipList.end()) return;
  const auto pos = static_cast<int>(it - m_EquipList.begin());
  m_EquipList.erase(it);
  OutDebugLogF(">>TPetObject.TaskOffItem %s ItemIdx: %d", m_sUserID.c_str(), pos);
  m_boRecal = true;
}

std::string TPetObject::GetEquipList() const {
  std::string s;
  for (std::size_t i = 0; i < m_EquipList.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(m_EquipList[i]);
  }
  return s;
}

// Joined with the separator TakeOnItems splits at. Items without a name are left out, so this list
// can be shorter than the one from GetEquipList.
std::string TPetObject::GetEquipNameList() const {
  TItemMagange* im = ItemManager();
  std::string s;
  for (std::int32_t idx : m_EquipList) {
    const std::string name = im ? im->GetStdItemName(idx) : std::string();
    if (name.empty()) continue;
    if (!s.empty()) s += '#';
    s += name;
  }
  return s;
}

}  // namespace quarn
