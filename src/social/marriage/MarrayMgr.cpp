/*
 * Runs a wedding as a step machine for one couple at a time, and handles the ring and the move to
 * the spouse afterwards. ReqMarray checks the pair and opens the ceremony; Execute, called with
 * the current tick, moves FStatus from 1 to 7 while ReqAgree and OnEachItem supply the answers,
 * fees and ring trade it waits for. Close ends it at any step and returns fees until the marriage
 * is recorded. The recursive m_Lock guards the ceremony's shared fields, because locked methods
 * call one another, as Execute does with Close. A marriage is kept twice, in the player directory
 * and in the string store, and both are written together.
 */
#include "social/marriage/MarrayMgr.h"

#include <memory>
#include <optional>
#include <string>

#include "config/ConfigStore.h"
#include "engine/directory/PlayerDirectory.h"
#include "engine/MsgManage.h"
#include "engine/mail/MailSender.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/TextCoding.h"
#include "foundation/records/SmallRoutines.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ExAbil.h"
#include "items/exabil/ItemExAbil.h"
#include "items/suit/Suit.h"
#include "player/PlayObject.h"
#include "social/Group.h"
#include "social/SocialWorld.h"
#include "social/marriage/MarrayKit.h"
#include "world/maps/Envir.h"
#include "world/abil/MyAbil.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

TMarrayMgr* G_MarrayMgr = nullptr;

namespace marraymgr {

// Hint ids of the wedding.
constexpr std::int32_t kHintBusy = 1, kHintNoGroup = 2, kHintSameGender = 3, kHintPartnerNotFree = 4,
                       kHintNotMan = 5, kHintTooFar = 6, kHintSelfFromNpc = 7, kHintPartnerFromNpc = 8,
                       kHintSelfLevel = 9, kHintPartnerLevel = 10, kHintSelfGold = 11, kHintRingWorn = 12,
                       kHintNoBoxItem = 13, kHintDead = 14, kHintSpouseOffline = 15, kHintNoRecallHere = 16,
                       kHintNoRecallThere = 17, kHintCastleWar = 18, kHintRingCooling = 19, kHintNotFree = 30,
                       kHintRingNotBound = 31, kHintRingBound = 33, kHintNotMarriedOn = 34, kHintNotMarriedOff = 35,
                       kHintRingOn = 36, kHintRingOff = 37, kHintYouUnpaid = 38, kHintPartnerUnpaid = 39,
                       kHintPartnerGold = 40, kHintAskReminder = 41, kHintTradeReminder = 42,
                       kHintSpouseMissing = 46, kHintRingUnbound = 47, kHintAgreeYes = 53, kHintAgreeNo = 54,
                       kHintRingJobTrade = 60, kHintRingJobBox = 59, kHintSpouseDead = 61;
constexpr const char* kDirectBusyText = "你已经在结婚流程中，不能再结婚！";
constexpr const char* kRingNotWornText = "未佩戴结婚戒指，请切换装备！";
constexpr const char* kRingBoundText = "你的戒指绑定";
// The same label is prompted to the man in step 2 and to the woman in step 3; ReqAgree tells the
// answers apart by the player's directory index.
constexpr const char* kAskLabel = "@MarrayMsg1";
constexpr const char* kMarriedLabel = "@getmarried";
constexpr const char* kBeforeUseLabel = "@beforeusemarry";
constexpr Tick kDelayTakeOffMs = 5000;
constexpr std::int32_t kMoveInterval = 1000;
constexpr std::int32_t kBoxItemToBagRecog = 0;
// The system mail that returns a fee to a payer who has left.
constexpr std::int32_t kFeeBackMailType = 9;
constexpr const char* kFeeBackMailSender = "系统";
constexpr const char* kFeeBackMailTitle = "系统邮件";
constexpr const char* kFeeBackMailText = "婚礼未能完成，退还您支付的%d金币，请收取附件。";

// Null for a missing item, an item index of 0 or less, no item manager or an unknown definition,
// so callers also use it to test that a slot or bag entry really holds an item.
const TItem* RingStd(const TUserItem* it) {
  const TItemMagange* m = ItemManager();
  return it && m && it->GetwIndex() > 0 ? m->GetItem(it->GetwIndex()) : nullptr;
}

// An empty entry gives an empty name, so a search for the ring's mark in it simply fails.
std::string RingCustomName(const TUserItem& it) {
  return it.GetwIndex() > 0 ? g_ItemExAbil().GetCustomItemName(it, it.GetwIndex()) : std::string();
}

// The ring's custom name: "结婚戒指-" and its definition's name, held to the
// limit at a whole character.
std::string RingNameFor(const TItem& std) {
  // The prefix takes 9 of the 41 GBK bytes (four characters of two bytes and the dash), which
  // leaves 32 for the definition's name, or sixteen Chinese characters.
  return std::string(CutGbk(std::string(kMarrayRingName) + "-" + std.Name, kRingNameMaxBytes));
}

// Changes a record in place inside the directory, unlike MarraySpdOf, whose copy would lose the
// change. False without a directory or for an index of 0 or less, in which case fn does not run.
bool AccessSpd(std::int32_t idx, const std::function<void(TSPDRec&)>& fn) {
  TSPDMgr* d = PlayerDirectory();
  return d && idx > 0 && d->AccessIdx(idx, fn);
}

// The cost passes (a negative cost always does); pays it.
bool PayFee(TPlayObject& p, std::int32_t nCost) {
  // A free side counts as paid without its gold being touched; Refund skips such fees in turn.
  // Past this line the cost is positive, so the casts to unsigned keep its value.
  if (nCost <= 0) return true;
  if (p.GetGoldNum() < static_cast<std::uint64_t>(nCost)) return false;
  return p.DecGold(static_cast<std::uint64_t>(nCost), kMarrayGoldReason);
}

// The range is a square and its edge counts: with range 3, an offset of (3, -3) passes and (4, 0)
// does not.
bool Within(const TPlayObject& p, std::int32_t x, std::int32_t y, std::int32_t range) {
  return MarrayDistance(p.m_nCurrX, p.m_nCurrY, x, y) <= range;
}

// A partner's gold is taken only on the partner's own thread; the pair of
// a ceremony stands on one map, so elsewhere is a fault: logged.
bool PayableHere(const TPlayObject& p) {
  if (OnPlayersThread(p)) return true;
  OutErrorLog("Marray: the fee of " + p.m_sUserID + " is not taken: the player is on another world thread");
  return false;
}

// The "@getmarried" labels, each on its player's thread, each naming the other.
void MarriedLabels(TPlayObject& man, TPlayObject& woman) {
  // The names are copied into the lambdas, so neither one reads the other player when it runs on
  // its own player's thread.
  OnPlayerThread(man, [name = woman.m_sCharName](TPlayObject& m) { m.FuncNpcCallEx(kMarriedLabel, {name}); });
  OnPlayerThread(woman, [name = man.m_sCharName](TPlayObject& w) { w.FuncNpcCallEx(kMarriedLabel, {name}); });
}

// The ring slot still holds an item (one whose take-off was refused):
// wearing a ring there would overwrite it and so destroy it.
bool SlotHeld(TPlayObject& p) {
  const TUserItem* worn = p.Bodyt().UseItem(kRingSlot);
  return worn && worn->GetwIndex() > 0;
}

void RefShowNameThere(TPlayObject& p) {
  OnPlayerThread(p, [](TPlayObject& q) { q.RefShowName(); });
}

}  // namespace marraymgr

using namespace marraymgr;

// The member initialisers serve as the defaults: a setting that is not in the table keeps its
// value. The ids do not follow the order of the fields (15 is the woman's fee, 16 the third wait),
// so a new setting needs its id checked against the whole list.
TMarraySettings TMarraySettings::Load() {
  TMarraySettings s;
  s.FMarry_Level = MarraySetting(1, s.FMarry_Level);
  s.FMarry1_NeedGold = MarraySetting(2, s.FMarry1_NeedGold);
  s.FMarry2_NeedGold = MarraySetting(15, s.FMarry2_NeedGold);
  s.FTakeOff_NeedGold = MarraySetting(4, s.FTakeOff_NeedGold);
  s.FDistance = MarraySetting(6, s.FDistance);
  s.FNPCDistance = MarraySetting(7, s.FNPCDistance);
  s.FWaitTime1 = MarraySetting(10, s.FWaitTime1);
  s.FWaitTime2 = MarraySetting(11, s.FWaitTime2);
  s.FWaitTime3 = MarraySetting(16, s.FWaitTime3);
  s.FHint_WomanAgreeCD = MarraySetting(12, s.FHint_WomanAgreeCD);
  s.FHint_ManAgreeCD = MarraySetting(13, s.FHint_ManAgreeCD);
  s.FHint_TradeCD = MarraySetting(14, s.FHint_TradeCD);
  return s;
}

TMarrayMgr::TMarrayMgr(const TMarraySettings& s, bool boQueryLua) : m_Set(s), FIsQueryLua(boQueryLua) {}

TMarrayMgr::~TMarrayMgr() = default;

// Read from the current configuration at each call, so a reload takes effect at once; 0, also the
// answer without a configuration, means no cooling time to TransToMarrayPos.
std::int32_t TMarrayMgr::MarryRing_CD() const {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg ? cfg->nMarryRingCD : 0;
}

bool TMarrayMgr::Busy() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return FStatus != 0;
}

std::int32_t TMarrayMgr::Status() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return FStatus;
}

// Free to marry means having a directory record with no spouse in it; a player without a record is
// refused. Only the record is read, so a partner of a running ceremony still counts as free until
// step 5 saves.
bool TMarrayMgr::CheckReqMarray(const TPlayObject* p) {
  if (!p || !ValidCret(p)) return false;
  const TSPDRec r = MarraySpdOf(*p);
  return r.Idx > 0 && r.MarryUserID.empty();
}

// The side is chosen by p's gender alone, 0 being the man and 1 the woman. The name is empty when
// the other partner is no longer a live player or when the gender is neither value.
std::string TMarrayMgr::GetOtherPlay(const TPlayObject& p) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  TPlayObject* other = nullptr;
  if (p.m_btGender == 0) other = MarrayPlayerAt(FWoManSpdIDx);
  else if (p.m_btGender == 1) other = MarrayPlayerAt(FManSpdIDx);
  return other ? other->m_sCharName : std::string();
}

// Sets the centre of the FNPCDistance checks, so it has to come before ReqMarray. StepConditions
// measures against the same point in later steps, so a new position during a ceremony can end it.
void TMarrayMgr::MarrySendPos(std::int32_t nX, std::int32_t nY, std::int32_t nNpcId) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  Pos_X = static_cast<std::int16_t>(nX);
  Pos_Y = static_cast<std::int16_t>(nY);
  NpcID = nNpcId;
}

void TMarrayMgr::ActionOfReqMarray(TPlayObject& p) {
  if (!MarrayLive(&p) || p.CheckStall("结婚")) return;
  ReqMarray(p);
}

void TMarrayMgr::ReqMarray(TPlayObject& req) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (FStatus != 0) return MarrayHint(req, kHintBusy);
  if (!req.m_PEnvir) return;
  TGroup* grp = GroupOf(req);
  // An empty owner stands for no group, and the return below comes before grp is dereferenced for
  // its member list.
  const std::string owner = GroupOwnerOf(grp);
  if (owner.empty()) return MarrayHint(req, kHintNoGroup);
  if (!MarrayLive(SocialOnline(owner))) return;
  TPlayObject* partner = nullptr;
  const std::vector<std::string> members = grp->GetMemberList();
  // The partner is the last member of the list who is not the requester: with members A, B, C and
  // A asking, it is C. The loop stops there even when C is offline, and B is not tried instead.
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (*it != req.m_sUserID) {
      partner = SocialOnline(*it);
      break;
    }
  if (!MarrayLive(partner)) return MarrayHint(req, kHintNoGroup);
  const std::string dist = std::to_string(m_Set.FDistance), npcDist = std::to_string(m_Set.FNPCDistance);
  // A partner on another world thread is on another map (and none of the
  // fields below may be read from here).
  if (!OnPlayersThread(*partner)) return MarrayHint(req, kHintTooFar, {dist});
  if (partner->m_btGender == req.m_btGender) return MarrayHint(req, kHintSameGender);
  if (!CheckReqMarray(partner)) return MarrayHint(req, kHintPartnerNotFree);
  // The genders differ by now, so this refuses a woman who asks with a man as her partner. From
  // here on req is the man, which the fees and indexes below rely on.
  if (req.m_btGender != 0) return MarrayHint(req, kHintNotMan);
  if (MarrayDistance(req.m_nCurrX, req.m_nCurrY, partner->m_nCurrX, partner->m_nCurrY) > m_Set.FDistance)
    return MarrayHint(req, kHintTooFar, {dist});
  if (!Within(req, Pos_X, Pos_Y, m_Set.FNPCDistance)) return MarrayHint(req, kHintSelfFromNpc, {npcDist});
  if (!Within(*partner, Pos_X, Pos_Y, m_Set.FNPCDistance)) return MarrayHint(req, kHintPartnerFromNpc, {npcDist});
  const std::string level = std::to_string(m_Set.FMarry_Level);
  if (req.Abil().GetLevel() < m_Set.FMarry_Level) return MarrayHint(req, kHintSelfLevel, {level});
  if (partner->Abil().GetLevel() < m_Set.FMarry_Level) return MarrayHint(req, kHintPartnerLevel, {level});
  // Only looks at the gold; ReqAgree takes it later and checks the amount again, since it may be
  // spent in between. A negative fee skips the test, which also keeps it out of the cast to
  // unsigned.
  if (m_Set.FMarry1_NeedGold >= 0 && req.GetGoldNum() < static_cast<std::uint64_t>(m_Set.FMarry1_NeedGold))
    return MarrayHint(req, kHintSelfGold, {MarrayGoldText(m_Set.FMarry1_NeedGold)});
  if (m_Set.FMarry2_NeedGold >= 0 && partner->GetGoldNum() < static_cast<std::uint64_t>(m_Set.FMarry2_NeedGold))
    return MarrayHint(req, kHintPartnerGold, {MarrayGoldText(m_Set.FMarry2_NeedGold)});
  FManSpdIDx = req.FSpdIdx;
  FWoManSpdIDx = partner->FSpdIdx;
  // A ring can be bound in a record that has no spouse, so this is tested apart from
  // CheckReqMarray. The message goes to the player whose ring it is, and the ceremony stays closed
  // with FStatus 0.
  for (TPlayObject* who : {partner, &req})
    if (MarraySpdOf(*who).MarryRingBind) {
      who->SysMsg(kRingBoundText, TMsgColor::c_Red, TMsgType::t_Hint);
      return;
    }
  Open();
}

// The caller holds m_Lock and has set both directory indexes. With Ftimeto at 0 the first step is
// due at the next Execute.
void TMarrayMgr::Open() {
  FStatus = 1;
  FHint = 0;
  Ftradeok = FmanAgree = FWomanAgree = FManGoldOk = FWoManGoldOk = false;
  FManPayer.clear();
  FWoManPayer.clear();
  FSaved = false;
  Ftimeto = Ftimeto1 = 0;
}

void TMarrayMgr::Refund() {
  // A ceremony that ends before the marriage is recorded gives the fees
  // back to whoever paid them: at once when the payer is here, else by a
  // system mail that carries the gold.
  if (FSaved) return;
  // The flags are held by pointer so that clearing one below changes the manager's own field, and
  // a fee already handled cannot be returned a second time.
  struct TPaid {
    bool* flag;
    std::int32_t idx;
    const std::string* payer;
    std::int32_t fee;
  };
  const TPaid paid[] = {{&FManGoldOk, FManSpdIDx, &FManPayer, m_Set.FMarry1_NeedGold},
                        {&FWoManGoldOk, FWoManSpdIDx, &FWoManPayer, m_Set.FMarry2_NeedGold}};
  for (const TPaid& w : paid) {
    if (!*w.flag || w.fee <= 0) continue;
    *w.flag = false;
    // The index alone does not prove who is there, so the user id noted at payment must match as
    // well. A payer who is offline, on another thread or whose IncGold fails gets the mail
    // instead.
    TPlayObject* p = MarrayPlayerAt(w.idx);
    // "Here": on this world thread, where its gold may be given at once.
    if (p && p->m_sUserID == *w.payer && OnPlayersThread(*p) &&
        p->IncGold(static_cast<std::uint64_t>(w.fee), kMarrayGoldReason))
      continue;
    MailFeeBack(*w.payer, w.fee);
  }
}

void TMarrayMgr::MailFeeBack(const std::string& sUserID, std::int32_t nFee) {
  // A sender set in m_Mail takes precedence over the bag's mail sender.
  TMailSender* sender = m_Mail ? m_Mail : BagMailSender();
  // The attachment is written as item index, "#" and amount, with gold given as the item
  // g_GoldIndex; a fee of 5000 ends in "#5000".
  std::optional<std::string> items = MailRewardsJson(std::to_string(g_GoldIndex) + "#" + std::to_string(nFee));
  // Starts as Refused so that a missing sender, attachment or user id ends in the error log below,
  // like a failed delivery. That log line is then the only trace of the fee owed.
  TMailResult r = TMailResult::Refused;
  if (sender && items && !sUserID.empty()) {
    auto mail = std::make_unique<TMailInfo>();
    mail->btType = kFeeBackMailType;
    mail->sSendName = kFeeBackMailSender;
    mail->sUserID = sUserID;
    mail->sLable = kFeeBackMailTitle;
    mail->sMemo = StrFormat(kFeeBackMailText, nFee);
    mail->sItem = std::move(*items);
    r = sender->Deliver(std::move(mail));
  }
  if (r == TMailResult::Stored || r == TMailResult::Forwarded) {
    OutDataLog(StrFormat("Marray(退还) -------- %s %d gold by mail", sUserID.c_str(), nFee));
    return;
  }
  OutErrorLog(StrFormat("Marray: the fee %d paid by %s could not be returned (no mail to send it)", nFee,
                        sUserID.c_str()));
}

void TMarrayMgr::Close() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Has to come before the resets: Refund needs the paid flags, the payers' ids, the indexes and
  // FSaved, which are cleared below. When no ceremony is open there is nothing to return.
  if (FStatus != 0) Refund();
  FStatus = 0;
  FHint = 0;
  FmanAgree = FWomanAgree = FManGoldOk = FWoManGoldOk = Ftradeok = false;
  FManPayer.clear();
  FWoManPayer.clear();
  FSaved = false;
  FManSpdIDx = FWoManSpdIDx = 0;
}

// Every notice is handed to the hint service through the man, so nothing is shown once he is gone.
// The woman may be missing, and her name is then empty. Call it before Close, which zeroes the
// indexes it looks the couple up by.
void TMarrayMgr::MsgAll(std::int32_t n) {
  TPlayObject* man = MarrayPlayerAt(FManSpdIDx);
  if (!man) return;
  TPlayObject* woman = MarrayPlayerAt(FWoManSpdIDx);
  const std::string mn = man->m_sCharName, wn = woman ? woman->m_sCharName : std::string();
  switch (n) {
    case 1: return MarrayHint(*man, 20, {mn, wn});
    case 2: return MarrayHint(*man, 21, {mn});
    case 3: return MarrayHint(*man, 50, {wn});
    // Names the reason a wait ran out: 24 when the man has not agreed, 25 when the woman has not,
    // and 26 when both have, as when the ring trade of step 6 does not come.
    case 5: return MarrayHint(*man, !FmanAgree ? 24 : !FWomanAgree ? 25 : 26);
    case 6: return MarrayHint(*man, 22);
    case 10: return MarrayHint(*man, 27, {mn, wn});
    case 11: return MarrayHint(*man, 51);
    case 12: return MarrayHint(*man, 48, {mn, wn});
    case 13: return MarrayHint(*man, 49, {wn, mn});
    default: return;
  }
}

// The woman's fee is tested first for both listeners. With both fees missing, she is told that
// hers is unpaid and he that his partner's is, both with her amount; with only the man's missing,
// both hear of his.
void TMarrayMgr::GoldNotices(TPlayObject* man, TPlayObject* woman) {
  const std::string g1 = MarrayGoldText(m_Set.FMarry1_NeedGold), g2 = MarrayGoldText(m_Set.FMarry2_NeedGold);
  // Each side hears the later of its two notices when both fees are missing.
  if (woman) {
    if (!FWoManGoldOk) MarrayHint(*woman, kHintYouUnpaid, {g2});
    else if (!FManGoldOk) MarrayHint(*woman, kHintPartnerUnpaid, {g1});
  }
  if (man) {
    if (!FWoManGoldOk) MarrayHint(*man, kHintPartnerUnpaid, {g2});
    else if (!FManGoldOk) MarrayHint(*man, kHintYouUnpaid, {g1});
  }
}

// Tells whether the couple can go on with the ceremony; on true both pointers are set and live. It
// runs on the man's thread, so the woman's thread is tested before her coordinates are read.
bool TMarrayMgr::StepConditions(TPlayObject*& man, TPlayObject*& woman) {
  man = MarrayPlayerAt(FManSpdIDx);
  woman = MarrayPlayerAt(FWoManSpdIDx);
  if (!man || !woman || !MarrayHasSpd(*man) || !MarrayHasSpd(*woman)) return false;
  if (!OnPlayersThread(*woman)) return false;  // on another map: not beside him
  if (MarrayDistance(man->m_nCurrX, man->m_nCurrY, woman->m_nCurrX, woman->m_nCurrY) > m_Set.FDistance) return false;
  return Within(*man, Pos_X, Pos_Y, m_Set.FNPCDistance) && Within(*woman, Pos_X, Pos_Y, m_Set.FNPCDistance);
}

void TMarrayMgr::Execute(Tick tick) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (FStatus == 0) return;
  // While a reminder is pending, Ftimeto is not looked at. With a wait of 20 seconds and a
  // reminder after 30, the step runs only on the first call after the reminder, not at 20.
  // ReqAgree and OnEachItem clear FHint so that an answer need not wait for it.
  if (FHint != 0) {
    if (tick < Ftimeto1) return;
    TPlayObject* man = MarrayPlayerAt(FManSpdIDx);
    TPlayObject* woman = MarrayPlayerAt(FWoManSpdIDx);
    if (FHint == 1 && man) MarrayHint(*man, kHintAskReminder);
    if (FHint == 2 && woman) MarrayHint(*woman, kHintAskReminder);
    if (FHint == 3) {
      if (woman) MarrayHint(*woman, kHintTradeReminder);
      if (man) MarrayHint(*man, kHintTradeReminder);
    }
    // A reminder is given once per wait; the next call goes on to the step timer.
    FHint = 0;
    return;
  }
  if (tick < Ftimeto) return;
  // Every world thread steps the manager; the steps read and change the
  // couple, so they run on the man's thread.
  if (TPlayObject* m = MarrayPlayerAt(FManSpdIDx); m && !OnPlayersThread(*m)) return;
  TPlayObject *man = nullptr, *woman = nullptr;
  // When the man has left, the thread test above lets any world thread through, so the ceremony
  // still ends here: MsgAll stays silent without him, but Close returns the fees.
  if (!StepConditions(man, woman)) {
    MsgAll(11);
    Close();
    return;
  }
  RunStep(tick, *man, *woman);
}

// Runs only once Ftimeto has passed. A case that returns has dealt with its step; a case that
// breaks was still waiting for an answer or the trade, and falls to the timeout notice and Close
// at the end. A refusal ends the same way, because ReqAgree leaves the flag false and brings
// Ftimeto forward.
void TMarrayMgr::RunStep(Tick tick, TPlayObject& man, TPlayObject& woman) {
  const Tick w1 = static_cast<Tick>(std::max(m_Set.FWaitTime1, 0)) * kMarraySecondMs;
  const Tick w2 = static_cast<Tick>(std::max(m_Set.FWaitTime2, 0)) * kMarraySecondMs;
  const Tick w3 = static_cast<Tick>(std::max(m_Set.FWaitTime3, 0)) * kMarraySecondMs;
  // Starts the reminder clock for the step: 1 reminds the man, 2 the woman, 3 both of the trade. A
  // negative time counts as 0.
  auto remind = [&](std::int32_t which, std::int32_t cd) {
    FHint = which;
    Ftimeto1 = tick + static_cast<Tick>(std::max(cd, 0)) * kMarraySecondMs;
  };
  switch (FStatus) {
    case 1:
      MsgAll(1);
      FStatus = 2;
      Ftimeto = tick + w3;
      return;
    case 2:
      MsgAll(12);
      MarrayPrompt(FIsQueryLua, man, &woman, kAskLabel);
      FStatus = 3;
      Ftimeto = tick + w1;
      remind(1, m_Set.FHint_ManAgreeCD);
      return;
    case 3:
      if (!FmanAgree) break;
      MsgAll(2);
      MsgAll(13);
      MarrayPrompt(FIsQueryLua, woman, &man, kAskLabel);
      FStatus = 4;
      Ftimeto = tick + w1;
      remind(2, m_Set.FHint_WomanAgreeCD);
      return;
    case 4:
      if (!FWomanAgree) break;
      // The fees were taken in ReqAgree when the woman agreed. One that could not be taken leaves
      // its flag false, and the ceremony ends below with any fee that was paid given back.
      if (FManGoldOk && FWoManGoldOk) {
        MsgAll(3);
        FStatus = 5;
        Ftimeto = tick + w3;
        return;
      }
      GoldNotices(&man, &woman);
      MsgAll(11);
      Close();
      return;
    case 5:
      // The couple was free when the ceremony opened, but that was several waits ago, so it is
      // checked again just before saving. SaveSpd comes last in the condition and writes only when
      // both are still free.
      if (!CheckReqMarray(&man) || !CheckReqMarray(&woman) || !SaveSpd(FManSpdIDx, FWoManSpdIDx)) {
        // One of them married elsewhere meanwhile: the wedding cannot go on.
        MsgAll(11);
        Close();
        return;
      }
      // From here the fees are final: Close no longer refunds them, and the marriage stands even
      // if the rings are never traded and step 6 times out.
      FSaved = true;
      MsgAll(6);
      FStatus = 6;
      Ftimeto = tick + w2;
      remind(3, m_Set.FHint_TradeCD);
      return;
    case 6:
      if (!Ftradeok) break;
      FStatus = 7;
      Ftimeto = tick + w3;
      return;
    case 7:
      // The notice and the labels need the couple, so they come before Close clears the ceremony.
      MsgAll(10);
      MarriedLabels(man, woman);
      Close();
      return;
    default:
      Close();
      return;
  }
  MsgAll(5);
  Close();
}

void TMarrayMgr::ReqAgree(TPlayObject& p, bool boAgree) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // No ceremony, nothing to answer (and nothing to pay).
  if (FStatus == 0 || p.FSpdIdx <= 0) return;
  // The directory index decides whose answer it is; a player outside the couple is ignored.
  // Answers are accepted at any step, and a later one replaces the earlier.
  if (p.FSpdIdx == FManSpdIDx) {
    FmanAgree = boAgree;
  } else if (p.FSpdIdx == FWoManSpdIDx) {
    FWomanAgree = boAgree;
  } else {
    return;
  }
  // Drops the pending reminder, without which Execute would hold the next step back until the
  // reminder was due.
  FHint = 0;
  MarrayHint(p, boAgree ? kHintAgreeYes : kHintAgreeNo);
  // Depends on the woman's agreement and not on who is answering, so both fees fall due together,
  // the man's first. If his is taken and hers fails, his flag stays set: another yes tries only
  // hers, and Close returns his if the ceremony ends.
  if (FWomanAgree) {
    // Each side pays once per ceremony.
    if (!FManGoldOk) {
      TPlayObject* man = MarrayPlayerAt(FManSpdIDx);
      // Leaves before Ftimeto is brought forward, so the step keeps the rest of its wait and the
      // fee can be tried again with a new answer.
      if (!man || !PayableHere(*man) || !PayFee(*man, m_Set.FMarry1_NeedGold)) return;
      FManGoldOk = true;
      FManPayer = man->m_sUserID;
    }
    if (!FWoManGoldOk) {
      TPlayObject* woman = MarrayPlayerAt(FWoManSpdIDx);
      if (!woman || !PayableHere(*woman) || !PayFee(*woman, m_Set.FMarry2_NeedGold)) return;
      FWoManGoldOk = true;
      FWoManPayer = woman->m_sUserID;
    }
  }
  // Replaces the long wait for an answer with the short FWaitTime3, after which RunStep acts on
  // the flags. Execute compares its tick with this value, so it must be called with ticks of the
  // same clock.
  Ftimeto = GetTickCount64() + static_cast<Tick>(std::max(m_Set.FWaitTime3, 0)) * kMarraySecondMs;
}

// Both must be online with a record, and this is tested before the first write so that no one is
// left with a one-sided marriage. An existing spouse would be overwritten, so callers check with
// CheckReqMarray first.
bool TMarrayMgr::SaveSpd(std::int32_t manIdx, std::int32_t womanIdx) {
  TPlayObject* man = MarrayPlayerAt(manIdx);
  TPlayObject* woman = MarrayPlayerAt(womanIdx);
  if (!man || !woman || !MarrayHasSpd(*man) || !MarrayHasSpd(*woman)) return false;
  const std::string mu = man->m_sUserID, wu = woman->m_sUserID;
  AccessSpd(manIdx, [&](TSPDRec& r) { r.MarryUserID = wu; });
  AccessSpd(womanIdx, [&](TSPDRec& r) { r.MarryUserID = mu; });
  MarrayStoreText(mu, kMarrayObjSpouse, wu);
  MarrayStoreText(wu, kMarrayObjSpouse, mu);
  OutDataLog(StrFormat("Marray(结婚) -------- Man %s(%s), Woman %s(%s)", man->m_sCharName.c_str(), mu.c_str(),
                       woman->m_sCharName.c_str(), wu.c_str()));
  RefShowNameThere(*man);
  RefShowNameThere(*woman);
  return true;
}

// Takes the ring trade of step 6, with the couple in either order. Each item is looked up in its
// own player's bag, so the rings must already be with the players who are to wear them.
void TMarrayMgr::OnEachItem(const std::string& uid1, const std::string& uid2, const std::string& item1,
                            const std::string& item2) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (FStatus != 6) return;
  TPlayObject* p1 = SocialOnline(uid1);
  TPlayObject* p2 = SocialOnline(uid2);
  if (!MarrayLive(p1) || !MarrayLive(p2)) return;
  p1->m_boDealing = false;
  p2->m_boDealing = false;
  TPlayObject* man = MarrayPlayerAt(FManSpdIDx);
  TPlayObject* woman = MarrayPlayerAt(FWoManSpdIDx);
  if (!man || !woman || !((p1 == man && p2 == woman) || (p1 == woman && p2 == man))) return;
  // Both rings and the free bag places are checked before anything changes, so a failure on one
  // side leaves both players as they were. The free place is for the item that comes off the ring
  // slot.
  TUserItem* r1 = p1->Bagt().GetItems(item1);
  TUserItem* r2 = p2->Bagt().GetItems(item2);
  const TItem* s1 = RingStd(r1);
  const TItem* s2 = RingStd(r2);
  if (!s1 || !s2 || !p1->IsEnoughBag(1) || !p2->IsEnoughBag(1)) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  const bool jobRule = cfg && cfg->boMRingJob;
  // A job of 0 on the ring fits everyone. A mismatch stops only the wearing: the ring stays in the
  // bag, and the trade still completes the step.
  auto allowed = [&](TPlayObject& p, const TItem& s) {
    if (jobRule && s.btJob != 0 && s.btJob != p.m_btJob) {
      MarrayHint(p, kHintRingJobTrade);
      return false;
    }
    return true;
  };
  const bool ok1 = allowed(*p1, *s1), ok2 = allowed(*p2, *s2);
  // Besides freeing the slot, this clears the bound flag in the record, which would make
  // TakeOnRing return without doing anything.
  MarrayTakeOffRingR(*p1, true, false);
  MarrayTakeOffRingR(*p2, true, false);
  // Taking off may have moved bag entries: look the rings up again.
  if (ok1)
    if (TUserItem* r = p1->Bagt().GetItems(item1)) TakeOnRing(*p1, *r);
  if (ok2)
    if (TUserItem* r = p2->Bagt().GetItems(item2)) TakeOnRing(*p2, *r);
  Ftradeok = true;
  Ftimeto = GetTickCount64() + static_cast<Tick>(std::max(m_Set.FWaitTime3, 0)) * kMarraySecondMs;
  FHint = 0;
}

// Marries two players at once, without the ceremony's steps, fees, level or distance checks. It
// may run beside a ceremony of another couple, so it keeps its indexes in the separate FManSpdIDx1
// and FWoManSpdIDx1.
bool TMarrayMgr::ReqMarrayEX(TPlayObject* man, TPlayObject* woman) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (!man || !ValidCret(man) || !man->m_PEnvir) return false;
  if (!MarrayLive(woman) || man->m_btGender == woman->m_btGender) return false;
  if (!CheckReqMarray(man) || !CheckReqMarray(woman) || man->m_btGender != 0) return false;
  // Neither may be a partner of the ceremony that is running.
  if (FStatus != 0) {
    for (TPlayObject* who : {man, woman})
      if (who->FSpdIdx > 0 && (who->FSpdIdx == FManSpdIDx || who->FSpdIdx == FWoManSpdIDx)) {
        MarrayHintText(*who, kHintPartnerNotFree, kDirectBusyText);
        return false;
      }
  }
  FManSpdIDx1 = man->FSpdIdx;
  FWoManSpdIDx1 = woman->FSpdIdx;
  if (MarrayLive(man)) MarriedLabels(*man, *woman);
  SaveSpd(FManSpdIDx1, FWoManSpdIDx1);
  FManSpdIDx1 = FWoManSpdIDx1 = 0;
  return true;
}

// ---- the ring -------------------------------------------------------------------

void TMarrayMgr::TakeOnRing(TPlayObject& p, TUserItem& item) {
  const TSPDRec rec = MarraySpdOf(p);
  if (rec.Idx <= 0 || rec.MarryRingBind || SlotHeld(p)) return;
  // Copied first, because the bag entry is removed by this id after the ring is worn. That order
  // matters: item refers to the entry in the bag, so it must still exist when InitBody reads it.
  const std::string makeIndex = item.GetsMakeIndex();
  p.Bodyt().InitBody(kRingSlot, item);
  p.Bagt().DelItem1(makeIndex, 0, true, std::string(), 0, false, 0, "TakeOnRing");
  BindWornRing(p, rec.Idx);
}

// Expects the ring to be in the slot already; shared by the trade (TakeOnRing) and the box
// (ActionOfTakeOnRing). Neither caller may come here with a refused take-off, or the old item
// would be bound as the ring.
void TMarrayMgr::BindWornRing(TPlayObject& p, std::int32_t nSpdIdx) {
  TBody& body = p.Bodyt();
  TUserItem* worn = body.UseItem(kRingSlot);
  if (worn) p.SendAddItem(*worn, kRingSlot, 2);
  AccessSpd(nSpdIdx, [](TSPDRec& r) { r.MarryRingBind = true; });
  MarrayStoreValue(p.m_sUserID, kMarrayObjRingBound, 1);
  // Cancels an unbinding set for the next log-on, which would otherwise hit the newly bound ring.
  MarrayStoreValue(p.m_sUserID, kMarrayObjRingDue, 0);
  // The suit and extra abilities are worked out before the player's totals, and the totals before
  // they are sent, so that the client gets values that include the ring.
  body.Suit().CalAbil();
  body.ExAbil().CalAbil();
  p.RecalcAbilitys(false);
  p.SendAbility(false);
  p.SendDefMessage(SM_TAKEON_OK, kRingSlot, 0, 0, 0, {});
  if (const TItem* std = worn ? RingStd(worn) : nullptr) {
    // The name is stored before the value that makes it show, and the item is sent last, so the
    // client receives both in one update.
    g_ItemExAbil().AddCustomItemName(*worn, worn->GetwIndex(), RingNameFor(*std));
    worn->SetValue(kRingCustomNameValue, 1);
    p.SendUpdateItem(*worn, 0);
  }
}

void TMarrayMgr::ActionOfTakeOnRing(TPlayObject& p, std::int32_t /*nId*/) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TSPDRec rec = MarraySpdOf(p);
  if (rec.Idx <= 0) return;
  if (rec.MarryUserID.empty()) return MarrayHint(p, kHintNotMarriedOn);
  if (rec.MarryRingBind) return MarrayHint(p, kHintRingBound);
  // Only an item that carries the wedding ring's name stops the action here; an ordinary ring in
  // the slot is taken off further down.
  if (const TUserItem* worn = p.Bodyt().UseItem(kRingSlot);
      worn && RingCustomName(*worn).find(kMarrayRingName) != std::string::npos)
    return MarrayHint(p, kHintRingWorn);
  // The player's box index is checked against the array before use, and an index out of range is
  // treated like an empty box.
  const std::size_t box = p.m_btAddBoxItemIndex;
  TUserItem* it = box < p.m_BoxItemArr.size() ? p.m_BoxItemArr[box].get() : nullptr;
  if (!it || it->GetwIndex() <= 0) return MarrayHint(p, kHintNoBoxItem);
  const TItem* std = RingStd(it);
  if (!std || TItemMagange::GetItemWhere(std->StdMode) != kRingSlot) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boMRingJob && std->btJob != 0 && std->btJob != p.m_btJob) return MarrayHint(p, kHintRingJobBox);
  TakeOffRingR(p);
  if (SlotHeld(p)) return;  // the worn item stayed on (it told the player why)
  // The box item is worn as it is (it is not in the bag: nothing to remove there).
  p.Bodyt().InitBody(kRingSlot, *it);
  BindWornRing(p, rec.Idx);
  // An item index of 0 marks the box entry as empty. This waits until the ring is worn, since
  // InitBody takes the item from this entry; the message then tells the client about the box.
  it->SetwIndex(0);
  p.SendDefMessage(SM_BOXITEMTOBAG, static_cast<std::int64_t>(box), kBoxItemToBagRecog, 0, 0, {});
  MarrayHint(p, kHintRingOn);
}

void TMarrayMgr::ActionOfTakeOffRing(TPlayObject& p) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TSPDRec rec = MarraySpdOf(p);
  if (rec.Idx <= 0) return;
  if (rec.MarryUserID.empty()) return MarrayHint(p, kHintNotMarriedOff);
  if (!rec.MarryRingBind) return MarrayHint(p, kHintRingNotBound);
  // DecGold is both the check and the payment, so nothing has changed yet when it fails. A fee of
  // 0 or less is free.
  if (m_Set.FTakeOff_NeedGold > 0 && !p.DecGold(static_cast<std::uint64_t>(m_Set.FTakeOff_NeedGold), kMarrayGoldReason))
    return MarrayHint(p, kHintSelfGold, {std::to_string(m_Set.FTakeOff_NeedGold)});
  // MarrayTakeOffRingR clears only the flag in the directory record, so the store's entry is
  // cleared here.
  MarrayStoreValue(p.m_sUserID, kMarrayObjRingBound, 0);
  MarrayTakeOffRingR(p, true, false);
  MarrayHint(p, kHintRingOff);
}

// Unbinds the ring and, with boTakeOff, also takes it off: at once, or with boDelay through a
// message the player gets 5 seconds later. The name is removed while the ring is still in the
// slot, so it reaches the bag as an ordinary item.
void TMarrayMgr::MarrayTakeOffRingR(TPlayObject& p, bool boTakeOff, bool boDelay) {
  if (p.FSpdIdx > 0) AccessSpd(p.FSpdIdx, [](TSPDRec& r) { r.MarryRingBind = false; });
  if (TUserItem* worn = p.Bodyt().UseItem(kRingSlot); worn && RingStd(worn)) {
    g_ItemExAbil().DelCustomItemName(*worn, worn->GetwIndex());
    worn->SetValue(kRingCustomNameValue, 0);
    p.SendUpdateItem(*worn, 0);
  }
  if (!boTakeOff) return;
  if (boDelay) {
    p.uMsg->SendDelayMsg(nullptr, RM_DelayTakeOff, 0, 0, 0, 0, {}, static_cast<std::uint32_t>(kDelayTakeOffMs));
    return;
  }
  TakeOffRingR(p);
}

// The take-off can be refused and reports nothing back, so a caller that is about to fill the slot
// has to test SlotHeld afterwards.
void TMarrayMgr::TakeOffRingR(TPlayObject& p) {
  const TUserItem* worn = p.Bodyt().UseItem(kRingSlot);
  if (!worn || worn->GetwIndex() <= 0) return;
  p.ClientTakeOffItems(kRingSlot, worn->GetsMakeIndex());
}

// True when the slot holds the player's bound wedding ring. The bound flag alone is not enough:
// another item worn there without the ring's name gives false, while an entry with no definition
// counts as the ring.
bool TMarrayMgr::CheckRingL(TPlayObject& p, std::int32_t nSlot) {
  if (nSlot != kRingSlot) return false;
  TSPDMgr* d = PlayerDirectory();
  if (!d || !d->GetSpdByUserid(p.m_sUserID).MarryRingBind) return false;
  const TUserItem* worn = p.Bodyt().UseItem(kRingSlot);
  if (!worn) return false;
  return !RingStd(worn) || RingCustomName(*worn).find(kMarrayRingName) != std::string::npos;
}

// ---- conditions -----------------------------------------------------------------

bool TMarrayMgr::ConditionOfReqMarray(TPlayObject& p) {
  // Busy releases the lock before returning, so another couple may start right after this test;
  // ReqMarray therefore checks the status again under its own lock.
  if (Busy()) {
    MarrayHint(p, kHintBusy);
    return false;
  }
  if (!CheckReqMarray(&p)) {
    MarrayHint(p, kHintNotFree);
    return false;
  }
  return true;
}

bool TMarrayMgr::ConditionOfTakeOnRing(TPlayObject& p) {
  if (!MarrayLive(&p)) return false;
  const TSPDRec rec = MarraySpdOf(p);
  if (rec.Idx <= 0) return false;
  if (rec.MarryUserID.empty()) {
    MarrayHint(p, kHintNotMarriedOn);
    return false;
  }
  if (rec.MarryRingBind) {
    MarrayHint(p, kHintRingWorn);
    return false;
  }
  return true;
}

bool TMarrayMgr::ConditionOfTakeOffRing(TPlayObject& p) {
  TSPDMgr* d = PlayerDirectory();
  const TSPDRec rec = d ? d->GetSpdByUserid(p.m_sUserID) : TSPDRec{};
  if (rec.Idx <= 0) return false;
  if (rec.MarryUserID.empty()) {
    MarrayHint(p, kHintNotMarriedOff);
    return false;
  }
  if (!rec.MarryRingBind) {
    MarrayHint(p, kHintRingNotBound);
    return false;
  }
  const TUserItem* worn = p.Bodyt().UseItem(kRingSlot);
  // Looks for the shorter mark, so a custom name passes if it contains those two characters, not
  // only the full ring name that CheckRingL asks for. An ordinary item in the slot has no such
  // name and is refused.
  if (!worn || RingCustomName(*worn).find(kMarrayRingMark) == std::string::npos) {
    MarrayHintText(p, kHintRingNotBound, kRingNotWornText);
    return false;
  }
  return true;
}

// ---- the move to the spouse -----------------------------------------------------

void TMarrayMgr::TransToMarrayPos(TPlayObject& p) {
  if (!MarrayLive(&p) || !p.m_PEnvir) return;
  const TSPDRec rec = MarraySpdOf(p);
  if (rec.Idx <= 0) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boMRing_TranNoDeath && p.m_boDeath) return MarrayHint(p, kHintDead);
  if (rec.MarryUserID.empty()) return MarrayHint(p, kHintSpouseMissing);
  if (!rec.MarryRingBind) return MarrayHint(p, kHintRingUnbound);
  TPlayObject* spouse = MarraySpouseOf(p);
  if (!spouse) return MarrayHint(p, kHintSpouseOffline);
  if (cfg && cfg->boMRing_TranOthNoDeath && spouse->m_boDeath) return MarrayHint(p, kHintSpouseDead);
  if (p.m_PEnvir->Flag.boNODEARRECALL) return MarrayHint(p, kHintNoRecallHere);
  TEnvirnoment* there = spouse->m_PEnvir;
  if (!there) return;
  if (there->Flag.boNODEARRECALL) return MarrayHint(p, kHintNoRecallThere);
  if (cfg && cfg->boMRing_TranNoCastle) {
    // Both ends count: neither the place the player leaves nor the one where the spouse stands may
    // lie in a castle war area.
    IWorldSubsystems& w = WorldSubsystems();
    if (w.InCastleWarArea(p.m_PEnvir, p.m_nCurrX, p.m_nCurrY) ||
        w.InCastleWarArea(there, spouse->m_nCurrX, spouse->m_nCurrY))
      return MarrayHint(p, kHintCastleWar);
  }
  const std::uint32_t now = static_cast<std::uint32_t>(SecondOfNowFromTimeBegin());
  const std::uint32_t since = now - rec.MarryRingUseSec;
  const std::int32_t cd = MarryRing_CD();
  // A stored second of 0 means the ring was never used. With a cooling time of 60, a use at second
  // 1000 and a try at 1045, 45 seconds have passed and the hint says 15; from 1060 on the move is
  // allowed.
  if (rec.MarryRingUseSec != 0 && cd > 0 && since < static_cast<std::uint32_t>(cd))
    return MarrayHint(p, kHintRingCooling, {std::to_string(static_cast<std::uint32_t>(cd) - since)});
  // The script can call the move off here. This comes before the time of use is stored, so a
  // stopped move does not start the cooling time.
  if (p.FuncNpcCallStop(kBeforeUseLabel, {})) return;
  AccessSpd(rec.Idx, [now](TSPDRec& r) { r.MarryRingUseSec = now; });
  // Starts from the spouse's own cell, which stays the target unless GetRandXY picks another
  // within 1 of it.
  std::int32_t x = spouse->m_nCurrX, y = spouse->m_nCurrY;
  there->GetRandXY(spouse->m_nCurrX, spouse->m_nCurrY, 1, x, y);
  // The qualified name calls the TBaseObject version directly, past any override in the player
  // class.
  p.TBaseObject::SpaceMove(there->sMapName, x, y, kMoveInterval);
}

}  // namespace quarn
