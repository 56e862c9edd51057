#pragma once
// Bucket hash tables: a fixed number of buckets whose nodes are also
// threaded on one list in insertion order, so the table can be walked in
// the order entries were added. Keys may repeat: adding a present key adds
// a second node, which lookups, Modify and Remove reach first.
//
//   TNamesHash    text keys, ASCII letters compared without case
//   TIntegerHash  32-bit keys
//   TInt64Hash    64-bit keys
//
// Values are untyped pointers owned by the caller, unless DisposeOnRemove is
// set and no OnRemove handler is: then every value that leaves the table is
// released with std::free (it must come from std::malloc).
//
// No operation locks by itself; a caller that shares a table brackets every
// access, walks included, with Lock/UnLock. A walk is: First(), then while
// !Eof(), take values with GetNextNode(). Removing the node under the cursor
// moves the cursor on; Clear ends a walk.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

template <class Key>
class TBucketHashCore {
 public:
  struct THashItem {
    THashItem* BPrev = nullptr;
    THashItem* BNext = nullptr;
    THashItem* LPrev = nullptr;
    THashItem* LNext = nullptr;
    Key key{};
    void* Value = nullptr;
    std::uint32_t nBucket = 0;
  };
  using TRemoveEvent = std::function<void(void* value, const Key& key)>;
  // Touch callback: (value, parameter, in/out result) -> remove this node?
  using TTouchFunc = std::function<bool(void* value, void* param, int& result)>;

  TBucketHashCore(const TBucketHashCore&) = delete;
  TBucketHashCore& operator=(const TBucketHashCore&) = delete;

  int Count() const { return FCount; }
  std::uint32_t BucketsSize() const { return FBucketsSize; }
  void SetOnRemove(TRemoveEvent f) { FRemoveEvent = std::move(f); }
  void SetDisposeOnRemove(bool b) { FDisposeOnRemove = b; }
  bool DisposeOnRemove() const { return FDisposeOnRemove; }

  void Lock() { FQueueCS.lock(); }
  void UnLock() { FQueueCS.unlock(); }

  // Every node in insertion order: its value to OnRemove (or released);
  // nodes go to the spare pool where the table keeps one.
  void Clear() {
    THashItem* n = FFirstListNode;
    while (n) {
      THashItem* next = n->LNext;
      Release(n);
      if (m_pool) {
        n->BPrev = n->BNext = n->LNext = nullptr;
        n->Value = nullptr;
        n->LPrev = FLastQueueNode;
        if (FLastQueueNode) FLastQueueNode->LNext = n;
        else FFirstQueueNode = n;
        FLastQueueNode = n;
      } else {
        delete n;
      }
      n = next;
    }
    FFirstListNode = FLastListNode = nullptr;
    FTopBuckets.assign(FBucketsSize, nullptr);
    FCount = 0;
    FCurrentQueueNode = nullptr;
  }
  // Frees every spare node.
  void ClearQueueNode() {
    while (FFirstQueueNode) {
      THashItem* n = FFirstQueueNode;
      FFirstQueueNode = n->LNext;
      delete n;
    }
    FLastQueueNode = nullptr;
  }

  void First() { FCurrentQueueNode = FFirstListNode; }
  bool Eof() const { return FCurrentQueueNode == nullptr; }
  void* GetNextNode() {
    if (!FCurrentQueueNode) return nullptr;
    void* v = FCurrentQueueNode->Value;
    FCurrentQueueNode = FCurrentQueueNode->LNext;
    return v;
  }
  THashItem* CurrentNode() const { return FCurrentQueueNode; }
  // The first node in insertion order (for walks that keep the cursor).
  THashItem* FirstNode() const { return FFirstListNode; }

  // Walks in insertion order; a node whose callback returns true is
  // removed. Returns the result as the callback left it (0 without one).
  int Touch(const TTouchFunc& func, void* param) {
    int result = 0;
    if (!func) return 0;
    THashItem* n = FFirstListNode;
    while (n) {
      THashItem* next = n->LNext;
      if (func(n->Value, param, result)) Drop(n);
      n = next;
    }
    return result;
  }

 protected:
  TBucketHashCore(std::uint32_t buckets, bool pool)
      : FBucketsSize(buckets ? buckets : 1), FTopBuckets(FBucketsSize, nullptr), m_pool(pool) {}
  ~TBucketHashCore() {
    Clear();
    ClearQueueNode();
  }

  std::uint32_t Bucket(std::uint32_t h) const { return h % FBucketsSize; }

  void AddNode(Key stored, std::uint32_t h, void* value) {
    THashItem* n;
    if (FFirstQueueNode) {
      n = FFirstQueueNode;
      FFirstQueueNode = n->LNext;
      if (!FFirstQueueNode) FLastQueueNode = nullptr;
      n->LPrev = n->LNext = nullptr;
    } else {
      n = new THashItem;
    }
    n->key = std::move(stored);
    n->Value = value;
    std::uint32_t b = Bucket(h);
    n->nBucket = b;
    n->BPrev = nullptr;
    n->BNext = FTopBuckets[b];
    if (n->BNext) n->BNext->BPrev = n;
    FTopBuckets[b] = n;
    n->LPrev = FLastListNode;
    n->LNext = nullptr;
    if (FLastListNode) FLastListNode->LNext = n;
    else FFirstListNode = n;
    FLastListNode = n;
    ++FCount;
  }
  THashItem* FindNode(const Key& stored, std::uint32_t h) const {
    for (THashItem* n = FTopBuckets[Bucket(h)]; n; n = n->BNext)
      if (n->key == stored) return n;
    return nullptr;
  }
  bool ModifyNode(const Key& stored, std::uint32_t h, void* value) {
    THashItem* n = FindNode(stored, h);
    if (!n) return false;
    if (n->Value == value) return true;
    Release(n);
    n->Value = value;
    return true;
  }
  bool RemoveNode(const Key& stored, std::uint32_t h) {
    THashItem* n = FindNode(stored, h);
    if (!n) return false;
    Drop(n);
    return true;
  }

 private:
  void Release(THashItem* n) {
    if (FRemoveEvent)
      FRemoveEvent(n->Value, n->key);
    else if (FDisposeOnRemove)
      std::free(n->Value);
  }
  // Unlinks a node from its chain and the list, releases its value and
  // frees it (removed nodes do not go to the pool).
  void Drop(THashItem* n) {
    if (n->BPrev) n->BPrev->BNext = n->BNext;
    else FTopBuckets[n->nBucket] = n->BNext;
    if (n->BNext) n->BNext->BPrev = n->BPrev;
    if (n->LPrev) n->LPrev->LNext = n->LNext;
    else FFirstListNode = n->LNext;
    if (n->LNext) n->LNext->LPrev = n->LPrev;
    else FLastListNode = n->LPrev;
    if (FCurrentQueueNode == n) FCurrentQueueNode = n->LNext;
    --FCount;
    Release(n);
    delete n;
  }

  std::uint32_t FBucketsSize;
  std::vector<THashItem*> FTopBuckets;
  TRemoveEvent FRemoveEvent;
  int FCount = 0;
  THashItem* FFirstListNode = nullptr;
  THashItem* FLastListNode = nullptr;
  THashItem* FFirstQueueNode = nullptr;
  THashItem* FLastQueueNode = nullptr;
  THashItem* FCurrentQueueNode = nullptr;
  std::recursive_mutex FQueueCS;
  bool FDisposeOnRemove = false;
  bool m_pool;
};

// Text keys; ASCII letters A-Z are compared as a-z, every other byte as it
// is (texts are UTF-8 inside the process, whose multi-byte characters never
// contain ASCII bytes). OnAdd sees the key as passed, OnRemove the stored,
// lower-cased key. Cleared nodes are kept for reuse.
class TNamesHash : public TBucketHashCore<std::string> {
 public:
  using TAddEvent = std::function<void(void* value, const std::string& key)>;
  // Key of a record: (record bytes, record size) -> key; empty skips it.
  using TRecordKeyFunc = std::function<std::string(const std::uint8_t* rec, std::size_t size)>;
  static constexpr std::int64_t kMaxRecordFile = 512LL * 1024 * 1024;

  explicit TNamesHash(std::uint32_t buckets) : TBucketHashCore(buckets, true) {}
  ~TNamesHash() = default;

  static std::string Normalise(std::string_view key);
  static std::uint32_t HashOf(std::string_view normalised);
  std::uint32_t BucketOf(std::string_view key) const { return Bucket(HashOf(Normalise(key))); }

  void SetOnAdd(TAddEvent f) { FAddEvent = std::move(f); }
  void Add(std::string_view key, void* value) {
    std::string k = Normalise(key);
    std::uint32_t h = HashOf(k);
    AddNode(std::move(k), h, value);
    if (FAddEvent) FAddEvent(value, std::string(key));
  }
  void* ValueOf(std::string_view key) const {
    std::string k = Normalise(key);
    auto* n = FindNode(k, HashOf(k));
    return n ? n->Value : nullptr;
  }
  bool IsExists(std::string_view key) const {
    std::string k = Normalise(key);
    return FindNode(k, HashOf(k)) != nullptr;
  }
  bool Modify(std::string_view key, void* value) {
    std::string k = Normalise(key);
    return ModifyNode(k, HashOf(k), value);
  }
  bool Remove(std::string_view key) {
    std::string k = Normalise(key);
    return RemoveNode(k, HashOf(k));
  }

  // Replaces the contents with the fixed-size records of a file (no
  // header). Missing file: false. A file that cannot be read, is shorter
  // than one record, is not a whole number of records or is too large:
  // false with a logged error. The table is unchanged whenever it fails.
  bool LoadFromFile(const std::string& fileName, const TRecordKeyFunc& keyOf, int recordSize);
  // Writes the first recordSize bytes of every value, in insertion order,
  // atomically. An empty table writes nothing and returns true.
  bool SaveToFile(const std::string& fileName, int recordSize);

  std::int32_t tag = 0;

 private:
  TAddEvent FAddEvent;
};

class TIntegerHash : public TBucketHashCore<std::int32_t> {
 public:
  using TAddEvent = std::function<void(void* value, std::int32_t key)>;
  explicit TIntegerHash(std::uint32_t buckets) : TBucketHashCore(buckets, false) {}

  static std::uint32_t HashOf(std::int32_t key) { return static_cast<std::uint32_t>(key); }
  std::uint32_t BucketOf(std::int32_t key) const { return Bucket(HashOf(key)); }
  void SetOnAdd(TAddEvent f) { FAddEvent = std::move(f); }
  void Add(std::int32_t key, void* value) {
    AddNode(key, HashOf(key), value);
    if (FAddEvent) FAddEvent(value, key);
  }
  void* ValueOf(std::int32_t key) const {
    auto* n = FindNode(key, HashOf(key));
    return n ? n->Value : nullptr;
  }
  bool Modify(std::int32_t key, void* value) { return ModifyNode(key, HashOf(key), value); }
  bool Remove(std::int32_t key) { return RemoveNode(key, HashOf(key)); }
  // Key of the node under the cursor (the cursor must not be at the end).
  std::int32_t GetCurrentNodeKey() const { return CurrentNode() ? CurrentNode()->key : 0; }

  std::int32_t Tag = 0;

 private:
  TAddEvent FAddEvent;
};

class TInt64Hash : public TBucketHashCore<std::int64_t> {
 public:
  explicit TInt64Hash(std::uint32_t buckets) : TBucketHashCore(buckets, false) {}

  static std::uint32_t HashOf(std::int64_t key) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(key)); }
  std::uint32_t BucketOf(std::int64_t key) const { return Bucket(HashOf(key)); }
  void Add(std::int64_t key, void* value) { AddNode(key, HashOf(key), value); }
  void* ValueOf(std::int64_t key) const {
    auto* n = FindNode(key, HashOf(key));
    return n ? n->Value : nullptr;
  }
  bool Modify(std::int64_t key, void* value) { return ModifyNode(key, HashOf(key), value); }
  bool Remove(std::int64_t key) { return RemoveNode(key, HashOf(key)); }
  THashItem* CurrtNode() const { return CurrentNode(); }
};

}  // namespace quarn
