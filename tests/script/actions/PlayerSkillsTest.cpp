// Skills of a real player: DELSKILL removes the first match only and
// reports an unknown name, GETMAGICLEVEL stores "-1" for a skill the player
// lacks, CHANGETRANPOINT gains at most one level and keeps the remainder,
// and "-" on a level-0 skill stops at no points.
#include "PlayerActionTestKit.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/MonManage.h"
#include "script/npc/ScriptVars.h"

namespace quarn::test {
namespace {

class PlayerSkills : public PlayerActionTest {
 protected:
  void SetUp() override {
    PlayerActionTest::SetUp();
    auto table = std::make_shared<TMagicTable>();
    auto add = [&](int id, const char* name, int job) {
      auto m = std::make_shared<TMagic>();
      m->wMagicID = static_cast<std::uint16_t>(id);
      m->sMagicName = name;
      m->btJob = static_cast<std::uint8_t>(job);
      m->btTrainLv = 3;
      m->MaxTrain[0] = 50;
      m->MaxTrain[1] = 100;
      m->MaxTrain[2] = 200;
      table->push_back(m);
    };
    add(1, "Fire", 1);
    add(2, "Slash", 0);
    regs.SetMagicList(table);
    SetMonsterRegistries(&regs);
  }
  void TearDown() override {
    SetMonsterRegistries(nullptr);
    PlayerActionTest::TearDown();
  }
  static void Learn(TPlayObject* p, int id, int level, int points) {
    TSaveUserMagic s;
    s.wMagIdx = static_cast<std::uint16_t>(id);
    s.btLevel = static_cast<std::uint8_t>(level);
    s.nTranPoint = points;
    p->m_MagicList.push_back(s);
  }
  TEngineRegistries regs;
};

TEST_F(PlayerSkills, DelSkillFirstMatchAndUnknownName) {
  TPlayObject* p = Player();
  Learn(p, 1, 0, 0);
  Learn(p, 2, 0, 0);
  Learn(p, 1, 2, 0);
  Run(&ActionOfDelSkill, p, Line({"Fire"}));
  ASSERT_EQ(p->m_MagicList.size(), 2u);
  EXPECT_EQ(p->m_MagicList[0].wMagIdx, 1);  // the last one went
  CaptureLog log;
  Run(&ActionOfDelSkill, p, Line({"Nothing"}));
  EXPECT_TRUE(ReportedFor(log, "DELSKILL"));
  p->m_btJob = 0;
  Run(&ActionOfDelNoJobSkill, p, Line({}));
  ASSERT_EQ(p->m_MagicList.size(), 1u);
  EXPECT_EQ(p->m_MagicList[0].wMagIdx, 2);
}

TEST_F(PlayerSkills, LevelReadAndTrainingPoints) {
  TPlayObject* p = Player();
  Run(&ActionOfGetMagicLevel, p, Line({"Fire", "0", "S5"}));
  std::string v;
  EXPECT_TRUE(ConditionOfGetValValue(TScriptPlayerRef(p).get(), "S5", v));
  EXPECT_EQ(v, "-1");
  Learn(p, 1, 0, 10);
  // 10 + 300 is worth two levels: one is gained, 260 kept.
  Run(&ActionChangeTranPoint, p, Line({"Fire", "+", "300"}));
  EXPECT_EQ(p->m_MagicList[0].btLevel, 1);
  EXPECT_EQ(p->m_MagicList[0].nTranPoint, 260);
  Run(&ActionOfGetMagicLevel, p, Line({"Fire", "0", "S5"}));
  EXPECT_TRUE(ConditionOfGetValValue(TScriptPlayerRef(p).get(), "S5", v));
  EXPECT_EQ(v, "1");
  // Back below 0 points: a level down with that level's points added.
  Run(&ActionChangeTranPoint, p, Line({"Fire", "-", "270"}));
  EXPECT_EQ(p->m_MagicList[0].btLevel, 0);
  EXPECT_EQ(p->m_MagicList[0].nTranPoint, 40);
  Run(&ActionChangeTranPoint, p, Line({"Fire", "-", "100"}));
  EXPECT_EQ(p->m_MagicList[0].btLevel, 0);
  EXPECT_EQ(p->m_MagicList[0].nTranPoint, 0);
}

}  // namespace
}  // namespace quarn::test

namespace quarn {
void RegisterPlayerMoveRows();  // player/move/PlayMoveRows.cpp
}  // namespace quarn

namespace quarn::test {
namespace {

// CHANGETRANPOINT's training state leaves as a delayed message, not at
// once; when it falls due the player sends id, level, level-up value and
// points.
TEST_F(PlayerSkills, TrainingStateIsSentLater) {
  TPlayObject* p = Player();
  Learn(p, 1, 0, 10);
  gate.Clear();
  Run(&ActionChangeTranPoint, p, Line({"Fire", "+", "20"}));
  EXPECT_EQ(p->m_MagicList[0].nTranPoint, 30);
  EXPECT_EQ(LastSent(SM_MAGIC_LVEXP), nullptr);
  TProcessMessage due{};
  due.wIdent = RM_MAGIC_LVEXP;
  due.wParam = 1;
  due.nParam1 = 0;
  due.nParam2 = 2;
  due.nParam3 = 30;
  due.BaseObject = p;
  RegisterPlayerMoveRows();  // the player's movement and skill rows
  p->Operate(due);
  const TSentMsg* m = LastSent(SM_MAGIC_LVEXP);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->head.Recog, 1);
  EXPECT_EQ(m->head.Tag, 2);
  // The points ride in Series; the body is the level-up icon (none here).
  EXPECT_EQ(m->head.Series, 30);
  EXPECT_EQ(m->body, "-1");
}

}  // namespace
}  // namespace quarn::test
