#pragma once
// Base of the serialisable classes whose top-level form is packed: the
// marker "QRN3ZIP" followed by the zlib stream (RFC 1950) of the plain form.
// As a list element or nested object the plain form is written. Reading
// accepts both: a form that does not start with the marker is read plain.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/wire/MsgObj.h"

namespace quarn {

inline constexpr std::string_view CCZlibHead = "QRN3ZIP";

class TZipMsgObj : public TMsgObj {
  QUARN_MSG_CLASS(TZipMsgObj, TMsgObj)
  // Largest plain form a packed form may inflate to.
  static constexpr std::size_t kMaxInflated = TMsgBuffer::kMaxSize;

  std::size_t ReadForm(const std::uint8_t* buf, std::size_t len, TMsgReadCtx& ctx) override;

 protected:
  void WriteForm(TMsgBuffer& buf, bool keepPosition) const override;
};

// The zlib level of every packing. A character's extension is mostly runs
// of zeros (empty value arrays and item fields): at level 2 zlib packs it
// about five times faster than at the default level, for about a tenth
// more bytes. Any level writes a standard stream, so records packed at
// another level (the default one, before) read back alike.
inline constexpr int kZlibPackLevel = 2;

// zlib helpers (RFC 1950 streams at kZlibPackLevel). Inflate fails (false)
// on a bad stream or when the output would pass maxOut. Packing uses a
// stream kept by the calling thread and reset for each use (its 270 KB of
// tables are not allocated and zeroed anew each time); the bytes are those
// of zlib's one-shot compress2 at kZlibPackLevel.
std::string ZlibCompress(const void* data, std::size_t len);
// The same into out (replacing its content; its room is kept for reuse).
void ZlibCompressInto(const void* data, std::size_t len, std::string& out);
bool ZlibInflate(const void* data, std::size_t len, std::size_t maxOut, std::string& out);
// zlib's check value (Adler-32) of the bytes, continued from `adler` (1 to
// start): runs of zero bytes are summed eight at a time.
std::uint32_t Adler32(std::uint32_t adler, const void* data, std::size_t len);

}  // namespace quarn
