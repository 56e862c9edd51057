#pragma once
// TKeyedItemList: an owning list of item instances (a player's warehouse)
// that finds an entry by its make-index text without walking the list.
//
// The index is kept in step with every change made through the list; a
// text changed in place on an entry is noticed through the item epoch
// (MakeIndexTextEpoch) and the index is read again from the entries. The
// entries themselves can be changed freely; the owning pointers only
// through the list, which tells its owner before each such change
// (SetBeforeChange).
//
// Threads: the owner's world thread (no lock of its own).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarn {

class TUserItem;

class TKeyedItemList {
 public:
  using TEntry = std::unique_ptr<TUserItem>;
  using const_iterator = std::vector<TEntry>::const_iterator;

  TKeyedItemList();
  ~TKeyedItemList();
  TKeyedItemList(TKeyedItemList&&) noexcept;
  TKeyedItemList& operator=(TKeyedItemList&&) noexcept;
  TKeyedItemList(const TKeyedItemList&) = delete;
  TKeyedItemList& operator=(const TKeyedItemList&) = delete;

  // A function the list calls before every change of its entries (adding,
  // inserting, removing, emptying), with the context given; none by default.
  // It belongs to the list object: a move neither carries it over nor calls it.
  using TBeforeChange = void (*)(void* ctx);
  void SetBeforeChange(TBeforeChange fn, void* ctx) {
    m_Hook.fn = fn;
    m_Hook.ctx = ctx;
  }

  std::size_t size() const { return m_Items.size(); }
  bool empty() const { return m_Items.empty(); }
  const TEntry& operator[](std::size_t i) const { return m_Items[i]; }
  const_iterator begin() const { return m_Items.begin(); }
  const_iterator end() const { return m_Items.end(); }

  void push_back(TEntry item);
  // Puts an entry back at position i (at the end when i is past it).
  void Insert(std::size_t i, TEntry item);
  void clear();
  // Removes entry i and hands it over (null for i out of range).
  TEntry Extract(std::size_t i);
  // Empties the list, handing every entry over in order.
  std::vector<TEntry> TakeAll();

  // The first entry (in list order) whose text is sMakeIndex and whose make
  // index is nMakeIndex; null when there is none.
  TUserItem* Find(const std::string& sMakeIndex, std::int64_t nMakeIndex) const;
  // The same with the make index read from the text by numberOf, which
  // runs only when some entry has the text.
  TUserItem* Find(const std::string& sMakeIndex, std::int64_t (*numberOf)(const std::string&)) const;

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  void IndexEntry(std::uint32_t i) const;
  void Reindex() const;
  template <class Number>
  TUserItem* FindBy(const std::string& sMakeIndex, Number number) const;

  struct THook {
    TBeforeChange fn = nullptr;
    void* ctx = nullptr;
    THook() = default;
    THook(THook&&) noexcept {}
    THook& operator=(THook&&) noexcept { return *this; }
  };
  void Changing() {
    if (m_Hook.fn) m_Hook.fn(m_Hook.ctx);
  }

  std::vector<TEntry> m_Items;
  THook m_Hook;
  // text hash -> first position with it; m_Next chains the later ones.
  mutable std::unordered_map<std::uint64_t, std::uint32_t> m_First;
  mutable std::vector<std::uint32_t> m_Next;
  mutable std::vector<std::uint64_t> m_Hash;
  mutable bool m_Stale = false;
  mutable std::uint64_t m_Epoch = 0;
};

}  // namespace quarn
