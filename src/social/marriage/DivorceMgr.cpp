/*
 * Carries a divorce from request to erased marriage data, one at a time. ReqDivorce fills the
 * shared state under m_Lock, ReqAgree records the partners' answers, and Execute, called
 * repeatedly with the current tick, moves FStatus from 1 (ask) through 2 (wait) to 3 (finish)
 * whenever FTimeto has passed. Charge takes the fee once, then MsgAll and SaveSpd announce and
 * store the result, and Close resets to 0. ReqDivorceEx skips all of that and goes straight to
 * SaveSpd. What SaveSpd stores for an absent spouse is picked up at log-in by InitSpd and then
 * acted on by CheckOnline.
 */
#include "social/marriage/DivorceMgr.h"

#include <functional>
#include <memory>

#include "engine/MsgManage.h"
#include "engine/directory/PlayerDirectory.h"
#include "engine/directory/UserDetail.h"
#include "engine/mail/MailSender.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/Bagt.h"
#include "player/PlayObject.h"
#include "social/SocialWorld.h"
#include "social/marriage/MarrayKit.h"
#include "social/marriage/MarrayMgr.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"

namespace quarn {

TDivorceMgr* G_DivorceMgr = nullptr;

namespace divorcemgr {

// Row ids of hint texts, looked up through MsgHint. MarrayHint shows nothing for an id without a
// row.
constexpr std::int32_t kDivHintBusy = 1, kDivHintNoGold = 11, kDivHintDivorced = 28, kDivHintDivorcedSpouse = 29,
                       kDivHintNotMarried = 32, kDivHintAwaySpouse = 43, kDivHintSpouseArrived = 44, kDivHintSpouseHere = 45,
                       kDivHintDivorcedAlso = 52, kDivHintAgreeYes = 55, kDivHintOtherYes = 56, kDivHintAgreeNo = 57,
                       kDivHintOtherNo = 58;
// These labels are called by name in the scripts, so a change here needs the same change there.
constexpr const char* kAskSpouseLabel = "@DivorceMsg1";
constexpr const char* kSpouseAwayLabel = "@DivorceMsg2";
constexpr const char* kSpouseSilentLabel = "@DivorceMsg3";
constexpr const char* kSpouseAgreedLabel = "@DivorceMsg4";
constexpr const char* kDivorcedLabel = "@getdivorced";
constexpr std::int32_t kDivorceMailType = 9;
constexpr const char* kDivorceMailSender = "系统";
constexpr const char* kDivorceMailTitle = "系统邮件";
// The nOpFlag value for a one-sided divorce. With 0 the spouse is asked by label; another value
// takes the agreed path without that label.
constexpr std::int32_t kOneSided = 1;

// Lets fn edit the directory's own record, where MarraySpdOf gives a copy whose changes would be
// lost. False means no directory or no valid index.
bool DivorceAccess(std::int32_t idx, const std::function<void(TSPDRec&)>& fn) {
  TSPDMgr* d = PlayerDirectory();
  return d && idx > 0 && d->AccessIdx(idx, fn);
}

// A fee of zero or less is free. Testing it first also keeps a negative fee from turning into a
// huge unsigned number in the cast.
bool CanPay(const TPlayObject& p, std::int32_t fee) {
  return fee <= 0 || p.GetGoldNum() >= static_cast<std::uint64_t>(fee);
}

bool Pay(TPlayObject& p, std::int32_t fee) {
  return fee <= 0 || p.DecGold(static_cast<std::uint64_t>(fee), kMarrayGoldReason);
}

// Unbinds the ring (it stays worn), forgets the spouse, shows the change.
// On the player's thread.
void Unmarry(TPlayObject& p) {
  TMarrayMgr::MarrayTakeOffRingR(p, false, false);
  // This changes the directory record alone. SaveSpd clears the stored copy, which InitSpd would
  // otherwise load back at the next log-in.
  DivorceAccess(p.FSpdIdx, [](TSPDRec& r) {
    r.MarryUserID.clear();
    r.MarryRingBind = false;
  });
  // Refresh after the record is cleared, so that whatever reads it now finds no spouse.
  p.RefShowName();
  p.SendAbility(false);
}

// The map's description, or its name if that is empty, then the position, as in "Town(12:34)".
// Without a map it gives "(12:34)".
std::string PlaceText(const TPlayObject& p) {
  std::string map;
  if (p.m_PEnvir) map = p.m_PEnvir->sMapDesc.empty() ? p.m_PEnvir->sMapName : p.m_PEnvir->sMapDesc;
  return StrFormat("%s(%d:%d)", map.c_str(), p.m_nCurrX.Get(), p.m_nCurrY.Get());
}

// The "@getdivorced" labels: the player's here, the spouse's on the
// spouse's thread; each names the other.
void DivorcedLabels(TPlayObject& p, TPlayObject& spouse) {
  // The names are copied into the lambdas because each may run later, on another thread, when the
  // other player can no longer be read.
  const std::string spouseName = spouse.m_sCharName;
  OnPlayerThread(p, [spouseName](TPlayObject& self) { self.FuncNpcCallEx(kDivorcedLabel, {spouseName}); });
  OnPlayerThread(spouse, [name = p.m_sCharName](TPlayObject& s) { s.FuncNpcCallEx(kDivorcedLabel, {name}); });
}

// Every "[%VAR%]" of the text replaced by the value.
std::string DivorceMailBody(std::string text, const std::string& value) {
  static constexpr std::string_view kVar = "[%VAR%]";
  // The search resumes behind the inserted value, so a value that itself contains the mark cannot
  // loop forever. With "Bob" in "A[%VAR%]B[%VAR%]", the first hit at 1 gives "ABobB[%VAR%]", and
  // the next search starts at 4.
  for (std::size_t at = text.find(kVar); at != std::string::npos; at = text.find(kVar, at + value.size()))
    text.replace(at, kVar.size(), value);
  return text;
}


}  // namespace divorcemgr

using namespace divorcemgr;

TDivorceSettings TDivorceSettings::Load() {
  // The struct's initial values serve as the defaults, so a missing setting keeps them.
  TDivorceSettings s;
  s.FDivorce1_NeedGold = MarraySetting(8, s.FDivorce1_NeedGold);
  s.FDivorce2_NeedGold = MarraySetting(9, s.FDivorce2_NeedGold);
  s.FWaitTime1 = MarraySetting(10, s.FWaitTime1);
  s.FWaitTime3 = MarraySetting(16, s.FWaitTime3);
  s.FDivorceMail = MarraySettingText(17, s.FDivorceMail);
  return s;
}

TDivorceMgr::TDivorceMgr(const TDivorceSettings& s, bool boQueryLua) : m_Set(s), FIsQueryLua(boQueryLua) {}

// The answer may be outdated as soon as the lock is released, which is why ReqDivorce tests
// FStatus again under its own lock.
bool TDivorceMgr::Busy() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return FStatus != 0;
}

std::int32_t TDivorceMgr::Status() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return FStatus;
}

// Needs a record with a spouse's user id; the spouse need not be online.
bool TDivorceMgr::CheckReqDivorce(const TPlayObject* p) {
  if (!p || !ValidCret(p)) return false;
  const TSPDRec r = MarraySpdOf(*p);
  return r.Idx > 0 && !r.MarryUserID.empty();
}

// Reads the spouse from p's record, so it must run before Unmarry clears that record. Empty when p
// has no record or no spouse.
std::string TDivorceMgr::GetOtherPlay(const TPlayObject& p) {
  const TSPDRec r = MarraySpdOf(p);
  if (r.Idx <= 0 || r.MarryUserID.empty()) return {};
  if (TPlayObject* s = SocialOnline(r.MarryUserID)) return s->m_sCharName;
  return GetHumanDetailByID(r.MarryUserID).RoleName;
}

// Changes no state and reserves nothing: it tells the player why a request would be refused.
bool TDivorceMgr::ConditionOfReqDivorce(TPlayObject& p) {
  if (Busy()) {
    MarrayHint(p, kDivHintBusy);
    return false;
  }
  if (!CheckReqDivorce(&p)) {
    MarrayHint(p, kDivHintNotMarried);
    return false;
  }
  return true;
}

// Opens a divorce by filling the state and setting FStatus to 1 last. Gold is checked here but not
// taken. Fields already written when the gold check fails do no harm, since FStatus is still 0 and
// the next request overwrites them.
void TDivorceMgr::ReqDivorce(TPlayObject& p, std::int32_t nOpFlag) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (!CheckReqDivorce(&p)) return;
  // One divorce at a time: a second request would take over the first's consents.
  if (FStatus != 0) return MarrayHint(p, kDivHintBusy);
  TPlayObject* spouse = MarraySpouseOf(p);
  Fopflag = nOpFlag;
  FPeace = false;
  // The one-sided fee is the starting point; the peaceful fee applies when the spouse is online
  // and the request is not one-sided.
  std::int32_t fee = m_Set.FDivorce2_NeedGold;
  if (spouse && nOpFlag != kOneSided) {
    fee = m_Set.FDivorce1_NeedGold;
    FPeace = true;
  }
  if (fee >= 0 && p.GetGoldNum() < static_cast<std::uint64_t>(fee)) {
    FPeace = false;
    return MarrayHint(p, kDivHintNoGold, {MarrayGoldText(fee)});
  }
  FNeedGolden = fee;
  FSpdIDx = p.FSpdIdx;
  FOtherSpdIDx = spouse ? spouse->FSpdIdx : 0;
  FAgree = FOtherAgree = FPaid = false;
  // Zero lies before any tick, so the next Execute on the requester's thread acts at once.
  FTimeto = 0;
  FStatus = 1;
}

// Takes the fee and sets FPaid, at most once per divorce. It is tried as soon as the needed
// consents are in, and again by Execute in status 3. A false result with the consents untouched
// means a later try may succeed; a cleared consent stops the divorce unless it is given again.
bool TDivorceMgr::Charge() {
  if (FPaid) return true;
  TPlayObject* req = MarrayPlayerAt(FSpdIDx);
  TPlayObject* other = MarrayPlayerAt(FOtherSpdIDx);
  // Gold moves on its owner's thread: away from the requester's thread the
  // charge waits for the requester's step.
  if (req && !OnPlayersThread(*req)) return false;
  if (FPeace) {
    if (!FAgree || !FOtherAgree) return false;
    // Both pay or neither, at once: not with the spouse on another world
    // thread (its gold cannot be read or taken from here).
    if (other && !OnPlayersThread(*other)) {
      OutErrorLog(StrFormat("Marray: the divorce of %s and %s is not charged: they are on two world threads",
                            req ? req->m_sUserID.c_str() : "", other->m_sUserID.c_str()));
      FOtherAgree = false;
      return false;
    }
    // Both pay or neither: a partner short of the fee withdraws the consent.
    if (other && !CanPay(*other, FNeedGolden)) {
      FOtherAgree = false;
      return false;
    }
    if (req && !CanPay(*req, FNeedGolden)) {
      FAgree = false;
      return false;
    }
    if (other && !Pay(*other, FNeedGolden)) {
      FOtherAgree = false;
      return false;
    }
    if (req && !Pay(*req, FNeedGolden)) {
      FAgree = false;
      return false;
    }
  } else {
    // The spouse refused or never answered: the requester pays alone.
    if (!FAgree) return false;
    if (!req || !CanPay(*req, FNeedGolden) || !Pay(*req, FNeedGolden)) {
      FAgree = false;
      return false;
    }
  }
  FPaid = true;
  return true;
}

// Records the answer of either partner, matched by directory index; others are ignored. A later
// answer replaces an earlier one, so consent can be withdrawn. Index 0, which FOtherSpdIDx holds
// for an absent spouse, can't match because such players are turned away first.
void TDivorceMgr::ReqAgree(TPlayObject* p, bool boAgree) {
  if (!p) return;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (FStatus == 0 || p->FSpdIdx <= 0) return;
  if (p->FSpdIdx == FSpdIDx) {
    FAgree = boAgree;
    MarrayHint(*p, boAgree ? kDivHintAgreeYes : kDivHintAgreeNo);
  } else if (p->FSpdIdx == FOtherSpdIDx) {
    FOtherAgree = boAgree;
    MarrayHint(*p, boAgree ? kDivHintOtherYes : kDivHintOtherNo);
  } else {
    return;
  }
  // A one-sided divorce is left out because Execute pays for it itself.
  if (Fopflag != kOneSided && (FPeace ? FAgree && FOtherAgree : FAgree)) Charge();
  // An answer restarts the wait, so the deadline can move either way. With the defaults, a spouse
  // asked at second 0 has until 10000; an answer at 100 moves the deadline to 5100, one at 9000
  // moves it to 14000. Execute compares this with its own tick, so both must come from the same
  // clock.
  FTimeto = GetTickCount64() + static_cast<Tick>(std::max(m_Set.FWaitTime3, 0)) * kMarraySecondMs;
}

// Ends the running divorce whatever its state. It locks again while Execute already holds m_Lock,
// so the mutex has to be recursive.
void TDivorceMgr::Close() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  FStatus = 0;
  FSpdIDx = FOtherSpdIDx = 0;
  FPeace = FAgree = FOtherAgree = FPaid = false;
}

// One step of the divorce per call, except that a one-sided one runs through status 1 and 3 in the
// same call.
void TDivorceMgr::Execute(Tick tick) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (FStatus == 0 || tick < FTimeto) return;
  TPlayObject* req = MarrayPlayerAt(FSpdIDx);
  // A requester who has left ends the divorce, and the marriage stays as it was.
  if (!req || !MarrayHasSpd(*req)) return Close();
  // Every world thread steps the manager; the steps take the requester's
  // gold and run his labels, so they run on his thread.
  if (!OnPlayersThread(*req)) return;
  TPlayObject* other = MarrayPlayerAt(FOtherSpdIDx);
  // A spouse who has left counts as absent from here on. In status 1 this leads to the "away"
  // label and Close; in status 2 a missing consent leads to the requester-alone path.
  if (!other) FOtherSpdIDx = 0;
  const Tick w1 = static_cast<Tick>(std::max(m_Set.FWaitTime1, 0)) * kMarraySecondMs;
  if (FStatus == 1) {
    if (other && Fopflag == 0) MarrayPrompt(FIsQueryLua, *other, req, kAskSpouseLabel);
    if (FOtherSpdIDx > 0 && Fopflag != kOneSided) {
      FTimeto = tick + w1;
      FStatus = 2;
      return;
    }
    if (Fopflag == kOneSided) {
      FStatus = 3;
      // Asking for a one-sided divorce is the consent. If the payment fails, FAgree falls back to
      // false and the step below closes without divorcing.
      FAgree = true;
      if (!Pay(*req, FNeedGolden)) FAgree = false;
      else FPaid = true;
      // the completing step follows in this tick
    } else {
      MarrayPrompt(FIsQueryLua, *req, other, kSpouseAwayLabel);
      return Close();
    }
  } else if (FStatus == 2) {
    if (FPeace) {
      // A refusal, silence and a consent that Charge withdrew for lack of gold all look the same
      // here.
      if (FOtherAgree) {
        MarrayPrompt(FIsQueryLua, *req, other, kSpouseAgreedLabel);
      } else {
        MarrayPrompt(FIsQueryLua, *req, other, kSpouseSilentLabel);
        // Charge now asks for the requester's consent alone. An earlier yes still counts; without
        // one by the new deadline, status 3 closes with nothing changed.
        FPeace = false;
        FNeedGolden = m_Set.FDivorce1_NeedGold;
      }
      FTimeto = tick + w1;
      FStatus = 3;
      return;
    }
    if (!FAgree) return Close();
    FTimeto = tick + w1;
    FStatus = 3;
    return;
  }
  if (FStatus == 3) {
    // The last attempt to take the fee, on the requester's thread. If it was already taken in
    // ReqAgree, FPaid makes this do nothing.
    if (FAgree && Fopflag != kOneSided) Charge();
    if (FAgree && FPaid) {
      // The messages come first because MsgAll finds the spouse's name through the record that
      // SaveSpd clears.
      MsgAll(*req, MarrayPlayerAt(FOtherSpdIDx));
      SaveSpd(FSpdIDx, FOtherSpdIDx);
    }
    Close();
  }
}

void TDivorceMgr::MsgAll(TPlayObject& req, TPlayObject* other) {
  const std::string otherName = GetOtherPlay(req);
  MarrayHint(req, kDivHintDivorced, {req.m_sCharName, otherName});
  MarrayHint(req, kDivHintDivorcedAlso, {req.m_sCharName, otherName});
  MarrayHint(req, kDivHintDivorcedSpouse, {otherName});
  if (other && MarrayLive(other)) DivorcedLabels(req, *other);
  if (other) MarrayHint(*other, kDivHintDivorcedSpouse, {req.m_sCharName});
}

// Erases the marriage on both sides, in the string store and in the directory records. An online
// spouse is handled at once on his own thread; for an absent one the store keeps a mark that his
// ring must come off.
void TDivorceMgr::SaveSpd(std::int32_t reqIdx, std::int32_t otherIdx) {
  TPlayObject* req = MarrayPlayerAt(reqIdx);
  if (!req) return;
  const TSPDRec rec = MarraySpdOf(*req);
  if (rec.Idx <= 0) return;
  const std::string S = rec.MarryUserID;
  TPlayObject* other = MarrayPlayerAt(otherIdx);
  // A spouse who came online after the request is served as online: the
  // record in memory must not keep a spouse who has left.
  if (!other && !S.empty()) other = SocialOnline(S);
  if (!S.empty()) {
    if (!other) {
      // InitSpd turns this mark into FNeedTakeOfMarrayRing at log-in, and CheckOnline then unbinds
      // the ring and sets the mark back to 0.
      MarrayStoreValue(S, kMarrayObjRingDue, 1);
      SendDivorceMail(S, req);
    } else {
      OnPlayerThread(*other, &Unmarry);
    }
    // An empty text is written on purpose: InitSpd reads it as "no spouse" and clears the record,
    // while a missing entry would leave the old spouse standing.
    MarrayStoreText(S, kMarrayObjSpouse, std::string());
    MarrayStoreValue(S, kMarrayObjRingBound, 0);
  }
  MarrayStoreText(req->m_sUserID, kMarrayObjSpouse, std::string());
  MarrayStoreValue(req->m_sUserID, kMarrayObjRingBound, 0);
  OutDataLog(StrFormat("Marray(离婚) -------- Me %s(%s), Other %s(%s)", req->m_sCharName.c_str(),
                       req->m_sUserID.c_str(), UserIDToName(S).c_str(), S.c_str()));
  OnPlayerThread(*req, &Unmarry);
}

// Nothing is sent when IsKuaFu() holds. A sender set by SetMailSender goes before the process's
// own; with neither, the mail is dropped with a log line and the divorce still goes through.
void TDivorceMgr::SendDivorceMail(const std::string& sUserID, const TPlayObject* requester) {
  if (IsKuaFu() || !requester) return;
  TMailSender* sender = m_Mail ? m_Mail : BagMailSender();
  if (!sender) {
    OutErrorLog("Marray: no mail sender for the divorce mail to " + sUserID);
    return;
  }
  auto mail = std::make_unique<TMailInfo>();
  mail->btType = kDivorceMailType;
  mail->sSendName = kDivorceMailSender;
  mail->sUserID = sUserID;
  mail->sLable = kDivorceMailTitle;
  mail->sMemo = DivorceMailBody(m_Set.FDivorceMail, requester->m_sCharName);
  sender->Deliver(std::move(mail));
}

// Divorces at once, without fee, consent or waiting, and also with the spouse offline. It has its
// own index fields, so a divorce in progress keeps its partners. False means p was not married.
bool TDivorceMgr::ReqDivorceEx(TPlayObject& p) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TSPDRec rec = MarraySpdOf(p);
  if (rec.Idx <= 0 || rec.MarryUserID.empty()) return false;
  TPlayObject* spouse = MarraySpouseOf(p);
  FSpdIDx1 = p.FSpdIdx;
  FOtherSpdIDx1 = spouse ? spouse->FSpdIdx : 0;
  if (MarrayLive(&p) && spouse) DivorcedLabels(p, *spouse);
  SaveSpd(FSpdIDx1, FOtherSpdIDx1);
  FSpdIDx1 = FOtherSpdIDx1 = 0;
  return true;
}

// Copies the stored marriage entries into the directory record. It has to run before CheckOnline,
// which relies on the record and on the ring flag set here.
void TDivorceMgr::InitSpd(TPlayObject& p) {
  if (p.FSpdIdx <= 0) return;
  std::int64_t v = 0;
  std::string text;
  std::string spouse;
  bool haveSpouse = false, bound = false;
  if (MarrayStoreGet(p.m_sUserID, kMarrayObjSpouse, v, text)) {
    haveSpouse = true;
    // Cut to kMarryUserIdMax bytes at most.
    spouse = std::string(text.substr(0, std::min(text.size(), kMarryUserIdMax)));
  }
  text.clear();
  if (MarrayStoreGet(p.m_sUserID, kMarrayObjRingBound, v, text)) bound = v == 1;
  DivorceAccess(p.FSpdIdx, [&](TSPDRec& r) {
    if (haveSpouse) r.MarryUserID = spouse;
    // Unlike the spouse, the ring's state is always overwritten: no entry, or a value other than
    // 1, means unbound.
    r.MarryRingBind = bound;
  });
  text.clear();
  if (MarrayStoreGet(p.m_sUserID, kMarrayObjRingDue, v, text) && v == 1) p.FNeedTakeOfMarrayRing = true;
}

// Settles a ring left over from a divorce made while the player was away, then tells the spouses
// about each other. A divorced player has an empty spouse by now and gets no notice.
void TDivorceMgr::CheckOnline(TPlayObject& p) {
  if (p.FSpdIdx <= 0) return;
  if (p.FNeedTakeOfMarrayRing) {
    MarrayStoreValue(p.m_sUserID, kMarrayObjRingDue, 0);
    MarrayStoreValue(p.m_sUserID, kMarrayObjRingBound, 0);
    TMarrayMgr::MarrayTakeOffRingR(p, false, false);
    p.FNeedTakeOfMarrayRing = false;
  }
  const TSPDRec rec = MarraySpdOf(p);
  if (rec.MarryUserID.empty()) return;
  if (TPlayObject* spouse = MarraySpouseOf(p)) {
    // Each place is read on its player's thread: the spouse's over there,
    // handed back here with the player's notice.
    const TObjNodeInfor me = p.MsgIdentity();
    // PlaceText(p) is evaluated in the capture list, before the hand-over, so it reads the
    // player's position on this side; the spouse's is taken the same way for the trip back.
    OnPlayerThread(*spouse, [me, name = p.m_sCharName, place = PlaceText(p)](TPlayObject& s) {
      OnPlayerThread(me, [sName = s.m_sCharName, sPlace = PlaceText(s)](TPlayObject& self) {
        MarrayDelayHint(self, kDivHintSpouseHere,
                        SocialFill(CreatureWorld().MsgHint(kDivHintSpouseHere), {sName, sPlace}), kSpouseNoticeMs);
      });
      MarrayDelayHint(s, kDivHintSpouseArrived,
                      SocialFill(CreatureWorld().MsgHint(kDivHintSpouseArrived), {name, place}), kSpouseNoticeMs);
    });
    return;
  }
  MarrayDelayHint(p, kDivHintAwaySpouse, std::string(), kSpouseAwayNoticeMs);
}

}  // namespace quarn
