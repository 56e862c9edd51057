#pragma once
// Text encodings. Inside the process every string is UTF-8. Data files,
// scripts and INI files are GBK unless they start with a UTF-8 byte order
// mark; client 6-bit fields carry UTF-8 on the wire. Every conversion goes
// through this module.
#include <cstddef>
#include <string>
#include <string_view>

namespace quarn {

enum class TTextEncoding { Gbk, Utf8Bom, Utf8 };

// GBK bytes -> UTF-8. Bytes that are not valid GBK become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
// UTF-8 -> GBK. Characters GBK cannot hold (and invalid UTF-8) become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// Length in GBK bytes of a UTF-8 text, as the game's byte limits count it.
std::size_t GbkLength(std::string_view utf8);
// The longest prefix of a UTF-8 text whose GBK form fits in maxBytes,
// never cutting inside a character.
std::string_view CutGbk(std::string_view utf8, std::size_t maxBytes);

// Length in bytes of the UTF-8 character that starts with lead byte c
// (1 for a stray continuation or invalid byte).
std::size_t Utf8CharLen(unsigned char c);
// True when the bytes form valid UTF-8.
bool IsValidUtf8(std::string_view s);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);
// UTF-16 bytes (no byte order mark) -> UTF-8. A high surrogate followed by
// a low one makes one character; any other surrogate becomes U+FFFD. An odd
// trailing byte is left out: callers decide what it means.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// Decodes the bytes of a whole text file: a UTF-8 byte order mark selects
// UTF-8 (the mark is dropped), anything else is read as GBK. Reports the
// encoding so the file can be written back the same way.
std::string DecodeFileText(std::string_view bytes, TTextEncoding* encoding = nullptr);
// Encodes text for a file in the given encoding (Utf8Bom writes the mark).
std::string EncodeFileText(std::string_view utf8, TTextEncoding encoding);

}  // namespace quarn
