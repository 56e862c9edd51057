/*
 * Look-ups go through a hash built on first use after a change, or search the items when the
 * matching EX flag is set. An edit that takes effect ends in Changed, which also clears both EX
 * flags, so a caller who wants the direct search must set its flag again after editing. When case
 * is ignored, both paths fold text through PrepareString and so agree on what is equal. A look-up
 * may rebuild a hash and is then a write, which matters if threads share a list.
 */
#include "foundation/records/HashedStringListEx.h"

#include <algorithm>

#include "foundation/FileUtil.h"

namespace quarn {

std::string THashedStringListEX::PrepareString(std::string_view text) const {
  return m_CaseSensitive ? std::string(text) : UpperAscii(text);
}

int THashedStringListEX::Compare(std::string_view a, std::string_view b) const {
  if (m_CaseSensitive) return a.compare(b);
  return PrepareString(a).compare(PrepareString(b));
}

void THashedStringListEX::Changed() {
  FValueHashValid = false;
  FNameHashValid = false;
  FValueHashValidEX = false;
  FNameHashValidEX = false;
}

int THashedStringListEX::Add(std::string s) {
  int at = Count();
  if (m_Sorted) {
    // upper_bound puts a new entry behind its equals: adding "b" to a sorted a, b, c gives index
    // 2.
    auto it = std::upper_bound(m_Items.begin(), m_Items.end(), s,
                               [this](const std::string& a, const std::string& b) {
                                 return Compare(a, b) < 0;
                               });
    at = static_cast<int>(it - m_Items.begin());
  }
  m_Items.insert(m_Items.begin() + at, std::move(s));
  Changed();
  return at;
}

void THashedStringListEX::Insert(int index, std::string s) {
  // A negative index inserts at the front, and one past the end appends.
  index = std::clamp(index, 0, Count());
  m_Items.insert(m_Items.begin() + index, std::move(s));
  Changed();
}

void THashedStringListEX::Delete(int index) {
  // An index out of range changes nothing, so the hashes and EX flags stay as they are.
  if (index < 0 || index >= Count()) return;
  m_Items.erase(m_Items.begin() + index);
  Changed();
}

void THashedStringListEX::Put(int index, std::string s) {
  if (index < 0 || index >= Count()) return;
  m_Items[static_cast<std::size_t>(index)] = std::move(s);
  Changed();
}

void THashedStringListEX::Clear() {
  m_Items.clear();
  Changed();
}

void THashedStringListEX::SetCaseSensitive(bool on) {
  if (on == m_CaseSensitive) return;
  m_CaseSensitive = on;
  // The hash keys were folded under the old case rule and would miss entries under the new one.
  Changed();
}

void THashedStringListEX::SetSorted(bool on) {
  if (on == m_Sorted) return;
  m_Sorted = on;
  // Switching on keeps equal entries in their previous order; switching off leaves the items where
  // they are.
  if (on)
    std::stable_sort(m_Items.begin(), m_Items.end(),
                     [this](const std::string& a, const std::string& b) {
                       return Compare(a, b) < 0;
                     });
  Changed();
}

// Halves the range until Compare gives 0, so the items must already be in Compare order. Among
// equal entries it returns the one it meets first: with three equal ones, mid starts at 1 and 1 is
// the answer.
int THashedStringListEX::SortedFind(std::string_view text) const {
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = Compare(m_Items[static_cast<std::size_t>(mid)], text);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

int THashedStringListEX::IndexOf(std::string_view text) {
  if (!FValueHashValidEX) {
    if (!FValueHashValid) {
      FValueHash.clear();
      // the first of equal entries wins
      for (int i = Count() - 1; i >= 0; --i)
        FValueHash[PrepareString(m_Items[static_cast<std::size_t>(i)])] = i;
      FValueHashValid = true;
    }
    auto it = FValueHash.find(PrepareString(text));
    return it == FValueHash.end() ? -1 : it->second;
  }
  if (m_Sorted) return SortedFind(text);
  for (int i = 0; i < Count(); ++i)
    if (Compare(m_Items[static_cast<std::size_t>(i)], text) == 0) return i;
  return -1;
}

int THashedStringListEX::IndexOfName(std::string_view name) {
  if (!FNameHashValidEX) {
    if (!FNameHashValid) {
      FNameHash.clear();
      // Going from the back lets a lower index overwrite a higher one, so the answer matches the
      // forward search below.
      for (int i = Count() - 1; i >= 0; --i) {
        const std::string& s = m_Items[static_cast<std::size_t>(i)];
        auto p = s.find(NameValueSeparator);
        // The name ends at the first separator, so "a=b=c" is entered as "a". An entry without a
        // separator has no name and gets no key.
        if (p != std::string::npos) FNameHash[PrepareString(std::string_view(s).substr(0, p))] = i;
      }
      FNameHashValid = true;
    }
    auto it = FNameHash.find(PrepareString(name));
    return it == FNameHash.end() ? -1 : it->second;
  }
  for (int i = 0; i < Count(); ++i) {
    std::string_view s = m_Items[static_cast<std::size_t>(i)];
    auto p = s.find(NameValueSeparator);
    if (p != std::string_view::npos && Compare(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

}  // namespace quarn
