#include "items/client/JsonText.h"

namespace quarn {

// ---- JSON text ----
void AppendJsonString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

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
