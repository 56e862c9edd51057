// The buff table: the group and priority rules, stacking and the time
// kinds, removal notices, the built-in status notices and the restriction
// union the ability pass builds.
#include <gtest/gtest.h>

#include "MagicTestKit.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"

namespace quarn::test {
namespace {

class BuffTableTest : public MagicWorldTest {
 protected:
  void SetUp() override {
    MagicWorldTest::SetUp();
    mon = Actor("mon", 10, 10);
  }
  ScopedBuffTable table;
  Mover* mon = nullptr;
};

TEST_F(BuffTableTest, GroupAndPriorityMatrix) {
  struct Case {
    const char* name;
    int rule;  // 0 same group, 1 replace, 2 offset, 3 ignore
    int newPri;
    bool oldStays, newAdded;
  } cases[] = {
      {"same group lower", 0, 3, true, false},   {"same group equal", 0, 5, true, true},
      {"same group higher", 0, 7, false, true},  {"replace lower", 1, 3, true, true},
      {"replace equal", 1, 5, false, true},      {"offset equal", 2, 5, false, false},
      {"offset lower", 2, 3, true, true},        {"ignore equal", 3, 5, true, false},
      {"ignore lower", 3, 3, true, true},
  };
  for (const Case& c : cases) {
    TBuffInfo& old = table.Add(10001);
    old.iGroup = 4;
    old.iPriority = 5;
    TBuffInfo& nw = table.Add(10002);
    nw.iPriority = static_cast<std::uint16_t>(c.newPri);
    nw.iGroup = c.rule == 0 ? 4 : 9;
    if (c.rule == 1) nw.aReplaceGroup = {4};
    if (c.rule == 2) nw.aOffsetGroup = {4};
    if (c.rule == 3) nw.aIgnoreGroup = {4};
    ASSERT_NE(B(mon).AddBuff1(10001, 60, 1, nullptr, nullptr, nullptr), nullptr) << c.name;
    Sent(mon);
    TBuffState* added = B(mon).AddBuff1(10002, 60, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(B(mon).FindBuff(10001), c.oldStays) << c.name;
    EXPECT_EQ(added != nullptr, c.newAdded) << c.name;
    auto msgs = Sent(mon);
    // a removed shown buff is announced before the new one
    if (!c.oldStays) {
      ASSERT_FALSE(msgs.empty()) << c.name;
      EXPECT_EQ(msgs[0].ident, RM_DELBUFF) << c.name;
      EXPECT_EQ(msgs[0].w, 10001) << c.name;
    }
    EXPECT_EQ(OfIdent(msgs, RM_ADDBUFF).size(), c.newAdded ? 1u : 0u) << c.name;
    B(mon).DelBuffEx(10001, false);
    B(mon).DelBuffEx(10002, false);
  }
}

TEST_F(BuffTableTest, StackingCountsUpToTheMaximumAndScalesAttributes) {
  TBuffInfo& d = table.Add(10010);
  d.iMaxOverLap = 5;
  d.iOverLapAttType = 1;
  d.iOverLapTimeType = 2;
  TAddAbilInfo dc;
  dc.btID = 3;
  dc.nValue = 7;
  d.AttList = {dc};
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) seen.push_back(B(mon).AddBuff1(10010, 60, 2, nullptr, nullptr, nullptr)->iOverLap);
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 5}));
  mon->Abil().m_WAbil.DC1 = 0;
  B(mon).RecalBuffAbil(0);
  EXPECT_EQ(mon->Abil().m_WAbil.DC1, 35);  // seven, five times
  // stack shown in the add message
  auto adds = OfIdent(Sent(mon), RM_ADDBUFF);
  ASSERT_EQ(adds.size(), 3u);
  EXPECT_EQ(adds.back().p2, 5);
  EXPECT_EQ(adds.back().p1, 60);
  EXPECT_EQ(adds.back().s, EncodeString("mon"));
}

TEST_F(BuffTableTest, TimeKinds) {
  TBuffInfo& add = table.Add(10020);
  add.iOverLapTimeType = 1;
  TBuffState* s = B(mon).AddBuff1(10020, 60, 1, nullptr, nullptr, nullptr);
  const double end1 = s->tOverTime;
  clock.Advance(10'000);
  B(mon).AddBuff1(10020, 30, 1, nullptr, nullptr, nullptr);
  EXPECT_NEAR((s->tOverTime - end1) * 86400.0, 30.0, 0.01);  // extended by the new duration
  EXPECT_NEAR(static_cast<double>(s->tRunTime), 80'000.0, 5.0);  // 60 - 10 + 30 seconds left

  // a full stack: the add brings nothing, the end stays
  TBuffInfo& full = table.Add(10021);
  full.iOverLapTimeType = 1;
  full.iMaxOverLap = 2;
  full.iOverLapAttType = 2;
  TBuffState* f = B(mon).AddBuff1(10021, 60, 2, nullptr, nullptr, nullptr);
  const double fullEnd = f->tOverTime;
  B(mon).AddBuff1(10021, 60, 1, nullptr, nullptr, nullptr);
  EXPECT_EQ(f->tOverTime, fullEnd);

  TBuffInfo& reset = table.Add(10022);
  reset.iOverLapTimeType = 2;
  TBuffState* r = B(mon).AddBuff1(10022, 60, 1, nullptr, nullptr, nullptr);
  const std::uint64_t start = r->tStartTime;
  clock.Advance(5'000);
  B(mon).AddBuff1(10022, 20, 1, nullptr, nullptr, nullptr);
  EXPECT_EQ(r->tStartTime, start + 5'000);
  EXPECT_EQ(r->tRunTime, 60'000u);  // the old run time stays
  EXPECT_NEAR((r->tOverTime - BuffNow()) * 86400.0, 20.0, 0.01);

  // a kind-1 add to a buff without an end leaves it without one (adding
  // the new duration to "no end" would end it at once)
  TBuffInfo& open = table.Add(10024);
  open.iOverLapTimeType = 1;
  TBuffState* o = B(mon).AddBuff1(10024, 0, 1, nullptr, nullptr, nullptr);
  B(mon).AddBuff1(10024, 30, 1, nullptr, nullptr, nullptr);
  EXPECT_EQ(o->tOverTime, 0);
  B(mon).Run();
  EXPECT_TRUE(B(mon).FindBuff(10024));

  // no time at all: never ends by itself
  table.Add(10023);
  TBuffState* forever = B(mon).AddBuff1(10023, 0, 1, nullptr, nullptr, nullptr);
  EXPECT_EQ(forever->tOverTime, 0);
  EXPECT_EQ(forever->tRunTime, 0u);
  clock.Advance(86'400'000);
  B(mon).Run();
  EXPECT_TRUE(B(mon).FindBuff(10023));
}

TEST_F(BuffTableTest, RemovalNoticesAndStatusValues) {
  B(mon).DelBuff(4242);  // neither running nor a built-in status
  auto msgs = Sent(mon);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].ident, RM_DELBUFF);
  EXPECT_EQ(msgs[0].w, 4242);
  EXPECT_NE(B(mon).m_sBuff.find("\"buff\":[]"), std::string::npos);

  TBuffInfo& v = table.Add(2055);
  v.bSendToClient = true;
  TOtherParam p;
  p.nParam1 = 77;
  B(mon).AddBuff1(2055, 10, 1, nullptr, nullptr, &p);
  auto adds = OfIdent(Sent(mon), RM_ADDBUFF);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0].p2, 77);  // the value instead of the stack
  EXPECT_EQ(mon->m_wStatusArrValue[4], 77);

  // a built-in timer ends at the next status check; no table entry needed
  mon->m_wStatusTimeArr[STATE_DEFENCEUP] = 5000;
  B(mon).DelBuff(STATE_DEFENCEUP);
  EXPECT_EQ(mon->m_wStatusTimeArr[STATE_DEFENCEUP], 1);
  EXPECT_TRUE(B(mon).DelBuffEx(STATE_DEFENCEUP, true));  // no table buff: true
}

TEST_F(BuffTableTest, DisActionUnionAndTheNoBuffBit) {
  TBuffInfo& a = table.Add(10030);
  a.nDisAction = 1 | 8;
  a.sNoSkill = "12#13";
  TBuffInfo& b = table.Add(10031);
  b.nDisAction = 128;
  b.sNoItem = "500";
  table.Add(10032);
  B(mon).AddBuff1(10030, 60, 1, nullptr, nullptr, nullptr);
  B(mon).AddBuff1(10031, 60, 1, nullptr, nullptr, nullptr);
  B(mon).RecalBuffAbil(0);
  EXPECT_EQ(B(mon).m_nDisAction, 1u | 8u | 128u);
  EXPECT_EQ(B(mon).m_sNoSkills, "#12#13");
  EXPECT_EQ(B(mon).m_sNoItems, "#500");
  EXPECT_EQ(B(mon).AddBuff1(10032, 60, 1, nullptr, nullptr, nullptr), nullptr);
  B(mon).DelBuff(10031);
  B(mon).RecalBuffAbil(0);
  EXPECT_EQ(B(mon).m_nDisAction, 9u);
  EXPECT_NE(B(mon).AddBuff1(10032, 60, 1, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(BuffTableTest, BuiltInNoticesAndSilence) {
  SpellPlayer side;
  Mover* hum = Actor("hum", 12, 12, CRET_PLAYER, &side);
  B(hum).AddBuff(BUFF_VERTIGO, 2500, nullptr);  // milliseconds for 69
  auto adds = OfIdent(Sent(hum), RM_ADDBUFF);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0].p1, 2);  // 2.5 s to even
  EXPECT_TRUE(side.HasLabel("@BuffChange|69|0|1"));

  // silence: a table buff with the status id; lengthening compares ms with ms
  table.Add(BUFF_SILENCE);
  EXPECT_TRUE(B(hum).AddBuffEx(BUFF_SILENCE, 5, "silenced %d s"));
  EXPECT_EQ(hum->m_wStatusTimeArr[BUFF_SILENCE], 5000);
  ASSERT_FALSE(side.msgs.empty());
  EXPECT_EQ(side.msgs.back(), "silenced 5 s");
  TBuffState* s = B(hum).FindBuffState(BUFF_SILENCE);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->tRunTime, 5000u);
  B(hum).AddBuffEx(BUFF_SILENCE, 8, "");
  EXPECT_EQ(s->tRunTime, 8000u);
  EXPECT_EQ(hum->m_wStatusTimeArr[BUFF_SILENCE], 8000);
  B(hum).AddBuffEx(BUFF_SILENCE, 3, "");  // shorter: nothing
  EXPECT_EQ(s->tRunTime, 8000u);
}

}  // namespace
}  // namespace quarn::test
