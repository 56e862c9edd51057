#pragma once
// Buff definitions (one row of the buff sheet each) and the published
// table of them (g_BuffConfigList). Each buff id keeps one record for the
// process's life; the buff loader builds new contents aside and publishes
// them per record with one atomic store, and running buffs read their
// record's current contents. Replaced contents stay whole for 30 s.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/records/SharedRecords.h"
#include "foundation/records/TimeType.h"

namespace quarn {

// Follow-up buffs fired by attack events.
struct TEnableBuffInfo {
  std::vector<std::int32_t> iEnableBuff;
  std::uint8_t iUseObject = 0;    // 0: on the carrier, else on the other party
  std::uint8_t iAct = 0;          // bit 1 carrier attacks, bit 2 carrier struck
  std::uint8_t iActObject = 0;    // 0 any, 1 players only, 2 monsters only
  std::uint16_t iRate = 0;        // ten-thousandths; 0 always
  std::uint8_t iNextbuffAct = 0;  // 1 one id at random, 0 all
};

// Periodic HP or MP change.
struct TBuffAuto {
  std::int64_t iValue = 0;       // low 32 bits, signed, take part
  std::uint32_t iInterval = 0;   // ms
  std::uint8_t iType = 0;        // 0 absolute, 1 of current, 2 of maximum (1/10000)
  bool bAutoClose = false;
};

struct TBuffInfo {
  std::int32_t iBuffId = 0;
  std::string sName;
  std::vector<TAddAbilInfo> AttList;
  TTimeType ttBuffTimeType;
  std::uint16_t iGroup = 0;
  std::uint8_t iOverLapTimeType = 0;  // 0 keep, 1 add, 2 reset, 3 later end
  std::uint8_t iOverLapAttType = 0;
  std::uint16_t iPriority = 0;
  std::uint16_t iMaxOverLap = 1;
  bool bSendToClient = false;
  std::vector<std::int32_t> aReplaceGroup, aOffsetGroup, aIgnoreGroup;
  std::int64_t iScriptTick = 0;
  std::string sScriptName;
  std::uint8_t bListenTrigger = 0;
  TEnableBuffInfo ebNextBuff;
  std::string sNoItem;
  std::string sNoSkill;
  std::uint16_t nDisAction = 0;
  TBuffAuto baHPAuto, baMPAuto;
};

using TBuffConfigTable = std::unordered_map<std::int32_t, std::shared_ptr<const TBuffInfo>>;

// The identity of one buff id; lives for the whole process.
class TBuffRecord {
 public:
  explicit TBuffRecord(std::int32_t id) : m_iBuffId(id) {}
  TBuffRecord(const TBuffRecord&) = delete;
  TBuffRecord& operator=(const TBuffRecord&) = delete;
  std::int32_t BuffId() const noexcept { return m_iBuffId; }
  // The contents in use (never null once published).
  const TBuffInfo* Get() const noexcept { return m_raw.load(std::memory_order_acquire); }
  std::shared_ptr<const TBuffInfo> Shared() const { return std::atomic_load(&m_own); }
  // Puts `next` in place; the replaced contents go to the delayed release.
  void Publish(std::shared_ptr<const TBuffInfo> next);

 private:
  const std::int32_t m_iBuffId;
  std::atomic<const TBuffInfo*> m_raw{nullptr};
  std::shared_ptr<const TBuffInfo> m_own;
};

// What a running buff holds of its definition: the record (whose current
// contents it reads) when the definition was published, else the
// definition itself.
class TBuffInfoRef {
 public:
  TBuffInfoRef() = default;
  TBuffInfoRef& operator=(const std::shared_ptr<const TBuffInfo>& info);
  const TBuffInfo* get() const noexcept {
    if (m_rec) return m_rec->Get();
    return m_fixed.get();
  }
  const TBuffInfo& operator*() const noexcept { return *get(); }
  const TBuffInfo* operator->() const noexcept { return get(); }
  explicit operator bool() const noexcept { return get() != nullptr; }
  // Keeps the current contents alive past the delayed release (a label
  // that runs long may take them along).
  std::shared_ptr<const TBuffInfo> Pin() const { return m_rec ? m_rec->Shared() : m_fixed; }

 private:
  const TBuffRecord* m_rec = nullptr;
  std::shared_ptr<const TBuffInfo> m_fixed;
};

// Publishes a table: each definition goes to the record of its id (made
// when new); ids the table does not hold are no longer found but keep
// their records (running buffs go on reading them). nullptr: none found.
// Any thread.
void SetBuffConfigList(std::shared_ptr<const TBuffConfigTable> table);
// Publishes the given definitions (each to the record of its id, made when
// new); every other id keeps what it has. Any thread.
void PublishBuffInfos(const std::vector<std::shared_ptr<const TBuffInfo>>& infos);
// The definition of a buff id, or nullptr.
std::shared_ptr<const TBuffInfo> FindBuffInfo(std::int32_t id);
// The record of a buff id that is found now, or nullptr.
const TBuffRecord* FindBuffRecord(std::int32_t id);

}  // namespace quarn
