// libFuzzer target: see targets/ConsoleTargets.h.
#include "targets/ConsoleTargets.h"

// Feeds one input to ConsoleRequestTarget, whose static rig persists between inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzz::ConsoleRequestTarget(data, size);
  return 0;
}
