// The player's custom event reports and the events built from its item
// and skill changes.
#include "player/use/PlayDiyMsg.h"

#include <atomic>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// Atomic, so the seam can be installed or cleared while other threads report events.
std::atomic<TPlayerDiyMsg> g_PlayerDiyMsg{nullptr};
// The longest event text taken in.
constexpr std::size_t kDiyEventMaxBytes = 16384;

void SendPlayerDiyMsg(TPlayObject& player, const std::string& sEvent, const nlohmann::ordered_json& j) {
  // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
  // would throw on such text.
  ReportPlayerDiyMsg(player, sEvent, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool DiyEventsOn() {
  const TConfigRuntime& rt = g_DataConfig->Runtime();
  // Tests one bit of the setting: 5 turns the events on, 3 does not.
  return (rt.nLogCustBury.load() & kLogCustBuryEvents) != 0;
}

}  // namespace

void SetPlayerDiyMsg(TPlayerDiyMsg fn) { g_PlayerDiyMsg.store(fn); }

std::int64_t GetLogRoleAtt(const TPlayObject& player) {
  // The cast is needed only because Abil() is called on a non-const player; the values are just
  // read.
  const MyAbil& a = const_cast<TPlayObject&>(player).Abil();
  switch (player.m_btJob) {
    case 0: return a.GetDc2();
    case 1: return a.GetMc2();
    case 2: return a.GetSc2();
    default: return 0;
  }
}

std::string BuildPlayerDiyRecord(TPlayObject& player, const std::string& sEvent, const std::string& sJson) {
  // An oversized text gives the same empty result as one that is no JSON object, so the caller
  // logs and drops both alike.
  if (sJson.size() > kDiyEventMaxBytes) return {};
  // With exceptions off, a syntax error yields a discarded value. That is no object either, so the
  // next test catches it together with arrays and plain values.
  nlohmann::ordered_json map = nlohmann::ordered_json::parse(sJson, nullptr, false);
  if (!map.is_object()) return {};
  const TGameConfig* cfg = g_DataConfig.Get();
  // The role's data is written after the event's own keys and replaces any of the same name, so an
  // event cannot supply its own `role_id` or `job_id`.
  map["role_id"] = player.m_sUserID;
  map["role_name"] = player.m_sCharName;
  map["role_level"] = player.Abil().GetLevel();
  map["consumable_grade"] = player.m_btReLevel;
  map["role_att"] = GetLogRoleAtt(player);
  map["job_id"] = player.m_btJob;
  map["job_name"] = GetjobName(player.m_btJob);
  map["servid"] = cfg ? cfg->nServerId : 0;
  map["server_name"] = g_DataConfig->Runtime().sRegionServerName.Get();
  nlohmann::ordered_json rec;
  rec["event_name"] = sEvent;
  rec["map"] = std::move(map);
  return rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void ReportPlayerDiyMsg(TPlayObject& player, const std::string& sEvent, const std::string& sJson) {
  if (!DiyEventsOn()) return;
  const std::string rec = BuildPlayerDiyRecord(player, sEvent, sJson);
  if (rec.empty()) {
    OutErrorLog("ProcessDiyMsg " + sEvent + ": the event is no JSON object; dropped");
    return;
  }
  // Loaded once, so the null test and the call see the same pointer even if the seam is changed in
  // between.
  TPlayerDiyMsg fn = g_PlayerDiyMsg.load();
  if (fn == nullptr) {
    NotPresent("game log", "LogDiyMsg (custom event records are dropped)");
    return;
  }
  fn(player, sEvent, rec);
}

void DiyMsgAddSkill(TPlayObject& player, std::int32_t nSkillId) {
  // ReportPlayerDiyMsg tests this again; testing here avoids building the JSON while events are
  // off.
  if (!DiyEventsOn()) return;
  nlohmann::ordered_json j;
  j["skill_id"] = nSkillId;
  // The hero test comes first; for an object that is neither hero nor player the key is left out.
  if (player.CheckHero())
    j["unlock_object"] = "英雄";
  else if (player.m_wRaceServer == RC_PLAYOBJECT)
    j["unlock_object"] = "角色";
  SendPlayerDiyMsg(player, "_unlock_skills_", j);
}

void TPlayObject::DiyMsgTakeOn(std::int32_t stdMode, std::int32_t idx, std::int32_t oldStdMode, std::int32_t oldIdx) {
  if (!DiyEventsOn()) return;
  nlohmann::ordered_json j;
  j["equipment_type"] = stdMode;
  j["equipment_id"] = idx;
  j["pre_equipment_type"] = oldStdMode;
  j["pre_equipment_id"] = oldIdx;
  SendPlayerDiyMsg(*this, "_hold_equipment_", j);
}

}  // namespace quarn
