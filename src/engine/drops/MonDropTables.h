#pragma once
// The two monster drop tables: the classic per-monster list of weighted
// groups (owned by the monster definition, TMonInfo.ItemList) and the
// configured table of drop rows per monster name. The loaders build a list
// aside and publish it whole; the drop pass reads it under the list's lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarn {

// One entry of a classic group.
struct TMonItemRand {
  std::int32_t MaxPoint = 0;  // chance denominator; weight in a "RANDOM" group; cap in drop-point mode
  std::int32_t SelPoint = 0;  // chance numerator less one
  std::string ItemName;       // item name, "金币" for gold, or a variable name
  std::int32_t Count = 0;     // the amount for gold
  std::string CallFunc;       // script label that must approve the drop; empty for none
  std::int32_t nOpenTime = 0, nCloseTime = 0;  // Unix times bounding drop-point mode; 0 for none
};

// One classic group.
struct TMonItem {
  std::int32_t MaxPoint = 0;  // chance denominator
  std::string SelPoint;       // chance numerator: a number or a variable name
  std::string ItemName;       // "RANDOM", empty (entries roll one by one) or anything else (drops nothing)
  std::string sCon;           // condition list for the formula evaluator; empty for none
  bool bClearParam = false;   // clear the variables of SelPoint and sCon after use
  std::vector<TMonItemRand> RandList;
  std::int32_t iSumPoint = 0;  // sum of the entries' MaxPoint
};

// A monster definition's classic drop list.
struct TMonItemList {
  mutable std::mutex Lock;  // monitor lock of the list
  std::vector<TMonItem> Groups;
};

// One configured drop row.
struct TMonItemDetail {
  std::int32_t ItemId = 0;      // standard item index; its name wins over ItemName
  std::string ItemName;         // item name, "金币" or a variable name
  std::int32_t StartLv = 0, EndLv = 0;
  std::int32_t PercentEx = 0;   // one in this many; 0 or less selects Percent
  std::int32_t Percent = 0;     // ten-thousandths
  std::string Amount;           // a number, or "min#max"
  std::int32_t Grouping = 0;    // positive: at most one row of the group drops per death
  std::string StartDate, EndDate, StartTime, EndTime;
  std::string ChuFa;            // script label that must approve the drop
  std::int32_t DropSet = 0;     // applies to monsters whose m_nDropSet equals it
  std::int32_t Overlap = 0;     // non-zero: stack units of stackable items
};

struct TMonItemEx {
  std::int32_t MonId = 0;
  std::string MonName;
  mutable std::mutex Lock;
  std::vector<TMonItemDetail> ItemDetail;
};

// MonItemList: monster name (exact) -> its configured rows.
using TMonItemExTable = std::unordered_map<std::string, std::shared_ptr<const TMonItemEx>>;

}  // namespace quarn
