// Name=value lists in comma text, and the "#"-joined fields of a stored task.
#include <charconv>

#include "world/creature/TimesTask.h"

namespace quarn {

// Exact, case-sensitive match; with duplicate names the first entry wins.
int TNameValueList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < m_Items.size(); ++i)
    if (m_Items[i].first == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into m_Items, so adding or deleting an entry may invalidate it.
const std::string* TNameValueList::Value(std::string_view name) const {
  int i = IndexOfName(name);
  return i < 0 ? nullptr : &m_Items[static_cast<std::size_t>(i)].second;
}

void TNameValueList::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  if (i < 0)
    m_Items.emplace_back(name, value);
  else
    m_Items[static_cast<std::size_t>(i)].second = value;
}

bool TNameValueList::Delete(std::string_view name) {
  int i = IndexOfName(name);
  if (i < 0) return false;
  m_Items.erase(m_Items.begin() + i);
  return true;
}

std::string TNameValueList::CommaText() const {
  std::string out;
  for (std::size_t i = 0; i < m_Items.size(); ++i) {
    if (i) out += ',';
    std::string entry = m_Items[i].first + "=" + m_Items[i].second;
    bool quote = false;
    // Unsigned, because bytes of 0x80 and up could be negative as plain char and would then count
    // as blanks.
    for (unsigned char c : entry)
      if (c <= ' ' || c == ',' || c == '"') quote = true;
    if (!quote) {
      out += entry;
      continue;
    }
    out += '"';
    for (char c : entry) {
      // Doubles an inner quote: name a with value x"y is written as "a=x""y".
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

// Accepts blanks as well as commas between entries. A trailing comma adds nothing, but two commas
// in a row give an entry with an empty name, which LoadTask skips.
void TNameValueList::SetCommaText(std::string_view text) {
  m_Items.clear();
  std::size_t p = 0;
  auto skipBlanks = [&] {
    while (p < text.size() && static_cast<unsigned char>(text[p]) <= ' ') ++p;
  };
  auto addEntry = [&](std::string entry) {
    // Splits at the first "=", so a value may contain more of them but a name may not.
    std::size_t eq = entry.find('=');
    if (eq == std::string::npos)
      m_Items.emplace_back(std::move(entry), std::string{});
    else
      m_Items.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
  };
  skipBlanks();
  while (p < text.size()) {
    std::string entry;
    if (text[p] == '"') {
      ++p;
      // Blanks and commas are plain text in here; a missing closing quote lets the entry run to
      // the end of the text.
      while (p < text.size()) {
        if (text[p] == '"') {
          if (p + 1 < text.size() && text[p + 1] == '"') {
            entry += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        entry += text[p++];
      }
    } else {
      while (p < text.size() && text[p] != ',' && static_cast<unsigned char>(text[p]) > ' ') entry += text[p++];
    }
    addEntry(std::move(entry));
    skipBlanks();
    if (p < text.size() && text[p] == ',') {
      ++p;
      skipBlanks();
    }
  }
}

namespace {
// The whole field must be a number in range: "12x", an empty field or an overflow gives 0.
template <class T>
T ToNumber(std::string_view s) {
  T v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
  return v;
}
}  // namespace

// "90000#7#a#b" gives 90000, 7 and "a#b". Missing fields keep their defaults, so "90000" alone
// gives 0 and an empty text.
TTaskFields ParseTaskFields(std::string_view value) {
  TTaskFields f;
  std::size_t a = value.find('#');
  f.n1 = ToNumber<std::int64_t>(value.substr(0, a));
  if (a == std::string_view::npos) return f;
  std::string_view rest = value.substr(a + 1);
  std::size_t b = rest.find('#');
  f.iParam = ToNumber<std::int32_t>(rest.substr(0, b));
  if (b != std::string_view::npos) f.sParam.assign(rest.substr(b + 1));
  return f;
}

// The text goes last and unescaped, since ParseTaskFields takes everything after the second "#".
std::string FormatTaskFields(std::int64_t n1, std::int32_t iParam, std::string_view sParam) {
  std::string s = std::to_string(n1);
  s += '#';
  s += std::to_string(iParam);
  s += '#';
  s.append(sParam);
  return s;
}

}  // namespace quarn
