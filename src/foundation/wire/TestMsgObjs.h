#pragma once
// The two test classes of the class table (numbers 0 and 2).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/wire/MsgObj.h"

namespace quarn {

class TTestMsg : public TMsgObj {
  QUARN_MSG_CLASS(TTestMsg, TMsgObj)
  std::string a;                 // GBK text
  TSDList b;
  std::int32_t job = 0;
  std::int64_t i4 = 0;
  std::string w;                 // UTF-16 text
  std::vector<std::int64_t> arr;
  void setlengtharr(int n) { arr.resize(n > 0 ? static_cast<std::size_t>(n) : 0); }
};

class TTestUserItem : public TMsgObj {
  QUARN_MSG_CLASS(TTestUserItem, TMsgObj)
  std::int32_t wIndex = 0;
  std::int32_t MakeIndex = 0;
  std::int8_t ppage = 0;
};

}  // namespace quarn
