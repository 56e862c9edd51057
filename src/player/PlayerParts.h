#pragma once
// The player core's place in the running server: the factory that turns
// loaded logins into players on their maps, the bare player of each world
// thread, and what the start-up installs for the world layer.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/startup/ServiceParts.h"
#include "engine/user/EnginePlayer.h"

namespace quarn {

class TPlayObject;
class TEnvirnoment;
class IWorldPlayer;

class TPlayObjectFactory final : public IPlayObjectFactory {
 public:
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo& info) override;
  void StartHuman(IEnginePlayer* player) override;
  void FreePlayer(IEnginePlayer* player) override;
  IEnginePlayer* FromPlayObject(TPlayObject* p) override;

  // The log-on level of a character from an address (the user engine's
  // administrator list); unset: the start permission of the settings.
  using TLogonPermission = std::function<std::uint8_t(const std::string& sChrName, const std::string& sLoginIP)>;
  void SetLogonPermission(TLogonPermission fn);

 private:
  std::mutex m_permMu;
  TLogonPermission m_logonPermission;
};

// The process's factory (lives for the whole process).
TPlayObjectFactory& PlayerFactory();

// Players the factory made that are not freed yet (also the liveness test
// of ValidPlayer).
bool PlayerIsLive(const TPlayObject* p);
// Player objects made elsewhere (heroes) join and leave the same test.
void AddLivePlayer(const TPlayObject* p);
void RemoveLivePlayer(const TPlayObject* p);

// The bare player of the calling world thread (made on first use; placed on
// that thread's first map). Off the world threads: the first thread's.
TPlayObject* NonePlayObject();
IWorldPlayer* NoneWorldPlayer();  // the same, as the world threads see it
// Makes the bare player of every world thread there is now.
void CreateNonePlayObjects();
void FreeNonePlayObjects();

// The castle's part of a logging-in player's place: true with the castle's
// home point when its war is on and the player's guild holds it (installed
// by the castle; unset: never).
using TNewHumanCastleHome = bool (*)(TPlayObject& p, std::string& sMap, std::int32_t& nX, std::int32_t& nY);
void SetNewHumanCastleHome(TNewHumanCastleHome fn);
// The game log's record of a character sent to its start point (a new one
// among them): the point and the level (installed by the game log; unset:
// nothing is recorded).
using TNewHumanStartLog = void (*)(TPlayObject& p, std::int32_t nX, std::int32_t nY, std::int32_t nLevel);
void SetNewHumanStartLog(TNewHumanStartLog fn);
TNewHumanStartLog NewHumanStartLog();  // the one installed (nullptr: none)
// Where a loaded character enters the world (the map rules of MakeNewHuman,
// the castle's included); false when no map can take it.
struct TGameConfig;
bool PlaceNewHuman(TPlayObject& p, const TGameConfig& cfg);

// The world threads' view of an online player (nullptr: none).
IWorldPlayer* WorldPlayerOf(IEnginePlayer* p);
// A player's view range (TM_UPDATEPLYERVIEW); on the player's world thread.
void SetPlayerViewRange(IWorldPlayer* p, std::int32_t range);

// Installs the player core for the world layer: the liveness of players,
// the ground record builders and the client text coding of the maps.
void InstallPlayerCore();

// The service objects of the start-up with the bare players made and freed
// here (wraps the services given).
std::unique_ptr<IOtherServices> MakePlayerServices(std::unique_ptr<IOtherServices> inner);

}  // namespace quarn
