// The page "转生系统" of the function settings form: the reborn name
// colours and their interval, clearing of experience, the abilities and
// attack elements per rebirth of each job (one array element per box, by
// the number that ends the box's name), and the special experience rate.
#include "admin/paramform/function/FunctionConfigForm.h"

#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

constexpr int kRebirthMsPerSecond = 1000;

#define QUARN_COLOUR(n)                                                                                            \
  {.name = "EditReNewNameColor" #n, .kind = K::Spin, .parent = "gbReNewColor", .caption = kColourCaptions[n - 1], \
   .field = SettingElement<&G::ReNewNameColor, n - 1>("ReNewNameColor[" #n "-1]"), .min = 0, .max = 255},         \
  {                                                                                                                \
    .name = "LabelReNewNameColor" #n, .kind = K::Label, .parent = "gbReNewColor"                                   \
  }

// Box n of a family writes element n - 1 of its array.
#define QUARN_ELEMENT(family, group, n, cap)                                                           \
  {                                                                                                    \
    .name = #family #n, .kind = K::Spin, .parent = group, .caption = cap,                              \
    .field = SettingElement<&G::family, n - 1>(#family "[" #n "-1]"), .min = 0, .max = 9999            \
  }

#define QUARN_ABILITIES(family, group, attack)                                                            \
  QUARN_ELEMENT(family, group, 1, "体力"), QUARN_ELEMENT(family, group, 2, "魔力"),                       \
      QUARN_ELEMENT(family, group, 3, attack "下限"), QUARN_ELEMENT(family, group, 4, attack "上限"),     \
      QUARN_ELEMENT(family, group, 5, "防御下限"), QUARN_ELEMENT(family, group, 6, "防御上限"),           \
      QUARN_ELEMENT(family, group, 7, "魔御下限"), QUARN_ELEMENT(family, group, 8, "魔御上限")

// The eighth attack element has no box.
#define QUARN_ELEMENTS(family, group)                                                                             \
  QUARN_ELEMENT(family, group, 1, "攻击元素火:"), QUARN_ELEMENT(family, group, 2, "攻击元素冰:"),               \
      QUARN_ELEMENT(family, group, 3, "攻击元素雷:"), QUARN_ELEMENT(family, group, 4, "攻击元素风:"),           \
      QUARN_ELEMENT(family, group, 5, "攻击元素神圣:"), QUARN_ELEMENT(family, group, 6, "攻击元暗黑:"),         \
      QUARN_ELEMENT(family, group, 7, "攻击元幻影:")

constexpr const char* kColourCaptions[] = {"一:", "二:", "三:", "四:", "五:", "六:", "七:", "八:", "九:", "十:"};

constexpr TParamControl kRebirth[] = {
    {.name = "gbReNewColor", .kind = K::Group, .parent = "TabSheet38", .caption = "自动变色"},
    QUARN_COLOUR(1), QUARN_COLOUR(2), QUARN_COLOUR(3), QUARN_COLOUR(4), QUARN_COLOUR(5),
    QUARN_COLOUR(6), QUARN_COLOUR(7), QUARN_COLOUR(8), QUARN_COLOUR(9), QUARN_COLOUR(10),
    {.name = "gbReNewChangeColor", .kind = K::Group, .parent = "TabSheet38", .caption = "是否名字变色"},
    {.name = "CheckBoxReNewChangeColor", .kind = K::Check, .parent = "gbReNewChangeColor", .caption = "自动变色",
     .hint = "打开此功能后,转生的人物的名字颜色会自动变化.",
     .field = SettingField<&G::boReNewChangeColor>("boReNewChangeColor")},
    {.name = "EditReNewNameColorTime", .kind = K::Spin, .parent = "gbReNewChangeColor", .caption = "间隔:",
     .field = SettingField<&G::dwReNewNameColorTime>("dwReNewNameColorTime"), .min = 1, .max = 10,
     .scale = kRebirthMsPerSecond, .unit = "秒"},
    {.name = "gbReNewLevel", .kind = K::Group, .parent = "TabSheet38", .caption = "转生控制"},
    {.name = "CheckBoxReNewLevelClearExp", .kind = K::Check, .parent = "gbReNewLevel", .caption = "清除已有经验",
     .hint = "转生时是否清除已经有的经验值.", .field = SettingField<&G::boReNewLevelClearExp>("boReNewLevelClearExp")},
    {.name = "gbZhanshi", .kind = K::Group, .parent = "TabSheet38", .caption = "战士转生"},
    QUARN_ABILITIES(SEzhanshiValue, "gbZhanshi", "破坏"),
    {.name = "gbZhanshiMac", .kind = K::Group, .parent = "gbZhanshi"},
    QUARN_ELEMENTS(arrZsMacValue, "gbZhanshiMac"),
    {.name = "gbFashi", .kind = K::Group, .parent = "TabSheet38", .caption = "法师转生"},
    QUARN_ABILITIES(SEfashiValue, "gbFashi", "自然"),
    {.name = "gbFashiMac", .kind = K::Group, .parent = "gbFashi"},
    QUARN_ELEMENTS(arrFsMacValue, "gbFashiMac"),
    {.name = "gbDaoshi", .kind = K::Group, .parent = "TabSheet38", .caption = "道士转生"},
    QUARN_ABILITIES(SEdaoshiValue, "gbDaoshi", "灵魂"),
    {.name = "gbDaoshiMac", .kind = K::Group, .parent = "gbDaoshi"},
    QUARN_ELEMENTS(arrDsMacValue, "gbDaoshiMac"),
    {.name = "SpeReLevelRate", .kind = K::Spin, .parent = "TabSheet38", .caption = "每1转 经验",
     .field = SettingField<&G::boSpeReLevelRate>("boSpeReLevelRate"), .min = 1, .max = 50000, .unit = "%"},
    {.name = "SpeReLevel", .kind = K::Spin, .parent = "TabSheet38", .caption = "从第",
     .field = SettingField<&G::boSpeReLevel>("boSpeReLevel"), .min = 1, .max = 10, .unit = "转开始"},
    {.name = "lbSpeReLevelNote", .kind = K::Label, .parent = "TabSheet38",
     .caption = "经验值说明：\n等于100%正常经验；\n大于100%增加经验；\n小于100%减少经验；"},
};

#undef QUARN_COLOUR
#undef QUARN_ELEMENT
#undef QUARN_ABILITIES
#undef QUARN_ELEMENTS

constexpr const char* kRebirthColours[][2] = {
    {"EditReNewNameColor1", "LabelReNewNameColor1"}, {"EditReNewNameColor2", "LabelReNewNameColor2"},
    {"EditReNewNameColor3", "LabelReNewNameColor3"}, {"EditReNewNameColor4", "LabelReNewNameColor4"},
    {"EditReNewNameColor5", "LabelReNewNameColor5"}, {"EditReNewNameColor6", "LabelReNewNameColor6"},
    {"EditReNewNameColor7", "LabelReNewNameColor7"}, {"EditReNewNameColor8", "LabelReNewNameColor8"},
    {"EditReNewNameColor9", "LabelReNewNameColor9"}, {"EditReNewNameColor10", "LabelReNewNameColor10"},
};

}  // namespace

void TFunctionConfigForm::BuildRebirthPage() {
  AddControls(kRebirth);
  for (const auto& c : kRebirthColours) ColourSwatch(c[0], c[1]);
}

}  // namespace quarn
