#pragma once
// Frames to a gate travel in blocks. A frame handed to a slot is copied
// into the slot's current block, right behind the frame before it; a full
// block is followed by a new one (a frame may run on from one block into
// the next: the gate reads one byte stream). The blocks go to the
// connection as they are, and the connection gives them back to the slot's
// pool once they are written, so the buffers stay with the slot instead of
// being made by the sending threads and freed by others.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// Bytes a block holds.
inline constexpr std::size_t kFrameBlockBytes = 64 * 1024;
// Empty blocks a pool keeps for reuse at most (more are freed).
inline constexpr std::size_t kFrameBlockPoolMax = 64;

class TFrameBlockPool {
 public:
  // An empty block with room for kFrameBlockBytes.
  std::string Take();
  // Takes blocks back, emptied; blocks of another size and those beyond
  // kFrameBlockPoolMax are freed. blocks is left empty.
  void Give(std::vector<std::string>& blocks);
  std::size_t Kept() const;

 private:
  mutable std::mutex m_mu;
  std::vector<std::string> m_free;
};

using TFrameBlockPoolPtr = std::shared_ptr<TFrameBlockPool>;

// Appends bytes to the last block of blocks, and to new blocks from pool
// once it is full.
void AppendToBlocks(std::vector<std::string>& blocks, std::string_view bytes, TFrameBlockPool& pool);

}  // namespace quarn
