/*
 * Joins the entries into one scratch text, deflates it when it is long, and only then writes head
 * and body to the caller's string, so a length or zlib error leaves that string as it was.
 */
#include "links/gamelog/LogPacket.h"

#include <climits>
#include <cstring>
#include <stdexcept>
#include <zlib.h>

namespace quarn {

struct TLogPacker::TImpl {
  z_stream Zs{};
  bool bZReady = false;
  std::string Batch;   // the batch text of the packet being built
  std::string Packed;  // its compression

  ~TImpl() {
    if (bZReady) deflateEnd(&Zs);
  }

  // Batch -> Packed as one zlib stream at the default level.
  void Compress() {
    // The first call sets the stream up; later ones reset it, which keeps zlib's buffers and
    // zeroes total_out.
    if (bZReady) {
      if (deflateReset(&Zs) != Z_OK) throw std::runtime_error("log packet: deflateReset failed");
    } else {
      Zs = z_stream{};
      if (deflateInit(&Zs, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("log packet: deflateInit failed");
      bZReady = true;
    }
    // Keeps the casts to uInt below from cutting the size, with room for the larger deflateBound
    // result.
    if (Batch.size() > UINT_MAX / 2) throw std::length_error("log packet: batch too large");
    Packed.resize(deflateBound(&Zs, static_cast<uLong>(Batch.size())));
    Zs.next_in = reinterpret_cast<Bytef*>(Batch.data());
    Zs.avail_in = static_cast<uInt>(Batch.size());
    Zs.next_out = reinterpret_cast<Bytef*>(Packed.data());
    Zs.avail_out = static_cast<uInt>(Packed.size());
    // The output holds deflateBound bytes, so one Z_FINISH call has to end the stream.
    if (deflate(&Zs, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("log packet: deflate failed");
    Packed.resize(Zs.total_out);
  }
};

TLogPacker::TLogPacker() : m(std::make_unique<TImpl>()) {}
TLogPacker::~TLogPacker() = default;

void TLogPacker::Pack(std::span<const std::string> entries, std::string& out) {
  std::string& batch = m->Batch;
  batch.clear();
  for (const std::string& e : entries) {
    batch.push_back('\x0A');
    batch.push_back('\x0D');
    batch.append(e);
  }
  std::uint8_t zlibFlag = 0;
  const std::string* body = &batch;
  if (batch.size() > kLogZlibAbove) {
    m->Compress();
    body = &m->Packed;
    zlibFlag = 1;
  }
  if (body->size() >= static_cast<std::size_t>(INT32_MAX)) throw std::length_error("log packet: body too large");
  // The lone entry 00010 makes a batch of 7 bytes, so size is 8 and the packet 14 bytes; no
  // entries give size 0 and the head alone.
  const std::int32_t size = body->empty() ? 0 : static_cast<std::int32_t>(body->size() + 1);
  out.clear();
  out.reserve(kLogPacketHead + body->size() + 1);
  out.push_back(static_cast<char>(kLogPacketBz));
  out.push_back(static_cast<char>(zlibFlag));
  const auto usize = static_cast<std::uint32_t>(size);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((usize >> (8 * i)) & 0xFF));
  if (!body->empty()) {
    out.append(*body);
    out.push_back('\0');
  }
}

}  // namespace quarn
