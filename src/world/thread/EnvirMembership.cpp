// The map services the world threads provide: membership of a map's player
// and monster lists (posting to the owning thread when asked to), the guild
// names and shout of a map's players, and the start points' safe zones.
#include "foundation/Log.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/StartPointManage.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

// Cross-casts from the map's creature to the player interface. A null creature gives null
// silently; another kind of object gives null and a log line, and the callers then leave the list
// alone.
IWorldPlayer* AsPlayer(TEnvirnoment* e, TCellCreature* c) {
  auto* p = dynamic_cast<IWorldPlayer*>(c);
  if (!p && c)
    OutErrorLogF("Map %s: %s is not a player object; the player list is left as it is",
                 e ? e->sMapName.c_str() : "", c->m_sCharName.c_str());
  return p;
}

}  // namespace

void InstallWorldMapServices() {
  TEnvirServices& sv = EnvirServices();
  // The AddPlayer slot doubles as the mark that the services are in place, so a second call
  // changes nothing.
  if (sv.AddPlayer) return;
  sv.AddPlayer = [](TEnvirnoment* e, TCellCreature* c, bool other) {
    IWorldPlayer* p = AsPlayer(e, c);
    TEnvirThread* t = EnvirThreadOf(e);
    if (!p || !t) return;
    // Only the owning thread touches the player list directly; from elsewhere, or when other is
    // set, the addition is posted. The message carries the IWorldPlayer pointer, while TM_ADDMON
    // carries the TCellCreature one.
    if (other || !t->IsCurrentThread()) {
      t->PostMsg(TM_ADDPLAYER, reinterpret_cast<std::uint64_t>(e), p);
    } else if (TPlayManager* pm = t->PlayManageOf(e)) {
      pm->AddPlayer(p);
    }
  };
  sv.AddMon = [](TEnvirnoment* e, TCellCreature* c, bool other) {
    TEnvirThread* t = EnvirThreadOf(e);
    // Unlike a player, who is dropped when the map has no thread, a monster is then added
    // directly.
    if (t && (other || !t->IsCurrentThread()))
      t->PostMsg(TM_ADDMON, reinterpret_cast<std::uint64_t>(e), c);
    else
      WorldSubsystems().AddMon(e, c);
  };
  // Removal is never posted: it runs at once on the calling thread.
  sv.DelPlayer = [](TEnvirnoment* e, TCellCreature* c) {
    IWorldPlayer* p = AsPlayer(e, c);
    TPlayManager* pm = PlayManageOf(e);
    if (p && pm) pm->DelPlayer(p);
  };
  sv.DelMon = [](TEnvirnoment* e, TCellCreature* c) { WorldSubsystems().DelMon(e, c); };
  sv.AddMerchant = [](TEnvirnoment* e, TCellCreature* c) { WorldSubsystems().AddMerchant(e, c); };
  sv.DelMerchant = [](TEnvirnoment* e, TCellCreature* c) { WorldSubsystems().DelMerchant(e, c); };
  sv.PlayerGuildNames = [](TEnvirnoment* e) {
    std::vector<std::string> out;
    if (TPlayManager* pm = PlayManageOf(e))
      pm->ForEachPlayer([&](IWorldPlayer* p) {
        // A guild's name appears once for each of its living players here, so the list can hold
        // duplicates.
        if (ValidPlayer(p) && !p->Death() && !p->Ghost() && p->Guild()) out.push_back(p->GuildName());
      });
    return out;
  };
  sv.CryCry = [](TEnvirnoment* e, std::uint16_t wIdent, std::int32_t nX, std::int32_t nY, std::int32_t nWide,
                 std::uint8_t btFColor, std::uint8_t btBColor, const std::string& sMsg, const std::string& sMt,
                 TCellCreature* sender) {
    if (TPlayManager* pm = PlayManageOf(e))
      pm->CryCry(wIdent, nX, nY, nWide, btFColor, btBColor, sMsg, sMt, dynamic_cast<IWorldPlayer*>(sender));
  };
  // The manager takes the position first and the map last. Until one is set, no place counts as a
  // safe zone.
  sv.InSafeZoneEX = [](const std::string& sMap, std::int32_t x, std::int32_t y, std::int32_t r) {
    TStartPointManager* sp = StartPointMgr();
    return sp && sp->InSafeZoneEX(x, y, r, sMap);
  };
}

}  // namespace quarn
