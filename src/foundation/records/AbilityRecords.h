#pragma once
// The ability block of a creature, the bonus points spent on abilities and
// the suck-damage record. In memory they are ordinary aligned records; the
// character record's codec writes them in their packed wire layouts
// (TAbility 142 bytes, TNakedAbility 24, TSuckDamageRec 7).
#include <cstddef>
#include <cstdint>

namespace quarn {

// A creature's ability block. The pairs are minimum and maximum.
struct TAbility {
  std::uint16_t Level = 0;
  std::int64_t AC1 = 0, AC2 = 0, MAC1 = 0, MAC2 = 0, DC1 = 0, DC2 = 0, MC1 = 0, MC2 = 0,
               SC1 = 0, SC2 = 0;
  std::int64_t HP = 0, MP = 0, MaxHP = 0, MaxMP = 0;
  std::int64_t Exp = 0, MaxExp = 0;  // experience and what the next level needs
  std::uint16_t Weight = 0, MaxWeight = 0, WearWeight = 0, MaxWearWeight = 0, HandWeight = 0,
                MaxHandWeight = 0;
};

// Bonus points spent on abilities; its aligned layout is the wire layout
// (24 bytes, spare bytes included).
struct TNakedAbility {
  std::uint16_t DC = 0, MC = 0, SC = 0, AC = 0, MAC = 0, HP = 0, MP = 0;
  std::uint8_t Hit = 0;
  std::uint8_t Spare15 = 0;
  std::int32_t Speed = 0;
  std::uint8_t X2 = 0;
  std::uint8_t Spare21[3] = {};
};
static_assert(sizeof(TNakedAbility) == 24);
static_assert(offsetof(TNakedAbility, Hit) == 14 && offsetof(TNakedAbility, Speed) == 16 &&
              offsetof(TNakedAbility, X2) == 20);

// Suck-damage record.
struct TSuckDamageRec {
  std::int32_t nCount = 0;
  std::uint16_t wBiLi1000 = 0;  // rate per thousand
  std::uint8_t btRate100 = 0;   // rate per hundred
};

inline constexpr std::size_t kAbilityWireSize = 142;
inline constexpr std::size_t kSuckDamageWireSize = 7;

// Packed little-endian forms. dst/src hold at least the wire size.
void PutAbility(std::uint8_t* dst, const TAbility& a);
TAbility GetAbility(const std::uint8_t* src);
void PutSuckDamageRec(std::uint8_t* dst, const TSuckDamageRec& r);
TSuckDamageRec GetSuckDamageRec(const std::uint8_t* src);

}  // namespace quarn
