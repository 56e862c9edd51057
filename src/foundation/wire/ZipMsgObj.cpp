#include "foundation/wire/ZipMsgObj.h"

#include <cstring>
#include <zlib.h>

#include "foundation/wire/DeflateWriter.h"

namespace quarn {

QUARN_MSG_CLASS_IMPL(TZipMsgObj, -1)

namespace {

// The packing's output room, reused by the thread's packed forms; a room
// grown past kKeepPackedRoom by an unusually large form is given back.
thread_local std::string t_Packed;
constexpr std::size_t kKeepPackedRoom = std::size_t{1} << 20;

}  // namespace

bool ZlibInflate(const void* data, std::size_t len, std::size_t maxOut, std::string& out) {
  out.clear();
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
  zs.avail_in = static_cast<uInt>(len);
  std::size_t chunk = len * 4 + 4096;
  if (chunk > maxOut) chunk = maxOut;
  bool ok = false;
  for (;;) {
    if (out.size() == maxOut) break;  // would pass the cap
    std::size_t used = out.size();
    std::size_t room = chunk;
    if (room > maxOut - used) room = maxOut - used;
    out.resize(used + room);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    zs.avail_out = static_cast<uInt>(room);
    int rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(used + (room - zs.avail_out));
    if (rc == Z_STREAM_END) {
      ok = true;
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // stream cut short
    chunk *= 2;
  }
  inflateEnd(&zs);
  if (!ok) out.clear();
  return ok;
}

void TZipMsgObj::WriteForm(TMsgBuffer& buf, bool keepPosition) const {
  if (keepPosition) {
    WritePlain(buf);
    return;
  }
  const std::size_t start = buf.DataLen();
  WritePlain(buf);
  DeflateRecordInto(buf.Data() + start, buf.DataLen() - start, t_Packed);
  buf.SetDataLen(start);
  buf.Append(CCZlibHead.data(), CCZlibHead.size());
  buf.Append(t_Packed.data(), t_Packed.size());
  if (t_Packed.capacity() > kKeepPackedRoom) std::string().swap(t_Packed);
}

std::size_t TZipMsgObj::ReadForm(const std::uint8_t* buf, std::size_t len, TMsgReadCtx& ctx) {
  if (len > CCZlibHead.size() && std::memcmp(buf, CCZlibHead.data(), CCZlibHead.size()) == 0) {
    std::string plain;
    if (!ZlibInflate(buf + CCZlibHead.size(), len - CCZlibHead.size(), kMaxInflated, plain)) {
      ctx.Fail(TMsgReadStatus::Bad, std::string("bad packed form of ") + ClassName());
      return 0;
    }
    ReadPlain(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), ctx);
    return len;
  }
  return ReadPlain(buf, len, ctx);
}

}  // namespace quarn
