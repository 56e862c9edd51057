/*
 * Turns a pet record into its packed bytes and back. One field table feeds the layout check, the
 * writer and the reader, so each offset is stated once. Reading decodes into a scratch record,
 * checks the text lengths and only then replaces the caller's record.
 */
#include "foundation/records/PetData.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/records/WireFields.h"

namespace quarn {

// Each entry is member, offset, size. A 50-byte text takes 51 with its length byte, so
// sOwnerUserID at 12 is followed by sPetGUID at 63.
#define QUARN_PETDATA_WIRE(F, N)                                                          \
  F(DataVer, 0, 8) F(nIdx, 8, 4) F(sOwnerUserID, 12, 51) F(sPetGUID, 63, 51)             \
  F(sPetName, 114, 51) F(btJob, 165, 1) F(btSex, 166, 1) F(nDelete, 167, 1)               \
  F(nMonID, 168, 4) F(nRelevel, 172, 4) F(nLevel, 176, 4) F(nExp, 180, 8) F(nHP, 188, 8)  \
  F(nMP, 196, 8) F(nState, 204, 4) F(MakeDate, 208, 8) F(UpdateDate, 216, 8)

// The fields end at 224; the 8 bytes up to 232 carry no value.
QUARN_WIRE_LAYOUT_CHECK(TPetData, QUARN_PETDATA_WIRE, kPetDataSize - 8)

std::string TPetData::asstring() const {
  // The zero fill also supplies the 8 valueless bytes at 224 to 231; the extension text starts at
  // 232.
  std::string out(kPetDataSize + AppendString.size(), '\0');
  auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
  const TPetData& rec = *this;
  QUARN_WIRE_PUT_ALL(QUARN_PETDATA_WIRE)
  std::memcpy(out.data() + kPetDataSize, AppendString.data(), AppendString.size());
  return out;
}

bool TPetData::fromstring(std::string_view bytes) {
  if (bytes.size() < kPetDataSize) {
    OutErrorLogF("pet record refused: %zu bytes, a record needs %zu", bytes.size(), kPetDataSize);
    return false;
  }
  TPetData rec;
  const auto* src = reinterpret_cast<const std::uint8_t*>(bytes.data());
  QUARN_WIRE_GET_ALL(QUARN_PETDATA_WIRE)
  const char* bad = !rec.sOwnerUserID.Valid() ? "sOwnerUserID"
                    : !rec.sPetGUID.Valid()   ? "sPetGUID"
                    : !rec.sPetName.Valid()   ? "sPetName"
                                              : nullptr;
  if (bad) {
    OutErrorLogF("pet record refused: text field %s overruns its room", bad);
    return false;
  }
  // An input of exactly 232 bytes passes the size check and yields an empty extension here.
  rec.AppendString.assign(bytes.substr(kPetDataSize));
  *this = std::move(rec);
  return true;
}

}  // namespace quarn
