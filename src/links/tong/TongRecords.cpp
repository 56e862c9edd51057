/*
 * Turns the key store's write and read requests into GBK byte strings and frames, and its answers
 * back into UTF-8 messages. A write goes through FillTongSynVar and then PackTongSynVar, whose
 * result can be a frame's body; ReadTongAnswer undoes the same packing and layout. Both record
 * readers fill the output only once their checks have passed. The one state kept between calls is
 * a zlib stream per thread.
 */
#include "links/tong/TongRecords.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "foundation/TextCoding.h"
#include "foundation/wire/ZipMsgObj.h"
#include "foundation/wire/idents/GameConstants.h"

namespace quarn {

namespace {

// GBK bytes of a UTF-8 text, cut to room bytes on a character boundary.
std::string TongGbkCut(std::string_view utf8, std::size_t room) {
  // The conversion comes before the cut because the room counts GBK bytes: 49 ASCII letters and
  // one two-byte character make 51, which a room of 50 cuts to 49.
  const std::string gbk = Utf8ToGbk(utf8);
  return std::string(CutGbkBytes(gbk, room));
}

}  // namespace

void FillTongSynVar(const TTongWrite& w, TTongSynVar& rec) {
  // The record is packed whole, so bytes not set below must be zero or stale memory would travel
  // with them. An id that does not belong to the scope stays empty, whatever the request holds.
  std::memset(&rec, 0, sizeof rec);
  rec.sVarName.SetBytes(TongGbkCut(w.sKey, kTongKeyMax));
  if (w.nType == kTongScopeUser) rec.sUserID.SetBytes(TongGbkCut(w.sUserID, kTongUserIdMax));
  if (w.nType == kTongScopeAccount) rec.sAccount.SetBytes(TongGbkCut(w.sAccount, kTongAccountMax));
  // Buff has 8,001 bytes, so even a value cut to 8,000 leaves a zero behind it.
  const std::string value = TongGbkCut(w.sValue, static_cast<std::size_t>(kTongValueMax));
  rec.nLen = static_cast<std::int32_t>(value.size());
  std::memcpy(rec.Buff, value.data(), value.size());
  rec.nIndex = w.nIndex;
  rec.nType = static_cast<std::uint8_t>(w.nType);
}

namespace {

// One packing stream per sending thread, reset for each record: a fresh
// stream per write would allocate (and the system clear) some 270 KiB each
// time, most of a write's cost. The bytes are those of a fresh stream.
struct TTongDeflater {
  z_stream zs{};
  bool ok = false;
  TTongDeflater() { ok = deflateInit(&zs, Z_DEFAULT_COMPRESSION) == Z_OK; }
  ~TTongDeflater() {
    if (ok) deflateEnd(&zs);
  }
  // zlib's internal state points back at its z_stream, and a copy would also have that state freed
  // twice.
  TTongDeflater(const TTongDeflater&) = delete;
  TTongDeflater& operator=(const TTongDeflater&) = delete;
};

}  // namespace

std::string PackTongSynVar(const TTongSynVar& rec) {
  thread_local TTongDeflater d;
  // ok is set once per thread, so a failed init makes each later call on that thread throw. The
  // reset also clears what an earlier throw left half done.
  if (!d.ok || deflateReset(&d.zs) != Z_OK) throw std::runtime_error("zlib stream not ready");
  std::string out(deflateBound(&d.zs, sizeof rec), '\0');
  d.zs.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(&rec));
  d.zs.avail_in = sizeof rec;
  d.zs.next_out = reinterpret_cast<Bytef*>(out.data());
  d.zs.avail_out = static_cast<uInt>(out.size());
  // deflateBound sized the output for a single call, so anything but the stream's end is an error.
  if (deflate(&d.zs, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib compress failed");
  out.resize(d.zs.total_out);
  return out;
}

std::string TongReadText(std::string_view sKey, std::int32_t nScope, std::string_view sId) {
  std::string text = TongGbkCut(sKey, kTongKeyMax);
  // Key "gold" with user id "u7" gives "gold&u7"; only the key is cut, the id goes in full.
  if (nScope == kTongScopeUser || nScope == kTongScopeAccount) {
    text += '&';
    text += Utf8ToGbk(sId);
  }
  return text;
}

std::string MakeTongFrame(std::int32_t wIdent, std::int32_t nParam1, std::int32_t nParam2, std::int64_t nParam3,
                          std::int64_t nParam4, std::string_view body) {
  TQMsgHeader h;
  h.dwCode = GATECODE;
  h.nHandle = 0;
  h.wIdent = static_cast<std::uint16_t>(wIdent);
  h.nParam1 = nParam1;
  h.nParam2 = nParam2;
  h.nParam3 = nParam3;
  h.nParam4 = nParam4;
  h.nLength = static_cast<std::int32_t>(body.size());
  std::string out(sizeof h + body.size(), '\0');
  StoreHead(out.data(), h);
  if (!body.empty()) std::memcpy(out.data() + sizeof h, body.data(), body.size());
  return out;
}

std::string MakeTongTextFrame(std::int32_t wIdent, std::int32_t nParam1, std::int32_t nParam2, std::int64_t nParam3,
                              std::int64_t nParam4, std::string_view gbkText) {
  if (gbkText.empty()) return MakeTongFrame(wIdent, nParam1, nParam2, nParam3, nParam4);
  std::string body(gbkText);
  body.push_back('\0');
  return MakeTongFrame(wIdent, nParam1, nParam2, nParam3, nParam4, body);
}

TTongReadFault ReadTongAnswer(const std::uint8_t* body, std::size_t len, TTongVarMsg& out, std::string* why) {
  if (!body || len == 0) return TTongReadFault::Empty;
  std::string plain;
  if (!ZlibInflate(body, len, sizeof(TTongSynVar), plain)) {
    if (why) *why = "bad zlib stream or a record over " + std::to_string(sizeof(TTongSynVar)) + " bytes";
    return TTongReadFault::Inflate;
  }
  // The inflate limit has already ruled out longer records, so past this check the size is exact.
  if (plain.size() < sizeof(TTongSynVar)) {
    if (why) *why = "record of " + std::to_string(plain.size()) + " bytes";
    return TTongReadFault::Short;
  }
  TTongSynVar rec;
  std::memcpy(&rec, plain.data(), sizeof rec);
  // Checked before nLen becomes an unsigned view length, where -1 would turn into a huge count.
  if (rec.nLen < 0 || rec.nLen > kTongValueMax) {
    if (why) *why = "value length " + std::to_string(rec.nLen);
    return TTongReadFault::BadLength;
  }
  if (!rec.sVarName.Valid() || !rec.sUserID.Valid()) {
    if (why) *why = "text length beyond its room";
    return TTongReadFault::BadText;
  }
  out.sVarName = rec.sVarName.Get();
  out.sValue = rec.nLen > 0 ? GbkToUtf8(std::string_view(rec.Buff, static_cast<std::size_t>(rec.nLen))) : std::string();
  out.sUserID = rec.sUserID.Get();
  out.sAccount = rec.sAccount.Get();
  out.nIndex = rec.nIndex;
  out.nType = rec.nType;
  return TTongReadFault::None;
}

bool ReadTongAck(const std::uint8_t* body, std::size_t len, TTongVarMsg& out) {
  // The acknowledgement comes unpacked; bytes past the record are ignored, and out.sValue keeps
  // what it held.
  if (!body || len < sizeof(TRetTongMsg)) return false;
  TRetTongMsg rec;
  std::memcpy(&rec, body, sizeof rec);
  if (!rec.sVarName.Valid() || !rec.sUserID.Valid()) return false;
  out.sVarName = rec.sVarName.Get();
  out.sUserID = rec.sUserID.Get();
  out.sAccount = rec.sAccount.Get();
  out.nIndex = rec.nIndex;
  out.nType = rec.nType;
  return true;
}

std::string TongListText(const std::uint8_t* body, std::size_t len) {
  if (!body || len == 0) return {};
  const void* z = std::memchr(body, 0, len);
  const std::size_t n = z ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - body) : len;
  return GbkToUtf8(std::string_view(reinterpret_cast<const char*>(body), n));
}

}  // namespace quarn
