// The pages "信息控制" (chat lengths, levels and intervals, the GM's
// broadcast command, flood control, prefixes; group nChatControl) and
// "文字颜色" (text and background colours of sixteen kinds of message, each
// with its swatch, and two display times; group nFontColor).
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/NumberText.h"

namespace quarn {

namespace chat_page {

using G = TGameConfig;
using K = TCtlKind;

// Scale of the boxes whose setting is in milliseconds: 60 in the box is 60000 in the setting. The
// highest box limit here, 1000000 s, gives 1000000000 ms, which still fits in 32 bits.
constexpr std::int32_t kMsPerSecond = 1000;
// The value an answer-timeout text that is no number stores.
constexpr std::int64_t kAntiRobotTimeOutFallback = 300;

// The last argument is the row's rule for an emptied box: 0, which lies below the minimum of 1
// these rows have, or kNoRule for a box without such a rule.
#define QUARN_CHAT_SPIN(ctl, parentBox, cap, member, lo, hi, empt)                                            \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = lo, .max = hi, .emptied = empt}
// An interval in seconds, its unit shown after the box.
#define QUARN_CHAT_SECONDS(ctl, parentBox, cap, member)                                                           \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = 0, .max = 65535, .unit = "秒"}

// A short name that keeps the table rows readable.
constexpr std::int32_t kNoRule = kParamNoEmptiedRule;

// Two kinds of interval stand side by side. Rows with .scale keep milliseconds in their setting,
// while QUARN_CHAT_SECONDS rows set no scale and keep the seconds as typed, so a row cannot change
// form without changing what its setting means. The answer timeout is a text box on a number
// setting and so needs the handler set in BuildChatPage.
constexpr TParamControl kChat[] = {
    {.name = "grpMsgLen", .kind = K::Group, .parent = "TabSheet5", .caption = "发送信息长度"},
    QUARN_CHAT_SPIN("EditSayMsgMaxLen", "grpMsgLen", "聊天信息:", nSayMsgMaxLen, 1, 255, 0),
    QUARN_CHAT_SPIN("EditSayRedMsgMaxLen", "grpMsgLen", "广播信息:", nSayRedMsgMaxLen, 1, 255, 0),
    {.name = "grpShout", .kind = K::Group, .parent = "TabSheet5", .caption = "允许喊话"},
    QUARN_CHAT_SPIN("EditCanShoutMsgLevel", "grpShout", "人物等级:", nCanShoutMsgLevel, 1, 65535, 0),
    QUARN_CHAT_SECONDS("EditCanShoutMsgTime", "grpShout", "时间间隔:", nCanShoutMsgTime),
    {.name = "grpGMRedMsg", .kind = K::Group, .parent = "TabSheet5", .caption = "GM 发送广播信息"},
    {.name = "CheckBoxShutRedMsgShowGMName", .kind = K::Check, .parent = "grpGMRedMsg", .caption = "显示人物名称",
     .field = SettingField<&G::boShutRedMsgShowGMName>("boShutRedMsgShowGMName")},
    {.name = "EditGMRedMsgCmd", .kind = K::Edit, .parent = "grpGMRedMsg", .caption = "发送命令:",
     .hint = "发送红色广播文件信息命令符.默认为‘!’.", .field = SettingField<&G::GMRedMsgCmd>("GMRedMsgCmd"),
     .maxChars = 20},
    {.name = "grpSayRate", .kind = K::Group, .parent = "TabSheet5", .caption = "发送信息速度控制"},
    {.name = "EditSayMsgTime", .kind = K::Spin, .parent = "grpSayRate", .caption = "发送间隔",
     .field = SettingField<&G::dwSayMsgTime>("dwSayMsgTime"), .min = 1, .max = 1000000, .scale = kMsPerSecond,
     .unit = "秒"},
    QUARN_CHAT_SPIN("EditSayMsgCount", "grpSayRate", "发送数量:", nSayMsgCount, 1, 255, kNoRule),
    {.name = "EditDisableSayMsgTime", .kind = K::Spin, .parent = "grpSayRate", .caption = "禁言时间:",
     .field = SettingField<&G::dwDisableSayMsgTime>("dwDisableSayMsgTime"), .min = 1, .max = 100000,
     .scale = kMsPerSecond, .unit = "秒"},
    {.name = "grpPreFix", .kind = K::Group, .parent = "TabSheet5", .caption = "显示前缀信息"},
    {.name = "CheckBoxShowPreFixMsg", .kind = K::Check, .parent = "grpPreFix", .caption = "显示信息的前缀",
     .field = SettingField<&G::boShowPreFixMsg>("boShowPreFixMsg")},
    {.name = "grpSayWorldMsg", .kind = K::Group, .parent = "TabSheet5", .caption = "传音筒，千里传音"},
    {.name = "seSayWorldMsgTime", .kind = K::Spin, .parent = "grpSayWorldMsg", .caption = "发送间隔",
     .field = SettingField<&G::dwSayWorldMsgTime>("dwSayWorldMsgTime"), .min = 1, .max = 1000000, .visible = false,
     .scale = kMsPerSecond, .unit = "秒"},
    {.name = "chkNeedCYT", .kind = K::Check, .parent = "grpSayWorldMsg", .caption = "必须使用道具 ",
     .hint = "非勾选不装备道具也能发言，装备道具优先使用道具", .field = SettingField<&G::boNeedCYT>("boNeedCYT")},
    {.name = "grpPrivateLevel", .kind = K::Group, .parent = "TabSheet5", .caption = "私聊等级显示"},
    {.name = "CheckBoxChatPrivateShowLevel", .kind = K::Check, .parent = "grpPrivateLevel", .caption = "私聊等级显示",
     .field = SettingField<&G::boChatPrivateShowLevel>("boChatPrivateShowLevel")},
    {.name = "EditChatPrivateShowSuffix", .kind = K::Edit, .parent = "grpPrivateLevel", .caption = "后缀:",
     .field = SettingField<&G::sChatPrivateShowSuffix>("sChatPrivateShowSuffix"), .maxChars = 20},
    QUARN_CHAT_SPIN("EditCanPrivateMsgLevel", "grpPrivateLevel", "人物等级:", nCanPrivateMsgLevel, 1, 65535, 0),
    {.name = "grpNearby", .kind = K::Group, .parent = "TabSheet5", .caption = "允许附近"},
    QUARN_CHAT_SPIN("EditCanFJShoutMsg", "grpNearby", "人物等级:", nCanFJShoutMsg, 1, 65535, kNoRule),
    QUARN_CHAT_SECONDS("EditCanFJShoutMsgTime", "grpNearby", "时间间隔:", nCanFJShoutMsgTime),
    {.name = "grpWorld", .kind = K::Group, .parent = "TabSheet5", .caption = "允许世界"},
    QUARN_CHAT_SPIN("EditCanSJShoutMsg", "grpWorld", "人物等级:", nCanSJShoutMsg, 1, 65535, kNoRule),
    QUARN_CHAT_SECONDS("EditCanSJShoutMsgTime", "grpWorld", "时间间隔:", nCanSJShoutMsgTime),
    {.name = "grpAntiRobot", .kind = K::Group, .parent = "TabSheet5", .caption = "答题控制"},
    {.name = "edtAntiRobot", .kind = K::Edit, .parent = "grpAntiRobot", .caption = "超时间隔:",
     .field = SettingField<&G::nAntiRobotTimeOut>("nAntiRobotTimeOut"), .maxChars = 20, .unit = "秒"},
    {.name = "grpGuildChat", .kind = K::Group, .parent = "TabSheet5", .caption = "允许行会聊天"},
    QUARN_CHAT_SPIN("seGuildChatLevel", "grpGuildChat", "人物等级:", nGuildChatLevel, 1, 65535, kNoRule),
    QUARN_CHAT_SECONDS("seGuildChatTime", "grpGuildChat", "时间间隔:", nGuildChatTime),
    {.name = "grpTeamChat", .kind = K::Group, .parent = "TabSheet5", .caption = "允许组队聊天"},
    QUARN_CHAT_SPIN("seTeamChatLevel", "grpTeamChat", "人物等级:", nTeamChatLevel, 1, 65535, kNoRule),
    QUARN_CHAT_SECONDS("seTeamChatTime", "grpTeamChat", "时间间隔:", nTeamChatTime),
};

#undef QUARN_CHAT_SPIN
#undef QUARN_CHAT_SECONDS

// Kept at namespace scope because the handler passes its address to StoreFields. It reaches the
// same member as the edtAntiRobot row of the table.
constexpr TSettingAccess kAntiRobot = SettingField<&G::nAntiRobotTimeOut>("nAntiRobotTimeOut");

}  // namespace chat_page

namespace colour_page {

using G = TGameConfig;
using K = TCtlKind;

// One group box: its text colour and background colour spins, their
// fields and their swatch labels.
struct TColourRow {
  // Name of the group box, which is also the parent of the row's two spins and two swatches.
  const char* group;
  const char* caption;
  // The spin names are the keys by which the swatch code finds each box, so they must match the
  // form's names letter for letter, odd spellings included.
  const char* fSpin;
  TSettingAccess fField;
  // Label that serves as the swatch of the text colour; its caption and colour are set from the
  // value of fSpin.
  const char* fLabel;
  const char* bSpin;
  // The background has a setting of its own, with a range that reaches one lower than that of the
  // text colour.
  TSettingAccess bField;
  const char* bLabel;
};

// Takes each member as a bare token, so the setting's pointer and its text name come from the same
// word, and puts the arguments in the field order of TColourRow.
#define QUARN_COLOUR(grp, cap, fs, ff, fl, bs, bf, bl) \
  {grp, cap, fs, SettingField<&G::ff>(#ff), fl, bs, SettingField<&G::bf>(#bf), bl}

// The order of the rows is the order in which the controls are added and filled. The rows grpCYT
// and grpWorldSay also carry the two display times, so renaming either group means changing its
// time box in ColourControls too.
constexpr TColourRow kColours[] = {
    QUARN_COLOUR("grpHearMsg", "聊天文字", "EditHearMsgFColor", btHearMsgFColor, "LabeltHearMsgFColor",
                 "EdittHearMsgBColor", btHearMsgBColor, "LabelHearMsgBColor"),
    QUARN_COLOUR("grpWhisperMsg", "私聊文字接收", "EditWhisperMsgFColor", btWhisperMsgFColor,
                 "LabelWhisperMsgFColor", "EditWhisperMsgBColor", btWhisperMsgBColor, "LabelWhisperMsgBColor"),
    QUARN_COLOUR("grpGMWhisperMsg", "GM私聊文字", "EditGMWhisperMsgFColor", btGMWhisperMsgFColor,
                 "LabelGMWhisperMsgFColor", "EditGMWhisperMsgBColor", btGMWhisperMsgBColor, "LabelGMWhisperMsgBColor"),
    QUARN_COLOUR("grpRedMsg", "红色提示文字", "EditRedMsgFColor", btRedMsgFColor, "LabelRedMsgFColor",
                 "EditRedMsgBColor", btRedMsgBColor, "LabelRedMsgBColor"),
    QUARN_COLOUR("grpGreenMsg", "绿色提示文字", "EditGreenMsgFColor", btGreenMsgFColor, "LabelGreenMsgFColor",
                 "EditGreenMsgBColor", btGreenMsgBColor, "LabelGreenMsgBColor"),
    QUARN_COLOUR("grpBlueMsg", "蓝色提示文字", "EditBlueMsgFColor", btBlueMsgFColor, "LabelBlueMsgFColor",
                 "EditBlueMsgBColor", btBlueMsgBColor, "LabelBlueMsgBColor"),
    QUARN_COLOUR("grpCryMsg", "喊话文字", "EditCryMsgFColor", btCryMsgFColor, "LabelCryMsgFColor",
                 "EditCryMsgBColor", btCryMsgBColor, "LabelCryMsgBColor"),
    QUARN_COLOUR("grpGuildMsg", "行会聊天文字", "EditGuildMsgFColor", btGuildMsgFColor, "LabelGuildMsgFColor",
                 "EditGuildMsgBColor", btGuildMsgBColor, "LabelGuildMsgBColor"),
    QUARN_COLOUR("grpGroupMsg", "编组聊天文字", "EditGroupMsgFColor", btGroupMsgFColor, "LabelGroupMsgFColor",
                 "EditGroupMsgBColor", btGroupMsgBColor, "LabelGroupMsgBColor"),
    QUARN_COLOUR("grpCustMsg", "祝福语文字", "EditCustMsgFColor", btCustMsgFColor, "LabelCustMsgFColor",
                 "EditCustMsgBColor", btCustMsgBColor, "LabelCustMsgBColor"),
    QUARN_COLOUR("grpQLCY", "千里传音文字", "seQLCYFColor", btQLCYMsgFColor, "lblQLCYFColor", "seQLCYBColor",
                 btQLCYMsgBColor, "lblQLCYBColor"),
    QUARN_COLOUR("grpCYT", "传音筒文字", "seCYTFColor", btCYTMsgFColor, "lblCYTFColor", "seCYTBColor",
                 btCYTMsgBColor, "lblCYTBColor"),
    QUARN_COLOUR("grpItemDrop", "物品掉落文字", "EditItemDropFColor", btItemDropFColor, "LabelItemDropFColor",
                 "EditItemDropBColor", btItemDropBColor, "LabelItemDropBColor"),
    QUARN_COLOUR("grpWorldSay", "世界喊话", "seWorldSayFColor", btWorldSayFColor, "lblWorldSayFColor",
                 "seWorldSayBColor", btWorldSayBColor, "lblWorldSayBColor"),
    QUARN_COLOUR("grpWhisperMsgEx", "私聊文字发送", "EditWhisperMsgFColor1", btWhisperMsgFColorEX,
                 "LabelWhisperMsgFColor1", "EditWhisperMsgBColor1", btWhisperMsgBColorEX, "LabelWhisperMsgBColor1"),
    QUARN_COLOUR("grpShowItem", "展示物品文字", "seEditShowItemFColor", btShowItemFColor, "lblShowItemFColor",
                 "seEditShowItemBColor", btShowItemBColor, "lblShowItemBColor"),
};

#undef QUARN_COLOUR

// A background may be -1, a text colour may not. The swatch takes the low byte, so a background of
// -1 is painted in the same palette colour as 255.
constexpr std::int32_t kTextColourMin = 0, kBackColourMin = -1, kColourMax = 255;
// This box is created disabled, yet it is filled and gets its swatch like the others.
constexpr const char* kDisabledColour = "seEditShowItemBColor";
// The one colour whose emptied box the Save refuses.
constexpr const char* kRequiredColour = "seQLCYFColor";

// The page's controls in fill order: per group box its two spins and
// swatches, then the two display times.
const std::vector<TParamControl>& ColourControls() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. C++ makes this first construction happen once even if several threads arrive together.
  static const std::vector<TParamControl> table = [] {
    std::vector<TParamControl> t;
    // Each colour row expands to five controls, the group first so that its children have a
    // parent. Sixteen rows give 80 controls, and the two times bring the table to 82.
    for (const TColourRow& r : kColours) {
      t.push_back({.name = r.group, .kind = K::Group, .parent = "TabSheet8", .caption = r.caption});
      t.push_back({.name = r.fSpin, .kind = K::Spin, .parent = r.group, .caption = "文字:", .field = r.fField,
                   .min = kTextColourMin, .max = kColourMax});
      // The swatch starts without a caption; the enabler set in BuildTextColourPage writes it.
      t.push_back({.name = r.fLabel, .kind = K::Label, .parent = r.group});
      // The names are compared as string_view, by their text. Comparing the two pointers would
      // depend on whether equal literals share one address.
      t.push_back({.name = r.bSpin, .kind = K::Spin, .parent = r.group, .caption = "背景:", .field = r.bField,
                   .min = kBackColourMin, .max = kColourMax, .enabled = std::string_view(r.bSpin) != kDisabledColour});
      t.push_back({.name = r.bLabel, .kind = K::Label, .parent = r.group});
    }
    // Added after the loop, when the group it names as parent is already in the table.
    t.push_back({.name = "seCYTTime", .kind = K::Spin, .parent = "grpCYT", .caption = "时间:",
                 .field = SettingField<&G::btCYTMsgTime>("btCYTMsgTime"), .min = 1, .max = 255, .unit = "秒"});
    // This box is hidden and left out of the fill, so what it holds does not follow the stored
    // setting.
    t.push_back({.name = "seWorldSayTime", .kind = K::Spin, .parent = "grpWorldSay", .caption = "时间:",
                 .field = SettingField<&G::btWorldSayMsgTime>("btWorldSayMsgTime"), .min = 1, .max = 255,
                 .visible = false, .fill = false, .unit = "秒"});
    return t;
  }();
  return table;
}

}  // namespace colour_page

// Gives the palette colour as text in the form #rrggbb. Just the low byte of the value counts: 300
// gives palette entry 44, and -1 gives entry 255.
std::string PaletteSwatch(std::int64_t value) {
  const std::int32_t rgb = GetRGB(static_cast<std::uint8_t>(value & 0xFF));
  // Room for the # sign, six hex digits and the closing zero, exactly eight characters.
  char text[8];
  // The lowest byte of the colour is printed first, so 0x0000FF becomes #ff0000. The masks keep
  // each part to two digits, also when the number is negative, and so keep the text within the
  // buffer.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  return text;
}

void BuildChatPage(TGameConfigForm& form) {
  using namespace chat_page;
  // The controls are added before the handler is attached to one of them by name.
  form.AddControls(kChat);
  // The answer timeout: a decimal number that the field holds, else 300.
  form.SetHandler("edtAntiRobot", [&form] {
    // The text is parsed as a 64-bit number, so one too large for the 32-bit setting can be
    // recognised and refused rather than cut.
    const auto n = ParseInt64(form.Form().At("edtAntiRobot").text);
    // The test for a number comes first, as *n may be read only when there is one. 0 and
    // 4294967295 are stored as typed; -1, 4294967296 and abc each store 300.
    const std::int64_t v = n && *n >= 0 && *n <= std::numeric_limits<std::uint32_t>::max() ? *n : kAntiRobotTimeOutFallback;
    const TParamFieldValue fv{&kAntiRobot, v};
    // The span covers the single local value, which lives until the call is over. The form is
    // marked as changed only when the store succeeded.
    if (form.StoreFields("edtAntiRobot", std::span(&fv, 1))) form.ModValue("edtAntiRobot");
  });
}

// The controls have to be added first, because the code below looks up the required colour's box
// at once to attach its emptied rule.
void BuildTextColourPage(TGameConfigForm& form) {
  using namespace colour_page;
  const std::vector<TParamControl>& table = ColourControls();
  form.AddControls(table);
  // Each colour box paints its swatch in the palette colour of its low
  // byte and names it, also while the form fills.
  for (const TColourRow& r : kColours) {
    // Both halves of the row get the same treatment, so the text and the background swatch cannot
    // come to differ in behaviour.
    for (const auto& pair : {std::pair{r.fSpin, r.fLabel}, std::pair{r.bSpin, r.bLabel}}) {
      // The pair is gone after this pass of the loop, so the two pointers are copied out for the
      // lambda to capture by value. They point at string literals, which outlive the form.
      const char* spin = pair.first;
      const char* label = pair.second;
      form.SetEnabler(spin, [&form, spin, label] {
        TForm& f = form.Form();
        const std::int64_t value = f.At(spin).value;
        // The colour is set on each run, before the caption is compared. It uses the same low byte
        // as PaletteSwatch, so the paint and the text name one colour.
        f.SetColor(label, GetRGB(static_cast<std::uint8_t>(value & 0xFF)));
        TControl& swatch = f.At(label);
        const std::string shown = PaletteSwatch(value);
        // An unchanged caption ends here without marking the label as changed. Going from 255 to
        // -1, for instance, gives the same text.
        if (swatch.caption == shown) return;
        swatch.caption = shown;
        f.MarkChanged(label);
      });
    }
  }
  // An emptied "千里传音文字" text colour is kept as empty (shown as a value
  // below the box's range, so that any number typed next is a change); the
  // Save refuses it. The other colour boxes refuse an emptied text as a
  // number outside their range.
  form.Form().At(kRequiredColour).onEmptied = [&form] {
    TControl& c = form.Form().At(kRequiredColour);
    // The box's minimum is 0, so empty is held as -1, a value no accepted entry can have.
    c.value = c.min - 1;
    // Nothing is stored on this path: the setting keeps its former colour, and the log line says
    // that just the display changed.
    form.LogWrite(kRequiredColour, "", "(empty)", "shown only");
  };
  form.SetSaveStep("ButtonMsgColorSave", [&form](TGameConfigForm::TSaveCopies&) {
    const TControl& c = form.Form().At(kRequiredColour);
    // Tests the box and not the setting, since the empty state exists in the box alone. -1 is
    // below the minimum of 0 and is refused, while colour 0 passes.
    if (c.value < c.min) {
      form.Refuse("颜色不能为空！！！", kRequiredColour);
      return false;
    }
    return true;
  });
}

}  // namespace quarn
