#include "player/upgpoint/UpgPointMgr.h"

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
      if (s.GetCellType(c, row) == xctFloat && TXlsSheet::ParseNumber(text, v) &&
          v > -kWholeLimit && v < kWholeLimit && v == static_cast<double>(static_cast<std::int64_t>(v)))
        j += std::to_string(static_cast<std::int64_t>(v));
      else
        AppendJsonString(j, text);
    }
    cells.push_back(std::move(text));
  }
  j += '}';
  return j;
}

}  // namespace

TUpgPointMgr::TUpgPointMgr() {
  m_own = std::make_unique<TTable>();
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
  if (!ReadDataTable(x, kUpgPointFile, path)) return -1;
  const std::string digest = FileMd5Hex(path);
  const TXlsSheet& s = x.Sheets(0);
  const int cols = s.Empty() ? 0 : s.LastCol() - s.FirstCol() + 1;
  auto t = std::make_unique<TTable>();
  std::string values;
  const int rows = ScanTableRows(s, [&](int r) {
    TRow cells;
    if (!values.empty()) values += ',';
    values += UpgPointRowJson(s, r, cols, cells);
    t->push_back(std::move(cells));
  });
  x.Clear(1);
  std::string copy = "{\"LableName\":\"cfg_yxjiadian\",\"Ver\":";
  AppendJsonString(copy, digest);
  copy += ",\"Value\":[" + values + "]}";
  g_ClientConfig.SetValue(kUpgPointLabel, digest);
  g_ClientConfigValue.SetValue(kUpgPointLabel, std::move(copy));
  m_cur.store(t.get(), std::memory_order_release);
  std::unique_ptr<TTable> old = std::move(m_own);
  m_own = std::move(t);
  if (old) AddDelayFreeObject(std::move(old), kUpgPointReleaseSeconds);
  return rows;
}

TUpgPointMgr* UpgPointMgr() { return g_UpgPointMgr.load(std::memory_order_acquire); }
void SetUpgPointMgr(TUpgPointMgr* m) { g_UpgPointMgr.store(m, std::memory_order_release); }

void CreateUpgPointMgr() {
  if (g_UpgPointOwned) return;
  g_UpgPointOwned = std::make_unique<TUpgPointMgr>();
  SetUpgPointMgr(g_UpgPointOwned.get());
}

void FreeUpgPointMgr() {
  SetUpgPointMgr(nullptr);
  g_UpgPointOwned.reset();
}

}  // namespace quarn
