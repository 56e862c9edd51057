/*
 * Turns the text of a treasure box into weighted entries, keeps the boxes sorted by id and rolls
 * their contents. AddBoxFromText gives each entry a slice of its group's number range and inserts
 * the box where the binary search points. RollBox later draws numbers against those slices, so it
 * relies on the group numbers and slices set while parsing.
 */
#include "items/boxes/BoxItems.h"

#include <algorithm>
#include <string>

#include "foundation/Log.h"
#include "foundation/wire/HUtil32.h"

namespace quarn {

bool TBoxItemList::BinarySearch(std::int32_t nBoxID, std::size_t& pos) const {
  auto it = std::lower_bound(m_list.begin(), m_list.end(), nBoxID,
                             [](const TBoxItem& b, std::int32_t id) { return b.nBoxID < id; });
  pos = static_cast<std::size_t>(it - m_list.begin());
  return it != m_list.end() && it->nBoxID == nBoxID;
}

// A position past the end is cut to the end. The order by id holds only if pos comes from a
// BinarySearch miss with no change to the list in between.
void TBoxItemList::Insert(std::size_t pos, TBoxItem box) {
  m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(std::min(pos, m_list.size())), std::move(box));
}

// The pointer leads into the vector, so a later Insert or Clear makes it invalid.
const TBoxItem* TBoxItemList::GetData(std::int32_t nBoxID) const {
  std::size_t pos = 0;
  return BinarySearch(nBoxID, pos) ? &m_list[pos] : nullptr;
}

namespace {

std::int32_t Field(const std::vector<std::string>& f, std::size_t i, std::int32_t def) {
  return i < f.size() ? Str_ToInt(f[i], def) : def;
}

}  // namespace

// Groups are separated by ";", entries by "|" and fields by "#"; a group containing "#" anywhere
// is random. "501#1#3|502#1#7" gives item 501 the slice 0..2 and item 502 the slice 3..9.
bool TBoxItemList::AddBoxFromText(std::int32_t nBoxID, std::string_view contents) {
  TBoxItem box;
  box.nBoxID = nBoxID;
  std::int32_t groupNo = 0;
  std::string rest(contents), group;
  while (!rest.empty()) {
    rest = GetValidStr3(rest, group, ";");
    if (group.empty()) continue;
    const bool random = group.find('#') != std::string::npos;
    if (random) ++groupNo;
    std::int32_t running = 0;
    std::string entries = group, entry;
    while (!entries.empty()) {
      entries = GetValidStr3(entries, entry, "|");
      if (entry.empty()) continue;
      std::vector<std::string> f;
      std::string fields = entry, tok;
      // Fields split at "#" one by one, so an empty field keeps its place.
      std::size_t start = 0;
      for (;;) {
        std::size_t h = fields.find('#', start);
        f.push_back(fields.substr(start, h == std::string::npos ? std::string::npos : h - start));
        if (h == std::string::npos) break;
        start = h + 1;
      }
      // A weight written as "0" can never be drawn, so the entry is dropped before it gets an
      // empty slice.
      if (random && f.size() > 2 && f[2] == "0") continue;
      TBoxItemInfo e;
      e.nItemID = static_cast<std::uint32_t>(Field(f, 0, 0));
      e.nCount = Field(f, 1, 0);
      e.nRate = Field(f, 2, 1);
      e.btSex = static_cast<std::uint8_t>(Field(f, 3, 2));
      e.btJob = static_cast<std::uint8_t>(Field(f, 4, 3));
      e.wStartDay = Field(f, 5, 0);
      e.wEndDay = Field(f, 6, 0);
      e.nArticle = Field(f, 7, 0);
      e.nAddperfect = box.nAddperfect;
      e.nMinRate = running;
      running += e.nRate;
      e.nMaxRate = running - 1;
      box.nMaxRate = running;
      e.nGroupID = groupNo;
      (random ? box.RandItemList : box.ItemList).push_back(e);
    }
  }
  std::size_t pos = 0;
  if (BinarySearch(nBoxID, pos)) return false;
  Insert(pos, std::move(box));
  return true;
}

namespace {

bool Fits(const TBoxItemInfo& e, std::uint8_t sex, std::uint8_t job) {
  return (e.btSex == 2 || e.btSex == sex) && (e.btJob == 3 || e.btJob == job);
}
// Both end days count: a window of 3 to 5 admits days 3, 4 and 5. Without a positive end day the
// start day is ignored as well.
bool InDayWindow(const TBoxItemInfo& e, std::int32_t day) {
  return e.wEndDay <= 0 || (day >= e.wStartDay && day <= e.wEndDay);
}

// Only the count grows; the other fields stay those of the first entry merged.
void Merge(std::vector<TBoxItemInfo>& out, const TBoxItemInfo& e) {
  for (auto& o : out)
    if (o.nItemID == e.nItemID && o.nArticle == e.nArticle) {
      o.nCount += e.nCount;
      return;
    }
  out.push_back(e);
}

}  // namespace

bool RollBox(const TBoxItem& box, std::int32_t nCount, std::uint8_t btSex, std::uint8_t btJob,
             std::int32_t serverDay, const std::function<std::int32_t(std::int32_t)>& random,
             std::vector<TBoxItemInfo>& out) {
  // One group's draw: a number below the bound, the first candidate whose
  // slice holds it; a number in the slice of an entry that does not fit is
  // drawn again, up to the limit.
  std::vector<const TBoxItemInfo*> cands;
  std::int32_t bound = 0;
  auto draw = [&] {
    if (cands.empty()) return;
    for (int round = 0; round < kBoxDrawLimit; ++round) {
      std::int32_t n = random(bound);
      for (const TBoxItemInfo* c : cands)
        if (c->nMinRate <= n && n <= c->nMaxRate) {
          // Item id 0 is a blank: the draw is spent and nothing is given.
          if (c->nItemID != 0) Merge(out, *c);
          cands.clear();
          return;
        }
    }
    OutErrorLogF("!!!BoxRun count Error!!  BoxID:%d", box.nBoxID);
    cands.clear();
  };
  for (std::int32_t i = 0; i < nCount; ++i) {
    std::int32_t group = 1;
    cands.clear();
    bound = 0;
    for (const auto& e : box.RandItemList) {
      if (!InDayWindow(e, serverDay)) continue;
      // A new group number closes the group before it, so entries of one group must stand
      // together, as the parser leaves them. The draw after the loop handles the last group.
      if (e.nGroupID != group) {
        draw();
        group = e.nGroupID;
      }
      if (Fits(e, btSex, btJob)) {
        cands.push_back(&e);
        // The bound ends at the last fitting entry. If slice 0..2 does not fit and 3..9 does,
        // numbers below 10 are drawn and 0 to 2 are drawn again.
        bound = e.nMaxRate + 1;
      }
    }
    draw();
  }
  for (const auto& e : box.ItemList) {
    if (!InDayWindow(e, serverDay) || !Fits(e, btSex, btJob)) continue;
    TBoxItemInfo c = e;
    // Fixed entries are multiplied rather than repeated: 2 pieces over 5 openings give 10. A count
    // below 1 still gives them once.
    c.nCount *= std::max<std::int32_t>(1, nCount);
    out.push_back(c);
  }
  return true;
}

}  // namespace quarn
