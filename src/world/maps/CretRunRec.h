#pragma once
// The run record of a creature: a compact copy (24 bytes) of what the
// monster stage's walk reads to pass over a monster that has nothing to
// do: its run tick and interval, whether it is a ghost, whether it has a
// master, whether it is a guard. The stage walks tens of thousands of
// awake monsters a tick and only a few thousand are due: it reads these
// records, which lie together, and touches a creature only when its record
// does not show it idle.
//
// Kept in step like the scan record: the run tick, the run interval and the
// master are mirrored fields of the creature whose every write refills the
// record, the ghost flag's write sets its bit, and the guard bit is filled
// when the creature joins a run list (the kind is set once, by the
// constructors). A record belongs to its creature from its construction to
// the end of its life; it is written and read on the creature's owner
// thread. Records never move (chunks of a pool, a freed record is reused):
// a run list keeps a record's address beside the creature's and trusts it
// only while Mirrors(creature) holds, which is true exactly while the
// creature lives (the record is given back just before the creature leaves
// the live set).
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quarn {

struct TCretRunRec {
  enum : std::uint8_t {
    kGhost = 1,
    kHasMaster = 2,
    kGuard = 4,
  };
  std::atomic<const void*> owner{nullptr};
  std::uint64_t dwRunTick = 0;
  std::int32_t nRunTime = 0;
  std::uint8_t btFlags = 0;

  // True while the record belongs to the live creature c.
  bool Mirrors(const void* c) const { return c != nullptr && owner.load(std::memory_order_acquire) == c; }
  void SetFlag(std::uint8_t flag, bool on) { btFlags = on ? (btFlags | flag) : (btFlags & ~flag); }
};
static_assert(sizeof(TCretRunRec) <= 24);

// A record for owner (its fields zero), and giving it back. Thread-safe.
TCretRunRec* CretRunRecAlloc(const void* owner);
void CretRunRecFree(TCretRunRec* rec);
// Records handed out and not given back (tests).
std::size_t CretRunRecLive();

}  // namespace quarn
