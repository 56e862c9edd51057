/*
 * Turns a coded ability record into JSON: the text is decoded to bytes, the bytes are laid over a
 * zeroed packed record, and each exported field is written under its key. Keys keep the order of
 * the statements, since the JSON object is an ordered one.
 */
#include "foundation/records/AbilJson.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "foundation/records/AbilNetRecord.h"
#include "foundation/wire/SixBitCoding.h"

namespace quarn {

std::string AbilNetToJson(const TAbilNet& n) {
  nlohmann::ordered_json j;
  // the record is packed: every field is copied out by value
  auto i32 = [](std::int32_t v) { return v; };
  // A negative value appears as a large unsigned number: -1 becomes 18446744073709551615.
  auto u64 = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
  // Keeps the low 32 bits, so 4294967301 is written as 5.
  auto low = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
  j["job"] = static_cast<int>(n.job);
  j["sex"] = static_cast<int>(n.sex);
  j["relevel"] = static_cast<int>(n.relevel);
// The field name itself becomes the JSON key, so renaming a member changes what readers of the
// JSON receive.
#define U64(name) j[#name] = u64(n.name);
  U64(level) U64(ac1) U64(ac2) U64(mac1) U64(mac2) U64(dc1) U64(dc2) U64(mc1) U64(mc2) U64(sc1)
  U64(sc2) U64(hp) U64(mp) U64(maxhp) U64(maxmp) U64(exp) U64(maxexp)
#undef U64
#define I32(name) j[#name] = i32(n.name);
  I32(weight) I32(maxweight) I32(wearweight) I32(maxwearweight) I32(handweight)
  I32(maxhandweight) I32(antimagic) I32(hitPoint) I32(SpeedPoint) I32(AntiPoison)
  I32(PoisonRecover) I32(HealthRecover) I32(SpellRecover) I32(HitSpeed) I32(SuperExp)
  I32(MaxSuperExp) I32(BjRate) I32(BjPoint)
  I32(Abil25) I32(Abil26) I32(Abil27) I32(Abil28) I32(Abil29) I32(Abil30) I32(Abil31) I32(Abil32)
  I32(Abil34) I32(Abil38) I32(Abil39) I32(Abil60) I32(Abil61) I32(Abil62)
  I32(Abil71) I32(Abil72) I32(Abil73) I32(Abil74) I32(Abil75) I32(Abil76) I32(Abil77) I32(Abil78)
  I32(Abil79) I32(Abil80) I32(Abil81) I32(Abil82) I32(Abil83) I32(Abil84) I32(Abil85) I32(Abil86)
  I32(Abil87) I32(Abil88) I32(Abil90)
  for (int i = 0; i < 7; ++i) j["Abil" + std::to_string(101 + i)] = low(n.MacAckAbil[i]);
  // The record has no storage for 108 to 110, yet the keys are written as 0; 118 to 120 are
  // handled likewise below.
  for (int a = 108; a <= 110; ++a) j["Abil" + std::to_string(a)] = 0;
  for (int i = 0; i < 7; ++i) j["Abil" + std::to_string(111 + i)] = low(n.MacDefAbil[i]);
  for (int a = 118; a <= 120; ++a) j["Abil" + std::to_string(a)] = 0;
  for (int i = 0; i < 100; ++i) j["Abil" + std::to_string(200 + i)] = low(n.CustAbil[i]);
  I32(GedangRate) I32(GedangPower) I32(MagicShield)
#undef I32
  TShortText<100> info = n.sInfoEx;
  j["InfoEx"] = info.Get();
  // Invalid UTF-8 in the text is replaced; the default handler would throw instead.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ConverAbil(std::string_view sData) {
  TAbilNet net;
  std::memset(&net, 0, sizeof net);
  std::string bytes = DecodeBytes(sData);
  // The smaller of both sizes bounds the copy, so neither buffer is overrun.
  std::memcpy(&net, bytes.data(), std::min(bytes.size(), sizeof net));
  return AbilNetToJson(net);
}

}  // namespace quarn
