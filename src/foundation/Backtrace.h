#pragma once
// Best-effort stack texts for logged exceptions and stall reports.
#include <string>

namespace quarn {

// The calling thread's stack as text, one frame a line (skipping `skip`
// innermost frames). Empty when the platform cannot walk it.
std::string CurrentStackText(int skip = 1);

}  // namespace quarn
