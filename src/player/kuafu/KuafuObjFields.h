#pragma once
// One raw player field sent to the cross server while the player travels
// (message 40098): a 16-byte head (object type, value type, two passed-
// through operation bytes, the object size check, the field number, the
// value's length) and the value, zlib-compressed in the 6-bit coding.
//
// Both servers name the field by a number of one closed table (the horse's
// look is the only field that travels this way); a number or a size the
// table does not hold changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

class TPlayObject;

inline constexpr std::int32_t kKuafuObjSize = 42800;  // the layout check both sides agree on
inline constexpr std::size_t kKuafuObjHeadBytes = 16;
inline constexpr std::size_t kKuafuObjMaxValue = 64;  // no field of the table is longer
inline constexpr std::int32_t kKuafuObjHorseAppr = 1;  // m_dwHorseAppr, 4 bytes, value type 4

// The body of 40098 for a field of the player (coded) and its compressed
// length; false for a field the table does not hold.
bool KuafuObjBufferBody(const TPlayObject& p, std::int32_t nField, std::string& sCoded, std::int32_t& nZipLen);
// Applies an inflated body; false (nothing changed) when the length, the
// object size, the field number, the value type or the value's length do
// not match the table.
bool ApplyKuafuObjBuffer(TPlayObject& p, std::string_view raw);
// TPlayObject.KuafuObjBuffer: sends a field to the cross server while the
// player travels (not while the trip is starting).
void SendKuafuObjBuffer(TPlayObject& p, std::int32_t nField);

}  // namespace quarn
