// The shell of the game parameter form: its pages, Save buttons, fixed
// lists, hints and the button that opens the combined action speed form.
#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/PlayerRulePages.h"

#include <string>
#include <utility>

namespace quarn {

namespace {

constexpr TParamPage kGamePages[] = {
    {"GeneralSheet", "环境设置"},      {"TabSheet4", "游戏选项(1)"},   {"TabSheet1", "座标范围"},
    {"TabSheet3", "Pk控制"},           {"TabSheet2", "游戏选项(2)"},   {"GameSpeedSheet", "游戏速度"},
    {"TabSheet10", "状态控制"},        {"ExpSheet", "升级经验"},       {"CastleSheet", "城堡参数"},
    {"TabSheet5", "信息控制"},         {"TabSheet8", "文字颜色"},      {"TabSheet6", "时间控制"},
    {"TabSheet7", "价格费用"},         {"TabSheet9", "人物死亡"},      {"tsUseItemConfig", "穿戴配置"},
    {"ts1", "强弱元素"},               {"TabSheet14", "爆率设置"},     {"ts2", "人物升级属性参数"},
    {"ts3", "脚本触发配置"},           {"ts4", "怪物选项"},
};

// In the order the marks enable and disable them.
constexpr TParamSaveButton kGameSaveButtons[] = {
    {"ButtonGeneralSave", "GeneralSheet"},    {"ButtonOptionSave0", "TabSheet4"},
    {"ButtonOptionSave", "TabSheet1"},        {"ButtonOptionSave2", "TabSheet3"},
    {"ButtonOptionSave3", "TabSheet2"},       {"ButtonGameSpeedSave", "GameSpeedSheet"},
    {"ButtonCharStatusSave", "TabSheet10"},   {"ButtonExpSave", "ExpSheet"},
    {"ButtonCastleSave", "CastleSheet"},      {"ButtonMsgSave", "TabSheet5"},
    {"ButtonMsgColorSave", "TabSheet8"},      {"ButtonTimeSave", "TabSheet6"},
    {"ButtonPriceSave", "TabSheet7"},         {"ButtonHumanDieSave", "TabSheet9"},
    {"btnUserItemSave", "tsUseItemConfig"},   {"btnMcSave", "ts1"},
    {"btnMonItem", "TabSheet14"},             {"btnHumLevelAbil", "ts2"},
    {"btnJiaoBenTrig", "ts3"},                {"btnMonOption", "ts4"},
};

constexpr const char* kLevelExpPlans[] = {
    "原始经验值",     "标准经验值",     "当前1/2倍经验",  "当前1/5倍经验",   "当前1/8倍经验",
    "当前1/10倍经验", "当前1/20倍经验", "当前1/30倍经验", "当前1/40倍经验",  "当前1/50倍经验",
    "当前1/60倍经验", "当前1/70倍经验", "当前1/80倍经验", "当前1/90倍经验",  "当前1/100倍经验",
    "当前1/150倍经验", "当前1/200倍经验", "当前1/250倍经验", "当前1/300倍经验",
};

// The hints of FormCreate; a control that its page has not added yet is
// skipped.
constexpr const char* kGameHints[][2] = {
    {"EditSoftVersionDate",
     "客户端版本日期设置，此参数默认为 20020522，此版本日期必须与客户端相匹配，否则在进入游戏时将提示版本不正确"},
    {"EditConsoleShowUserCountTime", "程序控制台上显示当前在线人数间隔时间，此参数默认为 10分钟。"},
    {"EditShowLineNoticeTime", "游戏中显示公告信息的间隔时间，此参数默认为 300秒。"},
    {"ComboBoxLineNoticeColor", "游戏中显示公告信息的文字颜色，此参数默认为 蓝色。"},
    {"EditLineNoticePreFix", "游戏中显示公告信息的文字行前缀文字。"},
    {"GridLevelExp", "修改的经验在点击保存按钮后生效。"},
    {"ComboBoxLevelExp", "选择的经验计划，立即生效。"},
    {"EditHitIntervalTime", "普攻第二次攻击CD间隔，默认值700ms"},
    {"EditMagicHitIntervalTime", "技能第二次攻击CD间隔，默认值680ms , cfg_magic表SkillCD大于此值时取cfg_magic表中值"},
    {"EditRunIntervalTime", "游戏中人物二次跑动间隔时间，此参数默认为 560毫秒。"},
    {"EditWalkIntervalTime", "游戏中人物二次走动间隔时间，此参数默认为 560毫秒。"},
    {"EditTurnIntervalTime", "游戏中人物二次变方向间隔时间，此参数默认为 100毫秒。"},
    {"EditStruckTime", "人物被攻击后弯腰停留时间控制，此参数默认为 100毫秒。"},
    {"CheckBoxDisableStruck", "人物在被攻击后是否显示弯腰动作。"},
    {"EditRepairDoorPrice", "维修城门所需费用，此参数默认为 2000000金币。"},
    {"EditRepairWallPrice", "维修城墙所需费用，此参数默认为 500000金币。"},
    {"EditHireArcherPrice", "雇用弓箭手所需费用，此参数默认为 300000金币。"},
    {"EditHireGuardPrice", "维修守卫所需费用，此参数默认为 300000金币。"},
    {"EditCastleGoldMax", "城堡内最高可存金币数量，此参数默认为 10000000金币。"},
    {"EditCastleOneDayGold", "城堡一天内最高收入上限，此参数默认为 2000000金币。"},
    {"EditCastleName", "城堡默认的名称，以城堡配置文件中的参数为准。"},
    {"EditWarRangeX", "攻城区域默认座标X范围大小，此参数默认为 100，以城堡配置文件中的参数为准"},
    {"EditWarRangeY", "攻城区域默认座标Y范围大小，此参数默认为 100，以城堡配置文件中的参数为准"},
    {"CheckBoxGetAllNpcTax", "是否收取所有交易NPC的交易税，此参数默认为关闭(不打钩)。"},
    {"EditTaxRate", "交易税率，此参为默认为 5，也就是 0.05%。"},
};

// Wear-slot rows 71 to 150; the level grid's 500 levels.
constexpr int kUseItemFirstRow = 71;
constexpr int kUseItemRows = 80;
constexpr int kLevelExpRows = 500;

}  // namespace

TGameConfigForm::TGameConfigForm() : TGameConfigForm(TSpeedRefreshSeams{}) {}

TGameConfigForm::TGameConfigForm(TSpeedRefreshSeams speedRefresh)
    : TParamForm("game", "游戏参数"), m_speedRefresh(std::move(speedRefresh)) {
  FormCreate();
}

void TGameConfigForm::FormCreate() {
  AddPages("GameConfigControl", "", kGamePages, true, true);
  AddSaveButtons(kGameSaveButtons);
  TForm& f = Form();

  // Wear-slot grid: one header row and 80 rows numbered 71 to 150.
  TControl use{.name = "grdUseItemConfig", .kind = TCtlKind::Grid, .parent = "tsUseItemConfig"};
  use.cells.assign(kUseItemRows + 1, std::vector<std::string>(2));
  use.cells[0] = {"位置", "StdMode"};
  for (int i = 1; i <= kUseItemRows; ++i) use.cells[static_cast<std::size_t>(i)][0] = std::to_string(i + kUseItemFirstRow - 1);
  f.Add(std::move(use));

  // Level experience: the plan list and the grid of levels 1 to 500, in
  // their group box.
  TControl lvGroup{.name = "GroupBoxLevelExp", .kind = TCtlKind::Group, .parent = "ExpSheet", .caption = "升级经验"};
  lvGroup.visible = false;  // the table by level is shown, never edited
  f.Add(std::move(lvGroup));
  TControl plans{.name = "ComboBoxLevelExp", .kind = TCtlKind::Combo, .parent = "GroupBoxLevelExp"};
  for (const char* p : kLevelExpPlans) plans.items.push_back(p);
  plans.value = -1;
  f.Add(std::move(plans));
  TControl grid{.name = "GridLevelExp", .kind = TCtlKind::Grid, .parent = "GroupBoxLevelExp"};
  grid.cells.assign(kLevelExpRows + 1, std::vector<std::string>(2));
  grid.cells[0] = {"等级", "经验值"};
  for (int i = 1; i <= kLevelExpRows; ++i) grid.cells[static_cast<std::size_t>(i)][0] = std::to_string(i);
  f.Add(std::move(grid));

  BuildEnvironmentPage();
  BuildGameOption1Page(*this);
  BuildGameOption2Page(*this);
  BuildGameSpeedPage();
  BuildGameSpeedButtons();
  BuildPlayerRulePages(*this);
  ApplyHints();
}

void TGameConfigForm::BuildGameSpeedButtons() {
  // The form resource hides this button; it is shown so that the combined
  // action speed form can be reached. The page opens the form it names.
  AddButton("ButtonActionSpeedConfig", "GameSpeedSheet", "组合速度设置(&A)", [this] { AskOpen("actionspeed"); });
}

void TGameConfigForm::ApplyHints() {
  for (const auto& h : kGameHints)
    if (TControl* c = Form().Find(h[0])) c->hint = h[1];
}

std::unique_ptr<IAdminForm> MakeGameConfigForm(TSpeedRefreshSeams speedRefresh) {
  return std::make_unique<TGameConfigForm>(std::move(speedRefresh));
}

}  // namespace quarn
