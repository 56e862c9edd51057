#pragma once
// Small text and number routines that table loaders, script compilers,
// command parsers and line protocols rest on.
//
// They split byte strings byte by byte. Inside the process texts are UTF-8,
// where no ASCII divider byte can occur inside a character; the same
// routines also work on raw GBK byte strings (where a divider equal to the
// second byte of a double-byte character does split it, as it always has).
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// Texts of BUF_SIZE - 1 bytes or more are refused by GetValidStr3.
inline constexpr std::size_t BUF_SIZE = 524288;

// Skips dividers at the start of Str; Dest gets the bytes up to the next
// divider (or the end, or a zero byte); returns the text after that one
// divider (empty when the token ran to the end). Any byte of Divider
// divides.
std::string GetValidStr3(std::string_view Str, std::string& Dest, std::string_view Divider);
// Drops leading blanks and control characters; a text starting with a
// double quote is taken by CaptureString, any other by GetValidStr3.
std::string GetValidStrCap(std::string_view Str, std::string& Dest, std::string_view Divider);
// Reads one word or one "quoted text" after leading spaces; returns the
// rest after the word's space or the closing quote.
std::string CaptureString(std::string_view source, std::string& rdstr);
// Cuts the part between SearchAfter and ArrestBefore out of a text stream
// that arrives in pieces; see the tests for the exact contract.
std::string ArrestStringEx(std::string_view Source, std::string_view SearchAfter, std::string_view ArrestBefore,
                           std::string& ArrestStr);

// The whole text as a signed integer (decimal, or hexadecimal with a 0x or
// $ prefix, optional sign) when it starts with a digit, "+" or "-";
// otherwise, or when the text is not a number, def. Str_ToInt returns the
// low 32 bits of the 64-bit value.
std::int32_t Str_ToInt(std::string_view Str, std::int32_t def);
std::int64_t Str_ToInt64(std::string_view Str, std::int64_t def);
// True when every byte is a digit 0-9 (true for an empty text).
bool IsStringNumber(std::string_view str);
// True for texts starting with HUMAN, GUILD or GLOBAL (ASCII case ignored).
bool IsVarNumber(std::string_view Str);
// (CompareLStr lives with the CSV reader: foundation/files/CsvReader.h.)
// True for exactly four dot-separated numbers, each 0..255.
bool IsIPaddr(std::string_view IP);
// Days between two local date-times on a calendar of twelve 30-day months;
// 0 when MaxDate is earlier than MinDate.
int GetDayCount(const std::tm& MaxDate, const std::tm& MinDate);

// src with every srcchr replaced by repchr.
std::string ReplaceChar(std::string_view src, char srcchr, char repchr);
// hex with every occurrence of str removed, ASCII case ignored.
std::string DelStr(std::string_view hex, std::string_view str);

inline std::int32_t _MIN(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
inline std::int32_t _MAX(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
inline std::uint32_t _LMIN(std::uint32_t a, std::uint64_t b) {
  return b < a ? static_cast<std::uint32_t>(b) : a;
}

// Splits a text as the platform's delimited text does: items end at the
// delimiter or at any blank or control character, runs of blanks count as
// one, a double quote starts an item that ends at the next lone double
// quote ("" inside stands for one), and a delimiter at the very end adds an
// empty item.
std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter);

}  // namespace quarn
