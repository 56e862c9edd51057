#pragma once
// The player's pet manager (m_Pets) as the player core sees it. The
// companions install the maker at start-up; every player object made
// afterwards gets its manager in its constructor. Without a maker players
// have no pet manager (HasPets false). Everything runs on the world thread
// of the player's map.
#include <cstdint>
#include <memory>

#include "foundation/Clock.h"

namespace quarn {

class TPlayObject;
class TUserItem;

class IPlayerPets {
 public:
  virtual ~IPlayerPets() = default;
  // The owner's run: the summoned pets run, due saves are queued.
  virtual void PetsRun() = 0;
  // Withdraws every summoned pet (log-out, death, ghost).
  virtual void RetractAll() = 0;
  // Hatches a pet item; true when a pet was made (it takes the last position).
  virtual bool CreatePetByItem(TUserItem* UserItem) = 0;
  virtual std::int32_t GetPetCount() = 0;
  virtual void ReCallPet(std::int32_t nPetIdx) = 0;
  // Asks the database server for the owner's stored pets (when pets are open).
  virtual void LoadPets() = 0;
  // When PetsRun next has work: `now` while a pet is summoned, else the
  // earliest periodic save (the player's run gate takes it in).
  virtual Tick RunDue(Tick now) = 0;
};

using TPlayerPetsMaker = std::unique_ptr<IPlayerPets> (*)(TPlayObject& owner);
void SetPlayerPetsMaker(TPlayerPetsMaker maker);
TPlayerPetsMaker PlayerPetsMaker();

}  // namespace quarn
