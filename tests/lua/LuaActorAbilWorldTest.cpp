// The timed slots, experience and redraw functions on the maps' real world
// thread: a slot expires at the player's first run one second after it
// ends and the abilities drop back; each slot adds to its own ability; a
// level lost to "-" experience is reported once per level; the redraw
// reaches the players that see the creature.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/Clock.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "lua/LuaWorldKit.h"
#include "world/abil/AbilSources.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

// Level n needs n * 100 experience (levels 1 to 20).
class LuaAbilWorldLevels final : public IAbilLevelTable {
 public:
  LuaAbilWorldLevels() {
    for (int lv = 1; lv <= 20; ++lv) {
      rows[lv].nLevel = lv;
      rows[lv].nExp = std::int64_t{lv} * 100;
    }
    SetAbilLevelTable(this);
  }
  ~LuaAbilWorldLevels() override { SetAbilLevelTable(nullptr); }
  const TAbilLevelRow* FindLevel(std::int32_t n) const override {
    auto it = rows.find(n);
    return it == rows.end() ? nullptr : &it->second;
  }
  std::map<int, TAbilLevelRow> rows;
};

class LuaActorAbilWorldTest : public LuaWorldTest {
 protected:
  LuaAbilWorldLevels levels;
  int QueuedOf(TPlayObject* p, std::int32_t ident) {
    int n = 0;
    for (const TProcessMessage& m : Queued(p)) n += m.wIdent == ident;
    return n;
  }
};

TEST_F(LuaActorAbilWorldTest, SlotsAddToTheirAbilitiesAndExpireAtTheRunAfterTheirEnd) {
  const std::int64_t now = 1'800'000'000;
  clock.SetUnixMs(now * 1000);
  On([&] { ann->RecalcAbilitys(true); });
  const TAbility base = ann->Abil().m_WAbil;
  const MyAbil baseAbil = ann->Abil();
  // Slot i gets i * 3 for 600 s; slot 1 ends now.
  std::string code;
  for (int i = 1; i <= 20; ++i)
    code += "changehumability(ann, " + std::to_string(i) + ", " + std::to_string(i * 3) + ", " +
            (i == 1 ? "0" : "600") + ")\n";
  Run(code);
  On([&] { ann->RecalcAbilitys(true); });
  const TAbility& w = ann->Abil().m_WAbil;
  struct Target {
    int slot;
    std::int64_t got, was;
  };
  for (const Target& t : {Target{1, w.AC1, base.AC1}, Target{2, w.AC2, base.AC2}, Target{3, w.MAC1, base.MAC1},
                          Target{4, w.MAC2, base.MAC2}, Target{5, w.DC1, base.DC1}, Target{6, w.DC2, base.DC2},
                          Target{7, w.MC1, base.MC1}, Target{8, w.MC2, base.MC2}, Target{9, w.SC1, base.SC1},
                          Target{10, w.SC2, base.SC2}, Target{11, w.MaxHP, base.MaxHP},
                          Target{12, w.MaxMP, base.MaxMP},
                          Target{18, ann->Abil().m_btHitPoint, baseAbil.m_btHitPoint},
                          Target{20, ann->Abil().m_nLuck, baseAbil.m_nLuck}})
    EXPECT_EQ(t.got, t.was + t.slot * 3) << "slot " << t.slot;
  // One second later the player's run clears slot 1 and recalculates.
  clock.SetUnixMs((now + 1) * 1000);
  clock.Advance(1000);
  On([&] { ann->Run(); });
  EXPECT_EQ(ann->m_wStatusArrValue2[0], 0);
  EXPECT_EQ(ann->m_wStatusArrValue2[1], 6);
  EXPECT_EQ(ann->Abil().m_WAbil.AC1, base.AC1);
  EXPECT_EQ(ann->Abil().m_WAbil.AC2, base.AC2 + 6);
}

TEST_F(LuaActorAbilWorldTest, TakingExperienceReportsEachLevelLost) {
  On([&] {
    MyAbil& a = ann->Abil();
    a.SetLevel(10);
    a.RecalcLevelAbilitys();
    a.m_Abil.Exp = 5;
  });
  Queued(ann);
  std::int64_t max9 = 0;
  On([&] {
    MyAbil& a = ann->Abil();
    a.SetLevel(9);
    a.RecalcLevelAbilitys();
    max9 = a.m_Abil.MaxExp;
    a.SetLevel(10);
    a.RecalcLevelAbilitys();
  });
  // 5 empties level 10, max9 empties level 9, 1 more comes off level 8.
  Run("changeexp(ann, '-', " + std::to_string(5 + max9 + 1) + ")");
  EXPECT_EQ(ann->Abil().GetLevel(), 8);
  EXPECT_EQ(ann->Abil().m_Abil.Exp, ann->Abil().m_Abil.MaxExp - 1);
  EXPECT_EQ(QueuedOf(ann, RM_WINEXP), 2);
}

TEST_F(LuaActorAbilWorldTest, RefreshLooksReachesTheViewers) {
  On([&] {
    ann->m_nCurrX = bob->m_nCurrX = 5;
    ann->m_nCurrY = 5;
    bob->m_nCurrY = 6;
    mapA->AddToMap(5, 5, OS_MOVINGOBJECT, ann, 0);
    mapA->AddToMap(5, 6, OS_MOVINGOBJECT, bob, 0);
    ann->SearchViewRangeNew();
  });
  Queued(bob);
  Run("refreshlooks(ann)");
  EXPECT_GE(QueuedOf(bob, RM_TURN), 1);
  On([&] {
    mapA->DeleteFromMap(5, 5, OS_MOVINGOBJECT, ann);
    mapA->DeleteFromMap(5, 6, OS_MOVINGOBJECT, bob);
  });
}

}  // namespace
}  // namespace quarn::test
