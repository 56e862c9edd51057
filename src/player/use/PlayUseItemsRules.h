#pragma once
// Small rules of item use, kept apart so that they can be checked.
#include <cstdint>
#include <string>

namespace quarn {

// AddValue[0] of an experience bead: its Unix expiry time.
inline constexpr std::int32_t kAddTimeLeftUse = 0;

// How many times a client's count repeats an action on a stack:
// min(count, max(1, stack), 1000).
std::int32_t UseRepeatCount(std::int32_t nCount, std::int32_t nStack);
// The pieces of a stack unpacked at once so that the yield fits one stack
// of the yielded item (1 at least, the whole stack at most).
std::int32_t UnpackBatch(std::int32_t nStack, std::int32_t nOverLap, std::int32_t nInFirstStack, bool hasStack,
                         std::int32_t nUnPackCount);
// "|" + name + "|" inside "|" + list + "|" (sep = '|'), or the same with '#'.
bool ListHas(const std::string& list, char sep, const std::string& name);
inline bool MapForbidsItem(const std::string& list, const std::string& name) { return ListHas(list, '|', name); }

}  // namespace quarn
