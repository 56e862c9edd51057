/*
 * Next draws with one atomic add and compares the result with m_reserved; only a number above it
 * enters Reserve, which locks the counter and writes a higher mark through TCounterMarkFile.
 * Attach links the two: it lifts the counter to the stored mark and leaves nothing reserved, so
 * the first draw writes. Locks are taken in the order g_marksMu, the counter's m_mu, the file's
 * m_mu. OpenNumberMarks must run before drawing, and SaveNumberMarks before CloseNumberMarks,
 * since a detached counter persists nothing.
 */
#include "foundation/globals/NeverRepeat.h"

#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/IniDoc.h"

namespace quarn {
namespace {
constexpr const char* kReservedSection = "Reserved";
constexpr Tick kRetryMs = 1000;  // after a failed write, draws go on for this long before retrying

// The rename of the mark file reaches the disk with its folder.
void SyncDir(const std::filesystem::path& file) {
  // A bare file name has no parent path, so the current folder is synced instead.
  auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
}  // namespace

TCounterMarkFile::TCounterMarkFile(std::filesystem::path path) : m_path(std::move(path)) {}

void TCounterMarkFile::Load() {
  std::lock_guard<std::mutex> g(m_mu);
  m_marks.clear();
  TIniDoc ini;
  std::string err;
  // The marks were cleared first, so a failed load leaves none and Mark answers -1 for each name.
  // An empty err means there is nothing to report.
  if (!ini.LoadFile(m_path.string(), &err)) {
    if (!err.empty()) OutErrorLog("NumberMark: " + err);
    return;
  }
  for (const std::string& name : ini.Keys(kReservedSection)) {
    auto text = ini.Get(kReservedSection, name);
    if (!text) continue;
    auto v = ParseInt64(*text);
    if (!v || *v < 0) {
      OutErrorLog("NumberMark: bad value for " + std::string(name) + " in " + m_path.string() +
                  ": \"" + *text + "\"");
      continue;
    }
    m_marks[name] = *v;
  }
}

std::int64_t TCounterMarkFile::Mark(const std::string& name) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_marks.find(name);
  return it == m_marks.end() ? -1 : it->second;
}

// Rewrites the whole file from m_marks, so the other counter's mark is carried along. The new mark
// may be lower than the old one, as when PersistAtStop gives back the unused rest of a block.
bool TCounterMarkFile::Persist(const std::string& name, std::int64_t mark) {
  std::lock_guard<std::mutex> g(m_mu);
  auto old = m_marks.find(name);
  std::int64_t prev = old == m_marks.end() ? -1 : old->second;
  m_marks[name] = mark;
  TIniDoc ini;
  for (auto& [k, v] : m_marks) ini.Set(kReservedSection, k, std::to_string(v));
  std::string err;
  if (ini.SaveFile(m_path.string(), 0644, &err)) {
    SyncDir(m_path);
    m_failSaid = false;
    return true;
  }
  // Written on every reserve and every 10 s: a full disk is logged once.
  if (!m_failSaid) OutErrorLog("NumberMark: " + err);
  m_failSaid = true;
  // Puts the old mark back so that m_marks keeps matching the file; otherwise the other counter's
  // next successful write would also save this refused mark.
  if (prev < 0) m_marks.erase(name); else m_marks[name] = prev;
  return false;
}

TNeverRepeatCounter::TNeverRepeatCounter(std::string name, std::int64_t initial, std::int64_t block,
                                         std::int64_t maxValue)
    : m_name(std::move(name)), m_block(block > 0 ? block : 1), m_max(maxValue), m_cur(initial) {
  // With INT64_MAX as the reserved end, an unattached counter does not enter Reserve from Next.
  m_reserved.store(INT64_MAX);
}

void TNeverRepeatCounter::Attach(TCounterMarkFile* marks) {
  std::lock_guard<std::mutex> g(m_mu);
  m_marks = marks;
  if (!marks) {
    m_reserved.store(INT64_MAX);
    return;
  }
  // A missing mark is -1, which leaves a counter that starts at 0 or above unchanged.
  RaiseTo(marks->Mark(m_name));
  // Nothing above the current value is reserved yet: the next draw writes a block.
  m_reserved.store(m_cur.load());
}

void TNeverRepeatCounter::RaiseTo(std::int64_t v) {
  std::int64_t cur = m_cur.load();
  // A failed exchange reloads cur, so the loop ends as soon as another thread has brought the
  // counter to v or beyond.
  while (cur < v && !m_cur.compare_exchange_weak(cur, v)) {
  }
}

std::int64_t TNeverRepeatCounter::Next() {
  std::int64_t v = m_cur.fetch_add(1) + 1;
  if (v > m_max) {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
      OutErrorLog("counter " + m_name + " passed its largest value " + std::to_string(m_max));
  }
  if (v > m_reserved.load(std::memory_order_acquire)) Reserve(v);
  return v;
}

// With block 1000 and a fresh counter at 0, the first draw is 1 and the mark becomes 1001; draws
// up to 1001 need no write, and 1002 writes 2002. After a crash at 500 the restart continues with
// 1002, so 501 to 1001 are skipped rather than risked.
void TNeverRepeatCounter::Reserve(std::int64_t needed) {
  std::lock_guard<std::mutex> g(m_mu);
  // Another thread may have reserved far enough while this one waited for the lock.
  if (needed <= m_reserved.load() || !m_marks) return;
  if (m_retryAfter != 0 && !TickReached(GetTickCount64(), m_retryAfter)) return;
  // Other threads may have drawn past needed meanwhile; the mark has to cover their numbers too.
  std::int64_t base = std::max(needed, m_cur.load());
  // Near the top the mark is held at m_max: with 2147483647 and block 1000, a base of 2147483000
  // gives 2147483647. Comparing against m_max - m_block avoids adding first.
  std::int64_t mark = base > m_max - m_block ? std::max(base, m_max) : base + m_block;
  if (m_marks->Persist(m_name, mark)) {
    m_retryAfter = 0;
    m_failSaid = false;
    // Stored only after the file write succeeded; the release pairs with the acquire load in Next.
    m_reserved.store(mark, std::memory_order_release);
    return;
  }
  // The number is still handed out (the game cannot stop making items), but
  // the failure is counted and logged; the write is retried shortly.
  m_failures.fetch_add(1);
  m_retryAfter = GetTickCount64() + kRetryMs;
  if (m_failSaid) return;
  m_failSaid = true;
  OutErrorLog("counter " + m_name + ": reserved mark not written, numbers above " +
              std::to_string(m_reserved.load()) + " are not yet safe across a crash");
}

bool TNeverRepeatCounter::PersistAtStop() {
  std::lock_guard<std::mutex> g(m_mu);
  if (!m_marks) return true;
  std::int64_t c = m_cur.load();
  if (!m_marks->Persist(m_name, c)) {
    m_failures.fetch_add(1);
    return false;
  }
  // Lowered together with the mark, so a later draw goes through Reserve again.
  m_reserved.store(c, std::memory_order_release);
  return true;
}

TNeverRepeatCounter& ItemNumberCounter() {
  static TNeverRepeatCounter c("ItemNumber", 0, 1000);
  return c;
}

TNeverRepeatCounter& TokenNumberCounter() {
  // The initial value counts as used, so without a higher mark the first token is 10001.
  static TNeverRepeatCounter c("TokenNumber", 10000, 1000);
  return c;
}

namespace {
std::mutex g_marksMu;
std::unique_ptr<TCounterMarkFile> g_marks;
}  // namespace

void OpenNumberMarks() {
  std::lock_guard<std::mutex> g(g_marksMu);
  auto marks = std::make_unique<TCounterMarkFile>(ProgramPath(".\\NumberMark.ini"));
  // Load has to come before Attach, which reads the marks.
  marks->Load();
  ItemNumberCounter().Attach(marks.get());
  TokenNumberCounter().Attach(marks.get());
  // Moving the pointer does not move the object, so the attached addresses stay valid. On a
  // repeated call the old file is freed only after both counters point to the new one.
  g_marks = std::move(marks);
}

void SaveNumberMarks() {
  ItemNumberCounter().PersistAtStop();
  TokenNumberCounter().PersistAtStop();
}

void CloseNumberMarks() {
  std::lock_guard<std::mutex> g(g_marksMu);
  // Both counters let go of the file before it is freed.
  ItemNumberCounter().Attach(nullptr);
  TokenNumberCounter().Attach(nullptr);
  g_marks.reset();
}

}  // namespace quarn
