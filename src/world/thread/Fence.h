#pragma once
// A fenced stage of a world tick: an exception is logged with the stage's
// text and swallowed, so the next stage still runs.
#include <exception>
#include <string>

#include "foundation/Log.h"

namespace quarn {

template <class F>
bool Fence(const char* text, F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    OutErrorLog(text, e);
  } catch (...) {
    OutErrorLog(std::string(text) + " unknown exception");
  }
  return false;
}

}  // namespace quarn
