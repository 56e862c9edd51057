#pragma once
// The pet record: a packed little-endian block of 232 bytes on the wire,
// followed by the pet's extension text; built like the character record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/records/ShortText.h"

namespace quarn {

inline constexpr std::size_t kPetDataSize = 232;

struct TPetData {
  std::int64_t DataVer = 0;
  std::int32_t nIdx = 0;  // pet slot index
  TShortText<50> sOwnerUserID{};
  TShortText<50> sPetGUID{};
  TShortText<50> sPetName{};
  std::uint8_t btJob = 0;
  std::uint8_t btSex = 0;
  std::uint8_t nDelete = 0;
  std::int32_t nMonID = 0;
  std::int32_t nRelevel = 0;
  std::int32_t nLevel = 0;
  std::int64_t nExp = 0;
  std::int64_t nHP = 0;
  std::int64_t nMP = 0;
  std::int32_t nState = 0;
  double MakeDate = 0;
  double UpdateDate = 0;
  std::string AppendString;  // the extension text

  std::string asstring() const;
  // Refuses (logged) a text shorter than the record or with overrunning
  // text lengths; this record is then left untouched.
  bool fromstring(std::string_view bytes);
};

struct TPetDataInfo {
  TPetData Data;
};

}  // namespace quarn
