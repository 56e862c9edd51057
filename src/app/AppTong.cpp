// The zone-interconnect client in the running server: g_TongClient is made
// by the start right after the settings load, asks the gate service for
// the key store's address once the gate listener is open (when the zone
// interconnect is allowed), and is the first object the stop frees. The
// script's TONG* actions reach it through the door below, which drops
// requests while no client exists.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "config/ConfigStore.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/user/EnginePlayer.h"
#include "engine/user/KuafuServices.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/globals/ParentConfig.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "links/tong/TongClient.h"
#include "player/PlayerParts.h"
#include "script/actions/SocialActs.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// The scripts' way to the client; the client comes and goes with the service.
class TAppTongDoor final : public IScriptTongClient {
 public:
  // The old pointer is released while the lock is held. When FreeClient passes null it still holds
  // its own reference, so the client is not destroyed inside this lock.
  void Set(std::shared_ptr<TTongClient> c) {
    std::lock_guard<std::mutex> g(m_mu);
    m_client = std::move(c);
  }
  // Hands out a counted copy, so a client fetched just before Set(nullptr) stays alive until the
  // caller lets go of it.
  std::shared_ptr<TTongClient> Get() {
    std::lock_guard<std::mutex> g(m_mu);
    return m_client;
  }

  // This and the sends below take the pointer once and make the call after the lock is released,
  // so a slow request does not hold up Set. With no client the request is dropped and the script
  // gets no sign of it.
  void SendReadKey(const std::string& sKey, std::int32_t nIndex) override {
    if (auto c = Get()) c->SendReadKey(sKey, nIndex);
  }
  void SendReadKeyToUser(const std::string& sKey, std::int32_t nIndex, const std::string& sId) override {
    if (auto c = Get()) c->SendReadKeyToUser(sKey, nIndex, sId);
  }
  void SendReadKeyToAccount(const std::string& sKey, std::int32_t nIndex, const std::string& sId) override {
    if (auto c = Get()) c->SendReadKeyToAccount(sKey, nIndex, sId);
  }
  void SendWriteKey(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                    std::int32_t nScope) override {
    if (auto c = Get()) c->SendWriteKey(sKey, sValue, nIndex, nScope);
  }
  void SendWriteKeyToUser(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                          const std::string& sId, std::int32_t nScope) override {
    if (auto c = Get()) c->SendWriteKeyToUser(sKey, sValue, nIndex, sId, nScope);
  }
  void SendWriteKeyToAccount(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                             const std::string& sId, std::int32_t nScope) override {
    if (auto c = Get()) c->SendWriteKeyToAccount(sKey, sValue, nIndex, sId, nScope);
  }
  void SendClearKey(const std::string& sKey, std::int32_t nKind) override {
    if (auto c = Get()) c->SendClearKey(sKey, nKind);
  }
  void SendGetKeyList() override {
    if (auto c = Get()) c->SendGetKeyList();
  }
  void SendQueryKeyCount() override {
    if (auto c = Get()) c->SendQueryKeyCount();
  }
  void UpLoadFile(std::int32_t nIndex, const std::string& sLocalPath, const std::string& sServerFile,
                  const std::string& sShownName) override {
    if (auto c = Get()) c->UpLoadFile(nIndex, sLocalPath, sServerFile, sShownName);
  }
  void DownLoadFile(std::int32_t nIndex, const std::string& sLocalPath, const std::string& sServerFile,
                    const std::string& sShownName) override {
    if (auto c = Get()) c->DownLoadFile(nIndex, sLocalPath, sServerFile, sShownName);
  }

 private:
  // Guards the pointer only; calls on the client itself run outside it.
  std::mutex m_mu;
  std::shared_ptr<TTongClient> m_client;
};

// Built on first use and kept until the process exits, so the door's address stays good while
// clients are made and freed behind it.
TAppTongDoor& AppTongDoorObj() {
  static TAppTongDoor door;
  return door;
}

// The live online player of a user id, as the world threads see it.
IWorldPlayer* AppTongPlayer(IEngineLinks* links, const std::string& sUserID, IKuafuPlayer*& k) {
  TUserEngine* u = links ? links->Users() : nullptr;
  IEnginePlayer* e = u ? u->GetPlayObject(sUserID) : nullptr;
  if (!e || e->Ghost() || e->Death()) return nullptr;
  IWorldPlayer* p = WorldPlayerOf(e);
  // k may be set even when the function returns null, so callers test the returned pointer before
  // they use k.
  k = dynamic_cast<IKuafuPlayer*>(e);
  return p && k && ValidPlayer(p) ? p : nullptr;
}

// Takes over the one object name "g_TongClient" and passes other names to the wrapped services. It
// owns the client and lends it to the door, which must be cleared before the client is shut down.
class TAppTongServices final : public TOtherServicesRelay {
 public:
  using TPostFirst = std::function<bool(std::uint32_t, std::uint64_t, void*)>;
  TAppTongServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links, TPostFirst post)
      : TOtherServicesRelay(std::move(inner)), m_links(links), m_post(std::move(post)) {}
  ~TAppTongServices() override { FreeClient(); }

  void Create(std::string_view object) override {
    if (object != "g_TongClient") return TOtherServicesRelay::Create(object);
    // A second Create replaces the client: the old one is off the door and shut down before the
    // new one is built.
    FreeClient();
    // A local copy lets the callbacks capture the links pointer instead of this object, so they do
    // not depend on its lifetime; the links themselves must outlive the client.
    IEngineLinks* links = m_links;
    TTongClientEnv env;
    env.PostToFirstWorld = m_post;
    // On false nothing was posted and msg is untouched; on true its pointer has gone to the
    // player's own world.
    env.ReadToUser = [links](const std::string& sUserID, TTongVarMsg* msg) {
      IKuafuPlayer* k = nullptr;
      IWorldPlayer* p = AppTongPlayer(links, sUserID, k);
      if (!p) return false;
      k->PostToOwnWorld(TM_TONGQUREADKEYTOUSER, reinterpret_cast<std::uintptr_t>(p), msg);
      return true;
    };
    env.WriteToUser = [links](const std::string& sUserID, std::int32_t nIndex) {
      IKuafuPlayer* k = nullptr;
      IWorldPlayer* p = AppTongPlayer(links, sUserID, k);
      if (!p) return false;
      // Here the index travels as the number and the player as the pointer, the reverse of the
      // read above. Widening through int64 keeps the sign: -1 becomes 0xFFFFFFFFFFFFFFFF and
      // narrows back to -1.
      k->PostToOwnWorld(TM_TONGQUWRITEKEYTOUSER, static_cast<std::uint64_t>(static_cast<std::int64_t>(nIndex)), p);
      return true;
    };
    env.ReadToAccount = [links](const TTongVarMsg& msg) {
      if (TUserEngineServices* s = links ? links->Services() : nullptr) s->Kuafu.TongSvrReadFromAccount(&msg);
    };
    env.WriteToAccount = [links](const std::string& sAccount, std::int32_t nIndex) {
      if (TUserEngineServices* s = links ? links->Services() : nullptr)
        s->Kuafu.TongSvrWriteFromAccount(sAccount, nIndex);
    };
    // Read from the current settings at each call, so a reload takes effect without a new client;
    // missing settings count as not allowed.
    env.Allowed = [] {
      const TGameConfig* c = g_DataConfig.Get();
      return c != nullptr && c->boAllowTongqu;
    };
    env.ServerId = [] {
      const TGameConfig* c = g_DataConfig.Get();
      return c ? c->nServerId : 0;
    };
    env.GameId = [] { return g_GameId.load(); };
    env.ServiceHost = [] {
      const TGameConfig* c = g_DataConfig.Get();
      return c ? c->Runtime().sTongAddr.Get() : std::string();
    };
    m_client = std::make_shared<TTongClient>(std::move(env));
    // Published last, so scripts never reach a half-built client.
    AppTongDoorObj().Set(m_client);
  }
  void Free(std::string_view object) override {
    if (object != "g_TongClient") return TOtherServicesRelay::Free(object);
    FreeClient();
  }
  void GetGateInfo() override {
    if (m_client) m_client->GetGateInfo();
  }

 private:
  // The door closes first; the client's exchanges are cancelled and joined
  // and its worker stopped before it goes (a script action still holding
  // it finds its link closed).
  void FreeClient() {
    // Makes a repeated free harmless, such as Free followed by the destructor.
    if (!m_client) return;
    AppTongDoorObj().Set(nullptr);
    m_client->Shutdown();
    // Drops this owner's reference; if a script call still holds a copy, the object is destroyed
    // when that call ends.
    m_client.reset();
  }

  IEngineLinks* m_links;
  TPostFirst m_post;
  // Read and written here without a lock, so Create, Free and GetGateInfo must not overlap; other
  // threads go through the door.
  std::shared_ptr<TTongClient> m_client;
};

}  // namespace

// Never null, even before the first Create.
IScriptTongClient* AppTongDoor() { return &AppTongDoorObj(); }
// Null while no client exists; a caller that keeps the result can hold a client already shut down.
std::shared_ptr<TTongClient> AppTongClient() { return AppTongDoorObj().Get(); }

std::unique_ptr<IOtherServices> MakeTongServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links,
                                                 std::function<bool(std::uint32_t, std::uint64_t, void*)> post) {
  return std::make_unique<TAppTongServices>(std::move(inner), links, std::move(post));
}

}  // namespace quarn
