// What a player loses at death: protective worn pieces within the limit the
// killer's kind sets, by their drop rates and flags, within the per-death
// budget; a script veto, a map that swallows drops, a full floor; and the
// bag of a red-named player.
#include <map>
#include <optional>

#include "ItemHandKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "world/abil/MyAbil.h"
#include "world/maps/MapFlag.h"

namespace quarn::test {
namespace {

// Protective (QiDao) definitions: StdMode and Shape pairs (5, 31), (15, 129),
// (23, 128); and a plain sword that is not protective.
constexpr int kQi = 3401, kQi7 = 3402, kQiVanish = 3403, kQi21 = 3404, kQiBound = 3405, kQiKeep = 3406,
              kQiLogged = 3407, kPlain7 = 3408, kBagKeep = 3409;
// Instance state bits (added value 1).
constexpr std::int32_t kStateNeverLost = 32, kStateAlwaysLost = 128, kStateVanishes = 131072;

class DeathDrop : public ItemHandTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    auto qi = [&](int idx, const std::string& name, const std::string& article) -> TItem& {
      static constexpr std::pair<int, std::uint32_t> kPairs[] = {{5, 31}, {15, 129}, {23, 128}};
      const auto& [mode, shape] = kPairs[idx % 3];
      TItem& d = def(idx, name, mode, 0);
      d.Shape = shape;
      d.Article = article;
      return d;
    };
    qi(kQi, "Qi", "");
    qi(kQi7, "Qi7", "7");
    qi(kQiVanish, "QiVanish", "").Reserved = 8;
    qi(kQi21, "Qi21", "7|21");
    qi(kQiBound, "QiBound", "7").nBindIdx = 5;
    qi(kQiKeep, "QiKeep", "7|14");
    TItem& logged = qi(kQiLogged, "QiLogged", "7");
    logged.btRecordLog = 1;
    def(kPlain7, "Plain7", 5, 0).Article = "7";
    def(kBagKeep, "BagKeep", 0, 0).Article = "14";
  }
  void SetUp() override {
    ItemHandTest::SetUp();
    killerMon = std::make_unique<TestCreature>(CRET_MON);
    SetRates(0);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nDropPlayLevel = 0;
      c.nHumMaxDropCount = 10;
      c.dwSpiritKillByMonDropNum = 10;
      c.dwSpiritKillByHumDropNum = 10;
      c.boDieRedScatterBagAll = false;
      c.nKuafuServer = 0;
      c.boInsurance = false;
    });
  }
  void TearDown() override {
    killerMon.reset();
    ItemHandTest::TearDown();
  }
  // Drop rates (ten-thousandths worn, millionths in the bag) of every item.
  static void SetRates(std::int32_t worn, std::int32_t bag = 0) {
    g_DataConfig.Modify([=](TGameConfig& c) {
      auto& r = c.arrHumDrop[0];
      r.nEquipQualityLow = 0;
      r.nEquipQualityHigh = 1000;
      r.nEquipQualityDropRate = r.nEquipQualityDropRedRate = worn;
      r.nBagQualityDropRate = r.nBagQualityDropRedRate = bag;
    });
  }
  static void Limits(std::int32_t mon, std::int32_t hum, std::int32_t budget) {
    g_DataConfig.Modify([=](TGameConfig& c) {
      c.dwSpiritKillByMonDropNum = mon;
      c.dwSpiritKillByHumDropNum = hum;
      c.nHumMaxDropCount = budget;
    });
  }
  static void Wear(TPlayObject* p, int slot, int idx, std::int64_t makeIndex, std::int32_t state = 0) {
    auto it = Item(idx, makeIndex);
    if (state) it->SetAddValue(1, state);
    p->Bodyt().Getpm_UseItems()[slot] = std::move(it);
  }
  static bool Worn(TPlayObject* p, int slot) { return p->Bodyt().UseItem(slot) != nullptr; }
  // Items lying on the test map.
  int OnGround() const {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        std::int32_t c = 0;
        map->GetItemEx(x, y, c);
        n += c;
      }
    return n;
  }
  int BodyDropLogs(const std::string& text) const {
    int n = 0;
    for (const TItemLogRec& r : logs.items) n += r.nIdent == LOG_BodyDrop && r.sReason == text;
    return n;
  }

  std::unique_ptr<TestCreature> killerMon;  // made once the registries exist
};

TEST_F(DeathDrop, TheKillersKindSetsHowManyProtectivePiecesAreAtStake) {
  enum class Killer { Monster, Player, None };
  struct Row {
    const char* what;
    Killer killer;
    std::int32_t monMax, humMax;
    int lost;
  } rows[] = {
      {"a monster with no monster limit", Killer::Monster, 0, 5, 0},
      {"a monster, limit 1", Killer::Monster, 1, 0, 1},
      {"a monster, limit above the pieces worn", Killer::Monster, 5, 0, 3},
      {"a player with no player limit", Killer::Player, 5, 0, 0},
      {"a player, limit 2", Killer::Player, 0, 2, 2},
      {"nobody hit last", Killer::None, 3, 3, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TPlayObject* p = Player("V" + std::to_string(&r - rows));
    TPlayObject* killerHum = Player("K" + std::to_string(&r - rows), 8, 8);
    for (int slot = 0; slot < 3; ++slot) Wear(p, slot, kQi7, 100 * (&r - rows) + slot + 1);
    Wear(p, 3, kPlain7, 100 * (&r - rows) + 9);  // not protective: never at stake
    Limits(r.monMax, r.humMax, 10);
    p->m_LastHiter = r.killer == Killer::Monster ? static_cast<TBaseObject*>(killerMon.get())
                   : r.killer == Killer::Player  ? killerHum
                                                 : nullptr;
    const int groundBefore = OnGround();
    EXPECT_EQ(p->DropUseItems(p->m_LastHiter), r.lost > 0);
    int lost = 0;
    for (int slot = 0; slot < 3; ++slot) lost += !Worn(p, slot);
    EXPECT_EQ(lost, r.lost);
    EXPECT_TRUE(Worn(p, 3));
    EXPECT_EQ(OnGround() - groundBefore, r.lost);  // what was lost fell
    EXPECT_TRUE(p->m_boRecal);
  }
}

// With a limit of 1 and three pieces worn, exactly one goes; a piece passed
// over by the one-half draw lowers the worn count, so the last one left is
// certain: the first goes half of the time, the second and the third a
// quarter each.
TEST_F(DeathDrop, OneOfThreeProtectivePiecesGoesAndLaterOnesBecomeLikelier) {
  Limits(1, 0, 10);
  TPlayObject* p = Player();
  p->m_LastHiter = killerMon.get();
  std::map<int, int> lostAt;
  constexpr int kRuns = 400;
  for (int run = 0; run < kRuns; ++run) {
    GameRandomize(static_cast<std::uint64_t>(run) + 1);
    for (int slot = 0; slot < 3; ++slot)
      if (!Worn(p, slot)) Wear(p, slot, kQi7, 1000 + run * 3 + slot);
    ASSERT_TRUE(p->DropUseItems(killerMon.get()));
    int lost = 0;
    for (int slot = 0; slot < 3; ++slot)
      if (!Worn(p, slot)) {
        ++lost;
        ++lostAt[slot];
      }
    ASSERT_EQ(lost, 1) << "run " << run;
  }
  EXPECT_GT(lostAt[0], kRuns * 2 / 5);
  EXPECT_LT(lostAt[0], kRuns * 3 / 5);
  EXPECT_GT(lostAt[1], kRuns / 8);
  EXPECT_GT(lostAt[2], kRuns / 8);
}

TEST_F(DeathDrop, RatesDefinitionAndInstanceFlagsDecideAPiece) {
  struct Row {
    const char* what;
    int idx;
    std::int32_t state, rate;
    bool lost, falls;
  } rows[] = {
      {"rate 0", kQi, 0, 0, false, false},
      {"rate 10000", kQi, 0, 10000, true, true},
      {"property 7 at rate 0", kQi7, 0, 0, true, true},
      {"state bit 128 at rate 0", kQi, kStateAlwaysLost, 0, true, true},
      {"property 7 with state bit 32", kQi7, kStateNeverLost, 10000, false, false},
      {"property 7 with property 14", kQiKeep, 0, 10000, false, false},
      {"property 7, bound", kQiBound, 0, 10000, false, false},
      {"vanishes at death (Reserved 8)", kQiVanish, 0, 0, true, false},
      {"property 21", kQi21, 0, 0, true, false},
      {"property 7 with state bit 131072", kQi7, kStateVanishes, 0, true, false},
  };
  Limits(5, 5, 10);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetRates(r.rate);
    TPlayObject* p = Player("V" + std::to_string(&r - rows));
    p->m_LastHiter = killerMon.get();
    Wear(p, 1, r.idx, 2000 + (&r - rows), r.state);
    const int groundBefore = OnGround();
    EXPECT_EQ(p->DropUseItems(killerMon.get()), r.lost);
    EXPECT_EQ(!Worn(p, 1), r.lost);
    EXPECT_EQ(OnGround() - groundBefore, r.falls ? 1 : 0);
  }
}

TEST_F(DeathDrop, NothingIsLostWhereThePlayerOrTheMapForbidsIt) {
  struct Row {
    const char* what;
    std::function<void(TPlayObject&, TMapFlag&)> set;
    bool lost;
  } rows[] = {
      {"the angry ring", [](TPlayObject& p, TMapFlag&) { p.BodyPowers().m_boAngryRing = true; }, false},
      {"no worn losses", [](TPlayObject& p, TMapFlag&) { p.BodyPowers().m_boNoDropUseItem = true; }, false},
      {"below the drop level", [](TPlayObject&, TMapFlag&) { g_DataConfig.Modify([](TGameConfig& c) { c.nDropPlayLevel = 500; }); }, false},
      {"a map without worn losses", [](TPlayObject&, TMapFlag& f) { f.boNODROPUSEITEMS = true; }, false},
      {"a fight zone", [](TPlayObject&, TMapFlag& f) { f.boFightZone = true; }, false},
      {"a third fight zone", [](TPlayObject&, TMapFlag& f) { f.boFight3Zone = true; }, false},
      {"a third fight zone with drops", [](TPlayObject&, TMapFlag& f) { f.boFight3Zone = f.boFight3ZoneDropItem = true; }, true},
      {"a fourth fight zone", [](TPlayObject&, TMapFlag& f) { f.boFight4Zone = true; }, false},
      {"a fifth fight zone", [](TPlayObject&, TMapFlag& f) { f.boFIGHT5Zone = true; }, false},
      {"no bag losses only", [](TPlayObject&, TMapFlag& f) { f.boNODROPITEM = true; }, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TPlayObject* p = Player("V" + std::to_string(&r - rows));
    p->m_LastHiter = killerMon.get();
    Wear(p, 0, kQi7, 3000 + (&r - rows));
    r.set(*p, map->Flag);
    EXPECT_EQ(p->DropUseItems(killerMon.get()), r.lost);
    EXPECT_EQ(!Worn(p, 0), r.lost);
    map->Flag = TMapFlag{};
    g_DataConfig.Modify([](TGameConfig& c) { c.nDropPlayLevel = 0; });
  }
}

// "@CheckDropUseItems" stops the first piece: it stays and costs nothing of
// the budget of one, which the second piece then uses.
TEST_F(DeathDrop, AScriptVetoKeepsThePieceAndTheBudget) {
  Limits(5, 5, 1);
  TPlayObject* p = Player();
  p->m_LastHiter = killerMon.get();
  Wear(p, 0, kQi7, 4001);
  Wear(p, 1, kQi7, 4002);
  int asked = 0;
  host.onGoto = [&](TPlayObject* who, const std::string& label) {
    if (label == "@CheckDropUseItems" && ++asked == 1) who->SetStopFlag(true);
  };
  EXPECT_TRUE(p->DropUseItems(killerMon.get()));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(Worn(p, 0));
  EXPECT_FALSE(Worn(p, 1));
  EXPECT_EQ(OnGround(), 1);
}

// On a map that swallows drops the pieces vanish, logged when their
// definition asks; a piece that vanishes at death is logged by its own text.
// On the cross server the home server hears of every removed piece.
TEST_F(DeathDrop, OnASwallowingMapPiecesVanishAndTheHomeServerHears) {
  Limits(5, 5, 10);
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  map->Flag.boDELDROPITEM = true;
  TPlayObject* p = Player();
  p->m_LastHiter = killerMon.get();
  Wear(p, 0, kQiLogged, 5001);
  Wear(p, 1, kQi7, 5002);
  EXPECT_TRUE(p->DropUseItems(killerMon.get()));
  EXPECT_FALSE(Worn(p, 0));
  EXPECT_FALSE(Worn(p, 1));
  EXPECT_EQ(OnGround(), 0);
  EXPECT_EQ(BodyDropLogs("地图掉落消失"), 1);  // only the logged definition
  const TSentMsg* home = LastSent(MG_KUAFU_DROPITEM);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->body, "0_5001;0_5002;");
}

TEST_F(DeathDrop, APieceThatVanishesAtDeathIsLoggedAsSuch) {
  Limits(5, 5, 10);
  TPlayObject* p = Player();
  p->m_LastHiter = killerMon.get();
  Wear(p, 2, kQiVanish, 5101);
  EXPECT_TRUE(p->DropUseItems(killerMon.get()));
  EXPECT_FALSE(Worn(p, 2));
  EXPECT_EQ(OnGround(), 0);
  EXPECT_EQ(LastSent(MG_KUAFU_DROPITEM), nullptr);  // not on the cross server
}

// Walls all round: the falling piece finds no cell, stays worn and is not
// counted, so the budget of one is left for the piece that vanishes.
TEST_F(DeathDrop, APieceWithNoFreeCellStaysAndIsNotCounted) {
  auto walled = MakeMap(std::vector<std::string>(9, std::string(9, '#')), "W");
  Limits(5, 5, 1);
  TPlayObject* p = Player();
  map->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
  p->m_PEnvir = walled.get();
  p->m_nCurrX = p->m_nCurrY = 4;
  p->m_LastHiter = killerMon.get();
  Wear(p, 0, kQi7, 6001);
  Wear(p, 1, kQi21, 6002);
  EXPECT_TRUE(p->DropUseItems(killerMon.get()));
  EXPECT_TRUE(Worn(p, 0));
  EXPECT_FALSE(Worn(p, 1));
  p->m_PEnvir = nullptr;
}

TEST_F(DeathDrop, ARedPlayerWithScatterAllLosesTheWholeBagButWhatTheBagKeeps) {
  struct Row {
    const char* what;
    std::int32_t pk;
    bool scatterAll, nodrop;
    int left;  // of three entries, one of them kept by its definition
  } rows[] = {
      {"red, scatter-all on", 200, true, false, 1},
      {"red, scatter-all off", 200, false, false, 3},
      {"PK level 1, scatter-all on", 100, true, false, 3},
      {"red on a map without bag losses", 200, true, true, 3},
  };
  SetRates(0, 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    g_DataConfig.Modify([&](TGameConfig& c) { c.boDieRedScatterBagAll = r.scatterAll; });
    map->Flag.boNODROPITEM = r.nodrop;
    TPlayObject* p = Player("V" + std::to_string(&r - rows));
    p->Abil().m_nPkPoint = r.pk;
    const std::int64_t base = 7000 + 10 * (&r - rows);
    Give(p, Item(kSwordIdx, base + 1));
    Give(p, Item(kPotionIdx, base + 2, 3));
    Give(p, Item(kBagKeep, base + 3));
    EXPECT_EQ(p->ScatterBagItems(killerMon.get()), r.left < 3);
    EXPECT_EQ(p->Bagt().GetCount(), r.left);
    if (r.left == 1) EXPECT_NE(p->Bagt().GetItems(MakeIndexText(0, base + 3)), nullptr);
    map->Flag = TMapFlag{};
  }
}

}  // namespace
}  // namespace quarn::test
