#pragma once
// What the map events that strike creatures ask of the spells: skill
// settings, a caster's own skill effects, last hitters, the custom magics'
// ground effects and the wind cross's push. Installed at start-up where the
// spell engine is made.
#include <memory>

namespace quarn {

class IEventStrikeHooks;
class TCustomMagicManager;

// Hooks that answer the custom magics' ground effects through `custom`.
std::unique_ptr<IEventStrikeHooks> MakeSpellStrikeHooks(TCustomMagicManager& custom);

}  // namespace quarn
