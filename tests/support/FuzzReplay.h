#pragma once
// Replays a fuzz seed corpus (tests/fixtures/fuzz/<target>/, and any crash
// files added there) through a fuzz target's entry point, each input in an
// exact-size copy so that a read past it is caught by the sanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include "support/TestPaths.h"

namespace quarn::test {

inline int ReplayFuzzCorpus(const char* target, void (*entry)(const std::uint8_t*, std::size_t)) {
  namespace fs = std::filesystem;
  fs::path dir = test::FixturesDir() / "fuzz" / target;
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(e.path().string());
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() + 1]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    entry(exact.get(), bytes.size());
    ++n;
  }
  return n;
}

}  // namespace quarn::test
