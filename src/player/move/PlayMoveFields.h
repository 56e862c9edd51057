#pragma once
// The player's movement, combat and progression state: the request ticks
// the server keeps for walks, runs, hits and spells, the speed changes of
// scripts, the pending blows of the warrior skills, the released-spell
// queue and the experience settings of the character.
//
// Threads: the world thread of the player's map.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/records/WarriorMagic.h"
#include "foundation/wire/ObjIdent.h"

namespace quarn {

class TBaseObject;

// One spell a script released for the player (NextReleaseMagic).
struct TNextMagData {
  std::int32_t nType = 0;  // 1 by selector, 3 at a cell, 4 at a creature
  std::int32_t nMagicId = 0;
  std::int32_t nLevel = 0;
  std::int32_t nLevelExt = 0;
  std::int32_t nX = 0, nY = 0;
  TBaseObject* Target = nullptr;  // checked with ValidCret before use
};

// Why the last walk, run or blow request was refused (None: it was not).
enum class TMoveRefusal : std::uint8_t {
  None, Dead, Stall, BadCell, NotNext, TooEarly, Held, Blocked, Overweight, OnFoot
};

// Indexes of m_SpeedRate and its companions.
inline constexpr int kSpeedMove = 0, kSpeedHit = 1, kSpeedSpell = 2;

// One enemy on a player's revenge list.
struct TRevenge {
  std::string sUserID;   // owner
  std::string sFUserID;  // the enemy's user id
};

struct TPlayMoveFields {
  // The last accepted walk or run and turn (the server keeps the intervals).
  Tick m_dwMoveTick = 0;
  Tick m_dwTurnTick = 0;
  Tick m_dwMagicTick = 0;  // the last accepted spell request
  Tick m_dwAngleTick = 0;  // the last angel summon (0: none yet)
  bool m_boMoveTicked = false, m_boHitTicked = false, m_boMagicTicked = false;
  TMoveRefusal m_LastMoveRefusal = TMoveRefusal::None;
  // Speed changes of scripts: 0 walking and running, 1 hitting, 2 casting.
  // Tag 0: a grade r (interval - round(interval * r / 10)); tag 1: a value
  // v in percent (round(interval * 100 / v)). An end tick of 0 never ends.
  std::array<std::int32_t, 3> m_SpeedRate{};
  std::array<std::int32_t, 3> m_SpeedRateTag{};
  std::array<Tick, 3> m_SpeedRateTick{};
  // The spell interval (dwMagicHitIntervalTime when the speeds are set).
  std::int32_t m_nMagicHitTime = 680;
  // Pending blows of the warrior skills, each consumed by the blow of its mode.
  bool m_boPowerHit = false;      // mode 3
  bool m_boUseThrusting = false;  // mode 4, stays on while switched on
  bool m_boUseHalfMoon = false;   // mode 5, stays on while switched on
  bool m_boFireHitSkill = false;  // mode 7
  bool m_boZRJFHitSkill = false;  // mode 8
  bool m_boWindTeboHitSkill = false;
  std::int32_t m_nHitPlus = 0;      // extra power of a pending blow
  std::int32_t m_nHitDouble = 0;    // power doubling of a pending blow, in tenths
  // The mount: the horse's look, 0 on foot.
  std::uint32_t m_dwHorseAppr = 0;
  // The level lock: kind 0 none, 1 no experience and no levels at or above
  // the lock level, 2 no levels at or above it.
  std::int32_t m_nLockLevelType = 0;
  std::int32_t m_nLockLevel = 0;
  // The poison powder the casts take: the client's choice (1 alternate,
  // 2 always kind 2, 3 always kind 1; 1 until the client chooses), an
  // override for type 3 casts when not 0, and the kind last used (0 none).
  std::int32_t m_ClientUseYaofen = 1;
  std::int32_t m_ClientUseYaofenEx = 0;
  std::int32_t m_DuShape = 0;
  // Spells released by scripts, the last performed first.
  std::vector<TNextMagData> m_NextMagDatas;
  // The switches of the warrior custom magics the player has used.
  std::vector<TWarriorMagicInfo> m_WarriorMagic;
  // Summons: the servants the client may still call after the last summon
  // (count - 1), and the player's clones by identity handle (a vanished
  // clone resolves to none and no longer counts).
  std::int32_t m_MakeSlaveCount = 0;
  std::vector<TObjNodeInfor> m_MyFenshen;
  // Revivals left on the current map (its revival flag) and the last one.
  std::int32_t m_nAliveCount = 0;
  Tick m_dwREVIVALDecTick = 0;
  // A forced attack mode: the mode to return to and the tick at which the
  // forced mode ends (0: none runs); the player cannot switch before it.
  std::uint8_t m_OldAttackMode = 0;
  Tick m_OldAttackModeTick = 0;
  // Where the last gate monster that handed the player to its script would
  // move it ("<$GATEMOVE_MAP>", "<$GATEMOVE_X>", "<$GATEMOVE_Y>").
  std::string m_sGateMoveMap;
  std::int32_t m_nGateMoveX = 0, m_nGateMoveY = 0;
  // The player's escort cart (m_ObjCar; tested for liveness before use).
  TBaseObject* m_ObjCar = nullptr;
  // Revenge list of the player (social lists): those who killed it or whom
  // it named, by user id.
  std::vector<TRevenge> m_RevengeList;

  // What the player's last kill left for its scripts: the monster's name,
  // cell and level; a group owner's copy of a member's kill; a killed slave
  // and that slave's master.
  std::string m_sKillMonName, m_sGroupKillMonName;
  std::int32_t m_nKillMonX = 0, m_nKillMonY = 0, m_nKillMonLv = 0;
  std::string m_sKillSlaveName, m_sKillSlaveMaxterName;
  // The creature handed to the kill label that runs (m_ParamBaseObj); kept
  // as its identity, so a reader finds nothing once it is freed.
  TObjNodeInfor m_ParamBaseObjStru;
  // This player's slaves: the last that died and the last that turned on it.
  std::string m_sSlavebbName, m_sMobTreacheryName;
  // The player lets its pets strike back at its attackers.
  bool m_boBBAttackMasterHit = false;
  // The script's kill-experience rate in hundredths (100: the experience as
  // earned) and the seconds it still runs; at 0 it is back to 100.
  static constexpr std::int32_t kNormalKillMonExpRate = 100;
  std::int32_t m_nKillMonExpRate = kNormalKillMonExpRate;
  std::uint64_t m_dwKillMonExpRateTime = 0;
  Tick m_dwKillMonExpRateTick = 0;  // the last second counted
  // Insurance of a worn piece while its hook runs; set after a kept piece.
  std::uint16_t m_InsureCount = 0;
  std::uint8_t m_InsureType = 0;
  std::int32_t m_InsureGold = 0;
  std::string m_InsureName;
  bool m_boIsInsure = false;
};

}  // namespace quarn
