// The pages "脚本触发配置" (the thresholds of the potion and HP/MP script
// triggers; group nJiaoBenTrig) and "怪物选项" (spawn multiple and the
// clearing of monsters from empty maps; group nMonOption).
#include <string>
#include <string_view>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/GameFieldRefs.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/GameConfig.h"

namespace quarn {

namespace trigger_page {

using G = TGameConfig;
using K = TCtlKind;
using S = TParamStore;

constexpr std::int32_t kBig = 100000000;

#define QUARN_TRIG_SPIN(ctl, parentBox, cap, member, unitText)                                                  \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = 1, .max = kBig, .unit = unitText}

constexpr TParamControl kTrigger[] = {
    {.name = "grpUsedUpMed", .kind = K::Group, .parent = "ts3", .caption = "使用药品触发(@UsedUpMed)"},
    QUARN_TRIG_SPIN("seRedMedCnt", "grpUsedUpMed", "金创药少于", nRedMedCnt, "个"),
    QUARN_TRIG_SPIN("seBlueMedCnt", "grpUsedUpMed", "魔法药少于", nBlueMedCnt, "个"),
    QUARN_TRIG_SPIN("seRedBlueMedCnt", "grpUsedUpMed", "双回药少于", nRedBlueMedCnt, "个"),
    QUARN_TRIG_SPIN("seAmuletDura", "grpUsedUpMed", "护身符少于", nAmuletDura, "次"),
    QUARN_TRIG_SPIN("seSoulAmuletDura", "grpUsedUpMed", "灵魂护身符少于", nSoulAmuletDura, "次"),
    QUARN_TRIG_SPIN("seGrayPosionDura", "grpUsedUpMed", "灰色药粉少于", nGrayPosionDura, "次"),
    QUARN_TRIG_SPIN("seYellowPosionDura", "grpUsedUpMed", "黄色药粉少于", nYellowPosionDura, "次"),
    {.name = "grpChgHpMp", .kind = K::Group, .parent = "ts3", .caption = "血量，蓝量触发(@ChgHpMp)"},
    QUARN_TRIG_SPIN("seHumHp", "grpChgHpMp", "血量少于", nHumHP, ""),
    QUARN_TRIG_SPIN("seHumMp", "grpChgHpMp", "蓝药少于", nHumMp, ""),
    {.name = "grpMonTrigger", .kind = K::Group, .parent = "ts3", .caption = "怪物类触发", .visible = false},
    {.name = "chkGateMonUseQF", .kind = K::Check, .parent = "grpMonTrigger", .caption = "传送门走脚本触发",
     .visible = false, .store = S::None},
};

#undef QUARN_TRIG_SPIN

}  // namespace trigger_page

namespace monster_option_page {

using G = TGameConfig;
using K = TCtlKind;

constexpr TParamControl kMonOption[] = {
    {.name = "seMonGenRate", .kind = K::Spin, .parent = "ts4", .caption = "刷怪倍率:",
     .field = LiveRateSetting<&G::nGlobalMonGenRate, &TConfigRuntime::nGlobalMonGenRate>("nGlobalMonGenRate"),
     .min = 1, .max = 1440, .unit = "倍"},
    {.name = "grpClearMon", .kind = K::Group, .parent = "ts4", .caption = "地图清怪设置"},
    {.name = "chkIntelligenceGenMon", .kind = K::Check, .parent = "grpClearMon", .caption = "启用智能刷怪",
     .field = SettingField<&G::boIntelligenceGenMon>("boIntelligenceGenMon")},
    {.name = "seClearMonTime", .kind = K::Spin, .parent = "grpClearMon", .caption = "清怪时长:",
     .hint = "地图无人X分钟后清怪", .field = SettingField<&G::nClearMonTime>("nClearMonTime"), .min = 1, .max = 1440,
     .unit = "分"},
};

}  // namespace monster_option_page

void BuildTriggerPage(TGameConfigForm& form) {
  using namespace trigger_page;
  form.AddControls(kTrigger);
  // The seven potion thresholds are stored together, and so are HP and MP.
  std::vector<std::string> potions, hpMp;
  for (const TParamControl& c : kTrigger) {
    if (std::string_view(c.parent) == "grpUsedUpMed") potions.push_back(c.name);
    if (std::string_view(c.parent) == "grpChgHpMp") hpMp.push_back(c.name);
  }
  form.StoreTogether(std::move(potions));
  form.StoreTogether(std::move(hpMp));
}

void BuildMonsterOptionPage(TGameConfigForm& form) {
  using namespace monster_option_page;
  form.AddControls(kMonOption);
  form.SetEnabler("chkIntelligenceGenMon", [&form] {
    form.Form().SetEnabled("seClearMonTime", form.Form().At("chkIntelligenceGenMon").value != 0);
  });
}

void BuildPlayerRulePages(TGameConfigForm& form) {
  BuildCoordinateRangePage(form);
  BuildPkControlPage(form);
  BuildStatusPage(form);
  BuildLevelExpPage(form);
  BuildCastlePage(form);
  BuildChatPage(form);
  BuildTextColourPage(form);
  BuildTimePage(form);
  BuildPricePage(form);
  BuildHumanDiePage(form);
  BuildWearPage(form);
  BuildElementPage(form);
  BuildDropRatePage(form);
  BuildLevelAbilityPage(form);
  BuildTriggerPage(form);
  BuildMonsterOptionPage(form);
}

}  // namespace quarn
