// Map events and their manager: lifetimes, closing, the 30 s deferred free,
// effect lookup, border rings, and the events that strike creatures.
#include <gtest/gtest.h>

#include "CreatureTestKit.h"
#include "config/ConfigStore.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Event.h"
#include "world/maps/StartPointManage.h"

namespace quarn::test {
namespace {

// An event that tells when it is freed.
class WatchedEvent : public TEvent {
 public:
  WatchedEvent(TEnvirnoment* e, int x, int y, std::uint32_t life, bool* freed)
      : TEvent(e, x, y, ET_FIRE, life, true), m_freed(freed) {}
  ~WatchedEvent() override { *m_freed = true; }

 private:
  bool* m_freed;
};

// A map with its event manager, stepped by an injected clock.
template <class Base>
class EventFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    map = MakeOpenMap(30, 30, "E");
  }
  void TearDown() override {
    map.reset();
    Base::TearDown();
  }
  // Runs the manager after the clock moved on by ms.
  void Step(Tick ms) {
    clock().Advance(ms);
    map->EventManage->Run();
  }
  virtual FakeClock& clock() = 0;
  std::unique_ptr<TEnvirnoment> map;
};

class EventTest : public EventFixture<::testing::Test> {
 protected:
  FakeClock& clock() override { return m_clock; }
  FakeClock m_clock;
};

TEST_F(EventTest, ALifetimeEndsOnTheFirstRunAfterItAndTheEventIsFreed30sLater) {
  bool freed = false;
  auto* e = new WatchedEvent(map.get(), 5, 5, 1000, &freed);
  map->EventManage->AddEvent(e);
  EXPECT_EQ(map->GetEvent(5, 5), e);
  Step(501);  // runs: still alive
  Step(500);  // not due (500 ms since the last run)
  EXPECT_FALSE(e->m_boClosed);
  Step(1);  // 1002 ms after opening
  EXPECT_TRUE(e->m_boClosed);
  EXPECT_EQ(map->GetEvent(5, 5), nullptr);
  EXPECT_EQ(map->EventManage->EventCount(), 0);
  EXPECT_EQ(map->EventManage->ClosedCount(), 1);
  Step(TEventManager::kFreeDelayMs);
  EXPECT_FALSE(freed);  // exactly 30 s: kept
  Step(1);
  EXPECT_TRUE(freed);
  EXPECT_EQ(map->EventManage->ClosedCount(), 0);
}

TEST_F(EventTest, CloseLeavesTheCellAndRefreshTickRestartsTheLifetime) {
  auto* e = new TEvent(map.get(), 3, 3, ET_Effect, 1000, true);
  map->EventManage->AddEvent(e);
  Step(900);
  e->RefreshTick();
  Step(900);  // 1800 ms after opening, 900 after the refresh
  EXPECT_FALSE(e->m_boClosed);
  e->Close();  // Close alone does not end it for good
  EXPECT_EQ(map->GetEvent(3, 3), nullptr);
  EXPECT_EQ(e->m_Envir, nullptr);
  EXPECT_FALSE(e->m_boClosed);
  EXPECT_EQ(map->EventManage->EventCount(), 1);
}

TEST_F(EventTest, CreatorDeathClosesOwnerDeathOnlyForgets) {
  FakeCreature owner("owner"), creator("creator");
  auto* a = new TEvent(map.get(), 1, 1, ET_Effect, 60000, true);
  auto* b = new TEvent(map.get(), 2, 2, ET_Effect, 60000, true);
  a->m_OwnBaseObject = &owner;
  b->m_Creater = &creator;
  map->EventManage->AddEvent(a);
  map->EventManage->AddEvent(b);
  owner.m_boDeath = true;
  creator.m_boGhost = true;
  Step(501);
  EXPECT_EQ(a->m_OwnBaseObject, nullptr);
  EXPECT_FALSE(a->m_boClosed);
  EXPECT_TRUE(b->m_boClosed);
  EXPECT_EQ(map->EventManage->EventCount(), 1);
}

TEST_F(EventTest, ShowTypesAndEffectLookup) {
  TEvent custom(nullptr, 0, 0, ET_CustomMagic, 1000, false);
  TEvent fire(nullptr, 0, 0, ET_FIRE, 1000, false);
  EXPECT_EQ(custom.GetShowType(), 7);
  EXPECT_EQ(fire.GetShowType(), ET_FIRE);

  auto* fx = new TEffectEvent(map.get(), 42, 4, 4, "77", 60000);
  auto* bad = new TEffectEvent(map.get(), 43, 4, 5, "x7", 60000);
  map->EventManage->AddEvent(fx);
  map->EventManage->AddEvent(bad);
  EXPECT_EQ(fx->m_nEffectId, 77);
  EXPECT_EQ(bad->m_nEffectId, -1);
  EXPECT_EQ(map->EventManage->GetEffectEvent(42), fx);
  EXPECT_EQ(map->EventManage->GetEffectEvent(99), nullptr);
  EXPECT_FALSE(map->EventManage->CloseEffectEvent(99));
  EXPECT_TRUE(map->EventManage->CloseEffectEvent(42));
  EXPECT_TRUE(fx->m_boClosed);
  EXPECT_EQ(map->GetEvent(4, 4), nullptr);
}

TEST_F(EventTest, AConfinementOfHalfSizeTwoIsARingOf16BorderEvents) {
  TStartPoint pt;
  pt.sMapId = "E";
  const int cx = 10, cy = 10, r = 2;
  pt.X1 = cx - r, pt.Y1 = cy - r;  // top-left
  pt.X2 = cx - r, pt.Y2 = cy + r;  // bottom-left
  pt.X3 = cx + r, pt.Y3 = cy + r;  // bottom-right
  pt.X4 = cx + r, pt.Y4 = cy - r;  // top-right
  ASSERT_TRUE(map->EventManage->NewSafeZoneEX(pt, cx, cy, r, "", 5000, 2950, 0, nullptr, 0));
  EXPECT_EQ(map->EventManage->EventCount(), 16);
  int onBorder = 0;
  for (int x = cx - r; x <= cx + r; ++x)
    for (int y = cy - r; y <= cy + r; ++y) {
      const bool border = x == cx - r || x == cx + r || y == cy - r || y == cy + r;
      TCellEvent* ev = map->GetEvent(x, y);
      EXPECT_EQ(ev != nullptr, border) << x << "," << y;
      if (ev) {
        ++onBorder;
        auto* e = static_cast<TEvent*>(ev);
        EXPECT_EQ(e->m_nEventType, ET_DURANCE);
        EXPECT_EQ(e->m_nEffectId, 2950);
        EXPECT_EQ(e->m_nCenterX, cx);
      }
    }
  EXPECT_EQ(onBorder, 16);
  EXPECT_FALSE(map->EventManage->NewSafeZoneEX(pt, cx, cy, r, "Nowhere", 5000, 2950, 0, nullptr, 0));
}

TEST_F(EventTest, PileStonesGrowInFiveStages) {
  TPileStones p(map.get(), 6, 6, ET_PILESTONES, 300000);
  for (int i = 0; i < 8; ++i) p.AddEventParam();
  EXPECT_EQ(p.m_nEventParam, 5);
}

// ---- events that strike ------------------------------------------------------

// The spells' side of the strikes: counts the hits it hears of.
class CountingHooks : public IEventStrikeHooks {
 public:
  int hits = 0, heals = 0, customs = 0, pushes = 0;
  bool custom = false;  // the owner has a custom damage handler
  std::int32_t SkillValue(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
  std::int32_t CasterSkillEffect(TBaseObject*, std::int32_t) override { return 0; }
  bool CustomDamage(TBaseObject*, TBaseObject*, std::int32_t, std::int64_t, std::int32_t) override {
    customs += custom;
    return custom;
  }
  void SetLastHiter(TBaseObject*, TBaseObject*) override { ++hits; }
  void MagTagFuncCall(TBaseObject*, TBaseObject*, std::int32_t, std::int32_t mode) override { heals += mode == 1; }
  void MapEventEffect(TBaseObject*, std::int32_t, TBaseObject*) override {}
  void WindPush(TBaseObject*, TBaseObject*, std::int32_t) override { ++pushes; }
};

class StrikeEventTest : public EventFixture<CreatureTest> {
 protected:
  FakeClock& clock() override { return CreatureTest::clock; }
  void SetUp() override {
    EventFixture<CreatureTest>::SetUp();
    caster = std::make_unique<TestCreature>(CRET_PLAYER);
    caster->m_wRaceServer = RC_PLAYOBJECT;
    target = std::make_unique<TestCreature>(CRET_MON);
    Stand(*caster, 1, 1);
    Stand(*target, 8, 8);
    SetEventStrikeHooks(&hooks);
  }
  void TearDown() override {
    SetEventStrikeHooks(nullptr);
    g_DataConfig.Modify([](TGameConfig& c) { c.boCloseFireCrossOnLeaveMap = false; });
    target.reset();
    caster.reset();
    EventFixture<CreatureTest>::TearDown();
  }
  void Stand(TestCreature& c, int x, int y) {
    c.m_PEnvir = map.get();
    c.m_nCurrX = x;
    c.m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, &c);
  }
  std::unique_ptr<TestCreature> caster, target;
  CountingHooks hooks;
};

TEST_F(StrikeEventTest, AFireInsideTheNoFireCircleIsDiscardedAtOnce) {
  map->Flag.nNoFireX = 10, map->Flag.nNoFireY = 10, map->Flag.nNoFireR = 3;
  EXPECT_EQ(TFireBurnEvent::Make(caster.get(), 13, 7, ET_FIRE, 10000, 5, 22, 0), nullptr);  // on the edge
  EXPECT_EQ(map->GetEvent(13, 7), nullptr);
  auto outside = TFireBurnEvent::Make(caster.get(), 14, 10, ET_FIRE, 10000, 5, 22, 0);
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(map->GetEvent(14, 10), outside.get());
}

TEST_F(StrikeEventTest, FireBurnsProperTargetsEvery3Seconds) {
  auto fire = TFireBurnEvent::Make(caster.get(), 8, 8, ET_FIRE, 20000, 30, 5, 0);
  ASSERT_NE(fire, nullptr);
  map->EventManage->AddEvent(std::move(fire));
  Step(501);
  EXPECT_EQ(target->Msg().Count(), 1);  // the first run strikes
  Step(501);
  Step(501);
  EXPECT_EQ(target->Msg().Count(), 1);
  Step(2100);
  EXPECT_EQ(target->Msg().Count(), 2);
  EXPECT_EQ(caster->Msg().Count(), 0);
}

// Walking onto burning ground: an ownerless effect laid over the fire later
// does not hide it; the last event whose owner lives is the one that counts.
TEST_F(StrikeEventTest, WalkingOntoFireUnderAnOwnerlessEffectStillBurns) {
  auto fire = TFireBurnEvent::Make(caster.get(), 8, 8, ET_FIRE, 20000, 30, 5, 0);
  ASSERT_NE(fire, nullptr);
  TFireBurnEvent* burning = fire.get();
  map->EventManage->AddEvent(std::move(fire));
  map->EventManage->AddEvent(new TEvent(map.get(), 8, 8, ET_Effect, 20000, true));
  // What one call queues on the walker's own queue.
  auto queuedBy = [&](std::int32_t ident) {
    const int before = target->Msg().Count();
    target->Walk(ident);
    return target->Msg().Count() - before;
  };
  const int turn = queuedBy(RM_TURNTO), walk = queuedBy(RM_WALK);
  burning->m_boClosed = true;
  burning->Close();
  EXPECT_EQ(queuedBy(RM_TURNTO), turn);  // a turn is not a step
  EXPECT_EQ(queuedBy(RM_WALK) + 1, walk);  // the step onto the fire was struck once
}

// A wind-cross hit that a custom damage handler takes is still pushed; the
// handler replaces only the damage message.
TEST_F(StrikeEventTest, ACustomDamageHandlerOnAWindCrossHitKeepsThePush) {
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom);
    hooks.custom = custom;
    hooks.customs = hooks.pushes = 0;
    auto made = TFireBurnEvent::Make(caster.get(), 8, 8, ET_WINDCROSS, 20000, 30, TFireBurnEvent::kWindCrossSkill, 0);
    ASSERT_NE(made, nullptr);
    TFireBurnEvent* wind = made.get();
    wind->m_SkillLevel = 1;
    map->EventManage->AddEvent(std::move(made));
    const int queued = target->Msg().Count();
    Step(501);
    EXPECT_EQ(target->Msg().Count(), queued + (custom ? 0 : 1));
    EXPECT_EQ(hooks.customs, custom ? 1 : 0);
    EXPECT_EQ(hooks.pushes, 1);
    wind->m_boClosed = true;
    wind->Close();
  }
}

TEST_F(StrikeEventTest, AFireEndsWhenItsCasterLeavesTheMapOnlyWhenSetSo) {
  auto other = MakeOpenMap(10, 10, "O");
  for (bool endOnLeave : {false, true}) {
    SCOPED_TRACE(endOnLeave);
    g_DataConfig.Modify([&](TGameConfig& c) { c.boCloseFireCrossOnLeaveMap = endOnLeave; });
    auto made = TFireBurnEvent::Make(caster.get(), 3, 3, ET_FIRE, 20000, 30, 22, 0);
    TFireBurnEvent* fire = made.get();
    map->EventManage->AddEvent(std::move(made));
    caster->m_PEnvir = other.get();
    Step(501);
    EXPECT_EQ(fire->m_boClosed, endOnLeave);
    caster->m_PEnvir = map.get();
    fire->m_boClosed = true;  // out of the way for the next round
    fire->Close();
  }
}

TEST_F(StrikeEventTest, CustomEventLifetimeAndIntervalHaveFloors) {
  // Lifetime 200 becomes 1000, interval 100 becomes 500.
  auto* e = new TCustomMagicEvent(caster.get(), 8, 8, 200, 10, 100, 5, false, 900, TCustomMagicEvent::kHostile);
  EXPECT_EQ(e->m_dwContinueTime, 1000u);
  EXPECT_EQ(e->m_nDamageTick, 500);
  e->m_dwRunTick = 100;  // let the manager run it often
  map->EventManage->AddEvent(e);
  Step(101);  // the first run strikes
  EXPECT_EQ(hooks.hits, 1);
  Step(101);
  Step(101);
  Step(101);
  Step(101);  // 404 ms after the first strike: none yet
  EXPECT_EQ(hooks.hits, 1);
  Step(101);  // 505 ms
  EXPECT_EQ(hooks.hits, 2);
  Step(500);  // 1010 ms after opening: its lifetime is over
  EXPECT_TRUE(e->m_boClosed);
}

TEST_F(StrikeEventTest, RefreshDataKeepsCountingFromTheOpening) {
  auto* e = new TCustomMagicEvent(caster.get(), 2, 2, 3000, 10, 600, 5, false, 900, TCustomMagicEvent::kFriendly);
  map->EventManage->AddEvent(e);
  Step(2600);
  e->RefreshData(caster.get(), 3000, 20, 700, 901);
  Step(501);  // 3101 ms after opening
  EXPECT_TRUE(e->m_boClosed);
  EXPECT_EQ(e->m_nMagicId, 901);
  EXPECT_EQ(hooks.heals, 0);  // the caster's cell holds nobody
}

TEST_F(StrikeEventTest, CustomEventEndsOnceItsOwnersHandleResolvesToNothing) {
  auto* e = new TCustomMagicEvent(caster.get(), 8, 8, 30000, 10, 500, 5, false, 1201, TCustomMagicEvent::kHostile);
  map->EventManage->AddEvent(e);
  ASSERT_FALSE(e->m_OwnerIdent.IsZero());
  Step(501);
  EXPECT_FALSE(e->m_boClosed);
  // the owner leaves the registry (its memory may be reused from here on)
  caster->finalize();
  Step(501);
  EXPECT_TRUE(e->m_boClosed);
}

TEST_F(StrikeEventTest, TheMapFindsACustomEventOnItsCellPlacedOrNot) {
  auto* shown = new TCustomMagicEvent(caster.get(), 3, 3, 30000, 10, 500, 5, false, 1201, TCustomMagicEvent::kHostile);
  auto* hidden = new TCustomMagicEvent(caster.get(), 4, 4, 30000, 10, 500, 0, false, 1201, TCustomMagicEvent::kHostile);
  map->EventManage->AddEvent(shown);
  map->EventManage->AddEvent(hidden);
  EXPECT_EQ(map->GetCustomMagicEvent(3, 3, 1201), shown);
  EXPECT_EQ(map->GetCustomMagicEvent(4, 4, 1201), hidden);
  EXPECT_EQ(map->GetCustomMagicEvent(3, 3, 1202), nullptr);
  EXPECT_EQ(map->GetCustomMagicEvent(5, 5, 1201), nullptr);
}

}  // namespace
}  // namespace quarn::test
