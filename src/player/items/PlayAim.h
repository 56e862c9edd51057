#pragma once
// The aim the client shows while an aimed item waits for its target
// (TUserCollimator); scripts read its fields.
#include <cstdint>
#include <string>

namespace quarn {

struct TUserCollimator {
  bool boState = false;
  std::uint8_t UseType = 0;  // 0: the aim only runs "@StdmodeShow" + nFunIndex
  std::string UseItemName;
  std::int64_t UseMakeIndex = 0;
  std::int32_t UseItemIdx = 0;
  std::string BagItemName;  // the target, filled when the client answers
  std::int64_t BagItemMakeIndex = 0;
  std::int32_t BagItemstidx = 0;
  std::string BagItemsMakeIndex;
  std::int32_t nFunIndex = 0;
  std::string UsesMakeIndex;  // the text make index of the item being used
};

}  // namespace quarn
