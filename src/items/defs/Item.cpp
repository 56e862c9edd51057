#include "items/defs/Item.h"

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
  std::string hay = "|" + Article + "|";
  return hay.find("|" + std::to_string(nProp) + "|") != std::string::npos;
}

}  // namespace quarn
