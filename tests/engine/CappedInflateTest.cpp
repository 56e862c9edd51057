/*
 * Compresses a long run of one letter with zlib and checks that InflateCapped restores it within a
 * size limit, and refuses output over the limit, truncated data, foreign data and empty input.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/gate/CappedInflate.h"

namespace quarn {
namespace {

std::string Pack(const std::string& plain) {
  // Worst-case size; compress2 replaces n with the length really used, to which the buffer is then
  // cut.
  uLongf n = compressBound(plain.size());
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9);
  out.resize(n);
  return out;
}

TEST(CappedInflateTest, LimitAndDamagedStreams) {
  const std::string plain(100000, 'a');
  const std::string packed = Pack(plain);
  struct Case {
    const char* name;
    std::string in;
    std::size_t cap;
    bool ok;
  } cases[] = {
      {"exactly at the limit", packed, plain.size(), true},
      {"one byte over the limit", packed, plain.size() - 1, false},
      {"cut short", packed.substr(0, packed.size() / 2), 1 << 20, false},
      {"not zlib", "garbage!", 1 << 20, false},
      {"empty", "", 1 << 20, false},
  };
  for (auto& c : cases) {
    // Filled beforehand, so a refusal must actively clear the output.
    std::string out = "stale";
    EXPECT_EQ(InflateCapped(c.in.data(), c.in.size(), c.cap, out), c.ok) << c.name;
    if (c.ok)
      EXPECT_EQ(out, plain) << c.name;
    else
      EXPECT_TRUE(out.empty()) << c.name;
  }
}

}  // namespace
}  // namespace quarn
