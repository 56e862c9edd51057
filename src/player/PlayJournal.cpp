#include "player/PlayJournal.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace quarn {

bool RecordNoteHas(const std::string& sAttrJson, std::string_view key, const std::string& entry) {
  if (sAttrJson.empty()) return false;
  const nlohmann::json j = nlohmann::json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return false;
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return false;
  return std::any_of(it->begin(), it->end(), [&entry](const nlohmann::json& v) { return v.is_string() && v == entry; });
}

bool RecordNoteAdd(std::string& sAttrJson, std::string_view key, const std::string& entry, std::size_t kept) {
  // Ordered: the record's other keys keep their order.
  nlohmann::ordered_json j =
      sAttrJson.empty() ? nlohmann::ordered_json::object() : nlohmann::ordered_json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return false;
  nlohmann::ordered_json& list = j[std::string(key)];
  if (!list.is_array()) list = nlohmann::ordered_json::array();
  list.push_back(entry);
  while (list.size() > kept) list.erase(list.begin());
  sAttrJson = j.dump();
  return true;
}

}  // namespace quarn
