// The pets in the running server: every player's pet manager, the pet level
// table of the service start, pet saves and loads through the
// database-server link, and the stored pet records it hands back.
#include <atomic>
#include <memory>

#include "companions/pet/PetLevel.h"
#include "companions/pet/PetLinks.h"
#include "companions/pet/PetManager.h"
#include "companions/pet/PetObject.h"
#include "companions/pet/PetService.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/EngineRegistries.h"
#include "engine/user/UserEngine.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/MonInfo.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "script/actions/PlayerOwners.h"

namespace quarn {

namespace {

// Joins the pet subsystem to the engine in both directions. Pet saves and load requests go out
// through the link functions set by WireAppPets, while the pet service finds its players by name
// through AppPetOwner, which reads the same engine links from an atomic pointer. Script actions
// reach pets through two adapters without pet data of their own: one looks up the owner's manager
// on each call, the other wraps a single pet. The level table is made and freed by a relay that
// picks its object name out of the service calls.
std::atomic<IEngineLinks*> g_AppPetLinks{nullptr};

// Gives null before WireAppPets has stored the links, without a user engine, or when the name is
// not found, so callers must expect null.
TPlayObject* AppPetOwner(const std::string& sUserID) {
  IEngineLinks* links = g_AppPetLinks.load();
  TUserEngine* u = links ? links->Users() : nullptr;
  IEnginePlayer* e = u ? u->GetPlayObject(sUserID) : nullptr;
  return e ? e->AsPlayObject() : nullptr;
}

// A pet as the script actions see it.
class TAppScriptPet final : public IScriptPet {
 public:
  explicit TAppScriptPet(TPetObject& pet) : m_pet(pet) {}
  TBaseObject& Body() override { return m_pet; }
  std::int32_t State() const override { return m_pet.m_nState; }
  std::int32_t& ReLevel() override { return m_pet.m_nReLevel; }
  // The limit is a formula text in the level record, evaluated with the level and the pet's
  // m_nReLevel. A result of 0 can also mean that the table or the record is missing.
  std::int64_t LevelMaxExp(std::int32_t nLevel) override {
    const TPetLevelManager* t = PetLevelTable();
    const TPetLevelRecord* r = t ? t->GetPetLevel(m_pet.m_nMonID, nLevel) : nullptr;
    return r ? FormulationResult(r->sExp, nLevel, m_pet.m_nReLevel) : 0;
  }
  void ReAlive(TPlayObject& owner, std::int32_t nHP) override { m_pet.ReAlive(&owner, nHP); }
  void TakeOnItems(const std::string& sNames) override { m_pet.TakeOnItems(sNames); }
  void TaskOffAll() override { m_pet.TaskOffAll(); }
  void TaskOffItem(const std::string& sName) override { m_pet.TaskOffItem(sName); }
  std::string GetEquipNameList() override { return m_pet.GetEquipNameList(); }
  void HasLevelUp(bool boShow) override { m_pet.HasLevelUp(boShow); }
  void GetExp(std::uint32_t nExp) override { m_pet.GetExp(nExp); }
  void SetMon(std::int32_t nMonIdx) override { m_pet.SetMon(nMonIdx); }
  TScriptAttList& ScriptAttList() override { return m_pet.m_ScriptAttList; }
  void RecalcAbilitys(bool boSend) override { m_pet.RecalcAbilitys(boSend); }
  void DelCMAttack(std::int32_t nId) override { m_pet.DelCMAttack(nId); }
  std::int32_t DefinitionAppr() override {
    // Holds a share of the monster table while d is read, so it must stay in scope until the last
    // use of d.
    std::shared_ptr<const TMonsterTable> keep;
    const TMonInfo* d = PetMonInfo(m_pet.m_nMonID, keep);
    return d ? static_cast<std::int32_t>(d->wAppr) : -1;
  }
  bool AddCMAttack(std::int32_t nId) override { return m_pet.AddCMAttack(nId); }

 private:
  // Not owned: the pet itself holds this view in m_ScriptView, so the view must not be used once
  // its pet is gone.
  TPetObject& m_pet;
};

// The pet managers as the script actions see them.
class TAppScriptPets final : public IScriptPets {
 public:
  // True means that a manager exists, not that it holds a pet.
  bool HasPets(TPlayObject& owner) override { return PetManagerOf(owner) != nullptr; }
  IScriptPet* GetPet(TPlayObject& owner, std::int32_t nPos) override {
    TPetManager* m = PetManagerOf(owner);
    TPetObject* pet = m ? m->GetPet(nPos) : nullptr;
    if (!pet) return nullptr;
    // Built on the first request and then kept on the pet, so later calls return the same view.
    // The cast below is unchecked, so m_ScriptView must hold nothing but a TAppScriptPet.
    if (!pet->m_ScriptView) pet->m_ScriptView = std::make_shared<TAppScriptPet>(*pet);
    return static_cast<TAppScriptPet*>(pet->m_ScriptView.get());
  }
  void CreatePet(TPlayObject& owner, const std::string& sMonName, std::int32_t nLevel) override {
    TPetManager* m = PetManagerOf(owner);
    if (!m) return;
    TEngineRegistries* reg = MonsterRegistries();
    const auto table = reg ? reg->MonsterList() : nullptr;
    // An unknown monster name or a missing table reaches the manager as a null definition.
    m->CreatePet(table ? table->Find(sMonName) : nullptr, nLevel, std::string(), 0, 0);
  }
  void DeletePet(TPlayObject& owner, std::int32_t nPos, bool boToItem) override {
    if (TPetManager* m = PetManagerOf(owner)) m->DeletePet(nPos, boToItem);
  }
  void ReCallPet(TPlayObject& owner, std::int32_t nPos) override {
    if (TPetManager* m = PetManagerOf(owner)) m->ReCallPet(nPos);
  }
  void uReCallPet(TPlayObject& owner, std::int32_t nPos) override {
    if (TPetManager* m = PetManagerOf(owner)) m->uReCallPet(nPos);
  }
  bool CreatePetByItem(TPlayObject& owner, TUserItem& item) override {
    TPetManager* m = PetManagerOf(owner);
    return m && m->CreatePetByItem(&item);
  }
  bool UpdatePetEggAttr(TUserItem& item, std::int32_t nLevel, std::int32_t nReLevel, std::int64_t nExp) override {
    const TPetLevelManager* t = PetLevelTable();
    return t && t->UpdatePetEggAttr(&item, nLevel, nReLevel, nExp);
  }
};

class TAppPetServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
  // Runs even after Free("g_PetLevel") has released the table, so FreePetLevelTable must accept
  // having nothing left to free.
  ~TAppPetServices() override { FreePetLevelTable(); }
  void Create(std::string_view object) override {
    if (object == "g_PetLevel") {
      CreatePetLevelTable();
      return;
    }
    TOtherServicesRelay::Create(object);
  }
  void Free(std::string_view object) override {
    if (object == "g_PetLevel") {
      FreePetLevelTable();
      return;
    }
    TOtherServicesRelay::Free(object);
  }
};

}  // namespace

// Both objects are static because only their addresses are handed out; the caller borrows the
// returned service and must not delete it.
IFrontEnginePets* InstallAppPets() {
  static TPetService service(&AppPetOwner);
  static TAppScriptPets scriptPets;
  InstallPetManagers();
  SetScriptPets(&scriptPets);
  return &service;
}

// The two link functions keep the raw pointer and use it without a check, so links must be
// non-null and outlive them. AppPetOwner alone copes with null.
void WireAppPets(IEngineLinks* links) {
  g_AppPetLinks.store(links);
  TPetLinks l;
  l.SavePet = [links](std::unique_ptr<TSavePetRcd> r) { links->AddToSavePetRcdList(std::move(r)); };
  l.LoadPets = [links](const std::string& owner, std::int32_t nType, const std::string& guid) {
    links->AddToLoadPetRcdList(owner, nType, guid);
  };
  SetPetLinks(std::move(l));
}

std::unique_ptr<IOtherServices> MakePetServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TAppPetServices>(std::move(inner));
}

}  // namespace quarn
