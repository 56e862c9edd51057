/*
 * Turns the paths compiled in as macros into filesystem paths, and loads fixture files from below
 * the source directory.
 */
#include "support/TestPaths.h"

#include <fstream>
#include <iterator>

#ifndef QUARN_SOURCE_DIR
#error "QUARN_SOURCE_DIR must be defined for this file (tests/CMakeLists.txt)"
#endif
#ifndef QUARN_SERVER_BINARY
#define QUARN_SERVER_BINARY ""
#endif

namespace quarn::test {

const std::filesystem::path& SourceDir() {
  // Built on the first call, so it is also usable from static initialisers in other files, and the
  // returned reference stays valid afterwards.
  static const std::filesystem::path dir(QUARN_SOURCE_DIR);
  return dir;
}

std::filesystem::path FixturesDir() { return SourceDir() / "tests" / "fixtures"; }

std::string FixtureFile(const std::string& name) {
  std::ifstream f(FixturesDir() / "files" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

const std::filesystem::path& ServerBinary() {
  static const std::filesystem::path exe(QUARN_SERVER_BINARY);
  return exe;
}

}  // namespace quarn::test
