#pragma once
// A merchant's state files under the program's "Envir" folder: goods in
// "Market_Saved/<stem>.sav", prices in "Market_Prices/<stem>.prc" and the
// weapons left for upgrade in "Market_Upg/<stem>.upg" (stem: the script
// name, "-", the map name). All numbers little-endian.
//
// The readers check every count and length against the bytes left and a
// maximum before they take anything; a file that fails is refused with a
// log line and the merchant starts without that state. The writers write
// whole files atomically: a failed save keeps the previous file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "monsters/npc/MerchantStock.h"

namespace quarn {

class TMerchant;

// Head of ".sav" and ".prc" files: Ver (-1), the record count, 252 reserved
// 32-bit words.
constexpr std::size_t kGoodFileHeaderBytes = 1016;
constexpr std::size_t kItemPriceBytes = 8;
// Largest count and record these readers accept, and the largest file.
constexpr std::int32_t kMaxStateRecords = 1000000;
constexpr std::int32_t kMaxStateRecordBytes = 1 << 20;
constexpr std::size_t kMaxStateFileBytes = 256u << 20;

// ---- the file forms (bytes in, bytes out) ----
// Goods: -1 for a short header, 1 otherwise (a version other than -1 loads
// nothing). Appends groups to `goods`; items without an identity text get
// "<serverId>_<make index>".
int ReadGoodsBytes(std::string_view bytes, std::int32_t serverId, std::vector<TGoodsGroup>& goods);
// Goods that are not virtual, in group order.
std::string GoodsBytes(const std::vector<TGoodsGroup>& goods);
// Prices: appends whole entries (a short header loads nothing); always 1.
int ReadPriceBytes(std::string_view bytes, std::vector<TItemPrice>& prices);
std::string PriceBytes(const std::vector<TItemPrice>& prices);
// Upgrades: appends records (pick-up tick cleared); a marker other than -1
// loads nothing; always 1.
int ReadUpgradeBytes(std::string_view bytes, std::vector<std::unique_ptr<TUpgradeInfo>>& list);
std::string UpgradeBytes(const std::vector<std::unique_ptr<TUpgradeInfo>>& list);

// ---- the files ----
// The state file of a stem under its folder; false (logged) when the stem
// is refused (absolute, "..").
bool MerchantStatePath(std::string_view folder, const std::string& stem, std::string_view ext, std::string& out);

int LoadGoodRecord(TMerchant& merchant, const std::string& stem);
int SaveGoodRecord(TMerchant& merchant, const std::string& stem);
int LoadGoodPriceRecord(TMerchant& merchant, const std::string& stem);
int SaveGoodPriceRecord(TMerchant& merchant, const std::string& stem);
int LoadUpgradeWeaponRecord(const std::string& stem, std::vector<std::unique_ptr<TUpgradeInfo>>& list);
// 10 x records + 1 when written; 0 when the file could not be written.
int SaveUpgradeWeaponRecord(const std::string& stem, const std::vector<std::unique_ptr<TUpgradeInfo>>& list);

// The saves of many merchants at once (every merchant before the merchant
// reload): while a batch is open on the calling thread, each state file is
// written beside its target unflushed; closing the batch flushes them all
// with one sync of the file system and then renames each over its target.
// A file that fails keeps its previous version (logged).
class TMerchantSaveBatch {
 public:
  TMerchantSaveBatch();
  ~TMerchantSaveBatch();  // commits
  TMerchantSaveBatch(const TMerchantSaveBatch&) = delete;
  TMerchantSaveBatch& operator=(const TMerchantSaveBatch&) = delete;
  // Writes `bytes` for `path` (batched when a batch is open); false on failure.
  static bool WriteStateFile(const std::string& path, std::string_view bytes, std::string& err);
  // Flushes and renames what is pending; the number of files put in place.
  int Commit();

 private:
  struct TPending {
    std::string tmp;
    std::string path;
  };
  std::vector<TPending> m_Pending;
  TMerchantSaveBatch* m_Outer = nullptr;
};

// The merchant's own: goods and prices, then its upgrade list (emptied first).
void LoadMerchantState(TMerchant& merchant);
// The upgrade list alone (emptied first; a failure is logged).
void LoadMerchantUpgradeList(TMerchant& merchant);
void SaveMerchantState(TMerchant& merchant);
// Installs both as the NPC classes' state-file hooks.
void InstallMerchantStateFiles();

}  // namespace quarn
