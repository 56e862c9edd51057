// The page "行会设置" of the function settings form: the rank titles and
// counts, joining and impeachment rules, the war's length and fee, and the
// cost of founding a guild. Its Save checks the titles and the founding
// item, takes them trimmed, then writes groups nOther and nPriceFee.
#include <cstdint>
#include <string>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/wire/HUtil32.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// The member's name serves twice, as the template argument that picks the field and, through
// #member, as the text naming it, so the two cannot drift apart.
#define QUARN_CHECK(box, parentBox, cap, member) \
  {.name = box, .kind = K::Check, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member)}
// Gives two table entries per rank, the title's edit and the count's spin box, joined by the comma
// inside the macro. The digit n is pasted into control and field names alike: n = 2 ties
// EditGuildRankName2 to sRankName2 and EditGuildRankCount2 to nRankCount2. Rank 1 is used with the
// range 1 to 1 and a disabled box, which pins its count to one.
#define QUARN_RANK(n, countMin, countMax, countEnabled)                                                            \
  {.name = "EditGuildRankName" #n, .kind = K::Edit, .parent = "gbGuildRank", .caption = "封号" #n,                 \
   .field = SettingField<&G::sRankName##n>("sRankName" #n)},                                                        \
  {                                                                                                                \
    .name = "EditGuildRankCount" #n, .kind = K::Spin, .parent = "gbGuildRank", .caption = "数量:",                 \
    .field = SettingField<&G::nRankCount##n>("nRankCount" #n), .min = countMin, .max = countMax,                    \
    .enabled = countEnabled                                                                                        \
  }
// Both n and index must be plain literals, as they are turned into text: index 3 names the field
// "arrDeclareTime[3]". An index past the array's end fails to compile in SettingElement. The gold
// box has no field at all, hence no fill and a store left to the Save.
#define QUARN_WAR_TIME(n, index)                                                                                   \
  {.name = "seGuildWarTime" #n, .kind = K::Spin, .parent = "gbGuildWar", .caption = "时长：",                       \
   .field = SettingElement<&G::arrDeclareTime, index>("arrDeclareTime[" #index "]")},                               \
  {                                                                                                                \
    .name = "seGuildWarGold" #n, .kind = K::Spin, .parent = "gbGuildWar", .caption = "消耗金币：", .step = 10000,    \
    .store = TParamStore::AtSave, .fill = false                                                                    \
  }

// Minutes whose milliseconds still fit the 32-bit war length.
constexpr std::int32_t kMaxGuildWarMinutes = 35791;
// The scale of seEditGuildWarTime: the box counts minutes while dwGuildWarTime holds milliseconds,
// so 180 in the box stands for 10800000 in the setting.
constexpr std::int32_t kMsPerMinute = 60000;
// Widened to 64 bits before multiplying, so the check itself cannot overflow: 35791 * 60000 =
// 2147460000, just under INT32_MAX (2147483647).
static_assert(static_cast<std::int64_t>(kMaxGuildWarMinutes) * kMsPerMinute <= INT32_MAX);
// Shows the limit is the largest possible one: a minute more gives 2147520000, which no longer
// fits.
static_assert(static_cast<std::int64_t>(kMaxGuildWarMinutes + 1) * kMsPerMinute > INT32_MAX);

// Each group stands before the controls that name it as parent. The names here are the keys by
// which the handlers, the fill step and the Save find their controls, so a renamed entry must be
// renamed there too.
constexpr TParamControl kGuild[] = {
    {.name = "gbGuildRank", .kind = K::Group, .parent = "TabSheet28", .caption = "行会封号、数量设置"},
    QUARN_RANK(1, 1, 1, false),
    QUARN_RANK(2, 0, 3, true),
    QUARN_RANK(3, 1, 999, false),
    QUARN_RANK(4, 1, 999, false),
    {.name = "EditGuildRankName5", .kind = K::Edit, .parent = "gbGuildRank", .caption = "封号5",
     .field = SettingField<&G::sRankName5>("sRankName5"), .visible = false},
    {.name = "gbGuildBasic", .kind = K::Group, .parent = "TabSheet28", .caption = "基本设置"},
    // Inverted: ticked means boWarTimeJoinGuild false (the fill step shows it).
    {.name = "CheckBoxWarTimeJoinGuild", .kind = K::Check, .parent = "gbGuildBasic", .caption = "攻城禁止加入行会",
     .field = SettingField<&G::boWarTimeJoinGuild>("boWarTimeJoinGuild"), .fill = false},
    QUARN_CHECK("CheckBoxGuildWarScriptCtrl", "gbGuildBasic", "脚本控制行会宣战", boGuildWarScriptCtrl),
    QUARN_CHECK("CheckBoxJoinGuildTips", "gbGuildBasic", "入会退会及踢出提醒", boJoinGuildTips),
    QUARN_CHECK("CheckBoxAllowEditRankName", "gbGuildBasic", "允许编辑封号", boAllowEditRankName),
    {.name = "EditGuildStorageBackRate", .kind = K::Spin, .parent = "gbGuildBasic", .caption = "行会仓库兑换倍率",
     .hint = "行会仓库兑换物品消耗贡献值倍率", .field = SettingField<&G::nGuildStorageBackRate>("nGuildStorageBackRate"),
     .min = 100, .max = 1000, .unit = "%"},
    {.name = "edtGuildMasterOffTime", .kind = K::Spin, .parent = "gbGuildBasic", .caption = "离线",
     .hint = "行会会长离线达到天数后，可弹劾", .field = SettingField<&G::nGuildMasterOffTime>("nGuildMasterOffTime"),
     .min = 0, .max = 1000, .unit = "天开启弹劾会长"},
    {.name = "edtGuildRevoltTime", .kind = K::Spin, .parent = "gbGuildBasic", .caption = "弹劾",
     .hint = "弹劾申请后，开始计时", .field = SettingField<&G::nGuildRevoltTime>("nGuildRevoltTime"), .min = 1,
     .max = 1000, .unit = "小时生效"},
    {.name = "gbBuildGuild", .kind = K::Group, .parent = "TabSheet28", .caption = "申请行会费用"},
    {.name = "EditBuildGuildPrice", .kind = K::Spin, .parent = "gbBuildGuild", .caption = "申请费用:",
     .hint = "申请创建行会所需费用.", .field = SettingField<&G::nBuildGuildPrice>("nBuildGuildPrice"), .min = 0,
     .max = 100000000, .emptied = 0},
    {.name = "EdtGuildMoneyType", .kind = K::Edit, .parent = "gbBuildGuild", .caption = "货币ID:",
     .hint = "申请行会费用货币类型", .field = SettingField<&G::nGuildMoneyType>("nGuildMoneyType")},
    {.name = "EditQueryItemOfBuildGuild", .kind = K::Edit, .parent = "gbBuildGuild", .caption = "申请物品:",
     .hint = "申请行会所需物品", .field = SettingField<&G::sWomaHorn>("sWomaHorn"), .store = TParamStore::AtSave},
    {.name = "edtBuildGuildLevel", .kind = K::Spin, .parent = "gbBuildGuild", .caption = "需要等级:",
     .hint = "申请创建行会所需等级.", .field = SettingField<&G::nBuildGuildLevel>("nBuildGuildLevel"), .min = 1,
     .max = 100000000},
    {.name = "gbGuildWarPrice", .kind = K::Group, .parent = "TabSheet28", .caption = "申请行会战费用"},
    {.name = "EditGuildWarPrice", .kind = K::Spin, .parent = "gbGuildWarPrice", .caption = "费用:",
     .hint = "申请行会战争所需费用.", .field = SettingField<&G::nGuildWarPrice>("nGuildWarPrice"), .min = 1000,
     .max = 100000000, .emptied = 0},
    {.name = "seEditGuildWarTime", .kind = K::Spin, .parent = "TabSheet28", .caption = "行会战时长:",
     .hint = "行会战时间长度.", .field = SettingField<&G::dwGuildWarTime>("dwGuildWarTime"), .min = 1,
     .max = kMaxGuildWarMinutes, .scale = kMsPerMinute, .emptied = 0, .unit = "分"},
    {.name = "seQuitGuildCD", .kind = K::Spin, .parent = "TabSheet28", .caption = "退出行会间隔CD：",
     .field = SettingField<&G::nQuitGuildCD>("nQuitGuildCD"), .min = 1, .max = 99999, .step = 10,
     .unit = "秒"},
    {.name = "seKickGuildCD", .kind = K::Spin, .parent = "TabSheet28", .caption = "踢出行会间隔CD：",
     .field = SettingField<&G::nKickGuildCD>("nKickGuildCD"), .min = 0, .max = 99999, .step = 10, .visible = false,
     .unit = "秒"},
    QUARN_CHECK("chkRank4CK", "TabSheet28", "封号4 能够使用帮会仓库的权限", boRank4CK),
    // Never shown.
    {.name = "gbGuildWar", .kind = K::Group, .parent = "TabSheet28", .caption = "行会宣战 --已屏蔽 同步32位",
     .visible = false},
    // Box n is element n, the settings file's GuildWarTime<n> (element 0
    // is unused, as in the file and the game-data table).
    QUARN_WAR_TIME(1, 1),
    QUARN_WAR_TIME(2, 2),
    QUARN_WAR_TIME(3, 3),
    QUARN_WAR_TIME(4, 4),
};

#undef QUARN_CHECK
#undef QUARN_RANK
#undef QUARN_WAR_TIME

// In rank order: index i is title i + 1, both in the Save's message and in the field it is copied
// to. The fill step and the Save also use the indexes 0 to 4 directly, so a change in length must
// be carried to them.
constexpr const char* kRankNames[] = {"EditGuildRankName1", "EditGuildRankName2", "EditGuildRankName3",
                                      "EditGuildRankName4", "EditGuildRankName5"};
constexpr const char* kFoundingItem = "EditQueryItemOfBuildGuild";

}  // namespace

// Runs from FormCreate after the pages and Save buttons exist. The controls are added first, since
// the steps below look them up by name; then come the edit handlers, the fill step and the Save
// step.
void TFunctionConfigForm::BuildGuildPage() {
  AddControls(kGuild);
  for (const char* c : {"edtGuildMasterOffTime", "edtGuildRevoltTime"}) Form().At(c).digitsOnly = true;

  // The handler copies the pointer c, not the loop variable's address; it points to a string
  // literal and so stays valid after the loop.
  for (const char* c : kRankNames)
    SetHandler(c, [this, c] {
      // The order matters: a refused text has already been replaced by the last accepted one and
      // must not be stored, and the form is marked as changed only after a successful store. The
      // title is stored here as typed; blanks are trimmed only by the Save.
      if (AcceptName(c) && StoreText(c, Bound(c)->field, Form().At(c).text)) ModValue(c);
    });
  // Only marks the form, as the item is stored AtSave: sWomaHorn keeps its old value until the
  // Save step has checked the new one.
  SetHandler(kFoundingItem, [this] {
    if (AcceptName(kFoundingItem)) ModValue(kFoundingItem);
  });
  SetHandler("EdtGuildMoneyType", [this] {
    // The edit holds text but the field is a number, so the text is converted here, with 0 as the
    // fallback.
    const TParamFieldValue v[] = {{&Bound("EdtGuildMoneyType")->field, Str_ToInt(Form().At("EdtGuildMoneyType").text, 0)}};
    if (StoreFields("EdtGuildMoneyType", v)) ModValue("EdtGuildMoneyType");
  });
  SetHandler("CheckBoxWarTimeJoinGuild", [this] {
    // Stores the opposite of the tick: a ticked box (1) stores 0, an unticked one stores 1. The
    // fill step applies the same inversion, so the two must change together.
    const TParamFieldValue v[] = {{&Bound("CheckBoxWarTimeJoinGuild")->field,
                                   Form().At("CheckBoxWarTimeJoinGuild").value == 0 ? 1 : 0}};
    if (StoreFields("CheckBoxWarTimeJoinGuild", v)) ModValue("CheckBoxWarTimeJoinGuild");
  });
  AddFillStep([this] {
    // Without loaded settings the tick stays as it is, while the names below are still noted.
    if (const TGameConfig* cfg = g_DataConfig.Get())
      Form().SetChecked("CheckBoxWarTimeJoinGuild", !cfg->boWarTimeJoinGuild);
    // Notes the texts that AcceptName puts back after a refusal. All six edits that call it are
    // listed; one left out would fall back to an empty text on its first refusal.
    KeepNames({kRankNames[0], kRankNames[1], kRankNames[2], kRankNames[3], kRankNames[4], kFoundingItem});
  });

  // Every check comes before the one push to copies, so a refused Save adds no change from this
  // step.
  SetSaveStep("Quarn_Function_GuildSave", [this](TSaveCopies& copies) {
    std::string names[std::size(kRankNames)];
    for (std::size_t i = 0; i < std::size(kRankNames); ++i) {
      names[i] = std::string(TrimBlanks(Form().At(kRankNames[i]).text));
      // Stops at the first empty title, and a title of blanks counts as empty after the trim. The
      // message counts from one: i = 2 reports "封号3必须设置！！！".
      if (names[i].empty()) {
        // The fifth box is never shown and cannot take the focus.
        Refuse("封号" + std::to_string(i + 1) + "必须设置！！！", Form().At(kRankNames[i]).visible ? kRankNames[i] : "");
        return false;
      }
    }
    // Checked after trimming: a name of blanks would found guilds with no item.
    const std::string item(CutGbk(TrimBlanks(Form().At(kFoundingItem).text), kBlackStoneBytes));
    // The cut shares the ore name's limit of 14 bytes, room for seven Chinese characters at two
    // GBK bytes each. Trimming first keeps leading blanks from using up that room.
    if (item.empty()) {
      Refuse("创建行会申请所需物品设置错误！！！", kFoundingItem);
      return false;
    }
    // Captured by value, because names and item are locals that end with this step while the
    // stored function lives on in copies. The trimmed titles replace those the handlers stored as
    // typed.
    copies.push_back([names, item](TGameConfig& c) {
      c.sRankName1 = names[0];
      c.sRankName2 = names[1];
      c.sRankName3 = names[2];
      c.sRankName4 = names[3];
      c.sRankName5 = names[4];
      c.sWomaHorn = item;
    });
    return true;
  });
}

}  // namespace quarn
