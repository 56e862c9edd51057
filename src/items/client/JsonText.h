#pragma once
// Writing the client copies' JSON text directly (keys in the order they are
// added, texts escaped, UTF-8 kept as it is).
#include <cstdint>
#include <string>

namespace quarn {

// Small ordered JSON object writer for the client copy (keys in the order
// they are added; texts escaped).
class TJsonObjText {
 public:
  // legacyPage: texts arrive as the legacy code page would carry them (what
  // GBK cannot hold becomes "?").
  explicit TJsonObjText(bool legacyPage = false) : m_legacy(legacyPage) {}
  void Int(const char* key, std::int64_t v);
  void Str(const char* key, const std::string& v);
  std::string Take();

 private:
  void Key(const char* key);
  std::string m_s;
  bool m_legacy = false;
};
// A text after a round trip through GBK; texts of ASCII and the common CJK
// ideographs (which GBK holds) come back unchanged without conversion.
std::string LegacyPageText(const std::string& s);
void AppendJsonString(std::string& out, const std::string& s);

}  // namespace quarn
