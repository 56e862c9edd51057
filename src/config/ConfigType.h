#pragma once
// The setting groups that SaveConfig writes back one at a time, and the
// files and value types of the settings store.
#include <cstdint>

namespace quarn {

enum TConfigType : std::uint8_t {
  nEnvironmentSet = 0,
  nGameOption_1,
  nCoordinateRange,
  nPKControl,
  nGameOption_2,
  nGameSpeed,
  nStateControl,
  nLevelExp,
  nCastleParam,
  nChatControl,
  nFontColor,
  nTimeControl,
  nPriceFee,
  nHumanDie,
  nCombinationSpeedSet,
  nBasic,
  nPasswordProtection,
  nMarrySet,
  nMentoringSystem,
  nReLevelSystem,
  nSlaveLevelUp,
  nMonSay,
  nMagicSkill,
  nWeaponUp,
  nStoneControl,
  nMakeLuckControl,
  nLotteryControl,
  nSpiritMutiny,
  nClientSet,
  nPaiMai,
  nOther,
  nInternetSet,
  nGameSet,
  nDirectorySet,
  nSpecialAttributes,
  nMysterySuit,
  nAddValueControl,
  nMonSet,
  nSrvValueSet,
  nDummy,
  nSpiritEffects,
  nCustomUseItem,
  nCustomMacValue,
  nHero,
  nPets,
  nHumLevelUpAbil,
  nJiaoBenTrig,
  nMonOption,
};
inline constexpr int kConfigTypeCount = 48;

// The files of the store. Json is the endpoints file (read only).
enum class TCfgFile : std::uint8_t { Setup = 0, String, Command, Dummy, Json };
inline constexpr int kCfgIniFileCount = 4;

// Value types of setting fields; deduced from the field's C++ type.
enum class TCfgValType : std::uint8_t { Int32, UInt32, Int16, UInt16, Byte, Int64, UInt64, Bool, Double, Text };

}  // namespace quarn
