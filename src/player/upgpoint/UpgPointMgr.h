#pragma once
// The attribute-point table (`G_UpgPointMgr`): the rows of
// Data\cfg_yxjiadian.xls with the client copy "cfg_yxjiadian", and the
// rules read from them, by which a player earns upgrade points on levelling
// up, spends them on an ability or an element and has them taken back.
//
// The sheet (column 0 decides the row's kind; a row whose column 0 is blank
// ends the table, "//" comments a row out):
//   level row:  0 the level (1..65535), 1 the points earned on reaching it;
//               the lowest level row is the level from which points are
//               earned and may be spent.
//   kind row:   0 the kind ("HP", "MP", "DC", "MC", "SC", "AC", "MAC",
//               "ATOM1".."ATOM7", any case), 1 what one step adds to it
//               (0..65535), 2 the points one step costs (1..65535, blank: 1).
// A row that breaks these rules is logged with its row number and left out
// of the rules (its cells still go into the client copy); a second row of
// the same level or kind is logged and the first one kept.
//
// The player's upgrade record is `FUpgradeObj`: `CanUseUpgPoint` the points
// earned, `UsedUpgPoint` those spent, `MaxUpgPointLevel` the highest level
// whose points were given, the seven ability and seven element values and
// the step counters (the elements share one). The player's fixed record
// fields mirror it after every change. Levels above the setup's highest
// attribute-point level (`nUpgradePointMaxLv`) earn nothing.
//
// A load publishes a whole new table only when the sheet was read; readers
// never lock, the replaced table is released 30 s later.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class TPlayObject;
class TUpgradeObj;
struct TQuestActionInfo;

inline constexpr const char* kUpgPointFile = "cfg_yxjiadian.xls";
inline constexpr const char* kUpgPointLabel = "cfg_yxjiadian";

// The kinds points are spent on, in the order of the script's names.
enum class TUpgKind : std::uint8_t { HP, MP, DC, MC, SC, AC, MAC, Atom1, Atom2, Atom3, Atom4, Atom5, Atom6, Atom7 };
inline constexpr std::size_t kUpgKindCount = 14;

// The kind of a script's kind name; false for any other text.
bool UpgKindByName(std::string_view name, TUpgKind& out);

struct TUpgStepRule {
  bool boSet = false;        // a row gave this kind
  std::int32_t nValue = 0;   // added by one step
  std::int32_t nCost = 1;    // points one step costs
};

struct TUpgRules {
  std::map<std::int32_t, std::int32_t> LevelPoints;  // level -> points earned on reaching it
  std::array<TUpgStepRule, kUpgKindCount> Steps{};
  // The lowest level of the level rows; 0 when there is none.
  std::int32_t MinLevel() const { return LevelPoints.empty() ? 0 : LevelPoints.begin()->first; }
};

// What a spending request came to.
enum class TUpgUseResult : std::uint8_t {
  Spent,        // the points were spent and the abilities recalculated
  BadRequest,   // unknown kind, or a count or cost below 1
  NoRule,       // the table has no row for the kind
  NotAllowed,   // below the minimum level, or nothing left to spend
  NotEnough,    // fewer points left than the steps cost
};

class TUpgPointMgr {
 public:
  using TRow = std::vector<std::string>;
  using TTable = std::vector<TRow>;

  TUpgPointMgr();
  ~TUpgPointMgr();
  TUpgPointMgr(const TUpgPointMgr&) = delete;
  TUpgPointMgr& operator=(const TUpgPointMgr&) = delete;

  // Reads the sheet under the shared workbook's lock and the client copy
  // list's lock, stores its version (the file's digest) with the copy and
  // publishes the rows and their rules. The row at which the scan stopped;
  // -1 when the file is missing or does not read (the table and the copy in
  // use stay).
  int LoadConfig();

  // The table in use (valid for at least 30 s after a later load).
  const TTable& Rows() const { return Cur().Rows; }
  std::size_t Count() const { return Rows().size(); }
  const TUpgRules& Rules() const { return Cur().Rules; }

  // The player may still spend points: a level row exists, the player's
  // level is at least the lowest one, and fewer points are spent than earned.
  bool OnCheckPlayerUseUpgPoint(TPlayObject& player) const;
  // The player has spent points or holds upgrades that a reset would clear.
  bool OnCheckPlayerCleanUpgPoint(TPlayObject& player) const;

  // Spends points as the script line asks: kind sParam1, steps sParam2
  // (default 1), points per step sParam3 (default 0: the kind row's cost).
  // All steps or none: only when the player may spend (see above) and the
  // points left cover every step. The record is updated at once (the batch
  // never spans a later call), the abilities recalculated and sent.
  TUpgUseResult OnPlayerBatchUseUpgPoint(TPlayObject& player, const TQuestActionInfo& action) const;

  // Takes back every spent upgrade point: nothing is spent any more, the
  // values and counters are 0, the abilities are recalculated and sent, and
  // the player is told. The earned points stay.
  void OnPlayerBatchCleanUpgPoint(TPlayObject& player) const;

  // After a level change: the points of every level row above the highest
  // level already paid up to the player's level (at most the setup's
  // highest attribute-point level) are earned.
  void OnPlayerLevelUp(TPlayObject& player) const;

 private:
  struct TSnapshot {
    TTable Rows;
    TUpgRules Rules;
  };
  const TSnapshot& Cur() const { return *m_cur.load(std::memory_order_acquire); }

  std::atomic<const TSnapshot*> m_cur{nullptr};
  std::unique_ptr<TSnapshot> m_own;
  std::mutex m_writeMu;
};

// The player's upgrade record, made empty when it has none.
TUpgradeObj& PlayerUpgradeRecord(TPlayObject& player);
// Copies the upgrade record into the player's fixed record fields (each
// value kept within its field).
void MirrorUpgradeRecord(TPlayObject& player);
// The upgrade record's share of the abilities: the seven ability values to
// the upper DC, MC, SC, AC and MAC bounds and to maximum HP and MP, the
// elements to the element attacks (fire, ice, thunder, wind, holy, dark,
// phantom as elements 1..7).
void AddUpgradeAbil(TPlayObject& player);

// The process's table, made with the managers of the service start.
TUpgPointMgr* UpgPointMgr();
void SetUpgPointMgr(TUpgPointMgr* m);
void CreateUpgPointMgr();
void FreeUpgPointMgr();

}  // namespace quarn
