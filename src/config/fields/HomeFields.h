#pragma once
// Home points: the emergency return point, the red-name gathering and
// return points, the cross-server return point, safe-zone and start-point
// sizes, and the start point of a new character by job.
#include <cstdint>
#include <string>

namespace quarn {

// A start point: a map, a centre cell and the spread around it.
struct TBornPoint {
  std::string sMap;
  std::int32_t nX = 0;
  std::int32_t nY = 0;
  std::int32_t nRange = 0;
};

struct TCfgHomeFields {
  std::string sKuafuHomeMap = "3";
  std::int32_t nKuafuHomeX = 333;
  std::int32_t nKuafuHomeY = 333;
  std::string sHomeMap = "0";
  std::int32_t nHomeX = 289;
  std::int32_t nHomeY = 618;
  std::string sRedHomeMap = "81";
  std::int32_t nRedHomeX = 131;
  std::int32_t nRedHomeY = 261;
  std::string sRedDieHomeMap = "81";
  std::int32_t nRedDieHomeX = 131;
  std::int32_t nRedDieHomeY = 261;
  std::int32_t nSafeZoneSize = 10;
  std::int32_t nStartPointSize = 2;
  // [BornMapPoint]: warrior, wizard, taoist.
  std::string sWarHomeMap = "01";
  std::int32_t nWarHomeX = 460;
  std::int32_t nWarHomeY = 265;
  std::int32_t nWarXYRange = 3;
  std::string sWizHomeMap = "02";
  std::int32_t nWizHomeX = 263;
  std::int32_t nWizHomeY = 206;
  std::int32_t nWizXYRange = 3;
  std::string sTaoHomeMap = "1";
  std::int32_t nTaoHomeX = 425;
  std::int32_t nTaoHomeY = 103;
  std::int32_t nTaoXYRange = 3;

  // The start point of job 0 (warrior), 1 (wizard) or 2 (taoist); any
  // other job gets the emergency return point with a spread of 3.
  TBornPoint BornPointOf(int job) const {
    switch (job) {
      case 0: return {sWarHomeMap, nWarHomeX, nWarHomeY, nWarXYRange};
      case 1: return {sWizHomeMap, nWizHomeX, nWizHomeY, nWizXYRange};
      case 2: return {sTaoHomeMap, nTaoHomeX, nTaoHomeY, nTaoXYRange};
      default: return {sHomeMap, nHomeX, nHomeY, 3};
    }
  }
};

}  // namespace quarn
