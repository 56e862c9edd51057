#include "foundation/records/NpcTextScan.h"

#include <utility>

#include "foundation/Log.h"

namespace quarn {

std::size_t PosByRight(std::string_view sub, std::string_view text) {
  if (sub.empty() || sub.size() > text.size()) return 0;
  auto p = text.rfind(sub);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string ParseNpcText(std::string text, const TNpcTextReplacer& replacer) {
  std::size_t cursor = text.find("<$");
  int rescans = 0;
  while (cursor != std::string::npos) {
    if (cursor >= text.size()) break;
    bool changed = false;
    if (text[cursor] == '<') {
      std::size_t close = text.find('>', cursor);
      if (close == std::string::npos) break;
      std::string name = text.substr(cursor + 1, close - cursor - 1);
      std::size_t inner = PosByRight("<$", name);
      if (inner > 0) name.erase(0, inner);  // keep what follows the last "<"
      std::string before = text;
      replacer(text, name);
      changed = text != before;
      if (changed && ++rescans > kMaxTagRescans) {
        OutScriptLogF("NPC text tag rescanned too often, skipped: %s", name.c_str());
        changed = false;
      }
    }
    if (changed) continue;  // examine the replacement at the same position
    rescans = 0;
    cursor = text.find("<$", cursor + 1);
  }
  return text;
}

namespace {

template <class Less>
void ShellSort(std::vector<THumVar>& v, Less before) {
  if (v.size() < 2) return;
  const std::size_t h = v.size() - 1;  // highest index
  if (h == 1) {
    if (before(v[0], v[1])) std::swap(v[0], v[1]);
    return;
  }
  for (std::size_t g = h / 2; g > 0; g /= 2) {
    for (std::size_t i = g; i <= h; ++i) {
      for (std::size_t j = i; j >= g && before(v[j - g], v[j]); j -= g) std::swap(v[j - g], v[j]);
    }
  }
}

}  // namespace

void ShellSortDesc(std::vector<THumVar>& entries) {
  ShellSort(entries, [](const THumVar& a, const THumVar& b) { return a.iVal < b.iVal; });
}

void ShellSortAsc(std::vector<THumVar>& entries) {
  ShellSort(entries, [](const THumVar& a, const THumVar& b) { return a.iVal > b.iVal; });
}

}  // namespace quarn
