#include "items/client/JsonText.h"

#include "engine/RefMsgBodies.h"

namespace quarn {

// ---- JSON text ----
void AppendJsonString(std::string& out, const std::string& s) { out += JsonQuote(s); }

void TJsonObjText::Key(const char* key) {
  m_s += m_s.empty() ? '{' : ',';
  m_s += '"';
  m_s += key;
  m_s += "\":";
}
void TJsonObjText::Int(const char* key, std::int64_t v) {
  Key(key);
  m_s += std::to_string(v);
}
void TJsonObjText::Str(const char* key, const std::string& v) {
  Key(key);
  AppendJsonString(m_s, v);
}
std::string TJsonObjText::Take() {
  if (m_s.empty()) m_s = "{";
  m_s += '}';
  std::string out;
  out.swap(m_s);
  return out;
}

}  // namespace quarn
