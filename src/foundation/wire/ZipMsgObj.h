#pragma once
// Base of the serialisable classes whose top-level form is packed: the
// marker "QRN3ZIP" followed by the zlib stream (RFC 1950) of the plain form
// (written by DeflateRecordInto, DeflateWriter.h).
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

// Inflates a zlib stream (any zlib writer's, at any level); fails (false)
// on a bad stream or when the output would pass maxOut.
bool ZlibInflate(const void* data, std::size_t len, std::size_t maxOut, std::string& out);

}  // namespace quarn
