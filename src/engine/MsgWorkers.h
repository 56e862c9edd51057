#pragma once
// The 16 area-refresh workers and the 5 delayed-message workers. Created and
// started by StartMsgWorkers, stopped and freed by StopMsgWorkers; posting
// to a worker that is not running drops (and frees) the record.
#include <cstddef>
#include <cstdint>

namespace quarn {

class TMsgThread;
class TDelayMsgThread;
struct TRefMsg;
struct TSendMessage;

inline constexpr std::size_t kMsgThreadCount = 16;
inline constexpr std::size_t kDelayMsgThreadCount = 5;

void StartMsgWorkers();
void StopMsgWorkers();

// The running worker of that index (taken modulo the count), or nullptr.
TMsgThread* MsgThreadAt(std::size_t idx);
TDelayMsgThread* DelayMsgThreadAt(std::size_t idx);

// Post helpers: take ownership of the record in every case.
void PostRefMsg(std::size_t refIndex, std::uint64_t lParam2, TRefMsg* rec);
void PostDelayMsg(std::size_t delayIndex, TSendMessage* entry);

}  // namespace quarn
