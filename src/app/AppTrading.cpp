// The companion platform's trading in the running server: the trading
// worker (FWendrixSellDbThread, home server) on its own connection to the
// game database, made by the service start's StartTrade and stopped by
// FreeTrade; the sale list (g_Wendrix_SellList) with its log-on
// settlement; the map threads' gold steps (4416); the console's trading
// requests; the account change on the game database worker (4419).
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <shared_mutex>
#include <string>
#include <utility>

#include "config/ConfigStore.h"
#include "engine/mail/MailSender.h"
#include "script/loaders/LoaderTables.h"
#include "services/trading/WendrixSaleOps.h"
#include "social/WendrixSale.h"
#include "social/guild/Guild.h"
#include "player/PlaySocial.h"
#include "database/GameSchema.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/EnginePlayer.h"
#include "engine/user/UserEngine.h"
#include "foundation/Log.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/WebPostRecords.h"
#include "foundation/wire/idents/DBIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "foundation/globals/NumberText.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "services/trading/ChangeAccount.h"
#include "services/trading/WendrixConsole.h"
#include "services/trading/WendrixSellDbThread.h"
#include "services/trading/WendrixSellList.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

bool AppWebPostNewHttp(std::uint32_t nIdent, std::unique_ptr<TPostMsg> rec);  // AppWebServices.cpp
bool AppPostMoveRecord(std::uint32_t ident, void* record);                     // AppMoves.cpp

namespace {

constexpr Tick kTradeInitWaitMs = 30000;

TWendrix_SellList& AppSellList() {
  static TWendrix_SellList list;
  return list;
}

// The running trading worker; posts take the shared lock, the free the
// exclusive one, so nothing is posted to a worker that is going.
std::shared_mutex g_AppTradeMu;
TWendrixSellDbThread* g_AppTrade = nullptr;

bool AppTradePost(std::uint32_t ident, std::unique_ptr<TThreadWendrixMsg> rec) {
  std::shared_lock<std::shared_mutex> l(g_AppTradeMu);
  if (!g_AppTrade) return false;
  g_AppTrade->PostMsg(ident, 0, rec.release());
  return true;
}

TWendrixLinks AppTradeLinks() {
  TWendrixLinks l;
  l.postWorker = &AppTradePost;
  l.sellList = &AppSellList();
  l.knownQuest = [](std::int64_t id) {
    std::shared_lock<std::shared_mutex> g(g_AppTradeMu);
    return g_AppTrade && g_AppTrade->QuestStatus(id).has_value();
  };
  return l;
}

// The game database worker for the account change.
std::mutex g_AppAccountDbMu;
TDbThread* g_AppAccountDb = nullptr;

TPlayObject* AppTradeOnline(IEngineLinks* links, const std::string& sUserID) {
  TUserEngine* u = links ? links->Users() : nullptr;
  IEnginePlayer* e = u ? u->GetPlayObject(sUserID) : nullptr;
  if (!e || e->Ghost()) return nullptr;
  return e->AsPlayObject();
}

// The world thread that owns the player, as other threads read it (the
// player's map is its own thread's to read: a move writes it).
TThreadPool* AppTradeOwnerPool(const TPlayObject& p) {
  IEnvirThread* t = static_cast<const TCellCreature&>(p).CellOwnerThread();
  return t ? t->WorkerPool() : nullptr;
}

class TAppWendrixConsoleWorld final : public IWendrixConsoleWorld {
 public:
  explicit TAppWendrixConsoleWorld(IEngineLinks* links) : m_links(links) {}
  TPlayObject* OnlinePlayer(const std::string& sUserID) override { return AppTradeOnline(m_links, sUserID); }
  bool PostToMap(TPlayObject& player, std::uint32_t ident, std::uint64_t lParam,
                 std::unique_ptr<TThreadWendrixMsg>& rec) override {
    TThreadPool* t = AppTradeOwnerPool(player);
    if (!t) return false;
    t->PostMsg(ident, lParam, rec.release());
    return true;
  }
  void KickPlayer(const std::string& sUserID, int nType) override {
    if (TUserEngine* u = m_links ? m_links->Users() : nullptr) u->KickPlayObjectEx(sUserID, nType);
  }
  void SendOff(TPlayObject& player) override {
    TPlayObject* p = &player;
    auto off = [p] {
      if (!ValidPlayer(p)) return;
      p->SendDefMessage(SM_RUNERROR, 2, 0, 0, 0, {});
      p->m_bForceExit = true;
    };
    if (TThreadPool* t = AppTradeOwnerPool(player))
      t->Async(off);
    else
      off();
  }
  bool PostChangeAccount(std::unique_ptr<TThreadMsgEx> rec) override {
    std::lock_guard<std::mutex> g(g_AppAccountDbMu);
    if (!g_AppAccountDb) return false;
    g_AppAccountDb->PostMsg(static_cast<std::uint32_t>(TM_CHANGEACCOUNT), 0, rec.release());
    return true;
  }

 private:
  IEngineLinks* m_links;
};

IEngineLinks* g_AppTradeLinks = nullptr;

// Runs fn for the player (a live player pointer carried as a message value)
// on its map's world thread, if it is still valid then.
void AppTradeOnPlayer(std::uint64_t player, std::function<void(TPlayObject&)> fn) {
  auto* p = reinterpret_cast<TPlayObject*>(static_cast<std::uintptr_t>(player));
  if (!p || !ValidPlayer(p)) return;
  // The player's map is its world thread's to read (a move writes it): the
  // owner thread, which other threads read as published, takes the call
  // and follows the player through a hand-over.
  if (!AppTradeOwnerPool(*p)) return;
  p->RunOnOwnerThread([fn = std::move(fn)](TBaseObject* o) {
    if (auto* pl = dynamic_cast<TPlayObject*>(o); pl && ValidPlayer(pl)) fn(*pl);
  });
}

TWendrixSaleHooks AppTradeSaleHooks() {
  TWendrixSaleHooks h;
  h.tellDbServer = [](const std::string& text) {
    if (g_AppTradeLinks) g_AppTradeLinks->SendDbServerText(DB_CHANGEACCOUNT, text);
  };
  h.setOnlineAccount = [](const std::string& sUserID, const std::string& sAccount) {
    TPlayObject* p = AppTradeOnline(g_AppTradeLinks, sUserID);
    if (!p) return;
    AppTradeOnPlayer(reinterpret_cast<std::uintptr_t>(p), [sAccount](TPlayObject& pl) {
      pl.m_sAccount = sAccount;
      pl.m_SetNoOffLine = 1;
    });
  };
  h.sendMail = [](const std::string& sUserID, const std::string& sMailText, const std::string& sItemJson) {
    TMailSender* m = g_AppTradeLinks ? g_AppTradeLinks->MailSender() : nullptr;
    if (!m) {
      OutErrorLog("TWendrixSellDbThread: no mail sender; the item for " + sUserID + " is kept in the log: " + sItemJson);
      return false;
    }
    const TMailResult r = m->SendMailForWendrixSell(sUserID, sMailText, sItemJson);
    return r == TMailResult::Stored || r == TMailResult::Forwarded;
  };
  h.mailWritten = [](const std::string& sUserID) {
    if (TMailSender* m = g_AppTradeLinks ? g_AppTradeLinks->MailSender() : nullptr) m->NotifyNew(sUserID);
  };
  h.visitRow = [](std::uint64_t player, const TWendrixVisitRow& row) {
    AppTradeOnPlayer(player, [row](TPlayObject& p) { PlayCheckCanVisit(p, WendrixVisitResult(row, p.m_sAccount)); });
  };
  h.offlineView = [](std::uint64_t player, const std::string& text) {
    AppTradeOnPlayer(player, [text](TPlayObject& p) { QueryOffLineAllInfoReturn(p, text, false); });
  };
  h.sellItemView = [](std::uint64_t player, std::int32_t nOrderID, std::int32_t nParam, const std::string& text) {
    AppTradeOnPlayer(player, [nOrderID, nParam, text](TPlayObject& p) {
      p.SendDefMessage(SM_QUERYWENDRIXSELLITEM, nOrderID, nParam, 0, 0, text);
    });
  };
  h.showMoney = []() -> std::shared_ptr<const TWendrixShowMoney> {
    auto t = LoaderTables().WendrixSellShowMoney.Get();
    if (!t) return nullptr;
    auto s = std::make_shared<TWendrixShowMoney>();
    for (const auto& kv : t->List) s->keys.push_back(kv.first);
    s->varKeys = t->VarKeys;
    return s;
  };
  h.guildOf = [](const std::string& sUserID, std::string& guild, std::int32_t& rank, std::string& rankName) {
    auto fn = PlaySocialHooks().MemberGuild;
    ICreatureGuild* g = fn ? fn(sUserID) : nullptr;
    if (!g) return false;
    guild = g->GuildName();
    rank = g->GetUserRank(sUserID);
    if (auto* tg = dynamic_cast<TGUild*>(g)) rankName = tg->GetRankName(rank);
    return true;
  };
  h.quavBoxShown = [] {
    const TGameConfig* c = g_DataConfig.Get();
    return c && c->boQuavItemBoxOpened;
  };
  return h;
}

// The log-on's settlement of the player's platform sales.
void AppTradeLogon(TPlayObject& p) {
  if (p.m_boDummyObject) return;
  AppSellList().SetPlayMoney(&p);
}

}  // namespace

void AppTradeSettle(const std::string& sUserID);

// StartTrade: the worker, connected, loading the request ids and the open
// sales; false ends the start.
std::unique_ptr<TWendrixSellDbThread> AppStartTrade() {
  TWendrixSellDbThread::TOptions o;
  o.connect = []() -> std::unique_ptr<ISqlConnection> {
    auto cfg = g_DataConfig.Pin();
    return MakeGameDbConnection(*cfg, GetProgramDir());
  };
  o.report = [](std::unique_ptr<TPostMsg> m) {
    if (!AppWebPostNewHttp(static_cast<std::uint32_t>(TM_SENDWENDRIXSELL), std::move(m)))
      OutErrorLog("TWendrixSellDbThread: the post worker is not running; a state report is dropped");
  };
  o.sellList = &AppSellList();
  o.settle = &AppTradeSettle;
  auto w = std::make_unique<TWendrixSellDbThread>(std::move(o));
  InstallWendrixSaleOps(*w, AppTradeSaleHooks());
  w->StartRun();
  if (!w->WaitInit(kTradeInitWaitMs) || !w->DBConnect()) {
    w->Stop();
    return nullptr;
  }
  AppSellList().SetPostUpdate([](std::unique_ptr<TThreadWendrixMsg> m) {
    if (!AppTradePost(static_cast<std::uint32_t>(TM_WENDRIX_UpDateInfo), std::move(m)))
      OutErrorLog("sale list: the trading worker is gone; a row update is dropped");
  });
  w->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_LOADQUESTID));
  {
    std::unique_lock<std::shared_mutex> l(g_AppTradeMu);
    g_AppTrade = w.get();
  }
  SetWendrixPlayerPost([](std::uint32_t ident, std::uint64_t player, std::unique_ptr<TThreadMsg> m) {
    std::shared_lock<std::shared_mutex> l(g_AppTradeMu);
    if (!g_AppTrade) return false;
    g_AppTrade->PostMsg(ident, player, m.release());
    return true;
  });
  return w;
}

// FreeTrade: nothing is posted to the worker any more; it finishes what
// was queued, then goes.
void AppFreeTrade(std::unique_ptr<TWendrixSellDbThread> w) {
  {
    std::unique_lock<std::shared_mutex> l(g_AppTradeMu);
    g_AppTrade = nullptr;
  }
  SetWendrixPlayerPost(nullptr);
  if (w) w->Stop();
  AppSellList().SetPostUpdate(nullptr);
  AppSellList().ClearWendrix_SellInfoList();
}

// The game database worker: the account change's handler, and the door
// the console posts to while the worker runs.
void AppInstallChangeAccount(TDbThread& db, IEngineLinks* links) {
  TChangeAccountHooks h;
  h.tellDbServer = [links](const std::string& text) {
    if (links) links->SendDbServerText(DB_CHANGEACCOUNT, text);
  };
  InstallChangeAccount(db, std::move(h));
}
void AppSetAccountDb(TDbThread* db) {
  std::lock_guard<std::mutex> g(g_AppAccountDbMu);
  g_AppAccountDb = db;
}

// 4416 on a map's world thread: the sale list's settlement for the player
// named in the record (sParam2), on the thread of the player's map; the
// trading worker asks for it once it has recorded a gold step.
void AppWendrixCheckMoney(std::int32_t /*kind*/, std::unique_ptr<TThreadWendrixMsg> rec) {
  if (!rec) return;
  const std::string who = rec->sParam2;
  TPlayObject* p = AppTradeOnline(g_AppTradeLinks, who);
  TThreadPool* t = p ? AppTradeOwnerPool(*p) : nullptr;
  if (t && TThreadPool::CurrentPool() != t) {
    // The player moved to a map of another thread: the step goes there.
    t->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_CHECKWENDRIXMONEY), 0, rec.release());
    return;
  }
  // A player gone or not yet logged in settles at its log-on.
  const bool ready = p && t && p->m_boLoginNoticeOK.load() && !p->Ghost();
  if (!ready) {
    OutDataLog("TEnvirThread.OnMsg :TM_WENDRIX_CHECKWENDRIXMONEY: 玩家不在线或未登录完成 " + who +
               "; settled at the log-on");
    return;
  }
  WendrixSettleStep(p, ready, AppTradeLinks());
}

// The trading worker's request for an online player's settlement.
void AppTradeSettle(const std::string& sUserID) {
  TPlayObject* p = AppTradeOnline(g_AppTradeLinks, sUserID);
  TThreadPool* t = p ? AppTradeOwnerPool(*p) : nullptr;
  if (!t) return;  // offline or without a map: its log-on settles
  auto rec = std::make_unique<TThreadWendrixMsg>();
  rec->sParam2 = sUserID;
  t->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_CHECKWENDRIXMONEY), 0, rec.release());
}

// The listing as one move of the ledger (kMovePlatformItem), keyed by its
// order: the seller's item out is its side, the listing row (and the
// request id's status) its transaction; once it has committed the worker
// keeps the listing and tells the platform (4411 of kWendrixListedByMove);
// a listing that does not commit gives the item back and is reported as
// failed (4415). Keyed by the platform's request id (an order may be
// listed again after a withdrawal); without one the key is new, and the
// order's listing on sale stands for it.
std::string ListingKey(std::int64_t nQuestID) { return nQuestID > 0 ? "wsi.q" + std::to_string(nQuestID) : NewMoveId(); }

std::unique_ptr<TThreadWendrixMsg> ListingRecord(const nlohmann::json& b) {
  auto rec = std::make_unique<TThreadWendrixMsg>();
  rec->sParam = b.value("order", "");
  rec->sParam2 = b.value("user", "");
  rec->sParam3 = b.value("make", "");
  rec->sParam6 = b.value("url", "");
  rec->sParam7 = b.value("item", "");
  rec->nParam4 = StrToInt64Def(b.value("quest", ""), 0);
  return rec;
}

bool AppSettleListing(const std::string& sUserID, const TRecordMove& move) {
  const nlohmann::json b = nlohmann::json::parse(move.sBody, nullptr, false);
  if (!b.is_object()) return false;
  std::unique_ptr<TMoveStep> step = NewMoveStep(sUserID, move);
  step->run = [b](TDbThread& db, TMoveStep& s) {
    const TWendrixListingExec exec = [&db](std::string_view sql, std::span<const TSqlValue> params,
                                           const TSqlRowFn& onRow) { return db.Exec(sql, params, onRow); };
    bool declined = false;
    const TSqlStatus st = WendrixListingWrite(db.Dialect(), exec, b.value("order", ""), s.sUserID, b.value("item", ""),
                                              StrToInt64Def(b.value("quest", ""), 0), declined);
    if (declined) s.bDeclined = true;
    return st;
  };
  step->done = [b](TMoveStep&, TMoveOutcome o) {
    std::unique_ptr<TThreadWendrixMsg> rec = ListingRecord(b);
    if (o == TMoveOutcome::Committed || o == TMoveOutcome::Before) {
      if (o == TMoveOutcome::Before) return;  // listed before: its outcome stands
      rec->nParam = kWendrixListedByMove;
      rec->sParam5 = std::to_string(rec->nParam4);
      rec->nParam4 = 0;  // its status is written
      if (!AppTradePost(static_cast<std::uint32_t>(TM_WENDRIX_SELLWENDRIXITEMS), std::move(rec)))
        OutErrorLog("platform trading: the trading worker is gone; a listing is not reported");
      return;
    }
    if (!AppTradePost(static_cast<std::uint32_t>(TM_WENDRIX_CHECKWENDRIXITEMS), std::move(rec)))
      OutErrorLog("platform trading: the trading worker is gone; a listing's failure is not reported");
  };
  TMoveStep* raw = step.release();
  if (AppPostMoveRecord(kMoveStepRequest, raw)) return true;
  delete raw;
  return false;
}

// On the seller's thread: the item out, the move begun (its failure told
// to the worker as the listing's).
// The listing's failure back to the worker (the item not there, or the
// player not online).
void AppListingFailed(std::unique_ptr<TThreadWendrixMsg> rec) {
  OutDataLog("TEnvirThread.OnMsg :TM_WENDRIX_CHECKWENDRIXITEMS: 物品不存在或玩家不在线 " + rec->sParam2 + ",订单ID：" +
             rec->sParam);
  if (!AppTradePost(static_cast<std::uint32_t>(TM_WENDRIX_CHECKWENDRIXITEMS), std::move(rec)))
    OutErrorLog("platform trading: the trading worker is gone; a listing's failure is not reported");
}

void AppListingBegin(TPlayObject& p, std::unique_ptr<TThreadWendrixMsg> rec) {
  std::string recordText;
  const std::string item = TakeWendrixSellItem(p, rec->sParam3, &recordText);
  if (item.empty()) return AppListingFailed(std::move(rec));
  TMoveSide side;
  side.out.push_back(recordText);
  TRecordMove move;
  move.sId = ListingKey(rec->nParam4);
  move.sKind = kMovePlatformItem;
  move.sBody = nlohmann::json{{"order", rec->sParam},
                              {"user", rec->sParam2},
                              {"make", rec->sParam3},
                              {"url", rec->sParam6},
                              {"item", item},
                              {"quest", std::to_string(rec->nParam4)}}
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (BeginMove(p, move, side)) return;
  OutErrorLog("platform trading: the listing of order " + rec->sParam + " cannot be begun; the item stays with " +
              p.m_sUserID);
  TRecordMove held = move;
  held.sSide = MoveSideText(side);
  UndoMove(p, held);
  if (!AppTradePost(static_cast<std::uint32_t>(TM_WENDRIX_CHECKWENDRIXITEMS), std::move(rec)))
    OutErrorLog("platform trading: the trading worker is gone; a listing's failure is not reported");
}

// 4415 on a map's world thread: a listing takes the seller's bag item; the
// record goes on to the worker as the listing (4411, the item in sParam7)
// or back as the listing's failure (4415).
void AppWendrixCheckItems(std::unique_ptr<TThreadWendrixMsg> rec) {
  if (!rec) return;
  TPlayObject* p = AppTradeOnline(g_AppTradeLinks, rec->sParam2);
  TThreadPool* t = p ? AppTradeOwnerPool(*p) : nullptr;
  if (t && TThreadPool::CurrentPool() != t) {
    t->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_CHECKWENDRIXITEMS), 0, rec.release());
    return;
  }
  const bool ready = p && t && p->m_boLoginNoticeOK.load() && !p->Ghost();
  if (ready && CanNoteMove(*p, kMovePlatformItem)) {
    AppListingBegin(*p, std::move(rec));
    return;
  }
  std::string item;
  if (ready) item = CheckWendrixSellItem(*p, rec->sParam3);
  if (item.empty()) return AppListingFailed(std::move(rec));
  const std::string seller = rec->sParam2, order = rec->sParam;
  rec->sParam7 = item;
  rec->nParam = 1;
  if (!AppTradePost(static_cast<std::uint32_t>(TM_WENDRIX_SELLWENDRIXITEMS), std::move(rec)))
    OutErrorLog("platform trading: the trading worker is gone; the item of order " + order + " taken from " + seller +
                " is kept here: " + item);
}

// The console's trading requests (main window thread).
std::string AppWendrixConsole(std::int32_t msgid, const std::string& text) {
  TAppWendrixConsoleWorld world(g_AppTradeLinks);
  return WendrixConsoleRequest(msgid, text, world, AppTradeLinks());
}

// The platform's moves of the ledger (the settlement's steps), once the
// game database's worker runs.
void AppInstallTradeMoves() {
  RegisterMoveKind(kMovePlatformItem, TMoveKind{&AppSettleListing, {}});
  InstallWendrixSaleMoves(
      [](std::unique_ptr<TMoveStep> step) {
        TMoveStep* raw = step.release();
        if (AppPostMoveRecord(kMoveStepRequest, raw)) return true;
        delete raw;
        return false;
      },
      &AppSellList());
}

// The log-on step; once per process.
void WireAppTrading(IEngineLinks* links) {
  static std::once_flag once;
  g_AppTradeLinks = links;
  std::call_once(once, [] {
    RegisterPlayStep(TPlayStepKind::Logon, "platform sale settlement (SetPlayMoney)", &AppTradeLogon);
    RegisterPlayStep(TPlayStepKind::Logon, "platform visit check (TM_CHECKCANVISIT)", &WendrixVisitLogon);
  });
}

}  // namespace quarn
