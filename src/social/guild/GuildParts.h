#pragma once
// The guild side of the player as the social parts install it: the chat
// processor's guild channel, level changes, the guild summary, the
// guild-master test of item needs, and the log-on and log-out steps that
// stamp a member's time and track the leader's absence.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;

// The player hooks (placed into the social hook table by the social parts).
bool GuildHookSendText(TPlayObject& p, const std::string& sText, const std::string& sMt);
void GuildHookLevelChanged(TPlayObject& p);
void GuildHookSendMyGuild(TPlayObject& p, std::int32_t kind);
bool GuildHookIsMaster(TPlayObject& p);
class ICreatureGuild;
ICreatureGuild* GuildHookMemberGuild(const std::string& sUserID);
void GuildHookExpGained(TPlayObject& p, std::int64_t nGain, bool boMonsterKill);
// SM_GUILDLIST (Series 1) with a prepared guild list text.
void GuildSendGuildList(TPlayObject& p, const std::string& sList);

// Registers the log-on and log-out steps, the player's guild messages
// (RM_THR_REFNAME, RM_THR_RefNotice on as SM_ChgNotice, RM_THR_SETRANK)
// and the item-needs test (once).
void InstallGuildParts();

}  // namespace quarn
