#pragma once
// Treasure boxes: item definitions of StdMode 200 whose column 19 lists
// fixed items (every opening gives them) and random groups (every opening
// draws one item of each by weight). Built while the item sheet loads;
// never changed afterwards, so any thread may roll them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace quarn {

struct TBoxItemInfo {
  std::uint32_t nItemID = 0;
  std::int32_t nCount = 0;
  std::int32_t nRate = 0;
  std::int32_t nMinRate = 0, nMaxRate = 0;  // the entry's slice of its group
  std::uint8_t btSex = 2;   // 2 any
  std::uint8_t btJob = 3;   // 3 any
  std::uint32_t dwTime = 0;
  std::int32_t wStartDay = 0, wEndDay = 0;  // server-day window when wEndDay > 0
  std::int32_t nAddperfect = 0;
  std::int32_t nGroupID = 0;
  std::int32_t nArticle = 0;
};

struct TBoxItem {
  std::int32_t nBoxID = 0;
  std::vector<TBoxItemInfo> ItemList;      // fixed entries
  std::vector<TBoxItemInfo> RandItemList;  // entries of the random groups
  std::int32_t btIsBox = 0;
  std::int32_t nAddperfect = 0;
  std::int32_t nMaxRate = 0;
};

// Boxes sorted by id, without duplicates.
class TBoxItemList {
 public:
  // Binary search; on a miss `pos` is where the box would go.
  bool BinarySearch(std::int32_t nBoxID, std::size_t& pos) const;
  void Insert(std::size_t pos, TBoxItem box);
  const TBoxItem* GetData(std::int32_t nBoxID) const;
  void Clear() { m_list.clear(); }
  std::size_t Count() const { return m_list.size(); }

  // Builds the box of an item-sheet row (its index and column 19) and adds
  // it; a box id that is present already keeps the first box (false).
  bool AddBoxFromText(std::int32_t nBoxID, std::string_view contents);

 private:
  std::vector<TBoxItem> m_list;
};

// The largest number of draws of one group before it gives up.
inline constexpr int kBoxDrawLimit = 10001;

// Rolls `nCount` openings of a box into `out` (random entries merged by
// item and article, fixed entries appended). `random(n)` gives 0 .. n-1,
// `serverDay` the server's day number. False when the box does not exist.
bool RollBox(const TBoxItem& box, std::int32_t nCount, std::uint8_t btSex, std::uint8_t btJob,
             std::int32_t serverDay, const std::function<std::int32_t(std::int32_t)>& random,
             std::vector<TBoxItemInfo>& out);

}  // namespace quarn
