// The custom magic editor's page 特效展示: a skill's effect groups shown
// one at a time, read back (only the group on show), added with the
// model's ids, deleted (rows, list entry and chain link gone at 保存, the
// skill's own group last), the sound ids, and bad numbers refused before
// anything is copied; plus the shell's failure messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "admin/MagicSheetEnv.h"
#include "admin/magic/MagicDataManager.h"
#include "admin/magic/editor/CustomMagicForm.h"

namespace quarn::magicedit {
namespace {

using Texts = std::vector<std::string>;

class CustomMagicEffectPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MagicData()) {
      CreateMagicData();
      m_made = true;
    }
    MagicData()->Clear();
    env.Write(kMagicSheet, {{{1, std::string("//id")}},
                            {{1, 1101.0}, {2, std::string("Mist")}, {11, 2.0}},
                            {{1, 1102.0}, {2, std::string("Bare")}, {11, 99.0}},
                            {{1, 10001.0}, {2, std::string("Cloud")}, {11, 3.0}}});
    env.Write(kMagicInfoSheet, {{{1, std::string("//id")}},
                                {{1, 1101.0}, {2, 1101.0}, {3, std::string("Mist")}},
                                {{1, 1102.0}, {2, 1102.0}, {3, std::string("Bare")}},
                                {{1, 10001.0}, {2, 10001.0}, {3, std::string("Cloud")}}});
    env.Write(kMagicCustomSheet, {{{1, std::string("//id")}}, {{1, 10001.0}, {2, std::string("Cloud")}, {3, 1.0}}});
    // 1101: three groups (the head with every switch on, the second with a
    // direction of 2); 77 belongs to no skill and must stay.
    env.Write(kSkillPresentSheet,
              {{{1, std::string("//id")}},
               {{1, 1101.0}, {2, std::string("Mist")}, {3, 2.0}, {4, 5.0}, {5, -1.0}, {6, 999999999.0}, {7, 8.0},
                {8, 8.0}, {9, 1.0}, {10, 100.0}, {11, 200.0}, {12, 300.0}, {13, 1.0}, {17, 4.0}, {18, 1.0},
                {19, 12.0}, {20, 1.0}, {21, 110101.0}, {22, 1.0}},
               {{1, 110101.0}, {2, std::string("Mist b")}, {4, 6.0}, {7, 2.0}, {13, 5.0}, {20, 2.0}, {21, 110102.0}},
               {{1, 110102.0}, {2, std::string("Mist c")}, {4, 7.0}, {21, -1.0}},
               {{1, 77.0}, {2, std::string("other")}}});
    form = MakeCustomMagicForm();
    form->BeginRequest("tester");
    form->Open();
    ShowDefault(0);
  }
  void TearDown() override {
    form->Closed();
    form.reset();
    if (m_made) FreeMagicData();
  }

  TForm& F() { return form->Form(); }
  void Press(const char* button) { F().At(button).onClick(); }
  Texts Dialogs() {
    Texts out;
    for (const auto& d : F().Dialogs()) out.push_back(d.text);
    return out;
  }
  // Shows a default skill as the model holds it now.
  void ShowDefault(int row) {
    F().UserSelectPage("pgcMagic", 1);
    F().SetValue("selMagicS", row);
    Press("btnCancel");
  }
  Texts GroupList() { return F().At("cbbGroupID").items; }
  void ChooseGroup(const std::string& id) {
    const Texts items = GroupList();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == id) return F().UserSelect("cbbGroupID", static_cast<std::int64_t>(i));
    ADD_FAILURE() << "no group " << id;
  }
  std::int64_t Value(const char* control) { return F().At(control).value; }
  const std::string& Text(const char* control) { return F().At(control).text; }
  TMagicData* Skill(std::int32_t id) { return MagicData()->TryGetMagicData(id); }
  std::vector<std::int32_t> GroupIds(std::int32_t skill) {
    std::vector<std::int32_t> out;
    for (const auto& g : Skill(skill)->SkillGroup) out.push_back(g->id);
    return out;
  }
  // The group sheet's rows: column A and the link (column U) of each.
  std::vector<std::pair<std::string, std::string>> SheetChain() {
    auto s = env.Read(kSkillPresentSheet);
    std::vector<std::pair<std::string, std::string>> out;
    for (int r = 1; r <= s->LastRow() - s->FirstRow(); ++r)
      out.emplace_back(s->GetAsString(0, r), s->GetAsString(20, r));
    return out;
  }

  MagicEnv env;
  std::unique_ptr<IAdminForm> form;
  bool m_made = false;
};

using Chain = std::vector<std::pair<std::string, std::string>>;

TEST_F(CustomMagicEffectPageTest, FillShowsTheSkillItsGroupsTheHeadGroupAndTheSoundIds) {
  EXPECT_EQ(Text("edtMagID4"), "1101");
  EXPECT_EQ(Text("edtMagName4"), "Mist");
  EXPECT_EQ(Value("cbbJob4"), 2);
  EXPECT_EQ(GroupList(), (Texts{"1101", "110101", "110102"}));
  EXPECT_EQ(Value("cbbGroupID"), 0);
  EXPECT_EQ(Text("edtLaunchId"), "5");
  EXPECT_EQ(Text("edtFlyId"), "-1");
  EXPECT_EQ(Text("edtHitId"), "999999999");
  EXPECT_EQ(Text("edtLaunchDelay"), "100");
  EXPECT_EQ(Text("edtFlyDelay"), "200");
  EXPECT_EQ(Text("edtHitDelay"), "300");
  EXPECT_EQ(Text("edtFlySpeed"), "12");
  for (const char* on : {"cbbLuanchDir", "cbbFlyDir", "cbbLuanchPos", "cbbHitPos", "cbbNeedTarget", "cbbLaunchCatch"})
    EXPECT_EQ(Value(on), 1) << on;
  EXPECT_EQ(Value("cbbHitDir"), 0);  // 1: one direction
  const std::string& sound = F().At("lblSoundIdDesc").caption;
  for (const char* line : {"施法: 21010\n", "飞行： 21011\n", "击中: 21012\n"})
    EXPECT_NE(sound.find(line), std::string::npos) << line << " in " << sound;
  // Another group: a direction of 2 and a layer of 5 show item 0.
  ChooseGroup("110101");
  EXPECT_EQ(Text("edtLaunchId"), "6");
  EXPECT_EQ(Text("edtFlySpeed"), "0");
  for (const char* off : {"cbbLuanchDir", "cbbLuanchPos", "cbbNeedTarget"}) EXPECT_EQ(Value(off), 0) << off;
  // A skill without groups: an empty list and empty group fields.
  ShowDefault(1);
  EXPECT_EQ(Text("edtMagID4"), "1102");
  EXPECT_TRUE(GroupList().empty());
  EXPECT_EQ(Value("cbbGroupID"), -1);
  EXPECT_EQ(Text("edtLaunchId"), "");
  EXPECT_EQ(Value("cbbLuanchDir"), -1);
  EXPECT_NE(F().At("lblSoundIdDesc").caption.find("施法: 21020\n"), std::string::npos);
}

// Every field of a group as the sheet holds it.
std::vector<std::int64_t> Fields(const TSkillTable& g) {
  return {g.id,        g.jobtype,    g.launchID,     g.flyID,        g.hitID, g.launchDir, g.flyDir,
          g.hitDir,    g.delaytime,  g.flyDelayTime, g.hitDelayTime, g.pos,   g.Apprtype,  g.hitPos,
          g.flySpeed,  g.needTarget, g.linkSkill,    g.skillgensui};
}

// The head (values the page can show) comes back as it was; a shown group
// with directions of 0 and job 0 takes one direction and the skill's job.
TEST_F(CustomMagicEffectPageTest, SavingWithoutEditsKeepsWhatThePageCanShow) {
  std::vector<std::vector<std::int64_t>> before;
  for (const auto& g : Skill(1101)->SkillGroup) before.push_back(Fields(*g));
  for (const char* shown : {"1101", "110102"}) {
    ChooseGroup(shown);
    Press("btnSave");
    ASSERT_TRUE(Dialogs().empty()) << Dialogs()[0];
  }
  ASSERT_TRUE(MagicData()->LoadMagicData());
  std::vector<std::vector<std::int64_t>> after;
  for (const auto& g : Skill(1101)->SkillGroup) after.push_back(Fields(*g));
  before[2][1] = 2;                                  // jobtype: the skill's job
  before[2][5] = before[2][6] = before[2][7] = 1;    // directions
  EXPECT_EQ(after, before);
}

TEST_F(CustomMagicEffectPageTest, TheJobShownFollowsTheSkillsJobAnyOtherValueShowsItem3) {
  const struct {
    std::uint8_t job;
    std::int64_t item;
  } cases[] = {{0, 0}, {2, 2}, {3, 3}, {4, 4}, {15, 15}, {16, 3}, {99, 3}};
  for (const auto& c : cases) {
    Skill(1101)->Magic.Job = c.job;
    Press("btnCancel");  // shows the skill in memory again
    EXPECT_EQ(Value("cbbJob4"), c.item) << int{c.job};
  }
}

TEST_F(CustomMagicEffectPageTest, SaveReadsBackOnlyTheGroupOnShow) {
  // Edits to the head are lost once another group is shown.
  F().SetText("edtLaunchId", "42");
  ChooseGroup("110101");
  F().SetText("edtLaunchId", "");     // empty: no effect (-1)
  F().SetText("edtFlyId", "-1");
  F().SetText("edtHitId", "999999999");
  F().SetText("edtLaunchDelay", "");  // empty: 0
  F().SetText("edtFlySpeed", " 33 ");
  F().UserSelect("cbbLuanchDir", 1);
  F().UserSelect("cbbHitPos", 1);
  F().UserSelect("cbbLaunchCatch", 1);
  F().UserSelect("cbbJob", 4);  // the basic job, mirrored here
  Press("btnSave");
  ASSERT_TRUE(Dialogs().empty()) << Dialogs()[0];
  ASSERT_TRUE(MagicData()->LoadMagicData());
  const auto& groups = Skill(1101)->SkillGroup;
  ASSERT_EQ(groups.size(), 3u);
  const TSkillTable& head = *groups[0];
  EXPECT_EQ(head.launchID, 5);
  EXPECT_EQ(head.jobtype, 2);
  const TSkillTable& b = *groups[1];
  EXPECT_EQ(b.launchID, -1);
  EXPECT_EQ(b.flyID, -1);
  EXPECT_EQ(b.hitID, 999999999);
  EXPECT_EQ(b.delaytime, 0);
  EXPECT_EQ(b.flySpeed, 33);
  EXPECT_EQ(b.launchDir, 8);
  EXPECT_EQ(b.flyDir, 1);  // 0 shown as one direction, stored as 1
  EXPECT_EQ(b.pos, 0);     // 5 shown as item 0
  EXPECT_EQ(b.hitPos, 1);
  EXPECT_EQ(b.needTarget, 0);
  EXPECT_EQ(b.skillgensui, 1);
  EXPECT_EQ(b.jobtype, 4);
  EXPECT_EQ(b.name, "Mist b");  // the page leaves the name alone
  EXPECT_EQ(SheetChain(), (Chain{{"1101", "110101"}, {"110101", "110102"}, {"110102", "-1"}, {"77", ""}}));

  // Item 3 of the job stores 3 in the group, 99 in the skill.
  ShowDefault(0);
  F().UserSelect("cbbJob", 3);
  Press("btnSave");
  EXPECT_EQ(Skill(1101)->SkillGroup[0]->jobtype, 3);
  EXPECT_EQ(Skill(1101)->Magic.Job, 99);
}

// Showing another group is no edit, also one whose fields 保存 would write
// differently (110101's hit position 5 shows item 0); an edit of the group
// on show is one until another group is shown; a deleted group is one
// until 保存.
TEST_F(CustomMagicEffectPageTest, UnsavedFollowsTheGroupOnShowAndTheGroupsDeleted) {
  EXPECT_FALSE(form->Unsaved());
  ChooseGroup("110101");
  EXPECT_FALSE(form->Unsaved());
  F().SetText("edtFlySpeed", "33");
  EXPECT_TRUE(form->Unsaved());
  ChooseGroup("110102");
  EXPECT_FALSE(form->Unsaved());
  F().UserSelect("cbbJob", 4);  // the basic page's edit stays one
  ChooseGroup("1101");
  EXPECT_TRUE(form->Unsaved());
  Press("btnCancel");
  EXPECT_FALSE(form->Unsaved());
  ChooseGroup("110102");
  Press("btnDelGroup");
  EXPECT_TRUE(form->Unsaved());
  Press("btnCancel");
  EXPECT_TRUE(form->Unsaved());
  Press("btnSave");
  ASSERT_TRUE(Dialogs().empty()) << Dialogs()[0];
  EXPECT_FALSE(form->Unsaved());
}

TEST_F(CustomMagicEffectPageTest, AddedGroupsTakeTheSkillIdThenHundredfoldIdsAndReachTheSheetAtSave) {
  Press("btnNew");  // 10002, no group
  EXPECT_TRUE(GroupList().empty());
  Press("btnAddGroup");
  EXPECT_EQ(GroupList(), (Texts{"10002"}));
  EXPECT_EQ(Value("cbbGroupID"), 0);
  for (const char* id : {"edtLaunchId", "edtFlyId", "edtHitId"}) EXPECT_EQ(Text(id), "0") << id;
  for (const char* item0 : {"cbbLuanchDir", "cbbFlyDir", "cbbHitDir", "cbbLuanchPos", "cbbHitPos"})
    EXPECT_EQ(Value(item0), 0) << item0;
  F().SetText("edtLaunchId", "9");
  Press("btnAddGroup");
  EXPECT_EQ(GroupList(), (Texts{"10002", "1000201"}));
  EXPECT_EQ(Value("cbbGroupID"), 1);
  EXPECT_EQ(Text("edtLaunchId"), "0");
  F().SetText("edtHitId", "11");
  F().UserSelect("cbbCMType", 3);  // a custom skill is saved with a mode (4: no targets to fill)
  Press("btnSave");
  ASSERT_TRUE(Dialogs().empty()) << Dialogs()[0];
  EXPECT_EQ(SheetChain(), (Chain{{"1101", "110101"}, {"110101", "110102"}, {"110102", "-1"}, {"77", ""},
                                 {"10002", "1000201"}, {"1000201", "-1"}}));
  ASSERT_TRUE(MagicData()->LoadMagicData());
  EXPECT_EQ(GroupIds(10002), (std::vector<std::int32_t>{10002, 1000201}));
  EXPECT_EQ(Skill(10002)->SkillGroup[0]->launchID, 0);  // edited before the second group was shown
  EXPECT_EQ(Skill(10002)->SkillGroup[1]->hitID, 11);
  EXPECT_EQ(Skill(10002)->SkillGroup[1]->jobtype, 0);  // a new skill: job 0

  // A copy takes its groups under its own ids.
  ShowDefault(0);
  Press("btnCopy");
  EXPECT_EQ(Text("edtMagID4"), "10003");
  EXPECT_EQ(GroupList(), (Texts{"10003", "1000301", "1000302"}));
  // When the model hands out no id, nothing happens.
  Press("btnNew");
  MagicData()->SkillGroupUsed.insert(10004);
  Press("btnAddGroup");
  EXPECT_TRUE(GroupList().empty());
  EXPECT_TRUE(Skill(10004)->SkillGroup.empty());
}

TEST_F(CustomMagicEffectPageTest, DeletedGroupsLeaveRowsListAndChainAtSaveTheSkillsOwnGroupLast) {
  // The head goes last.
  Press("btnDelGroup");
  EXPECT_EQ(Dialogs(), (Texts{"与技能ID相同的特效组为默认特效，不允许提前删除！"}));
  EXPECT_EQ(GroupList(), (Texts{"1101", "110101", "110102"}));
  F().ClearDialogs();
  ChooseGroup("110101");
  Press("btnDelGroup");
  EXPECT_EQ(GroupList(), (Texts{"1101", "110102"}));
  EXPECT_EQ(Value("cbbGroupID"), -1);
  EXPECT_EQ(Text("edtLaunchId"), "6");  // its fields stay on the page
  // Until 保存 the sheet and the skill keep it; showing the skill again
  // does not list it.
  EXPECT_EQ(GroupIds(1101), (std::vector<std::int32_t>{1101, 110101, 110102}));
  Press("btnCancel");
  EXPECT_EQ(GroupList(), (Texts{"1101", "110102"}));
  Press("btnSave");
  ASSERT_TRUE(Dialogs().empty()) << Dialogs()[0];
  EXPECT_EQ(GroupIds(1101), (std::vector<std::int32_t>{1101, 110102}));
  EXPECT_EQ(SheetChain(), (Chain{{"1101", "110102"}, {"110102", "-1"}, {"77", ""}}));
  ASSERT_TRUE(MagicData()->LoadMagicData());
  EXPECT_EQ(GroupIds(1101), (std::vector<std::int32_t>{1101, 110102}));

  // The last other group, then the head alone.
  ShowDefault(0);
  ChooseGroup("110102");
  Press("btnDelGroup");
  ChooseGroup("1101");
  Press("btnDelGroup");
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_TRUE(GroupList().empty());
  Press("btnSave");
  ASSERT_TRUE(Dialogs().empty()) << Dialogs()[0];
  EXPECT_TRUE(Skill(1101)->SkillGroup.empty());
  EXPECT_EQ(SheetChain(), (Chain{{"77", ""}}));
  ASSERT_TRUE(MagicData()->LoadMagicData());
  EXPECT_TRUE(Skill(1101)->SkillGroup.empty());
}

TEST_F(CustomMagicEffectPageTest, ALoneHeadKeptAfterADeletionEndsTheChain) {
  ChooseGroup("110101");
  Press("btnDelGroup");
  ChooseGroup("110102");
  Press("btnDelGroup");
  Press("btnSave");
  ASSERT_TRUE(Dialogs().empty()) << Dialogs()[0];
  EXPECT_EQ(SheetChain(), (Chain{{"1101", "-1"}, {"77", ""}}));
  EXPECT_EQ(Skill(1101)->SkillGroup[0]->linkSkill, -1);
}

TEST_F(CustomMagicEffectPageTest, BadNumbersAreRefusedBeforeAnyPageIsCopiedAndTheSheetsStayByteIdentical) {
  const struct {
    const char* control;
    const char* text;
    const char* why;
  } cases[] = {
      {"edtLaunchId", "12a", "特效展示（cfg_skill_present.xls）：施法特效：特效ID： 不是有效的数值"},
      {"edtFlyId", "1000000000", "特效展示（cfg_skill_present.xls）：飞行特效（类似子弹）：特效ID： 不是有效的数值"},
      {"edtHitId", "-2", "特效展示（cfg_skill_present.xls）：击中特效：特效ID： 不是有效的数值"},
      {"edtHitDelay", "1.5", "特效展示（cfg_skill_present.xls）：击中特效：延迟播放：           毫秒 不是有效的数值"},
      {"edtFlySpeed", "3000000000", "特效展示（cfg_skill_present.xls）：飞行特效（类似子弹）：飞行速度： 不是有效的数值"},
      {"edtLaunchDelay", "1\n2", "特效展示（cfg_skill_present.xls）：施法特效：延迟播放：           毫秒 不是有效的数值"},
  };
  const char* sheets[] = {kMagicSheet, kMagicInfoSheet, kMagicCustomSheet, kSkillPresentSheet};
  std::vector<std::string> before;
  for (const char* s : sheets) before.push_back(env.Bytes(s));
  for (const auto& c : cases) {
    Press("btnCancel");
    F().ClearDialogs();
    F().SetText("edtMagName", "Renamed");
    F().SetText(c.control, c.text);
    Press("btnSave");
    EXPECT_EQ(Dialogs(), (Texts{c.why, "skillpresent表数据出错！"})) << c.control;
    EXPECT_EQ(Skill(1101)->Magic.MagName, "Mist") << c.control;
    EXPECT_EQ(Skill(1101)->SkillGroup[0]->launchID, 5) << c.control;
  }
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(env.Bytes(sheets[i]), before[i]) << sheets[i];
  // A group deleted on the page is not refused for what its fields hold.
  Press("btnCancel");
  F().ClearDialogs();
  ChooseGroup("110101");
  Press("btnDelGroup");
  F().SetText("edtLaunchId", "x");
  Press("btnSave");
  EXPECT_TRUE(Dialogs().empty());
}

// The shell's messages when the model cannot write: a deletion's failure
// text, a save's reasons; the skill stays.
TEST_F(CustomMagicEffectPageTest, TheShellReportsTheModelsFailuresAndKeepsTheSkill) {
  F().UserSelectPage("pgcMagic", 0);
  F().UserSelect("selMagicC", 0);
  ASSERT_EQ(Text("edtMagID"), "10001");
  fs::remove(env.File(kMagicCustomSheet));
  Press("btnDel");
  ASSERT_EQ(Dialogs(), (Texts{"是否确定删除当前技能？删除后将无法恢复！"}));
  F().Answer(F().Dialogs().front().id, true);
  EXPECT_EQ(Dialogs().back(), "删除失败！请打开对应的文件手动操作！");
  ASSERT_NE(Skill(10001), nullptr);
  EXPECT_FALSE(Skill(10001)->bDelete);
  EXPECT_EQ(F().At("gridMagicC").cells.size(), 2u);
  F().ClearDialogs();
  const std::string magic = env.Bytes(kMagicSheet);
  Press("btnSave");
  ASSERT_FALSE(Dialogs().empty());
  EXPECT_NE(Dialogs()[0].find("cfg_magiccustom.xls不存在，无法保存技能数据！"), std::string::npos) << Dialogs()[0];
  EXPECT_EQ(env.Bytes(kMagicSheet), magic);
}

}  // namespace
}  // namespace quarn::magicedit
