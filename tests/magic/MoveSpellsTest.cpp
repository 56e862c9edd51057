// Spells that push, swap, seize and teleport: the messages each queues
// (with their delays), the chances at their edges (a fixed random source:
// the seed whose first draw is just below or at the chance), the scripts'
// say over pushes, and the moves the creature core makes of them.
#include <gtest/gtest.h>

#include "SpellGoldenKit.h"
#include "foundation/Clock.h"
#include "foundation/TextCoding.h"
#include "magic/spell/SpellArea.h"
#include "world/creature/CreatureWorld.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn::test {
namespace {

// The serialised push parameters of the sweep.
std::string Sweep(std::int64_t push, std::int64_t damage, std::int32_t x, std::int32_t y) {
  // The expected text comes from TOtherParamObj itself, so the goldens follow its format instead
  // of spelling it out. The aimed cell is packed into one value by XY, and the fourth parameter is
  // 2 in all the sweeps expected here, so it is not an argument.
  TOtherParamObj p;
  p.Param1 = push;
  p.Param2 = damage;
  p.Param3 = XY(x, y);
  p.Param4 = 2;
  return p.asstring(true);
}

class PlayerSide : public SpellPlayer {
 public:
  std::uint8_t relevel = 0;
  std::uint8_t ReLevel() const override { return relevel; }
};

// The caster "hum" (a player of level 40, SC 30) at (20, 20) facing right.
class MoveSpellTest : public SpellGoldenTest {
 protected:
  // The base set-up has to run first, since it makes the map that Cret places hum on. Lower and
  // upper attack are set equal so that the power has no spread: the goldens can then name exact
  // values, 100 for the fire ball and 30 for the sweep.
  void SetUp() override {
    SpellGoldenTest::SetUp();
    hum = Cret("hum", 20, 20, CRET_PLAYER, &side, 40);
    hum->m_btDirection = 2;
    MyAbil& a = hum->Abil();
    a.m_WAbil.MC1 = a.m_WAbil.MC2 = 100;
    a.m_WAbil.SC1 = a.m_WAbil.SC2 = 30;
  }
  // Hands the queued messages of the given idents to the creature's own
  // handler on its map's thread (what its tick would do).
  void Deliver(SpellMover* c, std::initializer_list<std::int32_t> idents, bool* seen = nullptr) {
    // Moves the test's clock on so that messages queued with a delay, such as the 500 ms of the
    // swaps, fall due now.
    clock.Advance(kLateMs);
    // The delayed messages arrive through other threads, so the queue is polled, with about a
    // second of sleeps in total. Running out of tries is silent: a caller that needs the delivery
    // must pass seen and assert it, or a check that nothing moved would pass without any message
    // handled.
    for (int i = 0; i < 200; ++i) {
      bool any = false;
      On(c->m_PEnvir, [&] {
        TProcessMessage m;
        bool other = false;
        while (c->Msg().GetMessage(m, 1, other)) {
          // This message only wraps another one: nParam1 holds a pointer to a heap
          // TProcessMessage. Taking it off the queue takes over that ownership, so it is deleted
          // here or it would leak.
          if (m.wIdent == RM_THR_REFMSG) {
            delete reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(m.nParam1));
            continue;
          }
          // A message whose ident is not listed is dropped, not put back. After Deliver, a test
          // can no longer collect what earlier casts had left in this queue.
          for (std::int32_t id : idents)
            if (m.wIdent == id) {
              c->Operate(m);
              any = true;
            }
        }
      });
      if (any) {
        if (seen) *seen = true;
        return;
      }
      // The clock was moved by hand, so the delay threads are woken to look at it again instead of
      // sleeping on.
      for (std::size_t k = 0; k < kDelayMsgThreadCount; ++k)
        if (TDelayMsgThread* w = DelayMsgThreadAt(k)) w->Wake();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  PlayerSide side;
  SpellMover* hum = nullptr;
};

// ---- the sweep ------------------------------------------------------------------------

TEST_F(MoveSpellTest, SweepHitsTheFrontFullyAndTheOthersAtSixtyPercent) {
  // The three cover the cases: front stands on the aimed cell and takes the full 30, high is five
  // levels above hum, and low is an ordinary neighbour. The last two take 30 * 0.6 = 18.
  SpellMover* front = Cret("front", 21, 20);
  SpellMover* high = Cret("high", 19, 21, CRET_MON, nullptr, 45);
  SpellMover* low = Cret("low", 22, 22);
  TUserMagic& um = Skill(SKILL_TOTALANNIHILATION, 1);
  std::string list;
  ASSERT_TRUE(mm.TotalAnnihilation(hum, &um, 21, 20, list, 1.0));
  // The list follows the cells and not the order of creation: high at x 19 comes before front at
  // 21 and low at 22. The queued messages below keep the same order.
  EXPECT_EQ(list, R"({"Targets":[{"TargetId":"high","TargetX":19,"TargetY":21},)"
                  R"({"TargetId":"front","TargetX":21,"TargetY":20},{"TargetId":"low","TargetX":22,"TargetY":22}]})");
  // the monster above the caster's level is not pushed, the front one never
  const std::vector<Queued> golden = {
      {"hum", RM_HSQJ, 0, 0, 0, A(high), SKILL_TOTALANNIHILATION, "hum", 0, Sweep(0, 18, 21, 20)},
      {"hum", RM_HSQJ, 0, 0, 0, A(front), SKILL_TOTALANNIHILATION, "hum", 0, Sweep(0, 30, 21, 20)},
      {"hum", RM_HSQJ, 0, 0, 0, A(low), SKILL_TOTALANNIHILATION, "hum", 0, Sweep(1, 18, 21, 20)},
  };
  ExpectGolden(Collect(golden), golden, "TotalAnnihilation default");
}

TEST_F(MoveSpellTest, SweepInCustomModePushesHigherMonstersAndTellsTheCaster) {
  // base chance 100, custom damages: front 7, others + 100 % (a settings
  // row lists all the entries it needs: the others of its levels read 0)
  WriteSkillConfig(SkillJson({{125, 9, 0, 1}, {125, 1, 1, 100}, {125, 2, 1, 0}, {125, 4, 1, 7}, {125, 9, 3, 0},
                              {125, 9, 4, 100}}));
  SpellMover* front = Cret("front", 21, 20);
  SpellMover* high = Cret("high", 19, 21, CRET_MON, nullptr, 45);
  TUserMagic& um = Skill(SKILL_TOTALANNIHILATION, 1);
  std::string list;
  ASSERT_TRUE(mm.TotalAnnihilation(hum, &um, 21, 20, list, 1.0));
  // For high the 30 of the default damage grows by 100 % to 60, and it is pushed although it is
  // five levels above hum. The 7 of front replaces its 30 outright.
  const std::vector<Queued> golden = {
      {"hum", RM_HSQJ, 0, 0, 0, A(high), SKILL_TOTALANNIHILATION, "hum", 0, Sweep(1, 60, 21, 20)},
      {"hum", RM_HSQJ, 0, 0, 0, A(front), SKILL_TOTALANNIHILATION, "hum", 0, Sweep(0, 7, 21, 20)},
  };
  ExpectGolden(Collect(golden), golden, "TotalAnnihilation custom");
  EXPECT_EQ(side.msgs, std::vector<std::string>{"横扫千军，周围目标 需击退！"});
}

TEST_F(MoveSpellTest, SweepWithoutTargetsFailsWithAnEmptyList) {
  TUserMagic& um = Skill(SKILL_TOTALANNIHILATION, 1);
  // The old text shows that the list is overwritten even when the sweep fails, so a caller gets
  // valid JSON with an empty array.
  std::string list = "old";
  EXPECT_FALSE(mm.TotalAnnihilation(hum, &um, 21, 20, list, 1.0));
  EXPECT_EQ(list, R"({"Targets":[]})");
  EXPECT_TRUE(Collect({}).empty());
}

// ---- the fire ball --------------------------------------------------------------------

TEST_F(MoveSpellTest, FireBallStrikesAndPushesOnlyFromLevelTwo) {
  SpellMover* mon = Cret("mon", 22, 20);
  TUserMagic& um = Skill(44, 1);
  // The target is passed by reference and can be cleared by the cast, so a variable of the base
  // type is needed here rather than mon itself.
  TBaseObject* target = mon;
  // level 1: the push distance random(1) - 1 is never above 0
  ASSERT_TRUE(mm.MagHbFireBall(hum, &um, 22, 20, target, 1.0));
  EXPECT_EQ(target, mon);
  const std::vector<Queued> golden = {
      {"hum", RM_DELAYMAGIC, 100, XY(22, 20), 2, A(mon), 0, "hum", 600},
  };
  ExpectGolden(Collect(golden), golden, "MagHbFireBall L1");

  // level 3, ten levels above: the push draw always passes, the distance
  // random(3) - 1 pushes one cell a third of the time
  TUserMagic& um3 = Skill(44, 3);
  // The draw gives -1, 0 or 1 and only 1 pushes, so about 20 of 60 casts push. The chance of no
  // push at all is (2/3)^60, below one in ten billion, so the loose bounds further down do not
  // depend on the seed.
  constexpr int kCasts = 60;
  for (int i = 0; i < kCasts; ++i) ASSERT_TRUE(mm.MagHbFireBall(hum, &um3, 22, 20, target, 1.0));
  int hits = 0, pushes = 0;
  for (const Queued& q : Collect({})) {
    if (q.ident == RM_DELAYMAGIC) ++hits;
    if (q.ident != RM_DELAYPUSHED) continue;
    ++pushes;
    EXPECT_EQ(q.w, 2);   // the direction from the caster to the target
    EXPECT_EQ(q.p2, 1);  // one cell
    EXPECT_EQ(q.p3, A(mon));
  }
  EXPECT_EQ(hits, kCasts);
  EXPECT_GT(pushes, 0);
  EXPECT_LT(pushes, kCasts);
}

TEST_F(MoveSpellTest, FireBallMissesAParryingOrFarTargetAndClearsIt) {
  SpellMover* mon = Cret("mon", 22, 20);
  TUserMagic& um = Skill(44, 1);
  TBaseObject* target = mon;
  EXPECT_FALSE(mm.MagHbFireBall(hum, &um, 24, 20, target, 1.0));  // two cells off the aimed cell
  EXPECT_EQ(target, nullptr);
  // A parry value of 10 has to make this single cast miss although the aim is now right. The
  // target is set again below because the miss before has cleared it.
  mon->Abil().m_nAntiMagic = 10;
  target = mon;
  EXPECT_FALSE(mm.MagHbFireBall(hum, &um, 22, 20, target, 1.0));
  EXPECT_EQ(target, nullptr);
  // Both misses, the far one and the parried one, leave the same trace: a zero damage message from
  // hum in its own queue, and no RM_DELAYMAGIC.
  const std::vector<Queued> golden = {
      {"hum", RM_DAMAGE, 0, 0, 0, 0, 0, "hum", -1},
      {"hum", RM_DAMAGE, 0, 0, 0, 0, 0, "hum", -1},
  };
  ExpectGolden(Collect(golden), golden, "MagHbFireBall misses");
}

// ---- the nether swap ------------------------------------------------------------------

TEST_F(MoveSpellTest, NetherSwapChanceIs27And82And109ByLevel) {
  // The figures equal 3, 5, 9 and 12 elevenths in percent, rounded. Anything above 100 cannot
  // fail, which is why the swap tests below cast at level 4.
  struct Case {
    std::int32_t L;
    std::int64_t chance;
  } cases[] = {{0, 27}, {1, 45}, {3, 82}, {4, 109}};
  for (const Case& c : cases) EXPECT_EQ(spell::NetherSwapChance(hum, c.L), c.chance) << c.L;
  // custom: 20 + 5 per 10 of the seventh element attack, capped at 40
  WriteSkillConfig(SkillJson({{104, 9, 0, 1}, {104, 1, 2, 20}, {104, 9, 1, 10}, {104, 9, 2, 5}, {104, 9, 3, 40}}));
  // 30 gives three steps of 5 on top of 20, so 35. The 100 further down would give 20 + 50 = 70
  // and is cut to the cap of 40.
  hum->Abil().m_MacAckAbil[6] = 30;
  EXPECT_EQ(spell::NetherSwapChance(hum, 2), 35);
  hum->Abil().m_MacAckAbil[6] = 100;
  EXPECT_EQ(spell::NetherSwapChance(hum, 2), 40);
}

TEST_F(MoveSpellTest, NetherSwapQueuesTheMoveAndTheCasterLandsOnTheAimedCell) {
  TUserMagic& um = Skill(SKILL_NETHERSWAP, 4);
  ASSERT_TRUE(mm.MagNetherSwap(hum, &um, 23, 22, 1.0));
  // The visible effect goes out at once and the move itself 500 ms later. The move carries the
  // aimed cell and the map's pointer as an integer, so its handler does not depend on the map hum
  // is on by then.
  const std::vector<Queued> golden = {
      {"hum", RM_SPACEMOVE_FIRE, 0, SKILL_NETHERSWAP, 0, 0, 0, "hum", -1},
      {"hum", RM_MAGNETHERSWAP, 0, 23, 22, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(map)),
       SKILL_NETHERSWAP, "hum", 500},
  };
  ExpectGolden(Collect(golden), golden, "MagNetherSwap");

  // Collect has emptied the queue, so a second cast supplies the message that Deliver hands to the
  // handler.
  ASSERT_TRUE(mm.MagNetherSwap(hum, &um, 23, 22, 1.0));
  bool seen = false;
  Deliver(hum, {RM_MAGNETHERSWAP}, &seen);
  ASSERT_TRUE(seen);
  EXPECT_EQ(hum->m_nCurrX, 23);
  EXPECT_EQ(hum->m_nCurrY, 22);
}

TEST_F(MoveSpellTest, NetherSwapToABlockedCellSendsBothMessagesIsFalseAndDoesNotMove) {
  // The wall is at column 5 of row 2, counted from 0, which is the cell aimed at below. The caster
  // stands two cells to its left.
  TEnvirnoment* walled = AddMap("w", {"..........", "..........", ".....#....", ".........."});
  SpellPlayer wSide;
  SpellMover* c = Cret("c", 3, 2, CRET_PLAYER, &wSide, 40, walled);
  TUserMagic& um = Skill(SKILL_NETHERSWAP, 4);
  EXPECT_FALSE(mm.MagNetherSwap(c, &um, 5, 2, 1.0));
  const std::vector<Queued> golden = {
      {"c", RM_SPACEMOVE_FIRE, 0, SKILL_NETHERSWAP, 0, 0, 0, "c", -1},
      {"c", RM_MAGNETHERSWAP, 0, 5, 2, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(walled)),
       SKILL_NETHERSWAP, "c", 500},
  };
  ExpectGolden(Collect(golden), golden, "MagNetherSwap blocked");
  // The false result does not hold the move message back, so the handler has to refuse the wall
  // itself. This second cast brings it such a message.
  EXPECT_FALSE(mm.MagNetherSwap(c, &um, 5, 2, 1.0));
  bool seen = false;
  Deliver(c, {RM_MAGNETHERSWAP}, &seen);
  // Without this check the unchanged position would also pass if the message had never arrived.
  ASSERT_TRUE(seen);
  EXPECT_EQ(c->m_nCurrX, 3);
  EXPECT_EQ(c->m_nCurrY, 2);
}

// ---- the dragon seize -----------------------------------------------------------------

TEST_F(MoveSpellTest, SeizeChanceByTargetKind) {
  PlayerSide pSide, hSide;
  SpellMover* p = Cret("p", 23, 20, CRET_PLAYER, &pSide, 25);
  SpellMover* mon = Cret("mon", 23, 21, CRET_MON, nullptr, 10);
  SpellMover* hero = Cret("hero", 23, 22, CRET_HERO, &hSide, 25);
  // This race value puts hero in the player class. npc keeps its default and so falls under the
  // monster rule.
  hero->m_wRaceServer = 1;
  SpellMover* npc = Cret("npc", 23, 23, CRET_NPC, nullptr, 25);
  // The sum is 35 in all four cases: 35 / 40 is 87.5 % and 35 / 30 is 116.67 %, rounded to 117.
  // The monster is 30 levels below hum and npc 15, yet both reach 117, so the wider gap adds
  // nothing here.
  struct Case {
    SpellMover* t;
    std::int64_t chance;
  } cases[] = {
      {p, 88},     // (20 + 9 + 6) / 40 * 100 = 87.5, halves to even
      {mon, 117},  // divided by 30
      {hero, 88},  // neither player nor monster, player-class: the player rule
      {npc, 117},  // neither, not player-class: the monster rule
  };
  for (const Case& c : cases) EXPECT_EQ(spell::DouZhuanChance(hum, c.t, 3), c.chance) << c.t->m_sUserID;
  // Written only after the loop, since the cases above need the default rule. The -1 sets a
  // refusal apart from a chance of 0.
  WriteSkillConfig(SkillJson({{108, 6, 2, 1}}));
  mon->m_boIsBoss = 1;
  EXPECT_EQ(spell::DouZhuanChance(hum, mon, 3), -1);  // the custom seize never takes a boss
}

TEST_F(MoveSpellTest, SeizeQueuesThePullAndMarksItPending) {
  SpellMover* mon = Cret("mon", 23, 20, CRET_MON, nullptr, 10);
  TUserMagic& um = Skill(SKILL_DZXY, 3);
  EXPECT_TRUE(mm.MagicDzxy(hum, mon, &um, 23, 20, 1.0));  // chance 117
  // The message waits in the queue of hum but names mon as its sender: that is how the handler
  // learns whom to pull.
  const std::vector<Queued> golden = {
      {"hum", RM_DELAYSEIZEDRAGON, 0, 0, 0, 0, 0, "mon", 500},
  };
  ExpectGolden(Collect(golden), golden, "MagicDzxy");
  // The pending moves share one field as bits: 2 stands for this pull and 1 for the place swap, so
  // the bit is masked and not compared with the whole value.
  EXPECT_NE(hum->m_wDelayMagicMove & 2, 0);
}

TEST_F(MoveSpellTest, SeizeWithoutTargetTakesTheNearestCreatureOrFails) {
  TUserMagic& um = Skill(SKILL_DZXY, 3);
  EXPECT_FALSE(mm.MagicDzxy(hum, nullptr, &um, 30, 30, 1.0));  // nobody within the range of (30, 30)
  EXPECT_FALSE(mm.MagicDzxy(hum, nullptr, &um, 20, 20, 1.0));  // the caster never seizes itself
  // The search runs around the aimed cell (30, 30), ten cells from hum: near is one cell away from
  // it and farther is two.
  SpellMover* near = Cret("near", 31, 30, CRET_MON, nullptr, 10);
  Cret("farther", 32, 31, CRET_MON, nullptr, 10);
  EXPECT_TRUE(mm.MagicDzxy(hum, nullptr, &um, 30, 30, 1.0));  // a monster 30 levels below: always
  const std::vector<Queued> golden = {
      {"hum", RM_DELAYSEIZEDRAGON, 0, 0, 0, 0, 0, "near", 500},
  };
  ExpectGolden(Collect(golden), golden, "MagicDzxy nearest");
  (void)near;
}

// ---- the repulsion and the scripts' say -----------------------------------------------

TEST_F(MoveSpellTest, PushAskTheScriptWhoseByteDecides) {
  TUserMagic& um = Skill(SKILL_ENERGYREPULSOR, 5);  // the chance draw always passes at level 5
  // Only the low byte of the answer counts: 0 refuses, 1 allows, and another value such as 2
  // leaves it to the level rule. So 256 refuses, its low byte being 0, while 2 pushes at level 30
  // but not at level 40. Without an answer the rule decides too.
  struct Case {
    int level;      // of the pushed creature (the rule allows below 40)
    int script;     // -1: no answer
    bool pushed;
  } cases[] = {{30, -1, true}, {30, 1, true}, {30, 0, false}, {30, 2, true},
               {30, 256, false}, {40, 2, false}, {40, 1, true}};
  int n = 0;
  for (const Case& c : cases) {
    SpellMover* m = Cret("m" + std::to_string(n++), 21, 20, CRET_MON, nullptr, c.level);
    // Erasing the entry makes the player side return the default it was handed, which is the case
    // of a script that gives no answer.
    side.results.erase("@CanPush");
    if (c.script >= 0) side.results["@CanPush"] = c.script;
    side.labels.clear();
    EXPECT_EQ(mm.MagPushArround(hum, &um, 1), c.pushed ? 1 : 0) << c.level << " " << c.script;
    // The script is told what the level rule says before it answers. Level 40 is already outside,
    // because the rule asks for less than 40.
    const std::string rule = c.level < 40 ? "1" : "0";
    EXPECT_TRUE(side.HasLabel("@CanPush|" + m->m_sUserID + "|hum|48|" + rule + "|1")) << c.script;
    EXPECT_EQ(m->m_nCurrX != 21, c.pushed);
    // On the map's thread: its posted view work may still touch both.
    On(map, [&] {
      // The next case puts its creature on the same cell and counts exactly one push. The old one
      // is therefore taken off the map and out of the view of hum, or it could be pushed and
      // counted again.
      map->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m);
      m->m_PEnvir = nullptr;
      hum->ClearVisibleObj();
      hum->SearchViewRangeNew();
    });
    // Throws away the messages of this case so that they do not pile up for the next one.
    Collect({});
  }
}

TEST_F(MoveSpellTest, PushQuestionGoesToThePlayerWhoOwnsThePusher) {
  SpellMover* pushed = Cret("pushed", 25, 25);
  PlayerSide heroSide;
  SpellMover* hero = Cret("hero", 24, 24, CRET_HERO, &heroSide);
  // With the pet below this makes a chain of two owners: pet belongs to hero and hero to hum. The
  // question has to climb all of it to reach the player, and the label tells which kind of pusher
  // asked.
  hero->m_Master = hum;
  SpellMover* pet = Cret("pet", 24, 25);
  pet->m_Master = hero;
  SpellMover* wild = Cret("wild", 24, 26);
  // All three scripts answer 0 while the calls below pass true as the rule, so a false result can
  // only come from a script. The wild monster has no player to ask and gets the passed true back.
  side.results["@HeroCanPush"] = 0;
  side.results["@HeroBBCanPush"] = 0;
  side.results["@CanPush"] = 0;
  struct Case {
    SpellMover* pusher;
    const char* label;  // run by hum; nullptr: none runs
    bool answer;
  } cases[] = {{hum, "@CanPush", false}, {hero, "@HeroCanPush", false}, {pet, "@HeroBBCanPush", false},
               {wild, nullptr, true}};
  for (const Case& c : cases) {
    side.labels.clear();
    EXPECT_EQ(TMagicManager::MagPushFuncCall(pushed, c.pusher, 48, true, 2), c.answer) << c.pusher->m_sUserID;
    if (c.label)
      EXPECT_EQ(side.labels, std::vector<std::string>{std::string(c.label) + "|pushed|" + c.pusher->m_sUserID + "|48|1|2"});
    else
      EXPECT_TRUE(side.labels.empty());
  }
  // the creature core asks through its world services
  side.labels.clear();
  // The same 0 answer must come back by this route, and the single label shows that the script was
  // asked once.
  EXPECT_FALSE(CreatureWorld().MagPushFuncCall(pushed, hum, 48, true, 1));
  EXPECT_EQ(side.labels.size(), 1u);
}

TEST_F(MoveSpellTest, PushMovesTheCreatureAwayAndQueuesItsHit) {
  // twenty levels below: random(20) < 0 + 20 + 6 always passes
  SpellMover* m = Cret("m", 21, 21, CRET_MON, nullptr, 20);
  // hum was placed before m existed, so its view is searched again, on the map's thread that owns
  // the cells.
  On(map, [&] { hum->SearchViewRangeNew(); });
  TUserMagic& um = Skill(SKILL_ENERGYREPULSOR, 0);
  ASSERT_EQ(mm.MagPushArround(hum, &um, 1), 1);
  const std::int32_t moved = m->m_nCurrX - 21;
  ASSERT_GE(moved, 1);
  ASSERT_LE(moved, 2);  // level 0: one or two cells
  // m is pushed down-right, direction 3, while its message carries 7, the way back towards the
  // caster. Its time is 270 per cell, so 270 or 540. The hit already names the cell after the
  // push, and moved + 1 is the new distance from hum: one cell moved puts m at x 22, two away from
  // 20.
  const std::vector<Queued> golden = {
      {"m", RM_PUSH, 7, m->m_nCurrX, m->m_nCurrY, moved * 270, SKILL_ENERGYREPULSOR, "m", -1},
      {"hum", RM_DELAYMAGIC, 1, XY(m->m_nCurrX, m->m_nCurrY), moved + 1, A(m), 8, "hum", 400},
  };
  ExpectGolden(Collect(golden), golden, "MagPushArround");
}

// ---- the teleport ---------------------------------------------------------------------

TEST_F(MoveSpellTest, TeleportWaitsAfterARevivalOnlyWhenTheWaitIsAboveOneSecond) {
  TUserMagic& um = Skill(SKILL_SPACEMOVE, 4);  // random(11) < 12: always
  // The revival is one second old, well inside the wait of 5000 ms set next.
  hum->m_dwRevivalTick = GetTickCount64() - 1000;
  {
    // The inner block ends this setting before the second one is made, so the two do not overlap.
    ScopedConfig cfg([](TGameConfig& g) { g.nRevivalMoveTime = 5000; });
    EXPECT_FALSE(mm.MagSaceMove(hum, &um));
    EXPECT_EQ(side.msgs, std::vector<std::string>{"请稍后再使用此功能"});
    EXPECT_TRUE(Collect({}).empty());
  }
  // A wait of exactly 1000 ms is not above one second, so it does not hold the teleport back.
  ScopedConfig cfg([](TGameConfig& g) { g.nRevivalMoveTime = 1000; });
  EXPECT_TRUE(mm.MagSaceMove(hum, &um));
  const std::vector<Queued> golden = {
      {"hum", RM_SPACEMOVE_FIRE, 0, 107, 0, 0, 0, "hum", -1},
      {"hum", RM_CDM_MAPMOVE, 0, 0, 0, 107, 0, "hum", 500, "0"},
  };
  ExpectGolden(Collect(golden), golden, "MagSaceMove");
}

TEST_F(MoveSpellTest, TeleportQueuesTheMapNameOnceConvertedWhateverItsLetters) {
  // The queue hands its texts out in GBK; the map name must reach the
  // move's handler as the GBK of the name, not of a second conversion.
  TUserMagic& um = Skill(SKILL_SPACEMOVE, 4);
  ScopedConfig cfg([](TGameConfig& g) { g.nRevivalMoveTime = 1000; });
  const std::string own = hum->m_sMapName;
  // The name "0" has the same bytes in UTF-8 and GBK and could not show a second conversion; the
  // two Chinese names can.
  for (const std::string name : {"0", "比奇城", "沙巴克·皇宫"}) {
    SCOPED_TRACE(name);
    hum->m_sMapName = name;
    ASSERT_TRUE(mm.MagSaceMove(hum, &um));
    const std::vector<Queued> golden = {
        {"hum", RM_SPACEMOVE_FIRE, 0, 107, 0, 0, 0, "hum", -1},
        {"hum", RM_CDM_MAPMOVE, 0, 0, 0, 107, 0, "hum", 500, Utf8ToGbk(name)},
    };
    ExpectGolden(Collect(golden), golden, "MagSaceMove");
  }
  // Only the text was changed while hum stayed on its map, so the real name is put back before the
  // world is torn down.
  hum->m_sMapName = own;
}

// ---- the place swap -------------------------------------------------------------------

TEST_F(MoveSpellTest, SkyMoveDefaultChanceIs48AgainstAPlayerAnd83AgainstALowerMonster) {
  PlayerSide pSide, hSide;
  SpellMover* p = Cret("p", 23, 20, CRET_PLAYER, &pSide, 30);
  SpellMover* mon = Cret("mon", 23, 22, CRET_MON, nullptr, 35);
  SpellMover* hero = Cret("hero", 23, 23, CRET_HERO, &hSide, 35);
  hero->m_wRaceServer = 1;
  SpellMover* npc = Cret("npc", 23, 24, CRET_NPC, nullptr, 35);
  // p is ten levels below hum and hero only five, yet both give 48: for the player class the gap
  // makes no difference here.
  struct Case {
    SpellMover* t;
    std::int64_t chance;
  } cases[] = {{p, 48}, {mon, 83}, {hero, 48}, {npc, 83}};
  for (const Case& c : cases) EXPECT_EQ(spell::SkyMoveChance(hum, c.t, 3), c.chance) << c.t->m_sUserID;
}

TEST_F(MoveSpellTest, SkyMoveQueuesTheSwapWithTheTargetAsSender) {
  SpellMover* mon = Cret("mon", 23, 22, CRET_MON, nullptr, 20);
  TUserMagic& um = Skill(SKILL_MAKESKYMOVE, 3);  // 10 levels above: (20 + 9 + 6) / 30: always
  EXPECT_TRUE(mm.MagMakeSkyMove(hum, mon, &um));
  EXPECT_NE(hum->m_wDelayMagicMove & 1, 0);
  // A target in stick mode cannot be swapped, whatever the chance.
  mon->m_boStickMode = true;
  EXPECT_FALSE(mm.MagMakeSkyMove(hum, mon, &um));  // the fire message still goes out
  // Two casts give two fire messages but one swap, the refused cast adding none. The swap comes
  // last although it was queued between them, because it is delayed by 500 ms.
  const std::vector<Queued> golden = {
      {"hum", RM_SPACEMOVE_FIRE, 0, 107, 0, 0, 0, "hum", -1},
      {"hum", RM_SPACEMOVE_FIRE, 0, 107, 0, 0, 0, "hum", -1},
      {"hum", RM_DELAYMAKESKYMOVE, 0, 0, 0, 0, 0, "mon", 500},
  };
  ExpectGolden(Collect(golden), golden, "MagMakeSkyMove");
}

TEST_F(MoveSpellTest, SkyMoveSwapsTheCellsWhenDeliveredAndRefusesStuckTargets) {
  SpellMover* mon = Cret("mon", 23, 22, CRET_MON, nullptr, 10);
  EXPECT_TRUE(mm.MagMakeSkyMoveEx(hum, mon));
  bool seen = false;
  // This also empties the queue of the first cast's fire message, so it is missing from the golden
  // list at the end.
  Deliver(hum, {RM_DELAYMAKESKYMOVE}, &seen);
  ASSERT_TRUE(seen);
  EXPECT_EQ(hum->m_nCurrX, 23);
  EXPECT_EQ(hum->m_nCurrY, 22);
  EXPECT_EQ(mon->m_nCurrX, 20);
  EXPECT_EQ(mon->m_nCurrY, 20);
  mon->m_boStickMode = true;
  EXPECT_FALSE(mm.MagMakeSkyMoveEx(hum, mon));
  // A cast without a target still shows its fire message: the two expected below come from the
  // refused swap and from this call.
  mm.MagQKDNY(hum, nullptr);
  const std::vector<Queued> golden = {
      {"hum", RM_SPACEMOVE_FIRE, 0, 107, 0, 0, 0, "hum", -1},
      {"hum", RM_SPACEMOVE_FIRE, 0, 107, 0, 0, 0, "hum", -1},
  };
  ExpectGolden(Collect(golden), golden, "MagMakeSkyMoveEx refused");
}

// ---- bad input ----------------------------------------------------------------------------

TEST_F(MoveSpellTest, DeadOrMissingCastersAndTargetsDoNothing) {
  TUserMagic& um = Skill(SKILL_MAKESKYMOVE, 3);
  std::string list;
  TBaseObject* none = nullptr;
  EXPECT_FALSE(mm.MagMakeSkyMove(nullptr, hum, &um));
  EXPECT_FALSE(mm.MagMakeSkyMove(hum, hum, nullptr));
  EXPECT_FALSE(mm.TotalAnnihilation(nullptr, &um, 0, 0, list, 1.0));
  EXPECT_FALSE(mm.MagHbFireBall(hum, &um, 0, 0, none, 1.0));
  EXPECT_EQ(mm.MagPushArround(nullptr, &um, 1), 0);
  EXPECT_FALSE(mm.RandomLightening(hum, nullptr, 0, 0, list));
  // With a creature missing no script can be asked, so the passed rule comes back unchanged: true
  // here and false in the next call.
  EXPECT_TRUE(TMagicManager::MagPushFuncCall(nullptr, hum, 48, true, 1));
  EXPECT_FALSE(TMagicManager::MagPushFuncCall(hum, nullptr, 48, false, 1));
  // Bad input leaves no trace at all, unlike a fire ball that misses a real target, which still
  // sends its zero damage message.
  EXPECT_TRUE(Collect({}).empty());
}

}  // namespace
}  // namespace quarn::test
