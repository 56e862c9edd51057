#pragma once
// TNameIndex: a fixed, read-only index from names to their positions,
// compared without regard to ASCII letter case. Built once from keys whose
// storage the owner keeps; probing never allocates and is safe from any
// number of threads once the index is built.
#include <cstdint>
#include <string_view>
#include <vector>

namespace quarn {

// ASCII upper-casing of one byte (only a to z change).
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool AsciiIEquals(std::string_view a, std::string_view b);
bool AsciiIStartsWith(std::string_view text, std::string_view prefix);
void AsciiUpperInPlace(std::string& s);

class TNameIndex {
 public:
  // Indexes keys[0..n); a key equal (ignoring case) to an earlier one is
  // not indexed, so Find answers the first. Returns the number skipped.
  int Build(const std::vector<std::string_view>& keys);
  // The position of `name`, or -1.
  int Find(std::string_view name) const;
  int Count() const { return static_cast<int>(m_keys.size()); }

 private:
  static std::uint32_t HashOf(std::string_view s);
  std::vector<std::string_view> m_keys;
  std::vector<std::int32_t> m_slots;  // position + 1; 0: empty
  std::uint32_t m_mask = 0;
};

}  // namespace quarn
