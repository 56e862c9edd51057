/*
 * Resolves tags by handing the innermost one to a replacer until none is left to try or a bound is
 * reached, and sorts ranking entries by value. ParseNpcText adapts a replacer that reports nothing
 * to the scan in ParseNpcTextEx.
 */
#include "foundation/records/NpcTextScan.h"

#include <utility>

#include "foundation/Log.h"

namespace quarn {

std::string ParseNpcTextEx(std::string text, const TNpcTextReplacerEx& replacer, std::string_view sWho) {
  std::size_t cursor = text.find("<$");
  int resolved = 0;
  std::string name;
  while (cursor != std::string::npos && cursor < text.size()) {
    if (text[cursor] != '<') {
      cursor = text.find("<$", cursor + 1);
      continue;
    }
    const std::size_t close = text.find('>', cursor);
    if (close == std::string::npos) break;
    // The innermost tag closing here: the last "<$" before the ">".
    std::size_t open = text.rfind("<$", close);
    // In "<$A<$B>>" the first ">" closes "<$B", so "$B" goes first while the cursor stays on the
    // outer tag. A replacement may also leave a "<" without "$" at the cursor; that one is then
    // taken as the opening.
    if (open == std::string::npos || open < cursor) open = cursor;
    name.assign(text, open + 1, close - open - 1);
    if (resolved >= kMaxTagsPerText || text.size() > kMaxTaggedTextBytes) {
      OutScriptLogF("NPC text substitution stopped (%.*s): %d tags resolved, %zu bytes; first pending tag <%s>",
                    static_cast<int>(sWho.size()), sWho.data(), resolved, text.size(), name.c_str());
      break;
    }
    if (replacer(text, name)) {
      ++resolved;
      continue;  // examine the replacement at the same position
    }
    cursor = text.find("<$", cursor + 1);
  }
  return text;
}

std::string ParseNpcText(std::string text, const TNpcTextReplacer& replacer) {
  return ParseNpcTextEx(std::move(text), [&](std::string& t, const std::string& name) {
    // The copy shows whether the text changed, which decides if the scan stays at this position.
    const std::string before = t;
    replacer(t, name);
    return t != before;
  });
}

void ShellSortDesc(std::vector<THumVar>& entries) {
  // True means exchange: 5 before 9 is swapped, so larger values come first.
  ShellSortBy(entries, [](const THumVar& a, const THumVar& b) { return a.iVal < b.iVal; });
}

void ShellSortAsc(std::vector<THumVar>& entries) {
  ShellSortBy(entries, [](const THumVar& a, const THumVar& b) { return a.iVal > b.iVal; });
}

}  // namespace quarn
