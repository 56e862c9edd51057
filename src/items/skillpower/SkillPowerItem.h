#pragma once
// The item skill power table (`g_SkillPowerItem`): per item definition, an
// attack value added when its wearer casts a magic and a defence value
// subtracted when its wearer is struck by it, for magic ids 1 to 2999.
// Kept in "Envir\SkillPowerItemList.txt" beside the program (INI: one
// section per item name, keys "Attack<id>" and "Defense<id>").
//
// Readers (any thread) never lock: every change builds a new table aside
// and publishes it whole; the replaced one is released later.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarn {

inline constexpr int kSkillPowerMagicCount = 3000;  // ids 0 .. 2999; 0 is never used

struct TSkillPowerItemData {
  std::string sItemName;  // at most 32 GBK bytes
  std::int32_t nItemId = 0;
  std::array<std::int32_t, kSkillPowerMagicCount> Attack{};
  std::array<std::int32_t, kSkillPowerMagicCount> Defense{};
  bool boDelect = false;  // the next save erases its section
};

class TSkillPowerItem {
 public:
  TSkillPowerItem();
  ~TSkillPowerItem();
  TSkillPowerItem(const TSkillPowerItem&) = delete;
  TSkillPowerItem& operator=(const TSkillPowerItem&) = delete;

  // The file, relative to the program directory.
  std::string sSaveFileName = "Envir\\SkillPowerItemList.txt";

  // A copy of the record (deleted or not); false when none.
  bool GetItem(std::int32_t nItemIdx, TSkillPowerItemData& out) const;
  bool GetItemDelect(std::int32_t nItemIdx) const;  // present and marked deleted
  bool AddItem(std::int32_t nItemIdx);
  void UpdateItem(const TSkillPowerItemData& sp);
  bool DelItem(std::int32_t nItemIdx);
  std::int32_t GetItemSkillPower(std::int32_t nItemIdx, std::uint16_t wMagicId) const;
  std::int32_t GetItemDefSkillPower(std::int32_t nItemIdx, std::uint16_t wMagicId) const;
  // -1 when the file is missing (table unchanged), else the record count.
  std::int32_t LoadFromFile();
  // Rewrites the section of every record whole (every non-zero value) and
  // erases the sections of deleted records; a missing Envir folder is made.
  // False when the folder or the file cannot be written.
  bool SaveToFile();
  // Names of the records that are not deleted and whose item exists, from
  // the last record to the first.
  void GetAllItemName(std::vector<std::string>& slt) const;

 private:
  struct TTable {
    std::vector<std::shared_ptr<const TSkillPowerItemData>> list;  // insertion order
    std::unordered_map<std::int32_t, std::size_t> byId;
  };
  const TSkillPowerItemData* Find(std::int32_t id) const;
  void PublishTable(std::unique_ptr<TTable> t);
  std::unique_ptr<TTable> CopyTable() const;

  std::atomic<const TTable*> m_cur{nullptr};
  std::unique_ptr<TTable> m_own;
  mutable std::recursive_mutex m_writeMu;  // one writer at a time
};

// The process's table, or nullptr.
TSkillPowerItem* SkillPowerItem();
void SetSkillPowerItem(TSkillPowerItem* t);

}  // namespace quarn
