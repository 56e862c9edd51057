#pragma once
// The profile-function view of one INI file that the settings rules use:
// ReadInteger/ReadInt64/ReadBool/ReadFloat/ReadString and their writes,
// over one parsed document. Writes change the document; the store writes
// the file once when the pass is over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/FileUtil.h"

namespace quarn {

class TIniDoc;

// Number forms of the files: decimal with an optional sign, or hexadecimal
// behind "0x"; anything else (or a value that does not fit) is refused.
bool ParseIniInt32(std::string_view s, std::int32_t& out);
bool ParseIniInt64(std::string_view s, std::int64_t& out);
// A decimal number with a point (an exponent is accepted too).
bool ParseIniFloat(std::string_view s, double& out);
// General format with up to 15 significant digits ("2.5", "1.8", "3").
std::string FormatIniFloat(double v);

class TCfgReader {
 public:
  TCfgReader(TIniDoc& doc, bool reload) : m_doc(doc), m_reload(reload) {}

  bool Reload() const { return m_reload; }
  TIniDoc& Doc() { return m_doc; }

  // The value as the profile functions read it; nullopt when missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key);
  bool HasKey(std::string_view section, std::string_view key) { return Get(section, key).has_value(); }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def);
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def);
  std::int64_t ReadInt64(std::string_view section, std::string_view key, std::int64_t def);
  bool ReadBool(std::string_view section, std::string_view key, bool def);
  double ReadFloat(std::string_view section, std::string_view key, double def);

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t v);
  void WriteInt64(std::string_view section, std::string_view key, std::int64_t v);
  void WriteBool(std::string_view section, std::string_view key, bool v);
  void WriteFloat(std::string_view section, std::string_view key, double v);

  // Number of writes made through this reader.
  int Writes() const { return m_writes; }

 private:
  // Names as written; look-ups ignore ASCII letter case.
  using KeyMap = std::unordered_map<std::string, std::string, TAsciiNoCaseHash, TAsciiNoCaseEqual>;
  KeyMap& SectionMap(std::string_view section);

  TIniDoc& m_doc;
  bool m_reload;
  int m_writes = 0;
  std::unordered_map<std::string, KeyMap, TAsciiNoCaseHash, TAsciiNoCaseEqual> m_cache;  // section -> key -> value
};

}  // namespace quarn
