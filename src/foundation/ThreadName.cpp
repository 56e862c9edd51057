#include "foundation/ThreadName.h"

#include <pthread.h>

namespace quarn {

void SetCurrentThreadName(std::string_view name) {
  std::string s(name.substr(0, kThreadNameMax));
  ::pthread_setname_np(::pthread_self(), s.c_str());
}

std::string CurrentThreadName() {
  char buf[kThreadNameMax + 1] = {};
  if (::pthread_getname_np(::pthread_self(), buf, sizeof buf) != 0) return {};
  return buf;
}

}  // namespace quarn
