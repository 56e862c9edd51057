/*
 * Compares names without regard to ASCII case and finds their positions through an open-addressing
 * hash table. Build fills the slots and Find walks them from the name's hash to the first empty
 * one.
 */
#include "script/NameIndex.h"

#include <string>

namespace quarn {

bool AsciiIEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool AsciiIStartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && AsciiIEquals(text.substr(0, prefix.size()), prefix);
}

void AsciiUpperInPlace(std::string& s) {
  for (char& c : s) c = AsciiUpper(c);
}

std::uint32_t TNameIndex::HashOf(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (char c : s) {
    h ^= static_cast<unsigned char>(AsciiUpper(c));
    h *= 16777619u;
  }
  return h;
}

int TNameIndex::Build(const std::vector<std::string_view>& keys) {
  // A power of two, so that m_mask can wrap positions, and at least twice the key count, so that
  // an empty slot always ends a probe: 100 keys need 202 and get 256.
  std::size_t cap = 16;
  while (cap < keys.size() * 2 + 2) cap <<= 1;
  m_keys.assign(keys.begin(), keys.end());
  m_slots.assign(cap, 0);
  m_mask = static_cast<std::uint32_t>(cap - 1);
  int skipped = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Find sees the keys placed so far; a skipped key still keeps its position number.
    if (Find(keys[i]) >= 0) {
      ++skipped;
      continue;
    }
    std::uint32_t b = HashOf(keys[i]) & m_mask;
    while (m_slots[b] != 0) b = (b + 1) & m_mask;
    m_slots[b] = static_cast<std::int32_t>(i + 1);
  }
  return skipped;
}

int TNameIndex::Find(std::string_view name) const {
  if (m_slots.empty()) return -1;
  std::uint32_t b = HashOf(name) & m_mask;
  while (std::int32_t s = m_slots[b]) {
    if (AsciiIEquals(m_keys[static_cast<std::size_t>(s - 1)], name)) return s - 1;
    b = (b + 1) & m_mask;
  }
  return -1;
}

}  // namespace quarn
