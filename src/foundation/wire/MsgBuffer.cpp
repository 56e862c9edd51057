#include "foundation/wire/MsgBuffer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace quarn {

TMsgBuffer::TMsgBuffer() : m_Data(kInitialSize) {}

void TMsgBuffer::Grow(std::size_t need) {
  if (need > kMaxSize)
    throw TMsgBufferOverflow("serialised form passes " + std::to_string(kMaxSize) + " bytes");
  std::size_t n = m_Data.size();
  while (n < need) n *= 2;
  m_Data.resize(std::min(n, kMaxSize));
}

void TMsgBuffer::AppendGrowing(const void* bytes, std::size_t count) {
  std::size_t need = m_DataLen + count;
  if (need < m_DataLen || need > m_Data.size()) Grow(need < m_DataLen ? SIZE_MAX : need);
  std::memcpy(m_Data.data() + m_DataLen, bytes, count);
  m_DataLen = need;
}

std::size_t TMsgBuffer::Reserve(std::size_t count) {
  std::size_t pos = m_DataLen;
  std::size_t need = m_DataLen + count;
  if (need > m_Data.size()) Grow(need);
  std::memset(m_Data.data() + pos, 0, count);
  m_DataLen = need;
  return pos;
}

void TMsgBuffer::Patch(std::size_t pos, const void* bytes, std::size_t count) {
  if (pos > m_DataLen || count > m_DataLen - pos) throw std::out_of_range("TMsgBuffer::Patch");
  std::memcpy(m_Data.data() + pos, bytes, count);
}

void TMsgBuffer::SetDataLen(std::size_t n) {
  if (n > m_DataLen) throw std::out_of_range("TMsgBuffer::SetDataLen");
  m_DataLen = n;
}

TMsgBuffer* TThreadMsgBufMgr::NewThreadPrivateBuffer() {
  auto* buf = new TMsgBuffer();
  buf->FThreadID = static_cast<int>(::syscall(SYS_gettid));
  std::lock_guard<std::mutex> lock(Fcs);
  FAllThreadMsgBuferList.push_back(buf);
  return buf;
}

void TThreadMsgBufMgr::Forget(TMsgBuffer* buf) {
  std::lock_guard<std::mutex> lock(Fcs);
  auto it = std::find(FAllThreadMsgBuferList.begin(), FAllThreadMsgBuferList.end(), buf);
  if (it != FAllThreadMsgBuferList.end()) FAllThreadMsgBuferList.erase(it);
}

TThreadMsgBufMgr& g_ThreadMsgBufMgr() {
  // Never destroyed: threads may still serialise while statics are torn down.
  static auto* mgr = new TThreadMsgBufMgr();
  return *mgr;
}

namespace {
struct TThreadBufferSlot {
  TMsgBuffer* Buf = nullptr;
  ~TThreadBufferSlot() {
    if (Buf) {
      g_ThreadMsgBufMgr().Forget(Buf);
      delete Buf;
    }
  }
};
}  // namespace

TMsgBuffer& ThreadMsgBuffer() {
  thread_local TThreadBufferSlot slot;
  if (!slot.Buf) slot.Buf = g_ThreadMsgBufMgr().NewThreadPrivateBuffer();
  return *slot.Buf;
}

}  // namespace quarn
