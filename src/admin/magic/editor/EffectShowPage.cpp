/*
 * Fills, checks and writes back one effect group of the current skill. Static tables tie each
 * control to a group field, and building, showing, checking and saving loop over those same
 * tables, so they stay in step. Load picks the first group not marked deleted, and ShowGroup then
 * records its id, which Check, Save and the delete button use to find the group again. Typed
 * values stay in the controls until Save, so Check has to run first: Save skips a bad number
 * without a word. Adding a group or marking one deleted, by contrast, changes the skill's model at
 * once.
 */
#include "admin/magic/editor/EffectShowPage.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/form/FormModel.h"
#include "admin/magic/MagicDataManager.h"
#include "admin/magic/MagicSheetCells.h"

namespace quarn {

namespace effect_show {
namespace {

using magicedit::TSkillTable;

constexpr const char* kPage = "tsSkill";
constexpr const char* kPageCaption = "特效展示（cfg_skill_present.xls）";

// Effect ids: -1 stands for none (an empty box).
constexpr std::int64_t kNoEffect = -1;
// Fits a 32-bit integer, so the cast in Save cannot change an id that passed the range check.
constexpr std::int64_t kMaxEffect = 999999999;
// Sound ids: base + skill id * 10 + (0 launch, 1 flying, 2 hit).
constexpr std::int64_t kSoundBase = 10000;
constexpr std::int64_t kSoundStep = 10;

// The job list of the page; item 3 (and no choice) stores 3.
const std::vector<std::string> kGroupJobs = {
    "0.战士",           "1.法师",           "2.道士",           "3.不限",
    "4. 刺客",          "5. 自定义职5",     "6. 自定义职业6",   "7. 自定义职业7",
    "8. 自定义职业8",   "9. 自定义职业9",   "10. 自定义职业10", "11. 自定义职业11",
    "12. 自定义职业12", "13. 自定义职业13", "14. 自定义职业14", "15. 自定义职业15"};
// Index of the "3.不限" item. The other items also sit at the index equal to their job number, so
// the order of kGroupJobs must not change.
constexpr std::int64_t kAnyJobItem = 3;
constexpr std::uint8_t kAnyJob = 3;

// The group boxes of the three effects.
struct TEffectBox {
  // The key that the box columns of the edit and direction tables refer to; the caption also goes
  // into Check's message.
  const char* name;
  const char* caption;
};
const TEffectBox kBoxes[] = {{"grpLaunch", "施法特效"}, {"grpFly", "飞行特效（类似子弹）"}, {"grpHit", "击中特效"}};

// The number edits: the effect ids (-1..999999999, empty -1) and the
// delays and speed (empty 0).
struct TGroupEdit {
  const char* name;
  const char* box;
  const char* caption;
  // Selects the rule in ReadEdit: the id range with blank as -1, or the full 32-bit range with
  // blank as 0.
  bool effectId;
  // The group field behind the edit. A new row in the table is thereby built, shown, checked and
  // saved without further code.
  std::int32_t TSkillTable::*field;
};
const TGroupEdit kEdits[] = {
    {"edtLaunchId", "grpLaunch", "特效ID：", true, &TSkillTable::launchID},
    {"edtLaunchDelay", "grpLaunch", "延迟播放：           毫秒", false, &TSkillTable::delaytime},
    {"edtFlyId", "grpFly", "特效ID：", true, &TSkillTable::flyID},
    {"edtFlyDelay", "grpFly", "延迟播放：           毫秒", false, &TSkillTable::flyDelayTime},
    {"edtFlySpeed", "grpFly", "飞行速度：", false, &TSkillTable::flySpeed},
    {"edtHitId", "grpHit", "特效ID：", true, &TSkillTable::hitID},
    {"edtHitDelay", "grpHit", "延迟播放：           毫秒", false, &TSkillTable::hitDelayTime},
};

// The direction combos: item 1 is 8 directions, anything else stores 1.
constexpr std::uint8_t kEightDirs = 8;
constexpr std::uint8_t kOneDir = 1;
struct TDirCombo {
  const char* name;
  const char* box;
  std::uint8_t TSkillTable::*field;
  // Text of item 0, the only item text that differs between the direction combos.
  const char* first;
};
const TDirCombo kDirs[] = {
    {"cbbLuanchDir", "grpLaunch", &TSkillTable::launchDir, "1. 1方向"},
    {"cbbFlyDir", "grpFly", &TSkillTable::flyDir, "1. 1方向，16方向（PC）"},
    {"cbbHitDir", "grpHit", &TSkillTable::hitDir, "1. 1方向"},
};

// The two-item combos storing their index (item 1 shown for 1, else item
// 0; no choice stores -1: 255 in a byte).
const std::vector<std::string> kLayers = {"0. 显示在对象上面，会遮挡对象", "1. 显示在对象下面，不会遮挡对象"};
struct TIndexCombo {
  const char* name;
  const char* box;  // "" for the page
  const char* caption;
  std::vector<std::string> items;
  // The accessors pass 64-bit values and hide the field's own type, so fields of different widths
  // can share one table.
  std::int64_t (*get)(const TSkillTable&);
  void (*set)(TSkillTable&, std::int64_t);
};
#define QUARN_GROUP_FIELD(f)                                \
  [](const TSkillTable& g) -> std::int64_t { return g.f; }, \
      [](TSkillTable& g, std::int64_t v) { g.f = static_cast<decltype(g.f)>(v); }
const TIndexCombo kIndexCombos[] = {
    {"cbbLuanchPos", "grpLaunch", "特效层级：", kLayers, QUARN_GROUP_FIELD(pos)},
    {"cbbHitPos", "grpHit", "特效层级：", kLayers, QUARN_GROUP_FIELD(hitPos)},
    {"cbbNeedTarget",
     "",
     "是否需要目标：",
     {"0. 直接释放,不需要目标,根据坐标释放", "1. 必须要目标,会追踪目标,无目标不会有飞行和命中特效"},
     QUARN_GROUP_FIELD(needTarget)},
    {"cbbLaunchCatch", "", "特效跟随人物移动：", {"0. 否", "1. 是"}, QUARN_GROUP_FIELD(skillgensui)},
};
#undef QUARN_GROUP_FIELD

// Skill 1001 gives 10000 + 1001 * 10 = 20010 for launch, 20011 for flying and 20012 for hit. The
// id is widened before the multiplication, so a large one does not overflow 32 bits.
std::string SoundText(std::int32_t magicId) {
  const std::int64_t base = kSoundBase + static_cast<std::int64_t>(magicId) * kSoundStep;
  return "技能物声音Id配置：\n施法: " + std::to_string(base) + "\n飞行： " + std::to_string(base + 1) +
         "\n击中: " + std::to_string(base + 2) +
         "\n*技能音效ID来源说明: 施法音效=10000+cfg_skill_present.xls表里技能表现id*10"
         "\n飞行音效=10000+cfg_skill_present.xls表里技能表现id*10+1"
         "\n命中音效=10000+cfg_skill_present.xls表里技能表现id*10+2";
}

// An empty text counts as blank too, because all_of holds for an empty range.
bool IsBlank(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The number an edit holds: `empty` for a blank box; false for a
// non-number or one outside lo..hi.
bool EditNumber(std::string_view text, std::int64_t empty, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  if (IsBlank(text)) {
    out = empty;
    return true;
  }
  // The range is tested after the parse, so on false `out` may hold a number outside it. Callers
  // must look at the result before using `out`.
  return magicedit::WholeInt64(text, out) && out >= lo && out <= hi;
}

bool ReadEdit(const TGroupEdit& e, std::string_view text, std::int64_t& out) {
  if (e.effectId) return EditNumber(text, kNoEffect, kNoEffect, kMaxEffect, out);
  // The limits are those of the 32-bit fields, so Save's cast loses nothing; negative delays and
  // speeds pass.
  return EditNumber(text, 0, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), out);
}

// Finds groups marked deleted as well; callers that must not touch those test bDelete themselves.
// The group still belongs to the skill's list, so the pointer must not be kept beyond it.
TSkillTable* FindGroup(const magicedit::TMagicData& d, std::int32_t id) {
  for (const auto& g : d.SkillGroup)
    if (g->id == id) return g.get();
  return nullptr;
}

// The group the page reads back: the one on show, unless it was deleted.
TSkillTable* ReadBackGroup(const magicedit::TMagicData& d, std::int32_t id) {
  // Ids of 0 and below mean that no group is on show, so they are not looked up.
  TSkillTable* g = id > 0 ? FindGroup(d, id) : nullptr;
  return g && !g->bDelete ? g : nullptr;
}

}  // namespace
}  // namespace effect_show

// The page's tables and helpers are named in full: in a batched build
// other files' names share this namespace.

void TEffectShowPage::Build() {
  // The callbacks added below capture `this`, so the page object must stay at its address for as
  // long as the form can call them.
  TForm& f = m_form;
  const std::string page = effect_show::kPage;
  TControl id{.name = "edtMagID4",
              .kind = TCtlKind::Edit,
              .parent = page,
              .caption = "技能ID：             *  ID>1000，为自定义技能",
              .enabled = false};
  f.Add(std::move(id));
  // Only looked up here, not added: the owner must have created the control before Build runs.
  TControl& job = f.At("cbbJob4");
  job.caption = "职业：                     *";
  job.items = effect_show::kGroupJobs;
  job.value = -1;
  f.Add({.name = "cbbGroupID",
         .kind = TCtlKind::Combo,
         .parent = page,
         .caption = "特效组ID：",
         .value = -1,
         .onChange = [this] { cbbGroupIDChange(); }});
  for (const auto& b : effect_show::kBoxes)
    f.Add({.name = b.name, .kind = TCtlKind::Group, .parent = page, .caption = b.caption});
  for (const auto& b : effect_show::kBoxes) {
    // Box names are compared as string_view because comparing the char pointers would compare
    // addresses, not text.
    for (const auto& e : effect_show::kEdits)
      if (std::string_view(e.box) == b.name)
        f.Add({.name = e.name, .kind = TCtlKind::Edit, .parent = b.name, .caption = e.caption});
    for (const auto& c : effect_show::kDirs)
      if (std::string_view(c.box) == b.name)
        f.Add({.name = c.name,
               .kind = TCtlKind::Combo,
               .parent = b.name,
               .caption = "特效方向：",
               .value = -1,
               .items = {c.first, "8. 8方向"}});
  }
  // An empty box name puts the combo straight on the page instead of in a group box.
  for (const auto& c : effect_show::kIndexCombos)
    f.Add({.name = c.name,
           .kind = TCtlKind::Combo,
           .parent = *c.box ? c.box : page,
           .caption = c.caption,
           .value = -1,
           .items = c.items});
  f.Add({.name = "lblSoundIdDesc", .kind = TCtlKind::Label, .parent = page});
  f.Add({.name = "btnAddGroup", .kind = TCtlKind::Button, .parent = page, .caption = "增加特效组", .onClick = [this] {
           btnAddGroupClick();
         }});
  f.Add({.name = "btnDelGroup", .kind = TCtlKind::Button, .parent = page, .caption = "删除特效组", .onClick = [this] {
           btnDelGroupClick();
         }});
  f.Add({.name = "lblSkillNote",
         .kind = TCtlKind::Label,
         .parent = page,
         .caption = "客户端配置表（cfg_magicinfo.xls）需要转换为Lua格式更新到客户端方能生效"});
}

// Leaves m_iSkillGroupID alone; Load, its caller, resets that itself.
void TEffectShowPage::Clear() {
  m_form.SetText("edtMagID4", "");
  m_form.SetText("edtMagName4", "");
  m_form.SetValue("cbbJob4", -1);
  TControl& list = m_form.At("cbbGroupID");
  list.items.clear();
  list.value = -1;
  // The items were changed through the reference and not through a setter, so the change has to be
  // reported by hand.
  m_form.MarkChanged(list.name);
  ClearDetail();
}

void TEffectShowPage::ClearDetail() {
  for (const auto& e : effect_show::kEdits) m_form.SetText(e.name, "");
  for (const auto& c : effect_show::kDirs) m_form.SetValue(c.name, -1);
  for (const auto& c : effect_show::kIndexCombos) m_form.SetValue(c.name, -1);
}

void TEffectShowPage::Load(const magicedit::TMagicData& d) {
  Clear();
  // Reset before the early return below: a skill with no group left to show must not keep the id
  // of the skill shown before, or Check and Save would look for that group in the new skill.
  m_iSkillGroupID = 0;
  m_form.SetText("edtMagID4", std::to_string(d.iMagicID));
  m_form.At("lblSoundIdDesc").caption = effect_show::SoundText(d.iMagicID);
  m_form.MarkChanged("lblSoundIdDesc");
  m_form.SetText("edtMagName4", d.Magic.MagName);
  const std::int64_t job = d.Magic.Job;
  // The list has 16 items, so job 5 selects item 5, while 3 as well as 16 and above select item 3.
  m_form.SetValue("cbbJob4",
                  job != effect_show::kAnyJobItem && job < static_cast<std::int64_t>(effect_show::kGroupJobs.size())
                      ? job
                      : effect_show::kAnyJobItem);
  // Groups deleted on the page and not yet saved stay out of the list.
  TControl& list = m_form.At("cbbGroupID");
  // Items follow the order of SkillGroup, so item 0 belongs to the first group not deleted, which
  // is the one the last loop shows.
  for (const auto& g : d.SkillGroup)
    if (!g->bDelete) list.items.push_back(std::to_string(g->id));
  if (list.items.empty()) return;
  list.value = 0;
  for (const auto& g : d.SkillGroup)
    if (!g->bDelete) return ShowGroup(d, g->id);
}

// The item's text is the group id, so it is parsed back rather than kept in a second list. Without
// a skill or a choice the page stays as it is. Numbers typed for the group shown before are
// replaced, not stored.
void TEffectShowPage::cbbGroupIDChange() {
  const magicedit::TMagicData* d = m_current();
  const TControl& list = m_form.At("cbbGroupID");
  std::int64_t id = 0;
  if (!d || list.value < 0 || list.value >= static_cast<std::int64_t>(list.items.size()) ||
      !magicedit::WholeInt64(list.items[static_cast<std::size_t>(list.value)], id))
    return;
  ShowGroup(*d, static_cast<std::int32_t>(id));
}

void TEffectShowPage::ShowGroup(const magicedit::TMagicData& d, std::int32_t id) {
  const magicedit::TSkillTable* g = effect_show::FindGroup(d, id);
  // An unknown id leaves both the controls and m_iSkillGroupID unchanged, so the two still agree.
  if (!g) return;
  m_iSkillGroupID = id;
  ClearDetail();
  for (const auto& e : effect_show::kEdits) m_form.SetText(e.name, std::to_string(g->*e.field));
  // Only 8 selects item 1. A stored 4 appears as item 0, and saving the group then writes 1.
  for (const auto& c : effect_show::kDirs) m_form.SetValue(c.name, g->*c.field == effect_show::kEightDirs ? 1 : 0);
  // Values other than 1 appear as item 0: a stored 255 (no choice) is shown as 0 and becomes 0 at
  // the next save of this group.
  for (const auto& c : effect_show::kIndexCombos) m_form.SetValue(c.name, c.get(*g) == 1 ? 1 : 0);
}

// Stops at the first bad edit in table order and changes neither the skill nor the controls.
bool TEffectShowPage::Check(std::string& why) const {
  const magicedit::TMagicData* d = m_current();
  if (!d || !effect_show::ReadBackGroup(*d, m_iSkillGroupID)) return true;  // nothing is read back
  std::int64_t v = 0;
  for (const auto& e : effect_show::kEdits)
    if (!effect_show::ReadEdit(e, m_form.At(e.name).text, v)) {
      // The edit knows only its box's name; the message needs the box's caption, since captions
      // such as "特效ID：" occur in each of the three boxes.
      const char* box = "";
      for (const auto& b : effect_show::kBoxes)
        if (std::string_view(b.name) == e.box) box = b.caption;
      why = std::string(effect_show::kPageCaption) + "：" + box + "：" + e.caption + " 不是有效的数值";
      return false;
    }
  return true;
}

// Works on the skill passed in, whereas Check asks m_current; the caller must mean the same skill
// in both. A number that cannot be read leaves its field as it was.
void TEffectShowPage::Save(magicedit::TMagicData& d) const {
  magicedit::TSkillTable* g = effect_show::ReadBackGroup(d, m_iSkillGroupID);
  if (!g) return;
  std::int64_t v = 0;
  for (const auto& e : effect_show::kEdits)
    if (effect_show::ReadEdit(e, m_form.At(e.name).text, v)) g->*e.field = static_cast<std::int32_t>(v);
  // No choice (-1) is stored as one direction as well.
  for (const auto& c : effect_show::kDirs)
    g->*c.field = m_form.At(c.name).value == 1 ? effect_show::kEightDirs : effect_show::kOneDir;
  for (const auto& c : effect_show::kIndexCombos) c.set(*g, m_form.At(c.name).value);  // no choice: -1 (255 in a byte)
  // The job goes only into the group on show; the skill's other groups keep theirs. No choice,
  // item 3 and an index past the list store 3.
  const std::int64_t job = m_form.At("cbbJob4").value;
  g->jobtype =
      job < 0 || job == effect_show::kAnyJobItem || job >= static_cast<std::int64_t>(effect_show::kGroupJobs.size())
          ? effect_show::kAnyJob
          : static_cast<std::uint8_t>(job);
}

void TEffectShowPage::btnAddGroupClick() {
  magicedit::TMagicData* d = m_current();
  magicedit::TMagicDataManager* model = magicedit::MagicData();
  if (!d || !model) return;
  // ShowGroup below looks the new group up by id in the skill's list, so this relies on the model
  // having put it there.
  const magicedit::TSkillTable* g = model->NewSkillGroup(*d);
  if (!g) return;  // the model has no free id for it
  TControl& list = m_form.At("cbbGroupID");
  list.items.push_back(std::to_string(g->id));
  // The index is set directly on the control, so the new group is shown by the explicit call
  // below.
  list.value = static_cast<std::int64_t>(list.items.size()) - 1;
  m_form.MarkChanged(list.name);
  ShowGroup(*d, g->id);
}

// Only marks the group. m_iSkillGroupID keeps its id, but ReadBackGroup then yields null, so Check
// and Save pass over the group, and a second click returns early.
void TEffectShowPage::btnDelGroupClick() {
  magicedit::TMagicData* d = m_current();
  if (!d) return;
  magicedit::TSkillTable* g = effect_show::FindGroup(*d, m_iSkillGroupID);
  if (!g || g->bDelete) return;
  // Groups already deleted (gone at the next save) do not count.
  const auto kept =
      std::count_if(d->SkillGroup.begin(), d->SkillGroup.end(), [](const auto& x) { return !x->bDelete; });
  // With groups 1001 and 1002 on skill 1001, deleting 1001 is refused while both remain. Once 1002
  // is marked, kept is 1 and 1001 may go too.
  if (kept > 1 && g->id == d->iMagicID) {
    m_form.ShowMessage(magicedit::kMagicInfoCaption, "与技能ID相同的特效组为默认特效，不允许提前删除！");
    return;
  }
  g->bDelete = true;
  TControl& list = m_form.At("cbbGroupID");
  const std::string text = std::to_string(g->id);
  const auto at = std::find(list.items.begin(), list.items.end(), text);
  if (at != list.items.end()) {
    // Removing an item shifts those behind it: with item 2 chosen and item 0 removed, the choice
    // becomes 1. If the chosen item itself goes, nothing is chosen and no other group is shown in
    // its place.
    const std::int64_t index = at - list.items.begin();
    list.items.erase(at);
    if (list.value == index)
      list.value = -1;
    else if (list.value > index)
      --list.value;
    m_form.MarkChanged(list.name);
  }
}

}  // namespace quarn
