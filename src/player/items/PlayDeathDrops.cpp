// What a player's bag loses at death: the bag's own rules decide which
// items fall (or vanish on maps that say so); each lost item may start the
// map's scatter event.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "items/bag/Bagt.h"
#include "items/body/BodyOwner.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "world/maps/MapSideTables.h"

namespace quarn {

namespace {

// The map event of an item lost from the bag at death.
constexpr std::int32_t kBagScatterEvent = 6;

}  // namespace

bool TPlayObject::ScatterBagItems(TBaseObject* ItemOfCreat) {
  try {
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg || !m_PEnvir) return false;
    const TMapFlag& f = m_PEnvir->Flag;
    if (f.boFightZone || (f.boFight3Zone && !f.boFight3ZoneDropItem) || f.boFight4Zone || f.boFIGHT5Zone ||
        f.boNODROPITEM)
      return false;
    if (Abil().GetLevel() < cfg->nDropPlayLevel) return false;
    const TBodyPowers& pw = BodyPowers();
    if (pw.m_boAngryRing || pw.m_boNoDropItem) return false;
    const bool whole = cfg->boDieRedScatterBagAll && Abil().PKLevel() > 1;
    std::vector<std::pair<std::string, std::string>> lost;
    Bagt().DropItem(ItemOfCreat, whole, lost, f.boDELDROPITEM);
    if (cfg->boMapEvent && MapSideTables().MapEventOn(kBagScatterEvent)) {
      for (const auto& [name, makeIndex] : lost) {
        m_sScatterItemName = name;
        m_nScatterItemX = m_nCurrX;
        m_nScatterItemY = m_nCurrY;
        CheckMapEvent(kBagScatterEvent);
      }
    }
    return !lost.empty();
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::ScatterBagItems", e);
  } catch (...) {
    OutErrorLog("[Exception] TPlayObject::ScatterBagItems");
  }
  return false;
}

}  // namespace quarn
