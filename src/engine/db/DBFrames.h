#pragma once
// Frames and binary request bodies of the database-server link. Shared by
// the link and by database-server doubles in the tests.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/records/DBRequests.h"
#include "foundation/wire/FrameHeaders.h"

namespace quarn {

inline constexpr std::size_t kLoadHumanSize = 204;
inline constexpr std::size_t kLoadPetSize = 108;

// One frame: header and body (a text body gets its zero byte from the caller).
std::string BuildDBFrame(std::int32_t nIdent, std::int32_t nRecog, std::int32_t nParam, std::uint64_t nTag,
                         std::int64_t nSeries, std::string_view body);
// A text body: the text and one zero byte.
inline std::string DBTextBody(std::string_view text) {
  std::string s(text);
  s.push_back('\0');
  return s;
}
// A text body as received: up to its first zero byte.
std::string_view DBBodyText(std::string_view body);
// A record body as received (a character, hero or pet record of
// `recordSize` bytes, then its extension text). The database server sends
// a record as it is, so one without an extension is exactly the record and
// may end in zero bytes of its own; a server that sends it as a text body
// puts one zero byte behind it. That zero is dropped; the record's own
// bytes never are (an extension text is hexadecimal digits, never zero).
std::string_view DBRecordBody(std::string_view body, std::size_t recordSize);

// TLoadHuman (texts UTF-8 in memory, GBK short texts on the wire).
std::string EncodeLoadHuman(const TLoadHuman& req);
bool DecodeLoadHuman(std::string_view bytes, TLoadHuman& req);
std::string EncodeLoadPet(const TLoadPet& req);

}  // namespace quarn
