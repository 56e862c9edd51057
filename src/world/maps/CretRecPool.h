#pragma once
// The pool the creatures' compact records (CretScanRec.h, CretRunRec.h)
// come from: records in chunks that are never moved nor freed, a record
// given back is handed out again. A reader may thus keep a record's
// address beside its creature's and check the record's owner before it
// trusts it. Thread-safe.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace quarn {

template <class Rec>
class TCretRecPool {
 public:
  // Records per chunk: 96 KB of 24-byte records, so that the records of
  // the creatures one map makes together lie together.
  static constexpr std::size_t kChunk = 4096;

  // The pool of this kind of record. Never destroyed: creatures of static
  // lifetime may give their records back during the process's exit.
  static TCretRecPool& Instance() {
    static auto* pool = new TCretRecPool;
    return *pool;
  }

  // A record to fill (a given-back one keeps its old values).
  Rec* Take() {
    std::lock_guard lock(m_mu);
    ++m_live;
    if (!m_free.empty()) {
      Rec* rec = m_free.back();
      m_free.pop_back();
      return rec;
    }
    if (m_nextInChunk == kChunk) {
      m_chunks.push_back(std::make_unique<Rec[]>(kChunk));
      m_nextInChunk = 0;
    }
    return &m_chunks.back()[m_nextInChunk++];
  }

  void Give(Rec* rec) {
    std::lock_guard lock(m_mu);
    m_free.push_back(rec);
    --m_live;
  }

  // Records handed out and not given back.
  std::size_t Live() {
    std::lock_guard lock(m_mu);
    return m_live;
  }

 private:
  TCretRecPool() = default;

  std::mutex m_mu;
  std::vector<std::unique_ptr<Rec[]>> m_chunks;  // never moved nor freed
  std::vector<Rec*> m_free;
  std::size_t m_nextInChunk = kChunk;
  std::size_t m_live = 0;
};

}  // namespace quarn
