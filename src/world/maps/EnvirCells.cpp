// Placing, removing and moving cell entries.
#include <algorithm>
#include <stdexcept>

#include "foundation/Backtrace.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "world/maps/Envir.h"
#include "world/maps/WalkRules.h"

namespace quarn {

namespace {

// Puts typed entries on map cells, takes them off and moves creatures between cells. A cell's
// entry list is created on first use, and an entry is also registered in the view grid through
// UpdateGridObj and RemoveGridObj, so both registrations must change together. Deleting an entry
// frees the record alone, not the object it points to. A move checks the target cell before it
// touches the source, then carries the same entry across.
const char kGoldName[] = "金币";
constexpr std::int32_t kGoldPileMax = 2000;

// Later entries shift down by one, so a loop that continues must look at the same index again.
// Nothing is freed here.
void EraseEntry(std::vector<TOSObject*>& list, size_t i) { list.erase(list.begin() + static_cast<long>(i)); }

}  // namespace

// Returns obj when it is placed or was already in the cell, the existing pile when gold was merged
// into it, and nullptr on refusal. After a merge obj itself is not on the map.
TCellObject* TEnvirnoment::AddToMap(std::int32_t nX, std::int32_t nY, std::uint8_t btType, TCellObject* obj,
                                    std::int32_t nCellItemCount) {
  TCellObject* result = nullptr;
  try {
    TMapCellinfo* cell = GetMapCellInfo(nX, nY);
    if (!cell || !cell->FlagCanMove() || !obj) return nullptr;
    if (!cell->ObjList) {
      cell->ObjList = new std::vector<TOSObject*>;
    } else {
      if (btType == OS_ITEMOBJECT) {
        auto* item = static_cast<TCellItem*>(obj);
        if (item->Name == kGoldName) {
          for (TOSObject* e : *cell->ObjList) {
            if (!e || e->btType != OS_ITEMOBJECT) continue;
            TCellItem* pile = e->Item();
            if (pile->Name != kGoldName) continue;
            // A pile of 1500 takes 400 more (1900), but 600 would give 2100, so the search goes on
            // to the next pile. The sum is 64-bit so that it cannot overflow before the
            // comparison.
            if (std::int64_t(pile->Count) + item->Count > kGoldPileMax) continue;
            pile->Count += item->Count;
            pile->Looks = static_cast<std::uint32_t>(GetGoldShape(pile->Count));
            pile->AniCount = 0;
            pile->Reserved = 0;
            e->dwAddTime = GetTickCount64();
            return pile;
          }
        }
        // The limit uses the caller's count and applies only where the cell already has a list.
        // Merged gold has returned by now and is not limited.
        if (nCellItemCount > 5) return nullptr;
      }
      if (btType == OS_MOVINGOBJECT) {
        for (TOSObject* e : *cell->ObjList) {
          // A creature may have only one entry per cell. A repeat is logged with the call stack
          // and reported as success, without a second entry or another AfterAddToMap.
          if (e && e->btType == OS_MOVINGOBJECT && e->CellObj == obj) {
            auto* c = static_cast<TCellCreature*>(obj);
            OutDebugLog(StrFormat(">>>>>TEnvirnoment.AddToMap Find Object(%s-%s),%s-%s,%d-%d", c->m_sUserID.c_str(),
                                  c->m_sCharName.c_str(), c->m_sMapName.c_str(), sMapName.c_str(), c->m_nCurrX.Get(),
                                  c->m_nCurrY.Get()) +
                        "\r\n" + CurrentStackText());
            return obj;
          }
        }
      }
    }
    // The grid slot must start at -1, because UpdateGridObj throws on an entry that already has a
    // slot.
    auto* entry = new TOSObject{btType, obj, GetTickCount64(), -1};
    if (btType == OS_MOVINGOBJECT) static_cast<TCellCreature*>(obj)->ModBaseEnvirFlag(2);
    cell->ObjList->push_back(entry);
    UpdateGridObj(static_cast<std::uint16_t>(nX), static_cast<std::uint16_t>(nY), entry, true);
    result = obj;
    if (btType == OS_MOVINGOBJECT) {
      auto* c = static_cast<TCellCreature*>(obj);
      // Set before the hook, so AfterAddToMap already sees the creature as placed, with its cell
      // and grid entries in place.
      c->m_boAddToMaped = true;
      c->AfterAddToMap(this);
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TEnvirnoment::AddToMap", e);
  }
  return result;
}

// Returns 1 when something was removed, -1 when nothing matched, -2 when the cell has no list and
// 0 when there is no cell. All matching entries go, and null ones are swept out on the way.
std::int32_t TEnvirnoment::DeleteFromMap(std::int32_t nX, std::int32_t nY, std::uint8_t btType, TCellObject* obj) {
  TMapCellinfo* cell = GetMapCellInfo(nX, nY);
  if (!cell) return 0;
  if (!cell->ObjList) return -2;
  std::int32_t result = -1;
  try {
    auto& list = *cell->ObjList;
    for (size_t i = 0; i < list.size();) {
      TOSObject* e = list[i];
      if (!e) {
        EraseEntry(list, i);
        continue;
      }
      if (e->btType == btType && e->CellObj == obj) {
        if (btType == OS_MOVINGOBJECT) e->Creature()->ModBaseEnvirFlag(-2);
        EraseEntry(list, i);
        // Must come before the delete: it reads the entry's slot, and the hide text is built from
        // the object behind it.
        RemoveGridObj(static_cast<std::uint16_t>(nX), static_cast<std::uint16_t>(nY), e, true);
        delete e;
        result = 1;
        continue;
      }
      ++i;
    }
    if (list.empty()) {
      delete cell->ObjList;
      // Clearing the pointer lets AddToMap create a new list and makes a repeated removal return
      // -2.
      cell->ObjList = nullptr;
    }
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TEnvirnoment::DeleteFromMap -> Except 2 ** %d", btType), e);
  }
  return result;
}

// Removes just the first entry of the given type, whatever object it holds.
void TEnvirnoment::DeleteFromMap(std::int32_t nX, std::int32_t nY, std::uint8_t btType) {
  TMapCellinfo* cell = GetMapCellInfo(nX, nY);
  if (!cell || !cell->ObjList) return;
  try {
    auto& list = *cell->ObjList;
    for (size_t i = 0; i < list.size(); ++i) {
      TOSObject* e = list[i];
      if (!e || e->btType != btType) continue;
      if (btType == OS_MOVINGOBJECT) e->Creature()->ModBaseEnvirFlag(-3);
      EraseEntry(list, i);
      RemoveGridObj(static_cast<std::uint16_t>(nX), static_cast<std::uint16_t>(nY), e, true);
      delete e;
      break;  // the emptied list is kept
    }
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TEnvirnoment::DeleteFromMap -> Except 2 ** %d", btType), e);
  }
}

namespace {

// Passing rules of a creature move for a creature `o` on the target cell.
// True when `o` is passed over.
bool MovePasses(const TMapSettings& s, const TMapFlag& f, TCellCreature* mover, const TOSObject* e,
                TCellCreature* o, bool bIsRun, walk::LazyNow& now) {
  using namespace walk;
  // Only a valid mover is dereferenced below. A false result does not block by itself; the caller
  // still asks IsBlocking.
  const bool moverValid = Valid(mover);
  const bool moverPlayer = moverValid && IsPlayerRace(mover);
  if ((ThroughFlag(o) || RecentlyPlaced(s, e, now)) && moverPlayer) return true;
  if (moverValid) {
    const std::uint8_t h = mover->m_btThroughHumStatus;
    // The two status fields number their cases differently: here 1 passes everyone and 3 players,
    // while in m_btThroughStatus 1 means players. 2 means monsters in both.
    if (h == 1 || (h == 2 && o->CheckMon()) || (h == 3 && o->CheckPlayer())) return true;
    const std::uint8_t t = mover->m_btThroughStatus;
    if ((t == 1 && o->CheckPlayer()) || (t == 2 && o->CheckMon())) return true;
  }
  if (moverPlayer) {
    if (mover->m_btPermission >= 6) return true;
    // Placed after the through-status and permission checks, so those still pass in a war area,
    // but ahead of all the run settings below.
    if (InWarArea(s, o)) return false;
    if (o->CheckPlayer()) {
      const bool safe = o->InSafeZone();
      // The stall and offline bans are tested before boSafeZoneRunAll, so they win when both are
      // on.
      if (safe && s.boDisRunSafeZoneStall && o->m_boStallFlag) return false;
      if (safe && s.boDisRunSafeZoneOffline && o->m_boOffLinePlay) return false;
      if (safe && s.boSafeZoneRunAll) return true;
      // The map's veto beats both permissions: with boRunHuman and boNORUNHUMAN set, the result is
      // false.
      return (s.boRunHuman || f.boRUNHUMAN) && !f.boNORUNHUMAN;
    }
    // With the setting off, a pet is not refused here but falls through to the later rules.
    if (o->IsPlayerPet() && s.boHumRunCort) return true;
    if (IsNpcRace(o)) {
      if (o->InSafeZone()) {
        if (s.boDisRunSafeZoneNpc) return false;
        return s.boSafeZoneRunAll || s.boRunNpc;
      }
      return s.boRunNpc;
    }
    if (o->m_nType == OBJ_PICKUPMON) return true;
    if (IsGuardRace(o)) return s.boRunGuard;
    // With boRunMon off, a walking step depends on boWalkMON alone, even if the map sets boRUNMON;
    // a running step would pass there unless boNORUNMON is set.
    if (bIsRun || s.boRunMon) return (s.boRunMon || f.boRUNMON) && !f.boNORUNMON;
    return f.boWalkMON;
  }
  if (moverValid && mover->IsPlayerPet()) {
    if (o->CheckMon() && (ThroughFlag(o) || s.boCortRunMon)) return true;
    if (o->CheckPlayer() && s.boCortRunHum) return true;
  }
  return false;
}

}  // namespace

// Returns 1 when moved, -1 when the target terrain forbids it, and 0 for a missing cell, no
// creature or a blocked target. boFlag skips the occupant check but not the terrain check.
std::int32_t TEnvirnoment::MoveToMovingObject(std::int32_t nCX, std::int32_t nCY, TCellCreature* Cert,
                                              std::int32_t nX, std::int32_t nY, bool boFlag, bool bIsRun) {
  std::int32_t result = 0;
  try {
    TMapCellinfo* target = GetMapCellInfo(nX, nY);
    if (!target || !Cert) return 0;
    if (!target->FlagCanMove()) return -1;
    walk::LazyNow lazyNow;
    if (!boFlag && target->ObjList) {
      const TMapSettings& s = MapSettings();
      for (TOSObject* e : *target->ObjList) {
        if (!e || e->btType != OS_MOVINGOBJECT) continue;
        TCellCreature* o = e->Creature();
        if (!Valid(o) || o == Cert) continue;
        if (MovePasses(s, Flag, Cert, e, o, bIsRun, lazyNow)) continue;
        if (walk::IsBlocking(s, o)) return 0;
      }
    }
    TOSObject* moved = nullptr;  // the mover's entry, reused on the target
    // A creature not found in the source cell is still placed on the target, with a new entry.
    if (TMapCellinfo* src = GetMapCellInfo(nCX, nCY); src && src->ObjList) {
      auto& list = *src->ObjList;
      TCellCreature* lastSeen = nullptr;
      bool logged = false;
      size_t passed = 0;
      for (size_t i = 0; i < list.size();) {
        TOSObject* e = list[i];
        if (e && e->btType == OS_MOVINGOBJECT && e->CellObj == Cert) {
          Cert->ModBaseEnvirFlag(-1);
          EraseEntry(list, i);
          RemoveGridObj(static_cast<std::uint16_t>(nCX), static_cast<std::uint16_t>(nCY), e, false);
          // The first entry found is kept for reuse; further duplicates of the creature are freed.
          if (moved)
            delete e;
          else
            moved = e;
          continue;
        }
        if (e && e->btType == OS_MOVINGOBJECT) lastSeen = e->Creature();
        ++i;
        // A diagnostic for crowded cells: it fires at most once, at the 101st entry that stays,
        // and does not stop the scan.
        if (++passed > 100 && !logged) {
          logged = true;
          if (Valid(lastSeen) && Valid(Cert))
            OutErrorLog(StrFormat(
                "chk>>> MoveToMovingObject, i=%d, ObjList.Count=%d, BaseObj[name=%s, x=%d, "
                "y=%d], CertObj[name=%s, x=%d, y=%d]",
                101, static_cast<int>(list.size()), lastSeen->m_sCharName.c_str(), lastSeen->m_nCurrX.Get(),
                lastSeen->m_nCurrY.Get(), Cert->m_sCharName.c_str(), Cert->m_nCurrX.Get(), Cert->m_nCurrY.Get()));
        }
      }
      if (list.empty()) {
        delete src->ObjList;
        src->ObjList = nullptr;
      }
    }
    // The source cell may be the target (a step onto the same cell).
    target = GetMapCellInfo(nX, nY);
    // On a step within one cell, the source cleanup may just have freed this very list.
    if (!target->ObjList) target->ObjList = new std::vector<TOSObject*>;
    TOSObject* entry = moved ? moved : new TOSObject{OS_MOVINGOBJECT, Cert, 0, -1};
    entry->dwAddTime = lazyNow.Get();
    target->ObjList->push_back(entry);
    Cert->ModBaseEnvirFlag(3);
    UpdateGridObj(static_cast<std::uint16_t>(nX), static_cast<std::uint16_t>(nY), entry, false);
    result = 1;
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TEnvirnoment::MoveToMovingObject %s, %s, %d, %d", sMapName.c_str(),
                          Cert ? Cert->m_sCharName.c_str() : "", nCX, nCY),
                e);
  }
  return result;
}

}  // namespace quarn
