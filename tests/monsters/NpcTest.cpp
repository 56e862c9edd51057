// The per-map NPC registry: look-ups, reloads, the goods refill and the
// dead-effect merchant of a spawn entry.
#include "monsters/MonsterTestKit.h"
#include "monsters/npc/NormNpc.h"

namespace quarn::test {
namespace {

class CountingMerchant : public TMerchant {
 public:
  int loads = 0, clears = 0, refills = 0;
  void LoadNpcScript(std::uint8_t) override { ++loads; }
  void ClearScript() override { ++clears; }
  void RefillGoods(bool) override { ++refills; }
};

class ThreadNpc : public IWorldNpc {
 public:
  std::string CharName() const override { return "thread npc"; }
};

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

TEST_F(NpcTest, LookUpsByIndexIdNameAndCell) {
  ThreadNpc manage, function;
  OnWorld([&] {
    TNpcManage& n = *NpcManageOf(m);
    EXPECT_EQ(n.FindMerchant(kManageNpcIdx), nullptr) << "no manager NPC on the thread";
    t.ManageNPC = &manage;
    t.FunctionNPC = &function;
    EXPECT_EQ(n.FindMerchant(kManageNpcIdx), &manage);
    EXPECT_EQ(n.FindMerchant(kFunctionNpcIdx), &function);
    EXPECT_EQ(n.FindMerchant("999999999"), &function);
    CountingMerchant* a = AddMerchant("Smith", 10, 5, 5);
    CountingMerchant* b = AddMerchant("Smith", 11, 6, 5);
    EXPECT_EQ(n.FindMerchant(11), b);
    EXPECT_EQ(n.FindMerchant(a->m_sUserID), a);
    EXPECT_EQ(n.FindMerchant(12), nullptr);
    EXPECT_EQ(n.FindMerchantByName("Smith"), a);
    EXPECT_EQ(n.FindMerchantByName("smith"), nullptr) << "letter case counts";
    EXPECT_EQ(n.FindMerchantByXY(6, 5, "mit"), b);
    EXPECT_EQ(n.FindMerchantByXY(6, 6, "mit"), nullptr);
    auto* q = new TNormNpc;
    q->m_sCharName = "Quest";
    q->m_nIdx = 40;
    n.AddNpc(q);
    EXPECT_EQ(n.FindNpc("QUEST"), q) << "letter case ignored";
    EXPECT_EQ(n.FindNpc(40), q);
    n.DelNpc(b);
    EXPECT_EQ(n.FindMerchant(11), nullptr);
    delete b;
    t.ManageNPC = nullptr;
    t.FunctionNPC = nullptr;
  });
}

TEST_F(NpcTest, ReloadsByIndexAllAndAroundAPlayer) {
  OnWorld([&] {
    TNpcManage& n = *NpcManageOf(m);
    CountingMerchant* near = AddMerchant("Near", 1, 29, 21);
    CountingMerchant* far = AddMerchant("Far", 2, 30, 30);
    TalkingPlayer p;
    p.m_nCurrX = 20;
    p.m_nCurrY = 20;
    n.ReloadNpc(&p);
    EXPECT_EQ(near->loads, 1) << "9 cells away";
    EXPECT_EQ(far->loads, 0) << "10 cells away";
    ASSERT_EQ(p.said.size(), 1u);
    EXPECT_EQ(p.said[0], "Near重新加载成功...");
    n.ReloadNpc(2);
    EXPECT_EQ(far->loads, 1);
    EXPECT_EQ(far->clears, 1);
    n.ReloadNpc();
    EXPECT_EQ(near->loads + far->loads, 4);
    near->FSaveGoodsRun = true;
    n.Update();
    n.Update();
    EXPECT_EQ(near->refills, 1) << "every 30 s";
    EXPECT_EQ(far->refills, 0);
    clock.Advance(30001);
    n.Update();
    EXPECT_EQ(near->refills, 2);
  });
}

TEST_F(NpcTest, DeadEffectTextGivesAppearanceAndRange) {
  struct Row {
    const char* text;
    int appr;
    int range;
  };
  const Row rows[] = {{"27", 27, 100}, {"27#5", 27, 5}, {"a#b", 0, 100}, {"", 0, 100}};
  int id = 500;
  for (const Row& r : rows) {
    TMonGenInfo e;
    e.nEffectId = ++id;
    e.nDeadEffect = r.text;
    e.nDeadEffectX = 10 + id % 10;
    e.nDeadEffectY = 10;
    OnWorld([&] { NpcManageOf(m)->AddDeadEffect("Mon", e); });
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
    NpcManageOf(m)->AddDeadEffect("Spider", *e);  // a second death: no second one
  });
  OnWorld([&] {
    EXPECT_EQ(NpcManageOf(m)->MerchantCount(), 1);
    EXPECT_EQ(m->GetXYObjCount(30, 30, 0), 1) << "placed on its cell";
    clock.Advance(300);
    MonManageOf(m)->Run();
    EXPECT_NE(NpcManageOf(m)->FindMerchant(77), nullptr) << "nothing was spawned: it stays";
    e->sMonName = "Mon";
    e->nRace = 80;
    clock.Advance(300);
    MonManageOf(m)->Run();
    EXPECT_EQ(LiveIn(*e), 1);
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
    EXPECT_EQ(NpcManageOf(m)->FindMerchant(900), made);
    EXPECT_EQ(reg.FindMerchant(900), dynamic_cast<IEngineMerchant*>(made));
    sub.DelNpc(made);
    EXPECT_EQ(NpcManageOf(m)->FindMerchant(900), nullptr);
    EXPECT_EQ(reg.FindMerchant(900), nullptr);
    made->MakeGhost();
    delete made;
    std::vector<std::string> walls = OpenMapRows(20, 20);
    spec.nX = 0;
    spec.nY = 0;
    TEnvirnoment* w = m;
    (void)walls;
    spec.nX = -5;  // off the map: cannot be placed
    EXPECT_EQ(sub.CreateMerchant(w, spec), nullptr);
  });
}

}  // namespace
}  // namespace quarn::test
