#pragma once
// The world announcement of a dropped or thrown item (the DropItemHint and
// ThrowItemHint texts): every tag those texts may carry, filled in one pass.
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

struct TDropHintValues {
  std::string sName;        // %Name and %MonsterName: who dropped or threw it
  std::string sPlayerName;  // %PlayerName: the owner player, or empty
  std::string sMap;         // %Map: the map's description
  std::string sItem;        // %Item: the item's name
  std::uint64_t nMakeId = 0;    // %MakeId: the ground item's number
  std::int32_t nItemColor = 0;  // %ItemColor
  std::int32_t nX = 0, nY = 0;  // %x, %y
};

// Tags match without regard to ASCII case ("%X" as "%x"); a value that holds
// a tag stays as it is.
std::string FillDropHint(std::string_view sTemplate, const TDropHintValues& v);

}  // namespace quarn
