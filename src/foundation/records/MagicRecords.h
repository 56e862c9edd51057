#pragma once
// Learned skills, their saved form and skill definitions.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

struct TMagic;
class TMagicRecord;
class TMagicFormula;  // the skill's power formula (spell subsystem)

// What a learned skill holds of its definition: the definition's record,
// whose current contents it reads at every use (a reload of the magic table
// replaces the contents, never the record), or, for a definition made
// outside the registry, that definition itself.
class TMagicRef {
 public:
  TMagicRef() = default;
  TMagicRef(std::nullptr_t) {}
  TMagicRef(const TMagic* m) { *this = m; }  // NOLINT: a definition is its reference
  TMagicRef& operator=(const TMagic* m);
  TMagicRef& operator=(std::nullptr_t) {
    m_rec = nullptr;
    m_fixed = nullptr;
    return *this;
  }
  // The contents now in use (stay whole for 30 s after a reload replaced them).
  const TMagic* get() const noexcept;
  operator const TMagic*() const noexcept { return get(); }  // NOLINT
  const TMagic* operator->() const noexcept { return get(); }
  const TMagicRecord* Record() const noexcept { return m_rec; }

 private:
  const TMagicRecord* m_rec = nullptr;
  const TMagic* m_fixed = nullptr;
};

// A skill an actor has learned.
struct TUserMagic {
  TMagicRef MagicInfo;  // the record lives in the magic registry for the process's life
  std::uint16_t wMagIdx = 0;
  std::uint8_t btLevel = 0;
  std::uint8_t btLevelUp = 0;
  std::int32_t nTranPoint = 0;
  std::uint8_t btKey = 0;
  std::uint8_t btMaxPoint = 0;
};

struct TSaveUserMagic {
  std::uint16_t wMagIdx = 0;
  std::uint8_t btLevel = 0;
  std::uint8_t btLevelUp = 0;
  std::int32_t nTranPoint = 0;
  std::uint8_t btKey = 0;
};

// One step of a skill's level-up list (sorted by LevelUpLevel).
struct TLevelUpItem {
  std::int32_t LevelUpValue = 0;
  std::int32_t LevelUpIcon = 0;
  std::int32_t LevelUpLevel = 0;
};

// One skill definition. Texts are UTF-8; sMagicName holds up to 50 GBK
// bytes, sDescr 15, sActRange 50 and DoCDGroup 255. The definitions that
// the registry publishes are immutable: a reload publishes new contents
// for the same record.
struct TMagic {
  std::uint16_t wMagicID = 0;
  std::string sMagicName;
  std::uint8_t btEffectType = 0;
  std::uint8_t btEffect = 0;
  std::uint16_t wSpell = 0;
  std::uint16_t wPower = 0;
  std::int32_t TrainLevel[10] = {};
  std::int32_t MaxTrain[10] = {};
  std::uint8_t btTrainLv = 0;
  std::uint8_t btJob = 0;
  std::uint8_t btDefSpell = 0;
  std::uint8_t btDefPower = 0;
  std::uint16_t wMaxPower = 0;
  std::uint8_t btDefMaxPower = 0;
  std::string sDescr;
  std::uint32_t iSkillCD = 0;  // 0: the caller's default
  std::vector<TLevelUpItem> iLevelUp;
  std::string sActRange;
  std::uint8_t btRateType = 0;
  std::int32_t nRatePower = 0;
  bool boIsHero = false;
  std::uint8_t btMcType = 0;
  std::uint8_t btMaxTrainLv = 0;
  std::vector<std::int32_t> aSpEffectCount;  // -1: no count for that effect
  std::int32_t nAddRatio = 0;
  std::int32_t nSkillType = 0;
  std::int32_t nDelayDefault = 0;
  std::int32_t nDelayCell = 0;
  std::int32_t nCallMobGroup = 0;
  TMagicFormula* formula = nullptr;  // owned through FormulaHold (or by the caller)
  bool bSpAoe = false;
  std::int32_t CDGroup = 0;
  std::string DoCDGroup;
  // Keeps `formula` alive while any contents that use it are (shared by
  // the contents of successive reloads that keep the same formula).
  std::shared_ptr<const void> FormulaHold;
  // The record these contents were published to; nullptr for a definition
  // made outside the registry.
  const TMagicRecord* pRecord = nullptr;

  // The default when sActRange is empty, else the integer at its start.
  std::int32_t GetActRange(std::int32_t defaultRange) const;
  std::uint32_t GetSkillCD(std::uint32_t defaultCD) const {
    return iSkillCD != 0 ? iSkillCD : defaultCD;
  }
};

// The identity of one magic id for the process's life. Its contents are
// replaced whole: one atomic store publishes new contents, and the
// replaced ones (with their formula) go to the delayed release (30 s), so a
// reader that took them just before keeps a whole definition.
class TMagicRecord {
 public:
  explicit TMagicRecord(std::uint16_t wMagicID) : m_wMagicID(wMagicID) {}
  ~TMagicRecord();
  TMagicRecord(const TMagicRecord&) = delete;
  TMagicRecord& operator=(const TMagicRecord&) = delete;

  std::uint16_t MagicID() const noexcept { return m_wMagicID; }
  const TMagic* Get() const noexcept { return m_cur.load(std::memory_order_acquire); }
  // Publishes `next` (its wMagicID and pRecord are set to this record's).
  void Publish(std::unique_ptr<TMagic> next);

 private:
  const std::uint16_t m_wMagicID;
  std::atomic<const TMagic*> m_cur{nullptr};
};

inline const TMagic* TMagicRef::get() const noexcept { return m_rec ? m_rec->Get() : m_fixed; }

// The integer at the start of a text: leading blanks, a sign and a "$" or
// "0x" hexadecimal prefix are accepted; reading stops at the first other
// character; a text that does not start with a number gives 0.
std::int64_t LeadingInteger(const std::string& text);

}  // namespace quarn
