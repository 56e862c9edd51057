#pragma once
// Process objects the world threads reach: the map registry. Set once by the
// start-up before world threads run.
namespace quarn {

class TMapManager;

TMapManager* EnvirMapManager();  // g_MapManager (nullptr until set)
void SetEnvirMapManager(TMapManager* mgr);

// Installs the map services the world threads provide (map membership,
// guild names, shout, safe zones) unless installed already. Every world
// thread installs them when it is built.
void InstallWorldMapServices();

}  // namespace quarn
