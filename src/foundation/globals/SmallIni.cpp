/*
 * Turns INI text into an ordered list of sections holding key lines and raw lines, and back again.
 * Load reads the file's bytes, decodes them while noting the encoding, and hands the text to
 * Parse; Save sends Text back through that encoding into one atomic write. Reads and writes share
 * FindSection, which gives the first section of a name. No lock is taken here, so a document
 * shared between threads needs one from its callers.
 */
#include "foundation/globals/SmallIni.h"

#include <strings.h>

#include "foundation/Log.h"
#include "foundation/globals/AtomicFile.h"

namespace quarn {
namespace {

// Only a to z are folded, by hand, so the locale plays no part and the bytes of non-ASCII
// characters must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

bool TSmallIni::Load() {
  // Cleared before the file is looked at, so a failed reload leaves an empty document, not the old
  // one.
  m_sections.clear();
  std::error_code ec;
  if (!std::filesystem::exists(m_path, ec)) return false;
  std::string bytes;
  if (!ReadWholeFile(m_path, bytes)) {
    OutErrorLog("ini: cannot read " + m_path.string());
    return false;
  }
  Parse(DecodeFileText(bytes, &m_encoding));
  return true;
}

void TSmallIni::Parse(std::string_view text) {
  m_sections.clear();
  // Entry 0 is the unnamed section. It must exist before the loop, because lines ahead of the
  // first header go to back().
  m_sections.push_back({});
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    std::string_view raw =
        text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    // After the last line pos becomes size + 1, which ends the loop. For "a=1\n" a second pass at
    // pos 4 sees an empty piece, and the break below drops it.
    pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view line = Trim(raw);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A repeated header makes a second section; look-ups by name then reach only the first.
      m_sections.push_back({std::string(Trim(line.substr(1, line.size() - 2))), {}});
      continue;
    }
    size_t eq = line.find('=');
    if (line.empty() || line.front() == ';' || line.front() == '#' || eq == std::string_view::npos ||
        Trim(line.substr(0, eq)).empty()) {
      if (eol == std::string_view::npos && raw.empty()) break;  // no trailing empty line
      m_sections.back().lines.push_back({"", std::string(raw)});
      continue;
    }
    // The value keeps its blanks; only the line end goes.
    size_t rawEq = raw.find('=');
    // The key is trimmed, the value is all that follows the first "=": " a = 1=2" gives key "a"
    // and value " 1=2".
    m_sections.back().lines.push_back(
        {std::string(Trim(line.substr(0, eq))), std::string(raw.substr(rawEq + 1))});
  }
}

TSmallIni::TSection* TSmallIni::FindSection(std::string_view name) {
  // Starts at 1 to pass over the unnamed section. The pointer returned is good only until
  // m_sections grows.
  for (size_t i = 1; i < m_sections.size(); ++i)
    if (SameName(m_sections[i].name, name)) return &m_sections[i];
  return nullptr;
}
const TSmallIni::TSection* TSmallIni::FindSection(std::string_view name) const {
  return const_cast<TSmallIni*>(this)->FindSection(name);
}

bool TSmallIni::Has(std::string_view section, std::string_view key) const {
  return Read(section, key).has_value();
}

std::optional<std::string> TSmallIni::Read(std::string_view section, std::string_view key) const {
  const TSection* s = FindSection(section);
  if (!s) return std::nullopt;
  for (const TLine& l : s->lines)
    if (!l.key.empty() && SameName(l.key, key)) return l.value;
  return std::nullopt;
}

std::string TSmallIni::ReadString(std::string_view section, std::string_view key,
                                  std::string_view def) const {
  auto v = Read(section, key);
  return v ? *v : std::string(def);
}

void TSmallIni::WriteString(std::string_view section, std::string_view key,
                            std::string_view value) {
  // Without entry 0 a new named section would take its place, where FindSection does not look and
  // Text writes no header.
  if (m_sections.empty()) m_sections.push_back({});
  TSection* s = FindSection(section);
  if (!s) {
    m_sections.push_back({std::string(section), {}});
    s = &m_sections.back();
  }
  // Keys or values must not carry line breaks into the file.
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  for (TLine& l : s->lines)
    if (!l.key.empty() && SameName(l.key, key)) {
      l.value = std::move(v);
      return;
    }
  // A new key goes below the section's last line, even when that is a comment or a blank line.
  s->lines.push_back({std::string(key), std::move(v)});
}

std::string TSmallIni::Text() const {
  std::string out;
  for (size_t i = 0; i < m_sections.size(); ++i) {
    if (i > 0) out += "[" + m_sections[i].name + "]\r\n";
    for (const TLine& l : m_sections[i].lines) {
      if (l.key.empty())
        out += l.value;
      else
        out += l.key + "=" + l.value;
      out += "\r\n";
    }
  }
  return out;
}

bool TSmallIni::Save() const { return WriteFileAtomic(m_path, EncodeFileText(Text(), m_encoding)); }

}  // namespace quarn
