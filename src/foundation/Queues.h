#pragma once
// Two first-in first-out queues of references. Neither owns what its
// entries point to, and neither locks in its own operations.
//
// TLinkedQueue: a ring of linked nodes with a pool of spare nodes (10 are
// allocated at a time, at most 1001 kept), so a busy queue allocates
// nothing per entry. Lock/UnLock are there for a caller that shares one.
//
// TSimpleQueue: a ring buffer that starts with 4 slots and grows by half
// (4, 6, 9, 13, 19, ...) when full; it never shrinks.
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace quarn {

template <class T = void>
class TLinkedQueue {
 public:
  // One node. Following Pre from the newest node leads to the oldest, then
  // to the next oldest and so on; Next runs the other way.
  struct TDLinkedItem {
    TDLinkedItem* Pre = nullptr;
    TDLinkedItem* Next = nullptr;
    T* Data = nullptr;
    std::uint8_t btFlag = 0;
  };
  static constexpr std::size_t kSpareKeep = 1000;  // more than this: freed
  static constexpr int kAllocStep = 10;

  TLinkedQueue() = default;
  TLinkedQueue(const TLinkedQueue&) = delete;
  TLinkedQueue& operator=(const TLinkedQueue&) = delete;
  virtual ~TLinkedQueue() {
    Clear();
    for (auto* n : FitemPoolList) delete n;
  }

  T* Push(T* AItem) {
    if (FitemPoolList.empty())
      for (int i = 0; i < kAllocStep; ++i) FitemPoolList.push_back(new TDLinkedItem);
    TDLinkedItem* n = FitemPoolList.back();
    FitemPoolList.pop_back();
    n->btFlag = 1;
    n->Data = AItem;
    if (!FBack) {
      n->Pre = n->Next = n;
    } else {
      TDLinkedItem* oldest = FBack->Pre;
      // n goes between the newest (FBack) and the oldest.
      FBack->Pre = n;
      n->Next = FBack;
      n->Pre = oldest;
      oldest->Next = n;
    }
    FBack = n;
    ++FCount;
    return AItem;
  }

  T* Pop() {
    if (!FBack) return nullptr;
    TDLinkedItem* oldest = FBack->Pre;
    T* d = oldest->Data;
    Unlink(oldest);
    return d;
  }

  T* Peek() const { return FBack ? FBack->Pre->Data : nullptr; }
  bool AtLeast(int n) const { return FCount >= n; }

  virtual void Clear() {
    while (FBack) Pop();
  }

  // Walk in arrival order: First, then Next until it gives nothing.
  void First() { FCurr = FBack; }
  T* Next() {
    if (!FCurr) return nullptr;
    TDLinkedItem* n = FCurr->Pre;
    FCurr = (n == FBack) ? nullptr : n;
    return n->Data;
  }

  // Removes the first node (oldest first) whose entry is AItem.
  void Del(T* AItem) {
    if (!FBack) return;
    TDLinkedItem* n = FBack->Pre;
    for (int i = 0; i < FCount; ++i, n = n->Pre)
      if (n->Data == AItem) {
        Unlink(n);
        return;
      }
  }
  void Delete(TDLinkedItem* node) {
    if (node && node->btFlag) Unlink(node);
  }

  void Lock() { CriticalSection.lock(); }
  void UnLock() { CriticalSection.unlock(); }

  int Count() const { return FCount; }
  TDLinkedItem* Back() const { return FBack; }
  std::size_t SpareCount() const { return FitemPoolList.size(); }

 private:
  void Unlink(TDLinkedItem* n) {
    // The cursor moves to the older neighbour, whose Pre becomes n's Pre.
    if (FCurr == n) FCurr = (n->Next == n) ? nullptr : n->Next;
    // The newest goes and the cursor already returned the one before it:
    // that one becomes the newest, so the walk is over.
    else if (n == FBack && FCurr == n->Next) FCurr = nullptr;
    if (n->Pre == n) {
      FBack = nullptr;
    } else {
      n->Next->Pre = n->Pre;
      n->Pre->Next = n->Next;
      if (FBack == n) FBack = n->Next;
    }
    --FCount;
    n->Pre = n->Next = nullptr;
    n->Data = nullptr;
    n->btFlag = 0;
    if (FitemPoolList.size() > kSpareKeep)
      delete n;
    else
      FitemPoolList.push_back(n);
  }

  int FCount = 0;
  std::mutex CriticalSection;
  std::vector<TDLinkedItem*> FitemPoolList;
  TDLinkedItem* FBack = nullptr;
  TDLinkedItem* FCurr = nullptr;
};

template <class T>
class TSimpleQueue {
 public:
  TSimpleQueue() : arrData(4), nCapacity(4) {}

  void Enqueue(T v) {
    if (FCount >= nCapacity) Grow();
    arrData[static_cast<std::size_t>(nLastIdx)] = std::move(v);
    if (++nLastIdx == nCapacity) nLastIdx = 0;
    ++FCount;
  }
  // The oldest entry, or T{} when empty.
  T Dequeue() {
    if (FCount == 0) return T{};
    T v = std::move(arrData[static_cast<std::size_t>(nFirstIdx)]);
    arrData[static_cast<std::size_t>(nFirstIdx)] = T{};
    if (++nFirstIdx == nCapacity) nFirstIdx = 0;
    --FCount;
    return v;
  }
  T Peek() const { return FCount ? arrData[static_cast<std::size_t>(nFirstIdx)] : T{}; }
  int Count() const { return FCount; }
  int Capacity() const { return nCapacity; }

 private:
  void Grow() {
    const int old = nCapacity;
    nCapacity = old * 3 / 2;
    std::vector<T> n(static_cast<std::size_t>(nCapacity));
    int k = 0;
    for (int i = nFirstIdx; i < old; ++i) n[static_cast<std::size_t>(k++)] = std::move(arrData[static_cast<std::size_t>(i)]);
    for (int i = 0; i < nLastIdx; ++i) n[static_cast<std::size_t>(k++)] = std::move(arrData[static_cast<std::size_t>(i)]);
    arrData.swap(n);
    nFirstIdx = 0;
    nLastIdx = old;
  }

  int FCount = 0;
  std::vector<T> arrData;
  int nCapacity;
  int nLastIdx = 0;
  int nFirstIdx = 0;
};

}  // namespace quarn
