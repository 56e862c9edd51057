#pragma once
// The player's links to the social layer above it (groups and guilds): the social
// parts install them at start-up, before the world threads run. Without
// them a player is in no group: no group chat, no group bonus.
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

class ICreatureGroup;
class ICreatureGuild;
class TBaseObject;
class TPlayObject;
struct TAddAbility;

struct TPlaySocialHooks {
  // The player's group through its directory entry (nullptr: none).
  ICreatureGroup* (*Group)(TPlayObject& p) = nullptr;
  // A group chat line to the members of the player's group.
  void (*SendGroupText)(TPlayObject& p, const std::string& sMsg, std::int32_t mt, bool boWithSender,
                        bool boSelfOnly) = nullptr;
  // The group's experience bonus in percent for a kill at (x, y) of the
  // player's map (0: none).
  std::int32_t (*ExpPer)(TPlayObject& p, std::int32_t x, std::int32_t y) = nullptr;
  // The group's part of the ability sum (the HP bonus of the tier held).
  void (*SumAbility)(TPlayObject& p, TAddAbility& sum) = nullptr;
  // The death side's view: the owner's character name (empty without an
  // owned group) and the members' character names.
  std::string (*GroupOwnerName)(TPlayObject& p) = nullptr;
  std::vector<std::string> (*GroupMemberNames)(TPlayObject& p) = nullptr;
  // Social lists: an enemy (by user id) onto the revenge list, stored.
  void (*AddRevenge)(TPlayObject& p, const std::string& sUserID) = nullptr;
  // The master relation: the other object is one of a master's online
  // apprentices.
  bool (*InMasterList)(TPlayObject& p, const TBaseObject* other) = nullptr;
  // Recomputes and sends the player's seven appearance features.
  void (*RefreshSelfFeature)(TPlayObject& p) = nullptr;
  // The function NPC of the player's world thread runs on Lua.
  bool (*IsLuaQF)(const TPlayObject& p) = nullptr;
  // Guilds: a guild chat line of the player (false: it is in none), the
  // player's level changed, and the guild summary (kind as the client
  // knows it).
  bool (*SendGuildText)(TPlayObject& p, const std::string& sText, const std::string& sMt) = nullptr;
  void (*GuildLevelChanged)(TPlayObject& p) = nullptr;
  void (*SendMyGuild)(TPlayObject& p, std::int32_t kind) = nullptr;
  // Guilds, part 2: the guild a logging-in user is a member of, and a
  // member's experience gain (the guild's share and its level check).
  ICreatureGuild* (*MemberGuild)(const std::string& sUserID) = nullptr;
  void (*GuildExpGained)(TPlayObject& p, std::int64_t nGain, bool boMonsterKill) = nullptr;
  // Marriage: the online spouse (live, no ghost), or nullptr.
  TPlayObject* (*Spouse)(TPlayObject& p) = nullptr;
  // The player leaves its group as its own request would (not a kick).
  void (*LeaveGroup)(TPlayObject& p) = nullptr;
};

// Installs the hooks (a copy is kept; call before the world threads run).
void SetPlaySocialHooks(const TPlaySocialHooks& hooks);
const TPlaySocialHooks& PlaySocialHooks();

}  // namespace quarn
