#include "script/ScriptParts.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/startup/OtherServicesRelay.h"
#include "engine/startup/Placeholders.h"
#include "engine/startup/ServiceParts.h"
#include "config/ConfigStore.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/globals/ProgramDir.h"
#include "player/PlayerParts.h"
#include "script/conditions/Conditions.h"
#include "script/npc/NpcCommands.h"
#include "script/dispatch/DispatchParts.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/records/MonInfo.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/npc/ScriptFileService.h"
#include "world/thread/WorldPlayer.h"
#include "foundation/Log.h"
#include "script/FuncLableList.h"
#include "script/loaders/FrmDB.h"
#include "script/ScriptWords.h"
#include "script/actions/EnvKit.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/SocialActs.h"
#include "engine/user/UserEngineServices.h"
#include "script/actions/BagActions.h"
#include "script/actions/EquipActions.h"
#include "script/actions/ItemActions.h"
#include "script/actions/CompanionActions.h"
#include "script/actions/PlayerActions.h"
#include "script/actions/PlayerOwners.h"
#include "script/actions/SkillActions.h"
#include "engine/user/LinkSettings.h"
#include "foundation/files/SideLists.h"
#include "script/actions/UiActions.h"
#include "script/actions/VarActions.h"
#include "script/npc/LabelRunner.h"
#include "foundation/globals/ScriptKeyValue.h"
#include "script/actions/MapActions.h"
#include "script/VariablesList.h"
#include "script/merchant/MerchantRows.h"
#include "script/merchant/Officials.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/PlayerScriptHost.h"
#include "script/npc/RegistFunc.h"
#include "world/thread/WorldMsgRecords.h"
#include "script/npc/SystemNpcs.h"
#include "script/textvars/TextVars.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

class TScriptServices final : public TOtherServicesRelay {
 public:
  explicit TScriptServices(std::unique_ptr<IOtherServices> inner) : TOtherServicesRelay(std::move(inner)) {}
  void Create(std::string_view object) override {
    if (object == "g_AllCsvHash") {
      // The files scripts name (lists, tables), under the environment folder.
      const std::string root = ProgramPath(g_DataConfig->sEnvirDir).string();
      SetScriptFileStore(std::make_shared<TScriptFileStore>(root));
      OutDebugLog("[Script] script files under " + root);
    } else if (object == "script tables") {
      // The server-wide key/value caches of the scripts (g_ScripKeyValue).
      m_keyValue = std::make_unique<TScriptKeyValueStore>();
      SetGlobalScriptKeyValue(m_keyValue.get());
      TOtherServicesRelay::Create(object);
    } else {
      TOtherServicesRelay::Create(object);
    }
  }
  void Free(std::string_view object) override {
    if (object == "g_AllCsvHash")
      SetScriptFileStore(nullptr);
    else if (object == "g_VariablesList")
      FreeVariablesList();
    else if (object == "g_FuncLableList")
      FreeFuncLableList();
    else if (object == "g_RobotNPC")
      FreeRobotNpc();
    else if (object == "g_lstRegistFunc")
      FreeRegistFuncList();
    else if (object == "script tables") {
      SetGlobalScriptKeyValue(nullptr);
      m_keyValue.reset();
      TOtherServicesRelay::Free(object);
    } else
      TOtherServicesRelay::Free(object);
  }
  void InitTxtLuaFunc() override {
    InitTxtFunc();
    InitLuaFunc();
  }
  void InitVariablesList() override {
    quarn::InitVariablesList();
    // The trigger label table is made right after; every start makes it
    // whole (fixed and worn-slot labels) so that a second start never
    // leaves it empty. The load of the function NPCs builds it again with
    // the magic and item labels.
    InitFuncLableList({});
    const TVariablesList* v = g_VariablesList.load();
    const TFuncLableList* l = g_FuncLableList.load();
    OutDebugLog("[Script] variable names: " + std::to_string(v ? v->Count() : 0) +
                ", trigger labels: " + std::to_string(l ? l->Count() : 0));
  }

 private:
  std::unique_ptr<TScriptKeyValueStore> m_keyValue;
};

// The Lua name lists are read here and published whole, with their name
// index; the system script NPCs are made at the end of the map quest load.
// The rest of the loader is the inner one.
class TScriptLoader final : public IDataLoader {
 public:
  explicit TScriptLoader(std::unique_ptr<IDataLoader> inner) : m_inner(std::move(inner)) {}
  int RunLoad(TLoadId id) override {
    switch (id) {
      case TLoadId::LoadLuaFuncList:
      case TLoadId::LoadLuaCondList: {
        const bool cond = id == TLoadId::LoadLuaCondList;
        std::vector<std::string> list;
        int code = LoadLuaList(cond, list);
        if (code >= 0) PublishLuaList(cond, std::move(list));
        return code;
      }
      case TLoadId::LoadMapQuest: return LoadMapQuestWithSystemNpcs(*m_inner);
      default: return m_inner->RunLoad(id);
    }
  }
  int LoadedCount(TLoadId id, int code) override { return m_inner->LoadedCount(id, code); }
  int ReloadExcle(int n) override { return m_inner->ReloadExcle(n); }
  int LoadLuaList(bool cond, std::vector<std::string>& list) override {
    return cond ? LoadLuaCondList(list) : LoadLuaFuncList(list);
  }
  void SwapLuaList(bool cond, std::vector<std::string> list) override { PublishLuaList(cond, std::move(list)); }

 private:
  std::unique_ptr<IDataLoader> m_inner;
};

}  // namespace

int LoadMapQuestWithSystemNpcs(IDataLoader& inner) {
  const int code = inner.RunLoad(TLoadId::LoadMapQuest);
  CreateSystemNpcs();
  WorldSubsystems().ReloadRobot();
  return code;
}

void WireScriptParts(TServiceParts& parts) {
  // The NPC classes load, clear and run their scripts through this area.
  InstallNpcScriptHost();
  // Players reach NPC pages, selections and Lua function NPCs through it.
  InstallPlayerScriptHost();
  // Pages run their conditions and actions through the evaluator and the
  // dispatcher; their target words find players through the user engine.
  InstallNpcCommands();
  // The game master's words on the script's profiling counters.
  InstallCalcCommands();
  // The item actions join the dispatch table.
  RegisterItemActions();
  RegisterEquipActions();
  // The bag, item box, warehouse, sale, repair and appearance actions.
  RegisterBagLookActions();
  // Lines, notices, buttons and the task panel.
  RegisterUiActions();
  // The variable, cache, text and data file actions, and the player's
  // red-point and cached-variable steps.
  RegisterVarActions();
  // The map, monster and NPC actions join it (and the per-map summaries
  // they read are published from now on).
  RegisterMapActions();
  // The file, text, world and social actions join it.
  RegisterEnvActions();
  // Guild, castle, mail, master, cart, cross-server call and outside-service
  // actions (their owners' links: src/app).
  RegisterSocialActs();
  // The player and companion actions join it; they find heroes through
  // the user engine.
  RegisterPlayerActions();
  // The pet, slave and hero actions join it (through the pet and hero doors).
  RegisterCompanionActions();
  {
    IEngineLinks* links = parts.Links.get();
    TPlayerActionWorld world;
    world.HeroByName = [links](const std::string& sName) -> TBaseObject* {
      TUserEngineServices* s = links ? links->Services() : nullptr;
      IEngineCompanion* h = s ? s->Heroes.GetHeroObjectFromName(sName) : nullptr;
      return h ? h->AsPlayObject() : nullptr;
    };
    SetPlayerActionWorld(std::move(world));
  }
  // The skill, health and player state actions join it; FORCEKICK kicks
  // through the user engine (the messenger binding waits for its service).
  RegisterSkillHealthStateActions();
  {
    IEngineLinks* links = parts.Links.get();
    TStateActionWorld world = StateActionWorld();
    world.KickPlayObjectEx = [links](const std::string& sUserID, int nType) {
      if (TUserEngine* u = links ? links->Users() : nullptr) u->KickPlayObjectEx(sUserID, nType);
    };
    SetStateActionWorld(std::move(world));
  }
  // Dummy log-ons join the user engine's pending list; their settings go
  // through the settings store to the dummy service on the main loop. The
  // dummy objects' own steps wait for the dummy players' subsystem.
  {
    IEngineLinks* links = parts.Links.get();
    auto dummies = [links]() -> TDummyService* {
      TUserEngineServices* s = links ? links->Services() : nullptr;
      return s ? &s->Dummies : nullptr;
    };
    TScriptDummies d;
    d.FindDummyLogon = [dummies](const std::string& sName) {
      TDummyService* s = dummies();
      return s && s->FindDummyLogon(sName);
    };
    d.AddDummyLogon = [dummies](const TDummyLogon& logon) {
      if (TDummyService* s = dummies()) s->AddDummyLogon(logon);
    };
    d.DummyNameList = [] {
      const TSideLists* lists = ServiceSideLists();
      return lists ? lists->DummyNameList() : std::vector<std::string>{};
    };
    d.SetLoginSettings = [dummies](const TDummyLoginSettings& set) {
      g_DataConfig.Modify([&set](TGameConfig& c) {
        c.nDummyJob = static_cast<std::uint8_t>(set.nDummyJob);
        c.nDummyLoginTime = set.nDummyLoginTime;
        c.nDummyLoginCount = set.nDummyLoginCount;
      });
      TDummySettings next = UserEngineServiceSettingsFromConfig().Dummies;
      next.nDummyLoginRand = set.nDummyLoginRand;  // not a key of the settings files
      if (TDummyService* s = dummies()) s->PostSettings(next);
    };
    SetScriptDummies(std::move(d));
  }
  {
    IEngineLinks* links = parts.Links.get();
    TNpcCommandWorld world;
    world.PlayerByName = [links](const std::string& sName) -> IWorldPlayer* {
      TUserEngine* u = links ? links->Users() : nullptr;
      return u ? dynamic_cast<IWorldPlayer*>(u->GetPlayObjectFromName(sName)) : nullptr;
    };
    world.NonePlayer = [] { return NoneWorldPlayer(); };
    SetNpcCommandWorld(std::move(world));
    TCondWorld conds;
    conds.PlayerByName = [links](const std::string& sName) -> IWorldPlayer* {
      TUserEngine* u = links ? links->Users() : nullptr;
      return u ? dynamic_cast<IWorldPlayer*>(u->GetPlayObjectFromName(sName)) : nullptr;
    };
    conds.PlayerByAccount = [links](const std::string& sAccount) -> IWorldPlayer* {
      TUserEngine* u = links ? links->Users() : nullptr;
      return u ? dynamic_cast<IWorldPlayer*>(u->GetPlayObject(sAccount)) : nullptr;
    };
    conds.OffLineCount = [links]() -> std::int32_t {
      TUserEngine* u = links ? links->Users() : nullptr;
      return u ? u->GetoffLineCount() : 0;
    };
    SetCondWorld(std::move(conds));
  }
  // The dispatcher's world actions reach the players, the monster table
  // and the engine-wide sends through the user engine.
  {
    IEngineLinks* links = parts.Links.get();
    auto users = [links]() -> TUserEngine* { return links ? links->Users() : nullptr; };
    // Edited in place: the group and guild label calls are their owners'.
    EditDispatchWorld([&](TDispatchWorld& world) {
      world.OnlinePlayers = [users](std::vector<TPlayObject*>& out) {
        TUserEngine* u = users();
        if (!u) return;
        std::vector<IEnginePlayer*> list;
        u->GetPlayerList(list);
        for (IEnginePlayer* p : list)
          if (TPlayObject* o = p ? p->AsPlayObject() : nullptr) out.push_back(o);
      };
      world.PlayerByName = [users](const std::string& sName) -> TPlayObject* {
        TUserEngine* u = users();
        IEnginePlayer* p = u ? u->GetPlayObjectFromName(sName) : nullptr;
        return p ? p->AsPlayObject() : nullptr;
      };
      world.MonNameFromID = [](std::int32_t id) -> std::string {
        TEngineRegistries* r = MonsterRegistries();
        return r ? r->GetMonNameFromID(id) : std::string();
      };
      world.MonLooks = [](const std::string& sName, std::int32_t& idx, std::int32_t& appr) {
        TEngineRegistries* r = MonsterRegistries();
        const TMonInfo* m = r ? r->GetMonInfo(sName) : nullptr;
        if (!m) return false;
        idx = m->Idx;
        appr = m->wAppr;
        return true;
      };
      world.WorldTopChat = [users](const std::string& sMsg, int fc, int bc, int t, const std::string& src,
                                   const std::string& srcId, int kind) {
        if (TUserEngine* u = users()) u->SendWorldTopChat(sMsg, fc, bc, t, src, srcId, kind);
      };
      world.MapGotoLabel = [users](const std::string& sLabel, const std::string& sMap, TPlayObject* sender, int self,
                                   int range, bool ex) {
        if (TUserEngine* u = users()) u->GotoLabel(sLabel, sMap, sender, self, range, ex);
      };
      world.Merchants = [](std::vector<TMerchant*>& out) {
        TEngineRegistries* r = MonsterRegistries();
        if (!r) return;
        r->WithMerchantList([&out](std::vector<IEngineMerchant*>& list) {
          for (IEngineMerchant* m : list)
            if (auto* t = dynamic_cast<TMerchant*>(m)) out.push_back(t);
        });
      };
    });
  }
  // The environment actions reach players by account and the cross-server
  // homecoming through the user engine; the guild, group, wedding, castle
  // and database links are installed by their owners.
  {
    IEngineLinks* links = parts.Links.get();
    EditEnvSocial([links](TEnvSocial& env) {
      env.PlayerByAccount = [links](const std::string& sAccount) -> TPlayObject* {
        TUserEngine* u = links ? links->Users() : nullptr;
        IEnginePlayer* p = u ? u->GetPlayObject(sAccount) : nullptr;
        return p ? p->AsPlayObject() : nullptr;
      };
      env.KuafuGoHome = [links](const std::string& sAccount) {
        TUserEngineServices* s = links ? links->Services() : nullptr;
        if (!s) return;
        if (sAccount.empty())
          s->Kuafu.SetKuaFuPlayGoHome(g_DataConfig->nKuafuServer == 1);
        else
          s->Kuafu.SetKuaFuPlayGoHome(std::string_view(sAccount));
      };
      env.MapBroadcast = [links](const std::string& sMsg, std::int32_t fc, std::int32_t bc, const std::string& sMap,
                                 const std::string& sName, const std::string& sId) {
        if (TUserEngine* u = links ? links->Users() : nullptr) u->SendBroadCastMsg(sMsg, fc, bc, sMap, sName, sId);
      };
    });
  }
  // Page texts, script lines, line notices and power formulas show the
  // values of their variable tags; the online players come from the user
  // engine.
  InstallTextVars();
  {
    IEngineLinks* links = parts.Links.get();
    TTextVarWorld world;
    world.UserCount = [links]() -> std::int32_t {
      TUserEngine* u = links ? links->Users() : nullptr;
      return u ? u->GetUserCount() : 0;
    };
    world.PlayerByUserID = [links](const std::string& sUserID) -> TPlayObject* {
      TUserEngine* u = links ? links->Users() : nullptr;
      IEnginePlayer* p = u ? u->GetPlayObject(sUserID) : nullptr;
      return p ? p->AsPlayObject() : nullptr;
    };
    world.OffLineCount = [links]() -> std::int32_t {
      TUserEngine* u = links ? links->Users() : nullptr;
      return u ? u->GetoffLineCount() : 0;
    };
    world.ServerStartTime = [links]() -> std::int64_t {
      TUserEngine* u = links ? links->Users() : nullptr;
      return u ? u->ServerStartTime() : 0;
    };
    SetTextVarWorld(std::move(world));
  }
  // The player's merchant requests reach the merchants through their rows.
  RegisterMerchantRows();
  // The guild and castle officials' own tags, after the common ones.
  InstallOfficialVarText();
  // NPC actions queued to players free their records when left unrun.
  RegisterNpcScriptMsgFreer();
  parts.Other = std::make_unique<TScriptServices>(parts.Other ? std::move(parts.Other) : MakePlaceholderOther());
  // The script loader wraps the data loader: made here when the data
  // loader's wiring has not run yet (it then leaves this one in place).
  if (!parts.Loader) WireLoaderParts(parts);
  parts.Loader = std::make_unique<TScriptLoader>(std::move(parts.Loader));
}

}  // namespace quarn
