#pragma once
// A player's custom event reports (ProcessDiyMsg): the event's own JSON
// object wrapped with the role's data as {"event_name", "map"}, built only
// while bit value 4 of the setting nLogCustBury is on, and handed to the
// game log's custom-message seam. The start-up installs the seam; without
// one a record is dropped with one log line.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;

inline constexpr std::int32_t kLogCustBuryEvents = 4;

// The seam: receives the finished record text.
using TPlayerDiyMsg = void (*)(TPlayObject& player, const std::string& sEvent, const std::string& sRecord);

void SetPlayerDiyMsg(TPlayerDiyMsg fn);  // nullptr: none
// ProcessDiyMsg: sJson is the event's own JSON object (its action keys).
// Nothing is built while the reports are off; a text that is no JSON
// object is logged and dropped.
void ReportPlayerDiyMsg(TPlayObject& player, const std::string& sEvent, const std::string& sJson);
// The record as it is handed on ("" for a text that is no JSON object).
std::string BuildPlayerDiyRecord(TPlayObject& player, const std::string& sEvent, const std::string& sJson);
// The attack value of the records: the upper DC, MC or SC by the job (0, 1,
// 2); 0 for any other job.
std::int64_t GetLogRoleAtt(const TPlayObject& player);
// "_unlock_skills_" for a skill a player ("角色") or hero ("英雄") gained.
void DiyMsgAddSkill(TPlayObject& player, std::int32_t nSkillId);

}  // namespace quarn
