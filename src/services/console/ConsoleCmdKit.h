#pragma once
// The command set's request and answer helpers (private to this library).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace quarn {

using TCmdJson = nlohmann::json;
// Answers keep their keys in the order added: "state" first.
using TCmdAnswerJson = nlohmann::ordered_json;

// A text key: a string as it is, a whole number as its decimal text;
// missing or anything else: empty.
inline std::string CmdText(const TCmdJson& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return {};
}

// A 32-bit integer key: a number (cut to 32 bits as the wire's integer) or
// a text holding one; missing or anything else: 0.
inline std::int32_t CmdInt(const TCmdJson& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end()) return 0;
  std::int64_t v = 0;
  if (it->is_number_integer()) {
    v = it->get<std::int64_t>();
  } else if (it->is_number_float()) {
    v = static_cast<std::int64_t>(it->get<double>());
  } else if (it->is_string()) {
    try {
      std::size_t used = 0;
      const std::string s = it->get<std::string>();
      v = std::stoll(s, &used);
      if (used != s.size()) v = 0;
    } catch (const std::exception&) {
      v = 0;
    }
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// An object key ("data" of the guild commands): missing reads as empty.
inline TCmdJson CmdObject(const TCmdJson& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_object()) return TCmdJson::object();
  return *it;
}

inline TCmdAnswerJson CmdAnswer(int state) {
  TCmdAnswerJson o = TCmdAnswerJson::object();
  o["state"] = state;
  return o;
}

inline std::string CmdState(int state) { return CmdAnswer(state).dump(); }

inline std::string CmdStateData(int state, const std::string& data) {
  TCmdAnswerJson o = CmdAnswer(state);
  o["data"] = data;
  return o.dump();
}

}  // namespace quarn
