#pragma once
// Small records of thread messages, cross-server values, variables, NPC
// timers and parameter bundles.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/records/ShortText.h"

namespace quarn {

// The values of a numbered thread message.
struct TThreadMsg {
  std::int64_t nPlayer = 0;
  std::int32_t nParam = 0;
  std::string sParam;
};

struct TThreadMsgEx {
  std::string sUserId;
  std::int32_t nParam = 0;
  std::string sParam;
  void* pParam = nullptr;  // not owned; its meaning belongs to the message number
};



// One value synchronised across servers; travels as its 524 raw bytes
// (its aligned layout is the wire layout).
struct TKfSynVar {
  std::int32_t nServerId = 0;
  std::uint8_t nType = 0;
  TShortText<255> sKfVar{};
  TShortText<255> sVar{};
  std::uint8_t Spare517[3] = {};
  std::int32_t nIdx = 0;

  std::string ToBytes() const;
  // Refuses (logged) a short buffer or overrunning text lengths.
  bool FromBytes(std::string_view bytes);
};

// Travels as its 264 raw bytes.
struct TKfSynInfo {
  std::uint8_t nType = 0;
  TShortText<255> sValue{};
  std::uint8_t Spare257[3] = {};
  std::int32_t nIdx = 0;

  std::string ToBytes() const;
  bool FromBytes(std::string_view bytes);
};



static_assert(sizeof(TKfSynVar) == 524);
static_assert(offsetof(TKfSynVar, nType) == 4 && offsetof(TKfSynVar, sKfVar) == 5 &&
              offsetof(TKfSynVar, sVar) == 261 && offsetof(TKfSynVar, nIdx) == 520);
static_assert(sizeof(TKfSynInfo) == 264);
static_assert(offsetof(TKfSynInfo, sValue) == 1 && offsetof(TKfSynInfo, nIdx) == 260);

// A named variable row. btType holds a TVarType (vNone 0, VInteger 1, VString 2).
struct TVarInfo {
  std::string sUserID;
  std::string sUserName;
  std::string sName;
  std::string sValue;
  std::uint8_t btType = 0;
  bool bUse = false;
  double tUpdateTime = 0;
  std::uint8_t nJoinType = 0;
};

struct TNpcTimer {
  std::int32_t btID = 0;
  std::int32_t nRunTime = 0;
  std::uint64_t nStartTime = 0;
  std::uint32_t nRunTick = 0;
  std::string sLable;
  bool boKFRun = false;
};

struct TMailInfo {
  std::int32_t btType = 0;
  std::string sUserID;
  std::string sSendName;
  std::string sLable;
  std::string sMemo;
  std::string sItem;
};

struct TOtherParam {
  std::int64_t nParam1 = 0, nParam2 = 0, nParam3 = 0, nParam4 = 0, nParam5 = 0, nParam6 = 0,
               nParam7 = 0;
};

struct TAddExInfo {
  std::int64_t nParam1 = 0, nParam2 = 0;
};

struct TAddAbilInfo {
  std::int32_t btID = 0;
  std::int32_t btJob = 0;
  std::int64_t nValue = 0;
  std::string sParam;
  std::int32_t nParam1 = 0, nParam2 = 0, nParam3 = 0;
};

struct TParamInfo {
  std::int32_t nParam1 = 0, nParam2 = 0, nParam3 = 0, nParam4 = 0;
};

}  // namespace quarn
