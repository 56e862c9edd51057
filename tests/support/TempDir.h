#pragma once
#include <filesystem>
#include <string>

namespace quarn::test {

// A fresh directory under the system temp dir, removed with everything in it
// when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

  // Writes bytes to a file below the directory (parents created).
  void Write(const std::string& name, const std::string& bytes) const;
  // Reads a whole file below the directory; empty when missing.
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path m_path;
};

}  // namespace quarn::test
