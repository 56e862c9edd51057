#pragma once
// TFastDict<K, V>: the keyed container of the server.
//
// Pairs live in one dense array (slots 0..Count-1); a separate key index
// maps each key to its slot. Removal fills the hole with the last pair, so
// slot numbers are not stable: a slot or a reference from Access/GetItem is
// good only until the next addition or removal.
//
// Growth: when full, the capacity grows by a quarter, at least 10 (10, 20,
// 30, 40, 50, 62, 77, ...). Shrink: once 1,000 or more slots are spare, half
// of the spare slots are given back. Clear releases everything.
//
// Walks (range-for, GetEnumerator) go from the last slot to the first, so
// removing the current entry inside a walk is safe.
//
// Keys are unique: Add/TryAdd of a present key throws std::runtime_error
// "Key重复". No lock: one thread, or the owner's lock around every call.
// The dictionary never frees what values point to.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace quarn {

enum TCollectionNotification { cnAdding = 0, cnAdded, cnExtracting, cnExtracted, cnDeleting, cnRemoved };

[[noreturn]] void FastDictRaiseDuplicate();
[[noreturn]] void FastDictRaiseRange(int count, int index);

template <class K, class V, class Hash = std::hash<K>>
class TFastDict {
 public:
  struct TData {
    K Key{};
    V Value{};
  };
  using TValueNotify = std::function<void(TFastDict& sender, const V& value, TCollectionNotification action)>;
  using TKeyNotify = std::function<void(const K& key, TCollectionNotification action)>;
  using TToArrayKeyFilter = std::function<bool(const K& key, bool& bDel)>;
  using TToArrayValueFilter = std::function<bool(const V& value, bool& bDel)>;

  TFastDict() = default;
  TFastDict(const TFastDict&) = delete;
  TFastDict& operator=(const TFastDict&) = delete;
  ~TFastDict() { Clear(); }

  int Count() const { return FCount; }
  int Capacity() const { return static_cast<int>(arrData.size()); }
  // The pair array; only its first Count() entries are live.
  const std::vector<TData>& PairList() const { return arrData; }

  void Add(const K& key, const V& value) {
    std::uint32_t h = HashOf(key);
    if (FindBucket(key, h) >= 0) FastDictRaiseDuplicate();
    Append(key, value, h);
  }
  bool TryAdd(const K& key, const V& value) {
    Add(key, value);
    return true;
  }
  void AddOrSetValue(const K& key, const V& value) {
    std::uint32_t h = HashOf(key);
    int b = FindBucket(key, h);
    if (b >= 0)
      Replace(m_idx[static_cast<std::size_t>(b)].slot, value);
    else
      Append(key, value, h);
  }
  bool UpdateVal(const K& key, const V& value) {
    int s = SlotOf(key);
    if (s < 0) return false;
    Replace(s, value);
    return true;
  }
  void SetValue(const K& key, const V& value) { UpdateVal(key, value); }
  V GetValue(const K& key) const {
    int s = SlotOf(key);
    return s < 0 ? V{} : arrData[static_cast<std::size_t>(s)].Value;
  }
  bool TryGetValue(const K& key, V& value) const {
    int s = SlotOf(key);
    value = s < 0 ? V{} : arrData[static_cast<std::size_t>(s)].Value;
    return s >= 0;
  }
  bool ContainsKey(const K& key) const { return SlotOf(key) >= 0; }
  // The value slot of key, appended with the default value when absent.
  V& Access(const K& key) {
    std::uint32_t h = HashOf(key);
    int b = FindBucket(key, h);
    int s = b >= 0 ? m_idx[static_cast<std::size_t>(b)].slot : Append(key, V{}, h);
    return arrData[static_cast<std::size_t>(s)].Value;
  }
  // Present: value := stored, true. Absent: appends (key, value), false.
  bool AccessValue(const K& key, V& value) {
    std::uint32_t h = HashOf(key);
    int b = FindBucket(key, h);
    if (b >= 0) {
      value = arrData[static_cast<std::size_t>(m_idx[static_cast<std::size_t>(b)].slot)].Value;
      return true;
    }
    Append(key, value, h);
    return false;
  }
  void Remove(const K& key) { RemoveSlotOf(key); }
  // Removes key as Remove does; returns the slot the pair held (the last
  // pair has moved into it), -1 when key was absent.
  int RemoveSlotOf(const K& key) {
    std::uint32_t h = HashOf(key);
    int b = FindBucket(key, h);
    if (b < 0) return -1;
    int slot = m_idx[static_cast<std::size_t>(b)].slot;
    RemoveAt(b, h);
    return slot;
  }
  // The slot of key with one lookup of the key index. Absent: (key, value)
  // is appended as Add appends it (with its notifications) and inserted is
  // set; present: nothing changes and inserted is cleared.
  int FindOrAdd(const K& key, const V& value, bool& inserted) {
    std::uint32_t h = HashOf(key);
    int b = FindBucket(key, h);
    inserted = b < 0;
    return inserted ? Append(key, value, h) : m_idx[static_cast<std::size_t>(b)].slot;
  }
  // Replaces the value in a live slot as SetValue does for its key.
  void SetValueAt(int slot, const V& value) {
    Check(slot);
    Replace(slot, value);
  }
  void Clear() {
    for (int i = 0; i < FCount; ++i) {
      if (FOnKeyNotify) FOnKeyNotify(arrData[static_cast<std::size_t>(i)].Key, cnRemoved);
    }
    m_idx.clear();
    m_idx.shrink_to_fit();
    m_used = 0;
    if (FOnValueNotify)
      for (int i = 0; i < FCount; ++i) FOnValueNotify(*this, arrData[static_cast<std::size_t>(i)].Value, cnRemoved);
    FCount = 0;
    std::vector<TData>().swap(arrData);
  }
  // Renames a key in place (same slot, same value). False when dst is
  // present or src absent.
  bool OverrideKey(const K& src, const K& dst) {
    std::uint32_t hd = HashOf(dst);
    if (FindBucket(dst, hd) >= 0) return false;
    std::uint32_t hs = HashOf(src);
    int b = FindBucket(src, hs);
    if (b < 0) return false;
    int slot = m_idx[static_cast<std::size_t>(b)].slot;
    EraseBucket(b);
    if (FOnKeyNotify) FOnKeyNotify(src, cnRemoved);
    arrData[static_cast<std::size_t>(slot)].Key = dst;
    InsertBucket(hd, slot);
    if (FOnKeyNotify) FOnKeyNotify(dst, cnAdded);
    return true;
  }

  TData& GetItem(int slot) {
    Check(slot);
    return arrData[static_cast<std::size_t>(slot)];
  }
  const K& GetK(int slot) const {
    Check(slot);
    return arrData[static_cast<std::size_t>(slot)].Key;
  }
  const V& GetV(int slot) const {
    Check(slot);
    return arrData[static_cast<std::size_t>(slot)].Value;
  }
  // Slot of key, -1 when absent.
  int IndexOfKey(const K& key) const { return SlotOf(key); }

  void SetKeyNotify(TKeyNotify f) { FOnKeyNotify = std::move(f); }
  void SetValueNotify(TValueNotify f) { FOnValueNotify = std::move(f); }

  // A walk from the last slot to the first (see the header comment).
  class TEnumerator {
   public:
    TEnumerator(TFastDict* d, int idx) : Obj(d), FIndex(idx) {}
    bool MoveNext() {
      FIndex = std::min(FIndex, Obj->FCount) - 1;
      return FIndex >= 0;
    }
    TData& Current() const { return Obj->arrData[static_cast<std::size_t>(FIndex)]; }
    // range-for
    TData& operator*() const { return Current(); }
    TEnumerator& operator++() {
      MoveNext();
      return *this;
    }
    bool operator!=(const TEnumerator&) const { return FIndex >= 0; }

   private:
    TFastDict* Obj;
    int FIndex;
  };
  TEnumerator GetEnumerator() { return TEnumerator(this, FCount); }
  TEnumerator begin() {
    TEnumerator e(this, FCount);
    e.MoveNext();
    return e;
  }
  TEnumerator end() { return TEnumerator(this, -1); }

  // Keys (or values) in slot order; with a filter, the slots are visited
  // from the last to the first, the chosen items are listed in that order,
  // and a pair whose filter set bDel is removed.
  std::vector<K> KeysToArray(const TToArrayKeyFilter& filter = nullptr) {
    return ToArrayImpl<K>(filter, [](TData& d) -> const K& { return d.Key; });
  }
  std::vector<V> ValuesToArray(const TToArrayValueFilter& filter = nullptr) {
    return ToArrayImpl<V>(filter, [](TData& d) -> const V& { return d.Value; });
  }

 private:
  struct TBucket {
    std::uint32_t h;
    std::int32_t slot;  // -1: empty
  };

  static std::uint32_t HashOf(const K& key) {
    std::uint64_t x = static_cast<std::uint64_t>(Hash{}(key));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x);
  }
  void Check(int slot) const {
    if (slot < 0 || slot >= FCount) FastDictRaiseRange(FCount, slot);
  }
  int SlotOf(const K& key) const {
    int b = FindBucket(key, HashOf(key));
    return b < 0 ? -1 : m_idx[static_cast<std::size_t>(b)].slot;
  }
  int FindBucket(const K& key, std::uint32_t h) const {
    if (m_idx.empty()) return -1;
    std::size_t mask = m_idx.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const TBucket& b = m_idx[i];
      if (b.slot < 0) return -1;
      if (b.h == h && arrData[static_cast<std::size_t>(b.slot)].Key == key) return static_cast<int>(i);
    }
  }
  int FindBucketOfSlot(std::uint32_t h, int slot) const {
    std::size_t mask = m_idx.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask)
      if (m_idx[i].slot == slot) return static_cast<int>(i);
  }
  void InsertBucket(std::uint32_t h, int slot) {
    if ((m_used + 1) * 2 > m_idx.size()) Rehash(std::max<std::size_t>(16, m_idx.size() * 2));
    std::size_t mask = m_idx.size() - 1;
    std::size_t i = h & mask;
    while (m_idx[i].slot >= 0) i = (i + 1) & mask;
    m_idx[i] = TBucket{h, slot};
    ++m_used;
  }
  void EraseBucket(int at) {
    std::size_t mask = m_idx.size() - 1;
    std::size_t i = static_cast<std::size_t>(at), j = i;
    for (;;) {
      j = (j + 1) & mask;
      if (m_idx[j].slot < 0) break;
      std::size_t k = m_idx[j].h & mask;  // the entry's home bucket
      bool stays = (i <= j) ? (i < k && k <= j) : (i < k || k <= j);
      if (!stays) {
        m_idx[i] = m_idx[j];
        i = j;
      }
    }
    m_idx[i].slot = -1;
    --m_used;
  }
  void Rehash(std::size_t n) {
    std::vector<TBucket> old;
    old.swap(m_idx);
    m_idx.assign(n, TBucket{0, -1});
    std::size_t mask = n - 1;
    for (const TBucket& b : old)
      if (b.slot >= 0) {
        std::size_t i = b.h & mask;
        while (m_idx[i].slot >= 0) i = (i + 1) & mask;
        m_idx[i] = b;
      }
  }
  int Append(const K& key, const V& value, std::uint32_t h) {
    if (FCount == Capacity()) {
      int cap = Capacity();
      arrData.resize(static_cast<std::size_t>(cap + std::max(cap / 4, 10)));
    }
    int slot = FCount;
    arrData[static_cast<std::size_t>(slot)] = TData{key, value};
    InsertBucket(h, slot);
    ++FCount;
    if (FOnKeyNotify) FOnKeyNotify(key, cnAdded);
    if (FOnValueNotify) FOnValueNotify(*this, arrData[static_cast<std::size_t>(slot)].Value, cnAdded);
    return slot;
  }
  void Replace(int slot, const V& value) {
    V& v = arrData[static_cast<std::size_t>(slot)].Value;
    if (FOnValueNotify) FOnValueNotify(*this, v, cnRemoved);
    v = value;
    if (FOnValueNotify) FOnValueNotify(*this, v, cnAdded);
  }
  void RemoveAt(int bucket, std::uint32_t h) {
    (void)h;
    int slot = m_idx[static_cast<std::size_t>(bucket)].slot;
    EraseBucket(bucket);
    if (FOnKeyNotify) FOnKeyNotify(arrData[static_cast<std::size_t>(slot)].Key, cnRemoved);
    if (FOnValueNotify) FOnValueNotify(*this, arrData[static_cast<std::size_t>(slot)].Value, cnRemoved);
    --FCount;
    if (slot < FCount) {
      TData& last = arrData[static_cast<std::size_t>(FCount)];
      int b = FindBucketOfSlot(HashOf(last.Key), FCount);
      m_idx[static_cast<std::size_t>(b)].slot = slot;
      arrData[static_cast<std::size_t>(slot)] = std::move(last);
    }
    arrData[static_cast<std::size_t>(FCount)] = TData{};
    int spare = Capacity() - FCount;
    if (spare >= 1000) {
      arrData.resize(static_cast<std::size_t>(FCount + spare / 2));
      // The memory itself goes back once the storage is twice what is
      // needed, so that a long run of removals does not copy on each step.
      if (arrData.capacity() > 2 * arrData.size() + 1000) arrData.shrink_to_fit();
    }
  }
  template <class T, class Filter, class Get>
  std::vector<T> ToArrayImpl(const Filter& filter, Get get) {
    std::vector<T> out;
    if (!filter) {
      out.reserve(static_cast<std::size_t>(FCount));
      for (int i = 0; i < FCount; ++i) out.push_back(get(arrData[static_cast<std::size_t>(i)]));
      return out;
    }
    out.reserve(static_cast<std::size_t>(FCount));
    bool bDel = false;  // not reset between calls: the filter sets it every time
    for (int i = FCount - 1; i >= 0; --i) {
      if (i >= FCount) continue;
      TData& d = arrData[static_cast<std::size_t>(i)];
      if (filter(get(d), bDel)) out.push_back(get(d));
      if (bDel) {
        K key = d.Key;
        Remove(key);
      }
    }
    return out;
  }

  std::vector<TData> arrData;
  std::vector<TBucket> m_idx;  // open addressing, power-of-two size
  std::size_t m_used = 0;
  int FCount = 0;
  TValueNotify FOnValueNotify;
  TKeyNotify FOnKeyNotify;
};

}  // namespace quarn
