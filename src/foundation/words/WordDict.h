#pragma once
// TWordDict / TWordList: the prohibited-word trie.
//
// Words and texts are compared as UTF-16 code units, exactly (no case
// folding, no trimming, no normalisation); a character outside the basic
// plane takes two steps. A search finds the stored word that starts
// leftmost in the text and, among the words starting there, the shortest.
// Words are found anywhere in the text, also inside longer words; a U+0000
// in the text ends the search there.
//
// Threads: searches may run from many threads at once; adding words while
// another thread searches is not allowed. The process-wide list is
// therefore built aside and published whole (SetWordList); readers take a
// handle (GetWordList) that keeps their copy alive while they search.
//
// Lives in foundation because chat, guilds, scripts and the engine all ask
// it, and none of them may depend on the others.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>


namespace quarn {

template <class T>
class TWordDict {
 public:
  TWordDict() { m_Nodes.push_back(TNode{}); }
  TWordDict(const TWordDict&) = delete;
  TWordDict& operator=(const TWordDict&) = delete;

  // Stores a word (UTF-8); false for an empty word. Storing a stored word
  // again changes nothing.
  bool AddWord(std::string_view WhatWord) { return InternalAddWord(WhatWord) > 0; }

  // True when a stored word occurs in the text.
  bool WordExists(std::string_view WhatWord) const {
    return Search(WhatWord, nullptr) > 0;
  }
  // The stored word found in the text (UTF-8); empty when none.
  std::string FindWord(std::string_view sMemo) const {
    std::string found;
    Search(sMemo, &found);
    return found;
  }
  // Number of stored words.
  std::size_t WordCount() const { return m_WordCount; }

 private:
  struct TNode {
    bool eow = false;
    T data{};
  };
  static constexpr std::size_t kRootSlots = 0x10000;

  // Node index of the word's end (0 for an empty word: the root is never a
  // word end).
  std::int32_t InternalAddWord(std::string_view WhatWord);
  // Node index of the word found (0 for none); fills FindStr when given.
  std::int32_t Search(std::string_view text, std::string* FindStr) const;
  // Child of a node for a code unit, -1 when none. An edge value is the
  // child's index shifted left once, with the child's word-end flag in bit 0,
  // so a search reads one table slot per character.
  std::int32_t Edge(std::int32_t node, char16_t c) const {
    if (node == 0) return m_Root[c];
    std::uint64_t key = EdgeKey(node, c);
    std::size_t mask = m_Edges.size() - 1;
    for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
      const TEdge& e = m_Edges[i];
      if (e.key == key) return e.value;
      if (e.key == 0) return -1;
    }
  }
  void SetEdge(std::int32_t node, char16_t c, std::int32_t value);
  static std::uint64_t EdgeKey(std::int32_t node, char16_t c) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(node)) << 16) | c;
  }
  static std::uint64_t HashOf(std::uint64_t x) {
    x ^= x >> 29;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 32;
    return x;
  }
  struct TEdge {
    std::uint64_t key = 0;  // 0: empty (node 0 has no table edges)
    std::int32_t value = -1;
  };

  std::vector<TNode> m_Nodes;         // 0 is the root
  std::vector<std::int32_t> m_Root;  // edges of the root by code unit (-1: none)
  std::vector<TEdge> m_Edges{16};    // (node, code unit) -> edge, open addressing
  std::size_t m_EdgeCount = 0;
  std::size_t m_WordCount = 0;
};

class TWordList : public TWordDict<std::uint8_t> {};

extern template class TWordDict<std::uint8_t>;

// The process-wide prohibited-word list. Never null: an empty list until a
// load publishes one.
std::shared_ptr<const TWordList> GetWordList();
void SetWordList(std::shared_ptr<const TWordList> list);

// One row of a prohibited-word sheet: column 0 (the line marker) and
// column 1 (the word).
struct TBadWordRow {
  std::string sMarker;
  std::string sWord;
};
// Adds the words of a sheet's rows: a blank marker ends the sheet, a marker
// starting with "//" skips the row, an empty word adds nothing. Returns the
// index of the row that ended the sheet (rows read, skipped ones included).
int AddBadWordRows(TWordList& list, const std::vector<TBadWordRow>& rows);

}  // namespace quarn
