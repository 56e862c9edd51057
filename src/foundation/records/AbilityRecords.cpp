/*
 * Copies ability and suck-damage records to and from packed byte layouts. Each layout is one list
 * of field, offset and size that drives the layout check, the writer and the reader, so both
 * directions stay in step.
 */
#include "foundation/records/AbilityRecords.h"

#include <cstring>

#include "foundation/records/WireFields.h"

namespace quarn {

#define QUARN_ABILITY_WIRE(F, N)                                                               \
  F(Level, 0, 2) F(AC1, 2, 8) F(AC2, 10, 8) F(MAC1, 18, 8) F(MAC2, 26, 8) F(DC1, 34, 8)     \
  F(DC2, 42, 8) F(MC1, 50, 8) F(MC2, 58, 8) F(SC1, 66, 8) F(SC2, 74, 8) F(HP, 82, 8)        \
  F(MP, 90, 8) F(MaxHP, 98, 8) F(MaxMP, 106, 8) F(Exp, 114, 8) F(MaxExp, 122, 8)            \
  F(Weight, 130, 2) F(MaxWeight, 132, 2) F(WearWeight, 134, 2) F(MaxWearWeight, 136, 2)     \
  F(HandWeight, 138, 2) F(MaxHandWeight, 140, 2)

// The last field starts at 140 and takes 2 bytes, which gives the 142 bytes of the wire size.
QUARN_WIRE_LAYOUT_CHECK(TAbility, QUARN_ABILITY_WIRE, kAbilityWireSize)

void PutAbility(std::uint8_t* dst, const TAbility& rec) { QUARN_WIRE_PUT_ALL(QUARN_ABILITY_WIRE) }

TAbility GetAbility(const std::uint8_t* src) {
  TAbility rec;
  QUARN_WIRE_GET_ALL(QUARN_ABILITY_WIRE)
  return rec;
}

#define QUARN_SUCK_WIRE(F, N) F(nCount, 0, 4) F(wBiLi1000, 4, 2) F(btRate100, 6, 1)
QUARN_WIRE_LAYOUT_CHECK(TSuckDamageRec, QUARN_SUCK_WIRE, kSuckDamageWireSize)

void PutSuckDamageRec(std::uint8_t* dst, const TSuckDamageRec& rec) {
  // Only the list is passed, so the macro relies on the parameter names dst and rec.
  QUARN_WIRE_PUT_ALL(QUARN_SUCK_WIRE)
}

TSuckDamageRec GetSuckDamageRec(const std::uint8_t* src) {
  TSuckDamageRec rec;
  QUARN_WIRE_GET_ALL(QUARN_SUCK_WIRE)
  return rec;
}

}  // namespace quarn
