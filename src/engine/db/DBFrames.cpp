/*
 * Builds outgoing frames as one string, header then body, and trims received bodies by returning
 * views into the caller's buffer, which must outlive them. The request encoders fill a zeroed
 * string of fixed size at fixed offsets, so encoder and decoder must change together.
 */
#include "engine/db/DBFrames.h"

#include <cstring>

#include "foundation/records/ShortText.h"
#include "foundation/wire/idents/GameConstants.h"

namespace quarn {

std::string BuildDBFrame(std::int32_t nIdent, std::int32_t nRecog, std::int32_t nParam, std::uint64_t nTag,
                         std::int64_t nSeries, std::string_view body) {
  TDBMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.nIdent = nIdent;
  h.nRecog = nRecog;
  h.nParam = nParam;
  h.nTag = nTag;
  h.nSeries = nSeries;
  // Counts the body alone, without the header.
  h.nLength = static_cast<std::int32_t>(body.size());
  std::string out(sizeof(h) + body.size(), '\0');
  StoreHead(out.data(), h);
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (!body.empty()) std::memcpy(out.data() + sizeof(h), body.data(), body.size());
  return out;
}

std::string_view DBBodyText(std::string_view body) {
  auto z = body.find('\0');
  return z == std::string_view::npos ? body : body.substr(0, z);
}

std::string_view DBRecordBody(std::string_view body, std::size_t recordSize) {
  // The size test also keeps back() off an empty view.
  if (body.size() > recordSize && body.back() == '\0') body.remove_suffix(1);
  return body;
}

namespace {

// A field takes 1 + `room` bytes: a length byte, then the text; unused bytes stay zero.
void PutShort(std::string& out, std::size_t at, std::size_t room, std::string_view utf8) {
  std::string gbk = Utf8ToShortTextBytes(utf8, room);
  out[at] = static_cast<char>(gbk.size());
  std::memcpy(out.data() + at + 1, gbk.data(), gbk.size());
}

bool GetShort(std::string_view in, std::size_t at, std::size_t room, std::string& utf8) {
  auto n = static_cast<std::uint8_t>(in[at]);
  // A length beyond the field would read into the next one.
  if (n > room) return false;
  utf8 = ShortTextToUtf8(in.substr(at + 1, n));
  return true;
}

}  // namespace

std::string EncodeLoadHuman(const TLoadHuman& req) {
  std::string out(kLoadHumanSize, '\0');
  PutShort(out, 0, 128, req.sAccount);
  PutShort(out, 129, 50, req.sChrName);
  PutShort(out, 180, 15, req.sUserAddr);
  // Texts end at 129, 180 and 196 (180 + 1 + 15).
  std::memcpy(out.data() + 196, &req.nSessionID, 4);
  out[200] = req.boAutoLogin ? 1 : 0;
  return out;
}

bool DecodeLoadHuman(std::string_view bytes, TLoadHuman& req) {
  if (bytes.size() < kLoadHumanSize) return false;
  // On failure `req` may already be partly filled.
  if (!GetShort(bytes, 0, 128, req.sAccount) || !GetShort(bytes, 129, 50, req.sChrName) ||
      !GetShort(bytes, 180, 15, req.sUserAddr))
    return false;
  std::memcpy(&req.nSessionID, bytes.data() + 196, 4);
  req.boAutoLogin = bytes[200] != 0;
  return true;
}

std::string EncodeLoadPet(const TLoadPet& req) {
  std::string out(kLoadPetSize, '\0');
  PutShort(out, 0, 50, req.sOwnerUserID);
  PutShort(out, 51, 50, req.sPetGUID);
  // The second text ends at 102; bytes 102 and 103 stay zero.
  std::memcpy(out.data() + 104, &req.nType, 4);
  return out;
}

}  // namespace quarn
