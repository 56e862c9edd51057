#pragma once
// Small locked string lists of the process (image library names, the items a
// hero picks up) and the cross-server value tables.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class TLockedStringList {
 public:
  void Assign(std::vector<std::string> lines);
  std::vector<std::string> Lines() const;
  void Add(std::string line);
  void Clear();
  std::size_t Count() const;
  // True when a line equals the text, ASCII letters compared without case.
  bool ContainsNoCase(std::string_view text) const;

 private:
  mutable std::mutex m_mu;
  std::vector<std::string> m_lines;
};

// Cross-server variable values (`TKuaFuVal`): name -> value under m_Lock.
struct TKuaFuVal {
  std::mutex m_Lock;
  std::map<std::string, std::string> m_ValList;
};

// Cross-server ability values (`TKuaFuAbil`).
struct TKuaFuAbil {
  std::mutex m_Lock;
  std::map<std::string, std::string> m_AbilList;
  std::uint64_t m_dwClearTime = 0;
  std::vector<std::string> m_ClearList;
};

}  // namespace quarn
