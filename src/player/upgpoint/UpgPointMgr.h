#pragma once
// The attribute-point table (`G_UpgPointMgr`): the rows of
// Data\cfg_yxjiadian.xls with the client copy "cfg_yxjiadian". The rows are
// kept as the texts of their cells (column 0 up to the sheet's last used
// column); the spending rules that read them come with the attribute-point
// handling of the player. A load publishes a whole new table only when the
// sheet was read; readers never lock, the replaced table is released 30 s
// later.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quarn {

class TPlayObject;

inline constexpr const char* kUpgPointFile = "cfg_yxjiadian.xls";
inline constexpr const char* kUpgPointLabel = "cfg_yxjiadian";

class TUpgPointMgr {
 public:
  using TRow = std::vector<std::string>;
  using TTable = std::vector<TRow>;

  TUpgPointMgr();
  ~TUpgPointMgr();
  TUpgPointMgr(const TUpgPointMgr&) = delete;
  TUpgPointMgr& operator=(const TUpgPointMgr&) = delete;

  // Reads the sheet under the shared workbook's lock and the client copy
  // list's lock, stores its version (the file's digest) with the copy and
  // publishes the rows. The row at which the scan stopped; -1 when the file
  // is missing or does not read (the table and the copy in use stay).
  int LoadConfig();

  // The table in use (valid for at least 30 s after a later load).
  const TTable& Rows() const { return *m_cur.load(std::memory_order_acquire); }
  std::size_t Count() const { return Rows().size(); }

  // Takes back every spent upgrade point: the spent count returns to the
  // usable points (saturating), the upgrades are 0, the abilities are
  // recalculated and sent, and the player is told.
  void OnPlayerBatchCleanUpgPoint(TPlayObject& player) const;

 private:
  std::atomic<const TTable*> m_cur{nullptr};
  std::unique_ptr<TTable> m_own;
  std::mutex m_writeMu;
};

// The process's table, made with the managers of the service start.
TUpgPointMgr* UpgPointMgr();
void SetUpgPointMgr(TUpgPointMgr* m);
void CreateUpgPointMgr();
void FreeUpgPointMgr();

}  // namespace quarn
