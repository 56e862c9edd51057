// Good-attribute sets: the set table and the roll of a set into an item.
#include "items/upgrade/GoodAtt.h"

#include <algorithm>
#include <atomic>
#include <numeric>

#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"

namespace quarn {

namespace {
// Guards only the pointer g_sets; the lists behind it are const once published.
std::mutex g_setMu;
std::shared_ptr<const TGoodAttSetList> g_sets = std::make_shared<const TGoodAttSetList>();
}  // namespace

std::shared_ptr<const TGoodAttSetList> GetGoodAttSetList() {
  std::lock_guard<std::mutex> g(g_setMu);
  return g_sets;
}

void SetGoodAttSetList(std::shared_ptr<const TGoodAttSetList> list) {
  if (!list) list = std::make_shared<const TGoodAttSetList>();
  std::shared_ptr<const TGoodAttSetList> old;
  {
    std::lock_guard<std::mutex> g(g_setMu);
    old = std::move(g_sets);
    g_sets = std::move(list);
  }
  // Queued outside the lock, which covers just the swap. A roll that still holds the old list has
  // its own reference to it.
  if (old) AddDelayFreeObject(std::const_pointer_cast<TGoodAttSetList>(old), 30);
}

// Counts the hits in nCount trials of one in nRate each: 10 trials at rate 5 give 0 to 10, on
// average 2. A count of 0 or less gives 0.
std::int32_t TItem::GetRandomRange(std::int32_t nCount, std::int32_t nRate) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < nCount; ++i)
    if (GameRandom(nRate) == 0) ++n;
  return n;
}

// Values of 100 and more never succeed and take no draw; 20 succeeds one time in 20.
bool TItem::IsCanRandomUpgrade(std::int32_t nValue) { return nValue < 100 && GameRandom(nValue) == 0; }

void TItem::RandomUpgradeItem(TUserItem* UserItem, std::int32_t nGoodId) const {
  NewRandomUpgradeItem(UserItem, true, 0, nGoodId, "", "");
}

namespace {

// Rounds towards zero to a multiple of div: 17 by 5 gives 15, -17 gives -15, and 3 gives 0. A div
// of 0 leaves the value as it is.
std::int32_t CutToDiv(std::int32_t v, std::int32_t div) { return div != 0 ? (v / div) * div : v; }

// The value comes from the weight list if there is one, else from a plain range when nValueRate is
// negative, else from counted trials.
std::int32_t RuleValue(const TGoodAttInfo& r) {
  if (!r.mWeightValueRate.empty()) {
    // Each entry takes a draw of its own and the first hit wins, so the order matters and the
    // result can be 0.
    for (const auto& w : r.mWeightValueRate)
      if (GameRandom(w.nHiValue) < w.nLoValue) return w.nValueNum;
    return 0;
  }
  if (r.nValueRate < 0) {
    std::int32_t lo = std::min(r.nValueLoRange, r.nValueHiRange);
    std::int32_t hi = std::max(r.nValueLoRange, r.nValueHiRange);
    // The upper end is not reached: 3 and 7 give 3 to 6. Equal ends skip the draw, whose range
    // would be empty.
    return lo == hi ? lo : lo + GameRandom(hi - lo);
  }
  // With a low value of 2 and a high value of 10 there are 5 trials. A low value of 0 or less
  // gives none, which also avoids the division by zero.
  std::int32_t trials = r.nValueLoRange > 0 ? std::min(100, r.nValueHiRange / r.nValueLoRange) : 0;
  return TItem::GetRandomRange(trials, r.nValueRate);
}

}  // namespace

// A link id takes precedence over nGoodId, and that over the item's own nGoodAttID.
void TItem::NewRandomUpgradeItem(TUserItem* UserItem, bool bCanLink, std::int32_t nLinkID, std::int32_t nGoodId,
                                 const std::string& sOwnerId, const std::string& sOwnerName) const {
  if (!UserItem) return;
  auto sets = GetGoodAttSetList();
  if (sets->empty()) return;
  std::int32_t setNo = nGoodAttID;
  if (nGoodId > 0) setNo = nGoodId;
  if (nLinkID > 0) setNo = nLinkID;
  auto it = sets->find(setNo);
  // The code below relies on at least one rule: order.size() - 1 would wrap and order.front()
  // would have no element.
  if (it == sets->end() || it->second.empty()) return;
  const auto& rules = it->second;
  // The rules in a random order of their own (Fisher-Yates over a local
  // index array; the shared list is never reordered).
  std::vector<std::size_t> order(rules.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (std::size_t j = order.size() - 1; j > 0; --j)
    std::swap(order[j], order[static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(j + 1)))]);

  std::int32_t given = 0;
  std::vector<std::int32_t> links;
  auto give = [&](const TGoodAttInfo& r, std::int32_t v) {
    ++given;
    SetNewAttValue(UserItem, &r, v, sOwnerId, sOwnerName);
    if (bCanLink && r.nLinkID > 0) links.push_back(r.nLinkID);
  };
  for (std::size_t k : order) {
    const TGoodAttInfo& r = rules[k];
    // The draw is 1 to 10000, so a rate of 10000 always passes, 2500 one time in four and 0 never.
    std::int32_t d = GameRandom(10000) + 1;
    if (r.nAddRate < d) continue;
    // Compares the rule's own limit with all values given so far, and ends the whole loop, not
    // just this rule. The shuffle keeps the same rules from always coming first.
    if (r.nAttMaxCnt > 0 && given >= r.nAttMaxCnt) break;
    std::int32_t v = CutToDiv(RuleValue(r), r.nDivRate);
    if (v != 0) give(r, v);
  }
  const TGoodAttInfo& F = rules[order.front()];
  // The minimum is taken from whichever rule the shuffle put first. With a minimum of 3 and 1
  // given, two more are picked from the full rule list, which can include rules that already gave
  // a value.
  if (F.nAttMinCnt > 0 && given < F.nAttMinCnt) {
    std::vector<std::size_t> left(rules.size());
    std::iota(left.begin(), left.end(), std::size_t{0});
    for (std::int32_t more = F.nAttMinCnt - given; more > 0 && !left.empty(); --more) {
      std::size_t pick = static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(left.size())));
      const TGoodAttInfo& r = rules[left[pick]];
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
      ++given;
      SetNewAttValue(UserItem, &r, CutToDiv(r.nValueLoRange, r.nDivRate), sOwnerId, sOwnerName);
      if (bCanLink && r.nLinkID > 0) links.push_back(r.nLinkID);
    }
  }
  // Linked sets are rolled last and with linking off, so a link goes one level deep and cannot
  // loop.
  for (std::int32_t link : links) NewRandomUpgradeItem(UserItem, false, link, nGoodId, "", "");
}

namespace {

void AddTo(TUserItem& u, std::int32_t slot, std::int32_t v) { u.SetValue(slot, u.GetValue(slot) + v); }

// Byte of element e (1..7) in slots 38 (1..4) and 39 (5..7).
void ElementByteAdd(TUserItem& u, std::int32_t e, std::int32_t v, bool set) {
  // Element 6 lies in slot 39 at shift 8, the second byte.
  std::int32_t slot = e <= 4 ? 38 : 39;
  std::int32_t shift = 8 * (e <= 4 ? e - 1 : e - 5);
  std::uint32_t word = static_cast<std::uint32_t>(u.GetValue(slot));
  std::uint32_t cur = (word >> shift) & 0xFF;
  // Only the low 8 bits are kept: -3 is stored as 253, and adding 5 to that gives 2.
  std::uint32_t nb = static_cast<std::uint32_t>(set ? v : static_cast<std::int32_t>(cur) + v) & 0xFF;
  word = (word & ~(0xFFu << shift)) | (nb << shift);
  u.SetValue(slot, static_cast<std::int32_t>(word));
}

// The value goes in the high 16 bits and the element in the low 16: value 3 for element 2 gives
// 196610.
std::int32_t ElementEntry(std::int32_t value, std::int32_t element) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(value) << 16) | (static_cast<std::uint32_t>(element) & 0xFFFF));
}

// A slot holding 0 counts as free. When all three are taken nothing is stored and the result is
// false.
bool PutElementEntry(TUserItem& u, std::int32_t entry) {
  for (std::int32_t slot : {17, 34, 35})
    if (u.GetValue(slot) == 0) {
      u.SetValue(slot, entry);
      return true;
    }
  return false;
}

}  // namespace

void TItem::SetNewAttValue(TUserItem* u, const TGoodAttInfo* r, std::int32_t v, const std::string& sOwnerId,
                           const std::string& sOwnerName) const {
  if (!u || !r || v == 0) return;
  const std::int32_t a = r->nAttID;
  const TItemMagange* mgr = ItemManager();
  const TItem* own = mgr ? mgr->GetItem(u->GetwIndex()) : nullptr;
  switch (a) {
    case 1: AddTo(*u, 24, v); return;
    case 2: AddTo(*u, 25, v); return;
    case 3:
      if (bAbilGroup) {
        AddTo(*u, 3, v);
        AddTo(*u, 4, v);
      } else if (own) {
        // The first entry with btID 6 or 8 decides between slots 3 and 4; each break leaves this
        // loop, not the switch.
        for (const auto& e : own->ValueList) {
          if (e.btID == 6) { AddTo(*u, 3, v); break; }
          if (e.btID == 8) { AddTo(*u, 4, v); break; }
        }
      }
      return;
    case 4:
    case 5:
    case 8: {
      std::vector<std::int32_t> pool{1, 2, 3, 4, 5, 6, 7};
      // Attribute 5 lowers: a positive value is turned negative before it is added.
      std::int32_t val = (a == 5 && v > 0) ? -v : v;
      int picks = 0;
      const bool weapon = own && (own->StdMode == 5 || own->StdMode == 6);
      // Each list entry is a chance out of 10000 for one more element, drawn without repeats from
      // the seven. Attribute 8 stops after three picks.
      for (const auto& t : r->sAttIDAddRateList) {
        if (pool.empty()) break;
        if (a == 8 && picks >= 3) break;
        std::int32_t d = GameRandom(10000) + 1;
        if (Str_ToInt(t, 0) < d) continue;
        std::size_t k = static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(pool.size())));
        std::int32_t e = pool[k];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
        ++picks;
        if (a != 8) {
          ElementByteAdd(*u, e, val, false);
        } else if (weapon) {
          // A weapon keeps a single entry in slot 17. If the slot holds 3 and val is 2 on the
          // first pick, it ends with 5 under the newly drawn element.
          val += static_cast<std::int32_t>(static_cast<std::uint32_t>(u->GetValue(17)) >> 16);
          u->SetValue(17, ElementEntry(val, e));
        } else {
          PutElementEntry(*u, ElementEntry(val, e));
        }
      }
      return;
    }
    case 6: AddTo(*u, 6, v); return;
    case 7: AddTo(*u, 7, v); return;
    case 9: AddTo(*u, 40, v); return;
    case 10: AddTo(*u, 41, v); return;
    case 32: AddTo(*u, 2, v); return;
    case 35: AddTo(*u, 0, v); return;
    case 36: AddTo(*u, 1, v); return;
    case 37: AddTo(*u, 8, v); return;
    case 38: AddTo(*u, 5, v); return;
    case 39: AddTo(*u, 9, v); return;
    case 40: AddTo(*u, 10, v); return;
    case 41: AddTo(*u, 13, v); return;
    case 42: AddTo(*u, 11, v); return;
    case 43: AddTo(*u, 12, v); return;
    case 44: AddTo(*u, 104, v); return;
    case 45: AddTo(*u, 105, v); return;
    case 46: AddTo(*u, 106, v); return;
    case 47: AddTo(*u, 28, v); return;
    case 48: u->SetDura(std::min(u->GetDura() + v, u->DuraMax)); return;
    case 49:
      // The owner is written when either field is empty; the value v plays no part beyond being
      // non-zero.
      if (u->FsOwnerId.empty() || u->FsOwnerName.empty()) {
        u->FsOwnerId = sOwnerId;
        u->FsOwnerName = sOwnerName;
      }
      return;
    default:
      break;
  }
  // Each range maps to elements 1 to 7. Id 13 puts an entry for element 3 in a free slot, id 20
  // sets the byte of element 3 to v, and id 27 sets it to -v, so 4 is stored as 252.
  if (a >= 11 && a <= 17) {
    PutElementEntry(*u, ElementEntry(v, a - 10));
  } else if (a >= 18 && a <= 24) {
    ElementByteAdd(*u, a - 17, v, true);
  } else if (a >= 25 && a <= 31) {
    ElementByteAdd(*u, a - 24, -v, true);
  }
}

}  // namespace quarn
