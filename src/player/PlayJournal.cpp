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

bool RecordDatedNoteHas(const std::string& sAttrJson, std::string_view key, const std::string& entry) {
  if (sAttrJson.empty()) return false;
  const nlohmann::json j = nlohmann::json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return false;
  const auto it = j.find(key);
  return it != j.end() && it->is_object() && it->contains(entry);
}

bool RecordDatedNoteAdd(std::string& sAttrJson, std::string_view key, const std::string& entry, std::int64_t nowUnix,
                        std::int64_t keepSecs, std::size_t most, std::size_t* droppedEarly) {
  nlohmann::ordered_json j =
      sAttrJson.empty() ? nlohmann::ordered_json::object() : nlohmann::ordered_json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return false;
  nlohmann::ordered_json& notes = j[std::string(key)];
  if (!notes.is_object()) notes = nlohmann::ordered_json::object();
  notes[entry] = nowUnix;
  // Oldest first: the order they were noted in.
  nlohmann::ordered_json kept = nlohmann::ordered_json::object();
  for (auto it = notes.begin(); it != notes.end(); ++it) {
    const std::int64_t at = it->is_number_integer() ? it->get<std::int64_t>() : 0;
    if (it.key() == entry || nowUnix - at <= keepSecs) kept[it.key()] = *it;
  }
  std::size_t early = 0;
  while (kept.size() > most && kept.size() > 1) {
    kept.erase(kept.begin());
    ++early;
  }
  if (droppedEarly) *droppedEarly = early;
  notes = std::move(kept);
  sAttrJson = j.dump();
  return true;
}

}  // namespace quarn
