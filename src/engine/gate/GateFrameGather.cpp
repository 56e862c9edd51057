#include "engine/gate/GateFrameGather.h"

#include "engine/gate/SocketThread.h"

namespace quarn {

namespace {
thread_local TGateFrameGather* t_Gather = nullptr;
// The thread's gathered bytes by slot; kept between gathers, so that their
// buffers are reused.
thread_local std::vector<TGateFrameGather::TSlotBytes> t_Slots;
}  // namespace

TGateFrameGather::TGateFrameGather() : m_joined(t_Gather != nullptr) {
  if (!m_joined) t_Gather = this;
}

TGateFrameGather::~TGateFrameGather() {
  if (m_joined) return;
  t_Gather = nullptr;  // the slots' own posts below go straight in
  for (TSlotBytes& s : t_Slots)
    if (s.frames > 0) Flush(s);
}

TGateFrameGather* TGateFrameGather::Current() { return t_Gather; }

void TGateFrameGather::Add(TSocketThread* slot, std::string_view frame) {
  TSlotBytes* at = nullptr;
  for (TSlotBytes& s : t_Slots)
    if (s.slot == slot) {
      at = &s;
      break;
    }
  if (at == nullptr) {
    for (TSlotBytes& s : t_Slots)
      if (s.frames == 0) {
        at = &s;
        break;
      }
    if (at == nullptr) at = &t_Slots.emplace_back();
    at->slot = slot;
  }
  at->bytes.append(frame);
  ++at->frames;
  if (at->bytes.size() >= kGateGatherBound) Flush(*at);
}

void TGateFrameGather::Flush(TSlotBytes& s) {
  s.slot->PostFrames(s.bytes, s.frames);
  s.bytes.clear();
  s.frames = 0;
}

}  // namespace quarn
