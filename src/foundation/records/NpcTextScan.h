#pragma once
// The variable tag scanner of NPC page texts ("<$NAME>" tags, innermost
// first), the last-occurrence search and the ranking sorts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarn {

// Rewrites occurrences of the tag named `name` ("$USERNAME" for
// "<$USERNAME>") in text.
using TNpcTextReplacer = std::function<void(std::string& text, const std::string& name)>;

// The same, telling whether it changed the text (no copy is needed to
// find out).
using TNpcTextReplacerEx = std::function<bool(std::string& text, const std::string& name)>;

// Bounds of one substitution: a value may hold tags (or its own tag) and is
// resolved in turn, so the scan stops after this many replacements or once
// the text has grown past this size; the rest stays as written (logged once,
// with the first tag left pending).
inline constexpr int kMaxTagsPerText = 10000;
inline constexpr std::size_t kMaxTaggedTextBytes = std::size_t{1} << 20;

// Hands every tag of the text to the replacer, innermost first, and returns
// the result. A changed text is examined again at the same position, so
// values holding tags are resolved too. sWho names the text's owner in the
// bound's log line.
std::string ParseNpcText(std::string text, const TNpcTextReplacer& replacer);
std::string ParseNpcTextEx(std::string text, const TNpcTextReplacerEx& replacer, std::string_view sWho = {});

// The same with an actor handed to the replacer.
template <class TActor>
std::string ParseNpcText(TActor* actor, std::string text,
                         const std::function<void(TActor*, std::string&, const std::string&)>& replacer) {
  return ParseNpcText(std::move(text),
                      [&](std::string& t, const std::string& name) { replacer(actor, t, name); });
}

// One ranking entry.
struct THumVar {
  std::string sUserName;
  std::int32_t iVal = 0;
};

// In-place shell sorts by iVal (not stable).
void ShellSortDesc(std::vector<THumVar>& entries);
void ShellSortAsc(std::vector<THumVar>& entries);

// The rankings' shell sort on any entry: the gap starts at the highest index
// div 2 and halves down to 1; an entry moves back by the gap while the one
// a gap before it comes strictly after it (`after(earlier, later)`); two
// entries are exchanged when out of order. Equal values keep no fixed order,
// and the rankings show the order this sort leaves them in.
template <class T, class After>
void ShellSortBy(std::vector<T>& v, After after) {
  if (v.size() < 2) return;
  const std::size_t h = v.size() - 1;  // highest index
  if (h == 1) {
    if (after(v[0], v[1])) std::swap(v[0], v[1]);
    return;
  }
  for (std::size_t g = h / 2; g > 0; g /= 2)
    for (std::size_t i = g; i <= h; ++i)
      for (std::size_t j = i; j >= g && after(v[j - g], v[j]); j -= g) std::swap(v[j - g], v[j]);
}

}  // namespace quarn
