// libFuzzer target: see targets/LuaTargets.h.
#include "targets/LuaTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzz::LuaJson2TblTarget(data, size);
  return 0;
}
