// Lookups over the custom wear slot lists.
#include <string>

#include "config/fields/CustomItemFields.h"

namespace quarn {

std::string_view TCfgCustomItemFields::CustomUserItem(int where) const {
  if (where < kCustomWhereFirst || where > kCustomWhereLast) return {};
  return arrCustomUserItem[where - kCustomWhereFirst];
}

bool TCfgCustomItemFields::CustomWhereHolds(int where, int stdMode) const {
  std::string_view list = CustomUserItem(where);
  if (list.empty()) return false;
  const std::string kind = "," + std::to_string(stdMode) + ",";
  std::string wrapped;
  wrapped.reserve(list.size() + 2);
  wrapped += ',';
  wrapped += list;
  wrapped += ',';
  return wrapped.find(kind) != std::string::npos;
}

int TCfgCustomItemFields::FirstCustomWhere(int stdMode) const {
  for (int w = kCustomWhereFirst; w <= kCustomWhereLast; ++w)
    if (CustomWhereHolds(w, stdMode)) return w;
  return -1;
}

}  // namespace quarn
