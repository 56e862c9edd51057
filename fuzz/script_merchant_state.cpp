// libFuzzer target: see targets/MerchantStateTargets.h.
#include "targets/MerchantStateTargets.h"

// Passes the raw bytes to MerchantStateTarget; 0 lets libFuzzer keep the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzz::MerchantStateTarget(data, size);
  return 0;
}
