/*
 * A TScriptKvList holds the same data in three forms that must change together: m_lines in order,
 * m_index from upper-cased key to line, and m_comma, the ready comma text. Each line's enc is the
 * length of its encoded item in m_comma, which lets SetValue and Delete patch the text in place
 * instead of rebuilding it. TScriptKeyValueStore keeps such lists by upper-cased name and runs
 * callbacks on them under its lock.
 */
#include "foundation/globals/ScriptKeyValue.h"

#include "foundation/FileUtil.h"
#include "foundation/wire/HUtil32.h"

namespace quarn {

namespace {

// A comma-text item needs quotes when it holds a blank or control
// character, a comma or a double quote (or is empty, so that it survives).
bool KvNeedsQuotes(std::string_view s) {
  if (s.empty()) return true;
  // Bytes from 128 up do not force quotes, whether char is signed or not; neither does a zero
  // byte.
  for (char c : s)
    if ((c > 0 && c <= ' ') || c == ',' || c == '"') return true;
  return false;
}

// Inner quotes are doubled: a"b is written as "a""b".
void KvAppendItem(std::string& out, std::string_view item) {
  if (!KvNeedsQuotes(item)) {
    out.append(item);
    return;
  }
  out += '"';
  for (char c : item) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string KvLineText(std::string_view key, std::string_view value) {
  std::string s;
  s.reserve(key.size() + value.size() + 1);
  s.append(key);
  s += '=';
  s.append(value);
  return s;
}

}  // namespace

std::string JoinCommaText(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    KvAppendItem(out, items[i]);
  }
  return out;
}

std::vector<std::string> SplitCommaItems(std::string_view text) { return SplitDelimitedText(text, ','); }

// found tells a missing key from one loaded with an empty value; both return an empty string.
std::string TScriptKvList::Value(std::string_view key, bool* found) const {
  auto it = m_index.find(UpperAscii(key));
  if (found) *found = it != m_index.end();
  return it == m_index.end() ? std::string() : it->second->value;
}

bool TScriptKvList::HasKey(std::string_view key) const { return m_index.count(UpperAscii(key)) != 0; }

// For A=1 and then B=x y, m_comma becomes A=1,"B=x y" with enc 3 and 7. The separating comma
// belongs to neither enc.
void TScriptKvList::AppendLine(std::string key, std::string value) {
  std::string upper = UpperAscii(key);
  if (m_index.count(upper)) return;  // a repeated key in a loaded text: the first line stands
  if (!m_lines.empty()) m_comma += ',';
  const std::size_t before = m_comma.size();
  KvAppendItem(m_comma, KvLineText(key, value));
  m_lines.push_back({std::move(key), std::move(value), m_comma.size() - before});
  m_index.emplace(std::move(upper), std::prev(m_lines.end()));
}

// The cost follows the distance to the nearer end. In the text A=1,"B=x y" of 11 characters, the
// front walker moves to 4 and the back walker reaches the second line at 11 - 7 = 4. The iterator
// must be a real line, not the end.
std::size_t TScriptKvList::OffsetOf(TIter it) const {
  // Two walkers, one from each end, stop at the first to reach the line.
  auto front = m_lines.begin();
  std::size_t fromFront = 0;
  auto back = m_lines.end();
  std::size_t fromBack = m_comma.size();
  for (;;) {
    if (front == it) return fromFront;
    fromFront += front->enc + 1;
    ++front;
    --back;
    fromBack -= back->enc;
    if (back == it) return fromBack;
    fromBack -= 1;  // the comma before it
  }
}

// Leaves m_index alone: the caller removes its entry afterwards, since the iterator passed in
// comes from there.
void TScriptKvList::EraseLine(TIter it) {
  const std::size_t at = OffsetOf(it);
  if (m_lines.size() == 1)
    m_comma.clear();
  else if (at == 0)
    m_comma.erase(0, it->enc + 1);  // with the comma after it
  else
    m_comma.erase(at - 1, it->enc + 1);  // with the comma before it
  m_lines.erase(it);
}

// An empty value deletes the key. An existing key keeps its place and its first spelling; only the
// value changes.
void TScriptKvList::SetValue(std::string_view key, std::string_view value) {
  auto it = m_index.find(UpperAscii(key));
  if (value.empty()) {
    if (it == m_index.end()) return;
    EraseLine(it->second);
    m_index.erase(it);
    return;
  }
  if (it == m_index.end()) {
    AppendLine(std::string(key), std::string(value));
    return;
  }
  TLine& line = *it->second;
  // Measured while m_comma and the enc lengths still agree; after the replacement enc must be
  // updated, or the offsets of other lines would be wrong.
  const std::size_t at = OffsetOf(it->second);
  line.value.assign(value);
  std::string item;
  KvAppendItem(item, KvLineText(line.key, line.value));
  m_comma.replace(at, line.enc, item);
  line.enc = item.size();
}

bool TScriptKvList::Delete(std::string_view key) {
  auto it = m_index.find(UpperAscii(key));
  if (it == m_index.end()) return false;
  EraseLine(it->second);
  m_index.erase(it);
  return true;
}

void TScriptKvList::Clear() {
  m_lines.clear();
  m_index.clear();
  m_comma.clear();
}

std::vector<std::string> TScriptKvList::Lines() const {
  std::vector<std::string> out;
  out.reserve(m_lines.size());
  for (const TLine& l : m_lines) out.push_back(KvLineText(l.key, l.value));
  return out;
}

// Replaces the whole list. text must not point into this list, because Clear runs before it is
// read.
void TScriptKvList::SetCommaText(std::string_view text) {
  Clear();
  for (std::string& item : SplitCommaItems(text)) {
    if (item.empty()) continue;
    // Only the first "=" separates, so a=b=c gives key a and value b=c. An item without one
    // becomes a key with an empty value, which SetValue would not store.
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) {
      AppendLine(std::move(item), std::string());
    } else {
      AppendLine(item.substr(0, eq), item.substr(eq + 1));
    }
  }
}

// fn runs with the store locked, so it must not call the store again or keep the reference for
// later. A list created here stays, even when fn leaves it empty.
bool TScriptKeyValueStore::With(std::string_view name, bool create, const std::function<void(TScriptKvList&)>& fn) {
  const std::string key = UpperAscii(name);
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_lists.find(key);
  if (it == m_lists.end()) {
    if (!create) return false;
    it = m_lists.emplace(key, std::make_unique<TScriptKvList>()).first;
  }
  fn(*it->second);
  return true;
}

bool TScriptKeyValueStore::Read(std::string_view name, const std::function<void(const TScriptKvList&)>& fn) const {
  const std::string key = UpperAscii(name);
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_lists.find(key);
  if (it == m_lists.end()) return false;
  fn(*it->second);
  return true;
}

std::size_t TScriptKeyValueStore::ListCount() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_lists.size();
}

}  // namespace quarn
