// The game database behind the start-up's IGameDb: the SQL worker
// (TDbThread) on the connection the settings choose. The topics that are
// not built yet say so once.
#include <atomic>
#include <strings.h>

#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppConsoleCmd.h"
#include "config/ConfigStore.h"
#include "database/GameSchema.h"
#include "database/worker/DbBans.h"
#include "database/worker/DbCharCopy.h"
#include "database/worker/DbCharRequests.h"
#include "database/worker/DbChars.h"
#include "database/worker/DbConfig.h"
#include "database/worker/DbGuilds.h"
#include "database/worker/DbMails.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbSort.h"
#include "database/worker/DbThread.h"
#include "database/worker/DbVars.h"
#include "engine/user/UserHeroes.h"
#include "foundation/records/DBRequests.h"
#include "engine/user/OnlineSample.h"
#include "engine/user/UserEngine.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/Log.h"
#include "foundation/globals/NeverRepeat.h"
#include "foundation/globals/ProcessFacts.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/SysVarList.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "player/items/PlayMoney.h"
#include "foundation/files/TextLines.h"
#include "script/QuestLine.h"
#include "script/actions/CompanionActions.h"
#include "script/actions/PlayerActions.h"
#include "script/dispatch/DispatchParts.h"
#include "script/actions/VarActions.h"
#include "script/loaders/LoaderTables.h"
#include "services/trading/WendrixSellDbThread.h"
#include "social/WendrixSale.h"
#include "social/lists/ListHandlers.h"
#include "social/lists/ListStore.h"
#include "social/mail/MailHandlers.h"
#include "social/mail/MailStore.h"
#include "social/market/AuctionHandlers.h"
#include "social/market/PaimaiStore.h"
#include "foundation/records/Paimai.h"
#include "script/textvars/ParamSources.h"
#include "lua/world/LuaRankSource.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildManager.h"
#include "social/guild/GuildMoves.h"
#include "script/actions/EnvSocial.h"
#include "foundation/FileUtil.h"

namespace quarn {

// AppAuction.cpp: where the auction list's changes (1021) go.

void AppGuildFlushSaves();  // AppGuilds.cpp
// AppTrading.cpp: the trading worker and the account change.
std::unique_ptr<TWendrixSellDbThread> AppStartTrade();
void AppFreeTrade(std::unique_ptr<TWendrixSellDbThread> w);
void AppInstallChangeAccount(TDbThread& db, IEngineLinks* links);
void AppInstallMoves(IEngineLinks* links);
void AppFreeMoves();
void AppSetAccountDb(TDbThread* db);
// The ranking step's hooks (below).
TIniSortHooks AppIniSortHooks(std::function<bool(std::uint32_t, std::uint64_t, void*)> postToFirstWorld,
                              TSortResults* results);

namespace {

// The running SQL worker for the back-office commands (main window's
// thread): set once it is connected, cleared before it goes.
std::atomic<TDbThread*> g_AppGameDbThread{nullptr};

constexpr Tick kDbInitWaitMs = 30000;
bool EqualsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The character or hero row a queued save makes for the server's own
// copy (standalone world); none for the hero records without a row.
std::unique_ptr<TCharCopyRow> AppCharCopyRow(const TSaveRcd& r, std::int64_t serverId) {
  using K = TCharCopyRow::TKind;
  const THumData& d = r.HumanRcd.Data;
  // The hero records carry the master's user id in sAccount.
  if (r.nHeroFlag == kHeroRcdDelete) return CharCopyRowOf(d, K::DeleteHero, r.sUserID, r.sAccount, serverId);
  if (r.nHeroFlag == kHeroRcdSave) return CharCopyRowOf(d, K::Hero, r.sUserID, r.sAccount, serverId);
  if (r.nHeroFlag != 0) return nullptr;
  return CharCopyRowOf(d, K::Character, r.sUserID, {}, serverId);
}

// The rankings' texts as the "$SORTRANK(" tags read them, parsed once per
// refresh and published whole (the worker's thread).
void PublishSortRankTexts(const TSortResults& results) {
  std::shared_ptr<const TSortConfigList> list = LoaderTables().SortConfig.Get();
  std::vector<std::pair<std::int32_t, std::string>> texts;
  if (list)
    for (const TSortConfig& c : *list)
      if (std::optional<TSortResult> r = results.Get(c.iId)) texts.emplace_back(c.iId, std::move(r->sSortData));
  PublishSortRanks(MakeSortRankSnapshot(texts));
}

bool TryParseInt64(const std::string& s, std::int64_t& out) {
  const char* e = s.data() + s.size();
  auto r = std::from_chars(s.data(), e, out);
  return r.ec == std::errc() && r.ptr == e && !s.empty();
}

// The variable requests of the player, the server variables and the
// script compiler, onto the worker.
class TVarLinks final : public IPlayerVarDb, public ISysVarSaver, public IVarPreloader {
 public:
  TVarLinks(TDbThread& db, TDbVars& vars) : m_db(db), m_vars(vars) {}
  void UpdateVar(const TVarInfo& row) override {
    m_db.PostMsg(static_cast<std::uint32_t>(TM_UPDATEVAR), 0, new TVarInfo(row));
  }
  void LoadPlayerVar(const std::string& sUserID, std::function<void(const TVarInfo&)> deliver,
                     std::function<void()> done) override {
    PostLoadPlayerVar(m_db, sUserID, std::string(), std::move(deliver), std::move(done));
  }
  void PostUpdateVar(int mode, std::unique_ptr<TVarInfo> info) override {
    m_db.PostMsg(static_cast<std::uint32_t>(TM_UPDATEVAR), static_cast<std::uint64_t>(mode), info.release());
  }
  void LoadVarFormDB(const std::string& sVarName) override { m_vars.LoadVarFormDB(m_db, sVarName); }

 private:
  TDbThread& m_db;
  TDbVars& m_vars;
};

std::unique_ptr<ISqlConnection> AppGameDbConnection() {
  auto cfg = g_DataConfig.Pin();
  return MakeGameDbConnection(*cfg, GetProgramDir());
}
TConfigRuntime* AppConfigRuntime() {
  const TGameConfig* c = g_DataConfig.Get();
  return c ? &c->Runtime() : nullptr;
}
bool AppOpenKuafu() {
  const TGameConfig* c = g_DataConfig.Get();
  return c && c->boOpenKuafu;
}
bool AppExiting() { return g_boExitServer.load(); }

using TPostToWorldFn = std::function<bool(std::uint32_t, std::uint64_t, void*)>;

// The mail queue of the game database, for the engine's mail sender: a
// mail handed over before the worker runs waits in the queue.
std::mutex g_AppMailQueueMu;
TDbMails* g_AppMailQueue = nullptr;

void AppSetMailQueue(TDbMails* q) {
  std::lock_guard<std::mutex> g(g_AppMailQueueMu);
  g_AppMailQueue = q;
}

TPlayObject* AppMailPlayer(IEngineLinks* links, const std::string& sUserID) {
  TUserEngine* users = links ? links->Users() : nullptr;
  IEnginePlayer* e = users ? users->GetPlayObject(sUserID) : nullptr;
  return e ? e->AsPlayObject() : nullptr;
}

// The mail store's answers: the client, or the player's own queue.
TMailStoreHooks AppMailHooks(IEngineLinks* links) {
  TMailStoreHooks h;
  h.send = [links](const std::string& sUserID, std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam,
                   const std::string& sBody) {
    TPlayObject* p = AppMailPlayer(links, sUserID);
    if (!p) return false;
    p->SendDefMessage(wIdent, nRecog, nParam, 0, 0, sBody);
    return true;
  };
  h.queue = [links](const std::string& sUserID, std::int32_t wIdent, std::int64_t nKind, std::int64_t nId,
                    const std::string& sTitle, const std::string& sItem, std::int32_t nFlags) {
    TPlayObject* p = AppMailPlayer(links, sUserID);
    return p && QueueMailToPlayer(*p, wIdent, nKind, nId, sTitle, sItem, nFlags);
  };
  h.online = [links](const std::string& sUserID) { return AppMailPlayer(links, sUserID) != nullptr; };
  return h;
}

// The auction table's view of the process: settings, the auction list's
// copies and the players' clients.
TPaimaiStoreHooks AppPaimaiHooks(IEngineLinks* links) {
  TPaimaiStoreHooks h;
  h.serverId = [] {
    const TGameConfig* c = g_DataConfig.Get();
    return c ? c->nServerId : 0;
  };
  h.showTime = [] {
    const TGameConfig* c = g_DataConfig.Get();
    return c ? c->nPaimaiShowTime : 0;
  };
  h.protectTime = [] {
    const TGameConfig* c = g_DataConfig.Get();
    return c ? c->nPaiMaiProtectTime : 0;
  };
  h.find = [](const std::string& key) -> std::optional<TPaimaiView> {
    IPaimaiList* list = PaimaiList();
    return list ? list->GetItem(key) : std::nullopt;
  };
  h.send = [links](const std::string& sUserID, std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam,
                   const std::string& sBody) {
    TUserEngine* users = links ? links->Users() : nullptr;
    if (IEnginePlayer* p = users ? users->GetPlayObject(sUserID) : nullptr)
      p->SendDefMessage(wIdent, nRecog, nParam, 0, 0, sBody);
  };
  return h;
}

class TGameDb final : public IGameDb {
 public:
  TGameDb(IEngineLinks* links, TPostToWorldFn postToFirstWorld)
      : m_engine(links), m_postToFirstWorld(std::move(postToFirstWorld)) {
    AppSetMailQueue(&m_mails);
  }
  ~TGameDb() override {
    if (m_trade) AppFreeTrade(std::move(m_trade));
    FreeMain();
    AppSetMailQueue(nullptr);
  }
  bool StartMain() override {
    TDbThread::TOptions o;
    o.connect = AppGameDbConnection;
    o.sortSchedule = [] {
      const TGameConfig* c = g_DataConfig.Get();
      return TDbSortSchedule{c->iRefreshSortType, c->iSortEveryDayHour, c->iSortEveryDayMinute, c->iSortHour};
    };
    o.sortNow = &g_DataConfig->Runtime().iSortNow;
    m_main = std::make_unique<TDbThread>(std::move(o));
    m_vars = std::make_unique<TDbVars>();
    m_vars->Install(*m_main);
    InstallCharQueries(*m_main);
    InstallCharCopy(*m_main);
    TCharRequestHooks charHooks;
    charHooks.sendToPlayer = [links = m_engine](const std::string& userId, std::int32_t ident, std::int64_t recog,
                                                const std::string& body) {
      TUserEngine* users = links ? links->Users() : nullptr;
      if (IEnginePlayer* p = users ? users->GetPlayObject(userId) : nullptr) p->SendDefMessage(ident, recog, 0, 0, 0, body);
    };
    charHooks.serverId = [] {
      const TGameConfig* c = g_DataConfig.Get();
      return static_cast<std::int64_t>(c ? c->nServerId : 0);
    };
    charHooks.newOrderId = [] {
      std::string g = GetGuid();
      if (g.size() > 2 && g.front() == '{') g = g.substr(1, g.size() - 2);
      for (char& ch : g) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return g;
    };
    charHooks.topUp = [](std::uint64_t (&money)[100], std::int32_t id, std::uint64_t count) {
      return AddOfflineMoney(money, id, count);
    };
    InstallCharRequests(*m_main, std::move(charHooks));
    IEngineLinks* links = m_engine;
    TBanHooks bans;
    bans.kick = [links](int kind, const std::string& value) {
      TUserEngine* users = links ? links->Users() : nullptr;
      if (!users) return;
      if (kind == 1) users->KickPlayObjectByAccount(value);
      if (kind == 2) users->KickPlayObject(value);
      if (kind == 3) users->KickPlayObjectByIPaddr(value);
    };
    bans.refreshDbServer = [links] {
      if (links) links->PostToDbServer(static_cast<std::uint32_t>(TM_REFRESHBLACKINFO));
    };
    InstallBanRequests(*m_main, std::move(bans));
    TDbConfigHooks cfgHooks;
    cfgHooks.runtime = AppConfigRuntime;
    cfgHooks.openKuafu = AppOpenKuafu;
    cfgHooks.exiting = AppExiting;
    cfgHooks.refresh.kickAll = [links] {
      if (TUserEngine* users = links ? links->Users() : nullptr) users->KickOffAll();
    };
    cfgHooks.refresh.refreshWhiteList = [links] {
      if (TUserEngine* users = links ? links->Users() : nullptr) users->RefreshWhiteListIP();
    };
    InstallDbConfig(*m_main, std::move(cfgHooks));
    InstallIniSort(*m_main, AppIniSortHooks(m_postToFirstWorld, &m_sortResults), m_sortResults);
    // The Lua ranking functions read the prepared rankings' JSON texts.
    SetLuaSortData([results = &m_sortResults](std::int32_t id) -> std::optional<std::string> {
      std::optional<TSortResult> r = results->Get(id);
      if (!r) return std::nullopt;
      return std::move(r->sSortData);
    });
    m_mails.Install(*m_main);
    InstallMailStore(*m_main, m_mails, AppMailHooks(m_engine));
    TListStoreHooks listHooks;
    listHooks.deliver = [links = m_engine](const std::string& sUserID, TSocialListKind kind,
                                           std::vector<TSocialListRow> rows) {
      // Through the player's own queue, as the mail answers: the worker
      // never reads the player's thread state.
      if (TPlayObject* p = AppMailPlayer(links, sUserID)) QueueSocialListsToPlayer(*p, kind, std::move(rows));
    };
    InstallSocialListStore(*m_main, std::move(listHooks));
    m_guilds = std::make_unique<TDbGuilds>(*m_main);
    m_guilds->Install();
    // A guild save's moves (a member's storage deposit or take, as that
    // member's ledger row) go in its row's transaction.
    m_guilds->SetSaveMoves({&GuildSaveMovesWrite, &GuildSaveMovesDone});
    InstallPaimaiStore(*m_main, AppPaimaiHooks(m_engine));
    InstallMoveStore(*m_main);
    AppInstallChangeAccount(*m_main, m_engine);  // 4419 from the console
    m_main->StartRun();
    if (!m_main->WaitInit(kDbInitWaitMs)) {
      OutErrorLog("TDbThread did not start");
      return false;
    }
    if (!m_main->DBConnect()) return false;
    // Every move of money or items keys on the ledger: no start without it.
    if (!EnsureMoveLedger(*m_main)) {
      OutErrorLog("game database: the move ledger cannot be made; the start stops here");
      return false;
    }
    AppSetAccountDb(m_main.get());
    // The ban lists' changes (4400, 4401, 4403-4405) go to this worker.
    SetBanDb(m_main.get());
    m_varLinks = std::make_unique<TVarLinks>(*m_main, *m_vars);
    SetGuildStore(m_guilds.get());
    g_AppGameDbThread.store(m_main.get(), std::memory_order_release);
    AppInstallMoves(m_engine);
    SetPlayerVarDb(m_varLinks.get());
    SetSysVarSaver(m_varLinks.get());
    SetVarPreloader(m_varLinks.get());
    // The scripts' name queries run on the caller's thread under the
    // worker's connection lock, the name bound as a parameter.
    TDbThread* db = m_main.get();
    SetScriptNameQuery([db](const std::string& sName) { return QueryHumName(*db, sName); });
    // The scripts' rankings read on the caller's thread under the worker's
    // lock; variable clears are queued (request 1048, the name bound).
    TVarDbLink varDb;
    varDb.Ranked = [db, vars = m_vars.get()](const std::string& sName, bool bDesc,
                                             std::vector<std::pair<std::string, std::string>>& rows) {
      for (const TVarInfo& v : vars->GetSortHumVarList(*db, sName, bDesc ? 1 : 0))
        rows.emplace_back(v.sUserName, v.sValue);
      return true;
    };
    // SORTHUMVAR over every character: the worker's own ranking.
    varDb.SortHumVar = [db, vars = m_vars.get()](const std::string& sName, const std::string& sKeyPrefix,
                                                 const std::string& sValuePrefix, std::int32_t iTopCount,
                                                 std::int32_t iSort,
                                                 std::vector<std::pair<std::string, std::string>>& sets) {
      sets = vars->SortHumVar(*db, sName, sKeyPrefix, sValuePrefix, iTopCount, iSort);
      return true;
    };
    varDb.ClearVar = [db](int nKind, const std::string& sName) {
      auto* m = new TThreadMsg();
      m->sParam = sName;
      db->PostMsg(static_cast<std::uint32_t>(TM_CLEARVAR), static_cast<std::uint64_t>(nKind), m);
    };
    SetVarDbLink(std::move(varDb));
    // HUMVARRANK mode 0: the account's place among the stored values of a
    // saved variable, read on the caller's thread under the worker's lock.
    EditEnvSocial([db, vars = m_vars.get()](TEnvSocial& env) {
      env.HumVarRank = [db, vars](const std::string& sAccount, const std::string& sVar, bool desc) {
        return static_cast<std::int32_t>(vars->HumVarRank(*db, sAccount, UpperAscii(sVar), desc ? 1 : 0));
      };
    });
    SetScriptRename([db](const std::string& sOld, const std::string& sNew, const std::string& sUserID) {
      return ChangeHumname(*db, sOld, sNew, sUserID, true);
    });
    // CHANGEHERONAME: the hero's rename, synchronous under the worker's lock.
    SetScriptHeroRename([db](const std::string& sOld, const std::string& sNew, const std::string& sUserID) {
      return ChangeHeroName(*db, sOld, sNew, sUserID);
    });
    SetOnlineSampleSink([this](std::int64_t t, std::int32_t n) { AddLineNum(t, n); });
    TMailDbLink mailLink;
    mailLink.PostMail = [db](std::int32_t wIdent, std::unique_ptr<TMailRequest> r) {
      db->PostMsg(static_cast<std::uint32_t>(wIdent), 0, r.release());
      return true;
    };
    mailLink.WriteExAbil = [db](std::int32_t nMakeIndex, const std::string& sText) {
      auto* a = new TAddAbilInfo();
      a->btID = nMakeIndex;
      a->sParam = sText;
      db->PostMsg(static_cast<std::uint32_t>(TM_WRITEEXABIL), 0, a);
    };
    SetMailDbLink(std::move(mailLink));
    SetPreOrderPost([db](std::unique_ptr<TPreOrderMsg> r) {
      db->PostMsg(static_cast<std::uint32_t>(TM_PREORDER), 0, r.release());
      return true;
    });
    SetAuctionSearchPost([db](std::unique_ptr<TPaimaiQuery> q) {
      db->PostMsg(static_cast<std::uint32_t>(TM_QUERYPAI), 0, q.release());
      return true;
    });
    SetSocialListPost([db](std::int32_t wIdent, std::unique_ptr<TSocialListRequest> r) {
      db->PostMsg(static_cast<std::uint32_t>(wIdent), 0, r.release());
      return true;
    });
    // A standalone world keeps its own character rows; SQL Server's are the
    // database server's.
    if (m_engine && m_main->Dialect().Kind() == TSqlKind::Sqlite) {
      TDbThread* db = m_main.get();
      m_engine->SetSaveCopy([db](const TSaveRcd& r) {
        const TGameConfig* c = g_DataConfig.Get();
        if (auto row = AppCharCopyRow(r, c ? c->nServerId : 0))
          db->PostMsg(kTmCopyCharacter, 0, row.release());
      });
    }
    return true;
  }
  // The trading worker on its own connection; false ends the start.
  bool StartTrade() override {
    if (!m_trade) m_trade = AppStartTrade();
    return m_trade != nullptr;
  }
  void PostRefreshKfTime() override {
    if (m_main) m_main->PostMsg(static_cast<std::uint32_t>(TM_REFRESHKFTIME));
  }
  void KuaDbBegin() override {
    m_kua = std::make_unique<TKuaDB>(TKuaDB::TOptions{AppGameDbConnection, AppConfigRuntime, AppOpenKuafu, AppExiting});
    m_kua->OnBegin();
  }
  void KuaDbCheck() override {
    if (m_kua) m_kua->CheckKuaFuState();
  }
  void KuaDbEnd() override {
    if (m_kua) m_kua->OnEnd();
    m_kua.reset();
  }
  void LoadBlackList() override {
    if (m_main && !quarn::LoadBlackList(*m_main, BanLists())) OutErrorLog("加载Quarn数据库异常 LoadBlackList");
  }
  void LoadSysvar() override {
    if (!m_main || !m_vars) return;
    if (!m_vars->LoadSysvar(*m_main, [](const TVarInfo& v) {
          // The counters continue above what the last run kept.
          std::int64_t n = 0;
          const bool number = TryParseInt64(v.sValue, n);
          // (The item counter never goes below the settings' floor.)
          if (EqualsNoCase(v.sName, "ItemNumber") && number) {
            ItemNumberCounter().RaiseTo(n);
          } else if (EqualsNoCase(v.sName, "TokenNumber") && number) {
            TokenNumberCounter().RaiseTo(n);
          }
          AddLoadedSysVar(v);
        }))
      OutErrorLog("加载Quarn数据库异常 LoadSysvar");
  }
  // The listings of the auction table, for the auction list; until the
  // list exists they are held here (by key).
  void LoadPaimaiItem() override {
    if (!m_main) return;
    const std::int64_t n = PaimaiStoreLoad(*m_main, AppPaimaiHooks(m_engine), [this](std::unique_ptr<TPaimai> p) {
      const std::string key = p->SellItemObj ? p->SellItemObj->MakeIndexEx() : std::string();
      if (IPaimaiList* list = PaimaiList()) return list->AdoptLoaded(std::move(p));
      return m_paimaiHeld.emplace(key, std::move(p)).second;
    });
    if (n < 0) OutErrorLog("加载Quarn数据库异常 LoadPaimaiItem");
  }
  int GetVarListCount() override { return m_vars ? static_cast<int>(m_vars->PendingCount()) : 0; }
  bool VarSaveState() override { return m_vars && m_vars->SaveState(); }
  void AddLineNum(std::int64_t unixTime, std::int32_t count) override {
    if (m_main) quarn::AddLineNum(*m_main, unixTime, count);
  }
  void FreeTrade() override {
    if (m_trade) AppFreeTrade(std::move(m_trade));
  }
  void FreeMain() override {
    if (!m_main) return;
    // The world threads have stopped: a guild save that storage moves left
    // for the guild manager's next tick goes to the worker now.
    AppGuildFlushSaves();
    // Nothing may post to the worker once it has gone.
    g_AppGameDbThread.store(nullptr, std::memory_order_release);
    AppFreeMoves();
    SetBanDb(nullptr);
    SetScriptNameQuery(nullptr);
    SetVarDbLink({});
    EditEnvSocial([](TEnvSocial& env) { env.HumVarRank = nullptr; });
    SetLuaSortData(nullptr);
    SetScriptRename(nullptr);
    SetScriptHeroRename(nullptr);
    SetPlayerVarDb(nullptr);
    SetSysVarSaver(nullptr);
    SetVarPreloader(nullptr);
    SetOnlineSampleSink(nullptr);
    SetMailDbLink({});
    SetSocialListPost(nullptr);
    SetAuctionSearchPost(nullptr);
    SetPreOrderPost(nullptr);
    SetGuildStore(nullptr);
    AppSetAccountDb(nullptr);
    if (m_engine) m_engine->SetSaveCopy(nullptr);
    m_main->Stop();
    m_main.reset();
    m_varLinks.reset();
    m_vars.reset();
    m_guilds.reset();
  }

 private:
  std::unique_ptr<TDbThread> m_main;
  std::unique_ptr<TWendrixSellDbThread> m_trade;  // FWendrixSellDbThread
  TSortResults m_sortResults;  // the ranking lists' last results
  TDbMails m_mails;             // request 1018's queue
  std::unique_ptr<TKuaDB> m_kua;  // cross server: the main-loop thread's
  std::unique_ptr<TDbVars> m_vars;
  std::unique_ptr<TVarLinks> m_varLinks;
  std::unique_ptr<TDbGuilds> m_guilds;  // requests 1005, 1006, 1033, 4422
  std::map<std::string, std::unique_ptr<TPaimai>> m_paimaiHeld;  // loaded while no auction list exists
  IEngineLinks* m_engine;
  TPostToWorldFn m_postToFirstWorld;
};

}  // namespace

// The ranking step's hooks: the definitions and filters from the loaded
// tables and settings, the member's guild from the guild list, and the
// refresh's texts and notice to the first world thread.
TIniSortHooks AppIniSortHooks(std::function<bool(std::uint32_t, std::uint64_t, void*)> postToFirstWorld,
                              TSortResults* results) {
  TIniSortHooks sortHooks;
  sortHooks.defs = []() -> std::optional<std::vector<TSortDef>> {
    std::shared_ptr<const TSortConfigList> list = LoaderTables().SortConfig.Get();
    if (!list) return std::nullopt;
    std::vector<TSortDef> out;
    for (const TSortConfig& c : *list) out.push_back({c.iId, c.iJob, c.iType, c.sFieldName});
    return out;
  };
  sortHooks.filterFile = [] {
    const TGameConfig* c = g_DataConfig.Get();
    if (!c) return std::string();
    return FileInFolder(FileInFolder(ProgramPath(c->sEnvirDir).string(), "QuestDiary"), "SortFilter.txt");
  };
  sortHooks.lowLevel = [] {
    const TGameConfig* c = g_DataConfig.Get();
    return c ? c->iSortLowLv : 0;
  };
  sortHooks.highLevel = [] {
    const TGameConfig* c = g_DataConfig.Get();
    return c ? c->iSortHighLv : 0;
  };
  // The member's guild in the ranking rows (the guild list, under its lock).
  sortHooks.guildName = [](const std::string& userId) {
    TGuildManager* m = GuildManager();
    return m ? m->GetMemberOfGuildName(userId) : std::string();
  };
  sortHooks.refreshed = [post = std::move(postToFirstWorld), results] {
    PublishSortRankTexts(*results);
    if (post) post(static_cast<std::uint32_t>(TM_INISORTQF), 0, nullptr);
  };
  return sortHooks;
}

void AppStoreMail(std::unique_ptr<TMailInfo> mail) {
  if (!mail) return;
  std::lock_guard<std::mutex> g(g_AppMailQueueMu);
  if (g_AppMailQueue) {
    g_AppMailQueue->Add(std::move(mail));
    return;
  }
  OutErrorLogF("Mail to %s (type %d) not stored: the game database is gone; items %s", mail->sUserID.c_str(),
               mail->btType, mail->sItem.c_str());
}

std::unique_ptr<IGameDb> MakeGameDb(IEngineLinks* links,
                                    std::function<bool(std::uint32_t, std::uint64_t, void*)> postToFirstWorld) {
  return std::make_unique<TGameDb>(links, std::move(postToFirstWorld));
}

TDbThread* AppGameDbThread() { return g_AppGameDbThread.load(std::memory_order_acquire); }

}  // namespace quarn
