/*
 * Turns appended bytes into frames by moving a read position through one buffer. Feed adds at the
 * back, and Next examines the header at the position, then hands out pointers into the buffer,
 * drops bytes or asks for more. A handed-out frame must therefore be used before the next Feed or
 * Reset. The per-run counters span calls to Next until a good frame or Reset clears them.
 */
#include "foundation/wire/FrameSplitter.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/wire/idents/GameConstants.h"

namespace quarn {

TFrameFormat TFrameFormat::Gate() { return {sizeof(TMsgHeader), RUNGATECODE, offsetof(TMsgHeader, nLength)}; }
TFrameFormat TFrameFormat::DB() { return {sizeof(TDBMsgHeader), RUNGATECODE, offsetof(TDBMsgHeader, nLength)}; }
TFrameFormat TFrameFormat::Zone() { return {sizeof(TQMsgHeader), GATECODE, offsetof(TQMsgHeader, nLength)}; }
TFrameFormat TFrameFormat::Kuafu() {
  TFrameFormat f = Gate();
  f.NegativeIsText = true;
  f.OversizeBreaks = true;
  return f;
}

TFrameSplitter::TFrameSplitter(TFrameFormat format, std::size_t maxBody, std::string name)
    : m_Format(format), m_MaxBody(maxBody), m_Name(std::move(name)) {
  // Kept as bytes so that Next can compare the code at unaligned positions and search for its
  // first byte.
  std::memcpy(m_CodeBytes, &m_Format.Code, 4);
}

void TFrameSplitter::Feed(const void* data, std::size_t len) {
  if (len == 0) return;
  // Compact once the consumed front is large; frames handed out before are
  // no longer valid after a Feed anyway.
  if (m_Pos > 0 && (m_Pos == m_Buf.size() || m_Pos >= 65536)) {
    m_Buf.erase(m_Buf.begin(), m_Buf.begin() + static_cast<std::ptrdiff_t>(m_Pos));
    m_Pos = 0;
  }
  const auto* p = static_cast<const std::uint8_t*>(data);
  m_Buf.insert(m_Buf.end(), p, p + len);
}

// The totals m_Skipped, m_BadFrames and m_Frames are kept; an open run is cleared without its
// closing log line.
void TFrameSplitter::Reset() {
  m_Buf.clear();
  m_Pos = 0;
  m_RunSkipped = 0;
  m_RunBad = 0;
  m_Broken = false;
  m_BrokenLen = 0;
}

void TFrameSplitter::EndRun() {
  if (m_RunSkipped == 0 && m_RunBad == 0) return;
  OutErrorLogF("%s: dropped %llu bytes (%llu bad headers) before a frame", m_Name.c_str(),
               static_cast<unsigned long long>(m_RunSkipped), static_cast<unsigned long long>(m_RunBad));
  m_RunSkipped = 0;
  m_RunBad = 0;
}

bool TFrameSplitter::Next(TFrame& frame) {
  const std::size_t hs = m_Format.HeaderSize;
  if (m_Broken) return false;
  for (;;) {
    const std::size_t avail = m_Buf.size() - m_Pos;
    if (avail < hs) return false;
    const std::uint8_t* at = m_Buf.data() + m_Pos;
    if (std::memcmp(at, m_CodeBytes, 4) != 0) {
      // Skip to the next place the code could start; the bytes in between
      // would all have been dropped one by one.
      const void* next = std::memchr(at + 1, m_CodeBytes[0], avail - 1);
      // Moves at least one byte, so the loop ends. With 30 bytes left and the first code byte at
      // offset 7, 7 are dropped and the full code is compared there.
      std::size_t skip = next ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - at) : avail;
      if (m_RunSkipped == 0) OutErrorLogF("%s: frame code missing, resynchronising", m_Name.c_str());
      m_Pos += skip;
      m_Skipped += skip;
      m_RunSkipped += skip;
      continue;
    }
    std::int32_t signedLen;
    std::memcpy(&signedLen, at + m_Format.LengthOffset, 4);
    // The magnitude, widened: -INT32_MIN does not fit 32 bits.
    const std::int64_t magnitude = signedLen < 0 ? -static_cast<std::int64_t>(signedLen) : signedLen;
    // The position stays on the offending header. With text bodies and a maximum of 1000, both
    // 1001 and -1001 break the stream.
    if (m_Format.OversizeBreaks && static_cast<std::uint64_t>(magnitude) > m_MaxBody &&
        (signedLen >= 0 || m_Format.NegativeIsText)) {
      OutErrorLogF("%s: frame with body length %d beyond %zu, the stream is broken", m_Name.c_str(), signedLen,
                   m_MaxBody);
      ++m_BadFrames;
      m_Broken = true;
      m_BrokenLen = signedLen;
      return false;
    }
    const std::int32_t bodyLen =
        signedLen < 0 && m_Format.NegativeIsText && static_cast<std::uint64_t>(magnitude) <= m_MaxBody
            ? static_cast<std::int32_t>(magnitude)
            : signedLen;
    if (bodyLen < 0 || static_cast<std::size_t>(bodyLen) > m_MaxBody) {
      if (m_RunSkipped == 0)
        OutErrorLogF("%s: frame with bad body length %d (maximum %zu), resynchronising", m_Name.c_str(), bodyLen,
                     m_MaxBody);
      ++m_BadFrames;
      ++m_RunBad;
      // Only one byte is dropped, because the code may have matched by chance and a real header
      // may start within these bytes.
      m_Pos += 1;
      m_Skipped += 1;
      m_RunSkipped += 1;
      continue;
    }
    // The position has not moved, so a later call reads this header again once more of the body
    // has arrived.
    if (avail - hs < static_cast<std::size_t>(bodyLen)) return false;
    EndRun();
    frame.Header = at;
    frame.HeaderSize = hs;
    frame.Body = at + hs;
    frame.BodyLen = static_cast<std::size_t>(bodyLen);
    // Keeps the sign that BodyLen loses: a text body of length -50 has BodyLen 50.
    frame.SignedLen = signedLen;
    m_Pos += hs + frame.BodyLen;
    ++m_Frames;
    return true;
  }
}

}  // namespace quarn
