#pragma once
// A string list with hashed look-ups that can be switched off: IndexOf and
// IndexOfName use hashes (rebuilt after a change) unless the matching
// "EX" flag is set, in which case they search the list itself.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarn {

class THashedStringListEX {
 public:
  // Plain list operations (each is a change).
  int Add(std::string s);
  void Insert(int index, std::string s);
  void Delete(int index);
  void Clear();
  void Put(int index, std::string s);
  int Count() const { return static_cast<int>(m_Items.size()); }
  const std::string& operator[](int index) const { return m_Items.at(static_cast<std::size_t>(index)); }

  bool CaseSensitive() const { return m_CaseSensitive; }
  void SetCaseSensitive(bool on);
  // Sorted lists keep their entries in order on Add.
  bool Sorted() const { return m_Sorted; }
  void SetSorted(bool on);
  char NameValueSeparator = '=';

  // Index of the text, or -1.
  int IndexOf(std::string_view text);
  // Index of the first entry whose name part equals the name, or -1.
  int IndexOfName(std::string_view name);
  // The change notification: both hashes become stale and both switches
  // that turn the hashes off are cleared.
  void Changed();
  // The text itself when case-sensitive, else its upper-case form.
  std::string PrepareString(std::string_view text) const;

  // When set, look-ups search the list instead of the hash.
  bool FValueHashValidEX = false;
  bool FNameHashValidEX = false;

 private:
  int Compare(std::string_view a, std::string_view b) const;
  int SortedFind(std::string_view text) const;

  std::vector<std::string> m_Items;
  bool m_CaseSensitive = false;
  bool m_Sorted = false;
  std::unordered_map<std::string, int> FValueHash;
  std::unordered_map<std::string, int> FNameHash;
  bool FValueHashValid = false;
  bool FNameHashValid = false;
};

}  // namespace quarn
