#pragma once
// Small routines that spell, combat, monster and script code share: luck,
// spell hit delay, directions, gold appearance, bits and address patterns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace quarn {

// The process's random numbers: 0 .. n-1 (0 when n <= 0). Any thread.
std::int32_t GameRandom(std::int32_t n);
// Reseeds the generator of every thread from `seed` (tests, start-up).
void GameRandomize(std::uint64_t seed);
// Test hook: a scripted draw source. While set, GameRandom(n) asks it first;
// an answer of 0 or more is the draw (at most n - 1), a negative answer
// leaves the draw to the generator. An empty function removes it.
using TGameRandomDraws = std::function<std::int32_t(std::int32_t n)>;
void SetGameRandomDraws(TGameRandomDraws draws);

// One row of the luck table.
struct TLuckNode {
  std::int32_t nIdx = 0;
  std::int32_t nUpRate = 0;
  std::int32_t nDownRate = 0;
  std::int32_t nLuckRate = 0;     // chance in percent that luck takes effect
  std::int32_t nLuckAddRate = 0;  // extra power in percent when it does
};

// The luck rules: the luck table in file order and the settings it was
// loaded with (the rolls take the switch and the top luck from the game
// settings in use, which change without a reload of the table).
struct TLuckConfig {
  bool bNewLuckConfig = false;
  std::int32_t nMaxLuckValue = 0;
  std::vector<TLuckNode> g_LuckArr;
};
// The rules in use; a reload swaps in a whole new copy.
void SetLuckConfig(std::shared_ptr<const TLuckConfig> cfg);
// The rules in use, or none before the first settings load: the calling
// thread's own reference, which its next call may replace (copy it to
// keep the rules across calls).
const std::shared_ptr<const TLuckConfig>& GetLuckConfig();

// Power between nBasePower and nBasePower + nPower by luck; at least 1.
// bNewLuckConfig and nMaxLuckValue are the game settings in use (the
// caller reads them live): the new rules ask the luck table
// (CheckNewLucky), the old ones weigh luck against the top luck.
std::int64_t GetLuckyPower(std::int64_t nBasePower, std::int64_t nPower, std::int32_t nLuck, bool bNewLuckConfig,
                           std::int32_t nMaxLuckValue);
// Whether luck takes effect with the table's row for nLuck; nAddRate gets its add rate.
bool CheckNewLucky(std::int32_t nLuck, std::int32_t& nAddRate);

// A spell's delay settings.
struct TMagicDelay {
  std::int32_t nDelayDefault = 0;
  std::int32_t nDelayCell = 0;
};
// Milliseconds before a spell's effect: the magic's delay plus the per-cell
// delay times the distance between the cells; below 80 (or no magic) gives
// nDefaultTime.
std::int32_t HitDelay(std::int32_t hitX, std::int32_t hitY, std::int32_t targetX,
                      std::int32_t targetY, const TMagicDelay* Magic, std::int32_t nDefaultTime);

// Direction 0..7 (0 up, clockwise) from (sX, sY) towards (dX, dY).
std::int32_t GetNextDirection(std::int32_t sX, std::int32_t sY, std::int32_t dX, std::int32_t dY);
// Ground appearance of a gold pile: 120..124.
std::int32_t GetGoldShape(std::int64_t nGold);
std::int32_t GetRandomLook(std::int32_t nBaseLook, std::int32_t nRage);

// Bits 0..31; other positions read false and change nothing.
bool GetbitValue(std::int32_t nSrcNum, std::int32_t bitPos);
std::int32_t ModifybitValue(std::int32_t nSrcNum, std::int32_t bitPos, std::int32_t bitValue);

}  // namespace quarn
