// The "维2技能" pages of the wizard and the warrior: game settings only,
// each written on change; a page save writes the settings group of the
// skills and nothing else; no restore. The warrior school page refreshes
// the four element values whenever it shows.
#include "admin/skill/SkillConfigForm.h"
#include "admin/skill/SkillLeafPageKit.h"
#include "config/ConfigStore.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// One element of nElementQrn2.
template <int I>
constexpr TSettingAccess SkillQrn2Element(const char* name) {
  // The index is a template argument, so neither lambda captures anything: SkillQrn2Element<2>
  // yields a getter and a setter fixed on nElementQrn2[2]. Values travel as 64-bit and are
  // narrowed to 32-bit on store. Neither the index nor the value is range-checked here.
  return {name, [](const TGameConfig& c) -> std::int64_t { return c.nElementQrn2[I]; },
          [](TGameConfig& c, std::int64_t v) { c.nElementQrn2[I] = static_cast<std::int32_t>(v); }};
}

// One token supplies both the member pointer and its name, so the two cannot drift apart:
// QRN2_FIELD(nLxhyAct) becomes SettingField<&G::nLxhyAct>("nLxhyAct"). Renaming a setting
// therefore also changes the name string passed on. A member pointer cannot designate one element
// of an array, which is why the nElementQrn2 rows go through SkillQrn2Element instead.
#define QRN2_FIELD(member) SettingField<&G::member>(#member)

// Builds the page table on the first call and hands back the same vector from then on. The
// reference is mutable, so a change made through it would be seen by later callers.
std::vector<TSkillLeafPage>& SkillQrn2PageTable() {
  // The lambda is invoked on the spot and its result initialises the static, so the pushes and the
  // expansion below run once, however often the table is asked for.
  static std::vector<TSkillLeafPage> pages = [] {
    std::vector<TSkillLeafPage> v;
    // ---- wizard ----
    v.push_back({.sheet = "tsMeteorShower", .button = "btnLxhySave",
                 .looks = {{.control = "seLxhyRange", .group = "攻击范围"},
                           {.control = "seLxhyAct", .unit = "/100", .group = "攻击力倍数"}},
                 .fieldRows = {{"seLxhyAct", K::Spin, QRN2_FIELD(nLxhyAct), 1, 1000, "倍数："},
                               {"seLxhyRange", K::Spin, QRN2_FIELD(nLxhyRange), 1, 10, "范围："}}});
    // The looks and the field rows are separate lists in different orders, tied together by the
    // control name alone, so a renamed control has to be changed in both. According to the hints,
    // a smaller number lowers the chance for EditMabMabeHitRandRate and EditMabMabeHitMinLvLimit,
    // the reverse of spFrostRainCoolRate on the frost rain page, where a smaller number raises it.
    v.push_back({.sheet = "tsFireIce", .button = "btnBHBSave",
                 .looks = {{.control = "EditMabMabeHitSucessRate", .group = "麻痹命中机率"},
                           {.control = "EditMabMabeHitRandRate", .hint = "攻击被攻击双方相差等级命中机率,最小限制.数字越小机率越低."},
                           {.control = "EditMabMabeHitMinLvLimit", .hint = "攻击麻痹机率,最小限制,数字越小机率越低."},
                           {.control = "EditMabMabeHitMabeTimeRate", .hint = "麻痹时间长度倍率,基数与角色的魔法有关."}},
                 .fieldRows = {{"EditMabMabeHitRandRate", K::Spin, QRN2_FIELD(nMabMabeHitRandRate), 1, 20, "相差机率:", false},
                               {"EditMabMabeHitMinLvLimit", K::Spin, QRN2_FIELD(nMabMabeHitMinLvLimit), 1, 20, "相差限制:", false},
                               {"EditMabMabeHitSucessRate", K::Spin, QRN2_FIELD(nMabMabeHitSucessRate), 1, 20, "命中机率:", false},
                               {"EditMabMabeHitMabeTimeRate", K::Spin, QRN2_FIELD(nMabMabeHitMabeTimeRate), 1, 20,
                                "麻痹时间参数倍率", false}}});
    // Load order: the four spin edits, then the level box before the
    // message box.
    v.push_back({.sheet = "tsFrostRain1", .button = "BtnSaveBsQy",
                 .looks = {{.control = "spFrostRainDamageRate", .hint = "攻击力倍数，数字大小，除以100为实际倍数", .unit = "/100", .group = "威力控制"},
                           {.control = "spFrostRainAttackRange", .hint = "魔法攻击范围半径", .group = "攻击范围"},
                           {.control = "chkFrostRainSlient", .hint = "是否禁止提示", .group = "使用间隔时间提示"},
                           {.control = "spFrostRainCoolRate", .hint = "设置的数字越小机率越大.", .group = "冰冻攻击"},
                           {.control = "spFrostRainCoolTime", .unit = "秒", .group = "冰冻攻击"}},
                 .fieldRows = {{"spFrostRainDamageRate", K::Spin, QRN2_FIELD(nFrostRainDamageRate), 0, 0, "威力倍数:"},
                               {"spFrostRainAttackRange", K::Spin, QRN2_FIELD(nFrostRainAttackRange), 0, 0, "范围:"},
                               {"spFrostRainCoolRate", K::Spin, QRN2_FIELD(nFrostRainCoolRate), 0, 10000000, "机率: "},
                               {"spFrostRainCoolTime", K::Spin, QRN2_FIELD(nFrostRainCoolTime), 0, 1000, "时间:"},
                               {"cbFrostRainLevelLimit", K::Check, QRN2_FIELD(boFrostRainLevelLimit), 0, 0, "同等级禁止冰冻"},
                               {"chkFrostRainSlient", K::Check, QRN2_FIELD(bFrostRainSlient), 0, 0, "不提示"}}});
    // The power is kept in hundredths, as its "/100" unit shows: 250 stands for 2.5 times, and the
    // range 1 to 1000 covers 0.01 to 10 times. The frozen rate is a percentage, hence its upper
    // bound of 100, and the frozen time is in seconds.
    v.push_back({.sheet = "tsIceSickle", .button = "btnBlsSave",
                 .looks = {{.control = "seIceSicklePower", .hint = "攻击力的倍数", .unit = "/100", .group = "攻击倍数"},
                           {.control = "seIceSickleRange", .hint = "魔法攻击范围半径", .group = "攻击范围"},
                           {.control = "chkIceSickleSlient", .hint = "是否禁止提示", .group = "使用间隔时间提示"},
                           {.control = "seIceSickleFrozenRate", .hint = "目标麻痹几率的百分比", .group = "使目标麻痹"},
                           {.control = "seIceSickleFrozenTime", .hint = "目标麻痹的最大时长", .unit = "秒", .group = "使目标麻痹"},
                           {.control = "chkIceSickleFrozenLowLevel", .hint = "选中后，不能冰冻同等级目标"}},
                 .fieldRows = {{"seIceSicklePower", K::Spin, QRN2_FIELD(nIceSicklePower), 1, 1000, "倍数："},
                               {"seIceSickleRange", K::Spin, QRN2_FIELD(nIceSickleRange), 2, 5, "范围:"},
                               {"seIceSickleFrozenRate", K::Spin, QRN2_FIELD(nIceSickleFrozenRate), 1, 100, "冰冻几率："},
                               {"seIceSickleFrozenTime", K::Spin, QRN2_FIELD(nIceSickleFrozenTime), 1, 100, "冰冻时长："},
                               {"chkIceSickleFrozenLowLevel", K::Check, QRN2_FIELD(bIceSickleFrozenLowLevel), 0, 0,
                                "同等级禁止冰冻"},
                               {"chkIceSickleSlient", K::Check, QRN2_FIELD(bIceSickleSlient), 0, 0, "不提示"}}});
    // ---- warrior ----
    v.push_back({.sheet = "tsKaiTian", .button = "btnktzSave",
                 .looks = {{.control = "seKaiTianThumpRate", .group = "重击设置"},
                           {.control = "SpinEdit8", .unit = "%"},
                           {.control = "seKaiTianAct", .unit = "/100", .group = "攻击力倍数"},
                           {.control = "seKaiTianThumpAct", .unit = "/100", .group = "重击设置"}},
                 .fieldRows = {{"SpinEdit8", K::Spin, SkillQrn2Element<0>("nElementQrn2[0]"), 0, 0, "按元素兑换破坏:"},
                               {"seKaiTianAct", K::Spin, QRN2_FIELD(nKaiTianAct), 1, 1000, "倍数："},
                               {"seKaiTianThumpRate", K::Spin, QRN2_FIELD(nKaiTianThumpRate), 0, 1000, "重击几率："},
                               {"seKaiTianThumpAct", K::Spin, QRN2_FIELD(nKaiTianThumpAct), 1, 1000, "重击攻击力倍数："}}});
    // SpinEdit9 edits element 1. The school page refreshes the same control from the second entry
    // of kSkillQrn2Elements, so the template index here and the position there have to agree.
    v.push_back({.sheet = "tsCrossMoon", .button = "btnSaveZr",
                 .looks = {{.control = "seCrossMoonAct", .unit = "/100", .group = "攻击力倍数"},
                           {.control = "SpinEdit9", .unit = "%"}},
                 .fieldRows = {{"chkDisableDoubleZRhit", K::Check, QRN2_FIELD(boDisableDoubleZRhit), 0, 0, "禁止双逐日"},
                               {"seCrossMoonAct", K::Spin, QRN2_FIELD(nCrossMoonAct), 1, 1000, "倍数："},
                               {"SpinEdit9", K::Spin, SkillQrn2Element<1>("nElementQrn2[1]"), 0, 0, "按元素兑换破坏:"}}});
    // Control and setting names do not always correspond: chkLionsRoarCanSlave is bound to
    // boGroupMbAttackBaoBao. Go by the row's binding when tracing a value. Just one control has an
    // entry in looks; the others get their caption and range from their field row alone.
    v.push_back({.sheet = "tsLionRoar", .button = "btnSaveSHk",
                 .looks = {{.control = "chkGroupMbAttackPlayObject", .hint = "打开此功能后,就可以麻痹人物"}},
                 .fieldRows = {{"seLionsRoarRange", K::Spin, QRN2_FIELD(nLionsRoarRange), 1, 100, "范围："},
                               {"seLionsRoarTime", K::Spin, QRN2_FIELD(nLionsRoarTime), 1, 100, "时长："},
                               {"chkLionsRoarNoCanLevel", K::Check, QRN2_FIELD(bLionsRoarNoCanLevel), 0, 0, "同等级禁止麻痹"},
                               {"chkLionsRoarCanSlave", K::Check, QRN2_FIELD(boGroupMbAttackBaoBao), 0, 0, "允许麻痹宝宝"},
                               {"chkGroupMbAttackPlayObject", K::Check, QRN2_FIELD(boGroupMbAttackPlayObject), 0, 0,
                                "允许麻痹人物"}}});
    // chkDeDingPK carries the setting bDeDingAllowPK, so ticked means PK is allowed. SpinEdit10 is
    // bound to element 2 and is shared with the school page's refresh in the same way as
    // SpinEdit9.
    v.push_back({.sheet = "tsDiDing", .button = "btnCddSave",
                 .looks = {{.control = "chkDeDingPK", .group = "允许PK"},
                           {.control = "SpinEdit10", .unit = "%"}},
                 .fieldRows = {{"chkDeDingPK", K::Check, QRN2_FIELD(bDeDingAllowPK), 0, 0, "允许PK"},
                               {"SpinEdit10", K::Spin, SkillQrn2Element<2>("nElementQrn2[2]"), 0, 0, "按元素兑换破坏:"}}});
    // The four UnThrough checks are prohibitions: ticked means the move may not pass that kind of
    // obstacle. seKillInTenStepPower is bound to nKillInTenStepPowerRate and counts in hundredths,
    // so 150 is 1.5 times. SpinEdit12 holds element 3; the control numbers skip from 10 to 12, so
    // an element's index cannot be worked out from its control's name.
    v.push_back(
        {.sheet = "tsKillInTenStep", .button = "btnSaveSbYs",
         .looks = {{.control = "chkKillInTenStepStone", .hint = "是否有麻痹效果", .group = "使目标麻痹"},
                   {.control = "seKillInTenStepStoneRate", .hint = "目标麻痹几率的百分比", .unit = "%", .group = "使目标麻痹"},
                   {.control = "seKillInTenStepStoneTime", .hint = "目标麻痹的最大时长", .unit = "秒", .group = "使目标麻痹"},
                   {.control = "chkKillInTenStepStoneLowLevel", .hint = "是否禁止麻痹同等级人物", .group = "使目标麻痹"},
                   {.control = "seKillInTenStepMoveRange", .hint = "瞬移范围半径", .group = "瞬移"},
                   {.control = "chkKillInTenStepUnThroughBarrier", .hint = "是否禁止穿越障碍物", .group = "瞬移"},
                   {.control = "chkKillInTenStepUnThroughNPC", .hint = "是否禁止穿越NPC", .group = "瞬移"},
                   {.control = "chkKillInTenStepUnThroughGuard", .hint = "是否禁止穿越守卫", .group = "瞬移"},
                   {.control = "chkKillInTenStepUnThroughPlay", .hint = "是否禁止穿越玩家", .group = "瞬移"},
                   {.control = "seKillInTenStepPower", .hint = "攻击力倍数，数字大小，除以100为实际倍数", .unit = "/100", .group = "攻击倍数"},
                   {.control = "seKillInTenStepActRange", .hint = "魔法攻击范围半径", .group = "攻击范围"},
                   {.control = "chkKillInTenStepSlient", .hint = "是否禁止提示", .group = "使用间隔时间提示"},
                   {.control = "SpinEdit12", .unit = "%"}},
         .fieldRows = {{"chkKillInTenStepStone", K::Check, QRN2_FIELD(bKillInTenStepStone), 0, 0, "开启"},
                       {"seKillInTenStepStoneRate", K::Spin, QRN2_FIELD(nKillInTenStepStoneRate), 1, 100, "麻痹几率："},
                       {"seKillInTenStepStoneTime", K::Spin, QRN2_FIELD(nKillInTenStepStoneTime), 1, 100, "麻痹时长："},
                       {"chkKillInTenStepStoneLowLevel", K::Check, QRN2_FIELD(bKillInTenStepStoneLowLevel), 0, 0,
                        "同等级禁止麻痹"},
                       {"seKillInTenStepMoveRange", K::Spin, QRN2_FIELD(nKillInTenStepMoveRange), 1, 15, "范围:"},
                       {"chkKillInTenStepUnThroughBarrier", K::Check, QRN2_FIELD(bKillInTenStepUnThroughBarrier), 0, 0,
                        "禁止穿越障碍物"},
                       {"chkKillInTenStepUnThroughNPC", K::Check, QRN2_FIELD(bKillInTenStepUnThroughNPC), 0, 0,
                        "禁止穿越NPC"},
                       {"chkKillInTenStepUnThroughGuard", K::Check, QRN2_FIELD(bKillInTenStepUnThroughGuard), 0, 0,
                        "禁止穿越守卫"},
                       {"chkKillInTenStepUnThroughPlay", K::Check, QRN2_FIELD(bKillInTenStepUnThroughPlay), 0, 0,
                        "禁止穿越玩家"},
                       {"seKillInTenStepPower", K::Spin, QRN2_FIELD(nKillInTenStepPowerRate), 1, 1000, "倍数："},
                       {"seKillInTenStepActRange", K::Spin, QRN2_FIELD(nKillInTenStepActRange), 2, 5, "范围:"},
                       {"chkKillInTenStepSlient", K::Check, QRN2_FIELD(bKillInTenStepSlient), 0, 0, "不提示"},
                       {"SpinEdit12", K::Spin, SkillQrn2Element<3>("nElementQrn2[3]"), 0, 0, "按元素兑换破坏:"}}});
    // This page consists of checks alone, so the minimum and maximum in its rows stay 0. Equal
    // level and equal rebirth are barred by two independent settings, bSeizeDragonLowLevel and
    // bSeizeDragonLowReLevel, and either can be set without the other. This page has no element
    // spin edit and so no entry in kSkillQrn2Elements.
    v.push_back(
        {.sheet = "tsSeiceDragon", .button = "btnQlSSave",
         .looks = {{.control = "chkSeizeDragonSeizePlayer", .hint = "允许抓人物（玩家）", .group = "是否可以抓人物"},
                   {.control = "chkSeizeDragonForbidInSafe", .hint = "禁止抓安全区人物（玩家）", .group = "是否可以抓人物"},
                   {.control = "chkSeizeDragonLowLevel", .hint = "选中后，不能擒拿同等级目标", .group = "同等级禁止擒拿"},
                   {.control = "chkSeizeDragonSlient", .hint = "是否禁止提示", .group = "使用间隔时间提示"}},
         .fieldRows = {{"chkSeizeDragonSeizePlayer", K::Check, QRN2_FIELD(bSeizeDragonSeizePlayer), 0, 0, "允许抓人物"},
                       {"chkSeizeDragonForbidInSafe", K::Check, QRN2_FIELD(bSeizeDragonForbidInSafe), 0, 0,
                        "禁止抓安全区人物"},
                       {"chkSeizeDragonLowLevel", K::Check, QRN2_FIELD(bSeizeDragonLowLevel), 0, 0, "同等级禁止擒拿"},
                       {"Quarn_Skill1071_NoSameReLevel", K::Check, QRN2_FIELD(bSeizeDragonLowReLevel), 0, 0,
                        "同转生禁止擒拿"},
                       {"chkSeizeDragonSlient", K::Check, QRN2_FIELD(bSeizeDragonSlient), 0, 0, "不提示"}}});
    // Expansion alters the pages in place, so it belongs inside the one-time initialiser; done
    // after it, it would be applied again to already expanded pages on the next call. A page
    // pushed below this loop would stay unexpanded.
    for (TSkillLeafPage& p : v) ExpandSkillLeafPage(p);
    return v;
  }();
  // The vector has static lifetime, so references to its pages stay valid after the form is built,
  // provided nobody adds or removes entries.
  return pages;
}

#undef QRN2_FIELD

// The four element spin edits, their pages and save buttons.
struct TSkillQrn2ElementDef {
  // Spin edit that shows the element whose index equals this entry's position in the array.
  const char* control;
  // Save button of the page that holds the spin edit; the refresh puts its enabled state back
  // afterwards.
  const char* button;
};
// Position is meaning here: entry 3, SpinEdit12, receives nElementQrn2[3], matching
// SkillQrn2Element<3> on its own page. Reordering the entries would show values in the wrong
// controls. The loops below take their length from this array, so a further entry also needs a
// further element in nElementQrn2.
constexpr TSkillQrn2ElementDef kSkillQrn2Elements[] = {
    {"SpinEdit8", "btnktzSave"}, {"SpinEdit9", "btnSaveZr"}, {"SpinEdit10", "btnCddSave"}, {"SpinEdit12", "btnSaveSbYs"}};

// The school page's show: the four element spin edits from the values in
// force. It marks nothing and writes nothing.
void tsQrn2_WarrShow(TSkillConfigForm& form) {
  TForm& f = form.Form();
  // Taken before any control is touched, because it is the state to return to, not one to
  // recompute.
  const bool marked = form.boModValued;
  bool enabled[std::size(kSkillQrn2Elements)];
  // Remembers each button as it stands. The loop fills the whole array, which has no initialiser
  // of its own.
  for (std::size_t i = 0; i < std::size(kSkillQrn2Elements); ++i) enabled[i] = f.At(kSkillQrn2Elements[i].button).enabled;
  const TGameConfig* c = g_DataConfig.Get();
  // Without settings the page keeps the values it shows. Leaving here needs no clean-up, since up
  // to this point the function has only read state.
  if (!c) return;
  // Filling the controls is display, not editing, and these controls write their setting on
  // change; Quietly keeps the refresh from counting as a user's edit. The lambda captures locals
  // by reference, so it must run before this function returns.
  form.Quietly([&] {
    for (std::size_t i = 0; i < std::size(kSkillQrn2Elements); ++i) f.SetValue(kSkillQrn2Elements[i].control, c->nElementQrn2[i]);
  });
  // Restores the remembered state instead of forcing one. If a change to SpinEdit8 had left
  // btnktzSave enabled, it is still enabled after the refresh and the pending page save remains
  // available; a disabled button stays disabled.
  for (std::size_t i = 0; i < std::size(kSkillQrn2Elements); ++i) f.SetEnabled(kSkillQrn2Elements[i].button, enabled[i]);
  // Comes last so that nothing done to the controls or buttons above can leave the form's modified
  // mark different from what it was on entry.
  form.boModValued = marked;
}

}  // namespace

// Builds the leaf pages from the table first, then hooks the warrior school page, which is not
// itself in the table.
void BuildSkillQrn2Pages(TSkillConfigForm& form) {
  for (const TSkillLeafPage& p : SkillQrn2PageTable()) BuildSkillLeafPage(form, p);
  // The assignment replaces any show handler the school page had. The handler keeps a reference to
  // the form, so the form object must outlive it and must not be moved.
  form.Form().At("tsQrn2_Warr").onShow = [&form] { tsQrn2_WarrShow(form); };
}

}  // namespace quarn
