#pragma once
// Lists that carry their own lock, named locks, a range-safe pointer list
// and the two interval records (milliseconds since boot, clock seconds).
//
// The locks are recursive: the holding thread may enter again and must
// leave as often as it entered. They also meet BasicLockable, so
// std::lock_guard / std::unique_lock work on them.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace quarn {

// A list with its own recursive lock. Callers bracket every access from
// more than one thread with Lock/UnLock (or a lock_guard).
template <class T = void*>
class TGList : public std::vector<T> {
 public:
  using std::vector<T>::vector;

  void Lock() { m_lock.lock(); }
  void UnLock() { m_lock.unlock(); }
  void lock() { m_lock.lock(); }
  void unlock() { m_lock.unlock(); }
  bool try_lock() { return m_lock.try_lock(); }

  int Count() const { return static_cast<int>(this->size()); }
  int Add(const T& v) {
    this->push_back(v);
    return Count() - 1;
  }
  int IndexOf(const T& v) const {
    for (std::size_t i = 0; i < this->size(); ++i)
      if ((*this)[i] == v) return static_cast<int>(i);
    return -1;
  }
  // Removes the entry at index; an index out of range is ignored.
  void Delete(int index) {
    if (index >= 0 && index < Count()) this->erase(this->begin() + index);
  }
  // Removes the first entry equal to v; returns its index or -1.
  int Remove(const T& v) {
    int i = IndexOf(v);
    Delete(i);
    return i;
  }

 private:
  std::recursive_mutex m_lock;
};

using TGStringList = TGList<std::string>;

// A named recursive lock (the name is for the reader of a dump only).
class TMyLock {
 public:
  explicit TMyLock(std::string strId = {}) : m_id(std::move(strId)) {}
  void Enter() { m_lock.lock(); }
  void Leave() { m_lock.unlock(); }
  void lock() { m_lock.lock(); }
  void unlock() { m_lock.unlock(); }
  bool try_lock() { return m_lock.try_lock(); }
  const std::string& Id() const { return m_id; }

 private:
  std::string m_id;
  std::recursive_mutex m_lock;
};

// A pointer list whose reads and removals out of range give nothing instead
// of failing. No lock of its own; it never frees what the entries point to.
template <class T = void>
class TListContainer {
 public:
  using P = T*;
  int Add(P p) {
    m_lstdata.push_back(p);
    return Count() - 1;
  }
  void Delete(int index) {
    if (InRange(index)) m_lstdata.erase(m_lstdata.begin() + index);
  }
  void DeleteObj(P obj) { Delete(IndexOf(obj)); }
  bool Find(P obj) const { return IndexOf(obj) >= 0; }
  int IndexOf(P obj) const {
    for (std::size_t i = 0; i < m_lstdata.size(); ++i)
      if (m_lstdata[i] == obj) return static_cast<int>(i);
    return -1;
  }
  P Remove(int index) {
    if (!InRange(index)) return nullptr;
    P p = m_lstdata[static_cast<std::size_t>(index)];
    m_lstdata.erase(m_lstdata.begin() + index);
    return p;
  }
  P RemoveLast() {
    if (m_lstdata.empty()) return nullptr;
    P p = m_lstdata.back();
    m_lstdata.pop_back();
    return p;
  }
  P Get(int index) const { return InRange(index) ? m_lstdata[static_cast<std::size_t>(index)] : nullptr; }
  P Items(int index) const { return Get(index); }
  void SetItems(int index, P p) {
    if (InRange(index)) m_lstdata[static_cast<std::size_t>(index)] = p;
  }
  int Count() const { return static_cast<int>(m_lstdata.size()); }
  virtual void Clear() { m_lstdata.clear(); }
  virtual ~TListContainer() = default;

 private:
  bool InRange(int i) const { return i >= 0 && i < Count(); }
  std::vector<P> m_lstdata;
};

// An interval timer in milliseconds of the monotonic tick.
struct TTimeDef {
  std::int64_t nTime = 0;
  std::uint32_t nAddTime = 0;

  void init() { nTime = 0, nAddTime = 0; }
  void Update(int = 0);
  // Milliseconds since nTime; 0 when nTime lies ahead (not yet due).
  std::int64_t CurrDiff() const;
  TTimeDef& AddTime(std::uint32_t n) {
    nAddTime = n;
    return *this;
  }
};

// An interval timer in seconds of the local clock (local date and time
// counted as if it were UTC).
struct TTimeSec {
  std::int32_t nTime = 0;

  void init() { nTime = 0; }
  void Update();
  // Seconds since nTime; -1 when nTime lies ahead (the clock went back).
  std::int32_t CurrDiff() const;

  // The current local second as the records count it.
  static std::int64_t Now();
};

}  // namespace quarn
