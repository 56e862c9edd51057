#pragma once
// Buff definitions (one row of the buff sheet each) and the published
// table of them (g_BuffConfigList). The buff loader builds a new table and
// publishes it whole; running buffs keep the definition they were made
// from, so a reload never leaves a running buff without its record.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/records/SharedRecords.h"
#include "foundation/records/TimeType.h"

namespace quarn {

// Follow-up buffs fired by attack events.
struct TEnableBuffInfo {
  std::vector<std::int32_t> iEnableBuff;
  std::uint8_t iUseObject = 0;    // 0: on the carrier, else on the other party
  std::uint8_t iAct = 0;          // bit 1 carrier attacks, bit 2 carrier struck
  std::uint8_t iActObject = 0;    // 0 any, 1 players only, 2 monsters only
  std::uint16_t iRate = 0;        // ten-thousandths; 0 always
  std::uint8_t iNextbuffAct = 0;  // 1 one id at random, 0 all
};

// Periodic HP or MP change.
struct TBuffAuto {
  std::int64_t iValue = 0;       // low 32 bits, signed, take part
  std::uint32_t iInterval = 0;   // ms
  std::uint8_t iType = 0;        // 0 absolute, 1 of current, 2 of maximum (1/10000)
  bool bAutoClose = false;
};

struct TBuffInfo {
  std::int32_t iBuffId = 0;
  std::string sName;
  std::vector<TAddAbilInfo> AttList;
  TTimeType ttBuffTimeType;
  std::uint16_t iGroup = 0;
  std::uint8_t iOverLapTimeType = 0;  // 0 keep, 1 add, 2 reset, 3 later end
  std::uint8_t iOverLapAttType = 0;
  std::uint16_t iPriority = 0;
  std::uint16_t iMaxOverLap = 1;
  bool bSendToClient = false;
  std::vector<std::int32_t> aReplaceGroup, aOffsetGroup, aIgnoreGroup;
  std::int64_t iScriptTick = 0;
  std::string sScriptName;
  std::uint8_t bListenTrigger = 0;
  TEnableBuffInfo ebNextBuff;
  std::string sNoItem;
  std::string sNoSkill;
  std::uint16_t nDisAction = 0;
  TBuffAuto baHPAuto, baMPAuto;
};

using TBuffConfigTable = std::unordered_map<std::int32_t, std::shared_ptr<const TBuffInfo>>;

// Publishes a new table (nullptr: none). Any thread.
void SetBuffConfigList(std::shared_ptr<const TBuffConfigTable> table);
// The definition of a buff id, or nullptr.
std::shared_ptr<const TBuffInfo> FindBuffInfo(std::int32_t id);

}  // namespace quarn
