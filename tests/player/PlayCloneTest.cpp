// A real player's clone on a real map thread: it copies the caster,
// enters the map's monster run, counts as the caster's clone, and vanishes
// (and stops counting) once its time has come.
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/spell/SpellPlayerSide.h"
#include "player/PlayObject.h"
#include "player/move/FenShen.h"
#include "player/move/PlaySpellHooks.h"
#include "world/CreatureMotionKit.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn::test {
namespace {

// Makes a clone of a player through the spell side's MakeFenShen and follows it until its time
// runs out. Work that touches the map, the clone's steps included, is handed to On(map, ...), and
// results are carried out in captured variables for the assertions. The clone's life is measured
// on the test clock, so advancing it and running one more step makes the clone vanish.
class PlayClone : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    map = AddOpenMap("0", 30, 30);
    caster = std::make_unique<TPlayObject>();
    caster->m_sCharName = "Hero1";
    TAbility& w = caster->Abil().m_WAbil;
    w.Level = 30;
    w.MaxHP = 500;
    // HP is below MaxHP on purpose: the clone is later expected at 500, which shows that it starts
    // with full health and not with the caster's 400.
    w.HP = 400;
    w.DC1 = 10;
    w.DC2 = 20;
    w.MC1 = 30;
    w.MC2 = 40;
    On(map, [&] {
      caster->m_PEnvir = map;
      caster->m_sMapName = "0";
      caster->m_nCurrX = 10;
      caster->m_nCurrY = 10;
      map->AddToMap(10, 10, OS_MOVINGOBJECT, caster.get());
    });
  }
  void TearDown() override {
    On(map, [&] {
      // The clone goes first because its m_Master points at the caster. It is still null if the
      // test failed before making it, which the loop skips and delete accepts.
      for (TBaseObject* o : {static_cast<TBaseObject*>(clone), static_cast<TBaseObject*>(caster.get())}) {
        if (o == nullptr) continue;
        map->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o);
      }
      delete clone;
      caster.reset();
    });
    MoveWorldTest::TearDown();
  }
  TEnvirnoment* map = nullptr;
  std::unique_ptr<TPlayObject> caster;
  TBaseObject* clone = nullptr;
};

TEST_F(PlayClone, CopiesItsCasterRunsWithTheMonstersAndVanishesInTime) {
  TFenShenSpec spec;
  spec.nMagIdx = 127;
  spec.btStoneType = 20;
  spec.nX = 11;
  spec.nY = 10;
  // The end is an absolute time in seconds, 23 from now. The first Run comes before it, and the
  // later advance of 24000 ms passes it.
  spec.nDisappearTime = static_cast<std::uint64_t>(GetUnixTime() + 23);
  // A percentage applied to the attack values: DC2 goes from 20 to 10 and MC1 from 30 to 15, while
  // MaxHP stays at 500.
  spec.nDamageRate = 50;
  spec.boCanMove = false;
  spec.nSpellCD = 900;
  std::int32_t count = -1;
  On(map, [&] {
    clone = PlayerSpellSide().MakeFenShen(caster.get(), spec);
    count = PlayerSpellSide().FenShenCount(caster.get());
  });
  ASSERT_NE(clone, nullptr);
  auto* fs = dynamic_cast<TFS_Monster*>(clone);
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(clone->CheckFenShen());
  EXPECT_EQ(clone->m_Master, caster.get());
  EXPECT_NE(clone->m_nObjMask & 32, 0u);
  EXPECT_EQ(clone->m_sCharName, "Hero1");
  EXPECT_EQ(clone->Abil().GetMaxHP(), 500);
  EXPECT_EQ(clone->Abil().GetHP(), 500);
  EXPECT_EQ(clone->Abil().m_WAbil.DC2, 10);  // half the caster's
  EXPECT_EQ(clone->Abil().m_WAbil.MC1, 15);
  EXPECT_FALSE(fs->m_CanMove);
  EXPECT_EQ(fs->m_SpellCD, 900);
  EXPECT_EQ(fs->m_nfromMagicID, 127);
  bool onCell = false;
  On(map, [&] { onCell = map->GetMovingObject(11, 10, false) == clone; });
  EXPECT_TRUE(onCell);
  {
    // The list of running monsters is read under its lock. Its single entry must be the clone, as
    // the caster is a player and does not belong there.
    std::lock_guard<std::mutex> g(runMu);
    ASSERT_EQ(runMons.size(), 1u);
    EXPECT_EQ(runMons[0].second, static_cast<TCellCreature*>(clone));
  }
  // Its own step keeps it until its time; then it vanishes and no longer counts.
  On(map, [&] { clone->Run(); });
  EXPECT_FALSE(clone->m_boGhost);
  clock.Advance(24000);
  On(map, [&] {
    clone->Run();
    count = PlayerSpellSide().FenShenCount(caster.get());
  });
  // Vanishing sets the ghost flag and leaves the object allocated, so it can still be read here
  // and is deleted in TearDown.
  EXPECT_TRUE(clone->m_boGhost);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace quarn::test
