// The web services in the running server: the queued post workers
// (g_NewHttpPost, g_HttpPost) and the anti-cheat data worker (g_163Thread)
// start with the workers and the post workers drain at the stop (at most
// kWebPostDrainMs for both; what is left goes to their recovery files and
// is sent at the next start); the account-check worker lives from its
// create step to its free step; the one-shot requests (the binding code,
// the title list, the platform report, the console's GET) run tracked and
// are cancelled and joined before the main loop stops. The layers that ask
// for them reach them through their seams, installed here: the player's
// posts and anti-cheat slot, the script actions (HTTPPOST, SENDLOGINMSG,
// LOGINCHECKENT, BINDWECHAT, SENDWENDRIXTYPE), the Lua host (httppost and
// the login checks), and the main loop's title jobs (1083, 1084).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/startup/MainRunThread.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/user/EnginePlayer.h"
#include "engine/user/UserEngine.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ParentConfig.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "lua/world/LuaHostWorld.h"
#include "player/PlayObject.h"
#include "player/PlayWebPosts.h"
#include "script/actions/SkillActions.h"
#include "script/actions/SocialActs.h"
#include "script/dispatch/DispatchParts.h"
#include "services/anticheat/AccountCheckThread.h"
#include "services/anticheat/Net163Thread.h"
#include "services/oneshot/WebJobs.h"
#include "services/oneshot/WendrixServerMsg.h"
#include "services/posts/HttpPostThread.h"
#include "services/posts/NewHttpPostThread.h"
#include "services/web/HttpEx.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// The platform title's head icon slot and the first icon of its titles.
constexpr std::int32_t kAppWebTitleIconSlot = 10;
constexpr std::int32_t kAppWebTitleIconBase = 4302;

// A worker the seams reach from any thread: a post holds the shared lock,
// the free takes the worker out under the exclusive one first, so nothing
// is posted to a worker that is stopping.
template <class T>
class TAppWebSlot {
 public:
  template <class F>
  bool With(F&& f) {
    std::shared_lock<std::shared_mutex> l(m_mu);
    if (!m_p) return false;
    f(*m_p);
    return true;
  }
  void Set(std::unique_ptr<T> p) {
    std::unique_lock<std::shared_mutex> l(m_mu);
    m_p = std::move(p);
  }
  std::unique_ptr<T> Take() {
    std::unique_lock<std::shared_mutex> l(m_mu);
    return std::move(m_p);
  }

 private:
  std::shared_mutex m_mu;
  std::unique_ptr<T> m_p;
};

TAppWebSlot<TNewHttpPostThread> g_appWebNewHttpPost;
TAppWebSlot<THttpPostThread> g_appWebHttpPost;
TAppWebSlot<T163Thread> g_appWeb163;
TAppWebSlot<TAccountCheckThread> g_appWebAccountCheck;
TAppWebSlot<TWebJobs> g_appWebJobs;

// "<worker> is not running: ... dropped", once per worker.
void AppWebNotRunning(const char* sWorker) {
  static std::mutex mu;
  static std::vector<std::string> said;
  std::lock_guard<std::mutex> g(mu);
  for (const std::string& s : said)
    if (s == sWorker) return;
  said.emplace_back(sWorker);
  OutErrorLog(std::string(sWorker) + " is not running: its requests are dropped");
}

TPlayObject* AppWebOnline(IEngineLinks* links, const std::string& sUserID) {
  TUserEngine* u = links ? links->Users() : nullptr;
  IEnginePlayer* e = u ? u->GetPlayObject(sUserID) : nullptr;
  return e ? e->AsPlayObject() : nullptr;
}

// Runs fn for the player on its map's world thread, if it is still valid then.
void AppWebOnPlayerThread(TPlayObject* p, std::function<void(TPlayObject&)> fn) {
  TEnvirThread* t = p ? EnvirThreadOf(p->Envir()) : nullptr;
  if (!t) return;
  t->Async([p, fn = std::move(fn)] {
    if (ValidPlayer(p)) fn(*p);
  });
}

// The title table a title request brought, on its way to the main loop.
struct TAppWebTitlesRecord final : TMainLoopRecord {
  TWendrixTitles titles;
};

// PlayerUpdateWendrixTile: the platform title icon of every player who
// logged in through the platform, set (1083) or removed (1084), each on its
// own thread.
void AppWebUpdateTitles(IEngineLinks* links, std::uint32_t nIdent, std::int32_t nTileId) {
  TUserEngine* u = links ? links->Users() : nullptr;
  if (!u) return;
  std::vector<IEnginePlayer*> list;
  u->GetPlayerList(list);
  for (IEnginePlayer* e : list) {
    TPlayObject* p = e ? e->AsPlayObject() : nullptr;
    if (!p || !p->m_boWendrixLogin) continue;
    if (nIdent == TM_GAMEWENDRIXTILE)
      AppWebOnPlayerThread(p, [nTileId](TPlayObject& pl) {
        pl.SetIcon(kAppWebTitleIconSlot, std::to_string(nTileId + kAppWebTitleIconBase), 1, 0, 10, 1, 0, 0);
      });
    else
      AppWebOnPlayerThread(p, [](TPlayObject& pl) { pl.SetIcon(kAppWebTitleIconSlot, "", -1, -1, -1, 255, 255, 0); });
  }
}

// The main loop's title jobs: a new table is published (the settings'
// shared title fields and g_WendrixServerMsg) before the players are told;
// the close clears it.
void AppWebTitleJob(IEngineLinks* links, std::uint32_t nIdent, std::unique_ptr<TMainLoopRecord> rec) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  TConfigRuntime& rt = cfg->Runtime();
  if (nIdent == TM_GAMEWENDRIXTILE) {
    auto* t = dynamic_cast<TAppWebTitlesRecord*>(rec.get());
    if (!t) return;
    rt.SetWendrixAdv(t->titles.adv);
    rt.WendrixTileId.store(t->titles.nTitleId);
    if (TWendrixServerMsg* m = WendrixServerMsg()) m->SetTitles(t->titles.sListJson, t->titles.nTitleId);
    AppWebUpdateTitles(links, nIdent, t->titles.nTitleId);
    OutDataLog("WendrixTile " + t->titles.sSummary);
    return;
  }
  AppWebUpdateTitles(links, nIdent, 0);
  if (TWendrixServerMsg* m = WendrixServerMsg()) m->SetTitleId(-1);
  rt.ClearWendrixAdv();
}

// The Lua host's doors to the account-check and HTTP post workers.
class TAppWebLuaAccountCheck final : public ILuaAccountCheck {
 public:
  void Post(std::unique_ptr<TLuaPostMsg> msg) override {
    if (!msg) return;
    auto rec = std::make_unique<TPostMsg>();
    rec->boJson = msg->boJson;
    rec->sUrl = msg->sUrl;
    rec->sParam1 = msg->sParam1;
    rec->sParam2 = msg->sParam2;
    rec->sParam3 = msg->sParam3;
    rec->sParam4 = msg->sParam4;
    rec->nParam1 = msg->nParam1;
    rec->nParam2 = msg->nParam2;
    if (!g_appWebAccountCheck.With([&](TAccountCheckThread& w) { w.PostCheck(std::move(rec)); }))
      AppWebNotRunning("g_AccountCheckThread");
  }
};
class TAppWebLuaHttpPost final : public ILuaHttpPost {
 public:
  void Post(std::unique_ptr<TLuaHttpMsg> msg) override {
    if (!msg) return;
    auto rec = std::make_unique<THttpMsg>();
    rec->sUrl = msg->sUrl;
    rec->boPost = true;
    rec->sParam = msg->sParam;
    rec->sHead = msg->sHead;
    rec->nNPCIdx = msg->nNPCIdx;
    if (!g_appWebHttpPost.With([&](THttpPostThread& w) { w.PostHttpMsg(std::move(rec)); }))
      AppWebNotRunning("g_HttpPost");
  }
};

std::unique_ptr<TPostMsg> AppWebRecord(const TScriptPost& post) {
  auto rec = std::make_unique<TPostMsg>();
  rec->boJson = post.boJson;
  rec->sUrl = post.sUrl;
  rec->sParam1 = post.sParam1;
  rec->sParam2 = post.sParam2;
  rec->sParam3 = post.sParam3;
  rec->sParam4 = post.sParam4;
  rec->nParam1 = post.nParam1;
  return rec;
}

// The anti-cheat worker's view of the players.
T163Thread::THooks AppWeb163Hooks() {
  T163Thread::THooks h;
  h.UserIdOf = [](void* player, std::string& sUserID) {
    auto* p = static_cast<TPlayObject*>(player);
    if (!ValidPlayer(p)) return false;
    sUserID = p->m_sUserID;
    return true;
  };
  h.DropSlot = [](void* player) {
    auto* p = static_cast<TPlayObject*>(player);
    if (ValidPlayer(p)) p->m_Net163Index.store(T163Thread::kNoSlot);
  };
  h.Upload = [](const std::string& sData) { return THttpEx::PostKey163(sData); };
  return h;
}

class TAppWebServices final : public TOtherServicesRelay {
 public:
  TAppWebServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links)
      : TOtherServicesRelay(std::move(inner)), m_links(links) {
    TWebJobs::THooks h;
    h.WeChatCode = [links](const std::string& sUserID, const std::string& sCode) {
      TUserEngine* u = links ? links->Users() : nullptr;
      if (IEnginePlayer* e = u ? u->GetPlayObject(sUserID) : nullptr)
        e->QueueMsg(RM_WECHATCODE, 0, 0, 0, 0, Utf8ToGbk(sCode), 0);
    };
    h.Titles = [](TWendrixTitles t) {
      TMainRunThread* m = MainRunThread;
      if (!m) {
        OutErrorLog("title list: the main loop is not running; the list is dropped");
        return;
      }
      auto rec = std::make_unique<TAppWebTitlesRecord>();
      rec->titles = std::move(t);
      m->PostMsg(TM_GAMEWENDRIXTILE, 0, static_cast<TMainLoopRecord*>(rec.release()));
    };
    g_appWebJobs.Set(std::make_unique<TWebJobs>(std::move(h)));
  }
  ~TAppWebServices() override {
    StopJobs();
    StopPostWorkers(false);
    Stop163();
    StopAccountCheck();
    SetWendrixServerMsg(nullptr);
  }

  void Create(std::string_view object) override {
    if (object == "g_WendrixServerMsg") {
      m_serverMsg = std::make_unique<TWendrixServerMsg>();
      SetWendrixServerMsg(m_serverMsg.get());
      return;
    }
    if (object == "g_AccountCheckThread") {
      StopAccountCheck();
      TAccountCheckThread::TOptions o;
      IEngineLinks* links = m_links;
      o.Deliver = [links](const std::string& sUserID, std::int32_t nVerdict) {
        TPlayObject* p = AppWebOnline(links, sUserID);
        TEnvirThread* t = p ? EnvirThreadOf(p->Envir()) : nullptr;
        if (!t) return false;
        t->PostMsg(TM_ENETCHECK, static_cast<std::uint64_t>(static_cast<std::int64_t>(nVerdict)),
                   static_cast<IWorldPlayer*>(p));
        return true;
      };
      auto w = std::make_unique<TAccountCheckThread>(std::move(o));
      w->StartRun();
      g_appWebAccountCheck.Set(std::move(w));
      return;
    }
    TOtherServicesRelay::Create(object);
  }
  void Free(std::string_view object) override {
    if (object == "g_163Thread") return Stop163();
    if (object == "g_AccountCheckThread") return StopAccountCheck();
    if (object == "web requests") return StopJobs();
    if (object == "g_WendrixServerMsg") {
      SetWendrixServerMsg(nullptr);
      m_serverMsg.reset();
      return;
    }
    TOtherServicesRelay::Free(object);
  }
  // Once the main loop runs: the anti-cheat worker, then both post workers.
  void StartWorkers() override {
    // The platform's base address for its form posts and the anti-cheat
    // upload, from the settings.
    if (auto cfg = g_DataConfig.Pin()) {
      if (WendrixBaseUrl().empty()) SetWendrixBaseUrl(cfg->Gift_DomainName);
      SetAntiCheatUpload(cfg->sWebAntiCheatUrl, cfg->sWebAntiCheatAppId, cfg->sWebAntiCheatTaskType);
    }
    auto a = std::make_unique<T163Thread>(AppWeb163Hooks());
    a->StartRun();
    g_appWeb163.Set(std::move(a));
    TNewHttpPostThread::TOptions no;
    no.recoveryFile = GetProgramDir() / "NewHttpPost.unsent";
    auto n = std::make_unique<TNewHttpPostThread>(std::move(no));
    n->StartRun();
    g_appWebNewHttpPost.Set(std::move(n));
    auto h = std::make_unique<THttpPostThread>(GetProgramDir() / "HttpPost.unsent");
    h->StartRun();
    g_appWebHttpPost.Set(std::move(h));
    Inner().StartWorkers();
  }
  void StopWorkers() override {
    StopPostWorkers(true);
    Inner().StopWorkers();
  }
  // Without a platform address the titles are off: one debug note, as
  // the gift service does.
  void FetchTitles() override {
    if (WendrixBaseUrl().empty()) {
      OutDebugLog("companion platform: no address set (Gift_DomainName), the title list is off");
      return;
    }
    if (!g_appWebJobs.With([](TWebJobs& j) { j.FetchTitles(""); })) AppWebNotRunning("title list request");
  }

 private:
  // Each post worker's list drains within what is left of the one limit
  // (without the drain when the services go without a stop); then it stops
  // and writes what it still holds to its recovery file.
  static void StopPostWorkers(bool boDrain) {
    const std::uint64_t deadline = GetTickCount64() + (boDrain ? kWebPostDrainMs : 0);
    auto finish = [deadline](TWebPostWorker& w, const char* sName) {
      if (!w.WaitDrained(deadline))
        OutErrorLog(std::string(sName) + ": " + std::to_string(w.QueuedCount()) + " posts left after the stop's wait");
      w.BeginStop();
      w.Stop();
    };
    if (auto n = g_appWebNewHttpPost.Take()) finish(*n, "g_NewHttpPost");
    if (auto h = g_appWebHttpPost.Take()) finish(*h, "g_HttpPost");
  }
  static void Stop163() {
    if (auto a = g_appWeb163.Take()) a->Stop();
  }
  static void StopAccountCheck() {
    if (auto w = g_appWebAccountCheck.Take()) w->Stop();
  }
  static void StopJobs() {
    if (auto j = g_appWebJobs.Take()) j->Stop();
  }

  IEngineLinks* m_links;
  std::unique_ptr<TWendrixServerMsg> m_serverMsg;
};

TAppWebLuaAccountCheck& AppWebLuaAccountCheckObj() {
  static TAppWebLuaAccountCheck o;
  return o;
}
TAppWebLuaHttpPost& AppWebLuaHttpPostObj() {
  static TAppWebLuaHttpPost o;
  return o;
}

}  // namespace

// The trading worker's state reports (2011) to g_NewHttpPost; false when
// it is not running (said once).
bool AppWebPostNewHttp(std::uint32_t nIdent, std::unique_ptr<TPostMsg> rec) {
  if (g_appWebNewHttpPost.With([&](TNewHttpPostThread& w) { w.PostRecord(nIdent, std::move(rec)); })) return true;
  AppWebNotRunning("g_NewHttpPost");
  return false;
}

// The script actions' doors (AppScriptActs.cpp installs them).
void AppWebHttpPost(const TScriptPost& post) {
  if (!g_appWebHttpPost.With([&](THttpPostThread& w) { w.PostRecord(TM_SENDPOSTMSG, AppWebRecord(post)); }))
    AppWebNotRunning("g_HttpPost");
}
void AppWebAccountCheck(const TScriptPost& post) {
  if (!g_appWebAccountCheck.With([&](TAccountCheckThread& w) { w.PostCheck(AppWebRecord(post)); }))
    AppWebNotRunning("g_AccountCheckThread");
}

ILuaAccountCheck* AppWebLuaAccountCheck() { return &AppWebLuaAccountCheckObj(); }
ILuaHttpPost* AppWebLuaHttpPost() { return &AppWebLuaHttpPostObj(); }

// The seams of the player, the script actions and the main loop; once per
// process.
void WireAppWebServices(IEngineLinks* links) {
  static std::once_flag once;
  std::call_once(once, [links] {
    TPlayWebLinks pl;
    pl.PostNewHttp = [](std::uint32_t nIdent, std::unique_ptr<TPostMsg> rec) {
      if (!g_appWebNewHttpPost.With([&](TNewHttpPostThread& w) { w.PostRecord(nIdent, std::move(rec)); }))
        AppWebNotRunning("g_NewHttpPost");
    };
    pl.Post163 = [](std::unique_ptr<TThreadMsg163> piece) {
      if (!g_appWeb163.With([&](T163Thread& w) { w.PostPiece(std::move(piece)); })) AppWebNotRunning("g_163Thread");
    };
    pl.GetNet163Index = [](const std::string& sUserID) {
      std::uint16_t slot = T163Thread::kNoSlot;
      g_appWeb163.With([&](T163Thread& w) { slot = w.GetNet163Index(sUserID); });
      return slot;
    };
    SetPlayWebLinks(std::move(pl));
    RegisterPlayWebRows();

    TStateActionWorld sw = StateActionWorld();
    sw.BindWeChat = [](const std::string& sJson) {
      if (!g_appWebJobs.With([&](TWebJobs& j) { j.BindWeChat(sJson); })) AppWebNotRunning("binding request");
    };
    sw.SdkVerifyURL = &GetSdkVerifyURL;
    SetStateActionWorld(std::move(sw));

    EditDispatchWorld([](TDispatchWorld& w) {
      w.SendWendrixType = [](const std::string& sModule, const std::string& sAccount) {
        if (!g_appWebJobs.With([&](TWebJobs& j) { j.SendWendrixType(sModule, sAccount); }))
          AppWebNotRunning("platform report");
      };
    });

    SetMainLoopWendrixJob([links](std::uint32_t nIdent, std::uint64_t, std::unique_ptr<TMainLoopRecord> rec) {
      AppWebTitleJob(links, nIdent, std::move(rec));
    });
  });
}

std::unique_ptr<IOtherServices> MakeWebServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links) {
  return std::make_unique<TAppWebServices>(std::move(inner), links);
}

}  // namespace quarn
