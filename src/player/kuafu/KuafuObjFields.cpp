/*
 * Packs one player field into a small binary record for the cross server and writes such a record
 * back into a player. Both directions look the field up in the same table, so its type, length,
 * getter and setter cannot drift apart. Sending compresses and codes the record; applying expects
 * it already decoded and inflated.
 */
#include "player/kuafu/KuafuObjFields.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/wire/DeflateWriter.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

// get and set pass the value as 32 bits and the body code moves exactly four bytes, so a row's
// nValueLen has to be 4.
struct TKuafuObjFieldRow {
  std::int32_t nField;
  std::int8_t nValueType;
  std::int32_t nValueLen;
  std::uint32_t (*get)(const TPlayObject& p);
  void (*set)(TPlayObject& p, std::uint32_t v);
};

constexpr TKuafuObjFieldRow kKuafuObjFields[] = {
    {kKuafuObjHorseAppr, 4, 4, [](const TPlayObject& p) { return p.m_dwHorseAppr; },
     [](TPlayObject& p, std::uint32_t v) { p.m_dwHorseAppr = v; }},
};

const TKuafuObjFieldRow* KuafuObjFieldRow(std::int32_t nField) {
  for (const TKuafuObjFieldRow& r : kKuafuObjFields)
    if (r.nField == nField) return &r;
  return nullptr;
}

// Writes the low byte first whatever the host's order: 42800 (0xA730) becomes 30 A7 00 00. The
// caller makes sure that four bytes exist at the offset.
void KuafuObjPutI32(std::string& b, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t KuafuObjGetI32(std::string_view b, std::size_t at) {
  std::uint32_t u = 0;
  // The step through uint8_t stops a byte of 0x80 or more from being sign-extended over the higher
  // bytes.
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace

bool KuafuObjBufferBody(const TPlayObject& p, std::int32_t nField, std::string& sCoded, std::int32_t& nZipLen) {
  const TKuafuObjFieldRow* r = KuafuObjFieldRow(nField);
  if (r == nullptr) return false;
  // Zero-filled, so head bytes 2 and 3 go out as 0; a 4-byte value makes 20 bytes.
  std::string raw(kKuafuObjHeadBytes + static_cast<std::size_t>(r->nValueLen), '\0');
  raw[0] = 1;  // the player
  raw[1] = static_cast<char>(r->nValueType);
  KuafuObjPutI32(raw, 4, kKuafuObjSize);
  KuafuObjPutI32(raw, 8, nField);
  KuafuObjPutI32(raw, 12, r->nValueLen);
  KuafuObjPutI32(raw, kKuafuObjHeadBytes, static_cast<std::int32_t>(r->get(p)));
  std::string zip;
  DeflateRecordInto(raw.data(), raw.size(), zip);
  sCoded = EncodeBuffer(zip.data(), zip.size());
  nZipLen = static_cast<std::int32_t>(zip.size());
  return true;
}

bool ApplyKuafuObjBuffer(TPlayObject& p, std::string_view raw) {
  if (raw.size() < kKuafuObjHeadBytes) return false;
  const std::int32_t nObjSize = KuafuObjGetI32(raw, 4);
  const std::int32_t nField = KuafuObjGetI32(raw, 8);
  const std::int32_t nValueLen = KuafuObjGetI32(raw, 12);
  // The negative length is ruled out first, since the cast to size_t would turn it into a huge
  // number.
  if (nValueLen < 0 || raw.size() != kKuafuObjHeadBytes + static_cast<std::size_t>(nValueLen) ||
      nObjSize != kKuafuObjSize)
    return false;
  const TKuafuObjFieldRow* r = KuafuObjFieldRow(nField);
  if (r == nullptr || r->nValueLen != nValueLen || r->nValueType != static_cast<std::int8_t>(raw[1])) return false;
  r->set(p, static_cast<std::uint32_t>(KuafuObjGetI32(raw, kKuafuObjHeadBytes)));
  return true;
}

void SendKuafuObjBuffer(TPlayObject& p, std::int32_t nField) {
  if (!p.m_boKuafu || p.m_boWainKuafu) return;
  std::string sCoded;
  std::int32_t nZipLen = 0;
  if (!KuafuObjBufferBody(p, nField, sCoded, nZipLen)) return;
  p.m_kuafuManager.SendKuafuEx(GM_TO_KUAFU_OBJ, nZipLen, 0, 0, 0, sCoded);
}

}  // namespace quarn
