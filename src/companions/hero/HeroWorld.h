#pragma once
// What the hero and its master's commands need of the process: the user
// engine's hero service (summon, table, record requests) and the online
// look-ups. The start-up installs it (src/app); tests install their own.
#include <functional>
#include <string>

namespace quarn {

class TBaseObject;
class THeroObject;
class TPlayObject;

struct THeroWorld {
  // Summons the master's hero from its loaded record (creates, places,
  // registers and hands it to its map); nullptr when that fails.
  std::function<THeroObject*(TPlayObject& master)> RegenHero;
  // A hero's record to the database server (a save, type 4).
  std::function<void(THeroObject& hero)> SaveHero;
  // Asks the database server for the master's hero record (load).
  std::function<void(TPlayObject& master)> LoadHero;
  // The live hero of a master's user id, and an online player by user id.
  std::function<TBaseObject*(const std::string& sUserID)> HeroOfMaster;
  std::function<TBaseObject*(const std::string& sUserID)> OnlinePlayer;
  // A monster on the player's map by its id.
  std::function<TBaseObject*(TPlayObject& player, const std::string& sId)> FindMonster;
};

THeroWorld& HeroWorld();

}  // namespace quarn
