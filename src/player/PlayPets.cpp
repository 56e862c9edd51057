/*
 * Passes the player's pet run, withdrawal and loading on to m_Pets, each a no-op while that is
 * null; the maker sits in an atomic pointer that starts as null.
 */
#include "player/PlayPets.h"

#include <atomic>

#include "player/PlayObject.h"

namespace quarn {

namespace {
std::atomic<TPlayerPetsMaker> g_PlayPetsMaker{nullptr};
}  // namespace

void SetPlayerPetsMaker(TPlayerPetsMaker maker) { g_PlayPetsMaker.store(maker, std::memory_order_release); }
TPlayerPetsMaker PlayerPetsMaker() { return g_PlayPetsMaker.load(std::memory_order_acquire); }

void TPlayObject::PetsRun() {
  if (m_Pets) m_Pets->PetsRun();
}

void TPlayObject::RetractAllPets() {
  if (m_Pets) m_Pets->RetractAll();
}

void TPlayObject::LoadPetList() {
  if (m_Pets) m_Pets->LoadPets();
}

}  // namespace quarn
