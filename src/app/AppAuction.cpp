// The auction house in the running server: "g_PaimaiList" is made at the
// service start (before the start's load hands it the stored listings)
// and freed at the stop, its pass runs on the main-loop thread, and its
// changes reach the SQL worker (1021, set while the game database worker
// runs), the world threads (1120), the mail and the players' own threads.
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "config/ConfigStore.h"
#include "engine/mail/MailSender.h"
#include "engine/startup/OtherServicesRelay.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayMoves.h"
#include "player/items/PlayItemUtil.h"
#include "services/market/AuctionCommit.h"
#include "services/market/AuctionList.h"
#include "social/SocialWorld.h"
#include "social/guild/GuildManager.h"
#include "social/mail/MailMoves.h"
#include "social/mail/MailStore.h"
#include "social/market/AuctionHandlers.h"
#include "social/market/PaimaiMoves.h"
#include "social/market/PaimaiStore.h"
#include "database/worker/DbMoves.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/thread/EnvirThread.h"

namespace quarn {

bool AppPostMoveRecord(std::uint32_t ident, void* record);

namespace {

// An auction currency: a currency number whose definition has this shape.
constexpr std::int32_t kAppAuctionCurrencyShape = 99;
constexpr std::int32_t kAppAuctionMaxCurrency = 100;
// The log-on's red-point check comes this long after the entry.
constexpr std::uint32_t kAppRedPointDelayMs = 500;
// The sender and title of a mail whose template the mail table lacks.
constexpr char kAppAuctionMailSender[] = "系统";
constexpr char kAppAuctionMailTitle[] = "拍卖行";

// The mail of one auction mail: its template's, or, when the mail table
// lacks the template (or its body does not fit), a plain one that still
// carries the reward; nullptr when there is nothing to send.
std::unique_ptr<TMailInfo> AppAuctionMailInfo(const TPaimaiMail& m) {
  TMailSender* sender = BagMailSender();
  const std::string rewards =
      m.nAmount > 0 ? std::to_string(m.btCurrency) + "#" + std::to_string(m.nAmount) : std::string();
  TMailResult why = TMailResult::NoConfig;
  if (m.nId != 0 && sender) {
    if (std::unique_ptr<TMailInfo> built = sender->BuildMail(m.nId, m.sUserID, rewards, m.args, why)) return built;
  }
  if (rewards.empty()) {
    if (why != TMailResult::NoConfig) OutErrorLogF("auction mail %d to %s not sent", m.nId, m.sUserID.c_str());
    return nullptr;
  }
  if (why != TMailResult::NoConfig && why != TMailResult::BadFormat) {
    OutErrorLogF("auction mail %d to %s not sent (%s)", m.nId, m.sUserID.c_str(), rewards.c_str());
    return nullptr;
  }
  auto mail = std::make_unique<TMailInfo>();
  mail->sUserID = m.sUserID;
  mail->sSendName = kAppAuctionMailSender;
  mail->sLable = m.sTitle.empty() ? std::string(kAppAuctionMailTitle) : m.sTitle;
  if (std::optional<std::string> items = MailRewardsJson(rewards)) mail->sItem = std::move(*items);
  if (m.nId != 0)
    OutErrorLogF("auction mail %d to %s: no usable template, sent plain with %s", m.nId, m.sUserID.c_str(),
                 rewards.c_str());
  return mail;
}

// The game database worker's listings without a row of their own (one
// worker for the process's life).
const std::shared_ptr<TAuctionRowless>& AppAuctionRowless() {
  static const std::shared_ptr<TAuctionRowless> rowless = MakeAuctionRowless();
  return rowless;
}

// One step of the list in one transaction of the game database, keyed by
// the move of the record that paid for it (when one did).
void AppPaimaiCommit(TPaimaiCommit c) {
  TAuctionCommitLinks links;
  links.mailOf = &AppAuctionMailInfo;
  links.answer = [](const TPaimaiCommit::TAnswer& a) {
    const TAuctionJobHooks jobs = MakeAuctionJobHooks();
    if (jobs.send) jobs.send(a.sUserID, a.wIdent, a.nRecog, a.sBody);
  };
  links.post = &AppPostMoveRecord;
  // A listing without a row leaves the list on the list's own thread.
  links.unstored = [](const std::string& key) {
    auto m = std::make_unique<TPaimaiMainMsg>();
    m->sKey = key;
    if (!PostAuctionJob(TM_ADDPAIMAIITEM, kPaimaiDropUnstored, std::move(m)))
      OutErrorLog("auction listing " + key + " without a row stays in the list: no main loop");
  };
  links.rowless = AppAuctionRowless();
  std::unique_ptr<TMoveStep> step = AuctionCommitStep(std::move(c), std::move(links));
  if (!AppPostMoveRecord(kMoveStepRequest, step.get())) {
    AuctionStepDropped(*step);
    return;
  }
  step.release();
}

// The red point of an online player, set on the player's own thread.
void AppAuctionRedPoint(const std::string& sUserID, bool on, bool logon) {
  TPlayObject* p = SocialOnline(sUserID);
  if (!p) return;
  OnPlayerThread(*p, [on, logon](TPlayObject& q) {
    if (!q.FRedPointObj) q.FRedPointObj = std::make_unique<TRedPointObj>();
    bool& flag = q.FRedPointObj->RedPoint_PaiMai;
    if (logon) {
      flag = on;
      if (on) q.SendDefMessage(SM_REDPOINT, 1, 0, 0, 0, {});
      return;
    }
    if (flag == on) return;
    flag = on;
    q.SendDefMessage(SM_REDPOINT, on ? 1 : 0, 0, 0, 0, {});
  });
}

TPaimaiHooks AppPaimaiListHooks() {
  TPaimaiHooks h;
  h.rules = [] {
    TPaimaiRules r;
    const TGameConfig* c = g_DataConfig.Get();
    if (c) {
      r.nPaimaiRate = c->nPaimaiRate;
      r.nPaiMaiProtectTime = c->nPaiMaiProtectTime;
      r.nPaiMaiExtendTime = c->nPaiMaiExtendTime;
      r.nPaimaiEndTime = c->nPaimaiEndTime;
    }
    r.boKuafu = IsKuaFu() || (c && c->nKuafuServer != 0);
    return r;
  };
  h.itemDef = [](std::int32_t wIndex) { return StdItemOf(wIndex); };
  h.isCurrency = [](std::int32_t type) {
    if (type < 0 || type > kAppAuctionMaxCurrency) return false;
    const TItem* def = StdItemOf(type);
    return def && def->Shape == kAppAuctionCurrencyShape;
  };
  h.guildExists = [](const std::string& id) {
    TGuildManager* m = GuildManager();
    return m && !id.empty() && m->FindGuildById(id) != nullptr;
  };
  h.commit = &AppPaimaiCommit;
  const TAuctionJobHooks jobs = MakeAuctionJobHooks();
  h.ownCount = jobs.ownCount;
  h.redPoint = &AppAuctionRedPoint;
  h.broadcast = [](std::int32_t kind, std::shared_ptr<const TPaimai> copy) {
    for (TEnvirThread* t : EnvirThreadList().List())
      t->Async([t, kind, copy] { t->PaiMaiSendToClient(*copy, static_cast<std::uint8_t>(kind)); });
  };
  h.itemLog = [](const std::string& sUserID, std::int32_t ident, const TUserItem& item, const std::string& text) {
    TPlayObject* p = SocialOnline(sUserID);
    if (!p) return;
    std::unique_ptr<TUserItem> copy;
    item.CloneTo(copy);
    std::shared_ptr<TUserItem> shared(std::move(copy));
    OnPlayerThread(*p, [ident, shared, text](TPlayObject& q) {
      ItemLog(q, ident, *shared, shared->GetMakeIndex(), std::max(shared->GetnOverLap(), 1), 0, text);
    });
  };
  h.itemJson = [](const TUserItem& item, const std::string& sUserID) { return UserItemToClient(item, sUserID); };
  h.dataLog = [](const std::string& line) { OutDataLog(line); };
  return h;
}

// RM_RedPoint, half a second after the log-on: the player outbid while
// away sees the red point, and the own-listing count is recounted.
bool AppOpRedPoint(TPlayObject& p, TProcessMessage&) {
  if (IPaimaiList* list = PaimaiList()) list->PlayerOnLine(PaimaiAskerOf(p));
  return false;
}

void AppRedPointLogon(TPlayObject& p) {
  if (p.m_boDummyObject) return;
  p.Msg().SendDelayMsg(&p, RM_RedPoint, 0, 0, 0, 0, {}, kAppRedPointDelayMs);
}

class TAppAuctionServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
  ~TAppAuctionServices() override { FreeList(); }

  void Create(std::string_view object) override {
    if (object != "g_PaimaiList") return TOtherServicesRelay::Create(object);
    FreeList();
    m_list = std::make_unique<TPaimaiList>(AppPaimaiListHooks());
    SetPaimaiList(m_list.get());
  }
  void Free(std::string_view object) override {
    if (object != "g_PaimaiList") return TOtherServicesRelay::Free(object);
    FreeList();
  }
  void PaimaiRun() override {
    if (m_list) m_list->Run();
    TOtherServicesRelay::PaimaiRun();
  }
  void MainLoopDue(TRunDue& due) override {
    if (m_list) m_list->MainLoopDue(due);
    TOtherServicesRelay::MainLoopDue(due);
  }

 private:
  void FreeList() {
    if (!m_list) return;
    SetPaimaiList(nullptr);
    m_list.reset();
  }
  std::unique_ptr<TPaimaiList> m_list;
};

}  // namespace

void WireAppAuction() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(RM_RedPoint, "RM_RedPoint", &AppOpRedPoint);
    RegisterPlayStep(TPlayStepKind::Logon, "auction red point (RM_RedPoint)", &AppRedPointLogon);
  });
}

std::unique_ptr<IOtherServices> MakeAuctionServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TAppAuctionServices>(std::move(inner));
}

}  // namespace quarn
