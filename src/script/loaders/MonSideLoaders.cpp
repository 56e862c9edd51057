// The monsters' side tables: player-like monster settings (MonUseItems),
// slave level attributes, pet level bands and monster speech lines.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/PetLevel.h"
#include "foundation/wire/HUtil32.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/LoaderPaths.h"
#include "script/loaders/LoaderTables.h"
#include "script/loaders/MonLoaderCells.h"
#include "script/loaders/SheetCells.h"
#include "world/creature/MonsterTables.h"

namespace quarn {

namespace monside {

using moncells::Int32Or;
using moncells::Int64Or;
using moncells::SplitOnce;
using moncells::TrimText;

// Worn-item keys "UseItems0" .. "UseItems150".
constexpr int kMaxUseItemKey = 150;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string MonSideLower(std::string_view s) {
  std::string o(s);
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

// A small INI reader: section (lower case) -> key (lower case) -> value.
using TIni = std::map<std::string, std::map<std::string, std::string>>;
// Lines before the first heading belong to the section with the empty name. Blank lines, lines
// starting with ';' and lines without '=' are ignored.
TIni ReadIni(const std::vector<std::string>& lines) {
  TIni ini;
  std::string section;
  for (const std::string& raw : lines) {
    const std::string_view l = TrimText(raw);
    if (l.empty() || l[0] == ';') continue;
    if (l[0] == '[') {
      const std::size_t e = l.find(']');
      // "[Info]" has its bracket at 5, so four characters from position 1 give "info" after
      // lowering. Without a closing bracket the rest of the line is the name.
      section = MonSideLower(TrimText(l.substr(1, e == std::string_view::npos ? l.size() - 1 : e - 1)));
      continue;
    }
    const std::size_t eq = l.find('=');
    if (eq == std::string_view::npos) continue;
    auto& keys = ini[section];
    const std::string key = MonSideLower(TrimText(l.substr(0, eq)));
    // The first value of a repeated key wins. The value runs from the first '=' to the line's end,
    // so "a=b=c" stores "b=c" under "a".
    if (!keys.count(key)) keys.emplace(key, std::string(TrimText(l.substr(eq + 1))));
  }
  return ini;
}

// `section` must be passed in lower case, since just the key is lowered here. The pointer refers
// into `ini` and is valid as long as that map lives; a key with an empty value gives a pointer to
// an empty string, not null.
const std::string* IniValue(const TIni& ini, const char* section, const std::string& key) {
  auto s = ini.find(section);
  if (s == ini.end()) return nullptr;
  auto k = s->second.find(MonSideLower(key));
  return k == s->second.end() ? nullptr : &k->second;
}

// A missing key and a value that is no number both give `def`.
std::int32_t IniInt(const TIni& ini, const char* key, std::int32_t def) {
  const std::string* v = IniValue(ini, "info", key);
  return v ? Int32Or(*v, def) : def;
}

std::shared_ptr<const TPlayMonInfo> ReadPlayMon(const std::vector<std::string>& lines) {
  const TIni ini = ReadIni(lines);
  auto p = std::make_shared<TPlayMonInfo>();
  p->btJob = static_cast<std::uint8_t>(IniInt(ini, "Job", 0));
  p->btGender = static_cast<std::uint8_t>(IniInt(ini, "Gender", 0));
  // The byte the value gives, above 1 taken as 1 (a negative value too).
  p->btHair = std::min<std::uint8_t>(static_cast<std::uint8_t>(IniInt(ini, "Hair", 0)), 1);
  // The default of -1 makes a missing key mean true: "DropItem=0" or any higher number switches
  // the flag off, a negative one leaves it on. The three other flags tested with "< 0" below work
  // the same way.
  p->bDropItem = IniInt(ini, "DropItem", -1) < 0;
  p->bNoDropUseItemEx = IniInt(ini, "DropUseItem", -1) < 0;
  p->nDropUseItemRate = IniInt(ini, "DieDropUseItemRate", 0);
  p->nButchUserItemRate = IniInt(ini, "ButchItemRate", 0);
  p->bButchUseItem = IniInt(ini, "ButchUseItem", -1) < 0;
  p->nButchItemCount = IniInt(ini, "ButchItemCount", 0);
  p->nBodyLeathery = IniInt(ini, "ButchUseItemBodyLeathery", 150);
  p->nButchChargeClass = IniInt(ini, "ButchChargeClass", 0);
  p->nButchChargeCount = IniInt(ini, "ButchChargeCount", 0);
  p->bReadAllSkill = IniInt(ini, "UseAllSkillByJob", -1) < 0;
  // The skill list is read just when UseAllSkillByJob is present with 0 or more; otherwise
  // SKillList stays empty.
  if (!p->bReadAllSkill) {
    if (const std::string* v = IniValue(ini, "info", "UseSkill")) {
      std::string rest = *v, name;
      while (!rest.empty()) {
        // Each pass takes one name off the front, so the loop ends; blank names are dropped, and
        // "A, B,,C" gives A, B and C.
        rest = SplitOnce(rest, ',', name);
        const std::string_view n = TrimText(name);
        if (!n.empty()) p->SKillList.emplace_back(n);
      }
    }
  }
  // Counting through the numbers gives slot order, which the map would not: as text "useitems10"
  // sorts before "useitems2". "UseItems3=Sword" is stored as "3#Sword".
  for (int n = 0; n <= kMaxUseItemKey; ++n)
    if (const std::string* v = IniValue(ini, "useitems", "UseItems" + std::to_string(n)); v && !v->empty())
      p->EquipList.push_back(std::to_string(n) + "#" + *v);
  return p;
}

}  // namespace monside

// Adds files not yet in the table and leaves known ones as they are, so an edited file whose name
// is already loaded is not read again. Returns -1 when the folder or its text files are missing,
// otherwise the size of the whole table, earlier entries included.
int TFrmDB::LoadPlayMon() {
  using namespace monside;
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  const std::filesystem::path dir = ProgramPath("Envir/MonUseItems");
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return -1;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    // The extension is compared in lower case, so "A.TXT" is accepted too.
    const std::string ext = MonSideLower(e.path().extension().string());
    if (ext == ".txt") files.push_back(e.path());
  }
  if (files.empty()) return -1;
  // Directory iteration has no defined order; sorting makes the loading order repeatable.
  std::sort(files.begin(), files.end());
  auto cur = LoaderTables().PlayMonSettings.Get();
  auto next = cur ? std::make_shared<TPlayMonSettings>(*cur) : std::make_shared<TPlayMonSettings>();
  for (const auto& f : files) {
    const std::string name = f.filename().string();
    // The key is the file name with its extension.
    if (next->count(name)) continue;
    std::vector<std::string> lines;
    // A file that cannot be read gets no entry, so the next load tries it again.
    if (LoadTextLines(f.string(), lines) != TTextLoad::Ok) continue;
    next->emplace(name, ReadPlayMon(lines));
  }
  // The count is taken before the swap, because `next` is empty once it has been moved away.
  const auto n = static_cast<int>(next->size());
  LoaderTables().PlayMonSettings.Swap(std::move(next));
  return n;  // the start's line counts the entries
}

// Collects the attributes of each key, the first two columns joined by '_', and publishes a new
// table. Rows with the same key add to one list, and a missing sheet keeps the table in use.
int TFrmDB::LoadSlaveLvUpAtts() {
  using namespace monside;
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_slavelvupatts.xls", t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  std::vector<std::string> order;
  std::unordered_map<std::string, std::vector<TAddAbilInfo>> rows;
  const int last = ScanTableRows(s, [&](int r) {
    const std::string key = s.GetAsString(0, r) + "_" + s.GetAsString(1, r);
    auto [it, fresh] = rows.try_emplace(key);
    // The hash map has no order of its own, so new keys are noted here and the table is filled in
    // the order the sheet first names them.
    if (fresh) order.push_back(key);
    std::vector<TAddAbilInfo>& list = it->second;
    std::string rest = s.GetAsString(2, r), item;
    while (!rest.empty()) {
      rest = SplitOnce(rest, '|', item);
      if (TrimText(item).empty()) continue;
      std::string job, id;
      // "1#4#20" gives job 1, id 4 and value 20. With "1#4" the value is empty and becomes 0.
      std::string value = SplitOnce(item, '#', job);
      value = SplitOnce(value, '#', id);
      TAddAbilInfo a;
      a.btJob = Int32Or(job, 0);
      a.btID = Int32Or(id, 0);
      a.nValue = Int64Or(value, 0);
      list.push_back(std::move(a));
    }
    for (int col = 3; col <= 4; ++col) {
      const std::string c = s.GetAsString(col, r);
      if (TrimText(c).empty()) continue;
      TAddAbilInfo a;
      // Columns 3 and 4 become ordinary list entries under the fixed ids 1000 and 1001; a blank
      // cell adds none, while a written 0 does.
      a.btID = col == 3 ? 1000 : 1001;
      a.nValue = s.GetAsInteger(col, r);
      list.push_back(std::move(a));
    }
  });
  auto table = std::make_shared<TSlaveUpLvAtts>();
  for (const std::string& k : order) table->Add(k, std::move(rows[k]));
  // Published whole: a slave recalculating on a world thread keeps the table it took.
  std::shared_ptr<const void> old = GetSlaveUpLvAtts();
  // The old table was fetched just before, since after this call the getter would return the new
  // one.
  SetSlaveUpLvAtts(std::move(table));
  // A reader may hold a row list without the table: the old one waits 30 s.
  if (old) DelayReleaseTable(std::move(old));
  return last;
}

// Without a manager the rows are still read and counted, so the return value is the same; a sheet
// that does not open returns 0.
int TFrmDB::LoadPetLevelInfo(IPetLevelManager* manager) {
  using namespace monside;
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_petlevel.xls", t, false)) return 0;
  if (!manager) NotPresent("companions", "the pet level manager (cfg_petlevel.xls is read and not kept)");
  const TXlsSheet& s = t.Sheet();
  return ScanTableRows(s, [&](int r) {
    auto p = std::make_unique<TPetLevelRecord>();
    p->nMonIdx = s.GetAsInteger(1, r);
    std::string first;
    // "3#7" covers levels 3 to 7 and "5" covers 5 to 5. An upper level below the lower one is
    // raised, so "7#3" becomes 7 to 7.
    const std::string rest = SplitOnce(s.GetAsString(3, r), '#', first);
    p->nLevel1 = Int32Or(first, 1);
    p->nLevel2 = rest.empty() ? p->nLevel1 : Int32Or(rest, 1);
    if (p->nLevel2 < p->nLevel1) p->nLevel2 = p->nLevel1;
    p->sExp = s.GetAsString(4, r);
    p->sAttr = s.GetAsString(5, r);
    p->sMagic = s.GetAsString(6, r);
    p->nAppr = s.GetAsInteger(7, r);
    p->nMoveCD = s.GetAsInteger(8, r);
    p->nHitCD = s.GetAsInteger(9, r);
    // Ownership passes to the manager; without one, the record is freed when the row ends.
    if (manager) manager->AddPetLevel(std::move(p));
  });
}

int TFrmDB::LoadMonSayMsg() {
  using namespace monside;
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  std::vector<std::string> lines;
  const std::string path = FileInFolder(EnvirRootPath().string(), "MonSayMsg.txt");
  // Unlike the sheet loaders here, a failed read does not keep the old data: an empty table
  // replaces it, and the monsters' lines are gone.
  if (LoadTextLines(path, lines) != TTextLoad::Ok) {
    std::shared_ptr<const void> old = GetMonSayMsgTable();
    SetMonSayMsgTable(std::make_shared<TMonSayMsgTable>());
    if (old) DelayReleaseTable(std::move(old));
    return 0;
  }
  std::vector<std::pair<std::string, TMonSayMsgList>> names;
  std::unordered_map<std::string, std::size_t> byLower;
  const char* kSep = " /,\t";
  for (const std::string& raw : lines) {
    const std::string line(TrimText(raw));
    // Skips more than ';' comments: any first byte from ';' upwards is refused, which covers
    // letters and multi-byte text, while digits lie below it. The unsigned casts keep bytes above
    // 127 on the refused side.
    if (line.empty() || static_cast<unsigned char>(line[0]) >= static_cast<unsigned char>(';')) continue;
    std::string status, rate, color, name;
    std::string rest = GetValidStr3(line, status, kSep);
    rest = GetValidStr3(rest, rate, kSep);
    rest = GetValidStr3(rest, color, kSep);
    rest = GetValidStr3(rest, name, kSep);
    // What is left after four fields is the message, which may itself contain separators. A line
    // without a message is ignored.
    if (status.empty() || rate.empty() || color.empty() || name.empty() || rest.empty()) continue;
    const std::int32_t st = Str_ToInt(status, -1), rt = Str_ToInt(rate, -1), co = Str_ToInt(color, -1);
    if (st < 0 || rt < 0 || co < 0) continue;
    TMonSayMsg m;
    // States 0, 2 and 3 are taken as they are; 1 and anything above 3 become s_UnderFire.
    m.State = st == 0 || st == 2 || st == 3 ? static_cast<TMonStatus>(st) : s_UnderFire;
    m.Color = co <= 2 ? static_cast<TMsgColor>(co) : c_White;
    m.nRate = rt;
    m.sSayMsg = rest;
    // Names are grouped without regard to case: "Wolf" and "WOLF" share one list, stored under the
    // spelling met first.
    const std::string key = MonSideLower(name);
    auto it = byLower.find(key);
    if (it == byLower.end()) {
      // The index is taken before the append, so it points at the element added next. An index
      // stays valid when the vector grows, a pointer would not.
      it = byLower.emplace(key, names.size()).first;
      names.emplace_back(name, TMonSayMsgList{});
    }
    names[it->second].second.push_back(std::move(m));
  }
  auto table = std::make_shared<TMonSayMsgTable>();
  std::size_t said = 0;
  for (auto& [n, l] : names) {
    // Counted before the list is moved into the table.
    said += l.size();
    table->Add(n, std::move(l));
  }
  MainOutMessage("怪物说话信息已加载(" + std::to_string(said) + ").");
  std::shared_ptr<const void> old = GetMonSayMsgTable();
  SetMonSayMsgTable(std::move(table));
  if (old) DelayReleaseTable(std::move(old));
  // Reports success, not a count; the number of lines goes to the message above.
  return 1;
}

}  // namespace quarn
