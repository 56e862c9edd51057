#pragma once
// The scan record of a creature: a compact copy (24 bytes) of what a scan
// over the creatures in view reads before it picks one: position, the
// ghost, death, admin and stone flags, the server race, the PK points and
// whether it has a target. A scan over thousands of creatures reads these
// records, which lie together, instead of several cache lines of each
// creature's 8 KB; it touches a creature only for the few that pass.
//
// Kept in step: each mirrored field is a TMirroredValue whose assignment
// updates the record (TCellScanFields below, MyAbil's PK points), and the
// target bit is set by setm_TargetCret. A record belongs to its creature
// from its construction to the end of its life (EndLife), and like the
// creature's fields it is written and read on the creature's owner thread.
// Records never move (chunks of a pool, a freed record is reused), so a
// view list may keep a record's address beside the creature's: a reader
// trusts a record only while Mirrors(creature) holds, which is true
// exactly while the creature lives (the record is given back just before
// the creature leaves the live set).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/MirroredValue.h"
#include "world/maps/CretRunRec.h"

namespace quarn {

class TCellCreature;

struct TCretScanRec {
  enum : std::uint8_t {
    kGhost = 1,
    kDeath = 2,
    kAdminMode = 4,
    kStoneMode = 8,
    kHasTarget = 16,
  };
  std::atomic<const TCellCreature*> owner{nullptr};
  std::int32_t nX = 0;
  std::int32_t nY = 0;
  std::int32_t nPkPoint = 0;
  std::uint16_t wRace = 0;
  std::uint8_t btFlags = 0;

  // True while the record belongs to the live creature c.
  bool Mirrors(const void* c) const { return c != nullptr && owner.load(std::memory_order_acquire) == c; }
  bool Has(std::uint8_t flag) const { return (btFlags & flag) != 0; }
  void SetFlag(std::uint8_t flag, bool on) { btFlags = on ? (btFlags | flag) : (btFlags & ~flag); }
};
static_assert(sizeof(TCretScanRec) <= 24);

// A record for owner (its fields zero), and giving it back. Thread-safe.
TCretScanRec* CretScanRecAlloc(const TCellCreature* owner);
void CretScanRecFree(TCretScanRec* rec);
// Records handed out and not given back (tests).
std::size_t CretScanRecLive();

// Which mirrored field a write is to.
enum class TScanField : std::uint8_t { Race, X, Y, Ghost, Death, AdminMode, StoneMode };

struct TCellScanFields;

template <TScanField F>
struct TCellScanHook {
  template <class T>
  static void Changed(TMirroredValue<T, TCellScanHook, F == TScanField::Ghost>* field, T v);
};

template <TScanField F, class T>
using TCellScanValue = TMirroredValue<T, TCellScanHook<F>, F == TScanField::Ghost>;

// The creature fields the scan record mirrors (a plain base of
// TCellCreature: the hook finds the holder from the field's offset).
struct TCellScanFields {
  TCretScanRec* m_pScanRec = nullptr;
  // The creature's run record (CretRunRec.h): the ghost flag is mirrored
  // there too.
  TCretRunRec* m_pRunRec = nullptr;
  // Server race: 0 player, 10 NPC, 11/112 guards ...
  TCellScanValue<TScanField::Race, std::uint16_t> m_wRaceServer{50};
  TCellScanValue<TScanField::X, std::int32_t> m_nCurrX{0};
  TCellScanValue<TScanField::Y, std::int32_t> m_nCurrY{0};
  // Other threads read it (MsgIsGhost): written with a relaxed atomic store.
  TCellScanValue<TScanField::Ghost, bool> m_boGhost{false};
  TCellScanValue<TScanField::Death, bool> m_boDeath{false};
  TCellScanValue<TScanField::AdminMode, bool> m_boAdminMode{false};
  TCellScanValue<TScanField::StoneMode, bool> m_boStoneMode{false};

  // Writes every mirrored field into rec (a new record).
  void FillScanRec(TCretScanRec& rec) const {
    rec.nX = m_nCurrX;
    rec.nY = m_nCurrY;
    rec.wRace = m_wRaceServer;
    rec.SetFlag(TCretScanRec::kGhost, m_boGhost);
    rec.SetFlag(TCretScanRec::kDeath, m_boDeath);
    rec.SetFlag(TCretScanRec::kAdminMode, m_boAdminMode);
    rec.SetFlag(TCretScanRec::kStoneMode, m_boStoneMode);
  }

  static constexpr std::size_t OffsetOf(TScanField f);
};
static_assert(std::is_standard_layout_v<TCellScanFields>);

constexpr std::size_t TCellScanFields::OffsetOf(TScanField f) {
  switch (f) {
    case TScanField::Race: return offsetof(TCellScanFields, m_wRaceServer);
    case TScanField::X: return offsetof(TCellScanFields, m_nCurrX);
    case TScanField::Y: return offsetof(TCellScanFields, m_nCurrY);
    case TScanField::Ghost: return offsetof(TCellScanFields, m_boGhost);
    case TScanField::Death: return offsetof(TCellScanFields, m_boDeath);
    case TScanField::AdminMode: return offsetof(TCellScanFields, m_boAdminMode);
    case TScanField::StoneMode: return offsetof(TCellScanFields, m_boStoneMode);
  }
  return 0;
}

template <TScanField F>
template <class T>
void TCellScanHook<F>::Changed(TMirroredValue<T, TCellScanHook, F == TScanField::Ghost>* field, T v) {
  // The field is a member of a TCellScanFields (the only holder of this
  // type, and it cannot be copied out): step back to the holder.
  auto* holder = reinterpret_cast<TCellScanFields*>(reinterpret_cast<char*>(field) - TCellScanFields::OffsetOf(F));
  if constexpr (F == TScanField::Ghost)
    if (holder->m_pRunRec != nullptr) holder->m_pRunRec->SetFlag(TCretRunRec::kGhost, v);
  TCretScanRec* rec = holder->m_pScanRec;
  if (rec == nullptr) return;
  if constexpr (F == TScanField::Race) rec->wRace = v;
  else if constexpr (F == TScanField::X) rec->nX = v;
  else if constexpr (F == TScanField::Y) rec->nY = v;
  else if constexpr (F == TScanField::Ghost) rec->SetFlag(TCretScanRec::kGhost, v);
  else if constexpr (F == TScanField::Death) rec->SetFlag(TCretScanRec::kDeath, v);
  else if constexpr (F == TScanField::AdminMode) rec->SetFlag(TCretScanRec::kAdminMode, v);
  else rec->SetFlag(TCretScanRec::kStoneMode, v);
}

}  // namespace quarn
