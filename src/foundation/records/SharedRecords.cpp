/*
 * Moves two cross-server records between memory and raw bytes by copying the whole object. The
 * header's size and offset assertions pin that layout, and numbers keep the host's byte order.
 * Reading copies into a local and checks it before assigning, so a refused buffer leaves the
 * record as it was.
 */
#include "foundation/records/SharedRecords.h"

#include <cstring>

#include "foundation/Log.h"

namespace quarn {

namespace {
// T must be trivially copyable and hold no pointers, since its object bytes are what travels.
template <class T>
std::string RawBytes(const T& r) {
  std::string out(sizeof(T), '\0');
  std::memcpy(out.data(), &r, sizeof(T));
  return out;
}
}  // namespace

std::string TKfSynVar::ToBytes() const { return RawBytes(*this); }

bool TKfSynVar::FromBytes(std::string_view bytes) {
  // Longer buffers pass; bytes past the record's 524 are ignored.
  if (bytes.size() < sizeof(TKfSynVar)) {
    OutErrorLogF("cross-server value refused: %zu bytes, needs %zu", bytes.size(),
                 sizeof(TKfSynVar));
    return false;
  }
  TKfSynVar r;
  std::memcpy(&r, bytes.data(), sizeof r);
  if (!r.sKfVar.Valid() || !r.sVar.Valid()) {
    OutErrorLog("cross-server value refused: a text length overruns its room");
    return false;
  }
  *this = r;
  return true;
}

std::string TKfSynInfo::ToBytes() const { return RawBytes(*this); }

bool TKfSynInfo::FromBytes(std::string_view bytes) {
  if (bytes.size() < sizeof(TKfSynInfo)) {
    OutErrorLogF("cross-server info refused: %zu bytes, needs %zu", bytes.size(),
                 sizeof(TKfSynInfo));
    return false;
  }
  TKfSynInfo r;
  std::memcpy(&r, bytes.data(), sizeof r);
  if (!r.sValue.Valid()) {
    OutErrorLog("cross-server info refused: a text length overruns its room");
    return false;
  }
  *this = r;
  return true;
}

}  // namespace quarn
