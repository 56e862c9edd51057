// The page "升级武器" of the function settings form: the refining fee,
// time, expiry, count, no-break switch, ore name and minimum counts, the
// weapon's share of experience, and (in hidden groups, filled, reset and
// saved but never shown) the success and point chances per attribute.
// Its default button resets the refining values. Group nWeaponUp.
#include "admin/paramform/function/FunctionConfigForm.h"

#include <cstdint>
#include <iterator>
#include <limits>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/TextCoding.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;
using S = TParamStore;

constexpr int kWeaponMsPerSecond = 1000;
// The time is kept in 32-bit milliseconds: its box ends where the setting
// does (4294967 s), not at the 36000000 s the box once allowed.
constexpr std::int32_t kMaxGetBackSeconds =
    static_cast<std::int32_t>(std::numeric_limits<std::uint32_t>::max() / kWeaponMsPerSecond);

#define QUARN_BAR(bar, box, group, cap, hintText, maxPos, member)                                               \
  {.name = bar, .kind = K::ScrollBar, .parent = group, .caption = cap, .hint = hintText,                        \
   .field = SettingField<&G::member>(#member), .min = 0, .max = maxPos},                                         \
  {                                                                                                              \
    .name = box, .kind = K::Edit, .parent = group, .enabled = false, .store = S::None                            \
  }

constexpr TParamControl kWeapon[] = {
    {.name = "gbUpgradeBase", .kind = K::Group, .parent = "TabSheet34", .caption = "基本设置"},
    {.name = "EditUpgradeWeaponMaxPoint", .kind = K::Spin, .parent = "gbUpgradeBase", .caption = "最高点数:",
     .field = SettingField<&G::nUpgradeWeaponMaxPoint>("nUpgradeWeaponMaxPoint"), .min = 1, .max = 1000,
     .visible = false},
    {.name = "EditUpgradeWeaponPrice", .kind = K::Spin, .parent = "gbUpgradeBase", .caption = "所需费用:",
     .hint = "TIPS : 炼制费用首先读取 cfg_weaponlv表格中炼制费用，如果表格中没配时使用此处金币保底",
     .field = SettingField<&G::nUpgradeWeaponPrice>("nUpgradeWeaponPrice"), .min = 0, .max = 1000000},
    {.name = "EditUPgradeWeaponGetBackTime", .kind = K::Spin, .parent = "gbUpgradeBase", .caption = "所需时间:",
     .field = SettingField<&G::dwUPgradeWeaponGetBackTime>("dwUPgradeWeaponGetBackTime"), .min = 1,
     .max = kMaxGetBackSeconds, .scale = kWeaponMsPerSecond, .unit = "秒"},
    {.name = "EditClearExpireUpgradeWeaponDays", .kind = K::Spin, .parent = "gbUpgradeBase",
     .caption = "过期时间:",
     .field = SettingField<&G::nClearExpireUpgradeWeaponDays>("nClearExpireUpgradeWeaponDays"), .min = 1, .max = 100,
     .unit = "天"},
    {.name = "EditUpgradeWeaponMaxCount", .kind = K::Spin, .parent = "gbUpgradeBase", .caption = "最多次数:",
     .hint = "最大炼制次数，具体每把武器次数Equip表UpgradeLv字段控制",
     .field = SettingField<&G::nUpgradeWeaponMaxCount>("nUpgradeWeaponMaxCount"), .min = 1, .max = 100},
    {.name = "seWeaponExpRate", .kind = K::Spin, .parent = "gbUpgradeBase", .caption = "武器获得打怪经验:",
     .field = SettingField<&G::nWeaponExpRate>("nWeaponExpRate"), .min = 1, .max = 100, .unit = "%"},
    // Stored cut to its legacy byte limit by its own handler.
    {.name = "edtBlackStone", .kind = K::Edit, .parent = "gbUpgradeBase", .caption = "炼制矿石:",
     .field = SettingField<&G::sBlackStone>("sBlackStone")},
    {.name = "cbUpgradeFailNotBreakWeapon", .kind = K::Check, .parent = "gbUpgradeBase",
     .caption = "武器升级失败不破碎",
     .field = SettingField<&G::boUpgradeFailNotBreakWeapon>("boUpgradeFailNotBreakWeapon")},
    {.name = "seMinStoneCnt", .kind = K::Spin, .parent = "gbUpgradeBase", .caption = "需要矿石最小数量:",
     .field = SettingField<&G::nMinStoneCnt>("nMinStoneCnt"), .min = 1, .max = 100},
    {.name = "seMinJewCnt", .kind = K::Spin, .parent = "gbUpgradeBase", .caption = "制炼主属性-首饰最小数量:",
     .field = SettingField<&G::nMinJewCnt>("nMinJewCnt"), .min = 1, .max = 100},
    {.name = "seMinJewAtomCnt", .kind = K::Spin, .parent = "gbUpgradeBase", .caption = "制炼元素属性-首饰最小数量:",
     .field = SettingField<&G::nMinJewAtomCnt>("nMinJewAtomCnt"), .min = 1, .max = 100},
    {.name = "gbUpgradeDC", .kind = K::Group, .parent = "TabSheet34", .caption = "攻击力升级", .visible = false},
    QUARN_BAR("ScrollBarUpgradeWeaponDCRate", "EditUpgradeWeaponDCRate", "gbUpgradeDC", "成功机率:",
              "升级攻击力点数成功机率,机率为左大右小.", 500, nUpgradeWeaponDCRate),
    QUARN_BAR("ScrollBarUpgradeWeaponDCTwoPointRate", "EditUpgradeWeaponDCTwoPointRate", "gbUpgradeDC", "二点机率:",
              "得到二点属性机率,机率为左大右小.", 100, nUpgradeWeaponDCTwoPointRate),
    QUARN_BAR("ScrollBarUpgradeWeaponDCThreePointRate", "EditUpgradeWeaponDCThreePointRate", "gbUpgradeDC",
              "三点机率:", "得到三点属性机率,机率为左大右小.", 500, nUpgradeWeaponDCThreePointRate),
    {.name = "gbUpgradeSC", .kind = K::Group, .parent = "TabSheet34", .caption = "道术升级", .visible = false},
    QUARN_BAR("ScrollBarUpgradeWeaponSCRate", "EditUpgradeWeaponSCRate", "gbUpgradeSC", "成功机率:",
              "升级道术点数成功机率,机率为左大右小.", 500, nUpgradeWeaponSCRate),
    QUARN_BAR("ScrollBarUpgradeWeaponSCTwoPointRate", "EditUpgradeWeaponSCTwoPointRate", "gbUpgradeSC", "二点机率:",
              "", 100, nUpgradeWeaponSCTwoPointRate),
    QUARN_BAR("ScrollBarUpgradeWeaponSCThreePointRate", "EditUpgradeWeaponSCThreePointRate", "gbUpgradeSC",
              "三点机率:", "", 500, nUpgradeWeaponSCThreePointRate),
    {.name = "gbUpgradeMC", .kind = K::Group, .parent = "TabSheet34", .caption = "魔法升级", .visible = false},
    QUARN_BAR("ScrollBarUpgradeWeaponMCRate", "EditUpgradeWeaponMCRate", "gbUpgradeMC", "成功机率:",
              "升级魔法点数成功机率,机率为左大右小.", 500, nUpgradeWeaponMCRate),
    QUARN_BAR("ScrollBarUpgradeWeaponMCTwoPointRate", "EditUpgradeWeaponMCTwoPointRate", "gbUpgradeMC", "二点机率:",
              "", 100, nUpgradeWeaponMCTwoPointRate),
    QUARN_BAR("ScrollBarUpgradeWeaponMCThreePointRate", "EditUpgradeWeaponMCThreePointRate", "gbUpgradeMC",
              "三点机率:", "", 500, nUpgradeWeaponMCThreePointRate),
};

#undef QUARN_BAR

// The defaults of the refining values; the others are kept.
struct TWeaponDefault {
  TSettingAccess field;
  std::int64_t value;
};
constexpr TWeaponDefault kWeaponDefaults[] = {
    {SettingField<&G::nUpgradeWeaponMaxPoint>("nUpgradeWeaponMaxPoint"), 20},
    {SettingField<&G::nUpgradeWeaponPrice>("nUpgradeWeaponPrice"), 0},
    {SettingField<&G::nClearExpireUpgradeWeaponDays>("nClearExpireUpgradeWeaponDays"), 7},
    {SettingField<&G::dwUPgradeWeaponGetBackTime>("dwUPgradeWeaponGetBackTime"), 3600000},
    {SettingField<&G::nUpgradeWeaponMaxCount>("nUpgradeWeaponMaxCount"), 15},
    {SettingField<&G::nUpgradeWeaponDCRate>("nUpgradeWeaponDCRate"), 100},
    {SettingField<&G::nUpgradeWeaponDCTwoPointRate>("nUpgradeWeaponDCTwoPointRate"), 30},
    {SettingField<&G::nUpgradeWeaponDCThreePointRate>("nUpgradeWeaponDCThreePointRate"), 200},
    {SettingField<&G::nUpgradeWeaponSCRate>("nUpgradeWeaponSCRate"), 100},
    {SettingField<&G::nUpgradeWeaponSCTwoPointRate>("nUpgradeWeaponSCTwoPointRate"), 30},
    {SettingField<&G::nUpgradeWeaponSCThreePointRate>("nUpgradeWeaponSCThreePointRate"), 200},
    {SettingField<&G::nUpgradeWeaponMCRate>("nUpgradeWeaponMCRate"), 100},
    {SettingField<&G::nUpgradeWeaponMCTwoPointRate>("nUpgradeWeaponMCTwoPointRate"), 30},
    {SettingField<&G::nUpgradeWeaponMCThreePointRate>("nUpgradeWeaponMCThreePointRate"), 200},
};

constexpr const char* kWeaponDaysCount[] = {"EditClearExpireUpgradeWeaponDays", "EditUpgradeWeaponMaxCount",
                                            "cbUpgradeFailNotBreakWeapon"};

}  // namespace

void TFunctionConfigForm::BuildWeaponPage() {
  AddControls(kWeapon);
  for (const TParamControl& d : kWeapon)
    if (d.kind == K::ScrollBar) PositionBox(d.name, (&d + 1)->name);
  // The days and the count share one handler that also takes the no-break
  // box (whose own click stores only itself).
  StoreTogether({std::begin(kWeaponDaysCount), std::end(kWeaponDaysCount)},
                {kWeaponDaysCount[0], kWeaponDaysCount[1]});
  SetHandler("edtBlackStone", [this] {
    if (!AcceptName("edtBlackStone")) return;
    const std::string name(CutGbk(Form().At("edtBlackStone").text, kBlackStoneBytes));
    if (StoreText("edtBlackStone", Bound("edtBlackStone")->field, name)) ModValue("edtBlackStone");
  });
  AddButton("ButtonUpgradeWeaponDefaulf", "TabSheet34", "默认(&D)",
            [this] { Confirm("是否确认恢复默认设置？", [this] { UpgradeWeaponDefault(); }); });
  AddFillStep([this] { KeepNames({"edtBlackStone"}); });
}

// The page's fill (the tables' order): used by the default button too.
void TFunctionConfigForm::RefUpgradeWeapon() {
  for (const TParamControl& d : kWeapon)
    if (d.field.get || d.field.getText) ShowStored(d);
}

// The refining values become their defaults; the refill stores what it
// shows anew through the handlers and marks the form when a value changed.
void TFunctionConfigForm::UpgradeWeaponDefault() {
  const TGameConfig* cur = g_DataConfig.Get();
  if (!cur) return;
  std::vector<TParamFieldValue> changed;
  for (const TWeaponDefault& d : kWeaponDefaults)
    if (d.field.get(*cur) != d.value) changed.push_back({&d.field, d.value});
  if (!changed.empty() && !StoreFields("ButtonUpgradeWeaponDefaulf", changed)) return;
  RefUpgradeWeapon();
  // A value that differed only where the box could not show it still
  // leaves an unsaved setting: the form is marked for it too.
  if (!changed.empty()) ModValue("ButtonUpgradeWeaponDefaulf");
}

}  // namespace quarn
