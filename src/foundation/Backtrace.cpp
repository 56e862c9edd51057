/*
 * Turns the calling thread's stack into text through glibc's backtrace functions, with C++ names
 * made readable where possible.
 */
#include "foundation/Backtrace.h"

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>

namespace quarn {

std::string CurrentStackText(int skip) {
  void* frames[64];
  int n = backtrace(frames, 64);
  char** syms = backtrace_symbols(frames, n);
  if (!syms) return {};
  std::string out;
  for (int i = skip; i < n; ++i) {
    std::string line = syms[i];
    // Demangle "module(mangled+off)" when possible.
    auto open = line.find('(');
    auto plus = line.find('+', open == std::string::npos ? 0 : open);
    // For "app(_Z3foov+0x1a)" the part between the marks becomes "foo()"; an empty name, as in
    // "app(+0x1a)", stays as it is.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      std::string mangled = line.substr(open + 1, plus - open - 1);
      int status = 0;
      char* dem = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
      if (status == 0 && dem) {
        line = line.substr(0, open + 1) + dem + line.substr(plus);
      }
      std::free(dem);
    }
    out += line;
    out += "\r\n";
  }
  // One block holds all the strings, so a single free releases them.
  std::free(syms);
  return out;
}

}  // namespace quarn
