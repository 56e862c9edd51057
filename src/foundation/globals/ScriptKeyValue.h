#pragma once
// Script key/value stores: for each upper-cased variable name a list of
// "key=value" lines kept behind a text variable (the variable's text is the
// list's comma text). The server-wide store, each player's and each
// guild's own. A store and its lists are used under the store's lock: one
// call of With/Read holds it for the whole edit or read.
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarn {

// One key/value list: lines in insertion order, keys compared without
// regard to ASCII letter case; look-ups, appends and deletions by key are
// constant time, so caches of many thousands of keys stay cheap.
class TScriptKvList {
 public:
  int Count() const { return static_cast<int>(m_lines.size()); }
  // The value of a key ("" when absent); `found` tells them apart.
  std::string Value(std::string_view key, bool* found = nullptr) const;
  bool HasKey(std::string_view key) const;
  // Sets a key's value: an empty value removes the line, an unknown key is
  // added at the end.
  void SetValue(std::string_view key, std::string_view value);
  // Deletes the key's line; false when there is none.
  bool Delete(std::string_view key);
  void Clear();
  // The lines as "key=value", in order.
  std::vector<std::string> Lines() const;
  // The comma text: lines joined with ",", a line holding a blank or a
  // control character, a comma or a double quote written in double quotes
  // (inner double quotes doubled).
  const std::string& CommaText() const { return m_comma; }
  // Replaces the lines by those of a comma text (items separated by commas
  // and, outside double quotes, by blanks; "" inside quotes is one quote).
  // An item without "=" is a key with an empty value.
  void SetCommaText(std::string_view text);

 private:
  struct TLine {
    std::string key, value;
    std::size_t enc = 0;  // the length of its item in the comma text
  };
  using TIter = std::list<TLine>::iterator;
  void AppendLine(std::string key, std::string value);
  // Where a line's item starts in the comma text (walked from the nearer end).
  std::size_t OffsetOf(TIter it) const;
  void EraseLine(TIter it);
  std::list<TLine> m_lines;
  std::unordered_map<std::string, TIter> m_index;  // upper-cased keys
  // Kept in step with every change, so that a change costs no rebuild.
  std::string m_comma;
};

// Comma text of a list of items, and back (the run-time list's rules).
std::string JoinCommaText(const std::vector<std::string>& items);
std::vector<std::string> SplitCommaItems(std::string_view text);

class IScriptKeyValueStore {
 public:
  virtual ~IScriptKeyValueStore() = default;
  // Runs `fn` on the name's list under the store's lock; with `create` the
  // list is made on first use. False (fn not run) when there is none.
  virtual bool With(std::string_view name, bool create, const std::function<void(TScriptKvList&)>& fn) = 0;
  virtual bool Read(std::string_view name, const std::function<void(const TScriptKvList&)>& fn) const = 0;
  virtual std::size_t ListCount() const = 0;
};

class TScriptKeyValueStore final : public IScriptKeyValueStore {
 public:
  bool With(std::string_view name, bool create, const std::function<void(TScriptKvList&)>& fn) override;
  bool Read(std::string_view name, const std::function<void(const TScriptKvList&)>& fn) const override;
  std::size_t ListCount() const override;

 private:
  mutable std::mutex m_mu;
  std::map<std::string, std::unique_ptr<TScriptKvList>, std::less<>> m_lists;  // upper-cased names
};

}  // namespace quarn
