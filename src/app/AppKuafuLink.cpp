// The cross-server link in the running server: g_Kuafu is made by the
// service start on a home server and freed by the stop; the main window's
// timer supervises it. Its frames reach the user engine's cross-server
// services, the main-loop thread and the gates; the database worker's
// heartbeat and the guild's dissolution note go out through it.
#include <memory>
#include <string>
#include <string_view>

#include "config/ConfigStore.h"
#include "database/worker/DbConfig.h"
#include "engine/GateOutput.h"
#include "engine/startup/MainRunThread.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "links/kuafu/KuaFu.h"
#include "links/kuafu/KuafuInbound.h"
#include "links/kuafu/KuafuMessages.h"
#include "social/guild/GuildHandlers.h"

namespace quarn {

namespace {

// The database worker's heartbeat (40051 as a system message of the
// placeholder player's manager, id 0).
class TAppKuafuHeart final : public IKuafuHeartLink {
 public:
  bool Connected() override { return KuafuLinkConnected(); }
  bool SendHeart() override {
    IKuafuLink* link = KuafuLink();
    if (!link) return false;
    std::string body(sizeof(TDefaultMessage), '\0');
    StoreHead(body.data(), MakeDefaultMsg(GM_KUAFU_BHEART, 0, 0, 0, 0));
    return link->SendKuafuSys(0, body);
  }
};

// The guild's dissolution note.
class TAppKuafuGuildClose final : public IGuildCloseLink {
 public:
  bool Connected() override { return KuafuLinkConnected(); }
  void SendGuildClose(const std::string& sJson) override {
    if (IKuafuLink* link = KuafuLink()) link->SendGuildClose(sJson);
  }
};

class TAppKuafuServices final : public TOtherServicesRelay {
 public:
  TAppKuafuServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links)
      : TOtherServicesRelay(std::move(inner)), m_links(links) {}
  ~TAppKuafuServices() override { m_link.reset(); }

  // Only a home server keeps the link; the cross server serves the home
  // servers' links on its gate port.
  void Create(std::string_view object) override {
    if (object != "g_Kuafu") return TOtherServicesRelay::Create(object);
    m_link.reset();
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg || cfg->nKuafuServer != 0) return;
    IEngineLinks* links = m_links;
    TKuafuLinkEnv env;
    env.PostToMainLoop = [](std::uint32_t n) {
      if (TMainRunThread* t = MainRunThread) t->PostMsg(n, 0, nullptr);
    };
    env.SendKuafuSysMsg = [links](std::string_view buf) {
      if (TUserEngineServices* s = links ? links->Services() : nullptr) s->Kuafu.SendKuafuSysMsg(buf);
    };
    env.SendKuafuWorldMsg = [links](std::string_view frame) {
      if (TUserEngineServices* s = links ? links->Services() : nullptr) s->Kuafu.SendKuafuWorldMsg(frame);
    };
    env.AddGateBuffer = [](std::int32_t nGateIdx, std::string frame) {
      IGateOutput* out = GateOutput();
      return out != nullptr && out->AddGateBuffer(nGateIdx, std::move(frame));
    };
    m_link = std::make_unique<TKuaFu>(std::move(env));
  }
  void Free(std::string_view object) override {
    if (object != "g_Kuafu") return TOtherServicesRelay::Free(object);
    m_link.reset();
  }
  void KuafuSupervise() override {
    if (m_link) m_link->Supervise();
    TOtherServicesRelay::KuafuSupervise();
  }
  // The cross server's main loop clears the item extras of visitors who
  // left five minutes ago.
  void KuaFuAbilRun() override {
    if (TKuaFuAbil* store = g_KuaFuAbil) store->Run();
    TOtherServicesRelay::KuaFuAbilRun();
  }
  void MainLoopDue(TRunDue& due) override {
    if (TKuaFuAbil* store = g_KuaFuAbil) store->MainLoopDue(due);
    TOtherServicesRelay::MainLoopDue(due);
  }

 private:
  IEngineLinks* m_links;
  std::unique_ptr<TKuaFu> m_link;
};

}  // namespace

// The seams that go out through the link; once per process.
void WireAppKuafuLink() {
  static TAppKuafuHeart heart;
  static TAppKuafuGuildClose guildClose;
  SetKuafuHeartLink(&heart);
  SetGuildCloseLink(&guildClose);
  InstallKuafuPlayerRows();
  InstallKuafuMessageRows();
}

std::unique_ptr<IOtherServices> MakeKuafuLinkServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links) {
  return std::make_unique<TAppKuafuServices>(std::move(inner), links);
}

}  // namespace quarn
