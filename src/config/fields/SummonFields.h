#pragma once
// Summoned creatures: the four creatures' base names, counts and per-level
// tables, the angel's switches, and the limits of every summoned creature.
#include <cstdint>
#include <string>

namespace quarn {

// One row of a creature's level table; the rows apply in rising order of
// nHumLevel, and a row with nHumLevel 0 ends the table.
struct TRecallMigic {
  std::int32_t nHumLevel = 0;  // lowest caster level of the row
  std::string sMonName;        // monster summoned
  std::int32_t nCount = 0;     // most such monsters kept
  std::int32_t nLevel = 0;     // level of the summoned monster
};

struct TCfgSummonFields {
  std::string sSkeleton = "变异骷髅";  // short text(14) each
  std::string sDragon = "神兽";
  std::string sDragon1 = "神兽1";      // a second name of the divine beast
  std::string sAngel = "月灵";
  std::int32_t nSkeletonCount = 1;
  TRecallMigic SkeletonArray[10];
  std::string sSuperSkeleton = "超强骷髅";
  std::int32_t nSuperSkeletonCount = 1;
  std::int32_t nSuperBoneFammDcEx = 0;  // percent of the master's spirit range
  TRecallMigic SuperSkeletonArray[10];
  std::int32_t nDragonCount = 1;
  TRecallMigic DragonArray[10];
  std::int32_t nAngelCount = 1;
  std::int32_t nAngelDamageRate = 10;      // one heavy hit in this many
  std::int32_t nAngelPowermultiple = 100;  // percent of a heavy hit
  std::int32_t nAngleUseTime = 10;         // seconds between two summons
  bool boDisableAngleHint = false;
  bool boAngleTogetherAttack = true;
  bool boAngleReaptCallBack = true;
  TRecallMigic AngleArray[10];
  std::int32_t nBoneFammDcEx = 0;
  std::int32_t nAngelDcEx = 0;
  std::int32_t nBBRecallRange = 15;  // cells
  std::int32_t nBBkindNum = 2;
};

}  // namespace quarn
