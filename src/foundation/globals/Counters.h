#pragma once
// The process's unique-number counters. Each draw is one atomic step, so two
// threads never get the same number. The make-index and token counters never
// repeat across restarts either: see NeverRepeat.h.
#include <atomic>
#include <cstdint>
#include <string_view>

namespace quarn {

// Last values handed out (initial values as the process starts).
extern std::atomic<std::int32_t> g_VirItemNumber;  // 10000; 1..2,000,000 cycling
extern std::atomic<std::int32_t> G_OtherNumber;    // 10000
extern std::atomic<std::int64_t> g_nItemNumber;    // 10000, map objects
extern std::atomic<std::int32_t> g_nOnlyID;        // 10000, creature ids
extern std::atomic<std::int32_t> g_copy_envir_id;  // 1000, copy maps

constexpr std::int32_t kVirItemNumberMax = 2'000'000;
constexpr std::int32_t kCopyEnvirIdLimit = 2'147'483'646;

// Next item make index (never repeats, also across restarts).
std::int32_t GetItemNumber();
// The make index the make-index registry keeps for the account, or a fresh one.
std::int64_t GetItemNumberEx(std::string_view account);
// Next virtual item number: 10001 upwards to 2,000,000, then 1 again.
std::int32_t GetVirtualItemNumber();
// Next number for other numbered objects (map quests, spawn entries, NPCs).
std::int32_t GetOtherItemNumber();
// Next number of the map-object counter.
std::int64_t GetMapItemNumber();
// Next creature identity (the first is 10001).
std::int32_t GetUserID();
// Next copy-map identity: 1001 up to 2,147,483,645, then 1 again.
std::int32_t GetCopyEnvirId();

// The make-index registry's lookup (owned by the item layer); 0 = none kept.
// Installed once at start-up, before other threads run.
using TMakeIndexLookup = std::int64_t (*)(std::string_view account);
void SetMakeIndexLookup(TMakeIndexLookup lookup);

}  // namespace quarn
