#pragma once
// Pages of a body and the values the equipment code shares (the slot
// names U_DRESS .. U_MAXITEMCOUNT are the protocol constants).
#include <cstdint>

#include "foundation/wire/idents/GameCodes.h"  // U_ slot names, FC_ feature kinds

namespace quarn {

inline constexpr int kBodySlots = U_MAXITEMCOUNT + 1;  // 151 slots per page
inline constexpr int kBodyPages = 3;
inline constexpr int kBodyAllSlots = kBodySlots * kBodyPages;

// System values of the owner that the body reads.
inline constexpr int kSysValFashionFlags = 0;   // bit 0x40: fashion shown
inline constexpr std::uint32_t kShowFashionBit = 0x40;
inline constexpr int kSysValEqEff = 81;
inline constexpr int kSysValShownPage = 89;

// Item value keys the equipment code shares.
inline constexpr int kValLuck = 5;
inline constexpr int kValRefine = 15;
inline constexpr int kValElement = 17;
inline constexpr int kValStrength = 28;
inline constexpr int kValTimedKind = 46;
inline constexpr int kAddTimeLeft = 0;
inline constexpr int kAddFlags = 1;
inline constexpr int kAddStars = 3;
inline constexpr int kAddHasExAbil = 18;
inline constexpr std::int32_t kFlagNoRepair = 8;
inline constexpr std::int32_t kFlagNeverWears = 0x400;

inline bool BodySlotInRange(int slot) { return slot >= 0 && slot <= U_MAXITEMCOUNT; }
inline bool BodyPageInRange(int page) { return page >= 0 && page < kBodyPages; }

}  // namespace quarn
