// Saved buffs ("sys_P_Buff"): the text, the round trip through a log-on a
// day later for both save kinds and permanent buffs, one write per change;
// the client's buff list and the id list.
#include <gtest/gtest.h>

#include "MagicTestKit.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"

namespace quarn::test {
namespace {

class BuffSaveTest : public MagicWorldTest {
 protected:
  void SetUp() override {
    MagicWorldTest::SetUp();
    hum = Actor("hum", 10, 10, CRET_PLAYER, &side);
  }
  TBuffInfo& Def(std::int32_t id, std::uint8_t saveType, std::int64_t seconds) {
    TBuffInfo& d = table.Add(id);
    d.ttBuffTimeType.iSaveType = saveType;
    d.ttBuffTimeType.iTime = seconds;
    return d;
  }
  ScopedBuffTable table;
  SpellPlayer side;
  SpellMover* hum = nullptr;
};

TEST_F(BuffSaveTest, TextOfPermanentBuffsIsExact) {
  Def(10200, 1, 0);
  Def(10201, 2, 0);
  Def(10202, 0, 0);  // not saved
  TOtherParam p;
  p.nParam1 = 5;
  p.nParam7 = 9;  // not kept
  B(hum).AddBuff1(10200, 0, 1, nullptr, nullptr, nullptr);
  std::vector<TAddExInfo> pairs = {{3, 7}, {4, -2}};
  B(hum).AddBuff1(10201, 0, 1, nullptr, &pairs, nullptr);
  B(hum).AddBuff1(10202, 0, 1, nullptr, nullptr, nullptr);
  EXPECT_EQ(B(hum).BuildSaveText(), "10201=0#1#0#3=7,4=-2#;10200=0#1#0##");
  B(hum).DelBuffEx(10201, false);
  B(hum).DelBuffEx(10200, false);
  B(hum).AddBuff1(10200, 0, 1, nullptr, nullptr, &p);
  TOtherParamObj o;
  o.Param1 = 5;
  EXPECT_EQ(B(hum).BuildSaveText(), "10200=0#1#0#0=0#" + o.asstring(true));
}

TEST_F(BuffSaveTest, RoundTripADayLater) {
  Def(10210, 2, 240);  // counts online time only
  Def(10211, 1, 240);  // counts real time
  Def(10212, 1, 0);    // permanent
  Def(10213, 1, 0);
  Def(10214, 0, 240);  // never saved
  TOtherParam p;
  p.nParam1 = 5;
  p.nParam3 = -8;
  for (int id : {10210, 10211, 10212, 10214}) B(hum).AddBuff1(id, 0, 1, nullptr, nullptr, nullptr);
  B(hum).AddBuff1(10213, 0, 1, nullptr, nullptr, &p);
  B(hum).Run();  // saves and notes the step time
  const std::string saved = side.vars[kBuffSaveField];
  EXPECT_EQ(side.saves, 1);
  B(hum).DelBuffEx(10214, false);  // an unsaved buff: the text is rebuilt, not written
  B(hum).Run();
  EXPECT_EQ(side.saves, 1);

  clock.Advance(86'400'000);
  SpellPlayer side2;
  side2.vars = side.vars;
  side2.sysVals = side.sysVals;
  SpellMover* again = Actor("again", 12, 12, CRET_PLAYER, &side2);
  B(again).LoadBuff();
  EXPECT_EQ(B(again).m_sOldBuffSaveField, saved);
  TBuffState* online = B(again).FindBuffState(10210);
  ASSERT_NE(online, nullptr);
  EXPECT_NEAR((online->tOverTime - BuffNow()) * 86400.0, 240.0, 1.0);
  EXPECT_NEAR(static_cast<double>(online->tRunTime), 240'000.0, 1000.0);
  EXPECT_FALSE(B(again).FindBuff(10211));  // its real time ran out
  TBuffState* perm = B(again).FindBuffState(10212);
  ASSERT_NE(perm, nullptr);
  EXPECT_EQ(perm->tOverTime, 0);
  TBuffState* withParams = B(again).FindBuffState(10213);
  ASSERT_NE(withParams, nullptr);
  ASSERT_TRUE(withParams->hasAbil);
  ASSERT_EQ(withParams->arrAbil.size(), 1u);
  EXPECT_EQ(withParams->arrAbil[0].nParam1, 0);
  EXPECT_EQ(withParams->OtherParam.nParam1, 5);
  EXPECT_EQ(withParams->OtherParam.nParam3, -8);
  EXPECT_FALSE(B(again).FindBuff(10214));
  // restored buffs are announced like any add
  EXPECT_EQ(OfIdent(Sent(again), RM_ADDBUFF).size(), 3u);
}

TEST_F(BuffSaveTest, MalformedEntriesAreSkipped) {
  Def(10220, 1, 0);
  side.vars[kBuffSaveField] = ";;junk;99999=0#1#0##;10220=x#y#0#a=b#ZZ;";
  B(hum).LoadBuff();
  TBuffState* s = B(hum).FindBuffState(10220);
  ASSERT_EQ(B(hum).Count(), 0u);  // end "x" reads 0 and is not the text "0": dropped
  EXPECT_EQ(s, nullptr);
  side.vars[kBuffSaveField] = "10220=0#y#0#a=b#ZZ";
  B(hum).LoadBuff();
  s = B(hum).FindBuffState(10220);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->iOverLap, 1);
  EXPECT_EQ(s->arrAbil.size(), 1u);
  EXPECT_EQ(s->OtherParam.nParam1, 0);
}

TEST_F(BuffSaveTest, ClientListKeyOrderAndIdList) {
  hum->m_wStatusTimeArr[POISON_SPIDER] = 3000;
  hum->m_wStatusTimeArr[POISON_COOL] = 4500;
  hum->m_wStatusTimeArr[STATE_MAGDEFENCEUP] = 9000;
  hum->m_nMagDefenceType = 2;
  TBuffInfo& d = Def(10230, 0, 60);
  d.iMaxOverLap = 3;
  d.iOverLapAttType = 2;
  Def(10231, 0, 0).bSendToClient = false;
  B(hum).AddBuff1(10230, 0, 2, nullptr, nullptr, nullptr);
  B(hum).AddBuff1(10231, 0, 1, nullptr, nullptr, nullptr);
  B(hum).GetBuff(1);
  EXPECT_EQ(B(hum).m_sBuff,
            "{\"UserID\":\"hum\",\"buff\":[{\"id\":10,\"param\":1,\"param1\":2,\"time\":9},"
            "{\"id\":1113,\"param\":1,\"time\":4},{\"id\":14,\"param\":1,\"time\":3},"
            "{\"id\":10230,\"time\":60,\"param\":2},{\"id\":101,\"time\":1}]}");
  std::vector<std::int32_t> ids = {42};
  B(hum).GetAllBuff(ids);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{10, 6, 7, 10231, 10230}));

  // the jade flower's timer holds an end tick: the client gets seconds left
  hum->m_wStatusTimeArr = {};
  B(hum).DelBuffEx(10230, false);
  hum->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE].nTime = static_cast<std::int64_t>(GetTickCount64()) + 5000;
  B(hum).GetBuff(0);
  EXPECT_EQ(B(hum).m_sBuff, "{\"UserID\":\"hum\",\"buff\":[{\"id\":102,\"param\":1,\"time\":5}]}");
}

TEST_F(BuffSaveTest, TheTwoPoisonsComeAfterTheBubbleAndBeforeTransparency) {
  Def(POISON_DECHEALTH, 0, 0).bSendToClient = false;
  Def(POISON_DAMAGEARMOR, 0, 0).bSendToClient = false;
  hum->m_wStatusTimeArr[STATE_TRANSPARENT] = 2000;
  On(map, [&] {
    hum->MakePoison(POISON_DECHEALTH, 30, 5, true, nullptr, 6);
    hum->MakePoison(POISON_DAMAGEARMOR, 20, 0, true, nullptr, 135);
  });
  const std::int64_t green = hum->GetNewPosionTime(POISON_DECHEALTH), red = hum->GetNewPosionTime(POISON_DAMAGEARMOR);
  ASSERT_GT(green, 0);
  ASSERT_GT(red, 0);
  B(hum).GetBuff(0);
  EXPECT_EQ(B(hum).m_sBuff, "{\"UserID\":\"hum\",\"buff\":[{\"id\":0,\"time\":" + std::to_string(green) +
                                "},{\"id\":1,\"time\":" + std::to_string(red) + "},{\"id\":8,\"time\":2}]}");
  std::vector<std::int32_t> ids;
  B(hum).GetAllBuff(ids);
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(std::vector<std::int32_t>(ids.begin(), ids.begin() + 3), (std::vector<std::int32_t>{0, 1, 8}));
}

TEST_F(BuffSaveTest, StatusBuffsOnlyForOnlineTime) {
  Def(2053, 2, 30);
  Def(2054, 1, 30);
  TOtherParam p;
  p.nParam1 = 12;
  EXPECT_TRUE(B(hum).AddStatusBuff(2053, 2, 30, p));
  EXPECT_TRUE(B(hum).AddStatusBuff(2054, 3, 30, p));
  EXPECT_FALSE(B(hum).AddStatusBuff(2055, 20, 30, p));
  EXPECT_TRUE(B(hum).FindBuff(2053));
  EXPECT_FALSE(B(hum).FindBuff(2054));  // answered true, nothing added
  EXPECT_EQ(hum->m_wStatusArrValue[2], 12);
}

}  // namespace
}  // namespace quarn::test
