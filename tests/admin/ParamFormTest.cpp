// The parameter form frame and its first forms: opening never marks, live
// stores, marks by settings group (a Save keeps other groups marked), the
// page question, emptied boxes, Save checks, and the game (environment
// page), action speed, monster and performance forms; the endpoints'
// answers for them.
#include <gtest/gtest.h>

#include "admin/ParamFormKit.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "admin/console/AdminConsole.h"
#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "admin/paramform/function/FunctionConfigForm.h"
#include "admin/paramform/game/GameConfigForm.h"
#include "config/ConfigRegistry.h"
#include "config/ConfigStore.h"
#include "engine/console/ConsoleRoutes.h"
#include "engine/drops/MonDrops.h"
#include "engine/user/LinkSettings.h"
#include "engine/user/UserEngine.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using json = nlohmann::json;
using G = TGameConfig;

std::unique_ptr<TParamForm> MakeForm(const std::string& id) {
  std::unique_ptr<IAdminForm> f;
  if (id == "game") f = MakeGameConfigForm();
  if (id == "monster") f = MakeMonsterConfigForm();
  if (id == "srvvalue") f = MakeServerValueForm();
  if (id == "actionspeed") f = MakeActionSpeedForm();
  if (id == "function") f = MakeFunctionConfigForm();
  if (id == "itemset") f = MakeItemSetForm();
  if (id == "hero") f = MakeHeroForm();
  if (id == "pets") f = MakePetsForm();
  if (id == "dummy") f = MakeDummyForm({});
  return std::unique_ptr<TParamForm>(dynamic_cast<TParamForm*>(f.release()));
}
constexpr const char* kForms[] = {"game", "monster", "srvvalue", "actionspeed", "function"};

class ParamFormTest : public ::testing::Test {
 protected:
  void SetUp() override { g_DataConfig.Create(dir.path().string()); }
  void TearDown() override { g_DataConfig.SetPublishHook({}); }

  template <typename F>
  static void Edit(F edit) {
    ASSERT_TRUE(g_DataConfig.Modify(edit));
  }
  static std::set<std::string> GroupKeys(std::initializer_list<TConfigType> groups) {
    std::set<std::string> keys;
    for (TConfigType g : groups)
      for (const TCfgSaveRef& s : TConfigRegistry::Instance().Group(g)) keys.insert(s.ref.name);
    return keys;
  }
  static bool NoSaveEnabled(TParamForm& f) {
    for (const std::string& b : f.SaveButtonNames())
      if (f.Form().At(b).enabled) return false;
    return true;
  }
  static bool AllSavesEnabled(TParamForm& f) {
    for (const std::string& b : f.SaveButtonNames())
      if (!f.Form().At(b).enabled) return false;
    return true;
  }

  test::TempDir dir;
};

// The 48 groups in order; each form's Save buttons write exactly the rows
// of the table for that form, no built form writes another group, and no
// form writes the three groups that have no button.
TEST_F(ParamFormTest, EveryGroupIsReachedByItsSaveButtonsAndByNoOther) {
  std::set<int> seen;
  for (const TParamGroupRow& r : ParamGroupTable()) seen.insert(r.group);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kConfigTypeCount));
  for (TConfigType g : {nMonSay, nMagicSkill, nSpiritEffects})
    for (const TParamGroupRow& r : ParamGroupTable())
      if (r.group == g) EXPECT_EQ(r.form, nullptr) << r.groupName;
  EXPECT_STREQ(ParamGroupName(nMonOption), "nMonOption");

  for (const char* id : kForms) {
    auto form = MakeForm(id);
    ASSERT_NE(form, nullptr) << id;
    std::multiset<std::string> fromButtons, fromTable;
    for (const std::string& b : form->SaveButtonNames())
      for (TConfigType g : form->GroupsOfButton(b)) fromButtons.insert(b + ":" + ParamGroupName(g));
    for (const TParamGroupRow& r : ParamGroupTable())
      if (r.form && std::string(r.form) == id) fromTable.insert(std::string(r.button) + ":" + r.groupName);
    EXPECT_EQ(fromButtons, fromTable) << id;
    // Each bound control marks groups of its own form only: of the groups
    // that hold its field and its form writes, those its page's Save
    // writes, or all of them when that Save writes none.
    std::set<TConfigType> formGroups;
    for (const std::string& b : form->SaveButtonNames())
      for (TConfigType g : form->GroupsOfButton(b)) formGroups.insert(g);
    const TForm& m = form->Form();
    for (const auto& c : m.Controls()) {
      const TParamControl* bound = form->Bound(c->name);
      if (!bound || !bound->field.addr) continue;
      const auto& marks = form->MarksOf(c->name);
      EXPECT_FALSE(marks.empty()) << id << " " << c->name;
      for (TConfigType g : marks) EXPECT_TRUE(formGroups.count(g)) << id << " " << c->name;
      std::set<TConfigType> page;
      for (const TControl* p = c.get(); p && page.empty(); p = p->parent.empty() ? nullptr : m.Find(p->parent))
        if (p->kind == TCtlKind::Page)
          for (const std::string& b : form->SaveButtonNames())
            if (m.Find(b)->parent == p->name)
              for (TConfigType g : form->GroupsOfButton(b)) page.insert(g);
      std::set<TConfigType> field, own;
      for (TConfigType g : SettingGroupsOf(bound->field))
        if (formGroups.count(g)) (page.count(g) ? own : field).insert(g);
      field.insert(own.begin(), own.end());
      if (!field.empty())
        EXPECT_EQ(std::set<TConfigType>(marks.begin(), marks.end()), own.empty() ? field : own) << id << " " << c->name;
    }
  }
  EXPECT_EQ(MakeForm("game")->SaveButtonNames().size(), 20u);
  // A Save button whose form and name the table does not know is refused.
  struct TOdd : TParamForm {
    TOdd() : TParamForm("game", "x") {
      static constexpr TParamSaveButton kOdd[] = {{"ButtonNope", ""}};
      AddSaveButtons(kOdd);
    }
  };
  EXPECT_THROW(TOdd{}, std::invalid_argument);
}

// Per form: opening fills, marks nothing and changes no live value; an
// edit stores at once and enables every Save button; the Save writes
// exactly its group's keys and clears the mark.
TEST_F(ParamFormTest, EditIsLiveAndSaveWritesExactlyItsGroup) {
  const struct {
    const char* form;
    const char* control;
    std::int64_t value;
    std::int64_t (*field)(const G&);
    std::int64_t stored;
    const char* button;
    TConfigType group;
    const char* key;
  } cases[] = {
      {"game", "EditShowLineNoticeTime", 20, [](const G& c) -> std::int64_t { return c.dwShowLineNoticeTime; }, 20000,
       "ButtonGeneralSave", nEnvironmentSet, "ShowLineNoticeTime=20000"},
      {"game", "CheckBoxHumanVar", 1, [](const G& c) -> std::int64_t { return c.boBFHumanToKF; }, 1,
       "ButtonGeneralSave", nEnvironmentSet, "BFHumanToKF=1"},
      {"monster", "EditMonOneDropGoldCount", 500, [](const G& c) -> std::int64_t { return c.nMonOneDropGoldCount; },
       500, "ButtonGeneralSave", nMonSet, "MonOneDropGoldCount=500"},
      {"srvvalue", "EditZenMonTime", 300, [](const G& c) -> std::int64_t { return c.dwRegenMonstersTime; }, 300,
       "BitBtn1", nSrvValueSet, "RegenMonstersTime=300"},
      {"actionspeed", "EditRunMagicIntervalTime", 1500,
       [](const G& c) -> std::int64_t { return c.dwRunMagicIntervalTime; }, 1500, "ButtonSave", nCombinationSpeedSet,
       "RunMagicIntervalTime=1500"},
  };
  for (const auto& c : cases) {
    test::TempDir own;
    g_DataConfig.Create(own.path().string());
    auto form = MakeForm(c.form);
    const TGameConfig* before = g_DataConfig.Get();
    form->Open();
    EXPECT_EQ(g_DataConfig.Get(), before) << c.form << ": opening published a copy";
    EXPECT_FALSE(form->boModValued()) << c.form;
    EXPECT_TRUE(NoSaveEnabled(*form)) << c.form;
    form->Form().SetValue(c.control, c.value);
    EXPECT_EQ(c.field(*g_DataConfig), c.stored) << c.control;
    EXPECT_TRUE(form->boModValued());
    EXPECT_TRUE(AllSavesEnabled(*form)) << c.form;
    EXPECT_FALSE(std::filesystem::exists(own / "!Setup.txt"));
    form->Form().At(c.button).onClick();
    EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
    const std::string setup = own.Read("!Setup.txt");
    EXPECT_NE(setup.find(c.key), std::string::npos) << setup;
    std::set<std::string> keys;
    for (const char* file : {"!Setup.txt", "String.ini"}) {
      std::istringstream in(own.Read(file));
      std::string line;
      while (std::getline(in, line))
        if (auto eq = line.find('='); eq != std::string::npos) keys.insert(line.substr(0, eq));
    }
    EXPECT_EQ(keys, GroupKeys({c.group})) << c.form;
    EXPECT_FALSE(form->boModValued());
    EXPECT_TRUE(NoSaveEnabled(*form));
  }
  g_DataConfig.Create(dir.path().string());
}

// A form whose two pages each have a Save button and a bound control:
// the environment check box (nEnvironmentSet) and the gold pile of the
// drop page (nMonSet), with or without the page question.
class TTwoPageForm : public TParamForm {
 public:
  explicit TTwoPageForm(bool guard) : TParamForm("game", "two pages") {
    static constexpr TParamPage kPages[] = {{"GeneralSheet", "环境设置"}, {"TabSheet14", "爆率设置"}};
    static constexpr TParamControl kControls[] = {
        {.name = "CheckBoxShowMakeItemMsg", .kind = TCtlKind::Check, .parent = "GeneralSheet",
         .field = SettingField<&G::boShowMakeItemMsg>("boShowMakeItemMsg")},
        {.name = "EditGold", .kind = TCtlKind::Spin, .parent = "TabSheet14",
         .field = SettingField<&G::nMonOneDropGoldCount>("nMonOneDropGoldCount"), .min = 1, .max = 99999999},
    };
    static constexpr TParamSaveButton kSaves[] = {{"ButtonGeneralSave", "GeneralSheet"}, {"btnMonItem", "TabSheet14"}};
    AddPages("GameConfigControl", "", kPages, guard, true);
    AddControls(kControls);
    AddSaveButtons(kSaves);
  }
};

TEST_F(ParamFormTest, PageQuestionNoKeepsThePageYesKeepsTheEditsLiveButUnmarked) {
  TTwoPageForm form(true);
  form.Open();
  TForm& f = form.Form();
  // No edit: the page changes without a question.
  EXPECT_TRUE(f.UserSelectPage("GameConfigControl", 1));
  EXPECT_TRUE(f.UserSelectPage("GameConfigControl", 0));
  f.SetChecked("CheckBoxShowMakeItemMsg", true);
  ASSERT_TRUE(g_DataConfig->boShowMakeItemMsg);
  EXPECT_FALSE(f.UserSelectPage("GameConfigControl", 1));
  ASSERT_EQ(f.Dialogs().size(), 1u);
  EXPECT_EQ(f.Dialogs()[0].text, "参数设置已经被修改，是否确认不保存修改的设置？");
  EXPECT_EQ(f.Dialogs()[0].caption, "确认信息");
  ASSERT_TRUE(f.Answer(f.Dialogs()[0].id, false));
  EXPECT_EQ(f.ActivePage("GameConfigControl"), "GeneralSheet");
  EXPECT_TRUE(form.GroupMarked(nEnvironmentSet));
  EXPECT_TRUE(AllSavesEnabled(form));
  EXPECT_FALSE(f.UserSelectPage("GameConfigControl", 1));
  ASSERT_TRUE(f.Answer(f.Dialogs()[0].id, true));
  EXPECT_EQ(f.ActivePage("GameConfigControl"), "TabSheet14");
  EXPECT_FALSE(form.boModValued());
  EXPECT_TRUE(NoSaveEnabled(form));
  EXPECT_TRUE(g_DataConfig->boShowMakeItemMsg);  // in force, unsaved
  EXPECT_FALSE(std::filesystem::exists(dir / "!Setup.txt"));
  // The operator chose not to save: the store drops the mark too, and the
  // next opening comes up clean.
  EXPECT_FALSE(g_DataConfig.Unsaved(nEnvironmentSet));
  TTwoPageForm again(true);
  again.Open();
  EXPECT_FALSE(again.boModValued());
}

// A Save clears the marks of its own group only: the other page's edit
// stays marked, its Save buttons enabled, and it is written by its own Save.
TEST_F(ParamFormTest, SaveOfOnePageKeepsTheOtherPageMarked) {
  TTwoPageForm form(false);
  form.Open();
  TForm& f = form.Form();
  f.SetChecked("CheckBoxShowMakeItemMsg", true);
  ASSERT_TRUE(f.UserSelectPage("GameConfigControl", 1));
  f.SetValue("EditGold", 777);
  EXPECT_TRUE(form.GroupMarked(nEnvironmentSet));
  EXPECT_TRUE(form.GroupMarked(nMonSet));
  f.At("btnMonItem").onClick();
  EXPECT_NE(dir.Read("!Setup.txt").find("MonOneDropGoldCount=777"), std::string::npos);
  EXPECT_EQ(dir.Read("!Setup.txt").find("ShowMakeItemMsg"), std::string::npos);
  EXPECT_FALSE(form.GroupMarked(nMonSet));
  EXPECT_TRUE(form.GroupMarked(nEnvironmentSet));
  EXPECT_TRUE(form.boModValued());
  EXPECT_TRUE(AllSavesEnabled(form));
  f.At("ButtonGeneralSave").onClick();
  EXPECT_NE(dir.Read("!Setup.txt").find("ShowMakeItemMsg=1"), std::string::npos);
  EXPECT_FALSE(form.boModValued());
  EXPECT_TRUE(NoSaveEnabled(form));
}

// The environment page: what the opening shows for stored values, the
// broadcast switch's enabling, the prefix's trim and cut.
// A number box's unit is the text right after it (minutes and seconds,
// percents, the rest of a sentence around the box): a label of its own in
// the same group, shown and hidden with the box; a box with words before
// and after it keeps the first as its caption; the quality bounds of a
// death-drop grade read "品质：" low " - " high.
TEST_F(ParamFormTest, NumberBoxesShowTheirUnitRightAfterThem) {
  struct TUnitCase {
    const char* form;
    const char* box;
    const char* caption;
    const char* unit;
  };
  const TUnitCase cases[] = {
      {"game", "SpinEditBindTime", "未成年踢出时间：", "分"},
      {"game", "EditLevelUpBatch", "可以连续升:", "级"},
      {"game", "EditSaveHumanRcdTime", "时长:", "分"},
      {"game", "EditMakeGhostTime", "死尸:", "秒"},
      {"game", "EditHumanFreeDelayTime", "时长:", "分"},
      {"game", "seEditStartCastleWarDays", "天数:", "天"},
      {"game", "seEditStartCastlewarTime", "时间:", "点"},
      {"game", "seEditFreeFightFlagTime", "时间:", "分"},
      {"game", "Quarn_TimeControl_CaptureDuration", "时间:", "秒"},
      {"game", "EditSayMsgTime", "发送间隔", "秒"},
      {"game", "seGuildChatTime", "时间间隔:", "秒"},
      {"game", "edtAntiRobot", "超时间隔:", "秒"},
      {"game", "seWorldSayTime", "时间:", "秒"},
      {"game", "EditDecPkPointTime", "间隔时间:", "秒"},
      {"game", "seCurseRate", "PK武器加诅咒机率:", "%"},
      {"game", "seTaoToWiz", "道士 - 法师:", "%"},
      {"game", "EditDealOKTime", "确认交易:", "秒"},
      {"game", "seDealLv", "交易等级：", "级"},
      {"game", "seHealthTick", "恢复间隔:", "毫秒"},
      {"game", "seGroupKillMonDis", "组队杀怪", "格内获得经验"},
      {"game", "EditGuildExpRate", "人物获得", "万经验增加1 点行会经验"},
      {"game", "seBagQualityDropRedRate4", "", "‱"},
      {"game", "seEquipQualityLow3", "品质：", nullptr},  // then " - " and the high bound
      {"game", "seEquipQualityHigh3", " - ", nullptr},
      {"game", "seHumBagMaxDropCount", "人物死亡最多背包掉落", "物品"},
      {"game", "seDropPlayLevel", "", "级以下玩家死亡不掉落物品"},
      {"game", "seDieToHomeMinu", "", "分钟回城"},
      {"game", "seQDRDieToHomeMinu", "", "秒传送尸体"},
      {"game", "EdtQSRate", "自然比例", "%"},
      {"game", "seEditMonDropRate", "物品爆率:", "倍"},
      {"game", "seWizLevel_Mc", "每", "级增加 1 -  "},
      {"game", "seWiz_Mc", "", "自然"},
      {"game", "EditHumLevelAbil", "", "级后生效"},
      {"game", "seGrayPosionDura", "灰色药粉少于", "次"},
      {"game", "seClearMonTime", "清怪时长:", "分"},
      {"function", "seqxhp", "当HP低于", "% 时开启，间隔"},
      {"function", "seqxhpdelay", "", "毫秒"},
      {"function", "EditReNewNameColorTime", "间隔:", "秒"},
      {"function", "SpeReLevel", "从第", "转开始"},
      {"function", "seBBMutinyTime", "", "小时后叛变"},
      {"function", "EditUPgradeWeaponGetBackTime", "所需时间:", "秒"},
      {"function", "EditClearExpireUpgradeWeaponDays", "过期时间:", "天"},
      {"function", "seMINE2StoneRate_1", "挖到机率:", "/ 矿石因子"},
      {"function", "seMINE2StoneRate_3", "挖到机率:", "/ 矿石因子"},
      {"function", "edtMINE2Stone_4", "紫水晶", "挖到机率: 剩余/ 矿石因子"},
      {"function", "seMINE2StoneNum", "同坐标挖出", " 矿石后间隔"},
      {"function", "seMINE2StoneCDTime", "", "秒后允许挖出"},
      {"function", "seluckmax", "", "点幸运时人物最佳攻击状态"},
      {"function", "EditSpiritMutinyTime", "CD间隔时长:", "秒"},
      {"function", "SpEditKillByMon", "被怪物打死祈祷随机消失", "件"},
      {"function", "SpEditKillByHum", "被玩家打死祈祷随机消失", "件"},
      {"srvvalue", "ESendBlock", "数据块大小:", "B"},
      {"srvvalue", "ECheckBlock", "自检数据块:", "B"},
      {"srvvalue", "EAvailableBlock", "保留数据块:", "B"},
      {"srvvalue", "EGateLoad", "负载测试:", "KB"},
      {"function", "sePaimaiRate", "拍卖行税率：", "%"},
      {"function", "sePaimaiEndTime", "下架时间", "分"},
      {"function", "sePaimaiShowTime", "展示时间", "秒"},
      {"function", "sePaiMaiProtectTime", "保护竞价期:", "秒"},
      {"function", "sePaiMaiExtendTime", "竞拍延长期:", "秒"},
      {"function", "seBaiTanRate", "摆摊税率：", "%"},
      {"function", "EditGuildStorageBackRate", "行会仓库兑换倍率", "%"},
      {"function", "edtGuildMasterOffTime", "离线", "天开启弹劾会长"},
      {"function", "edtGuildRevoltTime", "弹劾", "小时生效"},
      {"function", "seEditGuildWarTime", "行会战时长:", "分"},
      {"function", "seQuitGuildCD", "退出行会间隔CD：", "秒"},
      {"function", "seKickGuildCD", "踢出行会间隔CD：", "秒"},
      {"function", "seLowLv", "起始等级：", "级"},
      {"function", "seHighLv", "最高等级：", "级"},
      {"function", "seEveryHour", "", "点"},
      {"function", "seEveryTime", "", "分"},
      {"function", "seHour", "", "小时"},
      {"function", "seEditStonCoolTime", "冷却时间:", "秒"},
      {"function", "seEditAddDecMPPower", "增加蓝耗比例:", "%"},
      {"itemset", "EditAttackPosionTime", "麻痹时间:", "秒"},
      {"itemset", "EditUserMoveTime", "使用间隔:", "秒"},
      {"itemset", "edtEquipAddValueRate0", "几率", "%"},
      {"itemset", "edtMonEquipAddValueRate5", "几率", "%"},
      {"itemset", "EditFTValue", "倍数:", "/100"},
      {"itemset", "sePhyBjPower", "物理倍数:", "/100"},
      {"itemset", "seMagBjPower", "魔法倍数:", "/100"},
      {"dummy", "SpinLoginTime", "登陆间隔：", "秒"},
      {"hero", "EditHeroNextHitTime_Warr", "战士:", "毫秒"},
      {"hero", "EditHeroWalkSpeed_Taos", "道士:", "毫秒"},
      {"hero", "EditHeroGainExpRate", "英雄获取杀怪经验:", "%"},
      {"hero", "EditHeroGainExpRate2", "英雄获取其他经验:", "%"},
      {"hero", "EditSkillWWPowerRate", "倍数:", "/100"},
      {"hero", "EditSkillZZPowerRate", "倍数:", "/100"},
      {"hero", "SpinEditHeroFireSwordTime", "烈火剑法：", "秒"},
      {"hero", "SpinEditDiDingTime", "彻地钉：", "秒"},
      {"hero", "seHeroUenhancerTime", "无极真气：", "秒"},
      {"pets", "sePetReCallCD", "召唤间隔：", "秒"},
      {"pets", "EditPetsNextHitTime", "攻击间隔:", "毫秒"},
      {"pets", "EditPetsNextMoveTime", "移动间隔:", "毫秒"},
  };
  std::map<std::string, std::unique_ptr<TParamForm>> forms;
  forms["game"] = MakeForm("game");
  // The quality bounds of a grade stand in one row.
  const auto& all = forms["game"]->Form().Controls();
  for (std::size_t i = 0; i + 1 < all.size(); ++i)
    if (all[i]->name == "seEquipQualityLow3") EXPECT_EQ(all[i + 1]->name, "seEquipQualityHigh3");
  for (const TUnitCase& k : cases) {
    SCOPED_TRACE(std::string(k.form) + ":" + k.box);
    auto& form = forms[k.form];
    if (!form) form = MakeForm(k.form);
    const auto& list = form->Form().Controls();
    std::size_t at = 0;
    while (at < list.size() && list[at]->name != k.box) ++at;
    ASSERT_LT(at + 1, list.size());
    const TControl& box = *list[at];
    const TControl& unit = *list[at + 1];
    EXPECT_EQ(box.caption, k.caption);
    if (!k.unit) {
      EXPECT_NE(unit.kind, TCtlKind::Label);
      continue;
    }
    EXPECT_EQ(unit.kind, TCtlKind::Label);
    EXPECT_EQ(unit.caption, k.unit);
    EXPECT_EQ(unit.parent, box.parent);
    EXPECT_EQ(unit.visible, box.visible);
  }
}

TEST_F(ParamFormTest, EnvironmentPageShowsStoredValuesAsItsRulesSay) {
  Edit([](G& c) {
    c.nLineNoticeColor = 3;
    c.HUMVIEWRANGE = 9;
    c.boSendOnlineCount = false;
    c.nSendOnlineCountOffset = 77;
    c.dwConsoleShowUserCountTime = 30500;
    c.nMonsterPowerRate = 25;
  });
  auto form = MakeForm("game");
  form->Open();
  TForm& f = form->Form();
  EXPECT_EQ(f.ActivePage("GameConfigControl"), "GeneralSheet");
  EXPECT_EQ(f.At("ComboBoxLineNoticeColor").value, -1);  // 3: no selection
  EXPECT_EQ(f.At("cbb1").value, 0);                      // 9 shows "8格"
  EXPECT_EQ(f.At("EditConsoleShowUserCountTime").value, 30);  // truncated seconds
  EXPECT_EQ(f.At("seEditSendOnlineOffset").value, 77);
  EXPECT_EQ(f.At("EditMonsterPowerRate").value, 25);  // hidden, filled
  EXPECT_FALSE(f.At("EditSendOnlineCountRate").enabled);
  EXPECT_FALSE(f.At("EditSendOnlineTime").enabled);
  EXPECT_TRUE(f.At("seEditSendOnlineOffset").enabled);
  EXPECT_FALSE(form->boModValued());

  // Saving without touching the view range keeps 9.
  f.SetChecked("CheckBoxSendOnlineCount", true);
  EXPECT_TRUE(f.At("EditSendOnlineCountRate").enabled);
  EXPECT_TRUE(f.At("EditSendOnlineTime").enabled);
  f.At("ButtonGeneralSave").onClick();
  EXPECT_NE(dir.Read("!Setup.txt").find("HumViewRange=9"), std::string::npos);
  EXPECT_NE(dir.Read("!Setup.txt").find("LineNoticeColor=3"), std::string::npos);
  f.UserSelect("cbb1", 0);  // already item 0: no change, nothing stored
  EXPECT_EQ(g_DataConfig->HUMVIEWRANGE, 9);
  f.UserSelect("cbb1", 3);
  EXPECT_EQ(g_DataConfig->HUMVIEWRANGE, 15);
  f.UserSelect("cbb1", 0);
  EXPECT_EQ(g_DataConfig->HUMVIEWRANGE, 8);
  f.UserSelect("ComboBoxLineNoticeColor", 1);
  EXPECT_EQ(g_DataConfig->nLineNoticeColor, 1);

  f.SetText("EditLineNoticePreFix", "  [公告]  ");
  EXPECT_EQ(g_DataConfig->sLineNoticePreFix, "[公告]");
  f.SetText("EditLineNoticePreFix", "一二三四五六七八九十一二三四五六七八九十廿");
  EXPECT_EQ(g_DataConfig->sLineNoticePreFix, "一二三四五六七八九十一二三四五六七八九十");

  // A negative colour shows "红色".
  Edit([](G& c) { c.nLineNoticeColor = -4; });
  auto again = MakeForm("game");
  again->Open();
  EXPECT_EQ(again->Form().At("ComboBoxLineNoticeColor").value, 0);
}

// The version date is taken at save only; a text that is no non-negative
// 32-bit number is refused: the message, the focus, nothing written, the
// form stays marked.
TEST_F(ParamFormTest, VersionDateIsCheckedAtSave) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"", false}, {"abc", false}, {"-1", false}, {"2147483648", false}, {" 20020522 ", true},
               {"0", true}};
  for (const auto& c : cases) {
    test::TempDir own;
    g_DataConfig.Create(own.path().string());
    Edit([](G& cfg) { cfg.nSoftVersionDate = 123; });
    auto form = MakeForm("game");
    form->Open();
    TForm& f = form->Form();
    f.SetText("EditSoftVersionDate", c.text);
    EXPECT_EQ(g_DataConfig->nSoftVersionDate, 123) << c.text;  // not stored while typed
    EXPECT_TRUE(form->boModValued()) << c.text;
    f.At("ButtonGeneralSave").onClick();
    if (c.ok) {
      EXPECT_EQ(g_DataConfig->nSoftVersionDate, std::stoi(c.text)) << c.text;
      EXPECT_NE(own.Read("!Setup.txt").find("SoftVersionDate=" + std::to_string(std::stoi(c.text))),
                std::string::npos);
      EXPECT_FALSE(form->boModValued());
    } else {
      ASSERT_EQ(f.Dialogs().size(), 1u) << c.text;
      EXPECT_EQ(f.Dialogs()[0].caption, "错误信息");
      EXPECT_EQ(f.Dialogs()[0].text, "客户端版号设置错误！！！");
      EXPECT_EQ(f.Dialogs()[0].focus, "EditSoftVersionDate");
      EXPECT_EQ(g_DataConfig->nSoftVersionDate, 123);
      EXPECT_FALSE(std::filesystem::exists(own / "!Setup.txt")) << c.text;
      EXPECT_TRUE(form->boModValued());
      EXPECT_EQ(f.At("EditSoftVersionDate").text, c.text);
    }
  }
  g_DataConfig.Create(dir.path().string());
}

// Monster form: an emptied gold pile (whose "0" the box would only bring
// to its minimum) is refused as a number outside its range, nothing
// stored; a stored value beyond a box's range shows limited and stays
// until edited; either box's change stores both.
TEST_F(ParamFormTest, MonsterFormEmptiedGoldPileAndLimitedValues) {
  Edit([](G& c) {
    c.nMonOneDropGoldCount = 1;
    c.nMonOneDropGoldRange = 500;
  });
  std::vector<std::int32_t> golds;
  g_DataConfig.SetPublishHook([&](const TGameConfig& c) { golds.push_back(c.nMonOneDropGoldCount); });
  auto form = MakeForm("monster");
  form->Open();
  TForm& f = form->Form();
  EXPECT_EQ(f.ActivePage("PageControl1"), "TabSheet1");
  EXPECT_EQ(f.At("EditMonOneDropGoldRange").value, 100);
  EXPECT_EQ(g_DataConfig->nMonOneDropGoldRange, 500);
  f.SetChecked("CheckBoxGoldToBag", true);
  EXPECT_EQ(g_DataConfig->nMonOneDropGoldRange, 500);  // not touched
  f.SetValue("EditMonOneDropGoldCount", 300);
  EXPECT_EQ(g_DataConfig->nMonOneDropGoldCount, 300);
  EXPECT_EQ(g_DataConfig->nMonOneDropGoldRange, 100);  // the shared handler stored both
  golds.clear();
  EXPECT_FALSE(f.CommitSpinText("EditMonOneDropGoldCount", ""));
  EXPECT_TRUE(golds.empty());
  EXPECT_EQ(f.At("EditMonOneDropGoldCount").value, 300);
  ASSERT_EQ(f.Dialogs().size(), 1u);
  EXPECT_EQ(f.Dialogs()[0].text, "请输入一个整数值 (范围 1 - 99999999)");
  EXPECT_EQ(f.Dialogs()[0].focus, "EditMonOneDropGoldCount");
  f.ClearDialogs();
  f.At("ButtonGeneralSave").onClick();
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("MonOneDropGoldCount=300"), std::string::npos) << setup;
  EXPECT_NE(setup.find("DropGoldToPlayBag=1"), std::string::npos) << setup;
}

// A Save whose settings file cannot be written answers 500 and keeps the
// form marked (the value stays in force).
TEST_F(ParamFormTest, UnwrittenSaveKeepsTheMarks) {
  dir.Write("blocked", "a file where the program directory should be");
  g_DataConfig.Create((dir / "blocked").string());
  auto form = MakeForm("monster");
  form->Open();
  form->Form().SetValue("EditMonOneDropGoldRange", 7);
  EXPECT_EQ(g_DataConfig->nMonOneDropGoldRange, 7);
  form->Form().At("ButtonGeneralSave").onClick();
  EXPECT_EQ(form->FailStatus(), 500);
  EXPECT_TRUE(form->GroupMarked(nMonSet));
  EXPECT_TRUE(AllSavesEnabled(*form));
  g_DataConfig.Create(dir.path().string());
}

// Action speed: the master switch governs the four others; defaults ask;
// closing with edits asks; fine tuning sets the steps.
TEST_F(ParamFormTest, ActionSpeedMasterSwitchDefaultsAndClose) {
  auto form = MakeForm("actionspeed");
  form->Open();
  TForm& f = form->Form();
  EXPECT_FALSE(form->boModValued());
  ASSERT_TRUE(g_DataConfig->boControlRunHit);
  f.SetChecked("CheckBoxControlActionInterval", false);
  const G& off = *g_DataConfig;
  EXPECT_FALSE(off.boControlActionInterval);
  EXPECT_FALSE(off.boControlRunLongHit);
  EXPECT_FALSE(off.boControlRunHit);
  EXPECT_FALSE(off.boControlWalkHit);
  EXPECT_FALSE(off.boControlRunMagic);
  EXPECT_EQ(f.At("CheckBoxControlRunHit").value, 1);  // the boxes keep their ticks
  EXPECT_FALSE(f.At("CheckBoxControlRunHit").enabled);
  EXPECT_FALSE(f.At("EditRunHitIntervalTime").enabled);
  f.SetChecked("CheckBoxControlActionInterval", true);
  EXPECT_TRUE(g_DataConfig->boControlRunHit);
  EXPECT_TRUE(f.At("EditRunHitIntervalTime").enabled);

  f.SetChecked("CheckBoxIncremeng", true);
  EXPECT_EQ(f.At("EditActionIntervalTime").step, 1);
  EXPECT_EQ(f.At("EditWalkHitIntervalTime").step, 1);
  EXPECT_EQ(f.At("EditRunMagicIntervalTime").step, 10);

  // Defaults: No changes nothing; Yes sets them and marks.
  form->uModValue();
  f.SetValue("EditActionIntervalTime", 1200);
  form->uModValue();
  f.At("ButtonDefault").onClick();
  ASSERT_EQ(f.Dialogs().size(), 1u);
  EXPECT_EQ(f.Dialogs()[0].text, "是否确认恢复默认设置？");
  f.Answer(f.Dialogs()[0].id, false);
  EXPECT_EQ(g_DataConfig->dwActionIntervalTime, 1200u);
  EXPECT_FALSE(form->boModValued());
  f.At("ButtonDefault").onClick();
  f.Answer(f.Dialogs()[0].id, true);
  EXPECT_EQ(g_DataConfig->dwActionIntervalTime, 400u);
  EXPECT_EQ(g_DataConfig->dwRunMagicIntervalTime, 900u);
  EXPECT_EQ(f.At("EditActionIntervalTime").value, 400);
  EXPECT_TRUE(form->boModValued());
  EXPECT_TRUE(form->boOpened());

  // Closing with edits asks; No keeps the form, Yes closes unsaved.
  form->BeginRequest("tester");
  f.At("ButtonClose").onClick();
  EXPECT_FALSE(form->CloseAsked());
  ASSERT_EQ(f.Dialogs().size(), 1u);
  EXPECT_EQ(f.Dialogs()[0].text, "设置已被修改是否不保存设置退出？");
  f.Answer(f.Dialogs()[0].id, false);
  EXPECT_FALSE(form->CloseAsked());
  f.At("ButtonClose").onClick();
  f.Answer(f.Dialogs()[0].id, true);
  EXPECT_TRUE(form->CloseAsked());
  EXPECT_FALSE(std::filesystem::exists(dir / "!Setup.txt"));
  // Unmarked: closes at once.
  form->BeginRequest("tester");
  form->uModValue();
  f.At("ButtonClose").onClick();
  EXPECT_TRUE(form->CloseAsked());
  EXPECT_TRUE(f.Dialogs().empty());

  // A stored master switch off: the opening disables the four switches and
  // their intervals (the fill stores nothing).
  Edit([](G& c) { c.boControlActionInterval = false; });
  test::SaveEveryGroup(*form);
  auto off2 = MakeForm("actionspeed");
  const TGameConfig* before = g_DataConfig.Get();
  off2->Open();
  EXPECT_EQ(g_DataConfig.Get(), before);
  for (const char* name : {"EditActionIntervalTime", "CheckBoxControlRunLongHit", "EditRunLongHitIntervalTime",
                           "CheckBoxControlRunMagic", "EditRunMagicIntervalTime"})
    EXPECT_FALSE(off2->Form().At(name).enabled) << name;
  EXPECT_FALSE(off2->boModValued());
}

// Performance form: blocks below 10 store 10; the time boxes keep
// nothing; the OK button waits for an edit, saves without the reserved
// block and closes; defaults change it in memory only.
TEST_F(ParamFormTest, PerformanceFormBlocksTimesAndOk) {
  auto form = MakeForm("srvvalue");
  form->Open();
  TForm& f = form->Form();
  EXPECT_FALSE(f.At("BitBtn1").enabled);
  EXPECT_FALSE(f.At("EAvailableBlock").enabled);
  EXPECT_FALSE(f.At("EditZenMonRate").enabled);
  f.CommitSpinText("ESendBlock", "5");
  EXPECT_EQ(f.At("ESendBlock").value, 5);
  EXPECT_EQ(g_DataConfig->nSendBlock, 10);
  const TGameConfig* before = g_DataConfig.Get();
  f.SetValue("EHum", 40);
  EXPECT_EQ(g_DataConfig.Get(), before);  // kept nowhere
  EXPECT_TRUE(f.At("BitBtn1").enabled);

  f.At("ButtonDefault").onClick();
  f.Answer(f.Dialogs()[0].id, true);
  EXPECT_EQ(g_DataConfig->nAvailableBlock, 8000);
  EXPECT_EQ(g_DataConfig->dwProcessMonstersTime, 50u);
  EXPECT_EQ(f.At("ESendBlock").value, 1024);
  f.CommitSpinText("ESendBlock", "5");
  Edit([](G& c) { c.nAvailableBlock = 4321; });
  form->BeginRequest("tester");
  f.At("BitBtn1").onClick();
  EXPECT_TRUE(form->CloseAsked());
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("SendBlock=10"), std::string::npos) << setup;
  EXPECT_EQ(setup.find("AvailableBlock"), std::string::npos) << setup;
  EXPECT_NE(setup.find("ProcessMonstersTime=50"), std::string::npos) << setup;

  auto again = MakeForm("srvvalue");
  again->Open();
  EXPECT_EQ(again->Form().At("EHum").value, 0);
}

// The endpoints: menu entries, the action speed button's answer, refused
// requests (hidden control, unknown control, wrong kind, typed text on an
// arrows-only box), and the performance form's OK ending its lease.
// One form request of the console as a browser sends it; the answer with
// its status.
json AskForm(const std::string& op, const json& body) {
  TAdminReply r = AdminFormRequest(op, body.dump(), "tester");
  json j = json::parse(r.body, nullptr, false);
  j["status"] = r.status;
  return j;
}

TEST_F(ParamFormTest, EndpointsServeTheFormsAndRefuseBadRequests) {
  RegisterParamForms();
  std::set<std::string> menu;
  for (const TConsoleMenuEntry& e : ConsoleMenuEntries())
    if (e.menu == "选项") menu.insert(e.id + "=" + e.caption);
  EXPECT_TRUE(menu.count("form:game=参数设置"));
  EXPECT_TRUE(menu.count("form:monster=怪物设置"));
  EXPECT_TRUE(menu.count("form:srvvalue=性能参数"));
  for (const TConsoleMenuEntry& e : ConsoleMenuEntries()) EXPECT_NE(e.id, "form:actionspeed");

  const auto ask = &AskForm;
  json open = ask("open", {{"form", "game"}});
  ASSERT_EQ(open["status"], 200) << open.dump();
  const std::string lease = open["lease"];
  EXPECT_EQ(open["caption"], "游戏参数");
  // The button sits on the game speed page: 409 until that page shows.
  EXPECT_EQ(ask("press", {{"form", "game"}, {"lease", lease}, {"control", "ButtonActionSpeedConfig"}})["status"], 409);
  EXPECT_EQ(ask("page", {{"form", "game"}, {"lease", lease}, {"control", "GameConfigControl"}, {"index", 5}})["status"],
            200);
  json pressed = ask("press", {{"form", "game"}, {"lease", lease}, {"control", "ButtonActionSpeedConfig"}});
  EXPECT_EQ(pressed["status"], 200);
  EXPECT_EQ(pressed["openForm"], "actionspeed");
  const struct {
    json body;
    int status;
  } bad[] = {
      {{{"control", "seHumView"}, {"value", 10}}, 409},
      {{{"control", "EditMonsterPowerRate"}, {"value", 10}}, 409},
      {{{"control", "nope"}, {"value", 1}}, 400},
      {{{"control", "CheckBoxHumanVar"}, {"value", 1}}, 400},
      {{{"control", "EditShowLineNoticeTime"}, {"value", "30"}}, 409},
      {{{"control", "EditSendOnlineCountRate"}, {"value", true}}, 400},
  };
  ask("page", {{"form", "game"}, {"lease", lease}, {"control", "GameConfigControl"}, {"index", 0}});
  for (const auto& b : bad) {
    json body = b.body;
    body["form"] = "game";
    body["lease"] = lease;
    EXPECT_EQ(ask("change", body)["status"], b.status) << body.dump();
  }
  // Beyond the range: limited.
  ask("change", {{"form", "game"}, {"lease", lease}, {"control", "EditShowLineNoticeTime"}, {"value", 999999}});
  EXPECT_EQ(g_DataConfig->dwShowLineNoticeTime, 2000000u);
  ask("close", {{"form", "game"}, {"lease", lease}});

  json as = ask("open", {{"form", "actionspeed"}});
  EXPECT_EQ(as["status"], 200);
  ask("close", {{"form", "actionspeed"}, {"lease", as["lease"]}});

  json sv = ask("open", {{"form", "srvvalue"}});
  const std::string svLease = sv["lease"];
  ask("change", {{"form", "srvvalue"}, {"lease", svLease}, {"control", "ESendBlock"}, {"value", "5"}});
  json ok = ask("press", {{"form", "srvvalue"}, {"lease", svLease}, {"control", "BitBtn1"}});
  EXPECT_EQ(ok["status"], 200) << ok.dump();
  EXPECT_EQ(ok["closed"], true);
  EXPECT_EQ(ask("state", {{"form", "srvvalue"}, {"lease", svLease}})["status"], 409);
  EXPECT_NE(dir.Read("!Setup.txt").find("SendBlock=10"), std::string::npos);
}

struct NoEnginePlayers : IPlayObjectFactory {
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo&) override { return nullptr; }
  void FreePlayer(IEnginePlayer*) override {}
  IEnginePlayer* FromPlayObject(TPlayObject*) override { return nullptr; }
};

// Settings the running engine keeps from its creation are read live: an
// edit through the console's form requests is in force at once, as the
// form says (the start permission of a log-on, the drop mode of a kill).
TEST_F(ParamFormTest, AConsoleEditOfTheEnginesSettingsIsInForceAtOnce) {
  RegisterParamForms();
  Edit([](G& c) {
    c.nStartPermission = 0;
    c.nMonItemMode = 1;
  });
  NoEnginePlayers factory;
  TUserEngine engine(&factory, nullptr, UserEngineSettingsFromConfig());
  TMonDrops drops(nullptr, nullptr, {});
  drops.SetSettings(UserEngineServiceSettingsFromConfig().Drops);
  std::string ip;
  std::uint8_t permission = 99;
  engine.GetHumPermission("Stranger", ip, permission);
  EXPECT_EQ(permission, 0);
  EXPECT_FALSE(drops.IsUseNewItemDrop());

  const auto ask = &AskForm;
  json open = ask("open", {{"form", "game"}});
  ASSERT_EQ(open["status"], 200) << open.dump();
  const std::string lease = open["lease"];
  ask("page", {{"form", "game"}, {"lease", lease}, {"control", "GameConfigControl"}, {"index", 1}});
  EXPECT_EQ(ask("change", {{"form", "game"}, {"lease", lease}, {"control", "EditStartPermission"}, {"value", 7}})["status"],
            200);
  // Saved, so that the next page opens without the page question.
  EXPECT_EQ(ask("press", {{"form", "game"}, {"lease", lease}, {"control", "ButtonOptionSave0"}})["status"], 200);
  ask("page", {{"form", "game"}, {"lease", lease}, {"control", "GameConfigControl"}, {"index", 16}});
  EXPECT_EQ(ask("change", {{"form", "game"}, {"lease", lease}, {"control", "cbbMIMode"}, {"value", 2}})["status"], 200);
  ask("close", {{"form", "game"}, {"lease", lease}});
  ASSERT_EQ(g_DataConfig->nStartPermission, 7);
  ASSERT_EQ(g_DataConfig->nMonItemMode, 2);

  engine.GetHumPermission("Stranger", ip, permission);
  EXPECT_EQ(permission, 7);
  EXPECT_TRUE(drops.IsUseNewItemDrop());
}

// No text setting of any parameter form takes a control character: a line
// break in a box would put sections and keys of its own into the settings
// file at the next Save. Every bound edit box of every form is tried: a box
// stored at once refuses the text with 400 and marks nothing; a box stored
// at Save leaves the setting as it was after the form's Save buttons ran,
// and no settings file holds the text.
TEST_F(ParamFormTest, NoTextSettingTakesAControlCharacter) {
  const char* const forms[] = {"game", "monster", "srvvalue", "actionspeed", "function",
                               "general", "itemset", "hero", "pets"};
  std::size_t tried = 0;
  for (const char* id : forms) {
    std::unique_ptr<IAdminForm> made;
    if (std::string(id) == "general") made = MakeGeneralConfigForm();
    if (std::string(id) == "itemset") made = MakeItemSetForm();
    if (std::string(id) == "hero") made = MakeHeroForm();
    if (std::string(id) == "pets") made = MakePetsForm();
    std::unique_ptr<TParamForm> f =
        made ? std::unique_ptr<TParamForm>(dynamic_cast<TParamForm*>(made.release())) : MakeForm(id);
    ASSERT_TRUE(f) << id;
    f->BeginRequest("tester");
    f->Open();
    std::vector<std::string> boxes;
    for (const auto& c : f->Form().Controls())
      if (c->kind == TCtlKind::Edit) boxes.push_back(c->name);
    for (const std::string& box : boxes) {
      const TParamControl* bound = f->Bound(box);
      if (!bound || !bound->field.getText || !bound->field.setText) continue;
      for (const char* bad : {"x\r\n[Injected]\r\nKey=1", "a\tb", "a\x7f"}) {
        SCOPED_TRACE(std::string(id) + " " + box + " " + (bad[0] == 'x' ? "line break" : "control"));
        ++tried;
        const std::string before = bound->field.getText(*g_DataConfig.Get());
        f->BeginRequest("tester");
        const bool marked = f->boModValued();
        f->Form().SetText(box, bad);
        EXPECT_EQ(bound->field.getText(*g_DataConfig.Get()), before);
        if (bound->store == TParamStore::Live) {
          EXPECT_EQ(f->FailStatus(), 400);
          EXPECT_EQ(f->boModValued(), marked);
        }
        for (const std::string& b : f->SaveButtonNames()) {
          f->BeginRequest("tester");
          if (auto click = f->Form().At(b).onClick) click();
        }
        EXPECT_EQ(bound->field.getText(*g_DataConfig.Get()), before);
        f->Form().SetText(box, before);
      }
    }
  }
  EXPECT_GT(tried, 60u);
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    EXPECT_EQ(dir.Read(std::filesystem::relative(e.path(), dir.path()).string()).find("Injected"), std::string::npos)
        << e.path();
  }
}

// What an open page lives on: a typed text that is no number is refused and
// changes nothing live (the box keeps its text, a dialog names the box); a
// number beyond 32 bits is refused; the heartbeat keeps the lease without
// running the form; every answer tells whether edits are unsaved and the
// hint colour, which the basic settings form sets at once.
TEST_F(ParamFormTest, EndpointsRefuseTypedNonNumbersAndKeepALeaseOnItsHeartbeat) {
  RegisterParamForms();
  auto ask = [](const std::string& op, json body) {
    TAdminReply r = AdminFormRequest(op, body.dump(), "tester");
    json j = json::parse(r.body, nullptr, false);
    j["status"] = r.status;
    return j;
  };
  json sv = ask("open", {{"form", "srvvalue"}});
  ASSERT_EQ(sv["status"], 200) << sv.dump();
  const std::string lease = sv["lease"];
  EXPECT_EQ(sv["unsaved"], false);
  EXPECT_EQ(sv["hintColor"], "#ffffe1");
  const std::int64_t regen = AdminFormModel("srvvalue")->Form().At("EditZenMonTime").value;
  const std::uint32_t live = g_DataConfig->dwRegenMonstersTime;
  for (const char* typed : {"x1", "1x", "abc", "2147483648", "1.5"}) {
    json r = ask("change", {{"form", "srvvalue"}, {"lease", lease}, {"control", "EditZenMonTime"}, {"value", typed}});
    EXPECT_EQ(r["status"], 200) << typed;
    EXPECT_EQ(g_DataConfig->dwRegenMonstersTime, live) << typed;
    EXPECT_EQ(AdminFormModel("srvvalue")->Form().At("EditZenMonTime").value, regen) << typed;
    for (const json& c : r["changed"]) EXPECT_NE(c["name"], "EditZenMonTime") << typed << ": the box would lose its text";
    ASSERT_EQ(r["dialogs"].size(), 1u) << r.dump();
    EXPECT_EQ(r["dialogs"][0]["focus"], "EditZenMonTime");
    EXPECT_EQ(r["dialogs"][0]["caption"], "错误信息");
    EXPECT_NE(r["dialogs"][0]["text"].get<std::string>().find(typed), std::string::npos);
    EXPECT_EQ(r["unsaved"], false) << typed;
    ask("answer", {{"form", "srvvalue"}, {"lease", lease}, {"dialog", r["dialogs"][0]["id"]}, {"yes", true}});
  }
  EXPECT_EQ(ask("change", {{"form", "srvvalue"}, {"lease", lease}, {"control", "EditZenMonTime"},
                           {"value", 4294967296LL}})["status"],
            400);
  EXPECT_EQ(g_DataConfig->dwRegenMonstersTime, live);
  json typed = ask("change", {{"form", "srvvalue"}, {"lease", lease}, {"control", "EditZenMonTime"}, {"value", "120"}});
  EXPECT_EQ(typed["dialogs"].size(), 0u);
  EXPECT_EQ(typed["unsaved"], true);
  EXPECT_EQ(g_DataConfig->dwRegenMonstersTime, 120u);

  // The heartbeat: the live lease only; a wrong one is told it is void.
  EXPECT_EQ(ask("alive", {{"form", "srvvalue"}, {"lease", lease}})["status"], 200);
  json wrong = ask("alive", {{"form", "srvvalue"}, {"lease", "nope"}});
  EXPECT_EQ(wrong["status"], 409);
  EXPECT_EQ(wrong["void"], true);
  ask("close", {{"form", "srvvalue"}, {"lease", lease}});
  EXPECT_EQ(ask("alive", {{"form", "srvvalue"}, {"lease", lease}})["status"], 409);

  json general = ask("open", {{"form", "general"}});
  ASSERT_EQ(general["status"], 200) << general.dump();
  const std::string gl = general["lease"];
  ask("page", {{"form", "general"}, {"lease", gl}, {"control", "PageControl"}, {"index", 3}});
  json red = ask("change", {{"form", "general"}, {"lease", gl}, {"control", "ColorBoxHint"}, {"value", 9}});
  EXPECT_EQ(red["hintColor"], "#ff0000") << red.dump();
  ask("change", {{"form", "general"}, {"lease", gl}, {"control", "ColorBoxHint"}, {"value", 16}});
  ask("close", {{"form", "general"}, {"lease", gl}});
}

// An edit in force but not saved stays marked for whoever opens the form
// next: a tab that takes the form over, an opening after a void of every
// lease (the settings reload of the menu) or after a close that kept the
// edit. Its Save writes the edit and a later opening is unmarked; a form
// of other groups is never marked by it.
TEST_F(ParamFormTest, AnUnsavedEditStaysMarkedForTheTabThatTakesTheFormOver) {
  RegisterParamForms();
  auto ask = [](const std::string& op, json body, const std::string& who) {
    TAdminReply r = AdminFormRequest(op, body.dump(), who);
    json j = json::parse(r.body, nullptr, false);
    j["status"] = r.status;
    return j;
  };
  auto saveOn = [](const json& answer) {
    for (const json& c : answer["controls"])
      if (c["name"] == "BitBtn1") return c["enabled"].get<bool>();
    return false;
  };
  json a = ask("open", {{"form", "srvvalue"}}, "alice@127.0.0.1:1");
  ASSERT_EQ(a["status"], 200) << a.dump();
  EXPECT_FALSE(saveOn(a));
  ask("change", {{"form", "srvvalue"}, {"lease", a["lease"]}, {"control", "EditZenMonTime"}, {"value", "77"}},
      "alice@127.0.0.1:1");
  ASSERT_EQ(g_DataConfig->dwRegenMonstersTime, 77u);
  json b = ask("open", {{"form", "srvvalue"}, {"takeOver", true}}, "bob@127.0.0.1:2");
  ASSERT_EQ(b["status"], 200) << b.dump();
  EXPECT_EQ(b["unsaved"], true);
  EXPECT_TRUE(saveOn(b));
  VoidAdminLeases("reload");
  json c = ask("open", {{"form", "srvvalue"}}, "carol@127.0.0.1:3");
  EXPECT_EQ(c["unsaved"], true);
  EXPECT_TRUE(saveOn(c));
  json other = ask("open", {{"form", "pets"}}, "carol@127.0.0.1:3");
  EXPECT_EQ(other["unsaved"], false) << "another form's groups are not marked";
  ask("close", {{"form", "pets"}, {"lease", other["lease"]}}, "carol@127.0.0.1:3");
  json saved = ask("press", {{"form", "srvvalue"}, {"lease", c["lease"]}, {"control", "BitBtn1"}}, "carol@127.0.0.1:3");
  EXPECT_EQ(saved["status"], 200) << saved.dump();
  EXPECT_EQ(saved["said"], "已保存");
  EXPECT_NE(dir.Read("!Setup.txt").find("RegenMonstersTime=77"), std::string::npos) << dir.Read("!Setup.txt");
  json d = ask("open", {{"form", "srvvalue"}}, "dave@127.0.0.1:4");
  EXPECT_EQ(d["unsaved"], false);
  EXPECT_FALSE(saveOn(d));
  ask("close", {{"form", "srvvalue"}, {"lease", d["lease"]}}, "dave@127.0.0.1:4");
}

// The unsaved mark of a live edit goes when the operator types the file's
// value back (登陆数量 2 → 150 → 2): the group is as the file holds it, its
// Save greys and no other opening sees it marked. Another edit of the same
// group still differing keeps it, and an edit the files cannot be compared
// with (one kept for the Save) stays until a Save.
TEST_F(ParamFormTest, TypingTheFilesValueBackClearsTheUnsavedMark) {
  auto form = MakeForm("dummy");
  form->Open();
  TForm& f = form->Form();
  f.SetValue("SpinLoginCount", 2);
  f.At("ButtonSave").onClick();  // the file holds 2 now
  ASSERT_NE(dir.Read("!Setup.txt").find("DummyLoginCount=2"), std::string::npos) << dir.Read("!Setup.txt");
  ASSERT_FALSE(form->Unsaved());
  EXPECT_FALSE(f.At("ButtonSave").enabled);
  f.SetValue("SpinLoginCount", 150);
  EXPECT_TRUE(form->Unsaved());
  EXPECT_TRUE(f.At("ButtonSave").enabled);
  EXPECT_TRUE(g_DataConfig.Unsaved(nDummy));
  f.SetValue("SpinLoginCount", 2);
  EXPECT_EQ(g_DataConfig->nDummyLoginCount, 2);
  EXPECT_FALSE(form->Unsaved());
  EXPECT_FALSE(f.At("ButtonSave").enabled);
  EXPECT_FALSE(g_DataConfig.Unsaved(nDummy));
  auto again = MakeForm("dummy");
  again->Open();
  EXPECT_FALSE(again->Unsaved());
  // Two edits of the group: one typed back leaves the other marked.
  f.SetValue("SpinLoginCount", 150);
  f.SetValue("SpinLoginTime", f.At("SpinLoginTime").value + 1);
  f.SetValue("SpinLoginCount", 2);
  EXPECT_TRUE(form->Unsaved());
  f.SetValue("SpinLoginTime", f.At("SpinLoginTime").value - 1);
  EXPECT_FALSE(form->Unsaved());
  // A value kept for the Save: marked until the Save, typed back or not.
  TTwoPageForm two(false);
  two.Open();
  two.Form().At("btnMonItem").onClick();  // the file holds the gold pile in force
  const std::int64_t gold = two.Form().At("EditGold").value;
  two.ModValue();
  two.Form().SetValue("EditGold", gold + 1);
  two.Form().SetValue("EditGold", gold);
  EXPECT_TRUE(two.Unsaved());
}

// The settings reload of the menu voids every open form, those whose model
// goes with the lease too: each is told why at its next request; the log
// names the forms that held unsaved edits and the groups in force unsaved.
TEST_F(ParamFormTest, AVoidedFormIsToldWhyAndTheLogNamesItsUnsavedEdits) {
  RegisterParamForms();
  test::CaptureLog log;
  auto ask = [](const std::string& op, json body, const std::string& who = "alice@127.0.0.1:1") {
    TAdminReply r = AdminFormRequest(op, body.dump(), who);
    json j = json::parse(r.body, nullptr, false);
    j["status"] = r.status;
    return j;
  };
  json a = ask("open", {{"form", "srvvalue"}});
  ASSERT_EQ(a["status"], 200) << a.dump();
  ask("change", {{"form", "srvvalue"}, {"lease", a["lease"]}, {"control", "EditZenMonTime"}, {"value", "78"}});
  VoidAdminLeases("已执行 重新加载 › 参数设置");
  json told = ask("state", {{"form", "srvvalue"}, {"lease", a["lease"]}});
  EXPECT_EQ(told["status"], 409);
  EXPECT_TRUE(told["void"].get<bool>());
  EXPECT_EQ(told["error"], "已执行 重新加载 › 参数设置, 请重新打开") << told.dump();
  // In the log view and, for a stop that takes the log view's lines no
  // more, in the error log.
  for (TLogChannel ch : {TLogChannel::Script, TLogChannel::Error}) {
    EXPECT_TRUE(log.Contains("[Form] 性能参数 (srvvalue): 窗口已失效: 已执行 重新加载 › 参数设置; 窗口中有未保存的修改", ch));
    EXPECT_TRUE(log.Contains("设置组 nSrvValueSet 的修改已生效, 但没有保存到 !Setup.txt", ch));
  }
  // A take-over says so in the console's language.
  json b = ask("open", {{"form", "srvvalue"}}, "bob@127.0.0.1:2");
  json c = ask("open", {{"form", "srvvalue"}, {"takeOver", true}}, "carol@127.0.0.1:3");
  ASSERT_EQ(c["status"], 200) << c.dump();
  EXPECT_TRUE(log.Contains("carol@127.0.0.1:3 已接管此窗口, 原窗口已失效", TLogChannel::Script));
  EXPECT_NE(ask("state", {{"form", "srvvalue"}, {"lease", b["lease"]}})["error"].get<std::string>().find("接管"),
            std::string::npos);
  ask("close", {{"form", "srvvalue"}, {"lease", c["lease"]}}, "carol@127.0.0.1:3");
}

}  // namespace
}  // namespace quarn
