#pragma once
// The tables of the data loader that no other subsystem holds yet: the
// level table, the task list, the quiz list, the ranking configuration and
// the trading display keys. Each is built aside and put in place whole;
// the table it replaces goes to the delayed release (30 s), so a reader
// that took it just before keeps a whole table. Readers take a handle.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/records/ScriptHelpers.h"
#include "foundation/records/SharedRecords.h"

#include "world/abil/AbilSources.h"

namespace quarn {

// How long a replaced table stays whole after a reload.
inline constexpr int kReplacedTableSeconds = 30;

void DelayReleaseTable(std::shared_ptr<const void> old);

template <class T>
class TSwapTable {
 public:
  std::shared_ptr<const T> Get() const { return std::atomic_load(&m_cur); }
  // Puts `next` in place; the table it replaces goes to the delayed release.
  void Swap(std::shared_ptr<const T> next) {
    std::shared_ptr<const T> old = std::atomic_exchange(&m_cur, std::move(next));
    if (old) DelayReleaseTable(std::move(old));
  }

 private:
  std::shared_ptr<const T> m_cur;
};

// ---- "cfg_level.xls" ----
class TLevelList final : public IAbilLevelTable {
 public:
  std::vector<TAbilLevelRow> m_Rows;  // sheet order
  // The first row of the level.
  const TAbilLevelRow* FindLevel(std::int32_t nLevel) const override;
};

// ---- "cfg_newtask.xls" ----
// TNewTaskInfo and TTaskEffect: foundation/records/ScriptHelpers.h (the
// player reads the published copy).

// ---- "cfg_AntiRobotQuestion.xls" ----
struct TAntiRobotNode {
  std::int32_t nIdx = -1;
  std::int32_t nAnswer = -1;
  std::string sQuestionName;
  std::string sQuestion[4];
  std::string sBak;
};

// ---- ranking configuration (key "SortConfig" of "cfg_game_data.xls") ----
struct TSortConfig {
  std::int32_t iId = 0;
  std::uint8_t iJob = 0;
  std::uint8_t iType = 0;
  std::string sFieldName;
};
using TSortConfigList = std::vector<TSortConfig>;  // sheet order, ids unique

// ---- trading display keys (key "WendrixSellShowMoney") ----
struct TWendrixSellShowMoney {
  // money key -> display name, in first-set order (a repeated key replaces its name)
  std::vector<std::pair<std::string, std::string>> List;
  // The money keys of the trading queries (not 1 to 99, not starting with
  // "B" or "U"); letters, digits and "_" only. Bound as parameters by the
  // trading queries, never spliced into a statement.
  std::vector<std::string> VarKeys;
};

// ---- player-like monsters ("Envir/MonUseItems/*.txt", section "Info") ----
struct TPlayMonInfo {
  std::uint8_t btJob = 0;
  std::uint8_t btGender = 0;
  std::uint8_t btHair = 0;
  bool bDropItem = false;
  bool bNoDropUseItemEx = false;
  std::int32_t nDropUseItemRate = 0;
  std::int32_t nButchUserItemRate = 0;
  bool bButchUseItem = false;
  std::int32_t nButchItemCount = 0;
  std::int32_t nBodyLeathery = 0;
  std::int32_t nButchChargeClass = 0;
  std::int32_t nButchChargeCount = 0;
  bool bReadAllSkill = false;
  std::vector<std::string> SKillList;
  std::vector<std::string> EquipList;  // "<slot>#<item name>"
};
// File name (exact) -> its settings.
using TPlayMonSettings = std::unordered_map<std::string, std::shared_ptr<const TPlayMonInfo>>;

// ---- "cfg_equipstepdroprate.xls": step -> {btID step, nParam1, nParam2} ----
using TEquiStepRateList = std::map<std::int32_t, TAddAbilInfo>;

struct TLoaderTables {
  TSwapTable<TLevelList> LevelList;
  TSwapTable<std::vector<TNewTaskInfo>> NewTaskInfoList;
  TSwapTable<std::vector<TAntiRobotNode>> AntiRobotQuestion;
  TSwapTable<TSortConfigList> SortConfig;
  TSwapTable<TWendrixSellShowMoney> WendrixSellShowMoney;
  TSwapTable<TPlayMonSettings> PlayMonSettings;
  TSwapTable<TEquiStepRateList> EquiStepRateList;
};

// The process's tables (live for the whole process).
TLoaderTables& LoaderTables();

}  // namespace quarn
