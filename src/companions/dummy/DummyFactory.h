#pragma once
// How the engine makes dummy players: a new object, the view of a map its
// placement works with (which never changes the map from the main loop),
// and the hand-over of a placed dummy to the online table.
#include <memory>

#include "engine/user/Companions.h"

namespace quarn {

class TEnvirnoment;
class IEnginePlayer;

std::unique_ptr<IEngineCompanion> MakeDummyObject();

// A map as dummy placement sees it: a chosen cell is only recorded on the
// dummy; the map takes it when the dummy logs on on the map's own thread.
IPlacementMap* DummyPlacementOf(TEnvirnoment* envir);
// The map behind a dummy placement view (nullptr for any other view).
TEnvirnoment* DummyPlacementEnvir(IPlacementMap* view);

// A placed dummy as an online player (registered as a live player), or
// nullptr when it is not a dummy.
IEnginePlayer* AdoptDummy(std::unique_ptr<IEngineCompanion> obj);

}  // namespace quarn
