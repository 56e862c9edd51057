#pragma once
// One parsed INI file, with the profile-string rules of the original
// platform: section and key names match without regard to ASCII letter
// case, the first of duplicate keys or sections is the one read, values are
// trimmed and lose one pair of enclosing quotes when read. Comments, blank
// lines and the order of everything are kept, and the file is written back
// in the encoding it was read in (GBK unless it had a UTF-8 byte order mark).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextCoding.h"

namespace quarn {

class TIniDoc {
 public:
  TIniDoc();
  ~TIniDoc();
  TIniDoc(const TIniDoc&);
  TIniDoc& operator=(const TIniDoc&);
  TIniDoc(TIniDoc&&) noexcept;
  TIniDoc& operator=(TIniDoc&&) noexcept;

  // Parses UTF-8 text (already decoded).
  void ParseText(std::string_view utf8);
  // The whole document as UTF-8 text with CRLF line ends.
  std::string ToText() const;

  // Loads a file. A missing file gives an empty document and returns false
  // with `err` empty; a file that exists but cannot be read returns false
  // with `err` set. The encoding is taken from the file.
  bool LoadFile(const std::string& path, std::string* err = nullptr);
  // Writes the document atomically in its encoding. `mode` is used when the
  // file is created (0600 for files that hold secrets).
  bool SaveFile(const std::string& path, unsigned mode = 0644, std::string* err = nullptr) const;

  TTextEncoding Encoding() const { return m_encoding; }
  void SetEncoding(TTextEncoding e) { m_encoding = e; }

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  // The value as a profile-string read gives it: trimmed, one pair of
  // matching enclosing quotes removed. nullopt when section or key is absent.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;

  // Sets a value: the first existing key is changed in place, otherwise the
  // key is appended to the (first) section, which is appended when missing.
  // Refused (false, an error line, nothing changed) when the section, key or
  // value holds a line break or NUL, the key an "=" or the section a "]":
  // each would write lines or names of its own into the file.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes every occurrence of the key in the section; false when absent.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Removes the section(s) with all keys; false when absent.
  bool EraseSection(std::string_view section);

  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;
  // Every key=value of a section in file order (values as Get reads them).
  std::vector<std::pair<std::string, std::string>> Items(std::string_view section) const;

  bool Dirty() const { return m_dirty; }
  // Also forgets the recorded changes.
  void ClearDirty();

  // Change recording, off by default: while on, Set, DeleteKey and
  // EraseSection are also kept as a list (emptied by a load and by
  // ClearDirty), so that a writer can apply them to a fresh copy of the
  // file instead of writing back the whole document it read earlier, which
  // would undo edits someone made to the file meanwhile.
  void RecordChanges(bool on);
  // Applies the recorded changes, in order, to `other`.
  void ApplyChangesTo(TIniDoc& other) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  TTextEncoding m_encoding = TTextEncoding::Gbk;
  bool m_dirty = false;
};

// Profile-string value rule: trim blanks, then drop one pair of enclosing
// quotes (both " or both ').
std::string ProfileValue(std::string_view raw);

}  // namespace quarn
