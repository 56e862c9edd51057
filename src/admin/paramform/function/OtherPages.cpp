// The sub-pages "其他设置2" (damage number thresholds, castle-war name
// colours, random dye colours), "自定义怪物", "lua设置" and "启用脚本变量检测"
// of "其它设置", and its Save. The three thresholds form a chain, each
// minimum one above the previous value; the opening corrects the chain on
// screen only, the Save puts the shown chain in force.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/GameHelpers.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// Kept below the 32-bit limit of 2,147,483,647, so a threshold and its floor both fit
// std::int32_t.
constexpr std::int32_t kPowerMax = 2100000000;
constexpr const char* kPowerHint = "对应cfg_damage_number.xls表ID";

// The minimum of 0 given for the second and third threshold is just a start; PowerFloor raises it
// as soon as the page fills. The ID boxes are disabled and serve for display.
constexpr TParamControl kPower[] = {
    {.name = "gbPower", .kind = K::Group, .parent = "TabSheet17", .caption = "伤害飘字设置"},
    {.name = "edtPower1", .kind = K::Spin, .parent = "gbPower", .caption = "1：伤害",
     .field = SettingField<&G::nPower1>("nPower1"), .min = 0, .max = kPowerMax},
    {.name = "edtPowerID1", .kind = K::Spin, .parent = "gbPower", .caption = "以上时，飘字ID", .hint = kPowerHint,
     .field = SettingField<&G::nPowerID1>("nPowerID1"), .min = 0, .max = 9999, .enabled = false},
    {.name = "edtPower2", .kind = K::Spin, .parent = "gbPower", .caption = "2：伤害",
     .field = SettingField<&G::nPower2>("nPower2"), .min = 0, .max = kPowerMax},
    {.name = "edtPowerID2", .kind = K::Spin, .parent = "gbPower", .caption = "以上时，飘字ID", .hint = kPowerHint,
     .field = SettingField<&G::nPowerID2>("nPowerID2"), .min = 0, .max = 9999, .enabled = false},
    {.name = "edtPower3", .kind = K::Spin, .parent = "gbPower", .caption = "3：伤害",
     .field = SettingField<&G::nPower3>("nPower3"), .min = 0, .max = kPowerMax},
    {.name = "edtPowerID3", .kind = K::Spin, .parent = "gbPower", .caption = "以上时，飘字ID", .hint = kPowerHint,
     .field = SettingField<&G::nPowerID3>("nPowerID3"), .min = 0, .max = 9999, .enabled = false},
};

// Makes a colour box for a number from 0 to 255 and an empty label beside it as its swatch. The
// two are joined later through kCastleColours by name, not by their place in the table, so both
// names must be repeated there exactly.
#define QUARN_COLOUR(box, swatch, cap, member)                                                                 \
  {.name = box, .kind = K::Spin, .parent = "gbCastleColor", .caption = cap,                                   \
   .field = SettingField<&G::member>(#member), .min = 0, .max = 255},                                          \
  {                                                                                                            \
    .name = swatch, .kind = K::Label, .parent = "gbCastleColor"                                                \
  }
// The control names count from 1 and the array from 0, so both numbers are passed: QUARN_DYE(7, 6)
// makes edtColorMask7 for m_ColorMaskArr[6]. The index goes into the accessor and into its name
// from one argument, which keeps them equal.
#define QUARN_DYE(n, index)                                                                                    \
  {.name = "edtColorMask" #n, .kind = K::Edit, .parent = "gbColorMask", .caption = "随机染色" #n "：",         \
   .field = SettingElementText<index>("m_ColorMaskArr[" #index "]")},                                          \
  {                                                                                                            \
    .name = "lblColorMask" #n, .kind = K::Label, .parent = "gbColorMask"                                       \
  }

// One dye text of m_ColorMaskArr as a text field.
template <std::size_t I>
constexpr TSettingAccess SettingElementText(const char* name) {
  // Starts with every accessor empty and fills in the text pair alone; the numeric getter stays
  // empty, which is how a text setting is told from a number.
  TSettingAccess a{};
  a.name = name;
  // The index is a template argument, so these lambdas capture nothing and the result can be built
  // at compile time for the constexpr table. The address is that of the single element, so the
  // seven dyes count as seven different settings.
  a.addr = [](const G& c) -> const void* { return &c.m_ColorMaskArr[I]; };
  a.getText = [](const G& c) { return c.m_ColorMaskArr[I]; };
  a.setText = [](G& c, const std::string& v) { c.m_ColorMaskArr[I] = v; };
  return a;
}

// Spans four tab sheets in one table, since a control's place comes from its parent and not from
// its position here. A colour or dye added here also needs a row in kCastleColours or kDyes, or it
// gets no swatch.
constexpr TParamControl kOtherColours[] = {
    {.name = "gbCastleColor", .kind = K::Group, .parent = "TabSheet17", .caption = "科瓦斯攻城颜色设置"},
    QUARN_COLOUR("edtDefenColor", "lblDefenColor", "守方颜色:", btDefenColor),
    QUARN_COLOUR("edtDefenAllColor", "lblDefenAllyColor", "守方同盟颜色:", btDefenAllColor),
    QUARN_COLOUR("edtAttactColor", "lblAttactColor", "攻方颜色:", btAttactColor),
    QUARN_COLOUR("edtAttactAllyColor", "lblAttactAllyColor", "攻方同盟颜色:", btAttactAllyColor),
    QUARN_COLOUR("edtAttactSelfColor", "lblAttactselfColor", "攻方自己颜色:", btAttactSelfColor),
    QUARN_COLOUR("edtNormalColor", "lblNormalColor", "普通玩家颜色:", btNormalColor),
    {.name = "cktongmengcolor", .kind = K::Check, .parent = "gbCastleColor", .caption = "优先使用行会关注颜色",
     .field = SettingField<&G::boFocusGuildColor>("boFocusGuildColor")},
    {.name = "lblCastleColorNote", .kind = K::Label, .parent = "gbCastleColor",
     .caption = "末勾选时以下优先会行关注颜色\n守方颜色、攻方自已颜色"},
    {.name = "gbColorMask", .kind = K::Group, .parent = "TabSheet17", .caption = "装备染色设置"},
    {.name = "chkColorMask", .kind = K::Check, .parent = "gbColorMask", .caption = "打怪装备爆出随机染色",
     .field = SettingField<&G::boColorMask>("boColorMask")},
    QUARN_DYE(1, 0),
    QUARN_DYE(2, 1),
    QUARN_DYE(3, 2),
    QUARN_DYE(4, 3),
    QUARN_DYE(5, 4),
    QUARN_DYE(6, 5),
    QUARN_DYE(7, 6),
    {.name = "lblColorMaskNote", .kind = K::Label, .parent = "gbColorMask", .caption = "注：填0时不随机出这个颜色"},
    {.name = "gbCMBaby", .kind = K::Group, .parent = "TabSheet29", .caption = "自定义怪物宝宝"},
    {.name = "chkCMBBRecall", .kind = K::Check, .parent = "gbCMBaby", .caption = "允许使用召唤术",
     .hint = "自定义怪物作为宝宝时可以使用召唤术，召唤出的怪物属于宝宝的主人",
     .field = SettingField<&G::boCMBBRecall>("boCMBBRecall")},
    {.name = "gbCMSet", .kind = K::Group, .parent = "TabSheet29", .caption = "自定义怪物设置"},
    {.name = "seCMStoneBreakDis", .kind = K::Spin, .parent = "gbCMSet", .caption = "石化激活范围：",
     .hint = "在此范围内，怪物会从石化状态中激活", .field = SettingField<&G::nCMStoneBreakDis>("nCMStoneBreakDis"),
     .min = 1, .max = 100},
    {.name = "seCMFlashMinDis", .kind = K::Spin, .parent = "gbCMSet", .caption = "瞬移最小距离：",
     .hint = "小于此距离怪物不会瞬移", .field = SettingField<&G::nCMFlashMinDis>("nCMFlashMinDis"), .min = 2,
     .max = 100},
    {.name = "seCMFlashRate", .kind = K::Spin, .parent = "gbCMSet", .caption = "发动瞬移百分比：",
     .field = SettingField<&G::nCMFlashRate>("nCMFlashRate"), .min = 1, .max = 100},
    {.name = "seCMRecallMonSumLimit", .kind = K::Spin, .parent = "gbCMSet", .caption = "召唤怪物最大限制：",
     .hint = "单个自定义怪物所有召唤术召唤出的怪物总和，不含已经死亡的怪物",
     .field = SettingField<&G::nCMRecallMonSumLimit>("nCMRecallMonSumLimit"), .min = 5, .max = 100},
    {.name = "gbMonSay", .kind = K::Group, .parent = "TabSheet29", .caption = "怪物说话"},
    {.name = "CheckBoxMonSayMsg", .kind = K::Check, .parent = "gbMonSay", .caption = "开启怪物说话",
     .field = SettingField<&G::boMonSayMsg>("boMonSayMsg")},
    {.name = "chkCombineQFQM", .kind = K::Check, .parent = "ts8", .caption = "合并QFQM触发",
     .hint = "勾选后，就会把机器人的触发，qm的触发全部转到QF里触发",
     .field = SettingField<&G::boCombineQFQM>("boCombineQFQM")},
    {.name = "chkNewVarCheck", .kind = K::Check, .parent = "TabSheet1", .caption = "仅允许返回常量",
     .field = SettingField<&G::boNewVarCheck>("boNewVarCheck")},
    {.name = "lblNewVarCheckNote", .kind = K::Label, .parent = "TabSheet1",
     .caption = "常量：<$NPCPARAMS(类型,变量名称)>\n类型：1=输入框，2=勾选框，3=滑动条，4=下拉框\n"
                "变量名称：为面板编辑的变量名"},
};

#undef QUARN_COLOUR
#undef QUARN_DYE

// These three shorten entries that need no hint, scale or special flag; an entry with one of those
// is written out in full in the table below.
#define QUARN_CHECK(box, parentBox, cap, member) \
  {.name = box, .kind = K::Check, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member)}
#define QUARN_SPIN(box, parentBox, cap, member, lo, hi) \
  {.name = box, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = lo, .max = hi}
#define QUARN_SPIN_UNIT(box, parentBox, cap, member, lo, hi, unitText) \
  {.name = box, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = lo, .max = hi, .unit = unitText}

// "其他设置" beside the durability boxes (ClientPage adds those).
constexpr TParamControl kOther[] = {
    {.name = "gbSort", .kind = K::Group, .parent = "TabSheet25", .caption = "排行榜设置"},
    QUARN_SPIN_UNIT("seLowLv", "gbSort", "起始等级：", iSortLowLv, 0, 0, "级"),
    QUARN_SPIN_UNIT("seHighLv", "gbSort", "最高等级：", iSortHighLv, 0, 0, "级"),
    // Selected by the fill step from iRefreshSortType.
    {.name = "rbEveryDay", .kind = K::Radio, .parent = "gbSort", .caption = "每天",
     .field = SettingField<&G::iRefreshSortType>("iRefreshSortType"), .fill = false},
    QUARN_SPIN_UNIT("seEveryHour", "gbSort", "", iSortEveryDayHour, 0, 23, "点"),
    QUARN_SPIN_UNIT("seEveryTime", "gbSort", "", iSortEveryDayMinute, 0, 59, "分"),
    {.name = "rbMG", .kind = K::Radio, .parent = "gbSort", .caption = "每隔",
     .field = SettingField<&G::iRefreshSortType>("iRefreshSortType"), .fill = false},
    QUARN_SPIN_UNIT("seHour", "gbSort", "", iSortHour, 1, 10000000, "小时"),
    {.name = "gbStoneCool", .kind = K::Group, .parent = "TabSheet25", .caption = "持续麻痹时间控制"},
    {.name = "seEditStonCoolTime", .kind = K::Spin, .parent = "gbStoneCool", .caption = "冷却时间:",
     .hint = "控制持续麻痹间隔，对人对怪都有效果", .field = SettingField<&G::nStoneCoolTime>("nStoneCoolTime"),
     .min = 0, .max = 9999, .unit = "秒"},
    {.name = "gbStoneStopMove", .kind = K::Group, .parent = "TabSheet25", .caption = "麻痹禁止传送"},
    QUARN_CHECK("CheckBoxStoneStopMove", "gbStoneStopMove", "开启", boStoneStopMove),
    {.name = "gbDropTips", .kind = K::Group, .parent = "TabSheet25", .caption = "丢弃绑定物品提示"},
    QUARN_CHECK("CheckBoxDropTipsInfo", "gbDropTips", "开启", boDropTipsInfo),
    {.name = "gbRevival", .kind = K::Group, .parent = "TabSheet25", .caption = "复活戒指设定"},
    {.name = "CheckBoxSaveRevival", .kind = K::Check, .parent = "gbRevival", .caption = "保存复活时间",
     .field = SettingField<&G::boSaveRevival>("boSaveRevival"), .visible = false},
    QUARN_CHECK("CheckBoxUseRevival", "gbRevival", "开启复活触发", boUseRevival),
    QUARN_CHECK("chkDelReliveRingNoDura", "gbRevival", "持久为0时消失", bDelReliveRingNoDura),
    {.name = "gbSearchView", .kind = K::Group, .parent = "TabSheet25", .caption = "优化设置"},
    // Shown only: stores nothing.
    {.name = "CheckBoxSearchView", .kind = K::Check, .parent = "gbSearchView", .caption = "开启",
     .field = SettingField<&G::boShowSearchView>("boShowSearchView"), .store = TParamStore::None},
    QUARN_SPIN("SpinEditSearchViewTime", "gbSearchView", "无操作时间：", nShowSearchViewTime, 10, 900000),
    QUARN_SPIN("SpinEditSearchViewLevel", "gbSearchView", "人物等级：", nShowSearchViewLevel, 10, 60000),
    QUARN_SPIN("SpinEditSearchViewPlayCount", "gbSearchView", "在线人数：", nPlayCount, 10, 2000),
    {.name = "gbLogonOffline", .kind = K::Group, .parent = "TabSheet25", .caption = "登录离线提示"},
    QUARN_CHECK("chkLogonOfflineTimeHint", "gbLogonOffline", "开启", boLogonOffineTime),
    {.name = "gbParalysis", .kind = K::Group, .parent = "TabSheet25", .caption = "麻痹戒指效果", .visible = false},
    {.name = "chkParalysisForMagic", .kind = K::Check, .parent = "gbParalysis", .caption = "魔法生效",
     .hint = "勾选后，麻痹效果对所有伤害型魔法都生效", .store = TParamStore::None, .fill = false},
};

#undef QUARN_CHECK
#undef QUARN_SPIN
#undef QUARN_SPIN_UNIT

// Box first, swatch second. The names are not regular (edtDefenAllColor goes with
// lblDefenAllyColor), so a swatch name cannot be derived from its box and the pairs are listed.
constexpr const char* kCastleColours[][2] = {
    {"edtDefenColor", "lblDefenColor"},           {"edtDefenAllColor", "lblDefenAllyColor"},
    {"edtAttactColor", "lblAttactColor"},         {"edtAttactAllyColor", "lblAttactAllyColor"},
    {"edtAttactSelfColor", "lblAttactselfColor"}, {"edtNormalColor", "lblNormalColor"},
};
// Drives the swatch painting, the storing and the KeepNames step of the dye boxes. The setting
// behind a box is found through Bound, so the order of the rows does not matter.
constexpr const char* kDyes[][2] = {
    {"edtColorMask1", "lblColorMask1"}, {"edtColorMask2", "lblColorMask2"}, {"edtColorMask3", "lblColorMask3"},
    {"edtColorMask4", "lblColorMask4"}, {"edtColorMask5", "lblColorMask5"}, {"edtColorMask6", "lblColorMask6"},
    {"edtColorMask7", "lblColorMask7"},
};

// A dye text paints its swatch only in the "#RRGGBB" form.
bool IsColourText(std::string_view t) {
  // The length is tested first, so the first character is not read from an empty text. Seven
  // characters are the sign and six digits: "#FF8000" passes, "0" and "#FFF" do not.
  if (t.size() != 7 || t[0] != '#') return false;
  // Digits of either case are accepted, and one other character is enough to refuse the text.
  for (char ch : t.substr(1))
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) return false;
  return true;
}

}  // namespace

// A threshold box's minimum is one above the box before it; a value below
// the new minimum is raised to it (a change event in an open form).
void TFunctionConfigForm::PowerFloor(const char* box, std::int64_t previous) {
  TControl& c = Form().At(box);
  // The sum is made in 64 bits and then capped. After a previous value of 2,100,000,000 the floor
  // is that same number and not one more, so the minimum cannot pass the box's maximum.
  const auto floor = static_cast<std::int32_t>(std::min<std::int64_t>(previous + 1, kPowerMax));
  // The minimum is written straight into the control, so the form has to be told of it; an
  // unchanged minimum causes no notice.
  if (c.min != floor) {
    c.min = floor;
    Form().MarkChanged(box);
  }
  // Values are raised but not lowered. With 100 before it, a box at 50 gets minimum 101 and value
  // 101; if the previous box then drops to 10, the minimum becomes 11 and the value stays 101.
  if (c.value < floor) Form().SetValue(box, floor);
}

// Stores the shown values of the named boxes in one call, on behalf of the control the user
// changed. The form is marked for that control, and not at all when storing fails.
void TFunctionConfigForm::StorePowers(const char* control, std::initializer_list<const char*> boxes) {
  std::vector<TParamFieldValue> values;
  for (const char* b : boxes) values.push_back({&Bound(b)->field, Form().At(b).value});
  if (StoreFields(control, values)) ModValue(control);
}

void TFunctionConfigForm::BuildOtherPages() {
  AddControls(kPower);
  // The steps run from the first threshold to the last, because each floor depends on the value
  // settled just before it.
  SetHandler("edtPower1", [this] {
    // The edited value is stored on its own first, so it is already in force when raising a later
    // box sets off that box's own handler.
    StorePowers("edtPower1", {"edtPower1"});
    PowerFloor("edtPower2", Form().At("edtPower1").value);
    // Reads the second box after its floor was applied. With 100, 50 and 60 the second becomes 101
    // and the third 102; in the reverse order the third would be measured against the old 50.
    PowerFloor("edtPower3", Form().At("edtPower2").value);
    // Stored even when no box was raised here: the opening may have corrected these two on screen
    // only, and this brings the settings level with what is shown.
    StorePowers("edtPower1", {"edtPower2", "edtPower3"});
  });
  // Works forward only. The first threshold needs no change, as the minimum of this box already
  // keeps it above the first.
  SetHandler("edtPower2", [this] {
    StorePowers("edtPower2", {"edtPower2"});
    PowerFloor("edtPower3", Form().At("edtPower2").value);
    StorePowers("edtPower2", {"edtPower3"});
  });
  // Opening: the chain corrected on screen only (nothing stored, no mark).
  AddFillStep([this] {
    // Has to run after the boxes received their stored values. Settings of 500, 0 and 0 appear as
    // 500, 501 and 502, while the two zeros stay in the settings until an edit of the chain or the
    // Save.
    PowerFloor("edtPower2", Form().At("edtPower1").value);
    PowerFloor("edtPower3", Form().At("edtPower2").value);
  });

  AddControls(kOther);
  // Both radios get the same group name, which makes them alternatives: selecting one clears the
  // other.
  Form().At("rbEveryDay").group = "gbSort";
  Form().At("rbMG").group = "gbSort";
  // Selecting a refresh kind stores its code; a code other than 0 or 1
  // selects neither.
  for (const auto& choice : {std::pair{"rbEveryDay", 0}, std::pair{"rbMG", 1}})
    SetHandler(choice.first, [this, radio = choice.first, code = choice.second] {
      // The clearing also counts as a change. Without this return, picking rbMG could store 1 and
      // then have rbEveryDay put its own 0 over it.
      if (Form().At(radio).value == 0) return;  // cleared by its sibling
      // Both radios are bound to iRefreshSortType, so the stored number is the code captured with
      // the radio and not its value, which is 1 for whichever is selected.
      const TParamFieldValue v[] = {{&Bound(radio)->field, code}};
      if (StoreFields(radio, v)) ModValue(radio);
    });
  // The table marks both radios as not filled, because their common field holds a code and not a
  // tick; this step translates the code. Without settings the radios keep their state.
  AddFillStep([this] {
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg) return;
    Form().SetChecked("rbEveryDay", cfg->iRefreshSortType == 0);
    Form().SetChecked("rbMG", cfg->iRefreshSortType == 1);
  });
  AddControls(kOtherColours);
  // The boxes and labels have to exist by now, since they are joined by name.
  for (const auto& c : kCastleColours) ColourSwatch(c[0], c[1]);
  // Ticked: the castle colours give way to the guild focus colours.
  SetEnabler("cktongmengcolor", [this] {
    const bool on = Form().At("cktongmengcolor").value != 0;
    // Just the number boxes are switched; the swatches are left alone.
    for (const auto& c : kCastleColours) Form().SetEnabled(c[0], !on);
  });
  for (const auto& d : kDyes) {
    const char* edit = d[0];
    const char* swatch = d[1];
    SetEnabler(edit, [this, edit, swatch] {
      // Taken from the form at each run, so the swatch follows the text as shown, whether typed or
      // filled.
      const std::string& t = Form().At(edit).text;
      // GetRGB is called just for text that passed the check. Anything else gives -1 in place of a
      // colour, such as the 0 that turns a dye off or a half-typed "#FF80".
      Form().SetColor(swatch, IsColourText(t) ? GetRGB(t) : -1);
    });
    SetHandler(edit, [this, edit] {
      // The order matters: a text that AcceptName refuses is not stored, and the form is marked
      // only after the storing succeeded.
      if (AcceptName(edit) && StoreText(edit, Bound(edit)->field, Form().At(edit).text)) ModValue(edit);
    });
  }
  // Runs on each fill, so KeepNames works on the texts just loaded and not on those from before;
  // AcceptName is asked about these same boxes in the handler above.
  AddFillStep([this] {
    for (const auto& d : kDyes) KeepNames({d[0]});
  });

  // The Save of "其它设置": the shown chain and the key-name list box in
  // force with one copy, then its groups (nOther, nLotteryControl).
  SetSaveStep("btnSaveOtherOpt", [this](TSaveCopies& copies) {
    // The first threshold is not carried along: the opening does not correct it, so its setting
    // needs no catching up. The casts lose nothing, as the boxes end at kPowerMax.
    const auto power2 = static_cast<std::int32_t>(Form().At("edtPower2").value);
    const auto power3 = static_cast<std::int32_t>(Form().At("edtPower3").value);
    std::vector<std::string> keys = Form().At("ListHumCacheVar").items;
    // The step owns copies of all it needs and does not look at the form when it runs. Its
    // captures are constant inside, so the key names are copied into the settings, not moved, and
    // the step would give the same result if run again.
    copies.push_back([power2, power3, keys = std::move(keys)](TGameConfig& c) {
      c.nPower2 = power2;
      c.nPower3 = power3;
      c.HumCacheVarList = keys;
    });
    // This step has no condition of its own that would stop the Save.
    return true;
  });
}

}  // namespace quarn
