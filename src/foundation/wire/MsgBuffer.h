#pragma once
// The per-thread scratch buffer that serialised forms are built in.
//
// Each thread that serialises owns one TMsgBuffer for life. It starts at
// 1 MiB and grows on demand up to kMaxSize; a form that would pass kMaxSize
// fails loudly (TMsgBufferOverflow) instead of being cut short, since a cut
// form would be read back as a different object.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <stdexcept>
#include <vector>

namespace quarn {

class TMsgBufferOverflow : public std::length_error {
 public:
  using std::length_error::length_error;
};

class TMsgBuffer {
 public:
  static constexpr std::size_t kInitialSize = 1u << 20;  // 1 MiB
  static constexpr std::size_t kMaxSize = 64u << 20;     // 64 MiB

  TMsgBuffer();
  TMsgBuffer(const TMsgBuffer&) = delete;
  TMsgBuffer& operator=(const TMsgBuffer&) = delete;

  // Appends count bytes; throws TMsgBufferOverflow past kMaxSize. Inline:
  // serialising appends a few bytes at a time.
  void Append(const void* bytes, std::size_t count) {
    if (count == 0) return;
    if (count > m_Data.size() - m_DataLen) {
      AppendGrowing(bytes, count);
      return;
    }
    std::memcpy(m_Data.data() + m_DataLen, bytes, count);
    m_DataLen += count;
  }
  // Reserves count bytes at the end and returns their position.
  std::size_t Reserve(std::size_t count);
  // Overwrites bytes already inside the used part.
  void Patch(std::size_t pos, const void* bytes, std::size_t count);

  std::uint8_t* Data() { return m_Data.data(); }
  const std::uint8_t* Data() const { return m_Data.data(); }
  std::size_t DataLen() const { return m_DataLen; }
  void SetDataLen(std::size_t n);  // n must not exceed the current length
  std::span<const std::uint8_t> View() const { return {m_Data.data(), m_DataLen}; }
  std::size_t Capacity() const { return m_Data.size(); }
  int FThreadID = 0;

 private:
  void Grow(std::size_t need);
  void AppendGrowing(const void* bytes, std::size_t count);
  std::vector<std::uint8_t> m_Data;
  std::size_t m_DataLen = 0;
};

// Keeps track of every thread's buffer.
class TThreadMsgBufMgr {
 public:
  // A new buffer owned by the calling thread, recorded in the list.
  TMsgBuffer* NewThreadPrivateBuffer();
  void Forget(TMsgBuffer* buf);

 private:
  mutable std::mutex Fcs;
  std::vector<TMsgBuffer*> FAllThreadMsgBuferList;
};

TThreadMsgBufMgr& g_ThreadMsgBufMgr();

// The calling thread's buffer, created on first use.
TMsgBuffer& ThreadMsgBuffer();

}  // namespace quarn
