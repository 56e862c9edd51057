#pragma once
// The key tables of the settings groups, in the order LoadConfig reads
// them. Each lives in its own .cpp under config/keys/; a new group adds
// its function here and one line to AllKeys.cpp.
#include <cstdint>

#include "config/ConfigKey.h"

namespace quarn::cfgkeys {

// An integer setting of which only 1 is true.
inline constexpr TCfgRule kBoolOne = TCfgRule::BoolOne;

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
TCfgKeyTable NamesKeys();       // [Names]: starting items, ores, summoned monsters
TCfgKeyTable PriceKeys();       // price, basic, password-lock and auction pages
TCfgKeyTable ClientSetKeys();   // client page (most keys also on the other page)
TCfgKeyTable OtherSetKeys();    // other page: guild, custom monsters, colour masks
TCfgKeyTable StateControlKeys(); // state control: paralysis, attack modes
TCfgKeyTable ChatKeys();        // chat limits and message colours
TCfgKeyTable MarryKeys();       // marriage, mentoring, script-trigger thresholds
TCfgKeyTable SummonKeys();     // summoned creatures (skill group)
TCfgKeyTable MagicCommonKeys();  // magic of every job (skill group)
TCfgKeyTable WarriorSkillKeys(); // warrior skills (skill group)
TCfgKeyTable WizardSkillKeys();  // wizard spells (skill group)
TCfgKeyTable TaoistSkillKeys();  // taoist spells (skill group)
TCfgKeyTable LevelKeys();      // levels, experience, level-up abilities
TCfgKeyTable RebirthKeys();    // rebirth
TCfgKeyTable AbilityKeys();    // bonus-point and base abilities by job
TCfgKeyTable MonsterKeys();    // slaves and monsters
TCfgKeyTable RefineKeys();     // weapon refining and mining
TCfgKeyTable LuckKeys();       // lottery, prayer, luck
TCfgKeyTable AddValueKeys();   // new attributes, superior items
TCfgKeyTable SpecialItemKeys();  // special item attributes, mystery suits
TCfgKeyTable CustomItemKeys(); // [CustUserItem] wear slots, [MacConfig] elements
TCfgKeyTable TextKeys();       // String.ini [String] texts (start only)
TCfgKeyTable CompanionKeys();  // dummy players, day light, heroes, pets

}  // namespace quarn::cfgkeys
