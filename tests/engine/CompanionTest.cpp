// Heroes and dummy players: record requests, creation and placement, the
// hero table, the pending dummy log-ons and dummy placement.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "PlayerDouble.h"
#include "config/ConfigStore.h"
#include "engine/user/LinkSettings.h"
#include "engine/user/UserDummies.h"
#include "engine/user/UserHeroes.h"
#include "support/TempDir.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/UserItem.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

// A walkable grid with valid coordinates 0 to 99 on both axes. Single cells are closed through
// blocked, the whole map through allBlocked, and successful placements are kept in order for the
// tests to compare.
struct MapDouble : IPlacementMap {
  std::string name = "3";
  std::int32_t w = 100, h = 100;
  std::set<std::pair<int, int>> blocked;
  bool allBlocked = false;
  std::vector<std::pair<int, int>> placed;
  const std::string& MapName() const override { return name; }
  std::int32_t Width() const override { return w; }
  std::int32_t Height() const override { return h; }
  bool CanWalk(std::int32_t x, std::int32_t y) override {
    return !allBlocked && x >= 0 && y >= 0 && x < w && y < h && !blocked.count({x, y});
  }
  // Accepts any cell without asking CanWalk, so a placement on a blocked cell would show up in
  // placed instead of being refused here.
  bool AddMovingObject(std::int32_t x, std::int32_t y, void*) override {
    placed.emplace_back(x, y);
    return true;
  }
};

// Keeps its state in a plain struct and counts the calls the services make, so a test can see both
// the values set and the steps taken.
struct CompanionDouble : IEngineCompanion {
  TCompanionState st;
  std::vector<std::string> bag;
  bool initPlaces = true;
  int recalcs = 0, varLoads = 0, workAbil = 0;
  bool ValidObject() const override { return true; }
  TCompanionState& State() override { return st; }
  // The result serves as an identity only. No TPlayObject lives at this address, so nothing may be
  // read through it.
  TPlayObject* AsPlayObject() override { return reinterpret_cast<TPlayObject*>(this); }
  void CopyWorkAbil() override { ++workAbil; }
  // Takes ownership, notes the item as owner and make index, such as "master-id/Candle", and frees
  // it on return.
  void AddItemToBag(std::unique_ptr<TUserItem> item) override { bag.push_back(item->_TempUserID + "/" + item->GetsMakeIndex()); }
  void RecalcAbilitys() override { ++recalcs; }
  void LoadVarList() override { ++varLoads; }
  // The flag becomes true when the current cell cannot be walked on, or when initPlaces is off,
  // and that is what sends the dummy service searching for another cell. False leaves the object
  // where it stands. pEnvir and the coordinates must be set before this call.
  void Initialize() override { st.boAddtoMapSuccess = !initPlaces || !st.pEnvir->CanWalk(st.nCurrX, st.nCurrY); }
  bool MakeSaveRcd(THumDataInfo& r) override {
    r.Data.sChrName.Set(st.sCharName);
    return true;
  }
};

// Makes companions with the gender, job and level a test has preset. It also owns whatever is
// handed to AddPlayerToMap, so raw pointers to those objects stay valid as long as the factory
// does.
struct FactoryDouble : ICompanionFactory {
  std::uint8_t gender = 0, job = 0;
  // Level 0 marks a hero that has never been equipped; any test that needs an existing hero raises
  // it.
  std::int32_t level = 0;
  std::vector<std::unique_ptr<IEngineCompanion>> onMap;
  std::set<std::string> known{"Candle", "Drug", "Sword", "ClothM", "ClothW"};
  std::unique_ptr<IEngineCompanion> CreateHero() override {
    auto h = std::make_unique<CompanionDouble>();
    h->st.sUserID = "master-id";
    h->st.sCharName = "Hero";
    h->st.btGender = gender;
    h->st.btJob = job;
    h->st.nLevel = level;
    return h;
  }
  std::unique_ptr<IEngineCompanion> CreateDummy() override { return std::make_unique<CompanionDouble>(); }
  // Uses the item name as the make index, which lets the bag entries tell which item was made. A
  // name missing from known fails, and the item is left untouched.
  bool MakeItem(const std::string& n, const std::string&, TUserItem& item) override {
    if (!known.count(n)) return false;
    item.SetsMakeIndex(n);
    return true;
  }
  void AddPlayerToMap(std::unique_ptr<IEngineCompanion> obj) override { onMap.push_back(std::move(obj)); }
};

// A master standing at (50, 60) on map "3". The home map and home point differ from these, so a
// record that mixed up the two positions would be noticed.
struct MasterDouble : IHeroMaster {
  std::string uid = "master-id", name = "Master", heroUid = "hero-uid", map = "3", home = "0";
  MapDouble* envir = nullptr;
  bool valid = true;
  bool ValidObject() const override { return valid; }
  TPlayObject* AsPlayObject() override { return reinterpret_cast<TPlayObject*>(this); }
  const std::string& UserID() const override { return uid; }
  const std::string& CharName() const override { return name; }
  const std::string& HeroUID() const override { return heroUid; }
  std::int32_t SessionID() const override { return 77; }
  const std::string& MapName() const override { return map; }
  IPlacementMap* Envir() override { return envir; }
  std::int32_t CurrX() const override { return 50; }
  std::int32_t CurrY() const override { return 60; }
  std::uint8_t Direction() const override { return 4; }
  const std::string& HomeMap() const override { return home; }
  std::int32_t HomeX() const override { return 300; }
  std::int32_t HomeY() const override { return 301; }
  // One cell above the master's own (50, 60), so a hero placed in front can be told from one
  // placed on top of the master.
  void GetFrontPosition(std::int32_t& x, std::int32_t& y) override {
    x = 50;
    y = 59;
  }
};

// Only the wizard's intervals are filled in, which is why the tests that check speeds use job 1.
THeroSettings HeroSet() {
  THeroSettings s;
  s.sServerName = "Realm";
  s.sCandle = "Candle";
  s.sBasicDrug = "Drug";
  s.sWoodenSword = "Sword";
  s.sClothsMan = "ClothM";
  s.sClothsWoman = "ClothW";
  s.nHeroNextHitTime_Wizard = 100;  // below the floor of 200
  s.nHeroWalkSpeed_Wizard = 900;
  return s;
}

// The service keeps pointers to the factory and calls back into the rig, so it is declared last:
// it is built after the members it uses and destroyed before them. Its random source returns the
// highest value allowed, n - 1, which makes each draw predictable.
struct HeroRig {
  FactoryDouble factory;
  MapDouble map;
  MasterDouble master;
  std::vector<std::unique_ptr<TSaveRcd>> saves;
  THeroService heroes{&factory, [this](std::unique_ptr<TSaveRcd> r) { saves.push_back(std::move(r)); }, HeroSet(),
                      [](std::int32_t n) { return n - 1; }};
  HeroRig() { master.envir = &map; }
};

// Sends one request of each kind through the save callback and tells them apart by nHeroFlag.
// Nothing is answered; the test looks at what was queued.
TEST(Heroes, RecordRequests) {
  HeroRig r;
  r.heroes.NewHeroRcd("Hero", 1, 1, &r.master);
  r.heroes.CheckHeroName("Hero", &r.master);
  r.heroes.DelHeroRcd(&r.master);
  CompanionDouble hero;
  hero.st.sAccount = "acc";
  hero.st.sUserID = "master-id";
  hero.st.sCharName = "Hero";
  r.heroes.SaveHeroRcd(&hero);
  ASSERT_EQ(r.saves.size(), 4u);

  const TSaveRcd& n = *r.saves[0];
  EXPECT_EQ(n.nHeroFlag, kHeroRcdNew);
  // In a request for a new hero the account field carries the master's user id and the user id
  // field carries the hero's name, while the record inside keeps the master's id as sUserID.
  EXPECT_EQ(n.sAccount, "master-id");
  EXPECT_EQ(n.sUserID, "Hero");
  EXPECT_EQ(n.nSessionID, 77);
  EXPECT_EQ(n.HumanRcd.Data.sUserID.Get(), "master-id");
  EXPECT_EQ(n.HumanRcd.Data.sMasterName.Get(), "Master");
  EXPECT_EQ(n.HumanRcd.Data.sChrName.Get(), "Hero");
  // The server name travels in this field.
  EXPECT_EQ(n.HumanRcd.Data.sDearName.Get(), "Realm");
  EXPECT_EQ(n.HumanRcd.Data.btHair, 5);  // 1 + Random(5)
  EXPECT_EQ(n.HumanRcd.Data.btJob, 1);
  EXPECT_EQ(n.HumanRcd.Data.btSex, 1);
  EXPECT_EQ(n.HumanRcd.Data.wCurX, 50);
  EXPECT_EQ(n.HumanRcd.Data.wCurY, 60);
  EXPECT_EQ(n.HumanRcd.Data.btDir, 4);
  EXPECT_EQ(n.HumanRcd.Data.sHomeMap.Get(), "0");
  EXPECT_EQ(n.HumanRcd.Data.wHomeX, 300);

  EXPECT_EQ(r.saves[1]->nHeroFlag, kHeroRcdCheckName);
  EXPECT_EQ(r.saves[1]->sUserID, "Hero");
  EXPECT_EQ(r.saves[2]->nHeroFlag, kHeroRcdDelete);
  // Deletion goes by the hero's uid as the master knows it, unlike the name check above, which
  // sends the name.
  EXPECT_EQ(r.saves[2]->sUserID, "hero-uid");
  EXPECT_EQ(r.saves[3]->nHeroFlag, kHeroRcdSave);
  EXPECT_EQ(r.saves[3]->sAccount, "acc");
  EXPECT_TRUE(r.saves[3]->HumanRcd.Data.boIsHero);

  // Preconditions.
  r.master.valid = false;
  // None of these three calls may queue anything, so the count stays at four.
  r.heroes.CheckHeroName("Hero", &r.master);
  r.heroes.DelHeroRcd(&r.master);
  r.heroes.NewHeroRcd("", 0, 0, &r.master);
  EXPECT_EQ(r.saves.size(), 4u);
}

// Runs the creation once per gender, since the clothing is the one item that depends on it. A hero
// of level 0 is raised to level 1 and given starting abilities and four items.
TEST(Heroes, NewHeroIsEquippedAndPlacedInFront) {
  for (std::uint8_t gender : {0, 1}) {
    HeroRig r;
    r.factory.gender = gender;
    r.factory.job = 1;
    auto hero = r.heroes.CreateHero(&r.master);
    ASSERT_NE(hero, nullptr);
    auto* h = static_cast<CompanionDouble*>(hero.get());
    EXPECT_EQ(h->st.nLevel, 1);
    EXPECT_EQ(h->st.nHP, 15);
    EXPECT_EQ(h->st.nMaxMP, 15);
    EXPECT_EQ(h->st.nMaxExp, 100);
    EXPECT_EQ(h->st.nMaxWeight, 30);
    EXPECT_TRUE(h->st.boCoolEye);
    // The configured 100 is lifted to the floor of 200, while the walk speed of 900 is passed
    // through unchanged.
    EXPECT_EQ(h->st.nNextHitTime, 200);
    EXPECT_EQ(h->st.nWalkSpeed, 900);
    EXPECT_EQ(h->st.nWalkStep, 1);
    const std::string cloth = gender ? "ClothW" : "ClothM";
    // The order matters too: the bag is compared as a list, and every entry carries the id the
    // hero had when the item was added.
    EXPECT_EQ(h->bag, (std::vector<std::string>{"master-id/Candle", "master-id/Drug", "master-id/Sword",
                                                "master-id/" + cloth}));
    EXPECT_EQ(r.map.placed, (std::vector<std::pair<int, int>>{{50, 59}}));
    EXPECT_EQ(h->st.nCurrX, 50);
    EXPECT_EQ(h->st.sMapName, "3");
  }
  // A hero with a level keeps its abilities and bag; an item that cannot be made is left out.
  HeroRig r;
  // Any level above 0 counts as an existing hero, so the starting items are not handed out again.
  r.factory.level = 7;
  auto hero = r.heroes.CreateHero(&r.master);
  EXPECT_TRUE(static_cast<CompanionDouble*>(hero.get())->bag.empty());
  HeroRig q;
  // One failed item does not stop the rest: three of the four still arrive.
  q.factory.known.erase("Drug");
  auto h2 = q.heroes.CreateHero(&q.master);
  EXPECT_EQ(static_cast<CompanionDouble*>(h2.get())->bag.size(), 3u);
}

// The hit and walk intervals of a new hero are the settings in force when
// it is made, not those of the service's creation.
TEST(Heroes, ANewHerosIntervalsAreTheSettingsInForce) {
  test::TempDir dir;
  g_DataConfig.Create(dir.path().string());
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) {
    c.nHeroNextHitTime_Wizard = 900;
    c.nHeroWalkSpeed_Wizard = 600;
  }));
  FactoryDouble factory;
  MapDouble map;
  MasterDouble master;
  master.envir = &map;
  factory.job = 1;
  // The service is built while the configuration says 900 and 600. The change to 1300 and 700
  // comes afterwards, so a service that relied on its construction settings would fail the two
  // checks at the end.
  THeroService heroes{&factory, [](std::unique_ptr<TSaveRcd>) {}, UserEngineServiceSettingsFromConfig().Heroes,
                      [](std::int32_t n) { return n - 1; }};
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) {
    c.nHeroNextHitTime_Wizard = 1300;
    c.nHeroWalkSpeed_Wizard = 700;
  }));
  auto hero = heroes.CreateHero(&master);
  ASSERT_NE(hero, nullptr);
  auto* h = static_cast<CompanionDouble*>(hero.get());
  EXPECT_EQ(h->st.nNextHitTime, 1300);
  EXPECT_EQ(h->st.nWalkSpeed, 700);
}

// With no free cell anywhere the search has to end and return null, and nothing may have been put
// on the map by then.
TEST(Heroes, WalledInMasterGetsNoHero) {
  HeroRig r;
  r.map.allBlocked = true;
  EXPECT_EQ(r.heroes.CreateHero(&r.master), nullptr);
  EXPECT_TRUE(r.map.placed.empty());
  // A blocked front cell: the candidate moves until a free cell is met.
  HeroRig q;
  q.map.blocked.insert({50, 59});
  auto hero = q.heroes.CreateHero(&q.master);
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(q.map.placed, (std::vector<std::pair<int, int>>{{51, 60}}));  // +1/+1 with the scripted random
}

// Follows a hero from RegenHero into the lookup table and out again. RegenHero returns a raw
// pointer, because ownership has moved to the factory's onMap list.
TEST(Heroes, TableOfLiveHeroes) {
  HeroRig r;
  IEngineCompanion* hero = r.heroes.RegenHero(&r.master);
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(static_cast<CompanionDouble*>(hero)->recalcs, 1);
  EXPECT_EQ(r.factory.onMap.size(), 1u);
  EXPECT_EQ(r.heroes.GetHeroObject("master-id"), hero);
  // The lookup by name ignores case, "HERO" finding "Hero"; the lookup above goes by the user id.
  EXPECT_EQ(r.heroes.GetHeroObjectFromName("HERO"), hero);
  EXPECT_EQ(r.heroes.GetHeroObjectFromName("Other"), nullptr);
  // Must exist before the second RegenHero, whose refusal is recognised by its log text.
  test::CaptureLog log;
  EXPECT_EQ(r.heroes.RegenHero(&r.master), nullptr);  // registered already: refused before placing
  EXPECT_TRUE(log.Contains("Key重复"));
  // Still the one placement from the first call, so the duplicate was turned away before it
  // touched the map.
  EXPECT_EQ(r.map.placed.size(), 1u);
  EXPECT_FALSE(r.heroes.AddHeroObject(hero));

  CompanionDouble other;
  other.st.sUserID = "u2";
  other.st.sCharName = "Second";
  EXPECT_TRUE(r.heroes.AddHeroObject(&other));
  std::vector<IEngineCompanion*> list;
  r.heroes.GetHeroList(list);
  EXPECT_EQ(list, (std::vector<IEngineCompanion*>{&other, hero}));  // last first
  r.heroes.DelHeroObject("master-id");
  // Removing an unknown id is harmless: of the two heroes only the named one goes, which leaves
  // one.
  r.heroes.DelHeroObject("nobody");
  EXPECT_EQ(r.heroes.GetHeroObject("master-id"), nullptr);
  EXPECT_EQ(r.heroes.HeroCount(), 1u);
}

// ---- dummies ----

struct DummyRig {
  FactoryDouble factory;
  MapDouble map;
  // Owned by the rig; the service sees plain pointers through the callbacks and looks them up
  // afresh on each call.
  std::vector<std::unique_ptr<test::PlayerDouble>> players;
  std::vector<std::unique_ptr<TDummyLogon>> loads;
  std::vector<std::string> names{"Ann", "Bob", "Cid"};
  // A clock the tests move by hand. It starts high enough that the first log-on is due at once.
  Tick now = 10000;
  bool connected = true;
  std::deque<std::int32_t> rolls;
  TDummySettings set;
  std::unique_ptr<TDummyService> svc;

  DummyRig() { Make(); }
  // The callbacks read the rig's members when called, so changing names, connected or now takes
  // effect straight away. The settings are passed in at construction instead, so a test that
  // alters set has to call SetSettings or PostSettings afterwards.
  void Make() {
    svc = std::make_unique<TDummyService>(
        &factory,
        TDummyLinks{[this](std::vector<IEnginePlayer*>& out) {
                      for (auto& p : players) out.push_back(p.get());
                    },
                    [this](std::string_view n) -> IEnginePlayer* {
                      for (auto& p : players)
                        if (p->CharName() == n) return p.get();
                      return nullptr;
                    },
                    [this](std::unique_ptr<TDummyLogon> l) { loads.push_back(std::move(l)); },
                    [](const std::string& n) { return n + "-" + std::string(60, 'x'); },
                    [this] { return names; }, [this] { return connected; },
                    [this](std::string_view m) -> IPlacementMap* { return m == map.name ? &map : nullptr; },
                    [this] { return now; }},
        set, [this](std::int32_t n) {
          // Draws come from the scripted queue in order. An empty queue gives 0, and a value too
          // large for the range is cut to n - 1, so a roll of 5 with n = 3 yields 2.
          if (rolls.empty()) return 0;
          std::int32_t v = rolls.front();
          rolls.pop_front();
          return v < n ? v : n - 1;
        });
  }
  // The map name matches the rig's map. Without any spread a dummy logged on here lands one cell
  // further on both axes, at (11, 21).
  TDummyLogon Logon(std::string name) {
    TDummyLogon l;
    l.sCharName = std::move(name);
    l.sMapName = "3";
    l.nX = 10;
    l.nY = 20;
    l.sUserID = "uid";
    return l;
  }
};

// Switches the global flag for one scope and puts it back to false even if an assertion leaves the
// test early, so later tests do not start automatic log-ons.
struct AutoLogOn {
  AutoLogOn(bool on) { g_DummyAutoLogOn = on; }
  ~AutoLogOn() { g_DummyAutoLogOn = false; }
};

// With name checking on, the gap between log-ons is 200 ms whatever the login time says. Without
// it the login time counts in seconds, with a floor of three: 1 gives 3000 ms, 5 gives 5000 ms.
TEST(Dummies, PendingLogOnsLeaveOnePerInterval) {
  struct Case {
    bool checkName;
    std::int32_t loginTime;
    Tick step;
    int sent;
  } cases[] = {{true, 5, 200, 3}, {true, 5, 199, 2}, {false, 1, 3000, 3}, {false, 1, 2999, 2}, {false, 5, 5000, 3}};
  for (auto c : cases) {
    DummyRig r;
    r.set.boCheckDummyName = c.checkName;
    r.set.nDummyLoginTime = c.loginTime;
    r.svc->SetSettings(r.set);
    for (auto n : {"a", "b", "c"}) r.svc->AddDummyLogon(r.Logon(n));
    // With a step of 199 the calls fall at 10000, 10199 and 10398. The first sends, the second is
    // too early, and the third is 398 ms after the last send, so two leave. A step of 200 lets all
    // three go.
    for (int i = 0; i < 3; ++i) {
      r.svc->ProcessDummy();
      r.now += c.step;
    }
    EXPECT_EQ(static_cast<int>(r.loads.size()), c.sent) << c.checkName << " " << c.step;
  }
  DummyRig r;
  r.svc->AddDummyLogon(r.Logon("Ann"));
  EXPECT_TRUE(r.svc->FindDummyLogon("ANN"));
  // While the link is down a due log-on stays pending and is not lost; it leaves on the first call
  // after the link returns.
  r.connected = false;
  r.svc->ProcessDummy();
  EXPECT_TRUE(r.loads.empty());
  r.connected = true;
  r.svc->ProcessDummy();
  ASSERT_EQ(r.loads.size(), 1u);
  EXPECT_EQ(r.loads[0]->sAccount, "DummyTObject");
  // The callback turns "Ann" into "Ann-" plus 60 letters, 64 bytes in all, of which the first 50
  // are kept.
  EXPECT_EQ(r.loads[0]->sUserID.size(), 50u);  // cut to 50 bytes
  EXPECT_EQ(r.svc->DummyLogonCount(), 1000001);
  EXPECT_FALSE(r.svc->FindDummyLogon("Ann"));
}

// Each pass first sends a due pending log-on and then draws a new name. That order explains why
// Bob is still pending after the pass that drew him and is sent by the next one.
TEST(Dummies, AutomaticLogOnSkipsOnlineAndPendingNames) {
  AutoLogOn on(true);
  DummyRig r;
  r.players.push_back(std::make_unique<test::PlayerDouble>("p1", "Ann", "acc"));
  r.rolls = {0};  // draws Ann: online
  r.svc->ProcessDummy();
  EXPECT_EQ(r.svc->PendingCount(), 0u);
  // Moves the clock far enough for the next automatic draw to be due.
  r.now += 10000;
  r.rolls = {1};  // Bob
  r.svc->ProcessDummy();
  EXPECT_TRUE(r.svc->FindDummyLogon("Bob"));
  r.now += 10000;
  r.rolls = {1};  // Bob again: leaves for loading first, then drawn again while no longer pending
  r.svc->ProcessDummy();
  EXPECT_EQ(r.loads.size(), 1u);
  EXPECT_EQ(r.loads[0]->sMapName, "3");
  EXPECT_EQ(r.loads[0]->nX, 333);
  // The last name of the list is never drawn, a single name always is.
  DummyRig q;
  q.names = {"Solo"};
  q.svc->ProcessDummy();
  EXPECT_TRUE(q.svc->FindDummyLogon("Solo"));
  DummyRig e;
  // An empty list must end the pass without a draw, as there is no index to pick.
  e.names = {};
  e.svc->ProcessDummy();
  EXPECT_EQ(e.svc->PendingCount(), 0u);
}

// Posting only leaves the settings waiting. The first dummy still uses the old ones, and the new
// spread applies once HasWork has run.
TEST(Dummies, PostedSettingsAreTakenOnTheMainLoop) {
  DummyRig r;
  TDummySettings next = r.set;
  next.nDummyLoginRand = 4;
  r.svc->PostSettings(next);
  // Not yet taken: no spread.
  auto before = r.svc->AddDummyObject(r.Logon("Ann"));
  ASSERT_NE(before, nullptr);
  // The logged-on x of 10 plus the fixed step of 1.
  EXPECT_EQ(before->State().nCurrX, 11);
  (void)r.svc->HasWork();  // the main loop looks: the posted settings are taken over
  r.rolls = {2, 3, 7, 2, 1};
  auto after = r.svc->AddDummyObject(r.Logon("Bob"));
  ASSERT_NE(after, nullptr);
  // The spread draw of 2 is added to 10 along with the step of 1; likewise y is 20 + 3 + 1 = 24.
  EXPECT_EQ(after->State().nCurrX, 13);
  EXPECT_EQ(after->State().nCurrY, 24);
}

// Covers what a placed dummy is given, what happens when its cell or map is unusable, and who is
// counted or kicked.
TEST(Dummies, PlacementJobsAndKicks) {
  DummyRig r;
  r.set.nDummyJob = 3;
  r.set.nDummyLoginRand = 4;
  r.svc->SetSettings(r.set);
  // The queue is consumed strictly in this order, so adding or moving a draw in AddDummyObject
  // shifts every value checked below.
  r.rolls = {2, 3, 7, 2, 1};  // x spread, y spread, direction, job, gender
  auto d = r.svc->AddDummyObject(r.Logon("Ann"));
  ASSERT_NE(d, nullptr);
  auto& s = d->State();
  EXPECT_EQ(s.nCurrX, 13);
  EXPECT_EQ(s.nCurrY, 24);
  EXPECT_EQ(s.btDirection, 7);
  // With nDummyJob at 3 the job comes from the draw, here the fourth roll.
  EXPECT_EQ(s.btJob, 2);
  EXPECT_EQ(s.btGender, 1);
  EXPECT_EQ(s.sIPaddr, "127.0.0.1");
  EXPECT_EQ(s.sCharName, "Ann");
  EXPECT_EQ(static_cast<CompanionDouble*>(d.get())->varLoads, 1);

  // The map lookup returns null for this name, and without a map no dummy is made.
  EXPECT_EQ(r.svc->AddDummyObject([&] {
              auto l = r.Logon("Bob");
              l.sMapName = "nowhere";
              return l;
            }()),
            nullptr);

  // Initialize could not place it: the search walks the map and places it on a free cell.
  DummyRig q;
  // The start cell (11, 21) is closed, so the search advances along x in steps of 3: (14, 21) is
  // closed as well, and (17, 21) takes the dummy.
  q.map.blocked = {{11, 21}, {14, 21}};
  auto d2 = q.svc->AddDummyObject(q.Logon("Cid"));
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(q.map.placed, (std::vector<std::pair<int, int>>{{17, 21}}));
  DummyRig w;
  // A fully closed map must end the search with null instead of looping on.
  w.map.allBlocked = true;
  EXPECT_EQ(w.svc->AddDummyObject(w.Logon("Dan")), nullptr);

  // Counts and kicks.
  struct DummyPlayer : test::PlayerDouble {
    using PlayerDouble::PlayerDouble;
    bool DummyObject() const override { return true; }
  };
  r.players.push_back(std::make_unique<DummyPlayer>("d1", "D1", "acc"));
  r.players.push_back(std::make_unique<DummyPlayer>("d2", "D2", "acc"));
  // The dead dummy drops out of the count but is still kicked, so the count of 1 does not equal
  // the number of kicks.
  r.players.back()->m_Dead = true;
  r.players.push_back(std::make_unique<test::PlayerDouble>("p1", "P1", "acc"));
  EXPECT_EQ(r.svc->GetDummyObjectCount(), 1);
  r.svc->KickDummyObject();
  EXPECT_EQ(r.players[0]->m_boKickFlag.load(), 42);
  EXPECT_EQ(r.players[1]->m_boKickFlag.load(), 42);
  // A real player in the same list keeps its flag at 0.
  EXPECT_EQ(r.players[2]->m_boKickFlag.load(), 0);
}

}  // namespace
}  // namespace quarn
