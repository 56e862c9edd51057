#pragma once
// Live values of the settings store that other subsystems write while the
// server runs (the database worker, the session link, scripts, counters).
// One object is shared by every published copy of the settings, so a
// reload or an edit never loses them. Numbers are atomics; texts and the
// title record sit behind small locks and are handed out as copies.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/globals/GlobalVals.h"

namespace quarn {

// A text that one thread replaces while others read it.
class TSharedText {
 public:
  TSharedText() = default;
  explicit TSharedText(std::string v) : m_v(std::move(v)) {}
  std::string Get() const {
    std::lock_guard<std::mutex> g(m_mu);
    return m_v;
  }
  void Set(std::string v) {
    std::lock_guard<std::mutex> g(m_mu);
    m_v = std::move(v);
  }

 private:
  mutable std::mutex m_mu;
  std::string m_v;
};

// The companion platform title's five bonus slots.
struct TWendrixAdv {
  std::int32_t nAbil[5] = {};
  std::int64_t nValue[5] = {};
  std::uint8_t nType[5] = {};
  std::string sDesc[5];  // short text(50) each
};

struct TConfigRuntime {
  static constexpr int kGlobalValCount = quarn::kGlobalValCount;
  static constexpr int kGlobaDyMvalCount = quarn::kGlobaDyMvalCount;
  static constexpr int kGlobalAValCount = quarn::kGlobalAValCount;
  static constexpr int kKuafuSlots = 5;
  // The lowest item make index the settings allow (the counter is raised
  // to it when the first settings object is made).
  static constexpr std::int32_t kItemNumberFloor = 2000001;

  TConfigRuntime();
  TConfigRuntime(const TConfigRuntime&) = delete;
  TConfigRuntime& operator=(const TConfigRuntime&) = delete;

  // Server-wide script variables: the process's one store (GlobalValues()),
  // reached under the names the settings give them.
  TGlobalValues::TIntSlots& GlobalVal;
  TGlobalValues::TDynSlots& GlobaDyMval;

  // Companion platform title.
  std::atomic<bool> boOpenWendrixTile{true};
  std::atomic<std::int32_t> WendrixTileId{1};
  TWendrixAdv GetWendrixAdv() const;
  void SetWendrixAdv(const TWendrixAdv& v);
  void ClearWendrixAdv() { SetWendrixAdv(TWendrixAdv{}); }

  // Cross-server state (game database worker).
  std::atomic<std::int32_t> nKuafuState{0};
  TSharedText sKuafuIP;
  std::atomic<std::int32_t> nKuafuPort{0};
  TSharedText sKuafuInfo;
  std::array<TSharedText, kKuafuSlots> sKuafuSetverName;  // short text(100) each
  std::array<std::atomic<std::int32_t>, kKuafuSlots> sKuafuServerID{-1, -1, -1, -1, -1};

  // The database's configuration rows. Date-times are days since
  // 1899-12-30 with the time of day as the fraction, in local time.
  std::atomic<double> dtServiceTime1{0};
  std::atomic<std::int32_t> iHfCount{0};
  std::atomic<double> tHfTime{0};
  TSharedText sRegionServerName;
  TSharedText sMergeServeID;
  std::atomic<std::int64_t> nCreateServerTime{0};
  std::atomic<std::int64_t> nTestServerTime{0};
  std::atomic<std::int64_t> nStartServerTime{0};
  TSharedText sLogAppid;
  std::atomic<std::int32_t> nLogCustBury{0};
  TSharedText sTongAddr{"127.0.0.1"};
  std::atomic<std::int32_t> nTongPort{10086};
  std::atomic<bool> boTongDatabaseExists{false};
  std::atomic<std::int64_t> nMaxItemLog{0};
  std::atomic<std::int64_t> nMaxDummy{0};
  std::atomic<bool> boLimitChat{false};
  TSharedText sLogIgnoreId;

  // Live state.
  std::atomic<bool> boIDSocketConnected{false};
  std::atomic<std::int32_t> iSortNow{0};
  std::atomic<std::int32_t> nDummyNumber{288888};
  std::atomic<std::int32_t> nDummyLoginRand{0};
  // The global spawn multiplier and drop-chance divisor as the spawn stage
  // and the drop service read them. Scripts set them here (never written to
  // the settings file); a loaded or edited settings copy whose own value
  // differs from the copy before it passes that value on.
  std::atomic<std::int32_t> nGlobalMonGenRate{1};
  std::atomic<std::int32_t> nGlobalMonDropRate{1};

 private:
  mutable std::mutex m_mu;  // WendrixAdv
  TWendrixAdv m_wendrixAdv;
};

}  // namespace quarn
