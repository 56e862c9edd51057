/*
 * Loads the attribute-point sheet into one snapshot that holds the raw rows and the rules parsed
 * from them, and builds the client's JSON copy in the same scan. UpgPointRowJson writes a row's
 * JSON and collects its cells; UpgRuleRow then reads those cells as a step rule of a kind or as
 * the points of a level. A row that breaks a rule is logged and left out of the rules, yet stays
 * in the rows and the client copy. The finished snapshot is swapped in through an atomic pointer
 * and the old one is released later.
 */
#include "player/upgpoint/UpgPointMgr.h"

#include <string>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "items/client/ClientConfig.h"
#include "items/client/JsonText.h"
#include "items/sheet/KRExcel.h"

namespace quarn {

namespace {

std::atomic<TUpgPointMgr*> g_UpgPointMgr{nullptr};
std::unique_ptr<TUpgPointMgr> g_UpgPointOwned;
constexpr int kUpgPointReleaseSeconds = 30;
// Numbers beyond this are written as their text (no exact whole form).
constexpr double kWholeLimit = 9.0e15;

// One row of the client copy: each cell under its column number, numbers
// as numbers when whole, everything else as its text; blank cells left out.
std::string UpgPointRowJson(const TXlsSheet& s, int row, int cols, TUpgPointMgr::TRow& cells) {
  std::string j = "{";
  bool first = true;
  for (int c = 0; c < cols; ++c) {
    std::string text = s.GetAsString(c, row);
    if (!text.empty()) {
      if (!first) j += ',';
      first = false;
      AppendJsonString(j, std::to_string(c));
      j += ':';
      double v = 0;
      // The limits are tested before the cast because converting a double outside the 64-bit range
      // is undefined. A numeric cell of 12.0 is written as 12, while 1.5 stays the text "1.5".
      if (s.GetCellType(c, row) == xctFloat && TXlsSheet::ParseNumber(text, v) &&
          v > -kWholeLimit && v < kWholeLimit && v == static_cast<double>(static_cast<std::int64_t>(v)))
        j += std::to_string(static_cast<std::int64_t>(v));
      else
        AppendJsonString(j, text);
    }
    // Blank cells are stored too, so that a cell's position in the row remains its column number.
    // The move must follow the last use of text.
    cells.push_back(std::move(text));
  }
  j += '}';
  return j;
}

// The highest level, step value and step cost a row may give.
constexpr std::int32_t kUpgRowMax = 65535;

// UpgKindByName turns a position in this list into a TUpgKind, so the order must match the enum.
const char* const kUpgKindNames[kUpgKindCount] = {"HP",    "MP",    "DC",    "MC",    "SC",    "AC",    "MAC",
                                                  "ATOM1", "ATOM2", "ATOM3", "ATOM4", "ATOM5", "ATOM6", "ATOM7"};

// A whole number within [lo, hi] written as a cell shows it ("12", also
// "12.0"); false for anything else.
bool WholeCell(const std::string& text, std::int32_t lo, std::int32_t hi, std::int32_t& out) {
  double v = 0;
  if (!TXlsSheet::ParseNumber(text, v) || v != static_cast<double>(static_cast<std::int64_t>(v))) return false;
  if (v < lo || v > hi) return false;
  // Written only on success, so a refused cell leaves the caller's value as it was.
  out = static_cast<std::int32_t>(v);
  return true;
}

// Reads one row into the rules: false, with the reason, for a bad row.
bool UpgRuleRow(const TUpgPointMgr::TRow& cells, TUpgRules& rules, std::string& why) {
  auto cell = [&](std::size_t c) -> const std::string& {
    // Static because the lambda returns a reference, which must outlive the call when a row is too
    // short.
    static const std::string kNone;
    return c < cells.size() ? cells[c] : kNone;
  };
  const std::string& key = cell(0);
  TUpgKind kind{};
  // Column 0 decides the row's meaning: a kind name makes it a step rule, anything else must be a
  // level.
  if (UpgKindByName(key, kind)) {
    TUpgStepRule r;
    r.boSet = true;
    if (!WholeCell(cell(1), 0, kUpgRowMax, r.nValue)) {
      why = "the step value '" + cell(1) + "' is not a whole number from 0 to 65535";
      return false;
    }
    // An empty cost is allowed and keeps the default of TUpgStepRule.
    if (!cell(2).empty() && !WholeCell(cell(2), 1, kUpgRowMax, r.nCost)) {
      why = "the step cost '" + cell(2) + "' is not a whole number from 1 to 65535";
      return false;
    }
    // The rule is built aside and stored last, so neither a bad row nor a repeated kind alters
    // what is already there.
    TUpgStepRule& slot = rules.Steps[static_cast<std::size_t>(kind)];
    if (slot.boSet) {
      why = "kind " + key + " given twice (the first row kept)";
      return false;
    }
    slot = r;
    return true;
  }
  std::int32_t level = 0, points = 0;
  if (!WholeCell(key, 1, kUpgRowMax, level)) {
    why = "column 0 '" + key + "' is neither a kind nor a level from 1 to 65535";
    return false;
  }
  if (!WholeCell(cell(1), 0, kUpgRowMax, points)) {
    why = "the points '" + cell(1) + "' of level " + key + " are not a whole number from 0 to 65535";
    return false;
  }
  // emplace does not overwrite, so the first row of a repeated level stays in force.
  if (!rules.LevelPoints.emplace(level, points).second) {
    why = "level " + key + " given twice (the first row kept)";
    return false;
  }
  return true;
}

}  // namespace

// Leaves out untouched when no name matches.
bool UpgKindByName(std::string_view name, TUpgKind& out) {
  for (std::size_t i = 0; i < kUpgKindCount; ++i)
    if (SameTextAscii(name, kUpgKindNames[i])) {
      out = static_cast<TUpgKind>(i);
      return true;
    }
  return false;
}

TUpgPointMgr::TUpgPointMgr() {
  // An empty snapshot stands in until the first load, so m_cur is not null once construction ends.
  m_own = std::make_unique<TSnapshot>();
  m_cur.store(m_own.get(), std::memory_order_release);
}

TUpgPointMgr::~TUpgPointMgr() {
  if (UpgPointMgr() == this) SetUpgPointMgr(nullptr);
}

int TUpgPointMgr::LoadConfig() {
  std::lock_guard<std::mutex> w(m_writeMu);
  TKRExcel& x = SharedWorkbook();
  auto lock = x.Guard();
  auto cc = g_ClientConfigValue.Guard();
  std::string path;
  // Leaves before anything is replaced, so the snapshot and client copy in use stay.
  if (!ReadDataTable(x, kUpgPointFile, path)) return -1;
  const std::string digest = FileMd5Hex(path);
  const TXlsSheet& s = x.Sheets(0);
  const int cols = s.Empty() ? 0 : s.LastCol() - s.FirstCol() + 1;
  auto t = std::make_unique<TSnapshot>();
  std::string values;
  const int rows = ScanTableRows(s, [&](int r) {
    TRow cells;
    // A row's JSON is at least "{}", so empty text here reliably means the first row.
    if (!values.empty()) values += ',';
    values += UpgPointRowJson(s, r, cols, cells);
    std::string why;
    if (!UpgRuleRow(cells, t->Rules, why))
      OutErrorLogF("%s row %d: %s; the row is left out of the attribute-point rules", kUpgPointFile, r + 1,
                   why.c_str());
    t->Rows.push_back(std::move(cells));
  });
  x.Clear(1);
  std::string copy = "{\"LableName\":\"cfg_yxjiadian\",\"Ver\":";
  AppendJsonString(copy, digest);
  copy += ",\"Value\":[" + values + "]}";
  g_ClientConfig.SetValue(kUpgPointLabel, digest);
  g_ClientConfigValue.SetValue(kUpgPointLabel, std::move(copy));
  // Readers get the new snapshot before the old one is handed to the delayed release, which covers
  // those still reading it.
  m_cur.store(t.get(), std::memory_order_release);
  std::unique_ptr<TSnapshot> old = std::move(m_own);
  m_own = std::move(t);
  if (old) AddDelayFreeObject(std::move(old), kUpgPointReleaseSeconds);
  return rows;
}

TUpgPointMgr* UpgPointMgr() { return g_UpgPointMgr.load(std::memory_order_acquire); }
void SetUpgPointMgr(TUpgPointMgr* m) { g_UpgPointMgr.store(m, std::memory_order_release); }

void CreateUpgPointMgr() {
  // A second call keeps the manager and its loaded snapshot.
  if (g_UpgPointOwned) return;
  g_UpgPointOwned = std::make_unique<TUpgPointMgr>();
  SetUpgPointMgr(g_UpgPointOwned.get());
}

void FreeUpgPointMgr() {
  // Unpublished first, so new lookups get null while the manager is destroyed.
  SetUpgPointMgr(nullptr);
  g_UpgPointOwned.reset();
}

}  // namespace quarn
