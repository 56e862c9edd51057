// Automatic play: the client is told to start playing by itself from
// where the player stands.
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {
// The target kind of an automatic play start.
constexpr std::int32_t kAutoPlayTargetType = 50;
}  // namespace

void TPlayObject::StartAutoPlayGame() {
  std::string text;
  try {
    nlohmann::ordered_json j;
    j["mapID"] = m_PEnvir ? m_PEnvir->sMapName : m_sMapName;
    j["x"] = m_nCurrX.Get();
    j["y"] = m_nCurrY.Get();
    j["targetType"] = kAutoPlayTargetType;
    text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    SendDefMessage(SM_AUTOGOTO, 0, 0, 0, 0, text);
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("StartAutoPlayGame Err %s:%s", m_sCharName.c_str(), text.c_str()), e);
  }
}

void TPlayObject::StopAutoPlayGame() { SendDefMessage(SM_STOPAUTOATTACT, 0, 0, 0, 0, {}); }

}  // namespace quarn
