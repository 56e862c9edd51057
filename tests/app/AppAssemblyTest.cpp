// The real assembly: the program's wiring (WireAppParts) started in this
// process on a copy of the sample world, with the database-server and
// session-server doubles as its peers. Every seam of the links structs
// that the layers above install must be set by the assembly itself (this
// test installs nothing), except the fields of the subsystems not built
// yet, listed by name; the death world's and the map events' answers must
// come from the real providers, not the stand-ins that log "not present".
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "admin/console/AdminConsole.h"
#include "admin/monitor/MonitorForms.h"
#include "admin/lists/ListForms.h"
#include "admin/magic/MagicCatalogues.h"
#include "admin/magic/MagicDataManager.h"
#include "admin/paramform/game/GameConfigForm.h"
#include "admin/skill/SkillConfigForm.h"
#include "monsters/MonManage.h"
#include "app/AppParts.h"
#include "engine/console/ConsoleRoutes.h"
#include "chat/AssistThread.h"
#include "chat/ChatParts.h"
#include "chat/ChatServices.h"
#include "database/worker/DbBans.h"
#include "social/market/PaimaiList.h"
#include "companions/hero/HeroWorld.h"
#include "database/worker/DbSort.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/MainWindowLoop.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/UserEngine.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/NeverRepeat.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/ScriptKeyValue.h"
#include "foundation/globals/StringLists.h"
#include "foundation/records/ItemViews.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/records/UserItem.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/BagOwner.h"
#include "foundation/records/BuffRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/buff/Buff.h"
#include "player/PlayObject.h"
#include "items/exabil/ItemExAbil.h"
#include "items/host/ItemParts.h"
#include "config/ConfigStore.h"
#include "engine/startup/MainRunThread.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "lua/world/LuaHostWorld.h"
#include "script/actions/SkillActions.h"
#include "script/actions/SocialActs.h"
#include "links/gamelog/ClientLogger.h"
#include "links/tong/TongClient.h"
#include "monsters/editor/MonsterDataManager.h"
#include "player/PlayOperate.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/VarActions.h"
#include "script/actions/VarKit.h"
#include "script/conditions/CondReads.h"
#include "script/dispatch/DispatchKit.h"
#include "script/dispatch/DispatchParts.h"
#include "database/worker/DbMoves.h"
#include "player/PlayMoves.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildManager.h"
#include "social/WendrixSale.h"
#include "../engine/PlayerDouble.h"
#include "player/PlayerParts.h"
#include "support/CaptureLog.h"
#include "support/ConsoleClient.h"
#include "support/DBServerDouble.h"
#include "support/HttpTestServer.h"
#include "support/LogServerDouble.h"
#include "support/ServerProcess.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "support/TongStoreDouble.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/Event.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {
// AppGameDb.cpp: the ranking step's hooks as the game database installs them.
TIniSortHooks AppIniSortHooks(std::function<bool(std::uint32_t, std::uint64_t, void*)> postToFirstWorld,
                              TSortResults* results);
// AppTong.cpp: the scripts' door to the zone-interconnect client, and the client.
IScriptTongClient* AppTongDoor();
std::shared_ptr<TTongClient> AppTongClient();
}  // namespace quarn

namespace quarn::test {
namespace {

// One seam of a links struct: its name and whether it is set.
struct AppSeam {
  const char* name;
  bool set;
};
#define QUARN_APP_SEAM(s, f) AppSeam{#f, static_cast<bool>((s).f)}

// Every field of these structs is one std::function: a field added later
// changes the size and fails here until it is listed below.
template <class T>
constexpr std::size_t AppSeamCount() {
  return sizeof(T) / sizeof(std::function<void()>);
}

// The fields of the subsystems not built yet: the cross-server link, the
// game-log client, the web services, the gift list, the auction house list,
// the back-office console, recharge, the trading platform and the zone
// interconnect. The list shrinks as they land.
const std::set<std::string>& AppUnbuiltSeams() {
  static const std::set<std::string> unbuilt = {};
  return unbuilt;
}

::testing::AssertionResult AllSet(const char* structName, const std::vector<AppSeam>& seams, std::size_t expected) {
  if (seams.size() != expected)
    return ::testing::AssertionFailure() << structName << ": " << seams.size() << " fields listed, the struct has "
                                         << expected;
  std::string missing;
  for (const AppSeam& s : seams) {
    const std::string full = std::string(structName) + "::" + s.name;
    const bool unbuilt = AppUnbuiltSeams().count(full) != 0;
    if (!s.set && !unbuilt) missing += " " + full;
    if (s.set && unbuilt) missing += " " + full + "(set: take it off the unbuilt list)";
  }
  if (!missing.empty()) return ::testing::AssertionFailure() << "not installed by the assembly:" << missing;
  return ::testing::AssertionSuccess();
}

bool SpokeNotPresent(const CaptureLog& log, std::string* which = nullptr) {
  for (const auto& l : log.Lines())
    if (l.text.find("not present") != std::string::npos) {
      if (which) *which = l.text;
      return true;
    }
  return false;
}

// The sample world copied into a program directory whose peers are the
// doubles; the process's globals as the program makes them. One start for
// the suite (the process-wide seams are installed once, as in the program).
struct AppAssemblyWorld {
  AppAssemblyWorld() {
    std::filesystem::copy(SourceDir() / "sample", dir.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::string text = dir.Read("Setup.json");
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    nlohmann::json setup = nlohmann::json::parse(text);
    setup["Iocp-Service"]["IOCPIpaddr"] = "127.0.0.1";
    setup["Iocp-Service"]["IOCPPort"] = FreeTcpPort();
    setup["DGate-Service"]["DataIpaddr"] = "127.0.0.1";
    setup["DGate-Service"]["DataPort"] = db.Port();
    setup["Ssid-Service"]["SSIDIpaddr"] = "127.0.0.1";
    setup["Ssid-Service"]["SSIDPort"] = ids.Port();
    setup["Logger-Service"]["LoggerIp"] = "127.0.0.1";
    setup["Logger-Service"]["LoggerPort"] = logd.Port();
    setup["Console-Service"]["ConsolePort"] = consolePort;
    setup["Console-Service"]["ConsoleSecret"] = kConsoleTestSecret;
    setup["Web-Console"]["WebConsolePort"] = 0;
    // The web workers' outside services: the loopback server below.
    web.On("/game-beat/beat/yidun/v1/beat", THttpTestReply{200, R"({"code":200,"data":{"isDetected":1}})"});
    web.On("/lua", THttpTestReply{200, "ok"});
    setup["Web-Service"]["DeviceCheckUrl"] = web.BaseUrl();
    dir.Write("Setup.json", "\xEF\xBB\xBF" + setup.dump(2));
    std::filesystem::permissions(dir / "Setup.json",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    SetProgramDir(dir.path());
    g_boExitServer = false;
    boStartReady = false;
    InitUnitGlobals();
    OpenNumberMarks();
    CreateEditorModels();
    WireAppParts(parts);
    frm = std::make_unique<TFrmMain>(parts, loop);
    frm->FormCreate();
    frm->StartTimerTimer();
  }
  ~AppAssemblyWorld() {
    // Nobody is online: the ordered stop runs at once.
    if (frm && frm->Stage() == TServerStage::Serving) frm->CloseRequest(true, false, "test", true);
    if (parts.World) parts.World->StopWorldThreads();
    if (parts.World) parts.World->FreeMaps();
    frm.reset();
    SaveNumberMarks();
    CloseNumberMarks();
    FreeEditorModels();
    FinalUnitGlobals();
    SetProgramDir({});
    std::filesystem::current_path(oldCwd);
    g_boExitServer = false;
    boStartReady = false;
  }

  TempDir dir;
  int consolePort = FreeTcpPort();
  DBServerDouble db;
  SessionServerDouble ids;
  LogServerDouble logd;
  THttpTestServer web;
  std::filesystem::path oldCwd;
  TMainWindowLoop loop;
  TServiceParts parts;
  std::unique_ptr<TFrmMain> frm;
};

class AppAssembly : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { world = new AppAssemblyWorld(); }
  static void TearDownTestSuite() {
    delete world;
    world = nullptr;
  }
  void SetUp() override { frm = world->frm.get(); }
  static AppAssemblyWorld* world;
  TFrmMain* frm = nullptr;
};
AppAssemblyWorld* AppAssembly::world = nullptr;

TEST_F(AppAssembly, EverySeamOfTheLinksStructsIsInstalledByTheRealParts) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);

  const std::shared_ptr<const TEnvSocial> env = EnvSocial();
  const TEnvSocial& e = *env;
  EXPECT_TRUE(AllSet("TEnvSocial",
                     {QUARN_APP_SEAM(e, GroupOf), QUARN_APP_SEAM(e, PlayerByAccount),
                      QUARN_APP_SEAM(e, GuildMemberAccounts), QUARN_APP_SEAM(e, KuafuGoHome),
                      QUARN_APP_SEAM(e, HumVarRank), QUARN_APP_SEAM(e, GuildVarValues), QUARN_APP_SEAM(e, SendKuafu),
                      QUARN_APP_SEAM(e, MapBroadcast), QUARN_APP_SEAM(e, LeaveGroup), QUARN_APP_SEAM(e, SendGroupMsg),
                      QUARN_APP_SEAM(e, FindGuild), QUARN_APP_SEAM(e, SetGuildPoint), QUARN_APP_SEAM(e, GuildMemberMax),
                      QUARN_APP_SEAM(e, SetGuildMemberMax), QUARN_APP_SEAM(e, GuildMemberCount),
                      QUARN_APP_SEAM(e, SecChiefName), QUARN_APP_SEAM(e, ChangeRank),
                      QUARN_APP_SEAM(e, DelGuildMember), QUARN_APP_SEAM(e, GuildMapMove), QUARN_APP_SEAM(e, DelGuild),
                      QUARN_APP_SEAM(e, GuildMaxExp), QUARN_APP_SEAM(e, SetGuildMaxExp),
                      QUARN_APP_SEAM(e, OpenGuildStorage), QUARN_APP_SEAM(e, GuildCalcLevel),
                      QUARN_APP_SEAM(e, GuildSetExp), QUARN_APP_SEAM(e, SetGuildContri), QUARN_APP_SEAM(e, ReqMarray),
                      QUARN_APP_SEAM(e, ReqDivorce), QUARN_APP_SEAM(e, InitMarray), QUARN_APP_SEAM(e, MarrayAgree),
                      QUARN_APP_SEAM(e, DivorceAgree), QUARN_APP_SEAM(e, TransToSpouse),
                      QUARN_APP_SEAM(e, CastleAddAttackerAll), QUARN_APP_SEAM(e, CastleReset),
                      QUARN_APP_SEAM(e, GuildLevel), QUARN_APP_SEAM(e, GuildExp), QUARN_APP_SEAM(e, GuildPlayerValue),
                      QUARN_APP_SEAM(e, CastleSiege), QUARN_APP_SEAM(e, MarryOtherName),
                      QUARN_APP_SEAM(e, DivorceOtherName), QUARN_APP_SEAM(e, MarryPrices)},
                     AppSeamCount<TEnvSocial>()));

  const TCondReads& r = CondReads();
  EXPECT_TRUE(AllSet("TCondReads",
                     {QUARN_APP_SEAM(r, FindGuild), QUARN_APP_SEAM(r, GuildMemberCount),
                      QUARN_APP_SEAM(r, GuildMemberMax), QUARN_APP_SEAM(r, NpcCastle),
                      QUARN_APP_SEAM(r, NpcCastleRelation), QUARN_APP_SEAM(r, InCastleWarSecret),
                      QUARN_APP_SEAM(r, InCastleWarPalace), QUARN_APP_SEAM(r, MarrayRingName),
                      QUARN_APP_SEAM(r, ReqMarray), QUARN_APP_SEAM(r, ReqDivorce), QUARN_APP_SEAM(r, TakeOffRing),
                      QUARN_APP_SEAM(r, TakeOnRing), QUARN_APP_SEAM(r, HasTitle), QUARN_APP_SEAM(r, TitleCount),
                      QUARN_APP_SEAM(r, PetCount), QUARN_APP_SEAM(r, Pet), QUARN_APP_SEAM(r, CurPetIdx),
                      QUARN_APP_SEAM(r, Hero), QUARN_APP_SEAM(r, MoneyCount), QUARN_APP_SEAM(r, BindMoneyCount)},
                     AppSeamCount<TCondReads>()));

  const TDispatchWorld w = DispatchWorld();
  EXPECT_TRUE(AllSet("TDispatchWorld",
                     {QUARN_APP_SEAM(w, OnlinePlayers), QUARN_APP_SEAM(w, PlayerByName),
                      QUARN_APP_SEAM(w, MonNameFromID), QUARN_APP_SEAM(w, MonLooks), QUARN_APP_SEAM(w, Merchants),
                      QUARN_APP_SEAM(w, WorldTopChat), QUARN_APP_SEAM(w, GroupGotoLabel),
                      QUARN_APP_SEAM(w, GuildGotoLabel), QUARN_APP_SEAM(w, MapGotoLabel),
                      QUARN_APP_SEAM(w, SendWendrixType)},
                     AppSeamCount<TDispatchWorld>()));

  const TVarDbLink vdb = VarDb();
  EXPECT_TRUE(AllSet("TVarDbLink",
                     {QUARN_APP_SEAM(vdb, Ranked), QUARN_APP_SEAM(vdb, SortHumVar), QUARN_APP_SEAM(vdb, ClearVar)},
                     AppSeamCount<TVarDbLink>()));
  // SORTHUMVAR over every character reaches the game database's ranking.
  std::vector<std::pair<std::string, std::string>> sets{{"stale", "1"}};
  ASSERT_TRUE(vdb.SortHumVar);
  EXPECT_TRUE(vdb.SortHumVar("NOBODYHOLDSTHIS", "S$K", "N$V", 3, 1, sets));
  EXPECT_TRUE(sets.empty());

  const TIniSortHooks sort = AppIniSortHooks(nullptr, nullptr);
  EXPECT_TRUE(AllSet("TIniSortHooks",
                     {QUARN_APP_SEAM(sort, defs), QUARN_APP_SEAM(sort, filterFile), QUARN_APP_SEAM(sort, lowLevel),
                      QUARN_APP_SEAM(sort, highLevel), QUARN_APP_SEAM(sort, guildName),
                      QUARN_APP_SEAM(sort, refreshed)},
                     AppSeamCount<TIniSortHooks>()));

  const THeroWorld& h = HeroWorld();
  EXPECT_TRUE(AllSet("THeroWorld",
                     {QUARN_APP_SEAM(h, RegenHero), QUARN_APP_SEAM(h, SaveHero), QUARN_APP_SEAM(h, LoadHero),
                      QUARN_APP_SEAM(h, HeroOfMaster), QUARN_APP_SEAM(h, OnlinePlayer), QUARN_APP_SEAM(h, FindMonster)},
                     AppSeamCount<THeroWorld>()));

  EXPECT_TRUE(static_cast<bool>(EnvirServices().StdItemName));
}

// The guild manager of the assembly answers the guild seams, and a guild
// keeps its own script key/value lists.
TEST_F(AppAssembly, GuildSeamsReachTheGuildManager) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  TGuildManager* m = GuildManager();
  ASSERT_NE(m, nullptr);
  auto owned = std::make_unique<TGUild>("Wolves");
  owned->sGuildID = "{AA000000-0000-4000-8000-000000000125}";
  owned->btGuildLevel = 3;
  TGUild* g = m->Adopt(std::move(owned));
  const std::shared_ptr<const TEnvSocial> env = EnvSocial();
  ASSERT_TRUE(env->FindGuild);
  EXPECT_EQ(env->FindGuild("wolves"), g);
  EXPECT_EQ(env->GuildLevel(*g), 3);
  env->GuildSetExp(*g, "=", 40);
  EXPECT_EQ(env->GuildExp(*g), 40);
  ASSERT_TRUE(CondReads().FindGuild);
  EXPECT_EQ(CondReads().FindGuild("WOLVES"), g);
  IScriptGuildVars* vars = VarGuilds().FindByName ? VarGuilds().FindByName("Wolves") : nullptr;
  ASSERT_NE(vars, nullptr);
  EXPECT_EQ(vars->ScripKeyValue(), g->ScripKeyValue());
  EXPECT_NE(g->ScripKeyValue(), nullptr);
}

// The death world and the map events answer from the real providers: no
// stand-in speaks, the drop limits of the sample's list count, a blessed
// item gives its fragment set, and a confinement draws its border.
TEST_F(AppAssembly, DeathWorldAndMapEventsAnswerFromTheRealProviders) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  CaptureLog log;
  ICreatureDeathWorld& dw = CreatureDeathWorld();
  dw.SendWorldMsg(R"({"Type":15,"Msg":"x","FColor":0,"BColor":0})");
  dw.QuestClick(nullptr, nullptr);
  EXPECT_NE(dw.TakeDropLimit("no such item, never limited"), TDropLimitAnswer::Refused);
  TUserItem item;
  TItemExtAbilObj* bless = g_ItemExAbil().GetItemFragment(item, true);
  ASSERT_NE(bless, nullptr);
  g_ItemExAbil().ChangeFragmentValue(item, '=', 0, 30);
  g_ItemExAbil().ChangeFragmentValue(item, '=', 1, 2);
  g_ItemExAbil().ChangeFragmentValue(item, '=', 2, 5);
  std::int32_t remain = 0, frag = 0, rule = 0;
  ASSERT_TRUE(dw.GetItemFragment(item, remain, frag, rule));
  EXPECT_EQ(remain, 30);
  EXPECT_EQ(frag, 2);
  EXPECT_EQ(rule, 5);
  dw.ChangeFragmentValue(item, 12);
  ASSERT_TRUE(dw.GetItemFragment(item, remain, frag, rule));
  EXPECT_EQ(remain, 18);

  TMapManager* maps = EnvirMapManager();
  ASSERT_NE(maps, nullptr);
  TEnvirnoment* map = maps->FindMap("0");
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->EventManage);
  // On the map's own world thread, as the confinement runs.
  TEnvirThread* thread = EnvirThreadOf(map);
  ASSERT_NE(thread, nullptr);
  std::promise<std::pair<std::int32_t, std::int32_t>> counted;
  std::future<std::pair<std::int32_t, std::int32_t>> counts = counted.get_future();
  thread->Async([map, &counted] {
    const std::int32_t before = map->EventManage->EventCount();
    CreatureWorld().NewSafeZoneEX(map, 10, 10, 2, 60000);
    counted.set_value({before, map->EventManage->EventCount()});
  });
  ASSERT_EQ(counts.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const auto [before, after] = counts.get();
  EXPECT_EQ(after - before, 16);  // the border of a 5 x 5 square

  std::string which;
  EXPECT_FALSE(SpokeNotPresent(log, &which)) << which;
}

// The log-on steps of the assembly run in their fixed order, whatever
// order their owners were wired in.
TEST_F(AppAssembly, LogonStepsRunInTheirFixedOrder) {
  const std::vector<std::string> expected = {
      "movement and combat intervals",
      "CalcSpeed and amulet counts",
      "marriage (InitSpd, CheckOnline)",
      "CheckDenyLogon",
      "CheckMaster",
      "RefreshSelfFeature",
      "map gate states (GetAllGateStates)",
      "OnlineCheckGroup",
      "guild log-on (SetMemberLastLoginTime, MasterOnLine)",
      "LoadFriend, LoadBlack, LoadRevenge",
      "QueryNewMail",
      kAppBuffLogonStep,
      "game-log login record",
      "platform sale settlement (SetPlayMoney)",
      "platform visit check (TM_CHECKCANVISIT)",
      "recharge check (TM_CHARGECHECK)",
      "anti-cheat slot",
      "auction red point (RM_RedPoint)",
      "open moves settled",
  };
  EXPECT_EQ(PlayStepNames(TPlayStepKind::Logon), expected);
}

// The moves across two stores: each kind's step and the record's load
// reach the game database's worker (its move ledger made at the start).
TEST_F(AppAssembly, MoveSeamsAreInstalled) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  for (const char* kind : {kMoveMail, kMoveMailTake, kMoveGuild, kMoveGuildStore, kMoveGuildTake, kMoveDeal, kMovePaimai})
    EXPECT_TRUE(MoveKindKnown(kind)) << kind;
  EXPECT_TRUE(MoveLedgerReady());
  EXPECT_TRUE(MoveStoreLinked());
}

// A player's saved buffs come back at its log-on: the step the assembly
// registers reads the saved text into the player's real buff table, and a
// transparency whose buff is not kept over a log-out ends there.
TEST_F(AppAssembly, SavedBuffsComeBackAtTheLogon) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  const std::vector<std::string> on = PlayStepNames(TPlayStepKind::Logon);
  EXPECT_NE(std::find(on.begin(), on.end(), kAppBuffLogonStep), on.end());
  auto kept = std::make_shared<TBuffInfo>();
  kept->iBuffId = 19990;
  kept->iMaxOverLap = 1;
  kept->ttBuffTimeType.iSaveType = 1;
  PublishBuffInfos({kept});
  ASSERT_EQ(FindBuffInfo(STATE_TRANSPARENT), nullptr);  // no row: transparency is not kept
  TPlayObject p(false);
  p.m_sCharName = "buffed";
  p.m_sUserID = "U_buffed";
  p.SetSaveVar(kBuffSaveField, "19990=0#1#0#3=7#");
  p.m_wStatusTimeArr[STATE_TRANSPARENT] = 5000;
  AppBuffLogon(p);
  auto* table = dynamic_cast<TBuff*>(p.Buff());
  ASSERT_NE(table, nullptr);
  const TBuffState* s = table->FindBuffState(19990);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->tOverTime, 0);  // a permanent buff stays permanent
  ASSERT_EQ(s->arrAbil.size(), 1u);
  EXPECT_EQ(s->arrAbil[0].nParam2, 7);
  EXPECT_EQ(p.m_wStatusTimeArr[STATE_TRANSPARENT], 0);
}

// The game-log client is made and started by the start (the settings name
// a log server) and every layer's seam into it is installed: the records
// reach it, no stand-in speaks.
TEST_F(AppAssembly, GameLogSeamsAreInstalled) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  // Started: the settings name a log server.
  ASSERT_NE(g_Quarnlog.load(), nullptr);
  EXPECT_TRUE(g_Quarnlog.load()->Accepting());
  const TScriptActLog act = DispatchActLog();
  EXPECT_TRUE(static_cast<bool>(act.LogAct));
  EXPECT_TRUE(static_cast<bool>(act.LogDiyMsg));
  EXPECT_NE(NewHumanStartLog(), nullptr);  // a new character's start-point record
  const std::vector<std::string> out = PlayStepNames(TPlayStepKind::LogonOut);
  EXPECT_NE(std::find(out.begin(), out.end(), "game-log logout record"), out.end());
  CaptureLog log;
  ICreatureDeathWorld& dw = CreatureDeathWorld();
  dw.GoldLog(nullptr, 10, 20, "x");
  dw.BossDie(nullptr, nullptr);
  dw.HumDie(nullptr, nullptr);
  dw.ItemLog(TDropLogRec{});
  WriteItemLog(TItemLogRec{});
  WriteGoldLog(TGoldLogRec{});
  std::string which;
  EXPECT_FALSE(SpokeNotPresent(log, &which)) << which;
}

// The trip's messages (40000-40100) have the cross-server rows, the
// visitor's steps are registered, the start record's builder is set (the
// manager no longer logs that it is missing), and the item views on the
// cross server read the item extras store, not a stand-in.
TEST_F(AppAssembly, CrossServerMessagesAndStoresAreWired) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  for (const std::int32_t id : {GM_KUAFU_PICKUP, GM_KUAFU_ADVABIL, GM_KUAFU_BUFFCHANGE, GM_TO_KUAFU_OBJ}) {
    const TPlayOperateEntry* row = FindPlayOperate(id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_EQ(row->sSubsystem, nullptr) << id;
  }
  const std::vector<std::string> run = PlayStepNames(TPlayStepKind::Run);
  EXPECT_NE(std::find(run.begin(), run.end(), "cross-server visitor's login label"), run.end());
  const std::vector<std::string> out = PlayStepNames(TPlayStepKind::LogonOut);
  EXPECT_NE(std::find(out.begin(), out.end(), "cross-server visitor's item extras"), out.end());
  ASSERT_NE(g_KuaFuAbil, nullptr);
  ASSERT_NE(g_KuaFuVal, nullptr);
  CaptureLog log;
  TItemExAbilRec rec;
  rec.nMakeIndex = 77;
  rec.Group[0].sTitle = "t";
  ASSERT_TRUE(g_KuaFuAbil->AddItemAdv("AppAsmVisitor", rec));
  EXPECT_NE(ItemViewHost().CrossServerExAbil("AppAsmVisitor_77").find("\"abil\""), std::string::npos);
  g_KuaFuAbil->ClearItemAdv("AppAsmVisitor");
  std::string which;
  EXPECT_FALSE(SpokeNotPresent(log, &which)) << which;
}

// The back-office console listens at ConsolePort and serves on the main
// window's loop; the recharge worker's seams are the real ones: the
// RM_PAYLIST row, the log-off's give-back and the settings load.
TEST_F(AppAssembly, ConsoleAndRechargeSeamsAreInstalled) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  const TPlayOperateEntry* row = FindPlayOperate(RM_PAYLIST);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->sSubsystem, nullptr);
  const std::vector<std::string> out = PlayStepNames(TPlayStepKind::LogonOut);
  EXPECT_NE(std::find(out.begin(), out.end(), "recharge lists given back"), out.end());
  // The request is served when this thread runs the main window's loop
  // (once in the program: the loop stays quit). The platform trading's
  // requests ride along: an offline withdrawal is queued to the trading
  // worker (answered 2), an offline seller's lock refused, the account
  // change queued to the game database worker; so do the command set's.
  CaptureLog cmdLog;
  const std::vector<std::string> commands = {
      R"({"msgid":2003,"on":0,"command":"checkplayer","userid":"nobody"})",
      R"({"msgid":2003,"on":0,"command":"reloadxls","id":7})",
      R"({"msgid":2003,"on":1,"rolename":"nobody","command":"playerlv"})",
  };
  ConsoleReply reply, gifts;
  std::vector<ConsoleReply> trading, replies;
  std::thread client([&] {
    reply = ConsoleAsk(static_cast<std::uint16_t>(world->consolePort), {ConsoleWithSecret(R"({"msgid":2008})", kConsoleTestSecret)});
    // The gift list reload reaches the gift services.
    gifts = ConsoleAsk(static_cast<std::uint16_t>(world->consolePort), {ConsoleWithSecret(R"({"msgid":2017})", kConsoleTestSecret)});
    for (const char* r : {R"({"msgid":2013,"sUserID":"nobody","sOrder":"asm-1"})",
                          R"({"msgid":2012,"sUserID":"nobody","sOrder":"asm-2","nCount":1,"nID":1})",
                          R"({"msgid":2025,"sUserID":"nobody","sAccount":"acc"})"})
      trading.push_back(ConsoleAsk(static_cast<std::uint16_t>(world->consolePort), {ConsoleWithSecret(r, kConsoleTestSecret)}));
    for (const std::string& r : commands)
      replies.push_back(ConsoleAsk(static_cast<std::uint16_t>(world->consolePort), {ConsoleWithSecret(r, kConsoleTestSecret)}));
    world->loop.Quit();
  });
  world->loop.Run();
  client.join();
  EXPECT_TRUE(reply.closed);
  EXPECT_EQ(reply.bytes, "0");  // nobody online
  EXPECT_EQ(gifts.bytes, "ok");
  EXPECT_FALSE(g_boGetGiftList.load());  // no gift worker here: the request ends at once
  ASSERT_EQ(trading.size(), 3u);
  // The console answers in GBK.
  EXPECT_EQ(GbkToUtf8(trading[0].bytes), R"({"state":2,"msg":"执行成功！"})");
  EXPECT_EQ(GbkToUtf8(trading[1].bytes), R"({"state":0,"msg":"货币不足！"})");
  EXPECT_EQ(GbkToUtf8(trading[2].bytes), R"({"state":2,"msg":"执行成功！"})");
  // The back-office command set answers the command requests; an offline
  // level goes to the SQL worker (no such character there).
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(GbkToUtf8(replies[0].bytes), R"({"state":0,"data":"离线"})");
  EXPECT_EQ(replies[1].bytes, R"({"state":1})");
  EXPECT_EQ(GbkToUtf8(replies[2].bytes), R"({"state":0,"data":"请求超时"})");
  std::string said;
  EXPECT_FALSE(SpokeNotPresent(cmdLog, &said)) << said;
  CaptureLog log;
  world->parts.Loader->RunLoad(TLoadId::LoadReChargeConfig);
  std::string which;
  EXPECT_FALSE(SpokeNotPresent(log, &which)) << which;
}

// The platform trading runs in the assembly: the log-on's settlement step
// is registered and the trading worker takes requests (its console
// requests: ConsoleAndRechargeSeamsAreInstalled); no stand-in speaks.
TEST_F(AppAssembly, TradingWorkerAndItsSeamsAreInstalled) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  const std::vector<std::string> on = PlayStepNames(TPlayStepKind::Logon);
  EXPECT_NE(std::find(on.begin(), on.end(), "platform sale settlement (SetPlayMoney)"), on.end());
  EXPECT_NE(std::find(on.begin(), on.end(), "platform visit check (TM_CHECKCANVISIT)"), on.end());
  const std::vector<std::string> run = PlayStepNames(TPlayStepKind::Run);
  EXPECT_NE(std::find(run.begin(), run.end(), "platform visit check (sending a refused character away)"), run.end());
  for (const std::int32_t ident : {CM_SENDAllUSERSTATE, CM_QUERYWENDRIXSELLITEM}) {
    const TPlayOperateEntry* row = FindPlayOperate(ident);
    ASSERT_NE(row, nullptr) << ident;
    EXPECT_EQ(row->sSubsystem, nullptr) << ident;
  }
  EXPECT_TRUE(HasWendrixPlayerPost());
  CaptureLog log;
  // The map thread's settlement of a player who left: its log-on settles.
  auto rec = std::make_unique<TThreadWendrixMsg>();
  rec->sParam2 = "nobody";
  WorldSubsystems().WendrixCheckMoney(0, std::move(rec));
  EXPECT_TRUE(log.Contains("玩家不在线或未登录完成 nobody", TLogChannel::Data));
  // The map thread's item step of a seller who left: back to the worker as a failure.
  auto item = std::make_unique<TThreadWendrixMsg>();
  item->nParam = 1;
  item->sParam = "asm-4";
  item->sParam2 = "nobody";
  item->sParam3 = "1";
  WorldSubsystems().WendrixCheckItems(std::move(item));
  EXPECT_TRUE(log.Contains("nobody,订单ID：asm-4", TLogChannel::Data));
  EXPECT_FALSE(log.Contains("no trading worker", TLogChannel::Data));
  EXPECT_FALSE(log.Contains("not queued"));
  std::string which;
  EXPECT_FALSE(SpokeNotPresent(log, &which)) << which;
}

// The player rows the back-office commands queue are the real ones (the
// commands themselves are asked in ConsoleAndRechargeSeamsAreInstalled,
// which runs the main window's loop).
// A line the world code sends to every player with its kind (a monster's
// spawn news, a castle official's words) is a system line of that kind to
// each ready player of this server, not a broadcast chat line.
TEST_F(AppAssembly, ATypedBroadcastIsASystemLineOfItsKind) {
  TUserEngine* users = world->parts.Links->Users();
  ASSERT_NE(users, nullptr);
  test::PlayerDouble p("u-typed", "Crier", "acc-typed");
  users->AddPlayer(&p);
  WorldSubsystems().SendBroadCastMsgType("城门已开", t_Mon);
  users->DelPlayer(&p);
  EXPECT_EQ(p.SysMsgText(), std::vector<std::string>{"7:城门已开"});
}

TEST_F(AppAssembly, ConsoleCommandRowsAreInstalled) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  for (const std::int32_t ident : {RM_GETVERIFYCODE, RM_CMD_DELETEITEMBYID, RM_ONPURCHASE}) {
    const TPlayOperateEntry* row = FindPlayOperate(ident);
    ASSERT_NE(row, nullptr) << ident;
    EXPECT_EQ(row->sSubsystem, nullptr) << ident;
  }
}

// The web workers run in the assembly and the seams reach them: the Lua
// host's script request and beat check arrive at the outside service the
// settings name, the binding request's door is set, and the main loop's
// title close clears the platform titles; no stand-in speaks.
TEST_F(AppAssembly, WebWorkersRunAndTheirSeamsReachThem) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  CaptureLog log;
  const TStateActionWorld sw = StateActionWorld();
  EXPECT_TRUE(static_cast<bool>(sw.BindWeChat));
  EXPECT_TRUE(static_cast<bool>(sw.SdkVerifyURL));
  const std::shared_ptr<const TLuaHostWorld> lw = LuaHostWorld();
  ASSERT_NE(lw->AccountCheck, nullptr);
  ASSERT_NE(lw->HttpPost, nullptr);
  auto post = std::make_unique<TLuaHttpMsg>();
  post->sUrl = world->web.BaseUrl() + "/lua";
  post->sParam = "body";
  post->sHead = R"({"X-Lua":"1"})";
  lw->HttpPost->Post(std::move(post));
  auto beat = std::make_unique<TLuaPostMsg>();
  beat->boJson = true;
  beat->sParam1 = "nobody-online";
  lw->AccountCheck->Post(std::move(beat));
  ASSERT_TRUE(world->web.WaitRequests(2));
  std::set<std::string> paths;
  for (const auto& r : world->web.Requests()) paths.insert(r.sPath);
  EXPECT_TRUE(paths.count("/lua"));
  EXPECT_TRUE(paths.count("/game-beat/beat/yidun/v1/beat"));

  // The title close on the main loop clears the stored titles.
  const TGameConfig* cfg = g_DataConfig.Get();
  ASSERT_NE(cfg, nullptr);
  TWendrixAdv adv;
  adv.nAbil[0] = 7;
  cfg->Runtime().SetWendrixAdv(adv);
  ASSERT_NE(MainRunThread, nullptr);
  MainRunThread->PostMsg(TM_GAMEWENDRIXTILECLOSE, 0, nullptr);
  std::promise<void> done;
  MainRunThread->Async([&done] { done.set_value(); });
  ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(cfg->Runtime().GetWendrixAdv().nAbil[0], 0);

  std::string which;
  EXPECT_FALSE(SpokeNotPresent(log, &which)) << which;
}

// The administrator's forms on the web console: the generic page and the
// form endpoints are routes, the menu lists the skill form, and the skill
// form's amulet refresh reaches the world's own threads.
TEST_F(AppAssembly, AdminFormsAreServedAndTheirRefreshReachesTheWorldThreads) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  std::set<std::string> routes;
  for (const TConsoleRoute& r : ConsoleRoutes()) routes.insert(r.method + " " + r.path + (r.page ? " (page)" : ""));
  for (const char* want : {"GET /form (page)", "POST /api/form/open", "POST /api/form/state", "POST /api/form/page",
                           "POST /api/form/change", "POST /api/form/press", "POST /api/form/answer",
                           "POST /api/form/close"})
    EXPECT_TRUE(routes.count(want)) << want;
  bool listed = false;
  for (const TConsoleMenuEntry& e : ConsoleMenuEntries())
    listed = listed || (e.id == "form:skill" && e.caption == "技能设置" && e.page == "/form?form=skill");
  EXPECT_TRUE(listed);
  // The parameter forms: three in the menu, the action speed form opened
  // by the game form's button only; each opens.
  std::set<std::string> paramMenu;
  for (const TConsoleMenuEntry& e : ConsoleMenuEntries()) paramMenu.insert(e.id);
  for (const char* id : {"form:game", "form:monster", "form:srvvalue", "form:function"})
    EXPECT_TRUE(paramMenu.count(id)) << id;
  EXPECT_FALSE(paramMenu.count("form:actionspeed"));
  // The power formula tester: opened by the custom magic editor only.
  EXPECT_FALSE(paramMenu.count("form:formula"));
  // The global settings editor: 选项 › 表格数据更改, over the running table.
  bool chgtable = false;
  for (const TConsoleMenuEntry& e : ConsoleMenuEntries())
    chgtable = chgtable || (e.id == "form:chgtable" && e.caption == "表格数据更改" && e.menu == "选项");
  EXPECT_TRUE(chgtable);
  EXPECT_NE(GlobalSetEditor(), nullptr);
  // The custom magic editor's model and catalogues exist for the process.
  EXPECT_NE(magicedit::MagicData(), nullptr);
  EXPECT_NE(magicedit::BuffData(), nullptr);
  EXPECT_NE(magicedit::AttrData(), nullptr);
  EXPECT_NE(MonData(), nullptr);
  for (const char* id : {"game", "monster", "srvvalue", "actionspeed", "function", "formula", "chgtable"}) {
    const TAdminReply r = AdminFormRequest("open", nlohmann::json{{"form", id}}.dump(), "assembly");
    ASSERT_EQ(r.status, 200) << id << ": " << r.body;
    const std::string l = nlohmann::json::parse(r.body)["lease"];
    EXPECT_EQ(AdminFormRequest("close", nlohmann::json{{"form", id}, {"lease", l}}.dump(), "assembly").status, 200);
  }

  // The game form's speed save reaches the same threads.
  {
    const TAdminReply game = AdminFormRequest("open", R"({"form":"game"})", "assembly");
    ASSERT_EQ(game.status, 200) << game.body;
    auto* gameForm = dynamic_cast<TGameConfigForm*>(AdminFormModel("game"));
    ASSERT_NE(gameForm, nullptr);
    const TSpeedRefreshSeams& speed = gameForm->SpeedRefreshSeams();
    ASSERT_TRUE(speed.threads && speed.forEachOwnPlayer && speed.forEachOwnHero && speed.calcPlayer &&
                speed.calcHero);
    EXPECT_EQ(speed.threads().size(), world->parts.World->WorldThreads().size());
    const std::string l = nlohmann::json::parse(game.body)["lease"];
    EXPECT_EQ(AdminFormRequest("close", nlohmann::json{{"form", "game"}, {"lease", l}}.dump(), "assembly").status,
              200);
  }

  const TAdminReply open = AdminFormRequest("open", R"({"form":"skill"})", "assembly");
  ASSERT_EQ(open.status, 200) << open.body;
  auto* form = dynamic_cast<TSkillConfigForm*>(AdminFormModel("skill"));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->AmuletSeams().threads && form->AmuletSeams().forEachOwnPlayer && form->AmuletSeams().send);
  const std::size_t threads = world->parts.World->WorldThreads().size();
  EXPECT_GT(threads, 0u);
  EXPECT_EQ(form->AmuletSeams().threads().size(), threads);
  // The summon pages check their tables against the world's monster table.
  EXPECT_NE(MonsterRegistries(), nullptr);
  for (const char* save : {"btnZhklSave", "btnSuperZhklSave", "btnzhssSave", "btnSaveZhyl", "btnZHLJSave"}) {
    const TControl* b = form->Form().Find(save);
    EXPECT_TRUE(b && b->onClick) << save;
  }
  const std::string lease = nlohmann::json::parse(open.body)["lease"];
  EXPECT_EQ(AdminFormRequest("close", nlohmann::json{{"form", "skill"}, {"lease", lease}}.dump(), "assembly").status,
            200);
}

// The console's live views: listed in their menus, their seams reach the
// running world (its threads, the dummies' kick, the session list, the
// castle, the maps), and the monitor's opening is answered by the world
// threads.
TEST_F(AppAssembly, LiveViewsAreListedAndTheirSeamsReachTheRunningServer) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  std::map<std::string, std::string> menus;
  for (const TConsoleMenuEntry& e : ConsoleMenuEntries()) menus[e.id] = e.menu;
  EXPECT_EQ(menus["form:castle"], "管理");
  EXPECT_EQ(menus["form:players"], "查看");
  EXPECT_EQ(menus["form:sessions"], "查看");
  EXPECT_EQ(menus["form:levels"], "查看");
  EXPECT_EQ(menus.count("form:playerinfo"), 0u);
  const TMonitorSeams seams = MonitorSeamsOf(world->parts);
  ASSERT_TRUE(seams.world.threads && seams.kickDummies && seams.sessions && seams.castle && seams.findMap);
  EXPECT_EQ(seams.world.threads().size(), world->parts.World->WorldThreads().size());
  EXPECT_GT(seams.world.threads().size(), 0u);
  for (const char* form : {"players", "sessions", "levels", "castle"}) {
    const TAdminReply open = AdminFormRequest("open", nlohmann::json{{"form", form}}.dump(), "assembly");
    ASSERT_EQ(open.status, 200) << form << ": " << open.body;
    const std::string lease = nlohmann::json::parse(open.body)["lease"];
    EXPECT_EQ(AdminFormRequest("close", nlohmann::json{{"form", form}, {"lease", lease}}.dump(), "assembly").status,
              200);
  }
}

// The zone-interconnect client is made by the start and the scripts' door
// reaches it: a read through the door arrives at the key store it links to.
TEST_F(AppAssembly, ZoneInterconnectClientIsMadeAndTheScriptsDoorReachesIt) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  std::shared_ptr<TTongClient> client = AppTongClient();
  ASSERT_NE(client, nullptr);
  TongStoreDouble store;
  client->Open("127.0.0.1", store.Port());
  ASSERT_TRUE(store.AwaitAccepts(1));
  ASSERT_TRUE(client->AwaitLink(true, 30000));
  AppTongDoor()->SendReadKey("assembly", 4);
  std::optional<TongDoubleFrame> f = store.NextFrameOf(3002);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->body, std::string("assembly\0", 9));
  EXPECT_EQ(f->head.nParam3, 4);
  client->Close();
  ASSERT_TRUE(store.AwaitClosed());
}

// The back office's ban lists are the program's own: the start's load, the
// log-on's check and the chat processor's check reach the same list, and
// a ban of the console's commands is enforced at once; no stand-in speaks.
TEST_F(AppAssembly, BanListsReachTheLogonAndTheChat) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  CaptureLog log;
  IBanLists* bans = BanLists();
  ASSERT_NE(bans, nullptr);
  EXPECT_NE(PlayLoginBlackCheck(), nullptr);
  TAssistThread* assist = AssistThread();
  ASSERT_NE(assist, nullptr);
  IChatBanList* chat = assist->ChatManage().BanList();
  ASSERT_NE(chat, nullptr);
  bans->AddChatBlack(0, 5, "assembly-user", "");
  std::int32_t left = 0;
  EXPECT_TRUE(chat->IsChatBlack(0, "assembly-user", left));
  EXPECT_EQ(bans->DelChatBlack(-1, "assembly-user"), 1);
  bans->AddBlack("assembly-acc", "", "", "", 5);
  EXPECT_TRUE(bans->IsLoginBlack("ASSEMBLY-ACC", "", ""));
  EXPECT_TRUE(bans->DelBlack("assembly-acc", "", ""));
  std::string which;
  EXPECT_FALSE(SpokeNotPresent(log, &which)) << which;
  EXPECT_FALSE(log.Contains("is not stored"));
}

// The auction list is made by the start and reached by the players' rows;
// the timed notices' main-loop job (the console's 2005 hands its work to
// it) is installed: no stand-in speaks for it.
TEST_F(AppAssembly, AuctionListAndNoticesAreInstalled) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  CaptureLog log;
  IPaimaiList* list = PaimaiList();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->GetItem("no such listing"));
  const TPlayOperateEntry* row = FindPlayOperate(RM_RedPoint);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->sSubsystem, nullptr);
  ASSERT_NE(MainRunThread, nullptr);
  MainRunThread->PostMsg(TM_OTHERMSG, 2, nullptr);  // no record: nothing to do, but its owner is there
  std::promise<void> done;
  MainRunThread->Async([&done] { done.set_value(); });
  ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  std::string which;
  EXPECT_FALSE(SpokeNotPresent(log, &which)) << which;
}

// The list editors of the console reach the running server's lists: their
// menu entries, the user engine, the user commands, the side lists, the
// image list, the skill power table and the published pick-up list.
TEST_F(AppAssembly, ListEditorsReachTheServerLists) {
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  std::set<std::string> menu;
  for (const TConsoleMenuEntry& e : ConsoleMenuEntries()) menu.insert(e.id);
  for (const char* id : {"form:onlinemsg", "form:viewlist", "form:viewlist2"}) EXPECT_TRUE(menu.count(id)) << id;
  const TViewListSeams lists = ServerViewListSeams(world->parts);
  EXPECT_NE(lists.users(), nullptr);
  EXPECT_NE(lists.userCmds(), nullptr);
  EXPECT_NE(lists.sideLists(), nullptr);
  EXPECT_NE(lists.wilImages(), nullptr);
  EXPECT_FALSE(lists.items().empty());
  const TViewList2Seams powers = ServerViewList2Seams();
  EXPECT_NE(powers.skillPower(), nullptr);
  EXPECT_NE(powers.pickUp(), nullptr);
  EXPECT_FALSE(powers.items().empty());
  EXPECT_FALSE(powers.magics().empty());
  for (const char* id : {"onlinemsg", "viewlist", "viewlist2"}) {
    const TAdminReply r = AdminFormRequest("open", nlohmann::json{{"form", id}}.dump(), "assembly");
    ASSERT_EQ(r.status, 200) << id << ": " << r.body;
    const std::string l = nlohmann::json::parse(r.body)["lease"];
    EXPECT_EQ(AdminFormRequest("close", nlohmann::json{{"form", id}, {"lease", l}}.dump(), "assembly").status, 200);
  }
}

}  // namespace
}  // namespace quarn::test
