#pragma once
// The friend, black and revenge lists in TBL_FRIEND, TBL_BLACK and
// TBL_Revenge, on the SQL worker: one insert or delete per change (the
// worker gets a copy of the entry) and the three loads at log-on, whose
// rows go back to the player by user id (a player who left, or whose
// object now serves another user id, gets nothing).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/sql/SqlConnection.h"

namespace quarn {

class TDbThread;

enum class TSocialListKind : std::int32_t { Friend = 0, Black = 1, Revenge = 2 };

// One row of a list; for the revenge list only the two user ids.
struct TSocialListRow {
  std::string sUserID;   // owner
  std::string sOtherID;  // friend, blocked character or enemy
  std::string sName;
  std::string sJob;
  std::int32_t nLvl = 0;
};

// A change or a load (the worker frees it).
struct TSocialListRequest {
  TSocialListKind kind = TSocialListKind::Friend;
  TSocialListRow row;  // a load uses row.sUserID only
};

struct TListStoreHooks {
  // The loaded rows to the online player of that user id (any thread).
  std::function<void(const std::string& sUserID, TSocialListKind kind, std::vector<TSocialListRow> rows)> deliver;
};

// The job as a list stores it: "战士", "法师", "道士", empty for others.
std::string SocialListJobName(std::int32_t nJob);

TSqlStatus SocialListAdd(TDbThread& db, const TSocialListRequest& r);
TSqlStatus SocialListDel(TDbThread& db, const TSocialListRequest& r);
// The rows of one owner: friends and blocked characters joined with their
// character rows (a deleted character's entry is not loaded), enemies as
// stored.
TSqlStatus SocialListLoad(TDbThread& db, TSocialListKind kind, const std::string& sUserID,
                          std::vector<TSocialListRow>& rows);

// Registers 1102-1107 and 4407-4409.
void InstallSocialListStore(TDbThread& db, TListStoreHooks hooks);

}  // namespace quarn
