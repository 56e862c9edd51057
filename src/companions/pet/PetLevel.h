#pragma once
// The pet level table (g_PetLevel): per monster kind, rows of level bands
// giving the experience curve, the level attributes, the custom monster
// data, the look and the minimum walk and hit intervals of a pet. Filled
// once during start-up by the data loader (cfg_petlevel.xls), read-only
// afterwards: the world threads read it without a lock.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/records/PetLevel.h"

namespace quarn {

class TUserItem;

// The rows of one monster kind, in ascending order of nLevel1 (equal first
// levels keep the order they were added in).
class TPetLevel {
 public:
  explicit TPetLevel(std::int32_t nMonIdx) : nMonIdx(nMonIdx) {}
  void AddLevelRecord(const TPetLevelRecord* petlvlRecord);
  // The first row in list order covering nLevel (both ends included), or nullptr.
  const TPetLevelRecord* GetLevelRecord(std::int32_t nLevel) const;

  std::int32_t nMonIdx = 0;
  std::vector<const TPetLevelRecord*> Level;
};

// One attribute item of a row's sAttr: an attribute number (1 or more) and
// its formula.
struct TPetAttrItem {
  std::int32_t nId = 0;
  std::string sFormula;
};

class TPetLevelManager final : public IPetLevelManager {
 public:
  TPetLevelManager() = default;
  ~TPetLevelManager() override { Clear(); }
  TPetLevelManager(const TPetLevelManager&) = delete;
  TPetLevelManager& operator=(const TPetLevelManager&) = delete;

  void AddPetLevel(std::unique_ptr<TPetLevelRecord> record) override;
  // The row of a kind for a level; a kind without a table of its own uses
  // table 0. nullptr when nothing covers the level.
  const TPetLevelRecord* GetPetLevel(std::int32_t nMonIdx, std::int32_t nLevel) const;
  void Clear();
  // Setting a pet item's level by script leaves its attributes as they are.
  bool UpdatePetEggAttr(TUserItem* UserItem, std::int32_t iLevel, std::int32_t iReLevel, std::int64_t nExp) const;
  std::size_t KindCount() const { return PetLevelList.size(); }
  // The attribute items of a row of this table, split once when it was
  // added ("|" between items, "#" after the number; numbers below 1 and
  // texts that are not numbers left out).
  const std::vector<TPetAttrItem>& AttrItems(const TPetLevelRecord* r) const;

 private:
  std::map<std::int32_t, std::unique_ptr<TPetLevel>> PetLevelList;
  std::vector<std::unique_ptr<TPetLevelRecord>> m_Rows;  // owned until the table goes
  std::unordered_map<const TPetLevelRecord*, std::vector<TPetAttrItem>> m_Attrs;
};

// g_PetLevel: the table of the running service (nullptr outside it).
TPetLevelManager* PetLevelTable();
void SetPetLevelTable(TPetLevelManager* table);

// Evaluates a level formula: "L" (upper case) stands for nLevel, "R" for
// nReLevel; "+ - * / %" and parentheses. 0 for an empty formula or one that
// does not evaluate; the value is truncated toward zero.
std::int64_t FormulationResult(std::string_view sStr, std::int32_t nLevel, std::int32_t nReLevel);

}  // namespace quarn
