// The view set: symmetric through walks across view grids, the farewell of
// a leaving creature, hide modes, and the cached viewer list of area
// messages.
#include <algorithm>

#include "CreatureMotionKit.h"
#include "foundation/wire/idents/GameCodes.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class ViewTest : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    map = AddOpenMap("0", 120, 120);
  }
  // Every pair sees each other or neither does.
  void ExpectSymmetric() {
    On(map, [&] {
      for (auto& a : cretList)
        for (auto& b : cretList)
          if (a != b) {
            EXPECT_EQ(a->IsVisible(b.get()), b->IsVisible(a.get()))
                << a->m_sCharName << "@" << a->m_nCurrX << " / " << b->m_sCharName << "@" << b->m_nCurrX;
          }
    });
  }
  static bool InRange(const Mover* a, const Mover* b) {
    const int R = cvMapRange;
    return std::abs(a->m_nCurrX / 4 - b->m_nCurrX / 4) <= R && std::abs(a->m_nCurrY / 4 - b->m_nCurrY / 4) <= R;
  }
  TEnvirnoment* map = nullptr;
};

TEST_F(ViewTest, WalkingAcrossGridsKeepsViewsSymmetric) {
  Mover* walker = Spawn("walker", map, 10, 40);
  Spawn("a", map, 30, 41);
  Spawn("b", map, 50, 39);
  Spawn("c", map, 70, 42);
  Spawn("d", map, 40, 60);
  ExpectSymmetric();
  for (int step = 0; step < 80; ++step) {
    bool ok = false;
    On(map, [&] {
      ok = walker->WalkTo(DR_RIGHT, false);
      walker->SearchViewRangeNew();
    });
    ASSERT_TRUE(ok) << step;
  }
  ExpectSymmetric();
  On(map, [&] {
    for (auto& o : cretList)
      if (o.get() != walker) {
        EXPECT_EQ(walker->IsVisible(o.get()), InRange(walker, o.get())) << o->m_sCharName;
      }
  });
}

TEST_F(ViewTest, ByeByeLeavesEveryOldGridAndStartsAfresh) {
  Mover* leaver = Spawn("leaver", map, 40, 40);
  Mover* other = Spawn("other", map, 44, 44);
  On(map, [&] {
    ASSERT_TRUE(other->IsVisible(leaver));
    leaver->SearchViewRangeNew(ViewOpt(SVOUnion_ByeBye));
    EXPECT_FALSE(other->IsVisible(leaver));
    EXPECT_FALSE(leaver->IsVisible(other));
    EXPECT_EQ(leaver->FSearchMap, nullptr);
    leaver->SearchViewRangeNew();  // an empty old square: everything is new
    EXPECT_TRUE(other->IsVisible(leaver));
    EXPECT_TRUE(leaver->IsVisible(other));
  });
  ExpectSymmetric();
}

TEST_F(ViewTest, HideModeAndTransitRefreshNothing) {
  Mover* hider = Spawn("hider", map, 40, 40);
  Mover* other = Spawn("other", map, 44, 44);
  On(map, [&] {
    hider->SearchViewRangeNew(ViewOpt(SVOUnion_ToHideMode));
    EXPECT_FALSE(other->IsVisible(hider));
    EXPECT_FALSE(hider->IsVisible(other));
    hider->SearchViewRangeNew(ViewOpt(SVOUnion_LeaveHideMode));
    EXPECT_TRUE(other->IsVisible(hider));  // only the others learn of the hider
    EXPECT_FALSE(hider->IsVisible(other));
    hider->SearchViewRangeNew(ViewOpt(SVOUnion_AfterSpaceMove));
    EXPECT_TRUE(hider->IsVisible(other));  // now it is told of them too
    other->ClearVisibleObj();
    EXPECT_EQ(other->VisibleCount(), 0);
    EXPECT_FALSE(hider->IsVisible(other));
    // In transit or a ghost: no refresh at all.
    other->m_btEnvirState = 1;
    other->SearchViewRangeNew(ViewOpt(SVO_Select_Appear_All));
    other->m_btEnvirState = 0;
    other->m_boGhost = true;
    other->SearchViewRangeNew(ViewOpt(SVO_Select_Appear_All));
    EXPECT_EQ(other->VisibleCount(), 0);
  });
}

TEST_F(ViewTest, ViewersAreTheConnectedPlayersInView) {
  MovePlayer s1, s2, s3;
  Mover* mon = Spawn("mon", map, 40, 40);
  Mover* online = Spawn("online", map, 42, 42, CRET_PLAYER, &s1);
  Mover* closed = Spawn("closed", map, 43, 41, CRET_PLAYER, &s2);
  Mover* far = Spawn("far", map, 100, 100, CRET_PLAYER, &s3);
  Spawn("mon2", map, 41, 41);
  online->Msg().m_nSocket = 7;
  far->Msg().m_nSocket = 8;
  closed->Msg().m_nSocket = -1;
  On(map, [&] {
    const TViewListPtr& v = mon->GetViews();
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, (std::vector<TBaseObject*>{online}));
    EXPECT_EQ(mon->MsgViews().get(), v.get());  // cached while nothing changed
    const TViewListPtr held = v;                 // as an area record holds it
    // A view change that leaves the viewers as they were keeps the list.
    mon->m_UpdateView = true;
    EXPECT_EQ(mon->GetViews().get(), held.get());
    // A viewer that walks away leaves the list on the next area message;
    // the list handed out before stays as it was.
    for (int i = 0; i < 40; ++i) {
      online->WalkTo(DR_DOWNRIGHT, false);
      online->SearchViewRangeNew();
    }
    EXPECT_TRUE(mon->GetViews()->empty());
    EXPECT_EQ(*held, (std::vector<TBaseObject*>{online}));
  });
  EXPECT_EQ(s1.appeared.size() >= 2u, true);  // the player was told of the creatures around it
}

// Every creature stands in its own view set: a player's area messages reach
// its own client through its viewer list. It keeps itself while walking and
// jumping within the map, leaves its own set with the others when it says
// goodbye and comes back with the next refresh; the clean-up is silent.
TEST_F(ViewTest, EveryCreatureSeesItself) {
  MovePlayer side;
  Mover* mon = Spawn("mon", map, 40, 40);
  Mover* hum = Spawn("hum", map, 42, 42, CRET_PLAYER, &side);
  Mover* far = Spawn("far", map, 110, 110);
  hum->Msg().m_nSocket = 5;
  On(map, [&] {
    for (Mover* c : {mon, hum, far}) EXPECT_TRUE(c->IsVisible(c)) << c->m_sCharName;
    // The player is its own viewer, counted once; a monster never is.
    EXPECT_EQ(*hum->GetViews(), (std::vector<TBaseObject*>{hum}));
    EXPECT_EQ(*mon->GetViews(), (std::vector<TBaseObject*>{hum}));
    EXPECT_TRUE(far->GetViews()->empty());
    EXPECT_EQ(std::count(side.appeared.begin(), side.appeared.end(), "hum"), 1);  // told once, at arrival

    for (int i = 0; i < 12; ++i) {
      hum->WalkTo(DR_RIGHT, false);
      hum->SearchViewRangeNew();
    }
    EXPECT_TRUE(hum->IsVisible(hum));
    hum->SpaceMove("0", 100, 100, SPACEMOVE_DEFAULT);  // out of the old square
    EXPECT_TRUE(hum->IsVisible(hum));
    EXPECT_TRUE(hum->IsVisible(far));
    EXPECT_FALSE(hum->IsVisible(mon));

    hum->SearchViewRangeNew(ViewOpt(SVOUnion_ByeBye));
    EXPECT_FALSE(hum->IsVisible(hum));
    EXPECT_EQ(hum->VisibleCount(), 0);
    hum->SearchViewRangeNew();
    EXPECT_TRUE(hum->IsVisible(hum));
  });
  CaptureLog log;
  On(map, [&] {
    hum->ClearVisibleObj();
    EXPECT_EQ(hum->VisibleCount(), 0);
    EXPECT_FALSE(far->IsVisible(hum));
  });
  EXPECT_FALSE(log.Contains(">>移除失败"));
  EXPECT_FALSE(log.Contains(">>二次清理"));
}

TEST_F(ViewTest, FreeMonsterDropsViewersOnOtherMaps) {
  TEnvirnoment* other = AddOpenMap("1", 40, 40);
  MovePlayer side;
  Mover* mon = Spawn("mon", map, 40, 40);
  Mover* pet = Spawn("pet", map, 41, 40);
  Mover* hum = Spawn("hum", map, 42, 40, CRET_PLAYER, &side);
  hum->Msg().m_nSocket = 3;
  On(map, [&] {
    pet->m_Master = hum;
    ASSERT_EQ(mon->GetViews()->size(), 1u);
    hum->m_PEnvir = other;  // moved on without a farewell
    EXPECT_TRUE(mon->GetViews()->empty());
    EXPECT_FALSE(mon->IsVisible(hum));  // a monster without master forgets it
    EXPECT_TRUE(pet->IsVisible(hum));  // a pet keeps the entry
    hum->m_PEnvir = map;
  });
}

}  // namespace
}  // namespace quarn::test
