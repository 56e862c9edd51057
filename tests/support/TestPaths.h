#pragma once
// Where the tests find the checkout's files and the built server program.
// The paths are compiled into one small file of the support library only,
// so that every other test object is the same in any clone (and ccache
// shares it between clones).
#include <filesystem>
#include <string>

namespace quarn::test {

// The checkout's root directory.
const std::filesystem::path& SourceDir();
// tests/fixtures of the checkout.
std::filesystem::path FixturesDir();
// The bytes of tests/fixtures/files/<name> (empty when missing).
std::string FixtureFile(const std::string& name);
// The built quarnserver program (empty when the build has none).
const std::filesystem::path& ServerBinary();

}  // namespace quarn::test
