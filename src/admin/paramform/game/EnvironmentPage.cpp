// The environment page "环境设置" of the game parameter form: version date,
// console and notice intervals, the notice's colour and prefix, console
// messages, the online count broadcast, view range and the cross-server
// switches. Its Save writes group nEnvironmentSet.
#include "admin/paramform/game/GameConfigForm.h"

#include <string>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/NumberText.h"

namespace quarn {

namespace {

using G = TGameConfig;
using S = TParamStore;
using K = TCtlKind;

// The position is the stored nLineNoticeColor: 0 is "红色", 1 "绿色" and 2 "蓝色". Reordering the
// captions would give stored numbers another colour.
constexpr const char* kNoticeColors[] = {"红色", "绿色", "蓝色"};
// Captions of the view range combo, paired by index with kViewRangeCodes. Both arrays must keep
// the same length and order.
constexpr const char* kViewRanges[] = {"8格", "10格", "12格", "15格"};
// The numbers stored in HUMVIEWRANGE, so choosing "10格", the item at index 1, stores 10 and not 1.
// The hidden spin seHumView is bound to the same setting with the range 8 to 16, but is not
// filled.
constexpr std::int32_t kViewRangeCodes[] = {8, 10, 12, 15};
// Scale of the interval spins. Their min, max and step are in seconds while the settings hold
// milliseconds: the console interval of 10 to 2000 seconds is stored as 10000 to 2000000. The
// largest broadcast interval, 200000 seconds, becomes 200000000 and still fits 32 bits.
constexpr int kMsPerSecond = 1000;

// In the order of the fill.
constexpr TParamControl kEnvironment[] = {
    {.name = "gbSoftVersion", .kind = K::Group, .parent = "GeneralSheet", .caption = "客户端版本号:"},
    {.name = "EditSoftVersionDate", .kind = K::Edit, .parent = "gbSoftVersion", .caption = "版本日期:",
     .field = SettingField<&G::nSoftVersionDate>("nSoftVersionDate"), .store = S::AtSave},
    {.name = "gbConfigVer", .kind = K::Group, .parent = "GeneralSheet", .caption = "配置文件版本号:", .visible = false},
    {.name = "edtConfigVer", .kind = K::Edit, .parent = "gbConfigVer", .caption = "版本日期:",
     .field = SettingField<&G::sConfigVer>("sConfigVer")},
    {.name = "gbConsoleUserCount", .kind = K::Group, .parent = "GeneralSheet", .caption = "控制台显示人数时间(秒)"},
    {.name = "EditConsoleShowUserCountTime", .kind = K::Spin, .parent = "gbConsoleUserCount", .caption = "显示间隔:",
     .field = SettingField<&G::dwConsoleShowUserCountTime>("dwConsoleShowUserCountTime"), .min = 10, .max = 2000,
     .step = 10, .typable = false, .scale = kMsPerSecond},
    {.name = "gbLineNotice", .kind = K::Group, .parent = "GeneralSheet", .caption = "游戏公告显示间隔(秒)"},
    {.name = "EditShowLineNoticeTime", .kind = K::Spin, .parent = "gbLineNotice", .caption = "显示间隔:",
     .field = SettingField<&G::dwShowLineNoticeTime>("dwShowLineNoticeTime"), .min = 10, .max = 2000, .step = 10,
     .typable = false, .scale = kMsPerSecond},
    // A stored 3 or more selects none of the three colours; a negative value "红色".
    {.name = "ComboBoxLineNoticeColor", .kind = K::Combo, .parent = "GeneralSheet", .caption = "文字颜色:",
     .field = SettingField<&G::nLineNoticeColor>("nLineNoticeColor"), .min = 0, .max = 3, .items = kNoticeColors},
    {.name = "EditLineNoticePreFix", .kind = K::Edit, .parent = "GeneralSheet", .caption = "前缀文字:",
     .field = SettingField<&G::sLineNoticePreFix>("sLineNoticePreFix"), .trim = true, .maxChars = 20},
    {.name = "gbConsoleMsg", .kind = K::Group, .parent = "GeneralSheet", .caption = "控制台显示信息"},
    {.name = "CheckBoxShowMakeItemMsg", .kind = K::Check, .parent = "gbConsoleMsg", .caption = "GM操作信息",
     .field = SettingField<&G::boShowMakeItemMsg>("boShowMakeItemMsg")},
    {.name = "CbViewHack", .kind = K::Check, .parent = "gbConsoleMsg", .caption = "速度异常信息",
     .field = SettingField<&G::boViewHackMessage>("boViewHackMessage")},
    {.name = "CkViewAdmfail", .kind = K::Check, .parent = "gbConsoleMsg", .caption = "非法登录信息",
     .field = SettingField<&G::boViewAdmissionFailure>("boViewAdmissionFailure")},
    {.name = "CheckBoxShowExceptionMsg", .kind = K::Check, .parent = "gbConsoleMsg", .caption = "异常错误信息",
     .field = SettingField<&G::boShowExceptionMsg>("boShowExceptionMsg")},
    {.name = "gbSendOnlineCount", .kind = K::Group, .parent = "GeneralSheet", .caption = "广播在线人数"},
    {.name = "CheckBoxSendOnlineCount", .kind = K::Check, .parent = "gbSendOnlineCount", .caption = "广播在线人数",
     .field = SettingField<&G::boSendOnlineCount>("boSendOnlineCount")},
    {.name = "EditSendOnlineCountRate", .kind = K::Spin, .parent = "gbSendOnlineCount", .caption = "倍    率:",
     .hint = "默认为10就是1倍，11就是1.1倍", .field = SettingField<&G::nSendOnlineCountRate>("nSendOnlineCountRate"),
     .min = 1, .max = 2000, .typable = false},
    {.name = "EditSendOnlineTime", .kind = K::Spin, .parent = "gbSendOnlineCount", .caption = "间隔时间:",
     .field = SettingField<&G::dwSendOnlineTime>("dwSendOnlineTime"), .min = 5, .max = 200000, .step = 10,
     .typable = false, .scale = kMsPerSecond},
    {.name = "lbSendOnlineTimeUnit", .kind = K::Label, .parent = "gbSendOnlineCount", .caption = "秒"},
    // Shows the stored offset (its change stores the shown value).
    {.name = "seEditSendOnlineOffset", .kind = K::Spin, .parent = "gbSendOnlineCount", .caption = "随机加减:",
     .field = SettingField<&G::nSendOnlineCountOffset>("nSendOnlineCountOffset"), .min = 1, .max = 200000,
     .typable = false},
    {.name = "gbPowerRate", .kind = K::Group, .parent = "GeneralSheet", .caption = "物品怪物数据库倍率", .visible = false},
    {.name = "EditMonsterPowerRate", .kind = K::Spin, .parent = "gbPowerRate", .caption = "怪物:",
     .field = SettingField<&G::nMonsterPowerRate>("nMonsterPowerRate"), .min = 1, .max = 20000, .typable = false},
    {.name = "EditEditItemsPowerRate", .kind = K::Spin, .parent = "gbPowerRate", .caption = "物品一:",
     .field = SettingField<&G::nItemsPowerRate>("nItemsPowerRate"), .min = 1, .max = 20000000, .typable = false},
    {.name = "EditItemsACPowerRate", .kind = K::Spin, .parent = "gbPowerRate", .caption = "物品二:",
     .field = SettingField<&G::nItemsACPowerRate>("nItemsACPowerRate"), .min = 1, .max = 2000, .typable = false},
    {.name = "gbClientVersion", .kind = K::Group, .parent = "GeneralSheet", .caption = "客户端版本控制"},
    {.name = "CheckBoxCanOldClientLogon", .kind = K::Check, .parent = "gbClientVersion", .caption = "允许普通客户端登录",
     .field = SettingField<&G::boCanOldClientLogon>("boCanOldClientLogon")},
    {.name = "gbView", .kind = K::Group, .parent = "GeneralSheet", .caption = "视野优化"},
    // A stored range that is none of the four shows "8格" and stays until chosen.
    {.name = "cbb1", .kind = K::Combo, .parent = "gbView", .caption = "玩家视野:",
     .field = SettingField<&G::HUMVIEWRANGE>("HUMVIEWRANGE"), .items = kViewRanges, .codes = kViewRangeCodes},
    {.name = "lbViewRestart", .kind = K::Label, .parent = "gbView", .caption = "需重启Quarn生效"},
    {.name = "seHumView", .kind = K::Spin, .parent = "gbView", .hint = "玩家视野范围",
     .field = SettingField<&G::HUMVIEWRANGE>("HUMVIEWRANGE"), .min = 8, .max = 16, .typable = false,
     .visible = false, .fill = false},
    {.name = "chkDecViewAutoPlay", .kind = K::Check, .parent = "gbView", .caption = "挂机时缩小视野",
     .field = SettingField<&G::boDecViewAutoPlay>("boDecViewAutoPlay"), .visible = false},
    {.name = "gbKuafu", .kind = K::Group, .parent = "GeneralSheet", .caption = "跨服相关设置"},
    {.name = "CheckBoxHumanVar", .kind = K::Check, .parent = "gbKuafu", .caption = "HUMAN变量实时同步跨服",
     .field = SettingField<&G::boBFHumanToKF>("boBFHumanToKF")},
    {.name = "CheckBoxUVar", .kind = K::Check, .parent = "gbKuafu", .caption = "U变量实时同步跨服",
     .field = SettingField<&G::boBFUToKF>("boBFUToKF")},
    {.name = "CheckBoxFlagVar", .kind = K::Check, .parent = "gbKuafu", .caption = "标识实时同步跨服",
     .field = SettingField<&G::boBFFlagToKF>("boBFFlagToKF")},
};

// The same binding as in the row of EditSoftVersionDate, kept under a name of its own so that the
// save step can set the member without looking up the row. If the setting is ever renamed or
// replaced, both places must change together.
constexpr TSettingAccess kSoftVersionDate = SettingField<&G::nSoftVersionDate>("nSoftVersionDate");

}  // namespace

// Registers the table, one enabler and one save step. The lambdas capture this, so they must not
// be run after the form object is gone.
void TGameConfigForm::BuildEnvironmentPage() {
  // Most settings of this page need nothing beyond their table row. The version date differs: its
  // row is marked S::AtSave, and ButtonGeneralSaveStep is what checks and takes it.
  AddControls(kEnvironment);
  // The broadcast switch enables its rate and interval (also while the
  // form fills); the offset box stays enabled.
  SetEnabler("CheckBoxSendOnlineCount", [this] {
    // The state comes from the check box on the form, not from boSendOnlineCount in the
    // configuration, so the two spins follow what the user sees. A value other than 0 counts as
    // ticked.
    const bool on = Form().At("CheckBoxSendOnlineCount").value != 0;
    // The rate is in tenths, as the hint of its row says: 10 means the count times 1 and 11 times
    // 1.1, so the spin's range of 1 to 2000 stands for 0.1 to 200 times.
    Form().SetEnabled("EditSendOnlineCountRate", on);
    // Disabling affects the control alone; the number in the box is left as it is and shows again
    // unchanged when the switch is ticked.
    Form().SetEnabled("EditSendOnlineTime", on);
  });
  // Passes the list of changes through by reference and hands back the result, so a false from
  // ButtonGeneralSaveStep reaches the form as the result of the save step.
  SetSaveStep("ButtonGeneralSave", [this](TSaveCopies& copies) { return ButtonGeneralSaveStep(copies); });
}

// The version date is taken at save only: trimmed, a non-negative 32-bit
// number, else refused with the focus on the box.
bool TGameConfigForm::ButtonGeneralSaveStep(TSaveCopies& copies) {
  // The result is empty when the text is not a number that fits, so "12x" and an emptied box both
  // end in the refusal below. The text is read from the box at this moment, since edits before the
  // save are not taken.
  const auto date = ParseInt32(Form().At("EditSoftVersionDate").text);
  // The test for an empty result must stand first, because the second half reads the number
  // through *date. "-1" parses and is caught by the second half, while 0 is accepted.
  if (!date || *date < 0) {
    Refuse("客户端版号设置错误！！！", "EditSoftVersionDate");
    // Leaves before the log entry and the queued change, so a refused date is neither logged nor
    // set.
    return false;
  }
  // The plain number is taken out of the optional here so that the closure below carries just an
  // integer.
  const std::int32_t v = *date;
  // The log shows the old number beside the new one, so it has to be written before the queued
  // change is applied. There is no comparison of the two, so saving an unchanged date is logged as
  // well. Without a configuration there is no old number to show: the entry is skipped, but the
  // change is still queued.
  if (const TGameConfig* cur = g_DataConfig.Get())
    LogWrite("EditSoftVersionDate", "nSoftVersionDate " + std::to_string(cur->nSoftVersionDate), std::to_string(v),
             "taken at save");
  // Nothing is written to the configuration at this point. The setter runs on whatever TGameConfig
  // the form later passes in, and v is captured by value because this function has returned by
  // then.
  copies.push_back([v](TGameConfig& c) { kSoftVersionDate.set(c, v); });
  return true;
}

}  // namespace quarn
