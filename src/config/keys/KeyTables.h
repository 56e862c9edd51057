#pragma once
// The key tables of the settings groups, in the order LoadConfig reads
// them. Each lives in its own .cpp under config/keys/; a new group adds
// its function here and one line to AllKeys.cpp.
#include "config/ConfigKey.h"

namespace quarn::cfgkeys {

TCfgKeyTable EndpointKeys();   // .\Setup.json
TCfgKeyTable ServerKeys();     // identity, network, directories, environment page

}  // namespace quarn::cfgkeys
