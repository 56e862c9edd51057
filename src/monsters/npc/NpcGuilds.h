#pragma once
// The guilds as the guild official asks them: founding a guild, finding one
// by its id, the player's guild after founding, and the player's own
// guild-war request. The guild subsystem installs its answer at start-up;
// with none installed every request is refused.
#include <functional>
#include <string>

namespace quarn {

class TBaseObject;

class INpcGuilds {
 public:
  virtual ~INpcGuilds() = default;
  // Founds the guild with the player as its leader; false when refused.
  // `pay` takes the founder's price once the name is the founder's and
  // before any row of the guild is written, and names what a founding that
  // cannot be kept gives back (a mail's attachment list); false from it
  // refuses.
  virtual bool AddGuild(const std::string& sName, TBaseObject* player,
                        const std::function<bool(std::string& sRefund)>& pay) = 0;
  // A guild of that id exists.
  virtual bool FindGuild(const std::string& sGuildID) = 0;
  // Looks the player's guild up by its account id and sets the player's
  // guild, rank name, guild name and id; false when it is in none.
  virtual bool TakeMemberGuild(TBaseObject* player) = 0;
  // The player's request for a guild war against that guild id (it answers
  // the player itself); true when the request was accepted.
  virtual bool ReQuestGuildWar(TBaseObject* player, const std::string& sGuildID) = 0;
};

void SetNpcGuilds(INpcGuilds* guilds);  // nullptr: none
INpcGuilds* NpcGuilds();

}  // namespace quarn
