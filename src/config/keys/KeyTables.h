#pragma once
// The key tables of the settings groups, in the order LoadConfig reads
// them. Each lives in its own .cpp under config/keys/; a new group adds
// its function here and one line to AllKeys.cpp.
#include <cstdint>

#include "config/ConfigKey.h"

namespace quarn::cfgkeys {

// Save order of nPhyBjPower and nMagBjPower (this value and the next) in
// nAddValueControl: the group's earlier keys sort below, its later above.
inline constexpr std::uint16_t kAddValueOrderBjPower = 5000;
// Save order of nIceCrossRate in nMonSet: the monster page's own keys sort
// below, the global drop rates above.
inline constexpr std::uint16_t kMonSetOrderIceCrossRate = 5000;

TCfgKeyTable EndpointKeys();   // .\Setup.json
TCfgKeyTable ServerKeys();     // identity, network, directories, environment page
TCfgKeyTable TimeKeys();       // time control, [Custom] refresh values
TCfgKeyTable GameOptionKeys(); // game options 1 and 2
TCfgKeyTable HomeKeys();       // home points, [BornMapPoint]
TCfgKeyTable CastleKeys();     // castle and siege
TCfgKeyTable PkKeys();         // player killing, death, [arrHumDrop]
TCfgKeyTable SpeedKeys();      // speed page, combined-action intervals
TCfgKeyTable SummonKeys();     // summoned creatures (skill group)
TCfgKeyTable MagicCommonKeys();  // magic of every job (skill group)
TCfgKeyTable WarriorSkillKeys(); // warrior skills (skill group)
TCfgKeyTable WizardSkillKeys();  // wizard spells (skill group)
TCfgKeyTable TaoistSkillKeys();  // taoist spells (skill group)
TCfgKeyTable LevelKeys();      // levels, experience, level-up abilities
TCfgKeyTable RebirthKeys();    // rebirth
TCfgKeyTable AbilityKeys();    // bonus-point and base abilities by job

}  // namespace quarn::cfgkeys
