// libFuzzer target: see targets/WireTargets.h.
#include "targets/WireTargets.h"

// Passes each input to FrameSplitterTarget; a failed check aborts, otherwise zero is returned.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzz::FrameSplitterTarget(data, size);
  return 0;
}
