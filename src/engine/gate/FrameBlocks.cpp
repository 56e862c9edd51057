/*
 * Cuts a byte stream into fixed-size blocks and recycles their buffers. AppendToBlocks fills the
 * last block and calls Take when it needs another; Give puts used blocks on the free list, which
 * the mutex guards.
 */
#include "engine/gate/FrameBlocks.h"

#include <algorithm>

namespace quarn {

std::string TFrameBlockPool::Take() {
  {
    std::lock_guard<std::mutex> g(m_mu);
    if (!m_free.empty()) {
      std::string b = std::move(m_free.back());
      m_free.pop_back();
      return b;
    }
  }
  std::string b;
  b.reserve(kFrameBlockBytes);
  return b;
}

void TFrameBlockPool::Give(std::vector<std::string>& blocks) {
  {
    std::lock_guard<std::mutex> g(m_mu);
    for (std::string& b : blocks) {
      if (m_free.size() >= kFrameBlockPoolMax) break;
      // A smaller buffer would have to grow while being filled, and a much larger one would tie up
      // memory in the pool.
      if (b.capacity() < kFrameBlockBytes || b.capacity() > 2 * kFrameBlockBytes) continue;
      b.clear();
      m_free.push_back(std::move(b));
    }
  }
  // What the pool did not keep is freed here, outside the lock.
  blocks.clear();
}

std::size_t TFrameBlockPool::Kept() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_free.size();
}

void AppendToBlocks(std::vector<std::string>& blocks, std::string_view bytes, TFrameBlockPool& pool) {
  while (!bytes.empty()) {
    if (blocks.empty() || blocks.back().size() >= kFrameBlockBytes) blocks.push_back(pool.Take());
    std::string& b = blocks.back();
    // Starting from no blocks, 100000 bytes become one block of 65536 and one of 34464.
    const std::size_t n = std::min(bytes.size(), kFrameBlockBytes - b.size());
    b.append(bytes.data(), n);
    bytes.remove_prefix(n);
  }
}

}  // namespace quarn
