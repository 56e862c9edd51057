/*
 * Answers look-ups from a map filled once from the table, and hands changes marked for saving to a
 * TKvWriter as copies of the row. Reads and writes take m_mu first; AddLocked, EditLocked and
 * QueueCopy expect it to be held. Set chooses between adding and editing, and the copies carry
 * type 1 for an add, 2 for an edit and 3 for a delete. The constructor loads before it builds the
 * writer, so new ids continue above the highest one loaded. The writer's give-up callback uses
 * this object, so the destructor stops the writer while the members still exist.
 */
#include "database/kv/StrO2OStore.h"

#include <algorithm>
#include <atomic>
#include <ctime>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"

namespace quarn {
namespace {

constexpr const char* kStrO2OTable = "O2OStrTb";
constexpr const char* kStrO2OName = "TStrO2OMgr";
constexpr const char* kStrO2OLogDir = "dbopeTStrO2OMgr";
constexpr std::int64_t kStrO2OLogSeqRoom = 100000;

// Numbers the managers made in this process; each puts its number into its log file names.
std::atomic<std::int64_t> g_strO2OInstances{0};

}  // namespace

std::string TStrO2OMgr::StoredKey(const std::string& key) { return KvCutText(key, kStrO2OMaxKey); }

// Look-ups and inserts all build their address here, so keys that differ only in letter case or
// after the cut reach one slot: "Door" and "DOOR" are the same address. The record keeps its own
// spelling.
TStrO2OMgr::TAddr TStrO2OMgr::AddrOf(std::int32_t app, std::int64_t obj, const std::string& key) {
  return {app, obj, UpperAscii(StoredKey(key))};
}

TStrO2OMgr::TStrO2OMgr(TOptions o) : m_o(std::move(o)) {
  const std::int64_t instance = ++g_strO2OInstances;
  std::unique_ptr<ISqlConnection> conn = m_o.connect ? m_o.connect() : nullptr;
  if (conn && conn->Open()) {
    m_loadOk = LoadKvTable(*conn, kStrO2OTable, kStrO2OName, true, KvCurrDay(), [this](TKvRow&& r) {
      r.sKey = StoredKey(r.sKey);
      // Counted before the insert, so a row dropped as a duplicate still reserves its id.
      if (r.id > m_maxId) m_maxId = r.id;
      TAddr a = AddrOf(r.Appid, r.Objid, r.sKey);
      // When two rows fold to one address, the first one read stays. inDb starts true because the
      // row came from the table.
      m_map.try_emplace(std::move(a), TSlot{std::move(r), ++m_seq, true});
    });
  } else {
    OutErrorLog(std::string("DBConnect 加载Quarn数据库异常 ") + (conn ? conn->LastError() : std::string()));
  }
  TKvWriter::TOptions w;
  w.table = kStrO2OTable;
  w.name = kStrO2OName;
  w.connect = m_o.connect;
  w.retryMs = m_o.retryMs;
  w.drainMs = m_o.drainMs;
  w.dumpDir = m_o.programDir;
  // Held by pointer because std::function needs a copyable callable and an atomic cannot be
  // copied.
  auto seq = std::make_shared<std::atomic<std::int64_t>>(0);
  w.onGiveUp = [this, instance, seq](const TKvOp& op, const std::string& sql) {
    std::string line = sql + " -- id=" + std::to_string(op.row.id) + " Appid=" + std::to_string(op.row.Appid) +
                       " Objid=" + std::to_string(op.row.Objid) + " SKey='" + op.row.sKey +
                       "' SValue=" + std::to_string(op.row.Value) + " PS='" + op.row.PS + "'";
    const std::tm tm = LocalTime(GetUnixTime());
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
    // Keeps names apart when several logs share one second: the second manager's first file gets 2
    // * 100000 + 1 = 200001 after the time stamp. The counter part returns to 0 at the 100000th
    // file.
    const std::int64_t n = instance * kStrO2OLogSeqRoom + (++*seq % kStrO2OLogSeqRoom);
    const std::filesystem::path file =
        m_o.programDir / kStrO2OLogDir / (std::string(stamp) + std::to_string(n) + ".txt");
    std::string err;
    if (!WriteFileAtomic(file.string(), Utf8ToGbk(line) + "\r\n", 0644, &err)) {
      OutErrorLog("[TStrO2OMgr] the operation log " + file.string() + " cannot be written: " + err);
      return;
    }
    // Reached only when the file was written. The callback locks m_mu itself, so it must not run
    // on a thread that already holds it.
    std::lock_guard<std::mutex> g(m_mu);
    m_opLogs.push_back(file);
  };
  // The writer takes over the loading connection, even when that is null or failed to open.
  m_writer = std::make_unique<TKvWriter>(std::move(w), std::move(conn));
}

TStrO2OMgr::~TStrO2OMgr() { m_writer->Stop(); }

std::optional<TStrO2ORec> TStrO2OMgr::GetKvRec(std::int32_t app, std::int64_t obj, const std::string& key) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find(AddrOf(app, obj, key));
  if (it == m_map.end()) return std::nullopt;
  return it->second.rec;
}

// On a miss, value and p1 keep what the caller had in them.
bool TStrO2OMgr::GetKValue(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t& value,
                           std::int32_t& p1) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find(AddrOf(app, obj, key));
  if (it == m_map.end()) return false;
  value = it->second.rec.Value;
  p1 = it->second.rec.P[0];
  return true;
}

bool TStrO2OMgr::GetKValue(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t& value) const {
  std::int32_t p1 = 0;
  return GetKValue(app, obj, key, value, p1);
}

bool TStrO2OMgr::GetKValuePs(std::int32_t nApp, std::int64_t nObj, const std::string& sKey, std::int64_t& nValue,
                             std::string& sPs) {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find(AddrOf(nApp, nObj, sKey));
  if (it == m_map.end()) return false;
  nValue = it->second.rec.Value;
  sPs = it->second.rec.PS;
  return true;
}

// Appends to out without clearing it. The hash needs the key too, so this walks the whole map
// under the lock.
bool TStrO2OMgr::GetKValueList(std::int32_t app, std::int64_t obj, std::vector<TStrO2ORec>& out) const {
  std::vector<const TSlot*> found;
  std::lock_guard<std::mutex> g(m_mu);
  for (const auto& [a, s] : m_map)
    if (a.app == app && a.obj == obj) found.push_back(&s);
  if (found.empty()) return false;
  // The map has no order of its own. An edit keeps its seq, while a value deleted and added again
  // moves to the end.
  std::sort(found.begin(), found.end(), [](const TSlot* x, const TSlot* y) { return x->seq < y->seq; });
  for (const TSlot* s : found) out.push_back(s->rec);
  return true;
}

void TStrO2OMgr::QueueCopy(const TStrO2ORec& rec, std::int32_t type) {
  if (m_o.isCross && m_o.isCross()) return;  // the cross server keeps memory only
  m_writer->Queue(type, rec);
}

// The id in rec is replaced: with 41 as the highest so far, the new value gets 42, saved or not. A
// taken address returns -1 before an id is used.
int TStrO2OMgr::AddLocked(TStrO2ORec rec) {
  rec.textKey = true;
  rec.sKey = StoredKey(rec.sKey);
  TAddr a = AddrOf(rec.Appid, rec.Objid, rec.sKey);
  if (m_map.count(a)) return -1;
  rec.id = ++m_maxId;
  TSlot& s = m_map.emplace(std::move(a), TSlot{std::move(rec), ++m_seq}).first->second;
  if (s.rec.SaveDB) {
    QueueCopy(s.rec, 1);
    s.inDb = true;
  }
  return 0;
}

// Replaces the whole record, id included, so rec has to start as a copy of the stored one, as it
// does in Set. An unsaved edit leaves inDb as it was.
int TStrO2OMgr::EditLocked(const TStrO2ORec& rec) {
  auto it = m_map.find(AddrOf(rec.Appid, rec.Objid, rec.sKey));
  if (it == m_map.end()) return -1;
  it->second.rec = rec;
  it->second.rec.textKey = true;
  it->second.rec.sKey = StoredKey(rec.sKey);
  if (rec.SaveDB) {
    QueueCopy(it->second.rec, 2);
    it->second.inDb = true;
  }
  return 0;
}

int TStrO2OMgr::AddKv(const TStrO2ORec& rec) {
  std::lock_guard<std::mutex> g(m_mu);
  return AddLocked(rec);
}

int TStrO2OMgr::DeleteKv(const TStrO2ORec& rec) {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find(AddrOf(rec.Appid, rec.Objid, rec.sKey));
  if (it == m_map.end()) return -1;
  if (rec.SaveDB || it->second.inDb) QueueCopy(it->second.rec, 3);  // the stored copy knows its row id
  m_map.erase(it);
  return 0;
}

// A null p1 or ps leaves that field alone in a stored value and at its default in a new one.
void TStrO2OMgr::Set(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t value,
                     const std::int32_t* p1, const std::string* ps, bool save) {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find(AddrOf(app, obj, key));
  if (it != m_map.end()) {
    // Working on a copy keeps the id, the key's spelling and the other P fields: setting "ABC"
    // over a stored "Abc" changes the value but the key still reads "Abc".
    TStrO2ORec rec = it->second.rec;
    rec.SaveDB = save;
    rec.Value = value;
    if (p1) rec.P[0] = *p1;
    if (ps) rec.PS = *ps;
    EditLocked(rec);
    return;
  }
  TStrO2ORec rec;
  rec.textKey = true;
  rec.Appid = app;
  rec.Objid = obj;
  rec.sKey = key;
  rec.Value = value;
  rec.SaveDB = save;
  if (p1) rec.P[0] = *p1;
  if (ps) rec.PS = *ps;
  AddLocked(std::move(rec));
}

void TStrO2OMgr::SetKValue(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t value,
                           std::int32_t p1, bool save) {
  Set(app, obj, key, value, &p1, nullptr, save);
}

void TStrO2OMgr::SetKValuePS(std::int32_t nApp, std::int64_t nObj, const std::string& sKey, std::int64_t nValue,
                             const std::string& sPs, bool boSave) {
  Set(nApp, nObj, sKey, nValue, nullptr, &sPs, boSave);
}

std::int32_t TStrO2OMgr::MaxId() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_maxId;
}

std::vector<std::filesystem::path> TStrO2OMgr::OpLogFiles() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_opLogs;
}

}  // namespace quarn
