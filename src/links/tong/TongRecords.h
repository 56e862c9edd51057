#pragma once
// The key store's records and frames: the 8,316-byte variable record a
// write carries (and a read answer brings back), zlib-packed; the 312-byte
// write acknowledgement; and the 56-byte-header frames of the link. Texts
// travel as GBK bytes; the functions here take and give UTF-8.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/user/KuafuRecords.h"
#include "foundation/records/ShortText.h"
#include "foundation/wire/FrameHeaders.h"

namespace quarn {

// Bounds of the records' fields (GBK bytes).
inline constexpr std::size_t kTongKeyMax = 50;
inline constexpr std::size_t kTongUserIdMax = 50;
inline constexpr std::size_t kTongAccountMax = 200;
inline constexpr std::int32_t kTongValueMax = 8000;
// An inbound frame's body may be at most this long; a longer one breaks the
// stream and the link is closed.
inline constexpr std::size_t kTongMaxBody = 64 * 1024;

// Scopes of a key.
inline constexpr std::int32_t kTongScopeServer = 0;
inline constexpr std::int32_t kTongScopeUser = 1;
inline constexpr std::int32_t kTongScopeAccount = 2;

struct TTongSynVar {
  TShortText<50> sVarName;
  TShortText<50> sUserID;
  TShortText<200> sAccount;
  char Buff[8001];
  std::int32_t nLen;
  std::int32_t nIndex;
  std::uint8_t nType;
  std::uint8_t Spare[3];
};
static_assert(sizeof(TTongSynVar) == 8316);
static_assert(offsetof(TTongSynVar, sUserID) == 51 && offsetof(TTongSynVar, sAccount) == 102 &&
              offsetof(TTongSynVar, Buff) == 303 && offsetof(TTongSynVar, nLen) == 8304 &&
              offsetof(TTongSynVar, nIndex) == 8308 && offsetof(TTongSynVar, nType) == 8312);

struct TRetTongMsg {
  TShortText<50> sVarName;
  TShortText<50> sUserID;
  TShortText<200> sAccount;
  std::uint8_t Spare303;
  std::int32_t nIndex;
  std::uint8_t nType;
  std::uint8_t Spare[3];
};
static_assert(sizeof(TRetTongMsg) == 312);
static_assert(offsetof(TRetTongMsg, nIndex) == 304 && offsetof(TRetTongMsg, nType) == 308);

// One write request's content (UTF-8 texts).
struct TTongWrite {
  std::string sKey, sValue, sUserID, sAccount;
  std::int32_t nIndex = 0;
  std::int32_t nType = 0;
};

// The zeroed record with the write's fields set: key cut to 50 GBK bytes,
// the user id (scope 1) to 50, the account (scope 2) to 200, the value to
// 8,000 bytes.
void FillTongSynVar(const TTongWrite& w, TTongSynVar& rec);
// The record packed with zlib at the default level.
std::string PackTongSynVar(const TTongSynVar& rec);

// The text body of a read request: the key (scope 0), key "&" user id
// (scope 1) or key "&" account (scope 2); the key cut to 50 GBK bytes.
// GBK bytes, without the terminating zero.
std::string TongReadText(std::string_view sKey, std::int32_t nScope, std::string_view sId);

// A frame: the header (code, handle 0, ident, parameters, length) and the
// body as it stands.
std::string MakeTongFrame(std::int32_t wIdent, std::int32_t nParam1, std::int32_t nParam2, std::int64_t nParam3,
                          std::int64_t nParam4, std::string_view body = {});
// A frame whose body is a text: its bytes and one zero (counted in the
// length); an empty text sends no body.
std::string MakeTongTextFrame(std::int32_t wIdent, std::int32_t nParam1, std::int32_t nParam2, std::int64_t nParam3,
                              std::int64_t nParam4, std::string_view gbkText);

// Why a read answer was dropped (nothing when it was read).
enum class TTongReadFault { None, Empty, Inflate, Short, BadLength, BadText };
// Reads a read answer's packed record into a message (texts as UTF-8).
// Inflated records are bounded by 8,316 bytes; a shorter record, a value
// length outside 0..8,000 or a text whose length byte passes its room drops
// the answer.
TTongReadFault ReadTongAnswer(const std::uint8_t* body, std::size_t len, TTongVarMsg& out, std::string* why = nullptr);

// Reads a write acknowledgement's body; false when it is shorter than the
// record or a text's length byte passes its room.
bool ReadTongAck(const std::uint8_t* body, std::size_t len, TTongVarMsg& out);

// The text of a list answer: the body up to its first zero, as UTF-8.
std::string TongListText(const std::uint8_t* body, std::size_t len);

}  // namespace quarn
