/*
 * Builds the engine's links, wires them to each other and takes them down again. CreateGateTable
 * has to run first, since it makes the table, the user gate and the session link that the rest is
 * built on. CreateFrontEngine then makes the user engine if it is not there yet, the database
 * link, the login handshake and, last, the sink that the table passes users to. Saves from the
 * user engine's services come back through AddToSaveRcdList and go on to the database link. Many
 * calls do nothing or give an empty result while their part does not exist.
 */
#include "engine/startup/EngineLinks.h"

#include <atomic>
#include <mutex>

#include "config/ConfigStore.h"
#include "engine/EngineSettings.h"
#include "engine/GateOutput.h"
#include "engine/MsgWorkers.h"
#include "engine/db/FrontEngine.h"
#include "engine/db/UnsavedFile.h"
#include "engine/gate/GateListener.h"
#include "engine/gate/RunSocket.h"
#include "engine/login/LoginHandshake.h"
#include "engine/session/FrmIDSoc.h"
#include "engine/startup/Placeholders.h"
#include "engine/user/KuafuRecords.h"
#include "engine/user/LinkSettings.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "engine/user/UserGateSink.h"
#include "foundation/Log.h"
#include "foundation/files/DummyUser.h"
#include "foundation/files/SideLists.h"

namespace quarn {

namespace {

// How long the stop lets the database-server link finish saves it holds.
constexpr unsigned long long kStopDrainMs = 5'000;

class TEngineLinks final : public IEngineLinks {
 public:
  TEngineLinks(IPlayObjectFactory* factory, TEngineUpperHooks upper) : m_factory(factory), m_upper(std::move(upper)) {}
  // Runs the separate free steps, which find nothing to do when an ordered stop has already run
  // them. The table goes last because the parts before it were built on it. m_ids has no step of
  // its own: it goes with the members, after the handshake and the user engine that were given its
  // session list.
  ~TEngineLinks() override {
    CloseGateListener();
    FreeMsgThreads();
    FreeUserEngine();
    FreeFrontEngine();
    FreeGateTable();
  }

  void CreateGateTable() override {
    // The settings must be loaded by now; there is no fallback for missing ones as in LinkAddrs.
    const TGameConfig& c = *g_DataConfig;
    TEngineLinkSettings es;
    es.nKuafuServer = c.nKuafuServer;
    es.boDisableSelfStruck = c.boDisableSelfStruck;
    es.boDisableStruck = c.boDisableStruck;
    es.boMobDisableStruck = c.boMobDisableStruck;
    SetEngineLinkSettings(es);
    m_table = std::make_shared<TRunSocket>();
    // The global shares ownership, so a reader that took its own copy keeps the table alive after
    // FreeGateTable has dropped this one.
    g_RuntSocket.store(m_table);
    m_userGate = std::make_unique<TRunSocketUserGate>(*m_table);
    SetGateOutput(m_table.get());
    m_ids = std::make_unique<TFrmIDSoc>(SessionLinkSettingsFromConfig());
    m_ids->SetMainLoop(m_mainLoop);
  }
  bool OpenGateListener(const std::string& addr, std::uint16_t port, std::string& why) override {
    if (!m_table) return false;
    m_listener = std::make_unique<TGateListener>(*m_table);
    TGateListenOptions o = TGateListener::OptionsFromConfig();
    o.sAddr = addr;
    o.nPort = port;
    if (!m_listener->Open(o, &why)) {
      if (why.empty()) why = "listen failed";
      // Dropped again, so m_listener is left set only by a successful open.
      m_listener.reset();
      return false;
    }
    return true;
  }
  void GateRun() override {
    if (m_table) m_table->Run();
  }
  void CloseGateListener() override {
    if (m_listener) m_listener->Close();
    m_listener.reset();
  }
  // The sink and the two global ways to the table are cut before anything is destroyed, so nothing
  // new arrives through them. After that the parts go in reverse order of building: the sink was
  // made from the handshake and the table, the user gate from the table.
  void FreeGateTable() override {
    if (m_table) {
      m_table->DetachUserSink();
      SetGateOutput(nullptr);
      g_RuntSocket.store(nullptr);
    }
    m_sink.reset();
    m_handshake.reset();
    m_userGate.reset();
    m_table.reset();
  }

  void CreateFrontEngine() override {
    // The user engine receives the loaded logins; it is made first here.
    CreateUsers();
    {
      std::lock_guard<std::mutex> g(m_frontMu);
      const TDBLinkSettings db = DBLinkSettingsFromConfig();
      TFrontEngineSinks sinks;
      sinks.Pets = m_upper.Pets;
      // A character loaded for a login, or a recovered record sent, gets
      // its row as a save does.
      sinks.LoadCopy = [this](const TSaveRcd& r) {
        // m_saveCopy is looked up at each call, so SetSaveCopy may install, replace or clear the
        // copy after the link is made.
        std::lock_guard<std::mutex> g(m_saveCopyMu);
        if (m_saveCopy) m_saveCopy(r);
      };
      m_front = std::make_unique<TFrontEngine>(m_users.get(), db, std::move(sinks));
      // What earlier stops could not save goes to the database server first
      // (a cross server has no link: the files wait for the home server).
      if (db.nKuafuServer != 1) m_front->SetRecoveredRecords(ReadRecoveryFiles());
    }
    m_handshake = std::make_unique<TLoginHandshake>(m_ids->Sessions(), *m_front);
    // Built last because it needs all the other parts, and taken away first by the free methods
    // for the same reason.
    m_sink = std::make_unique<TUserGateSink>(*m_table, *m_handshake, *m_users, *m_factory);
    m_sink->SetKuafu(&m_services->Kuafu);
    m_table->SetUserSink(m_sink.get());
  }
  void StartFrontEngine() override {
    if (m_front) m_front->StartRun();
  }
  // Leaves m_front in place, so later calls still find an object until FreeFrontEngine drops it.
  void StopFrontEngine() override {
    // The close has waited for the saves (unless the operator forced the
    // stop): what is still held after a short grace goes to the recovery file.
    if (m_front) StopFrontEngineKeepingUnsaved(*m_front, kStopDrainMs);
  }
  // The login path goes first, so that no user reaches a link that is ending. Stop runs before
  // m_frontMu is taken: holding the mutex through it would make every PostToDbServer or pet save
  // from another thread wait for the whole stop. Only the change of the pointer needs the lock.
  void FreeFrontEngine() override {
    if (m_table) m_table->DetachUserSink();
    m_sink.reset();
    m_handshake.reset();
    if (m_front) m_front->Stop();
    std::lock_guard<std::mutex> g(m_frontMu);
    m_front.reset();
  }
  // True means the record is held and stays so until ReleaseCharacterRecord. For a character that
  // is online, HoldRecord succeeds, HasCharacter then finds it, the hold is given back and the
  // result is false, so a false result leaves no hold of this call behind.
  bool HoldCharacterRecord(const std::string& sUserID) override {
    TFrontEngine* front = nullptr;
    {
      std::lock_guard<std::mutex> g(m_frontMu);
      if (!m_front || !m_users || !m_front->HoldRecord(sUserID)) return false;
      front = m_front.get();
    }
    // Held first: from now on no login of it reaches the user engine, so
    // one seen nowhere there stays away until the release.
    if (!m_users->HasCharacter(sUserID)) return true;
    front->ReleaseRecord(sUserID);
    return false;
  }
  void ReleaseCharacterRecord(const std::string& sUserID) override {
    std::lock_guard<std::mutex> g(m_frontMu);
    if (m_front) m_front->ReleaseRecord(sUserID);
  }
  // An empty function ends the copying. Once this returns, no call of the old function is still
  // running, so the caller may free what it used. The function itself must not call SetSaveCopy or
  // AddToSaveRcdList: the mutex is not recursive and is held during the copy.
  void SetSaveCopy(std::function<void(const TSaveRcd&)> copy) override {
    std::lock_guard<std::mutex> g(m_saveCopyMu);
    m_saveCopy = std::move(copy);
  }
  void PostToDbServer(std::uint32_t ident) override {
    std::lock_guard<std::mutex> g(m_frontMu);
    if (m_front) m_front->PostMsg(ident);
  }
  void SendDbServerText(std::int32_t ident, const std::string& text) override {
    std::lock_guard<std::mutex> g(m_frontMu);
    if (m_front) m_front->SendDBSockMsg(ident, 0, 0, 0, 0, text);
  }
  int GetSaveRcdCnt() override { return m_front ? m_front->GetSaveRcdCnt() : 0; }
  void SavesDrainForStop() override {
    if (m_front) m_front->DrainForStop();
  }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    if (!rcd) return;
    {
      std::lock_guard<std::mutex> g(m_saveCopyMu);
      if (m_saveCopy) {
        // Copied before the hand-over, because the move below empties rcd. A record with a Partner
        // gives two calls, the character first and then the partner.
        m_saveCopy(*rcd);
        if (rcd->Partner) m_saveCopy(*rcd->Partner);
      }
    }
    if (m_front) {
      m_front->AddToSaveRcdList(std::move(rcd));
      return;
    }
    OutErrorLog("save of " + rcd->sUserID + " dropped: the database-server link does not exist");
  }

  // Pet records do not pass through m_saveCopy; only character saves are copied.
  void AddToSavePetRcdList(std::unique_ptr<TSavePetRcd> rcd) override {
    if (!rcd) return;
    std::lock_guard<std::mutex> g(m_frontMu);
    if (m_front) {
      m_front->AddToSavePetRcdList(std::move(rcd));
      return;
    }
    OutErrorLog("pet save of " + rcd->sPetGUID + " dropped: the database-server link does not exist");
  }
  void AddToLoadPetRcdList(const std::string& sOwnerUserID, std::int32_t nType, const std::string& sPetGUID) override {
    std::lock_guard<std::mutex> g(m_frontMu);
    if (m_front) m_front->AddToLoadPetRcdList(sOwnerUserID, nType, sPetGUID);
  }

  bool DbConnected() override { return m_front && m_front->Connected(); }
  bool SessionConnected() override { return m_ids && m_ids->Connected(); }
  std::string LinkAddrs() override {
    const TGameConfig* c = g_DataConfig.Get();
    if (!c) return {};
    return StrFormat("database server %s:%d, session server %s:%d", c->sDBAddr.c_str(), c->nDBPort,
                     c->sIDSAddr.c_str(), c->nIDSPort);
  }
  int GateCount() override { return m_table ? m_table->UsedSlots() : 0; }
  void SessionInitialize() override {
    if (m_ids) m_ids->Initialize();
  }
  void SessionRun() override {
    if (m_ids) m_ids->Run();
  }
  void SessionClose() override {
    if (m_ids) m_ids->Close();
  }
  std::vector<TSessInfo> SessionListCopy() override {
    return m_ids ? m_ids->Sessions().Copy() : std::vector<TSessInfo>{};
  }

  void CreateUserEngine() override { CreateUsers(); }
  void ProcessHumans() override {
    if (m_users) m_users->ProcessHumans();
  }
  void ProcessDummy() override {
    if (!m_services) return;
    // The exchange returns false to the first caller only, so the notice is written once. With
    // companions present the flag is not touched.
    if (!m_upper.Companions && !m_companionsNoticed.exchange(true))
      NotPresent("companions", "heroes and dummy players cannot be made");
    m_services->Dummies.ProcessDummy();
  }
  void KuafuEnd(std::int32_t n) override {
    if (m_services) m_services->Kuafu.KuafuEnd(n);
  }
  void KuafuClose() override {
    if (m_services) m_services->Kuafu.SetKuaFuPlayGoHome(false);
  }
  void KickOffAll() override {
    if (m_users) m_users->KickOffAll();
  }
  void SaveOnlinePlayers() override {
    if (m_users) m_users->SaveOnlinePlayers();
  }
  int GetUserCount() override { return m_users ? m_users->GetUserCount() : 0; }
  int HighHumCount() override { return m_users ? m_users->HighHumCount() : 0; }
  // The sink holds the address of the services' Kuafu part, and the services were made from the
  // user engine, hence the order sink, services, engine.
  void FreeUserEngine() override {
    if (m_table) m_table->DetachUserSink();
    m_sink.reset();
    m_services.reset();
    m_users.reset();
  }

  void SetMainLoop(TThreadPool* mainLoop) override {
    m_mainLoop = mainLoop;
    if (m_ids) m_ids->SetMainLoop(mainLoop);
    if (m_users) m_users->SetMainLoop(mainLoop);
  }
  TUserEngineServices* Services() override { return m_services.get(); }
  // The first pass also reports missing companions.
  bool DummyWork() override {
    // Without companions this is true until ProcessDummy has run once, so that the notice gets
    // written even when no dummy is waiting. The flag is only read here; setting it would swallow
    // the notice.
    return m_services && ((!m_upper.Companions && !m_companionsNoticed.load()) || m_services->Dummies.HasWork());
  }
  void MainLoopDue(TRunDue& due) override {
    if (m_ids) m_ids->MainLoopDue(due);
    if (m_users) m_users->MainLoopDue(due);
  }

  TUserEngine* Users() override { return m_users.get(); }

  void StartMsgThreads() override {
    StartMsgWorkers();
    m_msgWorkers = true;
  }
  TMailSender* MailSender() override { return m_services ? &m_services->Mail : nullptr; }
  // The flag keeps a second call, or a stop before StartMsgThreads, from stopping workers that are
  // not running.
  void FreeMsgThreads() override {
    if (m_msgWorkers) StopMsgWorkers();
    m_msgWorkers = false;
  }

 private:
  // Reached from CreateUserEngine and CreateFrontEngine; the first call builds and the other
  // returns at once. Before CreateGateTable the engine would get a null gate and no session list.
  void CreateUsers() {
    if (m_users) return;
    m_users = std::make_unique<TUserEngine>(m_factory, m_userGate.get(), UserEngineSettingsFromConfig());
    m_users->SetMainLoop(m_mainLoop);
    if (m_ids) m_users->SetSessionList(&m_ids->Sessions());
    m_services =
        std::make_unique<TUserEngineServices>(*m_users, ServiceLinks(), UserEngineServiceSettingsFromConfig());
    m_users->SetDummyMaker([this](const TDummyLogon& logon) -> IEnginePlayer* {
      // Tested at each call because FreeUserEngine drops the services before the user engine that
      // holds this function.
      if (!m_services || !m_upper.Companions) return nullptr;
      return m_upper.Companions->AdoptDummy(m_services->Dummies.AddDummyObject(logon));
    });
  }

  // The callbacks that capture this look at the members when they are called, so they may be set
  // up before m_front exists and fall back once a part is freed. StoreMail and Companions are
  // instead taken from m_upper as it stands now.
  TUserEngineServiceLinks ServiceLinks() {
    TUserEngineServiceLinks l;
    l.KuafuServer = [] {
      const TGameConfig* c = g_DataConfig.Get();
      return c ? c->nKuafuServer : 0;
    };
    l.SendSysMsg = [this](int slot, std::int32_t ident, std::int32_t recog, std::int32_t param, std::int32_t tag,
                          std::int32_t series, std::string_view msg) {
      if (m_table) m_table->SendSysMsg(slot, static_cast<std::uint16_t>(ident), recog, param, tag, series, msg);
    };
    // Label calls relayed between the servers run on the world thread
    // numbered 0; without one the call is logged and dropped.
    l.PostToWorld0 = [this](std::uint32_t n, std::uint64_t lParam, void* pParam) {
      if (m_upper.PostToWorld && m_upper.PostToWorld(0, n, lParam, pParam)) return;
      OutErrorLogF("cross-server label call %u dropped: no world thread 0", n);
      // A record that was not taken still belongs to this side, whether the hook is empty or
      // returned false. The cast gives delete the type it needs to run the right destructor.
      delete static_cast<TKuafuMsg*>(pParam);
    };
    l.PostToFirstWorld = [this](std::uint32_t n, std::uint64_t lParam, void* pParam) {
      if (m_upper.PostToFirstWorld && m_upper.PostToFirstWorld(n, lParam, pParam)) return;
      // The value label carries no record.
      OutErrorLogF("cross-server value label %u (%llu) dropped: no world thread", n,
                   static_cast<unsigned long long>(lParam));
      (void)pParam;
    };
    l.PostToGateSlots = [this](std::string_view frame) {
      if (!m_table) return;
      // Slots 0 to kGateSlots - 1 are all tested, and each used one gets its own string, so the
      // caller's frame has to last only for this call.
      for (int i = 0; i < kGateSlots; ++i)
        if (m_table->SlotUsed(i)) m_table->AddGateBuffer(i, std::string(frame));
    };
    l.FindGuildFromName = [this](std::string_view sName) -> IGuildVarStore* {
      return m_upper.FindGuildFromName ? m_upper.FindGuildFromName(sName) : nullptr;
    };
    // The home server's mails go to the game database's queue; ForwardHome
    // stays empty until the cross-server link exists (the mail sender logs
    // and refuses each mail there).
    l.StoreMail = m_upper.StoreMail;
    l.Companions = m_upper.Companions;
    l.AddToSaveRcdList = [this](std::unique_ptr<TSaveRcd> rcd) { AddToSaveRcdList(std::move(rcd)); };
    l.AddToLoadDummyRcdList = [this](std::unique_ptr<TDummyLogon> logon) {
      if (!logon) return;
      if (m_front) {
        m_front->AddToLoadDummyRcdList(*logon);
        return;
      }
      OutErrorLog("dummy log-on of " + logon->sCharName + " dropped: the database-server link does not exist");
    };
    l.IDSocketConnected = [this] { return m_ids && m_ids->Connected(); };
    // A dummy's account id: the one stored for its name in DummyUser.ini,
    // else the next dummy number (stored for it).
    l.MakeDummyUid = [](const std::string& sCharName) {
      TDummyUserIni* ini = g_DataConfig.DummyIni();
      const TGameConfig* c = g_DataConfig.Get();
      // Without the settings or the ini file the character name itself serves as the account id.
      if (!ini || !c) return sCharName;
      std::int32_t n = c->Runtime().nDummyNumber.load();
      const std::int32_t next = TDummyUserIni::GetDummyUidNum(n);
      c->Runtime().nDummyNumber.store(n);
      return ini->LoadDummyUid(sCharName, std::to_string(next));
    };
    l.DummyNameList = [] {
      const TSideLists* lists = ServiceSideLists();
      return lists ? lists->DummyNameList() : std::vector<std::string>{};
    };
    l.FindMap = [this](std::string_view sMapName) -> IPlacementMap* {
      // Without companions no map is found, whatever the name.
      return m_upper.Companions ? m_upper.Companions->FindDummyMap(sMapName) : nullptr;
    };
    return l;
  }

  // This pointer and the next are not owned: the caller keeps both objects alive while the links
  // use them.
  IPlayObjectFactory* m_factory;
  TThreadPool* m_mainLoop = nullptr;
  std::atomic<bool> m_companionsNoticed{false};
  TEngineUpperHooks m_upper;
  bool m_msgWorkers = false;
  std::shared_ptr<TRunSocket> m_table;  // shared with g_RuntSocket's readers
  std::unique_ptr<TRunSocketUserGate> m_userGate;
  std::unique_ptr<TGateListener> m_listener;
  std::unique_ptr<TFrmIDSoc> m_ids;
  std::unique_ptr<TUserEngine> m_users;
  std::unique_ptr<TUserEngineServices> m_services;
  std::unique_ptr<TFrontEngine> m_front;
  std::mutex m_frontMu;  // m_front's pointer, for posts from other threads
  std::mutex m_saveCopyMu;  // held while the copy runs, so clearing it waits
  std::function<void(const TSaveRcd&)> m_saveCopy;
  std::unique_ptr<TLoginHandshake> m_handshake;
  std::unique_ptr<TUserGateSink> m_sink;
};

}  // namespace

// The factory must not be null by the time CreateFrontEngine dereferences it. The hooks are moved
// in and stay the same for the object's life, while their members may be empty.
std::unique_ptr<IEngineLinks> MakeEngineLinks(IPlayObjectFactory* factory, TEngineUpperHooks upper) {
  return std::make_unique<TEngineLinks>(factory, std::move(upper));
}

}  // namespace quarn
