#pragma once
// The guilds as the guild official asks them: founding a guild, finding one
// by its id, the player's guild after founding, and the player's own
// guild-war request. The guild subsystem installs its answer at start-up;
// with none installed every request is refused.
#include <functional>
#include <string>

namespace quarn {

class TBaseObject;
struct TMoveSide;

class INpcGuilds {
 public:
  virtual ~INpcGuilds() = default;
  // Founds the guild with the player as its leader; false when refused.
  // `pay` takes the founder's price once the name is the founder's and
  // before any row of the guild is written, and names it as the founder's
  // side of the founding (what it paid); false from it refuses.
  // `bAnswerLater` is set when the founder is told (SM_BUILDGUILD_OK, or
  // SM_BUILDGUILD_FAIL) once the founding is written: the caller tells
  // nothing then.
  virtual bool AddGuild(const std::string& sName, TBaseObject* player, const std::function<bool(TMoveSide& paid)>& pay,
                        bool* bAnswerLater) = 0;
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
