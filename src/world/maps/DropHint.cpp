#include "world/maps/DropHint.h"

#include <utility>
#include <vector>

#include "foundation/TextTemplate.h"

namespace quarn {

std::string FillDropHint(std::string_view sTemplate, const TDropHintValues& v) {
  // At each '%' the first tag that matches is taken: the longer tags first
  // ("%ItemColor" before "%Item").
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"%PlayerName", v.sPlayerName},
      {"%MonsterName", v.sName},
      {"%Name", v.sName},
      {"%Map", v.sMap},
      {"%MakeId", std::to_string(v.nMakeId)},
      {"%ItemColor", std::to_string(v.nItemColor)},
      {"%Item", v.sItem},
      {"%x", std::to_string(v.nX)},
      {"%y", std::to_string(v.nY)},
  };
  return FillNamedNoCase(sTemplate, tags);
}

}  // namespace quarn
