// What a player's spell adds to the creature it damaged (slowing and
// push-back), the relayed hit of the annihilation spell, and the sweep of
// timed attribute boosts after a recalculation.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CreatureMotionKit.h"
#include "engine/MsgWorkers.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObjectOwned.h"

namespace quarn::test {
namespace {

// Checks the effects that ride on a player's damage, with the skill data under the test's control.
// The learned map answers which level the caster has, and world.skill supplies the settings, or
// nothing when the built-in rules are meant. A slow is written straight into the target's status,
// while pushes and relayed hits travel as messages, so those tests move the clock and read the
// target's queue through Collect. PushWorld plays the scripts' part: it counts how often a push is
// put to it and can refuse.
class SkillPlayer : public MovePlayer {
 public:
  std::map<int, int> learned;  // magic id -> level
  bool canPushHorse = true;
  bool LearnedMagicLevel(std::int32_t id, std::uint8_t& lv) const override {
    auto it = learned.find(id);
    // A skill that is not in the map leaves lv untouched, so callers have to go by the return
    // value.
    if (it == learned.end()) return false;
    lv = static_cast<std::uint8_t>(it->second);
    return true;
  }
  bool CanPushHorse() const override { return canPushHorse; }
};

class PushWorld : public TestCreatureWorld {
 public:
  bool refuse = false;
  int pushCalls = 0;
  bool MagPushFuncCall(TBaseObject*, TBaseObject*, std::int32_t, bool, std::int32_t) override {
    // Counting comes before the answer, so a refused push still counts. That lets a test tell a
    // push the scripts refused from one they were never asked about.
    ++pushCalls;
    return !refuse;
  }
};

class AttachEffectTest : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    // The workers run for the length of one test. TearDown stops them before the base class takes
    // the world down, the reverse of the order here.
    StartMsgWorkers();
    map = AddOpenMap("field", 40, 40);
    caster = Spawn("c", map, 10, 10, CRET_PLAYER, &cp, false);
    // The level feeds the expected numbers below: 30 / 10 adds 3 seconds to a slow, and a level 50
    // target counts as 20 levels above.
    caster->Abil().m_Abil.Level = 30;
  }
  void TearDown() override {
    StopMsgWorkers();
    MoveWorldTest::TearDown();
  }
  Mover* Mon(const std::string& n, int x, int y, int level = 10) {
    Mover* m = Spawn(n, map, x, y, CRET_MON, nullptr, false);
    m->Abil().m_Abil.Level = static_cast<std::uint16_t>(level);
    // Slowed speeds are worked out from this base: a factor of 2 gives 1200, a factor of 1.5 gives
    // 900.
    m->m_nWalkSpeedOld = 600;
    return m;
  }
  void Attach(Mover* s, std::int64_t dmg, Mover* h, int id, int mcType, int push = 0) {
    // The damage has to come back unchanged for every call made through here: the effects are
    // added to a hit and do not alter its number.
    On(map, [&] { EXPECT_EQ(s->AttachMagEffect(dmg, h, id, static_cast<std::uint8_t>(mcType), push), dmg); });
  }
  // Every message that reaches the creature's queue until `until` holds
  // (bounded); delayed ones arrive once the clock passed their time.
  std::vector<TProcessMessage> Collect(Mover* m, const std::function<bool(const std::vector<TProcessMessage>&)>& until) {
    std::vector<TProcessMessage> out;
    // Messages can arrive through other threads, so the queue is polled with short sleeps. The
    // bound of 5000 rounds turns a message that never comes into a failed check on the result
    // instead of a hang.
    for (int i = 0; i < 5000 && !until(out); ++i) {
      On(map, [&] {
        TProcessMessage msg;
        bool other = false;
        while (m->Msg().GetMessage(msg, 1, other)) out.push_back(msg);
      });
      if (!until(out)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
  }
  void Configure(int id, std::map<std::pair<int, int>, int> settings) {
    // Everything configured before is dropped, also for other skills. A test that needs settings
    // for two skills has to write the second one's directly after this call.
    world.skill.clear();
    world.skill[{id, 9, 0}] = 1;  // the skill has settings
    // The pair in the argument becomes the second and third part of the key, so {2, level} for
    // skill 39 ends up as {39, 2, level}.
    for (const auto& [k, v] : settings) world.skill[{id, k.first, k.second}] = v;
  }
  static std::int64_t Arg(const TBaseObject* b) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(b)); }

  PushWorld world;
  SkillPlayer cp;
  TEnvirnoment* map = nullptr;
  Mover* caster = nullptr;
};

TEST_F(AttachEffectTest, ConfiguredSlowAndTheCasesThatTakeNoSlow) {
  constexpr int kIcePalm = 39, kLevel = 2;
  cp.learned[kIcePalm] = kLevel;
  // chance 100, time 5 s, +1 s per 10 caster levels, no spread, factor
  // (50 + 100) / 100 = 1.5 rounded to a whole 2; 20 levels above the caster
  // take 50 per 10 levels off the chance.
  auto settings = [&] {
    Configure(kIcePalm, {{{2, kLevel}, 100}, {{3, kLevel}, 5}, {{9, 1}, 10}, {{9, 2}, 1}, {{9, 4}, 50},
                         {{9, 5}, 10}, {{9, 6}, 50}});
  };
  settings();
  Mover* t = Mon("t", 11, 10);
  Attach(t, 30, caster, kIcePalm, 2);
  EXPECT_EQ(t->m_wStatusTimeArr[POISON_LOWMOVE], 8000) << "5 + 30 div 10 seconds";
  EXPECT_EQ(t->m_nWalkSpeed, 1200);

  SkillPlayer otherSide;
  Mover* monCaster = Mon("mc", 9, 10);
  Mover* boss = Mon("boss", 12, 10);
  boss->m_boIsBoss = 1;
  Mover* strong = Mon("strong", 13, 10, 50);
  Mover* hum = Spawn("hum", map, 14, 10, CRET_PLAYER, &otherSide, false);
  // Each row spoils one condition of the hit that worked above. For the strong monster the sum is
  // 100 - (20 / 10) x 50 = 0, so its chance is gone and the outcome does not depend on luck.
  struct Row {
    const char* what;
    Mover* s;
    Mover* h;
    int id, mcType;
  } rows[] = {
      {"a monster casts", Mon("a", 15, 10), monCaster, kIcePalm, 2},
      {"the skill is not learned", Mon("b", 16, 10), caster, 40, 2},
      {"not a slowing element", Mon("c2", 17, 10), caster, kIcePalm, 1},
      {"a boss", boss, caster, kIcePalm, 2},
      {"20 levels above: the chance falls to 0", strong, caster, kIcePalm, 2},
      {"a player while players take no slow", hum, caster, kIcePalm, 2},
  };
  for (const Row& r : rows) {
    Attach(r.s, 30, r.h, r.id, r.mcType);
    EXPECT_EQ(r.s->m_wStatusTimeArr[POISON_LOWMOVE], 0) << r.what;
  }
  {
    // The same player and the same spell as in the last row, so the setting is the only
    // difference. The slow is stored in the target and can be read after the setting has been put
    // back.
    ScopedConfig cfg([](TGameConfig& c) { c.boPlayerBDBuff = true; });
    Attach(hum, 30, caster, kIcePalm, 2);
  }
  EXPECT_EQ(hum->m_wStatusTimeArr[POISON_LOWMOVE], 8000) << "players slowed once the setting allows it";
}

TEST_F(AttachEffectTest, BuiltInLineSlowLastsAThirdOfTheDamageOnAboutAThird) {
  constexpr int kLineIcePalm = 53;
  cp.learned[kLineIcePalm] = 1;
  Mover* t = Mon("t", 11, 10);
  int landed = 0;
  for (int i = 0; i < 300; ++i) {
    // Without the reset, a slow left from an earlier round would count as landed in this one.
    t->m_wStatusTimeArr[POISON_LOWMOVE] = 0;
    Attach(t, 31, caster, kLineIcePalm, 2);
    if (t->m_wStatusTimeArr[POISON_LOWMOVE] != 0) {
      ++landed;
      // No settings are given here, so the built-in rule applies: 31 / 3 is cut to 10 whole
      // seconds.
      EXPECT_EQ(t->m_wStatusTimeArr[POISON_LOWMOVE], 10000);
      EXPECT_EQ(t->m_nWalkSpeed, 900) << "600 x 1.5";
    }
  }
  // A chance of one third gives about 100 in 300 rounds with a spread of roughly 8, so bounds 40
  // away on either side practically never fail by luck.
  EXPECT_GT(landed, 60);
  EXPECT_LT(landed, 140);
}

TEST_F(AttachEffectTest, ConfiguredPushIsQueuedOnlyWhereNothingHoldsTheTarget) {
  constexpr int kWind = 67, kAnnihilation = 125;
  cp.learned[kWind] = 1;
  cp.learned[kAnnihilation] = 1;
  Configure(kWind, {{{2, 1}, 100}, {{3, 1}, 3}});
  // These are written by hand because a second Configure would wipe the settings of the first
  // skill.
  world.skill[{kAnnihilation, 9, 0}] = 1;
  world.skill[{kAnnihilation, 3, 1}] = 4;

  Mover* trainer = Mon("trainer", 11, 10);
  trainer->m_wRaceServer = 55;
  Mover* stuck = Mon("stuck", 12, 10);
  stuck->m_boStickMode = true;
  Mover* refused = Mon("refused", 13, 10);
  Mover* calm = Mon("calm", 14, 10);
  Attach(trainer, 10, caster, kWind, 0);
  Attach(stuck, 10, caster, kWind, 4);
  EXPECT_EQ(world.pushCalls, 0) << "trainers and stuck creatures are never offered to the scripts";
  world.refuse = true;
  Attach(refused, 10, caster, kWind, 0);
  EXPECT_EQ(world.pushCalls, 1);
  world.refuse = false;
  // The count stays at 1: with a push value of 0 this skill does not even reach the question to
  // the scripts.
  Attach(calm, 10, caster, kAnnihilation, 0, 0);  // no push value: nothing at all
  EXPECT_EQ(world.pushCalls, 1);

  Mover* t = Mon("t", 15, 10);
  Attach(t, 10, caster, kWind, 0);
  // The 2 only has to be more than 0. The distance that arrives below is 4, from the skill's
  // setting, not the value passed here.
  Attach(calm, 10, caster, kAnnihilation, 0, 2);
  clock.Advance(1000);
  auto got = Collect(t, [](const auto& v) { return !v.empty(); });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wIdent, RM_BEGIN_PUSH);
  EXPECT_EQ(got[0].wParam, 3) << "the distance setting";
  EXPECT_EQ(got[0].BaseObject, caster);
  got = Collect(calm, [](const auto& v) { return !v.empty(); });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wParam, 4);
  for (Mover* m : {trainer, stuck, refused})
    EXPECT_TRUE(Collect(m, [](const auto&) { return true; }).empty()) << m->m_sCharName;
}

TEST_F(AttachEffectTest, BuiltInTornadoNeverPushesARiderThatMayNotBePushed) {
  constexpr int kTornado = 72;
  cp.learned[kTornado] = 1;
  SkillPlayer riderSide;
  riderSide.canPushHorse = false;
  Mover* rider = Spawn("rider", map, 11, 10, CRET_PLAYER, &riderSide, false);
  rider->Abil().m_Abil.Level = 30;  // no low-level protection between the two
  // The push depends on a roll, so one quiet call would prove little; 60 in a row without a
  // question to the scripts shows that the rider is ruled out beforehand. As the count is still 0,
  // the second half needs no reset.
  for (int i = 0; i < 60; ++i) Attach(rider, 10, caster, kTornado, 0);
  EXPECT_EQ(world.pushCalls, 0);
  riderSide.canPushHorse = true;
  for (int i = 0; i < 60; ++i) Attach(rider, 10, caster, kTornado, 0);
  EXPECT_GT(world.pushCalls, 10) << "on foot it is pushed about half of the time";
}

TEST_F(AttachEffectTest, RelayedHitChecksPowerAndAimAndPassesOnlyThePushFlag) {
  Mover* t = Mon("t", 12, 10);
  TOtherParamObj p;
  p.Param1 = 1;
  p.Param2 = 0;
  // The aimed cell is packed into one number, x in the low 16 bits and y above them: 10 + 10 x
  // 65536 = 655370.
  p.Param3 = 10 | (10 << 16);  // aimed at (10, 10): the target stands 2 cells off
  p.Param4 = 1;
  TProcessMessage m;
  m.wIdent = RM_HSQJ;
  m.nParam3 = Arg(t);
  m.sMsg = p.asstring(true);
  On(map, [&] { caster->RelayedSpellHit(m); });
  EXPECT_EQ(caster->Getm_TargetCret(), nullptr) << "power 0: nothing at all";

  // Param2 is the power. Once it is above 0 the caster takes the creature as its target, even
  // though the creature stands 2 cells from the aimed one.
  p.Param2 = 40;
  m.sMsg = p.asstring(true);
  On(map, [&] { caster->RelayedSpellHit(m); });
  EXPECT_EQ(caster->Getm_TargetCret(), t);
  EXPECT_TRUE(Collect(t, [](const auto&) { return true; }).empty()) << "out of the aimed range";

  m.sMsg = "not parameters";
  // The target of the call before is cleared, so a null afterwards shows that the unreadable
  // message set none.
  caster->SetTargetCreat(nullptr);
  On(map, [&] { caster->RelayedSpellHit(m); });
  EXPECT_EQ(caster->Getm_TargetCret(), nullptr) << "unreadable: dropped";

  {
    // The same parameters as before now land, because this setting switches the comparison with
    // the aimed cell off.
    ScopedConfig cfg([](TGameConfig& c) { c.boMagNoCheckxy = true; });
    m.sMsg = p.asstring(true);
    On(map, [&] { caster->RelayedSpellHit(m); });
  }
  const auto q = Collect(t, [](const auto& v) { return !v.empty(); });
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].wIdent, RM_OtherMAGSTRUCK);
  EXPECT_EQ(q[0].nParam1, 40);
  EXPECT_EQ(q[0].nParam4, 125);
  EXPECT_EQ(q[0].BaseObject, caster);
  TOtherParamObj passed;
  ASSERT_TRUE(passed.ReadString(q[0].sMsg, true).Ok());
  // The power has moved into the message's nParam1. Of the parameters passed along, only Param1
  // still carries something; power and aimed cell arrive as 0 and must not be read from there.
  EXPECT_EQ(passed.Param1, 1);
  EXPECT_EQ(passed.Param2, 0);
  EXPECT_EQ(passed.Param3, 0);
}

TEST_F(AttachEffectTest, DueRecalculationSweepsExpiredBoostsAndSchedulesTheNext) {
  Mover* t = Mon("t", 11, 10);
  const Tick now = GetTickCount64();
  auto& boosts = t->Owned().m_TempAbils;
  // One boost has just ended and two are still running, ending after 5000 and 2000 ms. The
  // recalculation is made due by a tick in the past, and its next time must be the nearer end, now
  // + 2000.
  boosts[1] = TAbilTemp{1, 50, now - 1};
  boosts[3] = TAbilTemp{3, 5, now + 5000};
  boosts[4] = TAbilTemp{4, 5, now + 2000};
  t->m_dwRecalTick = now - 1;
  On(map, [&] { t->TAnimalObject::Run(); });
  // An expired boost stays in the list for this pass with its end set to 0. The size is checked
  // before boosts[1] is read because reading a missing key would add it.
  EXPECT_EQ(boosts.size(), 3u);
  EXPECT_EQ(boosts[1].nLast, 0u) << "expired";
  EXPECT_EQ(t->m_dwRecalTick, now + 2000) << "the next end";

  clock.Advance(6000);
  On(map, [&] { t->TAnimalObject::Run(); });
  EXPECT_TRUE(boosts.empty());
  // A tick of 0 means that no recalculation is scheduled, which fits an empty list.
  EXPECT_EQ(t->m_dwRecalTick, 0u);
}

// The fire bolt's raise is worked out for each monster it meets: a player
// behind a monster takes the bolt's own power, not the monster's raise.
TEST_F(AttachEffectTest, FireBoltRaisesTheDamageOfMonstersOnly) {
  constexpr int kFire = 9;
  // The setting is a percentage added for monsters: 100 + 50% = 150.
  world.skill[{kFire, 9, 1}] = 50;
  Mover* mon = Mon("m", 12, 10);
  MovePlayer op;
  Mover* other = Spawn("p", map, 14, 10, CRET_PLAYER, &op, false);
  std::int32_t n = 0;
  // The bolt runs along row 10 from x = 10 to 17 and passes both the monster at 12 and the player
  // at 14. The return value counts the creatures hit.
  On(map, [&] { n = caster->MagPassThroughMagic(10, 10, 17, 10, 2, 100, false, kFire, 0); });
  EXPECT_EQ(n, 2);
  clock.Advance(1000);
  auto struck = [&](Mover* m) {
    std::vector<std::int64_t> out;
    for (const TProcessMessage& q : Collect(m, [](const auto& v) { return !v.empty(); }))
      if (q.wIdent == RM_MAGSTRUCK) out.push_back(q.nParam1);
    return out;
  };
  EXPECT_EQ(struck(mon), std::vector<std::int64_t>{150});
  EXPECT_EQ(struck(other), std::vector<std::int64_t>{100});
}

}  // namespace
}  // namespace quarn::test
