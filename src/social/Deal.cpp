// Trading between players: opening, offers, money, lock and cancel.
#include "social/Deal.h"

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayScriptHost.h"
#include "player/items/PlayItemUtil.h"
#include "social/Consent.h"
#include "social/GroupHandlers.h"
#include "social/SocialWorld.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

using DJson = nlohmann::ordered_json;

// By default dump throws on text that is not valid UTF-8; the replace handler puts a substitute
// character there, so an odd name cannot break a trade message.
std::string DealJson(const DJson& j) { return j.dump(-1, ' ', false, DJson::error_handler_t::replace); }
std::string DealKeyJson(const std::string& key) { return DealJson(DJson{{"SMakeIndex", key}}); }

// Bodies of the trade are a user id or a small JSON object.
constexpr std::size_t kDealMaxBody = 1024;
// The pair check's answer for players on two maps.
constexpr std::int32_t kDealCodeTooFar = -8;
// The added value whose bit 2 forbids trading, and the item property that does.
constexpr std::int32_t kDealNoTradeProp = 2;
// Used as a mask on added value 1: 6 (4 + 2) forbids trading, 5 (4 + 1) does not.
constexpr std::int32_t kDealNoTradeBit = 2;
constexpr std::int32_t kHintDealLevelSelf = 62;
constexpr std::int32_t kHintDealLevelOther = 63;

void DealMenuMsg(TPlayObject& p, const std::string& text) {
  TMerchantView v;
  if (IWorldNpc* npc = p.m_PEnvir ? PlayerScriptHost().ManageNpcOf(p.m_PEnvir) : nullptr)
    PlayerScriptHost().MerchantOf(npc, v);
  p.SendMenuMsg(v, text, "", "");
}

bool DealNoDealMap(const TPlayObject& p) { return p.m_PEnvir && p.m_PEnvir->Flag.boNoDeal; }

bool DealOnCrossServer() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg && cfg->nKuafuServer == 1;
}

bool DealFaceToFace() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg && cfg->boDealFaceToFace;
}

// The pair check; face-to-face mode, which passes CheckTransaction always,
// still refuses a missing partner, players already trading and a trade
// with oneself.
std::int32_t DealPairCode(TPlayObject& a, TPlayObject* b, bool all) {
  // A player on another world thread is on another map: too far to trade,
  // and none of its fields may be read from here.
  if (b && b != &a && ValidCret(b) && !OnPlayersThread(*b)) return kDealCodeTooFar;
  if (DealFaceToFace() && all) {
    if (!b || !ValidCret(b) || b->MsgIsGhost()) return -1;
    if (a.m_boDealing) return -5;
    if (b->m_boDealing) return -6;
    if (&a == b) return -7;
  }
  return TPlayObject::CheckTransaction(&a, b, all);
}

TPlayObject* LivePlayer(TBaseObject* o) {
  auto* p = dynamic_cast<TPlayObject*>(o);
  return p && ValidCret(p) && !p->m_boGhost ? p : nullptr;
}

void SendAddDealItem(TPlayObject& p, TPlayObject& partner, const TUserItem& item, const TItem& std) {
  p.SendDefMessage(SM_DEALADDITEM_OK_NEW, 0, 0, 0, 0, DealKeyJson(item.GetsMakeIndex()));
  if (std.nBindIdx < 1)
    partner.SendDefMessage(SM_DEALREMOTEADDITEM, 0, 0, 0, 1, UserItemToClient(item, p.m_sUserID));
  // Both sides are stamped because ClientDealEnd cancels a trade confirmed too soon after either
  // stamp. With its default of 1000 ms, an item added at 5000 makes a confirm by either player at
  // 5600 fail, which leaves time to notice the change.
  const Tick now = GetTickCount64();
  p.m_DealLastTick = now;
  partner.m_DealLastTick = now;
}

void SendDelDealItem(TPlayObject& p, TPlayObject& partner, const TUserItem& item) {
  p.SendDefMessage(SM_DEALDELITEM_OK, 0, 0, 0, 0, DealKeyJson(item.GetsMakeIndex()));
  partner.SendDefMessage(SM_DEALREMOTEDELITEM_NEW, 0, 0, 0, 1, DealKeyJson(item.GetsMakeIndex()));
  const Tick now = GetTickCount64();
  p.m_DealLastTick = now;
  partner.m_DealLastTick = now;
}

// Keeps the low 32 bits only: a balance of 4294967301 is sent as 5.
std::uint32_t GoldLow(const TPlayObject& p) { return static_cast<std::uint32_t>(p.GetGoldNum() & 0xFFFFFFFFu); }

}  // namespace

// m_DealCreat is a bare pointer that may outlast its player, so use this instead of the field. It
// does not test m_boDealing; the handlers that change an offer do that themselves.
TPlayObject* DealPartner(const TPlayObject& p) {
  TPlayObject* q = p.m_DealCreat;
  return q && ValidCret(q) && !q->MsgIsGhost() ? q : nullptr;
}

// In request mode this only asks: the trade opens when the partner answers through ClientDealTry.
// In face-to-face mode nobody is asked, and it goes straight on to ClientDealTry with an empty id.
void ClientDealStart(TPlayObject& p, const std::string& sUserID) {
  if (DealNoDealMap(p)) {
    p.SysMsg(kDealNoDealMapMsg, c_Red, t_Hint);
    return;
  }
  // On the cross server the bag's removal does nothing: items would double.
  if (DealOnCrossServer()) {
    p.SysMsg(kDealCanotTryMsg, c_Red, t_Hint);
    return;
  }
  const bool face = DealFaceToFace();
  TPlayObject* partner = face ? LivePlayer(p.GetPoseCreate(true)) : SocialOnline(sUserID);
  if (!partner || partner == &p) {
    if (face) DealMenuMsg(p, kDealFaceToFaceMsg);
    return;
  }
  p.m_sDealPlayerName = partner->m_sCharName;
  if (p.FuncNpcCallByStop("@TryDeal", {partner->m_sUserID})) return;
  if (const std::int32_t code = DealPairCode(p, partner, true); code != 0) {
    p.SendDefMessage(SM_DEALTRY_FAIL, code, 0, 0, 0, {});
    return;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t lv = cfg ? cfg->nDealLv : 1;
  // The limit itself is enough: with nDealLv 30, level 29 is refused and level 30 passes. Without
  // a config the limit is 1.
  if (partner->Abil().GetLevel() < lv) {
    p.SysMsgHint(kHintDealLevelOther, SocialFill(CreatureWorld().MsgHint(kHintDealLevelOther), {std::to_string(lv)}));
    return;
  }
  if (p.Abil().GetLevel() < lv) {
    p.SysMsgHint(kHintDealLevelSelf, SocialFill(CreatureWorld().MsgHint(kHintDealLevelSelf), {std::to_string(lv)}));
    return;
  }
  if (face) {
    ClientDealTry(p, std::string(), 0);
    return;
  }
  // Recorded as (asker, asked). If A asks B, the entry is (A, B); B's answer runs with p = B and
  // partner = A, so ClientDealTry takes (partner, p) and finds it.
  SocialConsent().Record(TConsentKind::Deal, p.m_sUserID, partner->m_sUserID, GetTickCount64());
  partner->SendDefMessage(SM_DEALSTART, 1, 0, 0, 0, DealJson(DJson{{"UserID", p.m_sUserID}, {"Name", p.m_sCharName}}));
  p.SendDefMessage(SM_DEALSTART, 0, 0, 0, 0, {});
}

void ClientDealTry(TPlayObject& p, const std::string& sUserID, std::int64_t nType) {
  try {
    if (DealNoDealMap(p)) {
      p.SysMsg(kDealNoDealMapMsg, c_Red, t_Hint);
      return;
    }
    const TGameConfig* cfg = g_DataConfig.Get();
    if (DealOnCrossServer() || (cfg && cfg->boDisableDeal)) {
      DealMenuMsg(p, kDealDisabledMsg);
      return;
    }
    const Tick now = GetTickCount64();
    // Opening, changing and cancelling a trade all set m_DealLastTick, so with the default of 3000
    // ms a cancel at 10000 blocks a new try until 13000. The test stands before Take: a player
    // turned away here keeps the request on record and may answer again while it lasts.
    if (TickSince(now, p.m_DealLastTick) < (cfg ? cfg->dwTryDealTime : 3000)) {
      DealMenuMsg(p, kDealTryLaterMsg);
      return;
    }
    if (!p.m_boCanDeal) {
      DealMenuMsg(p, kDealCanotTryMsg);
      return;
    }
    const bool face = DealFaceToFace();
    TPlayObject* partner = nullptr;
    if (!sUserID.empty() && sUserID != "0" && !face) {
      partner = SocialOnline(sUserID);
    } else {
      TBaseObject* front = p.GetPoseCreate(true);
      // Facing must be mutual: a player who looks at someone turned elsewhere gets no trade and no
      // message. Request mode also comes here when the id is empty or "0", but still needs a
      // consent record below.
      if (front && ValidCret(front) && front->GetPoseCreate(true) != &p) return;
      partner = LivePlayer(front);
    }
    if (!partner) return;
    // In request mode only the player who asked is answered.
    if (!face && !SocialConsent().Take(TConsentKind::Deal, partner->m_sUserID, p.m_sUserID, now)) return;
    // In request mode a refusal comes after Take, so it needs a real request and uses it up; the
    // same request cannot be accepted later.
    if (nType > 0) {
      partner->SysMsg(SocialFill("%s拒绝了你的交易！", {p.m_sCharName}), c_Red, t_Hint);
      return;
    }
    // Request and answer can lie up to 60 s apart, so the pair is checked again. In request mode
    // the record is already spent, and after a failure here the player must be asked anew.
    if (const std::int32_t code = DealPairCode(p, partner, true); code != 0) {
      p.SendDefMessage(SM_DEALTRY_FAIL, code, 0, 0, 0, {});
      return;
    }
    if (partner->m_boAllowDeal && partner->m_boCanDeal) {
      partner->SysMsg(p.m_sCharName + kDealOpenedMsg, c_Green, t_Hint);
      p.SysMsg(partner->m_sCharName + kDealOpenedMsg, c_Green, t_Hint);
      // Each call links one direction only. Both are needed for DealPartner to work from either
      // side.
      OpenDealDlg(p, *partner);
      OpenDealDlg(*partner, p);
    } else {
      p.SysMsg(kDealPoseDisableMsg, c_Red, t_Hint);
    }
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TPlayObject::ClientDealTry=%s, nType= %lld, ", sUserID.c_str(),
                          static_cast<long long>(nType)),
                e);
  }
}

void OpenDealDlg(TPlayObject& p, TPlayObject& partner) {
  p.m_boDealing = true;
  p.m_DealCreat = &partner;
  // Clears what an earlier offer may have left, so the trade starts with no items, no money, no
  // lock and no confirm.
  GetBackDealItems(p);
  p.SendDefMessage(SM_DEALMENU, 0, 0, 0, 0,
                   DealJson(DJson{{"UserID", partner.m_sUserID}, {"UserName", partner.m_sCharName}}));
  p.m_DealLastTick = GetTickCount64();
}

// Offered items never left the bag and offered money is only a number, so giving back means
// resetting the mark and showing the items to the client again. An id that no longer resolves to
// an item is skipped.
void GetBackDealItems(TPlayObject& p) {
  for (const std::string& id : p.m_DealItemList) {
    TUserItem* item = G_ItemIdent ? G_ItemIdent->GetObj(id) : nullptr;
    if (!item) continue;
    item->btWhere = kBagWherePlain;
    p.SendAddItem(*item, kBagWherePlain, 0);
  }
  p.m_DealItemList.clear();
  p.m_nDealGolds = 0;
  p.m_boDealOK = false;
  p.m_boDealLock = false;
  p.SendMoney();
}

void ClientAddDealItem(TPlayObject& p, const std::string& sBody) {
  TPlayObject* partner = DealPartner(p);
  if (!partner || !p.m_boDealing) return;
  const std::string key = sBody.size() <= kDealMaxBody ? BodyMakeIndex(sBody) : std::string();
  bool ok = false;
  if (!p.m_boDealLock && !key.empty()) {
    TUserItem* item = p.Bagt().GetItems(key);
    const TItem* std = item ? StdItemOf(item->GetwIndex()) : nullptr;
    if (item && std && (std->IsContainProp(kDealNoTradeProp) || (item->GetAddValue(1) & kDealNoTradeBit) != 0)) {
      p.SysMsg(kDealForbiddenItemMsg, c_Red, t_World);
      p.SendDefMessage(SM_DEALADDITEM_FAIL_NEW, 0, 0, 0, 0, DealKeyJson(key));
      return;
    }
    // The twelfth item is taken while the list holds 11; a thirteenth gets the failure answer.
    if (item && std && p.m_DealItemList.size() < kDealMaxItems) {
      item->btWhere = kBagWhereDeal;
      p.m_DealItemList.push_back(ItemIdentText(*item));
      SendAddDealItem(p, *partner, *item, *std);
      p.SendDelItems(*item, 0);
      ok = true;
    }
  }
  if (!ok) {
    p.SendDefMessage(SM_DEALADDITEM_FAIL_NEW, 0, 0, 0, 0, DealKeyJson(key));
    return;
  }
  // A changed offer takes back the partner's lock and, with it, the confirm. Otherwise a partner
  // who had already confirmed could be held to an offer that is no longer the one agreed to.
  if (partner->m_boDealLock) ClientDealLock(*partner, 0);
}

void ClientDelDealItem(TPlayObject& p, const std::string& sBody) {
  TPlayObject* partner = DealPartner(p);
  if (!partner || !p.m_boDealing) return;
  const std::string key = sBody.size() <= kDealMaxBody ? BodyMakeIndex(sBody) : std::string();
  bool ok = false;
  if (!p.m_boDealLock && !key.empty()) {
    // The list holds ident texts, not the client's key, so each entry is resolved to its item
    // before comparing. The index is unsigned: i-- > 0 visits 2, 1, 0 for three entries and none
    // for an empty list.
    for (std::size_t i = p.m_DealItemList.size(); i-- > 0;) {
      TUserItem* item = G_ItemIdent ? G_ItemIdent->GetObj(p.m_DealItemList[i]) : nullptr;
      if (!item || item->GetsMakeIndex() != key) continue;
      item->btWhere = kBagWherePlain;
      p.m_DealItemList.erase(p.m_DealItemList.begin() + static_cast<std::ptrdiff_t>(i));
      p.SendAddItem(*item, kBagWherePlain, 0);
      SendDelDealItem(p, *partner, *item);
      ok = true;
      break;
    }
  }
  if (!ok) {
    p.SendDefMessage(SM_DEALDELITEM_FAIL_NEW, 0, 0, 0, 0, DealKeyJson(key));
    return;
  }
  if (partner->m_boDealLock) ClientDealLock(*partner, 0);
}

void ClientChangeDealGold(TPlayObject& p, std::int64_t nAmount) {
  TPlayObject* partner = DealPartner(p);
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t money = cfg ? cfg->nDealGoldTypeId : 1;
  // The upper bound protects the cast below: 4294967297 would otherwise be stored as 1. The amount
  // replaces the earlier one, so 500 and then 300 offers 300. No money moves here, which is why
  // ClientDealEnd checks the balance again.
  if (nAmount >= 0 && nAmount <= INT32_MAX && partner && p.m_boDealing && !p.m_boDealLock &&
      p.CheckMoney(money, nAmount)) {
    p.m_nDealGolds = static_cast<std::int32_t>(nAmount);
    p.SendDefMessage(SM_DEALCHGGOLD_OK, p.m_nDealGolds, GoldLow(p), 0, 0, {});
    partner->SendDefMessage(SM_DEALREMOTECHGGOLD, p.m_nDealGolds, 0, 0, 0, {});
    const Tick now = GetTickCount64();
    p.m_DealLastTick = now;
    partner->m_DealLastTick = now;
    if (partner->m_boDealLock) ClientDealLock(*partner, 0);
    return;
  }
  // Sends the offer that still stands, not the refused amount, so the client can show the right
  // figure again.
  p.SendDefMessage(SM_DEALCHGGOLD_FAIL, p.m_nDealGolds, GoldLow(p), 0, 0, {});
}

void ClientDealLock(TPlayObject& p, std::int64_t nStatus) {
  const bool lock = nStatus == 1;
  TPlayObject* partner = DealPartner(p);
  // A repeated lock request stops here and so keeps a confirm already given. A real change in
  // either direction drops the confirm, which thus belongs to the present lock only.
  if (lock == p.m_boDealLock || !partner || !p.m_boDealing) return;
  p.m_boDealLock = lock;
  p.m_boDealOK = false;
  const std::string body = DealJson(DJson{{"uid", p.m_sUserID}, {"status", nStatus}});
  p.SendDefMessage(SM_DEALLOCK, 0, 0, 0, 0, body);
  partner->SendDefMessage(SM_DEALLOCK, 0, 0, 0, 0, body);
}

void DealCancel(TPlayObject& p) {
  try {
    p.m_boDealOK = false;
    p.m_boDealLock = false;
    if (!p.m_boDealing) return;
    // Must be cleared before the partner is cancelled, as the two calls would otherwise recurse
    // without end. A cancels B, B's cancel calls back into A, and A returns at the test above
    // because it is no longer dealing.
    p.m_boDealing = false;
    p.SendDefMessage(SM_DEALCANCEL, 0, 0, 0, 0, {});
    if (TPlayObject* partner = DealPartner(p)) {
      if (const std::int32_t code = TPlayObject::CheckTransaction(partner, &p, false); code != 0)
        partner->SendDefMessage(SM_DEALTRY_FAIL, code, 0, 0, 0, {});
      DealCancel(*partner);
    }
    // Cleared only now because DealPartner reads it above. A caller that clears it beforehand, as
    // DealCancelApart does, cancels this side alone.
    p.m_DealCreat = nullptr;
    GetBackDealItems(p);
    p.SysMsg(kDealCancelMsg, c_Green, t_Hint);
    p.m_DealLastTick = GetTickCount64();
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::DealCancel, ", e);
  }
}

// ---- the dispatch rows ----

namespace {

// An overlong body becomes empty instead of being cut, so no handler works on half an id; 1024
// bytes still pass.
std::string DealBody(const TProcessMessage& m) {
  std::string s = ClientBodyText(m.sMsg);
  if (s.size() > kDealMaxBody) s.clear();
  return s;
}

bool OpDealStart(TPlayObject& p, TProcessMessage& m) {
  ClientDealStart(p, DealBody(m));
  return false;
}
bool OpDealTry(TPlayObject& p, TProcessMessage& m) {
  ClientDealTry(p, DealBody(m), m.nParam1);
  return false;
}
bool OpDealAddItem(TPlayObject& p, TProcessMessage& m) {
  ClientAddDealItem(p, DealBody(m));
  return false;
}
bool OpDealDelItem(TPlayObject& p, TProcessMessage& m) {
  ClientDelDealItem(p, DealBody(m));
  return false;
}
bool OpDealCancel(TPlayObject& p, TProcessMessage&) {
  DealCancel(p);
  return false;
}
bool OpDealChgGold(TPlayObject& p, TProcessMessage& m) {
  ClientChangeDealGold(p, m.nParam1);
  return false;
}
bool OpDealEnd(TPlayObject& p, TProcessMessage&) {
  ClientDealEnd(p);
  return false;
}
bool OpDealLock(TPlayObject& p, TProcessMessage& m) {
  ClientDealLock(p, m.nParam1);
  return false;
}

// Leaving the game ends a running trade and keeps (or leaves) the group.
void StepSocialLogout(TPlayObject& p) {
  // Harmless for a player without a trade: DealCancel returns before it sends anything.
  DealCancel(p);
  ClientLeaveGroup(p, true);
}

}  // namespace

void InstallDealRows() {
  RegisterPlayOperate(CM_DEALSTART, "CM_DEALSTART", &OpDealStart);
  RegisterPlayOperate(CM_DEALTRY, "CM_DEALTRY", &OpDealTry);
  // The plain and the _NEW idents share one handler, so a change to it affects both.
  RegisterPlayOperate(CM_DEALADDITEM, "CM_DEALADDITEM", &OpDealAddItem);
  RegisterPlayOperate(CM_DEALADDITEM_NEW, "CM_DEALADDITEM_NEW", &OpDealAddItem);
  RegisterPlayOperate(CM_DEALDELITEM, "CM_DEALDELITEM", &OpDealDelItem);
  RegisterPlayOperate(CM_DEALDELITEM_NEW, "CM_DEALDELITEM_NEW", &OpDealDelItem);
  RegisterPlayOperate(CM_DEALCANCEL, "CM_DEALCANCEL", &OpDealCancel);
  RegisterPlayOperate(CM_DEALCHGGOLD, "CM_DEALCHGGOLD", &OpDealChgGold);
  RegisterPlayOperate(CM_DEALEND, "CM_DEALEND", &OpDealEnd);
  RegisterPlayOperate(CM_DEALLOCK, "CM_DEALLOCK", &OpDealLock);
  SetPlayDealCancel(&DealCancel);
  RegisterPlayStep(TPlayStepKind::LogonOut, "DealCancel and ClientLeaveGroup", &StepSocialLogout);
}

}  // namespace quarn
