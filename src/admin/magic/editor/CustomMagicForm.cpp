/*
 * Builds and drives the editor in which an administrator lists, creates, copies, deletes and edits
 * skills, whose data is spread over four pages: basic, client, custom and effect display. Loading
 * reads the catalogues and sheets into the shared model, fills the two lists and writes the
 * selected skill's fields into the controls. Saving runs the other way: the four pages are checked
 * first, then copied into the model's record, which the model writes out. The current skill is
 * held as an id and looked up when needed. Unsaved edits are found by reading the pages into a
 * temporary copy and comparing it with the copy taken when the skill was last shown or saved.
 */
#include "admin/magic/editor/CustomMagicForm.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/console/AdminConsole.h"
#include "admin/magic/MagicCatalogues.h"
#include "admin/magic/MagicDataManager.h"
#include "admin/magic/MagicSheetCells.h"
#include "admin/magic/PowerFormulaForm.h"
#include "admin/magic/editor/CustomConfigPage.h"
#include "admin/magic/editor/EffectShowPage.h"
#include "admin/skill/SkillPageKit.h"
#include "foundation/Log.h"

namespace quarn {

namespace {


constexpr const char* kNewMagicName = "新增技能";
constexpr const char* kDeleteCaption = "确定";
constexpr const char* kPageBasic = "基本信息（cfg_magic.xls）";
// Row r of both level grids (1 to 10, row 0 being the header) belongs to element r - 1 of Need and
// Train, so this count has to fit those arrays.
constexpr int kLevels = 10;
// Job item 3 stands for every job.
constexpr int kEveryJobItem = 3;
// A record may hold either 99 or 3 for "every job"; both are shown as item 3, and the save code
// decides which of them goes back.
constexpr std::uint8_t kEveryJob = 99;
constexpr std::uint8_t kNoJob = 3;

// The item index is the stored job number, except at item 3, so new jobs may only be appended.
// Item 4 is stored as 4, while item 3 stands for 99 here.
const std::vector<std::string> kJobs = {"0. 战士", "1. 法师", "2. 道士", "99. 不限", "4. 刺客", "5. 自定义职5",
                                        "6. 自定义职业6", "7. 自定义职业7", "8. 自定义职业8", "9. 自定义职业9",
                                        "10. 自定义职业10", "11. 自定义职业11", "12. 自定义职业12",
                                        "13. 自定义职业13", "14. 自定义职业14", "15. 自定义职业15"};
// The client table stores 3 where the basic table may store 99, so its list differs in the label
// of item 3 and keeps the same item positions. That lets one item index be copied between the job
// combos.
std::vector<std::string> InfoJobs() {
  std::vector<std::string> j = kJobs;
  j[kEveryJobItem] = "3. 不限";
  return j;
}
const std::vector<std::string> kYesNo = {"0. 否", "1. 是"};

// The client page's combos: items, the field, and the value item 0 stands
// for (the item index plus it is stored; a value outside the items shows
// item 0).
struct TInfoCombo {
  const char* name;
  const char* caption;
  std::vector<std::string> items;
  // With base 1, item 0 is stored as 1 and a stored 3 shows item 2; with base 2, a stored 3 shows
  // item 1.
  int base;
  std::int64_t (*get)(const magicedit::TMagicInfoTable&);
  void (*set)(magicedit::TMagicInfoTable&, std::int64_t);
};
// Expands to two initialisers, the getter and the setter, so it fills the last two members of a
// table row. The setter casts to the field's own type, which means that wider values are cut there
// and range checks must come earlier.
#define QUARN_INFO(field) \
  [](const magicedit::TMagicInfoTable& m) -> std::int64_t { return m.field; }, \
      [](magicedit::TMagicInfoTable& m, std::int64_t v) { m.field = static_cast<decltype(m.field)>(v); }
// Building, loading and saving of these combos all loop over this table, so a new row needs no
// further code there. cbbLine and cbbOnOff are also looked up by name in cbbLineChange.
const TInfoCombo kInfoCombos[] = {
    {"cbbType", "技能特性：", {"0. 被动", "1. 主动"}, 0, QUARN_INFO(Magtype)},
    {"cbbAction", "动作：", {"0. 攻击", "1. 施法"}, 0, QUARN_INFO(action)},
    {"cbbNeedPos", "需要走位：", kYesNo, 0, QUARN_INFO(bestPos)},
    {"cbbLine", "直线释放：", kYesNo, 0, QUARN_INFO(isline)},
    {"cbbOnOff", "开关型技能：", {"0. 否", "1. 是", ""}, 0, QUARN_INFO(isonoff)},
    {"cbbAddition", "增益型：", {"0. 伤害型", "1. 是增益型", "2. 其他增益"}, 0, QUARN_INFO(addition)},
    {"cbbSkillType", "技能类型：", {"0. 不显示", "1. 单体技能", "2. 群怪技能", "3. 回血技能", "4. 召唤技能(内挂显示配置)"}, 0,
     QUARN_INFO(skilltype)},
    {"cbbMagicLock", "魔法锁定：", kYesNo, 0, QUARN_INFO(magiclock)},
    {"cbbLockTarget", "释放后持续攻击目标：", kYesNo, 0, QUARN_INFO(locktarget)},
    {"cbbForceDis", "强制判断施法距离：", kYesNo, 0, QUARN_INFO(forceDis)},
    {"cbbLaunchMode", "释放类型：",
     {"1. 方向.目标（不自动选）", "2. 自己坐标", "3. 方向和目标", "4. 自己坐标和传入坐标", "5. 方向和目标（必须）"}, 1,
     QUARN_INFO(launchmode)},
    {"cbbAttackReplace", "替换普攻：", kYesNo, 0, QUARN_INFO(replace)},
    {"cbbLaunchMode2", "释放类型（PC端）：", {"2. 鼠标方向", "3. 鼠标坐标", "4. 鼠标所在方向（攻击锁定）", "5. 鼠标所在目标（魔法锁定）"}, 2,
     QUARN_INFO(launchmode_pc)},
};
// The client page's integer edits; `bits8`: only the low 8 bits are kept.
struct TInfoNum {
  const char* name;
  const char* caption;
  // Example: 300 is kept as 300 & 0xFF = 44. The check before saving tests the 32-bit range, not
  // this narrower one.
  bool bits8;
  std::int64_t (*get)(const magicedit::TMagicInfoTable&);
  void (*set)(magicedit::TMagicInfoTable&, std::int64_t);
};
const TInfoNum kInfoNums[] = {
    {"edtSkillGroup", "特效组ID：", false, QUARN_INFO(SkillGroup)},
    {"edtPriority", "自动释放优先级：                      越大越优先，0=不释放", true, QUARN_INFO(priority)},
    {"edtIcon", "技能图标ID：", false, QUARN_INFO(icon)},
    {"edtAutoMinDis", "自动走位最小距离：", false, QUARN_INFO(autoMinDis)},
    {"edtMaxDis", "最大攻击距离：", false, QUARN_INFO(maxDis)},
    {"edtAutoMinDis2", "自动走位最小距离（PC端）：", false, QUARN_INFO(minDis)},
    {"edtMaxDis2", "最大攻击距离（PC端）：", false, QUARN_INFO(maxDis_pc)},
};
#undef QUARN_INFO
constexpr const char* kPageInfo = "客户端配置 （cfg_magicinfo.xls）";

// The item index is the stored action number, so the order is part of the data format and blank
// entries such as 15 have to keep their place.
const std::vector<std::string> kActions = {
    " 0 默认动作 ", " 1 倚天辟地 ", " 2 追心刺 ", " 3 三绝杀 ", " 4 断岳斩 ", " 5 横扫千军 ", " 6 凤舞祭 ",
    " 7 惊雷爆 ", " 8 冰天雪地 ", " 9 双龙破 ", " 10 虎啸诀 ", " 11 八卦掌 ", " 12 三焰咒 ", " 13 万剑归宗 ",
    " 14 倚天辟地 ", " 15 空白 ", " 16 空白 ", " 17 刺客潜行 ", " 18 刺客重击 ", " 19 空白 ", " 20 刺客霜月 ",
    " 21 刺客动作1 ", " 22 刺客旋风腿 ", " 23 箭雨1 ", " 24 箭雨2 ", " 25 推山掌 ", " 26 降龙伏虎 "};

// The number edits of the basic page and the field each one carries.
struct TNumEdit {
  const char* name;
  const char* caption;
  // When false, CheckMagic also demands that the number fits 32 bits; otherwise the cast in the
  // setter would change it.
  bool wide;  // a 64-bit field
  std::int64_t (*get)(const magicedit::TMagicTable&);
  void (*set)(magicedit::TMagicTable&, std::int64_t);
};
// Makes a complete table row whose getter widens the field to 64 bits and whose setter casts back
// to the field's type.
#define QUARN_NUM(ctl, cap, wide, field) \
  TNumEdit{ctl, cap, wide, [](const magicedit::TMagicTable& m) -> std::int64_t { return m.field; }, \
           [](magicedit::TMagicTable& m, std::int64_t v) { m.field = static_cast<decltype(m.field)>(v); }}
const TNumEdit kNumEdits[] = {
    QUARN_NUM("edtEffectType", "动画效果：", false, EffectType),
    QUARN_NUM("edtEffect", "技能效果：", false, Effect),
    QUARN_NUM("edtDefSpell", "基础MP：", true, DefSpell),
    QUARN_NUM("edtSpell", "等级MP：", false, Spell),
    QUARN_NUM("edtDefPower", "基础伤害下限：", true, DefPower),
    QUARN_NUM("edtDefMaxPower", "基础伤害上限：", true, DefMaxPower),
    QUARN_NUM("edtPower", "等级伤害下限：", true, Power),
    QUARN_NUM("edtMaxPower", "等级伤害上限：", true, Maxpower),
    QUARN_NUM("edtDelayCD", "技能切换延时：              毫秒，连接其他技能最小间隔时间", false, Delay),
    QUARN_NUM("edtCD", "技能CD时间：                毫秒，两次释放本技能的时间", false, SkillCD),
    QUARN_NUM("edtActRange", "技能范围：", false, ActRange),
};
#undef QUARN_NUM

// Removes blanks and tabs, not line breaks. The result is a view into the caller's text and must
// not outlive it.
std::string_view Trim(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

// A whole decimal number (blanks around allowed); false for anything else.
bool ParseNumber(std::string_view text, std::int64_t& out) {
  // The whole text has to be used up: "12a" fails although `out` has already become 12, so callers
  // must look at the return value first. A leading minus is accepted, a leading plus is not, and a
  // number beyond 64 bits fails.
  const std::string_view v = Trim(text);
  if (v.empty()) return false;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// Lenient: the integer of a cell the editor wrote itself (0 when none).
std::int32_t IntOf(std::string_view text) {
  // Numbers outside the 32-bit range also give 0, so 0 can mean blank, unreadable, too large or a
  // real zero.
  std::int64_t v = 0;
  if (!ParseNumber(text, v) || v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(v);
}

// Splits at the first "#", keeping an empty first field ("#20": "", "20").
void SplitFirst(std::string_view s, std::string& head, std::string& rest) {
  // Without a "#" the position is npos, so substr takes the whole text as head and rest stays
  // empty. Later separators stay in rest: "3#150#27" gives "3" and "150#27", ready for a second
  // call.
  const auto p = s.find('#');
  head = std::string(s.substr(0, p));
  rest = p == std::string_view::npos ? std::string() : std::string(s.substr(p + 1));
}

// Keeps empty fields: "a||b" gives three entries and "a|" gives "a" and "". An empty text gives
// one empty entry, not none, which a caller has to allow for.
std::vector<std::string> SplitAll(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto p = s.find(sep, start);
    out.emplace_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return out;
}

// One skill list: its grid and the list that selects a row of it.
struct TSkillList {
  // The three members are control names, used as keys for looking up the tab page, the grid and
  // the selection list.
  const char* page;
  const char* grid;
  const char* select;
};
// Code tells the two lists apart by the address of these constants, so they are passed by
// reference or pointer and not copied.
constexpr TSkillList kCustomList{"tsMagicC", "gridMagicC", "selMagicC"};
constexpr TSkillList kDefaultList{"tsMagicS", "gridMagicS", "selMagicS"};

// Grid row r and item r - 1 of the selection list describe the same skill, and code that changes
// one must change the other. An empty list still has one blank row and one blank item, so there is
// something to select.
class TCustomMagicForm final : public IAdminForm {
 public:
  // Build runs in the constructor body, when all members are ready; it uses the two page objects
  // and stores handlers that capture this.
  TCustomMagicForm() : IAdminForm(kCustomMagicFormId, "自定义技能配置") { Build(); }
  // The flag tells a formula callback that arrives later that this object is gone.
  ~TCustomMagicForm() override { *m_alive = false; }

  void Open() override { actLoad(); }

  // The model is emptied, so everything that refers to its skills goes too: the current id, the
  // comparison copy and the set of unwritten ids.
  void Closed() override {
    if (magicedit::TMagicDataManager* m = magicedit::MagicData()) m->Clear();
    m_iMagic = 0;
    m_shown.reset();
    m_unwritten.clear();
  }

  // True while the pages would give 保存 something other than the current
  // skill as it was shown or last saved (or hold a text 保存 refuses, where
  // the shown skill had none), or a skill of the model differs from its
  // sheets (made by 新增 or 复制, its effect groups added or deleted, or
  // its save failed).
  bool Unsaved() override {
    magicedit::TMagicDataManager* m = magicedit::MagicData();
    if (!m) return false;
    // An id counts only while the model still has that skill; one that has left the model no
    // longer keeps the editor unsaved.
    for (const std::int32_t id : m_unwritten)
      if (m->TryGetMagicData(id)) return true;
    const std::unique_ptr<magicedit::TMagicData> now = ReadBack();
    if (!now || !m_shown) return false;
    // An unreadable number reads back as its default, for instance "abc" as 0, so the copy can
    // equal the shown skill although the page holds a refused text. The second test catches that,
    // but only where the pages passed the checks when shown; otherwise stored data that fails them
    // would count as an edit.
    return !SameSkill(*now, *m_shown) || (m_shownChecked && !PagesCheck());
  }

  // 保存 is usable while it has something to write.
  void AfterRequest() override { F().SetEnabled("btnSave", Unsaved()); }

 private:
  TForm& F() { return Form(); }
  magicedit::TMagicDataManager& Model() { return *magicedit::MagicData(); }
  // Looks the id up on each call instead of keeping a pointer, because a reload or a deletion
  // changes the model's records. Callers have to handle null.
  magicedit::TMagicData* Current() { return m_iMagic ? Model().TryGetMagicData(m_iMagic) : nullptr; }

  void Add(TControl c) { F().Add(std::move(c)); }
  void Button(const char* name, const char* caption, const char* parent, void (TCustomMagicForm::*fn)()) {
    Add({.name = name, .kind = TCtlKind::Button, .parent = parent, .caption = caption,
         .onClick = [this, fn] { (this->*fn)(); }});
  }

  void Build() {
    Add({.name = "mniLoad", .kind = TCtlKind::Button, .caption = "加载技能", .onClick = [this] { actLoad(); }});
    Add({.name = "grpCMName", .kind = TCtlKind::Group});
    // The order of the two pages matters: JumpToMagic and actNew choose them by index, 0 for
    // custom and 1 for default skills.
    Add({.name = "pgcMagic", .kind = TCtlKind::PageControl, .parent = "grpCMName", .value = 1,
         .items = {kCustomList.page, kDefaultList.page}});
    for (const TSkillList* l : {&kCustomList, &kDefaultList}) {
      Add({.name = l->page, .kind = TCtlKind::Page, .parent = "pgcMagic",
           .caption = l == &kCustomList ? "自定义技能" : "默认技能", .onShow = [this] { ShowSelected(); }});
      // Starts with the header and one blank row, the same state that SetRows leaves for an empty
      // list and that AddSkill recognises.
      Add({.name = l->grid, .kind = TCtlKind::Grid, .parent = l->page, .enabled = false,
           .cells = {{"技能ID", "技能名称"}, {"", ""}}});
      Add({.name = l->select, .kind = TCtlKind::List, .parent = l->page, .value = 0, .items = {""},
           .onChange = [this] { ShowSelected(); }});
    }
    Button("btnNew", "新增", "grpCMName", &TCustomMagicForm::actNew);
    Button("btnDel", "删除", "grpCMName", &TCustomMagicForm::actDel);
    Button("btnCopy", "复制", "grpCMName", &TCustomMagicForm::actCopy);

    Add({.name = "pnlC", .kind = TCtlKind::Group});
    Add({.name = "pgcCM", .kind = TCtlKind::PageControl, .parent = "pnlC",
         .items = {"tsMagic", "tsMagicInfo", "tsCustom", "tsSkill"}});
    Add({.name = "tsMagic", .kind = TCtlKind::Page, .parent = "pgcCM", .caption = kPageBasic});
    Add({.name = "tsMagicInfo", .kind = TCtlKind::Page, .parent = "pgcCM",
         .caption = "客户端配置 （cfg_magicinfo.xls）"});
    Add({.name = "tsCustom", .kind = TCtlKind::Page, .parent = "pgcCM", .caption = "自定义配置（cfg_magiccustom.xls）",
         .visible = false});
    Add({.name = "tsSkill", .kind = TCtlKind::Page, .parent = "pgcCM", .caption = "特效展示（cfg_skill_present.xls）"});
    BuildBasicPage();
    // The other pages' mirrors of the skill's name and job.
    for (const char* page : {"tsMagicInfo", "tsCustom", "tsSkill"}) {
      // The comparison goes through string_view because comparing two const char pointers would
      // compare addresses, not text.
      const std::string n = page == std::string_view("tsMagicInfo") ? "2" : page == std::string_view("tsCustom") ? "3" : "4";
      Add({.name = "edtMagName" + n, .kind = TCtlKind::Edit, .parent = page, .caption = "技能名称：", .enabled = false});
    }
    // Comes after the loop above, since it also builds the custom page, which expects edtMagName3
    // to be there.
    BuildInfoPage();
    Add({.name = "cbbJob4", .kind = TCtlKind::Combo, .parent = "tsSkill", .caption = "职业：", .enabled = false,
         .value = -1, .items = kJobs});
    // Has to run before the wrapping below, which copies the handlers that the two group buttons
    // and cbbGroupID have at that moment. A handler set on them later would replace the wrapper,
    // and group changes would go unnoticed.
    m_effectPage.Build();
    WatchGroupButton("btnAddGroup");
    WatchGroupButton("btnDelGroup");
    // Another effect group shown is no edit: what the page showed of the
    // group before is dropped, the group now shown is as it was shown.
    TControl& group = F().At("cbbGroupID");
    // The page's own handler is copied into the lambda before the assignment replaces it. It runs
    // first, so that the pages are read back with the new group already shown.
    group.onChange = [this, change = group.onChange] {
      change();
      RememberShownGroups();
    };
    Button("btnSave", "保存", "pnlC", &TCustomMagicForm::actSave);
    Button("btnCancel", "取消", "pnlC", &TCustomMagicForm::actCancel);
    Add({.name = "statMain", .kind = TCtlKind::Label});
  }

  void BuildInfoPage() {
    const char* p = "tsMagicInfo";
    Add({.name = "edtMagID2", .kind = TCtlKind::Edit, .parent = p, .caption = "技能ID：             *  ID>1000，为自定义技能",
         .enabled = false});
    Add({.name = "cbbJob2", .kind = TCtlKind::Combo, .parent = p, .caption = "职业：                     *",
         .enabled = false, .value = -1, .items = InfoJobs()});
    // A memo: several lines, kept as typed.
    Add({.name = "mmoDesc", .kind = TCtlKind::Edit, .parent = p, .caption = "技能描述：", .multiLine = true});
    Add({.name = "edtHeroMagicName", .kind = TCtlKind::Edit, .parent = p, .caption = "英雄技能显示名称："});
    for (const TInfoNum& e : kInfoNums) Add({.name = e.name, .kind = TCtlKind::Edit, .parent = p, .caption = e.caption});
    for (const TInfoCombo& c : kInfoCombos)
      Add({.name = c.name, .kind = TCtlKind::Combo, .parent = p, .caption = c.caption, .value = -1, .items = c.items});
    // The table has no column for handlers, so the one combo that needs one gets it after the
    // loop.
    F().At("cbbLine").onChange = [this] { cbbLineChange(); };
    Add({.name = "lblInfoNote", .kind = TCtlKind::Label, .parent = p,
         .caption = "客户端配置表（cfg_magicinfo.xls）需要转换为Lua格式更新到客户端方能生效"});
    // The custom page's warrior switch, which 直线释放 may set.
    Add({.name = "cbbWarrior", .kind = TCtlKind::Combo, .parent = "tsCustom", .caption = "战士技能：", .value = -1,
         .items = kYesNo});
    // Called last, once the warrior combo above has been added to the page.
    m_custom.Build();
  }

  void BuildBasicPage() {
    const char* p = "tsMagic";
    Add({.name = "edtMagID", .kind = TCtlKind::Edit, .parent = p, .caption = "技能ID：             *  ID>1000，为自定义技能",
         .enabled = false, .digitsOnly = true});
    Add({.name = "edtMagName", .kind = TCtlKind::Edit, .parent = p, .caption = "技能名称：                     *",
         .onChange = [this] { edtMagNameExit(); }});
    Add({.name = "cbbJob", .kind = TCtlKind::Combo, .parent = p, .caption = "职业：                         *",
         .value = -1, .items = kJobs, .onChange = [this] { cbbJobChange(); }});
    Add({.name = "chkHero", .kind = TCtlKind::Check, .parent = p, .caption = "是否是英雄技能"});
    // The number edits take digits only as typed.
    for (const TNumEdit& e : kNumEdits)
      Add({.name = e.name, .kind = TCtlKind::Edit, .parent = p, .caption = e.caption, .digitsOnly = true});
    // These two edits are not in kNumEdits because they share one text field of the record,
    // DelayShowHP, which is split on load and joined on save.
    Add({.name = "edtDelayShowHP", .kind = TCtlKind::Edit, .parent = p, .caption = "飘血延迟：                  毫秒",
         .digitsOnly = true});
    Add({.name = "edtDelayShowHPCell", .kind = TCtlKind::Edit, .parent = p,
         .caption = "距离延迟飘血：              毫秒", .digitsOnly = true});
    // Kept as text: it is checked for control characters only, not as a number.
    Add({.name = "edtActRate", .kind = TCtlKind::Edit, .parent = p, .caption = "技能伤害攻击力倍数："});
    // Typed, digits only; the formula form hands over any formula.
    Add({.name = "edtFormulation", .kind = TCtlKind::Edit, .parent = p, .caption = "技能威力计算公式：", .digitsOnly = true});
    Button("btnFormulation", "公式配置", p, &TCustomMagicForm::btnFormulationClick);
    Add({.name = "cbxActID", .kind = TCtlKind::Combo, .parent = p, .caption = "动作编号：", .value = 0,
         .items = kActions, .onChange = [this] { cbbJobChange(); }});
    Add({.name = "cbxSpellPointType", .kind = TCtlKind::Combo, .parent = p, .caption = "技能消耗值 ：", .value = 0,
         .items = {"0 魔法值MP", "1 内力值NH"}, .onChange = [this] { cbbJobChange(); }});
    Add({.name = "cbxIgnBuffType", .kind = TCtlKind::Combo, .parent = p, .caption = "释放忽略BUFF限制 ：", .value = 0,
         .items = {"0 无", "1 麻痹", "2 冰冻", "3 麻痹+冰冻"}, .onChange = [this] { cbbJobChange(); }});
    // Row 0 holds the headings and column 0 the level labels, so the editable cells run from row 1
    // and column 1; loading, checking and saving use the same offsets.
    std::vector<std::vector<std::string>> level{{"技能等级", "角色等级", "熟练度"}};
    std::vector<std::vector<std::string>> qh{{"强化等级", "威力百分比", "技能图标"}};
    for (int n = 1; n <= kLevels; ++n) {
      level.push_back({std::to_string(n) + "级", "", ""});
      qh.push_back({"强化" + std::to_string(n) + "级", "", ""});
    }
    Add({.name = "gridLevel", .kind = TCtlKind::Grid, .parent = p, .caption = "等级及熟练度", .cells = level});
    Add({.name = "gridQH", .kind = TCtlKind::Grid, .parent = p, .caption = "强化威力", .cells = qh});
    Add({.name = "lblNotes", .kind = TCtlKind::Label, .parent = p,
         .caption = "威力值范围：(基础伤害下限~基础伤害上限)\n+(等级伤害下限~等级伤害上限)*等级\n"
                    "+(职业属性下限~职业属性上限)\n配置威力计算公式后，威力计算按照公式计算\n"
                    "施法消耗的MP：基础MP+等级MP*技能等级\n只针对群体法术，范围默认是1\n"
                    "针对所有有伤害的攻击技能，0：百分比，\n默认是100，1：具体点数，\n比如：0=120，就是1.2倍伤害；\n"
                    "1=50，就是每次多加50点伤害\n实际飘血延时：飘血延时+距离延迟飘血*施法者与攻击者的距离\n"
                    "飘血延时设定，仅支持自定义技能。\n注：部分动作需要客户端开启支持"});
  }

  // ---- the lists ----

  const TSkillList& ActiveList() const {
    return Form().ActivePage("pgcMagic") == kCustomList.page ? kCustomList : kDefaultList;
  }

  // Rebuilds a grid and its selection list together from the same skills, so that their positions
  // match.
  void SetRows(const TSkillList& l, const std::vector<const magicedit::TMagicData*>& skills) {
    TControl& g = F().At(l.grid);
    TControl& s = F().At(l.select);
    // Keeps the header row and drops the rest.
    g.cells.resize(1);
    s.items.clear();
    for (const magicedit::TMagicData* d : skills) {
      g.cells.push_back({std::to_string(d->iMagicID), d->Magic.MagName});
      s.items.push_back(std::to_string(d->iMagicID) + " " + d->Magic.MagName);
    }
    if (skills.empty()) {
      g.cells.push_back({"", ""});
      s.items.push_back("");
    }
    // The selection is kept by position, not by skill. If item 7 was selected and only five items
    // remain, it falls back to 0.
    if (s.value < 0 || s.value >= static_cast<std::int64_t>(s.items.size())) s.value = 0;
    F().MarkChanged(l.grid);
    F().MarkChanged(l.select);
  }

  void FillLists() {
    // Borrowed pointers, used only while the rows are being built; the model keeps ownership.
    std::vector<const magicedit::TMagicData*> custom, def;
    for (const auto& d : Model().MagicDataList) (d->bSys ? def : custom).push_back(d.get());
    SetRows(kCustomList, custom);
    SetRows(kDefaultList, def);
  }

  // `row` is a grid row, 1 for the first skill, and both the row and the matching list item must
  // already exist.
  void SetRow(const TSkillList& l, std::size_t row, const magicedit::TMagicData& d) {
    TControl& g = F().At(l.grid);
    TControl& s = F().At(l.select);
    g.cells[row] = {std::to_string(d.iMagicID), d.Magic.MagName};
    s.items[row - 1] = std::to_string(d.iMagicID) + " " + d.Magic.MagName;
    F().MarkChanged(l.grid);
    F().MarkChanged(l.select);
  }

  // The editor's own message, and the messages a sheet or catalogue left
  // (each with its caption).
  void Info(const std::string& text) { F().ShowMessage(magicedit::kMagicInfoCaption, text); }
  void ShowMessages(const std::vector<magicedit::TMagicDataMessage>& messages) {
    for (const auto& m : messages) F().ShowMessage(m.caption, m.text);
  }

  void ShowState(const std::string& text) {
    F().At("statMain").caption = text;
    F().MarkChanged("statMain");
  }

  // Shows the selected row of the list on the active tab.
  void ShowSelected() {
    // Works from the active tab and that tab's selection, so code that wants a certain skill shown
    // has to set both before calling this.
    const TSkillList& l = ActiveList();
    const TControl& g = F().At(l.grid);
    // A selection of -1 is treated as the first item. The next line adds 1 for the header, so item
    // 0 reads grid row 1.
    const std::int64_t sel = std::max<std::int64_t>(0, F().At(l.select).value);
    const std::size_t row = static_cast<std::size_t>(sel) + 1;
    // The blank row of an empty list, or a row that is not there, gives id 0.
    const std::int32_t id = row < g.cells.size() ? IntOf(g.cells[row][0]) : 0;
    ShowState("当前技能：[" + std::to_string(id) + "]" + (row < g.cells.size() ? g.cells[row][1] : std::string()));
    magicedit::TMagicData* d = Model().TryGetMagicData(id);
    // Without a record the current skill and the pages stay as they are; only the status text has
    // changed.
    if (!d) return;
    F().SetActivePage("pgcCM", 0);
    // Must be set before the pages are loaded: LoadDataToUI ends by reading the pages back, and
    // both that step and the effect page find the skill through this id.
    m_iMagic = id;
    LoadDataToUI(*d);
  }

  // Selects the skill's row in the list that holds it and shows it; 0: the
  // first custom skill.
  void JumpToMagic(std::int32_t id) {
    // Ends at the first match, so an id is looked for among the custom skills before the default
    // ones. When nothing matches, tab, selection and pages stay unchanged.
    for (const TSkillList* l : {&kCustomList, &kDefaultList}) {
      const TControl& g = F().At(l->grid);
      for (std::size_t r = 1; r < g.cells.size(); ++r) {
        // For a real id, rows with another id are skipped. For id 0, everything is skipped except
        // row 1 of the custom list, which may be the blank row.
        if (id != 0 ? IntOf(g.cells[r][0]) != id : l != &kCustomList || r != 1) continue;
        F().SetActivePage("pgcMagic", l == &kCustomList ? 0 : 1);
        F().SetValue(l->select, static_cast<std::int64_t>(r - 1));
        ShowSelected();
        return;
      }
    }
  }

  // ---- actions ----

  void actLoad() {
    // The buff catalogue is read only while its list is empty, so a later load of the editor keeps
    // what was read before. A failed read is reported and the load goes on.
    if (magicedit::TBuffDataManager* b = magicedit::BuffData(); b && b->BuffList.empty() && !b->LoadBuffData())
      ShowMessages(b->Messages());
    // The same for the attributes, except that no read is tried while m_boNoData is set.
    if (magicedit::TAttrDataManager* a = magicedit::AttrData(); a && !a->m_boNoData && a->Count() <= 0 && !a->LoadAttrData())
      ShowMessages(a->Messages());
    m_custom.PrepareAttrList();
    // On failure the set of unwritten ids is kept, so skills listed there still count as unsaved
    // if the model has them.
    const bool loaded = Model().LoadMagicData();
    if (!loaded)
      ShowMessages(Model().Messages());
    else
      m_unwritten.clear();  // the model is the sheets' again
    // The current skill may not have come back from the sheets, for example one that was created
    // but not saved; its id is dropped before anything looks it up.
    if (!Model().TryGetMagicData(m_iMagic)) m_iMagic = 0;
    FillLists();
    // Shows whatever now stands at the selected position, which replaces the page contents and
    // takes a new comparison copy.
    ShowSelected();
  }

  void actNew() {
    F().SetActivePage("pgcMagic", 0);
    const std::int32_t id = Model().NewMagicID();
    auto d = std::make_unique<magicedit::TMagicData>();
    // The basic, client and custom tables each carry the id and have to agree, so it is set in all
    // three at once. The name is treated the same way two lines below.
    d->iMagicID = d->Magic.MagID = d->MagicInfo.MagID = d->MagicCustom.MagID = id;
    // The effect group number starts out equal to the skill id and can be changed on the client
    // page.
    d->MagicInfo.SkillGroup = id;
    d->Magic.MagName = d->MagicInfo.MagName = d->MagicCustom.MagName = kNewMagicName;
    AddSkill(std::move(d));
  }

  void actCopy() {
    magicedit::TMagicData* cur = Current();
    if (!cur) return;  // nothing to copy
    // Copies the model's record, not the controls, so page edits that have not been saved are not
    // part of the copy.
    auto copy = cur->CopyMagic(Model().NewMagicID(), Model());
    if (!copy) return;  // the model made no copy
    // Clears the default mark, so a copy of a default skill appears among the custom ones and can
    // be deleted like them.
    copy->bSys = false;
    AddSkill(std::move(copy));
  }

  // Shared end of creating and copying: the model takes ownership, the id is marked as unwritten,
  // and a row is added and then selected.
  void AddSkill(std::unique_ptr<magicedit::TMagicData> d) {
    magicedit::TMagicData* added = Model().Add(std::move(d));
    m_unwritten.insert(added->iMagicID);
    TControl& g = F().At(kCustomList.grid);
    // An empty list's blank row takes the first skill.
    if (g.cells.size() == 2 && g.cells[1][0].empty()) {
      g.cells.resize(1);
      F().At(kCustomList.select).items.clear();
    }
    // SetRow fills existing places only, so an empty grid row and an empty list item are added
    // first. The new row is then the last one, at index size - 1.
    g.cells.push_back({});
    F().At(kCustomList.select).items.emplace_back();
    SetRow(kCustomList, g.cells.size() - 1, *added);
    MainOutMessage("[Form] 自定义技能配置 (custommagic): " + Who() + " 新建技能 " + std::to_string(added->iMagicID) +
                   " (只在内存中, 保存后写入表格)");
    // Replaces the page contents with the new skill, so what was typed for the previous one and
    // not saved is dropped.
    JumpToMagic(added->iMagicID);
  }

  void actDel() {
    magicedit::TMagicData* cur = Current();
    if (!cur) return;  // nothing to delete
    if (cur->bSys) {
      Info("默认技能不允许删除！");
      return;
    }
    // The confirmation callback captures the id, not the pointer, because the model may have been
    // reloaded by the time the user answers.
    const std::int32_t id = cur->iMagicID;
    F().Ask("是否确定删除当前技能？删除后将无法恢复！", [this, id](bool yes) {
      if (!yes) return;
      magicedit::TMagicData* d = Model().TryGetMagicData(id);
      if (!d) return;
      // Deletion goes through the normal save call: this flag tells it to remove the skill rather
      // than write it.
      d->bDelete = true;
      if (!Model().SaveMagicData(d)) {
        // After a failure the skill may still be in the model, so it is looked up again and the
        // flag is taken back; otherwise a later save of this skill would try to delete it.
        if (Model().TryGetMagicData(id)) Model().TryGetMagicData(id)->bDelete = false;
        LogWrite(std::to_string(id), "", "deleted", "failed");
        ShowMessages(Model().Messages());
        Info("删除失败！请打开对应的文件手动操作！");
        return;
      }
      LogWrite(std::to_string(id), "", "deleted", "ok");
      m_unwritten.erase(id);
      // Forgets the deleted skill before the lists are rebuilt; afterwards the first custom skill
      // is shown, if there is one.
      m_iMagic = 0;
      FillLists();
      JumpToMagic(0);
    }, kDeleteCaption);
  }

  // Saves the current skill, not the whole model. The checks run page by page and stop at the
  // first refusal, and until all four have passed the record is untouched.
  void actSave() {
    magicedit::TMagicData* d = Current();
    std::string why;
    if (!d) {
      Info("magic表数据出错！");
      return;
    }
    // Every page is checked before anything is copied.
    if (!CheckMagic(why)) {
      if (!why.empty()) Info(why);
      Info("magic表数据出错！");
      return;
    }
    if (!CheckMagicInfo(why)) {
      Info(why);
      Info("magicinfo表数据出错！");
      return;
    }
    if (!m_custom.Check(*d, why)) {
      Info(why);
      Info("magiccustom表数据出错！");
      return;
    }
    if (!m_effectPage.Check(why)) {
      Info(why);
      Info("skillpresent表数据出错！");
      return;
    }
    // This order is needed: the basic page sets the name that the client page copies next, and the
    // client page sets the warrior switch before the custom page is saved. ReadBack uses the same
    // order so that its result matches.
    SaveDataFromUI_Magic(*d);
    SaveDataFromUI_MagicInfo(*d);
    m_custom.Save(*d);
    m_effectPage.Save(*d);
    d->bMod = true;
    // The skill now holds the pages: written, or to be written still.
    m_unwritten.insert(d->iMagicID);
    // The id is entered as unwritten before this call, so a failed save leaves the skill marked as
    // unsaved although its record already holds the page values.
    const bool ok = Model().SaveMagicData(d);
    if (ok) {
      m_unwritten.erase(d->iMagicID);
      // What is on the pages now becomes the state that later edits are compared with.
      RememberShown();
    }
    // Also runs after a successful save, since the model may have left messages then too.
    ShowMessages(Model().Messages());
    LogWrite(std::to_string(d->iMagicID), "", d->Magic.MagName, ok ? "saved" : "not saved");
    if (ok)
      Say("已保存: " + d->Magic.MagName);
    else
      Fail(500, "自定义技能配置: " + d->Magic.MagName + " 没有保存 (见错误日志)");
    // The name may have been edited, so the skill's row is rewritten. It is found through the
    // selection of the list that the skill belongs to.
    const TSkillList& l = d->bSys ? kDefaultList : kCustomList;
    const std::size_t row = static_cast<std::size_t>(std::max<std::int64_t>(0, F().At(l.select).value)) + 1;
    if (row < F().At(l.grid).cells.size()) SetRow(l, row, *d);
  }

  // Fills the pages from the model again, which drops typed edits. Effect groups added or deleted
  // are already in the model, so they stay and so does the unsaved mark.
  void actCancel() { ShowSelected(); }

  // ---- pages ----

  void LoadDataToUI(const magicedit::TMagicData& d) {
    // The basic page is filled first, because the name mirrors and cbbJob4 below are copied from
    // its controls and not from the record.
    LoadDataToUI_Magic(d);
    edtMagNameExit();
    LoadDataToUI_MagicInfo(d);
    F().SetValue("cbbJob4", F().At("cbbJob").value);
    // Values other than 1 are shown as 0, and the combo is set before the custom page loads.
    F().SetValue("cbbWarrior", d.MagicCustom.Warrior == 1 ? 1 : 0);
    m_custom.Load(d);
    m_effectPage.Load(d);
    // Must be the last step: a copy read back from half-filled pages would make a skill that was
    // just opened look edited.
    RememberShown();
  }

  // ---- unsaved edits ----

  // What 保存 would make of the current skill: a copy of it with every page
  // read back into it (the pages are only read). Null when none is shown.
  std::unique_ptr<magicedit::TMagicData> ReadBack() {
    const magicedit::TMagicData* d = Current();
    if (!d) return nullptr;
    // Takes over the id, the default mark and the tables; bMod and bDelete are left at their
    // defaults, since this copy is only compared and never written.
    auto img = std::make_unique<magicedit::TMagicData>();
    img->iMagicID = d->iMagicID;
    img->bSys = d->bSys;
    // The old tables are needed as a starting point, because saving leaves some values alone: the
    // basic page, for example, looks at the previous job to choose between 3 and 99.
    img->Magic = d->Magic;
    img->MagicInfo = d->MagicInfo;
    img->MagicCustom = d->MagicCustom;
    // The groups are held by unique_ptr, so each is cloned. This way the effect page's save writes
    // into the clones and not into the model.
    for (const auto& g : d->SkillGroup) img->SkillGroup.push_back(std::make_unique<magicedit::TSkillTable>(*g));
    SaveDataFromUI_Magic(*img);
    SaveDataFromUI_MagicInfo(*img);
    m_custom.Save(*img);
    m_effectPage.Save(*img);
    return img;
  }

  void RememberShown() {
    // The pages are read back rather than the record copied, because a round trip can change the
    // form of a value: a DelayShowHP of "0" comes back empty. Compared with the record itself,
    // such a skill would look edited as soon as it was opened.
    m_shown = ReadBack();
    m_shownChecked = PagesCheck();
  }

  void RememberShownGroups() {
    std::unique_ptr<magicedit::TMagicData> now = ReadBack();
    // Only the groups of the comparison copy are replaced, so edits on the other pages still
    // count. The id test keeps groups of another skill out of it.
    if (now && m_shown && now->iMagicID == m_shown->iMagicID) m_shown->SkillGroup = std::move(now->SkillGroup);
  }

  // 保存's checks of every page (they only read).
  bool PagesCheck() {
    const magicedit::TMagicData* d = Current();
    std::string why;
    // Uses the same checks in the same order as actSave and stops at the first refusal; the reason
    // text is thrown away.
    return d && CheckMagic(why) && CheckMagicInfo(why) && m_custom.Check(*d, why) && m_effectPage.Check(why);
  }

  // Groups are compared by value and in order, so the same groups in a different order count as a
  // change. The bSys, bMod and bDelete flags of the skill itself are not looked at.
  static bool SameSkill(const magicedit::TMagicData& a, const magicedit::TMagicData& b) {
    if (a.iMagicID != b.iMagicID || !(a.Magic == b.Magic) || !(a.MagicInfo == b.MagicInfo) ||
        !(a.MagicCustom == b.MagicCustom) || a.SkillGroup.size() != b.SkillGroup.size())
      return false;
    for (std::size_t i = 0; i < a.SkillGroup.size(); ++i)
      if (!(*a.SkillGroup[i] == *b.SkillGroup[i])) return false;
    return true;
  }

  // The current skill's effect groups as the page left them: a group
  // added or deleted lives in the model until the next 保存.
  std::vector<std::pair<std::int32_t, bool>> GroupState() {
    // Id and delete flag are enough to notice an added or deleted group. Changed values within a
    // group are found by SameSkill instead.
    std::vector<std::pair<std::int32_t, bool>> out;
    if (const magicedit::TMagicData* d = Current())
      for (const auto& g : d->SkillGroup) out.emplace_back(g->id, g->bDelete);
    return out;
  }
  void WatchGroupButton(const char* button) {
    TControl& b = F().At(button);
    // The state before and after the original click is compared, so a click that changes nothing
    // does not mark the skill as unwritten.
    b.onClick = [this, click = b.onClick] {
      const auto before = GroupState();
      click();
      if (m_iMagic && GroupState() != before) m_unwritten.insert(m_iMagic);
    };
  }

  // Maps a stored job to a combo item: 3 and 99 give item 3, 5 gives item 5, and a number beyond
  // the sixteen items, such as 16, gives -1 for no selection.
  static std::int64_t JobItem(std::int64_t job) {
    if (job == kNoJob || job == kEveryJob) return kEveryJobItem;
    return job >= 0 && job < static_cast<std::int64_t>(kJobs.size()) ? job : -1;
  }

  void LoadDataToUI_MagicInfo(const magicedit::TMagicData& d) {
    for (const char* e : {"edtMagID2", "mmoDesc", "edtHeroMagicName"}) F().SetText(e, "");
    for (const TInfoNum& e : kInfoNums) F().SetText(e.name, "");
    for (const TInfoCombo& c : kInfoCombos) F().SetValue(c.name, -1);
    F().SetValue("cbbJob2", -1);
    const magicedit::TMagicInfoTable& m = d.MagicInfo;
    F().SetText("edtMagID2", std::to_string(d.iMagicID));
    F().SetText("mmoDesc", m.Desc);
    F().SetText("edtHeroMagicName", m.HeroMagicName);
    for (const TInfoNum& e : kInfoNums) F().SetText(e.name, std::to_string(e.get(m)));
    for (const TInfoCombo& c : kInfoCombos) {
      // Example: a stored launchmode_pc of 4 with base 2 gives item 2. A stored 0 gives -2, is
      // shown as item 0, and a later save then stores 2.
      const std::int64_t item = c.get(m) - c.base;
      // The third item of 开关型技能 is a blank, never shown for a value.
      const std::int64_t shown = c.items.size() == 3 && c.items[2].empty() ? 2 : static_cast<std::int64_t>(c.items.size());
      F().SetValue(c.name, item >= 0 && item < shown ? item : 0);
    }
    std::int64_t job = JobItem(m.Job);
    // A client job that the list does not know falls back to the job of the basic table, which can
    // itself be -1.
    if (job < 0) job = JobItem(d.Magic.Job);
    F().SetValue("cbbJob2", job);
  }

  // The client page's checks. The description is a memo: its line breaks
  // are kept as typed; other control characters are refused there too.
  bool CheckMagicInfo(std::string& why) {
    for (const char* t : {"mmoDesc", "edtHeroMagicName"}) {
      // Works on a copy, because the line breaks are removed for the test only and have to stay in
      // the control.
      std::string text = Text(t);
      if (std::string_view(t) == "mmoDesc") std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
      if (HasControlChar(text)) {
        why = std::string(kPageInfo) + "：" + F().At(t).caption + " 不能含有控制字符";
        return false;
      }
    }
    std::int64_t v = 0;
    for (const TInfoNum& e : kInfoNums) {
      const std::string& t = Text(e.name);
      // A blank edit is accepted and is saved as 0.
      if (Trim(t).empty()) continue;
      if (!ParseNumber(t, v) || v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max()) {
        why = std::string(kPageInfo) + "：" + e.caption + " 不是有效的数值";
        return false;
      }
    }
    return true;
  }

  // Needs d.Magic to hold the page's name already, as it copies the name from there and not from
  // its own disabled edit.
  void SaveDataFromUI_MagicInfo(magicedit::TMagicData& d) {
    magicedit::TMagicInfoTable& m = d.MagicInfo;
    m.MagID = d.iMagicID;
    m.MagName = d.Magic.MagName;
    const std::int64_t job = F().At("cbbJob2").value;
    // Item 3 and no selection are both stored as 3, so 99 is not written to the client table.
    m.Job = static_cast<std::uint8_t>(job < 0 || job == kEveryJobItem ? kNoJob : job);
    m.Desc = Text("mmoDesc");
    m.HeroMagicName = Text("edtHeroMagicName");
    for (const TInfoNum& e : kInfoNums) {
      const std::int64_t v = NumberOr(Text(e.name), 0);
      e.set(m, e.bits8 ? (v & 0xFF) : v);
    }
    for (const TInfoCombo& c : kInfoCombos) {
      const std::int64_t item = F().At(c.name).value;
      c.set(m, item < 0 ? -1 : item + c.base);  // no choice: 255 in a byte, -1 in a 32-bit field
    }
    // A default skill keeps its stored warrior value, and so does a custom one while nothing is
    // selected.
    if (!d.bSys && F().At("cbbWarrior").value >= 0)
      d.MagicCustom.Warrior = static_cast<std::uint8_t>(F().At("cbbWarrior").value);
  }

  // Reacts only when cbbLine changes; changing cbbOnOff alone does not run it. It can set the
  // warrior switch to 1 and does not set it back.
  void cbbLineChange() {
    const magicedit::TMagicData* d = Current();
    if (!d || d->bSys) return;
    if (F().At("cbbLine").value == 0 && F().At("cbbOnOff").value == 1) F().SetValue("cbbWarrior", 1);
  }

  void ClearUIData_Magic() {
    for (const char* e : {"edtMagID", "edtMagName", "edtActRate", "edtFormulation"}) F().SetText(e, "");
    for (const TNumEdit& e : kNumEdits) F().SetText(e.name, "");
    F().SetValue("cbbJob", -1);
    F().SetChecked("chkHero", false);
    // Header row and label column stay; only the ten by two value cells are emptied.
    for (const char* g : {"gridLevel", "gridQH"})
      for (std::size_t r = 1; r <= kLevels; ++r)
        for (std::size_t c = 1; c <= 2; ++c) F().SetCell(g, r, c, "");
  }

  void LoadDataToUI_Magic(const magicedit::TMagicData& d) {
    // Needed because some controls are filled only for certain data: gridQH gets values just for
    // the levels listed in QSkill, and cbbJob is left alone for an unknown job. Without this they
    // would still show the previous skill.
    ClearUIData_Magic();
    const magicedit::TMagicTable& m = d.Magic;
    F().SetText("edtMagID", std::to_string(d.iMagicID));
    F().SetText("edtMagName", m.MagName);
    for (const TNumEdit& e : kNumEdits) F().SetText(e.name, std::to_string(e.get(m)));
    F().SetText("edtActRate", m.ActRate);
    F().SetText("edtFormulation", m.Formula);
    // A job outside the list leaves the combo at -1, which SaveDataFromUI_Magic stores as 3.
    if (m.Job == kNoJob || m.Job == kEveryJob)
      F().SetValue("cbbJob", kEveryJobItem);
    else if (m.Job < kJobs.size())
      F().SetValue("cbbJob", m.Job);
    F().SetChecked("chkHero", m.Descr == 1);
    std::string delay, cell;
    // "20#5" fills the two edits with 20 and 5, "20" leaves the second empty, and "#5" leaves the
    // first empty.
    SplitFirst(m.DelayShowHP, delay, cell);
    F().SetText("edtDelayShowHP", delay);
    F().SetText("edtDelayShowHPCell", cell);
    // An action number outside the list is shown as no selection and would be saved as -1. The
    // next two combos do likewise, with 255 as the saved value.
    F().SetValue("cbxActID", m.ActID >= 0 && m.ActID < static_cast<std::int32_t>(kActions.size()) ? m.ActID : -1);
    F().SetValue("cbxSpellPointType", m.SpellPointType < 2 ? m.SpellPointType : -1);
    F().SetValue("cbxIgnBuffType", m.IgnBuffType < 4 ? m.IgnBuffType : -1);
    for (std::size_t r = 1; r <= kLevels; ++r) {
      F().SetCell("gridLevel", r, 1, std::to_string(m.Need[r - 1]));
      F().SetCell("gridLevel", r, 2, std::to_string(m.Train[r - 1]));
    }
    std::vector<std::string> entries = SplitAll(m.QSkill, '|');
    // Splitting an empty text gives one empty entry, which is removed here so that the loop sees
    // no entries.
    if (m.QSkill.empty()) entries.clear();
    for (std::size_t i = 0; i < entries.size() && i < kLevels; ++i) {
      std::string level, rest, percent, icon;
      // An entry is level, percentage and icon: "3#150#27" puts 150 and 27 into row 3. The row
      // comes from the level number and not from the position, so entries may be in any order and
      // the later of two for one level wins.
      SplitFirst(entries[i], level, rest);
      SplitFirst(rest, percent, icon);
      const std::int32_t n = IntOf(level);
      // Levels outside 1 to 10 have no row in the grid and are skipped.
      if (n < 1 || n > kLevels) continue;
      F().SetCell("gridQH", n, 1, std::to_string(IntOf(percent)));
      F().SetCell("gridQH", n, 2, icon);
    }
  }

  // Returns a reference to the control's live text, so it changes when the control is set again.
  const std::string& Text(const char* name) { return F().At(name).text; }

  // The checks of the basic page; `why` names the page and the control.
  bool CheckMagic(std::string& why) {
    // Returns false itself, so a failed test can fill `why` and leave with one return statement.
    auto refuse = [&](const std::string& caption, const char* what) {
      why = std::string(kPageBasic) + "：" + caption + what;
      return false;
    };
    const std::string& name = Text("edtMagName");
    if (Trim(name).empty()) {
      why = "技能名称不能为空！";
      return false;
    }
    if (HasControlChar(name) || name.find_first_of("#|") != std::string::npos)
      return refuse("技能名称", " 不能含有控制字符、\"#\"或\"|\"");
    for (const char* t : {"edtActRate", "edtFormulation"})
      if (HasControlChar(Text(t))) return refuse(F().At(t).caption, " 不能含有控制字符");
    // Blank counts as valid, because saving has a default for it. Fields not marked wide must also
    // fit 32 bits, since their setters cast without testing.
    auto number = [&](const std::string& text, bool wide, std::int64_t& v) {
      v = 0;
      if (Trim(text).empty()) return true;
      if (!ParseNumber(text, v)) return false;
      return wide || (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max());
    };
    std::int64_t v = 0;
    for (const TNumEdit& e : kNumEdits)
      if (!number(Text(e.name), e.wide, v)) return refuse(e.caption, " 不是有效的数值");
    for (const char* e : {"edtDelayShowHP", "edtDelayShowHPCell"})
      if (!number(Text(e), false, v)) return refuse(F().At(e).caption, " 不是有效的数值");
    const auto& level = F().At("gridLevel").cells;
    const auto& qh = F().At("gridQH").cells;
    for (std::size_t r = 1; r <= kLevels; ++r) {
      for (std::size_t c = 1; c <= 2; ++c)
        if (!number(level[r][c], false, v)) return refuse("等级及熟练度:" + std::to_string(r) + ":" + std::to_string(c), " 不是有效的数值");
      if (!number(qh[r][1], false, v)) return refuse("强化威力:" + std::to_string(r) + ":1", " 不是有效的数值");
      // The icon is written into QSkill, where "|" separates entries and "#" separates fields;
      // either character inside it would be split wrongly at the next load.
      if (HasControlChar(qh[r][2]) || qh[r][2].find_first_of("#|") != std::string::npos)
        return refuse("强化威力:" + std::to_string(r) + ":2", " 不能含有控制字符、\"#\"或\"|\"");
    }
    return true;
  }

  // Blank and unreadable text both give the default. The range is not tested here, so values cast
  // to a smaller type depend on the checks made before saving.
  static std::int64_t NumberOr(const std::string& text, std::int64_t dflt) {
    std::int64_t v = 0;
    return ParseNumber(text, v) ? v : dflt;
  }

  // Copies the checked page into the skill.
  void SaveDataFromUI_Magic(magicedit::TMagicData& d) {
    magicedit::TMagicTable& m = d.Magic;
    m.MagName = Text("edtMagName");
    for (const TNumEdit& e : kNumEdits) e.set(m, NumberOr(Text(e.name), 0));
    m.ActRate = Text("edtActRate");
    m.Formula = Text("edtFormulation");
    const std::int64_t job = F().At("cbbJob").value;
    if (job < 0)
      m.Job = kNoJob;
    else if (job == kEveryJobItem)
      m.Job = m.Job == kNoJob || m.Job == kEveryJob ? m.Job : kEveryJob;
    else
      m.Job = static_cast<std::uint8_t>(job);
    m.Descr = F().At("chkHero").value ? 1 : 0;
    const std::string& delay = Text("edtDelayShowHP");
    const std::string& cell = Text("edtDelayShowHPCell");
    // The second part is written only when positive: 20 and 5 give "20#5", 20 and 0 give "20", and
    // a blank with 5 gives "#5", where the empty first field keeps 5 in second place. If neither
    // is positive the text is emptied.
    if (NumberOr(cell, 0) > 0)
      m.DelayShowHP = delay + "#" + cell;
    else if (NumberOr(delay, 0) > 0)
      m.DelayShowHP = delay;
    else
      m.DelayShowHP.clear();
    const std::int64_t act = F().At("cbxActID").value;
    m.ActID = static_cast<std::int32_t>(act);
    const std::int64_t sp = F().At("cbxSpellPointType").value, ib = F().At("cbxIgnBuffType").value;
    // No selection becomes 255, which is outside both lists and therefore loads as no selection
    // again.
    m.SpellPointType = static_cast<std::uint8_t>(sp < 0 ? 255 : sp);
    m.IgnBuffType = static_cast<std::uint8_t>(ib < 0 ? 255 : ib);
    const auto& level = F().At("gridLevel").cells;
    const auto& qh = F().At("gridQH").cells;
    std::string qs;
    for (std::size_t r = 1; r <= kLevels; ++r) {
      m.Need[r - 1] = static_cast<std::int32_t>(NumberOr(level[r][1], 0));
      // A blank proficiency cell is stored as 50, while a blank character level on the line before
      // becomes 0.
      m.Train[r - 1] = static_cast<std::int32_t>(NumberOr(level[r][2], 50));
      // A level is left out only if both cells are empty. An icon without a percentage gets 100,
      // so 120 in row 1 and icon 27 alone in row 3 give "1#120|3#100#27".
      if (qh[r][1].empty() && qh[r][2].empty()) continue;
      if (!qs.empty()) qs += '|';
      qs += std::to_string(r) + "#" + std::to_string(NumberOr(qh[r][1], 100));
      if (!qh[r][2].empty()) qs += "#" + qh[r][2];
    }
    m.QSkill = qs;
  }

  // ---- handlers ----

  void cbbJobChange() {
    // The item index can be copied as it is, because the three job lists have the same positions.
    // The client page's combo is disabled, so its job follows this one, and its save reads the
    // value set here.
    const std::int64_t job = F().At("cbbJob").value;
    F().SetValue("cbbJob2", job);
    F().SetValue("cbbJob4", job);
    F().MarkChanged("cbbJob2");
    F().MarkChanged("cbbJob4");
  }

  // Runs when the name is edited and after a skill is loaded, to keep the three disabled name
  // edits equal to the basic page's.
  void edtMagNameExit() {
    for (const char* e : {"edtMagName2", "edtMagName3", "edtMagName4"}) F().SetText(e, Text("edtMagName"));
  }

  void btnFormulationClick() {
    // The formula form calls back later, possibly after this editor is destroyed, so the callback
    // holds a weak pointer and tests it before touching this.
    std::weak_ptr<bool> alive = m_alive;
    OpenPowerFormula(Text("edtFormulation"), [this, alive](const std::string& f) {
      const auto a = alive.lock();
      if (!a || !*a) return;  // the editor was closed meanwhile
      // Puts the formula into the edit only; it reaches the record with the next save, and until
      // then counts as an unsaved edit if it differs.
      F().SetText("edtFormulation", f);
    });
    // The formula and the callback are handed over first, so they are in place when the formula
    // form is opened.
    AskOpen(kPowerFormulaFormId);
  }

  std::int32_t m_iMagic = 0;  // the current skill's id (0: none)
  // The current skill as the pages read back when it was shown or saved.
  std::unique_ptr<magicedit::TMagicData> m_shown;
  bool m_shownChecked = false;  // the pages passed 保存's checks then
  // Skills of the model that differ from the sheets.
  std::set<std::int32_t> m_unwritten;
  magicedit::TCustomConfigPage m_custom{Form()};  // the page 自定义配置
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  // Gets a function instead of a pointer, so the page finds the current skill each time it asks,
  // even after a reload or a change of selection.
  TEffectShowPage m_effectPage{F(), [this] { return Current(); }};
};

}  // namespace

std::unique_ptr<IAdminForm> MakeCustomMagicForm() { return std::make_unique<TCustomMagicForm>(); }

void RegisterCustomMagicForm() {
  // Registers a factory, so no editor object is built until the factory is called.
  RegisterAdminForm({kCustomMagicFormId, "自定义技能配置", "工具", [] { return MakeCustomMagicForm(); }, false});
}

}  // namespace quarn
