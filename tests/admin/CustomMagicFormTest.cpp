// The custom magic editor form: the two skill lists, the current skill,
// 新增, 复制, 删除, 保存, 取消 with their messages, and the basic
// information page's fill and read-back over small fixture workbooks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "admin/MagicSheetEnv.h"
#include "admin/magic/MagicCatalogues.h"
#include "admin/magic/MagicDataManager.h"
#include "admin/magic/editor/CustomMagicForm.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/DelayFree.h"
#include "magic/custom/CustomMagic.h"
#include "script/loaders/FrmDB.h"

namespace quarn::magicedit {
namespace {

class CustomMagicFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MagicData()) {
      CreateMagicData();
      m_made = true;
    }
    MagicData()->Clear();
    env.Write(kMagicSheet,
              {{{1, std::string("//id")}},
               {{1, 1001.0}, {2, std::string("Fire")}, {11, 99.0}, {12, 7.0}, {13, 50.0},
                {34, std::string("1#120|11#5|3##icon3")}, {43, std::string("#20")}, {6, 3000000000.0}},
               {{1, 1002.0}, {2, std::string("Ice")}, {11, 16.0}, {37, 1.0}, {43, std::string("300#2")}},
               {{1, 10001.0}, {2, std::string("Mist")}, {11, 3.0}}});
    env.Write(kMagicInfoSheet, {{{1, std::string("//id")}},
                                {{1, 1001.0}, {2, 1001.0}, {3, std::string("Fire")}},
                                {{1, 1002.0}, {2, 1002.0}, {3, std::string("Ice")}},
                                {{1, 10001.0}, {2, 10001.0}, {3, std::string("Mist")}}});
    env.Write(kMagicCustomSheet, {{{1, std::string("//id")}}, {{1, 10001.0}, {2, std::string("Mist")}, {3, 1.0}}});
    env.Write(kSkillPresentSheet, {{{1, std::string("//id")}}});
    form = MakeCustomMagicForm();
    form->BeginRequest("tester");
    form->Open();
  }
  void TearDown() override {
    form->Closed();
    form.reset();
    if (m_made) FreeMagicData();
  }

  TForm& F() { return form->Form(); }
  void Press(const char* button) { F().At(button).onClick(); }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& d : F().Dialogs()) out.push_back(d.text);
    return out;
  }
  std::vector<std::vector<std::string>> Cells(const char* grid) { return F().At(grid).cells; }
  const std::string& Status() { return F().At("statMain").caption; }
  void Show(const char* tab, int row) {
    F().UserSelectPage("pgcMagic", std::string(tab) == "C" ? 0 : 1);
    F().UserSelect(std::string(tab) == "C" ? "selMagicC" : "selMagicS", row);
  }
  // Answers the open question.
  void Answer(bool yes) {
    for (const auto& d : F().Dialogs())
      if (d.question) {
        F().Answer(d.id, yes);
        return;
      }
    ADD_FAILURE() << "no question";
  }

  MagicEnv env;
  std::unique_ptr<IAdminForm> form;
  bool m_made = false;
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(CustomMagicFormTest, OpeningListsBothKindsAndShowsTheFirstDefaultSkill) {
  EXPECT_EQ(Cells("gridMagicS"), (Rows{{"技能ID", "技能名称"}, {"1001", "Fire"}, {"1002", "Ice"}}));
  EXPECT_EQ(Cells("gridMagicC"), (Rows{{"技能ID", "技能名称"}, {"10001", "Mist"}}));
  EXPECT_EQ(Status(), "当前技能：[1001]Fire");
  EXPECT_EQ(F().ActivePage("pgcCM"), "tsMagic");
  EXPECT_EQ(F().At("edtMagName").text, "Fire");
  EXPECT_EQ(F().At("edtMagName3").text, "Fire");
  EXPECT_FALSE(F().At("tsCustom").visible);
  // Job 99 shows item 3; the client page shows its own job (0 here) until
  // the basic job is changed.
  EXPECT_EQ(F().At("cbbJob").value, 3);
  EXPECT_EQ(F().At("cbbJob2").value, 0);
  F().UserSelect("cbbJob", 4);
  EXPECT_EQ(F().At("cbbJob2").value, 4);
  EXPECT_EQ(F().At("cbbJob4").value, 4);
  // "#20": no delay, distance 20; the 64-bit power in full.
  EXPECT_EQ(F().At("edtDelayShowHP").text, "");
  EXPECT_EQ(F().At("edtDelayShowHPCell").text, "20");
  EXPECT_EQ(F().At("edtPower").text, "3000000000");
  // Enhancement entries: level 11 skipped, an empty percentage reads 0.
  EXPECT_EQ(Cells("gridQH")[1], (std::vector<std::string>{"强化1级", "120", ""}));
  EXPECT_EQ(Cells("gridQH")[3], (std::vector<std::string>{"强化3级", "0", "icon3"}));
  EXPECT_EQ(Cells("gridLevel")[1], (std::vector<std::string>{"1级", "7", "50"}));
}

TEST_F(CustomMagicFormTest, FillThenSaveKeepsTheSkillAsItWas) {
  struct Case {
    int row;
    std::uint8_t job;           // stored after the save
    std::string delayShowHP;    // stored after the save
  };
  for (const Case& c : {Case{0, 99, "#20"}, Case{1, 3, "300#2"}}) {
    Show("S", c.row);
    Press("btnSave");
    const TMagicData* d = MagicData()->TryGetMagicData(1001 + c.row);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Magic.Job, c.job) << c.row;  // job 16 shows no item and saves 3
    EXPECT_EQ(d->Magic.DelayShowHP, c.delayShowHP) << c.row;
  }
  const TMagicData* fire = MagicData()->TryGetMagicData(1001);
  EXPECT_EQ(fire->Magic.QSkill, "1#120|3#0#icon3");
  EXPECT_EQ(fire->Magic.Power, 3000000000LL);
  EXPECT_EQ(MagicData()->TryGetMagicData(1002)->Magic.Descr, 1);
  // Read back from the sheet.
  ASSERT_TRUE(MagicData()->LoadMagicData());
  EXPECT_EQ(MagicData()->TryGetMagicData(1001)->Magic.DelayShowHP, "#20");
  EXPECT_EQ(MagicData()->TryGetMagicData(1001)->Magic.Job, 99);
  // Custom skill with a stored 3 keeps it.
  Show("C", 0);
  Press("btnSave");
  EXPECT_EQ(MagicData()->TryGetMagicData(10001)->Magic.Job, 3);
}

TEST_F(CustomMagicFormTest, BasicPageReadBackRules) {
  F().SetValue("cbbJob", 4);
  F().SetText("edtDelayShowHP", "300");
  F().SetText("edtDelayShowHPCell", "0");
  F().SetCell("gridLevel", 2, 1, "");
  F().SetCell("gridLevel", 2, 2, "");
  F().SetCell("gridQH", 1, 1, "");
  F().SetCell("gridQH", 1, 2, "");
  F().SetCell("gridQH", 5, 2, "ico");
  F().SetChecked("chkHero", true);
  Press("btnSave");
  const TMagicData* d = MagicData()->TryGetMagicData(1001);
  EXPECT_EQ(d->Magic.Job, 4);
  EXPECT_EQ(d->Magic.DelayShowHP, "300");
  EXPECT_EQ(d->Magic.Need[1], 0);
  EXPECT_EQ(d->Magic.Train[1], 50);
  EXPECT_EQ(d->Magic.QSkill, "3#0#icon3|5#100#ico");
  EXPECT_EQ(d->Magic.Descr, 1);
  EXPECT_TRUE(Texts().empty());
  // Item 3 after another job saves every job.
  F().SetValue("cbbJob", 3);
  Press("btnSave");
  EXPECT_EQ(MagicData()->TryGetMagicData(1001)->Magic.Job, 99);
}

TEST_F(CustomMagicFormTest, ClientPageShowsAndStoresItsFields) {
  env.Write(kMagicInfoSheet, {{{1, std::string("//id")}},
                              {{1, 1001.0}, {2, 1001.0}, {3, std::string("Fire")}, {4, 99.0}, {9, 0.0}, {10, 1.0},
                               {16, 2.0}},
                              {{1, 1002.0}, {2, 1002.0}, {3, std::string("Ice")}, {4, 20.0}},
                              {{1, 10001.0}, {2, 10001.0}, {3, std::string("Mist")}, {18, 1.0}}});
  Press("mniLoad");
  EXPECT_EQ(F().At("cbbJob2").value, 3);        // 99 shows "3. 不限"
  EXPECT_EQ(F().At("cbbLaunchMode").value, 0);  // 0 shows item 0
  EXPECT_EQ(F().At("cbbLaunchMode2").value, 0);
  EXPECT_EQ(F().At("cbbLine").value, 0);        // 2 shows 否
  F().SetText("edtPriority", "300");
  F().SetText("edtMagName", "Blaze");
  Press("btnSave");
  ASSERT_TRUE(Texts().empty()) << Texts()[0];
  const TMagicInfoTable& info = MagicData()->TryGetMagicData(1001)->MagicInfo;
  EXPECT_EQ(info.Job, 3);
  EXPECT_EQ(info.priority, 44);
  EXPECT_EQ(info.launchmode, 1);
  EXPECT_EQ(info.launchmode_pc, 2);
  EXPECT_EQ(info.isline, 0);
  EXPECT_EQ(info.MagName, "Blaze");
  // A client job of 20 shows the basic page's job (16: none).
  Show("S", 1);
  EXPECT_EQ(F().At("cbbJob2").value, -1);
  // 直线释放 to 否 with 开关 是 sets the warrior switch, custom skills only.
  F().UserSelect("cbbOnOff", 1);
  F().UserSelect("cbbLine", 1);
  F().UserSelect("cbbLine", 0);
  EXPECT_EQ(F().At("cbbWarrior").value, 0);
  Show("C", 0);
  F().UserSelect("cbbOnOff", 1);
  F().UserSelect("cbbLine", 1);
  F().UserSelect("cbbLine", 0);
  EXPECT_EQ(F().At("cbbWarrior").value, 1);
  Press("btnSave");
  EXPECT_EQ(MagicData()->TryGetMagicData(10001)->MagicCustom.Warrior, 1);
  // The description keeps its line breaks as typed; other control
  // characters are refused.
  Show("S", 0);
  F().SetText("mmoDesc", "第一行\r\n第二行\n第三行");
  Press("btnSave");
  ASSERT_TRUE(Texts().empty()) << Texts()[0];
  EXPECT_EQ(MagicData()->TryGetMagicData(1001)->MagicInfo.Desc, "第一行\r\n第二行\n第三行");
  F().SetText("mmoDesc", "tab\there");
  Press("btnSave");
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts()[0], "客户端配置 （cfg_magicinfo.xls）：技能描述： 不能含有控制字符");
  Press("btnCancel");
  F().ClearDialogs();
  // A non-number is refused, naming the page and the control.
  const std::string before = env.Bytes(kMagicInfoSheet);
  F().ClearDialogs();
  F().SetText("edtIcon", "12a");
  Press("btnSave");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"客户端配置 （cfg_magicinfo.xls）：技能图标ID： 不是有效的数值",
                                               "magicinfo表数据出错！"}));
  EXPECT_EQ(env.Bytes(kMagicInfoSheet), before);
}

TEST_F(CustomMagicFormTest, BadInputIsRefusedAndTheSheetsStayByteIdentical) {
  struct Case {
    const char* control;
    std::string text;
    std::string first;  // the first message
  };
  const std::vector<Case> cases = {
      {"edtMagName", "  ", "技能名称不能为空！"},
      {"edtMagName", "a#b", "基本信息（cfg_magic.xls）：技能名称 不能含有控制字符、\"#\"或\"|\""},
      {"edtMagName", "a\nb", "基本信息（cfg_magic.xls）：技能名称 不能含有控制字符、\"#\"或\"|\""},
      {"edtEffect", "12a", "基本信息（cfg_magic.xls）：技能效果： 不是有效的数值"},
      {"edtDelayShowHPCell", "1#2", "基本信息（cfg_magic.xls）：距离延迟飘血：              毫秒 不是有效的数值"},
      {"edtSpell", "3000000000", "基本信息（cfg_magic.xls）：等级MP： 不是有效的数值"},
  };
  const std::string before = env.Bytes(kMagicSheet);
  for (const Case& c : cases) {
    Press("btnCancel");
    F().ClearDialogs();
    F().SetText(c.control, c.text);
    Press("btnSave");
    EXPECT_EQ(Texts(), (std::vector<std::string>{c.first, "magic表数据出错！"})) << c.control << " " << c.text;
    EXPECT_EQ(MagicData()->TryGetMagicData(1001)->Magic.MagName, "Fire");
  }
  F().ClearDialogs();
  Press("btnCancel");
  F().SetCell("gridLevel", 4, 2, "x");
  Press("btnSave");
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts()[0], "基本信息（cfg_magic.xls）：等级及熟练度:4:2 不是有效的数值");
  EXPECT_EQ(env.Bytes(kMagicSheet), before);
}

TEST_F(CustomMagicFormTest, NewCopyDeleteAndCancel) {
  Press("btnNew");
  EXPECT_EQ(F().ActivePage("pgcMagic"), "tsMagicC");
  EXPECT_EQ(Cells("gridMagicC"), (Rows{{"技能ID", "技能名称"}, {"10001", "Mist"}, {"10002", "新增技能"}}));
  EXPECT_EQ(F().At("selMagicC").value, 1);
  EXPECT_EQ(F().At("edtMagName").text, "新增技能");
  // 取消 shows the skill again, throwing the edit away.
  F().SetText("edtMagName", "Changed");
  EXPECT_EQ(F().At("edtMagName2").text, "Changed");
  Press("btnCancel");
  EXPECT_EQ(F().At("edtMagName").text, "新增技能");
  // A copy of a default skill is a custom skill.
  Show("S", 0);
  Press("btnCopy");
  EXPECT_EQ(Cells("gridMagicC").back(), (std::vector<std::string>{"10003", "Fire"}));
  EXPECT_EQ(Cells("gridMagicS").size(), 3u);
  EXPECT_FALSE(MagicData()->TryGetMagicData(10003)->bSys);
  // Default skills are never deleted.
  Show("S", 0);
  F().ClearDialogs();
  Press("btnDel");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"默认技能不允许删除！"}));
  // No keeps the skill; Yes deletes it and shows the first custom skill.
  Show("C", 0);
  F().ClearDialogs();
  Press("btnDel");
  Answer(false);
  EXPECT_NE(MagicData()->TryGetMagicData(10001), nullptr);
  Press("btnDel");
  Answer(true);
  EXPECT_EQ(MagicData()->TryGetMagicData(10001), nullptr);
  EXPECT_EQ(Cells("gridMagicC"), (Rows{{"技能ID", "技能名称"}, {"10002", "新增技能"}, {"10003", "Fire"}}));
  EXPECT_EQ(Status(), "当前技能：[10002]新增技能");
  ASSERT_TRUE(MagicData()->LoadMagicData());
  EXPECT_EQ(MagicData()->TryGetMagicData(10001), nullptr);
}

// The page warns before it goes while the editor holds what 保存 has not
// written: an edit on any page of the shown skill (until 保存, 取消 or
// another skill shown), and a skill of the model that its sheets do not
// hold yet (新增, 复制, an effect group added). Showing a skill is no edit,
// also one whose fields 保存 would write differently (job 16 of 1002).
TEST_F(CustomMagicFormTest, UnsavedTellsWhatSaveHasNotWritten) {
  for (auto [tab, row] : {std::pair{"S", 0}, std::pair{"S", 1}, std::pair{"C", 0}}) {
    Show(tab, row);
    EXPECT_FALSE(form->Unsaved()) << tab << row;
  }
  struct Edit {
    const char* what;
    std::function<void(TForm&)> make;
  };
  const Edit edits[] = {
      {"basic name", [](TForm& f) { f.SetText("edtMagName", "Haze"); }},
      {"basic grid", [](TForm& f) { f.SetCell("gridLevel", 2, 1, "9"); }},
      {"basic job", [](TForm& f) { f.UserSelect("cbbJob", 1); }},
      {"client combo", [](TForm& f) { f.UserSelect("cbbAction", 1); }},
      {"client text", [](TForm& f) { f.SetText("mmoDesc", "a mist"); }},
      {"custom hint", [](TForm& f) { f.SetText("edtSuccessHint", "done"); }},
      {"custom number text", [](TForm& f) { f.SetText("edtAttRangeID", "x"); }},
  };
  for (const Edit& e : edits) {
    Show("C", 0);
    e.make(F());
    EXPECT_TRUE(form->Unsaved()) << e.what;
    Press("btnCancel");
    EXPECT_FALSE(form->Unsaved()) << e.what << ", cancelled";
    e.make(F());
    Show("S", 0);  // another skill shown: the edit is gone
    EXPECT_FALSE(form->Unsaved()) << e.what << ", left";
  }
  // Saved: written, nothing pending.
  Show("C", 0);
  F().SetText("edtMagName", "Haze");
  Press("btnSave");
  EXPECT_FALSE(form->Unsaved());
  ASSERT_TRUE(MagicData()->LoadMagicData());
  EXPECT_EQ(MagicData()->TryGetMagicData(10001)->Magic.MagName, "Haze");
  form->Open();
  EXPECT_FALSE(form->Unsaved());
  // An effect group added lives in the model until 保存, 取消 or not.
  Show("C", 0);
  Press("btnAddGroup");
  EXPECT_TRUE(form->Unsaved());
  Press("btnCancel");
  EXPECT_TRUE(form->Unsaved());
  Show("S", 0);
  EXPECT_TRUE(form->Unsaved());
  Show("C", 0);
  Press("btnSave");
  EXPECT_FALSE(form->Unsaved());
  // A new skill stays unwritten when another skill is shown, until it is
  // saved; 加载技能 drops it.
  for (const char* end : {"btnSave", "mniLoad"}) {
    Press("btnNew");
    const std::int32_t id = static_cast<std::int32_t>(MagicData()->m_iMaxMagicID);
    EXPECT_TRUE(form->Unsaved()) << end;
    Show("S", 0);
    EXPECT_TRUE(form->Unsaved()) << end;
    if (std::string(end) == "btnSave") {
      Show("C", static_cast<int>(Cells("gridMagicC").size()) - 2);
      F().UserSelect("cbbCMType", 0);
      F().ClearDialogs();
      Press("btnSave");
      EXPECT_TRUE(Texts().empty()) << Texts().front();
    } else {
      Press("mniLoad");
    }
    EXPECT_FALSE(form->Unsaved()) << end;
    (void)id;
  }
  // A copy too; the end of the lease drops it.
  Show("S", 0);
  Press("btnCopy");
  EXPECT_TRUE(form->Unsaved());
  form->Closed();
  EXPECT_FALSE(form->Unsaved());
  form->Open();
}

// The editor's own messages are plain information ("信息"); what a sheet
// or a catalogue reports keeps its caption and is shown; the delete
// question asks under "确定".
// 保存 is usable while it has something to write: greyed after each
// request (the console runs AfterRequest before it answers) while the
// shown skill is as written, enabled by an edit, greyed again by the save.
TEST_F(CustomMagicFormTest, SaveGreysWhileNothingIsUnsaved) {
  form->AfterRequest();
  EXPECT_FALSE(F().At("btnSave").enabled);
  Show("C", 0);
  F().SetText("edtMagName", "Haze");
  form->AfterRequest();
  EXPECT_TRUE(F().At("btnSave").enabled);
  Press("btnSave");
  form->AfterRequest();
  EXPECT_FALSE(F().At("btnSave").enabled);
  Press("btnNew");  // a new skill waits for its first save
  form->AfterRequest();
  EXPECT_TRUE(F().At("btnSave").enabled);
}

TEST_F(CustomMagicFormTest, MessagesCarryTheEditorsCaptions) {
  using Shown = std::vector<std::pair<std::string, std::string>>;
  auto shown = [&] {
    Shown out;
    for (const auto& d : F().Dialogs()) out.emplace_back(d.caption, d.text);
    F().ClearDialogs();
    return out;
  };
  struct TCatalogues {
    bool made = !BuffData();
    TCatalogues() {
      if (made) CreateMagicCatalogues();
    }
    ~TCatalogues() {
      if (made) FreeMagicCatalogues();
    }
  } catalogues;
  BuffData()->Clear();
  Press("mniLoad");
  EXPECT_EQ(shown(), (Shown{{"警告", "文件" + env.File(kBuffSheet) + "不存在，无法加载Buff数据！"}}));

  Show("S", 0);
  Press("btnDel");
  EXPECT_EQ(shown(), (Shown{{"信息", "默认技能不允许删除！"}}));
  F().SetText("edtMagName", " ");
  Press("btnSave");
  EXPECT_EQ(shown(), (Shown{{"信息", "技能名称不能为空！"}, {"信息", "magic表数据出错！"}}));

  Show("C", 0);
  Press("btnDel");
  ASSERT_EQ(F().Dialogs().size(), 1u);
  EXPECT_TRUE(F().Dialogs()[0].question);
  EXPECT_EQ(F().Dialogs()[0].caption, "确定");
  EXPECT_EQ(F().Dialogs()[0].text, "是否确定删除当前技能？删除后将无法恢复！");
  fs::remove(env.File(kMagicCustomSheet));
  Answer(true);
  EXPECT_EQ(shown(), (Shown{{"警告", "文件" + env.File(kMagicCustomSheet) + "不存在，无法保存技能数据！"},
                            {"信息", "删除失败！请打开对应的文件手动操作！"}}));
  ASSERT_NE(MagicData()->TryGetMagicData(10001), nullptr);
  // The failed deletion is forgotten: a later 保存 writes the skill.
  EXPECT_FALSE(MagicData()->TryGetMagicData(10001)->bDelete);
  env.Write(kMagicCustomSheet, {{{1, std::string("//id")}}, {{1, 10001.0}, {2, std::string("Mist")}, {3, 1.0}}});
  Press("btnSave");
  EXPECT_EQ(shown(), Shown{});
  ASSERT_TRUE(MagicData()->LoadMagicData());
  ASSERT_NE(MagicData()->TryGetMagicData(10001), nullptr);
  Show("C", 0);

  Press("btnAddGroup");
  Press("btnAddGroup");
  F().UserSelect("cbbGroupID", 0);
  Press("btnDelGroup");
  EXPECT_EQ(shown(), (Shown{{"信息", "与技能ID相同的特效组为默认特效，不允许提前删除！"}}));
  Press("btnAddItem");
  Press("btnAddAttr");
  EXPECT_EQ(shown(), (Shown{{"信息", "先关闭其他弹出框，然后再操作。"}}));
}

TEST_F(CustomMagicFormTest, TheOnlyCustomSkillDeletedLeavesABlankRowThatANewSkillFills) {
  Show("C", 0);
  Press("btnDel");
  Answer(true);
  EXPECT_EQ(Cells("gridMagicC"), (Rows{{"技能ID", "技能名称"}, {"", ""}}));
  EXPECT_EQ(Status(), "当前技能：[0]");
  // Nothing is current: 保存 refuses, 复制 and 删除 do nothing.
  F().ClearDialogs();
  Press("btnSave");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"magic表数据出错！"}));
  F().ClearDialogs();
  Press("btnCopy");
  Press("btnDel");
  EXPECT_TRUE(Texts().empty());
  Press("btnNew");
  EXPECT_EQ(Cells("gridMagicC"), (Rows{{"技能ID", "技能名称"}, {"10002", "新增技能"}}));
}

TEST_F(CustomMagicFormTest, SavingARenamedSkillRefreshesItsRowAndTheEndOfTheLeaseEmptiesTheModel) {
  Show("S", 1);
  F().SetText("edtMagName", "Frost");
  Press("btnSave");
  EXPECT_EQ(Cells("gridMagicS")[2], (std::vector<std::string>{"1002", "Frost"}));
  EXPECT_EQ(Cells("gridMagicC")[1], (std::vector<std::string>{"10001", "Mist"}));
  ASSERT_TRUE(MagicData()->LoadMagicData());
  EXPECT_EQ(MagicData()->TryGetMagicData(1002)->Magic.MagName, "Frost");
  EXPECT_TRUE(fs::exists(env.File(kMagicSheet) + ".bak"));
  Press("btnNew");
  form->Closed();
  EXPECT_EQ(MagicData()->Count(), 0);
}

TEST_F(CustomMagicFormTest, TheFormulaTesterHandsItsTextBackOnlyWhileTheEditorLives) {
  form->BeginRequest("tester");
  Press("btnFormulation");
  EXPECT_EQ(form->OpenAsked(), "formula");
}

// Editor -> sheets -> the server's two loaders: fields left empty load
// as the editor shows them (by position, each empty field its default).
TEST_F(CustomMagicFormTest, TheServersLoadersReadEmptyFieldsAsTheEditorShowsThem) {
  env.Write(kMagicCustomSheet, {{{1, std::string("//id")}},
                                {{1, 10001.0}, {2, std::string("Mist")}, {3, 1.0}, {9, std::string("#1||late#0")}}});
  Press("mniLoad");
  F().SetCell("gridQH", 2, 2, "5");  // an icon-only row: 2#100#5
  Press("btnSave");                   // 1001: delay "#20"
  Show("C", 0);
  Press("btnSave");
  ASSERT_TRUE(Texts().empty()) << Texts()[0];

  CreateDelayFreeList();
  CustomMagicManager().SetCustomMagicList(nullptr);
  {
    TEngineRegistries regs;
    TFrmDB db{TFrmDBLinks{}};
    db.SetMagicRegistries([&regs] { return &regs; });
    db.LoadMagicDB();
    const TMagic* fire = regs.FindMagic(1001);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->nDelayDefault, 400);  // the empty delay: its default
    EXPECT_EQ(fire->nDelayCell, 20);
    ASSERT_EQ(fire->iLevelUp.size(), 3u);
    EXPECT_EQ(fire->iLevelUp[1].LevelUpLevel, 2);
    EXPECT_EQ(fire->iLevelUp[1].LevelUpValue, 100);
    EXPECT_EQ(fire->iLevelUp[1].LevelUpIcon, 5);
    db.LoadCustomMagicDB();
    const TCustomMagic* mist = CustomMagicManager().Find(10001);
    ASSERT_NE(mist, nullptr);
    EXPECT_EQ(mist->MagicTip[0].sTip, "");
    EXPECT_TRUE(mist->MagicTip[0].bEnable);
    EXPECT_EQ(mist->MagicTip[1].sTip, "");
    EXPECT_FALSE(mist->MagicTip[1].bEnable);
    EXPECT_EQ(mist->MagicTip[2].sTip, "late");
  }
  CustomMagicManager().SetCustomMagicList(nullptr);
  DestroyDelayFreeList();
}

}  // namespace
}  // namespace quarn::magicedit
