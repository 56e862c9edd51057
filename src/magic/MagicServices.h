#pragma once
// The spell subsystem's service objects, created and freed by the start-up
// by name: "g_SkillCfgManager". Every other name goes to `inner`.
#include <memory>

#include "engine/startup/ServiceParts.h"

namespace quarn {

std::unique_ptr<IOtherServices> MakeMagicServices(std::unique_ptr<IOtherServices> inner);

}  // namespace quarn
