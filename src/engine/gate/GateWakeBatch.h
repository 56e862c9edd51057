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
// Batches nest: each wakes, when it ends, the slots noted while it was the
// innermost; what an outer batch noted waits for the outer's end, unless
// an inner one's wake took it along.
#include <cstddef>
#include <vector>

namespace quarn {

class TSocketThread;

// Frames in a slot's outbox after which a batch wakes the slot without
// waiting for its end.
inline constexpr std::size_t kGateWakeBatchBound = 256;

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
  TGateWakeBatch* m_outer;  // the batch this one is nested in, or nullptr
  std::vector<TSocketThread*> m_pending;
};

}  // namespace quarn
