#pragma once
// Numbers shared by the map code: cell entry kinds, cell flags, directions,
// the races and kinds the walk rules look at, and the ground client idents.
#include <cstdint>

#include "foundation/wire/idents/GameCodes.h"    // OS_, DR_, RC_, OBJ_, SV codes
#include "foundation/wire/idents/ServerIdents.h"  // SM_ITEMSHOW ...

namespace quarn {

// Bits of TMapCellinfo::chFlag.
constexpr std::uint8_t CELL_NOWALK = 1;     // not walkable
constexpr std::uint8_t CELL_NOVALID = 2;    // not walkable, not a valid cell for spells
constexpr std::uint8_t CELL_NOITEM = 4;     // ground items must not be dropped here

// Kinds (m_nType).
constexpr int OBJ_GUARD = 11;
constexpr int OBJ_MON = 51;
constexpr int OBJ_PLAYMON = 150;

// Ground client messages (SM_ITEMSHOW ...) are declared with the client idents.

// World-thread message that carries an area message.
constexpr int TM_REFMSG = 1129;

// View options (member n is bit n of the set).
// Members SVNone ... SVO_NoMsg are declared with the game codes.
using TSetViewOpt = std::int32_t;
using TSetViewOpts = std::uint16_t;
constexpr TSetViewOpts ViewOpt(TSetViewOpt o) { return static_cast<TSetViewOpts>(1u << o); }
constexpr bool HasViewOpt(TSetViewOpts s, TSetViewOpt o) { return (s & ViewOpt(o)) != 0; }

}  // namespace quarn
