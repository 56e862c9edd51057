#pragma once
// The spell subsystem's service objects, created and freed by the start-up
// by name: "g_SkillCfgManager" (the per-skill settings, which also answer
// the creature core's skill-setting reads) and "MagicManager" (the spell
// caster; from then on every new creature carries a buff table). Every
// other name goes to `inner`.
#include <memory>

#include "engine/startup/ServiceParts.h"

namespace quarn {

std::unique_ptr<IOtherServices> MakeMagicServices(std::unique_ptr<IOtherServices> inner);

}  // namespace quarn
