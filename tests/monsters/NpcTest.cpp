// The per-map NPC registry: look-ups, reloads, the goods refill and the
// dead-effect merchant of a spawn entry.
#include "monsters/MonsterTestKit.h"
#include "monsters/npc/NormNpc.h"
#include "monsters/npc/NpcCastle.h"
#include "monsters/npc/Officials.h"
#include "foundation/globals/SysVars.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

// Swaps the script load, script clear and goods refill hooks for counters, so a test sees which
// merchant the registry called and how often, with no script host installed. Hooks it leaves
// alone, such as LoadNPCData, still go to the host.
class CountingMerchant : public TMerchant {
 public:
  int loads = 0, clears = 0, refills = 0;
  void LoadNpcScript(std::uint8_t) override { ++loads; }
  void ClearScript() override { ++clears; }
  void RefillGoods(bool) override { ++refills; }
};

// The tests keep these on the stack, so a pointer to one put into the world thread has to be taken
// back before the test ends.
class ThreadNpc : public IWorldNpc {
 public:
  std::string CharName() const override { return "thread npc"; }
};

// Is both the creature and its own player core: the constructor points m_Player at the object
// itself, so a message the registry sends to the player ends up in `said`, in order.
class TalkingPlayer : public TAnimalObject, public IPlayerCore {
 public:
  TalkingPlayer() {
    m_nType = CRET_PLAYER;
    m_Player = this;
  }
  std::vector<std::string> said;
  std::string GetSaveVar(const std::string&) override { return {}; }
  void SetSaveVar(const std::string&, const std::string&) override {}
  void FuncNpcCall(const std::string&) override {}
  void SysMsg(const std::string& s, TMsgColor, TMsgType) override { said.push_back(s); }
  void SetEmergencyClose(std::uint8_t) override {}
};

class NpcTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nGlobalMonGenRate = 1;
      c.boIntelligenceGenMon = false;
    });
    m = AddOpenMap("M", 60, 60);
  }
  // Puts a merchant into the map's registry only. It is neither placed on its cell nor known to
  // the engine's registry `reg`; a test that needs those does it itself. The registry keeps the
  // raw pointer, so delete the merchant only after DelNpc took it out.
  CountingMerchant* AddMerchant(const std::string& name, int idx, int x, int y) {
    auto* mer = new CountingMerchant;
    mer->m_sCharName = name;
    mer->m_nIdx = idx;
    mer->m_PEnvir = m;
    mer->m_sMapName = "M";
    mer->m_nCurrX = x;
    mer->m_nCurrY = y;
    NpcManageOf(m)->AddMerchant(mer);
    return mer;
  }
  TEnvirnoment* m = nullptr;
};

TEST_F(NpcTest, LookUpsByIndexIdAndName) {
  ThreadNpc manage, function;
  OnWorld([&] {
    TNpcManage& n = *NpcManageOf(m);
    // The two reserved indexes are answered from the world thread's ManageNPC and FunctionNPC, not
    // from the map's own list, so the answer is null until the thread has them.
    EXPECT_EQ(n.FindMerchant(kManageNpcIdx), nullptr) << "no manager NPC on the thread";
    t.ManageNPC = &manage;
    t.FunctionNPC = &function;
    EXPECT_EQ(n.FindMerchant(kManageNpcIdx), &manage);
    EXPECT_EQ(n.FindMerchant(kFunctionNpcIdx), &function);
    // The look-up by text knows the function NPC's reserved id as well, though no merchant of the
    // map carries it.
    EXPECT_EQ(n.FindMerchant("999999999"), &function);
    CountingMerchant* a = AddMerchant("Smith", 10, 5, 5);
    CountingMerchant* b = AddMerchant("Smith", 11, 6, 5);
    EXPECT_EQ(n.FindMerchant(11), b);
    // The helper sets no m_sUserID, so the id used here was given by the merchant itself or by its
    // registration.
    EXPECT_EQ(n.FindMerchant(a->m_sUserID), a);
    EXPECT_EQ(n.FindMerchant(12), nullptr);
    // Both merchants are called "Smith"; the one registered first is found.
    EXPECT_EQ(n.FindMerchantByName("Smith"), a);
    EXPECT_EQ(n.FindMerchantByName("smith"), nullptr) << "letter case counts";
    auto* q = new TNormNpc;
    q->m_sCharName = "Quest";
    q->m_nIdx = 40;
    n.AddNpc(q);
    EXPECT_EQ(n.FindNpc("QUEST"), q) << "letter case ignored";
    EXPECT_EQ(n.FindNpc(40), q);
    // DelNpc takes the merchant out of the registry without freeing it, which is why the test
    // deletes b itself.
    n.DelNpc(b);
    EXPECT_EQ(n.FindMerchant(11), nullptr);
    delete b;
    // Both NPCs are locals of this test, so the thread must let go of them before they are
    // destroyed.
    t.ManageNPC = nullptr;
    t.FunctionNPC = nullptr;
  });
}

TEST_F(NpcTest, ReloadsByIndexAllAndAroundAPlayer) {
  OnWorld([&] {
    TNpcManage& n = *NpcManageOf(m);
    // Seen from the player at (20, 20), this one is 9 cells off in x and 1 in y, inside the reload
    // range; the next is 10 off in both, just outside it.
    CountingMerchant* near = AddMerchant("Near", 1, 29, 21);
    CountingMerchant* far = AddMerchant("Far", 2, 30, 30);
    TalkingPlayer p;
    p.m_nCurrX = 20;
    p.m_nCurrY = 20;
    n.ReloadNpc(&p);
    EXPECT_EQ(near->loads, 1) << "9 cells away";
    EXPECT_EQ(far->loads, 0) << "10 cells away";
    // One message per reloaded merchant, starting with its name; the one out of range adds none.
    ASSERT_EQ(p.said.size(), 1u);
    EXPECT_EQ(p.said[0], "Near重新加载成功...");
    n.ReloadNpc(2);
    EXPECT_EQ(far->loads, 1);
    // A reload also clears the old script, once for each load.
    EXPECT_EQ(far->clears, 1);
    n.ReloadNpc();
    // Near was loaded around the player and now by the reload of all, Far by index and now again:
    // 2 + 2 = 4.
    EXPECT_EQ(near->loads + far->loads, 4);
    // Only merchants with this flag take part in the timed refill; Far never gets it and stays at
    // 0.
    near->FSaveGoodsRun = true;
    n.Update();
    n.Update();
    // The first Update refills at once, and the second, at the same clock time, does nothing.
    // After 30001 ms the 30 s are over and the next one refills again.
    EXPECT_EQ(near->refills, 1) << "every 30 s";
    EXPECT_EQ(far->refills, 0);
    clock.Advance(30001);
    n.Update();
    EXPECT_EQ(near->refills, 2);
  });
}

TEST_F(NpcTest, MerchantsAndTheGuildOfficialNamedAfterAServerVariableShowItsValue) {
  g_DataConfig.Modify([](TGameConfig& c) { c.bShowNPCNameNumber = true; });
  // The letter of the name picks the kind of variable and its digit the place: "A5" shows text
  // variable 705, "G5" shows number variable 105 as text.
  SetGlobalAValByNo(705, "Lord Ann");
  SetGlobalValByNo(105, 42);
  struct Row {
    const char* kind;
    std::function<TNormNpc*()> make;
  };
  const Row rows[] = {{"merchant", [] { return new TMerchant; }},
                      {"castle official", [] { return new TCastleOfficial; }},
                      {"guild official", [] { return new TGuildOfficial; }}};
  OnWorld([&] {
    for (const Row& r : rows) {
      SCOPED_TRACE(r.kind);
      // These NPCs are never registered, so the test owns them and frees each at the end of its
      // round.
      std::unique_ptr<TNormNpc> npc(r.make());
      EXPECT_EQ(npc->m_wRaceImg, RACE_IMG_SCRIPT_NPC);
      npc->m_sCharName = "A5";
      EXPECT_EQ(npc->GetShowName(true), "Lord Ann");
      npc->m_sCharName = "G5";
      EXPECT_EQ(npc->GetShowName(true), "42");
      npc->m_sCharName = "Smith";
      EXPECT_EQ(npc->GetShowName(true), "Smith");
    }
    // A plain script NPC keeps its own name.
    TNormNpc plain;
    plain.m_sCharName = "A5";
    EXPECT_EQ(plain.GetShowName(true), "A5");
  });
  // The variables are global and outlive the fixture, so they are emptied again for the tests that
  // follow.
  SetGlobalAValByNo(705, "");
  SetGlobalValByNo(105, 0);
}

TEST_F(NpcTest, EveryScriptNpcIsMadeUnpushablePoisonResistantAndInvulnerable) {
  struct Row {
    const char* kind;
    std::function<TNormNpc*()> make;
  };
  const Row rows[] = {{"plain", [] { return new TNormNpc; }},
                      {"merchant", [] { return new TMerchant; }},
                      {"castle official", [] { return new TCastleOfficial; }},
                      {"guild official", [] { return new TGuildOfficial; }}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    std::unique_ptr<TNormNpc> npc(r.make());
    // Nothing has been initialized or registered at this point: these values come from
    // construction alone, and hold for the derived classes too.
    EXPECT_TRUE(npc->m_boSuperMan);
    EXPECT_TRUE(npc->m_boStickMode);
    EXPECT_EQ(npc->Abil().m_btAntiPoison, 99);
    EXPECT_EQ(npc->m_nNameColor, 250);
    EXPECT_TRUE(npc->m_boIsQuest);
    EXPECT_FALSE(npc->m_boIsSys);
  }
}

TEST_F(NpcTest, DeadEffectTextGivesAppearanceAndRange) {
  struct Row {
    const char* text;
    int appr;
    int range;
  };
  // The text is split at '#': appearance before it, range after it. "27" has no range and gets
  // 100, "27#5" gives 27 and 5, and parts that are no numbers fall back to 0 and 100, as does an
  // empty text.
  const Row rows[] = {{"27", 27, 100}, {"27#5", 27, 5}, {"a#b", 0, 100}, {"", 0, 100}};
  int id = 500;
  for (const Row& r : rows) {
    TMonGenInfo e;
    // Each row gets an id of its own, 501 to 504, since a second effect with an id already present
    // would add no merchant. The x position follows the id, 11 to 14, so the rows do not share a
    // cell.
    e.nEffectId = ++id;
    e.nDeadEffect = r.text;
    e.nDeadEffectX = 10 + id % 10;
    e.nDeadEffectY = 10;
    OnWorld([&] { NpcManageOf(m)->AddDeadEffect("Mon", e); });
    // The look-up is a separate job on the world thread, so whatever the first job queued there
    // before it has already run.
    OnWorld([&] {
      auto* mer = dynamic_cast<TMerchant*>(NpcManageOf(m)->FindMerchant(id));
      ASSERT_NE(mer, nullptr) << r.text;
      EXPECT_EQ(mer->m_wAppr, r.appr) << r.text;
      EXPECT_EQ(mer->m_nViewRange, r.range) << r.text;
      EXPECT_EQ(mer->m_sCharName, "Mon");
      EXPECT_EQ(reg.FindMerchant(id), mer) << "in the engine's merchant list";
    });
  }
}

TEST_F(NpcTest, TheDeadEffectMerchantStaysUntilItsEntryIsRefilled) {
  TMonGenInfo* e = nullptr;
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    e = AddEntry(mm, "Spider", 82, 1, 20, 20, 0);  // a race without its class: nothing spawns
    e->nEffectId = 77;
    e->nDeadEffect = "27#5";
    e->nDeadEffectX = 30;
    e->nDeadEffectY = 30;
    NpcManageOf(m)->AddDeadEffect("Spider", *e);
  });
  OnWorld([&] {
    // The entry still has effect id 77, so the merchant already standing is kept and the count
    // below stays at 1.
    NpcManageOf(m)->AddDeadEffect("Spider", *e);  // a second death: no second one
  });
  OnWorld([&] {
    EXPECT_EQ(NpcManageOf(m)->MerchantCount(), 1);
    EXPECT_EQ(m->GetXYObjCount(30, 30, 0), 1) << "placed on its cell";
    clock.Advance(300);
    MonManageOf(m)->Run();
    EXPECT_NE(NpcManageOf(m)->FindMerchant(77), nullptr) << "nothing was spawned: it stays";
    // The entry now names a monster that can be made, so the next run of the manager fills it.
    // That spawn, not the time that passed, ends the effect merchant.
    e->sMonName = "Mon";
    e->nRace = 80;
    clock.Advance(300);
    MonManageOf(m)->Run();
    EXPECT_EQ(LiveIn(*e), 1);
    // The two registries let go at different moments: the engine's within this job, the map's own
    // by the time the next job on the world thread looks.
    EXPECT_EQ(reg.FindMerchant(77), nullptr) << "out of the engine's list at once";
  });
  OnWorld([&] {
    EXPECT_EQ(NpcManageOf(m)->FindMerchant(77), nullptr) << "the world thread dropped it";
    EXPECT_EQ(m->GetXYObjCount(30, 30, 0), 0);
  });
}

TEST_F(NpcTest, MerchantsOfTheMapAndTheScriptCreateGoThroughTheRegistry) {
  OnWorld([&] {
    TNpcSpec spec;
    spec.sCharName = "Made";
    spec.nX = 12;
    spec.nY = 12;
    spec.nIdx = 900;
    IWorldNpc* made = sub.CreateMerchant(m, spec);
    ASSERT_NE(made, nullptr);
    // CreateMerchant enters the merchant in both registries, the map's and the engine's, and
    // DelNpc takes it out of both.
    EXPECT_EQ(NpcManageOf(m)->FindMerchant(900), made);
    // The same merchant is held through two interfaces, so the pointer is cast across before the
    // two can be compared.
    EXPECT_EQ(reg.FindMerchant(900), dynamic_cast<IEngineMerchant*>(made));
    sub.DelNpc(made);
    EXPECT_EQ(NpcManageOf(m)->FindMerchant(900), nullptr);
    EXPECT_EQ(reg.FindMerchant(900), nullptr);
    // DelNpc left the object alive and in the caller's hands: it is made a ghost first and then
    // deleted.
    made->MakeGhost();
    delete made;
    std::vector<std::string> walls = OpenMapRows(20, 20);
    spec.nX = 0;
    spec.nY = 0;
    TEnvirnoment* w = m;
    (void)walls;
    spec.nX = -5;  // off the map: kept, as a script's NPC starts hidden
    IWorldNpc* hidden = sub.CreateMerchant(w, spec);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(dynamic_cast<TMerchant*>(hidden)->m_boIsHide);
    sub.DelNpc(hidden);
    hidden->MakeGhost();
    delete hidden;
  });
}

// A registry that goes with its map (a retired mirror map, freed while the
// world threads run) takes its NPCs out of the engine's registry at once
// and frees them through the delayed-free list: a merchant another thread
// looked up a moment before stays readable until the list releases it.
TEST_F(NpcTest, NpcsOfARegistryThatGoesLeaveAtOnceAndAreFreedLater) {
  // The destructors below write to these flags, so they live outside the NPCs and can be read
  // after those are gone.
  struct NpcTestFreed {
    bool merchant = false, npc = false;
  } freed;
  class NpcTestGoneMerchant : public TMerchant {
   public:
    explicit NpcTestGoneMerchant(bool& f) : flag(f) {}
    ~NpcTestGoneMerchant() override { flag = true; }
    bool& flag;
  };
  class NpcTestGoneNpc : public TNormNpc {
   public:
    explicit NpcTestGoneNpc(bool& f) : flag(f) {}
    ~NpcTestGoneNpc() override { flag = true; }
    bool& flag;
  };
  OnWorld([&] {
    // A registry of the test's own, apart from the one the map holds, so it can be destroyed while
    // the map stays.
    auto npcs = std::make_unique<TNpcManage>(m);
    auto* mer = new NpcTestGoneMerchant(freed.merchant);
    mer->m_sCharName = "Smith";
    mer->m_nIdx = 77;
    mer->m_PEnvir = m;
    npcs->AddMerchant(mer);
    // Adding to the map's registry does not reach the engine's, so the merchant is entered there
    // separately.
    reg.AddMerchant(mer);
    auto* q = new NpcTestGoneNpc(freed.npc);
    q->m_PEnvir = m;
    npcs->AddNpc(q);
    ASSERT_EQ(reg.FindMerchant(77), static_cast<IEngineMerchant*>(mer));
    // The list may already hold other objects, so the check counts from here: one merchant and one
    // NPC make 2 more.
    const std::size_t queued = DelayFreeList()->Count();
    npcs.reset();
    EXPECT_EQ(reg.FindMerchant(77), nullptr) << "out of the engine's registry at once";
    EXPECT_FALSE(freed.merchant) << "a merchant another thread holds stays sound";
    EXPECT_FALSE(freed.npc);
    EXPECT_EQ(DelayFreeList()->Count(), queued + 2);
    // Reading both objects after their registry is gone is valid only because the delayed-free
    // list still holds them.
    EXPECT_EQ(mer->m_sCharName, "Smith");
    EXPECT_EQ(mer->m_PEnvir, nullptr) << "its map is going";
    EXPECT_EQ(q->m_PEnvir, nullptr);
  });
  // Releases the waiting objects now, which runs both destructors; mer and q must not be used from
  // here on.
  FreeDelayObject(true);
  EXPECT_TRUE(freed.merchant);
  EXPECT_TRUE(freed.npc);
}

// The NPC classes reach scripts through the installed host: a plain NPC and
// a plain-script merchant load as plain NPCs, other merchants load their
// merchant script (the mode picks the bare name); a merchant's clear also
// drops its goods. Without a host nothing is called.
class RecordingNpcHost : public INpcScriptHost {
 public:
  // Every hook adds one entry, the action and then the NPC's name, so comparing the whole list
  // checks the order and also that nothing else was called.
  std::vector<std::string> calls;
  void ClearScript(TNormNpc& n) override { calls.push_back("clear " + n.m_sCharName); }
  void LoadPlainNpcScript(TNormNpc& n) override { calls.push_back("plain " + n.m_sCharName); }
  void LoadMerchantScript(TMerchant& m, bool bare) override {
    calls.push_back(std::string(bare ? "bare " : "mapped ") + m.m_sCharName);
  }
  void GotoLable(TNormNpc& n, IWorldPlayer*, const std::string& l) override { calls.push_back(l + " " + n.m_sCharName); }
  void LoadNPCData(TMerchant& m) override { calls.push_back("data " + m.m_sCharName); }
  void SaveNPCData(TMerchant& m) override { calls.push_back("save " + m.m_sCharName); }
  void RefillGoods(TMerchant& m, bool) override { calls.push_back("refill " + m.m_sCharName); }
  void LoadUpgradeList(TMerchant& m) override { calls.push_back("upgrades " + m.m_sCharName); }
};

// A castle whose war area is the cells left of x = 20.
class AreaCastle : public INpcCastle {
 public:
  TUserCastle* CastleOfArea(TEnvirnoment*, std::int32_t x, std::int32_t) override {
    return x < 20 ? Token() : nullptr;
  }
  // The address of a plain int stands in as the castle pointer. It may only be compared, never
  // read through, as no TUserCastle lies behind it.
  TUserCastle* Token() { return reinterpret_cast<TUserCastle*>(&m_token); }

 private:
  int m_token = 0;
};

TEST_F(NpcTest, InitializeJoinsTheAreasCastleAndTheInitMessageLoadsTheUpgradeListOnce) {
  RecordingNpcHost host;
  SetNpcScriptHost(&host);
  AreaCastle castle;
  SetNpcCastle(&castle);
  OnWorld([&] {
    auto* in = new TMerchant;
    in->m_sCharName = "In";
    in->m_nIdx = 501;
    in->m_PEnvir = m;
    in->m_sMapName = "M";
    in->m_nCurrX = in->m_nCurrY = 10;
    ASSERT_TRUE(sub.NpcInit(in));  // TM_NPCINIT
    // x = 10 lies in the castle's area, which ends before x = 20; the second merchant at x = 30
    // gets no castle.
    EXPECT_EQ(in->m_Castle, castle.Token());
    EXPECT_FALSE(in->m_loadData);
    auto* out = new TMerchant;
    out->m_sCharName = "Out";
    out->m_nIdx = 502;
    out->m_PEnvir = m;
    out->m_sMapName = "M";
    out->m_nCurrX = out->m_nCurrY = 30;
    NpcManageOf(m)->AddMerchant(out);
    out->Initialize();  // the map's own start: no upgrade list here
    EXPECT_EQ(out->m_Castle, nullptr);
    // A second start of the same merchant: the single "upgrades In" expected at the end shows that
    // its list is not loaded again.
    in->Initialize();
  });
  // The castle and the host are locals, so both are uninstalled before they are destroyed. An
  // ASSERT that fails inside the job leaves only the lambda, so these lines still run.
  SetNpcCastle(nullptr);
  SetNpcScriptHost(nullptr);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"upgrades In"}));
}

// The map's start-up places the merchants and script NPCs the loaders
// registered, on the map's world thread: those that find their cell load
// their scripts (merchants their goods too), the others leave the
// registries.
TEST_F(NpcTest, TheMapsStartUpPlacesItsNpcsOnItsOwnThread) {
  RecordingNpcHost host;
  SetNpcScriptHost(&host);
  CountingMerchant* in = nullptr;
  TNormNpc* quest = nullptr;
  OnWorld([&] {
    in = AddMerchant("In", 601, 10, 10);
    // Both merchants are entered in the engine's registry too, so the test can see that one stays
    // there and the other is taken out.
    reg.AddMerchant(in);
    auto* off = new TMerchant;
    off->m_sCharName = "Off";
    off->m_nIdx = 602;
    off->m_PEnvir = m;
    off->m_sMapName = "M";
    off->m_nCurrX = off->m_nCurrY = 500;  // off the map
    NpcManageOf(m)->AddMerchant(off);
    reg.AddMerchant(off);
    quest = new TNormNpc;
    quest->m_sCharName = "Quest";
    quest->m_nIdx = 603;
    quest->m_PEnvir = m;
    quest->m_sMapName = "M";
    quest->m_nCurrX = quest->m_nCurrY = 12;
    NpcManageOf(m)->AddNpc(quest);
    EXPECT_EQ(m->GetXYObjCount(10, 10, 0), 0) << "registered, not yet placed";
  });
  // The call may return before the map's thread has done the work; the OnWorld job after it is
  // queued behind that work and sees its result.
  m->Initialize();  // from the start-up's thread: posted to the map's
  OnWorld([&] {
    EXPECT_EQ(m->GetXYObjCount(10, 10, 0), 1);
    EXPECT_EQ(m->GetXYObjCount(12, 12, 0), 1);
    // The counting merchant catches its own script load, so the host's list shows only "data In"
    // for it.
    EXPECT_EQ(in->loads, 1);
    // Two merchants were registered and only the placed one is left. `off` must not be touched
    // after the start-up.
    EXPECT_EQ(NpcManageOf(m)->MerchantCount(), 1);
    EXPECT_EQ(NpcManageOf(m)->FindNpc(603), quest);
    EXPECT_EQ(reg.FindMerchant(602), nullptr) << "the unplaced merchant is gone";
    EXPECT_EQ(reg.FindMerchant(601), in);
  });
  SetNpcScriptHost(nullptr);
  // The order counts as well: the merchant's goods are loaded before the plain NPC's script.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"data In", "plain Quest"}));
}

TEST(NpcScriptHostTest, HooksGoToTheInstalledHost) {
  TNormNpc quest;
  quest.m_sCharName = "Q";
  TMerchant shop, robot;
  shop.m_sCharName = "S";
  robot.m_sCharName = "R";
  robot.m_boPlainScript = true;
  // One entry to lose, so that the clear further down has something to drop.
  shop.m_RefillGoodsList.push_back({"Herb", 3, 0, 0});

  shop.LoadNpcScript(0);  // no host: logged, nothing called
  EXPECT_EQ(shop.m_RefillGoodsList.size(), 1u);

  RecordingNpcHost host;
  SetNpcScriptHost(&host);
  // A plain NPC ignores the mode: 1 still gives "plain Q", while for the shop 0 gives "mapped S"
  // and 1 gives "bare S".
  quest.LoadNpcScript(1);
  shop.LoadNpcScript(0);
  shop.LoadNpcScript(1);
  // m_boPlainScript sends this merchant down the plain NPC's path, so the host sees "plain R".
  robot.LoadNpcScript(0);
  quest.GotoLable(nullptr, "@Main");
  shop.ClearScript();
  shop.LoadNPCData();
  shop.SaveNPCData();
  shop.RefillGoods(true);
  SetNpcScriptHost(nullptr);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"plain Q", "mapped S", "bare S", "plain R", "@Main Q", "clear S",
                                                  "data S", "save S", "refill S"}));
  // The host only wrote the call down, so it was the merchant's own ClearScript that emptied the
  // list.
  EXPECT_TRUE(shop.m_RefillGoodsList.empty());
  EXPECT_TRUE(quest.m_boIsQuest);  // every NPC starts as a quest NPC
}

}  // namespace
}  // namespace quarn::test
