#include "foundation/globals/Counters.h"

#include "foundation/globals/NeverRepeat.h"

namespace quarn {

std::atomic<std::int32_t> g_VirItemNumber{10000};
std::atomic<std::int32_t> G_OtherNumber{10000};
std::atomic<std::int64_t> g_nItemNumber{10000};
std::atomic<std::int32_t> g_nOnlyID{10000};
std::atomic<std::int32_t> g_copy_envir_id{1000};

namespace {
std::atomic<TMakeIndexLookup> g_makeIndexLookup{nullptr};

// One atomic step: the value after the increment, or `restart` once it
// would pass `limit` (the comparison and the store cannot be split).
std::int32_t IncrementWrapping(std::atomic<std::int32_t>& counter, std::int64_t limit,
                               bool limitInclusive, std::int32_t restart) {
  std::int32_t old = counter.load();
  for (;;) {
    std::int64_t next = static_cast<std::int64_t>(old) + 1;
    bool wrap = limitInclusive ? next >= limit : next > limit;
    std::int32_t val = wrap ? restart : static_cast<std::int32_t>(next);
    if (counter.compare_exchange_weak(old, val)) return val;
  }
}
}  // namespace

void SetMakeIndexLookup(TMakeIndexLookup lookup) { g_makeIndexLookup.store(lookup); }

std::int32_t GetItemNumber() { return static_cast<std::int32_t>(ItemNumberCounter().Next()); }

std::int64_t GetItemNumberEx(std::string_view account) {
  if (TMakeIndexLookup f = g_makeIndexLookup.load()) {
    std::int64_t kept = f(account);
    if (kept != 0) return kept;
  }
  return GetItemNumber();
}

std::int32_t GetVirtualItemNumber() {
  return IncrementWrapping(g_VirItemNumber, kVirItemNumberMax, false, 1);
}

std::int32_t GetOtherItemNumber() {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(G_OtherNumber.fetch_add(1)) + 1u);
}

std::int64_t GetMapItemNumber() { return g_nItemNumber.fetch_add(1) + 1; }

std::int32_t GetUserID() {
  // Wraps like the 32-bit counter it is; unsigned arithmetic avoids overflow.
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(g_nOnlyID.fetch_add(1)) + 1u);
}

std::int32_t GetCopyEnvirId() { return IncrementWrapping(g_copy_envir_id, kCopyEnvirIdLimit, true, 1); }

}  // namespace quarn
