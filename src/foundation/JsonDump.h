#pragma once
// The compact text of a JSON value. Texts in it may come from players or
// files and need not be UTF-8: bytes that are not are replaced by U+FFFD
// rather than thrown out of the caller (a throw there would end the task
// that builds the message).
#include <string>

namespace quarn {

template <class J>
std::string JsonDump(const J& j) {
  return j.dump(-1, ' ', false, J::error_handler_t::replace);
}

}  // namespace quarn
