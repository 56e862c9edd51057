#include "foundation/records/CharMagicSpell.h"

#include <cstring>

#include "foundation/records/ShortText.h"
#include "foundation/wire/SixBitCoding.h"

namespace quarn {

namespace {

void PutSpellI32(unsigned char* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
  p[2] = static_cast<unsigned char>(u >> 16);
  p[3] = static_cast<unsigned char>(u >> 24);
}

}  // namespace

void PackCharMagicSpell(const TCharMagicSpell& s, unsigned char (&rec)[kCharMagicSpellSize]) {
  std::memset(rec, 0, kCharMagicSpellSize);
  TShortText<50> uid{};
  uid.Set(s.sUserID);
  rec[0] = uid.len;
  std::memcpy(rec + 1, uid.data, 50);
  rec[51] = s.btDir;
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
