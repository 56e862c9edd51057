#pragma once
// The constants of the client-message 6-bit coding. This is the one place
// they live: clients and peer servers must be built with the same values.
//
// Encoder, per source byte b:  s = EncodeBitMasks[b] ^ lo(n4CEEFC) ^ lo(n4CEEF4) ^ fold(n4CEEF8)
// Decoder, per packed byte v:  b = DecodeBitMasks[v ^ fold(n4CEEF8) ^ lo(n4CEEF4)] ^ lo(w4CEF00)
// fold(x) = ((x >> 8) + x) & 0xFF over the low 16 bits of x.
// DecodeBitMasks is derived from EncodeBitMasks and the keys, so the pair
// always decodes exactly what was coded.
#include <array>
#include <cstdint>

namespace quarn {

inline constexpr std::int32_t OLDMODE = 0;
inline constexpr std::int32_t NEWMODE = 1;
inline constexpr std::int32_t ENDECODEMODE = NEWMODE;

inline constexpr std::int32_t n4CEEF4 = 0x0000004E;
inline constexpr std::int32_t n4CEEF8 = 0x00002A3C;
inline constexpr std::int32_t n4CEEFC = 0x00000017;
inline constexpr std::int16_t w4CEF00 = 0x005A;

constexpr std::uint8_t SixBitFold(std::int32_t x) {
  return static_cast<std::uint8_t>((((x & 0xFFFF) >> 8) + (x & 0xFFFF)) & 0xFF);
}

// Substitution of the encoder: an affine permutation of the byte values.
constexpr std::array<std::uint8_t, 256> MakeEncodeBitMasks() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>((b * 0xA7 + 0x3D) & 0xFF);
  return t;
}
inline constexpr std::array<std::uint8_t, 256> EncodeBitMasks = MakeEncodeBitMasks();

constexpr std::array<std::uint8_t, 256> MakeDecodeBitMasks() {
  // DecodeBitMasks[EncodeBitMasks[b] ^ lo(n4CEEFC)] = b ^ lo(w4CEF00)
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b)
    t[static_cast<std::size_t>(EncodeBitMasks[static_cast<std::size_t>(b)] ^ (n4CEEFC & 0xFF))] =
        static_cast<std::uint8_t>(b ^ (w4CEF00 & 0xFF));
  return t;
}
inline constexpr std::array<std::uint8_t, 256> DecodeBitMasks = MakeDecodeBitMasks();

// Mask of bits i..7 for bit position i (2, 4, 6).
inline constexpr std::uint8_t Masks[7] = {0xFF, 0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0};

}  // namespace quarn
