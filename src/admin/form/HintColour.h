#pragma once
// The hint colour of the administrator's forms: the basic settings form
// chooses it (in force at once, kept for the process only); every form page
// paints its hints with it.
#include <string>

namespace quarn {

// The colour as CSS "#rrggbb".
std::string AdminHintColourCss();

}  // namespace quarn
