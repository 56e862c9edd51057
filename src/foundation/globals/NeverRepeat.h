#pragma once
// Counters whose numbers must never be handed out twice, not even after a
// crash (item make indexes, tokens). Each counter reserves a block of numbers
// ahead and writes the end of the reserved range (its high-water mark) to the
// mark file, atomically, before any number of the block is handed out. A
// restart continues above the highest mark written, whatever the database's
// last saved value says.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace quarn {

// The mark file (".\NumberMark.ini"): one key per counter in section "Reserved".
class TCounterMarkFile {
 public:
  explicit TCounterMarkFile(std::filesystem::path path);
  // Reads the marks written before; a missing file gives none. A malformed
  // value is logged and ignored.
  void Load();
  // The mark last written for a counter, or -1.
  std::int64_t Mark(const std::string& name) const;
  // Records and writes a mark; false (logged) when the file cannot be written.
  bool Persist(const std::string& name, std::int64_t mark);
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
  mutable std::mutex m_mu;
  std::map<std::string, std::int64_t> m_marks;
  bool m_failSaid = false;  // a failed write was logged; the next ones are not until one succeeds (m_mu)
};

class TNeverRepeatCounter {
 public:
  // `initial` is the last number taken as used; `block` numbers are reserved
  // per write of the mark file; `maxValue` is the largest number it may give.
  TNeverRepeatCounter(std::string name, std::int64_t initial, std::int64_t block,
                      std::int64_t maxValue = INT32_MAX);

  // Binds the mark file and continues above its mark. Without a file the
  // counter only draws (tests, cross server).
  void Attach(TCounterMarkFile* marks);
  // Raises the last used number to at least `v` (the value the database kept).
  void RaiseTo(std::int64_t v);
  // The next number: one atomic step; waits only while a new block is written.
  std::int64_t Next();
  // Writes the exact last used number as the mark (every stop path calls it).
  bool PersistAtStop();

  std::int64_t Current() const { return m_cur.load(); }
  std::int64_t Reserved() const { return m_reserved.load(); }
  std::uint64_t PersistFailures() const { return m_failures.load(); }
  const std::string& Name() const { return m_name; }

 private:
  void Reserve(std::int64_t needed);

  const std::string m_name;
  const std::int64_t m_block;
  const std::int64_t m_max;
  std::atomic<std::int64_t> m_cur;
  std::atomic<std::int64_t> m_reserved{-1};  // -1: not attached, nothing to persist
  std::atomic<std::uint64_t> m_failures{0};
  std::mutex m_mu;  // held while a block is reserved and written
  std::uint64_t m_retryAfter = 0;  // tick before which a failed write is not retried (m_mu)
  bool m_failSaid = false;         // a failed reserve was logged, none since succeeded (m_mu)
  TCounterMarkFile* m_marks = nullptr;
};

// The process's two never-repeat counters (item make indexes and tokens).
TNeverRepeatCounter& ItemNumberCounter();
TNeverRepeatCounter& TokenNumberCounter();

// Opens ".\NumberMark.ini" below the program directory and attaches both
// counters (start-up, before numbers are drawn).
void OpenNumberMarks();
// Writes the exact last numbers of both counters (stop sequence, signal stop).
void SaveNumberMarks();
// Detaches both counters and closes the mark file.
void CloseNumberMarks();

}  // namespace quarn
