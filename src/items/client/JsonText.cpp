/*
 * Builds a JSON object as text, one key at a time, and folds texts to what GBK can hold. Int and
 * Str both go through Key, which takes an empty buffer as the sign that the object is not open
 * yet; Take closes it and leaves the writer empty for a new one.
 */
#include "items/client/JsonText.h"

#include "engine/RefMsgBodies.h"
#include "foundation/TextCoding.h"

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
  AppendJsonString(m_s, m_legacy ? LegacyPageText(v) : v);
}

std::string LegacyPageText(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // U+4E00 .. U+9FA5 (three bytes E4 B8 80 .. E9 BE A5) are all in GBK.
    if (i + 2 < s.size() && c >= 0xE4 && c <= 0xE9) {
      // E4 B8 80 gives 4 << 12 | 38h << 6 | 0 = 4E00h, the lowest code point let through.
      const unsigned cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      if ((static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80 && (static_cast<unsigned char>(s[i + 2]) & 0xC0) == 0x80 &&
          cp >= 0x4E00 && cp <= 0x9FA5) {
        i += 3;
        continue;
      }
    }
    // One character outside ASCII and that range sends the whole text through GBK.
    return GbkToUtf8(Utf8ToGbk(s));
  }
  return s;
}
std::string TJsonObjText::Take() {
  if (m_s.empty()) m_s = "{";
  m_s += '}';
  std::string out;
  out.swap(m_s);
  return out;
}

}  // namespace quarn
