#pragma once
// What the parametric text variables read of other subsystems, installed
// at start-up by their owners: the prepared rankings (published whole by
// the game database worker) and the server's gift list. Until an owner
// installs its source, the forms show their fallbacks.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quarn {

// ---- rankings ("$SORTRANK(") ----
// One published set of rankings: by ranking id, the rows in rank order,
// each already written as the tag shows it ("Name#Level#ReLevel#GuildName",
// "0" for an empty guild name). Never changed once published.
struct TSortRankSnapshot {
  std::map<std::int32_t, std::vector<std::string>> rows;
};
// Builds a set from the rankings' JSON texts (id, JSON array of objects
// with "Name", "Level", "ReLevel" and "GuildName"); a text that is not such
// an array gives that ranking no rows (logged once per publication).
std::shared_ptr<const TSortRankSnapshot> MakeSortRankSnapshot(
    const std::vector<std::pair<std::int32_t, std::string>>& sortData);
// Replaces the set the forms read (any thread); nullptr: none.
void PublishSortRanks(std::shared_ptr<const TSortRankSnapshot> snapshot);
std::shared_ptr<const TSortRankSnapshot> SortRanks();

// ---- the server's gift list ("$ARRGIFTITEM...[") ----
// Gift types, each a list of entries; unknown types and positions give
// -1 (index, count) or the empty name.
class ITextVarGiftList {
 public:
  virtual ~ITextVarGiftList() = default;
  virtual std::int32_t GetTypeAndIndexIdx(std::int32_t nType, std::int32_t nIndex) const = 0;
  virtual std::string GetTypeAndIndexName(std::int32_t nType, std::int32_t nIndex) const = 0;
  virtual std::int32_t GetTypeAndIndexCount(std::int32_t nType, std::int32_t nIndex) const = 0;
};
// The owner installs its list and takes it away (nullptr) before it goes.
void SetTextVarGiftList(const ITextVarGiftList* list);
const ITextVarGiftList* TextVarGiftList();

}  // namespace quarn
