/*
 * Holds shared state and record builders of the script layer. The task list is an immutable
 * snapshot swapped under a mutex, while the route list is changed in place under its own lock;
 * look-ups in both hand out copies. Hit and effect records are filled by their Get functions and
 * turned into bytes through field tables. ModBaseEnvirFlag reports inconsistent enter and leave
 * calls, then records the new state regardless.
 */
#include "foundation/records/ScriptHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "foundation/Backtrace.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/records/WireFields.h"

namespace quarn {

namespace {

std::mutex g_TaskMu;
// Callers hold g_TaskMu while touching the slot. It starts as an empty list and null is never
// stored, so readers dereference it unchecked.
std::shared_ptr<const TNewTaskInfoList>& TaskSlot() {
  static std::shared_ptr<const TNewTaskInfoList> list = std::make_shared<const TNewTaskInfoList>();
  return list;
}

}  // namespace

void PublishNewTaskInfoList(std::shared_ptr<const TNewTaskInfoList> list) {
  if (!list) list = std::make_shared<const TNewTaskInfoList>();
  std::lock_guard<std::mutex> g(g_TaskMu);
  // The swap moves the replaced list into the parameter, which outlives the guard, so a last
  // reference is dropped only after the mutex is released.
  TaskSlot().swap(list);
}

bool GetNewTaskInfo(std::int32_t aid, TNewTaskInfo& out) {
  // This reference keeps the snapshot alive, so the search runs unlocked even if a new list is
  // published meanwhile.
  std::shared_ptr<const TNewTaskInfoList> list;
  {
    std::lock_guard<std::mutex> g(g_TaskMu);
    list = TaskSlot();
  }
  for (const auto& t : *list)
    if (t.ID == aid) {
      out = t;
      return true;
    }
  return false;
}

// Duplicates are accepted; look-up and removal take the earliest match, so deleting it lets a
// later one show.
void TTemMapRoteList::Add(TMapTemRoteRec rec) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_Items.push_back(std::move(rec));
}

bool TTemMapRoteList::GetTemRoteItem(std::string_view AIdx, std::string_view AMapId,
                                     TMapTemRoteRec& out) const {
  std::lock_guard<std::mutex> g(m_Lock);
  for (const auto& r : m_Items)
    if (SameTextAscii(r.Idx, AIdx) && SameTextAscii(r.SrcMap, AMapId)) {
      out = r;
      return true;
    }
  return false;
}

bool TTemMapRoteList::DelTemRoteItem(std::string_view AIdx, std::string_view AMapId) {
  std::lock_guard<std::mutex> g(m_Lock);
  for (auto it = m_Items.begin(); it != m_Items.end(); ++it)
    if (SameTextAscii(it->Idx, AIdx) && SameTextAscii(it->SrcMap, AMapId)) {
      m_Items.erase(it);
      return true;
    }
  return false;
}

std::size_t TTemMapRoteList::Count() const {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_Items.size();
}

TTemMapRoteList& g_TemMapRoteLst() {
  static TTemMapRoteList list;
  return list;
}

// Member, offset, size, packed without gaps: sTargetID starts at 62 and takes 51, ending at 113,
// the full wire size.
#define QUARN_HITRCD_WIRE(F, N)                                                   \
  F(sUserID, 0, 51) F(btDir, 51, 1) F(wMagicId, 52, 2) F(nTargetX, 54, 4)         \
  F(nTargetY, 58, 4) F(sTargetID, 62, 51)
QUARN_WIRE_LAYOUT_CHECK(TMsgHitRcd, QUARN_HITRCD_WIRE, TMsgHitRcd::kWireSize)

std::string TMsgHitRcd::ToBytes() const {
  std::string out(kWireSize, '\0');
  auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
  const TMsgHitRcd& rec = *this;
  QUARN_WIRE_PUT_ALL(QUARN_HITRCD_WIRE)
  return out;
}

#define QUARN_ATTACKEFF_WIRE(F, N) F(nPower, 0, 8) F(sUserID, 8, 51) F(btType, 59, 1)
// Checked against 60, where the fields end (59 + 1); ToBytes makes 64 bytes, and its zero fill
// covers the rest.
QUARN_WIRE_LAYOUT_CHECK(TAttackEff, QUARN_ATTACKEFF_WIRE, 60)

std::string TAttackEff::ToBytes() const {
  std::string out(kWireSize, '\0');
  auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
  const TAttackEff& rec = *this;
  QUARN_WIRE_PUT_ALL(QUARN_ATTACKEFF_WIRE)
  return out;
}

void GetAttackEff(TAttackEff& eff, std::uint8_t btType, std::string_view sUserID, std::int64_t nPower) {
  eff = TAttackEff{};
  eff.nPower = nPower;
  eff.sUserID.Set(sUserID);
  eff.btType = btType;
}

void GetMsgHitRcd(TMsgHitRcd& rcd, std::string_view sUserID, std::uint8_t btDir, std::int32_t nX,
                  std::int32_t nY, std::uint16_t wMagicId, std::string_view sTargetID) {
  rcd = TMsgHitRcd{};
  rcd.sUserID.Set(sUserID);
  rcd.btDir = btDir;
  rcd.wMagicId = wMagicId;
  rcd.nTargetX = nX;
  rcd.nTargetY = nY;
  rcd.sTargetID.Set(sTargetID);
}

void ModBaseEnvirFlag(TEnvirFlagState& st, std::int32_t nFlag, std::string_view charName,
                      std::string_view mapName, std::int32_t curX, std::int32_t curY,
                      bool keepMapName) {
  const bool entering = nFlag > 0;
  // A stored 0 matches neither test, so the first call on a fresh state is not reported. After 1,
  // another 1 logs; after -1, a further 0 or -1 logs; after 0, a leave does not.
  if ((entering && st.m_AddtoEnvirFlag > 0) || (!entering && st.m_AddtoEnvirFlag < 0)) {
    // A string_view need not end in a null byte, which %s requires, hence the copies.
    std::string name(charName), oldMap(st.m_sOldMapName), map(mapName);
    OutErrorLog(StrFormat(entering ? ">>地图状态错误,cur:%s[%s->%s]%d old:%d  %d,%d -> %d,%d"
                                   : ">>地图状态错误2,cur:%s[%s->%s]%d old:%d  %d,%d -> %d,%d",
                          name.c_str(), oldMap.c_str(), map.c_str(), nFlag, st.m_AddtoEnvirFlag,
                          st.m_nOldCurrX, st.m_nOldCurrY, curX, curY) +
                CurrentStackText(1));
  }
  // Must follow the log, which prints the previous flag and cell. A mismatched call is still
  // recorded, not refused.
  st.m_AddtoEnvirFlag = nFlag;
  st.m_nOldCurrX = curX;
  st.m_nOldCurrY = curY;
  if (!keepMapName) st.m_sOldMapName = mapName;
}

}  // namespace quarn
