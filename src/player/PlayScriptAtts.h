#pragma once
// The player's named script attribute lists (m_ScriptAttList, not saved):
// each list holds ability id = value lines and a type, the pass of the
// ability recalculation that adds it in.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quarn {

struct TAddAttsList {
  std::string sID;
  std::int32_t nType = 0;
  // "id" = "value" lines, in the order first written.
  std::vector<std::pair<std::string, std::string>> ValueList;

  // The value text of a line ("" when absent) and its write (appended
  // when new).
  const std::string* Find(const std::string& id) const {
    for (const auto& [k, v] : ValueList)
      if (k == id) return &v;
    return nullptr;
  }
  void Set(const std::string& id, std::string value) {
    for (auto& [k, v] : ValueList)
      if (k == id) {
        v = std::move(value);
        return;
      }
    ValueList.emplace_back(id, std::move(value));
  }
};

// Moves the line of id by the operator ('+', '-', '='; any other keeps
// it): the sum stops at the ends of the 64-bit range, a result below 0 is
// 0, and the line is written back (made when absent). The one change of a
// line for the script action and the Lua function alike.
void ApplyAttEntry(TAddAttsList& list, const std::string& id, char op, std::int64_t amount);

// The lists by name, in the order they were made.
class TScriptAttList {
 public:
  TAddAttsList* Find(const std::string& sID) {
    for (TAddAttsList& l : m_lists)
      if (l.sID == sID) return &l;
    return nullptr;
  }
  TAddAttsList& Add(const std::string& sID, std::int32_t nType) {
    m_lists.push_back(TAddAttsList{sID, nType, {}});
    return m_lists.back();
  }
  bool Remove(const std::string& sID) {
    for (auto it = m_lists.begin(); it != m_lists.end(); ++it)
      if (it->sID == sID) {
        m_lists.erase(it);
        return true;
      }
    return false;
  }
  bool Clear() {
    const bool had = !m_lists.empty();
    m_lists.clear();
    return had;
  }
  const std::vector<TAddAttsList>& Lists() const { return m_lists; }

 private:
  std::vector<TAddAttsList> m_lists;
};

}  // namespace quarn
