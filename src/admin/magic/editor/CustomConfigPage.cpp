/*
 * Edits the custom settings of one skill on the form's "tsCustom" tab: Build creates the controls,
 * Load fills them from a TMagicData record, Check looks for entries that cannot be stored, and
 * Save writes the controls back. Most settings are texts whose fields are split by '#' and whose
 * entries are split by '|', so loading takes them apart by position and saving joins them in the
 * same order. The table behind SubPages drives the effect pages, and the chosen skill mode decides
 * which of them are shown, checked and written. The controls hold the working state; beside them
 * m_attrTails keeps one text for each attribute row and m_tag marks the effect pages already
 * filled by a load. Build has to run first, Load starts with Clear, and Save validates nothing
 * itself, so Check belongs before it.
 */
#include "admin/magic/editor/CustomConfigPage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "admin/form/FormModel.h"
#include "admin/magic/MagicCatalogues.h"
#include "admin/magic/MagicDataManager.h"
#include "admin/magic/MagicSheetCells.h"
#include "admin/skill/SkillPageKit.h"
#include "foundation/globals/NumberText.h"

namespace quarn::magicedit {

namespace cfgpage {

// Opens each refusal text that Check returns, so the administrator can tell which page the
// complaint is about.
constexpr const char* kPage = "自定义配置（cfg_magiccustom.xls）";
constexpr const char* kOtherPopupOpen = "先关闭其他弹出框，然后再操作。";
constexpr const char* kNoDuraForMany = "多个物品不支持消耗持久！";
// These two words and the three consumption words below are cell texts of gridItem and also its
// stored state: Save compares the cells with them to find the number to write. Load,
// btnItemOKClick and Save must therefore use the same constants.
constexpr const char* kWorn = "穿戴";
constexpr const char* kBag = "背包";
constexpr const char* kUseNone = "不消耗";
constexpr const char* kUseItem = "消耗物品";
constexpr const char* kUseDura = "消耗持久";
// An item condition's consumption type in the sheet (the server's loader
// drops an entry of type 0 and reads a missing or unknown type as 1).
constexpr std::int64_t kUseTypeNone = 0, kUseTypeItem = 1, kUseTypeDura = 2, kUseTypeDefault = kUseTypeItem;
// 0xBBGGRR.
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::int32_t kBlue = 0xFF0000;
// The byte stored for a combo without a choice. It lies beyond every item list here, so Load turns
// it back into "no choice" through its range test.
constexpr std::uint8_t kNoChoice = 255;
// A mode number as stored in CMType, which counts from 1; the mode combo shows it as item 3.
constexpr int kRecallMode = 4;
constexpr std::size_t kAttrCols = 8;  // the attribute grid's shown columns

// The item index is the stored mode minus 1, so the order is fixed by the stored numbers and by
// the rows of kModePages.
const std::vector<std::string> kModes = {"1. 伤害型模式",       "2. 辅助型模式",       "3. 复活技能", "4. 召唤模式",
                                         "5. 地图事件伤害模式", "6. 地图事件辅助模式", "7. 瞬移型技能"};
const std::vector<std::string> kBan = {"0. 不禁用", "1. 禁用"};
// Defined before kHeadCombos and the sub-page combos because they copy it while they are
// initialised, and objects in one source file are initialised from top to bottom.
const std::vector<std::string> kNoYes = {"0. 否", "1. 是"};

// The head's byte combos: the field each one carries.
struct THeadCombo {
  const char* name;
  const char* caption;
  std::vector<std::string> items;
  // A pointer to member, so that one loop in Load and one in Save can serve all head combos
  // without naming the fields again.
  std::uint8_t TMagicCustomTable::*field;
};
// The item index is the stored byte for these combos, so a new choice goes at the end of its list;
// inserting one in the middle would change the meaning of stored records.
const THeadCombo kHeadCombos[] = {
    {"cbbEveryEffect", "单独特效：", {"0. 否，统一显示一个特效", "1. 是，每个目标显示一个特效"},
     &TMagicCustomTable::EveryEffect},
    {"cbbPowerType", "威力计算：", {"0. 战士DC", "1. 法师MC", "2. 道士SC", "3. 施法者职业属性"},
     &TMagicCustomTable::ComputeAttr},
    {"cbbRealHarm", "真实伤害：", {"0. 否", "1. 是，忽略防御等参数"}, &TMagicCustomTable::RealHarm},
    {"cbbWarrior", "战士开关技能：", kNoYes, &TMagicCustomTable::Warrior},
    {"cbkAttPowerType", "技能攻击属性(自定义职业可用)：", {"0. 物理攻击", "1. 魔法攻击"},
     &TMagicCustomTable::AttPowerType},
};

// ---- the effect sub-pages ----

// A combo of a sub-page: the number each item stores, what no choice
// stores, and whether a stored number with no item leaves the whole page
// empty (else item 0 is shown).
struct TSubCombo {
  std::vector<std::string> items;
  // Runs parallel to items: values[i] is stored for items[i]. ItemOf searches it when loading and
  // FieldText indexes it when saving, so both lists need the same length.
  std::vector<int> values;
  const char* none;
  bool emptiesPage;
};
const TSubCombo kCmbNoYes01{{"0. 否，统一显示一个特效", "1. 是，每个位置显示一个特效"}, {0, 1}, "-1", false};
const TSubCombo kCmbBan{kBan, {0, 1}, "-1", false};
const TSubCombo kCmbSuck{{"0. 以目标的最大比例计算", "1. 以绝对点数计算", "2. 以伤害值比例计算"}, {0, 1, 2}, "-1", false};
// The stored numbers start at 1 here, so a stored 2 shows item 1, and 0 is free to mean that
// nothing was chosen.
const TSubCombo kCmbPush{{"1. 推开自己周围的目标", "2. 推动单体目标远离自己", "3. 推开目标周围的其他目标"},
                         {1, 2, 3}, "0", true};
const TSubCombo kCmbHigh{kNoYes, {0, 1}, "-1", false};
// Each item stores the number it shows; no choice stores 99.
const TSubCombo kCmbSpace{{"1. PC端：瞬移到鼠标指向的坐标", "2. 自己瞬移到目标坐标", "3. 目标瞬移到自身附近",
                           "4. 将目标随机移动出去", "5. 自己和目标随机瞬移到不同坐标",
                           "6. 自己随机到同一坐标，目标同时瞬移到自己身边", "99. 将自己朝当前方向瞬移指定格子数"},
                          {1, 2, 3, 4, 5, 6, 99}, "99", true};

// One control of an effect page. Its place in TSubPage::fields is also its place in the stored
// text, so moving a field changes the format.
struct TSubField {
  std::string name;
  std::string caption;
  const TSubCombo* combo = nullptr;  // null: an edit
  bool freeText = false;             // an edit of any text (the monster name)
};

// Names the member of TMagicCustomTable that holds a page's text. Poison, Effect and Suck are each
// shared by several pages, which the kind number tells apart.
enum class TSubText : std::uint8_t { MapEvent, Poison, Effect, Suck, Push, Revival, BlueBlood, Shield, Durance,
                                     SpaceMove, Recall, Attr, Buff };

// Describes one effect page for building, loading, checking and saving alike, so a page made of
// plain fields needs no code of its own in those steps.
struct TSubPage {
  const char* page;
  const char* caption;
  TSubText text;
  int kind;    // the entry's kind number in a kind text (0: a text of its own)
  int chance;  // the success chance field (the per-level chance follows); -1: none
  std::vector<TSubField> fields;
};

// The run of blanks leaves room for the edit inside the caption. The cap helper in Check trims
// just the ends, so the inner blanks also appear in its messages.
const char* const kSuccess = "成功几率：              %";
const char* const kPerLevel = "等级增加几率：          %";

// Makes the edits of a page stored in a kind text. Names count from 2 because the kind number is
// the first part of the stored entry: page 3 with five captions gives edtParam32 to edtParam36.
std::vector<TSubField> KindFields(int page, const std::vector<std::string>& captions) {
  std::vector<TSubField> out;
  for (std::size_t i = 0; i < captions.size(); ++i)
    out.push_back({"edtParam" + std::to_string(page) + std::to_string(i + 2), captions[i]});
  return out;
}

// Makes the edits of a page that has a text of its own. No kind number comes first, so names count
// from 1: page 11 with four captions gives edtParam111 to edtParam114.
std::vector<TSubField> PlainFields(int page, const std::vector<std::string>& captions) {
  std::vector<TSubField> out;
  for (std::size_t i = 0; i < captions.size(); ++i)
    out.push_back({"edtParam" + std::to_string(page) + std::to_string(i + 1), captions[i]});
  return out;
}

// The order of the pushes is the page number. kModePages, SubPageNotes, m_tag, the kPg constants
// and the names of the clear buttons all count on it, so inserting a page means renumbering them
// together.
std::vector<TSubPage> MakeSubPages() {
  const std::vector<std::string> poison = {kSuccess, kPerLevel, "基础时长：              秒", "等级增加时长：          秒",
                                           "最大时长限制：          秒", "点数：", "等级增加点数："};
  const std::vector<std::string> effect = {kSuccess, kPerLevel, "基础时长：              秒", "等级增加时长：          秒",
                                           "最大时长限制：          秒"};
  // The two suck pages end with a combo after four edits. For page 8 the edits are edtParam82 to
  // edtParam85 and the combo is cbbParam86, which keeps the numbering in step with the stored
  // position.
  auto suck = [&](int page, const char* ratio) {
    std::vector<TSubField> f = KindFields(page, {kSuccess, kPerLevel, ratio, "等级增加比例：          %"});
    f.push_back({"cbbParam" + std::to_string(page) + "6", "计算模式：", &kCmbSuck});
    return f;
  };
  std::vector<TSubPage> p;
  // With chance -1 the page has no field that can mark it as unused, so saving writes it in every
  // mode that lists it, even when its edits are empty.
  p.push_back({"tsMapEvent", "地图事件", TSubText::MapEvent, 0, -1,
               {{"edtParam01", "特效ID："},
                {"cbbEveryEffect0", "单独特效：", &kCmbNoYes01},
                {"edtParam03", "伤害间隔：              毫秒"},
                {"edtParam04", "等级减少间隔：          毫秒"},
                {"edtParam05", "基础时长：              毫秒"},
                {"edtParam06", "等级增加时长：          毫秒"},
                {"edtParam07", "最大时长限制：          毫秒"},
                {"cbbParam08", "安全区禁用：", &kCmbBan},
                {"cbbParam09", "攻城区禁用：", &kCmbBan}}});
  p.push_back({"tsGreenPoison", "绿毒", TSubText::Poison, 1, 0, KindFields(1, poison)});
  p.push_back({"tsRedPoison", "红毒", TSubText::Poison, 2, 0, KindFields(2, poison)});
  p.push_back({"tsParalysis", "麻痹", TSubText::Effect, 1, 0, KindFields(3, effect)});
  p.push_back({"tsIce", "冰冻", TSubText::Effect, 2, 0, KindFields(4, effect)});
  p.push_back({"tsSpiderweb", "蛛网", TSubText::Effect, 3, 0, KindFields(5, effect)});
  p.push_back({"tsZeroAC", "破防", TSubText::Effect, 4, 0, KindFields(6, effect)});
  p.push_back({"tsZeroMAC", "破魔防", TSubText::Effect, 5, 0, KindFields(7, effect)});
  p.push_back({"tsSuckHP", "吸HP", TSubText::Suck, 1, 0, suck(8, "吸HP比例：              %")});
  p.push_back({"tsSuckMP", "吸MP", TSubText::Suck, 2, 0, suck(9, "吸MP比例：              %")});
  // The mode combo comes first in the stored text, so the success chance is field 1 and the
  // per-level chance field 2.
  p.push_back({"tsPush", "推动", TSubText::Push, 0, 1,
               {{"cbbParam101", "推动模式：", &kCmbPush},
                {"edtParam102", "成功几率：            %"},
                {"edtParam103", kPerLevel},
                {"cbbParam104", "高等级有效：", &kCmbHigh},
                {"edtParam105", "推动距离：            格"}}});
  p.push_back({"tsRevival", "复活", TSubText::Revival, 0, 0,
               PlainFields(11, {kSuccess, kPerLevel, "HP/MP恢复：              %", "等级增加恢复：          %"})});
  p.push_back({"tsBlueBlood", "护身", TSubText::BlueBlood, 0, 0,
               PlainFields(12, {kSuccess, kPerLevel, "基础时长：              秒", "等级增加时长：          秒"})});
  p.push_back({"tsMagicShield", "魔法盾", TSubText::Shield, 0, 0,
               PlainFields(13, {kSuccess, kPerLevel, "魔法盾等级：", "等级增加：", "基础时长：              秒",
                                "等级增加时长：          秒"})});
  p.push_back({"tsDurance", "禁锢", TSubText::Durance, 0, 0,
               PlainFields(14, {kSuccess, kPerLevel, "禁锢范围：", "基础时长：              秒",
                                "等级增加时长：          秒", "最大时长限制：          秒"})});
  p.push_back({"tsSpaceMove", "瞬移", TSubText::SpaceMove, 0, 1,
               {{"cbbParam151", "瞬移模式：", &kCmbSpace},
                {"edtParam152", kSuccess},
                {"edtParam153", kPerLevel},
                {"edtParam154", "瞬移最大范围："}}});
  // There is no chance field here; SaveSubPages looks at the monster name instead to decide
  // whether the page is written.
  p.push_back({"tsRecall", "召唤", TSubText::Recall, 0, -1,
               {{"edtParam161", "召唤怪物名称：", nullptr, true},
                {"edtParam162", "召唤怪物基础等级："},
                {"edtParam163", "等级提升："}}});
  // This page and the next have no fields because they are edited through lists. BuildAttrBuff
  // makes their controls, and LoadAttrBuff and the end of SaveSubPages handle their texts.
  p.push_back({"tsAttr", "Attr属性", TSubText::Attr, 0, -1, {}});
  p.push_back({"tsBuff", "附加Buff", TSubText::Buff, 0, -1, {}});
  return p;
}

// Built on the first call and kept for the rest of the run, so references to its pages and fields
// stay valid between calls.
const std::vector<TSubPage>& SubPages() {
  static const std::vector<TSubPage> pages = MakeSubPages();
  return pages;
}

// The notes each effect page shows (index: the page), one line each.
const std::vector<std::vector<std::string>>& SubPageNotes() {
  static const std::vector<std::vector<std::string>> notes = [] {
    const std::string chance = "实际成功几率：成功几率+等级增加几率*技能等级";
    const std::string lasting = "实际时长：基础时长-等级增加时长*技能等级，超过最大时长以最大时长为限";
    const std::string grows = "实际时长：基础时长+等级增加时长*技能等级";
    // BuildSubPages reads this table with the page number of every sub-page, so kCustomSubPages
    // must not be smaller than the number of pages in MakeSubPages. Pages 17 and 18 keep an empty
    // list and get no label.
    std::vector<std::vector<std::string>> n(kCustomSubPages);
    n[0] = {"实际间隔=伤害间隔-等级减少间隔*技能等级", lasting};
    n[1] = {chance, "实际点数：点数+等级增加点数*技能等级", lasting};
    n[2] = {chance, "实际点数：10+5*技能等级", lasting};
    for (std::size_t i = 3; i <= 7; ++i) n[i] = {chance, lasting};
    n[8] = {chance, "实际吸HP比例：吸HP比例+等级增加比例*技能等级"};
    n[9] = {chance, "实际MP比例：吸MP比例+等级增加比例*技能等级"};
    n[10] = {chance};
    n[11] = {chance, "实际恢复HP/MP比例：HP/MP恢复+等级增加恢复*技能等级"};
    n[12] = {chance, grows};
    n[13] = {chance, "实际魔法盾：基础等级+等级增加*技能等级", grows};
    n[14] = {chance, "实际时长：基础时长+等级增加时长*技能等级，超过最大时长以最大时长为限"};
    n[15] = {chance};
    n[16] = {"实际等级：基础等级+等级提升*技能等级"};
    return n;
  }();
  return notes;
}

// Positions in MakeSubPages. Loops over the field pages stop at kPgAttr, so the attribute and buff
// pages have to stay behind all pages made of plain fields.
constexpr std::size_t kPgMapEvent = 0, kPgAttr = 17, kPgBuff = 18;

// The sub-pages each mode shows, fills and writes (index: mode - 1).
const std::vector<std::size_t> kModePages[] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 17, 18},
    {10, 12, 13, 14, 17, 18},
    {11},
    {16},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18},
    {0, 12, 13, 17, 18},
    {15},
};
// A mode outside 1 to 7, such as the 0 that stands for no choice, gives an empty list instead of
// reading past kModePages, so callers can loop over the result without a test of their own.
const std::vector<std::size_t>& ModePages(int mode) {
  static const std::vector<std::size_t> none;
  return mode >= 1 && mode <= 7 ? kModePages[mode - 1] : none;
}
bool ModeHas(int mode, std::size_t page) {
  const auto& p = ModePages(mode);
  return std::find(p.begin(), p.end(), page) != p.end();
}

// Hands out a pointer into the given record, so it lives no longer than the record, and writing
// through it changes the record. Pages with the same TSubText get the same pointer.
std::string* SubText(TMagicCustomTable& m, TSubText t) {
  switch (t) {
    case TSubText::MapEvent: return &m.MapEvent;
    case TSubText::Poison: return &m.PoisonParam;
    case TSubText::Effect: return &m.EffectParam;
    case TSubText::Suck: return &m.SuckParam;
    case TSubText::Push: return &m.PushParam;
    case TSubText::Revival: return &m.RevivalParam;
    case TSubText::BlueBlood: return &m.BlueBloodParam;
    case TSubText::Shield: return &m.ShieldParam;
    case TSubText::Durance: return &m.DuranceParam;
    case TSubText::SpaceMove: return &m.SpaceMoveParam;
    case TSubText::Recall: return &m.RecallParam;
    case TSubText::Attr: return &m.AttrParam;
    case TSubText::Buff: return &m.BuffParam;
  }
  return nullptr;
}

// ---- texts ----

std::string_view CfgTrim(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  // The result is a view into the caller's text. Where the trimmed text has to outlive its source,
  // it must be copied into a std::string, as the callers that store it do.
  return v;
}

// The field up to the first `sep` (empty when the text starts with it) and
// the rest after it.
std::string TakeField(std::string& rest, char sep = '#') {
  // Without a separator the position is npos, so substr takes the whole text as the field and the
  // rest becomes empty. "5#10#3" gives "5" and leaves "10#3".
  const auto p = rest.find(sep);
  std::string head = rest.substr(0, p);
  rest = p == std::string::npos ? std::string() : rest.substr(p + 1);
  return head;
}

// The entries of a list split at `sep`, empty ones kept; an empty text has none.
std::vector<std::string> Entries(const std::string& s, char sep) {
  std::vector<std::string> out;
  if (s.empty()) return out;
  std::string rest = s;
  for (;;) {
    // Looked up before the field is taken, because TakeField leaves an empty rest both for "a" and
    // for "a|". With this test "a" gives one entry and "a|" gives two, the second one empty.
    const bool last = rest.find(sep) == std::string::npos;
    out.push_back(TakeField(rest, sep));
    if (last) break;
  }
  return out;
}

// Keeps "no number" apart from 0: an empty text, one of blanks, or one with a control character
// gives no value. Callers choose the default themselves through NumOr or treat the missing value
// as an error.
std::optional<std::int64_t> Num(std::string_view s) {
  const std::string_view t = CfgTrim(s);
  if (t.empty() || HasControlChar(t)) return std::nullopt;
  return ParseInt32(t);
}
std::int64_t NumOr(std::string_view s, std::int64_t d) { return Num(s).value_or(d); }

// The number before the first "." (the whole text without one); -1 when none.
std::int64_t IdBeforePoint(std::string_view s) {
  // Takes the id out of a catalogue entry: "12.name" and a bare "12" both give 12, while ".name"
  // gives -1. Callers treat each negative result as "no id".
  const auto p = s.find('.');
  return NumOr(s.substr(0, p), -1);
}

// '#' and '|' separate fields and entries in the stored texts. A typed name that contained one
// would be split at the next load and push the later fields out of place.
bool BadText(std::string_view s) { return HasControlChar(s) || s.find_first_of("#|") != std::string_view::npos; }

}  // namespace cfgpage


// ---- build ----

void TCustomConfigPage::Build() {
  // The order matters for the last step: BuildAttrBuff puts its controls on the pages tsAttr and
  // tsBuff, which BuildSubPages creates.
  BuildHead();
  BuildItems();
  BuildTargets();
  BuildSubPages();
  BuildAttrBuff();
}

// Adds the settings above the target and effect parts. The tab tsCustom itself is not made here,
// and cbbWarrior may already exist on the form.
void TCustomConfigPage::BuildHead() {
  const char* p = "tsCustom";
  F().Add({.name = "edtMagID3", .kind = TCtlKind::Edit, .parent = p,
           .caption = "技能ID：             *  ID>1000，为自定义技能", .enabled = false});
  F().Add({.name = "cbbCMType", .kind = TCtlKind::Combo, .parent = p, .caption = "技能模式：", .value = -1,
           .items = cfgpage::kModes, .onChange = [this] { cbbCMTypeChange(); }});
  for (const cfgpage::THeadCombo& c : cfgpage::kHeadCombos) {
    if (TControl* have = F().Find(c.name)) {  // the warrior switch the form made
      // Just the caption and the items are replaced; the control's parent, value and handlers stay
      // as they were. Adding a second control would leave two with one name, while Load and Save
      // find the combo by name.
      have->caption = c.caption;
      have->items = c.items;
      continue;
    }
    F().Add({.name = c.name, .kind = TCtlKind::Combo, .parent = p, .caption = c.caption, .value = -1, .items = c.items});
  }
  F().Add({.name = "cbbInSafe", .kind = TCtlKind::Combo, .parent = p, .caption = "安全区禁用：", .value = -1,
           .items = cfgpage::kBan});
  F().Add({.name = "cbbInWar", .kind = TCtlKind::Combo, .parent = p, .caption = "攻城区禁用：", .value = -1,
           .items = cfgpage::kBan});
  F().Add({.name = "edtAttRangeID", .kind = TCtlKind::Edit, .parent = p,
           .caption = "自定义攻击范围编号：         （编号在Quarn-工具-自定义技能攻击范围设置）", .text = "0"});
  F().Add({.name = "grpTip", .kind = TCtlKind::Group, .parent = p, .caption = "技能提示"});
  // The three pairs stand in the order success, failure, switch-off, which is also the order of
  // the entries in the stored Tip text.
  for (const auto& [chk, edt, cap] : {std::tuple{"chkSuccessHint", "edtSuccessHint", "释放成功提示"},
                                      std::tuple{"chkFailHint", "edtFailHint", "释放失败提示"},
                                      std::tuple{"chkCloseHint", "edtCloseHint", "技能关闭提示"}}) {
    F().Add({.name = chk, .kind = TCtlKind::Check, .parent = "grpTip", .caption = cap});
    F().Add({.name = edt, .kind = TCtlKind::Edit, .parent = "grpTip", .caption = cap});
  }
}

void TCustomConfigPage::BuildItems() {
  F().Add({.name = "grpItem", .kind = TCtlKind::Group, .parent = "tsCustom", .caption = "释放物品条件"});
  // Row 0 holds the headings and row 1 is an empty line that exists even when there are no
  // conditions. Clear, DeleteGridRow and btnItemOKClick keep to this shape, and value is the
  // selected row.
  F().Add({.name = "gridItem", .kind = TCtlKind::Grid, .parent = "grpItem", .value = 1,
           .cells = {{"穿戴", "物品名称", "数量", "消耗", "持久消耗"}, {"", "", "", "", ""}}});
  F().Add({.name = "btnAddItem", .kind = TCtlKind::Button, .parent = "grpItem", .caption = "增加",
           .onClick = [this] { btnAddItemClick(); }});
  F().Add({.name = "btnDelItem", .kind = TCtlKind::Button, .parent = "grpItem", .caption = "删除",
           .onClick = [this] { btnDelItemClick(); }});
  // The popup sits on the form: it stays open while other skills are shown.
  F().Add({.name = "grpItemAdd", .kind = TCtlKind::Group, .caption = "物品条件", .visible = false});
  const char* g = "grpItemAdd";
  F().Add({.name = "cbbItemParam1", .kind = TCtlKind::Combo, .parent = g, .caption = "物品位置：", .value = -1,
           .items = {"1. 穿戴", "2. 背包"}});
  F().Add({.name = "edtItemName", .kind = TCtlKind::Edit, .parent = g, .caption = "物品名称："});
  F().Add({.name = "edtItemCount", .kind = TCtlKind::Edit, .parent = g, .caption = "物品数量：", .digitsOnly = true});
  // The item index equals the consumption number that Save writes: 0 none, 1 item, 2 durability.
  // The change handler rejects durability for a count above 1.
  F().Add({.name = "cbbItemDecType", .kind = TCtlKind::Combo, .parent = g, .caption = "消耗物品：", .value = -1,
           .items = {"0. 不消耗", "1. 消耗物品", "2. 消耗持久"}, .onChange = [this] { cbbItemDecTypeExit(); }});
  F().Add({.name = "edtItemDuraDec", .kind = TCtlKind::Edit, .parent = g, .caption = "持久消耗：", .digitsOnly = true});
  F().Add({.name = "btnItemOK", .kind = TCtlKind::Button, .parent = g, .caption = "确定",
           .onClick = [this] { btnItemOKClick(); }});
  F().Add({.name = "btnItemCancel", .kind = TCtlKind::Button, .parent = g, .caption = "取消",
           .onClick = [this] { btnItemCancelClick(); }});
}

void TCustomConfigPage::BuildTargets() {
  F().Add({.name = "grpTarget", .kind = TCtlKind::Group, .parent = "tsCustom", .caption = "目标", .visible = false});
  F().Add({.name = "cbbTargetMode", .kind = TCtlKind::Combo, .parent = "grpTarget", .caption = "目标类型：",
           .value = -1, .items = {"0. 单体", "1. 群体范围", "2. 直线", "3. 半月"},
           .onChange = [this] { cbbTargetModeChange(); }});
  // The pages stand in the order of the target types, so the stored type 0 to 3 serves directly as
  // the index in this list.
  F().Add({.name = "pgcTarget", .kind = TCtlKind::PageControl, .parent = "grpTarget",
           .items = {"tsSingle", "tsRange", "tsLine", "tsArc"}});
  auto page = [&](const char* name, const char* caption) {
    F().Add({.name = name, .kind = TCtlKind::Page, .parent = "pgcTarget", .caption = caption, .visible = false});
  };
  // Every edit of the target pages takes digits only.
  auto edit = [&](const char* name, const char* parent, const char* caption, const char* hint = "") {
    F().Add({.name = name, .kind = TCtlKind::Edit, .parent = parent, .caption = caption, .hint = hint, .digitsOnly = true});
  };
  // The combos start without a choice, and the item list is moved because the lambda owns its
  // copy.
  auto combo = [&](const char* name, const char* parent, const char* caption, std::vector<std::string> items) {
    F().Add({.name = name, .kind = TCtlKind::Combo, .parent = parent, .caption = caption, .value = -1,
             .items = std::move(items)});
  };
  const char* kPct = "递增递减：            %";
  page("tsSingle", "单体");
  edit("edtDis", "tsSingle", "攻击距离：");
  edit("edtNum", "tsSingle", "目标数量：", ">1表示会以第一个目标跳转攻击目标数");
  combo("cbbCalc", "tsSingle", "目标递增：", {"0. 伤害不变", "1. 按攻击顺序依次递增", "2. 按攻击顺序依次递减"});
  edit("edtCalc", "tsSingle", kPct);
  page("tsRange", "群体范围");
  edit("edtDis1", "tsRange", "主目标距离：", "0-以自身为中心，1-以主目标为中心");
  edit("edtRange", "tsRange", "范围半径：");
  combo("cbbCalc1", "tsRange", "目标递增：", {"0. 伤害不变", "1. 以中心位置往外依次递增", "2. 以中心位置往外依次递减"});
  edit("edtCalc1", "tsRange", kPct);
  edit("edtMaxCount", "tsRange", "最大个数：");
  page("tsLine", "直线");
  edit("edtDis2", "tsLine", "攻击距离：");
  combo("cbbCalc2", "tsLine", "目标递增：", {"0. 伤害不变", "1. 从近到远依次递增", "2. 从近到远依次递减"});
  edit("edtCalc2", "tsLine", kPct);
  page("tsArc", "半月");
  // The items stand for 3, 5, 7 and 8 cells, and it is the cell count that is stored. LoadTargets
  // and SaveTargets translate between index and count, so all three places change together.
  combo("cbbArc", "tsArc", "攻击数量：",
        {"3. 主目标及两侧3格（传统半月）", "5. 主目标及两侧、自身两侧共5格", "7. 除自身背后外7格", "8. 自身周围8格"});
  combo("cbbCalc3", "tsArc", "目标递增：", {"0. 伤害不变", "1. 从主目标往两侧依次递增", "2. 从主目标往两侧依次递减"});
  edit("edtCalc3", "tsArc", kPct);
}

void TCustomConfigPage::BuildSubPages() {
  std::vector<std::string> names;
  for (const cfgpage::TSubPage& s : cfgpage::SubPages()) names.emplace_back(s.page);
  // The names go in page order, so the page number can be passed to SetActivePage as it is.
  F().Add({.name = "pgcAttr", .kind = TCtlKind::PageControl, .parent = "tsCustom", .items = names});
  for (std::size_t i = 0; i < cfgpage::SubPages().size(); ++i) {
    const cfgpage::TSubPage& s = cfgpage::SubPages()[i];
    F().Add({.name = s.page, .kind = TCtlKind::Page, .parent = "pgcAttr", .caption = s.caption, .visible = false});
    for (const cfgpage::TSubField& f : s.fields) {
      if (f.combo)
        F().Add({.name = f.name, .kind = TCtlKind::Combo, .parent = s.page, .caption = f.caption, .value = -1,
                 .items = f.combo->items});
      else  // digits only, the monster name excepted
        F().Add({.name = f.name, .kind = TCtlKind::Edit, .parent = s.page, .caption = f.caption, .digitsOnly = !f.freeText});
    }
    // Pages below kPgAttr can be emptied field by field; the two list pages get buttons of their
    // own in BuildAttrBuff. The handler captures i by value because the loop variable is gone when
    // the button is pressed.
    if (i < cfgpage::kPgAttr)
      F().Add({.name = "btnClear" + std::to_string(i), .kind = TCtlKind::Button, .parent = s.page,
               .caption = "清空", .onClick = [this, i] { ClearSubPage(i); }});
    // Joins the page's notes into one label with a line break between them; a page without notes
    // gets no label.
    std::string notes;
    for (const std::string& line : cfgpage::SubPageNotes()[i]) notes += (notes.empty() ? "" : "\n") + line;
    if (!notes.empty())
      F().Add({.name = "lblNote" + std::to_string(i), .kind = TCtlKind::Label, .parent = s.page, .caption = notes});
  }
}

// Fills the two list pages and makes the popup for a new attribute row. The catalogue data is not
// needed yet: PrepareAttrList and chkBuffHideNPCClick fetch it later.
void TCustomConfigPage::BuildAttrBuff() {
  const char* a = "tsAttr";
  // Has no caption yet because the text depends on the skill mode; LoadAttrBuff sets it together
  // with the colour.
  F().Add({.name = "lblBuff", .kind = TCtlKind::Label, .parent = a});
  F().Add({.name = "gridAttr", .kind = TCtlKind::Grid, .parent = a, .value = 1,
           .cells = {{"成功几率", "每级增加几率", "属性ID", "属性值", "等级属性值", "基础时长", "等级时长", "飘字特效ID"},
                     std::vector<std::string>(cfgpage::kAttrCols)}});
  F().Add({.name = "btnAddAttr", .kind = TCtlKind::Button, .parent = a, .caption = "增加",
           .onClick = [this] { btnAddAttrClick(); }});
  F().Add({.name = "btnDelAttr", .kind = TCtlKind::Button, .parent = a, .caption = "删除",
           .onClick = [this] { btnDelAttrClick(); }});
  F().Add({.name = "btnClear17", .kind = TCtlKind::Button, .parent = a, .caption = "清空", .onClick = [this] {
             TControl& g = F().At("gridAttr");
             g.cells.resize(1);
             g.cells.emplace_back(cfgpage::kAttrCols);
             // The tails are reset together with the rows. If they stayed, the extra fields of a
             // deleted entry would be written behind the next row added in its place.
             m_attrTails.assign(1, std::string());
             F().MarkChanged("gridAttr");
           }});
  const char* g = "grpAttr";
  // The popup has no parent page, like grpItemAdd, so its visibility does not follow the page
  // whose button opens it. The add handlers keep the two popups from being open together.
  F().Add({.name = g, .kind = TCtlKind::Group, .caption = "Attr属性", .visible = false});
  F().Add({.name = "edtAttrParam1", .kind = TCtlKind::Edit, .parent = g, .caption = cfgpage::kSuccess, .digitsOnly = true});
  F().Add({.name = "edtAttrParam2", .kind = TCtlKind::Edit, .parent = g, .caption = cfgpage::kPerLevel, .digitsOnly = true});
  F().Add({.name = "cbbAttrParam3", .kind = TCtlKind::Combo, .parent = g, .caption = "绑定属性ID：", .value = -1});
  // Takes the combo's place when the attribute sheet is missing: the id typed.
  F().Add({.name = "edtAttrParam3", .kind = TCtlKind::Edit, .parent = g, .caption = "绑定属性ID：", .visible = false});
  // The numbers in the names are the positions in the stored entry. btnAttrOKClick builds the
  // names from them, so they must not be renumbered on their own.
  F().Add({.name = "edtAttrParam4", .kind = TCtlKind::Edit, .parent = g, .caption = "增加属性值：", .digitsOnly = true});
  F().Add({.name = "edtAttrParam5", .kind = TCtlKind::Edit, .parent = g, .caption = "等级增加属性：", .digitsOnly = true});
  F().Add({.name = "edtAttrParam6", .kind = TCtlKind::Edit, .parent = g, .caption = "基础时长：", .digitsOnly = true});
  F().Add({.name = "edtAttrParam7", .kind = TCtlKind::Edit, .parent = g, .caption = "等级增加时长：", .digitsOnly = true});
  F().Add({.name = "edtAttrParam8", .kind = TCtlKind::Edit, .parent = g, .caption = "飘字特效ID：", .digitsOnly = true});
  F().Add({.name = "btnAttrOK", .kind = TCtlKind::Button, .parent = g, .caption = "确定",
           .onClick = [this] { btnAttrOKClick(); }});
  F().Add({.name = "btnAttrCancel", .kind = TCtlKind::Button, .parent = g, .caption = "取消",
           .onClick = [this] { btnAttrCancelClick(); }});

  const char* b = "tsBuff";
  F().Add({.name = "edtBuffKey", .kind = TCtlKind::Edit, .parent = b, .caption = "关键字："});
  F().Add({.name = "chkBuffHideNPC", .kind = TCtlKind::Check, .parent = b, .caption = "隐藏光柱、NPC",
           .onChange = [this] { chkBuffHideNPCClick(); }});
  // Shares the handler of the check box, since both do the same work: rebuild the list from the
  // current key and the current check state.
  F().Add({.name = "btnSearch", .kind = TCtlKind::Button, .parent = b, .caption = "过滤",
           .onClick = [this] { chkBuffHideNPCClick(); }});
  F().Add({.name = "lstBuff", .kind = TCtlKind::List, .parent = b, .caption = "可附加的Buff：", .value = -1});
  F().Add({.name = "lstBuffSelect", .kind = TCtlKind::List, .parent = b, .value = -1});
  F().Add({.name = "btnAddBuff", .kind = TCtlKind::Button, .parent = b, .caption = ">>",
           .onClick = [this] { btnAddBuffClick(); }});
  F().Add({.name = "btnDelBuff", .kind = TCtlKind::Button, .parent = b, .caption = "<<",
           .onClick = [this] { btnDelBuffClick(); }});
  // Empties just the chosen list; the list of available buffs and its filter stay as they are.
  F().Add({.name = "btnClear18", .kind = TCtlKind::Button, .parent = b, .caption = "清空", .onClick = [this] {
             F().At("lstBuffSelect").items.clear();
             F().SetValue("lstBuffSelect", -1);
             F().MarkChanged("lstBuffSelect");
           }});
}

// ---- empty ----

void TCustomConfigPage::ClearSubPage(std::size_t page) {
  // Empties the controls described by the page table. The attribute and buff pages have no fields,
  // so for them nothing happens here and their lists are reset elsewhere. The caption's star and
  // m_tag are left alone.
  for (const cfgpage::TSubField& f : cfgpage::SubPages()[page].fields) {
    if (f.combo)
      F().SetValue(f.name, -1);
    else
      F().SetText(f.name, "");
    F().MarkChanged(f.name);
  }
}

// Brings the page to the state Load builds on: empty fields, hidden sub-pages, plain captions and
// cleared marks. Values that Load does not set for a record, such as those of pages with no stored
// text, would otherwise still show the previous skill.
void TCustomConfigPage::Clear() {
  F().SetText("edtMagID3", "");
  // The name mirrors the basic page's name edit.
  F().SetText("edtMagName3", F().At("edtMagName").text);
  F().SetValue("cbbCMType", -1);
  // The warrior switch keeps its value here. Load sets it for a custom skill, while for a system
  // skill Load returns before that and the switch stays as it was.
  for (const cfgpage::THeadCombo& c : cfgpage::kHeadCombos)
    if (std::string_view(c.name) != "cbbWarrior") F().SetValue(c.name, -1);
  for (const char* c : {"cbbInSafe", "cbbInWar"}) F().SetValue(c, -1);
  F().SetText("edtAttRangeID", "0");
  TControl& items = F().At("gridItem");
  // Cutting down to the heading row and adding one row again removes old entries and leaves the
  // single empty line that the other grid code expects.
  items.cells.resize(1);
  items.cells.emplace_back(5);
  F().MarkChanged("gridItem");
  for (const char* c : {"cbbTargetMode", "cbbCalc", "cbbCalc1", "cbbCalc2", "cbbArc", "cbbCalc3"}) F().SetValue(c, -1);
  for (const char* e : {"edtDis", "edtNum", "edtCalc", "edtDis1", "edtRange", "edtCalc1", "edtMaxCount", "edtDis2",
                        "edtCalc2", "edtCalc3"})
    F().SetText(e, "");
  F().SetVisible("grpTarget", false);
  for (const char* t : {"tsSingle", "tsRange", "tsLine", "tsArc"}) F().SetVisible(t, false);
  for (const char* t : {"chkSuccessHint", "chkFailHint", "chkCloseHint"}) F().SetChecked(t, false);
  for (const char* t : {"edtSuccessHint", "edtFailHint", "edtCloseHint"}) F().SetText(t, "");
  // The sub-pages: emptied, hidden, plain captions.
  for (std::size_t i = 0; i < cfgpage::SubPages().size(); ++i) {
    ClearSubPage(i);
    F().SetVisible(cfgpage::SubPages()[i].page, false);
    F().At(cfgpage::SubPages()[i].page).caption = cfgpage::SubPages()[i].caption;
    F().MarkChanged(cfgpage::SubPages()[i].page);
    // The mark lets the first stored entry of a kind win. Left set, it would make LoadSubPages
    // skip the entries of the next skill for this page.
    m_tag[i] = false;
  }
  TControl& attr = F().At("gridAttr");
  attr.cells.resize(1);
  attr.cells.emplace_back(cfgpage::kAttrCols);
  // One tail for the one empty row: the list runs parallel to the data rows, so the tail of grid
  // row r is at index r - 1.
  m_attrTails.assign(1, std::string());
  F().MarkChanged("gridAttr");
  // Switching the check on (from off) fills the buff list with the key the
  // edit holds now.
  F().SetChecked("chkBuffHideNPC", true);
  F().SetText("edtBuffKey", "");
  F().At("lstBuffSelect").items.clear();
  F().SetValue("lstBuffSelect", -1);
  F().MarkChanged("lstBuffSelect");
}

// Brings the attribute choice of the popup in line with the catalogue. Without a catalogue object
// it returns and leaves both controls as they are.
void TCustomConfigPage::PrepareAttrList() {
  const TAttrDataManager* a = AttrData();
  if (!a) return;
  // A missing sheet: the id is typed.
  const bool typed = a->m_boNoData;
  // Exactly one of the two controls is visible afterwards. btnAttrOKClick looks at the edit's
  // visibility to know which one holds the id, so both calls belong together.
  F().SetVisible("cbbAttrParam3", !typed);
  F().SetVisible("edtAttrParam3", typed);
  std::vector<std::string> items;
  if (!typed)
    for (const auto& e : a->AttrList) items.push_back(std::to_string(e->iAttrID) + "." + e->sAttrName);
  TControl& c = F().At("cbbAttrParam3");
  // An unchanged list is left alone so that the current choice survives. When the list does
  // change, the choice is dropped, because the old index could point to another attribute.
  if (c.items == items) return;
  c.items = std::move(items);
  c.value = -1;
  F().MarkChanged("cbbAttrParam3");
}

// ---- fill ----

void TCustomConfigPage::ShowModePages(int mode) {
  // Shows pages and hides none; hiding is done by Clear, which is why Load runs it first. What
  // gets checked and saved depends on the mode, not on which pages are visible.
  for (std::size_t i : cfgpage::ModePages(mode)) F().SetVisible(cfgpage::SubPages()[i].page, true);
}

void TCustomConfigPage::Mark(std::size_t page) {
  // Builds the caption from the page table and not from the control, so marking a page twice still
  // gives one star.
  F().At(cfgpage::SubPages()[page].page).caption = std::string(cfgpage::SubPages()[page].caption) + "*";
  F().MarkChanged(cfgpage::SubPages()[page].page);
}

namespace cfgpage {

// The item a combo shows for a stored value; -1 when none fits.
std::int64_t ItemOf(const std::vector<int>& values, std::int64_t v) {
  // Turns a stored number into an item index: in kCmbSpace a stored 99 is item 6, while 7 has no
  // item and gives -1.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == v) return static_cast<std::int64_t>(i);
  return -1;
}

// Fills a sub-page's fields from its text by position, the last field
// taking the rest.
void FillFields(TForm& form, const cfgpage::TSubPage& page, const std::string& text, std::size_t& emptied) {
  // The counterpart of PageText. For the push page "2#50#5#1#3" shows item 1, chance 50, 5 per
  // level, item 1 and distance 3. Missing fields come out empty, and `emptied` tells the caller
  // that the text was given up.
  std::string rest = text;
  for (std::size_t i = 0; i < page.fields.size(); ++i) {
    const cfgpage::TSubField& f = page.fields[i];
    const std::string v = i + 1 < page.fields.size() ? cfgpage::TakeField(rest) : rest;
    if (!f.combo) {
      form.SetText(f.name, v);
      continue;
    }
    // A text that is no number counts as -1, which none of the value lists contains, so it is
    // treated like an unknown number.
    std::int64_t item = cfgpage::ItemOf(f.combo->values, cfgpage::NumOr(v, -1));
    if (item < 0 && f.combo->emptiesPage) {
      // Filling stops at once and the caller clears the page. The combos with this flag are the
      // first field of their page, so no later field has been read yet.
      emptied = 1;
      return;
    }
    form.SetValue(f.name, item < 0 ? 0 : item);
  }
}

}  // namespace cfgpage

// Fills the whole page from one record. The order is fixed at both ends: Clear comes first because
// later steps set just what the record holds, and the active page is chosen last, when the visible
// pages are known.
void TCustomConfigPage::Load(const TMagicData& d) {
  Clear();
  // A system skill has no custom settings to edit, so the tab is hidden. Check and Save test the
  // same flag and leave such a record alone.
  if (d.bSys) {
    F().SetVisible("tsCustom", false);
    return;
  }
  F().SetVisible("tsCustom", true);
  const TMagicCustomTable& m = d.MagicCustom;
  const int mode = m.CMType;
  F().SetText("edtMagID3", std::to_string(d.iMagicID));
  // The stored mode counts from 1 and the combo from 0: mode 3 shows item 2, and a mode outside 1
  // to 7 shows no choice.
  F().SetValue("cbbCMType", mode >= 1 && mode <= 7 ? mode - 1 : -1);
  ShowModePages(mode);
  for (const cfgpage::THeadCombo& c : cfgpage::kHeadCombos) {
    // A byte beyond the item list, such as the 255 that Save writes for no choice, shows as no
    // choice.
    const std::uint8_t v = m.*c.field;
    F().SetValue(c.name, v < c.items.size() ? v : -1);
  }
  // Two flags in one text: "1#0" forbids the skill in the safe zone and allows it in the siege
  // zone. Anything other than "1", an empty text included, reads as not forbidden.
  std::string rest = m.UseLimit;
  F().SetValue("cbbInSafe", cfgpage::TakeField(rest) == "1" ? 1 : 0);
  F().SetValue("cbbInWar", rest == "1" ? 1 : 0);
  F().SetText("edtAttRangeID", std::to_string(m.AttRangeID));

  // Item conditions.
  TControl& grid = F().At("gridItem");
  std::size_t row = 1;
  // One entry is position, name, count, consumption type and durability. "1#X#1#2#5" becomes a
  // worn item X, count 1, consuming 5 points of durability.
  for (const std::string& entry : cfgpage::Entries(m.ItemCond, '|')) {
    std::string r = entry;
    // A missing or unreadable position becomes 2, the bag. Each TakeField call shortens r, so
    // these reads have to stay in the order of the stored fields.
    const std::int64_t pos = cfgpage::NumOr(cfgpage::TakeField(r), 2);
    const std::string name = cfgpage::TakeField(r);
    if (name.empty()) continue;
    const std::int64_t count = std::max<std::int64_t>(1, cfgpage::NumOr(cfgpage::TakeField(r), 1));
    std::vector<std::string> cells = {pos == 1 ? cfgpage::kWorn : cfgpage::kBag, name, std::to_string(count), cfgpage::kUseNone, ""};
    // The consumption as the server's loader takes it: a missing, unknown
    // or bad type consumes the item.
    std::int64_t use = r.empty() ? cfgpage::kUseTypeDefault : cfgpage::NumOr(cfgpage::TakeField(r), cfgpage::kUseTypeDefault);
    // A readable number outside 0 to 2 is replaced here; NumOr has already replaced a text that is
    // no number.
    if (use < cfgpage::kUseTypeNone || use > cfgpage::kUseTypeDura) use = cfgpage::kUseTypeDefault;
    if (use == cfgpage::kUseTypeItem) {
      cells[3] = cfgpage::kUseItem;
    } else if (use == cfgpage::kUseTypeDura) {
      cells[3] = cfgpage::kUseDura;
      // By now r holds just the last field. A missing, unreadable, zero or negative durability is
      // shown as 1.
      cells[4] = std::to_string(std::max<std::int64_t>(1, cfgpage::NumOr(r, 1)));
    }
    // The first entry goes into the empty row left by Clear, and rows are added from the second
    // one on. Skipped entries do not advance row, so no gaps appear.
    if (row >= grid.cells.size()) grid.cells.emplace_back(5);
    grid.cells[row++] = std::move(cells);
  }
  F().MarkChanged("gridItem");

  // A recall skill has no target settings, so the target texts are left unread; SaveTargets writes
  // none for this mode either.
  if (mode != cfgpage::kRecallMode) LoadTargets(d);

  // Hints: success, failure, switch-off.
  const char* const edits[] = {"edtSuccessHint", "edtFailHint", "edtCloseHint"};
  const char* const checks[] = {"chkSuccessHint", "chkFailHint", "chkCloseHint"};
  const std::vector<std::string> tips = cfgpage::Entries(m.Tip, '|');
  // Entries beyond the third are ignored because there are three pairs of controls; missing ones
  // keep the empty state from Clear.
  for (std::size_t i = 0; i < tips.size() && i < 3; ++i) {
    std::string r = tips[i];
    // TakeField removes the text and leaves the flag in r, so the check box must be set after the
    // edit. "done#1" gives the text "done" with the box on.
    F().SetText(edits[i], cfgpage::TakeField(r));
    F().SetChecked(checks[i], r == "1");
  }

  LoadSubPages(d, mode);
  LoadAttrBuff(d, mode);
  // Opens the first visible effect page, so the active page belongs to the skill just loaded.
  for (std::size_t i = 0; i < cfgpage::SubPages().size(); ++i)
    if (F().At(cfgpage::SubPages()[i].page).visible) {
      F().SetActivePage("pgcAttr", static_cast<int>(i));
      break;
    }
}

void TCustomConfigPage::LoadTargets(const TMagicData& d) {
  const TMagicCustomTable& m = d.MagicCustom;
  F().SetVisible("grpTarget", true);
  // A type above 3 shows no choice, and the switch below then treats the record as single target,
  // page 0.
  F().SetValue("cbbTargetMode", m.TargetType <= 3 ? m.TargetType : -1);
  // Replaces a negative number by "0" and passes other texts through as stored. A text that is no
  // number counts as 0 for this test and so stays visible as it is.
  auto nonNeg = [](const std::string& s) { return cfgpage::NumOr(s, 0) < 0 ? std::string("0") : s; };
  // Mode and percentage of the line, arc and single pages.
  auto modePct = [&](const char* combo, const char* edit, const std::string& modeText, const std::string& pct) {
    // An increase or decrease counts only with a percentage of at least 1. "1" with "10" shows
    // item 1 and 10, while "1" with "0" shows item 0 and does not touch the edit.
    const std::int64_t mode = cfgpage::NumOr(modeText, 0);
    if ((mode == 1 || mode == 2) && cfgpage::NumOr(pct, 0) >= 1) {
      F().SetValue(combo, mode);
      F().SetText(edit, pct);
    } else {
      F().SetValue(combo, 0);
    }
  };
  int page = 0;
  std::string r;
  switch (m.TargetType) {
    case 1: {
      page = 1;
      r = m.RangeParam;
      // The declarations are evaluated from left to right, which gives distance and then radius.
      // In "1#3#2#10#5" they are 1 and 3, followed by change mode 2, 10 percent and at most 5
      // targets.
      const std::int64_t dis = cfgpage::NumOr(cfgpage::TakeField(r), 0), range = cfgpage::NumOr(cfgpage::TakeField(r), 0);
      F().SetText("edtDis1", std::to_string(std::max<std::int64_t>(0, dis)));
      F().SetText("edtRange", std::to_string(std::max<std::int64_t>(0, range)));
      const std::int64_t calc = cfgpage::NumOr(cfgpage::TakeField(r), -1);
      F().SetValue("cbbCalc1", calc >= 0 && calc <= 2 ? calc : -1);
      const std::string pct = cfgpage::TakeField(r);
      // Reads the combo set just above, so the order of these lines matters. With no change or no
      // choice the percentage is shown as 0, whatever was stored.
      F().SetText("edtCalc1", F().At("cbbCalc1").value <= 0 ? std::string("0") : nonNeg(pct));
      F().SetText("edtMaxCount", nonNeg(r));
      break;
    }
    case 2: {
      page = 2;
      r = m.LineParam;
      F().SetText("edtDis2", nonNeg(cfgpage::TakeField(r)));
      const std::string mode = cfgpage::TakeField(r);
      // After distance and mode have been taken, r is the percentage. The stored text may end
      // after the distance; both parts are then empty and the combo shows item 0.
      modePct("cbbCalc2", "edtCalc2", mode, r);
      break;
    }
    case 3: {
      page = 3;
      r = m.ArcParam;
      const std::int64_t cells = cfgpage::NumOr(cfgpage::TakeField(r), 3);
      // Turns the cell count into the combo's index: 5 gives 1, 7 gives 2, 8 gives 3, and other
      // numbers fall back to the three-cell arc. SaveTargets holds the reverse table.
      F().SetValue("cbbArc", cells == 5 ? 1 : cells == 7 ? 2 : cells == 8 ? 3 : 0);
      const std::string mode = cfgpage::TakeField(r);
      modePct("cbbCalc3", "edtCalc3", mode, r);
      break;
    }
    default: {
      // Handles single target and the types without a page. SaveTargets writes just the distance
      // when the count is 1, so a missing count is normal here and is shown as 1.
      r = m.SingleParam;
      const std::string dis = cfgpage::TakeField(r), num = cfgpage::TakeField(r);
      F().SetText("edtDis", cfgpage::NumOr(dis, 0) > 0 ? dis : std::string("1"));
      F().SetText("edtNum", cfgpage::NumOr(num, 0) > 0 ? num : std::string("1"));
      const std::string mode = cfgpage::TakeField(r);
      modePct("cbbCalc", "edtCalc", mode, r);
      break;
    }
  }
  // The page number is the index into the page control's list, so the page made visible and the
  // one made active are the same.
  F().SetVisible(F().At("pgcTarget").items[static_cast<std::size_t>(page)], true);
  F().SetActivePage("pgcTarget", page);
}

void TCustomConfigPage::LoadSubPages(const TMagicData& d, int mode) {
  TMagicCustomTable m = d.MagicCustom;  // a copy: cfgpage::SubText hands out members
  for (std::size_t i = 0; i < cfgpage::kPgAttr; ++i) {
    if (!cfgpage::ModeHas(mode, i)) continue;
    const cfgpage::TSubPage& s = cfgpage::SubPages()[i];
    // Pages with a kind number share their text with other pages, so they cannot be filled from
    // the whole text by position.
    if (s.kind != 0) continue;  // the kind texts below
    const std::string& text = *cfgpage::SubText(m, s.text);
    // The map event page gets its star even when its text is empty, unlike the other pages,
    // because saving writes it whenever the mode includes it.
    if (i == cfgpage::kPgMapEvent) {
      if (!text.empty()) {
        std::size_t emptied = 0;
        cfgpage::FillFields(F(), s, text, emptied);
      }
      Mark(i);
      continue;
    }
    if (text.empty()) continue;
    std::size_t emptied = 0;
    cfgpage::FillFields(F(), s, text, emptied);
    if (emptied) ClearSubPage(i);  // a mode with no item shows no values
    Mark(i);
  }
  // The pages with a kind number, 1 to 9, are listed in kModePages for modes 1 and 5 alone. A new
  // mode that uses them has to be added here as well.
  if (mode != 1 && mode != 5) return;
  for (cfgpage::TSubText t : {cfgpage::TSubText::Poison, cfgpage::TSubText::Effect, cfgpage::TSubText::Suck}) {
    for (const std::string& entry : cfgpage::Entries(*cfgpage::SubText(m, t), '|')) {
      if (entry.empty()) continue;
      std::string r = entry;
      // Taking the kind off leaves r in the form FillFields expects. In the poison text
      // "1#30#5|2#40#5" the first entry fills the green page with 30 and 5, the second the red one
      // with 40 and 5.
      const std::int64_t kind = cfgpage::NumOr(cfgpage::TakeField(r), -1);
      for (std::size_t i = 0; i < cfgpage::kPgAttr; ++i) {
        const cfgpage::TSubPage& s = cfgpage::SubPages()[i];
        // Matches text and kind, and skips a page that is already filled. A second entry of the
        // same kind therefore finds no page and is ignored.
        if (s.text != t || s.kind != kind || m_tag[i]) continue;
        std::size_t emptied = 0;
        cfgpage::FillFields(F(), s, r, emptied);
        m_tag[i] = true;
        Mark(i);
        break;
      }
    }
  }
}

void TCustomConfigPage::LoadAttrBuff(const TMagicData& d, int mode) {
  // The attribute and buff pages occur together in kModePages, so one test covers both lists.
  // SaveSubPages relies on the same pairing.
  if (!cfgpage::ModeHas(mode, cfgpage::kPgAttr)) return;
  // Modes 1 and 5 are the damage modes, where the attributes are presented as a reduction on the
  // target; the other modes with this page present them as a gain.
  const bool weaken = mode == 1 || mode == 5;
  TControl& lbl = F().At("lblBuff");
  lbl.caption = weaken ? "当前技能会削弱目标属性" : "当前技能会增强目标属性";
  lbl.color = weaken ? cfgpage::kRed : cfgpage::kBlue;
  F().MarkChanged("lblBuff");

  const TAttrDataManager* attrs = AttrData();
  TControl& grid = F().At("gridAttr");
  std::size_t row = 1;
  for (const std::string& entry : cfgpage::Entries(d.MagicCustom.AttrParam, '|')) {
    if (entry.empty()) continue;
    std::string r = entry;
    std::vector<std::string> cells(cfgpage::kAttrCols);
    // An entry is chance, chance per level, attribute id and then five more values. The grid
    // columns have the same order, so column numbers equal field positions.
    cells[0] = cfgpage::TakeField(r);
    cells[1] = cfgpage::TakeField(r);
    const std::string id = cfgpage::TakeField(r);
    // The catalogue's entry (the id itself when the sheet is missing; an
    // unknown id shows nothing and is dropped at the next save).
    if (attrs && attrs->m_boNoData)
      cells[2] = id;
    else if (const TAttrData* a = attrs ? attrs->GetAttr(static_cast<std::int32_t>(cfgpage::NumOr(id, 0))) : nullptr)
      cells[2] = std::to_string(a->iAttrID) + "." + a->sAttrName;
    for (std::size_t c = 3; c <= 7; ++c) cells[c] = cfgpage::TakeField(r);
    if (row >= grid.cells.size()) grid.cells.emplace_back(cfgpage::kAttrCols);
    // Sized to the number of rows so far, so that index row - 1 exists. A skipped entry adds
    // neither a row nor a tail, which keeps the two in step.
    m_attrTails.resize(row);
    // Whatever follows the eighth field has no column. It is kept here and added again on saving:
    // an entry with ten fields leaves two of them in the tail.
    m_attrTails[row - 1] = r;
    grid.cells[row++] = std::move(cells);
  }
  F().MarkChanged("gridAttr");
  if (row > 1) Mark(cfgpage::kPgAttr);

  const TBuffDataManager* buffs = BuffData();
  TControl& sel = F().At("lstBuffSelect");
  for (const std::string& id : cfgpage::Entries(d.MagicCustom.BuffParam, '#')) {
    if (id.empty()) continue;
    const auto n = cfgpage::Num(id);
    // Text that is no number is skipped, and so is an id that the buff catalogue does not have.
    // The list holds "id.name" entries, and Save takes the ids from them.
    if (!n) continue;
    if (const TBuffData* b = buffs ? buffs->GetBuff(static_cast<std::int32_t>(*n)) : nullptr)
      sel.items.push_back(std::to_string(b->iBuffID) + "." + b->sBuffName);
  }
  F().MarkChanged("lstBuffSelect");
  if (!sel.items.empty()) Mark(cfgpage::kPgBuff);
}

// ---- check ----

bool TCustomConfigPage::Check(const TMagicData& d, std::string& why) {
  // Looks at what Save would write for the chosen mode and stops at the first problem, with the
  // place in `why`. It changes neither the record nor the controls.
  if (d.bSys) return true;
  auto refuse = [&](const std::string& where, const char* what) {
    why = std::string(cfgpage::kPage) + "：" + where + what;
    return false;
  };
  const char* const kNotNumber = " 不是有效的数值";
  const char* const kBadText = " 不能含有控制字符、\"#\"或\"|\"";
  auto cap = [&](const std::string& name) { return std::string(cfgpage::CfgTrim(F().At(name).caption)); };
  // An empty edit passes, since an empty field is allowed in the stored texts; a typed text has to
  // be a number.
  auto number = [&](const std::string& name) { return cfgpage::CfgTrim(F().At(name).text).empty() || cfgpage::Num(F().At(name).text); };
  if (!number("edtAttRangeID")) return refuse(cap("edtAttRangeID"), kNotNumber);
  for (const char* e : {"edtSuccessHint", "edtFailHint", "edtCloseHint"})
    if (cfgpage::BadText(F().At(e).text)) return refuse(cap(e), kBadText);
  const auto& items = F().At("gridItem").cells;
  for (std::size_t r = 1; r < items.size(); ++r) {
    const auto& row = items[r];
    // Skips the same rows as Save does. If the two tests differ, a row could be refused that is
    // never written, or written without having been checked.
    if (row.size() < 5 || cfgpage::CfgTrim(row[1]).empty()) continue;
    // The place is given as grid row and column, the column counted from 0: "释放物品条件:2:1" means the
    // name in the second data row.
    const std::string at = "释放物品条件:" + std::to_string(r) + ":";
    if (cfgpage::BadText(row[1])) return refuse(at + "1", kBadText);
    // An empty count or durability is written empty and reads as 1.
    if (!cfgpage::CfgTrim(row[2]).empty() && !cfgpage::Num(row[2])) return refuse(at + "2", kNotNumber);
    // The durability cell is tested just for rows that consume durability, because Save leaves it
    // out for the other types.
    if (row[3] == cfgpage::kUseDura && !cfgpage::CfgTrim(row[4]).empty() && !cfgpage::Num(row[4])) return refuse(at + "4", kNotNumber);
  }
  const std::int64_t modeItem = F().At("cbbCMType").value;
  // A row without a mode is skipped by the server's custom magic loader:
  // the skill would be saved and then never cast.
  if (modeItem < 0) return refuse(cap("cbbCMType"), " 未选择");
  const int mode = static_cast<int>(modeItem) + 1;
  if (mode != cfgpage::kRecallMode) {
    // Gathers the edits of the chosen target type alone. The other target pages may hold
    // leftovers, but SaveTargets does not write them.
    std::vector<const char*> edits;
    switch (F().At("cbbTargetMode").value) {
      case 1: edits = {"edtDis1", "edtRange", "edtCalc1", "edtMaxCount"}; break;
      case 2: edits = {"edtDis2", "edtCalc2"}; break;
      case 3: edits = {"edtCalc3"}; break;
      default:
        // The count is read as a whole number: an empty one is refused too.
        if (!cfgpage::Num(F().At("edtNum").text)) return refuse("目标-" + cap("edtNum"), kNotNumber);
        edits = {"edtDis", "edtCalc"};
        break;
    }
    for (const char* e : edits)
      if (!number(e)) return refuse("目标-" + cap(e), kNotNumber);
  }
  // Checks the pages of the chosen mode, hidden or not. Text on other pages is not looked at
  // because it is not saved.
  for (std::size_t i : cfgpage::ModePages(mode)) {
    const cfgpage::TSubPage& s = cfgpage::SubPages()[i];
    for (const cfgpage::TSubField& f : s.fields) {
      // A combo can hold nothing but an item or no choice, and FieldText has a stored value for
      // both, so there is nothing to refuse.
      if (f.combo) continue;
      const std::string where = std::string(s.caption) + "-" + cap(f.name);
      if (f.freeText ? cfgpage::BadText(F().At(f.name).text) : !number(f.name))
        return refuse(where, f.freeText ? kBadText : kNotNumber);
    }
  }
  if (cfgpage::ModeHas(mode, cfgpage::kPgAttr)) {
    const auto& attr = F().At("gridAttr").cells;
    for (std::size_t r = 1; r < attr.size(); ++r) {
      const auto& row = attr[r];
      // The same test as in SaveSubPages: a row with neither chance is not written, so its other
      // cells are not checked.
      if (row.size() < cfgpage::kAttrCols || (row[0].empty() && row[1].empty())) continue;
      const std::string at = "Attr属性:" + std::to_string(r) + ":";
      // Column 2 is left out because it holds an "id.name" entry and not a bare number; it gets
      // the separator test below.
      for (std::size_t c : {0u, 1u, 3u, 4u, 5u, 6u, 7u})
        if (!cfgpage::CfgTrim(row[c]).empty() && !cfgpage::Num(row[c])) return refuse(at + std::to_string(c), kNotNumber);
      if (cfgpage::BadText(row[2])) return refuse(at + "2", kBadText);
    }
  }
  return true;
}

// ---- read back ----

namespace cfgpage {

std::string FieldText(TForm& form, const cfgpage::TSubField& f) {
  if (!f.combo) return std::string(cfgpage::CfgTrim(form.At(f.name).text));
  const std::int64_t item = form.At(f.name).value;
  if (item < 0 || item >= static_cast<std::int64_t>(f.combo->values.size())) return f.combo->none;
  return std::to_string(f.combo->values[static_cast<std::size_t>(item)]);
}

std::string PageText(TForm& form, const cfgpage::TSubPage& s) {
  std::string out;
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    // The separator is written for empty fields too, since FillFields finds the fields by
    // position: five edits with just the first set to 50 give "50####".
    if (i) out += '#';
    out += cfgpage::FieldText(form, s.fields[i]);
  }
  return out;
}

// A page is written when its success or per-level chance is set.
bool ChanceSet(TForm& form, const cfgpage::TSubPage& s) {
  if (s.chance < 0) return true;
  // Relies on the per-level chance standing directly behind the success chance in the field list,
  // so c + 1 exists for every page with a chance of 0 or more.
  const auto c = static_cast<std::size_t>(s.chance);
  return !cfgpage::CfgTrim(form.At(s.fields[c].name).text).empty() || !cfgpage::CfgTrim(form.At(s.fields[c + 1].name).text).empty();
}

}  // namespace cfgpage

// Writes the controls into the record, replacing the texts. The mode is stored before SaveTargets
// runs, because that method reads it from the record.
void TCustomConfigPage::Save(TMagicData& d) {
  if (d.bSys) return;
  TMagicCustomTable& m = d.MagicCustom;
  m.MagID = d.iMagicID;
  m.MagName = d.Magic.MagName;
  const std::int64_t modeItem = F().At("cbbCMType").value;
  // The item index plus 1. No choice would give 0, a mode without effect pages; Check refuses that
  // case beforehand.
  m.CMType = static_cast<std::uint8_t>(modeItem + 1);
  const int mode = m.CMType;
  for (const cfgpage::THeadCombo& c : cfgpage::kHeadCombos) {
    const std::int64_t v = F().At(c.name).value;
    m.*c.field = v < 0 ? cfgpage::kNoChoice : static_cast<std::uint8_t>(v);
  }
  m.UseLimit = std::to_string(F().At("cbbInSafe").value) + "#" + std::to_string(F().At("cbbInWar").value);
  m.AttRangeID = static_cast<std::int32_t>(cfgpage::NumOr(F().At("edtAttRangeID").text, 0));

  std::string cond;
  const auto& items = F().At("gridItem").cells;
  // Row 0 is the heading. The entries are joined in grid order with '|' between them, so skipped
  // rows leave no empty entries behind.
  for (std::size_t r = 1; r < items.size(); ++r) {
    const auto& row = items[r];
    if (row.size() < 5 || cfgpage::CfgTrim(row[1]).empty()) continue;
    if (!cond.empty()) cond += '|';
    // Writes position, name and count; the consumption follows below. Three pieces of X from the
    // bag that are used up become "2#X#3#1".
    cond += std::string(row[0] == cfgpage::kWorn ? "1" : "2") + "#" + row[1] + "#" + std::string(cfgpage::CfgTrim(row[2]));
    // Every type written: the server's loader consumes the item when the type is missing.
    if (row[3] == cfgpage::kUseItem)
      cond += "#1";
    else if (row[3] == cfgpage::kUseDura)
      cond += "#2#" + std::string(cfgpage::CfgTrim(row[4]));
    else
      cond += "#0";
  }
  m.ItemCond = cond;

  SaveTargets(d);

  const char* const edits[] = {"edtSuccessHint", "edtFailHint", "edtCloseHint"};
  const char* const checks[] = {"chkSuccessHint", "chkFailHint", "chkCloseHint"};
  bool any = false;
  // If all three hints are empty, the whole text stays empty. As soon as one is set, all three are
  // written so that each keeps its position: a failure hint alone gives "#0|text#1|#0" with its
  // box on.
  for (const char* e : edits) any = any || !cfgpage::CfgTrim(F().At(e).text).empty();
  m.Tip.clear();
  if (any)
    for (std::size_t i = 0; i < 3; ++i)
      m.Tip += std::string(i ? "|" : "") + F().At(edits[i]).text + (F().At(checks[i]).value ? "#1" : "#0");

  SaveSubPages(d, mode);
}

void TCustomConfigPage::SaveTargets(TMagicData& d) {
  TMagicCustomTable& m = d.MagicCustom;
  // All four texts are emptied first, so the record ends up with just the text of the chosen type
  // and keeps nothing from an earlier one.
  m.SingleParam.clear();
  m.RangeParam.clear();
  m.LineParam.clear();
  m.ArcParam.clear();
  if (m.CMType == cfgpage::kRecallMode) return;  // the stored target type stays
  const std::int64_t type = F().At("cbbTargetMode").value;
  // No choice is stored as 255, which leads to the default branch below, the same branch
  // LoadTargets takes for it.
  m.TargetType = type < 0 ? cfgpage::kNoChoice : static_cast<std::uint8_t>(type);
  auto text = [&](const char* e) { return std::string(cfgpage::CfgTrim(F().At(e).text)); };
  // Returns the end of a target text with its leading '#', or nothing without a change. Distance 5
  // with increase 1 and 10 percent gives "5#1#10"; without an increase it is just "5".
  auto modePct = [&](const char* combo, const char* edit) {
    const std::int64_t mode = F().At(combo).value;
    return mode > 0 ? "#" + std::to_string(mode) + "#" + text(edit) : std::string();
  };
  switch (m.TargetType) {
    case 1:
      // The range text is written with all five fields, because the target limit stands last and
      // is found by its position.
      m.RangeParam = text("edtDis1") + "#" + text("edtRange") + "#" + std::to_string(F().At("cbbCalc1").value) + "#" +
                     text("edtCalc1") + "#" + text("edtMaxCount");
      break;
    case 2: m.LineParam = text("edtDis2") + modePct("cbbCalc2", "edtCalc2"); break;
    case 3: {
      // The cell counts in the order of the cbbArc items; with no choice the count stays empty and
      // LoadTargets reads it as 3.
      static const char* const kCells[] = {"3", "5", "7", "8"};
      const std::int64_t arc = F().At("cbbArc").value;
      m.ArcParam = std::string(arc >= 0 && arc <= 3 ? kCells[arc] : "") + modePct("cbbCalc3", "edtCalc3");
      break;
    }
    default: {
      const std::int64_t count = cfgpage::NumOr(F().At("edtNum").text, 1);
      m.SingleParam = text("edtDis");
      // Count and change make sense only with more than one target, so a count of 1 stores the
      // distance alone. Distance 7, count 3, decrease 2 and 20 percent give "7#3#2#20".
      if (count > 1) m.SingleParam += "#" + std::to_string(count) + modePct("cbbCalc", "edtCalc");
      break;
    }
  }
}

void TCustomConfigPage::SaveSubPages(TMagicData& d, int mode) {
  TMagicCustomTable& m = d.MagicCustom;
  // Needed because the loop below appends to the shared texts: without it each save would add its
  // entries to the old ones. It also removes the texts of pages that the new mode does not have.
  for (std::size_t i = 0; i < cfgpage::SubPages().size(); ++i) cfgpage::SubText(m, cfgpage::SubPages()[i].text)->clear();
  for (std::size_t i : cfgpage::ModePages(mode)) {
    const cfgpage::TSubPage& s = cfgpage::SubPages()[i];
    if (i >= cfgpage::kPgAttr) continue;
    std::string& out = *cfgpage::SubText(m, s.text);
    if (s.text == cfgpage::TSubText::Recall) {
      // Without a monster name there is nothing to summon, so the text stays empty even when
      // levels are typed.
      if (!cfgpage::CfgTrim(F().At(s.fields[0].name).text).empty()) out = cfgpage::PageText(F(), s);
      continue;
    }
    // A page with both chances empty counts as unused, and its other fields are not stored.
    if (!cfgpage::ChanceSet(F(), s)) continue;
    if (s.kind == 0) {
      out = cfgpage::PageText(F(), s);
      continue;
    }
    // Pages with a shared text append their entries in page order, each led by its kind number:
    // green and red poison give "1#...|2#...".
    if (!out.empty()) out += '|';
    out += std::to_string(s.kind) + "#" + cfgpage::PageText(F(), s);
  }
  // Modes without the attribute page leave here; their attribute and buff texts were already
  // emptied above.
  if (!cfgpage::ModeHas(mode, cfgpage::kPgAttr)) return;
  std::string attr;
  for (std::size_t r = 1; r < F().At("gridAttr").cells.size(); ++r) {
    const auto& row = F().At("gridAttr").cells[r];
    if (row.size() < cfgpage::kAttrCols || (row[0].empty() && row[1].empty())) continue;
    // Stores the id and drops the name, so "12.name" is written as 12 and renaming an attribute in
    // the catalogue does not affect saved skills.
    const std::int64_t id = cfgpage::IdBeforePoint(row[2]);
    if (id < 0) continue;  // no attribute
    if (!attr.empty()) attr += '|';
    attr += std::string(cfgpage::CfgTrim(row[0])) + "#" + std::string(cfgpage::CfgTrim(row[1])) + "#" + std::to_string(id);
    for (std::size_t c = 3; c <= 7; ++c) attr += "#" + std::string(cfgpage::CfgTrim(row[c]));
    // Grid row r belongs to tail r - 1. The size test covers a tail list shorter than the grid, in
    // which case nothing is added.
    const std::string tail = r - 1 < m_attrTails.size() ? m_attrTails[r - 1] : std::string();
    if (!tail.empty()) attr += "#" + tail;
  }
  m.AttrParam = attr;
  std::string buffs;
  for (const std::string& e : F().At("lstBuffSelect").items) {
    // Entries are made as "id.name", so one without a point did not come from the catalogue and is
    // left out.
    if (e.find('.') == std::string::npos) continue;
    const std::int64_t id = cfgpage::IdBeforePoint(e);
    if (id < 0) continue;
    if (!buffs.empty()) buffs += '#';
    buffs += std::to_string(id);
  }
  m.BuffParam = buffs;
}

// ---- handlers ----

void TCustomConfigPage::cbbCMTypeChange() {
  const std::int64_t item = F().At("cbbCMType").value;
  // No choice becomes mode 0, which has no pages, so ShowModePages then does nothing.
  const int mode = item < 0 ? 0 : static_cast<int>(item) + 1;
  ShowModePages(mode);
  F().SetVisible("grpTarget", mode != 3 && mode != 7);
}

void TCustomConfigPage::cbbTargetModeChange() {
  const std::int64_t type = F().At("cbbTargetMode").value;
  const int page = type < 0 || type > 3 ? 0 : static_cast<int>(type);
  const TControl& pgc = F().At("pgcTarget");
  // Returns when the wanted page is already active and visible, which avoids hiding and showing it
  // again. The visibility is tested too because Clear hides the pages without changing the active
  // one.
  if (pgc.value == page && F().At(pgc.items[static_cast<std::size_t>(page)]).visible) return;
  for (const std::string& p : pgc.items) F().SetVisible(p, false);
  F().SetVisible(pgc.items[static_cast<std::size_t>(page)], true);
  F().SetActivePage("pgcTarget", page);
}

void TCustomConfigPage::btnAddItemClick() {
  // Just one popup may be open at a time; btnAddAttrClick makes the matching test against
  // grpItemAdd.
  if (F().At("grpAttr").visible) {
    F().ShowMessage(kMagicInfoCaption, cfgpage::kOtherPopupOpen);
    return;
  }
  // Confirming hides the popup but leaves its values in place, so the fields are emptied here
  // before it opens again. Cancelling also hides the popup, which is why it is shown afterwards.
  btnItemCancelClick();
  F().SetVisible("grpItemAdd", true);
}

void TCustomConfigPage::btnItemCancelClick() {
  for (const char* c : {"cbbItemParam1", "cbbItemDecType"}) F().SetValue(c, -1);
  for (const char* e : {"edtItemName", "edtItemCount", "edtItemDuraDec"}) F().SetText(e, "");
  F().SetVisible("grpItemAdd", false);
}

void TCustomConfigPage::btnItemOKClick() {
  const std::string name = F().At("edtItemName").text;
  // Without a name nothing is added and the popup stays open with the values already typed.
  if (cfgpage::CfgTrim(name).empty()) return;
  TControl& grid = F().At("gridItem");
  // The row count before adding is the index of the row about to be added. When the grid holds
  // just the empty line, that line is used instead, so no blank row stays at the top.
  std::size_t row = grid.cells.size();
  if (grid.cells.size() == 2 && grid.cells[1][0].empty())
    row = 1;
  else
    grid.cells.emplace_back(5);
  const std::string count = F().At("edtItemCount").text;
  const std::int64_t use = F().At("cbbItemDecType").value;
  // Anything but the first position item, no choice included, means the bag. An empty count
  // becomes 1, and the durability is kept just for the type that uses it.
  grid.cells[row] = {F().At("cbbItemParam1").value == 0 ? cfgpage::kWorn : cfgpage::kBag, name, count.empty() ? "1" : count,
                     use == 1 ? cfgpage::kUseItem : use == 2 ? cfgpage::kUseDura : cfgpage::kUseNone,
                     use == 2 ? F().At("edtItemDuraDec").text : std::string()};
  F().MarkChanged("gridItem");
  F().SetVisible("grpItemAdd", false);
}

void TCustomConfigPage::cbbItemDecTypeExit() {
  if (F().At("cbbItemDecType").value == 2 && cfgpage::NumOr(F().At("edtItemCount").text, 0) > 1) {
    F().ShowMessage(kMagicInfoCaption, cfgpage::kNoDuraForMany);
    // The value 0 no longer meets the test above, so the message cannot come up a second time
    // through this change.
    F().SetValue("cbbItemDecType", 0);
  }
}

namespace cfgpage {

// Drops the selected row (whole, with what rides along in `extra`, one
// entry per row); a grid left with one row keeps it, emptied.
void DeleteGridRow(TForm& form, const char* name, std::size_t columns, std::vector<std::string>* extra = nullptr) {
  TControl& g = form.At(name);
  // With the heading and at most one data row left, the row is emptied instead of removed, so the
  // grid keeps the line that the add handlers look for.
  if (g.cells.size() <= 2) {
    g.cells.resize(1);
    g.cells.emplace_back(columns);
    if (extra) extra->assign(1, std::string());
  } else {
    // The selected row is forced into the data rows: 0 or less deletes row 1 and a number past the
    // end deletes the last row. The heading can therefore not be removed.
    const std::size_t r = std::clamp<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(1, g.value)), 1,
                                                  g.cells.size() - 1);
    g.cells.erase(g.cells.begin() + static_cast<std::ptrdiff_t>(r));
    if (extra) {
      // Counting the heading, the new grid size equals the old number of data rows, so the entry
      // to erase exists. With three data rows and row 2 deleted, the tails are sized to 3 and
      // index 1 is erased, leaving two.
      extra->resize(g.cells.size());  // one more than the rows left
      extra->erase(extra->begin() + static_cast<std::ptrdiff_t>(r - 1));
    }
    // If the last row was deleted, the selection moves up to the new last row; otherwise it stays
    // and now points to the row that moved up.
    if (g.value >= static_cast<std::int64_t>(g.cells.size())) g.value = static_cast<std::int64_t>(g.cells.size()) - 1;
  }
  form.MarkChanged(name);
}

}  // namespace cfgpage

void TCustomConfigPage::btnDelItemClick() { cfgpage::DeleteGridRow(F(), "gridItem", 5); }

void TCustomConfigPage::btnAddAttrClick() {
  if (F().At("grpItemAdd").visible) {
    F().ShowMessage(kMagicInfoCaption, cfgpage::kOtherPopupOpen);
    return;
  }
  btnAttrCancelClick();
  F().SetVisible("grpAttr", true);
}

void TCustomConfigPage::btnAttrCancelClick() {
  // The loop covers the typed id edtAttrParam3 as well; the combo with the same number is reset on
  // its own below.
  for (int i = 1; i <= 8; ++i) F().SetText("edtAttrParam" + std::to_string(i), "");
  F().SetValue("cbbAttrParam3", -1);
  F().SetVisible("grpAttr", false);
}

void TCustomConfigPage::btnAttrOKClick() {
  auto text = [&](int i) { return F().At("edtAttrParam" + std::to_string(i)).text; };
  std::string attr;
  // PrepareAttrList shows either the edit or the combo, and the visible one supplies the id. A
  // combo without a choice leaves attr empty, which ends the handler below.
  if (F().At("edtAttrParam3").visible) {
    attr = std::string(cfgpage::CfgTrim(text(3)));
  } else {
    const TControl& c = F().At("cbbAttrParam3");
    if (c.value >= 0 && c.value < static_cast<std::int64_t>(c.items.size()))
      attr = std::string(cfgpage::CfgTrim(c.items[static_cast<std::size_t>(c.value)]));
  }
  // The entry must start with an id and must not contain a separator. If it fails, nothing is
  // added and the popup stays open for a correction.
  if (attr.empty() || cfgpage::IdBeforePoint(attr) < 0 || cfgpage::BadText(attr)) return;
  // Indexed by the number in the control name, so v[4] belongs to edtAttrParam4; the places 0, 3
  // and 8 stay unused.
  std::int64_t v[9] = {};
  for (int i : {1, 2, 4, 5, 6, 7}) v[i] = cfgpage::NumOr(text(i), 0);
  // Chance, value and duration each consist of a base and an amount per level, and one of the two
  // must differ from 0. A chance of 0 with 5 per level passes; a duration of 0 and 0 does not.
  if ((v[1] == 0 && v[2] == 0) || (v[4] == 0 && v[5] == 0) || (v[6] == 0 && v[7] == 0)) return;
  // The floating-text id is stored as typed: only a number (or nothing) fits the entry.
  const std::string floatId = text(8);
  if (!cfgpage::CfgTrim(floatId).empty() && !cfgpage::Num(floatId)) return;
  TControl& grid = F().At("gridAttr");
  std::size_t row = grid.cells.size();
  if (grid.cells.size() == 2 && grid.cells[1][0].empty())
    row = 1;
  else
    grid.cells.emplace_back(cfgpage::kAttrCols);
  grid.cells[row] = {std::to_string(v[1]), std::to_string(v[2]), attr, std::to_string(v[4]), std::to_string(v[5]),
                     std::to_string(v[6]), std::to_string(v[7]), floatId};
  // Brings the tails to one for each data row, then empties the one for this row. A new entry has
  // no fields beyond the grid's columns, even when it reuses the first row.
  m_attrTails.resize(grid.cells.size() - 1);
  m_attrTails[row - 1].clear();
  F().MarkChanged("gridAttr");
  F().SetVisible("grpAttr", false);
}

void TCustomConfigPage::btnDelAttrClick() { cfgpage::DeleteGridRow(F(), "gridAttr", cfgpage::kAttrCols, &m_attrTails); }

void TCustomConfigPage::chkBuffHideNPCClick() {
  const std::string key(cfgpage::CfgTrim(F().At("edtBuffKey").text));
  const bool hide = F().At("chkBuffHideNPC").value != 0;
  TControl& l = F().At("lstBuff");
  l.items.clear();
  // Whole entries (a name with a comma stays one entry).
  if (const TBuffDataManager* b = BuffData())
    for (const TBuffData* e : b->FindBuffs(key, hide)) l.items.push_back(std::to_string(e->iBuffID) + "." + e->sBuffName);
  // The list was rebuilt, so the old index could now stand for another buff; adding needs a fresh
  // selection.
  F().SetValue("lstBuff", -1);
  F().MarkChanged("lstBuff");
}

void TCustomConfigPage::btnAddBuffClick() {
  const TControl& l = F().At("lstBuff");
  if (l.value < 0 || l.value >= static_cast<std::int64_t>(l.items.size())) return;
  const std::string entry = l.items[static_cast<std::size_t>(l.value)];
  TControl& sel = F().At("lstBuffSelect");
  // A buff already chosen is not added again, so its id does not appear twice in the saved text.
  // The comparison uses the whole "id.name" entry.
  if (std::find(sel.items.begin(), sel.items.end(), entry) != sel.items.end()) return;
  sel.items.push_back(entry);
  F().MarkChanged("lstBuffSelect");
}

void TCustomConfigPage::btnDelBuffClick() {
  TControl& sel = F().At("lstBuffSelect");
  if (sel.value < 0 || sel.value >= static_cast<std::int64_t>(sel.items.size())) return;
  sel.items.erase(sel.items.begin() + static_cast<std::ptrdiff_t>(sel.value));
  // Clears the selection so that a second press does not also remove the entry that moved into
  // this place.
  sel.value = -1;
  F().MarkChanged("lstBuffSelect");
}

}  // namespace quarn::magicedit
