// The page "升级经验" (group nLevelExp): levels gained at once, the level
// cap, kill experience by level difference and distance, the group bonuses
// by group size and the guild experience rates. Every spin shows and stores
// its setting unchanged. The experience table by level (the hidden plan
// chooser and grid built by the form's shell) is only shown: it is filled
// at the opening and nothing here stores or saves it.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "config/fields/LevelFields.h"

namespace quarn {

namespace level_exp_page {

using G = TGameConfig;
using K = TCtlKind;

// The value an emptied "levels gained at once" box turns into.
constexpr std::int32_t kLevelUpBatchWhenEmpty = 5;

#define QUARN_LVEXP_SPIN(ctl, parentBox, cap, member, lo, hi) \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = lo, .max = hi}
#define QUARN_LVEXP_SPIN_U(ctl, parentBox, cap, member, lo, hi, unitText)                                      \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = lo, .max = hi, .unit = unitText}
#define QUARN_LVEXP_CHECK(ctl, parentBox, cap, member) \
  {.name = ctl, .kind = K::Check, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member)}

constexpr TParamControl kLevelExp[] = {
    {.name = "GroupBoxLevelUpBatch", .kind = K::Group, .parent = "ExpSheet", .caption = "经验达到后可以连续升级控制"},
    {.name = "EditLevelUpBatch", .kind = K::Spin, .parent = "GroupBoxLevelUpBatch", .caption = "可以连续升:",
     .field = SettingField<&G::nLevelUpBatch>("nLevelUpBatch"), .min = 1, .max = 2000, .typable = false,
     .emptied = kLevelUpBatchWhenEmpty, .unit = "级"},
    {.name = "GroupBoxMaxLevel", .kind = K::Group, .parent = "ExpSheet", .caption = "最高等级限制"},
    QUARN_LVEXP_SPIN("EditMaxLevel", "GroupBoxMaxLevel", "最高等级:", nMaxLevel, 0, 65535),
    QUARN_LVEXP_SPIN_U("EditKillAnimalExp", "GroupBoxMaxLevel", "杀怪获得经验的百分比：", nKillAnimalExp, 0, 1000, "%"),
    QUARN_LVEXP_CHECK("CheckBoxChangeExp", "GroupBoxMaxLevel", "开启", boChangeExp),
    {.name = "GroupBoxKillExp", .kind = K::Group, .parent = "ExpSheet", .caption = "杀怪经验"},
    QUARN_LVEXP_SPIN("seLevelDiff1", "GroupBoxKillExp", "人物小于怪物", nLevelDiff1, 1, 2000),
    QUARN_LVEXP_SPIN_U("seLvDiffDownPer1", "GroupBoxKillExp", "每级递减", nLvDiffDownPer1, 0, 2000, "%"),
    QUARN_LVEXP_SPIN_U("seLvDiffPer2", "GroupBoxKillExp", "正常可获得经验", nLvDiffPer2, 1, 2000, "%"),
    QUARN_LVEXP_SPIN("seLevelDiff2", "GroupBoxKillExp", "人物大于怪物", nLevelDiff2, 1, 2000),
    QUARN_LVEXP_SPIN_U("seLvDiffDownPer2", "GroupBoxKillExp", "每级递减", nLvDiffDownPer2, 0, 2000, "%"),
    QUARN_LVEXP_SPIN_U("seGroupKillMonDis", "GroupBoxKillExp", "组队杀怪", nGroupKillMonDis, 1, 2000, "格内获得经验"),
    {.name = "seGroupAddHPDis", .kind = K::Spin, .parent = "GroupBoxKillExp", .caption = "三职业组队HP加成范围",
     .hint = "配置0时所有地图都生效", .field = SettingField<&G::nGroupAddHPDis>("nGroupAddHPDis"), .min = 0,
     .max = 2000, .unit = "格"},
    {.name = "seLvDiffPer1", .kind = K::Spin, .parent = "GroupBoxKillExp", .caption = "级可获得经验",
     .field = SettingField<&G::nLvDiffPer1>("nLvDiffPer1"), .min = 1, .max = 2000, .visible = false},
    {.name = "seLvDiffPer3", .kind = K::Spin, .parent = "GroupBoxKillExp", .caption = "级可获得经验",
     .field = SettingField<&G::nLvDiffPer3>("nLvDiffPer3"), .min = 1, .max = 2000, .visible = false},
    {.name = "GroupBoxGroupExp", .kind = K::Group, .parent = "ExpSheet", .caption = "三职业组队经验加成"},
    QUARN_LVEXP_SPIN_U("seGroupExp3Cnt", "GroupBoxGroupExp", "3人组队经验加成", nGroupExp3Cnt, 0, 2000, "%"),
    QUARN_LVEXP_SPIN_U("seGroupExp6Cnt", "GroupBoxGroupExp", "6人组队经验加成", nGroupExp6Cnt, 0, 2000, "%"),
    QUARN_LVEXP_SPIN_U("seGroupExp9Cnt", "GroupBoxGroupExp", "9人组队经验加成", nGroupExp9Cnt, 0, 2000, "%"),
    QUARN_LVEXP_SPIN_U("seGroupExp11Cnt", "GroupBoxGroupExp", "11人组队经验加成", nGroupExp11Cnt, 0, 2000, "%"),
    QUARN_LVEXP_SPIN_U("seGroupHpAdd3Cnt", "GroupBoxGroupExp", "血量加成", nGroupHpAdd3Cnt, 0, 2000, "%"),
    QUARN_LVEXP_SPIN_U("seGroupHpAdd6Cnt", "GroupBoxGroupExp", "血量加成", nGroupHpAdd6Cnt, 0, 2000, "%"),
    QUARN_LVEXP_SPIN_U("seGroupHpAdd9Cnt", "GroupBoxGroupExp", "血量加成", nGroupHpAdd9Cnt, 0, 2000, "%"),
    QUARN_LVEXP_SPIN_U("seGroupHpAdd11Cnt", "GroupBoxGroupExp", "血量加成", nGroupHpAdd11Cnt, 0, 2000, "%"),
    QUARN_LVEXP_CHECK("ChkNewGroupGetExp", "GroupBoxGroupExp", "新经验加成算法，原获得经验*加成比例",
                      boNewGroupGetExp),
    {.name = "GroupBoxGuildExp", .kind = K::Group, .parent = "ExpSheet", .caption = "行会经验"},
    QUARN_LVEXP_SPIN_U("EditGuildExpRate", "GroupBoxGuildExp", "人物获得", nGuildExpRate, 1, 999, "万经验增加1 点行会经验"),
    QUARN_LVEXP_CHECK("chkGuildExpOnlyMon", "GroupBoxGuildExp", "只计算打怪获得经验", bGuildExpOnlyMon),
    QUARN_LVEXP_CHECK("chkGuildLevelUpAuto", "GroupBoxGuildExp", "经验值满时自动升级", bGuildLevelupAuto),
    QUARN_LVEXP_SPIN_U("EditGuildContriRate", "GroupBoxGuildExp", "1 点行会经验增加", nGuildContriRate, 0, 100, "点贡献值"),
};

#undef QUARN_LVEXP_SPIN
#undef QUARN_LVEXP_SPIN_U
#undef QUARN_LVEXP_CHECK

constexpr const char* kGroupExpSpins[] = {"seGroupExp3Cnt", "seGroupExp6Cnt", "seGroupExp9Cnt", "seGroupExp11Cnt"};
constexpr const char* kGroupHpSpins[] = {"seGroupHpAdd3Cnt", "seGroupHpAdd6Cnt", "seGroupHpAdd9Cnt",
                                         "seGroupHpAdd11Cnt"};

}  // namespace level_exp_page

void BuildLevelExpPage(TGameConfigForm& form) {
  using namespace level_exp_page;
  form.AddControls(kLevelExp);
  // Each bonus spin stores all four of its family, whichever changed.
  form.StoreTogether({std::begin(kGroupExpSpins), std::end(kGroupExpSpins)});
  form.StoreTogether({std::begin(kGroupHpSpins), std::end(kGroupHpSpins)});
  // The table of experience by level is shown as it stands at the opening.
  form.AddFillStep([&form] {
    TControl& grid = form.Form().At("GridLevelExp");
    const auto& exps = g_DataConfig->dwNeedExps;
    for (int lv = 1; lv <= kMaxExpLevel && static_cast<std::size_t>(lv) < grid.cells.size(); ++lv)
      grid.cells[static_cast<std::size_t>(lv)][1] = std::to_string(exps[static_cast<std::size_t>(lv)]);
  });
}

}  // namespace quarn
