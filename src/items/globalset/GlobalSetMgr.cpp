/*
 * Keeps a sheet of numeric settings in memory as a table that is swapped whole, and mirrors it as
 * JSON for the client. Loading and applying edits build a new table under m_writeMu and pass it to
 * PublishTable; look-ups go through m_cur without a lock. ApplyRows changes memory alone, so
 * SaveConfig has to follow it for the file and the client text to catch up.
 */
#include "items/globalset/GlobalSetMgr.h"

#include <filesystem>

#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "items/client/ClientConfig.h"
#include "items/client/JsonText.h"
#include "items/sheet/KRExcel.h"

namespace quarn {

namespace {
std::atomic<TGlobalSetMgr*> g_GlobalSet{nullptr};
constexpr const char* kGlobalSetFile = "cfg_globalset.xls";
constexpr const char* kKey = "cfg_globalset";
constexpr int kGlobalSetReleaseSeconds = 30;

// FDesc and FFlag are left out, so the client gets neither the description nor the editing flag.
std::string RowJson(const TGlobalSetRec& r) {
  TJsonObjText j;
  j.Int("id", r.Fid);
  j.Int("vartype", r.Fvartype);
  j.Int("value", r.Fvalue);
  j.Int("p1", r.Fp1);
  j.Int("p2", r.Fp2);
  j.Str("ps", r.Fps);
  return j.Take();
}

void StoreCopy(const std::string& digest, const std::string& values) {
  std::string copy = "{\"LableName\":\"cfg_globalset\",\"Ver\":";
  AppendJsonString(copy, digest);
  copy += ",\"Value\":[" + values + "]}";
  g_ClientConfig.SetValue(kKey, digest);
  g_ClientConfigValue.SetValue(kKey, std::move(copy));
}

}  // namespace

TGlobalSetMgr* GlobalSet() { return g_GlobalSet.load(std::memory_order_acquire); }
void SetGlobalSet(TGlobalSetMgr* g) { g_GlobalSet.store(g, std::memory_order_release); }

// Publishing an empty table at once means m_cur is never null afterwards, which is why the
// look-ups don't test it.
TGlobalSetMgr::TGlobalSetMgr() { PublishTable(std::make_unique<TTable>()); }
TGlobalSetMgr::~TGlobalSetMgr() {
  if (GlobalSet() == this) SetGlobalSet(nullptr);
}

// The new pointer is stored before the old table is given up, and a reader that loaded the old one
// just before can go on using it until the delayed release. LoadConfig and ApplyRows call this
// with m_writeMu held, because m_own is not atomic.
void TGlobalSetMgr::PublishTable(std::unique_ptr<TTable> t) {
  m_cur.store(t.get(), std::memory_order_release);
  std::unique_ptr<TTable> old = std::move(m_own);
  m_own = std::move(t);
  if (old) AddDelayFreeObject(std::move(old), kGlobalSetReleaseSeconds);
}

int TGlobalSetMgr::LoadConfig() {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  TKRExcel& x = SharedWorkbook();
  auto lock = x.Guard();
  auto cc = g_ClientConfigValue.Guard();
  std::string path;
  if (!ReadDataTable(x, kGlobalSetFile, path)) return -1;
  const std::string digest = FileMd5Hex(path);
  auto t = std::make_unique<TTable>();
  std::string values;
  const TXlsSheet& s = x.Sheets(0);
  int rows = ScanTableRows(s, [&](int r) {
    TGlobalSetRec rec;
    rec.Fid = s.GetAsInteger(0, r);
    rec.Fvartype = s.GetAsInteger(1, r);
    rec.Fvalue = s.GetAsInteger(2, r);
    rec.Fp1 = s.GetAsInteger(3, r);
    rec.Fp2 = s.GetAsInteger(4, r);
    rec.Fps = s.GetAsString(5, r);
    rec.FDesc = s.GetAsString(6, r);
    rec.FFlag = s.GetAsInteger(7, r);
    if (!values.empty()) values += ',';
    values += RowJson(rec);
    // rows.size() is the index the row gets in the push_back below. With vartype 7 at positions 2
    // and 5, byType[7] ends as 5, while both rows stay in rows and in the client text.
    t->byType[rec.Fvartype] = t->rows.size();
    t->rows.push_back(std::move(rec));
  });
  StoreCopy(digest, values);
  x.Clear(1);
  PublishTable(std::move(t));
  return rows;
}

// Reads the file again and overwrites columns 2 to 6 of the rows whose vartype is in the table, so
// the id, vartype and flag cells keep what the file holds. Rows with an unknown vartype stay as
// they are and are left out of the new client text.
int TGlobalSetMgr::SaveConfig(TKRExcel& book) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  std::string path;
  if (!ReadDataTable(book, kGlobalSetFile, path)) return -1;
  TXlsSheet& s = book.Sheets(0);
  std::string values;
  ScanTableRows(s, [&](int r) {
    const TGlobalSetRec* rec = Find(s.GetAsInteger(1, r));
    if (!rec) return;
    s.SetAsInteger(2, r, rec->Fvalue);
    s.SetAsInteger(3, r, rec->Fp1);
    s.SetAsInteger(4, r, rec->Fp2);
    s.SetAsString(5, r, rec->Fps);
    s.SetAsString(6, r, rec->FDesc);
    if (!values.empty()) values += ',';
    values += RowJson(*rec);
  });
  // The previous file stays beside it.
  std::error_code ec;
  // Copied before book.Save() replaces the file; a failed copy is logged and the save goes on.
  std::filesystem::copy_file(path, path + ".bak", std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) OutErrorLog("global settings: no backup " + path + ".bak: " + ec.message());
  int rc = book.Save();
  book.Clear(1);
  if (rc < 0) return rc;
  // The copy's version is the digest of the file as saved.
  auto cc = g_ClientConfigValue.Guard();
  StoreCopy(FileMd5Hex(path), values);
  return rc;
}

// The pointer leads into the published table and lasts only as long as that table, so callers copy
// from it at once and don't keep it.
const TGlobalSetRec* TGlobalSetMgr::Find(std::int64_t vartype) const {
  const TTable* t = m_cur.load(std::memory_order_acquire);
  auto it = t->byType.find(vartype);
  return it == t->byType.end() ? nullptr : &t->rows[it->second];
}

std::int32_t TGlobalSetMgr::GetValueFromKey(std::int64_t k, std::int32_t def) const {
  const TGlobalSetRec* r = Find(k);
  return r ? r->Fvalue : def;
}

std::string TGlobalSetMgr::GetPSFromKey(std::int64_t k, const std::string& def) const {
  const TGlobalSetRec* r = Find(k);
  return r ? r->Fps : def;
}

bool TGlobalSetMgr::GetRec(std::int64_t k, TGlobalSetRec& out) const {
  const TGlobalSetRec* r = Find(k);
  if (!r) return false;
  out = *r;
  return true;
}

std::vector<TGlobalSetRec> TGlobalSetMgr::GetData() const {
  std::vector<TGlobalSetRec> out;
  for (const auto& r : m_cur.load(std::memory_order_acquire)->rows)
    if (r.FFlag == 1) out.push_back(r);
  return out;
}

void TGlobalSetMgr::ApplyRows(const std::vector<TGlobalSetRec>& changed) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  auto t = std::make_unique<TTable>(*m_cur.load(std::memory_order_acquire));
  for (const auto& c : changed) {
    auto it = t->byType.find(c.Fvartype);
    // The position stays the same, so byType needs no update. A vartype the table lacks is
    // skipped, not added.
    if (it != t->byType.end()) t->rows[it->second] = c;
  }
  PublishTable(std::move(t));
}

std::size_t TGlobalSetMgr::Count() const { return m_cur.load(std::memory_order_acquire)->rows.size(); }

}  // namespace quarn
