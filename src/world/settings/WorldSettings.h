#pragma once
// The settings bridge of the world layer: every settings copy the store
// publishes becomes the copies the world's code reads without the store
// (the maps' walk rules, view range and map directory; the ability block's
// level cap and region name; the experience table of the levels).
#include <memory>

namespace quarn {

class IAbilLevelTable;
class TConfigStore;
struct TGameConfig;
struct TMapSettings;

// The maps' settings taken from one settings object.
TMapSettings MapSettingsOf(const TGameConfig& c);
// Hands one settings object on to the maps, the ability block and the level table.
void PublishWorldSettings(const TGameConfig& c);
// Hands the store's current copy on now and every copy it publishes later.
void BridgeWorldSettings(TConfigStore& store);
// Takes the bridge off the store again (the published copies stay).
void UnbridgeWorldSettings(TConfigStore& store);
// The level table of the data loader (experience, attributes and weights
// per level): from now on the ability block reads it, and later settings
// copies no longer replace it with their experience-only table. The table
// it replaces goes to the delayed release. nullptr goes back to the
// settings' table at the next settings copy.
void PublishLoadedLevelTable(std::shared_ptr<const IAbilLevelTable> table);

}  // namespace quarn
