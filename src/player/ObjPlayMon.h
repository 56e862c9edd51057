#pragma once
// TObjPlayMon: the player-shaped monster (race 60, kind 150). It looks and
// fights like a character: its job, gender, hair, skills and worn items
// come from its settings file (Envir/MonUseItems/<name>.txt); its casts
// wait for its spell cool-down; at death its worn items fall as a
// player's do. World thread of its map only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "player/PlayObject.h"
#include "player/items/PlayLoot.h"

namespace quarn {

struct TMagic;

inline constexpr std::int32_t kPlayMonRace = 60;
// A settings record with this job stands for one not read to the end.
inline constexpr std::uint8_t kPlayMonUnreadJob = 99;

// One settings file of a player-shaped monster, as the monster reads it.
struct TPlayMonAbility {
  std::uint8_t btJob = 0, btGender = 0, btHair = 0;
  bool bDropItem = false;
  std::int32_t nDropUseItemRate = 0, nButchUserItemRate = 0, nButchItemCount = 0;
  bool bButchUseItem = false;
  std::int32_t nBodyLeathery = 0, nButchChargeClass = 0, nButchChargeCount = 0;
  bool bReadAllSkill = false;
  std::vector<std::string> SKillList;
  std::vector<std::string> EquipList;  // "<slot>#<item name>"
};

// What the player-shaped monster reads of the loaded tables; the start-up sets it.
struct TPlayMonMagics {
  // The settings of a file name (monster name + ".txt"); false: none.
  bool (*Settings)(const std::string& sFile, TPlayMonAbility& out) = nullptr;
  const TMagic* (*ByName)(std::string_view sName) = nullptr;
  // Every skill of a job.
  std::vector<const TMagic*> (*OfJob)(std::uint8_t btJob) = nullptr;
};
void SetPlayMonMagics(const TPlayMonMagics* magics);  // nullptr: none

class TObjPlayMon : public TPlayObject, public IButchWornItems {
 public:
  explicit TObjPlayMon(std::int32_t nRace = kPlayMonRace);

  // Butchering its corpse takes from what it wears on the current page.
  std::vector<std::int32_t> ButchFilledSlots() override;
  std::unique_ptr<TUserItem> ButchTakeSlot(std::int32_t nSlot) override;
  void ButchPutSlot(std::int32_t nSlot, std::unique_ptr<TUserItem> item) override;

  void MonGetAbility() override;
  // Casts a learned skill when the spell cool-down allows; true when it went off.
  bool DoSpell(TUserMagic& UserMagic, std::int32_t nTargetX, std::int32_t nTargetY, TBaseObject* Target);

  std::int64_t m_SpellCD = -1;   // ms; negative: no cool-down
  std::int64_t m_dwSpellTick = 0;
};

}  // namespace quarn
