#pragma once
// Small locked string lists of the process (image library names, the items a
// hero picks up); the cross-server stores come with it (KuaFuStores.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/globals/KuaFuStores.h"

namespace quarn {

class TLockedStringList {
 public:
  void Assign(std::vector<std::string> lines);
  std::vector<std::string> Lines() const;
  void Add(std::string line);
  void Clear();
  std::size_t Count() const;
  // Walks the lines in order under the list's lock until `fn` returns true;
  // true when it did (no copy of the list is made).
  bool FindLocked(const std::function<bool(const std::string&)>& fn) const;
  // An edit of the lines in place under the list's lock, from the read to
  // the last change (two editors never lose each other's change).
  void Edit(const std::function<void(std::vector<std::string>&)>& fn);

 private:
  mutable std::mutex m_mu;
  std::vector<std::string> m_lines;
};

}  // namespace quarn
