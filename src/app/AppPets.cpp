// The pets in the running server: every player's pet manager, the pet level
// table of the service start, pet saves and loads through the
// database-server link, and the stored pet records it hands back.
#include <memory>

#include "companions/pet/PetLinks.h"
#include "companions/pet/PetService.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/UserEngine.h"
#include "foundation/records/DBRequests.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

std::atomic<IEngineLinks*> g_AppPetLinks{nullptr};

TPlayObject* AppPetOwner(const std::string& sUserID) {
  IEngineLinks* links = g_AppPetLinks.load();
  TUserEngine* u = links ? links->Users() : nullptr;
  IEnginePlayer* e = u ? u->GetPlayObject(sUserID) : nullptr;
  return e ? e->AsPlayObject() : nullptr;
}

class TAppPetServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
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

IFrontEnginePets* InstallAppPets() {
  static TPetService service(&AppPetOwner);
  InstallPetManagers();
  return &service;
}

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
