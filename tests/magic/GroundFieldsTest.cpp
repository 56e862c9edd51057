// Ground fields, the holy curtain, the demon flame and its delayed fire,
// walking into fire, the flower transfers, the cool-down left and the
// stealth's delayed start, with real maps, events and creature queues.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SpellQueueKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SpellCoolDowns.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureWorld.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

class GroundFieldsTest : public SpellQueueTest {
 protected:
  // Loads the default settings; tests that need other values call Settings again. The caster's
  // level of 40 lies between the weak and strong monsters of the curtain test.
  void SetUp() override {
    SpellQueueTest::SetUp();
    Settings();
    caster = Actor("Tao", 10, 10, CRET_PLAYER, &player);
    caster->Abil().m_Abil.Level = 40;
  }
  // The lookup runs on the map's thread and gives null for a cell without an event. The map keeps
  // the event; the test only borrows it.
  TEvent* Ev(int x, int y) { return OnMap([&] { return static_cast<TEvent*>(map->GetEvent(x, y)); }); }
  // Scans the square row by row, so the cells come out ordered by y and then x. Expected lists
  // must be written in that order, because the vectors are compared element by element.
  std::vector<std::pair<int, int>> EventCells(int cx, int cy, int r) {
    return OnMap([&] {
      std::vector<std::pair<int, int>> out;
      for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
          if (map->GetEvent(x, y) != nullptr) out.emplace_back(x, y);
      return out;
    });
  }
  // Relies on LearnMagic having just added its definition at the end of defs. The four power
  // values feed the flower transfer, where the caster's side uses 10 and 2 and the pet's side 20
  // and 3.
  TUserMagic& Magic(int id, int level) {
    TUserMagic& um = LearnMagic(id, level);
    TMagic* m = defs.back().get();
    m->wPower = 10;
    m->wMaxPower = 20;
    m->btDefPower = 2;
    m->btDefMaxPower = 3;
    return um;
  }
  SpellPlayer player;
  SpellMover* caster = nullptr;
  TMagicManager mm;
};

TEST_F(GroundFieldsTest, FireDiamondWindSquareAndTheirTimes) {
  // The time limit counts in minutes and the rate in percent: 900 s is cut to 600 s, and a power
  // of 1000 burns for 500.
  ScopedConfig cfg([](TGameConfig& c) {
    c.nFireCrossTime = 10;
    c.nFireCrossRate = 50;
  });
  // a cell that already holds an event keeps it
  ASSERT_EQ(OnMap([&] { return mm.MagMakeFireCrossEx(caster, nullptr, 400, 5, 20, 19, 0, 0, nullptr, ET_FIRE); }), 1);
  TEvent* first = Ev(20, 19);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(OnMap([&] { return mm.MagMakeFireCross(caster, 1000, 900, 20, 20, false); }), 1);
  // Range 1 makes a diamond: the centre and its four direct neighbours, without the corners.
  const std::vector<std::pair<int, int>> plus = {{20, 19}, {19, 20}, {20, 20}, {21, 20}, {20, 21}};
  EXPECT_EQ(EventCells(20, 20, 2), plus);
  // The same pointer shows that the old event stayed in place and was not replaced by an equal
  // one. Its damage is still half of 400, not half of 1000.
  EXPECT_EQ(Ev(20, 19), first);
  EXPECT_EQ(first->m_nDamage, 200);
  EXPECT_EQ(Ev(20, 20)->m_nDamage, 500);  // half the power
  EXPECT_EQ(Ev(20, 20)->m_dwContinueTime, 600000u);  // 900 s cut to 10 minutes

  // the wind square of range 1: nine cells at the skill level
  Settings(SkillFile({SkillEntry(114, 1, {{2, 1}})}));
  ASSERT_EQ(OnMap([&] { return mm.MagMakeWindCross(caster, 70, 4, 40, 40, 2); }), 1);
  EXPECT_EQ(EventCells(40, 40, 2).size(), 9u);
  // The level is a field of the burning event class, so the cast also proves which class the wind
  // field is made of.
  auto* wind = dynamic_cast<TFireBurnEvent*>(Ev(39, 41));
  ASSERT_NE(wind, nullptr);
  EXPECT_EQ(wind->m_SkillLevel, 2);
  EXPECT_EQ(wind->m_nEventType, ET_WINDCROSS);
  EXPECT_EQ(wind->m_dwContinueTime, 4000u);

  // fields stop at the map's edge
  ASSERT_EQ(OnMap([&] { return mm.MagMakeFireCross(caster, 1000, 5, 0, 0, false); }), 1);
  // At the corner (0, 0) the diamond loses its left and upper cell, leaving three of five.
  EXPECT_EQ(EventCells(0, 0, 1).size(), 3u);
}

TEST_F(GroundFieldsTest, WalkingIntoFireNamesItsOwner) {
  ASSERT_EQ(OnMap([&] { return mm.MagMakeFireCrossEx(caster, nullptr, 300, 5, 30, 30, 0, 0, nullptr, ET_FIRE); }), 1);
  // Both start at -1, so the values below must have been filled in by the call.
  std::int32_t damage = -1, skill = -1;
  TEvent* fire = Ev(30, 30);
  TBaseObject* owner = OnMap([&] { return CreatureWorld().FireBurnOwner(fire, damage, skill); });
  EXPECT_EQ(owner, caster);
  EXPECT_EQ(damage, 300);
  EXPECT_EQ(skill, 22);
  EXPECT_EQ(OnMap([&] { return CreatureWorld().FireBurnOwner(nullptr, damage, skill); }), nullptr);
  // Without an event there is no owner, and the damage left from the call before is reset to 0.
  EXPECT_EQ(damage, 0);
}

TEST_F(GroundFieldsTest, HolyCurtainSeizesOnlyWeakMonsters) {
  // Three creatures that may not be seized: a player, a boss, and a monster of level 60 against
  // the caster's 40.
  SpellPlayer p2;
  Actor("player", 31, 30, CRET_PLAYER, &p2);
  SpellMover* boss = Actor("boss", 30, 31);
  boss->m_boIsBoss = 1;
  SpellMover* strong = Actor("strong", 29, 30);
  strong->Abil().m_Abil.Level = 60;
  // The result is the number of creatures seized. With none, no curtain is raised: neither cells
  // nor an entry in the map's list may remain.
  EXPECT_EQ(OnMap([&] { return mm.MagMakeHolyCurtain(caster, 10, 30, 30); }), 0);
  EXPECT_TRUE(EventCells(30, 30, 2).empty());
  EXPECT_TRUE(OnMap([&] { return map->m_MagicEventList.empty(); }));

  // Level 5 is well below the caster's 40. The three others stay in the area, so the count of 2
  // also shows that they are passed over.
  SpellMover* weak1 = Actor("weak1", 30, 29);
  SpellMover* weak2 = Actor("weak2", 31, 31);
  weak1->Abil().m_Abil.Level = weak2->Abil().m_Abil.Level = 5;
  EXPECT_EQ(OnMap([&] { return mm.MagMakeHolyCurtain(caster, 10, 30, 30); }), 2);
  EXPECT_TRUE(weak1->m_boHolySeize);
  EXPECT_TRUE(weak2->m_boHolySeize);
  EXPECT_FALSE(strong->m_boHolySeize);
  // The ring is the eight cells one step off in one direction and two in the other, such as (29,
  // 28) seen from (30, 30).
  const std::vector<std::pair<int, int>> ring = {{29, 28}, {31, 28}, {28, 29}, {32, 29},
                                                 {28, 31}, {32, 31}, {29, 32}, {31, 32}};
  EXPECT_EQ(EventCells(30, 30, 2), ring);
  EXPECT_EQ(Ev(29, 28)->m_nEventType, ET_HOLYCURTAIN);
  EXPECT_EQ(Ev(29, 28)->m_nEventSubType, 1);
  // The eight cells belong to one curtain, so the map lists a single entry; its 10 seconds are
  // kept as 10000 ms.
  ASSERT_EQ(OnMap([&] { return map->m_MagicEventList.size(); }), 1u);
  EXPECT_EQ(OnMap([&] { return map->m_MagicEventList[0]->dwTime; }), 10000u);
}

TEST_F(GroundFieldsTest, DemonFlameFallsOffWithDistanceAndLeavesDelayedFire) {
  Settings(SkillFile({SkillEntry(142, 1, {{0, 0}}), SkillEntry(142, 2, {{0, 5}}), SkillEntry(142, 4, {{0, 300}}),
                      SkillEntry(142, 3, {{0, 0}, {1, 7}})}));
  // The demon is tied to the caster from both sides, by its master and by the slave list, and is
  // marked with the skill that called it. Equal DC values fix its power at 100.
  SpellMover* demon = Actor("demon", 20, 20);
  demon->m_MonSkillID = SKILL_FLAMEDEMON;
  demon->m_Master = caster;
  demon->Abil().m_WAbil.DC1 = demon->Abil().m_WAbil.DC2 = 100;
  caster->m_SlaveList.push_back(demon);
  SpellMover* near = Actor("near", 22, 20);
  SpellMover* far = Actor("far", 24, 21);
  TUserMagic& um = Magic(SKILL_DEMONFLAME, 0);
  std::string targets;
  // The blast starts from the demon, not from the coordinates passed in, which are 0 here. targets
  // returns the demon's cell as JSON.
  ASSERT_TRUE(OnMap([&] { return mm.DemonFlame(caster, &um, 0, 0, targets); }));
  EXPECT_EQ(targets, R"({"Targets":[{"TargetX":20,"TargetY":20}]})");
  const auto hitNear = Await(near, RM_MAGSTRUCK, 1);
  ASSERT_EQ(hitNear.size(), 1u);
  EXPECT_EQ(hitNear[0].p1, 40);  // (1000 - 300 × 2) × 100 / 1000
  const auto hitFar = Await(far, RM_MAGSTRUCK, 1);
  ASSERT_EQ(hitFar.size(), 1u);
  // Four cells away the factor would be 1000 - 1200, below zero. The damage stops at 0, but the
  // struck message is still sent.
  EXPECT_EQ(hitFar[0].p1, 0);
  // The demon is used up by the blast, so a second cast finds none.
  EXPECT_TRUE(demon->m_boGhost);

  // the delayed fire rides on the caster's own queue
  std::vector<std::string> bodies;
  // Moves the test clock past the delay; after that it is only a matter of the queue being read.
  clock.Advance(kPastDelayMs);
  for (int i = 0; i < 500 && bodies.empty(); ++i) {
    On(map, [&] {
      TProcessMessage m;
      bool other = false;
      // Drains whatever is due on the map's thread and keeps only the bodies of delayed skills,
      // since other messages may wait in the same queue.
      while (caster->Msg().GetMessage(m, 1, other))
        if (m.wIdent == RM_DELAYSKILL) bodies.push_back(m.sMsg);
    });
    if (bodies.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(bodies.size(), 1u);
  TDelaySkillObj body;
  // The body has to carry all that the later fire needs, because the demon is gone by then: its
  // power of 100, its cell, and the range and time from the settings.
  ASSERT_TRUE(body.ReadString(bodies[0], true).Ok());
  EXPECT_EQ(body.SkillID, 22);
  EXPECT_EQ(body.Power, 100);
  EXPECT_EQ(body.TargetX, 20);
  EXPECT_EQ(body.Range, 5);
  EXPECT_EQ(body.Time, 7);
  EXPECT_EQ(body.MapName, map->sMapName);

  // no demons left: nothing goes off
  EXPECT_FALSE(OnMap([&] { return mm.DemonFlame(caster, &um, 0, 0, targets); }));
}

TEST_F(GroundFieldsTest, DelayedFireNeedsItsMapAndTheCasterNearby) {
  // Builds a body that differs only in the column, the map and the skill; the row is the caster's
  // own, so the distance is the difference in x.
  const auto body = [&](int x, const std::string& mapName, int skill) {
    TDelaySkillObj b;
    b.SkillID = skill;
    b.Power = 100;
    b.TargetX = x;
    b.TargetY = 10;
    b.Range = 1;
    b.Time = 5;
    b.MapName = mapName;
    return b.asstring(true);
  };
  On(map, [&] { mm.DelaySkill(caster, body(31, map->sMapName, 22)); });  // 21 cells away
  EXPECT_TRUE(EventCells(31, 10, 1).empty());
  On(map, [&] { mm.DelaySkill(caster, body(25, "another", 22)); });
  EXPECT_TRUE(EventCells(25, 10, 1).empty());
  // A body that cannot be read must be dropped without disturbing the valid one delivered next.
  On(map, [&] { mm.DelaySkill(caster, "not a body"); });
  // 15 cells from the caster and on the right map, so this one burns, as a diamond of five cells.
  On(map, [&] { mm.DelaySkill(caster, body(25, map->sMapName, 22)); });
  EXPECT_EQ(EventCells(25, 10, 1).size(), 5u);
  EXPECT_EQ(Ev(25, 10)->m_nEventType, ET_FIRE);
  // The skill in the body chooses the kind of fire; this one gives the second fire event.
  On(map, [&] { mm.DelaySkill(caster, body(15, map->sMapName, kGodFireSkill)); });
  EXPECT_EQ(Ev(15, 10)->m_nEventType, ET_FIRE2);
}

TEST_F(GroundFieldsTest, DelaySkillBodyText) {
  TDelaySkillObj b;
  b.SkillID = 22;
  b.ParentSkillID = 142;
  b.SenderID = "Tao";
  b.TargetX = 7;
  b.TargetY = 9;
  b.Power = 300;
  b.Range = 2;
  b.Time = 5;
  b.MapName = "0";
  const std::string text = b.asstring(true);
  TDelaySkillObj back;
  ASSERT_TRUE(back.ReadString(text, true).Ok());
  // Writing the object again must give the same text, which would also expose a field that is
  // written but not read back.
  EXPECT_EQ(back.asstring(true), text);
  EXPECT_EQ(back.SenderID, "Tao");
  EXPECT_EQ(back.MapName, "0");
  EXPECT_EQ(back.Power, 300);
}

TEST_F(GroundFieldsTest, CoolTimeLeft) {
  TMagicRegistry reg;
  std::vector<std::unique_ptr<TMagic>> list;
  list.push_back(std::make_unique<TMagic>());
  list.back()->wMagicID = 142;
  list.back()->iSkillCD = 5000;
  ASSERT_TRUE(reg.Publish(std::move(list)));
  // The process now points at a registry on this test's stack, so the pointer must be cleared
  // before the test ends.
  SetProcessMagicRegistry(&reg);
  clock.Advance(10000);
  mm.UpdateCoolTime(caster, 142);
  clock.Advance(1500);
  // 5000 ms of cool-down less the 1500 that have passed.
  EXPECT_EQ(mm.GetCoolTime(caster, 142), 3500);
  EXPECT_EQ(mm.GetCoolTime(caster, 143), 0);  // no definition
  clock.Advance(3500);
  // Exactly 5000 ms after the use nothing is left; the end of the cool-down counts as ready.
  EXPECT_EQ(mm.GetCoolTime(caster, 142), 0);
  SetProcessMagicRegistry(nullptr);
  // Cool-downs are stored by user id outside the fixture, and the other tests here use the same
  // id, so the entry is emptied.
  SpellCoolDowns().SetCD(caster->m_sUserID, {});
}

TEST_F(GroundFieldsTest, FlowerJadeLendsAttackToThePetAndRenewsOnlyLongerTransfers) {
  buffs.Add(BUFF_FLOWERTRANJADE);
  TUserMagic& um = Magic(SKILL_FLOWERTRANJADE, 2);
  // no pets
  EXPECT_FALSE(OnMap([&] { return mm.FlowerTranJade(caster, nullptr, &um); }));
  EXPECT_EQ(player.msgs.back(), "当前没有召唤物，释放失败！");
  SpellMover* pet = Actor("pet", 11, 10);
  pet->m_Master = caster;
  caster->m_SlaveList.push_back(pet);
  // One pet is there, but without a chosen target the default settings refuse the cast instead of
  // picking it.
  EXPECT_FALSE(OnMap([&] { return mm.FlowerTranJade(caster, nullptr, &um); }));
  EXPECT_EQ(player.msgs.back(), "未选中宠物，释放失败！");

  // built-in values at L 2: 90 s, the caster's amounts 10 + 2 × 2
  ASSERT_TRUE(OnMap([&] { return mm.FlowerTranJade(caster, pet, &um); }));
  const TStatusTempInfo& mine = caster->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE];
  EXPECT_EQ(mine.nValue, 14);
  EXPECT_EQ(mine.nParam, 14);
  // Taken once and used to the end of the test: the test clock stands still unless advanced, so
  // the end times can be compared exactly.
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  EXPECT_EQ(mine.nTime, now + 90000);
  const TStatusTempInfo& its = pet->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE];
  // The pet's amount comes from the upper values, 20 + 2 * 3 = 26, while the caster's came from
  // the lower ones.
  EXPECT_EQ(its.nValue, 20 + 2 * 3);

  // the pet's transfer has 100 s left: 90 s does not renew it, 120 s does
  pet->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE].nTime = now + 100000;
  EXPECT_FALSE(OnMap([&] { return mm.FlowerTranJade(caster, pet, &um); }));
  Settings(SkillFile({SkillEntry(123, 4, {{3, 1}, {4, 30}})}));  // + SC2 div 1 × 30 s
  // SC2 of 1 divided by 1 adds one step of 30 s to the 90, which gives the 120 s that outlast the
  // 100 still running.
  caster->Abil().m_WAbil.SC2 = 1;
  EXPECT_TRUE(OnMap([&] { return mm.FlowerTranJade(caster, pet, &um); }));
  // The pet's transfer ends one millisecond before the caster's.
  EXPECT_EQ(pet->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE].nTime, now + 120000 - 1);

  // every pet at once: a pet on a map of another world thread is not this
  // thread's to change and is left out
  TEnvirnoment* home = map;
  // Actor places creatures on whatever map points to, so the member is switched for one call and
  // then put back.
  map = AddOpenMap("9", 40, 40, 2);
  SpellMover* away = Actor("away", 5, 5);
  map = home;
  away->m_Master = caster;
  caster->m_SlaveList.push_back(away);
  // Clears the 120 s transfer, which would otherwise outlast the new 90 s and block it.
  pet->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE] = {};
  // This entry allows a cast without a target to reach every pet. It also drops the SC2 bonus, so
  // the time is back to 90 s.
  Settings(SkillFile({SkillEntry(123, 4, {{2, 1}})}));
  EXPECT_TRUE(OnMap([&] { return mm.FlowerTranJade(caster, nullptr, &um); }));
  EXPECT_EQ(pet->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE].nTime, now + 90000 - 1);
  EXPECT_EQ(away->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE].nTime, 0);
}

TEST_F(GroundFieldsTest, FlowerWoodOnlyWhileItsTimerIsOff) {
  buffs.Add(STATE_FLOWERTRANWOOD);
  TUserMagic& um = Magic(SKILL_FLOWERTRANWOOD, 1);
  Settings(SkillFile({SkillEntry(126, 5, {{0, 0}})}));
  ASSERT_TRUE(OnMap([&] { return mm.FlowerTranWood(caster, &um); }));
  // The timer is kept in milliseconds, 16 s here, while the message to the player speaks in
  // seconds.
  EXPECT_EQ(caster->m_wStatusTimeArr[STATE_FLOWERTRANWOOD], 16000);
  EXPECT_TRUE(caster->m_MagicState.boFlowTranWoodState);
  EXPECT_EQ(player.msgs.back(), "使用《移花接木》持续(16秒)");
  // The count is kept because the second cast must be refused silently while the timer runs.
  const std::size_t said = player.msgs.size();
  EXPECT_FALSE(OnMap([&] { return mm.FlowerTranWood(caster, &um); }));
  EXPECT_EQ(player.msgs.size(), said);
}

TEST_F(GroundFieldsTest, StealthStartsUnlessAWalkCancelledIt) {
  // Hands the message straight to the caster on its map's thread, as if its delay had just run
  // out.
  const auto deliver = [&](std::int64_t secs) {
    On(map, [&] {
      TProcessMessage m;
      m.wIdent = RM_DISAPPEARDELAY;
      m.wParam = 1;
      m.nParam4 = secs;
      m.sMsg = "True";
      caster->Operate(m);
    });
  };
  caster->m_wDelayTransparent = 2;  // a walk cancelled it
  deliver(5);
  EXPECT_FALSE(caster->m_boHideModeEX);
  // A cancelled start is used up: the mark returns to 0, so it does not swallow the next stealth
  // as well.
  EXPECT_EQ(caster->m_wDelayTransparent, 0);
  // 1 stands for a start still waiting, and only then does the message hide the caster.
  caster->m_wDelayTransparent = 1;
  deliver(5);
  EXPECT_TRUE(caster->m_boHideModeEX);
  EXPECT_EQ(caster->m_wStatusTempTimeArr[TEMP_TRANSPARENT].nTime,
            static_cast<std::int64_t>(GetTickCount64()) + 5000);
}

// A hidden caster's spell start and the stealth's fire message wait in the
// caster's own queue (setting (121, 2, 4), on by default); when they fall
// due the caster shows them to its onlookers as they were cast.
TEST_F(GroundFieldsTest, HeldBackSpellStartAndFireGoToTheOnlookersWhenDue) {
  struct Case {
    std::int32_t held, shown;
  } cases[] = {{RM_SPELLDELAY, RM_SPELL}, {RM_MAGICFIREDELAY, RM_MAGICFIRE}};
  for (const Case& c : cases) {
    // Takes out what is already queued, so the count below covers this delivery alone.
    Sent(caster);
    // handled from the test's thread: the area message then waits in the
    // caster's own queue
    TProcessMessage m;
    m.wIdent = c.held;
    m.nParam1 = 2;  // the release value
    m.sMsg = "coded";
    caster->Operate(m);
    // The held message comes out under its public ident with the release value and text unchanged,
    // and just once.
    const auto shown = OfIdent(Sent(caster), c.shown);
    ASSERT_EQ(shown.size(), 1u) << c.shown;
    EXPECT_EQ(shown[0].w, 0);
    EXPECT_EQ(shown[0].p1, 2);
    EXPECT_EQ(shown[0].s, "coded");
  }
}

}  // namespace
}  // namespace quarn::test
