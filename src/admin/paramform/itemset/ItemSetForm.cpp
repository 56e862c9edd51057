// The special item settings form "特殊属性物品设置": items with special
// effects (group nSpecialAttributes), the bonus points of mystery suits
// (nMysterySuit), the chances of high-grade items and the multipliers of the
// newer item attributes (nAddValueControl, saved by two buttons). Every
// edit is in force at once; a Save writes its group and leaves the whole
// form clean. The hidden attribute editor works on one item category at a
// time: its refill shows the category and changes nothing.
#include <string>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// One element of a six-element settings array.
template <auto Arr, int I>
constexpr TSettingAccess ItemSetElement(const char* name) {
  TSettingAccess a{};
  // The name is typed by hand beside the template arguments, for example "arrEquipStepLow[2]" next
  // to <&G::arrEquipStepLow, 2>. The compiler does not compare the two, so a copied row needs its
  // index changed in both places.
  a.name = name;
  // Gives the address of the single element and not of the array, so two accessors on the same
  // array with different indexes give different addresses.
  a.addr = [](const TGameConfig& c) -> const void* { return &(c.*Arr)[I]; };
  a.get = [](const TGameConfig& c) -> std::int64_t { return (c.*Arr)[I]; };
  // Values travel as 64-bit and are narrowed to the 32-bit element here without a check. The rows
  // that use this accessor limit their input to 1 to 100, which fits.
  a.set = [](TGameConfig& c, std::int64_t v) { (c.*Arr)[I] = static_cast<std::int32_t>(v); };
  return a;
}

// The first string of each pair is the page's key: controls and save buttons name it as their
// parent. The second is the caption the admin sees. Renaming a key means changing every row that
// refers to it, here and in the tables below.
constexpr TParamPage kItemSetPages[] = {
    {"TabSheet8", "特殊属性"}, {"TabSheet19", "神秘套装"}, {"TabSheet9", "极品机率"}, {"TabSheet24", "新增属性"}};
// Inner pages of TabSheet8, one for each special effect. The groups of kItemSetSpecial hang on
// these keys.
constexpr TParamPage kItemSetSpecialPages[] = {
    {"TabSheetExpRate", "经验翻倍"},   {"TabSheetPowerRate", "攻击翻倍"}, {"TabSheetGroupRecall", "组队传送"},
    {"TabSheetGuildRecall", "行会传送"}, {"TabSheetPosion", "麻痹攻击"},  {"TabSheetUserMove", "传送"},
    {"TabSheetPotion", "药水设置"}};
// Inner pages of TabSheet19, one for each kind of mystery item. Each of them carries five groups
// from kItemSetUnknow.
constexpr TParamPage kItemSetUnknowPages[] = {
    {"TabSheetUnknowRing", "戒指类"}, {"TabSheetUnknowNecklace", "手镯类"}, {"TabSheetUnknowHelMet", "头盔类"}};

// Tells the admin which database column takes the number shown in the group's caption when the
// item is a weapon or a candle. The same item number goes into another column for jewellery, which
// is why every numbered group shows both labels.
constexpr const char* kItemSetAniCount = "武器、蜡烛类使用字段: AniCount";
constexpr const char* kItemSetShape = "首饰类使用字段: Shape";
// Explains that the setting is a divisor, so a larger number gives a weaker effect: 65000 / 10000
// = 6.5 times, while 20000 would give 3.25 times. The two spins that carry this note start at 1,
// which keeps zero out of the input range.
constexpr const char* kItemSetRateNote = "倍率为物品持久(最高65000点)除以此设置, 10000为6.5倍, 同时佩戴多件时叠加";

constexpr TParamControl kItemSetSpecial[] = {
    {.name = "GroupBoxExpRate", .kind = K::Group, .parent = "TabSheetExpRate", .caption = "数据库设置编号 [141]"},
    {.name = "GroupBoxExpRateAniCount", .kind = K::Label, .parent = "GroupBoxExpRate", .caption = kItemSetAniCount},
    {.name = "GroupBoxExpRateShape", .kind = K::Label, .parent = "GroupBoxExpRate", .caption = kItemSetShape},
    {.name = "EditItemExpRate", .kind = K::Spin, .parent = "GroupBoxExpRate", .caption = "倍率:",
     .field = SettingField<&G::nItemExpRate>("nItemExpRate"), .min = 1, .max = 60000},
    {.name = "LabelExpRateNote", .kind = K::Label, .parent = "GroupBoxExpRate", .caption = kItemSetRateNote},
    {.name = "GroupBoxPowerRate", .kind = K::Group, .parent = "TabSheetPowerRate", .caption = "数据库设置编号 [142]"},
    {.name = "GroupBoxPowerRateAniCount", .kind = K::Label, .parent = "GroupBoxPowerRate", .caption = kItemSetAniCount},
    {.name = "GroupBoxPowerRateShape", .kind = K::Label, .parent = "GroupBoxPowerRate", .caption = kItemSetShape},
    {.name = "EditItemPowerRate", .kind = K::Spin, .parent = "GroupBoxPowerRate", .caption = "倍率:",
     .field = SettingField<&G::nItemPowerRate>("nItemPowerRate"), .min = 1, .max = 60000},
    {.name = "LabelPowerRateNote", .kind = K::Label, .parent = "GroupBoxPowerRate", .caption = kItemSetRateNote},
    {.name = "GroupBoxGuildRecall", .kind = K::Group, .parent = "TabSheetGuildRecall", .caption = "数据库设置编号 [145]"},
    {.name = "GroupBoxGuildRecallAniCount", .kind = K::Label, .parent = "GroupBoxGuildRecall", .caption = kItemSetAniCount},
    {.name = "GroupBoxGuildRecallShape", .kind = K::Label, .parent = "GroupBoxGuildRecall", .caption = kItemSetShape},
    {.name = "EditGuildRecallTime", .kind = K::Spin, .parent = "GroupBoxGuildRecall", .caption = "使用间隔:",
     .field = SettingField<&G::nGuildRecallTime>("nGuildRecallTime"), .min = 1, .max = 60000},
    {.name = "GroupBoxPosion", .kind = K::Group, .parent = "TabSheetPosion", .caption = "数据库设置编号 [113]"},
    {.name = "GroupBoxPosionAniCount", .kind = K::Label, .parent = "GroupBoxPosion", .caption = kItemSetAniCount},
    {.name = "GroupBoxPosionShape", .kind = K::Label, .parent = "GroupBoxPosion", .caption = kItemSetShape},
    {.name = "EditAttackPosionRate", .kind = K::Spin, .parent = "GroupBoxPosion", .caption = "麻痹机率:", .hint = "麻痹成功机率，数字越小机率越大，此设置默认为5",
     .field = SettingField<&G::nAttackPosionRate>("nAttackPosionRate"), .min = 0, .max = 100},
    {.name = "EditAttackPosionTime", .kind = K::Spin, .parent = "GroupBoxPosion", .caption = "麻痹时间:", .hint = "麻痹时间长度，单位秒，默认设置为6",
     .field = SettingField<&G::nAttackPosionTime>("nAttackPosionTime"), .min = 1, .max = 100, .unit = "秒"},
    {.name = "GroupBoxUserMove", .kind = K::Group, .parent = "TabSheetUserMove", .caption = "数据库设置编号 [112]"},
    {.name = "GroupBoxUserMoveAniCount", .kind = K::Label, .parent = "GroupBoxUserMove", .caption = kItemSetAniCount},
    {.name = "GroupBoxUserMoveShape", .kind = K::Label, .parent = "GroupBoxUserMove", .caption = kItemSetShape},
    {.name = "CheckBoxUserMoveCanDupObj", .kind = K::Check, .parent = "GroupBoxUserMove", .caption = "允许传送角色重叠",
     .field = SettingField<&G::boUserMoveCanDupObj>("boUserMoveCanDupObj")},
    {.name = "CheckBoxUserMoveCanOnItem", .kind = K::Check, .parent = "GroupBoxUserMove", .caption = "允许传送物品重叠",
     .field = SettingField<&G::boUserMoveCanOnItem>("boUserMoveCanOnItem")},
    {.name = "EditUserMoveTime", .kind = K::Spin, .parent = "GroupBoxUserMove", .caption = "使用间隔:",
     .field = SettingField<&G::dwUserMoveTime>("dwUserMoveTime"), .min = 1, .max = 100, .unit = "秒"},
    {.name = "GroupBoxPotion", .kind = K::Group, .parent = "TabSheetPotion", .caption = "攻击药水 道具特殊效果属性附加"},
    {.name = "spEditPotionItemAddValue", .kind = K::Spin, .parent = "GroupBoxPotion", .caption = "附加值:",
     .field = SettingField<&G::nPotionItemAddValue>("nPotionItemAddValue"), .min = 0, .max = 65535},
};

// Shared by all the maximum spins of kItemSetUnknow, so one change of wording reaches fifteen
// controls.
constexpr const char* kItemSetMaxHint = "极品属性点最高限制。";
// The scale runs backwards: a larger number makes a bonus point less likely, and the points gained
// never pass the maximum set beside it. The percentages on TabSheet9 run the other way, where a
// larger number means a better chance.
constexpr const char* kItemSetRateHint = "极品属性点机率，数字越大机率越小，最高不超过最高点数控制。";

// Fifteen groups built on one pattern: three item kinds (ring, necklace, helmet keys) times five
// attributes (DC, MC, SC, AC, MAC). Each group holds a pair of spins, the most points that can be
// added and the chance of a point, both limited to 1 to 100. Control name, member pointer and
// setting name repeat the same kind and attribute, so all three, and the parent, must be changed
// together when a row is copied.
constexpr TParamControl kItemSetUnknow[] = {
    {.name = "GroupBoxUnknowRingDC", .kind = K::Group, .parent = "TabSheetUnknowRing", .caption = "攻击"},
    {.name = "EditUnknowRingDCAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowRingDC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowRingDCAddValueMaxLimit>("nUnknowRingDCAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowRingDCAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowRingDC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowRingDCAddRate>("nUnknowRingDCAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowRingMC", .kind = K::Group, .parent = "TabSheetUnknowRing", .caption = "魔法"},
    {.name = "EditUnknowRingMCAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowRingMC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowRingMCAddValueMaxLimit>("nUnknowRingMCAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowRingMCAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowRingMC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowRingMCAddRate>("nUnknowRingMCAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowRingSC", .kind = K::Group, .parent = "TabSheetUnknowRing", .caption = "道术"},
    {.name = "EditUnknowRingSCAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowRingSC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowRingSCAddValueMaxLimit>("nUnknowRingSCAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowRingSCAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowRingSC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowRingSCAddRate>("nUnknowRingSCAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowRingAC", .kind = K::Group, .parent = "TabSheetUnknowRing", .caption = "防御"},
    {.name = "EditUnknowRingACAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowRingAC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowRingACAddValueMaxLimit>("nUnknowRingACAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowRingACAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowRingAC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowRingACAddRate>("nUnknowRingACAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowRingMAC", .kind = K::Group, .parent = "TabSheetUnknowRing", .caption = "魔法防御"},
    {.name = "EditUnknowRingMACAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowRingMAC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowRingMACAddValueMaxLimit>("nUnknowRingMACAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowRingMACAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowRingMAC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowRingMACAddRate>("nUnknowRingMACAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowNecklaceDC", .kind = K::Group, .parent = "TabSheetUnknowNecklace", .caption = "攻击"},
    {.name = "EditUnknowNecklaceDCAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowNecklaceDC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowNecklaceDCAddValueMaxLimit>("nUnknowNecklaceDCAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowNecklaceDCAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowNecklaceDC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowNecklaceDCAddRate>("nUnknowNecklaceDCAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowNecklaceMC", .kind = K::Group, .parent = "TabSheetUnknowNecklace", .caption = "魔法"},
    {.name = "EditUnknowNecklaceMCAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowNecklaceMC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowNecklaceMCAddValueMaxLimit>("nUnknowNecklaceMCAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowNecklaceMCAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowNecklaceMC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowNecklaceMCAddRate>("nUnknowNecklaceMCAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowNecklaceSC", .kind = K::Group, .parent = "TabSheetUnknowNecklace", .caption = "道术"},
    {.name = "EditUnknowNecklaceSCAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowNecklaceSC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowNecklaceSCAddValueMaxLimit>("nUnknowNecklaceSCAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowNecklaceSCAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowNecklaceSC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowNecklaceSCAddRate>("nUnknowNecklaceSCAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowNecklaceAC", .kind = K::Group, .parent = "TabSheetUnknowNecklace", .caption = "防御"},
    {.name = "EditUnknowNecklaceACAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowNecklaceAC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowNecklaceACAddValueMaxLimit>("nUnknowNecklaceACAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowNecklaceACAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowNecklaceAC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowNecklaceACAddRate>("nUnknowNecklaceACAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowNecklaceMAC", .kind = K::Group, .parent = "TabSheetUnknowNecklace", .caption = "魔法防御"},
    {.name = "EditUnknowNecklaceMACAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowNecklaceMAC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowNecklaceMACAddValueMaxLimit>("nUnknowNecklaceMACAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowNecklaceMACAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowNecklaceMAC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowNecklaceMACAddRate>("nUnknowNecklaceMACAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowHelMetDC", .kind = K::Group, .parent = "TabSheetUnknowHelMet", .caption = "攻击"},
    {.name = "EditUnknowHelMetDCAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowHelMetDC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowHelMetDCAddValueMaxLimit>("nUnknowHelMetDCAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowHelMetDCAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowHelMetDC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowHelMetDCAddRate>("nUnknowHelMetDCAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowHelMetMC", .kind = K::Group, .parent = "TabSheetUnknowHelMet", .caption = "魔法"},
    {.name = "EditUnknowHelMetMCAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowHelMetMC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowHelMetMCAddValueMaxLimit>("nUnknowHelMetMCAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowHelMetMCAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowHelMetMC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowHelMetMCAddRate>("nUnknowHelMetMCAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowHelMetSC", .kind = K::Group, .parent = "TabSheetUnknowHelMet", .caption = "道术"},
    {.name = "EditUnknowHelMetSCAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowHelMetSC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowHelMetSCAddValueMaxLimit>("nUnknowHelMetSCAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowHelMetSCAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowHelMetSC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowHelMetSCAddRate>("nUnknowHelMetSCAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowHelMetAC", .kind = K::Group, .parent = "TabSheetUnknowHelMet", .caption = "防御"},
    {.name = "EditUnknowHelMetACAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowHelMetAC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowHelMetACAddValueMaxLimit>("nUnknowHelMetACAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowHelMetACAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowHelMetAC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowHelMetACAddRate>("nUnknowHelMetACAddRate"), .min = 1, .max = 100},
    {.name = "GroupBoxUnknowHelMetMAC", .kind = K::Group, .parent = "TabSheetUnknowHelMet", .caption = "魔法防御"},
    {.name = "EditUnknowHelMetMACAddValueMaxLimit", .kind = K::Spin, .parent = "GroupBoxUnknowHelMetMAC", .caption = "最高点数:", .hint = kItemSetMaxHint,
     .field = SettingField<&G::nUnknowHelMetMACAddValueMaxLimit>("nUnknowHelMetMACAddValueMaxLimit"), .min = 1, .max = 100},
    {.name = "EditUnknowHelMetMACAddRate", .kind = K::Spin, .parent = "GroupBoxUnknowHelMetMAC", .caption = "点数机率:", .hint = kItemSetRateHint,
     .field = SettingField<&G::nUnknowHelMetMACAddRate>("nUnknowHelMetMACAddRate"), .min = 1, .max = 100},
};

constexpr TParamControl kItemSetAddValue[] = {
    {.name = "GroupBoxEquipStep", .kind = K::Group, .parent = "TabSheet9", .caption = "命令制造极品几率"},
    {.name = "lblEquipStepNoHead", .kind = K::Label, .parent = "GroupBoxEquipStep", .caption = "序号"},
    {.name = "lblEquipStepNo0", .kind = K::Label, .parent = "GroupBoxEquipStep", .caption = "1"},
    {.name = "edtEquipStep0Low", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrEquipStepLow, 0>("arrEquipStepLow[0]"), .min = 1, .max = 100},
    {.name = "edtEquipStep0High", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrEquipStepHigh, 0>("arrEquipStepHigh[0]"), .min = 1, .max = 100},
    {.name = "edtEquipAddValueRate0", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrEquipAddValueRate, 0>("arrEquipAddValueRate[0]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "lblEquipStepNo1", .kind = K::Label, .parent = "GroupBoxEquipStep", .caption = "2"},
    {.name = "edtEquipStep1Low", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrEquipStepLow, 1>("arrEquipStepLow[1]"), .min = 1, .max = 100},
    {.name = "edtEquipStep1High", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrEquipStepHigh, 1>("arrEquipStepHigh[1]"), .min = 1, .max = 100},
    {.name = "edtEquipAddValueRate1", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrEquipAddValueRate, 1>("arrEquipAddValueRate[1]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "lblEquipStepNo2", .kind = K::Label, .parent = "GroupBoxEquipStep", .caption = "3"},
    {.name = "edtEquipStep2Low", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrEquipStepLow, 2>("arrEquipStepLow[2]"), .min = 1, .max = 100},
    {.name = "edtEquipStep2High", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrEquipStepHigh, 2>("arrEquipStepHigh[2]"), .min = 1, .max = 100},
    {.name = "edtEquipAddValueRate2", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrEquipAddValueRate, 2>("arrEquipAddValueRate[2]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "lblEquipStepNo3", .kind = K::Label, .parent = "GroupBoxEquipStep", .caption = "4"},
    {.name = "edtEquipStep3Low", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrEquipStepLow, 3>("arrEquipStepLow[3]"), .min = 1, .max = 100},
    {.name = "edtEquipStep3High", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrEquipStepHigh, 3>("arrEquipStepHigh[3]"), .min = 1, .max = 100},
    {.name = "edtEquipAddValueRate3", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrEquipAddValueRate, 3>("arrEquipAddValueRate[3]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "lblEquipStepNo4", .kind = K::Label, .parent = "GroupBoxEquipStep", .caption = "5"},
    {.name = "edtEquipStep4Low", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrEquipStepLow, 4>("arrEquipStepLow[4]"), .min = 1, .max = 100},
    {.name = "edtEquipStep4High", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrEquipStepHigh, 4>("arrEquipStepHigh[4]"), .min = 1, .max = 100},
    {.name = "edtEquipAddValueRate4", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrEquipAddValueRate, 4>("arrEquipAddValueRate[4]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "lblEquipStepNo5", .kind = K::Label, .parent = "GroupBoxEquipStep", .caption = "6"},
    {.name = "edtEquipStep5Low", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrEquipStepLow, 5>("arrEquipStepLow[5]"), .min = 1, .max = 100},
    {.name = "edtEquipStep5High", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrEquipStepHigh, 5>("arrEquipStepHigh[5]"), .min = 1, .max = 100},
    {.name = "edtEquipAddValueRate5", .kind = K::Spin, .parent = "GroupBoxEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrEquipAddValueRate, 5>("arrEquipAddValueRate[5]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "GroupBoxMonEquipStep", .kind = K::Group, .parent = "TabSheet9", .caption = "怪物掉落极品几率"},
    {.name = "lblMonEquipStepNoHead", .kind = K::Label, .parent = "GroupBoxMonEquipStep", .caption = "序号"},
    {.name = "lblMonEquipStepNo0", .kind = K::Label, .parent = "GroupBoxMonEquipStep", .caption = "1"},
    {.name = "edtMonEquipStep0Low", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrMonEquipStepLow, 0>("arrMonEquipStepLow[0]"), .min = 1, .max = 100},
    {.name = "edtMonEquipStep0High", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrMonEquipStepHigh, 0>("arrMonEquipStepHigh[0]"), .min = 1, .max = 100},
    {.name = "edtMonEquipAddValueRate0", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrMonEquipAddValueRate, 0>("arrMonEquipAddValueRate[0]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "lblMonEquipStepNo1", .kind = K::Label, .parent = "GroupBoxMonEquipStep", .caption = "2"},
    {.name = "edtMonEquipStep1Low", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrMonEquipStepLow, 1>("arrMonEquipStepLow[1]"), .min = 1, .max = 100},
    {.name = "edtMonEquipStep1High", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrMonEquipStepHigh, 1>("arrMonEquipStepHigh[1]"), .min = 1, .max = 100},
    {.name = "edtMonEquipAddValueRate1", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrMonEquipAddValueRate, 1>("arrMonEquipAddValueRate[1]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "lblMonEquipStepNo2", .kind = K::Label, .parent = "GroupBoxMonEquipStep", .caption = "3"},
    {.name = "edtMonEquipStep2Low", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrMonEquipStepLow, 2>("arrMonEquipStepLow[2]"), .min = 1, .max = 100},
    {.name = "edtMonEquipStep2High", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrMonEquipStepHigh, 2>("arrMonEquipStepHigh[2]"), .min = 1, .max = 100},
    {.name = "edtMonEquipAddValueRate2", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrMonEquipAddValueRate, 2>("arrMonEquipAddValueRate[2]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "lblMonEquipStepNo3", .kind = K::Label, .parent = "GroupBoxMonEquipStep", .caption = "4"},
    {.name = "edtMonEquipStep3Low", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrMonEquipStepLow, 3>("arrMonEquipStepLow[3]"), .min = 1, .max = 100},
    {.name = "edtMonEquipStep3High", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrMonEquipStepHigh, 3>("arrMonEquipStepHigh[3]"), .min = 1, .max = 100},
    {.name = "edtMonEquipAddValueRate3", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrMonEquipAddValueRate, 3>("arrMonEquipAddValueRate[3]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "lblMonEquipStepNo4", .kind = K::Label, .parent = "GroupBoxMonEquipStep", .caption = "5"},
    {.name = "edtMonEquipStep4Low", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrMonEquipStepLow, 4>("arrMonEquipStepLow[4]"), .min = 1, .max = 100},
    {.name = "edtMonEquipStep4High", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrMonEquipStepHigh, 4>("arrMonEquipStepHigh[4]"), .min = 1, .max = 100},
    {.name = "edtMonEquipAddValueRate4", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrMonEquipAddValueRate, 4>("arrMonEquipAddValueRate[4]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "lblMonEquipStepNo5", .kind = K::Label, .parent = "GroupBoxMonEquipStep", .caption = "6"},
    {.name = "edtMonEquipStep5Low", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "品质",
     .field = ItemSetElement<&G::arrMonEquipStepLow, 5>("arrMonEquipStepLow[5]"), .min = 1, .max = 100},
    {.name = "edtMonEquipStep5High", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "-",
     .field = ItemSetElement<&G::arrMonEquipStepHigh, 5>("arrMonEquipStepHigh[5]"), .min = 1, .max = 100},
    {.name = "edtMonEquipAddValueRate5", .kind = K::Spin, .parent = "GroupBoxMonEquipStep", .caption = "几率",
     .field = ItemSetElement<&G::arrMonEquipAddValueRate, 5>("arrMonEquipAddValueRate[5]"), .min = 1, .max = 100, .unit = "%"},
    {.name = "LabelAddValueNote", .kind = K::Label, .parent = "TabSheet9",
     .caption = "注：\n1.不同的品质走不同机率控制\n2.机率控制数值越大机率越高，100%为必出极品\n3.机率生效后在走cfg_goodattset表中极品配置\n4.不同行里面有相同品质时第一条生效"},
};

// Choices of the hidden category box. The box's value is a position in this list, and Selected()
// uses that number directly as an index into kItemSetCategoryFields. Both tables hold eleven
// entries, so a category added or removed here needs the same change there.
constexpr const char* kItemSetCategories[] = {"武器类", "衣服类", "项链类", "项链手镯", "手镯类", "戒指类(22)",
                                              "戒指类(23)", "头盔类", "腰带鞋子", "马牌类", "盾牌类"};
constexpr TParamControl kItemSetNew[] = {
    {.name = "GroupBoxFTValue", .kind = K::Group, .parent = "TabSheet24", .caption = "反弹威力倍数"},
    {.name = "EditFTValue", .kind = K::Spin, .parent = "GroupBoxFTValue", .caption = "倍数:",
     .field = SettingField<&G::nFTValue>("nFTValue"), .min = 1, .max = 1000, .unit = "/100"},
    {.name = "GroupBoxBjPower", .kind = K::Group, .parent = "TabSheet24", .caption = "暴击威力倍数："},
    {.name = "sePhyBjPower", .kind = K::Spin, .parent = "GroupBoxBjPower", .caption = "物理倍数:",
     .field = SettingField<&G::nPhyBjPower>("nPhyBjPower"), .min = 1, .max = 1000000, .unit = "/100"},
    {.name = "seMagBjPower", .kind = K::Spin, .parent = "GroupBoxBjPower", .caption = "魔法倍数:",
     .field = SettingField<&G::nMagBjPower>("nMagBjPower"), .min = 1, .max = 1000000, .unit = "/100"},
    // The hidden part of the page: filled and working, not shown.
    {.name = "ChkBoxUseNewProperty", .kind = K::Check, .parent = "TabSheet24", .caption = "启用新增属性",
     .field = SettingField<&G::nUseNewProperty>("nUseNewProperty"), .visible = false, .fill = false},
    {.name = "GroupBoxNewRate", .kind = K::Group, .parent = "TabSheet24", .caption = "出现几率", .visible = false},
    {.name = "EditMonDropRate", .kind = K::Spin, .parent = "GroupBoxNewRate", .caption = "怪物掉落:",
     .field = SettingField<&G::nMonDropRate>("nMonDropRate"), .min = 1, .max = 100},
    {.name = "EditMakeRate", .kind = K::Spin, .parent = "GroupBoxNewRate", .caption = "命令制造:",
     .field = SettingField<&G::nMakeRate>("nMakeRate"), .min = 1, .max = 100},
    {.name = "EditJBRate", .kind = K::Spin, .parent = "GroupBoxNewRate", .caption = "脚本制造:",
     .field = SettingField<&G::nJBRate>("nJBRate"), .min = 1, .max = 100},
    {.name = "EditItemOtherRate", .kind = K::Spin, .parent = "GroupBoxNewRate", .caption = "其他类别:",
     .field = SettingField<&G::nItemOtherRate>("nItemOtherRate"), .min = 1, .max = 100},
    {.name = "CbxItemEtrProperty", .kind = K::Combo, .parent = "TabSheet24", .visible = false,
     .store = TParamStore::None, .fill = false, .items = kItemSetCategories},
    {.name = "GroupBoxNewPoints", .kind = K::Group, .parent = "TabSheet24", .caption = "点数控制", .visible = false},
    {.name = "EditMaxLimitValue", .kind = K::Spin, .parent = "GroupBoxNewPoints", .caption = "最高点数:", .min = 1, .max = 100,
     .store = TParamStore::None, .fill = false},
    {.name = "EditAddValueRate", .kind = K::Spin, .parent = "GroupBoxNewPoints", .caption = "点数机率:", .min = 1, .max = 100,
     .store = TParamStore::None, .fill = false},
    {.name = "EditAddRate", .kind = K::Spin, .parent = "GroupBoxNewPoints", .caption = "属性机率:", .min = 1, .max = 100,
     .store = TParamStore::None, .fill = false},
    {.name = "GroupBoxNewBits", .kind = K::Group, .parent = "TabSheet24", .caption = "属性", .visible = false},
    {.name = "cbItemValue1", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "暴击几率增加",
     .store = TParamStore::None, .fill = false},
    {.name = "cbItemValue2", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "增加攻击伤害",
     .store = TParamStore::None, .fill = false},
    {.name = "cbItemValue3", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "物理伤害减少",
     .store = TParamStore::None, .fill = false},
    {.name = "cbItemValue4", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "魔法伤害减少",
     .store = TParamStore::None, .fill = false},
    {.name = "cbItemValue5", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "忽视目标防御",
     .store = TParamStore::None, .fill = false},
    {.name = "cbItemValue6", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "所有伤害反弹",
     .store = TParamStore::None, .fill = false},
    {.name = "cbItemValue7", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "增加目标暴率",
     .store = TParamStore::None, .fill = false},
    {.name = "cbItemValue8", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "人物体力增加",
     .store = TParamStore::None, .fill = false},
    {.name = "cbItemValue9", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "人物魔力增加",
     .store = TParamStore::None, .fill = false},
    {.name = "cbItemValue10", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "暴击伤害增加",
     .store = TParamStore::None, .fill = false},
    {.name = "cbItemValue11", .kind = K::Check, .parent = "GroupBoxNewBits", .caption = "随机获取以上一种",
     .store = TParamStore::None, .fill = false},
    {.name = "seReboundHurtRate", .kind = K::Spin, .parent = "TabSheet24", .caption = "伤害反弹几率:", .min = 1,
     .max = 20000000, .step = 100, .visible = false, .store = TParamStore::None, .fill = false},
};

// Pairs each save button with the top-level page it belongs to. The form's constructor walks this
// same table to give every button its click handler, so a button added here gets the handler
// without further code.
constexpr TParamSaveButton kItemSetSaves[] = {{"ButtonItemSetSave", "TabSheet8"},
                                              {"ButtonUnKnowItemSave", "TabSheet19"},
                                              {"ButtonAddValueSave", "TabSheet9"},
                                              {"ButtonNewAddValueSave", "TabSheet24"}};

// The four values of an item category, by the combo's index.
struct TItemSetCategory {
  // A set of flags packed in one integer: bit n belongs to the box cbItemValue<n>, with n from 1
  // to 11. This is the member that ModifyItemEtrProperty changes for kind 1, one bit at a time.
  std::int32_t G::*itemValue;
  // Shown in EditMaxLimitValue and written as kind 2.
  std::int32_t G::*maxLimit;
  // Shown in EditAddValueRate and written as kind 3, the chance of points.
  std::int32_t G::*addValueRate;
  // Shown in EditAddRate and written as kind 4, the chance of the attribute. It differs from
  // addValueRate by one word only, and both are plain integers, so the compiler will not notice if
  // the two are swapped in a row.
  std::int32_t G::*addRate;
  // Common start of the four setting names, used only to build the name for the log. "nDress" with
  // "MaxLimitValue" gives "nDressMaxLimitValue".
  const char* prefix;
};
// Indexed by the value of CbxItemEtrProperty, so the position of a row decides which choice edits
// it. Within a row the members stand in the order of the struct and all begin with the row's
// prefix; a wrong prefix would still edit the right setting but log it under another name.
constexpr TItemSetCategory kItemSetCategoryFields[] = {
    {&G::nNewWeaponItemValue, &G::nNewWeaponMaxLimitValue, &G::nNewWeaponAddValueRate, &G::nNewWeaponAddRate, "nNewWeapon"},
    {&G::nDressItemValue, &G::nDressMaxLimitValue, &G::nDressAddValueRate, &G::nDressAddRate, "nDress"},
    {&G::nNeckLace19ItemValue, &G::nNeckLace19MaxLimitValue, &G::nNeckLace19AddValueRate, &G::nNeckLace19AddRate, "nNeckLace19"},
    {&G::nNeckLace202124ItemValue, &G::nNeckLace202124MaxLimitValue, &G::nNeckLace202124AddValueRate, &G::nNeckLace202124AddRate, "nNeckLace202124"},
    {&G::nArmRing26ItemValue, &G::nArmRing26MaxLimitValue, &G::nArmRing26AddValueRate, &G::nArmRing26AddRate, "nArmRing26"},
    {&G::nRing23ItemValue, &G::nRing23MaxLimitValue, &G::nRing23AddValueRate, &G::nRing23AddRate, "nRing23"},
    {&G::nRing22ItemValue, &G::nRing22MaxLimitValue, &G::nRing22AddValueRate, &G::nRing22AddRate, "nRing22"},
    {&G::nHelMetItemValue, &G::nHelMetMaxLimitValue, &G::nHelMetAddValueRate, &G::nHelMetAddRate, "nHelMet"},
    {&G::nXieYaoItemValue, &G::nXieYaoMaxLimitValue, &G::nXieYaoAddValueRate, &G::nXieYaoAddRate, "nXieYao"},
    {&G::nMaiPItemValue, &G::nMaiPMaxLimitValue, &G::nMaiPAddValueRate, &G::nMaiPAddRate, "nMaiP"},
    {&G::nDunPItemValue, &G::nDunPMaxLimitValue, &G::nDunPAddValueRate, &G::nDunPAddRate, "nDunP"},
};
// Number of attribute boxes, and the size of m_bitNames. Raising it makes the constructor and the
// refill ask for one more box, so a matching cbItemValue row must be in kItemSetNew as well. The
// highest flag in use is 1 << 11, which leaves room in the 32-bit setting.
constexpr int kItemSetBits = 11;
// The order is fixed by the kind numbers of ModifyItemEtrProperty: entry 0 is kind 2, entry 1 is
// kind 3, entry 2 is kind 4. Reordering the names would send a spin's value to another setting of
// the category.
constexpr const char* kItemSetPoints[] = {"EditMaxLimitValue", "EditAddValueRate", "EditAddRate"};

// Most of the form is described by the tables above and run by TParamForm. The class itself adds
// what a table row cannot express: click handlers that clean the whole form, a tick box with its
// own test, and the category editor, whose controls point to different settings as the category
// changes. RefItemEtrProperty carries settings to the controls, ModifyItemEtrProperty carries
// edits back, and both find their target through Selected().
class TItemSetForm final : public TParamForm {
 public:
  // The order of the steps matters: pages come first, then the controls that name them as parents,
  // then the save buttons, and only then the handlers, which look up finished controls by name
  // through Form().At.
  TItemSetForm() : TParamForm("itemset", "特殊属性物品设置") {
    AddPages("PageControl1", "", kItemSetPages, false, true);
    // Sits inside TabSheet8, so it has to follow the call that adds the top-level pages. The same
    // holds for PageControl3 inside TabSheet19.
    AddPages("PageControl2", "TabSheet8", kItemSetSpecialPages, false, true);
    AddPages("PageControl3", "TabSheet19", kItemSetUnknowPages, false, true);
    AddControls(kItemSetSpecial);
    AddControls(kItemSetUnknow);
    AddControls(kItemSetAddValue);
    AddControls(kItemSetNew);
    // Must come before the loop below, which looks up each button by its name to set onClick.
    AddSaveButtons(kItemSetSaves);
    // A Save leaves the whole form clean.
    for (const TParamSaveButton& b : kItemSetSaves)
      Form().At(b.button).onClick = [this, name = std::string(b.button)] {
        // The form is marked clean only after Save reports success; after a failed Save the marks
        // stay, so the admin can still see that there are unsaved edits. The handler holds its own
        // std::string copy of the button name and does not depend on the loop variable.
        if (Save(name)) uModValue();
      };
    // Starts the editor on the first category (row 0, prefix nNewWeapon), so Selected() has a row
    // to return when the fill steps run. The box is marked .fill = false and has no setting behind
    // it that could supply a value.
    Form().At("CbxItemEtrProperty").value = 0;
    // 1 ticks the box; any other value shows it unticked.
    AddFillStep([this] {
      // Get() can yield null when there are no settings; the box is then shown unticked and
      // nothing is read. The control's row has .fill = false so that this step alone decides the
      // tick: a stored 2 shows an empty box here, since only 1 counts.
      const TGameConfig* c = g_DataConfig.Get();
      Form().SetChecked("ChkBoxUseNewProperty", c && c->nUseNewProperty == 1);
    });
    // The editor's controls have no setting of their own to be filled from, so the form's fill has
    // to run the refill explicitly. It shows whichever category is selected at that moment.
    AddFillStep([this] { RefItemEtrProperty(); });
    // The category box refills the editor, open or not, and marks nothing.
    SetEnabler("CbxItemEtrProperty", [this] { RefItemEtrProperty(); });
    // Counts from 1 because n is at once the number in the control's name and the number of the
    // bit. Bit 0 of the setting has no box and is left as it is by this form.
    for (int n = 1; n <= kItemSetBits; ++n) {
      // Stored in the form and not in a local, because the handler below keeps a bare pointer to
      // these characters. The string must not be changed after this point, and the form must stay
      // where it was built, since a short string may keep its characters inside the string object
      // itself.
      m_bitNames[n - 1] = "cbItemValue" + std::to_string(n);
      const char* box = m_bitNames[n - 1].c_str();
      SetHandler(box, [this, box, n] {
        // Passes the flag to change as a mask and the tick as 1 or 0: ticking cbItemValue3 sends
        // value 1 and bit 8 (1 << 3). The box is read when the handler runs, so the mask belongs
        // to the control while the category is picked at the time of the edit.
        ModifyItemEtrProperty(box, 1, Form().At(box).value != 0 ? 1 : 0, std::int64_t{1} << n);
      });
    }
    // Kinds 2, 3 and 4 match entries 0, 1 and 2 of kItemSetPoints. Kind 1 is missing because the
    // boxes above use it.
    for (int kind = 2; kind <= 4; ++kind) {
      const char* spin = kItemSetPoints[kind - 2];
      // The captured spin pointer refers to a string literal, which lives as long as the program,
      // so no copy is needed as it is for the built names. The last argument is 0 because only
      // kind 1 looks at the bit.
      SetHandler(spin, [this, spin, kind] { ModifyItemEtrProperty(spin, kind, Form().At(spin).value, 0); });
    }
  }

 private:
  // Turns the category box into a row of settings, or null when the box holds no valid position.
  // Both callers treat null as nothing to do. The result points into a constexpr table, so the
  // caller does not own it and it stays valid.
  const TItemSetCategory* Selected() {
    const std::int64_t i = Form().At("CbxItemEtrProperty").value;
    // With eleven rows the accepted values are 0 to 10; -1 and 11 both give null. The size is cast
    // to a signed type so that the comparison is made between signed numbers.
    if (i < 0 || i >= static_cast<std::int64_t>(std::size(kItemSetCategoryFields))) return nullptr;
    return &kItemSetCategoryFields[i];
  }

  // Copies the four settings of the selected category into the editor's controls. It runs in two
  // situations: as a fill step for the form and when the category box changes. It only reads the
  // settings, and so leaves no change to save.
  void RefItemEtrProperty() {
    const TItemSetCategory* cat = Selected();
    const TGameConfig* c = g_DataConfig.Get();
    // Without a category or without settings the controls keep what they show; they are not
    // cleared.
    if (!cat || !c) return;
    // Raised before the first control is touched. Should setting a control run its handler,
    // ModifyItemEtrProperty returns at once, and a refill is neither written back, logged nor
    // marked as an edit.
    m_refilling = true;
    // Tests one bit per box. A setting of 10 is 1010 in binary, so bits 1 and 3 are set:
    // cbItemValue1 and cbItemValue3 are ticked and the other nine are cleared.
    for (int n = 1; n <= kItemSetBits; ++n)
      Form().SetChecked(m_bitNames[n - 1], ((c->*cat->itemValue) >> n) & 1);
    Form().SetValue("EditMaxLimitValue", c->*cat->maxLimit);
    Form().SetValue("EditAddValueRate", c->*cat->addValueRate);
    Form().SetValue("EditAddRate", c->*cat->addRate);
    // The flag must be lowered on every way out of the method. A return placed between the two
    // assignments would leave it raised, and all later edits in the editor would be ignored
    // without a message.
    m_refilling = false;
  }

  // kind 1: the bit added (value not 0) or taken away; 2, 3, 4: the
  // category's maximum, point chance and attribute chance.
  void ModifyItemEtrProperty(const char* control, int kind, std::int64_t value, std::int64_t bit) {
    if (m_refilling) return;
    // The category is looked up at the time of the edit, so the handlers set up once in the
    // constructor serve all eleven categories.
    const TItemSetCategory* cat = Selected();
    if (!cat) return;
    // Chooses a pointer to member and not a value, so the same choice serves for reading the old
    // number and for writing the new one. Any kind other than 1, 2 or 3 falls through to addRate.
    std::int32_t G::*field = kind == 1   ? cat->itemValue
                             : kind == 2 ? cat->maxLimit
                             : kind == 3 ? cat->addValueRate
                                         : cat->addRate;
    // Repeats the choice of kinds made for field, as text: kind 3 with the prefix "nDress" gives
    // "nDressAddValueRate". The two chains must stay in step, or the log would name a setting
    // other than the one changed.
    const std::string name = std::string(cat->prefix) +
                             (kind == 1 ? "ItemValue" : kind == 2 ? "MaxLimitValue" : kind == 3 ? "AddValueRate" : "AddRate");
    const TGameConfig* c = g_DataConfig.Get();
    if (!c) return;
    std::int64_t next = value;
    // Changes one flag and keeps the others. From 10 (1010), adding bit 4 gives 14 and taking away
    // bit 8 gives 2. Adding a flag already set, or removing one not set, gives the same number
    // again, and the edit is still stored and logged.
    if (kind == 1) next = value != 0 ? (c->*field | bit) : (c->*field & ~bit);
    // Read before Modify, so the log line shows the number the edit replaced.
    const std::int32_t old = c->*field;
    // The pointer to member is applied to the configuration handed in by Modify, since the one
    // returned by Get() is const. The new number is narrowed to the 32-bit setting at this point.
    const bool ok = g_DataConfig.Modify([&](TGameConfig& cfg) { cfg.*field = static_cast<std::int32_t>(next); });
    // Logged before the result is tested, so a failed change leaves a line too, with the value
    // that was asked for and the failure noted.
    LogWrite(control, name + " " + std::to_string(old), std::to_string(next), ok ? "in force" : "failed: no settings");
    // A failed change is reported as an error 500 and the method ends here, without marking the
    // control: nothing new is in force that a Save could write.
    if (!ok) {
      Fail(500, "the settings could not be changed");
      return;
    }
    // Reached only when the new value is in force. This is the mark that a later successful Save
    // removes through uModValue.
    ModValue(control);
  }

  bool m_refilling = false;  // the editor is being refilled
  // Holds "cbItemValue1" to "cbItemValue11" at indexes 0 to 10, hence the n - 1 wherever it is
  // read. Filled once in the constructor, whose handlers keep pointers into these strings.
  std::string m_bitNames[kItemSetBits];
};

}  // namespace

// The form class lives in an unnamed namespace, so other source files obtain it through this
// function and see only IAdminForm. Each call builds a new, independent form, and the caller owns
// it.
std::unique_ptr<IAdminForm> MakeItemSetForm() { return std::make_unique<TItemSetForm>(); }

}  // namespace quarn
