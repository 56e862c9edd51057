// Wires the parts of the start-up that live above the engine: the world
// layer, the engine's links with their hooks into it, and the settings
// bridge. Whatever is not wired here gets its placeholder
// (engine/startup/Placeholders.cpp); see README.md.
#include <algorithm>
#include <memory>

#include "admin/console/AdminConsole.h"
#include "app/AppParts.h"
#include "lua/LuaParts.h"
#include "chat/ChatParts.h"
#include "chat/ChatServices.h"
#include "config/ConfigStore.h"
#include "engine/startup/EngineLinks.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "engine/startup/Placeholders.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/UserEngine.h"
#include "player/items/PlayItemUtil.h"
#include "engine/user/UserEngineServices.h"
#include "world/settings/WorldSettings.h"
#include "foundation/FileUtil.h"
#include "foundation/files/SideLists.h"
#include "foundation/records/DBRequests.h"
#include "items/host/ItemParts.h"
#include "items/mining/PileStoneMgr.h"
#include "magic/MagicServices.h"
#include "monsters/MonsterSubsystems.h"
#include "monsters/editor/MonsterDataConsole.h"
#include "admin/magic/MagicCatalogues.h"
#include "admin/magic/MagicDataManager.h"
#include "monsters/editor/MonsterDataManager.h"
#include "player/PlayerParts.h"
#include "script/ScriptParts.h"
#include "script/loaders/FrmDB.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/SystemNpcs.h"
#include "services/gift/GiftServices.h"
#include "social/SocialParts.h"
#include "social/PlayerSmall.h"
#include "social/castle/CastleParts.h"
#include "social/marriage/MarrayParts.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldParts.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

// AppDeathWorld.cpp
std::shared_ptr<void> InstallAppDeathWorld(IEngineLinks& links);
void InstallAppPlayerUse();  // AppPlayerUse.cpp
// AppPlayerSpells.cpp
void InstallAppPlayerSpells();
void InstallAppCustomMon();  // AppCustomMon.cpp
// AppChatItems.cpp
bool AppDropAnnounced(TCellItem* item);
std::string AppThrowItemHint();
void AppAddChatItem(TCellItem* item);
void InstallAppChatItems();
// AppRobots.cpp
void AppRobotRun();
void AppReloadRobot();
std::unique_ptr<IOtherServices> MakeRobotServices(std::unique_ptr<IOtherServices> inner);
// AppPets.cpp
IFrontEnginePets* InstallAppPets();
void WireAppPets(IEngineLinks* links);
std::unique_ptr<IOtherServices> MakePetServices(std::unique_ptr<IOtherServices> inner);
// AppSocial.cpp
void WireAppSocial(IEngineLinks* links);
void WireAppScriptSocial();
void WireAppCastle();  // AppCastle.cpp
void WireAppScriptActs(TServiceParts& parts);  // AppScriptActs.cpp
// AppGuilds.cpp
std::unique_ptr<IOtherServices> MakeGuildServices(std::unique_ptr<IOtherServices> inner);
void AppGuildManagerRun();
IGuildVarStore* AppFindGuildFromName(std::string_view sName);
void WireAppGuilds();
void WireAppScriptMarriage();  // AppMarriage.cpp
void WireAppScriptSeams();     // AppScriptSeams.cpp
void WireAppKuafu();           // AppKuafu.cpp
// AppGameStores.cpp
std::unique_ptr<IOtherServices> MakeGameStoreServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links);
void AppStoreMail(std::unique_ptr<TMailInfo> mail);
// AppHeroes.cpp
ICompanionFactory* AppCompanionFactory();
void WireAppHeroes(IEngineLinks* links);
void AppSaveHeroRcd(IWorldPlayer* hero);
void AppDelHeroObject(const std::string& sUserID);
// AppDummies.cpp
void WireAppDummies(IEngineLinks* links);
// AppGameLog.cpp
IChatLog* AppGameChatLog();
void WireAppGameLog();
std::unique_ptr<IOtherServices> MakeGameLogServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links);
// AppBans.cpp
IChatBanList* WireAppBans();
// AppAuction.cpp
void WireAppAuction();
std::unique_ptr<IOtherServices> MakeAuctionServices(std::unique_ptr<IOtherServices> inner);
// AppNotices.cpp
void WireAppNotices(IEngineLinks* links);
void AppNoticeListRun();
void AppNoticeListDue(TRunDue& due);
// AppConsole.cpp
void WireAppConsole();
std::unique_ptr<IOtherServices> MakeConsoleServices(std::unique_ptr<IOtherServices> inner, TServiceParts& parts);
// AppWebServices.cpp
std::unique_ptr<IOtherServices> MakeWebServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links);
void WireAppWebServices(IEngineLinks* links);
ILuaAccountCheck* AppWebLuaAccountCheck();
ILuaHttpPost* AppWebLuaHttpPost();
// AppKuafuLink.cpp
void WireAppKuafuLink();
std::unique_ptr<IOtherServices> MakeKuafuLinkServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links);
// AppTong.cpp
std::unique_ptr<IOtherServices> MakeTongServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links,
                                                 std::function<bool(std::uint32_t, std::uint64_t, void*)> post);
// AppTrading.cpp
void WireAppTrading(IEngineLinks* links);
void AppWendrixCheckMoney(std::int32_t kind, std::unique_ptr<TThreadWendrixMsg> rec);
void AppWendrixCheckItems(std::unique_ptr<TThreadWendrixMsg> rec);
std::unique_ptr<IGameDb> MakeGameDb(IEngineLinks* links,
                                    std::function<bool(std::uint32_t, std::uint64_t, void*)> postToFirstWorld);

namespace {

// The subsystems the world threads call, as far as they exist; the rest
// keep the placeholders of IWorldSubsystems. Each subsystem's issue adds
// its overrides here.
class TAppWorldSubsystems final : public TMonsterSubsystems {
 public:
  // The monsters take their definitions from the user engine's registries
  // (made by CreateUserEngine, before the world threads start).
  explicit TAppWorldSubsystems(IEngineLinks& links)
      : TMonsterSubsystems([&links]() -> TEngineRegistries* {
          TUserEngineServices* s = links.Services();
          return s ? &s->Registries : nullptr;
        }),
        m_links(links),
        m_deathWorld(InstallAppDeathWorld(links)) {}
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override { m_links.AddToSaveRcdList(std::move(rcd)); }
  IWorldNpc* RobotNPC() override { return RobotNpc(); }
  // The bare player of the calling world thread (player core).
  IWorldPlayer* NonePlayObject() override { return NoneWorldPlayer(); }
  // The online players of the user engine, as the world threads see them.
  IWorldPlayer* OnlinePlayer(const std::string& sUserID) override {
    TUserEngine* u = m_links.Users();
    return u ? WorldPlayerOf(u->GetPlayObject(sUserID)) : nullptr;
  }
  IWorldPlayer* OnlinePlayerByName(const std::string& sName) override {
    TUserEngine* u = m_links.Users();
    return u ? WorldPlayerOf(u->GetPlayObjectFromName(sName)) : nullptr;
  }
  IWorldPlayer* OnlinePlayerByAccount(const std::string& sAccount) override {
    for (IWorldPlayer* p : OnlinePlayers())
      if (SameTextAscii(p->Account(), sAccount)) return p;
    return nullptr;
  }
  std::vector<IWorldPlayer*> OnlinePlayers() override {
    std::vector<IWorldPlayer*> out;
    TUserEngine* u = m_links.Users();
    if (!u) return out;
    std::vector<IEnginePlayer*> list;
    u->GetPlayerList(list);
    for (IEnginePlayer* e : list)
      if (IWorldPlayer* p = WorldPlayerOf(e)) out.push_back(p);
    return out;
  }
  // The line notices of the service's side lists.
  std::shared_ptr<const std::vector<std::string>> LineNotices() override {
    if (TSideLists* lists = ServiceSideLists()) return lists->LineNoticeList();
    return IWorldSubsystems::LineNotices();
  }
  void SetViewRange(IWorldPlayer* player, std::int32_t range) override { SetPlayerViewRange(player, range); }
  void SendWorldBaroadCast(std::int32_t wIdent) override {
    if (TUserEngine* u = m_links.Users()) u->SendWorldBaroadCast(wIdent, 0, 0, 0, 0, {});
  }
  void SendWorldBaroadCastNums(std::int32_t wIdent, std::int64_t recog, std::int64_t param) override {
    if (TUserEngine* u = m_links.Users()) u->SendWorldBaroadCast(wIdent, recog, param, 0, 0, {});
  }
  void SendBroadCastMsg(const std::string& text) override {
    if (TUserEngine* u = m_links.Users()) u->SendBroadCastMsg(std::string_view(text));
  }
  // A system line of its kind to the ready players of this server.
  void SendBroadCastMsgType(const std::string& text, std::int32_t nType) override {
    if (TUserEngine* u = m_links.Users()) u->SendBroadCastMsg(std::string_view(text), static_cast<int>(nType));
  }
  void SendBroadCastMsgColor(const std::string& text, std::int32_t fColor, std::int32_t bColor,
                             std::int32_t nType) override {
    if (TUserEngine* u = m_links.Users()) u->SendBroadCastMsg(std::string_view(text), fColor, bColor, nType);
  }
  void SendBroadCastMsgOfFilter(const std::string& text, std::int32_t fColor, std::int32_t bColor,
                                std::int32_t nMsgType, const std::string& sSrcName, const std::string& sSrcID,
                                std::int32_t nSendMsgType) override {
    if (TUserEngine* u = m_links.Users())
      u->SendBroadCastMsgOfFilter(text, fColor, bColor, nMsgType, sSrcName, sSrcID, nSendMsgType);
  }
  void SendWorldBaroadCastBody(std::int32_t wIdent, const std::string& body) override {
    if (TUserEngine* u = m_links.Users()) u->SendWorldBaroadCast(wIdent, 0, 0, 0, 0, body);
  }
  void SendWorldCustomMsg(const std::string& text, std::int32_t fColor, std::int32_t bColor, std::int32_t x,
                          std::int32_t y, const std::string& map) override {
    if (TUserEngine* u = m_links.Users()) u->SendCustomMsg(text, fColor, bColor, x, y, map);
  }
  // Mining: the rests of dug spots end on the world threads' ticks.
  void PileStoneRun() override {
    if (TPileStoneMgr* m = PileStoneMgr()) m->Run();
  }
  // The chat lines queued on this world thread.
  void AssistRun() override { ChatAssistRun(); }
  // The timed notices (the user engine's notice list).
  void NoticeListRun() override { AppNoticeListRun(); }
  void TickDue(const TEnvirThread& thread, TRunDue& due) override {
    TMonsterSubsystems::TickDue(thread, due);
    AppNoticeListDue(due);
  }
  // Announced drops and the chat links that show them.
  bool DropAnnounced(TCellItem* item) override { return AppDropAnnounced(item); }
  std::string ThrowItemHint() override { return AppThrowItemHint(); }
  void AddChatItem(TCellItem* item) override { AppAddChatItem(item); }
  // The script robots (first world thread; reload by the thread's message).
  void RobotRun() override { AppRobotRun(); }
  void ReloadRobot() override { AppReloadRobot(); }
  // The group manager's check (every 5 s, whichever world thread ticks).
  void GroupExecute() override { SocialGroupExecute(); }
  // Heroes taken off their maps by the hero loop.
  void SaveHeroRcd(IWorldPlayer* hero, std::unique_ptr<TSaveRcd> /*rcd*/) override { AppSaveHeroRcd(hero); }
  void DelHeroObject(const std::string& sUserID) override { AppDelHeroObject(sUserID); }
  // The castle (g_Castle): its tick on its map's thread, sides, war area,
  // the palace's capture hook and the hiring of its defenders.
  TEnvirnoment* CastleEnvir() override { return CastleEnvirOfWorld(); }
  void CastleRun() override { CastleRunOfWorld(); }
  TCastleWarSide CastleWarSide(const void* guild) override { return CastleWarSideOfWorld(guild); }
  bool InCastleWarArea(TEnvirnoment* envir, std::int32_t x, std::int32_t y) override {
    return CastleInWarAreaOfWorld(envir, x, y);
  }
  IPalaceCastle* PalaceCastle(TEnvirnoment* envir) override { return CastlePalaceOfWorld(envir); }
  std::int32_t EnvirObjectCount(TEnvirnoment* envir) override {
    return std::max(0, TMonsterSubsystems::EnvirObjectCount(envir) - CastleUnitsOfWorld(envir));
  }
  void CastleHire(bool boArcher, std::int32_t index, IWorldPlayer* player) override {
    CastleHireOfWorld(boArcher, index, player);
  }
  // The guild timers (first world thread, once a second).
  void GuildManagerRun() override { AppGuildManagerRun(); }
  // The auction window's pushes (1120): the listed item's client form and
  // the protection after a bid.
  std::string AuctionItemView(const TPaimai& entry) override {
    return entry.SellItemObj ? UserItemToClient(*entry.SellItemObj, entry.UserID) : std::string();
  }
  std::int32_t PaiMaiProtectTime() override {
    const TGameConfig* c = g_DataConfig.Get();
    return c ? c->nPaiMaiProtectTime : 0;
  }
  // The wedding and divorce managers' passes (every world thread's tick).
  bool HasMarrayMgr() override { return HasMarrayMgrs(); }
  void MarrayExecute(std::uint64_t tick) override { MarrayExecuteTick(tick); }
  void DivorceExecute(std::uint64_t tick) override { DivorceExecuteTick(tick); }
  // 4416: the platform's gold steps of a player on this thread's maps.
  void WendrixCheckMoney(std::int32_t kind, std::unique_ptr<TThreadWendrixMsg> rec) override {
    AppWendrixCheckMoney(kind, std::move(rec));
  }
  // 4415: a platform listing takes the item from a seller on this thread's maps.
  void WendrixCheckItems(std::unique_ptr<TThreadWendrixMsg> rec) override { AppWendrixCheckItems(std::move(rec)); }

 private:
  IEngineLinks& m_links;
  // Death, drops and summoning of creatures answered by this process.
  std::shared_ptr<void> m_deathWorld;
};

}  // namespace

namespace {

// Every hook the engine's links take from the layers above, set in this
// one place: MakeEngineLinks keeps a copy, so a field set after it would
// be lost.
TEngineUpperHooks AppUpperHooks(TWorldParts* w) {
  TEngineUpperHooks upper;
  upper.PostToWorld = [w](std::int32_t nTid, std::uint32_t n, std::uint64_t l, void* p) {
    return w->PostToWorld(nTid, n, l, p);
  };
  upper.PostToFirstWorld = [w](std::uint32_t n, std::uint64_t l, void* p) { return w->PostToFirstWorld(n, l, p); };
  upper.StoreMail = &AppStoreMail;
  upper.FindGuildFromName = &AppFindGuildFromName;
  upper.Companions = AppCompanionFactory();
  upper.Pets = InstallAppPets();
  return upper;
}

}  // namespace

void WireAppParts(TServiceParts& parts) {
  auto world = std::make_unique<TWorldParts>();
  TWorldParts* w = world.get();
  // The players come from the player core.
  InstallPlayerCore();
  InstallAppPlayerUse();  // the buff table as the item use sees it
  InstallAppPlayerSpells();
  InstallAppCustomMon();
  InstallAppChatItems();
  parts.Links = MakeEngineLinks(&PlayerFactory(), AppUpperHooks(w));
  // The player's look-ups of other online players by account id.
  {
    IEngineLinks* links = parts.Links.get();
    SetPlayOnlineLookup([links](const std::string& sUserID) -> TPlayObject* {
      TUserEngine* u = links->Users();
      IEnginePlayer* e = u ? u->GetPlayObject(sUserID) : nullptr;
      return e ? e->AsPlayObject() : nullptr;
    });
  }
  // The log-on level from the administrator list.
  {
    IEngineLinks* links = parts.Links.get();
    PlayerFactory().SetLogonPermission([links](const std::string& sChrName, const std::string& sLoginIP) {
      TUserEngine* u = links->Users();
      return u ? u->LogonPermission(sChrName, sLoginIP) : static_cast<std::uint8_t>(g_DataConfig->nStartPermission & 0xFF);
    });
  }
  // Groups and trading: rows, hooks and the online look-ups.
  WireAppSocial(parts.Links.get());
  WireAppHeroes(parts.Links.get());
  WireAppDummies(parts.Links.get());
  WireAppPets(parts.Links.get());
  // The world threads reach the links through these subsystems; they are
  // stopped before the links go (StopService, or main after its loop).
  world->InstallSubsystems(std::make_unique<TAppWorldSubsystems>(*parts.Links));
  parts.World = std::move(world);
  // Every settings copy the store publishes reaches the maps and the
  // ability block, from the first load on.
  BridgeWorldSettings(g_DataConfig);
  // The item objects of the service start and stop.
  WireItemParts(parts);
  // The data loader (FrmDB) with the program's user engine.
  WireLoaderParts(parts);
  // The script vocabulary tables and the Lua lists.
  WireScriptParts(parts);
  InstallLuaHost();  // every NPC Lua state gets the host's function table
  WireAppScriptSocial();  // the group side of the script's social links
  WireAppGuilds();        // the guild load step and the guilds' script variables
  WireAppScriptMarriage();  // marriage, divorce and titles for the scripts
  WireAppScriptSeams();     // guild records, pets, hero, money and points for the scripts
  // The SQL worker of the game database (home server only).
  parts.Db = MakeGameDb(parts.Links.get(),
                        [w](std::uint32_t n, std::uint64_t l, void* p) { return w->PostToFirstWorld(n, l, p); });
  // The spell subsystem's service objects (the per-skill settings).
  parts.Other = MakeMagicServices(parts.Other ? std::move(parts.Other) : MakePlaceholderOther());
  // The bare players of the world threads.
  parts.Other = MakePlayerServices(std::move(parts.Other));
  // The group manager, made with the managers.
  parts.Other = MakeSocialServices(std::move(parts.Other));
  // The castle: made, loaded, reloaded and saved with the service.
  InstallCastleParts();
  InstallPlayerSmallServices();  // stack split, creature list, gate states
  SetLoaderCastleInitialize(&CastleInitializeLoad);
  WireAppCastle();  // the script's castle tests, actions and texts
  WireAppScriptActs(parts);  // the script's guild, castle, mail and outside-service actions
  WireAppKuafu();            // the scripts' and skills' messages to the cross server
  parts.Other = MakeCastleServices(std::move(parts.Other));
  parts.Other = MakeGuildServices(std::move(parts.Other));  // g_GuildManager
  parts.Other = MakePetServices(std::move(parts.Other));  // the pet level table
  // The chat processor (g_AssistThread) and the command table.
  IEngineLinks* links = parts.Links.get();
  parts.Other = MakeRobotServices(std::move(parts.Other));
  {
    TCommandLinks cmdLinks;
    cmdLinks.UserCmds = [links]() -> TLockedStringList* {
      TUserEngineServices* s = links->Services();
      return s ? &s->Registries.GetUserCMDlst() : nullptr;
    };
    cmdLinks.Loader = [&parts]() -> IDataLoader* { return parts.Loader.get(); };
    parts.Other = MakeChatServices(std::move(parts.Other), [links] { return links->Users(); }, std::move(cmdLinks),
                                   AppGameChatLog(), WireAppBans());
  }
  // The game-log client (g_Quarnlog) and the seams that record through it.
  WireAppGameLog();
  parts.Other = MakeGameLogServices(std::move(parts.Other), links);
  // The cross-server link (g_Kuafu, home server) and the seams that send through it.
  WireAppKuafuLink();
  parts.Other = MakeKuafuLinkServices(std::move(parts.Other), links);
  // The zone-interconnect client (g_TongClient): the key store and the
  // file and gate service; its answers go to the first world thread and
  // the players' map threads.
  parts.Other = MakeTongServices(std::move(parts.Other), links,
                                 [w](std::uint32_t n, std::uint64_t l, void* p) { return w->PostToFirstWorld(n, l, p); });
  // The key/value stores, the player directory and the resource store.
  parts.Other = MakeGameStoreServices(std::move(parts.Other), links);
  // The gift codes: the gift worker, the gift table and their answers.
  parts.Other = MakeGiftServices(std::move(parts.Other));
  // The platform trading's log-on settlement and the map threads' gold steps.
  WireAppTrading(links);
  // The timed notices: the console's requests reach them on the main loop.
  WireAppNotices(links);
  // The back-office console (g_QuarnConsole) and the recharge worker.
  WireAppConsole();
  parts.Other = MakeConsoleServices(std::move(parts.Other), parts);
  // The web workers, the anti-cheat workers and the one-shot web requests,
  // with the seams that reach them.
  WireAppWebServices(links);
  parts.Other = MakeWebServices(std::move(parts.Other), links);
  // The auction list (g_PaimaiList): made and run with the services, its
  // log-on red point row and step.
  WireAppAuction();
  parts.Other = MakeAuctionServices(std::move(parts.Other));
  // The Lua host's start step.
  parts.Other = MakeLuaServices(std::move(parts.Other));
  // Online players, engine-wide sends and mail for the host functions, and
  // the account-check and HTTP post workers.
  WireLuaHostWorld(links, AppWebLuaAccountCheck(), AppWebLuaHttpPost());
  // The monster sheet editor's forms on the web console.
  RegisterMonsterDataConsoleRoutes(&MonData);
  // The administrator's forms (skill settings, ...) on the web console.
  RegisterAdminConsole(parts);
}

void CreateEditorModels() {
  CreateMonData();
  magicedit::CreateMagicData();
  magicedit::CreateMagicCatalogues();
}

void FreeEditorModels() {
  magicedit::FreeMagicCatalogues();
  magicedit::FreeMagicData();
  FreeMonData();
}

}  // namespace quarn
