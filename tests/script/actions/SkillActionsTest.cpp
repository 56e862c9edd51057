// Skill actions on a real player: ADDSKILL caps the level and leaves a
// learnt skill alone, SKILLLEVEL's sums and stage cap, extra power, script
// effects sent by the run, SETSKILLDECCD's published copy and the notice
// that only learners send, GETSKILLCSCD, SKILLRESTCD's ticks and
// SETATTACKEFFTYPE's count.
#include <tuple>

#include "PlayerActionTestKit.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/MonManage.h"
#include "player/PlayOperate.h"
#include "player/move/PlayScriptSkills.h"
#include "script/actions/SkillActions.h"
#include "script/dispatch/DispatchParts.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SpellCoolDowns.h"
#include "script/npc/ScriptVars.h"

namespace quarn {
void RegisterPlayerMoveRows();  // player/move/PlayMoveRows.cpp
}  // namespace quarn

namespace quarn::test {
namespace {

constexpr int kSkFire = 1, kSkSword = 26, kSkGauge = 28, kSkOther = 40;

class SkillActions : public PlayerActionTest {
 protected:
  void SetUp() override {
    PlayerActionTest::SetUp();
    RegisterPlayerMoveRows();
    auto table = std::make_shared<TMagicTable>();
    auto add = [&](int id, const char* name, int maxLv, std::uint32_t cd) {
      auto m = std::make_shared<TMagic>();
      m->wMagicID = static_cast<std::uint16_t>(id);
      m->sMagicName = name;
      m->btMaxTrainLv = static_cast<std::uint8_t>(maxLv);
      m->iSkillCD = cd;
      m->iLevelUp.resize(2);
      table->push_back(m);
    };
    add(kSkFire, "Fire", 3, 3000);
    add(kSkSword, "FireSword", 3, 8000);
    add(kSkGauge, "Gauge", 3, 0);
    add(kSkOther, "Other", 3, 5000);
    regs.SetMagicList(table);
    SetMonsterRegistries(&regs);
    oldProcess = ProcessMagicRegistry();
    SetProcessMagicRegistry(&regs.Magics());
  }
  void TearDown() override {
    SetDispatchWorld({});
    SetProcessMagicRegistry(oldProcess);
    SetMonsterRegistries(nullptr);
    PlayerActionTest::TearDown();
  }
  static void Learn(TPlayObject* p, int id, int level) {
    TSaveUserMagic s;
    s.wMagIdx = static_cast<std::uint16_t>(id);
    s.btLevel = static_cast<std::uint8_t>(level);
    s.nTranPoint = 77;
    p->m_MagicList.push_back(s);
  }
  TEngineRegistries regs;
  const TMagicRegistry* oldProcess = nullptr;
};

TEST_F(SkillActions, AddSkillCapsLevelAndLeavesALearntSkill) {
  TPlayObject* p = Player();
  gate.Clear();
  Run(&ActionOfAddSkill, p, Line({"fire", "9"}));  // names ignore case
  ASSERT_NE(p->FindLearnedMagic(kSkFire), nullptr);
  EXPECT_EQ(p->FindLearnedMagic(kSkFire)->btLevel, 3);
  EXPECT_EQ(Sent(SM_ADDMAGIC), 1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Fire练习成功。"});
  // Learnt already: not even the level changes, nothing is sent.
  p->FindLearnedMagic(kSkFire)->btLevel = 1;
  Run(&ActionOfAddSkill, p, Line({"Fire", "0"}));
  EXPECT_EQ(p->FindLearnedMagic(kSkFire)->btLevel, 1);
  EXPECT_EQ(Sent(SM_ADDMAGIC), 1);
  // A dummy player's skill takes its key.
  TPlayObject* d = Player("Dummy1", 6, 6);
  d->m_boDummyObject = true;
  Run(&ActionOfAddSkill, d, Line({"Other", "-4"}));
  ASSERT_NE(d->FindLearnedMagic(kSkOther), nullptr);
  EXPECT_EQ(d->FindLearnedMagic(kSkOther)->btKey, 112);
  EXPECT_EQ(d->FindLearnedMagic(kSkOther)->btLevel, 0);
  CaptureLog log;
  Run(&ActionOfAddSkill, p, Line({"Nothing", "1"}));
  EXPECT_TRUE(ReportedFor(log, "ADDSKILL"));
}

TEST_F(SkillActions, SkillLevelSumsAndStages) {
  struct Case {
    int level, stage;
    std::vector<std::string> line;
    int wantLevel, wantStage, wantPoints;
  };
  const Case cases[] = {
      {250, 0, {"Fire", "+", "10"}, 255, 0, 77},  // capped: the points stay
      {200, 0, {"Fire", "+", "10"}, 210, 0, 0},   // a level gained: points 0
      {3, 0, {"Fire", "-", "10"}, 0, 0, 77},
      {3, 0, {"Fire", "=", "300"}, 255, 0, 77},
      {3, 0, {"Fire", "x", "5"}, 3, 0, 77},       // other operator: no change
      {3, 1, {"Fire", "+", "9", "1"}, 3, 2, 77},  // two stages at most
      {3, 1, {"Fire", "-", "9", "1"}, 3, 0, 77},
      {3, 1, {"Fire", "=", "258", "1"}, 3, 2, 77},  // the low byte
      {3, 1, {"Fire", "+", "1", "2"}, 3, 1, 77},    // what 2: nothing
  };
  for (const Case& c : cases) {
    TPlayObject* p = Player();
    Learn(p, kSkFire, c.level);
    p->m_MagicList.back().btLevelUp = static_cast<std::uint8_t>(c.stage);
    p->m_boRecal = false;
    Run(&ActionOfSkillLevel, p, Line(c.line));
    const TSaveUserMagic* s = p->FindLearnedMagic(kSkFire);
    EXPECT_EQ(s->btLevel, c.wantLevel) << c.line[1] << c.line[2];
    EXPECT_EQ(s->btLevelUp, c.wantStage) << c.line[1] << c.line[2];
    EXPECT_EQ(s->nTranPoint, c.wantPoints) << c.line[1] << c.line[2];
    EXPECT_TRUE(p->m_boRecal);
    p->m_MagicList.clear();
  }
  TPlayObject* p = Player();
  Learn(p, kSkGauge, 0);
  Run(&ActionOfSkillLevel, p, Line({"Gauge", "+", "2"}));
  EXPECT_TRUE(p->m_boAbilSeeHealGauge);
  CaptureLog log;
  Run(&ActionOfSkillLevel, p, Line({"Gauge", "+", "-1"}));
  EXPECT_TRUE(ReportedFor(log, "SKILLLEVEL"));
  EXPECT_EQ(p->FindLearnedMagic(kSkGauge)->btLevel, 2);
}

TEST_F(SkillActions, ExtraPowerAndEffects) {
  TPlayObject* p = Player();
  TQuestActionInfo atk = Line({"Fire", "30", "1"});
  atk.nCMDCode = 543;
  Run(&ActionOfSetMagicPower, p, atk);
  TQuestActionInfo def = Line({"Fire", "12", "0"});
  def.nCMDCode = 544;
  Run(&ActionOfSetMagicPower, p, def);
  EXPECT_EQ(p->GetUserMagicPower(kSkFire, 0, 200), 60);  // 30 % of 200
  EXPECT_EQ(p->GetUserMagicPower(kSkFire, 1, 200), 12);  // flat
  EXPECT_EQ(p->GetUserMagicPower(kSkOther, 0, 200), 0);
  // Script effects: by id (p1 a number) or by name, the last set first.
  Run(&ActionOfSETMAGICSKILLEFFT, p, Line({"Fire", "5", "6", "7"}));
  Run(&ActionOfSETMAGICSKILLEFFT, p, Line({"40", "9"}));
  Run(&ActionOfSETMAGICSKILLEFFT, p, Line({"Fire", "8"}));  // replaces
  Run(&ActionOfSETMAGICSKILLEFFT, p, Line({"", "1"}));
  EXPECT_TRUE(p->m_bNeedSendMagicEffect);
  EXPECT_EQ(p->GetMagicEffect(kSkFire), 8);
  EXPECT_EQ(p->GetMagicEffect(kSkSword), kSkSword);
  gate.Clear();
  RunPlaySteps(TPlayStepKind::Run, *p);
  ASSERT_NE(LastSent(SM_SENDMAGICSCRIPTEFFECT), nullptr);
  EXPECT_EQ(LastSent(SM_SENDMAGICSCRIPTEFFECT)->body, "40=9,1=8");
  EXPECT_FALSE(p->m_bNeedSendMagicEffect);
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_EQ(Sent(SM_SENDMAGICSCRIPTEFFECT), 1);
}

TEST_F(SkillActions, SkillDecCdPublishesACopyAndLearnersTell) {
  TPlayObject* learner = Player("Learner", 5, 5);
  TPlayObject* other = Player("Other", 6, 6);
  Learn(learner, kSkFire, 2);
  const TMagicRecord* record = regs.FindMagic(kSkFire)->pRecord;
  // A player's first run takes the current generation without telling.
  gate.Clear();
  RunPlaySteps(TPlayStepKind::Run, *learner);
  RunPlaySteps(TPlayStepKind::Run, *other);
  EXPECT_EQ(Sent(SM_SkillLevelUpCdtime), 0);
  EXPECT_EQ(learner->m_nSkillCdGenSeen, SkillCdGeneration());
  struct Case {
    std::vector<std::string> line;
    std::uint32_t want;
    bool told;
  };
  const Case cases[] = {
      {{"Fire", "-", "5"}, 3000, true},  // not below the cool-down: stays, still told
      {{"Fire", "+", "2"}, 5000, true},
      {{"Fire", "-", "1"}, 4000, true},
      {{"Fire", "=", "7"}, 7000, true},
      {{"Fire", "*", "7"}, 7000, false},  // other operator: no notice
      {{"Fire", "", "7"}, 7000, false},
      {{"Fire", "+", "0"}, 7000, false},
      {{"Nothing", "+", "1"}, 7000, false},
      {{"Fire", "=", "-3"}, 0, true},  // never below 0
      {{"Fire", "+", "4611686018427387904"}, 4294967295u, true},  // saturates
  };
  for (const Case& c : cases) {
    gate.Clear();
    const std::uint64_t gen = SkillCdGeneration();
    Run(&ActionOfSETSKILLDECCD, learner, Line(c.line));
    EXPECT_EQ(regs.FindMagic(kSkFire)->iSkillCD, c.want) << c.line[1] << c.line[2];
    // Nothing is queued: a change moves the generation on, and every
    // player wants a run at once ...
    EXPECT_EQ(Queued(learner) + Queued(other), 0);
    EXPECT_EQ(SkillCdGeneration() - gen, c.told ? 1u : 0u);
    const Tick now = GetTickCount64();
    EXPECT_EQ(ScriptSkillsDue(*other, now) == now, c.told) << c.line[1] << c.line[2];
    // ... where only a learner tells its client, once.
    for (int pass = 0; pass < 2; ++pass) {
      RunPlaySteps(TPlayStepKind::Run, *learner);
      RunPlaySteps(TPlayStepKind::Run, *other);
    }
    const TSentMsg* m = LastSent(SM_SkillLevelUpCdtime);
    EXPECT_EQ(m != nullptr, c.told) << c.line[1] << c.line[2];
    EXPECT_EQ(Sent(SM_SkillLevelUpCdtime), c.told ? 1 : 0);  // the learner only
    if (m) {
      EXPECT_EQ(m->head.Recog, kSkFire);
      EXPECT_EQ(m->head.Param, 2);
      EXPECT_EQ(m->head.Tag, static_cast<std::int32_t>(std::min<std::uint32_t>(c.want, INT32_MAX)));  // the head's width
    }
  }
  // New contents of the same record (learnt skills keep pointing at it).
  EXPECT_EQ(regs.FindMagic(kSkFire)->pRecord, record);
  // GETSKILLCSCD reads the shared value.
  Run(&ActionOfGETSKILLCSCD, learner, Line({"Fire", "S7"}));
  std::string v;
  EXPECT_TRUE(ConditionOfGetValValue(TScriptPlayerRef(learner).get(), "S7", v));
  EXPECT_EQ(v, "4294967295");
}

// Several changes between two runs tell each changed skill once with its
// current cool-down; a player further behind than the log reaches tells
// every learnt skill; a player not synced yet stays silent.
TEST_F(SkillActions, SkillCdChangesReachPlayersBehind) {
  TPlayObject* p = Player("Behind", 5, 5);
  Learn(p, kSkFire, 2);
  Learn(p, kSkSword, 1);
  RunSkillCdChanges(*p);  // synced
  std::vector<std::tuple<int, int, int>> told;  // (skill, level, cool-down)
  auto runAndRead = [&] {
    gate.Clear();
    const int n = RunSkillCdChanges(*p);
    told.clear();
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == SM_SkillLevelUpCdtime) told.emplace_back(m.head.Recog, m.head.Param, m.head.Tag);
    EXPECT_EQ(n, static_cast<int>(told.size()));
  };
  ASSERT_TRUE(ChangeSkillCD("Fire", '+', 1));
  ASSERT_TRUE(ChangeSkillCD("Other", '+', 1));  // not learnt
  ASSERT_TRUE(ChangeSkillCD("Fire", '=', 9));
  runAndRead();
  EXPECT_EQ(told, (std::vector<std::tuple<int, int, int>>{{kSkFire, 2, 9000}}));
  runAndRead();
  EXPECT_TRUE(told.empty());
  // Past the log's reach: every learnt skill, even though only a skill
  // the player never learnt changed.
  for (std::size_t i = 0; i <= kSkillCdChangeLogLength; ++i) ASSERT_TRUE(ChangeSkillCD("Other", '+', 1));
  runAndRead();
  EXPECT_EQ(told, (std::vector<std::tuple<int, int, int>>{{kSkFire, 2, 9000}, {kSkSword, 1, 8000}}));
  // Exactly the log's length behind still reads the log.
  for (std::size_t i = 0; i < kSkillCdChangeLogLength; ++i) ASSERT_TRUE(ChangeSkillCD("Other", '+', 1));
  runAndRead();
  EXPECT_TRUE(told.empty());
  // A player whose client never had its skill list takes the generation
  // silently.
  TPlayObject* fresh = Player("Fresh", 6, 6);
  Learn(fresh, kSkFire, 1);
  ASSERT_TRUE(ChangeSkillCD("Fire", '+', 1));
  gate.Clear();
  EXPECT_EQ(RunSkillCdChanges(*fresh), 0);
  EXPECT_EQ(fresh->m_nSkillCdGenSeen, SkillCdGeneration());
  // One whose client got its skill list at log-on is told of a change made
  // before its first run.
  TPlayObject* logged = Player("Logged", 7, 7);
  Learn(logged, kSkFire, 1);
  logged->SendMyMagic();
  ASSERT_TRUE(ChangeSkillCD("Fire", '+', 1));
  EXPECT_EQ(ScriptSkillsDue(*logged, GetTickCount64()), GetTickCount64());
  gate.Clear();
  EXPECT_EQ(RunSkillCdChanges(*logged), 1);
  const TSentMsg* m = LastSent(SM_SkillLevelUpCdtime);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->head.Recog, kSkFire);
}

TEST_F(SkillActions, SkillRestCdMovesTheLastUse) {
  TPlayObject* p = Player();
  Learn(p, kSkSword, 1);
  Learn(p, kSkOther, 1);
  const Tick now = GetTickCount64();
  Run(&ActtionOfSkillRestCD, p, Line({"FireSword", "3", "0"}));
  EXPECT_EQ(p->m_dwLatestFireHitTick, now - 3000);
  EXPECT_EQ(p->m_dwLatestFireHitTick2, now - 3000);
  ASSERT_NE(LastSent(SM_RESTSKILLCD), nullptr);
  EXPECT_EQ(LastSent(SM_RESTSKILLCD)->head.Recog, kSkSword);
  EXPECT_EQ(LastSent(SM_RESTSKILLCD)->head.Param, 3000);
  // Milliseconds as given; by id when the name is unknown.
  Run(&ActtionOfSkillRestCD, p, Line({"26", "250", "1"}));
  EXPECT_EQ(p->m_dwLatestFireHitTick, now - 250);
  // Time 0: the whole cool-down has passed, every warrior switch is ready.
  p->m_WarriorMagic.resize(2);
  for (auto& w : p->m_WarriorMagic) w.nNextTick = now + 99999;
  Run(&ActtionOfSkillRestCD, p, Line({"Other", "0", "0"}));
  for (const auto& w : p->m_WarriorMagic) EXPECT_EQ(w.nNextTick, now - 5000);
  EXPECT_EQ(LastSent(SM_RESTSKILLCD)->head.Param, 5000);
  EXPECT_EQ(p->GetSkillCD(kSkOther), 5000);
  EXPECT_EQ(p->GetSkillCD(kSkFire), 0);  // not learnt
}

TEST_F(SkillActions, AttackEffectCountsRepeats) {
  TPlayObject* p = Player();
  for (const char* t : {"5", "5", "5"}) Run(&ActionOfSETATTACKEFFTYPE, p, Line({t}));
  EXPECT_EQ(p->m_nAttackEff, 5);
  EXPECT_EQ(p->m_nAttackEffNum, 3);
  Run(&ActionOfSETATTACKEFFTYPE, p, Line({"6"}));
  EXPECT_EQ(p->m_nAttackEff, 6);
  EXPECT_EQ(p->m_nAttackEffNum, 1);
}

TEST_F(SkillActions, CoolDownLeftAfterACast) {
  TPlayObject* p = Player();
  Learn(p, kSkFire, 1);
  TMagicManager mm;
  TMagicManager* old = MagicManager.load();
  MagicManager.store(&mm);
  mm.UpdateCoolTime(p, kSkFire);  // the cast
  clock.Advance(1000);
  Run(&ActionOfGETSKILLDQCD, p, Line({"Fire", "S8"}));
  clock.Advance(5000);
  Run(&ActionOfGETSKILLDQCD, p, Line({"Fire", "S9"}));
  MagicManager.store(old);
  SpellCoolDowns().SetCD(p->m_sUserID, {});
  std::string v;
  EXPECT_TRUE(ConditionOfGetValValue(TScriptPlayerRef(p).get(), "S8", v));
  EXPECT_EQ(v, "2000");
  EXPECT_TRUE(ConditionOfGetValValue(TScriptPlayerRef(p).get(), "S9", v));
  EXPECT_EQ(v, "0");  // ready
}

TEST_F(SkillActions, SkillLevelOfAPlayerAwayGoesToTheCrossServer) {
  TPlayObject* p = Player();
  Learn(p, kSkFire, 1);
  std::vector<int> resent;
  TStateActionWorld saved = StateActionWorld();
  TStateActionWorld w;
  w.SendMagicTrain = [&](TPlayObject&, const TSaveUserMagic& s) { resent.push_back(s.btLevel); };
  SetStateActionWorld(w);
  Run(&ActionOfSkillLevel, p, Line({"Fire", "+", "1"}));
  p->m_boKuafu = true;
  Run(&ActionOfSkillLevel, p, Line({"Fire", "+", "1"}));
  p->m_boKuafu = false;
  SetStateActionWorld(saved);
  EXPECT_EQ(resent, std::vector<int>{3});
}

}  // namespace
}  // namespace quarn::test
