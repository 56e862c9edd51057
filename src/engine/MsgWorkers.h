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
// An area record a thread posts while it has a TGateWakeBatch open (a world
// thread's tick, message or player turn) goes to its worker without a
// wake-up, and the batch's end wakes the first worker (the lead), which
// wakes each worker that has messages waiting (WakeRefWorkersWithWork). So
// a tick that posts records to many workers costs its thread one wake-up
// at most (a nested batch's end wakes the lead once kRefLeadWakeSpacingNs
// have passed since this thread's last one), and a worker is woken once
// for all the records it was given meanwhile instead of once per record.
// While its rounds keep finding work (within kRefLeadLingerMs of each
// other) the lead rests no longer than its sleep time and the batches'
// ends leave it be: a busy world thread then makes no wake-up for its
// records at all. Any other post wakes a resting worker as it comes.
void PostRefMsg(std::size_t refIndex, std::uint64_t lParam2, TRefMsg* rec);
void PostDelayMsg(std::size_t delayIndex, TSendMessage* entry);

// The least time between two wakes of the lead by nested batches of one
// thread (ns).
inline constexpr std::int64_t kRefLeadWakeSpacingNs = 1'000'000;
// Rounds that find work this closely after each other (ms) keep the lead
// resting no longer than its sleep time.
inline constexpr std::uint64_t kRefLeadLingerMs = 20;
// The longest the lead rests without a round (ms): a batch whose thread is
// held in a call that never returns does not hold the records it posted
// for longer.
inline constexpr std::int64_t kRefLeadLookMs = 100;

// The end of a batch on the calling thread (outermost: no batch is left
// open): wakes the lead when this thread posted records without a wake-up
// since its last wake of it (a nested batch: only when the spacing allows)
// and the lead is not in a short rest.
void WakeRefLeadAtBatchEnd(bool outermost);
// On the lead, before each rest: a round that wakes the other workers
// that have messages waiting (false: none had). A round before the lead's
// short rests reads the queues' counts; `sure` reads them under their locks
// (before a longer rest: no post that could still see the lead in a short
// rest is missed).
bool WakeRefWorkersWithWork(bool sure);
// On the lead: whether its coming rest ends within its sleep time.
void SetRefLeadLingers(bool lingers);
// Rounds of the lead that found workers with work, so far (status, tests).
std::uint64_t RefLeadRounds();

}  // namespace quarn
