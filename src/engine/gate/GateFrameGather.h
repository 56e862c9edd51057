#pragma once
// TGateFrameGather: gathers the frames one thread posts to gate slots.
//
// While a gather is open on a thread, a frame that thread posts to a slot
// (TSocketThread::PostFrame) is appended to the gather's bytes for that
// slot instead of the slot's outbox; when the gather ends, each slot's
// gathered frames go into its outbox in one piece, under one take of its
// lock (a slot's bytes also go early once they pass kGateGatherBound).
// The frames of one thread to one slot keep their order; they become
// visible to the slot at the gather's end, so frames another thread posts
// meanwhile may go before them. The area workers open one around each
// area record (a record for many viewers on one gate took that gate's
// lock once per viewer): a record's frames were never ordered against
// other threads' frames, as the record is worked off on its own thread.
// The world threads open none: a frame a world thread sends in a player's
// turn must be in the outbox before the records it posts afterwards are
// sent, and before a call it then makes (a script) can hold the thread,
// since the slot sends held frames on its own.
// A gather opened while another is open on the thread joins it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class TSocketThread;

// Bytes gathered for one slot after which they go to the slot at once.
inline constexpr std::size_t kGateGatherBound = 64 * 1024;

class TGateFrameGather {
 public:
  TGateFrameGather();
  ~TGateFrameGather();
  TGateFrameGather(const TGateFrameGather&) = delete;
  TGateFrameGather& operator=(const TGateFrameGather&) = delete;

  // The gather open on the calling thread, or nullptr.
  static TGateFrameGather* Current();
  // Gathers one frame for a slot.
  void Add(TSocketThread* slot, std::string_view frame);

  struct TSlotBytes {
    TSocketThread* slot = nullptr;
    std::string bytes;
    std::size_t frames = 0;
  };

 private:
  void Flush(TSlotBytes& s);

  bool m_joined;  // another gather was open: this one does nothing
};

}  // namespace quarn
