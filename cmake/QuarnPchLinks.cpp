// Definitions the compiled headers' code objects (cmake/QuarnPch.cmake)
// name although no installed library provides them: such a code object
// holds every inline function of its headers, also those our sources never
// call, and a few of those call functions that exist only in the headers
// (gtest's char8_t printers, which the installed gtest was built without)
// or that the standard library keeps internal. The definitions are weak:
// a library that does provide one wins. None is reached by our code; the
// printers print as gtest prints a narrow string.
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace testing::internal {
[[gnu::weak]] void PrintTo(const char8_t* s, std::ostream* os);
[[gnu::weak]] void PrintU8StringTo(const std::u8string& s, std::ostream* os);

void PrintTo(const char8_t* s, std::ostream* os) {
  if (s == nullptr) {
    *os << "NULL";
    return;
  }
  *os << '"' << reinterpret_cast<const char*>(s) << '"';
}

void PrintU8StringTo(const std::u8string& s, std::ostream* os) {
  *os << '"' << std::string(s.begin(), s.end()) << '"';
}
}  // namespace testing::internal

// Used only by a constructor the standard library calls from inside itself.
[[gnu::weak]] void std::filesystem::path::_List::type(std::filesystem::path::_Type) noexcept {
  std::abort();
}
