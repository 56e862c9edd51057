#pragma once
// The player directory (TSPDMgr, G_SPDMgr): one record per user id seen
// since the start, found by user id (letter case ignored) or by its index
// (from 1; 0 names none). A record links to the online player while there
// is one and keeps what must survive a logout within the run (cool-down
// tables, group and guild links, marriage ring data). Records are never
// removed; the list grows by 1,000 slots.
//
// One lock guards the table, the list and the records: world threads link
// and read, the auction looks players up from the main loop. Callers reach
// a record's fields through Access / AccessIdx (under the lock) or take
// copies.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/wire/ObjIdent.h"

namespace quarn {

class IEnginePlayer;

inline constexpr std::int32_t kSpdGrowSlots = 1000;

struct TItemCDStru {
  std::uint16_t ItemIdx = 0;
  std::uint64_t LastTick = 0;
};
struct TCDStru {
  std::uint16_t MagicID = 0;
  std::uint64_t LastTick = 0;
};
struct TRingCDStru {
  std::uint16_t RingID = 0;
  std::uint64_t LastTick = 0;  // tick of the last use; 0: never used
};
struct TYPCDStru {
  std::uint16_t GroupId = 0;
  std::int64_t LastTick = 0;  // the tick at which the group is free again
};

struct TSPDRec {
  std::int32_t Idx = 0;
  std::vector<TItemCDStru> ITEMCDStru;
  std::vector<TCDStru> CDStru;
  TCDStru PubCDStru;
  TObjNodeInfor GroupStru;  // written only by the groups' link writer (groups remember it)
  IEnginePlayer* Hum = nullptr;
  TObjNodeInfor GuildStru;
  std::string ReconnectSE;
  std::int32_t ReconnectCnt = 0;
  std::uint32_t ReconnectStepTick = 0;
  TObjNodeInfor EachObjStru;
  std::uint32_t MarryRingUseSec = 0;
  std::string MarryUserID;
  bool MarryRingBind = false;
  std::uint32_t TickMin = 0;
  std::string DbClientSession;
  std::vector<TRingCDStru> RingCDStru;
  std::vector<TYPCDStru> YPCDStru;
};

class TSPDMgr {
 public:
  TSPDMgr() = default;
  TSPDMgr(const TSPDMgr&) = delete;
  TSPDMgr& operator=(const TSPDMgr&) = delete;

  // Finds or makes the user's record and links the player; idx gets the index.
  void Link(IEnginePlayer* player, const std::string& userId, std::int32_t& idx);
  // Unlinks the player from the record at idx (idx set to 0).
  void UnLink(IEnginePlayer* player, std::int32_t& idx);
  // The index (0: none); `create` makes a record without a player.
  std::int32_t UserIdToSPDIdx(const std::string& userId, bool create);
  IEnginePlayer* GetObjByIdx(std::int32_t idx) const;
  IEnginePlayer* GetObjByUserId(const std::string& userId) const;
  bool HasRecord(const std::string& userId) const;
  // Runs fn on the record under the lock; false when there is none.
  bool Access(const std::string& userId, const std::function<void(TSPDRec&)>& fn);
  bool AccessIdx(std::int32_t idx, const std::function<void(TSPDRec&)>& fn);
  // A copy of the record (Idx 0 when none).
  TSPDRec GetSpdByIdx(std::int32_t idx) const;
  TSPDRec GetSpdByUserid(const std::string& userId) const;
  // The potion cool-down group of the record at idx: true while it cools
  // down, else starts it for timeMs and answers false (false without a record).
  bool IsYPInCD(std::int32_t idx, std::int32_t group, std::int32_t timeMs, std::int64_t now);
  std::int32_t Count() const;
  std::size_t ListLength() const;

 private:
  static std::string Fold(const std::string& s);
  TSPDRec* ByIdx(std::int32_t idx) const;  // callers hold m_mu
  std::int32_t NewRecord(const std::string& key, IEnginePlayer* player);

  mutable std::mutex m_mu;
  std::unordered_map<std::string, TSPDRec*> m_hash;
  std::vector<std::unique_ptr<TSPDRec>> m_list;  // index -> record (slot 0 unused)
  std::int32_t m_count = 0;
};

// The process's directory (nullptr while none is installed).
TSPDMgr* PlayerDirectory();
void SetPlayerDirectory(TSPDMgr* dir);

}  // namespace quarn
