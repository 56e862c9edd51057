#pragma once
// Map events: things placed on a cell for a limited time (burning ground,
// holy curtains, ice walls, stone piles, visual effects, the border marks of
// safe zones and confinements, custom-skill ground effects).
//
// A creator makes an event and hands it to the map's event manager
// (TEventManager::AddEvent), which owns it from then on: it runs the event
// every m_dwRunTick ms on the map's world thread, moves a closed event to
// its closed list and frees it 30 s after the close, so that code still
// holding it sees a consistent object until it notices the event has gone.
//
// The events that strike creatures live with the creature core; the ones
// here only stand on their cell.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/wire/ObjIdent.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/maps/CellObject.h"

namespace quarn {

class TEnvirnoment;
struct TStartPoint;

// Event types (ET_FIRE ...) are the game codes shared with the client.

class TEvent : public TCellEvent {
 public:
  static constexpr std::uint32_t kDefaultRunTick = 500;

  // Registers the event, opens it now and, when boVisible and on a map,
  // places it on its cell.
  TEvent(TEnvirnoment* tEnvir, std::int32_t nTX, std::int32_t nTY, std::int32_t nType, std::uint32_t dwETime,
         bool boVisible, std::int32_t nCenterX = 0, std::int32_t nCenterY = 0, std::int32_t nRange = 0,
         std::int32_t nDir = -1);
  ~TEvent() override;
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  // One run: lifetime, then the owner and creator checks.
  virtual void Run();
  // `c` while it lives on this event's world thread, else nullptr: an owner
  // or creator that went to a map of another thread is not read here.
  TCellCreature* HereOrNull(TCellCreature* c) const;
  // Leaves the cell and the map (m_boClosed is the caller's to set).
  void Close();
  // A full new lifetime from now.
  void RefreshTick();
  // The type shown to clients.
  std::int32_t GetShowType() const { return m_nEventType == ET_CustomMagic ? ET_Effect : m_nEventType; }
  // The custom magic a custom-skill ground event belongs to; 0 for others.
  virtual std::int32_t CustomMagicId() const { return 0; }

  TEnvirnoment* m_Envir = nullptr;
  Tick m_dwOpenStartTick = 0;
  Tick m_dwRunStart = 0;
  Tick m_dwCloseTick = 0;
  std::int32_t nVisibleFlag = 0;
  std::int32_t m_nEffectId = 0;
  TCellCreature* m_OwnBaseObject = nullptr;
  TCellCreature* m_Creater = nullptr;
  std::int32_t m_nX = 0, m_nY = 0;
  std::int32_t m_nCenterX = 0, m_nCenterY = 0;
  std::int32_t m_nEventSubType = 0;
  std::int32_t m_nEventParam = 0;
  std::uint32_t m_dwContinueTime = 0;
  std::uint32_t m_dwRunTick = kDefaultRunTick;
  std::int32_t m_nRange = 0;
  std::int32_t m_nEffectNum = 0;
  std::uint8_t m_btTopType = 0;
  std::uint8_t m_btShowType = 0;
  bool m_boVisible = false;
  bool m_boClosed = false;
  bool m_boActive = false;
  std::int32_t m_Dir = -1;
  TObjNodeInfor FStru;
  std::int32_t m_nHumLv = 0;
  std::uint8_t m_btDuranceType = 0;

 protected:
  // True when the owner no longer lives, or (boLeaveMap) stands on another map.
  bool OwnerGone(bool boLeaveMap) const;
  // Closes for good.
  void End() {
    m_boClosed = true;
    Close();
  }
};

class THolyCurtainEvent : public TEvent {
 public:
  THolyCurtainEvent(TEnvirnoment* Envir, std::int32_t nX, std::int32_t nY, std::int32_t nType, std::uint32_t nTime)
      : TEvent(Envir, nX, nY, nType, nTime, true) {}
};

class TPileStones : public TEvent {
 public:
  static constexpr std::int32_t kMaxStage = 5;
  TPileStones(TEnvirnoment* Envir, std::int32_t nX, std::int32_t nY, std::int32_t nType, std::uint32_t nTime)
      : TEvent(Envir, nX, nY, nType, nTime, true) {}
  // One more stage, up to five.
  void AddEventParam() {
    if (m_nEventParam < kMaxStage) ++m_nEventParam;
  }
};

class TEffectEvent : public TEvent {
 public:
  TEffectEvent(TEnvirnoment* Envir, std::int32_t iId, std::int32_t nX, std::int32_t nY, const std::string& sEffectId,
               std::uint32_t nTime);
  std::int32_t Id = 0;
  std::string EffectId;
};

class TEventManager {
 public:
  static constexpr Tick kFreeDelayMs = 30000;

  explicit TEventManager(TEnvirnoment* Owner) : m_pEnvir(Owner) {}
  // Frees every live and closed event.
  ~TEventManager();
  TEventManager(const TEventManager&) = delete;
  TEventManager& operator=(const TEventManager&) = delete;

  // One pass (map run): runs the due events, moves closed ones aside and
  // frees those closed more than 30 s ago.
  void Run();
  // Takes the event; any thread (start-up loaders add from theirs).
  void AddEvent(TEvent* Event);
  void AddEvent(std::unique_ptr<TEvent> Event) { AddEvent(Event.release()); }
  // The first effect event with that id, or nullptr.
  TEffectEvent* GetEffectEvent(std::int32_t iId, bool boClear = false);
  // The open custom-skill ground event of a magic on a cell, placed or
  // not (events without an effect stand on no cell); nullptr when none.
  TEvent* FindCustomMagicEvent(std::int32_t nX, std::int32_t nY, std::int32_t nMagicId);
  // Marks the effect event of that id closed and closes it; false: none.
  bool CloseEffectEvent(std::int32_t iId);
  // Border events of a zone on the named map (empty: the point's own map),
  // each of type ET_DURANCE; false when the map does not exist.
  bool NewSafeZoneEX(const TStartPoint& Pt, std::int32_t nCenterX, std::int32_t nCenterY, std::int32_t nRange,
                     const std::string& sMapName, std::uint32_t nTime, std::int32_t nEffectId, std::uint16_t wHumLv,
                     TCellCreature* Owner, std::uint8_t btDuranceType);

  // One border event of a zone on a map's manager (also the safe-zone builder's).
  static bool PlaceBorderEvent(TEnvirnoment* envir, std::int32_t x, std::int32_t y, std::int32_t nType,
                               std::uint32_t nTime, std::int32_t nEffectId, std::int32_t nCenterX,
                               std::int32_t nCenterY, std::int32_t nRange, std::uint16_t wHumLv,
                               TCellCreature* Owner, std::uint8_t btDuranceType);

  std::int32_t EventCount();
  std::int32_t ClosedCount();
  TEnvirnoment* Envir() const { return m_pEnvir; }

 private:
  std::recursive_mutex m_EventLock;
  std::vector<TEvent*> m_EventList;
  std::mutex m_ClosedLock;
  std::vector<TEvent*> m_ClosedEventList;
  TEnvirnoment* m_pEnvir;
};

// How a border event finds the map of another name (the map list, set at
// start-up; none set: only the manager's own map is known).
using TEventMapLookup = TEnvirnoment* (*)(const std::string& sMapName);
void SetEventMapLookup(TEventMapLookup fn);

}  // namespace quarn
