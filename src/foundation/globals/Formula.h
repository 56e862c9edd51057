#pragma once
// The arithmetic evaluator of scripts and pet tables, the variable condition
// lists of drop rows, damage rounding, custom rates and damage number styles.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace quarn {

struct IVarActor;

// Evaluates "+ - * / %" with parentheses over decimal numbers (no blanks).
// False and 0 on any error (syntax, division by zero); nothing is logged.
bool ComputeFormulation(std::string_view sFormulation, double& dResult);

// True when every comparison of the comma list holds for the player
// ("A>=5,B=abc"); with bClear the compared variables are emptied afterwards.
bool CalcEquaFormula(std::string_view sFormula, IVarActor* Player, bool bClear);

// Rounds to the nearest integer; exact halves of positive numbers go up,
// negative halves to the even neighbour.
std::int64_t RoundEx(double aReal);

// Custom rates, in percent, by level difference and target kind.
struct TCustMacConfig {
  bool boNewCustMagValue = false;
  // The rate tables by kind: [0] player on monster, [1] monster on player, [2] player on player.
  std::array<std::map<std::int32_t, double>, 3> strong;  // nMacLv above 0
  std::array<std::map<std::int32_t, double>, 3> weak;    // nMacLv 0 or below
  // arrCustomMacValue, ...Mon, ...Play: indexes -7..7 stored at 0..14.
  std::array<std::array<std::int32_t, 15>, 3> arr{};
};
// The tables in use; a reload swaps in a whole new copy.
void SetCustMacConfig(std::shared_ptr<const TCustMacConfig> cfg);
double GetCustMacValue(std::int32_t nMacLv, std::int32_t nType);

// Damage number style from the thresholds nPower1..3 and styles nPowerID1..3.
struct TDmgNumConfig {
  std::int32_t nPower1 = 0, nPower2 = 0, nPower3 = 0;
  std::int32_t nPowerID1 = 0, nPowerID2 = 0, nPowerID3 = 0;
};
std::int32_t CalCulateDmgNum(std::int64_t nDamage, const TDmgNumConfig& cfg);

}  // namespace quarn
