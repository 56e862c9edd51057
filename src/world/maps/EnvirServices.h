#pragma once
// Services the map code needs from higher layers, registered at start-up.
// Each may be left empty: the map then does the least (no text, no wake-up).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarn {

class TEnvirnoment;
class TCellCreature;
class TCellItem;
class TCellEvent;
struct TDoorInfo;

struct TEnvirServices {
  // Record builders of the ground: append one encoded record to `out`
  // (joined with "/"); viewer is null for the batched sends.
  std::function<void(TCellCreature* viewer, TCellItem* item, std::string& out)> SMItemShow;
  std::function<void(TCellCreature* viewer, TCellItem* item, std::string& out)> SMItemDispear;
  std::function<void(TCellCreature* viewer, TCellEvent* ev, std::string& out)> SMEventShow;
  std::function<void(TCellCreature* viewer, TCellEvent* ev, std::string& out)> SMEventDispear;
  // The client text coding of a joined list (identity when unset).
  std::function<std::string(const std::string&)> EncodeString;
  // Makes a monster of the map run (the map's monster manager).
  std::function<void(TEnvirnoment* envir, TCellCreature* mon)> AddRunMon;
  // Places the map's registered merchants and script NPCs and loads their
  // scripts, dropping those that find no cell (on the map's world thread).
  std::function<void(TEnvirnoment* envir)> InitializeNpcs;
  // Copies a source NPC onto a mirror map; returns the copy or null.
  std::function<TCellCreature*(TEnvirnoment* mirror, TCellCreature* sourceNpc)> CopyNpc;
  // Expiry queue of a newly placed ground item (the map run).
  std::function<void(TEnvirnoment* envir, int x, int y)> AddDeleteItem;
  // Mini-map number of a map file name (case-insensitive); 0 when none.
  std::function<std::int32_t(const std::string& fileName)> MiniMapNumber;
  // Map membership: the world thread's managers (installed with the world
  // threads). The add forms post to the map's thread when asked to.
  std::function<void(TEnvirnoment* envir, TCellCreature* obj, bool btOtherThr)> AddPlayer;
  std::function<void(TEnvirnoment* envir, TCellCreature* obj, bool btOtherThr)> AddMon;
  std::function<void(TEnvirnoment* envir, TCellCreature* obj)> DelPlayer;
  std::function<void(TEnvirnoment* envir, TCellCreature* obj)> DelMon;
  std::function<void(TEnvirnoment* envir, TCellCreature* obj)> AddMerchant;
  std::function<void(TEnvirnoment* envir, TCellCreature* obj)> DelMerchant;
  // Runs `write` (an NPC's move writing its map and cell) under the lock
  // that other threads' readers of the merchant list hold (unset: runs it).
  std::function<void(const std::function<void()>& write)> WriteNpcPlace;
  // Guild names of the live players of a map in guilds (last to first).
  std::function<std::vector<std::string>(TEnvirnoment* envir)> PlayerGuildNames;
  // The map-wide shout of the player manager.
  std::function<void(TEnvirnoment* envir, std::uint16_t wIdent, std::int32_t nX, std::int32_t nY, std::int32_t nWide,
                     std::uint8_t btFColor, std::uint8_t btBColor, const std::string& sMsg, const std::string& sMt,
                     TCellCreature* sender)>
      CryCry;
  // Creates the hidden NPC of a map quest (script sScript of "MapQuest_def\").
  std::function<TCellCreature*(TEnvirnoment* envir, const std::string& sScript)> CreateQuestNpc;
  // Whether a square touches a safe zone of the map (the start points).
  std::function<bool(const std::string& sMapName, std::int32_t nX, std::int32_t nY, std::int32_t nRange)>
      InSafeZoneEX;
  // Closes an open door and tells the players near it (the user engine).
  std::function<bool(TEnvirnoment* envir, TDoorInfo* door)> CloseDoor;
  // The standard name of a ground item's definition (unset: the item's name).
  std::function<std::string(TCellItem* item)> StdItemName;
  // Creates a visible border event on a map cell for a safe zone.
  std::function<bool(TEnvirnoment* envir, int x, int y, int nType, std::int64_t nTime, int nEffectId)>
      NewZoneEvent;
};

TEnvirServices& EnvirServices();

}  // namespace quarn
