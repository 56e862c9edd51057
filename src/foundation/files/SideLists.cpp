/*
 * Keeps several small text lists in memory and moves them between their files and the callers. The
 * loads here parse into local data first and take the list's mutex only to store the result, so a
 * failed read leaves the current list as it was. The two name and number lists also remember the
 * encoding found by the last load, which their saves use again. Saves build their lines under the
 * lock and touch the disk after releasing it. Readers get copies, except that notices are shared
 * through a pointer and WithMonDrop edits a record in place.
 */
#include "foundation/files/SideLists.h"

#include <atomic>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/CsvReader.h"
#include "foundation/files/TextLines.h"

namespace quarn {
namespace {

bool IsFieldSep(char c) { return c == ' ' || c == '/' || c == ',' || c == '\t'; }

// Next field of a line; runs of separators count as one.
std::string_view NextField(std::string_view& rest) {
  size_t b = 0;
  while (b < rest.size() && IsFieldSep(rest[b])) ++b;
  size_t e = b;
  while (e < rest.size() && !IsFieldSep(rest[e])) ++e;
  // The field is a view into the caller's line, so it must be copied before that line goes away.
  std::string_view f = rest.substr(b, e - b);
  // The separator after the field stays in `rest` and is skipped by the next call: "Ring / 5"
  // gives "Ring", leaves " / 5", then gives "5".
  rest.remove_prefix(e);
  return f;
}

// Reads a "name, number" file; Missing creates it empty.
template <class Fn>
bool LoadNameNumberFile(const std::string& path, TTextEncoding& enc, Fn&& add) {
  std::vector<std::string> lines;
  if (!LoadListLines(path, lines, enc)) return false;
  for (auto& l : lines) {
    std::string name;
    std::int32_t n;
    if (ParseNameNumberLine(l, name, n)) add(std::move(name), n);
  }
  return true;
}

}  // namespace

// On false, `name` and `number` keep their old values, since both are assigned only after every
// test has passed.
bool ParseNameNumberLine(std::string_view line, std::string& name, std::int32_t& number) {
  std::string_view rest = TrimBlanks(line);
  if (rest.empty() || rest.front() == ';') return false;
  std::string_view n = NextField(rest);
  std::string_view v = NextField(rest);
  // A missing or unreadable number becomes -1, so it is turned away by the same test as a negative
  // one. The reset after a failed parse discards whatever the parser may have left in `value`.
  std::int32_t value = -1;
  if (!TryStrToInt32(v, value)) value = -1;
  if (n.empty() || value < 0) return false;
  name = std::string(n);
  number = value;
  return true;
}

int IsValidLine(std::string_view s) {
  // Blank lines are tested before the length, so a single space gives 1 while a lone "x" gives 0.
  if (TrimBlanks(s).empty()) return 1;
  if (s.size() < 2) return 0;
  return (s[0] == '/' && s[1] == '/') ? 2 : 0;
}

// The name lists are built from m_envirDir, so that member has to stay declared before them in the
// class. The notice list starts as an empty vector rather than a null pointer, so LineNoticeList
// can be dereferenced before the first load.
TSideLists::TSideLists(std::string envirDir, std::string noticeDir)
    : m_envirDir(FolderPath(envirDir)),
      m_noticeDir(FolderPath(noticeDir)),
      m_UnMasterList(m_envirDir, "UnMaster.txt"),
      m_UnForceMasterList(m_envirDir, "UnForceMaster.txt"),
      m_DenyChrNameList(m_envirDir, "DenyChrNameList.txt"),
      m_LineNoticeList(std::make_shared<const std::vector<std::string>>()) {}

std::string TSideLists::EnvirFile(std::string_view name) const { return FileInFolder(m_envirDir, name); }
std::string TSideLists::NoticeFile(std::string_view name) const { return FileInFolder(m_noticeDir, name); }

// ---- monster drop limits ----

bool TSideLists::LoadMonDropLimitList() {
  std::vector<std::pair<std::string, TMonDrop>> fresh;
  TTextEncoding enc = TTextEncoding::Gbk;
  bool ok = LoadNameNumberFile(EnvirFile("MonDropLimitList.txt"), enc, [&](std::string name, std::int32_t n) {
    TMonDrop d;
    // The cut copy has to be taken before `name` is moved into the entry below.
    d.sItemName = std::string(CutGbk(name, kMonDropNameBytes));
    d.nCountLimit = n;
    fresh.emplace_back(std::move(name), std::move(d));
  });
  if (!ok) return false;
  std::lock_guard<std::mutex> g(m_dropLock);
  // The new records start with nDropCount and nNoDropCount at 0, so a reload also discards the
  // counts gathered in the old ones.
  m_MonDropLimitList = std::move(fresh);
  m_dropEncoding = enc;
  return true;
}

// Only the name and the limit are written; the two counters live in memory alone.
bool TSideLists::SaveMonDropLimitList() const {
  std::vector<std::string> lines;
  TTextEncoding enc;
  {
    std::lock_guard<std::mutex> g(m_dropLock);
    // The full name, not the record's cut copy: a long name must survive a save.
    for (auto& [name, d] : m_MonDropLimitList) lines.push_back(name + "\t" + std::to_string(d.nCountLimit));
    enc = m_dropEncoding;
  }
  return SaveTextLines(EnvirFile("MonDropLimitList.txt"), lines, enc);
}

std::vector<std::pair<std::string, TMonDrop>> TSideLists::MonDropLimitList() const {
  std::lock_guard<std::mutex> g(m_dropLock);
  return m_MonDropLimitList;
}

// sItemName is worked out again from each full name, so callers need not fill it in. The stored
// encoding is left alone, and a later save still uses the one from the last load.
void TSideLists::SetMonDropLimitList(std::vector<std::pair<std::string, TMonDrop>> list) {
  for (auto& [name, d] : list) d.sItemName = std::string(CutGbk(name, kMonDropNameBytes));
  std::lock_guard<std::mutex> g(m_dropLock);
  m_MonDropLimitList = std::move(list);
}

// `fn` runs with m_dropLock held, and the mutex is not recursive: calling another drop limit
// method of this object from inside it would lock twice. The record reference must not be kept
// after `fn` returns.
bool TSideLists::WithMonDrop(std::string_view itemName, const std::function<void(TMonDrop&)>& fn) {
  std::lock_guard<std::mutex> g(m_dropLock);
  for (auto& [name, d] : m_MonDropLimitList) {
    if (SameTextAscii(name, itemName)) {
      fn(d);
      return true;
    }
  }
  return false;
}

// ---- take-off list ----

bool TSideLists::LoadDisableTakeOffList() {
  std::vector<std::pair<std::string, std::int32_t>> fresh;
  TTextEncoding enc = TTextEncoding::Gbk;
  bool ok = LoadNameNumberFile(EnvirFile("DisableTakeOffList.txt"), enc,
                               [&](std::string name, std::int32_t n) { fresh.emplace_back(std::move(name), n); });
  if (!ok) return false;
  std::lock_guard<std::mutex> g(m_takeOffLock);
  m_DisableTakeOffList = std::move(fresh);
  m_takeOffEncoding = enc;
  return true;
}

// Entries are written in list order over the old record lines. With "; note", "Ring 5", "Belt 7"
// in the file and only Ring left in the list, the result is "; note" and "Ring", tab, "5".
bool TSideLists::SaveDisableTakeOffList() const {
  std::vector<std::string> lines;
  TTextEncoding enc;
  {
    std::lock_guard<std::mutex> g(m_takeOffLock);
    for (auto& [name, idx] : m_DisableTakeOffList) lines.push_back(name + "\t" + std::to_string(idx));
    enc = m_takeOffEncoding;
  }
  // The file's comments and other lines no entry reads from stay.
  return SaveListKeepingNotes(EnvirFile("DisableTakeOffList.txt"), [](const std::string& line) {
    std::string name;
    std::int32_t n = 0;
    // Loading uses the same parser, so exactly the lines that a load would take as entries are
    // replaced. The parsed values themselves are not needed.
    return ParseNameNumberLine(line, name, n);
  }, lines, enc);
}

std::vector<std::pair<std::string, std::int32_t>> TSideLists::DisableTakeOffList() const {
  std::lock_guard<std::mutex> g(m_takeOffLock);
  return m_DisableTakeOffList;
}

void TSideLists::SetDisableTakeOffList(std::vector<std::pair<std::string, std::int32_t>> list) {
  std::lock_guard<std::mutex> g(m_takeOffLock);
  m_DisableTakeOffList = std::move(list);
}

// Compares the number only; the name beside it plays no part in the answer.
bool TSideLists::InDisableTakeOffList(std::int32_t nItemIdx) const {
  std::lock_guard<std::mutex> g(m_takeOffLock);
  for (auto& e : m_DisableTakeOffList)
    if (e.second == nItemIdx) return true;
  return false;
}

// ---- line notices ----

bool TSideLists::LoadLineNotice(const std::string& fileName) {
  std::vector<std::string> lines;
  if (LoadTextLines(fileName, lines) != TTextLoad::Ok) return false;
  auto fresh = std::make_shared<std::vector<std::string>>();
  fresh->reserve(lines.size());
  for (auto& l : lines) {
    std::string_view t = TrimBlanks(l);
    // Notices are stored trimmed and blank lines are dropped, but a line starting with ";" is kept
    // as a notice.
    if (!t.empty()) fresh->emplace_back(t);
  }
  std::lock_guard<std::mutex> g(m_noticeLock);
  // Only the pointer is swapped. A reader still holding the former list keeps it alive until it
  // lets go.
  m_LineNoticeList = std::move(fresh);
  return true;
}

std::shared_ptr<const std::vector<std::string>> TSideLists::LineNoticeList() const {
  std::lock_guard<std::mutex> g(m_noticeLock);
  return m_LineNoticeList;
}

// ---- dummy names ----

int TSideLists::LoadDummyName() {
  std::vector<std::string> lines;
  // A result of 0 can mean an unread file or one without names; in both cases the names already
  // held stay.
  if (LoadTextLines(EnvirFile("DummyNameList.txt"), lines) != TTextLoad::Ok) return 0;
  int added = 0;
  std::lock_guard<std::mutex> g(m_dummyLock);
  for (auto& l : lines) {
    // The raw line is tested and stored, so blanks around a name remain part of it.
    if (l.empty() || l[0] == ';') continue;
    m_sDummyNameList.push_back(l);
    ++added;
  }
  return added;
}

std::vector<std::string> TSideLists::DummyNameList() const {
  std::lock_guard<std::mutex> g(m_dummyLock);
  return m_sDummyNameList;
}

namespace {
std::atomic<TSideLists*> g_ServiceSideLists{nullptr};
}  // namespace

// The acquire load pairs with the release store below: a thread that sees the pointer also sees
// the object as it was when published. The pointer does not own the object.
TSideLists* ServiceSideLists() { return g_ServiceSideLists.load(std::memory_order_acquire); }
void SetServiceSideLists(TSideLists* p) { g_ServiceSideLists.store(p, std::memory_order_release); }

}  // namespace quarn
