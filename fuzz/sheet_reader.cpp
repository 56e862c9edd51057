// libFuzzer target: see targets/SheetTargets.h.
#include "targets/SheetTargets.h"

// Forwards each input to SheetReaderTarget; the constant 0 rejects none.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzz::SheetReaderTarget(data, size);
  return 0;
}
