#include "foundation/wire/ZipMsgObj.h"

#include <array>
#include <cstring>
#include <zlib.h>

namespace quarn {

QUARN_MSG_CLASS_IMPL(TZipMsgObj, -1)

namespace {

// The calling thread's deflate stream, made on first use; ended with the thread.
constexpr int kWindowBits = 15;  // zlib's default window (32 KiB)
constexpr int kMemLevel = 8;     // zlib's default

// The two head bytes zlib writes for a stream at that level with the
// default window and no preset dictionary.
constexpr std::array<std::uint8_t, 2> ZlibHead(int level) {
  const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned head = (Z_DEFLATED + ((kWindowBits - 8) << 4)) << 8 | levelFlags << 6;
  head += 31 - head % 31;
  return {static_cast<std::uint8_t>(head >> 8), static_cast<std::uint8_t>(head & 0xFF)};
}

class TThreadDeflate {
 public:
  TThreadDeflate() = default;
  TThreadDeflate(const TThreadDeflate&) = delete;
  TThreadDeflate& operator=(const TThreadDeflate&) = delete;
  ~TThreadDeflate() {
    if (m_bReady) deflateEnd(&m_Zs);
  }
  // A bare deflate stream (no zlib head or check value: ZlibCompressInto
  // writes those) at kZlibPackLevel with zlib's default window and memory,
  // as fresh as a new one, or null.
  z_stream* Fresh() {
    if (m_bReady) return deflateReset(&m_Zs) == Z_OK ? &m_Zs : nullptr;
    m_Zs = z_stream{};
    if (deflateInit2(&m_Zs, kZlibPackLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
      return nullptr;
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

std::uint32_t Adler32(std::uint32_t adler, const void* data, std::size_t len) {
  constexpr std::uint64_t kMod = 65521;
  constexpr std::size_t kBlock = 5552;  // zlib's bound between reductions
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint64_t a = adler & 0xFFFF, b = adler >> 16;
  while (len > 0) {
    std::size_t n = len < kBlock ? len : kBlock;
    len -= n;
    for (; n >= 8; n -= 8, p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if (w == 0) {  // eight zero bytes: a stays, b gains a eight times
        b += 8 * a;
        continue;
      }
      const std::uint64_t sum = std::uint64_t{p[0]} + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + p[7];
      const std::uint64_t weighted = 8 * std::uint64_t{p[0]} + 7 * std::uint64_t{p[1]} + 6 * std::uint64_t{p[2]} +
                                     5 * std::uint64_t{p[3]} + 4 * std::uint64_t{p[4]} + 3 * std::uint64_t{p[5]} +
                                     2 * std::uint64_t{p[6]} + p[7];
      b += 8 * a + weighted;
      a += sum;
    }
    for (; n > 0; --n, ++p) {
      a += *p;
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return static_cast<std::uint32_t>(b << 16 | a);
}

void ZlibCompressInto(const void* data, std::size_t len, std::string& out) {
  // zlib's own stream is its head, the bare deflate stream and the check
  // value of the input. They are written here around a bare stream: zlib
  // would sum the input a byte at a time, a quarter of its time on a
  // character's mostly zero extension; the bytes are the same.
  if (len > UINT32_MAX) throw TMsgBufferOverflow("zlib compress failed");
  z_stream* zs = t_Deflate.Fresh();
  if (!zs) throw TMsgBufferOverflow("zlib compress failed");
  static constexpr std::array<std::uint8_t, 2> kHead = ZlibHead(kZlibPackLevel);
  const std::size_t bound = kHead.size() + deflateBound(zs, static_cast<uLong>(len)) + 4;
  if (out.size() < bound) out.resize(bound);
  std::memcpy(out.data(), kHead.data(), kHead.size());
  zs->next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
  zs->avail_in = static_cast<uInt>(len);
  zs->next_out = reinterpret_cast<Bytef*>(out.data() + kHead.size());
  zs->avail_out = static_cast<uInt>(out.size() - kHead.size() - 4);
  if (deflate(zs, Z_FINISH) != Z_STREAM_END) throw TMsgBufferOverflow("zlib compress failed");
  const std::size_t end = kHead.size() + zs->total_out;
  const std::uint32_t check = Adler32(1, data, len);
  const std::uint8_t tail[4] = {static_cast<std::uint8_t>(check >> 24), static_cast<std::uint8_t>(check >> 16),
                                static_cast<std::uint8_t>(check >> 8), static_cast<std::uint8_t>(check)};
  std::memcpy(out.data() + end, tail, 4);
  out.resize(end + 4);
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
