#pragma once
// Filling texts that administrators may edit (String.ini, notices) with
// values. Such a text is a template, never a printf format: it may hold
// fewer, more or other placeholders than the caller passes, stray '%' and
// anything else, and filling it never reads past the arguments given.
//
//   FormatTemplate("%d秒后才能再次发文字！！", 5)            -> "5秒后才能再次发文字！！"
//   FillNamed("你的宠物%pet[%pos]已经死亡！", {{"%pet", "小白"}, {"%pos", "1"}})
//
// FormatTemplate: each "%s" or "%d" takes the next argument as text (any
// argument type prints as its text, so a mismatch is harmless). A
// placeholder without an argument stays as written; arguments without a
// placeholder are ignored; "%%" gives one '%'. A "%s"/"%d" directly
// followed by a lower-case ASCII letter is not a placeholder ("%second"
// stays; "%dHP" is filled), so named placeholders pass through; fill
// those first with FillNamed. Every other '%' (a trailing one, "%x",
// "%5d") is kept as it stands.
//
// FillNamed: one pass from left to right; at each '%' the longest name
// that matches is replaced; replaced text is never scanned again, so a
// value holding "%pet" stays as it is. Unknown names stay as written.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quarn {

namespace tmpldetail {

inline std::string ArgText(std::string_view s) { return std::string(s); }
inline std::string ArgText(const std::string& s) { return s; }
inline std::string ArgText(const char* s) { return s ? std::string(s) : std::string(); }
inline std::string ArgText(char c) { return std::string(1, c); }
inline std::string ArgText(bool b) { return b ? "1" : "0"; }
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>, int> = 0>
std::string ArgText(T v) {
  return std::to_string(v);
}
template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
std::string ArgText(T v) {
  return std::to_string(static_cast<std::underlying_type_t<T>>(v));
}

}  // namespace tmpldetail

// The template with `count` arguments (rules above).
std::string FormatTemplateV(std::string_view text, const std::string* args, std::size_t count);

template <class... Args>
std::string FormatTemplate(std::string_view text, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatTemplateV(text, nullptr, 0);
  } else {
    const std::string list[] = {tmpldetail::ArgText(args)...};
    return FormatTemplateV(text, list, sizeof...(Args));
  }
}

struct TNamedValue {
  std::string_view name;  // with its '%': "%pet"
  std::string_view value;
};

std::string FillNamed(std::string_view text, std::initializer_list<TNamedValue> values);
std::string FillNamed(std::string_view text, const TNamedValue* values, std::size_t count);
// The same pass with names matched without regard to ASCII letter case; at
// each '%' the first name of the list that matches is taken.
std::string FillNamedNoCase(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace quarn
