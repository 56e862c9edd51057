// The page "基本功能" of the function settings form: the energy system and
// its two sub-options, six name colours, the drop-source, bag-mail, map
// event and error log switches, and the three stones (HP, MP, HMP) with
// their fixed-or-percentage choice. Its Save writes group nBasic.
#include "admin/paramform/function/FunctionConfigForm.h"

#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// The parent shared by the page's outer groups and by its three free-standing check boxes.
constexpr const char* kBasicPage = "TabSheetGeneral";

// Makes two rows, the colour number from 0 to 255 and an empty label beside it that ColourSwatch
// later connects to it. The parameter is called hintText because the preprocessor would also
// replace the word in ".hint" if it were called hint. The second row has no trailing comma; the
// place of use supplies it.
#define QUARN_COLOUR_ROW(box, label, cap, hintText, member)                                                      \
  {.name = box, .kind = K::Spin, .parent = "gbNameColor", .caption = cap, .hint = hintText,                     \
   .field = SettingField<&G::member>(#member), .min = 0, .max = 255},                                            \
  {                                                                                                              \
    .name = label, .kind = K::Label, .parent = "gbNameColor"                                                     \
  }

// Makes the group, its boxes and the unit label for one stone. lowF serves three times: as the
// member pointer, as the setting's name through #lowF, and pasted with Caption to find the text,
// so nQxHPLowValue picks nQxHPLowValueCaption. The two radio rows have no field; StoneRadio stores
// them and InitStoneInfo shows them. The threshold is a percentage from 0 to 100, and amountMax
// differs by stone: 100000 for HP, 10000 for the other two. As above, no parameter may bear the
// name of a designator such as unit or caption.
#define QUARN_STONE_ROWS(grp, cap, low, lowF, delay, delayF, fixed, fixedCap, fixedF, rade, radeCap, radeF, amount, \
                         amountF, amountMax, unitLabel, desc, descCap, descF)                                              \
  {.name = grp, .kind = K::Group, .parent = kBasicPage, .caption = cap},                                                   \
      {.name = low, .kind = K::Spin, .parent = grp, .caption = lowF##Caption,                                         \
       .field = SettingField<&G::lowF>(#lowF), .min = 0, .max = 100, .unit = "% 时开启，间隔"},                        \
      {.name = delay, .kind = K::Spin, .parent = grp, .field = SettingField<&G::delayF>(#delayF), .min = 0,           \
       .max = 60000, .unit = "毫秒"},                                                                                 \
      {.name = fixed, .kind = K::Radio, .parent = grp, .caption = fixedCap},                                          \
      {.name = rade, .kind = K::Radio, .parent = grp, .caption = radeCap},                                            \
      {.name = amount, .kind = K::Spin, .parent = grp, .field = SettingField<&G::amountF>(#amountF), .min = 0,        \
       .max = amountMax},                                                                                             \
      {.name = unitLabel, .kind = K::Label, .parent = grp, .caption = "点"},                                               \
  {                                                                                                                   \
    .name = desc, .kind = K::Spin, .parent = grp, .caption = descCap, .field = SettingField<&G::descF>(#descF),       \
    .min = 0, .max = 100000, .unit = "点"                                                                              \
  }

// These three names are built by token pasting in QUARN_STONE_ROWS and appear nowhere else in
// full. Each has to remain the member's name followed by Caption, or the table no longer compiles.
constexpr const char* nQxHPLowValueCaption = "当HP低于";
constexpr const char* nHMMPLowValueCaption = "当MP低于";
constexpr const char* nMXHMPLowValueCaption = "当HMP低于";

// In the order of the fill.
constexpr TParamControl kBasic[] = {
    {.name = "gbHunger", .kind = K::Group, .parent = kBasicPage, .caption = "能量控制"},
    {.name = "CheckBoxHungerSystem", .kind = K::Check, .parent = "gbHunger", .caption = "启用能量控制系统",
     .hint = "启用此功能后,人物必须定时吃食物以保持能量,如果长时间未吃食物,人物将被饿死.",
     .field = SettingField<&G::boHungerSystem>("boHungerSystem")},
    {.name = "gbHungerLow", .kind = K::Group, .parent = "gbHunger", .caption = "能量不够时"},
    {.name = "CheckBoxHungerDecPower", .kind = K::Check, .parent = "gbHungerLow", .caption = "自动减攻击力",
     .field = SettingField<&G::boHungerDecPower>("boHungerDecPower")},
    {.name = "CheckBoxHungerDecHP", .kind = K::Check, .parent = "gbHungerLow", .caption = "自动减生命值",
     .field = SettingField<&G::boHungerDecHP>("boHungerDecHP")},
    {.name = "gbNameColor", .kind = K::Group, .parent = kBasicPage, .caption = "名字显示颜色"},
    QUARN_COLOUR_ROW("EditPKFlagNameColor", "LabelPKFlagNameColor", "攻击状态:", "当人物攻击其他人物时名字颜色,默认为47",
                     btPKFlagNameColor),
    QUARN_COLOUR_ROW("EditPKLevel1NameColor", "LabelPKLevel1NameColor", "黄名状态:",
                     "当人物PK点超过100点时名字颜色,默认为251", btPKLevel1NameColor),
    QUARN_COLOUR_ROW("EditPKLevel2NameColor", "LabelPKLevel2NameColor", "红名状态:",
                     "当人物PK点超过200点时名字颜色,默认为249", btPKLevel2NameColor),
    QUARN_COLOUR_ROW("EditAllyAndGuildNameColor", "LabelAllyAndGuildNameColor", "联盟战争:",
                     "当人物在行会战争时,本行会及联盟行会人物名字颜色,默认为180", btAllyAndGuildNameColor),
    QUARN_COLOUR_ROW("EditWarGuildNameColor", "LabelWarGuildNameColor", "敌对战争:",
                     "当人物在行会战争时,敌对行会人物名字颜色,默认为69", btWarGuildNameColor),
    QUARN_COLOUR_ROW("EditInFreePKAreaNameColor", "LabelInFreePKAreaNameColor", "战争区域:",
                     "当人物在行会战争区域时人物名字颜色,默认为221", btInFreePKAreaNameColor),
    {.name = "gbMapEvent", .kind = K::Group, .parent = kBasicPage, .caption = "地图事件触发"},
    {.name = "cbMapEvent", .kind = K::Check, .parent = "gbMapEvent", .caption = "开启地图事件触发",
     .field = SettingField<&G::boMapEvent>("boMapEvent")},
    {.name = "chkItemDropSource", .kind = K::Check, .parent = kBasicPage, .caption = "掉落来源提示", .hint = "物品增加掉落提示",
     .field = SettingField<&G::boItemDropSource>("boItemDropSource")},
    {.name = "chkBagAddSendMail", .kind = K::Check, .parent = kBasicPage, .caption = "背包满获得物品发邮件",
     .hint = "，不勾选时，物品掉落地面或消失。", .field = SettingField<&G::boBagAddSendMail>("boBagAddSendMail")},
    {.name = "chkQuarnOutErrorLog", .kind = K::Check, .parent = kBasicPage, .caption = "是否输出异常日志到控制台",
     .field = SettingField<&G::boQuarnOutErrorLog>("boQuarnOutErrorLog")},
    QUARN_STONE_ROWS("gbQxStone", "气血石", "seqxhp", nQxHPLowValue, "seqxhpdelay", nQxHPAddDelay, "rbaddhpvalue",
                     "每次加HP", bQxHpAddInt, "rbaddhprade", "每次加HP为气血石总持久的", bQxHpAddRade, "seaddhpvalue",
                     nQxHpAddValue, 100000, "lbl5", "seqxcjdesc", "气血石持久减少", nQxChiJiuDesc),
    QUARN_STONE_ROWS("gbHmStone", "幻魔石", "sehmmp", nHMMPLowValue, "sehmmpdelay", nHMMPAddDelay, "rbhmaddmp",
                     "每次加MP", bHMMPAddInt, "rbhmaddmprade", "每次加MP为气血石总持久的", bHMMPAddRade,
                     "sehmmpaddvalue", nHMMPAddValue, 10000, "lbl11", "sehmitemdelay", "幻魔石持久减少", nHMChiJiuDesc),
    QUARN_STONE_ROWS("gbMxStone", "魔血石", "semxhmpadd", nMXHMPLowValue, "semxhmpdelay", nMXHMPAddDelay,
                     "rbaddhmpvalue", "每次加HMP", bMXHMPAddInt, "rbaddhmprade", "每次加HMP为气血石总持久的",
                     bMXHMPAddRade, "semxhmpaddvalue", nMXHMPAddValue, 10000, "lbl17", "semxitemdelay", "魔血石持久减少",
                     nMXChiJiuDesc),
};

#undef QUARN_COLOUR_ROW
#undef QUARN_STONE_ROWS

// One stone's pair of exclusive choices, which lives in the configuration as two separate flags.
// The control names have to match those passed to QUARN_STONE_ROWS for the same stone.
struct TStonePair {
  const char* fixed;
  const char* rade;
  TSettingAccess fixedField, radeField;
  // The name of the label after the amount. It also serves as the group name of the two radio
  // boxes, being different for each stone.
  const char* unit;
};
// StoneRadio's handlers keep references to the fields in this table, so it must live as long as
// the form. At namespace scope it lasts for the whole program; a local table would leave the
// handlers with dangling references.
constexpr TStonePair kStones[] = {
    {"rbaddhpvalue", "rbaddhprade", SettingField<&G::bQxHpAddInt>("bQxHpAddInt"),
     SettingField<&G::bQxHpAddRade>("bQxHpAddRade"), "lbl5"},
    {"rbhmaddmp", "rbhmaddmprade", SettingField<&G::bHMMPAddInt>("bHMMPAddInt"),
     SettingField<&G::bHMMPAddRade>("bHMMPAddRade"), "lbl11"},
    {"rbaddhmpvalue", "rbaddhmprade", SettingField<&G::bMXHMPAddInt>("bMXHMPAddInt"),
     SettingField<&G::bMXHMPAddRade>("bMXHMPAddRade"), "lbl17"},
};

// Colour box first, label second, the order in which ColourSwatch is given them. A colour row
// added to kBasic needs an entry here too, or its label stays unconnected.
constexpr const char* kBasicColours[][2] = {
    {"EditPKFlagNameColor", "LabelPKFlagNameColor"},       {"EditPKLevel1NameColor", "LabelPKLevel1NameColor"},
    {"EditPKLevel2NameColor", "LabelPKLevel2NameColor"},   {"EditAllyAndGuildNameColor", "LabelAllyAndGuildNameColor"},
    {"EditWarGuildNameColor", "LabelWarGuildNameColor"},   {"EditInFreePKAreaNameColor", "LabelInFreePKAreaNameColor"},
};

}  // namespace

// The table creates the controls, then the steps below add the behaviour that a row cannot
// express: the energy switch with its two sub-options, the colour swatches and the stones'
// exclusive choices. Storing a choice goes through StoneRadio, showing it through InitStoneInfo,
// and both work from kStones.
void TFunctionConfigForm::BuildBasicPage() {
  // Has to come first, because everything after it looks up these controls by name.
  AddControls(kBasic);
  MasterSwitch("CheckBoxHungerSystem", {"CheckBoxHungerDecHP", "CheckBoxHungerDecPower"});
  for (const auto& c : kBasicColours) ColourSwatch(c[0], c[1]);
  for (const TStonePair& s : kStones) {
    // Both boxes of a stone get the same group name and no other stone shares it. Without this the
    // six radio boxes would not be separated into three independent pairs.
    Form().At(s.fixed).group = s.unit;
    Form().At(s.rade).group = s.unit;
    // The two calls mirror each other: each radio box passes its own flag first, its sibling's
    // second, and the unit that the amount has while it is chosen.
    StoneRadio(s.fixed, s.fixedField, s.radeField, s.unit, "点");
    StoneRadio(s.rade, s.radeField, s.fixedField, s.unit, "%");
  }
  // The radio boxes have no field of their own to be filled from, so this step sets them with each
  // fill.
  AddFillStep([this] { InitStoneInfo(); });
}

// Selecting one choice of a stone stores it true and the other false.
void TFunctionConfigForm::StoneRadio(const char* self, const TSettingAccess& selfField,
                                     const TSettingAccess& otherField, const char* unitLabel, const char* unit) {
  // The fields are captured by reference and the names as plain pointers. That holds because the
  // callers pass entries of kStones and string literals, which outlive the form.
  SetHandler(self, [this, self, &selfField, &otherField, unitLabel, unit] {
    if (Form().At(self).value == 0) return;  // cleared by its sibling
    // Both flags go in one call, so the pair is stored together. Choosing the percentage for the
    // HP stone sends bQxHpAddInt as 0 and bQxHpAddRade as 1, after which lbl5 reads "%".
    const TParamFieldValue values[] = {{&otherField, 0}, {&selfField, 1}};
    if (!StoreFields(self, values)) return;
    // The unit changes only once the store has succeeded; after a refusal the label still
    // describes the choice in force.
    Form().At(unitLabel).caption = unit;
    Form().MarkChanged(unitLabel);
    ModValue(self);
  });
}

// The stones' choices from their settings: the fixed one first, so that a
// percentage that is also set wins; neither when both are clear. The
// stones' boxes and the luck maximum come from the tables.
void TFunctionConfigForm::InitStoneInfo() {
  const TGameConfig* cfg = g_DataConfig.Get();
  // With no configuration loaded the boxes and labels are left as they are.
  if (!cfg) return;
  for (const TStonePair& s : kStones) {
    Form().SetChecked(s.fixed, s.fixedField.get(*cfg) != 0);
    const bool rade = s.radeField.get(*cfg) != 0;
    Form().SetChecked(s.rade, rade);
    // The unit depends on the percentage flag alone. With both flags set it reads "%", in line
    // with the choice that wins, and with both clear it falls back to "点".
    Form().At(s.unit).caption = rade ? "%" : "点";
    Form().MarkChanged(s.unit);
  }
}

}  // namespace quarn
