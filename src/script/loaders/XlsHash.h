#pragma once
// g_ALLXlsHash: the workbooks that scripts read by name, kept loaded by
// their key (the file's base name without folder and extension, upper
// case). A reload builds a new reader and puts it in place; a reader a
// script already holds stays whole.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarn {

class TKRExcel;

// The key of a workbook name: base name without folder and extension, upper case.
std::string XlsHashKey(std::string_view pathFileName);

class TXlsHash {
 public:
  // (Re)loads the workbook of an already resolved path under its key. False
  // when the file is missing or does not read; nothing changes then.
  bool LoadXlsFileAt(const std::string& path, const std::string& key);
  std::shared_ptr<TKRExcel> Find(std::string_view key) const;
  std::size_t Count() const;

 private:
  mutable std::mutex m_mu;
  std::unordered_map<std::string, std::shared_ptr<TKRExcel>> m_map;
};

// The process's dictionary while the service runs (nullptr otherwise).
TXlsHash* AllXlsHash();
void CreateAllXlsHash();
void FreeAllXlsHash();

}  // namespace quarn
