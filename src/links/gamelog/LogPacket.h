#pragma once
// The packets of the log server link: a six-byte head (6, the zlib flag,
// the signed 32-bit body size counting one terminating zero byte, little
// endian), then the body and that zero. The body is the batch text (each
// entry behind the two bytes 0x0A 0x0D) or, when that text is longer than
// kLogZlibAbove bytes, its zlib stream at the default level.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quarn {

inline constexpr std::uint8_t kLogPacketBz = 6;
inline constexpr std::size_t kLogPacketHead = 6;
inline constexpr std::size_t kLogZlibAbove = 512;
inline constexpr std::size_t kLogMergeCount = 5;  // entries per packet at most

// Builds packets; keeps its compression stream and scratch text between
// packets. One thread at a time.
class TLogPacker {
 public:
  TLogPacker();
  ~TLogPacker();
  TLogPacker(const TLogPacker&) = delete;
  TLogPacker& operator=(const TLogPacker&) = delete;

  // The packet of `entries` (a batch of any size; the link gives at most
  // kLogMergeCount), replacing the content of `out`. Throws
  // std::length_error when the body cannot be described by the head.
  void Pack(std::span<const std::string> entries, std::string& out);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m;
};

}  // namespace quarn
