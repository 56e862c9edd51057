#pragma once
// Numbers shared by the map code: cell entry kinds, cell flags, directions,
// the races and kinds the walk rules look at, and the ground client idents.
#include <cstdint>

#include "foundation/wire/idents/ServerIdents.h"

namespace quarn {

// Kinds of a cell entry (TOSObject::btType).
constexpr std::uint8_t OS_EVENTOBJECT = 1;
constexpr std::uint8_t OS_MOVINGOBJECT = 2;
constexpr std::uint8_t OS_ITEMOBJECT = 3;
constexpr std::uint8_t OS_GATEOBJECT = 4;
constexpr std::uint8_t OS_MAPEVENT = 5;
constexpr std::uint8_t OS_DOOR = 6;
constexpr std::uint8_t OS_ROON = 7;

// Bits of TMapCellinfo::chFlag.
constexpr std::uint8_t CELL_NOWALK = 1;     // not walkable
constexpr std::uint8_t CELL_NOVALID = 2;    // not walkable, not a valid cell for spells
constexpr std::uint8_t CELL_NOITEM = 4;     // ground items must not be dropped here

// Directions, clockwise from up; y grows downward.
constexpr int DR_UP = 0;
constexpr int DR_UPRIGHT = 1;
constexpr int DR_RIGHT = 2;
constexpr int DR_DOWNRIGHT = 3;
constexpr int DR_DOWN = 4;
constexpr int DR_DOWNLEFT = 5;
constexpr int DR_LEFT = 6;
constexpr int DR_UPLEFT = 7;

// Server races (m_wRaceServer) read by the walk rules.
constexpr std::uint16_t RC_PLAYOBJECT = 0;
constexpr std::uint16_t RC_HEROOBJECT = 1;
constexpr std::uint16_t RC_NPC = 10;
constexpr std::uint16_t RC_GUARD = 11;
constexpr std::uint16_t RC_PEACENPC = 15;
constexpr std::uint16_t RC_ARCHERGUARD = 112;

// Kinds (m_nType).
constexpr int OBJ_GAMEPLAY = 0;
constexpr int OBJ_HERO = 1;
constexpr int OBJ_GUARD = 11;
constexpr int OBJ_NPC = 50;
constexpr int OBJ_MON = 51;
constexpr int OBJ_PICKUPMON = 88;
constexpr int OBJ_PLAYMON = 150;

// Ground client messages (SM_ITEMSHOW, SM_ITEMHIDE, SM_SHOWEVENT, SM_HIDEEVENT)
// come from the client idents.

// World-thread message that carries an area message.
constexpr int TM_REFMSG = 1129;

// View options (member n is bit n of the set).
enum TSetViewOpt : int {
  SVNone = 0,
  SVOAuto_IsOutRangeObj = 1,
  SVOAuto_ForceFixedHideMode = 2,
  SVO_Select_Dispear_All = 3,
  SVO_Send_Dispear_OutRangeObj_NoOther = 4,
  SVO_Send_Dispear_Msg_NoOther = 5,
  SVO_Send_Appear_OutRangeObj_NoOther = 6,
  SVO_Send_Appear_OutRangeObj_NoSelf = 7,
  SVO_Select_Appear_All = 8,
  SVOUnion_AfterSpaceMove = 9,
  SVOUnion_ToHideMode = 10,
  SVOUnion_LeaveHideMode = 11,
  SVOUnion_ByeBye = 12,
  SVO_NoMsg = 13,
};
using TSetViewOpts = std::uint16_t;
constexpr TSetViewOpts ViewOpt(TSetViewOpt o) { return static_cast<TSetViewOpts>(1u << o); }
constexpr bool HasViewOpt(TSetViewOpts s, TSetViewOpt o) { return (s & ViewOpt(o)) != 0; }

}  // namespace quarn
