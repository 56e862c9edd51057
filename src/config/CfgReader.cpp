/*
 * Turns the text values of one INI document into typed settings and back. Reads fill a per-section
 * cache on first use, parse the cached text strictly and fall back to the caller's default when
 * the key is missing or its text is refused. The typed writes all end in WriteString, which
 * changes the document first and then the cached value, so a read after a write sees the new
 * value.
 */
#include "config/CfgReader.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "foundation/FileUtil.h"
#include "foundation/IniDoc.h"

namespace quarn {
namespace {

// Parses the whole string as a signed number of 32 or 64 bits; a trailing character, even a space,
// makes it fail, and out is then left alone. Hexadecimal is a bit pattern: with 32 bits
// "0xFFFFFFFF" gives -1, while decimal 4294967295 is refused.
bool ParseIntGeneric(std::string_view s, int bits, std::int64_t& out) {
  if (s.empty()) return false;
  bool neg = false;
  size_t i = 0;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) return false;
  // A bare "0x" does not count as hexadecimal; the decimal parse below stops at the x and refuses
  // it.
  const bool hex = s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
  if (hex) {
    // Hexadecimal gives the bit pattern of the field's width.
    std::uint64_t u = 0;
    std::string_view d = s.substr(i + 2);
    // Leading zeros are dropped before the length is judged, so "0x000000001" is still 1 in 32
    // bits.
    if (d.size() > static_cast<size_t>(bits / 4)) {
      size_t lead = 0;
      while (lead < d.size() && d[lead] == '0') ++lead;
      d = d.substr(lead);
      if (d.size() > static_cast<size_t>(bits / 4)) return false;
    }
    if (d.empty()) {
      u = 0;
    } else {
      auto r = std::from_chars(d.data(), d.data() + d.size(), u, 16);
      if (r.ec != std::errc() || r.ptr != d.data() + d.size()) return false;
    }
    std::int64_t v = bits == 32 ? static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(u)))
                                : static_cast<std::int64_t>(u);
    out = neg ? -v : v;
    return true;
  }
  std::string_view d = s.substr(i);
  std::uint64_t u = 0;
  auto r = std::from_chars(d.data(), d.data() + d.size(), u, 10);
  if (r.ec != std::errc() || r.ptr != d.data() + d.size()) return false;
  const std::uint64_t maxPos = bits == 32 ? 0x7FFFFFFFull : 0x7FFFFFFFFFFFFFFFull;
  if (neg) {
    // The negative side reaches one further: in 32 bits -2147483648 is taken and 2147483648 is
    // not. The minimum comes from a constant because in 64 bits its magnitude has no positive
    // signed form.
    if (u > maxPos + 1) return false;
    out = u == maxPos + 1 ? (bits == 32 ? std::numeric_limits<std::int32_t>::min()
                                        : std::numeric_limits<std::int64_t>::min())
                          : -static_cast<std::int64_t>(u);
  } else {
    if (u > maxPos) return false;
    out = static_cast<std::int64_t>(u);
  }
  return true;
}

}  // namespace

bool ParseIniInt32(std::string_view s, std::int32_t& out) {
  std::int64_t v;
  if (!ParseIntGeneric(s, 32, v)) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool ParseIniInt64(std::string_view s, std::int64_t& out) { return ParseIntGeneric(s, 64, out); }

bool ParseIniFloat(std::string_view s, double& out) {
  if (s.empty()) return false;
  // from_chars takes a minus sign but no plus, so the plus is removed first.
  if (s[0] == '+') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

std::string FormatIniFloat(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// The first look-up copies the section's items into the cache. Later ones no longer ask the
// document, so a change made directly through Doc() to a cached section is not seen here.
TCfgReader::KeyMap& TCfgReader::SectionMap(std::string_view section) {
  auto it = m_cache.find(section);
  if (it != m_cache.end()) return it->second;
  KeyMap& m = m_cache[std::string(section)];
  for (auto& [k, v] : m_doc.Items(section)) m.emplace(k, v);  // the first one counts
  return m;
}

std::optional<std::string> TCfgReader::Get(std::string_view section, std::string_view key) {
  KeyMap& m = SectionMap(section);
  auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

std::string TCfgReader::ReadString(std::string_view section, std::string_view key, std::string_view def) {
  auto v = Get(section, key);
  return v ? *v : std::string(def);
}

std::int32_t TCfgReader::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) {
  auto v = Get(section, key);
  std::int32_t r;
  // Text that is not a number gives the default, as a missing key does; r is used only after a
  // successful parse.
  return v && ParseIniInt32(*v, r) ? r : def;
}

std::int64_t TCfgReader::ReadInt64(std::string_view section, std::string_view key, std::int64_t def) {
  auto v = Get(section, key);
  std::int64_t r;
  return v && ParseIniInt64(*v, r) ? r : def;
}

bool TCfgReader::ReadBool(std::string_view section, std::string_view key, bool def) {
  // Goes through the integer form, so the text "True" is no number here and gives the default.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TCfgReader::ReadFloat(std::string_view section, std::string_view key, double def) {
  auto v = Get(section, key);
  double r;
  return v && ParseIniFloat(*v, r) ? r : def;
}

void TCfgReader::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Counts calls, including those that change nothing.
  ++m_writes;
  // Writing what the key already holds leaves the file as it is.
  if (auto cur = m_doc.Get(section, key); cur && *cur == value && ProfileValue(value) == value) return;
  m_doc.Set(section, key, value);
  // The document keeps the value as written; reads give it as the profile
  // functions would (trimmed, quotes removed).
  SectionMap(section).insert_or_assign(std::string(key), ProfileValue(value));
}

void TCfgReader::WriteInteger(std::string_view section, std::string_view key, std::int32_t v) {
  WriteString(section, key, std::to_string(v));
}

void TCfgReader::WriteInt64(std::string_view section, std::string_view key, std::int64_t v) {
  WriteString(section, key, std::to_string(v));
}

void TCfgReader::WriteBool(std::string_view section, std::string_view key, bool v) {
  WriteString(section, key, v ? "1" : "0");
}

void TCfgReader::WriteFloat(std::string_view section, std::string_view key, double v) {
  WriteString(section, key, FormatIniFloat(v));
}

}  // namespace quarn
