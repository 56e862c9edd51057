// The buff step: HP and MP over time, automatic close, expiry, script
// labels (also labels that change the table while the step runs) and the
// follow-up buffs of attack events.
#include <gtest/gtest.h>

#include "MagicTestKit.h"
#include "foundation/globals/CombatHelpers.h"

namespace quarn::test {
namespace {

class BuffStepTest : public MagicWorldTest {
 protected:
  void SetUp() override {
    MagicWorldTest::SetUp();
    mon = Actor("mon", 10, 10);
    // The base record too: a buff's ability recalculation rebuilds the
    // working one from it.
    mon->Abil().m_Abil.MaxHP = mon->Abil().m_WAbil.MaxHP = 5000;
    mon->Abil().m_WAbil.HP = 1000;
    mon->Abil().m_Abil.MaxMP = mon->Abil().m_WAbil.MaxMP = 3000;
    mon->Abil().m_WAbil.MP = 1000;
  }
  ScopedBuffTable table;
  Mover* mon = nullptr;
};

TEST_F(BuffStepTest, HpLossScalesWithTheStackAndStopsAtZero) {
  TBuffInfo& d = table.Add(10100);
  d.baHPAuto = {-50, 1000, 0, false};
  d.iMaxOverLap = 3;
  d.iOverLapAttType = 2;
  B(mon).AddBuff1(10100, 0, 3, nullptr, nullptr, nullptr);
  std::vector<std::int64_t> hp;
  for (int i = 0; i < 3; ++i) {
    B(mon).Run();
    hp.push_back(mon->Abil().GetHP());
    B(mon).Run();  // same tick: interval not passed
    clock.Advance(1000);
  }
  EXPECT_EQ(hp, (std::vector<std::int64_t>{850, 700, 550}));
  EXPECT_TRUE(mon->m_UpdateHPMP);
  mon->Abil().m_WAbil.HP = 100;
  B(mon).Run();
  EXPECT_EQ(mon->Abil().GetHP(), 0);  // held at 0
  clock.Advance(1000);
  B(mon).Run();
  EXPECT_EQ(mon->Abil().GetHP(), 0);
  EXPECT_EQ(mon->hp.size(), 4u);  // no change reported at HP 0
}

TEST_F(BuffStepTest, StepsWithNothingDueChangeNothingButNewWorkIsSeenAtOnce) {
  TBuffInfo& slow = table.Add(10106);
  slow.baHPAuto = {-10, 1000, 0, false};
  TBuffInfo& fast = table.Add(10107);
  fast.baMPAuto = {5, 0, 0, false};
  B(mon).AddBuff1(10106, 0, 1, nullptr, nullptr, nullptr);
  B(mon).Run();
  EXPECT_EQ(mon->Abil().GetHP(), 990);
  clock.Advance(500);
  B(mon).Run();  // nothing due
  EXPECT_EQ(mon->Abil().GetHP(), 990);
  B(mon).AddBuff1(10107, 0, 1, nullptr, nullptr, nullptr);  // a change: looked at next step
  B(mon).Run();
  EXPECT_EQ(mon->Abil().GetMP(), 1005);
  // a carrier back from death resumes at once
  mon->m_boDeath = true;
  clock.Advance(600);
  B(mon).Run();
  EXPECT_EQ(mon->Abil().GetHP(), 990);
  mon->m_boDeath = false;
  B(mon).Run();
  EXPECT_EQ(mon->Abil().GetHP(), 980);
}

TEST_F(BuffStepTest, PercentKindsTruncateHpAndRoundMp) {
  mon->Abil().m_WAbil.HP = 2999;
  TBuffInfo& h = table.Add(10101);
  h.baHPAuto = {100, 0, 1, false};  // 1 % of current HP
  TBuffInfo& m = table.Add(10102);
  m.baMPAuto = {15, 0, 1, false};  // 0.15 % of 1000 = 1.5 -> 2
  B(mon).AddBuff1(10101, 0, 1, nullptr, nullptr, nullptr);
  B(mon).AddBuff1(10102, 0, 1, nullptr, nullptr, nullptr);
  B(mon).Run();
  EXPECT_EQ(mon->Abil().GetHP(), 2999 + 29);
  EXPECT_EQ(mon->Abil().GetMP(), 1002);
}

TEST_F(BuffStepTest, AutoCloseEndsAtFullEvenBetweenIntervals) {
  mon->Abil().m_WAbil.HP = 4900;
  TBuffInfo& d = table.Add(10103);
  d.baHPAuto = {60, 10'000, 0, true};
  B(mon).AddBuff1(10103, 0, 1, nullptr, nullptr, nullptr);
  clock.Advance(10'000);
  B(mon).Run();  // +60: 4960
  EXPECT_TRUE(B(mon).FindBuff(10103));
  mon->Abil().m_WAbil.HP = 5000;  // healed elsewhere
  clock.Advance(10);
  B(mon).Run();
  EXPECT_FALSE(B(mon).FindBuff(10103));
}

TEST_F(BuffStepTest, PlayerLabelResultReplacesTheChange) {
  SpellPlayer side;
  Mover* hum = Actor("hum", 12, 12, CRET_PLAYER, &side);
  hum->Abil().m_WAbil.MaxHP = 500;
  hum->Abil().m_WAbil.HP = 300;
  TBuffInfo& d = table.Add(10104);
  d.iGroup = 6;
  d.baHPAuto = {-40, 1000, 0, false};
  d.sScriptName = "@tick";
  d.iScriptTick = 2000;
  Mover* caster = Actor("caster", 13, 13);
  B(hum).AddBuff1(10104, 0, 1, caster, nullptr, nullptr);
  clock.Advance(1000);
  B(hum).Run();
  EXPECT_TRUE(side.HasLabel("@bufftriggerhpchange|10104|6|-40|caster"));
  EXPECT_TRUE(side.HasLabel("@tick|10104|6"));
  EXPECT_EQ(hum->Abil().GetHP(), 260);
  EXPECT_EQ(hum->m_LastHiter, caster);
  side.results["@bufftriggerhpchange"] = 0;
  clock.Advance(1000);
  B(hum).Run();
  EXPECT_EQ(hum->Abil().GetHP(), 260);
  // the step records the player's last step time
  EXPECT_EQ(side.sysVals[kBuffStepSysVal], GetUnixTime());
}

TEST_F(BuffStepTest, ExpiryByEndAndByRunTime) {
  TBuffInfo& d = table.Add(10105);
  d.ttBuffTimeType.iTime = 5;
  B(mon).AddBuff1(10105, 0, 1, nullptr, nullptr, nullptr);
  clock.Advance(4'000);
  B(mon).Run();
  EXPECT_TRUE(B(mon).FindBuff(10105));
  clock.Advance(1'001);
  B(mon).Run();
  EXPECT_FALSE(B(mon).FindBuff(10105));
  auto dels = OfIdent(Sent(mon), RM_DELBUFF);
  ASSERT_EQ(dels.size(), 1u);
  EXPECT_EQ(dels[0].w, 10105);
}

TEST_F(BuffStepTest, LabelsThatChangeTheTableDuringTheStep) {
  SpellPlayer side;
  Mover* hum = Actor("hum", 12, 12, CRET_PLAYER, &side);
  for (int id : {10110, 10111, 10112}) {
    TBuffInfo& d = table.Add(id);
    d.sScriptName = "@s" + std::to_string(id);
    d.iScriptTick = 100;
  }
  table.Add(10113);
  B(hum).AddBuff1(10110, 0, 1, nullptr, nullptr, nullptr);
  B(hum).AddBuff1(10111, 0, 1, nullptr, nullptr, nullptr);
  B(hum).AddBuff1(10112, 0, 1, nullptr, nullptr, nullptr);
  // the last-added runs first: it removes the others and adds a new one
  side.onLabel = [&](const std::string& l) {
    if (l == "@s10112") {
      B(hum).DelBuff(10111);
      B(hum).DelBuff(10110);
      B(hum).AddBuff1(10113, 0, 1, nullptr, nullptr, nullptr);
    }
  };
  clock.Advance(200);
  B(hum).Run();
  side.onLabel = nullptr;
  EXPECT_TRUE(side.HasLabel("@s10112|10112|0"));
  EXPECT_FALSE(side.HasLabel("@s10111|10111|0"));
  EXPECT_FALSE(side.HasLabel("@s10110|10110|0"));
  EXPECT_EQ(B(hum).Count(), 2u);
  EXPECT_TRUE(B(hum).FindBuff(10113));
}

TEST_F(BuffStepTest, FollowUpsOnAttackEvents) {
  Mover* foe = Actor("foe", 11, 11);
  for (int id : {10121, 10122, 10123}) table.Add(id);
  TBuffInfo& all = table.Add(10120);
  all.ebNextBuff.iAct = 1;
  all.ebNextBuff.iUseObject = 1;  // onto the struck party
  all.ebNextBuff.iEnableBuff = {10121, 0, 10122};
  B(mon).AddBuff1(10120, 0, 1, nullptr, nullptr, nullptr);
  B(mon).RecalBuffAbil(0);
  B(mon).ActiveNextBuff(Attact, foe);
  EXPECT_TRUE(B(foe).FindBuff(10121));
  EXPECT_TRUE(B(foe).FindBuff(10122));
  EXPECT_EQ(B(foe).FindBuffState(10121)->Owner(), mon);
  B(mon).ActiveNextBuff(UnAttact, foe);  // not listed for being struck
  EXPECT_EQ(B(foe).Count(), 2u);

  TBuffInfo& one = table.Add(10124);
  one.ebNextBuff.iAct = 2;
  one.ebNextBuff.iNextbuffAct = 1;
  one.ebNextBuff.iEnableBuff = {10121, 10122, 10123};
  one.ebNextBuff.iActObject = 1;  // only against players
  B(mon).AddBuff1(10124, 0, 1, nullptr, nullptr, nullptr);
  B(mon).RecalBuffAbil(0);
  B(mon).ActiveNextBuff(UnAttact, foe);
  EXPECT_EQ(B(mon).Count(), 2u);  // the attacker is a monster: nothing
  one.ebNextBuff.iActObject = 0;
  B(mon).ActiveNextBuff(UnAttact, foe);
  EXPECT_EQ(B(mon).Count(), 3u);  // exactly one of the three

  // a chance of 2500 in 10000 fires about a quarter of the time
  TBuffInfo& rare = table.Add(10125);
  rare.ebNextBuff.iAct = 1;
  rare.ebNextBuff.iRate = 2500;
  rare.ebNextBuff.iEnableBuff = {10123};
  Mover* x = Actor("x", 14, 14);
  B(x).AddBuff1(10125, 0, 1, nullptr, nullptr, nullptr);
  B(x).RecalBuffAbil(0);
  GameRandomize(3);
  int fired = 0;
  for (int i = 0; i < 400; ++i) {
    B(x).ActiveNextBuff(Attact, foe);
    if (B(x).FindBuff(10123)) {
      ++fired;
      B(x).DelBuffEx(10123, false);
    }
  }
  EXPECT_GT(fired, 60);
  EXPECT_LT(fired, 140);
}

}  // namespace
}  // namespace quarn::test
