#pragma once
// Process objects the world threads reach: the map registry. Set once by the
// start-up before world threads run.
namespace quarn {

class TMapManager;

TMapManager* EnvirMapManager();  // g_MapManager (nullptr until set)
void SetEnvirMapManager(TMapManager* mgr);

}  // namespace quarn
