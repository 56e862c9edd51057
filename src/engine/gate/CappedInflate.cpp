/*
 * Inflates through a fixed 16 KB buffer and checks the limit before each append, so out never
 * grows past maxOut however far the input expands.
 */
#include "engine/gate/CappedInflate.h"

#include <zlib.h>

#include <climits>

namespace quarn {

bool InflateCapped(const void* data, std::size_t len, std::size_t maxOut, std::string& out) {
  out.clear();
  // zlib counts input in a uInt; a longer length would be cut off by the cast below.
  if (len > UINT_MAX) return false;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  zs.avail_in = static_cast<uInt>(len);
  char chunk[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const std::size_t got = sizeof chunk - zs.avail_out;
    if (out.size() + got > maxOut) {
      rc = Z_MEM_ERROR;
      break;
    }
    out.append(chunk, got);
    if (rc == Z_OK && got == 0 && zs.avail_in == 0) {
      rc = Z_BUF_ERROR;  // the stream ends early
      break;
    }
  }
  // Each way out of the loop passes here, so zlib's state is released on failure too.
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace quarn
