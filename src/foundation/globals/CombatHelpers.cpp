/*
 * Supplies random draws, luck and power rolls, hit delays, directions and a few small lookups. The
 * rolls here go through GameRandom, which asks a scripted source if one is set and otherwise the
 * calling thread's own engine. New seeds and new luck rules are announced by raising a counter;
 * each thread compares it with its own copy and refreshes when the two differ.
 */
#include "foundation/globals/CombatHelpers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <random>

#include "foundation/FileUtil.h"

namespace quarn {
namespace {

// 0 means no fixed seed: the engines then seed themselves from random_device.
std::atomic<std::uint64_t> g_seedBase{0};
// Starts at 1 while each thread's copy starts at 0, so an engine is seeded on its first use.
std::atomic<std::uint64_t> g_seedEpoch{1};

std::mt19937_64& Engine() {
  thread_local std::mt19937_64 engine;
  thread_local std::uint64_t epoch = 0;
  std::uint64_t now = g_seedEpoch.load();
  if (epoch != now) {
    std::uint64_t base = g_seedBase.load();
    if (base == 0) {
      std::random_device rd;
      base = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    }
    static std::atomic<std::uint64_t> threadNo{0};
    // threadNo gives each seeding a different offset, so threads sharing one base do not draw the
    // same sequence.
    engine.seed(base + 0x9E3779B97F4A7C15ull * (threadNo.fetch_add(1) + 1));
    epoch = now;
  }
  return engine;
}

// The scripted draw source of the tests (SetGameRandomDraws).
std::atomic<bool> g_drawsSet{false};
// Guards g_draws; the flag above lets GameRandom skip this lock while no source is set.
std::mutex g_drawsMu;
TGameRandomDraws g_draws;

std::mutex g_luckMu;
std::shared_ptr<const TLuckConfig> g_luck;       // under g_luckMu
std::atomic<std::uint64_t> g_luckVersion{1};  // raised under g_luckMu by each SetLuckConfig

// Every roll of every cast asks for the rules: each thread keeps its own
// reference to the copy in use and takes the lock only after a reload.
const std::shared_ptr<const TLuckConfig>& Luck() {
  thread_local std::shared_ptr<const TLuckConfig> t_luck;
  thread_local std::uint64_t t_luckVersion = 0;
  if (g_luckVersion.load(std::memory_order_acquire) != t_luckVersion) {
    std::lock_guard<std::mutex> g(g_luckMu);
    // Pointer and version are copied under the lock that SetLuckConfig holds while changing them,
    // so they belong together. An old table lives on until the threads still holding it ask again.
    t_luck = g_luck;
    t_luckVersion = g_luckVersion.load(std::memory_order_relaxed);
  }
  return t_luck;
}

// Round to the nearest integer, halves to even.
std::int64_t RoundHalfEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

}  // namespace

// Returns 0 to n - 1, and 0 when n is zero or negative.
std::int32_t GameRandom(std::int32_t n) {
  if (n <= 0) return 0;
  if (g_drawsSet.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> g(g_drawsMu);
    // Tested again because the source may have been removed between reading the flag and taking
    // the lock. It is called with g_drawsMu held, so it must not call GameRandom itself.
    if (g_draws) {
      const std::int32_t v = g_draws(n);
      // A negative value hands the draw on to the engine; one that is too large is cut, so 12 for
      // n = 10 gives 9.
      if (v >= 0) return v < n ? v : n - 1;
    }
  }
  std::uniform_int_distribution<std::int32_t> d(0, n - 1);
  return d(Engine());
}

void GameRandomize(std::uint64_t seed) {
  // The base is stored before the epoch is raised, so a thread that notices the new epoch does not
  // seed from the former base.
  g_seedBase.store(seed);
  g_seedEpoch.fetch_add(1);
}

void SetGameRandomDraws(TGameRandomDraws draws) {
  std::lock_guard<std::mutex> g(g_drawsMu);
  g_draws = std::move(draws);
  g_drawsSet.store(static_cast<bool>(g_draws), std::memory_order_release);
}

void SetLuckConfig(std::shared_ptr<const TLuckConfig> cfg) {
  // Declared before the guard and so destroyed after it: if this was the last reference, the old
  // table is freed outside the lock.
  std::shared_ptr<const TLuckConfig> old;
  std::lock_guard<std::mutex> g(g_luckMu);
  old.swap(g_luck);
  g_luck = std::move(cfg);
  g_luckVersion.fetch_add(1, std::memory_order_release);
}

// The reference is to the calling thread's own pointer, which a later call on that thread may
// replace. Copy it to hold on to one table.
const std::shared_ptr<const TLuckConfig>& GetLuckConfig() { return Luck(); }

bool CheckNewLucky(std::int32_t nLuck, std::int32_t& nAddRate) {
  nAddRate = 0;
  const TLuckConfig* cfg = Luck().get();
  if (!cfg || cfg->g_LuckArr.empty()) return false;
  const TLuckNode* row = nullptr;
  for (const TLuckNode& n : cfg->g_LuckArr)
    if (n.nIdx == nLuck) {
      row = &n;
      break;
    }
  // Luck beyond the last row uses that row, but a gap finds nothing: with rows 0, 1 and 3, luck 5
  // takes row 3 and luck 2 returns false.
  if (!row && cfg->g_LuckArr.back().nIdx < nLuck) row = &cfg->g_LuckArr.back();
  if (!row) return false;
  nAddRate = row->nLuckAddRate;
  // nLuckRate is a percentage: 30 succeeds on draws 0 to 29. nAddRate is already set even when the
  // roll fails.
  return GameRandom(100) < row->nLuckRate;
}

std::int64_t GetLuckyPower(std::int64_t nBasePower, std::int64_t nPower, std::int32_t nLuck, bool bNewLuckConfig,
                           std::int32_t nMaxLuckValue) {
  if (nPower < 0) nPower = 0;
  auto randUpTo = [](std::int64_t p) -> std::int64_t {
    if (p <= 0) return 0;
    // Keeps p + 1 within 32 bits; the draw includes p itself.
    if (p >= INT32_MAX) p = INT32_MAX - 1;
    return GameRandom(static_cast<std::int32_t>(p + 1));
  };
  std::int64_t result;
  if (nLuck < 0) {
    result = nBasePower + randUpTo(nPower);
    // The floor of -9 keeps the draw range at 1 or more. Luck -4 falls back to the base power once
    // in 6 draws, and -9 or lower does so every time.
    std::int32_t luck = nLuck < -9 ? -9 : nLuck;
    if (GameRandom(luck + 10) == 0) result = nBasePower;
  } else {
    if (bNewLuckConfig) {
      std::int32_t addRate = 0;
      if (CheckNewLucky(nLuck, addRate)) {
        result = nBasePower + nPower;
        // The bonus applies to base and power together: 10 + 20 with a rate of 50 gives 45.
        if (addRate > 0) result += RoundHalfEven(static_cast<double>(result) * addRate / 100.0);
      } else {
        result = nBasePower + randUpTo(nPower);
      }
    } else {
      // The chance of full power grows as luck nears the maximum: with maximum 9 and luck 7 it is
      // 1 in 3. The 64-bit type keeps the subtraction from overflowing.
      const std::int64_t m = nMaxLuckValue;
      if (nLuck >= m)
        result = nBasePower + nPower;
      else if (GameRandom(static_cast<std::int32_t>(std::min<std::int64_t>(m - nLuck + 1, INT32_MAX))) != 0)
        result = nBasePower + randUpTo(nPower);
      else
        result = nBasePower + nPower;
    }
  }
  return result < 1 ? 1 : result;
}

std::int32_t HitDelay(std::int32_t hitX, std::int32_t hitY, std::int32_t targetX,
                      std::int32_t targetY, const TMagicDelay* Magic, std::int32_t nDefaultTime) {
  if (!Magic) return nDefaultTime;
  std::int64_t total = Magic->nDelayDefault;
  if (Magic->nDelayCell > 0) {
    double dx = static_cast<double>(hitX) - targetX, dy = static_cast<double>(hitY) - targetY;
    total += static_cast<std::int64_t>(std::trunc(std::sqrt(dx * dx + dy * dy) * Magic->nDelayCell));
  }
  // A total below 80 or too big for the result is replaced by nDefaultTime. With default 100, 50
  // per cell and offsets 3 and 4, the distance is 5 and the total 350.
  if (total >= 80 && total <= INT32_MAX) return static_cast<std::int32_t>(total);
  return nDefaultTime;
}

std::int32_t GetNextDirection(std::int32_t sX, std::int32_t sY, std::int32_t dX, std::int32_t dY) {
  const std::int64_t ddx = static_cast<std::int64_t>(sX) - dX, ddy = static_cast<std::int64_t>(sY) - dY;
  int fx = sX < dX ? 1 : (sX == dX ? 0 : -1);
  // More than two rows away, a column difference of one still counts as straight: from (10,10) to
  // (11,15) the result is 4, not 3.
  if (std::llabs(ddy) > 2 && sX >= static_cast<std::int64_t>(dX) - 1 && sX <= static_cast<std::int64_t>(dX) + 1)
    fx = 0;
  int fy = sY < dY ? 1 : (sY == dY ? 0 : -1);
  if (std::llabs(ddx) > 2 && sY >= dY && sY <= static_cast<std::int64_t>(dY) + 1) fy = 0;
  // The direction of each step (fx, fy); no step at all faces down. Every
  // line of fire and walk asks this a few times.
  static constexpr std::int8_t kStepDirs[3][3] = {{7, 6, 5}, {0, 4, 4}, {1, 2, 3}};
  return kStepDirs[fx + 1][fy + 1];
}

// Each limit belongs to the next shape: 29 gives 120 and 30 gives 121. Negative amounts also give
// 120.
std::int32_t GetGoldShape(std::int64_t nGold) {
  if (nGold < 30) return 120;
  if (nGold < 100) return 121;
  if (nGold < 300) return 122;
  if (nGold < 1000) return 123;
  return 124;
}

std::int32_t GetRandomLook(std::int32_t nBaseLook, std::int32_t nRage) {
  return nBaseLook + GameRandom(nRage);
}

bool GetbitValue(std::int32_t nSrcNum, std::int32_t bitPos) {
  if (bitPos < 0 || bitPos > 31) return false;
  // The unsigned shift lets bit 31, the sign bit, be read like the others.
  return (static_cast<std::uint32_t>(nSrcNum) >> bitPos) & 1u;
}

std::int32_t ModifybitValue(std::int32_t nSrcNum, std::int32_t bitPos, std::int32_t bitValue) {
  // Positions outside the 32 bits leave the number unchanged, as shifting by them would be
  // undefined. Inside, 5 with bit 1 set gives 7, and with bit 0 cleared gives 4.
  if (bitPos < 0 || bitPos > 31) return nSrcNum;
  std::uint32_t v = static_cast<std::uint32_t>(nSrcNum), mask = 1u << bitPos;
  v = bitValue != 0 ? (v | mask) : (v & ~mask);
  return static_cast<std::int32_t>(v);
}

}  // namespace quarn
