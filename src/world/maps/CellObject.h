#pragma once
// What a map knows of the things that stand or lie on its cells.
//
// The map code never depends on the creature, item or event classes: it
// sees them through these small bases, which those classes derive from.
// Creatures expose the few fields the walk rules read as plain members (the
// walk tests run for every step of every creature) and the behaviour the
// view grids need as virtual calls.
#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/Clock.h"
#include "foundation/records/MapItem.h"
#include "world/maps/CretScanRec.h"
#include "world/maps/MapConsts.h"

namespace quarn {

class TEnvirnoment;
class IEnvirThread;

// Common root of everything a cell entry can hold.
class TCellObject {
 public:
  virtual ~TCellObject() = default;
};

// A creature as the maps see it. Its race, position and the flags a scan
// over the creatures in view reads are in TCellScanFields (mirrored into
// the creature's scan record).
class TCellCreature : public TCellObject, public TCellScanFields {
 public:
  static constexpr std::uint32_t kLiveMarker = 0xFF55FF55u;

  std::uint32_t m_nLiveMarker = kLiveMarker;  // cleared when the object is freed
  int m_nType = OBJ_MON;                      // kind: 0 player, 1 hero, 11 guard, 50 NPC, 51 monster ...
  std::string m_sCharName;
  std::string m_sUserID;                      // account / identity text, key of the view tables
  std::string m_sMapName;
  TEnvirnoment* m_PEnvir = nullptr;

  bool bo2B9 = true;                          // takes part in cell searches
  bool m_RealboFixedHideMode = false;
  bool m_boObMode = false;                    // observer mode
  bool m_boAddToMaped = false;
  bool MonRun = false;                        // in a monster manager's run table
  std::uint8_t m_btThrough = 0;               // bit 0: others may pass through it
  std::uint8_t m_btThroughHumStatus = 0;      // 1 passes all, 2 monsters, 3 players
  std::uint8_t m_btThroughStatus = 0;         // 1 passes players, 2 monsters
  // Player fields read by the walk rules.
  std::uint8_t m_btPermission = 0;
  bool m_boStallFlag = false;
  // Written by the owner thread; other threads ask whether a named player
  // is online.
  std::atomic<bool> m_boOffLinePlay{false};

  // The world thread that owns it since its last placement or hand-over;
  // nullptr before the first (any thread).
  virtual IEnvirThread* CellOwnerThread() const { return nullptr; }

  // Kind tests; the creature core refines them.
  virtual bool CheckPlayer() const { return m_nType == OBJ_GAMEPLAY; }
  virtual bool CheckMon() const { return m_nType == OBJ_MON; }
  virtual bool CheckNpc() const { return m_nType == OBJ_NPC; }
  virtual bool CheckGuild() const { return m_nType == OBJ_GUARD; }
  virtual bool CheckPlayMon() const { return m_nType == OBJ_PLAYMON; }
  // True when its master is a live player (a player's pet).
  virtual bool IsPlayerPet() const { return false; }
  // The creature stands in a safe zone.
  virtual bool InSafeZone() const { return false; }
  // Value of the player's quest flag nFlag (0 for other creatures).
  virtual std::int32_t QuestFlagStatus(std::int32_t /*nFlag*/) { return 0; }
  // The castle is at war and the creature stands in its war area.
  virtual bool InCastleWarArea() const { return false; }

  // Records a placement (2, 3, 1) or removal (-1, -2, -3) on a map.
  virtual void ModBaseEnvirFlag(std::int8_t /*nFlag*/) {}
  // Called after the creature was placed on a map (follower recall and the like).
  virtual void AfterAddToMap(TEnvirnoment* /*envir*/) {}

  // View bookkeeping of the view-range search.
  // Updates this creature's view of `other`; true when that changed it.
  virtual bool UpdateVisibleGay(TCellCreature* /*other*/) { return false; }
  virtual bool HasVisible(const std::string& /*account*/) const { return false; }
  virtual void RemoveVisible(const std::string& /*account*/) {}
  // Client notices to this (player) creature that `other` came or went.
  virtual void SMAppear(TCellCreature* /*other*/) {}
  virtual void SMDispear(TCellCreature* /*other*/) {}
};

// A ground item: the item record (name, number, look, count, owner and the
// item instance it carries) placed in a cell's list. The map reads only the
// record's cell fields; the drop code fills the rest.
class TCellItem : public TCellObject, public TMapItem {
 public:
  TCellItem() = default;
};

// A map event as the maps see it (the event classes derive from it).
class TCellEvent : public TCellObject {
 public:
  std::int32_t m_nEventType = 0;
  std::int64_t m_nDamage = 0;
  bool IsNew = false;
};

// A map route placed on a cell.
class TGateObj : public TCellObject {
 public:
  TEnvirnoment* DEnvir = nullptr;
  std::int32_t nDMapX = 0;
  std::int32_t nDMapY = 0;
  bool boFlag = false;
  std::string nTemGateIdx;
  Tick StartTime = 0;
  Tick DelTick = 0;
  std::int32_t MapConnectId = 0;
};

// One entry of a cell's list. m_nGridSlot is the entry's place in its view
// grid (-1 while unregistered), which makes grid removal constant time.
struct TOSObject {
  std::uint8_t btType = 0;
  TCellObject* CellObj = nullptr;
  Tick dwAddTime = 0;
  std::int32_t m_nGridSlot = -1;

  TCellCreature* Creature() const { return static_cast<TCellCreature*>(CellObj); }
  TCellItem* Item() const { return static_cast<TCellItem*>(CellObj); }
  TCellEvent* Event() const { return static_cast<TCellEvent*>(CellObj); }
  TGateObj* Gate() const { return static_cast<TGateObj*>(CellObj); }
};

// Liveness test of a creature reference taken from a cell, list or field.
// Until the identity registry answers it, the live marker decides.
using TCreatureLiveness = bool (*)(const TCellCreature*);
void SetCreatureLiveness(TCreatureLiveness fn);  // nullptr: the marker test
bool Valid(const TCellCreature* obj);

}  // namespace quarn
