#pragma once
// Blocks that go back to the thread that made them. A record made on one
// thread and freed on another (an area message built on a world thread,
// freed by the refresh worker that sent it) costs the C library a slow
// allocation each time: the maker's cache never sees the block again.
// HomeBlockAlloc hands out blocks of the calling thread's home; HomeBlockFree
// keeps a block freed on its maker's thread for the next allocation there,
// and one freed on any other thread is pushed back to its home (one atomic
// exchange), where the maker's next allocation that finds nothing at hand
// takes all returned blocks at once.
//
// A block freed on another thread may take a text's buffer home with it
// (HomeBlockFreeText): the maker's next allocation that reuses the block
// hands the buffer out (HomeBlockAlloc's spare), and the maker writes its
// next text there instead of asking the C library for a new one.
//
// Each kind of block has its own per-thread slot (a thread_local
// THomeBlockSlot of the kind's code). When a thread ends, its slot frees
// what it keeps; blocks still out are freed by whoever frees them last, and
// the home with the last of them.
#include <cstddef>
#include <string>

namespace quarn {

namespace homeblocks_detail {
struct THome;
}

struct THomeBlockSlot {
  homeblocks_detail::THome* home = nullptr;
  bool ended = false;  // the thread is ending: plain blocks from now on
  THomeBlockSlot() = default;
  THomeBlockSlot(const THomeBlockSlot&) = delete;
  THomeBlockSlot& operator=(const THomeBlockSlot&) = delete;
  ~THomeBlockSlot();
};

// A block of size bytes (aligned as operator new aligns) from the calling
// thread's home, whose slot is given; the home keeps at most kept freed
// blocks for its own thread. A text that came home with the block is moved
// to *spare when spare is given (freed otherwise); *spare is left alone
// when none came.
void* HomeBlockAlloc(THomeBlockSlot& slot, std::size_t size, std::size_t kept, std::string* spare = nullptr);
// Frees a block of HomeBlockAlloc on any thread; slot is the calling
// thread's slot of the same kind.
void HomeBlockFree(THomeBlockSlot& slot, void* p) noexcept;
// Longest text buffer (its capacity, bytes) a block takes home: a longer
// one is freed where the block is, so that the texts a home keeps stay
// within kept blocks of this size.
inline constexpr std::size_t kMostHomeTextBytes = 512;
// As HomeBlockFree; when the block goes home from another thread, the
// text's buffer goes with it (a text within the string itself, or one
// longer than kMostHomeTextBytes, is freed here). The block must be large
// enough to hold a std::string.
void HomeBlockFreeText(THomeBlockSlot& slot, void* p, std::string&& text) noexcept;
// Blocks the calling thread's home keeps at hand (tests).
std::size_t HomeBlocksKept(const THomeBlockSlot& slot);

}  // namespace quarn
