// The guild manager in the running process: made at the service start's
// "g_GuildManager" step and freed at its stop, loaded by the data loads'
// LoadGuildInfo step from the game database's guild rows, ticked by the
// first world thread; the engine's guild look-up by name, the script
// layer's guild variables, and the death world's team-fight counters.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chat/CommandDispatch.h"
#include "database/worker/DbGuilds.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "player/use/PlayDiyMsg.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/VarActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/loaders/FrmDB.h"
#include "social/castle/CastleParts.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

std::unique_ptr<TGuildManager> g_AppGuildOwner;

// A guild's variables as the script actions reach them: resolved by the
// guild's id on each call, so a deleted guild answers nothing.
class TAppGuildVars final : public IScriptGuildVars {
 public:
  explicit TAppGuildVars(std::string sGuildID) : m_id(std::move(sGuildID)) {}
  std::optional<TVarInfo> Getvar(std::string_view sName) override {
    TGUild* g = Guild();
    return g ? g->Getvar(sName) : std::nullopt;
  }
  void SetVarValue(std::string_view sName, std::string_view sValue) override {
    if (TGUild* g = Guild()) g->SetVarValue(sName, sValue);
  }
  IScriptKeyValueStore* ScripKeyValue() override {
    TGUild* g = Guild();
    return g ? g->ScripKeyValue() : nullptr;
  }
  std::string GuildName() override {
    TGUild* g = Guild();
    return g ? g->sGuildName : std::string();
  }
  bool DefSysVarList(std::string_view sName, TVarType btType) override {
    TGUild* g = Guild();
    return g && g->DefSysVarList(std::string(sName), btType);
  }
  void SetSaveVar(std::string_view sName, std::string_view sValue, bool boSave) override {
    if (TGUild* g = Guild()) g->SetSaveVar(std::string(sName), std::string(sValue), boSave);
  }
  void ClearSysVar(bool boSave) override {
    if (TGUild* g = Guild()) g->ClearSysVar(boSave);
  }

 private:
  TGUild* Guild() const {
    TGuildManager* m = GuildManager();
    TGUild* g = m ? m->FindGuildById(m_id) : nullptr;
    return g && !g->IsClosed() ? g : nullptr;
  }
  std::string m_id;
};

// One adapter per guild id for the process's life (a handful of bytes per
// guild ever founded).
IScriptGuildVars* AppGuildVarsOf(TGUild* g) {
  if (!g) return nullptr;
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<TAppGuildVars>> adapters;
  std::lock_guard<std::mutex> l(mu);
  auto& slot = adapters[g->sGuildID];
  if (!slot) slot = std::make_unique<TAppGuildVars>(g->sGuildID);
  return slot.get();
}

// "@LoadGuild" on the first world thread's manager NPC with the
// placeholder player's guild set to the loaded one (cleared again after,
// so the placeholder never keeps a guild that may be deleted later).
void AppRunLoadGuildLabel(TGUild& g) {
  TEnvirThread* t = EnvirThreadList().First();
  TPlayObject* none = NonePlayObject();
  if (!t || !t->ManageNPC || !none) return;
  none->m_MyGuild = &g;
  t->ManageNPC->GotoLable(NoneWorldPlayer(), "@LoadGuild");
  none->m_MyGuild = nullptr;
}

void AppRunFounderLabel(TPlayObject& p, TGUild&) {
  TEnvirThread* t = EnvirThreadOf(p.m_PEnvir);
  if (t && t->ManageNPC) t->ManageNPC->GotoLable(&p, "@LoadGuild");
}

TGuildManagerLinks AppGuildLinks() {
  TGuildManagerLinks l;
  l.LoadGuildRows = [](std::string& text) {
    auto* db = dynamic_cast<TDbGuilds*>(GuildStore());
    if (!db) {
      NotPresent("game database workers", "the stored guilds (LoadGuildInfo)");
      text = "[]";
      return true;
    }
    return db->LoadGuildInfo(text);
  };
  l.LoadGuildMember = [](const std::string& id, std::vector<TGuildMemRow>& rows) {
    auto* db = dynamic_cast<TDbGuilds*>(GuildStore());
    return !db || db->LoadGuildMember(id, rows);
  };
  l.LoadGuildVar = [](const std::string& id, std::vector<TVarInfo>& rows) {
    auto* db = dynamic_cast<TDbGuilds*>(GuildStore());
    return !db || db->LoadGuildVar(id, rows);
  };
  l.RunLoadGuildLabel = &AppRunLoadGuildLabel;
  l.RunFounderLabel = &AppRunFounderLabel;
  // A deleted guild leaves the castle (owner, registrations, the war).
  l.GuildDeleted = [](TGUild& g) { CastleGuildDeleted(g.sGuildName); };
  return l;
}

class TAppGuildServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
  ~TAppGuildServices() override { FreeManager(); }
  void Create(std::string_view o) override {
    if (o != "g_GuildManager") return TOtherServicesRelay::Create(o);
    FreeManager();
    g_AppGuildOwner = std::make_unique<TGuildManager>();
    g_AppGuildOwner->SetLinks(AppGuildLinks());
    SetGuildManager(g_AppGuildOwner.get());
    SetGuildList(g_AppGuildOwner.get());
    // The castle's walk over every guild ("*" registrations, allies'
    // names on an owner change).
    SetCastleGuildWalker([] {
      std::vector<ICreatureGuild*> out;
      if (TGuildManager* m = GuildManager())
        for (TGUild* g : m->Guilds()) out.push_back(g);
      return out;
    });
  }
  void Free(std::string_view o) override {
    if (o != "g_GuildManager") return TOtherServicesRelay::Free(o);
    FreeManager();
  }

 private:
  static void FreeManager() {
    if (!g_AppGuildOwner) return;
    SetCastleGuildWalker(nullptr);
    SetGuildList(nullptr);
    SetGuildManager(nullptr);
    g_AppGuildOwner.reset();
  }
};

}  // namespace

std::unique_ptr<IOtherServices> MakeGuildServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TAppGuildServices>(std::move(inner));
}

void AppGuildManagerRun() {
  if (TGuildManager* m = GuildManager()) m->Run();
}

void AppGuildFlushSaves() {
  TGuildManager* m = GuildManager();
  if (!m) return;
  if (const int n = m->FlushSaves())
    OutErrorLog("stop: " + std::to_string(n) + " guild saves that storage moves left waiting were posted");
}

IGuildVarStore* AppFindGuildFromName(std::string_view sName) {
  TGuildManager* m = GuildManager();
  return m ? m->FindGuildFromName(std::string(sName)) : nullptr;
}

// The data loads' guild step and the script layer's guild variables.
void WireAppGuilds() {
  SetGuildInfoLoad([] {
    TGuildManager* m = GuildManager();
    if (!m) {
      NotPresent("guilds", "g_GuildManager (LoadGuildInfo)");
      return;
    }
    m->LoadGuildInfo();
  });
  TVarGuildLink link;
  link.OfPlayer = [](IScriptPlayer* sp) -> IScriptGuildVars* {
    TPlayObject* p = DispatchPlayOf(sp);
    return p ? AppGuildVarsOf(GuildOf(*p)) : nullptr;
  };
  link.FindByName = [](const std::string& sName) -> IScriptGuildVars* {
    TGuildManager* m = GuildManager();
    return m ? AppGuildVarsOf(m->FindGuildFromName(sName)) : nullptr;
  };
  link.All = [](std::vector<IScriptGuildVars*>& out) {
    out.clear();
    if (TGuildManager* m = GuildManager())
      for (TGUild* g : m->Guilds()) out.push_back(AppGuildVarsOf(g));
  };
  SetVarGuildLink(std::move(link));

  // The player's custom event records go to the game log's custom-message
  // seam (dropped, said once, until the game-log client installs it).
  SetPlayerDiyMsg([](TPlayObject& p, const std::string&, const std::string& sRecord) {
    const TScriptActLog log = DispatchActLog();
    if (log.LogDiyMsg)
      log.LogDiyMsg(p, sRecord);
    else
      DispatchMissing("game log", "LogDiyMsg (custom event records)");
  });

  // The script actions of the guild storage and contribution.
  EditEnvSocial([](TEnvSocial& env) {
    env.OpenGuildStorage = [](TPlayObject& p) { ClientGuildOpenStorage(p); };
    env.SetGuildContri = [](TPlayObject& p, const std::string& sOp, std::int64_t nCount) {
      if (sOp.size() == 1) SetGuildContri(p, sOp[0], nCount);
    };
  });

  // The chat processor's alliance commands.
  TChatGuildHooks chat;
  chat.IsGuildMaster = [](TPlayObject& p) {
    TGUild* g = GuildOf(p);
    return g && g->GetUserRank(p.m_sUserID) == 1;
  };
  chat.SwitchAuthAlly = [](TPlayObject& p) {
    TGUild* g = GuildOf(p);
    if (!g) return false;
    const bool on = !g->m_boEnableAuthAlly.load();
    g->m_boEnableAuthAlly.store(on);
    return on;
  };
  // The old alliance requests do nothing (the alliance requests of the
  // guild window replace them).
  chat.ClientGuildAlly = [](TPlayObject&) {};
  chat.ClientGuildBreakAlly = [](TPlayObject&, const std::string&) {};
  SetChatGuildHooks(std::move(chat));
}

}  // namespace quarn
