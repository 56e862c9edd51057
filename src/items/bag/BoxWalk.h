#pragma once
// One opening of a treasure box: its roll, with the boxes it holds opened
// in turn, walked entry by entry. Shared by the bag's grants and the
// script actions that give items, so that every box walk stops alike: at
// kMaxBoxDepth nested boxes, after kMaxBoxEntries entries or after
// kBoxRollTimeoutMs, each stop logged.
#include <cstdint>
#include <functional>

#include "foundation/Clock.h"
#include "items/boxes/BoxItems.h"

namespace quarn {

class TItemMagange;

inline constexpr int kMaxBoxDepth = 8;
inline constexpr int kMaxBoxEntries = 1000;
inline constexpr Tick kBoxRollTimeoutMs = 1000;

// Rolls box nBoxIdx once for the gender and job (TItemMagange::GetBoxGive:
// an entry without a count gives one piece) and calls leaf with every
// entry that is no box (an entry naming a box whose roll succeeds is
// replaced by that many openings of it). sWho names the caller in the log
// lines.
void WalkBoxRoll(const TItemMagange& mgr, std::int32_t nBoxIdx, std::uint8_t btGender, std::uint8_t btJob,
                 const char* sWho, const std::function<void(const TBoxItemInfo&)>& leaf);

}  // namespace quarn
