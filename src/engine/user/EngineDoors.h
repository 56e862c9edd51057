#pragma once
// Opening and closing map doors and telling the players in sight.
//
// Written over the map's own types (a map with GetDoor and GetMapCellInfo,
// cells with an object list of entries with btType and Creature(), and
// creatures with m_nLiveMarker, m_boGhost and m_wRaceServer), so that the
// engine does not depend on the map layer. The caller passes the view range
// (HUMVIEWRANGE) and the send: queue SendMsg on the creature's own queue.
// Runs on the map's world thread.
#include <cstdint>
#include <string_view>

#include "foundation/Clock.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn {

inline constexpr std::uint32_t kDoorLiveMarker = 0xFF55FF55u;
// A cell entry of a moving object (OS_MOVINGOBJECT).
inline constexpr std::uint8_t kDoorMovingObject = 2;

// Every live player (server race 0, not a ghost) standing within `range`
// cells of (nX, nY), both ends included, gets send(creature, wIdent, wX,
// nDoorX, nDoorY, nA, sMsg), with wIdent and wX as 16-bit unsigned values.
template <class Envir, class Send>
void SendDoorStatus(Envir* envir, std::int32_t range, std::int32_t nX, std::int32_t nY, std::int32_t wIdent,
                    std::int32_t wX, std::int32_t nDoorX, std::int32_t nDoorY, std::int32_t nA, std::string_view sMsg,
                    Send&& send) {
  if (!envir || range < 0) return;
  const std::uint16_t ident16 = static_cast<std::uint16_t>(wIdent);
  const std::uint16_t x16 = static_cast<std::uint16_t>(wX);
  for (std::int32_t x = nX - range; x <= nX + range; ++x)
    for (std::int32_t y = nY - range; y <= nY + range; ++y) {
      auto* cell = envir->GetMapCellInfo(x, y);
      if (!cell || !cell->ObjList) continue;
      for (auto* os : *cell->ObjList) {
        if (!os || os->btType != kDoorMovingObject) continue;
        auto* c = os->Creature();
        if (!c || c->m_nLiveMarker != kDoorLiveMarker || c->m_boGhost || c->m_wRaceServer != 0) continue;
        send(c, ident16, x16, nDoorX, nDoorY, nA, sMsg);
      }
    }
}

// False when there is no door at (nX, nY), it is open already, or it is
// held shut (bo01). Otherwise it opens at `now` and the players near hear it.
template <class Envir, class Send>
bool OpenDoor(Envir* envir, std::int32_t nX, std::int32_t nY, std::int32_t range, Tick now, Send&& send) {
  if (!envir) return false;
  auto* door = envir->GetDoor(nX, nY);
  if (!door || !door->Status || door->Status->boOpened || door->Status->bo01) return false;
  door->Status->boOpened = true;
  door->Status->dwOpenTick = now;
  SendDoorStatus(envir, range, nX, nY, RM_DOOROPEN, 0, nX, nY, 0, "", send);
  return true;
}

// False without a door or when it is not open.
template <class Envir, class Door, class Send>
bool CloseDoor(Envir* envir, Door* door, std::int32_t range, Send&& send) {
  if (!envir || !door || !door->Status || !door->Status->boOpened) return false;
  door->Status->boOpened = false;
  SendDoorStatus(envir, range, door->nX, door->nY, RM_DOORCLOSE, 0, door->nX, door->nY, 0, "", send);
  return true;
}

}  // namespace quarn
