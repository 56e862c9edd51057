/*
 * Keeps the integer-keyed values in memory, where every read is answered, and passes saved changes
 * to a TKvWriter that stores them later. The constructor fills the map from the table and then
 * hands the same connection to the writer. Public methods take m_mu themselves, and changes are
 * queued while it is still held, so the queue sees them in the order the map did. Each entry
 * remembers its waiting copy and whether a row may exist for it, which decides between merging,
 * queueing and deleting.
 */
#include "database/kv/O2OStore.h"

#include <utility>

#include "foundation/Log.h"

namespace quarn {
namespace {

constexpr const char* kO2OTable = "O2OTb";
constexpr const char* kO2OName = "TO2OMgr";

}  // namespace

TO2OMgr::TO2OMgr(TOptions o) {
  std::unique_ptr<ISqlConnection> conn = o.connect ? o.connect() : nullptr;
  if (conn && conn->Open()) {
    m_loadOk = LoadKvTable(*conn, kO2OTable, kO2OName, false, KvCurrDay(), [this](TKvRow&& r) {
      // The address and the id are read before the row is moved from. If two rows share an
      // address, try_emplace keeps the first one read. m_maxId still covers both, as new ids count
      // on from it.
      const TAddr a = AddrOf(r);
      if (r.id > m_maxId) m_maxId = r.id;
      m_map.try_emplace(a, TEntry(std::move(r))).first->second.inDb = true;
    });
  } else {
    OutErrorLog(std::string("[") + kO2OName + "] no database: values are kept in memory until it answers");
  }
  TKvWriter::TOptions w;
  w.table = kO2OTable;
  w.name = kO2OName;
  w.connect = o.connect;
  w.retryMs = o.retryMs;
  w.drainMs = o.drainMs;
  w.dumpDir = o.dumpDir;
  // The connection is passed on even if it is null or failed to open; the writer then tries to
  // connect on its first batch.
  m_writer = std::make_unique<TKvWriter>(std::move(w), std::move(conn));
}

TO2OMgr::~TO2OMgr() { m_writer->Stop(); }

// Returns a copy made under the lock, so the caller can keep it while other threads change the
// entry.
std::optional<TO2ORec> TO2OMgr::GetKvRec(std::int32_t app, std::int64_t obj, std::int64_t key) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find({app, obj, key});
  if (it == m_map.end()) return std::nullopt;
  return it->second;
}

// On a missing key the outputs are left as they were, so callers may preset defaults.
bool TO2OMgr::GetKValue(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t& value,
                        std::int32_t& p1) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find({app, obj, key});
  if (it == m_map.end()) return false;
  value = it->second.Value;
  p1 = it->second.P[0];
  return true;
}

bool TO2OMgr::GetKValue(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t& value) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find({app, obj, key});
  if (it == m_map.end()) return false;
  value = it->second.Value;
  return true;
}

bool TO2OMgr::GetKValuePs(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t& value,
                          std::string& ps) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find({app, obj, key});
  if (it == m_map.end()) return false;
  value = it->second.Value;
  ps = it->second.PS;
  return true;
}

void TO2OMgr::QueueCopy(const TO2ORec& rec, std::int32_t type) { m_writer->Queue(type, rec); }

// inDb is set when the copy is queued, not when it is written, so a delete that follows at once is
// queued too. Keeping the returned slot lets later saves merge: three saves before the writer
// takes the queue become one statement with the third value.
void TO2OMgr::QueueLatest(TEntry& e, std::int32_t type) {
  e.inDb = true;
  e.queued = m_writer->QueueLatest(type, e, e.queued);
}

// The caller must hold m_mu, which is not recursive. An address already in use gives -1 and
// changes nothing; otherwise the record gets the next id, whatever id it came with.
int TO2OMgr::AddLocked(const TO2ORec& rec) {
  const TAddr a = AddrOf(rec);
  if (m_map.count(a)) return -1;
  TO2ORec copy = rec;
  copy.id = ++m_maxId;
  copy.PS = KvCutText(copy.PS, kO2OMaxPs);
  TEntry& e = m_map.emplace(a, TEntry(std::move(copy))).first->second;
  // An unsaved value lives in memory only, yet it already has its id for a later save.
  if (e.SaveDB) QueueLatest(e, 1);
  return 0;
}

int TO2OMgr::AddKv(const TO2ORec& rec) {
  std::lock_guard<std::mutex> g(m_mu);
  return AddLocked(rec);
}

int TO2OMgr::DeleteKv(const TO2ORec& rec) {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find(AddrOf(rec));
  if (it == m_map.end()) return -1;
  // A delete is appended, never merged, so it runs after any insert of the same row still waiting.
  // inDb also catches a value that was saved once and later set with save off.
  if (rec.SaveDB || it->second.inDb) QueueCopy(it->second, 3);  // the stored copy knows its row id
  m_map.erase(it);
  return 0;
}

void TO2OMgr::Set(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t value, const std::int32_t* p1,
                  const std::string* ps, bool save) {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find({app, obj, key});
  if (it != m_map.end()) {
    // Edited in place: the queue takes the one copy.
    TEntry& rec = it->second;
    // With save off only the memory changes, and a row already stored keeps its older values. With
    // save on, type 2 also suits an entry never stored before, since the writer inserts when its
    // update finds no row.
    rec.SaveDB = save;
    rec.Value = value;
    if (p1) rec.P[0] = *p1;
    if (ps) rec.PS = KvCutText(*ps, kO2OMaxPs);
    if (save) QueueLatest(rec, 2);
    return;
  }
  TO2ORec rec;
  rec.Appid = app;
  rec.Objid = obj;
  rec.nKey = key;
  rec.Value = value;
  rec.SaveDB = save;
  if (p1) rec.P[0] = *p1;
  // Not cut here, because AddLocked cuts the text of each record it adds.
  if (ps) rec.PS = *ps;
  AddLocked(rec);
}

void TO2OMgr::SetKValue(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t value, std::int32_t p1,
                        bool save) {
  Set(app, obj, key, value, &p1, nullptr, save);
}

void TO2OMgr::SetKValue(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t value, bool save) {
  Set(app, obj, key, value, nullptr, nullptr, save);
}

void TO2OMgr::SetKValuePS(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t value,
                          const std::string& ps, bool save) {
  Set(app, obj, key, value, nullptr, &ps, save);
}

std::int32_t TO2OMgr::MaxId() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_maxId;
}

std::size_t TO2OMgr::Count() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_map.size();
}

std::optional<std::int64_t> TO2OMgr::GetKv(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey) {
  std::int64_t v = 0;
  if (!GetKValue(nApp, static_cast<std::int64_t>(nObj), nKey, v)) return std::nullopt;
  return v;
}

// The cast to 64 bits selects the other overload; without it this method would call itself without
// end.
void TO2OMgr::SetKValue(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey, std::int64_t nValue, bool boSave) {
  SetKValue(nApp, static_cast<std::int64_t>(nObj), nKey, nValue, boSave);
}

void TO2OMgr::SetKValuePS(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey, std::int64_t nValue,
                          const std::string& sValue, bool boSave) {
  SetKValuePS(nApp, static_cast<std::int64_t>(nObj), nKey, nValue, sValue, boSave);
}

void TO2OMgr::DeleteKv(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey) {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find({nApp, static_cast<std::int64_t>(nObj), nKey});
  if (it == m_map.end()) return;
  if (it->second.SaveDB || it->second.inDb) QueueCopy(it->second, 3);
  m_map.erase(it);
}

bool TO2OMgr::GetKValuePs(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey, std::int64_t& nValue,
                          std::string& sValue) {
  // The const view leaves only the 64-bit overload to choose from. On the non-const object the
  // call would be ambiguous, as one overload fits the object better and the other fits the
  // argument.
  return std::as_const(*this).GetKValuePs(nApp, static_cast<std::int64_t>(nObj), nKey, nValue, sValue);
}

}  // namespace quarn
