// The client sheets ("cfg_hyperlink.xls", "cfg_custpro_caption.xls") and
// the server-wide values of "cfg_game_data.xls".
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/HUtil32.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/LoaderTables.h"
#include "script/loaders/SheetCells.h"

namespace quarn {

namespace {

using ojson = nlohmann::ordered_json;

// Writes compact text and leaves non-ASCII characters unescaped. Bytes that are not valid UTF-8
// are replaced, where the default handler would throw and fail the load over one bad cell.
std::string JsonText(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// Loads one client sheet into its copy; false when the file is missing.
template <class RowFn>
bool LoadClientSheet(const char* file, RowFn rowObject) {
  TSheetTable t;
  if (!OpenDataTable(file, t, true)) return false;
  // Starts as an array, so a sheet without rows gives [] and not null.
  ojson arr = ojson::array();
  const TXlsSheet& s = t.Sheet();
  ScanTableRows(s, [&](int r) { arr.push_back(rowObject(s, r)); });
  std::string copy = ClientCopyText(t.sLabel, t.sVersion, JsonText(arr));
  // The copy is stored together with its version, and only after the whole sheet has been read; a
  // row that throws leaves the stored pair untouched.
  StoreTableVersion(t.sLabel, t.sVersion, &copy);
  return true;
}

// Compares keys without regard to ASCII case and independent of the locale; other bytes must match
// exactly.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The parts of a value split at one separator (leading separators
// skipped, as GetValidStr3 does); a missing part is empty.
std::vector<std::string> Parts(std::string_view v, char sep, std::size_t n) {
  // The result has exactly n entries however many parts the text holds, so callers index it
  // without a check. Parts beyond n are dropped: "a#b#c" with n = 2 gives "a" and "b".
  std::vector<std::string> out(n);
  std::string rest(v), part;
  const char d[2] = {sep, 0};
  for (std::size_t i = 0; i < n && !rest.empty(); ++i) {
    rest = GetValidStr3(rest, part, d);
    out[i] = part;
  }
  return out;
}

bool IsKeyChars(std::string_view k) {
  if (k.empty()) return false;
  for (char c : k)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

// Each entry reads id#job#type, with an optional field name after a third #. "1#3#2" gives iId 1,
// iJob 3, iType 2 and an empty sFieldName.
const char* const kDefaultSortConfig = "1#3#2|2#0#2|3#1#2|4#2#2";

// The result counts the sheets that were loaded, 0 to 2. A throw in the first sheet skips the
// second.
int TFrmDB::LoadClientConfig() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  int n = 0;
  n += LoadClientSheet("cfg_hyperlink.xls", [](const TXlsSheet& s, int r) {
    ojson o;
    o["id"] = s.GetAsInteger(0, r);
    std::string type = s.GetAsString(1, r), text = s.GetAsString(2, r);
    if (!type.empty()) o["type"] = type;
    if (!text.empty()) o["text"] = text;
    return o;
  });
  n += LoadClientSheet("cfg_custpro_caption.xls", [](const TXlsSheet& s, int r) {
    // Must be an explicit object: a row without a value then appears as {} and keeps its place in
    // the array, where a default-constructed one would be written as null.
    ojson o = ojson::object();
    std::string value = s.GetAsString(1, r);
    if (!value.empty()) {
      o["id"] = s.GetAsInteger(0, r);
      o["value"] = value;
      o["icon"] = s.GetAsString(2, r);
    }
    return o;
  });
  return n;
}

// Works in two phases: the sheet is read into locals and checked, then the configuration and
// tables are changed. Answers -1 when the sheet cannot be opened, otherwise the scan's row count.
int TFrmDB::LoadGameData() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_game_data.xls", t, true)) return -1;
  const TXlsSheet& s = t.Sheet();
  std::vector<std::pair<std::string, std::string>> kv;
  int rows = ScanTableRows(s, [&](int r) {
    std::string key(TrimCtl(s.GetAsString(0, r)));
    std::string value(TrimCtl(s.GetAsString(1, r)));
    // A later row replaces an earlier one with the same key. The old entry goes even if the new
    // value is empty, so a later empty row removes the key and its default applies.
    for (auto it = kv.begin(); it != kv.end(); ++it)
      if (SameKey(it->first, key)) {
        kv.erase(it);
        break;
      }
    if (!value.empty()) kv.emplace_back(std::move(key), std::move(value));
  });
  // A sheet without values changes no setting; only its version is noted.
  if (kv.empty()) {
    StoreTableVersion(t.sLabel, t.sVersion, nullptr);
    return rows;
  }
  // Empty values are never kept in kv, so an empty result means the key is absent.
  auto get = [&](std::string_view key) -> std::string {
    for (const auto& p : kv)
      if (SameKey(p.first, key)) return p.second;
    return {};
  };

  // Everything is read and checked first; nothing changes when a value fails.
  std::vector<std::string> gold = Parts(get("gold_guildexp"), '|', 3);
  // For "10#20|30#40|500", nRyGold is 10, nRy 20, nGuildExpGold 30, nGuildExp 40 and
  // nDayMaxGuildGold 500.
  std::vector<std::string> g1 = Parts(gold[0], '#', 2), g2 = Parts(gold[1], '#', 2);
  const std::int32_t nRyGold = IntOr(g1[0], 1), nRy = IntOr(g1[1], 1);
  const std::int32_t nGuildExpGold = IntOr(g2[0], 1), nGuildExp = IntOr(g2[1], 1);
  const std::int32_t nDayMaxGuildGold = IntOr(gold[2], 1);
  const std::int32_t nPickEffectColor = IntOr(get("PickEffectColor"), 0);
  // Only the low byte is kept, so 257 becomes 1.
  const auto nMonDropType = static_cast<std::uint8_t>(IntOr(get("MonDropType"), 0) & 0xFF);
  const std::int32_t nSuitCalType = IntOr(get("SuitCalType"), 0);
  const std::int32_t nNoAttactBB = IntOr(get("NoAttactBB"), 0);
  const std::int32_t nShowOwnerName = IntOr(get("ShowOwnerName"), 0);
  const bool boNewKfDay = get("NewKfDay") == "1";
  const bool setFashion = get("Fashionexplicit") == "1";
  const std::string sAbilInfoEx = get("AbilInfoEx");
  std::string announce = get("announce");
  // Three states: -1 means the text has no flag prefix and the current permission stays. "0#Hello"
  // gives 0 and the text "Hello", while plain "Hello" gives -1 and stays whole.
  int noticeFlag = -1;
  if (announce.size() >= 2 && announce[1] == '#') {
    noticeFlag = IntOr(announce.substr(0, 1), 1) == 1 ? 1 : 0;
    announce.erase(0, 2);
  }
  std::string recruit = get("recruitment");
  int recruitFlag = -1;
  if (recruit.size() >= 2 && recruit[1] == '#') recruitFlag = IntOr(recruit.substr(0, 1), 1) == 1 ? 1 : 0;
  const std::string sNoBJSkillID = get("NoBJSkillID");
  const std::string declare = get("declareWar"), declareTime = get("declareWar_time");
  const std::string alliance = get("alliance"), allianceTime = get("alliance_time");
  std::vector<std::string> declareCost, allianceCost;
  std::uint8_t declareT[4] = {}, allianceT[5] = {};
  // Parts pads to the full number, so the cost lists hold either nothing or exactly 4 and 5
  // entries. The fixed-length copy of allianceCost further down relies on this.
  if (!declare.empty())
    for (const std::string& p : Parts(declare, '&', 4)) declareCost.emplace_back(CutGbk(p, 100));
  if (!declareTime.empty()) {
    auto p = Parts(declareTime, '#', 4);
    // StrictInt takes no fallback, unlike IntOr, and is called here so that it runs before the
    // first change.
    for (int i = 0; i < 4; ++i) declareT[i] = static_cast<std::uint8_t>(StrictInt(p[static_cast<std::size_t>(i)]) & 0xFF);
  }
  if (!alliance.empty())
    for (const std::string& p : Parts(alliance, '&', 5)) allianceCost.emplace_back(CutGbk(p, 100));
  if (!allianceTime.empty()) {
    auto p = Parts(allianceTime, '#', 5);
    for (int i = 0; i < 5; ++i)
      allianceT[i] = static_cast<std::uint8_t>(StrictInt(p[static_cast<std::size_t>(i)]) & 0xFF);
  }
  const std::string fashion = get("Integratedfashion");
  auto fp = Parts(fashion, '#', 2);
  // The first part switches the cap and the second the hair: "1#0" shows the cap only. An absent
  // key turns both off.
  const bool cap = !fashion.empty() && fp[0] == "1";
  const bool hair = !fashion.empty() && fp[1] == "1";

  // The ranking configuration, built afresh on every run.
  auto sort = std::make_shared<TSortConfigList>();
  std::string sortText(TrimCtl(get("SortConfig")));
  if (sortText.empty()) sortText = kDefaultSortConfig;
  std::string rest = sortText, entry;
  while (!rest.empty()) {
    rest = GetValidStr3(rest, entry, "|");
    if (entry.empty()) continue;
    TSortConfig c;
    std::string part;
    std::string e = GetValidStr3(entry, part, "#");
    c.iId = IntOr(part, 0);
    e = GetValidStr3(e, part, "#");
    c.iJob = static_cast<std::uint8_t>(IntOr(part, 0) & 0xFF);
    e = GetValidStr3(e, part, "#");
    c.iType = static_cast<std::uint8_t>(IntOr(part, 0) & 0xFF);
    // Takes all that is left after the third separator, so a field name may itself contain #.
    c.sFieldName = e;
    // A repeated id fails the whole load. The throw comes before Modify and the swaps, so the
    // configuration and the ranking list in use remain.
    for (const TSortConfig& o : *sort)
      if (o.iId == c.iId) throw std::runtime_error(t.sFile + " SortConfig " + std::to_string(c.iId) + ": Key重复");
    sort->push_back(std::move(c));
  }

  // The trading display keys (home server only).
  std::shared_ptr<TWendrixSellShowMoney> money;
  if (!IsKuaFu()) {
    // Works on a copy of the table in use. Pairs from earlier loads stay in List unless renamed,
    // while VarKeys starts empty and holds only the keys of this run.
    auto prev = LoaderTables().WendrixSellShowMoney.Get();
    money = std::make_shared<TWendrixSellShowMoney>();
    if (prev) money->List = prev->List;  // the list is not emptied first
    std::string v = get("WendrixSellShowMoney");
    // Upper-cases names as well as keys: "gold#Coins" becomes "GOLD" and "COINS". The tests for B
    // and U below rely on it.
    for (char& c : v)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string r = v, item;
    while (!r.empty()) {
      r = GetValidStr3(r, item, "|");
      if (item.empty()) continue;
      std::string key, name;
      name = GetValidStr3(item, key, "#");
      // An item needs both halves; "GOLD" without a name is skipped.
      if (key.empty() || name.empty()) continue;
      bool found = false;
      for (auto& p : money->List)
        if (p.first == key) {
          p.second = name;
          found = true;
        }
      if (!found) money->List.emplace_back(key, name);
      std::int32_t num = IntOr(key, 0);
      // Plain numbers from 1 to 99 and keys starting with B or U stay in List but are not entered
      // in VarKeys. "5" stops here, while "100" and "GOLD" go on.
      if ((num >= 1 && num <= 99 && IsStringNumber(key)) || key[0] == 'B' || key[0] == 'U') continue;
      if (!IsKeyChars(key)) {
        OutErrorLog(t.Where(0, "WendrixSellShowMoney key '" + key.substr(0, 40) +
                                  "' dropped: only letters, digits and _ may form a money key"));
        continue;
      }
      money->VarKeys.push_back(key);
    }
  }

  // Passes all settings in one call. Fields assigned without a condition fall back to their
  // defaults when a key has left the sheet; those under an if keep their current value.
  g_DataConfig.Modify([&](TGameConfig& c) {
    c.nRyGold = nRyGold;
    c.nRy = nRy;
    c.nGuildExpGold = nGuildExpGold;
    c.nGuildExp = nGuildExp;
    c.nDayMaxGuildGold = nDayMaxGuildGold;
    c.nPickEffectColor = nPickEffectColor;
    c.nMonDropType = nMonDropType;
    c.nSuitCalType = nSuitCalType;
    c.nNoAttactBB = nNoAttactBB;
    c.nShowOwnerName = nShowOwnerName;
    c.boNewKfDay = boNewKfDay;
    if (setFashion) c.boFashionexplicit = true;
    c.sAbilInfoEx = sAbilInfoEx;
    if (noticeFlag >= 0) c.boCanModifyGuildNotice = noticeFlag == 1;
    c.sGuildannounce = announce;
    if (recruitFlag >= 0) c.boCanModifyGuildRecruit = recruitFlag == 1;
    c.sNoBJSkillID = sNoBJSkillID;
    if (!declareCost.empty()) c.sDeclarecCost = declareCost;
    if (!declareTime.empty())
      for (int i = 0; i < 4; ++i) c.arrDeclareTime[i + 1] = declareT[i];  // entries 1 to 4
    // Costs are stored from index 0, but the times from index 1, so the two arrays must not be
    // walked with the same index.
    if (!allianceCost.empty())
      for (int i = 0; i < 5; ++i) c.sAllianceCost[i] = allianceCost[static_cast<std::size_t>(i)];
    if (!allianceTime.empty())
      for (int i = 0; i < 5; ++i) c.arrAllianceTime[i + 1] = allianceT[i];  // entries 1 to 5
    c.bIntegratedFashionShowCap = cap;
    c.bIntegratedFashionShowHair = hair;
  });
  LoaderTables().SortConfig.Swap(std::move(sort));
  // On a cross server `money` was never created, and the table there stays as it is.
  if (money) LoaderTables().WendrixSellShowMoney.Swap(std::move(money));
  // Noted last, after the new values are in place. The null pointer means that no client copy is
  // handed over for this sheet.
  StoreTableVersion(t.sLabel, t.sVersion, nullptr);
  return rows;
}

}  // namespace quarn
