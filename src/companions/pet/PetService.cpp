/*
 * Carries stored pets and the end-of-loading mark to the thread of the player they belong to, and
 * owns the pet level table. A record is copied, queued on the owner and given there to the owner's
 * pet manager, while a shared hand-off object notices if that never happens. The level table is
 * created once, published through two pointers and withdrawn from both before it is freed, under
 * one mutex.
 */
#include "companions/pet/PetService.h"

#include <mutex>

#include "companions/pet/PetLevel.h"
#include "companions/pet/PetManager.h"
#include "foundation/Log.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

// A stored record on its way to the owner's thread; when the owner is gone
// before it arrives, the hand-off is dropped with a log line.
struct TPetHandOff {
  std::string sOwnerUserID;
  std::string sPetGUID;
  bool done = false;
  ~TPetHandOff() {
    if (!done)
      OutErrorLog("[TPetManager] stored pet " + sPetGUID + " dropped: its owner " + sOwnerUserID +
                  " left before it arrived (it stays in the database)");
  }
};

std::unique_ptr<IPlayerPets> MakePetManagerFor(TPlayObject& owner) { return std::make_unique<TPetManager>(owner); }

std::mutex g_PetTableMu;
std::unique_ptr<TPetLevelManager> g_PetTableOwned;

}  // namespace

// True means the record was handed over, not that the pet is in the list yet.
bool TPetService::InitPlayerPet(const std::string& sOwnerUserID, const TPetDataInfo& PetRcd, bool boFirst) {
  TPlayObject* owner = m_lookup ? m_lookup(sOwnerUserID) : nullptr;
  if (!owner) {
    OutErrorLog("[TPetManager] stored pet " + PetRcd.Data.sPetGUID.Get() + " dropped: its owner " + sOwnerUserID +
                " is not online (it stays in the database)");
    return false;
  }
  auto hand = std::make_shared<TPetHandOff>();
  hand->sOwnerUserID = sOwnerUserID;
  hand->sPetGUID = PetRcd.Data.sPetGUID.Get();
  // A copy, because the queued call may run after the caller's record is gone.
  auto rec = std::make_shared<TPetData>(PetRcd.Data);
  owner->RunOnOwnerThread([hand, rec, boFirst](TBaseObject* o) {
    auto* p = dynamic_cast<TPlayObject*>(o);
    TPetManager* m = p ? PetManagerOf(*p) : nullptr;
    if (!m) return;
    // Set only once a manager is found; otherwise the hand-off logs the drop when its last holder
    // lets go.
    hand->done = true;
    m->InitPlayerPet(*rec, boFirst);
  });
  return true;
}

void TPetService::SetLoadPetFinish(const std::string& sOwnerUserID) {
  TPlayObject* owner = m_lookup ? m_lookup(sOwnerUserID) : nullptr;
  if (!owner) return;
  owner->RunOnOwnerThread([](TBaseObject* o) {
    if (auto* p = dynamic_cast<TPlayObject*>(o)) p->m_boLoadPetFinish = true;
  });
}

void InstallPetManagers() { SetPlayerPetsMaker(&MakePetManagerFor); }

void CreatePetLevelTable() {
  std::lock_guard<std::mutex> g(g_PetTableMu);
  if (g_PetTableOwned) return;
  g_PetTableOwned = std::make_unique<TPetLevelManager>();
  SetPetLevelTable(g_PetTableOwned.get());
  g_PetLevelManager.store(g_PetTableOwned.get());
}

// Each pointer is cleared only if it still names this table, so another table set in its place
// stays published.
void FreePetLevelTable() {
  std::lock_guard<std::mutex> g(g_PetTableMu);
  if (g_PetLevelManager.load() == g_PetTableOwned.get()) g_PetLevelManager.store(nullptr);
  if (PetLevelTable() == g_PetTableOwned.get()) SetPetLevelTable(nullptr);
  g_PetTableOwned.reset();
}

}  // namespace quarn
