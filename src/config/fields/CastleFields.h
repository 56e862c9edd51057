#pragma once
// The castle: its name, home point and siege area, prices, tax and
// treasury limits, the siege mode, and the respawn points of the four
// sides of a siege. Names keep their historical prefixes: nAttMapName is
// a map name, sAttMapGroupX/Y are cells.
#include <cstdint>
#include <string>

namespace quarn {

struct TCfgCastleFields {
  // Respawn points during a siege: attackers, their allies, defenders, their allies.
  std::string nAttMapName = "3";
  std::int32_t nAttMapX = 82;
  std::int32_t nAttMapY = 147;
  std::string sAttMapGroupName = "3";
  std::int32_t sAttMapGroupX = 66;
  std::int32_t sAttMapGroupY = 517;
  std::string sACMapName = "3";
  std::int32_t nACMapX = 218;
  std::int32_t nACMapY = 138;
  std::string sACGroupMapName = "3";
  std::int32_t nACGroupMapX = 278;
  std::int32_t nACGroupMapY = 504;
  std::int32_t nHireGuardPrice = 300000;
  std::int32_t nHireArcherPrice = 300000;
  std::int32_t nRepairDoorPrice = 2000000;
  std::int32_t nRepairWallPrice = 500000;
  std::int32_t nCastleMemberPriceRate = 80;  // percent
  std::int32_t nCastleGoldMax = 10000000;
  std::int32_t nCastleOneDayGold = 2000000;
  std::string sCastleName = "科瓦斯";
  std::string sCastleHomeMap = "3";
  std::int32_t nCastleHomeX = 644;
  std::int32_t nCastleHomeY = 290;
  std::int32_t nCastleWarRangeX = 100;
  std::int32_t nCastleWarRangeY = 100;
  std::int32_t nCastleTaxRate = 5;  // percent
  bool boGetAllNpcTax = false;
  bool bCastle1 = false;            // palace-grab siege mode (castle files under "1")
};

}  // namespace quarn
