#pragma once
// The command set's request and answer helpers (private to this library).
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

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

// A value of a request that the command cannot use: the command is
// refused with {"state":0,"msg": what()} and does nothing.
class TCmdBadValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole-number key within [lo, hi]: a number or a text of decimal digits
// with an optional sign; missing, null or an empty text reads as `def`.
// Anything else (a fraction, a value out of range, other text, a boolean,
// an array or object) throws TCmdBadValue naming the key: a value is never
// cut, rounded or wrapped.
inline std::int64_t CmdWhole(const TCmdJson& j, const char* key, std::int64_t lo, std::int64_t hi,
                             std::int64_t def = 0) {
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return def;
  std::int64_t v = 0;
  bool ok = false;
  if (it->is_number_unsigned()) {
    const std::uint64_t u = it->get<std::uint64_t>();
    ok = hi >= 0 && u <= static_cast<std::uint64_t>(hi);
    v = ok ? static_cast<std::int64_t>(u) : 0;
  } else if (it->is_number_integer()) {
    v = it->get<std::int64_t>();
    ok = v >= lo && v <= hi;
  } else if (it->is_number_float()) {
    // Compared as doubles: 2^63 itself is out of any 64-bit range.
    const double d = it->get<double>();
    ok = std::isfinite(d) && d == std::trunc(d) && d >= static_cast<double>(lo) && d <= static_cast<double>(hi) &&
         d < 9223372036854775808.0;
    v = ok ? static_cast<std::int64_t>(d) : 0;
  } else if (it->is_string()) {
    const std::string& s = it->get_ref<const std::string&>();
    if (s.empty()) return def;
    const bool plus = s[0] == '+';
    const char* first = s.data() + (plus ? 1 : 0);
    const char* last = s.data() + s.size();
    const auto [end, ec] = std::from_chars(first, last, v);
    ok = ec == std::errc() && end == last && first != last && !(plus && *first == '-') && v >= lo && v <= hi;
  }
  if (!ok)
    throw TCmdBadValue("\"" + std::string(key) + "\" is not a whole number from " + std::to_string(lo) + " to " +
                       std::to_string(hi));
  return v;
}

// A 32-bit integer key (CmdWhole over the 32-bit range; missing reads as 0).
inline std::int32_t CmdInt(const TCmdJson& j, const char* key) {
  return static_cast<std::int32_t>(
      CmdWhole(j, key, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// An unsigned 32-bit key; missing or empty: `def`.
inline std::uint32_t CmdUnsigned32(const TCmdJson& j, const char* key, std::uint32_t def) {
  return static_cast<std::uint32_t>(CmdWhole(j, key, 0, std::numeric_limits<std::uint32_t>::max(), def));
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

// A money request whose move is not known to be stored yet: timed out
// (state 2), to be asked again.
inline std::string CmdUnconfirmed() {
  TCmdAnswerJson o = CmdAnswer(2);
  o["msg"] = "请求超时!";
  return o.dump();
}

// A request whose id stood for another request before (another amount,
// command or character): refused, and the id stays with that request.
inline std::string CmdOtherRequest() {
  TCmdAnswerJson o = CmdAnswer(0);
  o["msg"] = "请求编号已被使用";
  return o.dump();
}

inline std::string CmdStateData(int state, const std::string& data) {
  TCmdAnswerJson o = CmdAnswer(state);
  o["data"] = data;
  return o.dump();
}

}  // namespace quarn
