#pragma once
// Upper-case hexadecimal text of byte blocks: each byte becomes two digits,
// high nibble first. Decoding accepts 0-9, A-F and a-f; any other character
// counts as 0 and a last single digit is ignored.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

// Writes 2 * len digits to out (no terminator).
void BinToAnsiHex(const void* bytes, std::size_t len, char* out);
// Decodes min(textLen / 2, room) bytes into out; returns the count.
std::size_t AnsiHexToBin(const char* text, std::size_t textLen, void* out, std::size_t room);

// Bytes -> hexadecimal text, and back.
std::string StrEncodeData(const void* bytes, std::size_t len);
std::string StrDecodeData(std::string_view hex);
// Byte strings -> hexadecimal text, and back.
std::string StrEncodestring(std::string_view bytes);
std::string StrDecodestring(std::string_view hex);

}  // namespace quarn
