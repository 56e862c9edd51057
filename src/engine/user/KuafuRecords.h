#pragma once
// Records of the cross-server traffic that the user engine handles.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/records/ShortText.h"

namespace quarn {

// A label call relayed between the servers; travels as its 568 raw bytes.
struct TKuafuMsg {
  TShortText<50> sUserID{};
  // The byte before nParam1: named so that it is always 0 on the wire
  // (an unnamed padding byte went out with whatever the stack held).
  std::uint8_t Spare51 = 0;
  std::int32_t nParam1 = 0;
  TShortText<255> sParam1{};
  TShortText<255> sParam2{};
};
static_assert(sizeof(TKuafuMsg) == 568 && offsetof(TKuafuMsg, Spare51) == 51);
static_assert(offsetof(TKuafuMsg, nParam1) == 52 && offsetof(TKuafuMsg, sParam1) == 56 &&
              offsetof(TKuafuMsg, sParam2) == 312);

// An answer of the zone-interconnect key store.
struct TTongVarMsg {
  std::string sVarName;
  std::string sValue;
  std::string sAccount;
  std::string sUserID;
  std::int32_t nIndex = 0;
  std::int32_t nType = 0;
};

}  // namespace quarn
