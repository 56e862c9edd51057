/*
 * Holds the stored per-skill settings, which take precedence over the built-in values, and reads
 * and writes them as JSON. Readers load an atomic table pointer without a lock. A writer fills a
 * separate table, swaps it in whole and leaves the old one to a delayed release, with m_writeMu
 * making writers take turns. A published table is therefore not changed in place.
 */
#include "magic/skillcfg/SkillCfgManager.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/MagicRecords.h"

namespace quarn {

std::atomic<TSkillCfgManager*> g_SkillCfgManager{nullptr};

namespace {

// A reader must be finished with a table, and with pointers into its records, within this time
// after a swap.
constexpr int kReleaseDelaySeconds = 30;

// Both ids are 16 bits wide, so no two pairs share a key: skill 6 with setting 2 gives 0x00020006.
std::uint32_t Key(std::uint16_t aSkillId, std::uint16_t aSCId) {
  return (static_cast<std::uint32_t>(aSCId) << 16) | aSkillId;
}

bool LevelInRange(std::int32_t aLevel) { return aLevel >= 0 && aLevel < kSkillCfgLevels; }

// Accepts loosely typed files: a fraction is cut toward zero, true counts as 1, and a missing key
// or another type reads 0.
std::int64_t IntOf(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) return static_cast<std::int64_t>(it->get<double>());
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_string()) return LeadingInteger(it->get<std::string>());
  return 0;
}

std::string CutPs(std::string_view text) { return std::string(CutGbk(text, kSkillCfgPsBytes)); }

}  // namespace

const TSkillCfgRecord* TSkillCfgTable::Find(std::uint16_t aSkillId, std::uint16_t aSCId) const {
  if (records.empty()) return nullptr;
  auto it = index.find(Key(aSkillId, aSCId));
  return it == index.end() ? nullptr : &records[it->second];
}

TSkillCfgRecord& TSkillCfgTable::Get(std::uint16_t aSkillId, std::uint16_t aSCId) {
  // The new record's position is the size before it is appended. For a key already present emplace
  // changes nothing and yields the old position. Use the returned reference before the next call,
  // since adding a record may move the others.
  auto [it, added] = index.emplace(Key(aSkillId, aSCId), static_cast<std::uint32_t>(records.size()));
  if (added) {
    records.emplace_back();
    records.back().SkillId = aSkillId;
    records.back().SCId = aSCId;
  }
  return records[it->second];
}

// The empty table goes in before the load, so readers find a table to search even when the file is
// missing or bad.
TSkillCfgManager::TSkillCfgManager(std::string path) : m_path(std::move(path)), m_table(new TSkillCfgTable) {
  LoadConfig();
}

TSkillCfgManager::~TSkillCfgManager() { delete m_table.load(); }

std::int32_t TSkillCfgManager::GetValue(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel,
                                        bool aDefault) const {
  if (!aDefault) {
    const TSkillCfgTable* t = m_table.load(std::memory_order_acquire);
    // A found record settles the answer: a level outside the range gives 0 here, not the built-in
    // value.
    if (const TSkillCfgRecord* r = t->Find(aSkillId, aSCId)) return LevelInRange(aLevel) ? r->Values[aLevel].Value : 0;
  }
  return SkillCfgDefValue(aSkillId, aSCId, aLevel);
}

std::int32_t TSkillCfgManager::GetValue(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel,
                                        std::string& avps, bool aDefault) const {
  avps.clear();
  if (!aDefault) {
    const TSkillCfgTable* t = m_table.load(std::memory_order_acquire);
    if (const TSkillCfgRecord* r = t->Find(aSkillId, aSCId)) {
      if (LevelInRange(aLevel)) avps = r->Values[aLevel].Ps;
      // This 1 says that a stored record exists; it is not the setting's number.
      return 1;
    }
  }
  return SkillCfgDefValuePs(aSkillId, aSCId, aLevel, avps);
}

void TSkillCfgManager::SetValue(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel,
                                std::int32_t aValue) {
  TSkillCfgWrite w;
  w.SkillId = aSkillId;
  w.SCId = aSCId;
  w.Level = aLevel;
  w.Value = aValue;
  SetValues({w});
}

void TSkillCfgManager::SetValuePs(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel,
                                  std::string_view avPs) {
  TSkillCfgWrite w;
  w.SkillId = aSkillId;
  w.SCId = aSCId;
  w.Level = aLevel;
  // With bValue off, SetValues leaves the number of that level as it is.
  w.bValue = false;
  w.bPs = true;
  w.Ps = std::string(avPs);
  SetValues({w});
}

std::size_t TSkillCfgManager::SetValues(const std::vector<TSkillCfgWrite>& writes) {
  if (writes.empty()) return 0;
  // Taken before the copy: two writers starting from the same table would otherwise lose the
  // changes of the one that publishes first.
  std::lock_guard<std::mutex> lk(m_writeMu);
  auto copy = std::make_unique<TSkillCfgTable>(*m_table.load(std::memory_order_acquire));
  std::size_t stored = 0;
  for (const TSkillCfgWrite& w : writes) {
    if (!LevelInRange(w.Level)) {
      OutErrorLogF("[SkillConfig] skill %u setting %u: level %d is outside 0 to 10, not stored", w.SkillId, w.SCId,
                   w.Level);
      continue;
    }
    TSkillCfgRecordRec& rec = copy->Get(w.SkillId, w.SCId).Values[w.Level];
    if (w.bValue) rec.Value = w.Value;
    if (w.bPs) rec.Ps = CutPs(w.Ps);
    ++stored;
  }
  // The whole batch costs one copy and one swap, and readers see all of its writes together.
  // Ownership passes to Publish.
  Publish(copy.release());
  return stored;
}

// Both callers hold m_writeMu. The release half of the exchange pairs with the readers' acquire
// load, so they see the table fully filled.
void TSkillCfgManager::Publish(TSkillCfgTable* t) {
  const TSkillCfgTable* old = m_table.exchange(t, std::memory_order_acq_rel);
  // Readers on the map threads may still hold the old copy for a moment.
  AddDelayFreeObject(std::unique_ptr<TSkillCfgTable>(const_cast<TSkillCfgTable*>(old)), kReleaseDelaySeconds);
}

// Each failure returns before the first record is added, so a false result leaves out untouched.
bool TSkillCfgManager::ParseConfig(std::string_view text, TSkillCfgTable& out, std::string& err) {
  std::string body;
  // A byte order mark selects the decoding: the UTF-8 mark is dropped, UTF-16 of either order is
  // converted, and text without a mark is parsed as it stands.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
    body = std::string(text.substr(3));
  } else if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
    body = Utf16ToUtf8(text.substr(2), text[0] == '\xFE');
  } else {
    body = std::string(text);
  }
  nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded()) {
    err = "malformed JSON";
    return false;
  }
  if (!doc.is_object()) {
    err = "the top level is not an object";
    return false;
  }
  auto list = doc.find("SkillConfig");
  // An object without this key is valid and yields an empty table, so loading it brings back the
  // built-in values.
  if (list == doc.end()) return true;
  if (!list->is_array()) {
    err = "\"SkillConfig\" is not an array";
    return false;
  }
  for (const auto& o : *list) {
    if (!o.is_object()) continue;
    auto skill = static_cast<std::uint16_t>(IntOf(o, "SkillId"));
    auto sc = static_cast<std::uint16_t>(IntOf(o, "SCId"));
    auto lv = o.find("LvValues");
    // Skipped before Get is called, because even an empty record would hide the built-in values of
    // its setting.
    if (lv == o.end() || !lv->is_array()) continue;
    for (const auto& e : *lv) {
      if (!e.is_object()) continue;
      std::int64_t level = IntOf(e, "Level");
      // The second test catches levels that wrap in the cast: 4294967296 becomes 0 and would pass
      // the range test alone.
      if (!LevelInRange(static_cast<std::int32_t>(level)) || level != static_cast<std::int32_t>(level)) {
        OutErrorLogF("[SkillConfig] skill %u setting %u: level %lld is outside 0 to 10, ignored", skill, sc,
                     static_cast<long long>(level));
        continue;
      }
      // Repeated entries for one skill and setting share a record, and the last one for a level
      // wins.
      TSkillCfgRecordRec& rec = out.Get(skill, sc).Values[level];
      rec.Value = static_cast<std::int32_t>(IntOf(e, "Value"));
      auto ps = e.find("Ps");
      rec.Ps = (ps != e.end() && ps->is_string()) ? CutPs(ps->get<std::string>()) : std::string();
    }
  }
  return true;
}

std::string TSkillCfgManager::FormatConfig(const TSkillCfgTable& t) {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const TSkillCfgRecord& r : t.records) {
    nlohmann::ordered_json o;
    o["SkillId"] = r.SkillId;
    o["SCId"] = r.SCId;
    nlohmann::ordered_json lv = nlohmann::ordered_json::array();
    for (int i = 0; i < kSkillCfgLevels; ++i) {
      nlohmann::ordered_json e;
      e["Level"] = i;
      e["Value"] = r.Values[i].Value;
      e["Ps"] = r.Values[i].Ps;
      lv.push_back(std::move(e));
    }
    o["LvValues"] = std::move(lv);
    arr.push_back(std::move(o));
  }
  nlohmann::ordered_json doc;
  doc["SkillConfig"] = std::move(arr);
  // Bytes that are not valid UTF-8 are replaced; the default handler would throw. The -1 puts the
  // document on one line.
  return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool TSkillCfgManager::LoadConfig() {
  std::error_code ec;
  if (!std::filesystem::exists(m_path, ec)) {
    // The file is optional: without it the built-in values serve.
    OutDebugLog("[SkillConfig] no " + m_path + " (optional): the skill values in use stay (built-in until a file is "
                "loaded)");
    return false;
  }
  std::string bytes, err;
  if (!ReadFileBytes(m_path, bytes, &err)) {
    OutErrorLog("[SkillConfig] cannot read " + m_path + ": " + err + "; the settings in use are kept");
    return false;
  }
  // Parsing goes into a private table with no lock held, so a bad file costs nothing in use. A
  // good one replaces the table whole, including changes made by SetValues and not saved.
  auto fresh = std::make_unique<TSkillCfgTable>();
  if (!ParseConfig(bytes, *fresh, err)) {
    OutErrorLog("[SkillConfig] " + m_path + ": " + err + "; the settings in use are kept");
    return false;
  }
  std::lock_guard<std::mutex> lk(m_writeMu);
  Publish(fresh.release());
  return true;
}

bool TSkillCfgManager::ReLoadConfig() { return LoadConfig(); }

bool TSkillCfgManager::SaveConfig() const {
  std::string text;
  {
    // The lock covers only the formatting, so a slow disk does not hold up writers.
    std::lock_guard<std::mutex> lk(m_writeMu);
    text = FormatConfig(*m_table.load(std::memory_order_acquire));
  }
  std::string err;
  if (!WriteFileAtomic(m_path, text, 0644, &err)) {
    OutErrorLog("[SkillConfig] cannot write " + m_path + ": " + err);
    return false;
  }
  return true;
}

std::int32_t SkillCfg(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel) {
  // Before a manager is installed, the built-in values answer.
  if (const TSkillCfgManager* m = g_SkillCfgManager.load(std::memory_order_acquire))
    return m->GetValue(aSkillId, aSCId, aLevel, false);
  return SkillCfgDefValue(aSkillId, aSCId, aLevel);
}

}  // namespace quarn
