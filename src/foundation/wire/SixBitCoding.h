#pragma once
// The printable 6-bit coding of client messages: every byte goes through the
// substitution and keys of SixBitTables.h, then each 3 bytes become 4
// characters in 60..123 ("<" to "{"). Also builds message heads.
//
// Texts are UTF-8 on the wire, as they are inside the process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/wire/FrameHeaders.h"

namespace quarn {

// Capacity of the coding buffers: coded texts and decoded bytes are cut to
// fit this many bytes including a terminating zero.
inline constexpr std::size_t kSixBitBufSize = 0x40000;

// Characters n bytes code to: 4 per 3 bytes, +2 for 1 extra byte, +3 for 2.
constexpr std::size_t SixBitEncodedLen(std::size_t n) { return n / 3 * 4 + (n % 3 ? n % 3 + 1 : 0); }

// Codes nSrcLen bytes into pDest and writes a terminating zero. At most
// nDestLen - 1 characters are written (the text is cut to fit); nothing at
// all when nDestLen < 2. Returns the number of characters (without zero).
std::size_t Encode6BitBuf(const void* pSrc, char* pDest, std::size_t nSrcLen, std::size_t nDestLen);
// Decodes nSrcLen characters into pBuf and writes a terminating zero; at
// most nBufLen - 1 bytes. A character below "<" makes the result empty.
// Returns the number of bytes (0 and nothing written when nBufLen < 1).
std::size_t Decode6BitBuf(const char* sSource, void* pBuf, std::size_t nSrcLen, std::size_t nBufLen);

// The coded text of a text's UTF-8 bytes.
std::string EncodeString(std::string_view utf8);
// The decoded bytes up to the first zero, read as UTF-8; characters the
// game's code page (GBK) cannot hold, and broken sequences, become '?'.
std::string DeCodeString(std::string_view coded);
// The coded text of bufsize bytes ("" when bufsize >= kSixBitBufSize).
std::string EncodeBuffer(const void* Buf, std::size_t bufsize);
// Decodes into Buf: min(decoded + 1, bufsize) bytes (the decoded bytes and
// their zero); returns that count.
std::size_t DecodeBuffer(std::string_view coded, void* Buf, std::size_t bufsize);
// The decoded bytes as an owned string (no zero cut; capped like the rest).
std::string DecodeBytes(std::string_view coded);

// A head with Recog, Ident, Param, Tag and Series set; each 64-bit value of
// 2147483647 or more becomes 2147483647, any other keeps its low 32 bits.
// nSessionID, nIsZlib, nLength and nIndex are zero.
TDefaultMessage MakeDefaultMsg(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t wParam,
                               std::int64_t wTag, std::int64_t wSeries);
// The same into an existing head, keeping its last four fields.
void MakeDefaultMsg(TDefaultMessage& msg, std::uint16_t wIdent, std::int64_t nRecog, std::int64_t wParam,
                    std::int64_t wTag, std::int64_t wSeries);
// The coded text of a head's 36 bytes: always 48 characters.
std::string EncodeMessage(const TDefaultMessage& msg);
// Reads a head from its 48 coded characters; false when it does not decode
// to 36 bytes.
bool DecodeMessage(std::string_view coded, TDefaultMessage& msg);

}  // namespace quarn
