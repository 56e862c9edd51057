/*
 * Moves one numeric line of a script attribute list: the held text is parsed, changed by the
 * operator with overflow caught, and stored as text again.
 */
#include "player/PlayScriptAtts.h"

#include <limits>

#include "foundation/wire/HUtil32.h"

namespace quarn {

void ApplyAttEntry(TAddAttsList& list, const std::string& id, char op, std::int64_t amount) {
  const std::string* held = list.Find(id);
  std::int64_t cur = held ? Str_ToInt64(*held, 0) : 0;
  std::int64_t next = cur;
  bool overflow = false;
  switch (op) {
    case '+': overflow = __builtin_add_overflow(cur, amount, &next); break;
    case '-': overflow = __builtin_sub_overflow(cur, amount, &next); break;
    case '=': next = amount; break;
    default: break;
  }
  // Past either end: the side the amount pushed toward.
  if (overflow) next = (op == '+') == (amount > 0) ? std::numeric_limits<std::int64_t>::max() : 0;
  // With an unknown operator, an absent line is still created, as 0.
  list.Set(id, std::to_string(next < 0 ? 0 : next));
}

}  // namespace quarn
