#pragma once
// The ability record sent to clients (body of SM_ABILITY) and to the cross
// server (message 40010) in the 6-bit coding: 2,160 bytes, packed,
// little-endian. The ability block builds it, the JSON view for the
// companion platform and the cross-server copy read it; this header is the
// one definition of its layout.
//
// What peers fix and what this server chose:
// - fixed: the size (2,160 bytes, packed); the fields, their widths and
//   their order as the JSON view reads them (job, sex, relevel, the 64-bit
//   values level..maxexp, the 32-bit values weight..Abil90, MacAckAbil and
//   MacDefAbil of seven 64-bit entries, CustAbil of 100 64-bit entries for
//   attributes 200..299, GedangRate, GedangPower, MagicShield, sInfoEx);
//   the flag at offset 987, which the cross server does not carry over;
//   the names of the values only the cross server reads (sUserID,
//   HeroBagCount, HeroLuck, MakeHero, nAdvBagSize, MarrayRingBind,
//   HorseState, bPreySuit, sLocalServer).
// - this server's choice: every other offset. The fields are laid out
//   back to back from offset 0 up to Abil90 and the two tables (ending at
//   456); the gap 456..986 is spare so that CustAbil, which would cover the
//   flag, starts right after it at 988; the capacities of the short texts
//   (sInfoEx 100, sUserID and sLocalServer 50 bytes); the widths and
//   order of the cross-server tail; and the 141 spare bytes that fill the
//   record to its size. A client or peer built against another layout must be matched to
//   these offsets (the asserts below pin them).
#include <cstddef>
#include <cstdint>

#include "foundation/records/ShortText.h"

namespace quarn {

#pragma pack(push, 1)

struct TAbilNet {
  std::uint8_t job;
  std::uint8_t sex;
  std::uint16_t relevel;
  std::int64_t level, ac1, ac2, mac1, mac2, dc1, dc2, mc1, mc2, sc1, sc2;
  std::int64_t hp, mp, maxhp, maxmp, exp, maxexp;
  std::int32_t weight, maxweight, wearweight, maxwearweight, handweight, maxhandweight;
  std::int32_t antimagic, hitPoint, SpeedPoint, AntiPoison, PoisonRecover, HealthRecover,
      SpellRecover, HitSpeed, SuperExp, MaxSuperExp, BjRate, BjPoint;
  std::int32_t Abil25, Abil26, Abil27, Abil28, Abil29, Abil30, Abil31, Abil32;
  std::int32_t Abil34, Abil38, Abil39, Abil60, Abil61, Abil62;
  std::int32_t Abil71, Abil72, Abil73, Abil74, Abil75, Abil76, Abil77, Abil78, Abil79;
  std::int32_t Abil80, Abil81, Abil82, Abil83, Abil84, Abil85, Abil86, Abil87, Abil88;
  std::int32_t Abil90;
  std::int64_t MacAckAbil[7];  // attributes 101..107
  std::int64_t MacDefAbil[7];  // attributes 111..117
  std::uint8_t Reserved456[531];
  std::uint8_t boFlag987;  // not carried over by the cross server
  std::int64_t CustAbil[100];  // attributes 200..299
  std::int32_t GedangRate, GedangPower, MagicShield;
  TShortText<100> sInfoEx;
  // Read by the cross server only.
  TShortText<50> sUserID;
  std::int32_t HeroBagCount;
  std::int32_t HeroLuck;
  std::uint8_t MakeHero;
  std::int32_t nAdvBagSize;
  std::uint8_t MarrayRingBind;
  std::uint8_t HorseState;
  std::uint8_t bPreySuit;
  TShortText<50> sLocalServer;  // the home server's region name
  std::uint8_t Reserved2019[141];
};

#pragma pack(pop)

inline constexpr std::size_t ABILNET_SIZE = 2160;
static_assert(sizeof(TAbilNet) == ABILNET_SIZE);
static_assert(offsetof(TAbilNet, relevel) == 2 && offsetof(TAbilNet, level) == 4);
static_assert(offsetof(TAbilNet, maxexp) == 132 && offsetof(TAbilNet, weight) == 140);
static_assert(offsetof(TAbilNet, Abil25) == 212 && offsetof(TAbilNet, Abil90) == 340);
static_assert(offsetof(TAbilNet, MacAckAbil) == 344 && offsetof(TAbilNet, MacDefAbil) == 400);
static_assert(offsetof(TAbilNet, boFlag987) == 987);
static_assert(offsetof(TAbilNet, CustAbil) == 988 && offsetof(TAbilNet, GedangRate) == 1788);
static_assert(offsetof(TAbilNet, sInfoEx) == 1800 && offsetof(TAbilNet, sUserID) == 1901);
static_assert(offsetof(TAbilNet, sLocalServer) == 1968);

}  // namespace quarn
