// The page "Pk控制" (group nPKControl): PK point decay and gain, the PK
// colour time, level and experience won or lost by killing, PK protection,
// weapon curses, the one-hit protection and the damage factors between the
// three jobs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/GameConfig.h"

namespace quarn {

namespace pk_page {

using G = TGameConfig;
using K = TCtlKind;

constexpr std::int32_t kMsPerSecond = 1000;
constexpr std::int32_t kExpMax = 200000000;
constexpr const char* kJobFactorHint = "100%为正常值，大于100%伤害增加，小于100伤害减小  ";

#define QUARN_PK_SPIN(ctl, parentBox, cap, member, lo, hi, typ) \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = lo, .max = hi, .typable = typ}
#define QUARN_PK_CHECK(ctl, parentBox, cap, member) \
  {.name = ctl, .kind = K::Check, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member)}
#define QUARN_PK_JOB(ctl, cap, member)                                                                          \
  {.name = ctl, .kind = K::Spin, .parent = "GroupBoxJobPk", .caption = cap, .hint = kJobFactorHint,            \
   .field = SettingField<&G::member>(#member), .min = 1, .max = 10000, .unit = "%"}

constexpr TParamControl kPk[] = {
    {.name = "GroupBoxDecPkPoint", .kind = K::Group, .parent = "TabSheet3", .caption = "自动减pk点控制"},
    {.name = "EditDecPkPointTime", .kind = K::Spin, .parent = "GroupBoxDecPkPoint", .caption = "间隔时间:",
     .field = SettingField<&G::dwDecPkPointTime>("dwDecPkPointTime"), .min = 1, .max = 2000, .typable = false,
     .scale = kMsPerSecond, .unit = "秒"},
    QUARN_PK_SPIN("EditDecPkPointCount", "GroupBoxDecPkPoint", "一次点数:", nDecPkPointCount, 1, 2000, false),
    {.name = "GroupBoxPkFlag", .kind = K::Group, .parent = "TabSheet3", .caption = "PK状态变色(秒)"},
    {.name = "EditPKFlagTime", .kind = K::Spin, .parent = "GroupBoxPkFlag", .caption = "时间:",
     .field = SettingField<&G::dwPKFlagTime>("dwPKFlagTime"), .min = 1, .max = 2000, .typable = false,
     .scale = kMsPerSecond},
    {.name = "GroupBoxKillAddPk", .kind = K::Group, .parent = "TabSheet3", .caption = "杀人增加Pk点数"},
    {.name = "EditKillHumanAddPKPoint", .kind = K::Spin, .parent = "GroupBoxKillAddPk", .caption = "点数:",
     .field = SettingField<&G::nKillHumanAddPKPoint>("nKillHumanAddPKPoint"), .min = 1, .max = 2000, .emptied = 0,
     .keepEmptied = true},
    {.name = "GroupBoxPkRule", .kind = K::Group, .parent = "TabSheet3", .caption = "PK规则"},
    QUARN_PK_CHECK("CheckBoxKillHumanWinLevel", "GroupBoxPkRule", "杀人增加等级", boKillHumanWinLevel),
    QUARN_PK_SPIN("EditKillHumanWinLevel", "GroupBoxPkRule", "增加等级数:", nKillHumanWinLevel, 1, 100, false),
    QUARN_PK_CHECK("CheckBoxKilledLostLevel", "GroupBoxPkRule", "被杀减等级", boKilledLostLevel),
    QUARN_PK_SPIN("EditKilledLostLevel", "GroupBoxPkRule", "减少等级数:", nKilledLostLevel, 1, 100, false),
    QUARN_PK_CHECK("CheckBoxKillHumanWinExp", "GroupBoxPkRule", "杀人增加经验", boKillHumanWinExp),
    {.name = "EditKillHumanWinExp", .kind = K::Spin, .parent = "GroupBoxPkRule", .caption = "增加经验数:",
     .field = SettingField<&G::nKillHumanWinExp>("nKillHumanWinExp"), .min = 1, .max = kExpMax, .step = 1000,
     .emptied = 0, .keepEmptied = true},
    QUARN_PK_CHECK("CheckBoxKilledLostExp", "GroupBoxPkRule", "被杀减经验", boKilledLostExp),
    {.name = "EditKillHumanLostExp", .kind = K::Spin, .parent = "GroupBoxPkRule", .caption = "减少经验数:",
     .field = SettingField<&G::nKillHumanLostExp>("nKillHumanLostExp"), .min = 1, .max = kExpMax, .step = 1000,
     .emptied = 0, .keepEmptied = true},
    QUARN_PK_SPIN("EditHumanLevelDiffer", "GroupBoxPkRule", "PK等级:", nHumanLevelDiffer, 1, 100, false),
    QUARN_PK_CHECK("CheckBoxPKLevelProtect", "GroupBoxPkRule", "普通PK等级保护", boPKLevelProtect),
    {.name = "EditPKProtectLevel", .kind = K::Spin, .parent = "GroupBoxPkRule", .caption = "PK保护等级:",
     .hint = "保护等级.此等级以下人物受保护,但先攻击变色则不受保护.",
     .field = SettingField<&G::nPKProtectLevel>("nPKProtectLevel"), .min = 1, .max = 65535, .typable = false},
    QUARN_PK_SPIN("EditRedPKProtectLevel", "GroupBoxPkRule", "红名PK保护等级:", nRedPKProtectLevel, 1, 65535, false),
    QUARN_PK_CHECK("chkKillNoCurse", "GroupBoxPkRule", "PK武器不加诅咒", boKillNoCurse),
    {.name = "seCurseRate", .kind = K::Spin, .parent = "GroupBoxPkRule", .caption = "PK武器加诅咒机率:",
     .field = SettingField<&G::nCurseRate>("nCurseRate"), .min = 1, .max = 100, .typable = false, .unit = "%"},
    QUARN_PK_CHECK("CheckBox2", "GroupBoxPkRule", "攻击未命中飘闪避", bShowHitParry),
    {.name = "GroupBoxPkMiao", .kind = K::Group, .parent = "TabSheet3", .caption = "防秒杀设置",
     .hint = "例如设置血量比例=90%，\r\n被攻击的角色血量大于90%不会秒杀，\r\n而是减去90%的血量"},
    QUARN_PK_CHECK("CheckBox1", "GroupBoxPkMiao", "开启防秒杀", boPkMiao),
    {.name = "SpinEdit1", .kind = K::Spin, .parent = "GroupBoxPkMiao", .caption = "血量保护:",
     .hint = "人物血量100%的时候第一刀最多掉多少HP", .field = SettingField<&G::btPkMiaoRate>("btPkMiaoRate"),
     .min = 1, .max = 100, .unit = "%"},
    {.name = "GroupBoxMedDecPk", .kind = K::Group, .parent = "TabSheet3", .caption = "喝回生神水减pk点"},
    QUARN_PK_SPIN("seMedDecPkPoint", "GroupBoxMedDecPk", "", nMedDecPkPoint, 1, 9999, false),
    {.name = "GroupBoxJobPk", .kind = K::Group, .parent = "TabSheet3", .caption = "人对人 - PK伤害控制"},
    QUARN_PK_JOB("seWarToWar", "战士 - 战士:", nWartoWar),
    QUARN_PK_JOB("seWarToWiz", "战士 - 法师:", nWartoWiz),
    QUARN_PK_JOB("seWarToTao", "战士 - 道士:", nWartoTao),
    QUARN_PK_JOB("seWizToWar", "法师 - 战士:", nWiztoWar),
    QUARN_PK_JOB("seWizToWiz", "法师 - 法师:", nWiztoWiz),
    QUARN_PK_JOB("seWizToTao", "法师 - 道士:", nWiztoTao),
    QUARN_PK_JOB("seTaoToWar", "道士 - 战士:", nTaotoWar),
    QUARN_PK_JOB("seTaoToWiz", "道士 - 法师:", nTaotoWiz),
    QUARN_PK_JOB("seTaoToTao", "道士 - 道士:", nTaotoTao),
};

#undef QUARN_PK_SPIN
#undef QUARN_PK_CHECK
#undef QUARN_PK_JOB

}  // namespace pk_page

void BuildPkControlPage(TGameConfigForm& form) {
  using namespace pk_page;
  form.AddControls(kPk);
  TForm& f = form.Form();
  // A "win" box governs its pair: unticked it unticks the "lost" box (whose
  // own change stores false in an open form); ticked it enables the level
  // difference box, which nothing disables.
  auto winPair = [&form, &f](const char* win, const char* lost, const char* winEdit, const char* lostEdit) {
    form.SetEnabler(win, [&f, win, lost, winEdit, lostEdit] {
      const bool on = f.At(win).value != 0;
      f.SetEnabled(lost, on);
      f.SetEnabled(winEdit, on);
      f.SetEnabled(lostEdit, on);
      if (!on) f.SetChecked(lost, false);
      if (on) f.SetEnabled("EditHumanLevelDiffer", true);
    });
    form.SetEnabler(lost, [&f, lost, lostEdit] { f.SetEnabled(lostEdit, f.At(lost).value != 0); });
  };
  winPair("CheckBoxKillHumanWinLevel", "CheckBoxKilledLostLevel", "EditKillHumanWinLevel", "EditKilledLostLevel");
  winPair("CheckBoxKillHumanWinExp", "CheckBoxKilledLostExp", "EditKillHumanWinExp", "EditKillHumanLostExp");
  form.SetEnabler("CheckBoxPKLevelProtect",
                  [&f] { f.SetEnabled("EditPKProtectLevel", f.At("CheckBoxPKLevelProtect").value != 0); });
  form.SetEnabler("chkKillNoCurse", [&f] { f.SetEnabled("seCurseRate", f.At("chkKillNoCurse").value == 0); });

  // The nine job factors are stored together.
  std::vector<std::string> jobs;
  for (const TParamControl& c : kPk)
    if (std::string_view(c.parent) == "GroupBoxJobPk") jobs.push_back(c.name);
  form.StoreTogether(std::move(jobs));
}

}  // namespace quarn
