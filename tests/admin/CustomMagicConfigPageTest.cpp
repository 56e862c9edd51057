// The custom magic editor's page 自定义配置: fill and read-back of the
// custom record for skills of every mode (head, item conditions, hints,
// targets, effect pages, attributes, buffs), the mode change, the popups,
// the buff lists, the checks before a save, and the round trip through the
// server's custom magic loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "admin/MagicSheetEnv.h"
#include "admin/console/AdminConsole.h"
#include "admin/magic/MagicCatalogues.h"
#include "admin/magic/MagicDataManager.h"
#include "admin/magic/editor/CustomMagicForm.h"
#include "foundation/globals/DelayFree.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "magic/custom/CustomMagic.h"
#include "script/loaders/FrmDB.h"

namespace quarn::magicedit {
namespace {

using PageRow = std::vector<std::string>;
using PageGrid = std::vector<PageRow>;
using Txt = std::string;

// Skills of every mode, each with fields left empty where it matters.
constexpr int kDmg = 10001, kCall = 10002, kJump = 10003, kField = 10004, kGuard = 10005, kRevive = 10006;

class CustomMagicConfigPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MagicData()) {
      CreateMagicData();
      m_madeModel = true;
    }
    if (!BuffData()) {
      CreateMagicCatalogues();
      m_madeCatalogues = true;
    }
    MagicData()->Clear();
    BuffData()->Clear();
    AttrData()->Clear();
    env.Write(kMagicSheet, {{{1, Txt("//id")}},
                            {{1, 1001.0}, {2, Txt("Fire")}},
                            {{1, 10001.0}, {2, Txt("Dmg")}},
                            {{1, 10002.0}, {2, Txt("Call")}},
                            {{1, 10003.0}, {2, Txt("Jump")}},
                            {{1, 10004.0}, {2, Txt("Field")}},
                            {{1, 10005.0}, {2, Txt("Guard")}},
                            {{1, 10006.0}, {2, Txt("Revive")}}});
    env.Write(kMagicInfoSheet, {{{1, Txt("//id")}}});
    env.Write(kMagicCustomSheet,
              {{{1, Txt("//id")}},
               {{1, 10001.0}, {2, Txt("Dmg")}, {3, 1.0}, {4, 2.0}, {5, 0.0}, {7, Txt("2#Apple#1|1##3|1#Sword#2#2|2#Gem#5#1|x#Herb#0#2#")},
                {8, 1.0}, {9, Txt("#1|fail#0|off#1")}, {10, Txt("3#4#1#20")},
                {15, Txt("1#10#2#3#4#5#6#7|1#99#1#1#1#1#1#1|3#1#1#1#1#1#1#1")}, {16, Txt("2#30##5#6#7")},
                {17, Txt("1#5#1#10#2#2")}, {18, Txt("0#5#5#1#2")}, {22, Txt("#7#2#3#4#5")},
                {25, Txt("10#0#2#5#1#1000#0#7#tail|1#1#7#1#1#1#1#0|0#5#55#1#1#1#1#0")}, {26, Txt("1#0")}, {27, Txt("5#404#3")},
                {28, 1.0}, {29, 12.0}, {31, 1.0}},
               {{1, 10002.0}, {2, Txt("Call")}, {3, 4.0}, {5, 2.0}, {12, Txt("5#1#10")}, {23, Txt("Ghoul##3")}},
               {{1, 10003.0}, {2, Txt("Jump")}, {3, 7.0}, {5, 3.0}, {13, Txt("5#2#0")}, {21, Txt("6#10#2#4")}},
               {{1, 10004.0}, {2, Txt("Field")}, {3, 5.0}, {5, 1.0}, {11, Txt("-1#2##9#-3")}},
               {{1, 10005.0}, {2, Txt("Guard")}, {3, 6.0}, {14, Txt("100#1#500#10#3000#100#6000#1#0")},
                {24, Txt("#5#1#1#10#1")}},
               {{1, 10006.0}, {2, Txt("Revive")}, {3, 3.0}, {19, Txt("10#1#50#5")}}});
    env.Write(kSkillPresentSheet, {{{1, Txt("//id")}}});
    env.Write(kBuffSheet, {{{1, 3.0}, {2, Txt("Haste")}},
                           {{1, 5.0}, {2, Txt("Stone Skin, big")}},
                           {{1, 7.0}, {2, Txt("NPC光柱")}},
                           {{1, 9.0}, {2, Txt("Rage")}}});
    env.Write(kAttrSheet, {{{1, 2.0}, {2, Txt("hp")}}, {{1, 7.0}, {2, Txt("ac")}}});
    form = MakeCustomMagicForm();
    form->BeginRequest("tester");
    form->Open();
  }
  void TearDown() override {
    form->Closed();
    form.reset();
    if (m_madeCatalogues) FreeMagicCatalogues();
    if (m_madeModel) FreeMagicData();
  }

  TForm& F() { return form->Form(); }
  void Press(const char* button) { F().At(button).onClick(); }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& d : F().Dialogs()) out.push_back(d.text);
    return out;
  }
  // Shows a skill by id from the list that holds it.
  void ShowSkill(int id) {
    const bool custom = id >= 10000;
    F().UserSelectPage("pgcMagic", custom ? 0 : 1);
    const auto& g = F().At(custom ? "gridMagicC" : "gridMagicS").cells;
    for (std::size_t r = 1; r < g.size(); ++r)
      if (g[r][0] == std::to_string(id)) {
        F().UserSelect(custom ? "selMagicC" : "selMagicS", static_cast<std::int64_t>(r - 1));
        Press("btnCancel");  // shows it again when it was already selected
        return;
      }
    ADD_FAILURE() << "no row for " << id;
  }
  // Shows and saves a skill; the saved custom record.
  const TMagicCustomTable& ShowAndSave(int id) {
    ShowSkill(id);
    F().ClearDialogs();
    Press("btnSave");
    EXPECT_TRUE(Texts().empty()) << id << ": " << (Texts().empty() ? Txt() : Texts()[0]);
    return MagicData()->TryGetMagicData(id)->MagicCustom;
  }
  const TMagicCustomTable& Stored(int id) { return MagicData()->TryGetMagicData(id)->MagicCustom; }
  std::vector<std::string> VisibleSubPages() {
    std::vector<std::string> out;
    for (const std::string& p : F().At("pgcAttr").items)
      if (F().At(p).visible) out.push_back(F().At(p).caption);
    return out;
  }
  const std::string& Text(const char* c) { return F().At(c).text; }
  std::int64_t Value(const char* c) { return F().At(c).value; }

  MagicEnv env;
  std::unique_ptr<IAdminForm> form;
  bool m_madeModel = false;
  bool m_madeCatalogues = false;
};

TEST_F(CustomMagicConfigPageTest, ADefaultSkillHidesThePageAndItsSaveLeavesTheCustomSheetAlone) {
  ShowSkill(kDmg);
  EXPECT_TRUE(F().At("tsCustom").visible);
  const std::string before = env.Bytes(kMagicCustomSheet);
  ShowSkill(1001);
  EXPECT_FALSE(F().At("tsCustom").visible);
  Press("btnSave");
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(env.Bytes(kMagicCustomSheet), before);
}

TEST_F(CustomMagicConfigPageTest, FillShowsHeadItemConditionsHintsAndTargets) {
  ShowSkill(kDmg);
  const std::map<std::string, std::int64_t> values = {
      {"cbbCMType", 0},       {"cbbEveryEffect", 1}, {"cbbPowerType", 2},   {"cbbRealHarm", 0},
      {"cbbWarrior", 1},      {"cbkAttPowerType", 1}, {"cbbInSafe", 1},     {"cbbInWar", 0},
      {"chkSuccessHint", 1},  {"chkFailHint", 0},    {"chkCloseHint", 1},   {"cbbTargetMode", 0},
      {"cbbCalc", 1}};
  for (const auto& [name, v] : values) EXPECT_EQ(Value(name.c_str()), v) << name;
  const std::map<std::string, std::string> texts = {
      {"edtMagID3", "10001"}, {"edtMagName3", "Dmg"}, {"edtAttRangeID", "12"}, {"edtSuccessHint", ""},
      {"edtFailHint", "fail"}, {"edtCloseHint", "off"}, {"edtDis", "3"},        {"edtNum", "4"},
      {"edtCalc", "20"}};
  for (const auto& [name, t] : texts) EXPECT_EQ(Text(name.c_str()), t) << name;
  // An entry without a name is skipped; a missing or bad number takes its
  // default (a missing consumption type: the item is consumed, as in play).
  EXPECT_EQ(F().At("gridItem").cells, (PageGrid{{"穿戴", "物品名称", "数量", "消耗", "持久消耗"},
                                            {"背包", "Apple", "1", "消耗物品", ""},
                                            {"穿戴", "Sword", "2", "消耗持久", "1"},
                                            {"背包", "Gem", "5", "消耗物品", ""},
                                            {"背包", "Herb", "1", "消耗持久", "1"}}));
  EXPECT_TRUE(F().At("grpTarget").visible);
  EXPECT_TRUE(F().At("tsSingle").visible);
  EXPECT_FALSE(F().At("tsRange").visible);

  // Targets of the other types (a mode-4 skill shows no target group).
  struct Case {
    int id;
    const char* page;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::int64_t> values;
  };
  const std::vector<Case> cases = {
      // Negative distance and count read 0; no mode: percentage 0.
      {kField, "tsRange", {{"edtDis1", "0"}, {"edtRange", "2"}, {"edtCalc1", "0"}, {"edtMaxCount", "0"}},
       {{"cbbTargetMode", 1}, {"cbbCalc1", -1}}},
      // A mode with a percentage below 1 goes back to item 0.
      {kJump, "tsArc", {{"edtCalc3", ""}}, {{"cbbTargetMode", 3}, {"cbbArc", 1}, {"cbbCalc3", 0}}},
  };
  for (const Case& c : cases) {
    ShowSkill(c.id);
    EXPECT_TRUE(F().At("grpTarget").visible) << c.id;
    EXPECT_TRUE(F().At(c.page).visible) << c.id;
    EXPECT_EQ(F().ActivePage("pgcTarget"), c.page) << c.id;
    for (const auto& [name, t] : c.texts) EXPECT_EQ(Text(name.c_str()), t) << c.id << " " << name;
    for (const auto& [name, v] : c.values) EXPECT_EQ(Value(name.c_str()), v) << c.id << " " << name;
  }
  ShowSkill(kCall);
  EXPECT_FALSE(F().At("grpTarget").visible);
}

TEST_F(CustomMagicConfigPageTest, EachModeShowsItsEffectPagesMarkedWhereDataWasStored) {
  struct Case {
    int id;
    std::vector<std::string> captions;  // the visible sub-pages in page order
  };
  const std::vector<Case> cases = {
      {kDmg, {"绿毒*", "红毒", "麻痹", "冰冻*", "蛛网", "破防", "破魔防", "吸HP*", "吸MP", "推动*", "禁锢*", "Attr属性*",
              "附加Buff*"}},
      {kGuard, {"地图事件*", "护身", "魔法盾*", "Attr属性", "附加Buff"}},
      {kRevive, {"复活*"}},
      {kCall, {"召唤*"}},
      {kField, {"地图事件*", "绿毒", "红毒", "麻痹", "冰冻", "蛛网", "破防", "破魔防", "吸HP", "吸MP", "Attr属性", "附加Buff"}},
      {kJump, {"瞬移*"}},
  };
  for (const Case& c : cases) {
    ShowSkill(c.id);
    EXPECT_EQ(VisibleSubPages(), c.captions) << c.id;
  }
  // What the pages of the damage skill show: the first entry of a kind,
  // empty fields in place, a push mode 0 marks the page but shows nothing.
  ShowSkill(kDmg);
  const std::map<std::string, std::string> texts = {
      {"edtParam12", "10"}, {"edtParam18", "7"}, {"edtParam42", "30"}, {"edtParam43", ""}, {"edtParam44", "5"},
      {"edtParam46", "7"},  {"edtParam82", "5"}, {"edtParam85", "2"},  {"edtParam102", ""}, {"edtParam141", ""},
      {"edtParam142", "7"}, {"edtParam146", "5"}};
  for (const auto& [name, t] : texts) EXPECT_EQ(Text(name.c_str()), t) << name;
  EXPECT_EQ(Value("cbbParam86"), 2);
  EXPECT_EQ(Value("cbbParam101"), -1);
  // An attribute the catalogue does not know shows an empty id cell.
  EXPECT_EQ(F().At("gridAttr").cells, (PageGrid{F().At("gridAttr").cells[0],
                                            {"10", "0", "2.hp", "5", "1", "1000", "0", "7"},
                                            {"1", "1", "7.ac", "1", "1", "1", "1", "0"},
                                            {"0", "5", "", "1", "1", "1", "1", "0"}}));
  EXPECT_EQ(F().At("lblBuff").caption, "当前技能会削弱目标属性");
  // A buff the sheet does not list is left out; a name with a blank and a comma is one entry.
  EXPECT_EQ(F().At("lstBuffSelect").items, (PageRow{"5.Stone Skin, big", "3.Haste"}));
  // Stored 瞬移 mode 6 shows its item; the monster with no base level.
  ShowSkill(kJump);
  EXPECT_EQ(Value("cbbParam151"), 5);
  EXPECT_EQ(Text("edtParam154"), "4");
  ShowSkill(kCall);
  EXPECT_EQ(Text("edtParam161"), "Ghoul");
  EXPECT_EQ(Text("edtParam162"), "");
  EXPECT_EQ(Text("edtParam163"), "3");
  ShowSkill(kGuard);
  EXPECT_EQ(F().At("lblBuff").caption, "当前技能会增强目标属性");
  EXPECT_EQ(Value("cbbEveryEffect0"), 1);
  EXPECT_EQ(Value("cbbParam09"), 0);
  EXPECT_EQ(Text("edtParam07"), "6000");
}

TEST_F(CustomMagicConfigPageTest, FillThenSaveWritesWhatThePageShows) {
  struct Case {
    int id;
    std::string TMagicCustomTable::*text;
    std::string stored;
  };
  using M = TMagicCustomTable;
  const std::vector<Case> cases = {
      // Only the first entry of a kind; a kind without a page is dropped.
      {kDmg, &M::PoisonParam, "1#10#2#3#4#5#6#7"},
      {kDmg, &M::EffectParam, "2#30##5#6#7"},
      {kDmg, &M::SuckParam, "1#5#1#10#2#2"},
      {kDmg, &M::PushParam, ""},  // mode 0: nothing shown, nothing written
      {kDmg, &M::DuranceParam, "#7#2#3#4#5"},
      {kDmg, &M::ItemCond, "2#Apple#1#1|1#Sword#2#2#1|2#Gem#5#1|2#Herb#1#2#1"},
      {kDmg, &M::Tip, "#1|fail#0|off#1"},
      {kDmg, &M::UseLimit, "1#0"},
      {kDmg, &M::SingleParam, "3#4#1#20"},
      // The unknown attribute dropped, the text after the eighth field kept.
      {kDmg, &M::AttrParam, "10#0#2#5#1#1000#0#7#tail|1#1#7#1#1#1#1#0"},
      {kDmg, &M::BuffParam, "5#3"},
      {kCall, &M::RecallParam, "Ghoul##3"},
      {kCall, &M::LineParam, ""},
      {kJump, &M::SpaceMoveParam, "6#10#2#4"},
      {kJump, &M::ArcParam, "5"},
      {kField, &M::MapEvent, "#-1######-1#-1"},
      {kField, &M::RangeParam, "0#2#-1#0#0"},
      {kGuard, &M::MapEvent, "100#1#500#10#3000#100#6000#1#0"},
      {kGuard, &M::ShieldParam, "#5#1#1#10#1"},
      {kGuard, &M::BlueBloodParam, ""},
      {kRevive, &M::RevivalParam, "10#1#50#5"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShowAndSave(c.id).*c.text, c.stored) << c.id << " " << c.stored;
  EXPECT_EQ(Stored(kCall).TargetType, 2);
  EXPECT_EQ(Stored(kDmg).CMType, 1);
  EXPECT_EQ(Stored(kDmg).Warrior, 1);
  EXPECT_EQ(Stored(kDmg).AttRangeID, 12);
  EXPECT_EQ(Stored(kDmg).AttPowerType, 1);
  EXPECT_EQ(Stored(kDmg).ComputeAttr, 2);
  EXPECT_EQ(Stored(kDmg).EveryEffect, 1);
  // The sheet holds what the model holds.
  ASSERT_TRUE(MagicData()->LoadMagicData());
  EXPECT_EQ(Stored(kDmg).ItemCond, "2#Apple#1#1|1#Sword#2#2#1|2#Gem#5#1|2#Herb#1#2#1");
  // The second round (the range case) showed the stored -1 of the map
  // event's combos as item 0.
  EXPECT_EQ(Stored(kField).MapEvent, "#0######0#0");
}

TEST_F(CustomMagicConfigPageTest, AChangedModeWritesOnlyItsOwnTexts) {
  // Damage to revival: the damage pages stay on screen, only 复活 is written.
  ShowSkill(kDmg);
  F().UserSelect("cbbCMType", 2);
  EXPECT_FALSE(F().At("grpTarget").visible);
  EXPECT_TRUE(F().At("tsGreenPoison").visible);
  EXPECT_TRUE(F().At("tsRevival").visible);
  F().SetText("edtParam112", "4");  // only the per-level chance
  Press("btnSave");
  ASSERT_TRUE(Texts().empty()) << Texts()[0];
  const TMagicCustomTable& m = Stored(kDmg);
  EXPECT_EQ(m.CMType, 3);
  EXPECT_EQ(m.RevivalParam, "#4##");
  for (const std::string* t : {&m.PoisonParam, &m.EffectParam, &m.SuckParam, &m.PushParam, &m.DuranceParam,
                               &m.AttrParam, &m.BuffParam, &m.MapEvent})
    EXPECT_EQ(*t, "");
  // Summoning keeps the stored target type whatever the combo shows.
  ShowSkill(kCall);
  F().UserSelect("cbbTargetMode", 1);
  Press("btnSave");
  EXPECT_EQ(Stored(kCall).TargetType, 2);
  EXPECT_EQ(Stored(kCall).RangeParam, "");
  // Back to a mode with targets: the group shows again; a single target
  // with count 1 stores the distance only.
  F().UserSelect("cbbCMType", 1);
  EXPECT_TRUE(F().At("grpTarget").visible);
  F().UserSelect("cbbTargetMode", 0);
  EXPECT_TRUE(F().At("tsSingle").visible);
  EXPECT_FALSE(F().At("tsRange").visible);
  F().SetText("edtDis", "6");
  F().SetText("edtNum", "1");
  F().SetValue("cbbCalc", 1);
  F().SetText("edtCalc", "5");
  F().SetText("edtParam161", "");
  Press("btnSave");
  ASSERT_TRUE(Texts().empty()) << Texts()[0];
  EXPECT_EQ(Stored(kCall).TargetType, 0);
  EXPECT_EQ(Stored(kCall).SingleParam, "6");
  EXPECT_EQ(Stored(kCall).RecallParam, "");
}

TEST_F(CustomMagicConfigPageTest, ItemConditionPopupAddsRowsAndRefuses) {
  ShowSkill(kRevive);
  EXPECT_EQ(F().At("gridItem").cells.size(), 2u);
  // An empty name adds nothing and keeps the popup open.
  Press("btnAddItem");
  EXPECT_TRUE(F().At("grpItemAdd").visible);
  Press("btnItemOK");
  EXPECT_TRUE(F().At("grpItemAdd").visible);
  EXPECT_EQ(F().At("gridItem").cells[1], (PageRow{"", "", "", "", ""}));
  // Durability for several items is refused when the combo is left.
  F().SetText("edtItemName", "Gem");
  F().SetText("edtItemCount", "3");
  F().UserSelect("cbbItemDecType", 2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"多个物品不支持消耗持久！"}));
  EXPECT_EQ(Value("cbbItemDecType"), 0);
  // The other popup is refused while this one is open.
  F().ClearDialogs();
  Press("btnAddAttr");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"先关闭其他弹出框，然后再操作。"}));
  EXPECT_FALSE(F().At("grpAttr").visible);
  Press("btnItemOK");
  EXPECT_FALSE(F().At("grpItemAdd").visible);
  // The empty row takes the first condition; an empty count reads 1.
  Press("btnAddItem");
  F().UserSelect("cbbItemParam1", 0);
  F().SetText("edtItemName", "Sword");
  F().UserSelect("cbbItemDecType", 2);
  F().SetText("edtItemDuraDec", "4");
  Press("btnItemOK");
  EXPECT_EQ(F().At("gridItem").cells, (PageGrid{{"穿戴", "物品名称", "数量", "消耗", "持久消耗"},
                                            {"背包", "Gem", "3", "不消耗", ""},
                                            {"穿戴", "Sword", "1", "消耗持久", "4"}}));
  Press("btnSave");
  EXPECT_EQ(Stored(kRevive).ItemCond, "2#Gem#3#0|1#Sword#1#2#4");
  // Deleting: the rows below move up; the only row left is emptied and reused.
  F().At("gridItem").value = 1;
  Press("btnDelItem");
  EXPECT_EQ(F().At("gridItem").cells[1][1], "Sword");
  Press("btnDelItem");
  EXPECT_EQ(F().At("gridItem").cells, (PageGrid{{"穿戴", "物品名称", "数量", "消耗", "持久消耗"}, {"", "", "", "", ""}}));
  Press("btnAddItem");
  F().SetText("edtItemName", "Herb");
  Press("btnItemOK");
  EXPECT_EQ(F().At("gridItem").cells.size(), 2u);
  EXPECT_EQ(F().At("gridItem").cells[1], (PageRow{"背包", "Herb", "1", "不消耗", ""}));
  // An empty durability is written empty and shows 1 again.
  Press("btnAddItem");
  F().SetText("edtItemName", "Bolt");
  F().UserSelect("cbbItemDecType", 2);
  Press("btnItemOK");
  F().ClearDialogs();
  Press("btnSave");
  ASSERT_TRUE(Texts().empty()) << Texts()[0];
  EXPECT_EQ(Stored(kRevive).ItemCond, "2#Herb#1#0|2#Bolt#1#2#");
  Press("btnCancel");
  EXPECT_EQ(F().At("gridItem").cells[2], (PageRow{"背包", "Bolt", "1", "消耗持久", "1"}));
}

TEST_F(CustomMagicConfigPageTest, AttributePopupAcceptsOnlyAnAttributeAndThreeSetPairs) {
  ShowSkill(kGuard);
  struct Case {
    const char* name;
    std::int64_t attr;                    // combo item (-1: none)
    std::vector<std::string> edits;       // edtAttrParam1, 2, 4, 5, 6, 7, 8
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"no attribute", -1, {"5", "1", "1", "1", "1", "1", ""}, false},
      {"both chances 0", 0, {"0", "0", "1", "1", "1", "1", ""}, false},
      {"both values empty", 0, {"5", "", "", "", "1", "1", ""}, false},
      {"both durations 0", 0, {"5", "", "1", "", "0", "0", ""}, false},
      {"floating id not a number", 0, {"5", "", "1", "", "1", "", "x#1"}, false},
      {"per-level chance only", 1, {"", "5", "3", "", "", "2", "9"}, true},
  };
  for (const Case& c : cases) {
    Press("btnAddAttr");
    ASSERT_TRUE(F().At("grpAttr").visible) << c.name;
    F().UserSelect("cbbAttrParam3", c.attr);
    const char* const edits[] = {"edtAttrParam1", "edtAttrParam2", "edtAttrParam4", "edtAttrParam5",
                                 "edtAttrParam6", "edtAttrParam7", "edtAttrParam8"};
    for (std::size_t i = 0; i < 7; ++i) F().SetText(edits[i], c.edits[i]);
    Press("btnAttrOK");
    EXPECT_EQ(F().At("grpAttr").visible, !c.accepted) << c.name;
    Press("btnAttrCancel");
  }
  EXPECT_EQ(F().At("gridAttr").cells, (PageGrid{{"成功几率", "每级增加几率", "属性ID", "属性值", "等级属性值", "基础时长",
                                             "等级时长", "飘字特效ID"},
                                            {"0", "5", "7.ac", "3", "0", "0", "2", "9"}}));
  Press("btnSave");
  EXPECT_EQ(Stored(kGuard).AttrParam, "0#5#7#3#0#0#2#9");
  // The item popup is refused while this one is open.
  Press("btnAddAttr");
  F().ClearDialogs();
  Press("btnAddItem");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"先关闭其他弹出框，然后再操作。"}));
  EXPECT_FALSE(F().At("grpItemAdd").visible);
}

TEST_F(CustomMagicConfigPageTest, DeletingAnAttributeRowMovesItsHiddenTailWithIt) {
  ShowSkill(kDmg);
  TControl& g = F().At("gridAttr");
  g.value = 1;  // the entry with a tail: the rows below move up without it
  Press("btnDelAttr");
  EXPECT_EQ(g.cells.size(), 3u);
  EXPECT_EQ(g.cells[1][2], "7.ac");
  Press("btnSave");
  EXPECT_EQ(Stored(kDmg).AttrParam, "1#1#7#1#1#1#1#0");
  // A tail below the deleted row moves up with its entry.
  ShowSkill(kGuard);
  TMagicCustomTable& m = MagicData()->TryGetMagicData(kGuard)->MagicCustom;
  m.AttrParam = "1#0#2#1#0#1#0#0|2#0#7#1#0#1#0#0#x#y";
  Press("btnCancel");
  g.value = 1;
  Press("btnDelAttr");
  Press("btnSave");
  EXPECT_EQ(Stored(kGuard).AttrParam, "2#0#7#1#0#1#0#0#x#y");
  Press("btnDelAttr");  // the only entry: emptied
  EXPECT_EQ(g.cells.size(), 2u);
  Press("btnSave");
  EXPECT_EQ(Stored(kGuard).AttrParam, "");
  m.AttrParam = "1#0#2#1#0#1#0#0#t";
  Press("btnCancel");
  Press("btnClear17");
  Press("btnSave");
  EXPECT_EQ(Stored(kGuard).AttrParam, "");
}

TEST_F(CustomMagicConfigPageTest, BuffListsFilterAddOnceAndRemove) {
  ShowSkill(kGuard);
  // The first emptying filled the list: every buff but the NPC ones.
  EXPECT_EQ(F().At("lstBuff").items, (PageRow{"3.Haste", "5.Stone Skin, big", "9.Rage"}));
  F().SetText("edtBuffKey", " a ");
  Press("btnSearch");
  EXPECT_EQ(F().At("lstBuff").items, (PageRow{"3.Haste", "9.Rage"}));
  F().SetText("edtBuffKey", "");
  F().SetChecked("chkBuffHideNPC", false);
  EXPECT_EQ(F().At("lstBuff").items.size(), 4u);
  Press("btnAddBuff");  // nothing selected
  EXPECT_TRUE(F().At("lstBuffSelect").items.empty());
  for (std::int64_t pick : {3, 1, 3}) {
    F().UserSelect("lstBuff", pick);
    Press("btnAddBuff");
  }
  EXPECT_EQ(F().At("lstBuffSelect").items, (PageRow{"9.Rage", "5.Stone Skin, big"}));
  Press("btnSave");
  EXPECT_EQ(Stored(kGuard).BuffParam, "9#5");
  F().UserSelect("lstBuffSelect", 0);
  Press("btnDelBuff");
  Press("btnDelBuff");  // nothing selected any more
  EXPECT_EQ(F().At("lstBuffSelect").items, (PageRow{"5.Stone Skin, big"}));
  Press("btnClear18");
  Press("btnSave");
  EXPECT_EQ(Stored(kGuard).BuffParam, "");
}

// Each effect page explains how its values count (static notes on the page).
TEST_F(CustomMagicConfigPageTest, EffectPagesShowTheirNotes) {
  const std::string chance = "实际成功几率：成功几率+等级增加几率*技能等级";
  const std::string lasting = "实际时长：基础时长-等级增加时长*技能等级，超过最大时长以最大时长为限";
  const std::string grows = "实际时长：基础时长+等级增加时长*技能等级";
  struct Case {
    const char* page;
    std::vector<std::string> notes;
  };
  const std::vector<Case> cases = {
      {"tsMapEvent", {"实际间隔=伤害间隔-等级减少间隔*技能等级", lasting}},
      {"tsGreenPoison", {chance, "实际点数：点数+等级增加点数*技能等级", lasting}},
      {"tsRedPoison", {chance, "实际点数：10+5*技能等级", lasting}},
      {"tsParalysis", {chance, lasting}},
      {"tsZeroMAC", {chance, lasting}},
      {"tsSuckHP", {chance, "实际吸HP比例：吸HP比例+等级增加比例*技能等级"}},
      {"tsSuckMP", {chance, "实际MP比例：吸MP比例+等级增加比例*技能等级"}},
      {"tsPush", {chance}},
      {"tsRevival", {chance, "实际恢复HP/MP比例：HP/MP恢复+等级增加恢复*技能等级"}},
      {"tsBlueBlood", {chance, grows}},
      {"tsMagicShield", {chance, "实际魔法盾：基础等级+等级增加*技能等级", grows}},
      {"tsDurance", {chance, "实际时长：基础时长+等级增加时长*技能等级，超过最大时长以最大时长为限"}},
      {"tsSpaceMove", {chance}},
      {"tsRecall", {"实际等级：基础等级+等级提升*技能等级"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    for (const auto& ctl : F().Controls())
      if (ctl->kind == TCtlKind::Label && ctl->parent == c.page) {
        std::string rest = ctl->caption;
        for (std::size_t at; (at = rest.find('\n')) != std::string::npos; rest.erase(0, at + 1))
          notes.push_back(rest.substr(0, at));
        notes.push_back(rest);
      }
    EXPECT_EQ(notes, c.notes) << c.page;
  }
}

TEST_F(CustomMagicConfigPageTest, ClearButtonsEmptyTheirPageAndTheNextSkillShowsItsOwn) {
  ShowSkill(kGuard);
  F().SetText("edtParam131", "9");
  Press("btnClear13");
  for (const char* e : {"edtParam131", "edtParam132", "edtParam133", "edtParam134", "edtParam135", "edtParam136"})
    EXPECT_EQ(Text(e), "") << e;
  EXPECT_EQ(F().At("tsMagicShield").caption, "魔法盾*");  // the mark stays
  Press("btnClear0");
  EXPECT_EQ(Value("cbbEveryEffect0"), -1);
  ShowSkill(kGuard);
  EXPECT_EQ(Text("edtParam132"), "5");
  ShowSkill(kDmg);
  EXPECT_EQ(Text("edtParam132"), "");
  EXPECT_EQ(F().At("tsMagicShield").caption, "魔法盾");
}

TEST_F(CustomMagicConfigPageTest, AMissingAttributeSheetKeepsTypedIds) {
  FreeMagicCatalogues();
  CreateMagicCatalogues();
  std::filesystem::remove(env.Data() / kAttrSheet);
  form->Closed();
  form = MakeCustomMagicForm();
  form->BeginRequest("tester");
  form->Open();
  EXPECT_TRUE(AttrData()->m_boNoData);
  EXPECT_FALSE(F().At("cbbAttrParam3").visible);
  ShowSkill(kDmg);
  EXPECT_EQ(F().At("gridAttr").cells[3][2], "55");
  Press("btnAddAttr");
  F().SetText("edtAttrParam3", "42");
  for (const char* e : {"edtAttrParam1", "edtAttrParam4", "edtAttrParam6"}) F().SetText(e, "1");
  Press("btnAttrOK");
  Press("btnSave");
  EXPECT_EQ(Stored(kDmg).AttrParam, "10#0#2#5#1#1000#0#7#tail|1#1#7#1#1#1#1#0|0#5#55#1#1#1#1#0|1#0#42#1#0#1#0#");
  if (!m_madeCatalogues) {  // leave the catalogues as they were found
    FreeMagicCatalogues();
    CreateMagicCatalogues();
  }
}

// 加载技能 prepares the attribute pick list again: an attribute sheet that
// could not be read at the opening is taken up once it reads.
TEST_F(CustomMagicConfigPageTest, LoadingAgainTakesUpAnAttributeSheetThatReadsNow) {
  FreeMagicCatalogues();
  CreateMagicCatalogues();
  {
    std::ofstream bad(env.File(kAttrSheet), std::ios::binary | std::ios::trunc);
    bad << "not a workbook";
  }
  form->Closed();
  form = MakeCustomMagicForm();
  form->BeginRequest("tester");
  form->Open();
  EXPECT_FALSE(AttrData()->m_boNoData);
  EXPECT_TRUE(F().At("cbbAttrParam3").items.empty());
  env.Write(kAttrSheet, {{{1, 2.0}, {2, Txt("hp")}}, {{1, 7.0}, {2, Txt("ac")}}});
  Press("mniLoad");
  EXPECT_EQ(F().At("cbbAttrParam3").items, (PageRow{"2.hp", "7.ac"}));
  EXPECT_TRUE(F().At("cbbAttrParam3").visible);
  if (!m_madeCatalogues) {  // leave the catalogues as they were found
    FreeMagicCatalogues();
    CreateMagicCatalogues();
  }
}

TEST_F(CustomMagicConfigPageTest, BadInputIsRefusedNamingPageAndControlAndTheSheetsStayByteIdentical) {
  struct Case {
    int id;
    const char* control;  // an edit, "gridItem" (row 1, column 2) or "cbbCMType" (no choice)
    std::string text;
    std::string first;
  };
  const std::string page = "自定义配置（cfg_magiccustom.xls）：";
  const std::string badText = " 不能含有控制字符、\"#\"或\"|\"";
  const std::vector<Case> cases = {
      {kDmg, "edtAttRangeID", "12a", page + "自定义攻击范围编号：         （编号在Quarn-工具-自定义技能攻击范围设置） 不是有效的数值"},
      {kDmg, "edtFailHint", "a#b", page + "释放失败提示" + badText},
      {kDmg, "edtCloseHint", "a\nb", page + "技能关闭提示" + badText},
      {kDmg, "edtNum", "", page + "目标-目标数量： 不是有效的数值"},
      {kDmg, "edtParam142", "7x", page + "禁锢-等级增加几率：          % 不是有效的数值"},
      {kDmg, "gridItem", "two", page + "释放物品条件:1:2 不是有效的数值"},
      {kCall, "edtParam161", "Gh|oul", page + "召唤-召唤怪物名称：" + badText},
      {kField, "edtParam03", "1 0", page + "地图事件-伤害间隔：              毫秒 不是有效的数值"},
      // Without a mode the server's loader would skip the row.
      {kDmg, "cbbCMType", "", page + "技能模式： 未选择"},
  };
  const std::string before = env.Bytes(kMagicCustomSheet);
  for (const Case& c : cases) {
    ShowSkill(c.id);
    F().ClearDialogs();
    if (std::string(c.control) == "gridItem")
      F().SetCell("gridItem", 1, 2, c.text);
    else if (std::string(c.control) == "cbbCMType")
      F().SetValue("cbbCMType", -1);
    else
      F().SetText(c.control, c.text);
    Press("btnSave");
    EXPECT_EQ(Texts(), (std::vector<std::string>{c.first, "magiccustom表数据出错！"})) << c.control;
  }
  // Nothing was copied, not even the basic page.
  F().SetText("edtMagName", "Renamed");
  F().SetText("edtAttRangeID", "x");
  Press("btnSave");
  EXPECT_EQ(MagicData()->TryGetMagicData(kField)->Magic.MagName, "Field");
  EXPECT_EQ(env.Bytes(kMagicCustomSheet), before);
}

// Editor -> sheet -> the server's custom magic loader: every "#" field
// with empty members loads as the page shows it.
TEST_F(CustomMagicConfigPageTest, TheServersLoaderReadsWhatThePageWrote) {
  // An item condition added as 不消耗 beside the stored ones.
  ShowSkill(kDmg);
  Press("btnAddItem");
  F().SetText("edtItemName", "Ore");
  F().UserSelect("cbbItemDecType", 0);
  Press("btnItemOK");
  Press("btnSave");
  // The consumption each condition row shows (the items the server knows).
  std::vector<std::pair<std::string, std::string>> shownUse;
  for (std::size_t r = 1; r < F().At("gridItem").cells.size(); ++r)
    shownUse.emplace_back(F().At("gridItem").cells[r][1], F().At("gridItem").cells[r][3]);
  for (int id : {kDmg, kCall, kJump, kField, kGuard, kRevive}) ShowAndSave(id);
  TItemMagange items;
  {
    auto tables = std::make_unique<TItemTables>();
    std::int32_t idx = 100;
    for (const char* name : {"Apple", "Sword", "Gem", "Herb", "Ore"}) {
      auto d = std::make_unique<TItem>();
      d->nIdx = ++idx;
      d->Name = name;
      tables->m_ItemList.add(std::move(d));
    }
    items.Publish(std::move(tables));
  }
  SetItemManager(&items);
  CreateDelayFreeList();
  CustomMagicManager().SetCustomMagicList(nullptr);
  {
    TFrmDB db{TFrmDBLinks{}};
    db.LoadCustomMagicDB();
    const TCustomMagic* dmg = CustomMagicManager().Find(kDmg);
    ASSERT_NE(dmg, nullptr);
    EXPECT_EQ(dmg->MagicTip[0].sTip, "");  // the empty success hint
    EXPECT_TRUE(dmg->MagicTip[0].bEnable);
    EXPECT_EQ(dmg->MagicTip[1].sTip, "fail");
    EXPECT_FALSE(dmg->MagicTip[1].bEnable);
    EXPECT_EQ(dmg->TargetParam[0], 3);
    EXPECT_EQ(dmg->TargetParam[1], 4);
    EXPECT_EQ(dmg->TargetParam[2], 1);
    EXPECT_EQ(dmg->TargetParam[3], 20);
    EXPECT_FALSE(dmg->boUseInSafe);
    EXPECT_TRUE(dmg->boUseInCityWar);
    EXPECT_TRUE(dmg->boWarriorMagic);
    EXPECT_EQ(dmg->nAttRangeID, 12);
    // Play consumes what the page shows consumed, and nothing it shows kept.
    ASSERT_TRUE(dmg->MagicItem.has_value());
    std::vector<std::pair<std::string, std::string>> playUse;
    for (const TCMagicItem& it : *dmg->MagicItem)
      playUse.emplace_back(items.GetStdItemName(it.nItemId), it.nUseType == 1 ? "消耗物品" : it.nUseType == 2 ? "消耗持久" : "?");
    std::erase_if(shownUse, [](const auto& row) { return row.second == "不消耗"; });
    EXPECT_EQ(playUse, shownUse);
    EXPECT_EQ(shownUse.size(), 4u);
    ASSERT_TRUE(dmg->AddEffect.has_value());
    std::map<int, std::vector<std::int32_t>> effects;
    std::vector<std::int32_t> attrIds;
    for (const TCMagicEffect& e : *dmg->AddEffect) {
      effects[e.nTypeID] = e.nParam;
      if (e.nTypeID == CME_Attr) attrIds.push_back(e.nParam[2]);
    }
    EXPECT_EQ(effects[CME_GreenPoison], (std::vector<std::int32_t>{10, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(effects[CME_Ice], (std::vector<std::int32_t>{30, 0, 5, 6, 7}));  // the empty per-level chance
    EXPECT_EQ(effects[CME_SuckHP], (std::vector<std::int32_t>{5, 1, 10, 2, 2}));
    EXPECT_EQ(attrIds, (std::vector<std::int32_t>{2, 7}));
    EXPECT_EQ(effects[CME_Attr], (std::vector<std::int32_t>{1, 1, 7, 1, 1, 1, 1, 0}));
    EXPECT_EQ(effects.count(CME_Push), 0u);
    ASSERT_TRUE(dmg->cmBuffID.has_value());
    EXPECT_EQ(*dmg->cmBuffID, (std::vector<std::int32_t>{5, 3}));

    const TCustomMagic* call = CustomMagicManager().Find(kCall);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->nTargetType, 2);
    ASSERT_TRUE(call->cmRecall.has_value());
    EXPECT_EQ(call->cmRecall->sMonName, "Ghoul");
    EXPECT_EQ(call->cmRecall->nLevelBase, 1);  // empty: the default
    EXPECT_EQ(call->cmRecall->nLevelExt, 3);

    const TCustomMagic* field = CustomMagicManager().Find(kField);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->cmMapEffect.has_value());
    EXPECT_EQ(field->cmMapEffect->nEffectId, 0);
    EXPECT_EQ(field->cmMapEffect->nIntervalBase, 1000);  // empty: the default, later fields in place
    EXPECT_EQ(field->cmMapEffect->nRunTimeBase, 3000);
    EXPECT_EQ(field->TargetParam[1], 2);

    const TCustomMagic* jump = CustomMagicManager().Find(kJump);
    ASSERT_NE(jump, nullptr);
    ASSERT_TRUE(jump->AddEffect.has_value());
    EXPECT_EQ((*jump->AddEffect)[0].nParam[0], 6);
    EXPECT_EQ((*jump->AddEffect)[0].nParam[3], 4);
    EXPECT_EQ(jump->TargetParam[0], 5);

    const TCustomMagic* guard = CustomMagicManager().Find(kGuard);
    ASSERT_NE(guard, nullptr);
    ASSERT_TRUE(guard->cmMapEffect.has_value());
    EXPECT_EQ(guard->cmMapEffect->nRunTimeMax, 6000);
    EXPECT_FALSE(guard->cmMapEffect->bCreateInSafe);
    EXPECT_TRUE(guard->cmMapEffect->bCreateInCityWar);
  }
  CustomMagicManager().SetCustomMagicList(nullptr);
  DestroyDelayFreeList();
  SetItemManager(nullptr);
}


// Over the console's endpoints: an effect page the skill's mode does not
// use has no tab and cannot be opened, its boxes refuse edits in the
// console's language, and the number boxes keep only the digits typed
// (the monster name of 召唤 takes any text).
TEST_F(CustomMagicConfigPageTest, UnusedEffectPagesStayClosedAndNumberBoxesTakeDigitsOnly) {
  RegisterAdminForm({"custommagic-pages", "自定义技能配置", "", [] { return MakeCustomMagicForm(); }, false});
  TAdminReply r = AdminFormRequest("open", R"({"form":"custommagic-pages"})", "tester");
  ASSERT_EQ(r.status, 200) << r.body;
  const nlohmann::json base = {{"form", "custommagic-pages"}, {"lease", nlohmann::json::parse(r.body)["lease"]}};
  auto ask = [&](const char* op, nlohmann::json extra) {
    nlohmann::json b = base;
    b.update(extra);
    return AdminFormRequest(op, b.dump(), "tester");
  };
  ASSERT_EQ(ask("page", {{"control", "pgcMagic"}, {"index", 0}}).status, 200);
  ask("change", {{"control", "selMagicC"}, {"value", 0}});
  ASSERT_EQ(ask("press", {{"control", "btnCancel"}}).status, 200);
  TForm& f = AdminFormModel("custommagic-pages")->Form();
  ASSERT_EQ(f.At("cbbCMType").value, 0);  // the mode-1 skill
  ASSERT_EQ(ask("page", {{"control", "pgcCM"}, {"index", 2}}).status, 200);
  const auto& pages = f.At("pgcAttr").items;
  const auto revival = std::find(pages.begin(), pages.end(), "tsRevival") - pages.begin();
  const std::string shown = f.ActivePage("pgcAttr");
  ASSERT_FALSE(f.At("tsRevival").visible);
  TAdminReply page = ask("page", {{"control", "pgcAttr"}, {"index", revival}});
  EXPECT_EQ(page.status, 409);
  EXPECT_EQ(nlohmann::json::parse(page.body)["error"], "“复活” 页当前不显示, 不能打开");
  EXPECT_EQ(f.ActivePage("pgcAttr"), shown);
  TAdminReply typed = ask("change", {{"control", "edtParam111"}, {"value", "5"}});
  EXPECT_EQ(typed.status, 409);
  EXPECT_EQ(nlohmann::json::parse(typed.body)["error"], "“成功几率： %” 当前不显示或不可用, 没有修改");
  ASSERT_EQ(shown, "tsGreenPoison");
  TAdminReply digits = ask("change", {{"control", "edtParam12"}, {"value", "1a2-b3 "}});
  ASSERT_EQ(digits.status, 200) << digits.body;
  EXPECT_EQ(f.At("edtParam12").text, "123");
  bool told = false;
  const nlohmann::json answer = nlohmann::json::parse(digits.body);
  for (const auto& c : answer["changed"])
    if (c["name"] == "edtParam12") told = c["text"] == "123" && c["digitsOnly"] == true;
  EXPECT_TRUE(told) << digits.body;
  for (const char* box : {"edtDis", "edtItemCount", "edtAttrParam8", "edtEffectType", "edtDelayShowHP"})
    EXPECT_TRUE(f.At(box).digitsOnly) << box;
  for (const char* box : {"edtParam161", "edtMagName", "edtActRate", "edtSuccessHint", "edtAttRangeID"})
    EXPECT_FALSE(f.At(box).digitsOnly) << box;
  AdminFormRequest("close", base.dump(), "tester");
}

}  // namespace
}  // namespace quarn::magicedit
