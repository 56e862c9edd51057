/*
 * Turns a page's row table into bindings and form controls, then moves values between those
 * controls, the stored skill settings and the running game settings. TSkillPage's constructor does
 * the expansion once; loading, collecting and live writing later work from the bindings it built.
 * A row with live write also puts its game setting in force on a change. Summon grids take a path
 * of their own: fill, check, then show the failing cell or store the checked table.
 */
#include "admin/skill/SkillPageKit.h"

#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>

#include "admin/skill/SkillConfigForm.h"
#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/NumberText.h"
#include "monsters/MonManage.h"

namespace quarn {

namespace {

constexpr const char* kSkillLevelCaptions[] = {"0级：", "1级：", "2级：", "3级：", "4级：", "5级：",
                                               "6级：", "7级：", "8级：", "9级：", "10级："};

}  // namespace

std::string SkillRowControl(const char* prefix, int level) { return std::string(prefix) + std::to_string(level); }

const char* SkillLevelCaption(int level) {
  if (level < 0 || level >= static_cast<int>(std::size(kSkillLevelCaptions)))
    throw std::out_of_range("no skill level " + std::to_string(level));
  return kSkillLevelCaptions[level];
}

// Bytes are read as unsigned: with a signed char the bytes of a Chinese character from 0x80 up
// would be negative, fall below 0x20 and be refused. An empty text passes.
bool HasControlChar(std::string_view text) {
  for (unsigned char ch : text)
    if (ch < 0x20 || ch == 0x7F) return true;
  return false;
}

std::string CutMonName(std::string_view text) { return std::string(CutGbk(text, kMonNameBytes)); }

// A control already on the form keeps its value and c.value is ignored. Empty strings and an empty
// handler in `c` leave what is there, while limits, step and visibility are overwritten.
TControl& SkillPageControl(TForm& form, TControl c) {
  TControl* have = form.Find(c.name);
  if (!have) return form.Add(std::move(c));
  if (have->kind != c.kind) throw std::invalid_argument("form control '" + c.name + "' made twice as another kind");
  if (!c.parent.empty()) have->parent = c.parent;
  if (!c.caption.empty()) have->caption = c.caption;
  have->min = c.min;
  have->max = c.max;
  have->step = c.step;
  have->typable = c.typable;
  have->visible = c.visible;
  have->maxBytes = c.maxBytes;
  if (!c.group.empty()) have->group = c.group;
  if (c.onChange) have->onChange = std::move(c.onChange);
  // New limits may exclude the kept value: 0 under limits 1 to 9 becomes 1. Equal limits mean no
  // limit, so nothing is clamped then.
  if (have->kind == TCtlKind::Spin && have->min != have->max)
    have->value = have->value < have->min ? have->min : have->value > have->max ? have->max : have->value;
  return *have;
}

TControl& SkillPageButton(TForm& form, const char* name, const char* page, const char* caption) {
  if (TControl* have = form.Find(name)) return *have;
  TControl& b = form.Add({.name = name, .kind = TCtlKind::Button, .parent = page, .caption = caption});
  b.enabled = false;
  return b;
}

// The change handlers capture `this` and the bindings point into m_names, so the page must not be
// moved or destroyed while the form can call them. `page`, `saveButton` and the rows' `radio`
// strings are kept as pointers and must live as long.
TSkillPage::TSkillPage(TSkillConfigForm& form, const char* page, const char* saveButton,
                       std::span<const TSkillRow> rows)
    : m_form(form), m_page(page), m_button(saveButton) {
  TForm& f = form.Form();
  std::vector<std::pair<std::string, std::string>> groups;  // caption -> box name
  // Rows with the same group caption share one box, shown as soon as one of them is not hidden. A
  // box without its own name is numbered by the boxes made so far: the second on tsSDS would be
  // tsSDS_g1.
  auto boxOf = [&](const TSkillRow& r) -> std::string {
    if (!*r.group) return m_page;
    for (const auto& [caption, box] : groups)
      if (caption == r.group) {
        if (!r.hidden) f.SetVisible(box, true);
        return box;
      }
    std::string box = r.groupName ? r.groupName : std::string(m_page) + "_g" + std::to_string(groups.size());
    TControl& g = SkillPageControl(f, {.name = box, .kind = TCtlKind::Group, .parent = m_page, .caption = r.group});
    g.visible = !r.hidden;
    groups.emplace_back(r.group, box);
    return box;
  };
  for (const TSkillRow& r : rows) {
    const std::string box = boxOf(r);
    const int from = r.level == kSkillEveryLevel ? 0 : r.level;
    const int to = r.level == kSkillEveryLevel ? kSkillCfgLevels - 1 : r.level;
    for (int lv = from; lv <= to; ++lv) {
      // A deque leaves its strings in place as it grows at the end, so the c_str() stored in the
      // binding stays valid; a vector could move them.
      const std::string& name =
          m_names.emplace_back(r.level == kSkillEveryLevel ? SkillRowControl(r.control, lv) : std::string(r.control));
      TBinding b;
      b.control = name.c_str();
      b.kind = r.kind;
      b.target = r.field.get ? TBindTarget::Setting : r.kind == TCtlKind::Edit ? TBindTarget::SkillPs : TBindTarget::Skill;
      b.skill = r.skill;
      b.sc = r.sc;
      b.level = static_cast<std::int8_t>(lv);
      b.field = r.field;
      b.min = r.min;
      b.max = r.max;
      b.step = r.step;
      b.rule = r.rule;
      b.group = r.radio;
      b.liveWrite = r.liveWrite;
      m_binds.push_back(b);
      TControl c{.name = name, .kind = r.kind, .parent = box,
                 .caption = r.level == kSkillEveryLevel ? SkillLevelCaption(lv) : r.caption};
      c.min = r.min;
      c.max = r.max;
      c.step = r.step;
      c.value = r.kind == TCtlKind::Spin ? r.min : 0;
      c.typable = r.typable;
      c.visible = !r.hidden;
      c.hint = r.hint;
      if (r.radio) c.group = r.radio;
      // The handler keeps an index, since m_binds may reallocate while later rows are added and a
      // pointer would dangle.
      const std::size_t idx = m_binds.size() - 1;
      if (r.liveWrite && r.field.get)
        c.onChange = [this, idx] {
          // A radio group's value is written once, by the button checked.
          const TControl* self = m_form.Form().Find(m_binds[idx].control);
          if (m_binds[idx].kind != TCtlKind::Radio || (self && self->value)) m_form.WriteLive(m_binds, m_binds[idx]);
          Mark();
        };
      else
        c.onChange = [this] { Mark(); };
      SkillPageControl(f, std::move(c));
    }
    if (*r.unit) {
      TControl& u = SkillPageControl(f, {.name = std::string(r.control) + "Unit", .kind = TCtlKind::Label, .parent = box,
                                         .caption = r.unit});
      u.visible = !r.hidden;
    }
  }
}

// Half open: for rows A, B, C the call Range("B", "C") gives B alone. Per-level rows are found by
// a full control name such as seZYSec0, not by the prefix. A `last` standing before `first`
// throws.
std::span<const TBinding> TSkillPage::Range(std::string_view first, std::string_view last) const {
  std::size_t a = m_binds.size(), z = m_binds.size();
  for (std::size_t i = 0; i < m_binds.size(); ++i) {
    if (a == m_binds.size() && first == m_binds[i].control) a = i;
    if (!last.empty() && last == m_binds[i].control) z = i;
  }
  if (a > z) throw std::out_of_range("no rows from '" + std::string(first) + "' on page " + m_page);
  return std::span<const TBinding>(m_binds).subspan(a, z - a);
}

void TSkillPage::Load(bool aDefault) const { LoadBindings(m_form.Form(), m_binds, aDefault); }

std::vector<TSkillCfgWrite> TSkillPage::Collect() const { return CollectSkillWrites(m_form.Form(), m_binds); }

// Does nothing for an unknown control, for a skill value or when there are no settings.
void TSkillPage::EnsureLive(std::string_view control) const {
  const TBinding* b = FindBinding(m_binds, control);
  const TGameConfig* cur = g_DataConfig.Get();
  if (!b || !cur || b->target != TBindTarget::Setting || !b->field.get) return;
  if (b->field.get(*cur) != BoundValue(m_form.Form(), m_binds, *b)) m_form.WriteLive(m_binds, *b);
}

void TSkillPage::Mark() const { m_form.MarkPage(m_button); }

TControl& SkillNameEdit(TSkillConfigForm& form, const char* name, const char* page, const char* caption,
                        std::size_t maxBytes, std::function<void(const std::string&)> accepted) {
  TControl c{.name = name, .kind = TCtlKind::Edit, .parent = page, .caption = caption};
  c.maxBytes = maxBytes;
  // Shared, because copies of the std::function would otherwise each remember their own last text.
  auto last = std::make_shared<std::string>();
  c.onChange = [&form, control = std::string(name), last, accepted = std::move(accepted)] {
    TControl& e = form.Form().At(control);
    if (HasControlChar(e.text)) {
      e.text = *last;  // the edit keeps its last text; no change event
      form.Form().MarkChanged(control);
      form.LogWrite(control, *last, "(a text with a control character)", "refused");
      form.Fail(400, "a monster name cannot hold a control character");
      return;
    }
    *last = e.text;
    if (accepted) accepted(e.text);
  };
  return SkillPageControl(form.Form(), std::move(c));
}

void WriteLiveName(TSkillConfigForm& form, const char* control, const char* fieldName,
                   std::string TGameConfig::*field, const std::string& text) {
  if (form.Loading()) return;
  const TGameConfig* cur = g_DataConfig.Get();
  if (!cur) return;
  const std::string old = cur->*field;
  const std::string value = CutMonName(text);
  const bool ok = g_DataConfig.Modify([&](TGameConfig& cfg) { cfg.*field = value; });
  form.LogWrite(control, std::string(fieldName) + " " + old, value, ok ? "in force" : "failed: no settings");
  if (!ok) form.Fail(500, "the settings could not be changed");
}

// The handlers hold the shared pointer, which keeps the page alive as long as the form has them.
// `page` must already be on the form. A save collects the controls first and lists the values step
// before the file step.
std::shared_ptr<TSkillPage> SkillPlainPage(TSkillConfigForm& form, const char* page, const char* saveButton,
                                           const char* routine, std::span<const TSkillRow> rows) {
  auto p = std::make_shared<TSkillPage>(form, page, saveButton, rows);
  TForm& f = form.Form();
  SkillPageButton(f, saveButton, page);
  form.SetLoadRoutine(routine, [p](bool aDefault) { p->Load(aDefault); });
  f.At(page).onShow = [p] { p->Owner().PageLoad([&] { p->Load(false); }, p->SaveButton()); };
  f.At(saveButton).onClick = [p] {
    p->Owner().SaveSteps(p->SaveButton(), p->Collect(), {{TSkillSaveStep::Values}, {TSkillSaveStep::File}});
  };
  return p;
}

// Compares with the cut name, as WriteLiveName stores it; a longer text in the edit would
// otherwise differ at each call and be written again.
void EnsureLiveName(TSkillConfigForm& form, const char* control, const char* fieldName,
                    std::string TGameConfig::*field) {
  const TGameConfig* cur = g_DataConfig.Get();
  const std::string& text = form.Form().At(control).text;
  if (cur && cur->*field != CutMonName(text)) WriteLiveName(form, control, fieldName, field, text);
}

// Row 0 is left alone, so table entry i lands in grid row i + 1. Emptying all ten first removes
// leftovers when the new table is shorter.
void FillSummonGrid(TForm& form, const char* grid, const TRecallMigic (&table)[kSummonRows]) {
  for (std::size_t r = 1; r <= kSummonRows; ++r)
    for (std::size_t k = 0; k < 4; ++k) form.SetCell(grid, r, k, "");
  for (std::size_t i = 0; i < kSummonRows && table[i].nHumLevel > 0; ++i) {
    form.SetCell(grid, i + 1, 0, std::to_string(table[i].nHumLevel));
    form.SetCell(grid, i + 1, 1, table[i].sMonName);
    form.SetCell(grid, i + 1, 2, std::to_string(table[i].nCount));
    form.SetCell(grid, i + 1, 3, std::to_string(table[i].nLevel));
  }
}

// Entries below the first empty level cell are ignored. Cells are tested from left to right, and
// an empty first level cell gives ok with a clear table.
TSummonGridCheck CheckSummonGrid(const TControl& grid, const TMonRaceLookup& race) {
  TSummonGridCheck out;
  auto failAt = [&](std::size_t row, std::size_t col, const char* text) {
    out.ok = false;
    out.error = text;
    out.row = row;
    out.col = col;
    out.rows = {};
    return out;
  };
  for (std::size_t r = 1; r <= kSummonRows && r < grid.cells.size(); ++r) {
    const auto& row = grid.cells[r];
    if (row.size() < 4 || row[0].empty()) break;  // an empty level cell ends the table
    TRecallMigic m;
    // Text that is no number becomes -1 and so fails the checks below; 0 passes in the last column
    // but not in this one.
    m.nHumLevel = StrToIntDef(row[0], -1);
    m.sMonName = std::string(TrimCtl(row[1]));
    m.nCount = StrToIntDef(row[2], -1);
    m.nLevel = StrToIntDef(row[3], -1);
    if (m.nHumLevel < 1) return failAt(r, 0, "人物等级设置错误！！！");
    if (!race || race(m.sMonName) < 1) return failAt(r, 1, "怪物名称设置错误！！！");
    if (m.nCount < 1) return failAt(r, 2, "召唤数量设置错误！！！");
    if (m.nLevel < 0) return failAt(r, 3, "召唤等级设置错误！！！");
    out.rows[r - 1] = std::move(m);
  }
  return out;
}

// Asks for the registries at each call, so a lookup made before the world exists works once it
// does. Without them the -1 makes CheckSummonGrid refuse the name.
TMonRaceLookup WorldMonRace() {
  return [](std::string_view name) -> std::int32_t {
    const TEngineRegistries* reg = MonsterRegistries();
    return reg ? reg->GetMonRace(name) : -1;
  };
}

void ShowSummonGridError(TForm& form, const char* grid, const TSummonGridCheck& check) {
  // The offending cell's row becomes the grid's current row.
  TControl& g = form.At(grid);
  if (g.value != static_cast<std::int64_t>(check.row)) {
    g.value = static_cast<std::int64_t>(check.row);
    form.MarkChanged(g.name);
  }
  form.ShowError(check.error, std::string(grid) + ":" + std::to_string(check.row) + ":" + std::to_string(check.col));
}

// Copies all ten entries, the clear ones included, so rows of an older, longer table do not
// survive; the first clear one ends the table for FillSummonGrid.
void StoreSummonTable(TRecallMigic (&dst)[kSummonRows], const TSummonTable& src) {
  for (std::size_t i = 0; i < kSummonRows; ++i) dst[i] = src[i];
}

}  // namespace quarn
