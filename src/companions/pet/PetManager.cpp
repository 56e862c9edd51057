// The pet manager: creation, summon and withdraw, release, runs and saves.
#include "companions/pet/PetManager.h"

#include <algorithm>
#include <limits>

#include "companions/pet/PetLinks.h"
#include "companions/pet/PetObject.h"
#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/ItemViews.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Move code of a pet called to its owner.
constexpr std::int32_t kCallPetMoveCode = 1100;
// Cells around the owner a called pet may land on.
constexpr std::int32_t kCallPetRange = 3;

bool PetMgrCrossServer() { return PetCfg().nKuafuServer == 1; }

}  // namespace

// The defaults stand in while no configuration is loaded, so callers need no null check.
const TGameConfig& PetCfg() {
  static const TGameConfig kDefaults{};
  const TGameConfig* c = g_DataConfig.Get();
  return c ? *c : kDefaults;
}

// The pointer returned leads into the table that keep holds, so the caller must hold keep for as
// long as it uses the result.
const TMonInfo* PetMonInfo(std::int32_t nMonIdx, std::shared_ptr<const TMonsterTable>& keep) {
  TEngineRegistries* reg = MonsterRegistries();
  keep = reg ? reg->MonsterList() : nullptr;
  return keep ? keep->FindByIdx(nMonIdx) : nullptr;
}

// The key matches without regard to the case of ASCII letters: "%Pet left" with the key "%pet" and
// "Fox" gives "Fox left". The search goes on behind the matched key, so inserted text is not
// searched again in the same call. An empty key matches nothing.
std::string PetTextReplace(const std::string& s, std::string_view key, const std::string& value) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    bool hit = !key.empty() && i + key.size() <= s.size();
    for (std::size_t k = 0; hit && k < key.size(); ++k) hit = lower(s[i + k]) == lower(key[k]);
    if (hit) {
      out += value;
      i += key.size();
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string PetText(std::string sText, const std::string& sPet, std::int64_t nPos, std::int64_t nCount) {
  sText = PetTextReplace(sText, "%pet", sPet);
  sText = PetTextReplace(sText, "%pos", std::to_string(nPos));
  // A negative nCount means there is no count to show, and "%count" stays in the text.
  if (nCount >= 0) sText = PetTextReplace(sText, "%count", std::to_string(nCount));
  return sText;
}

// Gives nullptr when the owner has no pet manager, or one of another type.
TPetManager* PetManagerOf(TPlayObject& owner) { return dynamic_cast<TPetManager*>(owner.m_Pets.get()); }

TPetManager::TPetManager(TPlayObject& Player) : m_Owner(Player) {}

TPetManager::~TPetManager() { Clear(); }

void TPetManager::SendOwner(const std::string& sText) { m_Owner.SysMsg(sText, c_Red, t_Hint); }

// Takes the pet out of the list before handing it on, so lookups no longer find it. Pets behind it
// move down one position, and indexes held by callers must be worked out anew. An empty slot is
// just removed.
void TPetManager::FreePet(std::size_t index) {
  if (index >= m_PetList.size()) return;
  std::unique_ptr<TPetObject> pet = std::move(m_PetList[index]);
  m_PetList.erase(m_PetList.begin() + static_cast<std::ptrdiff_t>(index));
  if (!pet) return;
  OutDebugLog(">>TPetManager.FreePet " + pet->m_sUserID);
  // Off the map, references read as none from now on, the memory 30 s later.
  FreeMonsterLater(pet.release());
}

void TPetManager::Clear() {
  while (!m_PetList.empty()) {
    // Each pet leaves the list before it is released, so the list holds no pointer to a pet that
    // is being freed.
    std::unique_ptr<TPetObject> pet = std::move(m_PetList.front());
    m_PetList.erase(m_PetList.begin());
    if (pet && ValidCret(pet.get())) FreeMonsterLater(pet.release());
  }
}

bool TPetManager::IsPetMonster(const TMonInfo& Monster) {
  if (Monster.wRace == kPetRace) return true;
  SendOwner(StrFormat("怪物%s不能作为宠物！", Monster.sName.c_str()));
  return false;
}

// Copies what does not depend on the level and ties the pet to its owner. Both CreatePet forms
// call it before RecalcAbilitys, which needs m_nMonID to find the definition and the level row.
void TPetManager::SetupFromMonster(TPetObject& pet, const TMonInfo& d) {
  const TGameConfig& cfg = PetCfg();
  pet.m_nMonID = d.Idx;
  pet.m_boIsBoss = d.boIsBoss;
  pet.m_btType = d.btType;
  pet.m_wRaceServer = static_cast<std::uint16_t>(d.wRace);
  pet.m_wRaceImg = static_cast<std::uint16_t>(d.wRaceImg);
  pet.m_wAppr = d.wAppr;
  pet.m_btLifeAttrib = d.btLifeAttrib;
  pet.m_btCoolEye = d.wCoolEye;
  pet.SetNextWalkTime(d.wWalkSpeed);
  pet.m_nWalkStep = d.wWalkStep;
  pet.m_dwWalkWait = d.wWalkWait;
  pet.SetNextHitTime(d.wAttackSpeed);
  pet.m_nNameColor = d.nColor;
  pet.m_btTimes = d.btTimes;
  pet.m_btActime = d.btActime;
  CopyMonIcons(d, pet);
  // One bit per trait: a value of 5 (1 + 4) sets m_boUnParalysis and m_boUnBaoJi and clears the
  // other three.
  const std::uint32_t attr = d.iAttribute;
  pet.m_boUnParalysis = (attr & 1u) != 0;
  pet.m_boUnPosion = (attr & 2u) != 0;
  pet.m_boUnBaoJi = (attr & 4u) != 0;
  pet.m_boUnSuckHp = (attr & 8u) != 0;
  pet.m_boForceHitDamage = (attr & 16u) != 0;
  pet.m_nRehealthTime = d.nRehealthCd;
  pet.m_nDropType = d.iDropType;
  // A range of 0 leaves the pet's preset value alone, except for race 112, where 0 is taken
  // literally.
  if (d.iViewRange != 0 || d.wRace == 112) pet.m_nViewRange = d.iViewRange;
  // A level row with its own sMagic replaces this during the recalculation.
  pet.SetCustomData(d.sAttackList);
  // The owner.
  pet.m_Master = &m_Owner;
  pet.m_rootOwner = &m_Owner;
  pet.m_MasterUserID = m_Owner.m_sUserID;
  pet.m_sMasterName = m_Owner.m_sCharName;
  pet.m_sCharName = d.sName + cfg.sPetsShowName;
}

// Reports the last position in the list as the new pet's, so the pet must have been added before
// the call.
void TPetManager::AnnounceNewPet(TPetObject& pet) {
  const std::int32_t count = static_cast<std::int32_t>(m_PetList.size());
  SendOwner(PetText(PetCfg().g_sPet_NewPet, pet.m_sCharName, count - 1, count));
  // The script runs with the new pet as the current one; the earlier choice is restored
  // afterwards.
  const std::int32_t old = m_Owner.m_nCurPetIdx;
  m_Owner.m_nCurPetIdx = count - 1;
  m_Owner.FuncNpcCall("@GetNewPet", {std::to_string(count - 1)});
  m_Owner.m_nCurPetIdx = old;
  m_Owner.SendDefMessage(SM_USERPETSINFO, 0, 0, 0, 0,
                         StrFormat("%d,%s,%d;", pet.m_nMonID, FilterShowName(pet.m_sCharName).c_str(), pet.m_wAppr));
}

bool TPetManager::CreatePet(const TMonInfo* Monster, std::int32_t nLevel, const std::string& sUserID,
                            std::int32_t nReLevel, std::int64_t nExp) {
  const TGameConfig& cfg = PetCfg();
  // Compares the pets that pass ValidCret, not the length of the list, with the limit.
  if (GetPetCount() >= cfg.nPetMaxCount) {
    SendOwner("宠物数量超过上限！");
    return false;
  }
  const std::int32_t count = static_cast<std::int32_t>(m_PetList.size());
  m_Owner.m_nCurPetIdx = count;
  if (!Monster || !IsPetMonster(*Monster)) return false;
  TPetObject* pet = nullptr;
  // A GUID that is already in the list reuses that pet, so the same pet does not appear twice.
  if (!sUserID.empty())
    for (auto& p : m_PetList)
      if (p && p->m_sPetGUID == sUserID) pet = p.get();
  if (!pet) {
    m_PetList.push_back(std::make_unique<TPetObject>(0));
    pet = m_PetList.back().get();
  }
  pet->m_sPetGUID = sUserID.empty() ? NewPetGUID() : sUserID;
  pet->m_nPetIdx = count;
  MyAbil& a = pet->Abil();
  // The level field has 16 bits: 70000 becomes 65535 and -3 becomes 0, which RecalcLevelAbilitys
  // raises to 1.
  a.m_Abil.Level = static_cast<std::uint16_t>(std::clamp<std::int32_t>(nLevel, 0, 0xFFFF));
  pet->m_nReLevel = nReLevel;
  a.m_Abil.Exp = nExp;
  SetupFromMonster(*pet, *Monster);
  pet->m_nState = TPetObject::kIdle;
  // Needs the level, nReLevel and the monster number, all set above.
  pet->RecalcAbilitys(true);
  pet->m_nFlag = TPetObject::kFlagReady;
  OutDebugLog(">>TPetManager.LoadPetFromMemory pet.m_nFlag:= 0: " + pet->m_sUserID);
  AnnounceNewPet(*pet);
  return true;
}

// Builds a pet from a stored record. It joins the list only after its values are complete, so a
// refused record leaves the list untouched. PetRcd may be null, which gives a pet with the
// monster's values alone.
bool TPetManager::CreatePet(const TMonInfo* Monster, const TPetData* PetRcd) {
  const TGameConfig& cfg = PetCfg();
  if (GetPetCount() >= cfg.nPetMaxCount) {
    SendOwner("宠物数量超过上限！");
    return false;
  }
  if (!Monster || !IsPetMonster(*Monster)) return false;
  // The record is read whole before the pet is built: a damaged extension
  // keeps the stored pet out of memory and in the database.
  std::vector<std::int32_t> equips;
  std::map<std::string, std::string> vars;
  if (PetRcd && !PetRcd->AppendString.empty()) {
    TPetDBExtObj ext;
    const TMsgReadResult r = ext.ReadString(PetRcd->AppendString, true);
    if (!r.Ok()) {
      OutErrorLog("[TPetManager] stored pet " + PetRcd->sPetGUID.Get() + " of " + m_Owner.m_sUserID +
                  " refused: its extension does not read (" + r.Error + ")");
      return false;
    }
    // Entries of another type than TIntValObj are skipped.
    for (int i = 0; i < ext.EquipList.Count(); ++i)
      if (auto* v = ext.EquipList.At<TIntValObj>(i)) equips.push_back(v->Value);
    ParsePetVars(ext.VarStr, vars);
  }
  auto owned = std::make_unique<TPetObject>(0);
  TPetObject& pet = *owned;
  MyAbil& a = pet.Abil();
  if (PetRcd) {
    pet.m_sPetGUID = PetRcd->sPetGUID.Get();
    pet.m_sShowName = PetRcd->sPetName.Get();
    pet.m_btJob = PetRcd->btJob;
    pet.m_btGender = PetRcd->btSex;
    pet.m_nPetIdx = PetRcd->nIdx;
    a.m_Abil.Level = static_cast<std::uint16_t>(std::clamp<std::int32_t>(PetRcd->nLevel, 0, 0xFFFF));
    pet.m_nReLevel = PetRcd->nRelevel;
    a.m_Abil.HP = PetRcd->nHP;
    a.m_Abil.MP = PetRcd->nMP;
    a.m_Abil.Exp = PetRcd->nExp;
    // Death is the one state carried over. A pet stored as summoned comes back idle and has to be
    // summoned again.
    if (PetRcd->nState == TPetObject::kDead) {
      pet.m_nState = TPetObject::kDead;
      pet.m_boDeath = true;
    } else {
      pet.m_nState = TPetObject::kIdle;
    }
    // Must be in place before RecalcAbilitys, which reads the equipment list to add the items'
    // values.
    pet.m_EquipList = std::move(equips);
    pet.m_VarList = std::move(vars);
  }
  SetupFromMonster(pet, *Monster);
  pet.RecalcAbilitys(true);
  // The list takes over the pointer while the pet stays where it is in memory, so the reference
  // pet remains valid below.
  m_PetList.push_back(std::move(owned));
  pet.m_nFlag = TPetObject::kFlagReady;
  OutDebugLog(">>TPetManager.LoadPetFromMemory pet.m_nFlag:= 0: " + pet.m_sUserID);
  AnnounceNewPet(pet);
  return true;
}

// With boClear the pets now in memory are dropped first, so a reload does not list them twice. The
// result of CreatePet is not needed, as its refusals are already reported there.
void TPetManager::InitPlayerPet(const TPetData& PetRcd, bool boClear) {
  if (boClear) UnRecallPets(m_Owner.m_sUserID);
  std::shared_ptr<const TMonsterTable> keep;
  if (const TMonInfo* d = PetMonInfo(PetRcd.nMonID, keep)) {
    CreatePet(d, &PetRcd);
    return;
  }
  SendOwner("宠物MonID=" + std::to_string(PetRcd.nMonID) + "不存在或类型错误！");
}

// Puts in a request and returns; no pet is in the list yet when this call ends. Nothing happens
// while pets are switched off or no link is installed.
void TPetManager::LoadPets() {
  if (!PetCfg().boPetsOpen) return;
  const TPetLinks& links = PetLinks();
  if (links.LoadPets) links.LoadPets(m_Owner.m_sUserID, 0, std::string());
}

// Summons the pet at a list position. On a cross-server the pet is summoned without the state
// checks and without messages. Elsewhere a missing, an already summoned and a dead pet each get
// their own message, and the call ends there.
void TPetManager::ReCallPet(std::int32_t nPetIdx) {
  if (!ValidCret(&m_Owner)) return;
  TPetObject* pet = GetPet(nPetIdx);
  if (PetMgrCrossServer()) {
    if (pet) pet->Recall();
    return;
  }
  const TGameConfig& cfg = PetCfg();
  if (!pet) {
    SendOwner(PetText(cfg.g_sPet_NoPet, "", nPetIdx));
    return;
  }
  if (pet->m_nState == TPetObject::kSummoned) {
    SendOwner(PetText(cfg.g_sPet_PetIsCall, pet->m_sCharName, nPetIdx));
    return;
  }
  if (pet->m_nState == TPetObject::kDead || pet->m_boDeath) {
    SendOwner(PetText(cfg.g_sPet_PetIsDead, pet->m_sCharName, nPetIdx));
    return;
  }
  pet->Recall();
  if (m_Owner.m_boKuafu) m_Owner.m_nCurPetIdx = nPetIdx;
}

void TPetManager::uReCallPet(std::int32_t nPetIdx) {
  if (!ValidCret(&m_Owner)) return;
  TPetObject* pet = GetPet(nPetIdx);
  const TGameConfig& cfg = PetCfg();
  if (!pet) {
    SendOwner(PetText(cfg.g_sPet_NoPet, "", nPetIdx));
    return;
  }
  // Only an idle pet is turned away here; a dead one goes on to UnRecall.
  if (pet->m_nState == TPetObject::kIdle) {
    SendOwner(PetText(cfg.g_sPet_PetIsUnCall, pet->m_sCharName, nPetIdx));
    return;
  }
  // The owner's current pet is cleared before the withdrawal, and only when it is this one.
  if (m_Owner.m_nCurPetIdx == nPetIdx) m_Owner.m_nCurPetIdx = -1;
  pet->UnRecall();
}

void TPetManager::CallPet(std::int32_t nPetIdx) {
  if (!ValidCret(&m_Owner)) return;
  TPetObject* pet = GetPet(nPetIdx);
  if (PetMgrCrossServer()) {
    if (pet) pet->Recall();
    return;
  }
  const TGameConfig& cfg = PetCfg();
  if (!pet) {
    SendOwner(PetText(cfg.g_sPet_NoPet, "", nPetIdx));
    return;
  }
  if (pet->m_nState == TPetObject::kDead || pet->m_boDeath) {
    SendOwner(PetText(cfg.g_sPet_PetIsDead, pet->m_sCharName, nPetIdx));
    return;
  }
  if (!m_Owner.m_PEnvir) return;
  // Preset to the owner's own cell, which is where the pet lands if GetRandXY leaves them
  // unchanged.
  std::int32_t x = m_Owner.m_nCurrX, y = m_Owner.m_nCurrY;
  m_Owner.m_PEnvir->GetRandXY(m_Owner.m_nCurrX, m_Owner.m_nCurrY, kCallPetRange, x, y);
  pet->SpaceMove(m_Owner.m_PEnvir->sMapName, x, y, kCallPetMoveCode, false, 0);
  if (m_Owner.m_boKuafu) m_Owner.m_nCurPetIdx = nPetIdx;
}

void TPetManager::RetractAll() {
  for (auto& p : m_PetList)
    if (p && ValidCret(p.get()) && p->m_nState == TPetObject::kSummoned) p->UnRecall();
}

// Empties the whole list, whatever user id is passed. It walks from the end because FreePet erases
// the entry, and the positions still to be visited must not shift.
void TPetManager::UnRecallPets(const std::string&) {
  for (std::size_t i = m_PetList.size(); i-- > 0;) {
    TPetObject* pet = m_PetList[i].get();
    if (!pet) {
      m_PetList.erase(m_PetList.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (pet->m_nState == TPetObject::kSummoned) pet->UnRecall();
    // Neither of the marks DeletePet sets: the pet leaves memory but is not given up.
    pet->m_nDelete = 0;
    // Copied because the pet is out of reach once FreePet has taken it.
    const std::string name = pet->m_sCharName;
    FreePet(i);
    // The size is read after the removal, so three pets are reported with 2, 1 and 0 remaining.
    SendOwner(PetText(PetCfg().g_sPet_LostPet, name, static_cast<std::int64_t>(i),
                      static_cast<std::int64_t>(m_PetList.size())));
  }
}

// Saving goes on even while pets are switched off; only their runs stop.
void TPetManager::PetsRun() {
  if (PetCfg().boPetsOpen) {
    // A pet's run may change the list (its death, a script): walk by index.
    for (std::size_t i = 0; i < m_PetList.size(); ++i) {
      TPetObject* pet = m_PetList[i].get();
      if (pet && ValidCret(pet) && pet->m_nState == TPetObject::kSummoned) pet->Run();
    }
  }
  SavePets(false);
}

// Tells when PetsRun next has work. A summoned pet needs it at once; otherwise the earliest save
// decides, so save ticks of 5000 and 8000 give 5001. With no valid pet the result is the largest
// tick.
Tick TPetManager::RunDue(Tick now) {
  Tick due = std::numeric_limits<Tick>::max();
  for (auto& p : m_PetList) {
    if (!p || !ValidCret(p.get())) continue;
    if (p->m_nState == TPetObject::kSummoned) return now;
    // The extra tick matches the strict comparison in SavePets, which would pass over a pet whose
    // tick equals now.
    due = std::min<Tick>(due, p->m_nSaveTick + 1);  // saved once its tick lies before now
  }
  return due;
}

// boForce saves every valid pet without looking at its save tick.
void TPetManager::SavePets(bool boForce) {
  const std::uint64_t now = GetTickCount64();
  for (auto& p : m_PetList)
    if (p && ValidCret(p.get()) && (boForce || p->m_nSaveTick < now)) p->SaveToDB();
}

// nIndex is the position in the list, not the pet's m_nPetIdx. A negative or too large index and a
// pet that fails ValidCret all give nullptr, so callers have one case to test.
TPetObject* TPetManager::GetPet(std::int32_t nIndex) const {
  if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_PetList.size()) return nullptr;
  TPetObject* p = m_PetList[static_cast<std::size_t>(nIndex)].get();
  return p && ValidCret(p) ? p : nullptr;
}

// Compares addresses without reading the pet, so it may be asked about one that has already left
// the list.
std::int32_t TPetManager::IndexOf(const TPetObject* pet) const {
  for (std::size_t i = 0; i < m_PetList.size(); ++i)
    if (m_PetList[i].get() == pet) return static_cast<std::int32_t>(i);
  return -1;
}

// Empty slots and pets that fail ValidCret are left out, so the result can be smaller than the
// list. The predicate is a plain function pointer: a lambda passed here cannot capture anything.
std::int32_t TPetManager::CountLive(bool (*pred)(const TPetObject&)) const {
  std::int32_t n = 0;
  for (auto& p : m_PetList)
    if (p && ValidCret(p.get()) && pred(*p)) ++n;
  return n;
}

std::int32_t TPetManager::GetPetCount() {
  return CountLive([](const TPetObject&) { return true; });
}

// Idle and summoned pets count; dead ones do not, though GetPetCount includes them.
std::int32_t TPetManager::GetAlivePetCount() const {
  return CountLive([](const TPetObject& p) { return p.m_nState == TPetObject::kIdle || p.m_nState == TPetObject::kSummoned; });
}

std::int32_t TPetManager::GetRecallPetCount() const {
  return CountLive([](const TPetObject& p) { return p.m_nState == TPetObject::kSummoned; });
}

// Brings a text to exactly eight characters: "1A" is padded to "0000001A", and "123456789" loses
// its front and becomes "23456789".
std::string TPetManager::ForceHexStr(const std::string& avSrc) {
  if (avSrc.size() < 8) return std::string(8 - avSrc.size(), '0') + avSrc;
  return avSrc.substr(avSrc.size() - 8);
}

}  // namespace quarn
