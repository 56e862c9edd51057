// Timed worn items and the burning light in slot 2, counted down once a
// second by the owner's run loop.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "config/ConfigStore.h"
#include "foundation/records/UserItem.h"
#include "items/bag/BagOwner.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// Shown-page removals log this label, while CountDownPages logs the other one, so the log tells
// which of the two passes removed an item.
inline constexpr const char* kShownGoneLabel = "耐久为0消失";
inline constexpr const char* kHiddenGoneLabel = "持续时间0";
inline constexpr std::uint32_t kTimedFirst = 100;
inline constexpr std::uint32_t kTimedLast = 106;
inline constexpr std::uint32_t kTimedOffline = 104;  // from this kind on, items age offline too
inline constexpr std::uint32_t kTimedHiddenPages = 100;

// The definition and the item's own value must name the same kind. Need 104 with a stored 104 is
// timed; Need 104 with a stored 100 is not, even though both numbers lie in the range.
bool IsTimed(const TUserItem& it, const TItem& std) {
  return std.Need >= kTimedFirst && std.Need <= kTimedLast &&
         it.GetValue(kValTimedKind) == static_cast<std::int32_t>(std.Need);
}
bool IsBurningLight(const TItem& std) { return std.StdMode == 30 && (std.Source == 0 || std.Source == 2); }
// True at 10, 60, 110 and so on, so a timer stepping by one second reaches the client once in 50
// steps. A larger step can jump over such a value.
bool UpdateDue(std::int32_t secondsLeft) { return secondsLeft % 50 == 10; }
}  // namespace

// Looks for the first item CountDown would have work with and stops there. Items at zero
// durability are passed over, just as CountDown passes over them.
void TBody::CheckCountDownItems() {
  m_BoBodyCountDown = false;
  TPageView page = Getpm_UseItems();
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    const TUserItem* it = page[s].get();
    if (!it || it->GetwIndex() <= 0 || it->GetDura() <= 0) continue;
    const TItem* std = StdOf(it);
    if (!std) continue;
    if ((it->btWhere == U_RIGHTHAND && IsBurningLight(*std)) ||
        (IsTimed(*it, *std) && it->GetAddValue(kAddTimeLeft) > 0)) {
      m_BoBodyCountDown = true;
      return;
    }
  }
}

// Returns true when an item ran out during the pass, even if it stays in its slot or a script has
// already taken it. A plain decrement leaves the result false.
bool TBody::CountDown(std::int32_t nCount, bool bLogout) {
  if (!OwnerValid()) return false;
  bool result = false;
  const TGameConfig& c = *g_DataConfig;
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    TUserItem* it = Getpm_UseItems()[s].get();
    if (!it || it->GetwIndex() < 1 || it->GetDura() < 1) continue;
    const TItem* std = StdOf(it);
    if (!std) continue;
    if (s == U_RIGHTHAND && IsBurningLight(*std)) {
      // A rate of 300 burns 3 per pass. The floor of 1 keeps the light burning down when a small
      // rate rounds to 0.
      const auto burn = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::nearbyint(c.nDescChiJiuAdd / 100.0)));
      it->SetDura(std::max(it->GetDura() - burn, 0));
      TBodyPowers& p = m_baseObj->BodyPowers();
      if (it->GetDura() > 0) {
        // The client hears only of a new whole thousand: going from 5000 to 4999 changes 5 to 4
        // and is sent, 4998 is not.
        if (it->GetDura() / 1000 != p.m_LastCandleDura) {
          p.m_LastCandleDura = it->GetDura() / 1000;
          m_baseObj->SendUpdateItem(*it);
        }
      } else if (std->Source == 2 || (std->Source == 0 && c.bDisposeItemFrmChiJiu)) {
        if (std->btRecordLog) LogRemoval(LOG_ZeroDura, *it, kShownGoneLabel);
        m_baseObj->SendDelItems(*it, 0, false, 0);
        DelPosItem(U_RIGHTHAND, false, std::string());
        result = true;
      } else {
        m_baseObj->SendUpdateItem(*it);
        result = true;
      }
      continue;
    }
    if (!IsTimed(*it, *std) || it->GetAddValue(kAddTimeLeft) < 1) continue;
    // At logout kinds 100 to 103 keep their time, while 104 to 106 still lose nCount.
    if (bLogout && std->Need < kTimedOffline) continue;
    std::int32_t left = 0;
    {
      std::lock_guard g(m_Lock);
      it->DecbtAddVale(kAddTimeLeft, nCount);
      left = it->GetAddValue(kAddTimeLeft);
    }
    if (left > 0) {
      if (UpdateDue(left)) m_baseObj->SendUpdateItem(*it);
      continue;
    }
    m_baseObj->BodyPowers().m_sExpiredItemName = std->Name;
    if (m_baseObj->OwnerObject()->CheckHero()) m_baseObj->MasterFuncNpcCall("@HeroItemExpired");
    else m_baseObj->FuncNpcCall("@ItemExpired", {});
    // The label may have changed the slot: remove only this very item.
    if (!OwnerValid() || Getpm_UseItems()[s].get() != it) {
      result = true;
      continue;
    }
    m_baseObj->SendDelItems(*it, 0, false, 0);
    if (std->btRecordLog) LogRemoval(LOG_ZeroDura, *it, kShownGoneLabel);
    DelPosItem(s, false, std::string());
    result = true;
    if (s == U_DRESS || s == U_WEAPON || s == U_DOULI || s == U_SHIELD || s == U_FDRESS)
      m_baseObj->FeatureChanged(s, 0);
  }
  return result;
}

// Handles the pages CountDown does not visit. Only kind 100 ages here, and a logout pass changes
// nothing.
void TBody::CountDownPages(std::int32_t nCount, bool bLogout) {
  if (!OwnerValid() || bLogout) return;
  const int shown = ShownPage();
  for (int p = 0; p < kBodyPages; ++p) {
    if (p == shown) continue;
    for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
      // The pages lie one after another in a single array: slot 3 of page 1 is element 151 + 3 =
      // 154.
      TSlotRef& ref = m_AllUseItems[static_cast<std::size_t>(p * kBodySlots + s)];
      TUserItem* it = ref.get();
      if (!it || it->GetwIndex() <= 0 || it->GetDura() <= 0) continue;
      const TItem* std = StdOf(it);
      if (!std || std->Need != kTimedHiddenPages || it->GetAddValue(kAddTimeLeft) <= 0 ||
          it->GetValue(kValTimedKind) != static_cast<std::int32_t>(kTimedHiddenPages))
        continue;
      std::lock_guard g(m_Lock);
      it->DecbtAddVale(kAddTimeLeft, nCount);
      const std::int32_t left = it->GetAddValue(kAddTimeLeft);
      if (left >= 1) {
        if (UpdateDue(left)) m_baseObj->SendUpdateItem(*it);
        continue;
      }
      m_baseObj->BodyPowers().m_sExpiredItemName = std->Name;
      m_baseObj->FuncNpcCall("@ItemExpired", {});
      if (!OwnerValid() || ref.get() != it) continue;  // the label took it already
      m_baseObj->SendDelItems(*it, 0, false, 0);
      if (std->btRecordLog) LogRemoval(LOG_ZeroDura, *it, kHiddenGoneLabel);
      // DelPosItem takes a slot but no page, so the item is freed through its own reference.
      ref.reset();
    }
  }
}

}  // namespace quarn
