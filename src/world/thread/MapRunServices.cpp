/*
 * Plugs adapters into the function slots of the map layer, the event map lookup and the creature
 * core's castle fallback, each forwarding to the map, the event code, a creature's messages or the
 * world subsystems. Installing only assigns, and removal sets the same five hooks back to null.
 * The adapters keep no state of their own; the castle and the map list are asked afresh on each
 * call.
 */
#include "world/thread/MapRunServices.h"

#include <climits>

#include "engine/MsgManage.h"
#include "engine/user/EngineDoors.h"
#include "foundation/Clock.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/Event.h"
#include "world/maps/MapManager.h"
#include "world/maps/MapSettings.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

// The castle of the world subsystems, as the creature core asks it.
class TWorldCreatureCastle final : public ICreatureCastle {
 public:
  bool InWarArea(TEnvirnoment* envir, std::int32_t x, std::int32_t y) override {
    return WorldSubsystems().InCastleWarArea(envir, x, y);
  }
  TGuildWarSide WarSide(const ICreatureGuild* guild) override {
    // Mapped case by case, so the two enums need not share numbering; a value without a case
    // counts as None.
    switch (WorldSubsystems().CastleWarSide(guild)) {
      case TCastleWarSide::Attack: return TGuildWarSide::Attack;
      case TCastleWarSide::Defense: return TGuildWarSide::Defense;
      case TCastleWarSide::AttackAlly: return TGuildWarSide::AttackAlly;
      case TCastleWarSide::DefenseAlly: return TGuildWarSide::DefenseAlly;
      default: return TGuildWarSide::None;
    }
  }
};

TWorldCreatureCastle g_WorldCastle;

TEnvirnoment* FindMapByName(const std::string& sMapName) {
  // Fetched per call, so the lookup tolerates a map manager that is not there and answers null.
  TMapManager* maps = EnvirMapManager();
  return maps ? maps->FindMap(sMapName) : nullptr;
}

}  // namespace

void InstallMapRunServices() {
  TEnvirServices& sv = EnvirServices();
  sv.AddDeleteItem = [](TEnvirnoment* envir, int x, int y) {
    // Coordinates narrow to 16 bits and must lie in 0 to 65535: 65536 would wrap to 0.
    envir->AddDeleteItem(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
  };
  sv.CloseDoor = [](TEnvirnoment* envir, TDoorInfo* door) {
    return CloseDoor(envir, door, MapSettings().HUMVIEWRANGE,
                     [](TCellCreature* c, std::uint16_t ident, std::uint16_t wX, std::int32_t dx, std::int32_t dy,
                        std::int32_t nA, std::string_view sMsg) {
                       // An occupant that is not a TBaseObject gives null here and gets no
                       // message.
                       auto* b = dynamic_cast<TBaseObject*>(c);
                       if (b) b->Msg().SendMsg(b, ident, wX, dx, dy, nA, sMsg);
                     });
  };
  sv.NewZoneEvent = [](TEnvirnoment* envir, int x, int y, int nType, std::int64_t nTime, int nEffectId) {
    // Clamps before narrowing: -5 becomes 0 and 3000000000 becomes 2147483647. A bare cast would
    // turn -5 into 4294967291, a very long life.
    const std::uint32_t life = nTime < 0 ? 0u : nTime > INT32_MAX ? static_cast<std::uint32_t>(INT32_MAX)
                                                                   : static_cast<std::uint32_t>(nTime);
    return TEventManager::PlaceBorderEvent(envir, x, y, nType, life, nEffectId, 0, 0, 0, 0, nullptr, 0);
  };
  SetEventMapLookup(&FindMapByName);
  SetCreatureCastleFallback(&g_WorldCastle);
}

void RemoveMapRunServices() {
  TEnvirServices& sv = EnvirServices();
  sv.AddDeleteItem = nullptr;
  sv.CloseDoor = nullptr;
  sv.NewZoneEvent = nullptr;
  SetEventMapLookup(nullptr);
  SetCreatureCastleFallback(nullptr);
}

}  // namespace quarn
