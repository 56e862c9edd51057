#pragma once
// Small shared routines of the script layer: new-task look-up, temporary
// map routes, the hit record sent to clients, map presence bookkeeping and
// a few list and text helpers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/records/ShortText.h"

namespace quarn {

// --- new tasks (g_NewTaskInfoList, filled by the loader and replaced whole)
// One effect of a task: the state it belongs to, its animation and offsets.
struct TTaskEffect {
  std::int32_t Effect_Status = 0, Effect_Id = 0, Effect_X = 0, Effect_Y = 0;
};
struct TNewTaskInfo {
  std::int32_t ID = 0;
  std::string TaskTitle;
  std::string pickinfo;
  std::string haveinfo;
  std::string Completeinfo;
  std::int32_t ShowOrder = 0;
  std::vector<TTaskEffect> TaskEffect;
};
using TNewTaskInfoList = std::vector<TNewTaskInfo>;
void PublishNewTaskInfoList(std::shared_ptr<const TNewTaskInfoList> list);
// The first definition with that ID (a copy), or false.
bool GetNewTaskInfo(std::int32_t aid, TNewTaskInfo& out);

// --- temporary map routes (g_TemMapRoteLst, under its lock)
struct TMapTemRoteRec {
  std::string Idx;
  std::string SrcMap;
  std::int32_t SrcMapPosx = 0, SrcMapPosY = 0, SrcMapArea = 0;
  std::string DestMap;
  std::int32_t DestMapPosX = 0, DestMapPosY = 0, DelTime = 0;
};
class TTemMapRoteList {
 public:
  void Add(TMapTemRoteRec rec);
  // The first route whose Idx and SrcMap match, ignoring case (a copy).
  bool GetTemRoteItem(std::string_view AIdx, std::string_view AMapId, TMapTemRoteRec& out) const;
  // Removes the first such route; false when there is none.
  bool DelTemRoteItem(std::string_view AIdx, std::string_view AMapId);
  std::size_t Count() const;

 private:
  mutable std::mutex m_Lock;
  std::vector<TMapTemRoteRec> m_Items;
};
TTemMapRoteList& g_TemMapRoteLst();

// --- the hit record (113 bytes on the wire, sent 6-bit coded)
struct TMsgHitRcd {
  TShortText<50> sUserID{};
  std::uint8_t btDir = 0;
  std::uint16_t wMagicId = 0;
  std::int32_t nTargetX = 0;
  std::int32_t nTargetY = 0;
  TShortText<50> sTargetID{};

  static constexpr std::size_t kWireSize = 113;
  std::string ToBytes() const;
};
// Zeroes the record and fills it; the texts are stored as GBK cut to 50 bytes.
void GetMsgHitRcd(TMsgHitRcd& rcd, std::string_view sUserID, std::uint8_t btDir, std::int32_t nX,
                  std::int32_t nY, std::uint16_t wMagicId, std::string_view sTargetID);

// --- an attack effect shown over a creature (64 bytes on the wire, sent 6-bit coded)
struct TAttackEff {
  std::int64_t nPower = 0;      // amount shown
  TShortText<50> sUserID{};     // the creature the effect is about
  std::uint8_t btType = 0;      // effect kind (3 miss, 4 leech, 10 mana shield, ...)

  static constexpr std::size_t kWireSize = 64;
  std::string ToBytes() const;  // the four bytes after btType are zero
};
// Zeroes the record and fills it; sUserID is cut to 50 bytes.
void GetAttackEff(TAttackEff& eff, std::uint8_t btType, std::string_view sUserID, std::int64_t nPower);

// --- map presence of an object (entering > 0, leaving <= 0)
struct TEnvirFlagState {
  std::int32_t m_AddtoEnvirFlag = 0;
  std::int32_t m_nOldCurrX = 0;
  std::int32_t m_nOldCurrY = 0;
  std::string m_sOldMapName;
};
// Logs (with the stack) an enter while already in, or a leave while
// already out; then records the flag, the cell and (unless keepMapName, an
// NPC with m_bo316 set) the map name.
void ModBaseEnvirFlag(TEnvirFlagState& st, std::int32_t nFlag, std::string_view charName,
                      std::string_view mapName, std::int32_t curX, std::int32_t curY,
                      bool keepMapName);

}  // namespace quarn
