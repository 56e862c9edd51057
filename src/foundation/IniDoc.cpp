/*
 * Holds an INI text as sections of lines, so that it can be queried, edited and written back with
 * its comments, blank lines and order kept. ParseText splits the text and builds the section
 * index; lookups go through that index to the first section of a name, then to the first matching
 * key in it. Values are stored raw and cleaned by ProfileValue when read. Set, DeleteKey and
 * EraseSection mark the document dirty and, while recording is on, log their change, which
 * ApplyChangesTo can replay on another document.
 */
#include "foundation/IniDoc.h"

#include <unistd.h>

#include <cstdint>
#include <unordered_map>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"

namespace quarn {
namespace {

// A line feed is not trimmed, since ParseText has already cut the text at each one.
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Key lines keep the text after '=' untouched, so spaces and quotes around a value survive a load
// and save.
struct Line {
  bool isKey = false;
  std::string key;   // trimmed key (isKey)
  std::string raw;   // value text after '=' (isKey) or the whole line
};

struct Section {
  std::string name;  // as written; empty name with hasHeader=false: lines before the first section
  bool hasHeader = true;
  std::vector<Line> lines;
  // Key (any letter case) -> position of its first line, built on demand
  // for wide sections (script files grow sections of thousands of keys).
  mutable std::unordered_map<std::string, size_t, TAsciiNoCaseHash, TAsciiNoCaseEqual> keyIndex;
  // Must be cleared whenever a key's position changes; const lookups rebuild the index, hence
  // mutable.
  mutable bool keyIndexValid = false;
};

// Below this many lines a section is searched directly.
constexpr size_t kKeyIndexMinLines = 16;

}  // namespace

// Both indexes hold positions, not pointers, so a plain copy of this struct has working indexes of
// its own.
struct TIniDoc::Impl {
  std::vector<Section> sections;  // sections[0] is the head (lines before any header)
  // The first section of each name (any letter case).
  std::unordered_map<std::string, size_t, TAsciiNoCaseHash, TAsciiNoCaseEqual> sectionIndex;

  // Recorded changes (RecordChanges).
  enum class TOp : std::uint8_t { Set, DeleteKey, EraseSection };
  struct Change {
    TOp op;
    std::string section, key, value;
  };
  bool record = false;
  std::vector<Change> changes;

  // The head section is present from the start, so sections[0] and sections.back() are valid even
  // in an empty document.
  Impl() { sections.push_back(Section{"", false, {}, {}, false}); }

  // Starts at 1 because the head has no name to be found by. emplace ignores a name already
  // present, so the first of several equal sections wins. Needed after sections are removed, as
  // later positions shift.
  void Reindex() {
    sectionIndex.clear();
    for (size_t i = 1; i < sections.size(); ++i) sectionIndex.emplace(sections[i].name, i);
  }
  const Section* Find(std::string_view name) const {
    auto it = sectionIndex.find(name);
    return it == sectionIndex.end() ? nullptr : &sections[it->second];
  }
  Section* Find(std::string_view name) {
    auto it = sectionIndex.find(name);
    return it == sectionIndex.end() ? nullptr : &sections[it->second];
  }
  static const Line* FindKey(const Section& s, std::string_view key) {
    size_t i = FindKeyPos(s, key);
    return i == SIZE_MAX ? nullptr : &s.lines[i];
  }
  // Returns SIZE_MAX when the key is absent. Both the direct search and the index give the first
  // line of a repeated key, so crossing the size limit does not change the answer.
  static size_t FindKeyPos(const Section& s, std::string_view key) {
    if (s.lines.size() < kKeyIndexMinLines) {
      for (size_t i = 0; i < s.lines.size(); ++i)
        if (s.lines[i].isKey && SameTextAscii(s.lines[i].key, key)) return i;
      return SIZE_MAX;
    }
    if (!s.keyIndexValid) {
      s.keyIndex.clear();
      for (size_t i = 0; i < s.lines.size(); ++i)
        if (s.lines[i].isKey) s.keyIndex.emplace(s.lines[i].key, i);
      s.keyIndexValid = true;
    }
    auto it = s.keyIndex.find(key);
    return it == s.keyIndex.end() ? SIZE_MAX : it->second;
  }
};

// Trims, then strips one pair of matching quotes: raw text  " a "  gives a with its inner spaces
// kept. The size check leaves a lone quote character as it is.
std::string ProfileValue(std::string_view raw) {
  std::string_view v = Trim(raw);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

TIniDoc::TIniDoc() : m_impl(std::make_unique<Impl>()) {}
// The destructor and moves are defaulted here, where Impl is a complete type, as unique_ptr needs
// in order to delete it.
TIniDoc::~TIniDoc() = default;
// A deep copy: recorded changes and the recording switch come along, and later edits do not reach
// the other document.
TIniDoc::TIniDoc(const TIniDoc& o)
    : m_impl(std::make_unique<Impl>(*o.m_impl)), m_encoding(o.m_encoding), m_dirty(o.m_dirty) {}
TIniDoc& TIniDoc::operator=(const TIniDoc& o) {
  if (this != &o) {
    m_impl = std::make_unique<Impl>(*o.m_impl);
    m_encoding = o.m_encoding;
    m_dirty = o.m_dirty;
  }
  return *this;
}
TIniDoc::TIniDoc(TIniDoc&&) noexcept = default;
TIniDoc& TIniDoc::operator=(TIniDoc&&) noexcept = default;

// Also drops the recorded changes, so the record covers edits made since the last call.
void TIniDoc::ClearDirty() {
  m_dirty = false;
  m_impl->changes.clear();
}

void TIniDoc::RecordChanges(bool on) {
  m_impl->record = on;
  if (!on) m_impl->changes.clear();
}

// Replays in recorded order, which matters when a key is set, deleted and set again. It uses the
// public edit methods, so other becomes dirty and records the changes itself if its recording is
// on.
void TIniDoc::ApplyChangesTo(TIniDoc& other) const {
  for (const Impl::Change& c : m_impl->changes) {
    switch (c.op) {
      case Impl::TOp::Set: other.Set(c.section, c.key, c.value); break;
      case Impl::TOp::DeleteKey: other.DeleteKey(c.section, c.key); break;
      case Impl::TOp::EraseSection: other.EraseSection(c.section); break;
    }
  }
}

void TIniDoc::ParseText(std::string_view text) {
  // The recording switch outlives a reload, but the changes recorded so far do not. m_impl is null
  // in a document that has been moved from.
  const bool record = m_impl && m_impl->record;
  m_impl = std::make_unique<Impl>();
  m_impl->record = record;
  Section* cur = &m_impl->sections[0];
  size_t i = 0;
  // Text ending in a line feed yields no extra empty line, so repeated loads and saves do not grow
  // the file.
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view line = text.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    i = j + 1;
    std::string_view t = Trim(line);
    if (!t.empty() && t.front() == '[') {
      size_t close = t.find(']');
      // Text after the ']' is dropped. Without a ']' the line falls through and is kept as a key
      // or plain line.
      if (close != std::string_view::npos) {
        m_impl->sections.push_back(Section{std::string(Trim(t.substr(1, close - 1))), true, {}, {}, false});
        // push_back may move the sections, so cur is taken afresh after each header.
        cur = &m_impl->sections.back();
        continue;
      }
    }
    Line l;
    size_t eq = line.find('=');
    // The first '=' splits the line: "a = 1=2" gives key "a" and raw " 1=2". Comments, lines
    // without '=' and lines with nothing before it are kept whole as plain lines.
    if (!t.empty() && t.front() != ';' && eq != std::string_view::npos && !Trim(line.substr(0, eq)).empty()) {
      l.isKey = true;
      l.key = std::string(Trim(line.substr(0, eq)));
      l.raw = std::string(line.substr(eq + 1));
    } else {
      l.raw = std::string(line);
    }
    cur->lines.push_back(std::move(l));
  }
  m_impl->Reindex();
  m_dirty = false;
}

// Lines end in CR LF whatever the loaded text used, and the last line gets one too.
std::string TIniDoc::ToText() const {
  std::string out;
  for (auto& s : m_impl->sections) {
    if (s.hasHeader) {
      out += '[';
      out += s.name;
      out += "]\r\n";
    }
    for (auto& l : s.lines) {
      if (l.isKey) {
        out += l.key;
        out += '=';
      }
      out += l.raw;
      out += "\r\n";
    }
  }
  return out;
}

bool TIniDoc::LoadFile(const std::string& path, std::string* err) {
  std::string bytes, e;
  if (err) err->clear();
  if (!ReadFileBytes(path, bytes, &e)) {
    // A failed load leaves an empty, usable document rather than the old contents.
    ParseText("");
    m_encoding = TTextEncoding::Gbk;
    // A missing file returns false with err empty, so a caller can tell it from a file that exists
    // but cannot be read.
    if (err && ::access(path.c_str(), F_OK) == 0) *err = e;
    return false;
  }
  TTextEncoding enc;
  std::string text = DecodeFileText(bytes, &enc);
  ParseText(text);
  // Set after ParseText and remembered so that SaveFile writes the same encoding back.
  m_encoding = enc;
  return true;
}

// Leaves the dirty flag and recorded changes as they are, even on success; ClearDirty resets them.
bool TIniDoc::SaveFile(const std::string& path, unsigned mode, std::string* err) const {
  return WriteFileAtomic(path, EncodeFileText(ToText(), m_encoding), mode, err);
}

bool TIniDoc::HasSection(std::string_view section) const { return m_impl->Find(section) != nullptr; }

bool TIniDoc::HasKey(std::string_view section, std::string_view key) const {
  const Section* s = m_impl->Find(section);
  return s && Impl::FindKey(*s, key);
}

std::optional<std::string> TIniDoc::Get(std::string_view section, std::string_view key) const {
  const Section* s = m_impl->Find(section);
  if (!s) return std::nullopt;
  const Line* l = Impl::FindKey(*s, key);
  if (!l) return std::nullopt;
  return ProfileValue(l->raw);
}

// def is returned for a missing key only; a key with an empty value gives an empty string.
std::string TIniDoc::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  auto v = Get(section, key);
  return v ? *v : std::string(def);
}

namespace {

// A line break (or NUL) in a name or value would end its line early and
// start keys or sections of its own; "=" in a key and "]" in a section
// name would move where the name ends when the file is read again.
bool IniLineSafe(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

// A name for the refusal line: control bytes shown as "?", at most 64 bytes.
std::string IniShown(std::string_view s) {
  // The cut counts bytes, so a long name may end inside a multi-byte character.
  std::string out(s.substr(0, 64));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

}  // namespace

// The checks come first, so a refused call changes nothing. An accepted one marks the document
// dirty and is recorded even if the value is the same as before.
bool TIniDoc::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (!IniLineSafe(section) || !IniLineSafe(key) || !IniLineSafe(value) || section.find(']') != section.npos ||
      key.find('=') != key.npos) {
    OutErrorLog("settings file: refused to write key \"" + IniShown(key) + "\" of section \"" +
                IniShown(section) + "\": a line break or NUL in it, \"=\" in the key, \"]\" in the section");
    return false;
  }
  m_dirty = true;
  if (m_impl->record)
    m_impl->changes.push_back({Impl::TOp::Set, std::string(section), std::string(key), std::string(value)});
  Section* s = m_impl->Find(section);
  if (!s) {
    // Keep a blank line between sections when the file has text already.
    Section& last = m_impl->sections.back();
    // Skipped when the last section has no lines or already ends in an empty one. This must come
    // before the push_back below, which may invalidate last.
    if (!last.lines.empty() && !(last.lines.back().raw.empty() && !last.lines.back().isKey))
      last.lines.push_back(Line{});
    m_impl->sections.push_back(Section{std::string(section), true, {}, {}, false});
    m_impl->sectionIndex.emplace(std::string(section), m_impl->sections.size() - 1);
    s = &m_impl->sections.back();
  }
  if (size_t i = Impl::FindKeyPos(*s, key); i != SIZE_MAX) {
    // The key keeps its old spelling and place; only the value text changes.
    s->lines[i].raw = std::string(value);
    return true;
  }
  // Append after the last key (trailing blank lines stay at the end).
  size_t pos = s->lines.size();
  while (pos > 0 && !s->lines[pos - 1].isKey && Trim(s->lines[pos - 1].raw).empty()) --pos;
  Line l;
  l.isKey = true;
  l.key = std::string(key);
  l.raw = std::string(value);
  // Only blank lines follow `pos`, so the positions of keys stay valid.
  if (s->keyIndexValid) s->keyIndex.emplace(std::string(key), pos);
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(pos), std::move(l));
  return true;
}

// Removes every match in all sections of that name, not just the first that lookups see; otherwise
// a later duplicate would surface as the key's value.
bool TIniDoc::DeleteKey(std::string_view section, std::string_view key) {
  bool any = false;
  for (size_t i = 1; i < m_impl->sections.size(); ++i) {
    Section& s = m_impl->sections[i];
    if (!SameTextAscii(s.name, section)) continue;
    for (size_t k = 0; k < s.lines.size();) {
      if (s.lines[k].isKey && SameTextAscii(s.lines[k].key, key)) {
        s.lines.erase(s.lines.begin() + static_cast<std::ptrdiff_t>(k));
        // Erasing moves the following lines up, so the stored positions no longer fit.
        s.keyIndexValid = false;
        any = true;
      } else {
        ++k;
      }
    }
  }
  if (any) {
    m_dirty = true;
    if (m_impl->record) m_impl->changes.push_back({Impl::TOp::DeleteKey, std::string(section), std::string(key), {}});
  }
  return any;
}

bool TIniDoc::EraseSection(std::string_view section) {
  bool any = false;
  // Starts past the head, which must stay at index 0. After an erase i stays put, as the next
  // section has moved into its place.
  for (size_t i = 1; i < m_impl->sections.size();) {
    if (SameTextAscii(m_impl->sections[i].name, section)) {
      m_impl->sections.erase(m_impl->sections.begin() + static_cast<std::ptrdiff_t>(i));
      any = true;
    } else {
      ++i;
    }
  }
  if (any) {
    m_impl->Reindex();
    m_dirty = true;
    if (m_impl->record) m_impl->changes.push_back({Impl::TOp::EraseSection, std::string(section), {}, {}});
  }
  return any;
}

// Names come in file order, and a section that appears twice is listed twice.
std::vector<std::string> TIniDoc::Sections() const {
  std::vector<std::string> r;
  for (size_t i = 1; i < m_impl->sections.size(); ++i) r.push_back(m_impl->sections[i].name);
  return r;
}

std::vector<std::string> TIniDoc::Keys(std::string_view section) const {
  std::vector<std::string> r;
  if (const Section* s = m_impl->Find(section))
    for (auto& l : s->lines)
      if (l.isKey) r.push_back(l.key);
  return r;
}

// Covers the first section of that name. A repeated key appears once per line here, while Get
// returns just its first value.
std::vector<std::pair<std::string, std::string>> TIniDoc::Items(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> r;
  if (const Section* s = m_impl->Find(section))
    for (auto& l : s->lines)
      if (l.isKey) r.emplace_back(l.key, ProfileValue(l.raw));
  return r;
}

}  // namespace quarn
