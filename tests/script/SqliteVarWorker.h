#pragma once
// A small SQLite-backed stand-in for the database worker's sorted-variable
// cache, used by the preload tests until the game database workers exist:
// loads are queued to its own thread, once per variable name, with the
// name bound as a parameter; a database error is logged and dropped.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "script/QuestLine.h"

struct sqlite3;

namespace quarn::test {

class TSqliteVarWorker final : public IVarPreloader {
 public:
  // Opens (creating) the database file and its two tables.
  explicit TSqliteVarWorker(const std::string& path);
  ~TSqliteVarWorker() override;
  void LoadVarFormDB(const std::string& sVarName) override;  // queued
  // Waits (bounded) until the queue is empty and the worker idle.
  bool WaitIdle(int ms = 30000);
  // The sorted list of a variable: (character name, value), highest first.
  std::vector<std::pair<std::string, long long>> Sorted(const std::string& name);
  int QueriesRun();
  void Exec(const std::string& sql);  // test set-up
  long long CountRows(const std::string& table);

 private:
  void Run();
  void Load(const std::string& name);
  sqlite3* m_db = nullptr;
  std::mutex m_lock;
  std::condition_variable m_cv, m_idleCv;
  std::deque<std::string> m_queue;
  bool m_busy = false, m_stop = false;
  int m_queries = 0;
  std::map<std::string, std::vector<std::pair<std::string, long long>>> m_sorted;
  std::thread m_thread;
};

}  // namespace quarn::test
