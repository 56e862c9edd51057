#pragma once
// The common part of the two queued post workers: the locked list of
// queued posts, the drain that the service stop waits for, and the
// recovery file. Records still queued when the worker ends (the stop's
// drain ran out) are written to that file in the program directory; the
// next start queues them again before anything new.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/ThreadPool.h"
#include "foundation/records/WebPostRecords.h"

namespace quarn {

// The service stop's wait for both post workers' lists, in all.
inline constexpr std::int64_t kWebPostDrainMs = 60'000;

// A record as the recovery file keeps it: the thread message it came with
// and the record itself (the post, or a script request with headers).
struct TWebRecoveryRec {
  std::uint32_t nIdent = 0;
  TPostMsg post;
  THttpMsg http;
};
// Writes the records (privately: they may carry signed bodies); an empty
// list removes the file. False when it cannot be written (logged).
bool SaveWebRecovery(const std::filesystem::path& file, const std::vector<TWebRecoveryRec>& recs);
// Reads and removes the file; a line that does not parse is logged and
// skipped.
std::vector<TWebRecoveryRec> TakeWebRecovery(const std::filesystem::path& file);

class TWebPostWorker : public TThreadPool {
 public:
  // Posts a record to the worker; false (and the record dropped, logged)
  // once the worker is stopping.
  bool PostRecord(std::uint32_t nIdent, std::unique_ptr<TPostMsg> rec);
  // Records queued in the post list (not yet sent).
  std::size_t QueuedCount() const;
  // Waits until the post list and the message queue are empty, or until
  // the tick `deadline` (of the clock module) has passed; true when empty.
  bool WaitDrained(std::uint64_t deadline);
  // From now on a pass ends after the record it is sending; a post is
  // refused. The stop (Stop) follows.
  void BeginStop();

 protected:
  TWebPostWorker(std::string sName, std::filesystem::path recoveryFile);
  bool Stopping() const;
  // The list under its lock.
  std::unique_ptr<TPostMsg> TakeFirst();
  void Queue(std::unique_ptr<TPostMsg> rec);
  // Tells the drain waiters that the lists may have changed.
  void NotifyDrain();
  // Records of a list other than the post list for the recovery file, and
  // one such record read back (THttpPostThread's script requests).
  virtual void ExtraRecovery(std::vector<TWebRecoveryRec>&) {}
  virtual void RestoreExtra(TWebRecoveryRec&) {}
  // Loads the recovery file (OnBegin) / writes what is left (OnEnd).
  void RestoreRecovery();
  void SaveRecovery();

  std::string m_sName;

 private:
  std::filesystem::path m_recovery;
  mutable std::mutex m_mu;
  std::deque<std::unique_ptr<TPostMsg>> m_MsgList;
  bool m_stopping = false;
  std::condition_variable m_drained;
  std::mutex m_drainMu;
};

}  // namespace quarn
