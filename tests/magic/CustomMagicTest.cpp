// Custom magics with real creatures on a small map, their queues and the
// buff table: gates, items, the cells of each shape, the chain, each side
// effect with immunity, resistance and chance, ground events renewed, and
// the warrior switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "CustomMagicSideDouble.h"
#include "SpellQueueKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/custom/CustomCastParts.h"
#include "magic/custom/CustomMagic.h"
#include "magic/spell/SpellStrikeHooks.h"
#include "support/CaptureLog.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureRelations.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

// The script labels in the gate test spell this number out as text, so the two have to change
// together.
constexpr std::int32_t kId = 1201;

class WarCastle : public ICreatureCastle {
 public:
  bool war = false;
  bool InWarArea(TEnvirnoment*, std::int32_t, std::int32_t) override { return war; }
  TGuildWarSide WarSide(const ICreatureGuild*) override { return TGuildWarSide::None; }
};

using GroundCellSet = std::set<std::pair<int, int>>;

class CustomMagicTest : public SpellQueueTest {
 protected:
  void SetUp() override {
    SpellQueueTest::SetUp();
    Settings();
    // every draw 0: chances above 0 hold, parries of 0 let everything through
    SetGameRandomDraws([](std::int32_t) { return 0; });
    caster = Actor("Hero", 10, 10, CRET_PLAYER, &player);
    caster->m_btAttatckMode = HAM_ALL;
    // Health and mana start at 100 of 1000 so that a gain has room to show: a drain of 500 must
    // end at 600, not at a cap.
    caster->Abil().m_WAbil.MaxHP = 1000;
    caster->Abil().SetHp(100);
    caster->Abil().m_WAbil.MaxMP = 1000;
    caster->Abil().SetMp(100);
    magic.wMagicID = kId;
    magic.sMagicName = "毒云";
    um.MagicInfo = &magic;
    um.wMagIdx = kId;
    um.btLevel = 0;
  }
  void TearDown() override {
    SetGameRandomDraws(nullptr);
    // The gate test registers a castle that lives on its own stack, so the global pointer has to
    // be cleared here before another test runs.
    SetCreatureCastle(nullptr);
    SpellQueueTest::TearDown();
  }
  // Builds a record that reaches 5 cells and strikes one target. The two tips tell outcomes apart:
  // tip 0 follows a cast that went off, tip 1 a cast stopped for lack of items.
  static TCustomMagic Rec(std::uint8_t mode, std::uint8_t shape, std::int32_t id = kId) {
    TCustomMagic r;
    r.nMagicID = id;
    r.nMode = mode;
    r.nTargetType = shape;
    r.nRealHarm = 1;
    r.TargetParam = {5, 1, 0, 2, 0, 0};
    r.MagicTip[0] = {"施放成功", true};
    r.MagicTip[1] = {"缺少物品", true};
    return r;
  }
  // Same record with a ground event attached. The interval of 1000 is what the tick test advances
  // the clock by, so a longer interval here would leave that event not yet due.
  static TCustomMagic Ground(std::uint8_t shape, std::int32_t id) {
    TCustomMagic r = Rec(5, shape, id);
    TCMagicMapEffect m;
    m.bEnable = true;
    m.nEffectId = 7;
    m.nEffectMode = 1;
    m.nIntervalBase = 1000;
    m.nRunTimeBase = 30000;
    r.cmMapEffect = m;
    return r;
  }
  // Puts the records in a fresh table and hands it to the manager, so the records of an earlier
  // call no longer count. Tests that need two magics at once must pass both in one call.
  void Publish(std::initializer_list<TCustomMagic> recs) {
    auto t = std::make_shared<TCustomMagicTable>();
    for (const TCustomMagic& r : recs) TCustomMagicManager::AddCustomMagic(*t, r);
    mgr.SetCustomMagicList(t);
  }
  // Publishes the record, points the learned magic at its id and casts as the fixture's caster.
  // The lambda writes to a local by reference, so this relies on On having run it before
  // returning.
  bool Cast(const TCustomMagic& r, int x, int y, TBaseObject* t) {
    Publish({r});
    um.wMagIdx = static_cast<std::uint16_t>(r.nMagicID);
    bool ok = false;
    On(map, [&] { ok = mgr.DoSpellCustomMagic(caster, &um, x, y, t, 0); });
    return ok;
  }
  // Starts the monster at full health, which lets tests read damage as the starting figure minus
  // what is left.
  SpellMover* Mon(const std::string& name, int x, int y, std::int64_t hp = 1000) {
    auto* m = Actor(name, x, y);
    m->Abil().m_WAbil.MaxHP = hp;
    m->Abil().SetHp(hp);
    return m;
  }
  // Scans cells 0 to 59 on both axes for events of one id. Events of earlier casts stay on the
  // map, so a test that compares cells needs a new id for each cast.
  GroundCellSet GroundCells(std::int32_t id) {
    GroundCellSet out;
    On(map, [&] {
      for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 60; ++y)
          if (map->GetCustomMagicEvent(x, y, id)) out.emplace(x, y);
    });
    return out;
  }
  // Looks for the exact text anywhere in the messages gathered so far; clear player.msgs first
  // when an earlier cast could have sent the same text.
  bool HasMsg(const std::string& s) const {
    for (const auto& m : player.msgs)
      if (m == s) return true;
    return false;
  }

  SpellPlayer player;
  CustomSideDouble cside;
  SpellMover* caster = nullptr;
  TCustomMagicManager mgr;
  TMagic magic;
  TUserMagic um;
};

// Runs one cast per gate and checks that a refusal gives neither a hit nor the success tip. Rows
// with an "allowed" name set the same obstacle as the row before and switch on the record's
// permission, which shows that the permission is what lets the cast through.
TEST_F(CustomMagicTest, GatesStopTheCastSilently) {
  struct Row {
    const char* name;
    std::function<void(TCustomMagic&, SpellMover*)> setup;
    bool cast;
  };
  WarCastle castle;
  const Row rows[] = {
      {"open ground", [](TCustomMagic&, SpellMover*) {}, true},
      {"caster in a safe zone", [&](TCustomMagic&, SpellMover*) { caster->safe = true; }, false},
      {"target in a safe zone", [&](TCustomMagic&, SpellMover* m) { m->safe = true; }, false},
      {"safe zone allowed", [&](TCustomMagic& r, SpellMover*) { caster->safe = true; r.boUseInSafe = true; }, true},
      {"castle war", [&](TCustomMagic&, SpellMover*) { castle.war = true; }, false},
      {"castle war allowed", [&](TCustomMagic& r, SpellMover*) { castle.war = true; r.boUseInCityWar = true; }, true},
      {"script stops", [&](TCustomMagic&, SpellMover*) { player.stopAt.insert("@custommagicdamage1201"); }, false},
      {"4 cells away, range 3", [](TCustomMagic& r, SpellMover*) { r.TargetParam[0] = 3; }, false},
  };
  int i = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Caster, castle and player are shared by the rows, so what the previous row's setup changed
    // is undone before this row's setup runs.
    caster->safe = false;
    castle.war = false;
    SetCreatureCastle(&castle);
    player.stopAt.clear();
    player.msgs.clear();
    auto* m = Mon("m" + std::to_string(i), 14, 10 + i);
    m->m_nCurrY = 10 + i;
    TCustomMagic r = Rec(1, 0);
    // Row i puts its monster 4 columns and i rows away, at most 7 cells by the longer axis, so 8
    // reaches every row. The last row's setup then lowers this to 3 to force the range refusal.
    r.TargetParam[0] = 8;
    row.setup(r, m);
    // a target 4 cells away (diagonal steps count 1)
    const bool ok = Cast(r, m->m_nCurrX, m->m_nCurrY, m);
    // A cast counts as done if it returned true or struck the monster, so a refused row has to
    // show neither.
    EXPECT_EQ(ok || !m->hitters.empty(), row.cast);
    EXPECT_EQ(HasMsg("施放成功"), row.cast) << "the tip only after a cast";
    ++i;
  }
  // Row 6 is the script stop. Its label carries the target's name, which shows that the script was
  // asked about this monster before the cast ended. Moving rows around changes the number in m6.
  EXPECT_TRUE(player.HasLabel("@custommagicdamage1201|m6"));
}

// Checks that the needs are tested as a whole before anything is spent. A need reads: place (1
// worn, 2 bag), item index, count, use (0 keep, 1 take, 2 wear down), and the wear amount. So {1,
// 11, 1, 2, 3} finds item 11 in worn slot 5 and logs "wear:5:3".
TEST_F(CustomMagicTest, ItemsAreAllThereOrNoneIsSpent) {
  struct Row {
    const char* name;
    std::vector<TCMagicItem> need;
    std::vector<TCMWornItem> worn;
    std::vector<TCMBagItem> bag;
    bool ok;
    std::string msg;
    std::vector<std::string> spent;
  };
  const TCMBagItem stack4{"b1", 7, 1000, 4, true};
  // In the first row the worn entries are spent ahead of the bag entry although the bag entry is
  // listed second. In the row for both entries, 3 and 2 each fit the stack of 4 but their sum of 5
  // does not, so nothing may be logged. In the last row s2 has exactly the 5 wear asked for, and
  // that still passes.
  const Row rows[] = {
      {"worn, bag and worn wear",
       {{1, 9, 1, 1, 0}, {2, 7, 2, 1, 0}, {1, 11, 1, 2, 3}},
       {{3, 9, 1000}, {5, 11, 10}},
       {stack4},
       true,
       "",
       {"del:3", "wear:5:3", "take:2:7"}},
      {"a stacking item to wear is refused without a word", {{2, 7, 1, 2, 1}}, {}, {stack4}, false, "", {}},
      {"missing worn item", {{1, 9, 1, 1, 0}}, {}, {}, false, "你的物品无法满足技能释放条件：灵符", {}},
      {"worn item too worn", {{1, 11, 1, 2, 30}}, {{5, 11, 10}}, {}, false, "你的物品无法满足技能释放条件：灵符", {}},
      {"enough for each entry, not for both", {{2, 7, 3, 1, 0}, {2, 7, 2, 1, 0}}, {}, {stack4}, false,
       "物品消耗失败，无法释放技能", {}},
      {"needed, not spent", {{2, 7, 4, 0, 0}}, {}, {stack4}, true, "", {}},
      {"bag wear of single items", {{2, 8, 2, 2, 5}}, {}, {{"s1", 8, 50, 1, false}, {"s2", 8, 5, 1, false}}, true,
       "", {"bagwear:s1:5", "bagwear:s2:5"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TCustomMagic r = Rec(1, 0);
    r.MagicItem = row.need;
    r.sItemDetail = "灵符";
    cside.worn = row.worn;
    cside.bag = row.bag;
    // The double appends to this log, so without clearing it a refused row would show the spending
    // of the row before.
    cside.spent.clear();
    player.msgs.clear();
    bool ok = false;
    On(map, [&] { ok = mgr.CheckMagicItem(caster, r); });
    EXPECT_EQ(ok, row.ok);
    EXPECT_EQ(cside.spent, row.spent);
    // An empty text means that no message may be sent at all, which is how the silent refusal of
    // the stacking item is told from the refusals that explain themselves.
    if (row.msg.empty()) EXPECT_TRUE(player.msgs.empty());
    else EXPECT_TRUE(HasMsg(row.msg)) << (player.msgs.empty() ? "" : player.msgs.back());
  }
  // a cast without its items sends tip 1 and stops
  TCustomMagic r = Rec(1, 0);
  // The entry asks for a worn item, so the bag contents left by the last row cannot satisfy it
  // once the worn list is empty.
  r.MagicItem = std::vector<TCMagicItem>{{1, 9, 1, 1, 0}};
  cside.worn.clear();
  player.msgs.clear();
  auto* m = Mon("m", 11, 10);
  EXPECT_FALSE(Cast(r, 11, 10, m));
  EXPECT_TRUE(HasMsg("缺少物品"));
  EXPECT_TRUE(m->hitters.empty());
}

// Reads the shape back from the ground events a cast leaves. For the line, 5 steps times 3 lanes
// (half width 1) give 15 cells, and 2 diagonal steps times 3 lanes give 6. For the area, a radius
// of 1 gives 3 by 3, so 9.
TEST_F(CustomMagicTest, CellsOfEachShape) {
  struct Row {
    const char* name;
    std::uint8_t shape;
    std::array<std::int32_t, 6> tp;
    std::uint8_t dir;
    int x, y;
    std::size_t count;
    GroundCellSet some;  // cells that must be among them
  };
  const Row rows[] = {
      {"line 5 x half width 1", 2, {5, 0, 2, 1, 0, 0}, 2, 10, 10, 15, {{11, 9}, {15, 11}, {13, 10}}},
      {"diagonal line steps sideways in x and y", 2, {2, 0, 2, 1, 0, 0}, 3, 10, 10, 6,
       {{11, 11}, {12, 12}, {10, 11}, {11, 10}}},
      {"arc of 3", 3, {3, 0, 2, 0, 0, 0}, 2, 11, 10, 3, {{11, 9}, {11, 10}, {11, 11}}},
      {"arc of 8", 3, {8, 0, 2, 0, 0, 0}, 2, 11, 10, 8, {{9, 9}, {11, 11}}},
      {"area without cast distance centres on the caster", 1, {0, 1, 0, 2, 0, 0}, 2, 30, 30, 9, {{10, 10}, {9, 9}}},
      {"area at a cell in reach", 1, {8, 1, 0, 2, 0, 0}, 2, 14, 14, 9, {{14, 14}, {15, 15}}},
  };
  // Raised before use, so rows get 1301 onwards and no row counts the events of another.
  std::int32_t id = 1300;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TCustomMagic r = Ground(row.shape, ++id);
    r.TargetParam = row.tp;
    // Lines and arcs follow the caster's facing: the first row aims at the caster's own cell and
    // still runs east from x 11 to 15.
    caster->m_btDirection = row.dir;
    EXPECT_TRUE(Cast(r, row.x, row.y, nullptr));
    const GroundCellSet got = GroundCells(id);
    EXPECT_EQ(got.size(), row.count);
    for (const auto& c : row.some) EXPECT_TRUE(got.count(c)) << c.first << "," << c.second;
  }
  // an area at the map's corner keeps to the map
  auto* corner = Actor("Corner", 1, 1, CRET_PLAYER, &player);
  TCustomMagic r = Ground(1, 1400);
  r.TargetParam = {0, 2, 0, 2, 0, 0};
  Publish({r});
  um.wMagIdx = 1400;
  // Called directly because the Cast helper always uses the fixture's caster at 10,10, which is
  // too far from the edge for this check.
  On(map, [&] { mgr.DoSpellCustomMagic(corner, &um, 1, 1, nullptr, 0); });
  // Around 1,1 a radius of 2 would span -1 to 3 on both axes; cutting that to 0 to 3 leaves 4 by 4
  // cells.
  EXPECT_EQ(GroundCells(1400).size(), 16u);
}

// Checks the sideways shift that widens a line. For straight directions the whole offset goes on
// one axis. For diagonals the steps alternate between axes: facing 1, offset 1 gives 10,11 and
// offset 2 gives 11,11, so neighbouring lanes touch along an edge and leave no holes.
TEST_F(CustomMagicTest, OffsetLanesOfEachDirection) {
  struct Row {
    int dir, o, x, y;
  };
  const Row rows[] = {{0, 2, 12, 10}, {4, -1, 9, 10}, {2, 1, 10, 11}, {6, -2, 10, 8}, {1, 0, 10, 10},
                      {1, 1, 10, 11}, {1, 2, 11, 11}, {1, -1, 9, 10}, {1, -2, 9, 9},  {3, 1, 10, 9},
                      {3, -1, 9, 10}, {5, 1, 10, 9},  {5, -1, 11, 10}, {7, 1, 10, 11}, {7, -1, 11, 10}};
  for (const Row& r : rows) {
    // The function shifts x and y in place, so they have to start again at 10,10 for every row.
    int x = 10, y = 10;
    TCustomMagicManager::GetOffsetXY(r.dir, x, y, r.o);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(r.x, r.y)) << "dir " << r.dir << " o " << r.o;
  }
}

TEST_F(CustomMagicTest, ChainNeverReturnsToThePreviousTarget) {
  TCustomMagic r = Rec(1, 0);
  // The first 3 is the reach and the second the number of targets the chain may strike.
  r.TargetParam = {3, 3, 0, 2, 0, 0};
  auto* a = Mon("a", 12, 10);
  auto* b = Mon("b", 13, 10);
  EXPECT_TRUE(Cast(r, 12, 10, a));
  // two targets: the third step would be the first again, and stops
  EXPECT_EQ(a->hitters.size(), 1u);
  EXPECT_EQ(b->hitters.size(), 1u);
  auto* c = Mon("c", 12, 11);
  // Hits pile up on a creature, so those of the first cast are cleared before the second is
  // counted.
  a->hitters.clear();
  b->hitters.clear();
  EXPECT_TRUE(Cast(r, 12, 10, a));
  // With a third monster beside them the chain uses its full length of 3. The sum leaves open
  // whether b or c comes second, while the check below holds the first target to a single hit.
  EXPECT_EQ(a->hitters.size() + b->hitters.size() + c->hitters.size(), 3u);
  EXPECT_EQ(a->hitters.size(), 1u);
}

TEST_F(CustomMagicTest, TrueDamageAndItsStruckMessage) {
  TCustomMagic r = Rec(1, 0);
  r.nPowerAttr = 0;
  // Equal lower and upper bounds leave nothing to roll, so the power is fixed.
  caster->Abil().m_WAbil.DC1 = 40;
  caster->Abil().m_WAbil.DC2 = 40;
  auto* m = Mon("m", 11, 10);
  EXPECT_TRUE(Cast(r, 11, 10, m));
  // Health is already lower when the cast returns; the struck message is then read from the queue
  // and has to carry the same loss and the magic's id.
  const std::int64_t lost = 1000 - m->Abil().GetHP();
  EXPECT_GT(lost, 0);
  auto got = Await(m, RM_10101, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].w, lost);
  EXPECT_EQ(got[0].p4, kId);
}

// Heroes carry skill power as players do: a hero target's worn skill
// defence and scripted defence lower the power, a hero caster's scripted
// power raises it; a monster has neither.
TEST_F(CustomMagicTest, SkillPowerOfPlayerAndHeroSides) {
  TCustomMagic r = Rec(1, 0);
  r.nPowerAttr = 0;
  caster->Abil().m_WAbil.DC1 = 40;
  caster->Abil().m_WAbil.DC2 = 40;
  auto* ref = Mon("ref", 11, 10);
  ASSERT_TRUE(Cast(r, 11, 10, ref));
  const std::int64_t full = 1000 - ref->Abil().GetHP();
  // Keeps the guarded results clearly above zero: a full loss of 21 would still leave (21 - 10) /
  // 2 = 5, so a pass cannot come from damage that vanished.
  ASSERT_GT(full, 20);
  // The double gives this figure whichever creature is asked about, so the monster row passes only
  // if the manager does not apply it to monsters.
  cside.defSkillPower = 50;  // worn items take half
  struct Case {
    const char* name;
    int type;
    bool guarded;
  } cases[] = {{"monster", CRET_MON, false}, {"player", CRET_PLAYER, true}, {"hero", CRET_HERO, true}};
  // The actors keep pointers to these sides. A deque leaves existing elements in place when it
  // grows at the end, where a vector could move them.
  std::deque<SpellPlayer> sides;
  int x = 12;
  for (const Case& c : cases) {
    SpellPlayer& side = sides.emplace_back();
    side.magicPower[{kId, 1}] = 10;  // scripted defence, taken before the items
    auto* t = Actor(c.name, x, 10, c.type, c.type == CRET_MON ? nullptr : &side);
    // The creature type alone does not make a hero here; the race value has to be set too.
    if (c.type == CRET_HERO) t->m_wRaceServer = RC_HEROOBJECT;
    t->Abil().m_WAbil.MaxHP = 1000;
    t->Abil().SetHp(1000);
    // Moving one column per case gives each target its own cell, and x = 14 is still within the
    // reach of 5.
    ASSERT_TRUE(Cast(r, x++, 10, t)) << c.name;
    // The order of the two reductions matters. If the full loss were 40, taking 10 and then half
    // gives 15, whereas half first and then 10 would give 10.
    EXPECT_EQ(1000 - t->Abil().GetHP(), c.guarded ? (full - 10) / 2 : full) << c.name;
  }
  cside.defSkillPower = 0;
  // a hero caster: no rolled power, but its scripted power counts
  SpellPlayer heroSide;
  // The second part of the key picks the direction: 0 is power added when attacking, 1 above is
  // power taken off when defending.
  heroSide.magicPower[{kId, 0}] = 30;
  auto* hero = Actor("hero", 10, 12, CRET_HERO, &heroSide);
  hero->m_wRaceServer = RC_HEROOBJECT;
  hero->m_btAttatckMode = HAM_ALL;
  auto* m = Mon("m", 11, 12);
  Publish({r});
  bool ok = false;
  On(map, [&] { ok = mgr.DoSpellCustomMagic(hero, &um, 11, 12, m, 0); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(1000 - m->Abil().GetHP(), 30);
}

// Applies one side effect per row straight to a fresh monster and compares what it took with what
// is expected. For most kinds a plain row that must take hold stands beside one where immunity,
// resistance or an existing state blocks it, so a blocked row cannot pass just because the effect
// never works.
TEST_F(CustomMagicTest, EachEffectWithImmunityResistanceAndChance) {
  struct Row {
    const char* name;
    std::int32_t kind;
    std::vector<std::int32_t> p;
    std::function<void(TBaseObject*)> setup;
    std::function<bool(TBaseObject*)> took;
    bool expect;
  };
  auto none = [](TBaseObject*) {};
  // Captures the status index by value, because the returned lambda is called after this one has
  // ended.
  auto status = [](int s) { return [s](TBaseObject* t) { return t->m_wStatusTimeArr[s] > 0; }; };
  // Poison may be kept in the status array or in the buff table, so either counts; a creature may
  // have no buff table, hence the null check.
  auto poisoned = [](TBaseObject* t) {
    return t->m_wStatusTimeArr[POISON_DECHEALTH] > 0 || (t->Buff() && t->Buff()->FindBuff(POISON_DECHEALTH));
  };
  // The first value is the chance. With draws fixed at 0 a chance of 50 takes hold, unless the
  // target's resistance, set far above it in the rows, cancels it.
  const std::vector<std::int32_t> stone = {50, 0, 5, 0, 10};
  const Row rows[] = {
      {"green poison", 0, {100, 0, 5, 0, 10, 3, 0}, none, poisoned, true},
      {"green poison, immune", 0, {100, 0, 5, 0, 10, 3, 0}, [](TBaseObject* t) { t->m_boUnPosion = true; }, poisoned,
       false},
      {"green poison, no chance", 0, {0, 0, 5, 0, 10, 3, 0}, none, poisoned, false},
      {"paralysis", 2, stone, none, status(POISON_STONE), true},
      {"paralysis, immune", 2, stone, [](TBaseObject* t) { t->m_boUnParalysis = true; }, status(POISON_STONE), false},
      {"paralysis, resisted", 2, stone, [](TBaseObject* t) { t->Abil().m_nDecStone = 5000; }, status(POISON_STONE),
       false},
      {"ice", 3, stone, none, status(POISON_COOL), true},
      {"ice, resisted", 3, stone, [](TBaseObject* t) { t->Abil().m_nDecBD = 9000; }, status(POISON_COOL), false},
      {"web", 4, stone, none, status(POISON_SPIDER), true},
      {"web, immune", 4, stone, [](TBaseObject* t) { t->m_boUnMode13 = true; }, status(POISON_SPIDER), false},
      {"broken armour", 5, stone, none, [](TBaseObject* t) { return t->m_boNoAC && t->m_wStatusArrValue3[24].nTime > 0; },
       true},
      {"broken armour, resisted", 5, stone, [](TBaseObject* t) { t->Abil().m_nIgnoreDefDec = 5000; },
       [](TBaseObject* t) { return t->m_boNoAC; }, false},
      {"broken magic armour", 6, stone, none, [](TBaseObject* t) { return t->m_boNoMAC; }, true},
      {"broken magic armour, already broken", 6, stone,
       [](TBaseObject* t) { t->m_wStatusArrValue3[25].nTime = 5; }, [](TBaseObject* t) { return t->m_boNoMAC; },
       false},
      {"attribute", 15, {100, 0, 5, 10, 0, 30, 0, 0}, none,
       [&](TBaseObject* t) { return t->HasCustomMagicBuff(kId, 5, caster); }, true},
      {"attribute id outside 1..91", 15, {100, 0, 95, 10, 0, 30, 0, 0}, none,
       [&](TBaseObject* t) { return t->HasCustomMagicBuff(kId, 95, caster); }, false},
      {"too few parameters", 0, {100, 0, 5}, none, poisoned, false},
  };
  // Has to exist before the loop, since the two malformed rows write their log lines while it
  // runs.
  CaptureLog log;
  int i = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* t = Mon("t" + std::to_string(i++), 11, 11);
    row.setup(t);
    TCustomMagic r = Rec(1, 0);
    r.AddEffect = std::vector<TCMagicEffect>{{row.kind, row.p}};
    On(map, [&] { mgr.DoAddEffect(r, caster, t, 0, false, 0, 0, 100); });
    EXPECT_EQ(row.took(t), row.expect);
  }
  // A malformed effect must be reported as well as skipped: one row gives 3 parameters where the
  // working poison row gives 7, the other names attribute 95.
  EXPECT_TRUE(log.Contains("too few parameters for effect kind 0"));
  EXPECT_TRUE(log.Contains("attribute id 95 outside 1..91"));
}

// A drain limits what the target loses but not what the caster gains. Health stops at 1 and so
// never kills, while mana may reach 0.
TEST_F(CustomMagicTest, DrainingTakesAndGives) {
  auto* t = Mon("t", 11, 10, 1000);
  t->Abil().SetHp(200);
  TCustomMagic r = Rec(1, 0);
  r.AddEffect = std::vector<TCMagicEffect>{{CME_SuckHP, {100, 0, 500, 0, 1}}};
  On(map, [&] { mgr.DoAddEffect(r, caster, t, 0, false, 0, 0, 0); });
  EXPECT_EQ(t->Abil().GetHP(), 1) << "500 from 200 leaves 1";
  EXPECT_EQ(caster->Abil().GetHP(), 600) << "the caster gains the full 500";
  EXPECT_TRUE(t->m_UpdateHPMP && caster->m_UpdateHPMP);

  auto* immune = Mon("i", 12, 10);
  immune->m_boUnSuckHp = true;
  // Same record and same chance as above, so the unchanged 1000 comes from the immunity flag
  // alone.
  On(map, [&] { mgr.DoAddEffect(r, caster, immune, 0, false, 0, 0, 0); });
  EXPECT_EQ(immune->Abil().GetHP(), 1000);

  t->Abil().m_WAbil.MaxMP = 100;
  t->Abil().SetMp(20);
  caster->Abil().SetMp(100);
  r.AddEffect = std::vector<TCMagicEffect>{{CME_SuckMP, {100, 0, 30, 0, 1}}};
  On(map, [&] { mgr.DoAddEffect(r, caster, t, 0, false, 0, 0, 0); });
  // The target had 20 of the 30 asked for and ends at 0; the caster still gets the full 30, from
  // 100 to 130.
  EXPECT_EQ(t->Abil().GetMP(), 0);
  EXPECT_EQ(caster->Abil().GetMP(), 130);
}

TEST_F(CustomMagicTest, FriendsEffectsAndBuffLists) {
  // Registers buff 500 so that the buff list further down has something to attach.
  buffs.Add(500);
  TCustomMagic r = Rec(2, 0);
  r.AddEffect = std::vector<TCMagicEffect>{{CME_BlueBlood, {100, 0, 30, 0, 0, 0}}};
  On(map, [&] { mgr.DoAddEffect(r, caster, caster, 0, false, 0, 0, 0); });
  EXPECT_TRUE(caster->m_boMagicShield);
  EXPECT_GT(caster->m_nBlueBloodTick.load(), 0);
  // The 30 seconds in the text are the third effect parameter.
  EXPECT_TRUE(HasMsg("你被附加了护身效果，30秒后消失"));

  // the buff list needs an effect list
  TCustomMagic buffOnly = Rec(2, 0);
  buffOnly.cmBuffID = std::vector<std::int32_t>{500};
  On(map, [&] { mgr.DoAddEffect(buffOnly, caster, caster, 0, false, 0, 0, 0); });
  EXPECT_FALSE(B(caster).FindBuff(500));
  // An effect list that is present but empty is enough; leaving it unset, as in the call before,
  // skips the buffs as well.
  buffOnly.AddEffect = std::vector<TCMagicEffect>{};
  On(map, [&] { mgr.DoAddEffect(buffOnly, caster, caster, 0, false, 0, 0, 0); });
  EXPECT_TRUE(B(caster).FindBuff(500));

  // imprisonment reaches the target's queue after its delay
  auto* m = Mon("m", 11, 10);
  TCustomMagic jail = Rec(1, 0);
  jail.AddEffect = std::vector<TCMagicEffect>{{CME_Durance, {100, 0, 2, 5, 0, 0}}};
  On(map, [&] { mgr.DoAddEffect(jail, caster, m, 0, false, 0, 0, 0); });
  auto got = Await(m, RM_DUEANCE, 1);
  ASSERT_EQ(got.size(), 1u);
  // The third and fourth effect parameters, 2 and 5, travel in the queued message.
  EXPECT_EQ(got[0].p3, 2);
  EXPECT_EQ(got[0].p4, 5);
}

// Places the same magic twice on one cell and expects one event that holds the newer damage. The
// pass without a visible effect has its own id so that it cannot find the event of the first pass.
TEST_F(CustomMagicTest, GroundEventRenewedNotDoubled) {
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "without an effect");
    const std::int32_t id = shown ? 1501 : 1502;
    TCustomMagic r = Ground(0, id);
    std::int32_t before = 0, after = 0;
    On(map, [&] {
      before = map->EventManage->EventCount();
      mgr.AddMapEffect(caster, &um, r, 20, 20, 10, 5000, 1000, shown);
      mgr.AddMapEffect(caster, &um, r, 20, 20, 25, 5000, 1000, shown);
      after = map->EventManage->EventCount();
    });
    // Both counts are taken in the same block as the two calls, so the difference of one belongs
    // to them.
    EXPECT_EQ(after, before + 1);
    TEvent* e = nullptr;
    On(map, [&] { e = map->GetCustomMagicEvent(20, 20, id); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_nDamage, 25);
  }
  // no ground event in a safe zone unless the magic allows it
  map->Flag.boSAFE = true;
  TCustomMagic r = Ground(0, 1503);
  On(map, [&] { mgr.AddMapEffect(caster, &um, r, 21, 21, 10, 5000, 1000, true); });
  EXPECT_TRUE(GroundCells(1503).empty());
  map->Flag.boSAFE = false;
}

// Passing -1 flips the switch: the first call with enough mana turns it on, the next turns it off.
// A refusal for lack of mana, 10 against a cost of 50, changes nothing and sends no message.
TEST_F(CustomMagicTest, WarriorSwitchNeedsMp) {
  TCustomMagic r = Rec(1, 0);
  r.boWarriorMagic = true;
  Publish({r});
  cside.spellPoint = 50;
  caster->Abil().SetMp(10);
  bool ok = true;
  On(map, [&] { ok = mgr.SetWarriorMagic(caster, &um, -1); });
  EXPECT_FALSE(ok);
  // Indexing the map adds a default entry if none was made, so this shows that the switch is not
  // on, not that a record exists.
  EXPECT_FALSE(cside.switches[kId].boOn);
  EXPECT_TRUE(player.msgs.empty());

  caster->Abil().SetMp(60);
  On(map, [&] { ok = mgr.SetWarriorMagic(caster, &um, -1); });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(cside.switches[kId].boOn);
  EXPECT_TRUE(HasMsg("毒云已开启"));
  On(map, [&] { ok = mgr.SetWarriorMagic(caster, &um, -1); });
  EXPECT_TRUE(ok);
  EXPECT_FALSE(cside.switches[kId].boOn);
  EXPECT_TRUE(HasMsg("毒云已关闭"));

  // not a warrior magic: nothing switches
  TCustomMagic plain = Rec(1, 0);
  Publish({plain});
  // Asks outright for the switch to be on, so the refusal comes from the record and not from a
  // flip that happened to end at off.
  On(map, [&] { ok = mgr.SetWarriorMagic(caster, &um, 1); });
  EXPECT_FALSE(ok);
  EXPECT_FALSE(mgr.IsWarriorMagic(kId));
}

// Follows a ground event from cast to tick: the cast leaves it on the cell, the clock moves one
// interval, and its run reaches the magic's effects through the strike hooks installed here.
TEST_F(CustomMagicTest, AGroundEventsTickAddsTheMagicsEffects) {
  auto hooks = MakeSpellStrikeHooks(mgr);
  SetEventStrikeHooks(hooks.get());
  side.learned[kId] = 2;
  TCustomMagic r = Ground(0, kId);
  // green poison from the ground; the push needs a cast and stays out
  r.AddEffect = std::vector<TCMagicEffect>{{CME_GreenPoison, {100, 0, 5, 0, 10, 3, 0}},
                                           {CME_Push, {2, 100, 0, 1, 2}}};
  auto* m = Mon("m", 13, 10);
  // no target: the event goes to the aimed cell
  EXPECT_FALSE(Cast(r, 13, 10, nullptr));
  TEvent* e = nullptr;
  On(map, [&] { e = map->GetCustomMagicEvent(13, 10, kId); });
  ASSERT_NE(e, nullptr);
  clock.Advance(1000);
  On(map, [&] { e->Run(); });
  EXPECT_GT(m->m_wStatusTimeArr[POISON_DECHEALTH] + (B(m).FindBuff(POISON_DECHEALTH) ? 1 : 0), 0);
  EXPECT_EQ(m->m_nCurrX, 13) << "no push from a ground event";
  // The hooks object ends with this test, so the global pointer to it is cleared first.
  SetEventStrikeHooks(nullptr);
}

// With two summons of this magic already out, casting again must bring them to the caster in place
// of adding one. The cast reports false in that case too.
TEST_F(CustomMagicTest, AThirdSummonCallsTheTwoBack) {
  TCustomMagic r = Rec(4, 0);
  r.cmRecall = TCMagicRecall{"神兽", 1, 0};
  std::vector<SpellMover*> slaves;
  for (int i = 0; i < 2; ++i) {
    auto* s = Mon("神兽", 30 + i, 30);
    s->m_sCharName = "神兽";
    // Name, magic id and master together mark the monster as this caster's summon from this magic.
    s->m_MonSkillID = kId;
    s->m_Master = caster;
    caster->m_SlaveList.push_back(s);
    slaves.push_back(s);
  }
  EXPECT_FALSE(Cast(r, 10, 10, nullptr));
  EXPECT_EQ(caster->m_SlaveList.size(), 2u) << "no third monster";
  for (SpellMover* s : slaves) {
    std::vector<QueuedMsg> got = Drain(s);
    // The recall is checked as a queued move message, because the monsters have not processed
    // their queues yet.
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const QueuedMsg& m) { return m.ident == RM_CDM_MAPMOVE; }))
        << "called back";
  }
  caster->m_SlaveList.clear();
}

TEST_F(CustomMagicTest, PowerStepsRiseAndFallButNeverBelowZero) {
  struct Row {
    std::int64_t p;
    int kind, pct, step;
    std::int64_t want;
  };
  // Kind 0 leaves the power alone, 1 raises it and 2 lowers it by percent times step. The steps
  // add up and do not compound: 10 percent for 2 steps gives 120, not 121. A fall of 30 percent
  // for 4 steps would be -20 and is held at 0.
  const Row rows[] = {{100, 0, 10, 3, 100}, {100, 1, 10, 2, 120}, {100, 2, 10, 2, 80}, {100, 2, 30, 4, 0},
                      {100, 1, 2, 0, 100}};
  for (const Row& r : rows)
    EXPECT_EQ(custom::PowerStep(r.p, r.kind, r.pct, r.step), r.want) << r.kind << " " << r.pct << " " << r.step;
}

TEST_F(CustomMagicTest, TheWindCrossPushesAStruckMonsterBackFromItsFacing) {
  // The 2 in the second entry is the push distance checked below, where the monster goes from x 20
  // to 18.
  Settings(SkillFile({SkillEntry(114, 3, {{0, 100}}), SkillEntry(114, 4, {{0, 2}})}));
  auto hooks = MakeSpellStrikeHooks(mgr);
  caster->Abil().m_Abil.Level = 30;
  auto* m = Mon("m", 20, 20);
  m->Abil().m_Abil.Level = 1;
  m->m_btDirection = 2;  // facing east: pushed west
  On(map, [&] { hooks->WindPush(caster, m, 0); });
  EXPECT_EQ(m->m_nCurrX, 18);
  EXPECT_EQ(m->m_nCurrY, 20);
  // a monster in steel body stands
  m->m_MagicState.boSteelBody = true;
  On(map, [&] { hooks->WindPush(caster, m, 0); });
  EXPECT_EQ(m->m_nCurrX, 18);
  // This test publishes no custom record, so the hook has nothing to apply for id 114 and answers
  // false.
  EXPECT_FALSE(hooks->CustomDamage(caster, m, 0, 10, 114));
}

TEST_F(CustomMagicTest, ATeleportOfRange2LandsFrom3BeforeTo1After) {
  // kind 4: the target moves to a random cell around itself, range 2
  TCustomMagic r = Rec(7, 0);
  r.AddEffect = std::vector<TCMagicEffect>{{CME_SpaceMove, {4, 100, 0, 2, 0, 0}}};
  struct Row {
    std::int32_t draw;
    int x, y;
  };
  // The landing cell is the centre minus 3 plus the draw on both axes: draw 0 gives 20 - 3 = 17
  // and draw 4 gives 21. The span is therefore lopsided around the centre, and these rows pin both
  // ends.
  for (const Row& row : {Row{0, 17, 17}, Row{4, 21, 21}}) {
    SCOPED_TRACE(row.draw);
    auto* m = Mon("tp" + std::to_string(row.draw), 20, 20);
    SetGameRandomDraws([&](std::int32_t) { return row.draw; });
    On(map, [&] { mgr.DoAddEffect(r, caster, m, 0, false, 20, 20, 0); });
    EXPECT_EQ(std::make_pair(m->m_nCurrX.Get(), m->m_nCurrY.Get()), std::make_pair(row.x, row.y));
    // Takes the monster off the map so that it cannot stand in the way of the next row.
    On(map, [&] { map->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m); });
  }
  // The last draw function refers to a row that ended with the loop, so it is replaced before
  // anything draws again.
  SetGameRandomDraws([](std::int32_t) { return 0; });
}

}  // namespace
}  // namespace quarn::test
