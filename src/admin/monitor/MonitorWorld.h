#pragma once
// What the console's monitor forms copy from and write to the world: rows
// of the online players or heroes, one player's full view, its save and
// its kick. Each runs as one call on every world thread (WorldAsk.h); on
// each thread only that thread's own objects are read or written, and a
// write acts on the object named by its identity only where it lives and
// only while it passes the liveness test. The main loop reads no world
// object.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "admin/monitor/WorldAsk.h"
#include "foundation/wire/ObjIdent.h"

namespace quarn {

// One row of the online monitor, copied on the object's own thread.
struct TMonitorRow {
  TObjNodeInfor ident;
  std::string name;
  std::int32_t gender = 0, job = 0, level = 0;
  std::string map;
  std::int32_t x = 0, y = 0;
  std::string account, userId, ip;
  std::int32_t permission = 0;
  std::int64_t payment = 0;
  std::string kind;  // "Dummy", "Player", "Hero" or ""
};

struct TMonitorSnapshot {
  bool answered = false;  // every world thread answered within the wait
  std::size_t count = 0;  // every listed object, ghosts too
  std::vector<TMonitorRow> rows;  // the objects that are no ghost, joined, each once
};
// The players (dummies too) or the heroes of every world thread, in thread
// order and each thread's list order; an object met twice is listed once.
TMonitorSnapshot TakeOnlineSnapshot(const TWorldAskSeams& seams, bool heroes);

// On a world thread: the rows of its own players or heroes (ghosts left
// out) and, in `listed`, how many it lists (ghosts too).
std::vector<TMonitorRow> CopyOwnRows(bool heroes, std::size_t* listed);

// A name look-up: players by exact name, heroes with ASCII letters
// compared without case.
struct TMonitorFind {
  bool answered = false;
  bool found = false;
  TMonitorRow row;
};
TMonitorFind FindOnlineByName(const TWorldAskSeams& seams, const std::string& name, bool hero);

// One row of an item grid: the ten cells after the first (name, make index,
// durability, the five attack/defence pairs, added values).
using TItemCells = std::array<std::string, 9>;
struct TItemRow {
  bool present = false;  // an item with a definition
  TItemCells cells{};
};

// Everything the player info form shows, copied on the object's thread.
struct TPlayerInfoView {
  std::string name, map, mapDesc, account, userId, ip;
  std::int32_t x = 0, y = 0;
  std::int64_t logonUnix = 0;
  std::uint64_t logonTick = 0;
  std::int32_t level = 0, pkPoint = 0, bonusPoint = 0;
  std::int64_t exp = 0, bonusUsed = 0;
  std::map<std::int32_t, std::int64_t> money;  // currency id -> balance (1..6 and each money type)
  bool gm = false, superMan = false, observer = false;
  bool death = false, ghost = false;
  bool isPlayer = false;  // a player or dummy (not a hero)
  std::string dc, mc, sc, ac, mac, hp, mp;
  std::vector<TItemRow> worn;  // the 151 slots of the shown page
  std::vector<TItemRow> bag, storage;
  // After a save: the currencies whose change the player refused.
  std::vector<std::int32_t> moneyRefused;
};

enum class TWorldResult : std::uint8_t { Done, Gone, NoAnswer };

TWorldResult CopyPlayerInfo(const TWorldAskSeams& seams, const TObjNodeInfor& ident, TPlayerInfoView& out);
// On a world thread: the view of one of its own objects; false when none
// of its maps lists it.
bool CopyOwnPlayerInfo(const TObjNodeInfor& ident, TPlayerInfoView& out);

// The changes of a save; a field left empty is not written.
struct TPlayerInfoSave {
  std::optional<std::int32_t> level, pkPoint;
  // Players and dummies only:
  std::map<std::int32_t, std::int64_t> money;  // currency id -> new balance ("=")
  std::optional<std::int32_t> bonusPoint;
  std::optional<bool> gm, superMan, observer;
  // After the save: the object's view (out of the same call).
  bool wantView = true;
};
TWorldResult SavePlayerInfo(const TWorldAskSeams& seams, const TObjNodeInfor& ident, const TPlayerInfoSave& save,
                            TPlayerInfoView* after);

// Sets the emergency close of the object (code) on its own thread.
inline constexpr std::uint8_t kAdminKickCode = 21;
TWorldResult KickOnlineObject(const TWorldAskSeams& seams, const TObjNodeInfor& ident);

// The worn slot names (slots 0..150; "" for a slot without one).
const char* WornSlotName(int slot);

}  // namespace quarn
