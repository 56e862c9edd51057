#pragma once
// Building frames for the links: a header, then the body.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/wire/FrameHeaders.h"

namespace quarn {

// A data frame to a client: TMsgHeader (GM_DATA, wUserListIndex 0), the
// head, and with a body: the body bytes and one zero byte (header nLength =
// 36 + body + 1). Without a body (or an empty one) header nLength is 36 and
// the head's nLength and nIsZlib are 0. body is the coded or packed bytes.
std::string MakeClientDataFrame(std::int32_t nSocket, std::int32_t wGSocketIdx, TDefaultMessage msg,
                                std::string_view body = {}, bool zlib = false);

// A gate-link frame of any kind: TMsgHeader and the body as it is.
std::string MakeGateFrame(std::uint16_t wIdent, std::int32_t nSocket, std::int32_t wGSocketIdx,
                          std::uint16_t wUserListIndex, std::string_view body = {});

// A database-server frame with a binary body sent as it is.
std::string MakeDBFrame(std::int32_t nRecog, std::int32_t nIdent, std::int32_t nParam, std::int32_t nTag,
                        std::int32_t nSeries, std::string_view body = {});
// A database-server frame with a text body: the GBK bytes of the text and
// one zero byte (nLength counts the zero); an empty text sends no body.
std::string MakeDBTextFrame(std::int32_t nRecog, std::int32_t nIdent, std::int32_t nParam, std::int32_t nTag,
                            std::int32_t nSeries, std::string_view utf8Text);

// A zone-interconnect frame: the given header (code and length are set).
std::string MakeZoneFrame(TQMsgHeader head, std::string_view body = {});

}  // namespace quarn
