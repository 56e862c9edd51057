#pragma once
// The pets as the running server installs them: every player gets a pet
// manager, the data loader fills the pet level table, and the
// database-server link hands stored pet records over. A record arrives on
// the link's thread; it is posted to the owner's world thread, where it
// becomes a pet. A record whose owner left meanwhile is dropped and logged
// (the pet stays in the database).
#include <functional>
#include <memory>
#include <string>

#include "engine/db/FrontEngine.h"

namespace quarn {

class TPlayObject;
class TPetLevelManager;

class TPetService final : public IFrontEnginePets {
 public:
  // The online player of a user id, or nullptr.
  using TOwnerLookup = std::function<TPlayObject*(const std::string& sUserID)>;
  explicit TPetService(TOwnerLookup lookup) : m_lookup(std::move(lookup)) {}

  bool InitPlayerPet(const std::string& sOwnerUserID, const TPetDataInfo& PetRcd, bool boFirst) override;
  void SetLoadPetFinish(const std::string& sOwnerUserID) override;

 private:
  TOwnerLookup m_lookup;
};

// Players made from now on get a pet manager (the maker of the player core).
void InstallPetManagers();

// The service start's pet level table (g_PetLevel), made empty before the
// data loads and handed to the loader; freed at the service stop.
void CreatePetLevelTable();
void FreePetLevelTable();

}  // namespace quarn
