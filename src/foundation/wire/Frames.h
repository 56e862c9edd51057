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
// The same frame around a head taken as it is (its nLength and nIsZlib are
// the caller's): header nLength = 36 + body + (zero ? 1 : 0); the body and,
// when zero is set, one zero byte follow the head even for an empty body.
std::string MakeClientFrame(std::int32_t nSocket, std::int32_t wGSocketIdx, const TDefaultMessage& msg,
                            std::string_view body, bool zero);
// The same frame written over out (its room kept: a sender of many frames
// reuses one buffer).
void MakeClientFrameInto(std::string& out, std::int32_t nSocket, std::int32_t wGSocketIdx, const TDefaultMessage& msg,
                         std::string_view body, bool zero);

// A gate-link frame of any kind: TMsgHeader and the body as it is.
std::string MakeGateFrame(std::uint16_t wIdent, std::int32_t nSocket, std::int32_t wGSocketIdx,
                          std::uint16_t wUserListIndex, std::string_view body = {});

// An outgoing frame waiting in a gate thread's send queue: the bytes of the
// complete frame, header included.
struct TClientMsg {
  std::int32_t nLen = 0;
  std::string buff;
};

// Reads the client message carried by a gate data frame's body: the head
// and exactly head.nLength body bytes (bytes after those are ignored, and
// nLength 0 means no body). False when the body is shorter than a head or
// nLength is negative or runs past the bytes present.
bool ReadClientMessage(const void* frameBody, std::size_t len, TDefaultMessage& msg, std::string_view& body);

}  // namespace quarn
