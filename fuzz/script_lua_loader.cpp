// libFuzzer target: see targets/LuaLoaderTargets.h.
#include "targets/LuaLoaderTargets.h"

// Runs LuaLoaderTarget, which rewrites the same script file for every input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzz::LuaLoaderTarget(data, size);
  return 0;
}
