#pragma once
// The prepared statements of one connection, kept by their text so that a
// statement run again is bound and run without being prepared again. Used
// only inside the two back ends (one thread at a time, like the
// connection).
//
// - Bounded: at most kSqlStatementCacheMax statements are kept; the one
//   used least recently goes first.
// - A statement in use (a row reader running the same text again) is not
//   handed out twice: the second user gets a statement of its own, freed
//   after its run.
// - Clear (reconnect, close, a change of the schema) frees every kept
//   statement; one still in use is freed when its run ends.
// - Statements that change the schema are never kept.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quarn {

inline constexpr std::size_t kSqlStatementCacheMax = 64;

// True for a statement that changes the schema (CREATE, ALTER, DROP): it
// is run without being kept, and the statements kept before are dropped.
bool SqlChangesSchema(std::string_view sql);

// Ops: static void Free(THandle) (an empty handle: nothing), static void
// Reset(THandle) (ends the run: cursor closed, bindings released; the
// statement stays prepared).
template <class THandle, class Ops>
class TSqlStatementCache {
  struct TEntry {
    std::string sql;
    THandle h{};
    bool busy = false;
    bool dropped = false;  // cleared while in use: freed when the run ends
  };
  using TList = std::list<TEntry>;

 public:
  explicit TSqlStatementCache(std::size_t cap = kSqlStatementCacheMax) : m_cap(cap ? cap : 1) {}
  ~TSqlStatementCache() { Clear(); }
  TSqlStatementCache(const TSqlStatementCache&) = delete;
  TSqlStatementCache& operator=(const TSqlStatementCache&) = delete;

  // One run's hold on a statement: kept (reset when the run ends) or its
  // own (freed when the run ends).
  class TLease {
   public:
    TLease() = default;
    TLease(TLease&& o) noexcept { *this = std::move(o); }
    TLease& operator=(TLease&& o) noexcept {
      if (this != &o) {
        Release();
        m_cache = std::exchange(o.m_cache, nullptr);
        m_entry = std::exchange(o.m_entry, typename TList::iterator{});
        m_own = std::exchange(o.m_own, THandle{});
        m_kept = std::exchange(o.m_kept, false);
        m_held = std::exchange(o.m_held, false);
      }
      return *this;
    }
    ~TLease() { Release(); }
    explicit operator bool() const { return m_held; }
    THandle Get() const { return m_kept ? m_entry->h : m_own; }

   private:
    friend class TSqlStatementCache;
    void Release() {
      if (!m_held) return;
      m_held = false;
      if (!m_kept) {
        Ops::Free(m_own);
        return;
      }
      m_cache->EndRun(m_entry);
    }
    TSqlStatementCache* m_cache = nullptr;
    typename TList::iterator m_entry{};
    THandle m_own{};
    bool m_kept = false;
    bool m_held = false;
  };

  // The kept statement of this text, or an empty lease (not kept, or in
  // use by a run not yet ended).
  TLease Find(std::string_view sql) {
    auto it = m_index.find(sql);
    if (it == m_index.end() || it->second->busy) return {};
    m_lru.splice(m_lru.begin(), m_lru, it->second);  // most recent first
    ++m_reused;
    return Lend(it->second);
  }
  // A statement just prepared: kept when its text is not kept yet and it
  // does not change the schema; else the lease frees it after the run.
  TLease Add(std::string_view sql, THandle h) {
    ++m_prepared;
    if (SqlChangesSchema(sql) || m_index.count(sql)) {
      TLease l;
      l.m_cache = this;
      l.m_own = h;
      l.m_held = true;
      return l;
    }
    m_lru.push_front(TEntry{std::string(sql), h});
    m_index.emplace(std::string_view(m_lru.front().sql), m_lru.begin());
    Trim();
    return Lend(m_lru.begin());
  }
  // A prepared statement not worth keeping (freed on error paths).
  static void Discard(THandle h) { Ops::Free(h); }
  // Frees every kept statement; those in use when their run ends, or at
  // once with `freeInUse` (a back end whose statements die with their
  // connection: the run then fails on its next call).
  void Clear(bool freeInUse = false) {
    m_index.clear();
    for (auto it = m_lru.begin(); it != m_lru.end();) {
      auto next = std::next(it);
      if (it->busy) {
        if (freeInUse) Ops::Free(std::exchange(it->h, THandle{}));
        it->dropped = true;
        m_dropped.splice(m_dropped.end(), m_lru, it);
      } else {
        Ops::Free(it->h);
        m_lru.erase(it);
      }
      it = next;
    }
  }

  std::size_t Kept() const { return m_lru.size(); }
  std::uint64_t Prepared() const { return m_prepared; }
  std::uint64_t Reused() const { return m_reused; }

 private:
  TLease Lend(typename TList::iterator it) {
    it->busy = true;
    TLease l;
    l.m_cache = this;
    l.m_entry = it;
    l.m_kept = true;
    l.m_held = true;
    return l;
  }
  void EndRun(typename TList::iterator it) {
    if (it->dropped) {
      Ops::Free(it->h);
      m_dropped.erase(it);
      return;
    }
    Ops::Reset(it->h);
    it->busy = false;
    Trim();
  }
  // Drops the least recently used statements not in use beyond the bound.
  void Trim() {
    auto it = m_lru.end();
    while (m_lru.size() > m_cap && it != m_lru.begin()) {
      --it;
      if (it->busy) continue;
      auto gone = it++;
      m_index.erase(std::string_view(gone->sql));
      Ops::Free(gone->h);
      m_lru.erase(gone);
    }
  }

  std::size_t m_cap;
  TList m_lru;      // most recently used first
  TList m_dropped;  // cleared while in use
  std::unordered_map<std::string_view, typename TList::iterator> m_index;
  std::uint64_t m_prepared = 0, m_reused = 0;
};

}  // namespace quarn
