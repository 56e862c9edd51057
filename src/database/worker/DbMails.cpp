/*
 * Passes mails from the threads that add them to the database through one list guarded by m_mu.
 * Request 1018 and direct Add calls append to the list; the worker's tick, and one last pass at
 * its end, drain it through the installed writer. The lock is held only to touch the list or the
 * writer, not while a mail is written, so Add does not wait for SQL.
 */
#include "database/worker/DbMails.h"

#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

void TDbMails::SetWriter(TWriter writer) {
  std::lock_guard<std::mutex> g(m_mu);
  m_writer = std::move(writer);
}

void TDbMails::Add(std::unique_ptr<TMailInfo> mail) {
  if (!mail) return;
  std::lock_guard<std::mutex> g(m_mu);
  m_list.push_back(std::move(mail));
}

std::size_t TDbMails::Count() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_list.size();
}

std::size_t TDbMails::Writable() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_writer ? m_list.size() : 0;
}

void TDbMails::WriteQueued(TDbThread& db) {
  std::vector<std::unique_ptr<TMailInfo>> list;
  TWriter writer;
  {
    std::lock_guard<std::mutex> g(m_mu);
    if (m_list.empty()) return;
    if (!m_writer) {
      if (!m_saidNoWriter) OutErrorLog("TDbThread: the mail store is not installed; queued mails wait");
      m_saidNoWriter = true;
      return;
    }
    // Taking the whole list and a copy of the writer lets both be changed by other threads during
    // the pass.
    list.swap(m_list);
    writer = m_writer;
  }
  // Newest first, as the queue has always been written.
  std::size_t left = list.size();
  while (left > 0) {
    const TMailInfo& m = *list[left - 1];
    // A writer that throws leaves this value in place, so its mail is dropped instead of being
    // retried on every tick.
    TSqlStatus st = TSqlStatus::Refused;
    try {
      st = writer(db, m);
    } catch (const std::exception& e) {
      OutErrorLog("TDbThread.AddMail", e);
    }
    if (st == TSqlStatus::Lost) break;
    if (st == TSqlStatus::Refused) OutErrorLog("TDbThread.AddMail: the mail to " + m.sUserID + " was refused; dropped");
    --left;
  }
  if (left == 0) return;
  // The connection failed: what was not written goes back before anything
  // queued meanwhile.
  std::lock_guard<std::mutex> g(m_mu);
  // Unwritten mails are the front part: with A, B, C queued, C written and B lost, left is 2, and
  // a D added meanwhile gives A, B, D.
  list.resize(left);
  for (auto& m : m_list) list.push_back(std::move(m));
  m_list.swap(list);
}

void TDbMails::Install(TDbThread& db) {
  db.Register(static_cast<std::uint32_t>(TM_ADDMAIL), {[this](TDbThread&, std::uint64_t l, void* p) {
                                                         if (l != 0) {
                                                           OutErrorLog("TDbThread: a mail request with lParam " +
                                                                       std::to_string(l) + " was ignored");
                                                           return TDbResult::Done;  // the worker frees it
                                                         }
                                                         auto* m = static_cast<TMailInfo*>(p);
                                                         // The worker still frees p, so the queue takes its
                                                         // contents into a record of its own.
                                                         if (m) Add(std::make_unique<TMailInfo>(std::move(*m)));
                                                         return TDbResult::Done;
                                                       },
                                                       TDbRecord::Worker, &DbFreeRecord<TMailInfo>});
  db.SetTickWork(TDbThread::TTickStep::Mails, [this](TDbThread& t) { WriteQueued(t); },
                 [this] { return static_cast<int>(Writable()); });
  db.AddOnEnd([this](TDbThread& t) {
    WriteQueued(t);
    if (const std::size_t n = Count()) OutErrorLog("TDbThread: " + std::to_string(n) + " queued mails were not written");
  });
}

}  // namespace quarn
