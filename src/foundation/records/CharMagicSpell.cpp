/*
 * Packs a spell into its fixed 77 bytes and hands them to the 6-bit coding. Each field goes to a
 * fixed offset, numbers byte by byte, so neither struct padding nor the host's byte order reaches
 * the record.
 */
#include "foundation/records/CharMagicSpell.h"

#include <algorithm>
#include <cstring>

#include "foundation/AsciiText.h"
#include "foundation/records/ShortText.h"
#include "foundation/wire/SixBitCoding.h"

namespace quarn {

namespace {

constexpr std::size_t kSpellUserIdRoom = 50;

void PutSpellI32(unsigned char* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
  p[2] = static_cast<unsigned char>(u >> 16);
  p[3] = static_cast<unsigned char>(u >> 24);
}

}  // namespace

void PackCharMagicSpell(const TCharMagicSpell& s, unsigned char (&rec)[kCharMagicSpellSize]) {
  // The ASCII branch copies just the id's own bytes, so this clearing is what leaves zeros in the
  // rest of its room.
  std::memset(rec, 0, kCharMagicSpellSize);
  if (IsAsciiText(s.sUserID)) {
    // ASCII is the same in GBK and never splits: the id's first bytes as
    // they are (a cast writes one of these).
    const std::size_t n = std::min<std::size_t>(s.sUserID.size(), kSpellUserIdRoom);
    rec[0] = static_cast<unsigned char>(n);
    if (n > 0) std::memcpy(rec + 1, s.sUserID.data(), n);
  } else {
    TShortText<kSpellUserIdRoom> uid{};
    uid.Set(s.sUserID);
    rec[0] = uid.len;
    std::memcpy(rec + 1, uid.data, kSpellUserIdRoom);
  }
  rec[51] = s.btDir;
  // This number fills bytes 52 to 55 and btEffect follows at 56, so the later numbers sit
  // unaligned; the last starts at 73 and ends the record at 77.
  PutSpellI32(rec + 52, s.wMagicId);
  rec[56] = s.btEffect;
  PutSpellI32(rec + 57, s.nTargetX);
  PutSpellI32(rec + 61, s.nTargetY);
  PutSpellI32(rec + 65, s.nSpellType);
  PutSpellI32(rec + 69, s.nScriptEffect);
  PutSpellI32(rec + 73, s.nActionId);
}

std::string EncodeCharMagicSpell(const TCharMagicSpell& s) {
  unsigned char rec[kCharMagicSpellSize];
  PackCharMagicSpell(s, rec);
  return EncodeBuffer(rec, sizeof rec);
}

}  // namespace quarn
