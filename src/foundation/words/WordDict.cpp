/*
 * Stores words as paths of UTF-16 units in a trie and scans texts against it. Root edges sit in a
 * directly indexed table, and edges of deeper nodes share one open-addressing hash table. Adding a
 * word and searching a text use the same conversion, so malformed bytes are treated alike on both
 * sides. The rest keeps the process-wide list behind a mutex: a loader fills a fresh list with
 * AddBadWordRows, then hands it to SetWordList.
 */
#include "foundation/words/WordDict.h"

#include <mutex>

#include "foundation/TextCoding.h"
#include "foundation/files/SideLists.h"

namespace quarn {
namespace {

// UTF-8 -> UTF-16 code units; invalid sequences become U+FFFD.
void ToUnits(std::string_view s, std::u16string& out) {
  // Search passes a buffer that still holds its previous text, so it is emptied first. No UTF-8
  // sequence gives more units than it has bytes, so the reserve is enough.
  out.clear();
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else {
      std::size_t need = (c >= 0xF0 && c <= 0xF4) ? 4 : (c >= 0xE0) && c < 0xF0 ? 3 : (c >= 0xC2 && c < 0xE0) ? 2 : 0;
      if (need && i + need <= s.size()) {
        char32_t v = need == 2 ? (c & 0x1F) : need == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (std::size_t k = 1; k < need; ++k) {
          unsigned char d = static_cast<unsigned char>(s[i + k]);
          if ((d & 0xC0) != 0x80) {
            ok = false;
            break;
          }
          v = (v << 6) | (d & 0x3F);
        }
        // Refuses overlong forms: E0 80 80 decodes to 0, below 0x800. len then stays 1, so each of
        // the three bytes yields its own U+FFFD. Two-byte forms need no test because their leads
        // start at C2.
        bool shortest = (need == 2) || (need == 3 && v >= 0x800) || (need == 4 && v >= 0x10000);
        if (ok && shortest && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          cp = v;
          len = need;
        }
      }
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
}

// UTF-16 code units -> UTF-8; a lone surrogate becomes U+FFFD.
std::string FromUnits(const char16_t* p, std::size_t n) {
  std::string out;
  out.reserve(n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = p[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace

template <class T>
void TWordDict<T>::SetEdge(std::int32_t node, char16_t c, std::int32_t value) {
  if (node == 0) {
    m_Root[c] = value;
    return;
  }
  // Doubles before the table is more than half full: with 16 slots the ninth edge grows it to 32.
  // The size stays a power of two for the mask, and the free slots let the probe loops end.
  if ((m_EdgeCount + 1) * 2 > m_Edges.size()) {
    std::vector<TEdge> old(m_Edges.size() * 2);
    old.swap(m_Edges);
    std::size_t mask = m_Edges.size() - 1;
    for (const TEdge& e : old) {
      if (e.key == 0) continue;
      std::size_t k = HashOf(e.key) & mask;
      while (m_Edges[k].key != 0) k = (k + 1) & mask;
      m_Edges[k] = e;
    }
  }
  std::uint64_t key = EdgeKey(node, c);
  std::size_t mask = m_Edges.size() - 1;
  std::size_t k = HashOf(key) & mask;
  while (m_Edges[k].key != 0 && m_Edges[k].key != key) k = (k + 1) & mask;
  if (m_Edges[k].key == 0) ++m_EdgeCount;
  m_Edges[k] = TEdge{key, value};
}

template <class T>
std::int32_t TWordDict<T>::InternalAddWord(std::string_view WhatWord) {
  if (WhatWord.empty()) return 0;
  std::u16string units;
  ToUnits(WhatWord, units);
  // The 65536 root slots are allocated with the first word. Search must therefore test m_WordCount
  // before it reads m_Root.
  if (m_Root.empty()) m_Root.assign(kRootSlots, -1);
  std::int32_t node = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::int32_t e = Edge(node, units[i]);
    std::int32_t next;
    if (e < 0) {
      next = static_cast<std::int32_t>(m_Nodes.size());
      m_Nodes.push_back(TNode{});
      SetEdge(node, units[i], next << 1);
    } else {
      next = e >> 1;
    }
    if (i + 1 == units.size() && !m_Nodes[static_cast<std::size_t>(next)].eow) {
      // The end mark goes into the node and into bit 0 of the edge. In a new dictionary "ab" makes
      // edges 2 and 4, and the 4 is rewritten as 5; adding "a" later turns the 2 into 3.
      m_Nodes[static_cast<std::size_t>(next)].eow = true;
      SetEdge(node, units[i], (next << 1) | 1);
      ++m_WordCount;
    }
    node = next;
  }
  return node;
}

template <class T>
std::int32_t TWordDict<T>::Search(std::string_view text, std::string* FindStr) const {
  if (FindStr) FindStr->clear();
  if (text.empty() || m_WordCount == 0) return 0;
  // One buffer per thread keeps its capacity between calls without being shared by concurrent
  // searches.
  thread_local std::u16string units;
  ToUnits(text, units);
  const std::size_t n = units.size();
  const char16_t* u = units.data();
  for (std::size_t start = 0; start < n && u[start] != 0; ++start) {
    std::int32_t e = m_Root[u[start]];
    std::size_t probe = start;
    while (e >= 0) {
      if (e & 1) {
        if (FindStr) *FindStr = FromUnits(u + start, probe - start + 1);
        return e >> 1;
      }
      if (++probe >= n || u[probe] == 0) break;
      e = Edge(e >> 1, u[probe]);
    }
  }
  return 0;
}

template class TWordDict<std::uint8_t>;

namespace {
std::mutex g_WordListLock;
std::shared_ptr<const TWordList>& WordListSlot() {
  static std::shared_ptr<const TWordList> slot = std::make_shared<const TWordList>();
  return slot;
}
}  // namespace

std::shared_ptr<const TWordList> GetWordList() {
  std::lock_guard<std::mutex> g(g_WordListLock);
  return WordListSlot();
}

void SetWordList(std::shared_ptr<const TWordList> list) {
  if (!list) list = std::make_shared<const TWordList>();
  std::lock_guard<std::mutex> g(g_WordListLock);
  // list now holds the old handle. As a parameter it outlives the guard, so freeing a large old
  // list does not happen under the lock.
  WordListSlot().swap(list);
  // The old list goes when the last reader drops its handle.
}

int AddBadWordRows(TWordList& list, const std::vector<TBadWordRow>& rows) {
  int i = 0;
  // Rows marked "1", "//" and blank, in that order, return 2, and only the first row's word is
  // added. Without a blank marker the result is the row count.
  for (; i < static_cast<int>(rows.size()); ++i) {
    const TBadWordRow& r = rows[static_cast<std::size_t>(i)];
    int kind = IsValidLine(r.sMarker);
    if (kind == 1) break;
    if (kind == 2) continue;
    if (!r.sWord.empty()) list.AddWord(r.sWord);
  }
  return i;
}

}  // namespace quarn
