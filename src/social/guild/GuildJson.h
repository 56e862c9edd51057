#pragma once
// The guild sources' JSON helpers (kept out of Guild.h, which many units
// include): the bounded reading of a request body and lenient value reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "social/guild/Guild.h"

namespace quarn::guildjson {

// A request body as a JSON object within kGuildBodyMaxBytes; false (logged)
// for anything else, which then changes nothing.
inline bool ParseBody(const std::string& sMsg, const char* what, nlohmann::json& out) {
  if (sMsg.size() > kGuildBodyMaxBytes) {
    OutErrorLog(std::string("TGUild.") + what + ": a body of " + std::to_string(sMsg.size()) + " bytes is refused");
    return false;
  }
  out = nlohmann::json::parse(sMsg, nullptr, false);
  if (!out.is_object()) {
    OutErrorLog(std::string("TGUild.") + what + ": the body is no JSON object; nothing changed");
    return false;
  }
  return true;
}

// A whole number from a number, a boolean or a decimal text; 0 otherwise.
inline std::int64_t Int(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number()) return static_cast<std::int64_t>(it->get<double>());
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_string()) return std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
  return 0;
}

inline std::string Str(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The compact text of a JSON value (invalid UTF-8 replaced).
template <class J>
std::string Text(const J& j) {
  return j.dump(-1, ' ', false, J::error_handler_t::replace);
}

}  // namespace quarn::guildjson
