#pragma once
// The mails other threads hand to the SQL worker (request 1018): queued,
// then written by the worker's tick through the mail store, newest first.
// A mail whose connection failed stays queued (in order) for the next
// tick; one the database refuses is logged and dropped. Until the mail
// store is installed the mails wait (said once).
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "database/sql/SqlConnection.h"
#include "foundation/records/SharedRecords.h"

namespace quarn {

class TDbThread;

class TDbMails {
 public:
  using TWriter = std::function<TSqlStatus(TDbThread&, const TMailInfo&)>;
  // Registers 1018 (lParam must be 0; another is logged and its record
  // freed), the tick's mail step and a last write at the worker's end.
  void Install(TDbThread& db);
  // The mail store's AddMail (any thread; empty: none).
  void SetWriter(TWriter writer);
  void Add(std::unique_ptr<TMailInfo> mail);
  std::size_t Count() const;
  // The queued mails the next tick can write (none without a writer).
  std::size_t Writable() const;
  // One pass over the queue (the tick's step).
  void WriteQueued(TDbThread& db);

 private:
  mutable std::mutex m_mu;
  std::vector<std::unique_ptr<TMailInfo>> m_list;  // arrival order
  TWriter m_writer;
  bool m_saidNoWriter = false;
};

}  // namespace quarn
