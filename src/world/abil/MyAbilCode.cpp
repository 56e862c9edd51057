// The ability record in the client coding, both ways.
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/Log.h"
#include "foundation/records/AbilNetRecord.h"
#include "foundation/wire/SixBitCoding.h"
#include "world/abil/MyAbil.h"

namespace quarn {

// The raw bytes of the record are what gets encoded, so its layout is the wire format.
std::string MyAbil::GetAbil(bool boKuaFu, const std::string& sUserID) const {
  TAbilNet net;
  FillAbilNet(net, boKuaFu, sUserID);
  return EncodeBuffer(&net, sizeof net);
}

bool DecodeAbilNet(std::string_view coded, TAbilNet& net) {
  const std::string bytes = DecodeBytes(coded);
  // The copy below needs exactly one whole record; on any other length net is left as it was.
  if (bytes.size() != sizeof net) {
    OutErrorLogF("[Error] DecodeAbilNet: %zu bytes instead of %zu", bytes.size(), sizeof net);
    return false;
  }
  std::memcpy(&net, bytes.data(), sizeof net);
  return true;
}

bool MyAbil::ApplyAbilText(std::string_view coded) {
  // Decoding goes to a local record, so a rejected text changes no ability.
  TAbilNet net;
  if (!DecodeAbilNet(coded, net)) return false;
  ApplyAbilNet(net);
  return true;
}

}  // namespace quarn
