// The pages "时间控制" (saving interval, corpse and floor item times,
// pick-up protections, revival cool-downs, pets pulled back, the siege
// calendar and durations, the palace capture time; group nTimeControl, with
// its one-click defaults) and "价格费用" (drug-making price and repairs;
// group nPriceFee).
#include <algorithm>
#include <limits>
#include <memory>
#include <span>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace time_page {

using G = TGameConfig;
using K = TCtlKind;

constexpr std::int32_t kMsPerMinute = 60000;
constexpr std::int32_t kMsPerSecond = 1000;
constexpr std::int32_t kBoxMax = 6000000;
// A minute or second box holds no more than its signed 32-bit millisecond
// field can take: 35791 minutes, 2147483 seconds.
constexpr std::int32_t kMaxMinutes = std::min(kBoxMax, std::numeric_limits<std::int32_t>::max() / kMsPerMinute);
constexpr std::int32_t kMaxSeconds = std::min(kBoxMax, std::numeric_limits<std::int32_t>::max() / kMsPerSecond);
constexpr std::int32_t kNoRule = kParamNoEmptiedRule;
// An emptied flag capture time turns into 3 minutes.
constexpr std::int32_t kFlagTimeEmptied = 3;

#define QUARN_TIME_SPIN(ctl, parentBox, cap, member, lo, hi, sc, empt, unitText)                       \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap,                                    \
   .field = SettingField<&G::member>(#member), .min = lo, .max = hi, .scale = sc, .emptied = empt, \
   .unit = unitText}
#define QUARN_GROUP(ctl, cap) {.name = ctl, .kind = K::Group, .parent = "TabSheet6", .caption = cap}

constexpr TParamControl kTime[] = {
    QUARN_GROUP("grpSaveHuman", "人物数据保存间隔"),
    QUARN_TIME_SPIN("EditSaveHumanRcdTime", "grpSaveHuman", "时长:", dwSaveHumanRcdTime, 1, kMaxMinutes,
                    kMsPerMinute, 0, "分"),
    QUARN_GROUP("grpHumanFree", "人物退出释放"),
    {.name = "EditHumanFreeDelayTime", .kind = K::Spin, .parent = "grpHumanFree", .caption = "时长:",
     .field = SettingField<&G::dwHumanFreeDelayTime>("dwHumanFreeDelayTime"), .min = 1, .max = kMaxMinutes,
     .enabled = false, .scale = kMsPerMinute, .emptied = 0, .unit = "分"},
    QUARN_GROUP("grpClearTime", "清理时间"),
    QUARN_TIME_SPIN("EditMakeGhostTime", "grpClearTime", "死尸:", dwMakeGhostTime, 1, kMaxSeconds, kMsPerSecond, 0, "秒"),
    QUARN_TIME_SPIN("EditClearDropOnFloorItemTime", "grpClearTime", "物品:", dwClearDropOnFloorItemTime, 1,
                    kMaxSeconds, kMsPerSecond, 0, "秒"),
    QUARN_GROUP("grpPickUpTime", "爆物品可捡时间"),
    QUARN_TIME_SPIN("EditFloorItemCanPickUpTime", "grpPickUpTime", "有归属捡取限制: 时长:", dwFloorItemCanPickUpTime,
                    1, kMaxSeconds, kMsPerSecond, 0, "秒"),
    QUARN_TIME_SPIN("seNoOwnerPickUpTime", "grpPickUpTime", "无归属捡取限制: 时长:", dwNoOwnerPickUpTime, 1,
                    kMaxSeconds, kMsPerSecond, kNoRule, "秒"),
    {.name = "chkPickTimeHint", .kind = K::Check, .parent = "grpPickUpTime", .caption = "捡取时间提示",
     .field = SettingField<&G::boPickTimeHint>("boPickTimeHint")},
    QUARN_GROUP("grpItemLine", "光柱持续时间"),
    QUARN_TIME_SPIN("EditItemLineEffTime", "grpItemLine", "时长:", dwItemLineEffTime, 1, kBoxMax, 1, 0, "秒"),
    {.name = "grpRevival", .kind = K::Group, .parent = "TabSheet6", .caption = "复活戒指冷却时间",
     .hint = "复活戒指指定时间(单位秒)内只能复活一次"},
    QUARN_TIME_SPIN("seRevivalTime", "grpRevival", "", dwRevivalTime, 1, 200000, kMsPerSecond, kNoRule, "秒"),
    {.name = "grpRevivalMove", .kind = K::Group, .parent = "TabSheet6", .caption = "复活后传送时间",
     .hint = "复活后指定时间(单位秒)后才能传送"},
    QUARN_TIME_SPIN("seRevivalMoveTime", "grpRevivalMove", "", nRevivalMoveTime, 0, 200000, kMsPerSecond, kNoRule, "秒"),
    QUARN_GROUP("grpUserMove", "传送戒指使用间隔"),
    QUARN_TIME_SPIN("seUserMoveTime", "grpUserMove", "", dwUserMoveTime, 0, 200000, 1, kNoRule, "秒"),
    QUARN_GROUP("grpBBGoMaster", "小精灵离视线拉回"),
    QUARN_TIME_SPIN("edtBBGoMasterTime", "grpBBGoMaster", "时长:", nBBGoMasterTime, 0, kBoxMax, 1, kNoRule, "秒"),
    QUARN_GROUP("grpCastleWar", "科瓦斯相关"),
    {.name = "grpStartWarDays", .kind = K::Group, .parent = "grpCastleWar", .caption = "申请攻城天数",
     .hint = "申请攻城所需天数,包括当天."},
    QUARN_TIME_SPIN("seEditStartCastleWarDays", "grpStartWarDays", "天数:", nStartCastleWarDays, 2, 10, 1, 0, "天"),
    {.name = "grpStartWarTime", .kind = K::Group, .parent = "grpCastleWar", .caption = "攻城开始时间",
     .hint = "开始攻城时间,20代表20:00"},
    QUARN_TIME_SPIN("seEditStartCastlewarTime", "grpStartWarTime", "时间:", nStartCastlewarTime, 1, 24, 1, 0, "点"),
    {.name = "grpCastleWarTime", .kind = K::Group, .parent = "grpCastleWar", .caption = "攻城总时长",
     .hint = "攻城时间长度,默认为3个小时."},
    QUARN_TIME_SPIN("seEditCastleWarTime", "grpCastleWarTime", "时长:", dwCastleWarTime, 1, kMaxMinutes,
                    kMsPerMinute, 0, "分"),
    {.name = "grpGetCastleTime", .kind = K::Group, .parent = "grpCastleWar", .caption = "攻城开始前准备时间",
     .hint = "攻城战开始时,指定时间内不允许占领."},
    QUARN_TIME_SPIN("seEditGetCastleTime", "grpGetCastleTime", "时长:", dwCasualCastleTime, 1, kMaxMinutes,
                    kMsPerMinute, 0, "分"),
    {.name = "Quarn_Castle_grp15", .kind = K::Group, .parent = "grpCastleWar", .caption = "守城最长时间",
     .hint = "守城达到X时间没有更换立即结束"},
    QUARN_TIME_SPIN("seCastleEndWarTime", "Quarn_Castle_grp15", "时间:", dwCastleEndWarTime, 1, kMaxMinutes,
                    kMsPerMinute, 0, "分"),
    {.name = "grpWarEndMsg", .kind = K::Group, .parent = "grpCastleWar", .caption = "攻城结束提示",
     .hint = "攻城战结束前指定时间提示"},
    QUARN_TIME_SPIN("seEditShowCastleWarEndMsgTime", "grpWarEndMsg", "时间:", dwShowCastleWarEndMsgTime, 1,
                    kMaxMinutes, kMsPerMinute, 0, "分"),
    {.name = "Quarn_Castle_grp35", .kind = K::Group, .parent = "grpCastleWar", .caption = "最后几分钟不能抢旗",
     .hint = "攻城战结束前任意抢旗时间"},
    QUARN_TIME_SPIN("seEditFreeFightFlagTime", "Quarn_Castle_grp35", "时间:", dwFreeFightFlagTime, 0, 6000,
                    kMsPerMinute, kFlagTimeEmptied, "分"),
    QUARN_GROUP("grpBBGoMaster1", "宝宝类离视线拉回"),
    QUARN_TIME_SPIN("seBBGoMasterTime1", "grpBBGoMaster1", "时长:", nBBGoMasterTime1, 0, kBoxMax, 1, kNoRule, "秒"),
    {.name = "Quarn_TimeControl_CaptureDura", .kind = K::Group, .parent = "TabSheet6", .caption = "皇宫需要持续占领",
     .hint = "开启抢皇宫模式后可用"},
    {.name = "Quarn_TimeControl_CaptureDuration", .kind = K::Spin, .parent = "Quarn_TimeControl_CaptureDura",
     .caption = "时间:", .hint = "占领皇宫需要计时满足", .field = SettingField<&G::nCaptureDuration>("nCaptureDuration"),
     .min = 0, .max = 6000, .unit = "秒"},
};

#undef QUARN_TIME_SPIN
#undef QUARN_GROUP

constexpr TSettingAccess kPickUp = SettingField<&G::dwFloorItemCanPickUpTime>("dwFloorItemCanPickUpTime");
constexpr TSettingAccess kItemLine = SettingField<&G::dwItemLineEffTime>("dwItemLineEffTime");
constexpr TSettingAccess kRevival = SettingField<&G::dwRevivalTime>("dwRevivalTime");
constexpr TSettingAccess kRevivalMove = SettingField<&G::nRevivalMoveTime>("nRevivalMoveTime");

// The one-click defaults, in the order they are set.
struct TTimeDefault {
  const char* control;
  std::int64_t value;
};
constexpr TTimeDefault kTimeDefaults[] = {
    {"EditSaveHumanRcdTime", 6},       {"EditItemLineEffTime", 120},        {"EditFloorItemCanPickUpTime", 120},
    {"seNoOwnerPickUpTime", 0},        {"chkPickTimeHint", 0},              {"EditMakeGhostTime", 30},
    {"EditClearDropOnFloorItemTime", 200}, {"edtBBGoMasterTime", 5},        {"seBBGoMasterTime1", 5},
    {"EditHumanFreeDelayTime", 10},    {"seUserMoveTime", 60},              {"seRevivalTime", 60},
    {"seRevivalMoveTime", 1},          {"seEditStartCastleWarDays", 2},     {"seEditStartCastlewarTime", 19},
    {"seEditCastleWarTime", 180},      {"seEditGetCastleTime", 60},         {"seCastleEndWarTime", 30},
    {"seEditShowCastleWarEndMsgTime", 10}, {"seEditFreeFightFlagTime", 3},  {"seClearMonTime", 1440},
    {"chkIntelligenceGenMon", 0},
};

}  // namespace time_page

namespace price_page {

using G = TGameConfig;
using K = TCtlKind;

constexpr TParamControl kPrice[] = {
    {.name = "grpMakeDurg", .kind = K::Group, .parent = "TabSheet7", .caption = "炼药价格"},
    // Stored at each edit (the value shown is the one the Save writes).
    {.name = "EditMakeDurgPrice", .kind = K::Spin, .parent = "grpMakeDurg", .caption = "价格:",
     .field = SettingField<&G::nMakeDurgPrice>("nMakeDurgPrice"), .min = 10, .max = 100000000},
    {.name = "grpRepair", .kind = K::Group, .parent = "TabSheet7", .caption = "修理物品"},
    {.name = "EditSuperRepairPriceRate", .kind = K::Spin, .parent = "grpRepair", .caption = "特修价格倍数:",
     .field = SettingField<&G::nSuperRepairPriceRate>("nSuperRepairPriceRate"), .min = 1, .max = 100,
     .typable = false},
    {.name = "EditRepairItemDecDura", .kind = K::Spin, .parent = "grpRepair", .caption = "普修掉持久:",
     .field = SettingField<&G::nRepairItemDecDura>("nRepairItemDecDura"), .min = 0, .max = 100, .typable = false},
};

}  // namespace price_page

void BuildTimePage(TGameConfigForm& form) {
  using namespace time_page;
  form.AddControls(kTime);
  // Each of a pair stores both of its pair.
  auto storePair = [&form](const char* control, const TSettingAccess& a, const char* aBox, std::int64_t aScale,
                           const TSettingAccess& b, const char* bBox, std::int64_t bScale) {
    TForm& ff = form.Form();
    const TParamFieldValue values[] = {{&a, ff.At(aBox).value * aScale}, {&b, ff.At(bBox).value * bScale}};
    if (form.StoreFields(control, values)) form.ModValue(control);
  };
  for (const char* box : {"EditFloorItemCanPickUpTime", "EditItemLineEffTime"})
    form.SetHandler(box, [storePair, box] {
      storePair(box, kPickUp, "EditFloorItemCanPickUpTime", time_page::kMsPerSecond, kItemLine, "EditItemLineEffTime", 1);
    });
  for (const char* box : {"seRevivalTime", "seRevivalMoveTime"})
    form.SetHandler(box, [storePair, box] {
      storePair(box, kRevival, "seRevivalTime", time_page::kMsPerSecond, kRevivalMove, "seRevivalMoveTime", time_page::kMsPerSecond);
    });

  // The flag capture time never exceeds the siege duration: a larger value
  // is lowered in the box (also while the form fills, when it is shown
  // only); the lowered value's own change stores it.
  auto lowered = std::make_shared<bool>(false);
  form.SetEnabler("seEditFreeFightFlagTime", [&form, lowered] {
    TForm& ff = form.Form();
    const TGameConfig* cur = g_DataConfig.Get();
    if (!cur) return;
    const TControl& box = ff.At("seEditFreeFightFlagTime");
    const std::int64_t minutes = box.value;
    const std::int64_t limit = std::max<std::int64_t>(cur->dwCastleWarTime / time_page::kMsPerMinute, box.min);
    if (minutes * time_page::kMsPerMinute <= cur->dwCastleWarTime || minutes <= limit) return;
    ff.SetValue("seEditFreeFightFlagTime", limit);
    if (form.boOpened()) *lowered = true;
  });
  form.SetHandler("seEditFreeFightFlagTime", [&form, lowered] {
    if (*lowered) {  // stored by the lowered value's change
      *lowered = false;
      return;
    }
    form.StoreControl("seEditFreeFightFlagTime");
    form.ModValue("seEditFreeFightFlagTime");
  });

  form.AddButton("btnSecDefault", "TabSheet6", "一键默认", [&form] {
    if (!form.boOpened()) return;
    TForm& ff = form.Form();
    // A box that already showed its default raises no change: its value is
    // put in force all the same.
    for (const TTimeDefault& d : kTimeDefaults) {
      const std::int64_t shown = ff.At(d.control).value;
      ff.SetValue(d.control, d.value);
      if (ff.At(d.control).value == shown) form.StoreControl(d.control);
    }
    form.ModValue();
  });
}

void BuildPricePage(TGameConfigForm& form) { form.AddControls(price_page::kPrice); }

}  // namespace quarn
