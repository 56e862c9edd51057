/*
 * Answers questions about one definition by walking its lists, and writes those lists as joined
 * text; nothing here changes the definition.
 */
#include "items/defs/Item.h"

#include <charconv>
#include <string_view>

namespace quarn {

std::string TItem::GetAttribute() const {
  std::string out;
  for (const auto& a : ValueList) {
    if (!out.empty()) out += '|';
    out += std::to_string(a.btJob) + "#" + std::to_string(a.btID) + "#" + std::to_string(a.nValue);
  }
  return out;
}

std::string TItem::GetSuitID() const {
  std::string out;
  for (const auto& s : sSuitID) {
    if (!out.empty()) out += ',';
    out += s;
  }
  return out;
}

std::int64_t TItem::GetItemAddValue(std::int32_t nID) const {
  for (const auto& a : ValueList)
    if (a.btID == nID) return a.nValue;
  return 0;
}

bool TItem::IsContainProp(std::int32_t nProp) const {
  // One of the "|"-separated fields of Article is the number's text.
  char buf[16];
  // An int32 takes at most 11 characters, so the buffer holds every value.
  const std::string_view want(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, nProp).ptr - buf));
  const std::string_view all(Article);
  for (std::size_t at = 0;;) {
    const std::size_t bar = all.find('|', at);
    // Whole fields are compared, so 2 is not found in "12|20"; an empty Article is one empty field
    // and matches no number.
    if (all.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at) == want) return true;
    if (bar == std::string_view::npos) return false;
    at = bar + 1;
  }
}

}  // namespace quarn
