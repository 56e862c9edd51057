#pragma once
// The blocks of freed queue entries (TSendMessage) a thread keeps for its
// next entries instead of the C library's allocator: at least
// kKeptSendMessages (a group spell over a crowd makes a few hundred at
// once), and as many as the thread has made and not yet freed, up to
// kMostKeptSendMessages (the delayed hits a busy map queues come back in
// bursts of thousands; what a burst leaves kept stays bounded).
#include <cstddef>

namespace quarn {

inline constexpr std::size_t kKeptSendMessages = 2048;
inline constexpr std::size_t kMostKeptSendMessages = 32768;

// The blocks a thread keeps at most while `out` of its entries are out.
std::size_t SendMessageKeepLimit(std::size_t out);

}  // namespace quarn
