// A player's trips to the cross server, on a real world thread with an
// injected clock and a double of the link: the start on entering a
// cross-server map, the start's time-out, the end (lost link, logout,
// going home), and every message the player's manager sends there.
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "engine/user/KuafuLink.h"
#include "engine/user/KuafuServices.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/globals/VarInfo.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/HumData.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayVar.h"
#include "player/PlayerParts.h"
#include "player/items/PlayMoney.h"
#include "player/kuafu/KuafuManager.h"
#include "support/CaptureLog.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/abil/MyAbil.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

// What the player side hands the link: one message (data or system frame)
// as head and text.
struct KuafuTripFrame {
  bool system = false;
  std::int32_t id = 0;
  TDefaultMessage head{};
  std::string text;  // the body's text as sent (GBK), without its zero byte
};

// World threads call the overrides while the test thread reads, so mu guards the lists and the
// readers return copies. up and refuseStart are atomic because the test flips them with the world
// threads running.
class KuafuTripLink final : public IKuafuLink {
 public:
  bool Connected() const override { return up.load(); }
  // Notes the attempt before it may refuse, so a refused start still shows in Starts(). 0 means
  // nothing was sent; otherwise the ids count up from 71, and a refusal uses none up.
  std::int32_t KuafuStart(TPlayObject* Obj) override {
    std::lock_guard<std::mutex> g(mu);
    starts.push_back(Obj->m_sUserID);
    return refuseStart ? 0 : ++nextId;
  }
  TPlayObject* GetPlayer(std::int64_t) override { return nullptr; }
  void DelPlayer(std::int64_t nID) override {
    std::lock_guard<std::mutex> g(mu);
    dels.push_back(nID);
  }
  std::int32_t UserListIndex(std::int64_t) override { return 0; }
  void SendPlayerLogin(TPlayObject*) override {}
  bool SendKuafuData(std::int32_t nID, std::string_view body) override { return Add(false, nID, body); }
  bool SendKuafuSys(std::int32_t nID, std::string_view body) override { return Add(true, nID, body); }
  bool ForwardClientMsg(TPlayObject*, std::string_view) override { return false; }
  void SendMsgtoKuafu(std::int32_t, std::string_view) override {}
  void SendGuildClose(std::string_view) override {}
  bool SendServerMsg(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const void*) override {
    return true;
  }

  // Takes a frame apart on the sender's thread and checks its layout: the head, then nLength bytes
  // of text and one zero byte. For "hb" nLength is 2 and three bytes follow the head; with nLength
  // 0 nothing may follow.
  bool Add(bool system, std::int32_t nID, std::string_view body) {
    KuafuTripFrame f;
    f.system = system;
    f.id = nID;
    EXPECT_GE(body.size(), sizeof(TDefaultMessage));
    if (body.size() < sizeof(TDefaultMessage)) return false;
    std::memcpy(&f.head, body.data(), sizeof f.head);
    const std::string_view rest = body.substr(sizeof f.head);
    EXPECT_GE(f.head.nLength, 0);
    if (f.head.nLength > 0) {
      // The text and its zero byte, nothing more.
      EXPECT_EQ(rest.size(), static_cast<std::size_t>(f.head.nLength) + 1);
      EXPECT_EQ(rest.back(), '\0');
      f.text = std::string(rest.substr(0, static_cast<std::size_t>(f.head.nLength)));
    } else {
      EXPECT_TRUE(rest.empty());
    }
    std::lock_guard<std::mutex> g(mu);
    frames.push_back(std::move(f));
    return true;
  }
  std::vector<KuafuTripFrame> Frames() {
    std::lock_guard<std::mutex> g(mu);
    return frames;
  }
  // Goes through Frames(), which takes the lock. Holding mu here as well would deadlock, as
  // std::mutex cannot be locked twice by one thread.
  int CountOf(std::int32_t ident) {
    int n = 0;
    for (const KuafuTripFrame& f : Frames()) n += f.head.Ident == ident;
    return n;
  }
  // Empties the frames alone. Starts, ended ids and the id counter carry on, so tests with several
  // players compare Starts() with its size before.
  void Clear() {
    std::lock_guard<std::mutex> g(mu);
    frames.clear();
  }
  std::vector<std::string> Starts() {
    std::lock_guard<std::mutex> g(mu);
    return starts;
  }
  std::vector<std::int64_t> Dels() {
    std::lock_guard<std::mutex> g(mu);
    return dels;
  }

  std::atomic<bool> up{true};
  std::atomic<bool> refuseStart{false};

 private:
  std::mutex mu;
  std::int32_t nextId = 70;
  std::vector<std::string> starts;
  std::vector<std::int64_t> dels;
  std::vector<KuafuTripFrame> frames;
};

// Installs itself as the world's subsystems for its lifetime and counts, per user, the save
// records marked Quit; others are dropped. The record itself is freed at the end of
// AddToSaveRcdList, which owns it.
class KuafuTripSaves final : public IWorldSubsystems {
 public:
  KuafuTripSaves() { SetWorldSubsystems(this); }
  ~KuafuTripSaves() override { SetWorldSubsystems(nullptr); }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    std::lock_guard<std::mutex> g(mu);
    if (rcd->Quit) ++quits[rcd->sUserID];
  }
  int Quits(const std::string& user) {
    std::lock_guard<std::mutex> g(mu);
    return quits[user];
  }

 private:
  std::mutex mu;
  std::map<std::string, int> quits;
};

// Offers the map manager the two threads of the fixture, in the order of their numbers 0 and 1. It
// makes no more: CreateThread returns null, so maps have to be added for these two.
class KuafuTripThreads final : public IEnvirThreadList {
 public:
  KuafuTripThreads(IEnvirThread* t, IEnvirThread* t2) : m_t(t), m_t2(t2) {}
  std::vector<IEnvirThread*> Threads() override { return {m_t, m_t2}; }
  IEnvirThread* CreateThread(std::int32_t) override { return nullptr; }

 private:
  IEnvirThread* m_t;
  IEnvirThread* m_t2;
};

// Records which label was run for which user and runs no script. A world thread writes and the
// test thread counts, hence the lock; a call without a player is kept under an empty user id.
class KuafuTripLabels final : public IWorldNpc {
 public:
  std::string CharName() const override { return "fn"; }
  void GotoLable(IWorldPlayer* player, const std::string& sLabel) override {
    std::lock_guard<std::mutex> g(mu);
    runs.emplace_back(player ? player->UserID() : std::string(), sLabel);
  }
  int Count(const std::string& user, const std::string& label) {
    std::lock_guard<std::mutex> g(mu);
    return static_cast<int>(std::count(runs.begin(), runs.end(), std::make_pair(user, label)));
  }
  std::mutex mu;
  std::vector<std::pair<std::string, std::string>> runs;
};

class KuafuTrip : public ::testing::Test {
 protected:
  // Order matters: object idents, liveness and the player core come first, then maps, settings,
  // link and NPCs. The threads start last, since they may use all of it from their first tick on.
  void SetUp() override {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallPlayerCore();
    dir.Write("Map/H1.map", MapFileBytes(OpenMapRows(12, 12)));
    dir.Write("Map/K1.map", MapFileBytes(OpenMapRows(12, 12)));
    mm.SetProgramDir(dir.path());
    mm.SetThreadList(&list);
    home = mm.AddMapInfo("H1", "H1", "home", 0, TMapFlag{});
    ASSERT_NE(home, nullptr);
    TMapFlag cross;
    cross.boKuafu = true;
    away = mm.AddMapInfo("K1", "K1", "cross", 0, cross);
    ASSERT_NE(away, nullptr);
    // A cross-server map run by a second world thread, reached by a gate.
    dir.Write("Map/K2.map", MapFileBytes(OpenMapRows(12, 12)));
    awayOther = mm.AddMapInfo("K2", "K2", "cross 2", 1, cross);
    ASSERT_NE(awayOther, nullptr);
    SetEnvirMapManager(&mm);
    // The ordinary home point (5,5) and the cross-server home point (7,7) lie on the same map H1,
    // so a test can tell by the cell which of them a player was sent to.
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "H1";
      c.nHomeX = 5;
      c.nHomeY = 5;
      c.sKuafuHomeMap = "H1";
      c.nKuafuHomeX = 7;
      c.nKuafuHomeY = 7;
      c.nKuafuServer = 0;
      c.HUMVIEWRANGE = 9;
      c.dwSaveHumanRcdTime = 600000;
    });
    g_DataConfig.Get()->Runtime().nKuafuState = 1;
    SetKuafuLink(&link);
    t.FunctionNPC = fn;
    t2.FunctionNPC = fn2;
    boStartReady = true;
    t.StartRun();
    t2.StartRun();
  }
  // Both threads stop before anything is taken away, since they would otherwise run on players and
  // maps being freed. The players go before the liveness hooks and object idents are removed, and
  // the settings are put back because they are shared by the whole process.
  void TearDown() override {
    t.Stop();
    t2.Stop();
    boStartReady = false;
    SetKuafuLink(nullptr);
    SetKuafuAdvAbilBuilder(nullptr);
    for (IEnginePlayer* e : made) PlayerFactory().FreePlayer(e);
    FreeNonePlayObjects();
    SetEnvirMapManager(nullptr);
    SetWorldPlayerLiveness(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
    g_DataConfig.Get()->Runtime().nKuafuState = 0;
    g_DataConfig.Modify([](TGameConfig& c) {
      const TGameConfig d;
      c.sHomeMap = "0";
      c.nHomeX = 289;
      c.nHomeY = 618;
      c.sKuafuHomeMap = d.sKuafuHomeMap;
      c.nKuafuHomeX = d.nKuafuHomeX;
      c.nKuafuHomeY = d.nKuafuHomeY;
      c.HUMVIEWRANGE = d.HUMVIEWRANGE;
      c.boBFHumanToKF = c.boBFUToKF = c.boBFFlagToKF = false;
    });
  }
  // Polls f for about 30 seconds of real time. After each miss it moves the injected clock on by
  // stepMs and sleeps 1 ms so the world threads can run. The clock may run several steps past the
  // moment f became true. A step of 0 holds the clock still, for waits during which no time-out or
  // delay may pass.
  template <class F>
  bool Wait(F f, Tick stepMs = 20) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
      if (f()) return true;
      clock.Advance(stepMs);
      std::this_thread::sleep_for(1ms);
    }
    return f();
  }
  // Runs f on the first world thread and waits for its result. f has to return a value, as
  // set_value(f()) does not accept void, which is why many lambdas end in return true. Calling it
  // from that thread itself would wait forever. Capturing by reference works because the caller
  // stays blocked until f is done.
  template <class F>
  auto OnWorld(F f) {
    std::promise<decltype(f())> p;
    t.Async([&] { p.set_value(f()); });
    return p.get_future().get();
  }
  int SentCount(std::int32_t ident) {
    int n = 0;
    for (const TSentMsg& m : gate.Sent()) n += m.head.Ident == ident;
    return n;
  }
  // Brings a player in by the steps a client goes through: started at (4,4) on H1, then the
  // notice, its confirmation and SM_PLAYSETUP. The player is noted in made before it starts, so
  // TearDown frees it however the test ends.
  IEnginePlayer* Login(const std::string& user) {
    TUserOpenInfo info = CharacterOpenInfo({user, "acc", "K_" + user, "H1", 4, 4, "H1", 5, 5, 2, 10});
    info.LoadUser.nSocket = 9;
    IEnginePlayer* e = PlayerFactory().MakeNewHuman(info);
    made.push_back(e);
    PlayerFactory().StartHuman(e);
    EXPECT_TRUE(Wait([&] { return SentCount(SM_SENDNOTICE) > 0; }));
    e->QueueMsg(CM_LOGINNOTICEOK, 0, 0, 0, 0, "", 0);
    EXPECT_TRUE(Wait([&] { return SentCount(SM_PLAYSETUP) > 0; }));
    return e;
  }
  static TPlayObject* Play(IEnginePlayer* e) { return e->AsPlayObject(); }
  // The player walks onto the cross-server map (a teleport, as a map gate does).
  // Joining a map's player list starts its notice again; the client
  // confirms it.
  void EnterCrossMap(IEnginePlayer* e) {
    // The qualified name calls TBaseObject's own SpaceMove, even where the player class has a
    // version of its own.
    OnWorld([&] {
      Play(e)->TBaseObject::SpaceMove("K1", 3, 3, 0);
      return true;
    });
    ConfirmNotice(e);
  }
  // Waits with a step of 0, so confirming costs no time on the injected clock and a trip just
  // begun cannot run into its time-out here.
  void ConfirmNotice(IEnginePlayer* e) {
    e->QueueMsg(CM_LOGINNOTICEOK, 0, 0, 0, 0, "", 0);
    EXPECT_TRUE(Wait([&] { return OnWorld([&] { return Play(e)->m_boReadyRun; }); }, 0));
  }
  // As the link's completion of the start does (the cross server reached
  // the notice page).
  void CompleteStart(IEnginePlayer* e) {
    // m_boWainKuafu marks the wait for the cross server, m_boKuafu the trip itself. Both change in
    // one job on the world thread, so no tick sees a player with both set. It must follow
    // EnterCrossMap, which gives the trip its id.
    OnWorld([&] {
      Play(e)->m_boKuafu = true;
      Play(e)->m_boWainKuafu = false;
      return true;
    });
  }
  std::string MapOf(IEnginePlayer* e) {
    return OnWorld([&] { return Play(e)->m_PEnvir ? Play(e)->m_PEnvir->sMapName : std::string(); });
  }
  // Gone means a ghost, listed on neither H1 nor K1, and ready to be released. Both maps belong to
  // the first thread, which is why one OnWorld can ask both; K2 belongs to the other thread and is
  // not looked at.
  bool Left(IEnginePlayer* e) {
    return OnWorld([&] { return e->Ghost() && PlayManageOf(home)->PlayerCount() == 0 &&
                                PlayManageOf(away)->PlayerCount() == 0; }) &&
           e->ReadyToRelease();
  }

  FakeClock clock;
  CaptureGate gate;
  KuafuTripSaves saves;
  KuafuTripLink link;
  TempDir dir;
  TEnvirThread t{0};
  TEnvirThread t2{1};
  KuafuTripThreads list{&t, &t2};
  TMapManager mm;
  TEnvirnoment* home = nullptr;
  TEnvirnoment* away = nullptr;
  TEnvirnoment* awayOther = nullptr;
  KuafuTripLabels* fn = new KuafuTripLabels;  // the thread owns its NPCs
  KuafuTripLabels* fn2 = new KuafuTripLabels;
  std::vector<IEnginePlayer*> made;
};

TEST_F(KuafuTrip, EnteringACrossMapStartsATripThatTimesOutAfterThreeSeconds) {
  IEnginePlayer* e = Login("s1");
  gate.Clear();
  EnterCrossMap(e);
  // The start: the client's switch, the link's gate user, the wait.
  ASSERT_EQ(link.Starts(), std::vector<std::string>{"s1"});
  EXPECT_EQ(SentCount(SM_KUAFU_START), 1);
  EXPECT_EQ(MapOf(e), "K1");  // the player object stays on the home server's map
  // The link counts from 70 and raises the number first, so the first trip has id 71.
  EXPECT_EQ(OnWorld([&] { return Play(e)->m_kuafuManager.KuafuID(); }), 71);
  EXPECT_TRUE(OnWorld([&] { return Play(e)->m_boWainKuafu.load(); }));
  // While waiting nothing goes to the cross server.
  OnWorld([&] {
    Play(e)->m_kuafuManager.SendReAlive();
    return true;
  });
  EXPECT_TRUE(link.Frames().empty());
  // A second cross-server map while waiting starts no second trip.
  EnterCrossMap(e);
  EXPECT_EQ(link.Starts().size(), 1u);

  const Tick started = OnWorld([&] { return Play(e)->m_nWainKuafuTick; });
  ASSERT_TRUE(Wait([&] { return !OnWorld([&] { return Play(e)->m_boWainKuafu.load(); }); }));
  // The wait ends no earlier than kKuafuWaitMs after the start. The extra 1000 allows for Wait,
  // which moves the clock on by 20 at a time and may see the change some steps late.
  EXPECT_GE(GetTickCount64() - started, static_cast<Tick>(kKuafuWaitMs));
  EXPECT_LT(GetTickCount64() - started, static_cast<Tick>(kKuafuWaitMs) + 1000);
  EXPECT_FALSE(OnWorld([&] { return Play(e)->m_boKuafu.load(); }));
}

// Map gates onto cross-server maps start the trip as a jump does: one on
// the player's own world thread, one onto a map of another world thread
// (the trip starts there, once the player has arrived). A gate onto a home
// map starts nothing.
TEST_F(KuafuTrip, WalkingThroughAGateOntoACrossMapStartsTheTrip) {
  // Beside the log-in cell (4, 4).
  ASSERT_TRUE(mm.AddMapRoute("H1", 5, 4, "K1", 3, 3));
  ASSERT_TRUE(mm.AddMapRoute("H1", 4, 5, "K2", 3, 3));
  ASSERT_TRUE(mm.AddMapRoute("H1", 3, 4, "H1", 8, 8));
  struct Case {
    const char* user;
    std::int32_t dir;
    const char* map;
    TEnvirThread* owner;  // the world thread of the map gone to
    std::size_t starts;
  };
  const Case cases[] = {
      {"g1", DR_RIGHT, "K1", &t, 1},  // same world thread
      {"g2", DR_DOWN, "K2", &t2, 1},  // handed over to the other world thread
      {"g3", DR_LEFT, "H1", &t, 0},   // a gate within the home map
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    IEnginePlayer* e = Login(c.user);
    // The link and the gate keep what earlier players did, so each case counts from here.
    const std::size_t before = link.Starts().size();
    const int switches = SentCount(SM_KUAFU_START);
    clock.Advance(5000);
    EXPECT_TRUE(OnWorld([&] { return Play(e)->WalkTo(static_cast<std::uint8_t>(c.dir), false); }));
    // A new map's player list shows the notice again; the client confirms.
    e->QueueMsg(CM_LOGINNOTICEOK, 0, 0, 0, 0, "", 0);
    if (c.starts) {
      ASSERT_TRUE(Wait([&] { return link.Starts().size() == before + 1; }));
      EXPECT_EQ(link.Starts().back(), c.user);
      EXPECT_EQ(SentCount(SM_KUAFU_START), switches + 1);
      // Read directly, not through OnWorld: the flag is atomic, and the player of the second case
      // now belongs to t2, not to the thread OnWorld uses.
      EXPECT_TRUE(Play(e)->m_boWainKuafu.load());
    }
    // Settled on the map gone to (its own thread answers).
    std::promise<std::string> at;
    c.owner->Async([&] { at.set_value(Play(e)->m_PEnvir ? Play(e)->m_PEnvir->sMapName : std::string()); });
    EXPECT_EQ(at.get_future().get(), c.map);
    // Checked after the player has been found on the map gone to, so that the absence of a start
    // is not just a walk still under way.
    if (!c.starts) {
      EXPECT_EQ(link.Starts().size(), before);
      EXPECT_EQ(SentCount(SM_KUAFU_START), switches);
    }
  }
}

TEST_F(KuafuTrip, NoTripStartsWithoutALinkOrWhenTheLinkSendsNothing) {
  struct Case {
    const char* name;
    bool up, refuse;
    std::int32_t state;
    std::size_t starts;
  };
  // The first two do not reach the link, so no start is noted. In the third the link is asked and
  // returns 0, and the player must not be left waiting. In each case the move itself stands: the
  // player is on K1.
  const Case cases[] = {
      {"link down", false, false, 1, 0},
      {"cross-server play switched off", true, false, 0, 0},
      {"the link sends nothing", true, true, 1, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.up = c.up;
    link.refuseStart = c.refuse;
    g_DataConfig.Get()->Runtime().nKuafuState = c.state;
    IEnginePlayer* e = Login("n" + std::to_string(++n));
    const std::size_t before = link.Starts().size();
    EnterCrossMap(e);
    EXPECT_EQ(link.Starts().size() - before, c.starts);
    EXPECT_EQ(MapOf(e), "K1");
    EXPECT_FALSE(OnWorld([&] { return Play(e)->m_boWainKuafu.load() || Play(e)->m_boKuafu.load(); }));
  }
}

TEST_F(KuafuTrip, ALostLinkEndsTheTripOnThePlayersThreadWithNineHpAndSendsItHome) {
  IEnginePlayer* e = Login("d1");
  EnterCrossMap(e);
  CompleteStart(e);
  OnWorld([&] {
    TPlayObject* p = Play(e);
    // The player is made dead, without HP and without a view, so that each repair shows: the end
    // has to give it 9 HP, life, and the view range 9 that SetUp put in HUMVIEWRANGE.
    p->Abil().SetHp(0);
    p->m_boDeath = true;
    p->m_nViewRange = 0;
    return true;
  });
  gate.Clear();
  // The main loop's end of every trip (the link dropped) through the
  // engine's cross-server services.
  TKuafuLinks links;
  links.GetPlayerList = [&](std::vector<IEnginePlayer*>& out) { out.push_back(e); };
  TKuafuServices services(std::move(links));
  // Called on the test thread, while the work is done on the player's own thread, so the results
  // have to be waited for.
  services.KuafuEnd(0);
  ASSERT_TRUE(Wait([&] { return SentCount(SM_KUAFUEND) == 1; }));
  ASSERT_EQ(link.CountOf(GM_KUAFU_CLOSEUSER), 1);
  const KuafuTripFrame close = link.Frames().front();
  EXPECT_FALSE(close.system);
  EXPECT_EQ(close.id, 71);
  EXPECT_EQ(close.head.nLength, 0);
  EXPECT_EQ(link.Dels(), std::vector<std::int64_t>{71});
  OnWorld([&] {
    TPlayObject* p = Play(e);
    EXPECT_EQ(p->Abil().GetHP(), 9);
    EXPECT_FALSE(p->m_boDeath);
    EXPECT_FALSE(p->m_boKuafu.load());
    EXPECT_EQ(p->m_nViewRange, 9);
    return true;
  });
  EXPECT_EQ(MapOf(e), "H1");  // moved to its home point
  // The return runs "@KUAFUEND" once on the next run (after the notice of
  // the home map).
  ConfirmNotice(e);
  ASSERT_TRUE(Wait([&] { return fn->Count("d1", "@KUAFUEND") == 1; }));
  // An end for a player at home does nothing.
  services.KuafuEnd(0);
  // The empty job makes the test wait for the world thread once more before counting, so a second
  // close would have had its chance to show.
  clock.Advance(100);
  OnWorld([] { return true; });
  EXPECT_EQ(link.CountOf(GM_KUAFU_CLOSEUSER), 1);
}

TEST_F(KuafuTrip, ATravellersLogoutGoesOnSixHundredMillisecondsAfterTheCrossServerWasTold) {
  IEnginePlayer* e = Login("o1");
  EnterCrossMap(e);
  CompleteStart(e);
  e->m_boKickFlag = 41;
  // The step of 0 holds the clock while the close goes out, so told is the moment of the telling
  // itself and the delay is measured from there.
  ASSERT_TRUE(Wait([&] { return link.CountOf(GM_KUAFU_CLOSEUSER) == 1; }, 0));
  const Tick told = GetTickCount64();
  EXPECT_EQ(saves.Quits("o1"), 0);
  ASSERT_TRUE(Wait([&] { return Left(e); }, 10));
  EXPECT_GE(GetTickCount64() - told, static_cast<Tick>(kKuafuLogoutDelayMs));
  EXPECT_EQ(saves.Quits("o1"), 1);
  EXPECT_EQ(link.CountOf(GM_KUAFU_CLOSEUSER), 1);
  EXPECT_EQ(link.Dels(), std::vector<std::int64_t>{71});
}

TEST_F(KuafuTrip, SentHomeTheTravellerMovesToTheCrossServerHomePointWhichEndsTheTrip) {
  IEnginePlayer* e = Login("h1");
  EnterCrossMap(e);
  CompleteStart(e);
  TKuafuLinks links;
  links.GetPlayerList = [&](std::vector<IEnginePlayer*>& out) { out.push_back(e); };
  TKuafuServices services(std::move(links));
  EXPECT_TRUE(services.SetKuaFuPlayGoHome(false));
  ASSERT_TRUE(Wait([&] { return link.CountOf(GM_KUAFU_CLOSEUSER) == 1; }));
  ASSERT_TRUE(Wait([&] { return MapOf(e) == "H1"; }));
  OnWorld([&] {
    // (7,7) is the cross-server home point; (5,5) would mean the ordinary one was used. H1 is no
    // cross-server map, so arriving there is what ends the trip.
    EXPECT_EQ(Play(e)->m_nCurrX, 7);
    EXPECT_EQ(Play(e)->m_nCurrY, 7);
    EXPECT_FALSE(Play(e)->m_boKuafu.load());
    return true;
  });
}

// The key store's answers for an account reach its online player through
// the player's own world thread.
TEST_F(KuafuTrip, ZoneInterconnectAnswersOfAnAccountRunOnItsPlayersThread) {
  // This player makes no trip: the answers find it by the account "acc", which Login gives to its
  // players, so they need no cross-server state.
  IEnginePlayer* e = Login("z1");
  TKuafuLinks links;
  links.GetPlayerList = [&](std::vector<IEnginePlayer*>& out) { out.push_back(e); };
  TKuafuServices services(std::move(links));
  TTongVarMsg answer;
  answer.sAccount = "ACC";  // letter case ignored
  answer.sVarName = "V";
  answer.sValue = "1";
  answer.nIndex = 5;
  services.TongSvrReadFromAccount(&answer);
  services.TongSvrWriteFromAccount("acc", 6);
  answer.sAccount = "other";
  services.TongSvrReadFromAccount(&answer);
  ASSERT_TRUE(Wait([&] { return fn->Count("z1", "@TONGREADKEYTOUSER5") == 1; }));
  ASSERT_TRUE(Wait([&] { return fn->Count("z1", "@TONGWRITEKEYTOUSER6") == 1; }));
  OnWorld([] { return true; });
  EXPECT_EQ(fn->Count("z1", "@TONGREADKEYTOUSER5"), 1);
}

TEST_F(KuafuTrip, EverySenderOfTheManagerWritesItsMessage) {
  IEnginePlayer* e = Login("m1");
  EnterCrossMap(e);
  CompleteStart(e);
  // The state record's text and length come from this builder; 321 is passed through as the head's
  // Recog and is unrelated to the six letters of the text.
  SetKuafuAdvAbilBuilder([](TPlayObject&, std::string& sCoded, std::int32_t& nZipLen) {
    sCoded = "record";
    nZipLen = 321;
    return true;
  });
  // send runs on the world thread and text builds the expected body right after it in the same
  // job, so HP, balances and the like cannot change in between. ident, recog and param are the
  // head's fields; Tag and Series are expected to be 0 throughout.
  struct Case {
    const char* name;
    std::function<void(TPlayObject&)> send;
    std::int32_t ident, recog, param;
    std::function<std::string(TPlayObject&)> text;  // UTF-8 as the player has it
  };
  auto fixed = [](std::string s) { return [s](TPlayObject&) { return s; }; };
  TUserItem item;
  item.SetwIndex(17);
  item.SetsMakeIndex("900");
  TSaveUserMagic magic;
  magic.wMagIdx = 12;
  magic.btLevel = 3;
  magic.btLevelUp = 1;
  magic.nTranPoint = 55;
  const Case cases[] = {
      {"map move", [](TPlayObject& p) { p.m_kuafuManager.KuafuSpaveMove("比奇", 3, 4); }, GM_KUAFU_MAPMOVE, 0, 0,
       fixed("{\"map\":\"比奇\",\"x\":3,\"y\":4}")},
      {"pick-up", [](TPlayObject& p) { p.m_kuafuManager.SendKuafuPick(7, 8); }, GM_KUAFU_CLIENTPICKUP, 0, 0,
       fixed("{\"x\":7,\"y\":8}")},
      {"HP and MP", [](TPlayObject& p) { p.SendKuafuHpMp(); }, GM_KUAUF_HPMP, 0, 0,
       [](TPlayObject& p) {
         const MyAbil& a = p.Abil();
         return "{\"Hp\":" + std::to_string(a.GetHP()) + ",\"Mp\":" + std::to_string(a.GetMP()) +
                ",\"MaxHp\":" + std::to_string(a.GetMaxHP()) + ",\"MaxMp\":" + std::to_string(a.GetMaxMP()) + "}";
       }},
      {"revival", [](TPlayObject& p) { p.DeathSide()->KuafuSendReAlive(); }, GM_KUAFU_REALIVE, 0, 0, fixed("")},
      {"abilities", [](TPlayObject& p) { p.m_kuafuManager.SendAbilToKuafu(true); }, GM_KUAFU_ABIL, 0, 0,
       [](TPlayObject& p) { return p.Abil().GetAbil(true, p.m_sUserID); }},
      {"abilities to the client go along", [](TPlayObject& p) { p.SendAbility(false); }, GM_KUAFU_ABIL, 0, 0,
       [](TPlayObject& p) { return p.Abil().GetAbil(false, p.m_sUserID); }},
      {"close", [](TPlayObject& p) { p.m_kuafuManager.SendCloseUser(); }, GM_KUAFU_CLOSEUSER, 0, 0, fixed("")},
      {"take on", [&](TPlayObject& p) { p.m_kuafuManager.SendKuafuTakeOnItem(item); }, GM_KUAFU_TAKEON, 0, 0,
       [&](TPlayObject&) {
         const std::string b = item.ToBytes();
         return EncodeBuffer(b.data(), b.size());
       }},
      {"take off", [](TPlayObject& p) { p.m_kuafuManager.SendKuafuTakeOffItem(4); }, GM_KUAFU_TAKEOFF, 4, 0,
       fixed("")},
      {"state record", [](TPlayObject& p) { p.m_kuafuManager.SendKuafuAdvAbil(); }, GM_KUAFU_ADVABIL, 321, 0,
       fixed("record")},
      {"name changed", [](TPlayObject& p) { p.RefShowName(); }, GM_KUAUF_REFMSG, 0, 0,
       fixed("{\"id\":10013,\"data\":\"\"}")},
      {"skill level", [&](TPlayObject& p) { p.m_kuafuManager.SendMagicTrain(magic); }, GM_KUAFU_MAGICTRAIN, 0, 0,
       fixed("{\"magicid\":12,\"point\":55,\"lvl\":3,\"lvlUP\":1}")},
      {"skill learned", [](TPlayObject& p) { p.m_kuafuManager.SendAddMagic(31); }, GM_KUAFU_ADDMAGIC, 31, 0,
       fixed("")},
      {"balances", [](TPlayObject& p) { p.m_kuafuManager.SendTuKuaFuMoney(); }, GM_KUAUF_TOMONEY, 0, 0,
       [](TPlayObject& p) { return PlayMoneyListText(p); }},
      {"random move", [](TPlayObject& p) { p.m_kuafuManager.KuafuRandomMove(); }, GM_KUAFU_RANDOMMAPMOVE, 0, 0,
       fixed("")},
      {"pick-up check", [](TPlayObject& p) { p.m_kuafuManager.KuafuCheckPickup(5, "abc"); },
       GM_KUAFU_CHECK_PICKUP_OK, 5, 0, fixed("abc")},
      {"named variable", [](TPlayObject& p) { p.m_kuafuManager.SendVarHuman(1, "KILLS", "5"); },
       GM_KUAFU_BFTOVARHUMAN, 1, 0, fixed("KILLS|5")},
      {"U-variable", [](TPlayObject& p) { p.m_kuafuManager.SendVarU(1003, 77); }, GM_KUAFU_BFTOVARU, 1003, 77,
       fixed("")},
      {"quest flag byte", [](TPlayObject& p) { p.m_kuafuManager.SendVarFlag(2, 0x40); }, GM_KUAFU_BFTOVARFLAG, 2,
       0x40, fixed("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.Clear();
    const std::string expected = OnWorld([&] {
      TPlayObject& p = *Play(e);
      c.send(p);
      // Expected texts are converted like the sent ones, and nLength counts GBK bytes: the map
      // move is 26 bytes, as its two Chinese characters take 2 each, where UTF-8 would give 28.
      return Utf8ToGbk(c.text(p));
    });
    const auto frames = link.Frames();
    // Exactly one frame, so a sender that also set off another message would fail.
    ASSERT_EQ(frames.size(), 1u);
    const KuafuTripFrame& f = frames[0];
    EXPECT_FALSE(f.system);
    EXPECT_EQ(f.id, 71);
    EXPECT_EQ(f.head.Ident, c.ident);
    EXPECT_EQ(f.head.Recog, c.recog);
    EXPECT_EQ(f.head.Param, c.param);
    EXPECT_EQ(f.head.Tag, 0);
    EXPECT_EQ(f.head.Series, 0);
    EXPECT_EQ(f.head.nLength, static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(f.text, expected);
  }
  // An empty pick-up check sends nothing; the system messages go under the
  // manager's id with no trip check.
  link.Clear();
  OnWorld([&] {
    Play(e)->m_kuafuManager.KuafuCheckPickup(5, "");
    Play(e)->m_kuafuManager.SendKuafuEx2(GM_KUAFU_BHEART, 2, 0, 0, 0, "hb");
    return true;
  });
  ASSERT_EQ(link.Frames().size(), 1u);
  EXPECT_TRUE(link.Frames()[0].system);
  EXPECT_EQ(link.Frames()[0].id, 71);
  EXPECT_EQ(link.Frames()[0].head.Ident, GM_KUAFU_BHEART);
  EXPECT_EQ(link.Frames()[0].text, "hb");
}

TEST_F(KuafuTrip, VariablesOfATravellerFollowTheSettings) {
  IEnginePlayer* e = Login("v1");
  EnterCrossMap(e);
  CompleteStart(e);
  TKuaFuVal shared;
  // Puts the test's shared values in the global and restores the former pointer on any way out,
  // including a failed ASSERT. shared is declared before it and so outlives it.
  struct SharedValues {
    TKuaFuVal* before;
    explicit SharedValues(TKuaFuVal* v) : before(g_KuaFuVal) { g_KuaFuVal = v; }
    ~SharedValues() { g_KuaFuVal = before; }
  } installed(&shared);
  // Listed with type 2. The last case sets it in other letter case and as VString: the name is
  // still found, the listed 2 goes out as Recog, and the text keeps the caller's spelling.
  shared.AddVal("SharedScore", 2);
  struct Case {
    const char* name;
    bool bfHuman, bfU, bfFlag;
    std::function<void(TPlayObject&)> change;
    std::int32_t ident;  // 0: nothing is sent
    std::int32_t recog, param;
    std::string text;
  };
  // Each case runs with the three switches given in its row. Quest flag 10 shows how flags are
  // packed: counted from 1 and from the high bit, it is bit 1 of byte 1, as (10 - 1) / 8 = 1 with
  // remainder 1 and 0x80 >> 1 = 0x40, so Recog is 1 and Param 0x40.
  const Case cases[] = {
      {"U-variable, switched on", false, true, false, [](TPlayObject& p) { p.Vart().SetVar(1004, 66, ""); },
       GM_KUAFU_BFTOVARU, 1004, 66, ""},
      {"U-variable, switched off", false, false, false, [](TPlayObject& p) { p.Vart().SetVar(1004, 66, ""); }, 0,
       0, 0, ""},
      {"other integers never", true, true, true, [](TPlayObject& p) { p.Vart().SetVar(5, 66, ""); }, 0, 0, 0, ""},
      {"quest flag, switched on", false, false, true, [](TPlayObject& p) { p.SetQuestFlagStatus(10, 1); },
       GM_KUAFU_BFTOVARFLAG, 1, 0x40, ""},
      {"quest flag, switched off", false, false, false, [](TPlayObject& p) { p.SetQuestFlagStatus(10, 1); }, 0, 0,
       0, ""},
      {"named variable", true, false, false,
       [](TPlayObject& p) { p.Vart().SetSaveVar("KILLS", "5", false, VInteger, false); }, GM_KUAFU_BFTOVARHUMAN,
       VarTypeByte(VInteger), 0, "KILLS|5"},
      {"a new named variable is not sent", true, false, false,
       [](TPlayObject& p) { p.Vart().SetSaveVar("FRESH", "5", false, VInteger, true); }, 0, 0, 0, ""},
      {"names of the local kinds stay", true, false, false,
       [](TPlayObject& p) { p.Vart().SetSaveVar("TOTAL", "5", false, VInteger, false); }, 0, 0, 0, ""},
      {"named variables switched off", false, false, false,
       [](TPlayObject& p) { p.Vart().SetSaveVar("KILLS", "6", false, VInteger, false); }, 0, 0, 0, ""},
      {"a shared value always, with its listed type", false, false, false,
       [](TPlayObject& p) { p.Vart().SetSaveVar("SHAREDSCORE", "8", false, VString, false); },
       GM_KUAFU_BFTOVARHUMAN, 2, 0, "SHAREDSCORE|8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_DataConfig.Modify([&](TGameConfig& cfg) {
      cfg.boBFHumanToKF = c.bfHuman;
      cfg.boBFUToKF = c.bfU;
      cfg.boBFFlagToKF = c.bfFlag;
    });
    link.Clear();
    OnWorld([&] {
      c.change(*Play(e));
      return true;
    });
    const auto frames = link.Frames();
    // The change ran inside OnWorld, so a frame would be there by now; an empty list really means
    // nothing was sent.
    if (c.ident == 0) {
      EXPECT_TRUE(frames.empty());
      continue;
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].head.Ident, c.ident);
    EXPECT_EQ(frames[0].head.Recog, c.recog);
    EXPECT_EQ(frames[0].head.Param, c.param);
    EXPECT_EQ(frames[0].text, c.text);
  }
  // At home nothing goes.
  OnWorld([&] {
    // The flag is cleared by hand, without ending the trip, so that no close message is mixed in.
    Play(e)->m_boKuafu = false;
    return true;
  });
  link.Clear();
  OnWorld([&] {
    Play(e)->Vart().SetVar(1004, 1, "");
    Play(e)->SetQuestFlagStatus(11, 1);
    return true;
  });
  EXPECT_TRUE(link.Frames().empty());
}

}  // namespace
}  // namespace quarn::test
