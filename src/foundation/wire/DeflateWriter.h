#pragma once
// The packing of saved records: a zlib stream (RFC 1950: two head bytes,
// deflate data as RFC 1951 gives it, the Adler-32 of the input) written by
// an own encoder made for what records hold. A character's extension is
// mostly runs of zeros (empty value arrays and item blocks) between
// records that repeat each other field for field: zero runs are taken
// sixteen bytes at a time and written as matches one byte back; the last
// match distance is tried first, then a one-candidate hash matcher; each
// block of up to 64 KiB of input gets its own Huffman codes, or the fixed
// codes, or is stored, whichever is shortest. Any zlib reader (zlib's
// uncompress and inflate, the database server's) reads the stream back.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quarn {

// The zlib stream of len bytes at data, into out (its content replaced;
// its room is kept for reuse). At most the input's length plus 6 bytes,
// plus 5 for every 65,535 input bytes begun (for one block when empty).
// The bytes depend on the input alone. Throws std::length_error when len
// does not fit in 32 bits.
void DeflateRecordInto(const void* data, std::size_t len, std::string& out);

// zlib's check value (Adler-32) of the bytes, continued from `adler` (1 to
// start).
std::uint32_t Adler32(std::uint32_t adler, const void* data, std::size_t len);

}  // namespace quarn
