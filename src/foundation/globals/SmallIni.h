#pragma once
// A small in-memory INI document for the process's own files: sections and
// "key=value" lines, names compared without regard to ASCII case, order and
// comment lines kept. The file is read as GBK unless it starts with a UTF-8
// byte order mark, and is saved atomically in the encoding it was read in.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextCoding.h"

namespace quarn {

class TSmallIni {
 public:
  TSmallIni() = default;
  explicit TSmallIni(std::filesystem::path path) : m_path(std::move(path)) {}

  // Reads the file completely; a missing file leaves the document empty and
  // gives false. An unreadable file is logged.
  bool Load();
  // Parses text (UTF-8) into the document, replacing what it held.
  void Parse(std::string_view text);
  // Writes the document to its file atomically.
  bool Save() const;

  const std::filesystem::path& Path() const { return m_path; }
  bool Has(std::string_view section, std::string_view key) const;
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // The document as UTF-8 text with CRLF line ends.
  std::string Text() const;

 private:
  struct TLine {
    std::string key;    // empty for a comment or blank line
    std::string value;  // the value, or the raw line of a comment
  };
  struct TSection {
    std::string name;
    std::vector<TLine> lines;
  };
  TSection* FindSection(std::string_view name);
  const TSection* FindSection(std::string_view name) const;

  std::filesystem::path m_path;
  std::vector<TSection> m_sections;  // the first has an empty name: lines before any section
  TTextEncoding m_encoding = TTextEncoding::Gbk;
};

}  // namespace quarn
