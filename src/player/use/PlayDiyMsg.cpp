// The player's custom events built from its item changes.
#include "player/use/PlayDiyMsg.h"

#include <atomic>

#include <nlohmann/json.hpp>

#include "engine/startup/Placeholders.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

std::atomic<TPlayerDiyMsg> g_PlayerDiyMsg{nullptr};

void SendPlayerDiyMsg(TPlayObject& player, const std::string& sEvent, const nlohmann::json& j) {
  ReportPlayerDiyMsg(player, sEvent, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

void SetPlayerDiyMsg(TPlayerDiyMsg fn) { g_PlayerDiyMsg.store(fn); }

void ReportPlayerDiyMsg(TPlayObject& player, const std::string& sEvent, const std::string& sJson) {
  TPlayerDiyMsg fn = g_PlayerDiyMsg.load();
  if (fn == nullptr) {
    NotPresent("player event report", "ProcessDiyMsg " + sEvent);
    return;
  }
  fn(player, sEvent, sJson);
}

void TPlayObject::DiyMsgTakeOn(std::int32_t stdMode, std::int32_t idx, std::int32_t oldStdMode, std::int32_t oldIdx) {
  nlohmann::json j = nlohmann::json::object();
  j["equipment_type"] = stdMode;
  j["equipment_id"] = idx;
  j["pre_equipment_type"] = oldStdMode;
  j["pre_equipment_id"] = oldIdx;
  SendPlayerDiyMsg(*this, "_hold_equipment_", j);
}

}  // namespace quarn
