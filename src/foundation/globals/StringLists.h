#pragma once
// Small locked string lists of the process (image library names, the items a
// hero picks up) and the cross-server value tables.
#include <cstdint>
#include <filesystem>
#include <functional>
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
  // Walks the lines in order under the list's lock until `fn` returns true;
  // true when it did (no copy of the list is made).
  bool FindLocked(const std::function<bool(const std::string&)>& fn) const;

 private:
  mutable std::mutex m_mu;
  std::vector<std::string> m_lines;
};

// Cross-server variable values (`TKuaFuVal`): name -> value under m_Lock.
struct TKuaFuVal {
  std::mutex m_Lock;
  std::map<std::string, std::string> m_ValList;
  // The variable names mirrored with the cross server and their type
  // (1 or 2), in registration order; a name registered again (letter case
  // ignored) keeps its first type. AddVal: true when it was added.
  std::vector<std::pair<std::string, std::uint8_t>> m_Names;
  bool AddVal(std::string_view sName, std::uint8_t btType);
  std::size_t NameCount();
};

// Cross-server ability values (`TKuaFuAbil`).
struct TKuaFuAbil {
  std::mutex m_Lock;
  std::map<std::string, std::string> m_AbilList;
  std::uint64_t m_dwClearTime = 0;
  std::vector<std::string> m_ClearList;
};

}  // namespace quarn
