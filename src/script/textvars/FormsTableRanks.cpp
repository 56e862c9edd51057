// Parametric text variables of loaded tables: CSV and workbook cells, row
// searches and sizes of CSV files, monster definitions and the prepared
// rankings.
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/user/EngineRegistries.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/CsvReader.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "items/sheet/KRExcel.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "script/loaders/XlsHash.h"
#include "script/npc/ScriptFileService.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/ParamSources.h"

namespace quarn {

namespace {

// "$SORTRANK(" shows positions 0 to 9 of a ranking.
constexpr std::int32_t kSortRankShown = 10;
// Row-search indexes kept per loaded file (columns) and files kept in all;
// past either the oldest set is dropped and built again when asked.
constexpr std::size_t kRowIndexColumns = 64, kRowIndexFiles = 256;

// ---- the row searches' index ----
// For one column of one loaded file: the first and the last row whose cell,
// upper-cased, is a given text, and where the rows too short for the column
// lie (a short row ends a search that meets it).
struct TCsvColumnIndex {
  std::int64_t firstShort = 0;  // the row count when none is short
  std::int64_t lastShort = -1;
  std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> rows;
};

std::shared_ptr<const TCsvColumnIndex> BuildColumnIndex(const TCsvReader& r, std::int64_t col) {
  auto idx = std::make_shared<TCsvColumnIndex>();
  const std::vector<TCsvReaderInfo>& rows = r.Rows();
  idx->firstShort = static_cast<std::int64_t>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::int64_t row = static_cast<std::int64_t>(i);
    if (static_cast<std::int64_t>(rows[i].ColArray.size()) < col + 1) {
      if (idx->firstShort == static_cast<std::int64_t>(rows.size())) idx->firstShort = row;
      idx->lastShort = row;
      continue;
    }
    auto [it, fresh] = idx->rows.try_emplace(UpperAscii(rows[i].ColArray[static_cast<std::size_t>(col)]), row, row);
    if (!fresh) it->second.second = row;
  }
  return idx;
}

// The indexes by loaded file: a reload puts a new reader in place, whose
// indexes are built anew; the old reader's go with it.
class TCsvRowIndexes {
 public:
  std::shared_ptr<const TCsvColumnIndex> Get(const std::shared_ptr<TCsvReader>& r, std::int64_t col) {
    {
      std::lock_guard<std::mutex> g(m_mu);
      auto it = m_files.find(r.get());
      if (it != m_files.end() && SameReader(it->second.reader, r)) {
        auto c = it->second.columns.find(col);
        if (c != it->second.columns.end()) return c->second;
      }
    }
    std::shared_ptr<const TCsvColumnIndex> idx = BuildColumnIndex(*r, col);
    std::lock_guard<std::mutex> g(m_mu);
    TFile& f = m_files[r.get()];
    if (!SameReader(f.reader, r)) f = TFile{r, {}};
    if (f.columns.size() >= kRowIndexColumns) f.columns.clear();
    f.columns[col] = idx;
    if (m_files.size() > kRowIndexFiles) Sweep(r.get());
    return idx;
  }

 private:
  struct TFile {
    std::weak_ptr<TCsvReader> reader;
    std::map<std::int64_t, std::shared_ptr<const TCsvColumnIndex>> columns;
  };
  static bool SameReader(const std::weak_ptr<TCsvReader>& w, const std::shared_ptr<TCsvReader>& r) {
    return !w.expired() && !w.owner_before(r) && !r.owner_before(w);
  }
  // Drops the files that are gone, or all but the one in use.
  void Sweep(const TCsvReader* keep) {
    for (auto it = m_files.begin(); it != m_files.end();)
      it = it->second.reader.expired() ? m_files.erase(it) : std::next(it);
    if (m_files.size() <= kRowIndexFiles) return;
    for (auto it = m_files.begin(); it != m_files.end();) it = it->first != keep ? m_files.erase(it) : std::next(it);
  }
  std::mutex m_mu;
  std::unordered_map<const TCsvReader*, TFile> m_files;
};

TCsvRowIndexes& CsvRowIndexes() {
  static TCsvRowIndexes idx;
  return idx;
}

std::shared_ptr<TCsvReader> FindCsvTable(std::string_view key) {
  std::shared_ptr<TScriptFileStore> store = ScriptFileStore();
  return store ? store->FindCsv(key) : nullptr;
}

// A part of an argument as its script variable's value (a text that names
// no variable reads as itself).
std::string TableArgValue(TVarCtx& c, std::string_view part) { return GetValueOfName(part, c.play.VarActor()); }

// The table key of "$CFG_"/"$XLS_": from after "$" to before the first "(".
std::string TableKeyOf(const std::string& name) {
  const std::size_t open = name.find('(');
  return open == std::string::npos ? std::string() : name.substr(1, open - 1);
}

// Row and column of "(" row "_" column ")", each through its variable.
void TableCellPlace(TVarCtx& c, std::int32_t& row, std::int32_t& col) {
  std::string first;
  const std::string rest = GetValidStr3(ParamParenArg(c.name), first, "_");
  row = ParamNum(TableArgValue(c, first));
  col = ParamNum(TableArgValue(c, rest));
}

void RowSearch(TVarCtx& c, bool fromEnd) {
  std::string file, column;
  std::string rest = GetValidStr3(ParamParenArg(c.name), file, ",");
  rest = GetValidStr3(rest, column, ",");
  std::shared_ptr<TCsvReader> r = FindCsvTable(TableArgValue(c, file));
  std::int64_t found = -1;
  const std::int64_t col = ParamNum(TableArgValue(c, column), 0);
  // A negative column meets a row too short for it at once.
  if (r && col >= 0) {
    std::shared_ptr<const TCsvColumnIndex> idx = CsvRowIndexes().Get(r, col);
    auto it = idx->rows.find(TableArgValue(c, rest));
    if (it != idx->rows.end()) {
      if (!fromEnd && it->second.first < idx->firstShort) found = it->second.first;
      if (fromEnd && it->second.second > idx->lastShort) found = it->second.second;
    }
  }
  Splice(c, Dec(found));
}

// A JSON member as text: a string as it is, a number in decimal.
std::string SortMemberText(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
  if (it->is_number()) return Real(it->get<double>());
  return {};
}

std::mutex g_sortRanksLock;
std::shared_ptr<const TSortRankSnapshot> g_sortRanks;

}  // namespace

std::shared_ptr<const TSortRankSnapshot> MakeSortRankSnapshot(
    const std::vector<std::pair<std::int32_t, std::string>>& sortData) {
  auto snap = std::make_shared<TSortRankSnapshot>();
  bool logged = false;
  for (const auto& [id, text] : sortData) {
    const nlohmann::json rows = nlohmann::json::parse(text, nullptr, false);
    if (!rows.is_array()) {
      if (!logged) OutErrorLog("Ranking " + std::to_string(id) + ": its prepared rows are not a JSON array; none shown");
      logged = true;
      continue;
    }
    std::vector<std::string>& out = snap->rows[id];
    for (const nlohmann::json& o : rows) {
      if (out.size() == static_cast<std::size_t>(kSortRankShown)) break;
      if (!o.is_object()) {
        out.emplace_back("###0");
        continue;
      }
      std::string guild = SortMemberText(o, "GuildName");
      out.push_back(SortMemberText(o, "Name") + "#" + SortMemberText(o, "Level") + "#" +
                    SortMemberText(o, "ReLevel") + "#" + (guild.empty() ? std::string("0") : guild));
    }
  }
  return snap;
}

void PublishSortRanks(std::shared_ptr<const TSortRankSnapshot> snapshot) {
  std::lock_guard<std::mutex> g(g_sortRanksLock);
  g_sortRanks.swap(snapshot);
}

std::shared_ptr<const TSortRankSnapshot> SortRanks() {
  std::lock_guard<std::mutex> g(g_sortRanksLock);
  return g_sortRanks;
}

void FormCfgCell(TVarCtx& c) {
  std::shared_ptr<TCsvReader> r = FindCsvTable(TableKeyOf(c.name));
  if (!r) {
    Splice(c, {});
    return;
  }
  std::int32_t row = -1, col = -1;
  TableCellPlace(c, row, col);
  Splice(c, r->GetAsString(col, row));
}

void FormXlsCell(TVarCtx& c) {
  TXlsHash* books = AllXlsHash();
  std::shared_ptr<TKRExcel> book = books ? books->Find(TableKeyOf(c.name)) : nullptr;
  if (!book) {
    Splice(c, {});
    return;
  }
  std::int32_t row = -1, col = -1;
  TableCellPlace(c, row, col);
  std::string cell;
  {
    auto lock = book->Guard();
    cell = book->GetAsString(col, row);
  }
  Splice(c, cell);
}

void FormTypeBRow(TVarCtx& c) { RowSearch(c, false); }
void FormTypeERow(TVarCtx& c) { RowSearch(c, true); }

void FormGetCsv(TVarCtx& c) {
  std::string file;
  const std::string what = TableArgValue(c, GetValidStr3(ParamParenArg(c.name), file, ","));
  std::shared_ptr<TCsvReader> r = FindCsvTable(TableArgValue(c, file));
  std::int64_t v = 0;
  if (r && what == "ROW") v = r->nRowCnt();
  if (r && what == "COL") v = r->nRowCnt() > 0 ? r->ColCount(0) : 0;
  Splice(c, Dec(v));
}

void FormGetMonId(TVarCtx& c) {
  TEngineRegistries* reg = MonsterRegistries();
  Splice(c, Dec(reg ? reg->GetMonID(ParamParenArg(c.name)) : -1));
}

void FormCurrMonParam(TVarCtx& c) {
  const std::string s = c.name + ">";
  std::string arg;
  const std::size_t open = s.find('(');
  const std::size_t close = open == std::string::npos ? std::string::npos : s.find(")>", open + 1);
  if (close != std::string::npos) arg = s.substr(open + 1, close - open - 1);
  TEngineRegistries* reg = MonsterRegistries();
  std::shared_ptr<const TMonsterTable> list = reg ? reg->MonsterList() : nullptr;
  const TMonInfo* mon = list ? list->Find(arg) : nullptr;
  Splice(c, mon ? mon->m_sMonParam1 : std::string());
}

void FormSortRank(TVarCtx& c) {
  const std::size_t open = c.name.find('(');
  std::string_view arg;
  if (open != std::string::npos && c.name.size() > open + 1)
    arg = std::string_view(c.name).substr(open + 1, c.name.size() - open - 2);
  std::string first;
  const std::string rest = GetValidStr3(arg, first, ",");
  const std::int64_t id = static_cast<std::int64_t>(ParamNum(first, 0)) + 1;
  const std::int32_t pos = ParamNum(rest, -1);
  std::string value;
  std::shared_ptr<const TSortRankSnapshot> snap = pos >= 0 && pos < kSortRankShown ? SortRanks() : nullptr;
  if (snap && id <= INT32_MAX) {
    auto it = snap->rows.find(static_cast<std::int32_t>(id));
    if (it != snap->rows.end() && static_cast<std::size_t>(pos) < it->second.size())
      value = it->second[static_cast<std::size_t>(pos)];
  }
  SpliceClient(c, value);
}

}  // namespace quarn
