#pragma once
// The variable tag scanner of NPC page texts ("<$NAME>" tags, innermost
// first), the last-occurrence search and the ranking sorts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// Rewrites occurrences of the tag named `name` ("$USERNAME" for
// "<$USERNAME>") in text.
using TNpcTextReplacer = std::function<void(std::string& text, const std::string& name)>;

// Hands every tag of the text to the replacer and returns the result. A
// replacement that keeps changing the text at one position is re-examined
// at most kMaxTagRescans times (logged) before the scan moves on.
inline constexpr int kMaxTagRescans = 64;
std::string ParseNpcText(std::string text, const TNpcTextReplacer& replacer);

// The same with an actor handed to the replacer.
template <class TActor>
std::string ParseNpcText(TActor* actor, std::string text,
                         const std::function<void(TActor*, std::string&, const std::string&)>& replacer) {
  return ParseNpcText(std::move(text),
                      [&](std::string& t, const std::string& name) { replacer(actor, t, name); });
}

// 1-based position of the last occurrence of sub in text (overlaps count);
// 0 when there is none.
std::size_t PosByRight(std::string_view sub, std::string_view text);

// One ranking entry.
struct THumVar {
  std::string sUserName;
  std::int32_t iVal = 0;
};

// In-place shell sorts by iVal (not stable).
void ShellSortDesc(std::vector<THumVar>& entries);
void ShellSortAsc(std::vector<THumVar>& entries);

}  // namespace quarn
