// The game database's stores as the start and stop make and free them:
// the key/value stores (G_O2O, G_StrO2O) at the workers' start, the player
// directory (G_SPDMgr) at its create step, the resource store
// (G_ResourceMgr) with the managers; the directory also keeps the spells'
// cool-down records.
#include <memory>
#include <string_view>

#include "config/ConfigStore.h"
#include "database/GameSchema.h"
#include "database/kv/O2OStore.h"
#include "database/kv/StrO2OStore.h"
#include "database/resource/ResourceStore.h"
#include "engine/directory/PlayerDirectory.h"
#include "engine/kv/KeyValueStore.h"
#include "engine/kv/StrKeyValueStore.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/user/UserEngine.h"
#include "foundation/globals/ProgramDir.h"
#include "magic/spell/SpellCoolDowns.h"

namespace quarn {
namespace {

// A connection to the game database with its tables in place.
std::unique_ptr<ISqlConnection> AppStoreConnection() {
  auto cfg = g_DataConfig.Pin();
  auto c = MakeGameDbConnection(*cfg, GetProgramDir());
  // Tables are prepared only after a successful open. A connection that failed to open is still
  // returned, so a non-null result does not mean the database is reachable.
  if (c && c->Open()) PrepareGameDb(*c);
  return c;
}

// The spells' cool-down records in the directory's records.
class TAppDirectoryCoolDowns final : public ISpellCoolDowns {
 public:
  // Keeps only a reference, so the directory has to outlive this adapter.
  explicit TAppDirectoryCoolDowns(TSPDMgr& dir) : m_dir(dir) {}
  bool HasEntry(const std::string& sUserID) override { return !sUserID.empty() && m_dir.HasRecord(sUserID); }
  std::vector<TRingCDStru> GetRingCD(const std::string& sUserID) override {
    std::vector<TRingCDStru> out;
    // The list is copied out inside the Access callback, so the caller works on its own copy. It
    // stays empty if the callback does not run.
    m_dir.Access(sUserID, [&](TSPDRec& r) { out = r.RingCDStru; });
    return out;
  }
  void SetRingCD(const std::string& sUserID, std::vector<TRingCDStru> list) override {
    // Replaces the whole stored list; nothing is merged with the earlier records.
    m_dir.Access(sUserID, [&](TSPDRec& r) { r.RingCDStru = std::move(list); });
  }
  std::vector<TCDStru> GetCD(const std::string& sUserID) override {
    std::vector<TCDStru> out;
    m_dir.Access(sUserID, [&](TSPDRec& r) { out = r.CDStru; });
    return out;
  }
  void SetCD(const std::string& sUserID, std::vector<TCDStru> list) override {
    m_dir.Access(sUserID, [&](TSPDRec& r) { r.CDStru = std::move(list); });
  }

 private:
  TSPDMgr& m_dir;
};

// Handles the steps for its own stores by object name and relays the rest to the wrapped services.
// "G_SPDMgr" ends here in both Create and Free, while "managers", "G_O2O" and "G_StrO2O" are also
// passed on.
class TAppGameStores final : public TOtherServicesRelay {
 public:
  TAppGameStores(std::unique_ptr<IOtherServices> inner, IEngineLinks* links)
      : TOtherServicesRelay(std::move(inner)), m_links(links) {}
  // Covers a stop in which some Free steps did not run; each helper does nothing harmful when its
  // objects are already gone.
  ~TAppGameStores() override {
    FreeStores();
    FreeResources();
    FreeDirectory();
  }

  void Create(std::string_view object) override {
    if (object == "G_SPDMgr") {
      m_dir = std::make_unique<TSPDMgr>();
      // The adapter needs the directory to exist first, and both are published only once they are
      // complete.
      m_cd = std::make_unique<TAppDirectoryCoolDowns>(*m_dir);
      SetPlayerDirectory(m_dir.get());
      SetSpellCoolDowns(m_cd.get());
      return;
    }
    if (object == "managers") {
      TResourceThread::TOptions o;
      o.connect = AppStoreConnection;
      IEngineLinks* links = m_links;
      // The user engine is looked up on each call, so a player search gives null while there is no
      // engine.
      o.findPlayer = [links](const std::string& uid) -> IEnginePlayer* {
        TUserEngine* u = links ? links->Users() : nullptr;
        return u ? u->GetPlayObject(uid) : nullptr;
      };
      m_res = std::make_unique<TResourceMgr>(std::move(o));
      if (TUserEngine* u = m_links ? m_links->Users() : nullptr) u->SetResourceStore(m_res.get());
    }
    // The inner "managers" step runs after the resource store is made and handed to the user
    // engine.
    Inner().Create(object);
  }
  void Free(std::string_view object) override {
    if (object == "G_O2O") {
      // The global pointer is withdrawn before the store stops and is destroyed, so new look-ups
      // cannot reach a freed object.
      SetO2OStore(nullptr);
      if (m_o2o) m_o2o->Stop();
      m_o2o.reset();
    } else if (object == "G_StrO2O") {
      SetStrO2OStore(nullptr);
      if (m_str) m_str->Stop();
      m_str.reset();
    } else if (object == "G_SPDMgr") {
      FreeDirectory();
      return;
    } else if (object == "managers") {
      FreeResources();
    }
    Inner().Free(object);
  }
  // Both key/value stores are started and published before the inner workers start. They have no
  // branch in Create, only in Free.
  void StartWorkers() override {
    const TGameConfig* cfg = g_DataConfig.Get();
    TO2OMgr::TOptions io;
    io.connect = AppStoreConnection;
    io.dumpDir = GetProgramDir();
    m_o2o = std::make_unique<TO2OMgr>(std::move(io));
    m_o2o->Start();
    SetO2OStore(m_o2o.get());
    TStrO2OMgr::TOptions so;
    so.connect = AppStoreConnection;
    so.programDir = GetProgramDir();
    // Read once here and then fixed for the store's life: nKuafuServer 1 gives true, while 0, 2 or
    // a missing configuration gives false.
    const bool cross = cfg && cfg->nKuafuServer == 1;
    so.isCross = [cross] { return cross; };
    m_str = std::make_unique<TStrO2OMgr>(std::move(so));
    m_str->Start();
    SetStrO2OStore(m_str.get());
    Inner().StartWorkers();
  }

 private:
  void FreeStores() {
    SetO2OStore(nullptr);
    SetStrO2OStore(nullptr);
    m_o2o.reset();
    m_str.reset();
  }
  void FreeResources() {
    if (!m_res) return;
    // The engine drops its pointer before the store it refers to is destroyed.
    if (TUserEngine* u = m_links ? m_links->Users() : nullptr) u->SetResourceStore(nullptr);
    m_res.reset();
  }
  void FreeDirectory() {
    if (!m_dir) return;
    SetSpellCoolDowns(nullptr);
    SetPlayerDirectory(nullptr);
    // The adapter goes before the directory it refers to.
    m_cd.reset();
    m_dir.reset();
  }
  IEngineLinks* m_links;
  std::unique_ptr<TO2OMgr> m_o2o;
  std::unique_ptr<TStrO2OMgr> m_str;
  std::unique_ptr<TResourceMgr> m_res;
  std::unique_ptr<TSPDMgr> m_dir;
  std::unique_ptr<TAppDirectoryCoolDowns> m_cd;
};

}  // namespace

// Takes ownership of inner but not of links, which must stay valid until the returned object is
// destroyed, since its destructor may still use it.
std::unique_ptr<IOtherServices> MakeGameStoreServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links) {
  return std::make_unique<TAppGameStores>(std::move(inner), links);
}

}  // namespace quarn
