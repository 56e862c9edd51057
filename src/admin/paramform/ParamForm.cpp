// The editing cycle shared by the parameter forms: building from tables,
// the opening, live stores, marks by settings group, the Save buttons and
// the page-change question.
#include "admin/paramform/ParamForm.h"

#include <algorithm>
#include <stdexcept>

#include "admin/skill/SkillPageKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/NumberText.h"

namespace quarn {

namespace {

constexpr const char* kParamControlCharRefusal = "文本设置不能包含控制字符或换行";
constexpr const char* kParamNotChanged = "设置未能修改 (没有可用的设置)";
constexpr const char* kParamSaved = "已保存";
constexpr const char* kParamLeavePrompt = "参数设置已经被修改，是否确认不保存修改的设置？";

std::string ParamShown(const TSettingAccess& f, const TGameConfig& c) {
  if (f.getText) return f.getText(c);
  return f.get ? std::to_string(f.get(c)) : std::string();
}

}  // namespace

TParamForm::TParamForm(std::string id, std::string caption) : IAdminForm(std::move(id), std::move(caption)) {}

void TParamForm::AddPages(const char* pageControl, const char* parent, std::span<const TParamPage> pages, bool guard,
                          bool firstOnOpen) {
  TControl pc{.name = pageControl, .kind = TCtlKind::PageControl, .parent = parent};
  for (const TParamPage& p : pages) pc.items.push_back(p.name);
  if (guard) {
    const std::string name = pageControl;
    pc.onChanging = [this, name](int idx) { return PageChanging(name, idx); };
  }
  Form().Add(std::move(pc));
  for (const TParamPage& p : pages) Form().Add({.name = p.name, .kind = TCtlKind::Page, .parent = pageControl, .caption = p.caption});
  m_pageControls.emplace_back(pageControl, firstOnOpen);
}

void TParamForm::AddControls(std::span<const TParamControl> table) {
  for (const TParamControl& d : table) {
    TControl c{.name = d.name, .kind = d.kind, .parent = d.parent, .caption = d.caption, .hint = d.hint};
    c.enabled = d.enabled;
    c.visible = d.visible;
    c.min = d.min;
    c.max = d.max;
    c.step = d.step;
    c.typable = d.typable;
    c.maxChars = d.maxChars;
    for (const char* item : d.items) c.items.push_back(item);
    if (d.kind == TCtlKind::Spin || d.kind == TCtlKind::ScrollBar) c.value = d.min;
    if (d.kind == TCtlKind::Combo || d.kind == TCtlKind::List) c.value = -1;
    const TParamControl* dp = &d;
    if (d.kind != TCtlKind::Group && d.kind != TCtlKind::Label && d.kind != TCtlKind::Button) {
      c.onChange = [this, dp] { Changed(*dp); };
      // An emptied box's own value: one it keeps, or one inside its range.
      // A value the box would only bring up to its minimum is no rule: the
      // emptied box is refused like a number outside its range.
      const bool inRange = d.min == d.max || (d.emptied >= d.min && d.emptied <= d.max);
      if (d.kind == TCtlKind::Spin && d.emptied != kParamNoEmptiedRule && (d.keepEmptied || inRange))
        c.onEmptied = [this, dp] { Emptied(*dp); };
    }
    Form().Add(std::move(c));
    if (d.unit && *d.unit) {
      TControl unit{.name = std::string(d.name) + "Unit", .kind = TCtlKind::Label, .parent = d.parent, .caption = d.unit};
      unit.visible = d.visible;  // a hidden box hides its unit too
      Form().Add(std::move(unit));
    }
    m_byName.emplace(d.name, dp);
    if (d.kind != TCtlKind::Group && d.kind != TCtlKind::Label && d.kind != TCtlKind::Button) m_bound.push_back(dp);
  }
}

void TParamForm::AddSaveButtons(std::span<const TParamSaveButton> buttons) {
  for (const TParamSaveButton& b : buttons) {
    TSaveDef def;
    def.page = b.page;
    std::vector<const TParamGroupRow*> rows;
    for (const TParamGroupRow& r : ParamGroupTable())
      if (r.form && r.form == Id() && std::string_view(r.button) == b.button) rows.push_back(&r);
    if (rows.empty()) throw std::invalid_argument("save button '" + std::string(b.button) + "' of form '" + Id() + "' writes no group");
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* z) { return !a->second && z->second; });
    for (const TParamGroupRow* r : rows) def.groups.push_back(r->group);
    TControl& c = Form().Add({.name = b.button, .kind = TCtlKind::Button, .parent = b.page, .caption = b.caption});
    c.enabled = !b.governed;
    const std::string name = b.button;
    c.onClick = [this, name] { Save(name); };
    m_saves.emplace(b.button, std::move(def));
    m_saveOrder.push_back(b.button);
    if (b.governed) m_governed.push_back(b.button);
  }
  m_marksOf.clear();
}

TControl& TParamForm::AddButton(const char* name, const char* parent, const char* caption,
                                std::function<void()> click) {
  TControl& c = Form().Add({.name = name, .kind = TCtlKind::Button, .parent = parent, .caption = caption});
  c.onClick = std::move(click);
  return c;
}

void TParamForm::GovernButton(const char* name) {
  Form().At(name).enabled = boModValued();
  m_governed.push_back(name);
}

void TParamForm::SetSaveStep(const char* button, TSaveStep step) {
  auto it = m_saves.find(std::string_view(button));
  if (it == m_saves.end()) throw std::invalid_argument("no save button '" + std::string(button) + "'");
  it->second.step = std::move(step);
}

void TParamForm::SetAfterSave(const char* button, std::function<void(bool written)> after) {
  auto it = m_saves.find(std::string_view(button));
  if (it == m_saves.end()) throw std::invalid_argument("no save button '" + std::string(button) + "'");
  it->second.after = std::move(after);
}

void TParamForm::SetEnabler(const char* control, std::function<void()> enabler) {
  if (!m_enablers.count(std::string_view(control))) m_enablerOrder.push_back(control);
  m_enablers[control] = std::move(enabler);
}

void TParamForm::SetHandler(const char* control, std::function<void()> handler) {
  m_handlers[control] = std::move(handler);
}

void TParamForm::AddFillStep(std::function<void()> step) { m_fillSteps.push_back(std::move(step)); }

void TParamForm::StoreTogether(std::vector<std::string> controls, std::vector<std::string> senders) {
  std::vector<const TParamControl*> rows;
  for (const std::string& c : controls) {
    const TParamControl* row = Bound(c);
    if (!row || !row->field.set) throw std::invalid_argument("control '" + c + "' stores into no setting");
    rows.push_back(row);
  }
  if (senders.empty()) senders = controls;
  for (const std::string& sender : senders)
    SetHandler(sender.c_str(), [this, rows, sender] {
      std::vector<TParamFieldValue> values;
      for (const TParamControl* row : rows) {
        const std::int64_t shown = Form().At(row->name).value;
        values.push_back({&row->field, row->kind == TCtlKind::Check ? (shown != 0 ? 1 : 0) : shown * row->scale});
      }
      if (StoreFields(sender, values)) ModValue(sender);
    });
}

// ---- the cycle ----

void TParamForm::Open() {
  m_opened = false;
  uModValue();
  Fill();
  for (const std::string& name : m_enablerOrder) {
    auto it = m_enablers.find(name);
    if (it != m_enablers.end() && it->second) {
      auto run = it->second;
      run();
    }
  }
  m_opened = true;
  for (const auto& [pc, first] : m_pageControls)
    if (first) Form().SetActivePage(pc, 0);
  uModValue();
  // What is in force and not yet written stays marked, whoever edited it;
  // a mark whose group is the same as the file came from an edit this form
  // cannot see, and stays until a Save.
  for (const auto& [name, def] : m_saves)
    for (TConfigType g : def.groups)
      if (g_DataConfig.Unsaved(g)) {
        m_marks.insert(g);
        if (!g_DataConfig.DiffersFromFile(g)) m_sticky.insert(g);
      }
  if (!m_marks.empty())
    for (const std::string& b : m_governed) Form().SetEnabled(b, true);
}

void TParamForm::Fill() {
  for (const TParamControl* c : m_bound)
    if (c->fill && (c->field.get || c->field.getText)) ShowStored(*c);
  for (auto& step : m_fillSteps) step();
}

void TParamForm::ShowStored(const TParamControl& c) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  TForm& f = Form();
  switch (c.kind) {
    case TCtlKind::Spin:
      f.SetValue(c.name, c.field.get(*cfg) / (c.scale > 0 ? c.scale : 1));
      break;
    case TCtlKind::ScrollBar: f.SetValue(c.name, c.field.get(*cfg)); break;  // limited to its range
    case TCtlKind::Check: f.SetChecked(c.name, c.field.get(*cfg) != 0); break;
    case TCtlKind::Combo:
    case TCtlKind::List: {
      std::int64_t v = c.field.get(*cfg);
      if (!c.codes.empty()) {
        auto at = std::find(c.codes.begin(), c.codes.end(), v);
        v = at == c.codes.end() ? 0 : at - c.codes.begin();
      } else if (c.min != c.max) {
        v = std::clamp<std::int64_t>(v, c.min, c.max);
      }
      f.SetValue(c.name, v);  // an index past the items selects none
      break;
    }
    case TCtlKind::Edit: f.SetText(c.name, ParamShown(c.field, *cfg)); break;
    default: break;
  }
}

void TParamForm::Changed(const TParamControl& c) {
  if (auto e = m_enablers.find(std::string_view(c.name)); e != m_enablers.end() && e->second) {
    auto run = e->second;
    run();
  }
  if (!m_opened) return;
  if (auto h = m_handlers.find(std::string_view(c.name)); h != m_handlers.end() && h->second) {
    auto run = h->second;
    run();
    return;
  }
  switch (c.store) {
    case TParamStore::Live:
      if (StoreControl(c.name)) ModValue(c.name);
      break;
    case TParamStore::AtSave: ModValue(c.name); break;
    case TParamStore::None: break;
  }
}

// An emptied box: its value first (as if the text were that number), then
// the box brings it into its range and stores again.
void TParamForm::Emptied(const TParamControl& c) {
  if (m_opened && c.field.set && c.store == TParamStore::Live) {
    const TParamFieldValue v{&c.field, static_cast<std::int64_t>(c.emptied) * c.scale};
    StoreFields(c.name, std::span(&v, 1));
    ModValue(c.name);
  }
  TControl& box = Form().At(c.name);
  if (c.keepEmptied) {
    // Shown as it is, below the minimum too; reading it does not limit.
    if (box.value != c.emptied) {
      box.value = c.emptied;
      Form().MarkChanged(c.name);
    }
    return;
  }
  const std::int64_t before = box.value;
  Form().SetValue(c.name, c.emptied);
  // No change of the shown value raises no event: the limited value is
  // stored here (the field holds the emptied value meanwhile).
  if (box.value == before && m_opened && c.store == TParamStore::Live) {
    if (auto h = m_handlers.find(std::string_view(c.name)); h != m_handlers.end() && h->second) {
      auto run = h->second;
      run();
    } else if (StoreControl(c.name)) {
      ModValue(c.name);
    }
  }
}

bool TParamForm::StoreControl(std::string_view control) {
  const TParamControl* c = Bound(control);
  const TControl* box = Form().Find(control);
  if (!c || !box || c->store != TParamStore::Live) return true;
  if (c->field.setText) {
    std::string text = box->text;
    if (c->trim) text = std::string(TrimCtl(text));
    return StoreText(control, c->field, text);
  }
  if (!c->field.set) return true;
  std::int64_t v = 0;
  switch (c->kind) {
    case TCtlKind::Spin:
      v = box->value * c->scale;
      if (c->storeAtLeast != kParamNoFloor && v < c->storeAtLeast) v = c->storeAtLeast;
      break;
    case TCtlKind::ScrollBar: v = box->value; break;
    case TCtlKind::Check: v = box->value != 0; break;
    case TCtlKind::Combo:
    case TCtlKind::List:
      if (!c->codes.empty())
        v = box->value >= 0 && box->value < static_cast<std::int64_t>(c->codes.size())
                ? c->codes[static_cast<std::size_t>(box->value)]
                : c->codes[0];
      else if (box->value < 0)
        return true;  // no selection: nothing to store
      else
        v = box->value;
      break;
    case TCtlKind::Edit: {
      auto n = ParseInt64(box->text);
      if (!n) return true;
      v = *n;
      break;
    }
    default: return true;
  }
  const TParamFieldValue fv{&c->field, v};
  return StoreFields(control, std::span(&fv, 1));
}

bool TParamForm::StoreFields(std::string_view control, std::span<const TParamFieldValue> values) {
  for (const TParamFieldValue& v : values)
    if (!v.field || !v.field->get || !v.field->set)
      throw std::invalid_argument("control '" + std::string(control) + "' stores into no number field");
  const TGameConfig* cur = g_DataConfig.Get();
  if (!cur) {
    LogWrite(std::string(control), "", "", "failed: no settings");
    Fail(500, kParamNotChanged);
    return false;
  }
  std::vector<std::string> olds;
  for (const TParamFieldValue& v : values) olds.push_back(std::to_string(v.field->get(*cur)));
  const bool ok = g_DataConfig.Modify([&](TGameConfig& cfg) {
    for (const TParamFieldValue& v : values) v.field->set(cfg, v.value);
  });
  const TGameConfig* now = g_DataConfig.Get();
  for (std::size_t i = 0; i < values.size(); ++i)
    LogWrite(std::string(control), std::string(values[i].field->name) + " " + olds[i],
             now ? std::to_string(values[i].field->get(*now)) : "?", ok ? "in force" : "failed: no settings");
  if (!ok) Fail(500, kParamNotChanged);
  return ok;
}

bool TParamForm::StoreText(std::string_view control, const TSettingAccess& field, const std::string& text) {
  const TGameConfig* cur = g_DataConfig.Get();
  const std::string old = cur ? field.getText(*cur) : std::string();
  // A text setting is one line of a settings file: a line break would put
  // keys and sections of its own there, and the other control characters
  // reach clients and logs. Refused; an edit box shows the value in force
  // again (no change event).
  if (HasControlChar(text)) {
    if (TControl* box = Form().Find(control); box && box->kind == TCtlKind::Edit && HasControlChar(box->text)) {
      box->text = old;
      Form().MarkChanged(std::string(control));
    }
    LogWrite(std::string(control), std::string(field.name) + " \"" + old + "\"", "(a text with a control character)",
             "refused");
    Fail(400, kParamControlCharRefusal);
    return false;
  }
  const bool ok = cur && g_DataConfig.Modify([&](TGameConfig& cfg) { field.setText(cfg, text); });
  LogWrite(std::string(control), std::string(field.name) + " \"" + old + "\"", "\"" + text + "\"",
           ok ? "in force" : "failed: no settings");
  if (!ok) Fail(500, kParamNotChanged);
  return ok;
}

void TParamForm::ModValue(std::string_view control) {
  // A value in force whose field its groups write: the mark goes again when
  // the groups are as the files hold them (the file's value typed back).
  // Any other edit (kept for the Save, or of a field no group writes)
  // stays marked until a Save.
  const TParamControl* c = Bound(control);
  const bool settles = c && c->store == TParamStore::Live && !FieldMarks(control).empty();
  for (TConfigType g : MarksOf(control)) {
    m_marks.insert(g);
    g_DataConfig.MarkUnsaved(g);
    if (!settles) m_sticky.insert(g);
  }
  if (settles)
    for (TConfigType g : MarksOf(control))
      if (!m_sticky.count(g) && !g_DataConfig.DiffersFromFile(g)) {
        m_marks.erase(g);
        g_DataConfig.ClearUnsaved(g);
      }
  if (m_marks.empty()) {
    uModValue();
    return;
  }
  for (const std::string& b : m_governed) Form().SetEnabled(b, true);
}

void TParamForm::ModValue() {
  for (const auto& [name, def] : m_saves)
    for (TConfigType g : def.groups) {
      m_marks.insert(g);
      m_sticky.insert(g);
      g_DataConfig.MarkUnsaved(g);
    }
  if (m_marks.empty()) return;
  for (const std::string& b : m_governed) Form().SetEnabled(b, true);
}

void TParamForm::Click(std::string_view control) {
  if (const TParamControl* c = Bound(control)) Changed(*c);
}

void TParamForm::uModValue() {
  m_marks.clear();
  m_sticky.clear();
  for (const std::string& b : m_governed) Form().SetEnabled(b, false);
}

bool TParamForm::Save(std::string_view button) {
  const bool written = SaveGroups(button);
  auto it = m_saves.find(button);
  if (it != m_saves.end() && it->second.after) {
    auto after = it->second.after;
    after(written);
  }
  return written;
}

bool TParamForm::SaveGroups(std::string_view button) {
  auto it = m_saves.find(button);
  if (it == m_saves.end()) return false;
  const TSaveDef& def = it->second;
  const std::string name(button);
  TSaveCopies copies;
  if (def.step && !def.step(copies)) {
    LogWrite(name, "", "save", "refused by its check");
    return false;
  }
  if (!copies.empty()) {
    const bool ok = g_DataConfig.Modify([&](TGameConfig& cfg) {
      for (auto& copy : copies) copy(cfg);
    });
    if (!ok) {
      LogWrite(name, "", "save-time values", "failed: no settings");
      Fail(500, kParamNotChanged);
      return false;
    }
  }
  std::string written;
  for (TConfigType g : def.groups) {
    if (!g_DataConfig.SaveConfig(g)) {
      LogWrite(name, "", std::string("group ") + ParamGroupName(g), "failed: !Setup.txt not written (see the error log)");
      Fail(500, SaveLabel(def.page, name) + ": 设置未能写入 !Setup.txt, 没有保存 (见错误日志)");
      return false;
    }
    written += (written.empty() ? "" : ", ") + std::string(ParamGroupName(g));
  }
  LogWrite(name, "", "group " + written + " saved", "done");
  // Edits of other groups stay marked (and their Save buttons enabled),
  // unless all they changed is now in the file: keys that the groups just
  // written share with them (the store tells), edits in force that settle.
  for (TConfigType g : def.groups) {
    m_marks.erase(g);
    m_sticky.erase(g);
  }
  for (auto it = m_marks.begin(); it != m_marks.end();) {
    if (!m_sticky.count(*it) && !g_DataConfig.DiffersFromFile(*it)) {
      g_DataConfig.ClearUnsaved(*it);
      it = m_marks.erase(it);
    } else {
      ++it;
    }
  }
  if (m_marks.empty()) {
    uModValue();
    Say(kParamSaved);
    return true;
  }
  // What stays unsaved is another page's to write: the answer names it.
  std::vector<std::string> pages;
  for (const std::string& b : m_saveOrder) {
    const TSaveDef& other = m_saves.find(std::string_view(b))->second;
    const bool writes = std::any_of(other.groups.begin(), other.groups.end(),
                                    [this](TConfigType g) { return m_marks.count(g) != 0; });
    const TControl* page = Form().Find(other.page);
    const std::string caption = page && !page->caption.empty() ? page->caption : other.page;
    if (writes && std::find(pages.begin(), pages.end(), caption) == pages.end()) pages.push_back(caption);
  }
  std::string unsaved;
  for (const std::string& p : pages) unsaved += (unsaved.empty() ? "" : "、") + p;
  Say(std::string(kParamSaved) + " (另有修改尚未保存: " + unsaved + ")");
  return true;
}

std::string TParamForm::SaveLabel(const std::string& page, const std::string& button) const {
  std::string label = Form().Caption();
  for (const std::string& n : {page, button})
    if (const TControl* c = Form().Find(n); c && !c->caption.empty()) {
      std::string cap;
      for (char ch : c->caption)
        if (ch != '&') cap += ch;
      label += " › " + cap;
    }
  return label;
}

void TParamForm::Confirm(std::string text, std::function<void()> yes) {
  Form().Ask(std::move(text), [yes = std::move(yes)](bool answer) {
    if (answer && yes) yes();
  });
}

bool TParamForm::PageChanging(const std::string& pageControl, int newIndex) {
  if (!boModValued()) return true;
  Form().Ask(kParamLeavePrompt, [this, pageControl, newIndex](bool yes) {
    if (!yes) return;  // the page stays; the form stays marked
    // The edits stay in force, unsaved; the operator chose so, and the
    // store no longer holds them marked (a new opening comes up clean).
    LogWrite(pageControl, "", "page change", "unsaved edits left unsaved");
    for (TConfigType g : m_marks) g_DataConfig.ClearUnsaved(g);
    uModValue();
    Form().SetActivePage(pageControl, newIndex);
    Form().ShowPage(Form().ActivePage(pageControl));
  });
  return false;
}

// ---- declarations ----

const TParamControl* TParamForm::Bound(std::string_view control) const {
  auto it = m_byName.find(control);
  return it == m_byName.end() ? nullptr : it->second;
}

std::vector<TConfigType> TParamForm::PageGroups(std::string_view control) const {
  // Walk up to the page the control sits on; a nested page without a Save
  // button of its own is saved by its outer page's.
  std::vector<TConfigType> out;
  for (const TControl* c = Form().Find(control); c && out.empty();
       c = c->parent.empty() ? nullptr : Form().Find(c->parent)) {
    if (c->kind != TCtlKind::Page) continue;
    for (const auto& [name, def] : m_saves)
      if (def.page == c->name)
        for (TConfigType g : def.groups)
          if (std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
  }
  return out;
}

std::vector<TConfigType> TParamForm::FormGroups() const {
  std::vector<TConfigType> formGroups;
  for (const auto& [name, def] : m_saves)
    for (TConfigType g : def.groups)
      if (std::find(formGroups.begin(), formGroups.end(), g) == formGroups.end()) formGroups.push_back(g);
  return formGroups;
}

std::vector<TConfigType> TParamForm::FieldMarks(std::string_view control) const {
  const std::vector<TConfigType> formGroups = FormGroups();
  std::vector<TConfigType> out;
  if (const TParamControl* c = Bound(control))
    for (TConfigType g : SettingGroupsOf(c->field))
      if (std::find(formGroups.begin(), formGroups.end(), g) != formGroups.end()) out.push_back(g);
  return out;
}

const std::vector<TConfigType>& TParamForm::MarksOf(std::string_view control) const {
  auto it = m_marksOf.find(control);
  if (it != m_marksOf.end()) return it->second;
  const std::vector<TConfigType> formGroups = FormGroups();
  std::vector<TConfigType> out = FieldMarks(control);
  // A field that its page's Save writes is that Save's to write: the other
  // groups that write it too (under the same key or another) are not
  // marked by this page's edit, so the page's Save leaves nothing marked.
  if (!out.empty()) {
    const std::vector<TConfigType> page = PageGroups(control);
    std::vector<TConfigType> own;
    for (TConfigType g : out)
      if (std::find(page.begin(), page.end(), g) != page.end()) own.push_back(g);
    if (!own.empty()) out = std::move(own);
  }
  if (out.empty()) out = PageGroups(control);
  if (out.empty()) out = formGroups;
  return m_marksOf.emplace(std::string(control), std::move(out)).first->second;
}

const std::vector<TConfigType>& TParamForm::GroupsOfButton(std::string_view button) const {
  static const std::vector<TConfigType> none;
  auto it = m_saves.find(button);
  return it == m_saves.end() ? none : it->second.groups;
}

std::vector<std::string> TParamForm::SaveButtonNames() const { return m_saveOrder; }

}  // namespace quarn
