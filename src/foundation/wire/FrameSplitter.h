#pragma once
// Splits a received byte stream into frames (header + body). Used by every
// link: the gate link and the cross link (TMsgHeader), the database-server
// link (TDBMsgHeader) and the zone-interconnect link (TQMsgHeader).
//
// A header whose code is not at the expected place makes the splitter drop
// bytes until the code turns up again; a header whose body length is
// negative or above the link's maximum is dropped the same way (counted in
// BadFrames). A run of dropped bytes is logged when it starts and, with its
// size, when the next good frame ends it. The link reads the counters to
// drop a peer that keeps sending garbage.
//
//   splitter.Feed(bytes, n);
//   TFrame f;
//   while (splitter.Next(f)) Handle(f.Head<TMsgHeader>(), f.Body, f.BodyLen);
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/wire/FrameHeaders.h"

namespace quarn {

// Bytes without a sound frame after which a peer link is dropped (and made
// again as after any drop): a peer that keeps sending garbage.
inline constexpr std::uint64_t kLinkMaxGarbageRun = 64 * 1024;

struct TFrameFormat {
  std::size_t HeaderSize = 0;
  std::uint32_t Code = 0;          // the magic at offset 0
  std::size_t LengthOffset = 0;    // offset of the i32 body length
  // A negative length marks a text body of as many bytes as its magnitude
  // (the cross-server link's data frames); otherwise it is a bad header.
  bool NegativeIsText = false;
  // A length beyond the maximum breaks the stream instead of being skipped:
  // Next answers false from then on (Broken) until Reset.
  bool OversizeBreaks = false;

  static TFrameFormat Gate();      // TMsgHeader, RUNGATECODE
  static TFrameFormat DB();        // TDBMsgHeader, RUNGATECODE
  static TFrameFormat Zone();      // TQMsgHeader, GATECODE
  static TFrameFormat Kuafu();     // TMsgHeader, RUNGATECODE, text bodies, oversize breaks
};

struct TFrame {
  const std::uint8_t* Header = nullptr;  // HeaderSize bytes
  const std::uint8_t* Body = nullptr;
  std::size_t BodyLen = 0;
  std::size_t HeaderSize = 0;
  std::int32_t SignedLen = 0;  // the length as the header gives it

  template <class THead>
  THead Head() const {
    static_assert(std::is_trivially_copyable_v<THead>);
    return LoadHead<THead>(Header);
  }
};

class TFrameSplitter {
 public:
  // maxBody: the link's largest accepted body. name labels the log lines.
  TFrameSplitter(TFrameFormat format, std::size_t maxBody, std::string name = "link");

  // Adds received bytes. Frames returned by Next before stay valid only
  // until this call.
  void Feed(const void* data, std::size_t len);
  // The next complete frame; false when more bytes are needed.
  bool Next(TFrame& frame);
  // Drops everything buffered (a reconnect) and ends a break.
  void Reset();
  // A length beyond the maximum came with OversizeBreaks: nothing more is
  // split until Reset; BrokenLength tells the length.
  bool Broken() const { return m_Broken; }
  std::int64_t BrokenLength() const { return m_BrokenLen; }

  std::size_t Pending() const { return m_Buf.size() - m_Pos; }
  std::uint64_t SkippedBytes() const { return m_Skipped; }
  // Bytes dropped since the last good frame (or the last Reset).
  std::uint64_t RunSkipped() const { return m_RunSkipped; }
  std::uint64_t BadFrames() const { return m_BadFrames; }
  std::uint64_t Frames() const { return m_Frames; }
  const TFrameFormat& Format() const { return m_Format; }
  std::size_t MaxBody() const { return m_MaxBody; }

 private:
  void EndRun();
  TFrameFormat m_Format;
  std::size_t m_MaxBody;
  std::string m_Name;
  std::uint8_t m_CodeBytes[4];
  std::vector<std::uint8_t> m_Buf;
  std::size_t m_Pos = 0;
  std::uint64_t m_Skipped = 0;
  std::uint64_t m_BadFrames = 0;
  std::uint64_t m_Frames = 0;
  std::uint64_t m_RunSkipped = 0;  // bytes dropped since the last good frame
  std::uint64_t m_RunBad = 0;
  bool m_Broken = false;
  std::int64_t m_BrokenLen = 0;
};

}  // namespace quarn
