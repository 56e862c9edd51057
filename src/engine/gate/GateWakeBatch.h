#pragma once
// TGateWakeBatch: gathers the wake-ups of gate slots on one thread.
//
// While a batch is open on a thread, a frame that thread posts to a gate
// slot whose outbox has no wake on its way does not wake the slot at once:
// the slot is noted, and the batch wakes each noted slot once when it ends
// (or a slot earlier, when its outbox passes kGateWakeBatchBound). A world
// thread opens one around each message, each pass and, inside the pass,
// each player's turn; an area-refresh worker around each run of records.
// So the frames of one turn reach a slot with one wake instead of one per
// frame, and no later than the end of that turn (a slot also looks for held
// frames every kGateHeldFramesCheckMs, for a thread stuck in a call that
// never returns). Threads without a batch wake the slot at once as before.
// The area records a thread posts inside a batch wake their workers the
// same way, through one of them, at the batch's end (MsgWorkers.h).
// Batches nest: each wakes, when it ends, the slots noted while it was the
// innermost; what an outer batch noted waits for the outer's end, unless
// an inner one's wake took it along. A nested batch does not wake a slot
// that was woken less than kGateWakeSpacingNs before its end (its thread
// is likely still sending, or just done): it hands the slot to the outer
// batch, and the end of a later nested batch wakes it once it has waited
// that long (the outer's own end at the latest). So a pass of many short
// turns wakes a gate's thread at most once per spacing, and a frame waits
// about a spacing and a turn at most.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn {

class TSocketThread;

// Frames in a slot's outbox after which a batch wakes the slot without
// waiting for its end.
inline constexpr std::size_t kGateWakeBatchBound = 256;
// The least time between two wakes of a slot by nested batches (ns).
inline constexpr std::int64_t kGateWakeSpacingNs = 200'000;

class TGateWakeBatch {
 public:
  TGateWakeBatch();
  ~TGateWakeBatch();
  TGateWakeBatch(const TGateWakeBatch&) = delete;
  TGateWakeBatch& operator=(const TGateWakeBatch&) = delete;

  // The innermost batch open on the calling thread, or nullptr.
  static TGateWakeBatch* Current();
  // Notes a slot to wake when the batch ends.
  void Defer(TSocketThread* slot);

 private:
  struct TPending {
    TSocketThread* slot;
    std::int64_t heldSinceNs;  // handed over by a nested batch at this time (0: noted here)
  };
  // Keeps a slot a nested batch handed over (the earliest time stays).
  void Hold(TSocketThread* slot, std::int64_t sinceNs);
  // Wakes the slots handed over at or before `cutoffNs`.
  void WakeHeldSince(std::int64_t cutoffNs);

  TGateWakeBatch* m_outer;  // the batch this one is nested in, or nullptr
  std::vector<TPending> m_pending;
};

}  // namespace quarn
