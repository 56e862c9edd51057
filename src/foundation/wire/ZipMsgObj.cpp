#include "foundation/wire/ZipMsgObj.h"

#include <cstring>
#include <zlib.h>

namespace quarn {

QUARN_MSG_CLASS_IMPL(TZipMsgObj, -1)

namespace {

// The calling thread's deflate stream, made on first use; ended with the thread.
class TThreadDeflate {
 public:
  TThreadDeflate() = default;
  TThreadDeflate(const TThreadDeflate&) = delete;
  TThreadDeflate& operator=(const TThreadDeflate&) = delete;
  ~TThreadDeflate() {
    if (m_bReady) deflateEnd(&m_Zs);
  }
  // A stream as fresh as deflateInit's at kZlibPackLevel, or null.
  z_stream* Fresh() {
    if (m_bReady) return deflateReset(&m_Zs) == Z_OK ? &m_Zs : nullptr;
    m_Zs = z_stream{};
    if (deflateInit(&m_Zs, kZlibPackLevel) != Z_OK) return nullptr;
    m_bReady = true;
    return &m_Zs;
  }

 private:
  z_stream m_Zs{};
  bool m_bReady = false;
};

thread_local TThreadDeflate t_Deflate;
// The packing's output room, reused by the thread's packed forms; a room
// grown past kKeepPackedRoom by an unusually large form is given back.
thread_local std::string t_Packed;
constexpr std::size_t kKeepPackedRoom = std::size_t{1} << 20;

}  // namespace

void ZlibCompressInto(const void* data, std::size_t len, std::string& out) {
  if (len > UINT32_MAX) throw TMsgBufferOverflow("zlib compress failed");
  z_stream* zs = t_Deflate.Fresh();
  if (!zs) throw TMsgBufferOverflow("zlib compress failed");
  const uLong bound = deflateBound(zs, static_cast<uLong>(len));
  if (out.size() < bound) out.resize(bound);
  zs->next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
  zs->avail_in = static_cast<uInt>(len);
  zs->next_out = reinterpret_cast<Bytef*>(out.data());
  zs->avail_out = static_cast<uInt>(out.size());
  if (deflate(zs, Z_FINISH) != Z_STREAM_END) throw TMsgBufferOverflow("zlib compress failed");
  out.resize(zs->total_out);
}

std::string ZlibCompress(const void* data, std::size_t len) {
  std::string out;
  ZlibCompressInto(data, len, out);
  return out;
}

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
  ZlibCompressInto(buf.Data() + start, buf.DataLen() - start, t_Packed);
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
