// The page "宝宝升级" of the function settings form: pet name colours by
// level, kills per level, mutation when the master dies, colour-cycling
// pets, the highest level, rebellion, the default attack mode and the
// attack switches. Its Save writes group nSlaveLevelUp (the mutation speed
// has its own key there).
#include "admin/paramform/function/FunctionConfigForm.h"

#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

constexpr int kPetMsPerSecond = 1000;
constexpr int kKillCountStep = 10;
// The combo's position is the stored mode less one (modes 1 to 4).
constexpr std::int32_t kFirstAttackMode = 1;

#define QUARN_COLOUR(n, cap)                                                                                    \
  {.name = "EditMonUpgradeColor" #n, .kind = K::Spin, .parent = "gbMonColor", .caption = cap,                  \
   .field = SettingElement<&G::SlaveColor, n - 1>("SlaveColor[" #n "-1]"), .min = 0, .max = 255},              \
  {                                                                                                             \
    .name = "LabelMonUpgradeColor" #n, .kind = K::Label, .parent = "gbMonColor"                                 \
  }

#define QUARN_KILLS(n, cap)                                                                                      \
  {                                                                                                              \
    .name = "EditMonUpgradeKillCount" #n, .kind = K::Spin, .parent = "gbMonKills", .caption = cap,              \
    .field = SettingElement<&G::MonUpLvNeedKillCount, n - 1>("MonUpLvNeedKillCount[" #n "-1]"), .min = 0,       \
    .max = 9999, .step = kKillCountStep                                                                          \
  }

constexpr const char* kAttackModes[] = {"移动跟随", "主动攻击", "跟随攻击", "原地休息"};

constexpr TParamControl kPet[] = {
    {.name = "gbMonColor", .kind = K::Group, .parent = "TabSheet39", .caption = "等级颜色"},
    QUARN_COLOUR(1, "0:"), QUARN_COLOUR(2, "1:"), QUARN_COLOUR(3, "2:"), QUARN_COLOUR(4, "3:"),
    QUARN_COLOUR(5, "4:"), QUARN_COLOUR(6, "5:"), QUARN_COLOUR(7, "6:"), QUARN_COLOUR(8, "7:"),
    QUARN_COLOUR(9, "8:"), QUARN_COLOUR(10, "9:"), QUARN_COLOUR(11, "10:"), QUARN_COLOUR(12, "11:"),
    QUARN_COLOUR(13, "12:"), QUARN_COLOUR(14, "13:"), QUARN_COLOUR(15, "14:"),
    {.name = "gbMonKills", .kind = K::Group, .parent = "TabSheet39", .caption = "升级杀怪数"},
    QUARN_KILLS(1, "0:"), QUARN_KILLS(2, "1:"), QUARN_KILLS(3, "2:"), QUARN_KILLS(4, "3:"), QUARN_KILLS(5, "4:"),
    QUARN_KILLS(6, "5:"), QUARN_KILLS(7, "6:"), QUARN_KILLS(8, "7:"), QUARN_KILLS(9, "8:"), QUARN_KILLS(10, "9:"),
    QUARN_KILLS(11, "10:"), QUARN_KILLS(12, "11:"), QUARN_KILLS(13, "12:"), QUARN_KILLS(14, "13:"),
    {.name = "gbMasterDie", .kind = K::Group, .parent = "TabSheet39", .caption = "主人死亡控制"},
    {.name = "CheckBoxMasterDieMutiny", .kind = K::Check, .parent = "gbMasterDie", .caption = "主人死亡后变异",
     .field = SettingField<&G::boMasterDieMutiny>("boMasterDieMutiny")},
    {.name = "EditMasterDieMutinyRate", .kind = K::Spin, .parent = "gbMasterDie", .caption = "变异机率:",
     .hint = "数字越小,变异机率越大.", .field = SettingField<&G::nMasterDieMutinyRate>("nMasterDieMutinyRate"),
     .min = 0, .max = 9999},
    {.name = "EditMasterDieMutinyPower", .kind = K::Spin, .parent = "gbMasterDie", .caption = "增加攻击:",
     .field = SettingField<&G::nMasterDieMutinyPower>("nMasterDieMutinyPower"), .min = 0, .max = 9999},
    {.name = "EditMasterDieMutinySpeed", .kind = K::Spin, .parent = "gbMasterDie", .caption = "增加速度:",
     .field = SettingField<&G::nMasterDieMutinySpeed>("nMasterDieMutinySpeed"), .min = 0, .max = 9999},
    {.name = "gbBBAutoColor", .kind = K::Group, .parent = "TabSheet39", .caption = "七彩宝宝"},
    {.name = "CheckBoxBBMonAutoChangeColor", .kind = K::Check, .parent = "gbBBAutoColor", .caption = "宝宝自动变色",
     .field = SettingField<&G::boBBMonAutoChangeColor>("boBBMonAutoChangeColor")},
    {.name = "EditBBMonAutoChangeColorTime", .kind = K::Spin, .parent = "gbBBAutoColor", .caption = "时间间隔:",
     .hint = "数字越小,变色速度越快,单位(秒).",
     .field = SettingField<&G::dwBBMonAutoChangeColorTime>("dwBBMonAutoChangeColorTime"), .min = 1, .max = 9999,
     .scale = kPetMsPerSecond},
    {.name = "gbMaxLevel", .kind = K::Group, .parent = "TabSheet39", .caption = "召唤宝宝最高等级"},
    {.name = "seMaxLevel", .kind = K::Spin, .parent = "gbMaxLevel", .caption = "最高等级:",
     .field = SettingField<&G::nBaoBaoMaxLevel>("nBaoBaoMaxLevel"), .min = 0, .max = 14},
    {.name = "gbMutiny", .kind = K::Group, .parent = "TabSheet39", .caption = "宝宝叛变控制"},
    {.name = "chdielim", .kind = K::Check, .parent = "gbMutiny", .caption = "宝宝叛变立即死亡",
     .field = SettingField<&G::bBaoBaoPBDie>("bBaoBaoPBDie")},
    {.name = "seBBMutinyTime", .kind = K::Spin, .parent = "gbMutiny", .hint = "填0永为不叛变",
     .field = SettingField<&G::nBBMutinyTime>("nBBMutinyTime"), .min = 0, .max = 24, .unit = "小时后叛变"},
    {.name = "gbActiveAttack", .kind = K::Group, .parent = "TabSheet39", .caption = "主动模式攻击被动怪"},
    {.name = "chkActiveAttack", .kind = K::Check, .parent = "gbActiveAttack", .caption = "开启",
     .field = SettingField<&G::bBaoBaoActiveAttack>("bBaoBaoActiveAttack")},
    {.name = "Quarn_Function_Suoding", .kind = K::Check, .parent = "TabSheet39", .caption = "锁定模式只跟随主人攻击",
     .field = SettingField<&G::bPetSuodingOpt>("bPetSuodingOpt")},
    {.name = "CFG_Common7_LockTarget", .kind = K::Check, .parent = "TabSheet39", .caption = "在攻击时不切换当前目标",
     .field = SettingField<&G::bPetLockTarget>("bPetLockTarget")},
    // Filled by RefMonAttackMode: a stored mode outside 1 to 4 selects none.
    {.name = "cbbBBAttackMode", .kind = K::Combo, .parent = "TabSheet39", .caption = "宝宝默认攻击模式:",
     .field = SettingField<&G::nBBAttackMode>("nBBAttackMode"), .fill = false, .items = kAttackModes},
    // Hidden, yet filled and saved with the page.
    {.name = "chkOffLineBBDie", .kind = K::Check, .parent = "TabSheet39", .caption = "主人下线",
     .hint = "包括道士宝宝及租赁的宝宝", .field = SettingField<&G::bOffLineBBDie>("bOffLineBBDie"), .visible = false},
    {.name = "seOffLineBBDieTime", .kind = K::Spin, .parent = "TabSheet39",
     .field = SettingField<&G::nOffLineBBDieTime>("nOffLineBBDieTime"), .min = 1, .max = 9999, .visible = false,
     .unit = "分宝宝消失"},
};

#undef QUARN_COLOUR
#undef QUARN_KILLS

constexpr TSettingAccess kPetAttackMode = SettingField<&G::nBBAttackMode>("nBBAttackMode");

}  // namespace

void TFunctionConfigForm::BuildPetPage() {
  AddControls(kPet);
  for (int n = 1; n <= 15; ++n) {
    // The names live in the table (static storage).
    const TParamControl* box = Bound("EditMonUpgradeColor" + std::to_string(n));
    const TParamControl* label = nullptr;
    for (const TParamControl& d : kPet)
      if (std::string_view(d.name) == "LabelMonUpgradeColor" + std::to_string(n)) label = &d;
    ColourSwatch(box->name, label->name);
  }
  MasterSwitch("CheckBoxMasterDieMutiny",
               {"EditMasterDieMutinyRate", "EditMasterDieMutinyPower", "EditMasterDieMutinySpeed"});
  SetHandler("cbbBBAttackMode", [this] {
    const std::int64_t pos = Form().At("cbbBBAttackMode").value;
    if (pos < 0) return;
    const TParamFieldValue v{&kPetAttackMode, pos + kFirstAttackMode};
    if (StoreFields("cbbBBAttackMode", std::span(&v, 1))) ModValue("cbbBBAttackMode");
  });
  AddFillStep([this] { RefMonAttackMode(); });
}

void TFunctionConfigForm::RefMonAttackMode() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  const std::int64_t pos = static_cast<std::int64_t>(cfg->nBBAttackMode) - kFirstAttackMode;
  Form().SetValue("cbbBBAttackMode", pos >= 0 && pos < static_cast<std::int64_t>(std::size(kAttackModes)) ? pos : -1);
}

}  // namespace quarn
