// A dying player's losses: worn QiDao pieces within the killer kind's
// maximum and the budget, the map's and the items' vanish rules, the
// script veto, and the bag's scatter (whole for a red name when set).
#include "ItemHandKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "items/body/Body.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

constexpr int kQiDaoA = 3101, kQiDaoB = 3102, kQiDaoC = 3103, kPlainArmour = 3104, kVanishQiDao = 3105;

class DeathDrop : public ItemHandTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    auto qidao = [&](int idx, const char* name, int mode, int shape, const char* article) -> TItem& {
      TItem& d = def(idx, name, mode, 0);
      d.Shape = static_cast<std::uint16_t>(shape);
      d.Article = article;
      death.Def(idx, name, static_cast<std::uint16_t>(mode), static_cast<std::uint32_t>(shape));
      return d;
    };
    qidao(kQiDaoA, "QiDaoA", 5, 31, "7");
    qidao(kQiDaoB, "QiDaoB", 26, 126, "7");
    qidao(kQiDaoC, "QiDaoC", 21, 127, "7");
    qidao(kPlainArmour, "Armour", 10, 1, "7");
    qidao(kVanishQiDao, "VanishQiDao", 23, 128, "21");
  }
  void SetUp() override {
    ItemHandTest::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.dwSpiritKillByMonDropNum = 1;
      c.dwSpiritKillByHumDropNum = 2;
      c.nHumMaxDropCount = 3;
      c.nDropPlayLevel = 0;
    });
    monster.m_PEnvir = map.get();
  }
  void TearDown() override {
    monster.m_PEnvir = nullptr;
    ItemHandTest::TearDown();
  }
  TPlayObject* Dying(const std::string& name, std::vector<std::pair<int, int>> worn) {
    TPlayObject* p = Player(name);
    std::int64_t mi = 6000000 + static_cast<std::int64_t>(players.size()) * 100;
    for (auto [slot, idx] : worn) {
      auto it = Item(idx, ++mi);
      p->Bodyt().InitBody(slot, *it);
    }
    p->m_LastHiter = &monster;
    return p;
  }
  int Worn(TPlayObject* p) {
    int n = 0;
    TBody::TPageView s = p->Bodyt().Getpm_UseItems();
    for (int i = 0; i <= 150; ++i)
      if (s[i] && s[i]->GetwIndex() > 0) ++n;
    return n;
  }
  int OnGround() {
    int n = 0;
    for (int x = 0; x < 20; ++x)
      for (int y = 0; y < 20; ++y)
        if (map->GetItem(x, y)) ++n;
    return n;
  }
  TestCreature monster{CRET_MON};
};

TEST_F(DeathDrop, NoWornPieceIsLostWithoutAMaximumForTheKillerKind) {
  g_DataConfig.Modify([](TGameConfig& c) { c.dwSpiritKillByMonDropNum = 0; });
  TPlayObject* p = Dying("A", {{0, kQiDaoA}, {1, kPlainArmour}});
  EXPECT_FALSE(p->DropUseItems(&monster));
  EXPECT_EQ(Worn(p), 2);
  EXPECT_EQ(OnGround(), 0);
  EXPECT_TRUE(p->m_boRecal);
}

TEST_F(DeathDrop, AMaximumOfOneLosesOneOfThreeQiDaoPiecesAndNeverAPlainPiece) {
  bool firstKept = false;
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    GameRandomize(seed);
    TPlayObject* p = Dying("Q" + std::to_string(seed), {{0, kQiDaoA}, {1, kQiDaoB}, {3, kQiDaoC}, {4, kPlainArmour}});
    EXPECT_TRUE(p->DropUseItems(&monster));
    EXPECT_EQ(Worn(p), 3);
    EXPECT_EQ(p->m_DieDropQidaoNum, 1);
    EXPECT_NE(p->Bodyt().UseItem(4), nullptr);
    if (p->Bodyt().UseItem(0)) firstKept = true;  // refused by the one-half draw
  }
  EXPECT_TRUE(firstKept);
  // A player killer uses the other maximum (2).
  TestCreature killer{CRET_PLAYER};
  TPlayObject* p = Dying("H", {{0, kQiDaoA}, {1, kQiDaoB}});
  p->m_LastHiter = &killer;
  p->InitDieQiDaoEquip();
  EXPECT_EQ(p->m_DieDropQidaoMaxNum, 2);
  EXPECT_EQ(p->m_DieHaveQidaoNum, 2);
}

TEST_F(DeathDrop, TheMapsVanishFlagMakesLostPiecesVanish) {
  map->Flag.boDELDROPITEM = true;
  TPlayObject* p = Dying("V", {{0, kQiDaoA}});
  EXPECT_TRUE(p->DropUseItems(&monster));
  EXPECT_EQ(Worn(p), 0);
  EXPECT_EQ(OnGround(), 0);
}

TEST_F(DeathDrop, AFallingPieceLandsOnTheGroundAndAVanishingPieceDoesNot) {
  g_DataConfig.Modify([](TGameConfig& c) { c.dwSpiritKillByMonDropNum = 5; });
  TPlayObject* p = Dying("F", {{0, kQiDaoA}});
  EXPECT_TRUE(p->DropUseItems(&monster));
  EXPECT_EQ(OnGround(), 1);
  // Reserved bit 3 (a piece that vanishes on death) without a drop chance.
  TItem* v = const_cast<TItem*>(StdItemOf(kVanishQiDao));
  v->Reserved = 8;
  TPlayObject* q = Dying("G", {{2, kVanishQiDao}});
  EXPECT_TRUE(q->DropUseItems(&monster));
  EXPECT_EQ(Worn(q), 0);
  EXPECT_EQ(OnGround(), 1);
}

TEST_F(DeathDrop, AScriptVetoKeepsThePieceAndTheBudget) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.dwSpiritKillByMonDropNum = 5;
    c.nHumMaxDropCount = 1;
  });
  int asked = 0;
  host.onGoto = [&](TPlayObject* pl, const std::string& label) {
    if (label == "@CheckDropUseItems" && ++asked == 1) pl->SetStopFlag(true);
  };
  TPlayObject* p = Dying("S", {{0, kQiDaoA}, {1, kQiDaoB}, {3, kQiDaoC}});
  EXPECT_TRUE(p->DropUseItems(&monster));
  EXPECT_EQ(asked, 2);
  EXPECT_NE(p->Bodyt().UseItem(0), nullptr);  // vetoed
  EXPECT_EQ(p->Bodyt().UseItem(1), nullptr);  // the budget of one went here
  EXPECT_NE(p->Bodyt().UseItem(3), nullptr);
}

TEST_F(DeathDrop, NothingIsLostInFightZonesOrBelowTheLevel) {
  g_DataConfig.Modify([](TGameConfig& c) { c.dwSpiritKillByMonDropNum = 5; });
  map->Flag.boFightZone = true;
  TPlayObject* p = Dying("Z", {{0, kQiDaoA}});
  Give(p, Item(kSwordIdx, 6900001));
  EXPECT_FALSE(p->DropUseItems(&monster));
  EXPECT_FALSE(p->ScatterBagItems(&monster));
  map->Flag.boFightZone = false;
  g_DataConfig.Modify([](TGameConfig& c) { c.nDropPlayLevel = 99; });
  EXPECT_FALSE(p->DropUseItems(&monster));
  EXPECT_EQ(Worn(p), 1);
  EXPECT_EQ(p->Bagt().Count(), 1);
}

TEST_F(DeathDrop, ARedNameLosesTheWholeBagWhenSet) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boDieRedScatterBagAll = true; });
  TPlayObject* p = Player("R");
  p->Abil().m_nPkPoint = 300;
  for (int i = 0; i < 10; ++i) Give(p, Item(kSwordIdx, 6800000 + i));
  auto kept = Item(kSwordIdx, 6800100);
  kept->SetAddValue(1, 32);  // never lost on death: the bag keeps it
  Give(p, std::move(kept));
  EXPECT_TRUE(p->ScatterBagItems(&monster));
  EXPECT_EQ(p->Bagt().Count(), 1);
  EXPECT_NE(p->Bagt().GetItems("0_6800100"), nullptr);
}

}  // namespace
}  // namespace quarn::test
