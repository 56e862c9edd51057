#pragma once
// The guild official (founding guilds, guild wars, siege registration,
// donations) and the castle official (renaming, treasury, gates, repairs,
// hiring, the server-wide shout). Both run on their map's world thread; the
// castle and the guilds are reached through their NPC interfaces
// (monsters/npc/NpcCastle.h, NpcGuilds.h).
#include <cstdint>
#include <string>

namespace quarn {

class IScriptPlayer;
class TCastleOfficial;
class TGuildOfficial;
class TNormNpc;
class TPlayObject;

// Castle names and shouts typed at the castle official: at most this many
// GBK bytes.
inline constexpr std::size_t kCastleInputBytes = 30;

// ---- guild official ----
void GuildOfficialUserSelect(TGuildOfficial& npc, TPlayObject& p, const std::string& sData);
// 0 founded; -1 in a guild already, -2 short of gold, -3 no horn, -4 a bad
// or refused name.
std::int32_t ReQuestBuildGuild(TGuildOfficial& npc, TPlayObject& p, const std::string& sGuildName);
bool ReQuestGuildWar(TGuildOfficial& npc, TPlayObject& p, const std::string& sGuildID);
void ReQuestCastleWar(TGuildOfficial& npc, TPlayObject& p, const std::string& sIndex);
void DoNate(TGuildOfficial& npc, TPlayObject& p);

// ---- castle official ----
void CastleOfficialClick(TCastleOfficial& npc, TPlayObject& p);
void CastleOfficialUserSelect(TCastleOfficial& npc, TPlayObject& p, const std::string& sData);
void RepairDoor(TCastleOfficial& npc, TPlayObject& p, std::int32_t nIndex);
void RepairWallNow(TCastleOfficial& npc, TPlayObject& p, std::int32_t nWallIndex);
void HireGuard(TCastleOfficial& npc, TPlayObject& p, const std::string& sIndex);
void HireArcher(TCastleOfficial& npc, TPlayObject& p, const std::string& sIndex);
void SendCustemMsg(TCastleOfficial& npc, TPlayObject& p, const std::string& sMsg);
// A castle name or shout as typed: control characters out, spaces trimmed,
// cut to kCastleInputBytes whole characters; false (and empty) when a
// prohibited word is in it.
bool CleanCastleInput(const std::string& sInput, std::string& out);

// The officials' own text variables ("$REQUESTCASTLELIST" of the guild
// official, the castle state of the castle official), for the text
// variable dispatcher to call after its own handling; false when the NPC
// is no official.
bool OfficialVariableText(TNormNpc& npc, IScriptPlayer* player, std::string& sMsg, const std::string& sVariable);
// Puts the officials' tags into the text-variable dispatcher, after the
// common ones (the start-up; idempotent).
void InstallOfficialVarText();

}  // namespace quarn
