#pragma once
// What the map events that strike creatures ask of the spells: skill
// settings, a caster's own skill effects, last hitters, the custom magics'
// ground effects and the wind cross's push. Installed at start-up where the
// spell engine is made.
namespace quarn {

class IEventStrikeHooks;
class TCustomMagicManager;

// The process's hooks, answering ground effects through `custom`.
IEventStrikeHooks& SpellStrikeHooks(TCustomMagicManager& custom);

}  // namespace quarn
