// The pages "密码保护" (the password lock and what it forbids), "结婚系统"
// (the wedding ring) and "师徒系统" (graduation and the master's gain) of
// the function settings form.
#include "admin/paramform/function/FunctionConfigForm.h"

#include <iterator>

#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

#define QUARN_CHECK(box, parentBox, cap, member) \
  {.name = box, .kind = K::Check, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member)}

constexpr TParamControl kPassword[] = {
    QUARN_CHECK("CheckBoxEnablePasswordLock", "PasswordSheet", "启用密码保护系统", boPasswordLockSystem),
    {.name = "gbLockCtl", .kind = K::Group, .parent = "PasswordSheet", .caption = "锁定控制"},
    QUARN_CHECK("CheckBoxLockGetBackItem", "gbLockCtl", "禁止取仓库仓库", boLockGetBackItemAction),
    {.name = "gbLockLogin", .kind = K::Group, .parent = "gbLockCtl", .caption = "登录锁定"},
    QUARN_CHECK("CheckBoxLockLogin", "gbLockLogin", "锁定人物登录", boLockHumanLogin),
    QUARN_CHECK("CheckBoxLockWalk", "gbLockLogin", "禁止走路", boLockWalkAction),
    QUARN_CHECK("CheckBoxLockRun", "gbLockLogin", "禁止跑步", boLockRunAction),
    QUARN_CHECK("CheckBoxLockHit", "gbLockLogin", "禁止攻击", boLockHitAction),
    QUARN_CHECK("CheckBoxLockSpell", "gbLockLogin", "禁止魔法", boLockSpellAction),
    QUARN_CHECK("CheckBoxLockSendMsg", "gbLockLogin", "禁止聊天", boLockSendMsgAction),
    {.name = "CheckBoxLockInObMode", .kind = K::Check, .parent = "gbLockLogin", .caption = "锁定时为(隐身模式)",
     .hint = "如果有密码保护时,人物登录时为隐身状态,怪物不会攻击人物,在输入密码开锁后恢复正常.",
     .field = SettingField<&G::boLockInObModeAction>("boLockInObModeAction")},
    QUARN_CHECK("CheckBoxLockUseItem", "gbLockLogin", "禁止使用品", boLockUserItemAction),
    QUARN_CHECK("CheckBoxLockDropItem", "gbLockLogin", "禁止扔物品", boLockDropAction),
    QUARN_CHECK("CheckBoxLockDealItem", "gbLockLogin", "禁止交易物品", boLockDealAction),
    {.name = "gbErrorCount", .kind = K::Group, .parent = "PasswordSheet", .caption = "码输入错误控制"},
    {.name = "EditErrorPasswordCount", .kind = K::Spin, .parent = "gbErrorCount", .caption = "错误次数:",
     .hint = "在开锁时输入密码,如果输入错误超过指定次数,则锁定密码,必须重新登录一次才可以再次输入密码.",
     .field = SettingField<&G::nPasswordErrorCountLock>("nPasswordErrorCountLock"), .min = 1, .max = 10,
     .typable = false},
    // Never enabled and keeps no setting.
    {.name = "CheckBoxErrorCountKick", .kind = K::Check, .parent = "gbErrorCount", .caption = "超过指定次数踢下线",
     .enabled = false, .store = TParamStore::None},
};

constexpr TParamControl kMarry[] = {
    {.name = "gbMarryRing", .kind = K::Group, .parent = "TabSheet32", .caption = "结婚戒指功能"},
    QUARN_CHECK("chkMRing_TranOthNoDeath", "gbMarryRing", "禁止死亡传送", boMRing_TranOthNoDeath),
    QUARN_CHECK("chkMRing_TranNoDeath", "gbMarryRing", "禁止飞尸传送", boMRing_TranNoDeath),
    QUARN_CHECK("chkMRing_TranNoCastle", "gbMarryRing", "禁止攻城期间传送", boMRing_TranNoCastle),
    {.name = "seQuarn_MarryCD_Value", .kind = K::Spin, .parent = "gbMarryRing", .caption = "结婚戒指CD(秒)",
     .field = SettingField<&G::nMarryRingCD>("nMarryRingCD"), .min = 1, .max = 1000000},
    {.name = "gbMarryList", .kind = K::Group, .parent = "TabSheet32", .caption = "夫妻列表"},
    {.name = "ListBox1", .kind = K::List, .parent = "gbMarryList", .store = TParamStore::None},
    {.name = "gbDivorceList", .kind = K::Group, .parent = "TabSheet32", .caption = "离婚列表"},
    {.name = "ListBox2", .kind = K::List, .parent = "gbDivorceList", .store = TParamStore::None},
};

constexpr TParamControl kMaster[] = {
    {.name = "gbMasterOK", .kind = K::Group, .parent = "TabSheet33", .caption = "出师等级"},
    {.name = "EditMasterOKLevel", .kind = K::Spin, .parent = "gbMasterOK", .caption = "等级要求:",
     .hint = "出师等级设置,人物在拜师后,到指定等级后将自动出师.",
     .field = SettingField<&G::nMasterOKLevel>("nMasterOKLevel"), .min = 1, .max = 65535, .emptied = 0},
    {.name = "gbMasterGain", .kind = K::Group, .parent = "TabSheet33", .caption = "师父所得"},
    {.name = "EditMasterOKCreditPoint", .kind = K::Spin, .parent = "gbMasterGain", .caption = "声望点数:",
     .hint = "徒弟出师后,师父得到的声望点数.", .field = SettingField<&G::nMasterOKCreditPoint>("nMasterOKCreditPoint"),
     .min = 0, .max = 100, .emptied = 0},
    {.name = "EditMasterOKBonusPoint", .kind = K::Spin, .parent = "gbMasterGain", .caption = "分配点数:",
     .hint = "徒弟出师后,师父得到的分配点数", .field = SettingField<&G::nMasterOKBonusPoint>("nMasterOKBonusPoint"),
     .min = 0, .max = 1000, .emptied = 0},
    {.name = "gbMasterList", .kind = K::Group, .parent = "TabSheet33", .caption = "出师列表"},
    {.name = "ListBox3", .kind = K::List, .parent = "gbMasterList", .store = TParamStore::None},
    {.name = "gbForcedList", .kind = K::Group, .parent = "TabSheet33", .caption = "强行出师列表"},
    {.name = "ListBox4", .kind = K::List, .parent = "gbForcedList", .store = TParamStore::None},
};

#undef QUARN_CHECK

// The ring's three boxes and its cool-down are stored together.
constexpr const char* kRingControls[] = {"chkMRing_TranOthNoDeath", "chkMRing_TranNoDeath", "chkMRing_TranNoCastle",
                                         "seQuarn_MarryCD_Value"};

}  // namespace

void TFunctionConfigForm::BuildPasswordPages() {
  AddControls(kPassword);
  // Enablers run in this order after the fill.
  MasterSwitch("CheckBoxEnablePasswordLock", {"CheckBoxLockGetBackItem", "CheckBoxLockLogin"});
  MasterSwitch("CheckBoxLockLogin",
               {"CheckBoxLockWalk", "CheckBoxLockRun", "CheckBoxLockHit", "CheckBoxLockSpell", "CheckBoxLockInObMode",
                "CheckBoxLockSendMsg", "CheckBoxLockDealItem", "CheckBoxLockDropItem", "CheckBoxLockUseItem"});
  AddControls(kMarry);
  StoreTogether({std::begin(kRingControls), std::end(kRingControls)});
  AddControls(kMaster);
}

}  // namespace quarn
