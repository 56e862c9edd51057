// The page "游戏选项(2)" (group nGameOption_2): which objects a player or a
// companion may pass through (packed into the client's mask at save),
// trade limits, item dropping, HP and MP recovery, medicine timing and the
// page's hidden settings (shown, saved with the page, never edited).
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/GameConfig.h"
#include "config/fields/GameOptionFields.h"

namespace quarn {

namespace option2_page {

using G = TGameConfig;
using K = TCtlKind;
using S = TParamStore;

// Scale of the two trade times, which are shown in seconds and stored in milliseconds: 3 in the
// box is 3000 in the setting. The limits 1 and 10 in those rows are in shown seconds, so the
// stored times run from 1000 to 10000.
constexpr std::int32_t kOpt2MsPerSecond = 1000;
// The largest signed 32-bit number, which the captions round to 21亿. It caps the price and the
// gold boxes, so that a number typed there still fits in 32 bits.
constexpr std::int32_t kDropMax = 2147483647;
// The value the hidden rebound box shows (it keeps no setting).
constexpr std::int32_t kReboundHurtRateShown = 10;

// One argument gives both the member and its name, so a box always reports the setting it really
// stores.
#define QUARN_OPT2_CHECK(ctl, parentBox, cap, member) \
  {.name = ctl, .kind = K::Check, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member)}
// The hint is a required argument here, and rows without one pass an empty text. There is no
// argument for step, scale, unit or typable, so rows that need them are spelled out in the table.
// Passing 0 for both limits leaves the number unbounded.
#define QUARN_OPT2_SPIN(ctl, parentBox, cap, hnt, member, lo, hi) \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .hint = hnt,                    \
   .field = SettingField<&G::member>(#member), .min = lo, .max = hi}

// The rate is per thousand, which is why its box stops at 1000. With a base of 10, a rate of 20
// and 1000 current HP, the formula in this text gives 10 + 1000 * 20 / 1000 = 30 points.
constexpr const char* kHpPlayBaseHint = "恢复HP=恢复基础(点)+当前HP千分比(‰)恢复值";
// The same formula for MP. Keep the two texts alike, since the HP and MP rows have the same layout
// and the same limits.
constexpr const char* kMpPlayBaseHint = "恢复MP=恢复基础(点)+当前MP千分比(‰)恢复值";
// Shared by the HP and the MP comfort rows. The line break is part of the caption and splits it
// over two lines in front of the box.
constexpr const char* kComfortCaption = "每点舒适\r\n减少间隔:";

// CalcThroughValue, kDealControls and the build function find controls by the names given here, so
// a renamed row must be renamed there too. The minimum of 400 for seHealthTick follows from its
// hint: the interval is the base less ten times the level, up to level 40, so 600 ends at 600 -
// 400 = 200, while 400 ends at 0 and a smaller base would go below it. By the hints of the two
// medicine boxes, level 40 with a base of 10 restores 40 / 10 + 5 = 9 points.
constexpr TParamControl kOption2[] = {
    {.name = "GroupBoxRunControl", .kind = K::Group, .parent = "TabSheet2", .caption = "穿人控制"},
    QUARN_OPT2_CHECK("CheckBoxRunHum", "GroupBoxRunControl", "允许穿过人物", boRunHuman),
    QUARN_OPT2_CHECK("CheckBoxRunMon", "GroupBoxRunControl", "允许穿过怪物", boRunMon),
    QUARN_OPT2_CHECK("CheckBoxRunNpc", "GroupBoxRunControl", "允许穿过NPC", boRunNpc),
    QUARN_OPT2_CHECK("CheckBoxRunGuard", "GroupBoxRunControl", "允许穿过守卫", boRunGuard),
    QUARN_OPT2_CHECK("chkCortRunMon", "GroupBoxRunControl", "允许随从穿怪", boCortRunMon),
    QUARN_OPT2_CHECK("chkCortRunHum", "GroupBoxRunControl", "允许随从穿人", boCortRunHum),
    QUARN_OPT2_CHECK("chkHumRunCort", "GroupBoxRunControl", "允许人穿随从", boHumRunCort),
    QUARN_OPT2_CHECK("CheckBoxWarDisHumRun", "GroupBoxRunControl", "攻城区域全部禁止", boWarDisHumRun),
    QUARN_OPT2_CHECK("CheckBoxGMRunAll", "GroupBoxRunControl", "管理员不受控制", boGMRunAll),
    QUARN_OPT2_CHECK("CheckBoxSZRunAll", "GroupBoxRunControl", "安全区不受控制", boSafeZoneRunAll),
    QUARN_OPT2_CHECK("chkDisRunSafeZoneNpc", "GroupBoxRunControl", "安全区禁止穿过NPC", boDisRunSafeZoneNpc),
    QUARN_OPT2_CHECK("chkDisRunSafeZoneStall", "GroupBoxRunControl", "安全区禁止穿过摆摊人物", boDisRunSafeZoneStall),
    QUARN_OPT2_CHECK("chkDisRunSafeZoneOffline", "GroupBoxRunControl", "安全区禁止穿过离线人物",
                     boDisRunSafeZoneOffline),
    // Milliseconds; shown as stored.
    {.name = "seMonCrashTick", .kind = K::Spin, .parent = "GroupBoxRunControl", .caption = "防撞怪间隔:",
     .hint = "数字越大，越不容易卡顿，默认500", .field = SettingField<&G::nMonCrashTick>("nMonCrashTick"), .min = 0,
     .max = 3000, .unit = "毫秒"},
    {.name = "LabelRunRestart", .kind = K::Label, .parent = "GroupBoxRunControl",
     .caption = "注：以上设置必须重启Quarn生效"},

    // One handler stores all five (below); the two times in seconds.
    {.name = "GroupBoxDeal", .kind = K::Group, .parent = "TabSheet2", .caption = "交易控制"},
    {.name = "EditTryDealTime", .kind = K::Spin, .parent = "GroupBoxDeal", .caption = "交易间隔:",
     .field = SettingField<&G::dwTryDealTime>("dwTryDealTime"), .min = 1, .max = 10, .typable = false,
     .scale = kOpt2MsPerSecond, .unit = "秒"},
    {.name = "EditDealOKTime", .kind = K::Spin, .parent = "GroupBoxDeal", .caption = "确认交易:",
     .field = SettingField<&G::dwDealOKTime>("dwDealOKTime"), .min = 1, .max = 10, .typable = false,
     .scale = kOpt2MsPerSecond, .unit = "秒"},
    {.name = "seDealGoldTypeId", .kind = K::Spin, .parent = "GroupBoxDeal", .caption = "货币类型:",
     .hint = "可放入交易框的货币类型", .field = SettingField<&G::nDealGoldTypeId>("nDealGoldTypeId"), .min = 1,
     .max = 99, .typable = false},
    QUARN_OPT2_CHECK("CheckBoxDisableDeal", "GroupBoxDeal", "禁止交易", boDisableDeal),
    {.name = "seDealLv", .kind = K::Spin, .parent = "GroupBoxDeal", .caption = "交易等级：",
     .field = SettingField<&G::nDealLv>("nDealLv"), .min = 1, .max = 10000000, .typable = false, .unit = "级"},

    {.name = "GroupBoxDropItem", .kind = K::Group, .parent = "TabSheet2", .caption = "扔物品控制"},
    QUARN_OPT2_CHECK("CheckBoxControlDropItem", "GroupBoxDropItem", "启用扔物品控制", boControlDropItem),
    {.name = "EditCanDropPrice", .kind = K::Spin, .parent = "GroupBoxDropItem", .caption = "物品价格:(最大21亿)",
     .field = SettingField<&G::nCanDropPrice>("nCanDropPrice"), .min = 1, .max = kDropMax, .step = 100},
    {.name = "EditCanDropGold", .kind = K::Spin, .parent = "GroupBoxDropItem", .caption = "金币:(最大21亿)",
     .field = SettingField<&G::nCanDropGold>("nCanDropGold"), .min = 1, .max = kDropMax, .step = 100},
    QUARN_OPT2_CHECK("CheckBoxIsSafeDisableDrop", "GroupBoxDropItem", "安全区禁止扔", boInSafeDisableDrop),

    // Ranges 0-0 take any number.
    {.name = "GroupBoxRecover", .kind = K::Group, .parent = "TabSheet2", .caption = "恢复控制"},
    {.name = "LabelRecoverHumHp", .kind = K::Label, .parent = "GroupBoxRecover",
     .caption = "-人物体力————————————————————"},
    QUARN_OPT2_SPIN("seHpPlayBase", "GroupBoxRecover", "恢复基础:", kHpPlayBaseHint, nHpPlayBase, 0, 10000),
    QUARN_OPT2_SPIN("seHpPlayRate", "GroupBoxRecover", "恢复比例:", "", nHpPlayRate, 0, 1000),
    QUARN_OPT2_SPIN("seHpPlaySpeed", "GroupBoxRecover", "恢复间隔:", "数字越小，恢复越快(毫秒)", nHpPlaySpeed, 1,
                    99999999),
    QUARN_OPT2_SPIN("seHpComfortDesc", "GroupBoxRecover", kComfortCaption, "减少恢复间隔(毫秒)", nHpComfortDesc, 0,
                    1000),
    {.name = "LabelRecoverHumMp", .kind = K::Label, .parent = "GroupBoxRecover",
     .caption = "-人物魔法————————————————————"},
    QUARN_OPT2_SPIN("seMpPlayBase", "GroupBoxRecover", "恢复基础:", kMpPlayBaseHint, nMpPlayBase, 0, 10000),
    QUARN_OPT2_SPIN("seMpPlayRate", "GroupBoxRecover", "恢复比例:", "", nMpPlayRate, 0, 1000),
    QUARN_OPT2_SPIN("seMpPlaySpeed", "GroupBoxRecover", "恢复间隔:", "", nMpPlaySpeed, 1, 99999999),
    QUARN_OPT2_SPIN("seMpComfortDesc", "GroupBoxRecover", kComfortCaption, "", nMpComfortDesc, 0, 1000),
    {.name = "LabelRecoverMonHp", .kind = K::Label, .parent = "GroupBoxRecover",
     .caption = "-怪物体力————————————————————"},
    QUARN_OPT2_SPIN("seHpMonSpeed", "GroupBoxRecover", "恢复间隔:", "", nHpMonSpeed, 1, 99999999),
    QUARN_OPT2_SPIN("seHpMonRate", "GroupBoxRecover", "恢复比例:", "怪物HP千分比(‰)恢复值,cfg_monster表中配置优先",
                    nHpMonRate, 0, 1000),
    {.name = "seMpMonSpeed", .kind = K::Spin, .parent = "GroupBoxRecover", .caption = "怪物速度:",
     .field = SettingField<&G::nMpMonSpeed>("nMpMonSpeed"), .visible = false},
    {.name = "seMpMonRate", .kind = K::Spin, .parent = "GroupBoxRecover", .caption = "怪物基数:",
     .field = SettingField<&G::nMpMonRate>("nMpMonRate"), .visible = false},

    {.name = "GroupBoxMedicine", .kind = K::Group, .parent = "TabSheet2", .caption = "药品控制"},
    {.name = "seHealthTick", .kind = K::Spin, .parent = "GroupBoxMedicine", .caption = "恢复间隔:",
     .hint = "数字越大恢复间隔越慢，默认600\r\n 间隔=基数-人物等级*10，人物40级后固定为该值\r\n该值不能小于400",
     .field = SettingField<&G::nHealthTick>("nHealthTick"), .min = 400, .max = 999999, .unit = "毫秒"},
    QUARN_OPT2_SPIN("seHpBase", "GroupBoxMedicine", "金疮药恢复基数：",
                    "数字越小恢复越快，默认10\r\n恢复HP=人物等级/基数 + 5", nHpBase, 0, 0),
    QUARN_OPT2_SPIN("seMpBase", "GroupBoxMedicine", "魔法药恢复基数：",
                    "数字越小恢复越快，默认10\r\n恢复MP=人物等级/基数 + 5", nMpBase, 0, 0),

    // Hidden: filled and saved with the page, never edited.
    {.name = "GroupBoxPoison", .kind = K::Group, .parent = "TabSheet2", .caption = "中毒控制", .visible = false},
    {.name = "EditPosionDecHealthTime", .kind = K::Spin, .parent = "GroupBoxPoison",
     .caption = "绿毒减HP间隔时间\r\n(毫秒)", .field = SettingField<&G::dwPosionDecHealthTime>("dwPosionDecHealthTime"),
     .min = 1, .max = 20000, .step = 100, .emptied = 0},
    QUARN_OPT2_SPIN("EditPosionDamagarmor", "GroupBoxPoison", "红毒减防御比率",
                    "人物中红毒减防御及物品持久比率,此数值除以10为真实数值", nPosionDamagarmor, 1, 20000),
    {.name = "GroupBoxBjPower", .kind = K::Group, .parent = "TabSheet2", .caption = "暴击伤害：", .visible = false,
     .enabled = false},
    {.name = "sePhyBjPower", .kind = K::Spin, .parent = "GroupBoxBjPower", .caption = "物理伤害:",
     .field = SettingField<&G::nPhyBjPower>("nPhyBjPower"), .min = 1, .max = 1000000, .typable = false,
     .unit = "/100"},
    {.name = "seMagBjPower", .kind = K::Spin, .parent = "GroupBoxBjPower", .caption = "魔法伤害:",
     .field = SettingField<&G::nMagBjPower>("nMagBjPower"), .min = 1, .max = 1000000, .typable = false,
     .unit = "/100"},
    // Keeps no setting: not filled, its change does nothing.
    {.name = "seReboundHurtRate", .kind = K::Spin, .parent = "TabSheet2", .caption = "伤害反弹\r\n几率:", .min = 1,
     .max = 20000000, .step = 100, .visible = false, .enabled = false, .store = S::None, .fill = false},
};

#undef QUARN_OPT2_CHECK
#undef QUARN_OPT2_SPIN

// The walk-through boxes and their bits in the client's mask, in the order
// they are summed. "允许人穿随从" has no bit.
struct TThroughBox {
  // Name of a check box in kOption2. The compiler does not compare the two tables, so a misspelt
  // name shows only when the page is saved.
  const char* box;
  // A single flag of the mask. Since the flags are added up, each must be a bit of its own and
  // appear in one row only.
  std::int32_t bit;
};
// The order has no effect on the sum. A new walk-through box in kOption2 is stored in its own
// setting without a row here, but it reaches the mask only once it has one.
constexpr TThroughBox kThroughBoxes[] = {
    {"CheckBoxRunHum", kThroughRunHuman},
    {"CheckBoxRunMon", kThroughRunMon},
    {"CheckBoxRunNpc", kThroughRunNpc},
    {"CheckBoxRunGuard", kThroughRunGuard},
    {"chkCortRunMon", kThroughCortRunMon},
    {"chkCortRunHum", kThroughCortRunHum},
    {"CheckBoxWarDisHumRun", kThroughWarDisHumRun},
    {"CheckBoxGMRunAll", kThroughGMRunAll},
    {"CheckBoxSZRunAll", kThroughSafeZoneRunAll},
    {"chkDisRunSafeZoneNpc", kThroughDisRunSafeZoneNpc},
    {"chkDisRunSafeZoneStall", kThroughDisRunSafeZoneStall},
    {"chkDisRunSafeZoneOffline", kThroughDisRunSafeZoneOffline},
};

// A new trade setting needs a row in kOption2 and its name here; with the row alone it would not
// be stored along with the others. The two times keep their scale from their rows.
constexpr const char* kDealControls[] = {"EditTryDealTime", "EditDealOKTime", "seDealGoldTypeId",
                                         "CheckBoxDisableDeal", "seDealLv"};

// The mask of the ticked walk-through boxes, as the page shows them.
std::int32_t CalcThroughValue(const TForm& f) {
  // Starts from 0, which is also the result when no box is ticked.
  std::int32_t sum = 0;
  // The found control is used at once, so all the boxes in the table must already be on the form.
  // This holds at save time, because BuildGameOption2Page adds them before it sets the save step.
  for (const TThroughBox& t : kThroughBoxes)
    if (f.Find(t.box)->value != 0) sum += t.bit;
  // With only the human and the monster box ticked, this is kThroughRunHuman + kThroughRunMon. The
  // sum equals a bitwise OR as long as no flag is listed twice.
  return sum;
}

}  // namespace option2_page

// Called once by FormCreate, when "TabSheet2" and its Save button already exist. Besides the
// controls it sets up two exceptions to storing one box in one setting: the trade boxes, which go
// together, and the mask, which has no box of its own and is worked out from many.
void BuildGameOption2Page(TGameConfigForm& form) {
  using namespace option2_page;
  // This has to come first, since the rebound box is looked up right after it and the trade list
  // refers to controls by name.
  form.AddControls(kOption2);
  form.Form().At("seReboundHurtRate").value = kReboundHurtRateShown;

  // Any trade box stores all five trade settings.
  form.StoreTogether({std::begin(kDealControls), std::end(kDealControls)});

  // The mask is packed from the boxes only when the page is saved.
  form.SetSaveStep("ButtonOptionSave3", [&form](TGameConfigForm::TSaveCopies& copies) {
    // Worked out when the save step runs, from the boxes as they are then. Computing it while the
    // page is being built would pack the state before the settings are filled in.
    const std::int32_t mask = CalcThroughValue(form.Form());
    // The change carries the finished number, not the form, so every settings object it is applied
    // to gets the same mask, even if a box changes in the meantime. Storing it through the copies
    // keeps the mask in the same save as the settings of the page.
    copies.push_back([mask](G& c) { c.nThroughValue = mask; });
    return true;
  });
}

}  // namespace quarn
