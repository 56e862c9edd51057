/*
 * Fills a buffer from the kernel's getrandom and writes it out as hexadecimal text.
 */
#include "foundation/RandomText.h"

#include <sys/random.h>
#include <sys/types.h>

#include <cerrno>
#include <vector>

namespace quarn {

std::string RandomHexText(std::size_t bytes) {
  std::vector<unsigned char> b(bytes);
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues until the buffer is full.
  while (got < bytes) {
    const ssize_t n = ::getrandom(b.data() + got, bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* const hex = "0123456789abcdef";
  std::string s;
  s.reserve(bytes * 2);
  for (unsigned char c : b) {
    s += hex[c >> 4];
    s += hex[c & 15];
  }
  return s;
}

}  // namespace quarn
