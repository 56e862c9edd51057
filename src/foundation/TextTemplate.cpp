/*
 * Fills placeholders in a text in a single pass from left to right, either by position
 * (FormatTemplateV) or by name (FillNamed, FillNamedNoCase). Inserted values are not scanned
 * again, so a percent sign inside a value stays as it is, and placeholders without a match remain
 * in the text.
 */
#include "foundation/TextTemplate.h"

#include <algorithm>
#include <cctype>

namespace quarn {

namespace {

bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::string FormatTemplateV(std::string_view text, const std::string* args, std::size_t count) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const char t = text[i + 1];
    if (t == '%') {
      out += '%';
      ++i;
      continue;
    }
    // A lower-case letter right after the s or d means a longer word, so %damage is left alone
    // while %d and %d5 are slots.
    const bool slot = (t == 's' || t == 'd') && (i + 2 >= text.size() || !IsAsciiLower(text[i + 2]));
    if (slot && next < count) {
      out += args[next++];
      ++i;
      continue;
    }
    out += c;  // not a placeholder, or no argument left: kept as written
  }
  return out;
}

std::string FillNamed(std::string_view text, const TNamedValue* values, std::size_t count) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '%') {
      const TNamedValue* best = nullptr;
      for (std::size_t n = 0; n < count; ++n) {
        const TNamedValue& v = values[n];
        // The longest matching name wins: with %a and %ab, the text %abc takes %ab. Of equal names
        // the first counts, and names under two characters are ignored, so a lone percent sign
        // never matches.
        if (v.name.size() < 2 || (best && v.name.size() <= best->name.size())) continue;
        if (text.compare(i, v.name.size(), v.name) == 0) best = &v;
      }
      if (best) {
        out.append(best->value);
        i += best->name.size();
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

std::string FillNamed(std::string_view text, std::initializer_list<TNamedValue> values) {
  return FillNamed(text, values.begin(), values.size());
}

std::string FillNamedNoCase(std::string_view tpl, const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string out;
  auto lowerEq = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  for (std::size_t i = 0; i < tpl.size();) {
    bool hit = false;
    if (tpl[i] == '%') {
      // Here the first matching key wins, not the longest, so a longer key must stand before its
      // own prefix. Keys must not be empty, since a match advances by the key's length.
      for (const auto& [k, v] : keys) {
        if (i + k.size() <= tpl.size() && std::equal(k.begin(), k.end(), tpl.begin() + static_cast<long>(i), lowerEq)) {
          out += v;
          i += k.size();
          hit = true;
          break;
        }
      }
    }
    if (!hit) out += tpl[i++];
  }
  return out;
}

}  // namespace quarn

