#pragma once
// Numbers of the creature core: kind codes, life markers, the progress
// markers of the tick and the names of the tasks the creature handles.
#include <cstdint>

#include "foundation/wire/idents/GameEnums.h"

namespace quarn {

// Kind codes (m_nType).
constexpr std::int32_t CRET_PLAYER = 0;
constexpr std::int32_t CRET_HERO = 1;
constexpr std::int32_t CRET_GUARD = 11;
constexpr std::int32_t CRET_NPC = 50;
constexpr std::int32_t CRET_MON = 51;
constexpr std::int32_t CRET_CARMON = 87;
constexpr std::int32_t CRET_PICKUPMON = 88;
constexpr std::int32_t CRET_PLAYMON = 150;
constexpr std::int32_t CRET_PET = 450;

constexpr std::uint16_t RACE_INNER_MERCHANT = 501;
// Image race (m_wRaceImg) of merchants and the guild official: a script NPC
// named after a server variable shows that variable's value.
constexpr std::uint16_t RACE_IMG_SCRIPT_NPC = 50;

// Life markers.
constexpr std::uint32_t OBJ_LIVE_FLAG = 0xFF55FF55u;      // m_dwObjFlag while live
constexpr std::uint64_t OBJ_BUILT_FLAG = 0xFFCCFFDDull;   // m_BaseObjectFlag from construction
constexpr std::uint64_t OBJ_FREEING_FLAG = 0xFF00FF00ull; // m_BaseObjectFlag from destruction

// Progress markers the tick writes to its world thread.
constexpr std::int32_t RUN_MARK_START = 300000;
constexpr std::int32_t RUN_MARK_END = 300028;

// Integer and text value kinds of GetIntValue / GetStrValue: TIntType and
// TStrType of the protocol constants (foundation/wire/idents/GameEnums.h).

// Sizes of the per-creature tables.
constexpr int kIconSlots = 11;
constexpr int kIconBytes = 60;
constexpr int kStatusArrCount = 20;
constexpr int kStatusArr2Count = 22;
constexpr int kStatusTimeCount = 50;
constexpr int kStatusTempCount = 21;
constexpr int kChangeModeCount = 29;
constexpr int kSpEffectCount = 6;

// A status time that never runs out.
constexpr std::int32_t STATUS_TIME_FOREVER = 2147483647;

}  // namespace quarn
