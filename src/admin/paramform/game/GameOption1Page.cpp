// The page "游戏选项(1)" (group nGameOption_1): the server mode switches,
// the test-mode and trial-mode limits, the gold cap, group and guild sizes
// and a few single settings.
#include <cstdint>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/GameConfig.h"
#include "config/fields/GameOptionFields.h"

namespace quarn {

namespace option1_page {

using G = TGameConfig;
using K = TCtlKind;
using S = TParamStore;

// The test-mode boxes that "测试模式" enables.
constexpr const char* kTestModeBoxes[] = {"EditTestLevel", "EditTestGold", "EditTestUserLimit"};

// The field's name and its member pointer both come from the one macro argument, so the two cannot
// drift apart when a row is copied. The initializers here and below must keep the order in which
// TParamControl declares its members, or the table does not compile.
#define QUARN_OPT1_CHECK(ctl, parentBox, cap, member) \
  {.name = ctl, .kind = K::Check, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member)}
// Takes no unit, hint, scale or step. A row that needs one of these is written out in full in the
// table, as seGoldNumMax is for its scale and SpinEditBindTime for its unit.
#define QUARN_OPT1_SPIN(ctl, parentBox, cap, member, lo, hi, typ) \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = lo, .max = hi, .typable = typ}
// A spin whose emptied text turns into 0, kept and stored as 0 even where
// the minimum is 1.
#define QUARN_OPT1_SPIN0(ctl, parentBox, cap, member, lo, hi, stp, typ)                                          \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = lo, .max = hi, .step = stp, .typable = typ, .emptied = 0, .keepEmptied = true}

// Each row names its parent, and a group box stands before the controls inside it; keep that order
// when adding rows. A row with a field is bound to that setting, while groups and labels carry
// none. CheckBoxMakeMob has no field either, so it needs both S::None and fill = false. The spins
// made with SPIN0 can hold a number below their range: clearing EditTryModeLevel, whose range is 1
// to 100, stores 0. ChkNPCGoodsSave stores its tick as it is, and by its caption and hint true in
// boNPCSaveGoods means that the goods are not saved.
constexpr TParamControl kOption1[] = {
    {.name = "GroupBoxGameMode", .kind = K::Group, .parent = "TabSheet4", .caption = "游戏模式"},
    QUARN_OPT1_CHECK("CheckBoxTestServer", "GroupBoxGameMode", "测试模式", boTestServer),
    QUARN_OPT1_CHECK("CheckBoxServiceMode", "GroupBoxGameMode", "免费模式", boServiceMode),
    QUARN_OPT1_CHECK("CheckBoxVentureMode", "GroupBoxGameMode", "不刷怪模式", boVentureServer),
    QUARN_OPT1_CHECK("CheckBoxNonPKMode", "GroupBoxGameMode", "禁止pk模式", boNonPKServer),
    {.name = "GroupBoxTestMode", .kind = K::Group, .parent = "TabSheet4", .caption = "测试模式:"},
    // A committed empty text stores 0; a typed number is stored as typed.
    QUARN_OPT1_SPIN0("EditTestLevel", "GroupBoxTestMode", "开始等级:", nTestLevel, 0, 20000, 1, true),
    QUARN_OPT1_SPIN0("EditTestGold", "GroupBoxTestMode", "开始金币:", nTestGold, 0, 20000000, 1000, true),
    QUARN_OPT1_SPIN0("EditTestUserLimit", "GroupBoxTestMode", "人数限制:", nTestUserLimit, 0, 10000, 10, true),
    {.name = "GroupBoxStartSet", .kind = K::Group, .parent = "TabSheet4", .caption = "人物起始设置"},
    QUARN_OPT1_SPIN("EditStartPermission", "GroupBoxStartSet", "起始权限:", nStartPermission, 0, 10, false),
    {.name = "GroupBoxUserFull", .kind = K::Group, .parent = "TabSheet4", .caption = "上线人数限制:"},
    QUARN_OPT1_SPIN0("EditUserFull", "GroupBoxUserFull", "人数上限:", nUserFull, 0, 10000, 1, true),
    {.name = "GroupBoxGoldMax", .kind = K::Group, .parent = "TabSheet4", .caption = "人物身上金币数限制"},
    // Hundreds of millions shown; the cap itself stored, in 64 bits.
    {.name = "seGoldNumMax", .kind = K::Spin, .parent = "GroupBoxGoldMax", .caption = "正式模式:",
     .field = SettingField<&G::nGoldNumMax>("nGoldNumMax"), .min = 1, .max = 65535,
     .scale = static_cast<std::int32_t>(kGoldNumMaxUnit)},
    {.name = "LabelGoldNumMaxUnit", .kind = K::Label, .parent = "GroupBoxGoldMax", .caption = "亿"},
    QUARN_OPT1_SPIN0("EditHumanTryModeMaxGold", "GroupBoxGoldMax", "试玩模式:", nHumanTryModeMaxGold, 1, 200000000,
                     10000, true),
    {.name = "GroupBoxTryModeLevel", .kind = K::Group, .parent = "TabSheet4", .caption = "试玩等级限制"},
    QUARN_OPT1_SPIN0("EditTryModeLevel", "GroupBoxTryModeLevel", "等级:", nTryModeLevel, 1, 100, 1, false),
    QUARN_OPT1_CHECK("CheckBoxTryModeUseStorage", "GroupBoxTryModeLevel", "试玩模式使用仓库", boTryModeUseStorage),
    {.name = "GroupBoxGroupMembers", .kind = K::Group, .parent = "TabSheet4", .caption = "组队成员数量"},
    QUARN_OPT1_SPIN("EditGroupMembersMax", "GroupBoxGroupMembers", "数量:", nGroupMembersMax, 1, 2000, false),
    {.name = "GroupBoxGuildMembers", .kind = K::Group, .parent = "TabSheet4", .caption = "行会人数限制:"},
    QUARN_OPT1_SPIN("EditGuildMembersMax", "GroupBoxGuildMembers", "人数:", nGuildMembersMax, 0, 10000, true),
    {.name = "GroupBoxOtherSet", .kind = K::Group, .parent = "TabSheet4", .caption = "其他设置:"},
    QUARN_OPT1_SPIN("seScriptGotoCountLimit", "GroupBoxOtherSet", "脚本死循环数:", nScriptGotoCountLimit, 0, 1500,
                    true),
    {.name = "ChkNPCGoodsSave", .kind = K::Check, .parent = "GroupBoxOtherSet", .caption = "禁止NPC买卖物品保存",
     .hint = "勾选时，npc买卖物品数据不会保存到文件中，重启引擎消失",
     .field = SettingField<&G::boNPCSaveGoods>("boNPCSaveGoods")},
    // Hidden: its box keeps no setting and does nothing.
    {.name = "GroupBoxMakeMob", .kind = K::Group, .parent = "TabSheet4", .caption = "怪物刷新模式", .visible = false},
    {.name = "CheckBoxMakeMob", .kind = K::Check, .parent = "GroupBoxMakeMob", .caption = "死亡时间计时",
     .store = S::None, .fill = false},
    {.name = "GroupBoxBindPlayHum", .kind = K::Group, .parent = "TabSheet4", .caption = "实名认证"},
    QUARN_OPT1_CHECK("CheckBoxbindPlayHum", "GroupBoxBindPlayHum", "开启实名认证", boBindPlayHum),
    {.name = "SpinEditBindTime", .kind = K::Spin, .parent = "GroupBoxBindPlayHum", .caption = "未成年踢出时间：",
     .field = SettingField<&G::nBindPlayHumTime>("nBindPlayHumTime"), .min = 1, .max = 60000, .unit = "分"},
    {.name = "GroupBoxUpgradePoint", .kind = K::Group, .parent = "TabSheet4", .caption = "加点最高等级"},
    QUARN_OPT1_SPIN("seUpgradePointMaxLv", "GroupBoxUpgradePoint", "", nUpgradePointMaxLv, 1, 65535, true),
    {.name = "GroupBoxLeaveGroup", .kind = K::Group, .parent = "TabSheet4", .caption = "组队成员下线x分钟退队"},
    QUARN_OPT1_SPIN("seLeaveGroupTime", "GroupBoxLeaveGroup", "", nLeaveGroupTime, 0, 2000, true),
    {.name = "LabelLeaveGroupUnit", .kind = K::Label, .parent = "GroupBoxLeaveGroup", .caption = "分"},
    {.name = "GroupBoxTongqu", .kind = K::Group, .parent = "TabSheet4", .caption = "通区设置"},
    QUARN_OPT1_CHECK("chkAllowTongqu", "GroupBoxTongqu", "开启通区", boAllowTongqu),
};

#undef QUARN_OPT1_CHECK
#undef QUARN_OPT1_SPIN
#undef QUARN_OPT1_SPIN0

}  // namespace option1_page

// Called once by FormCreate, after the shell has added the pages and the Save buttons, so that
// "TabSheet4" is there for the groups to name as their parent. It adds controls and one enabling
// rule, and leaves the saving to the shared form code and the page's own Save button.
void BuildGameOption1Page(TGameConfigForm& form) {
  using namespace option1_page;
  // The controls must be added before the enabling rule is set, because the rule looks up the tick
  // box and the three test boxes by name.
  form.AddControls(kOption1);
  // "测试模式" enables the three test boxes, also while the form fills.
  form.SetEnabler("CheckBoxTestServer", [&form] {
    // The rule keeps a reference to the form and fetches the controls when it runs, so it sees the
    // tick as it is at that moment and not as it was when the page was built.
    TForm& f = form.Form();
    // A check box holds its state as a number, and anything but 0 counts as ticked. Unticking only
    // disables the level, gold and user limit boxes; nothing here clears their numbers, so they
    // are still there when test mode is ticked again.
    const bool on = f.At("CheckBoxTestServer").value != 0;
    for (const char* box : kTestModeBoxes) f.SetEnabled(box, on);
  });
}

}  // namespace quarn
