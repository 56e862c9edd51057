// The items a custom magic needs and spends. Every entry is worked out
// against what the caster carries before anything is touched: either all
// of them are spent or none is.
#include <map>
#include <set>

#include "foundation/Log.h"
#include "magic/custom/CustomCastParts.h"
#include "magic/custom/CustomMagicSide.h"

namespace quarn {

namespace {

// Decides whether a caster can pay a magic's item cost, and spends it. CheckMagicItem copies the
// worn and bag items once, tests each entry alone, then assigns concrete pieces to all entries in
// a TItemPlan. Only a complete plan reaches the third pass, which carries it out through the
// ICustomMagicSide interface. Claims made by earlier entries reduce what later ones can use, so
// the order of the entries matters.
constexpr std::uint8_t kWorn = 1, kBag = 2;
constexpr std::int32_t kUseTake = 1, kUseWear = 2;

void Tell(TBaseObject* A, const std::string& s) {
  if (!A->CheckPlayer()) return;
  if (IPlayerCore* p = A->PlayerCore()) p->SysMsg(s, c_Red, t_Hint);
}

// What the spend pass will do.
struct TItemPlan {
  std::vector<std::int32_t> delSlots;                       // worn, taken
  std::vector<std::pair<std::int32_t, std::int32_t>> wear;  // worn slot, durability
  std::vector<std::pair<std::int32_t, std::int32_t>> take;  // bag: count, definition index
  // Bag pieces are named by their make index, with the durability to take off.
  std::vector<std::pair<std::string, std::int32_t>> bagWear;
};

}  // namespace

// A magic without item entries passes at once. With entries, a caster that has no item side or
// carries no items is refused.
bool TCustomMagicManager::CheckMagicItem(TBaseObject* A, const TCustomMagic& C) {
  if (!C.MagicItem || C.MagicItem->empty()) return true;
  ICustomMagicSide* side = CustomMagicSide();
  if (!side || !custom::Live(A) || !side->CarriesItems(A)) return false;
  const std::vector<TCMWornItem> worn = side->WornItems(A);
  const std::vector<TCMBagItem> bag = side->BagItems(A);

  // 1. each entry alone: is it there?
  for (const TCMagicItem& e : *C.MagicItem) {
    // An entry with a count of 0 or less asks for nothing and is skipped in both passes.
    if (e.nCount <= 0) continue;
    std::int64_t found = 0;
    if (e.nPosition == kWorn) {
      for (const TCMWornItem& w : worn)
        if (w.wIndex == e.nItemId && (e.nUseType != kUseWear || w.nDura >= e.nDuraDec)) ++found;
    } else if (e.nPosition == kBag) {
      for (const TCMBagItem& b : bag) {
        if (b.wIndex != e.nItemId) continue;
        if (e.nUseType == kUseWear) {
          if (b.boStack || b.nDura < e.nDuraDec) return false;
          ++found;
        } else {
          // A stack counts by its pieces, with a negative count read as 0: a stack of 5 and one
          // single item make 6.
          found += b.boStack ? std::max(b.nCount, 0) : 1;
        }
      }
    } else {
      BadDataOnce(C.nMagicID, "unknown item position " + std::to_string(e.nPosition));
      return false;
    }
    if (found < e.nCount) {
      Tell(A, "你的物品无法满足技能释放条件：" + C.sItemDetail);
      return false;
    }
  }

  // 2. all entries together: which items each one takes or wears
  TItemPlan plan;
  // Two entries may ask for the same item. With one matching ring worn, each entry passes alone,
  // but the second finds the slot claimed here and the cast is refused.
  std::set<std::int32_t> claimedSlots;
  std::set<std::string> claimedBag;
  std::map<std::int32_t, std::int64_t> bagLeft;  // definition index -> pieces not yet claimed
  for (const TCMBagItem& b : bag) bagLeft[b.wIndex] += b.boStack ? std::max(b.nCount, 0) : 1;
  bool short_ = false;
  for (const TCMagicItem& e : *C.MagicItem) {
    // Other use types are pure requirements: the first pass made sure the item is there, and
    // nothing is spent for it.
    if (e.nCount <= 0 || (e.nUseType != kUseTake && e.nUseType != kUseWear)) continue;
    std::int32_t need = e.nCount;
    if (e.nPosition == kWorn) {
      for (const TCMWornItem& w : worn) {
        if (need == 0) break;
        if (w.wIndex != e.nItemId || claimedSlots.count(w.nSlot)) continue;
        if (e.nUseType == kUseWear && w.nDura < e.nDuraDec) continue;
        claimedSlots.insert(w.nSlot);
        if (e.nUseType == kUseTake) plan.delSlots.push_back(w.nSlot);
        else plan.wear.emplace_back(w.nSlot, e.nDuraDec);
        --need;
      }
    } else if (e.nUseType == kUseTake) {
      std::int64_t& left = bagLeft[e.nItemId];
      // With 6 pieces and entries for 4 and 3, the first leaves 2, the second gets those 2 and
      // stays one short.
      const std::int64_t got = std::min<std::int64_t>(left, need);
      left -= got;
      need -= static_cast<std::int32_t>(got);
      if (got > 0) plan.take.emplace_back(static_cast<std::int32_t>(got), e.nItemId);
    } else {
      for (const TCMBagItem& b : bag) {
        if (need == 0) break;
        if (b.wIndex != e.nItemId || b.boStack || b.nDura < e.nDuraDec || claimedBag.count(b.sMakeIndex)) continue;
        claimedBag.insert(b.sMakeIndex);
        // Lowers the count so that a later entry taking this item does not reckon with the piece
        // claimed here.
        --bagLeft[b.wIndex];
        plan.bagWear.emplace_back(b.sMakeIndex, e.nDuraDec);
        --need;
      }
    }
    if (need > 0) short_ = true;
  }
  // Nothing has been touched up to this point, so refusing here leaves the caster's items as they
  // were.
  if (short_) {
    Tell(A, "物品消耗失败，无法释放技能");
    return false;
  }

  // 3. spend
  bool ok = true;
  // The call stands left of the &&, so each planned step runs even after an earlier one failed,
  // and ok remembers the failure.
  for (std::int32_t slot : plan.delSlots) ok = side->DelWornItem(A, slot) && ok;
  for (const auto& [slot, dec] : plan.wear) ok = side->WornDuraDec(A, slot, dec) && ok;
  for (const auto& [count, idx] : plan.take) ok = side->BagTake(A, count, idx) && ok;
  for (const auto& [mk, dec] : plan.bagWear) ok = side->BagDuraDec(A, mk, dec) && ok;
  // The plan was complete, so failure here means the item side refused a step. It is logged and
  // the cast is refused; steps already done are not undone here.
  if (!ok) {
    OutErrorLog("[CustomMagic] magic " + std::to_string(C.nMagicID) + ": the items of " + A->m_sCharName +
                " changed while being spent");
    Tell(A, "物品消耗失败，无法释放技能");
    return false;
  }
  return true;
}

}  // namespace quarn
