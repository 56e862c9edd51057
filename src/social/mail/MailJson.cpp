/*
 * Scans a text for size and bracket nesting first, so the parser builds no value from one beyond
 * the limits.
 */
#include "social/mail/MailJson.h"

namespace quarn {

namespace {

// The deepest nesting of arrays and objects outside strings.
int MailJsonDepth(std::string_view t) {
  // Brackets inside strings do not count: {"a":[1,"]"]} gives 2.
  int depth = 0, most = 0;
  bool inString = false, escaped = false;
  for (char c : t) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > most) most = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return most;
}

}  // namespace

bool MailJsonWithinLimits(std::string_view text) {
  return text.size() <= kMailJsonMaxBytes && MailJsonDepth(text) <= kMailJsonMaxDepth;
}

nlohmann::json MailJsonParse(std::string_view text) {
  if (!MailJsonWithinLimits(text)) return nlohmann::json(nlohmann::json::value_t::discarded);
  // The last argument turns exceptions off, so callers must test is_discarded() before they use
  // the value.
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace quarn
