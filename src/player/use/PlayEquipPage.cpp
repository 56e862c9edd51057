// Switching the shown equipment page (CM_CHANGEEQUIPPAGE). Unless every
// page may keep its own, the god-gear and fashion slots follow the player to
// the new page; a clash sends one of the two items to the bag, or by mail
// when the bag is full.
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "engine/mail/MailSender.h"
#include "foundation/Log.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "player/use/PlayUseBag.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

constexpr int kFollowFirst = 17, kFollowLast = 46;
constexpr const char* kReturnMemo =
    "{\"form\":\"Quarn系统\", \"title\":\"神装或时装返还\", "
    "\"desc\":\"系统开启了时装或神装只能装备1套，多余装备的系统返还\"}";

// Takes the item of slot s on page `page` off into the bag, or mails it
// when the bag is full. True when the slot is empty afterwards.
bool FreeSlot(TPlayObject& p, int page, int shownAfter, int s) {
  TBody& b = p.Bodyt();
  TBody::TSlotRef& ref = b.Getpm_AllUseItems()[page * kBodySlots + s];
  if (!ref) return true;
  if (UseBagHasRoom(p, 1)) {
    p.m_SysVal[kSysValShownPage] = static_cast<std::uint32_t>(page);
    p.ClientTakeOffItems(s, ref->GetsMakeIndex());
    p.m_SysVal[kSysValShownPage] = static_cast<std::uint32_t>(shownAfter);
    if (!ref) return true;
  }
  TMailSender* mail = BagMailSender();
  if (!mail) {
    OutErrorLog("TPlayObject.ClientChangeEquipPage: no mail for " + ref->GetsMakeIndex() + " of " + p.m_sCharName +
                "; it stays on page " + std::to_string(page));
    return false;
  }
  const std::string items = "[" + UserItemToClientEx(*ref, p.m_sUserID) + "]";
  // The player gives: the mail is a move of the record whose side is the
  // item that left the page.
  std::unique_ptr<TUserItem> out = std::move(ref);
  TMoveSide side;
  side.out.push_back(MoveItemText(*out));
  const TMailResult r = MailFromRecord(p, WendrixSellMail(p.m_sUserID, kReturnMemo, items), side);
  if (r != TMailResult::Stored && r != TMailResult::Forwarded) {
    OutErrorLog("TPlayObject.ClientChangeEquipPage: mail of " + out->GetsMakeIndex() + " refused; it stays on page " +
                std::to_string(page));
    ref = std::move(out);
    TPlayManager::SaveAfterMove(&p);
    return false;
  }
  return true;
}

}  // namespace

void TPlayObject::ClientChangeEquipPage(std::int32_t nPage) {
  const std::int32_t old = static_cast<std::int32_t>(m_SysVal[kSysValShownPage]);
  if (FuncNpcCallStop("@changeequippage", {std::to_string(nPage + 1), std::to_string(old + 1)})) {
    SendDefMessage(SM_CHANGEEQUIPPAGE, old, -1, 0, 0, {});
    return;
  }
  if (nPage == old || !BodyPageInRange(nPage) || !BodyPageInRange(old)) {
    OutDebugLog("TPlayObject.ClientChangeEquipPage: " + m_sCharName + " asks page " + std::to_string(nPage));
    return;
  }
  m_boRecal = true;
  m_SysVal[kSysValShownPage] = static_cast<std::uint32_t>(nPage);
  TBody& b = Bodyt();
  FeatureChanged(0, b.GetClodthID(), 0, false);
  FeatureChanged(FC_DRESSEFF, 0, 0, false);
  FeatureChanged(1, b.GetWeaponID(), 0, false);
  FeatureChanged(FC_WEAPONEFF, 0, 0, false);
  FeatureChanged(13, b.GetCapIndex(), 0, false);
  SendDefMessage(SM_CHANGEEQUIPPAGE, nPage, 0, 0, 0, {});

  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boEquipNoChange) return;
  bool changed = false, dress = false;
  TBody::TSlotRef* all = b.Getpm_AllUseItems();
  for (int s = kFollowFirst; s <= kFollowLast; ++s) {
    TBody::TSlotRef& to = all[nPage * kBodySlots + s];
    TBody::TSlotRef& from = all[old * kBodySlots + s];
    if (!from) continue;
    if (!to) {
      to = std::move(from);
      changed = true;
      dress = dress || s == U_FDRESS;
      continue;
    }
    if (old == 0) {
      // The new page's item makes room; page 0's item follows.
      if (to->GetMakeIndex() <= 0) continue;
      if (FreeSlot(*this, nPage, nPage, s) && !to) to = std::move(from);
    } else {
      // The old page's item goes; the new page's stays.
      FreeSlot(*this, old, nPage, s);
    }
    changed = true;
    dress = dress || s == U_FDRESS;
  }
  if (changed) SendUseItems();
  if (dress && (m_SysVal[kSysValFashionFlags] & kShowFashionBit) != 0) {
    FeatureChanged(FC_DRESSEFF, 0, 0, false);
    FeatureChanged(0, b.GetClodthID(), 0, false);
    ClientSendPlaySetup();
  }
}

}  // namespace quarn
