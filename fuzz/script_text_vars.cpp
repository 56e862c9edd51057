// libFuzzer target: see targets/TextVarTargets.h.
#include "targets/TextVarTargets.h"

// Hands the bytes and their length unmodified to TextVarTarget.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzz::TextVarTarget(data, size);
  return 0;
}
