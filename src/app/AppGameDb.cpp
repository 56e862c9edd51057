// The game database behind the start-up's IGameDb: the SQL worker
// (TDbThread) on the connection the settings choose. The topics that are
// not built yet say so once.
#include <strings.h>

#include <charconv>
#include <functional>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "database/GameSchema.h"
#include "database/worker/DbBans.h"
#include "database/worker/DbChars.h"
#include "database/worker/DbThread.h"
#include "database/worker/DbVars.h"
#include "engine/startup/Placeholders.h"
#include "engine/user/OnlineSample.h"
#include "engine/user/UserEngine.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/Log.h"
#include "foundation/globals/NeverRepeat.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/SysVarList.h"
#include "player/PlayVar.h"
#include "script/QuestLine.h"
#include "script/dispatch/DispatchParts.h"

namespace quarn {
namespace {

constexpr Tick kDbInitWaitMs = 30000;
bool EqualsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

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

class TGameDb final : public IGameDb {
 public:
  explicit TGameDb(IEngineLinks* links) : m_engine(links) {}
  ~TGameDb() override { FreeMain(); }
  bool StartMain() override {
    TDbThread::TOptions o;
    o.connect = [] {
      auto cfg = g_DataConfig.Pin();
      return MakeGameDbConnection(*cfg, GetProgramDir());
    };
    o.sortSchedule = [] {
      const TGameConfig* c = g_DataConfig.Get();
      return TDbSortSchedule{c->iRefreshSortType, c->iSortEveryDayHour, c->iSortEveryDayMinute, c->iSortHour};
    };
    o.sortNow = &g_DataConfig->Runtime().iSortNow;
    m_main = std::make_unique<TDbThread>(std::move(o));
    m_vars = std::make_unique<TDbVars>();
    m_vars->Install(*m_main);
    InstallCharQueries(*m_main);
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
    m_main->StartRun();
    if (!m_main->WaitInit(kDbInitWaitMs)) {
      OutErrorLog("TDbThread did not start");
      return false;
    }
    if (!m_main->DBConnect()) return false;
    m_varLinks = std::make_unique<TVarLinks>(*m_main, *m_vars);
    SetPlayerVarDb(m_varLinks.get());
    SetSysVarSaver(m_varLinks.get());
    SetVarPreloader(m_varLinks.get());
    // The scripts' name queries run on the caller's thread under the
    // worker's connection lock, the name bound as a parameter.
    TDbThread* db = m_main.get();
    SetScriptNameQuery([db](const std::string& sName) { return QueryHumName(*db, sName); });
    SetOnlineSampleSink([this](std::int64_t t, std::int32_t n) { AddLineNum(t, n); });
    return true;
  }
  bool StartTrade() override { return Say("TWendrixSellDbThread"); }
  void PostRefreshKfTime() override { Say("TM_REFRESHKFTIME"); }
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
  void LoadPaimaiItem() override { Say("LoadPaimaiItem"); }
  int GetVarListCount() override { return m_vars ? static_cast<int>(m_vars->PendingCount()) : 0; }
  bool VarSaveState() override { return m_vars && m_vars->SaveState(); }
  void AddLineNum(std::int64_t unixTime, std::int32_t count) override {
    if (m_main) quarn::AddLineNum(*m_main, unixTime, count);
  }
  void FreeTrade() override {}
  void FreeMain() override {
    if (!m_main) return;
    // Nothing may post to the worker once it has gone.
    SetScriptNameQuery(nullptr);
    SetPlayerVarDb(nullptr);
    SetSysVarSaver(nullptr);
    SetVarPreloader(nullptr);
    SetOnlineSampleSink(nullptr);
    m_main->Stop();
    m_main.reset();
    m_varLinks.reset();
    m_vars.reset();
  }

 private:
  static bool Say(const char* what) {
    NotPresent("game database workers", what);
    return true;
  }
  std::unique_ptr<TDbThread> m_main;
  std::unique_ptr<TDbVars> m_vars;
  std::unique_ptr<TVarLinks> m_varLinks;
  IEngineLinks* m_engine;
};

}  // namespace

std::unique_ptr<IGameDb> MakeGameDb(IEngineLinks* links) { return std::make_unique<TGameDb>(links); }

}  // namespace quarn
