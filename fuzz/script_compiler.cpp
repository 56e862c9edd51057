// libFuzzer target: see targets/ScriptTargets.h.
#include "targets/ScriptTargets.h"

// Passes the fuzzer's bytes unchanged to ScriptCompilerTarget and reports 0 back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzz::ScriptCompilerTarget(data, size);
  return 0;
}
