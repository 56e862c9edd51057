// The pages "状态控制" (what a paralysed player may do, the attack modes
// players may choose, guards, freezing, protection against monsters'
// spells; group nStateControl) and "城堡参数" (castle prices, gold limits,
// tax, name, discount, the four revive points of a siege and the palace
// mode; group nCastleParam).
#include <array>
#include <string>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/GameFieldRefs.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace status_page {

using G = TGameConfig;
using S = TParamStore;
using K = TCtlKind;

constexpr TSettingAccess kAttackMode = MemberSetting<&G::ClientConf, &TClientConf::nAttackMode>("ClientConf.nAttackMode");

// The attack mode boxes and the bit of ClientConf.nAttackMode each stands
// for; every other bit is kept by their edits.
struct TAttackBox {
  const char* name;
  std::int32_t bit;
};
constexpr TAttackBox kAttackBoxes[] = {
    {"cbattack1", 1},  {"cbAttack2", 2},  {"cbAttack3", 4},   {"cbAttack4", 8},    {"cbAttack5", 16},
    {"cbAttack6", 32}, {"cbAttack7", 64}, {"cbAttack8", 128}, {"cbAttack9", 2048},
};

constexpr TParamControl kStatus[] = {
    {.name = "grpParaly", .kind = K::Group, .parent = "TabSheet10", .caption = "麻痹控制"},
    {.name = "CheckBoxParalyCanRun", .kind = K::Check, .parent = "grpParaly", .caption = "允许跑动",
     .field = MemberSetting<&G::ClientConf, &TClientConf::boParalyCanRun>("ClientConf.boParalyCanRun")},
    {.name = "CheckBoxParalyCanWalk", .kind = K::Check, .parent = "grpParaly", .caption = "允许走动",
     .field = MemberSetting<&G::ClientConf, &TClientConf::boParalyCanWalk>("ClientConf.boParalyCanWalk")},
    {.name = "CheckBoxParalyCanHit", .kind = K::Check, .parent = "grpParaly", .caption = "允许攻击",
     .field = MemberSetting<&G::ClientConf, &TClientConf::boParalyCanHit>("ClientConf.boParalyCanHit")},
    {.name = "CheckBoxParalyCanSpell", .kind = K::Check, .parent = "grpParaly", .caption = "允许魔法",
     .field = MemberSetting<&G::ClientConf, &TClientConf::boParalyCanSpell>("ClientConf.boParalyCanSpell")},
    // Shows "5" as created; keeps nothing and marks nothing.
    {.name = "edtParalyParam", .kind = K::Edit, .parent = "grpParaly", .caption = "麻痹BufID", .store = S::None},
    {.name = "grpAttackMode", .kind = K::Group, .parent = "TabSheet10", .caption = "攻击模式控制"},
    {.name = "cbattack1", .kind = K::Check, .parent = "grpAttackMode", .caption = "允许全体攻击模式"},
    {.name = "cbAttack2", .kind = K::Check, .parent = "grpAttackMode", .caption = "允许和平攻击模式"},
    {.name = "cbAttack3", .kind = K::Check, .parent = "grpAttackMode", .caption = "允许夫妻攻击模式"},
    {.name = "cbAttack4", .kind = K::Check, .parent = "grpAttackMode", .caption = "允许师徒攻击模式"},
    {.name = "cbAttack5", .kind = K::Check, .parent = "grpAttackMode", .caption = "允许编组攻击模式"},
    {.name = "cbAttack6", .kind = K::Check, .parent = "grpAttackMode", .caption = "允许行会攻击模式"},
    {.name = "cbAttack7", .kind = K::Check, .parent = "grpAttackMode", .caption = "允许红名攻击模式"},
    {.name = "cbAttack8", .kind = K::Check, .parent = "grpAttackMode", .caption = "允许宣战攻击模式"},
    {.name = "cbAttack9", .kind = K::Check, .parent = "grpAttackMode", .caption = "允许杀戮攻击模式"},
    {.name = "chkGuardCanAttackSlave", .kind = K::Check, .parent = "TabSheet10", .caption = "允许守卫攻击宠物",
     .field = SettingField<&G::boGuardCanAttackSlave>("boGuardCanAttackSlave")},
    {.name = "chkPlayerBDBuff", .kind = K::Check, .parent = "TabSheet10", .caption = "允许人物冰冻BUFF",
     .field = SettingField<&G::boPlayerBDBuff>("boPlayerBDBuff"), .enabled = false},
    {.name = "grpAntiMonSp", .kind = K::Group, .parent = "TabSheet10", .caption = "防麻痹、防冰冻、防蛛网"},
    {.name = "Quarn_StateControl_AntiMonSp", .kind = K::Check, .parent = "grpAntiMonSp", .caption = "对怪物技能生效",
     .field = SettingField<&G::bAntiMonSp>("bAntiMonSp")},
};

}  // namespace status_page

namespace castle_page {

using G = TGameConfig;
using K = TCtlKind;

constexpr std::int32_t kGoldMin = 10000, kGoldMax = 100000000, kGoldStep = 10000;

// The revive-point groups the palace mode disables (with the two castle
// time groups of the time page) and the palace group it enables.
constexpr const char* kOffInPalaceMode[] = {"GroupBox95", "GroupBox96", "GroupBox97", "GroupBox98",
                                            "Quarn_Castle_grp15", "Quarn_Castle_grp35"};
constexpr const char* kOnInPalaceMode[] = {"Quarn_TimeControl_CaptureDura"};

#define QUARN_GOLD_SPIN(ctl, parentBox, cap, member)                                                         \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap,                                        \
   .field = SettingField<&G::member>(#member), .min = kGoldMin, .max = kGoldMax, .step = kGoldStep, .emptied = 0}
#define QUARN_MAP_SPIN(ctl, parentBox, cap, member) \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), .min = 1, .max = 2000}
#define QUARN_MAP_EDIT(ctl, parentBox, member) \
  {.name = ctl, .kind = K::Edit, .parent = parentBox, .caption = "地图:", .field = SettingField<&G::member>(#member)}

constexpr TParamControl kCastle[] = {
    {.name = "grpCastleFee", .kind = K::Group, .parent = "CastleSheet", .caption = "费用收入"},
    QUARN_GOLD_SPIN("EditRepairDoorPrice", "grpCastleFee", "维修城门:", nRepairDoorPrice),
    QUARN_GOLD_SPIN("EditRepairWallPrice", "grpCastleFee", "维修城墙:", nRepairWallPrice),
    QUARN_GOLD_SPIN("EditHireArcherPrice", "grpCastleFee", "雇用弓箭:", nHireArcherPrice),
    QUARN_GOLD_SPIN("EditHireGuardPrice", "grpCastleFee", "雇用卫士:", nHireGuardPrice),
    {.name = "grpCastleGold", .kind = K::Group, .parent = "CastleSheet", .caption = "金币上限"},
    QUARN_GOLD_SPIN("EditCastleGoldMax", "grpCastleGold", "城内资金:", nCastleGoldMax),
    QUARN_GOLD_SPIN("EditCastleOneDayGold", "grpCastleGold", "一天收入:", nCastleOneDayGold),
    {.name = "grpWarRange", .kind = K::Group, .parent = "CastleSheet", .caption = "攻城区域范围",
     .hint = "在Qrn200/Castle中配置CastleWarRangeX、CastleWarRangeY"},
    {.name = "EditWarRangeX", .kind = K::Spin, .parent = "grpWarRange", .caption = "座标X:",
     .field = SettingField<&G::nCastleWarRangeX>("nCastleWarRangeX"), .min = 1, .max = 1000, .enabled = false,
     .emptied = 0},
    {.name = "EditWarRangeY", .kind = K::Spin, .parent = "grpWarRange", .caption = "座标Y:",
     .field = SettingField<&G::nCastleWarRangeY>("nCastleWarRangeY"), .min = 1, .max = 1000, .enabled = false,
     .emptied = 0},
    {.name = "grpTax", .kind = K::Group, .parent = "CastleSheet", .caption = "税收"},
    {.name = "EditTaxRate", .kind = K::Spin, .parent = "grpTax", .caption = "税收率:",
     .field = SettingField<&G::nCastleTaxRate>("nCastleTaxRate"), .min = 1, .max = 1000, .emptied = 0},
    {.name = "CheckBoxGetAllNpcTax", .kind = K::Check, .parent = "grpTax", .caption = "所有商人交税",
     .field = SettingField<&G::boGetAllNpcTax>("boGetAllNpcTax")},
    {.name = "grpCastleName", .kind = K::Group, .parent = "CastleSheet", .caption = "城堡名称"},
    {.name = "EditCastleName", .kind = K::Edit, .parent = "grpCastleName", .caption = "名称:",
     .field = SettingField<&G::sCastleName>("sCastleName"), .trim = true},
    {.name = "grpMemberRate", .kind = K::Group, .parent = "CastleSheet", .caption = "成员折扣"},
    {.name = "EditCastleMemberPriceRate", .kind = K::Spin, .parent = "grpMemberRate", .caption = "折扣率:",
     .hint = "城堡行会成员购买物品价格折扣.数字为百分之几.",
     .field = SettingField<&G::nCastleMemberPriceRate>("nCastleMemberPriceRate"), .min = 60, .max = 200, .emptied = 0},
    {.name = "GroupBox95", .kind = K::Group, .parent = "CastleSheet", .caption = "守城方复活点"},
    QUARN_MAP_EDIT("edtACMapName", "GroupBox95", sACMapName),
    QUARN_MAP_SPIN("edtACMapX", "GroupBox95", "座标X:", nACMapX),
    QUARN_MAP_SPIN("edtACMapY", "GroupBox95", "座标Y:", nACMapY),
    {.name = "GroupBox96", .kind = K::Group, .parent = "CastleSheet", .caption = "守城方同盟复活点"},
    QUARN_MAP_EDIT("edtACGroupMapName", "GroupBox96", sACGroupMapName),
    QUARN_MAP_SPIN("edtACGroupMapX", "GroupBox96", "座标X:", nACGroupMapX),
    QUARN_MAP_SPIN("edtACGroupMapY", "GroupBox96", "座标Y:", nACGroupMapY),
    {.name = "GroupBox97", .kind = K::Group, .parent = "CastleSheet", .caption = "攻击方复活点"},
    QUARN_MAP_EDIT("edtAttMapName", "GroupBox97", nAttMapName),
    QUARN_MAP_SPIN("edtAttMapX", "GroupBox97", "座标X:", nAttMapX),
    QUARN_MAP_SPIN("edtAttMapY", "GroupBox97", "座标Y:", nAttMapY),
    {.name = "GroupBox98", .kind = K::Group, .parent = "CastleSheet", .caption = "攻击方同盟复活点"},
    QUARN_MAP_EDIT("edtAttMapGroupName", "GroupBox98", sAttMapGroupName),
    QUARN_MAP_SPIN("edtAttMapGroupX", "GroupBox98", "座标X:", sAttMapGroupX),
    QUARN_MAP_SPIN("edtAttMapGroupY", "GroupBox98", "座标Y:", sAttMapGroupY),
    {.name = "grpCastleMode", .kind = K::Group, .parent = "CastleSheet", .caption = "攻城模式"},
    {.name = "Quarn_CastleSelect", .kind = K::Check, .parent = "grpCastleMode", .caption = "开启抢皇宫模式",
     .hint = "开启将加载Qrn200/Castle/1", .field = SettingField<&G::bCastle1>("bCastle1")},
    {.name = "LabelCastleModeRestart", .kind = K::Label, .parent = "grpCastleMode",
     .caption = "注: 勾选抢皇宫模式需重启Quarn生效"},
    {.name = "LabelCastleModeLoads", .kind = K::Label, .parent = "grpCastleMode",
     .caption = "开启将加载Qrn200/Castle/1中的配置"},
};

#undef QUARN_GOLD_SPIN
#undef QUARN_MAP_SPIN
#undef QUARN_MAP_EDIT

}  // namespace castle_page

void BuildStatusPage(TGameConfigForm& form) {
  using namespace status_page;
  form.AddControls(kStatus);
  form.Form().At("edtParalyParam").text = "5";
  // Each attack box sets or clears its own bit; the stored bits of no box
  // are kept. Marks the form also when nothing changed.
  for (const TAttackBox& box : kAttackBoxes) {
    form.SetHandler(box.name, [&form, box] {
      const TGameConfig* cur = g_DataConfig.Get();
      if (!cur) return;
      const std::int64_t mode = kAttackMode.get(*cur);
      const bool on = form.Form().At(box.name).value != 0;
      const bool set = (mode & box.bit) == box.bit;
      if (set != on) {
        const TParamFieldValue v{&kAttackMode, on ? mode + box.bit : mode - box.bit};
        if (!form.StoreFields(box.name, std::span(&v, 1))) return;
      }
      form.ModValue(box.name);
    });
  }
  form.AddFillStep([&form] {
    const TGameConfig* cur = g_DataConfig.Get();
    if (!cur) return;
    const std::int64_t mode = kAttackMode.get(*cur);
    for (const TAttackBox& box : kAttackBoxes) form.Form().SetChecked(box.name, (mode & box.bit) == box.bit);
  });
}

void BuildCastlePage(TGameConfigForm& form) {
  using namespace castle_page;
  form.AddControls(kCastle);
  // The palace mode: the revive points and the two castle time groups are
  // usable only without it, the palace capture time only with it (also
  // while the form fills).
  form.SetEnabler("Quarn_CastleSelect", [&form] {
    TForm& f = form.Form();
    const bool palace = f.At("Quarn_CastleSelect").value != 0;
    auto enableInside = [&f](const char* group, bool on) {
      for (const auto& c : f.Controls())
        if (c->parent == group) f.SetEnabled(c->name, on);
    };
    for (const char* g : kOffInPalaceMode) enableInside(g, !palace);
    for (const char* g : kOnInPalaceMode) enableInside(g, palace);
  });
}

}  // namespace quarn
