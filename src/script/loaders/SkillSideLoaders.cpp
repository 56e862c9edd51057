// The skill side tables: level-ups bought with items, the defence and
// shield reduction per skill, the element advantage rates, the attribute
// score weights and the weapon luck table.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Formula.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/AttScore.h"
#include "items/sheet/KRExcel.h"
#include "magic/skillcfg/SkillSideTables.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/SheetCells.h"
#include "script/loaders/SideLoaders.h"

namespace quarn {

namespace {
// The leading `;` makes LoadSkillDecACDun skip this line when it reads the file back. The eight
// titles stand in the order of the eight fields it parses.
constexpr const char* kSkillDecACDunHeader =
    ";技能名称 是否开启 对人减防 对怪减防 对英雄减防 对人减盾 对怪减盾 对英雄减盾";
}  // namespace

// Returns -1 when the sheet is missing, otherwise the value ScanTableRows gives. The new list is
// set only after the scan, so an exception on the way leaves the list in use untouched.
int TFrmDB::LoadUpSkilllv() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_upskilllv.xls", t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  auto list = std::make_shared<TUpSkillLvList>();
  const int rows = ScanTableRows(s, [&](int r) {
    // Repeats are tested twice. Rows whose cells have the same text, such as 3 and 1 twice, are
    // logged and skipped here. Rows that differ as text but give the same numbers pass this test,
    // collide on the numeric key below and end the whole load.
    const std::string textKey = s.GetAsString(1, r) + "_" + s.GetAsString(2, r);
    if (list->count(textKey)) {
      OutErrorLog("[FrmDB] " + t.Where(r, "skill and level " + textKey + " repeat an earlier row; row skipped"));
      return;
    }
    TAddAbilInfo a;
    a.btID = s.GetAsInteger(1, r);
    a.nParam1 = s.GetAsInteger(2, r);
    a.nParam2 = s.GetAsInteger(3, r);
    a.sParam = s.GetAsString(4, r);
    // The key is built before `a` is moved into the list, and from the converted numbers, so
    // lookups need the form `3_1`.
    const std::string key = std::to_string(a.btID) + "_" + std::to_string(a.nParam1);
    if (!list->emplace(key, std::move(a)).second) throw std::runtime_error(t.Where(r, "Key重复 " + key));
  });
  SkillSideTables().UpSkillLvList.Set(std::move(list));
  return rows;
}

bool TFrmDB::LoadSkillDecACDun() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  const std::string path = SkillDecAcDunPath();
  std::vector<std::string> lines;
  const TTextLoad res = LoadTextLines(path, lines);
  if (res == TTextLoad::Missing) {
    // A first start writes the file with its column titles.
    if (!SaveTextLines(path, {kSkillDecACDunHeader}))
      OutErrorLog("[FrmDB] LoadSkillDecACDun: cannot create " + path);
    return false;
  }
  // Kept apart from the missing case so that a file which exists but does not read is never
  // overwritten with the title line.
  if (res == TTextLoad::Failed) throw std::runtime_error(path + ": does not read");
  // Entries take their slots in file order; the first line of a name wins.
  auto list = std::make_shared<TSkillDecAcDunList>();
  for (const std::string& raw : lines) {
    const std::string line(TrimBlanks(raw));
    if (line.empty() || line[0] == ';') continue;
    std::vector<std::string> f = SplitPieces(line, " /,\t");
    // Pads a short line with empty fields, which IntOr turns into 0, and drops any beyond the
    // eighth. `Fire 1 10` is switched on with nPlayAcRate 10 and the other five rates 0.
    f.resize(8);
    if (f[0].empty() || list->Find(f[0])) continue;
    TSkillDecACDunInfo d;
    // Only the stored name is cut; the duplicate test and the list key use the full text of the
    // field.
    d.sName = std::string(CutGbk(f[0], 20));
    d.bUse = IntOr(f[1], 0) == 1;
    d.nPlayAcRate = IntOr(f[2], 0);
    d.nMonAcRate = IntOr(f[3], 0);
    d.nHeroAcRate = IntOr(f[4], 0);
    d.nPlayDunRate = IntOr(f[5], 0);
    d.nMonDunRate = IntOr(f[6], 0);
    d.nHeroDunRate = IntOr(f[7], 0);
    list->Add(f[0], std::move(d));
  }
  SkillSideTables().SkillDecAcDunList.Set(std::move(list));
  return true;
}

// Unlike the loaders that leave their table alone when the file is missing, this one then
// publishes a configuration made of the settings arrays alone and returns -1.
int TFrmDB::LoadCustomMacRate() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  const TGameConfig& c = *g_DataConfig.Get();
  auto cfg = std::make_shared<TCustMacConfig>();
  // The settings arrays stay the rule while no table is loaded.
  for (int i = 0; i < 15; ++i) {
    cfg->arr[0][static_cast<std::size_t>(i)] = c.arrCustomMacValue[i];
    cfg->arr[1][static_cast<std::size_t>(i)] = c.arrCustomMacValueMon[i];
    cfg->arr[2][static_cast<std::size_t>(i)] = c.arrCustomMacValuePlay[i];
  }
  TSheetTable t;
  if (!OpenDataTable("cfg_CustMacRate.xls", t, false)) {
    SetCustMacConfig(std::move(cfg));
    return -1;
  }
  const TXlsSheet& s = t.Sheet();
  const int rows = ScanTableRows(s, [&](int r) {
    // Set from inside the row callback, so a sheet without data rows does not switch the new
    // values on.
    cfg->boNewCustMagValue = true;
    const std::int32_t n = s.GetAsInteger(0, r);
    for (int kind = 0; kind < 3; ++kind) {
      // The three kinds take the column pairs 1/2, 3/4 and 5/6. The weak rates are keyed by the
      // negated number: a row for 5 fills strong[kind][5] and weak[kind][-5]. A repeated number
      // throws before SetCustMacConfig, so the configuration in use stays.
      if (!cfg->strong[static_cast<std::size_t>(kind)].emplace(n, s.GetAsFloat(1 + 2 * kind, r)).second ||
          !cfg->weak[static_cast<std::size_t>(kind)].emplace(-n, s.GetAsFloat(2 + 2 * kind, r)).second)
        throw std::runtime_error(t.Where(r, "Key重复 " + std::to_string(n)));
    }
  });
  SetCustMacConfig(std::move(cfg));
  return rows;
}

int TFrmDB::LoadAttScore() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_att_score.xls", t, false)) return 0;
  const TXlsSheet& s = t.Sheet();
  // Entries no row names keep their values.
  auto table = std::make_shared<TAttScoreTable>(*cfg_AttScore());
  const int rows = ScanTableRows(s, [&](int r) {
    const std::int32_t id = s.GetAsInteger(0, r);
    // The id indexes the table directly, so it is checked before use. If two rows name the same
    // id, the later one overwrites the earlier.
    if (id < 1 || id > 499) {
      OutErrorLog("[FrmDB] " + t.Where(r, "attribute id " + std::to_string(id) + " is not 1 to 499; row skipped"));
      return;
    }
    TAttScore& e = (*table)[static_cast<std::size_t>(id)];
    e.nID = id;
    e.sName = s.GetAsString(1, r);
    e.sPower = s.GetAsString(2, r);
    e.nAddType = s.GetAsInteger(3, r);
    e.nFragType = s.GetAsFloat(14, r);
  });
  PublishAttScore(std::move(table));
  return rows;
}

// Every normal return is true. A missing sheet leaves the luck configuration in use as it is, so
// changed settings values are taken over only together with a sheet.
bool TFrmDB::LoadLuckConfig() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_luck.xls", t, false)) return true;
  const TXlsSheet& s = t.Sheet();
  const TGameConfig& c = *g_DataConfig.Get();
  auto cfg = std::make_shared<TLuckConfig>();
  cfg->bNewLuckConfig = c.bNewLuckConfig;
  cfg->nMaxLuckValue = c.nMaxLuckValue;
  ScanTableRows(s, [&](int r) {
    TLuckNode n;
    n.nIdx = s.GetAsInteger(0, r);
    n.nUpRate = s.GetAsInteger(1, r);
    n.nDownRate = s.GetAsInteger(2, r);
    n.nLuckRate = s.GetAsInteger(3, r);
    n.nLuckAddRate = s.GetAsInteger(4, r);
    // Nodes are kept in sheet order, neither sorted nor checked for repeated indexes.
    cfg->g_LuckArr.push_back(n);
  });
  SetLuckConfig(std::move(cfg));
  return true;
}

}  // namespace quarn
