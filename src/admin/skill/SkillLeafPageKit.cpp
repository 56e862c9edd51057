// The whole-page tables of the skill form: controls and handlers from a
// page's table.
#include "admin/skill/SkillLeafPageKit.h"

#include <map>
#include <mutex>
#include <set>

#include "admin/skill/SkillConfigForm.h"
#include "config/ConfigStore.h"

namespace quarn {

namespace {

// Names of expanded controls live as long as the process (bindings hold
// plain pointers).
const char* SkillKitIntern(const std::string& name) {
  static std::mutex mu;
  static std::set<std::string> names;
  std::lock_guard<std::mutex> g(mu);
  return names.insert(name).first->c_str();
}

}  // namespace

void ExpandSkillLeafPage(TSkillLeafPage& page) {
  page.skills.clear();
  page.fields.clear();
  for (const TSkillLeafRow& r : page.rows) {
    TBinding b{.control = r.control, .kind = r.kind, .target = TBindTarget::Skill, .skill = r.skill, .sc = r.sc,
               .level = r.level, .min = r.min, .max = r.max};
    if (r.level != kSkillEveryLevel) {
      page.skills.push_back(b);
      continue;
    }
    for (int lv = 0; lv < kSkillCfgLevels; ++lv) {
      b.control = SkillKitIntern(SkillRowControl(r.control, lv));
      b.level = static_cast<std::int8_t>(lv);
      page.skills.push_back(b);
    }
  }
  for (const TSkillLeafField& f : page.fieldRows)
    page.fields.push_back({.control = f.control, .kind = f.kind, .target = TBindTarget::Setting, .field = f.field,
                           .min = f.min, .max = f.max, .rule = f.rule, .liveWrite = true});
}

void WriteFieldsLive(TSkillConfigForm& form, const TSkillLeafPage& page, std::initializer_list<const char*> controls) {
  if (form.Loading()) return;
  const TGameConfig* cur = g_DataConfig.Get();
  if (!cur) return;
  struct TOne {
    const TBinding* b;
    std::int64_t old, v;
  };
  std::vector<TOne> writes;
  for (const char* name : controls)
    if (const TBinding* b = FindBinding(page.fields, name))
      writes.push_back({b, b->field.get(*cur), BoundValue(form.Form(), page.fields, *b)});
  const bool ok = g_DataConfig.Modify([&](TGameConfig& cfg) {
    for (const TOne& w : writes) w.b->field.set(cfg, w.v);
  });
  for (const TOne& w : writes) {
    const std::int64_t now = g_DataConfig.Get() ? w.b->field.get(*g_DataConfig.Get()) : w.old;
    form.LogWrite(w.b->control, std::string(w.b->field.name) + " " + std::to_string(w.old), std::to_string(now),
                  ok ? "in force" : "failed: no settings");
  }
  if (!ok) form.Fail(500, "the settings could not be changed");
}

void BuildSkillLeafPage(TSkillConfigForm& form, const TSkillLeafPage& page) {
  TForm& f = form.Form();
  const char* button = page.button;
  static constexpr TSkillLeafLook kNoLook{""};
  auto lookOf = [&page](std::string_view control) -> const TSkillLeafLook& {
    for (const TSkillLeafLook& l : page.looks)
      if (control == l.control) return l;
    return kNoLook;
  };
  std::map<std::string, std::string, std::less<>> groups;  // caption -> box
  auto boxOf = [&f, &page, &groups](std::string_view caption) -> std::string {
    auto it = groups.find(caption);
    if (it != groups.end()) return it->second;
    const std::string name = std::string("gb_") + page.sheet + "_" + std::to_string(groups.size());
    f.Add({.name = name, .kind = TCtlKind::Group, .parent = page.sheet, .caption = std::string(caption)});
    groups.emplace(std::string(caption), name);
    return name;
  };
  // A control with its hint and group box, then its unit label.
  auto add = [&f, &lookOf, &boxOf](TControl c) {
    const TSkillLeafLook& look = lookOf(c.name);
    c.hint = look.hint;
    if (*look.group) c.parent = boxOf(look.group);
    const std::string name = c.name, parent = c.parent;
    f.Add(std::move(c));
    if (*look.unit) f.Add({.name = "lbu_" + name, .kind = TCtlKind::Label, .parent = parent, .caption = look.unit});
  };
  // Save buttons that the opening does not disable are the page's own.
  SkillPageButton(f, button, page.sheet);
  // The skill rows: eleven in a group box, one each on the page.
  for (const TSkillLeafRow& r : page.rows) {
    auto mark = [&form, button] { form.MarkPage(button); };
    if (r.level != kSkillEveryLevel) {
      TControl c{.name = r.control, .kind = r.kind, .parent = page.sheet, .caption = r.caption};
      c.min = r.min;
      c.max = r.max;
      c.value = r.kind == TCtlKind::Spin ? r.min : 0;
      c.enabled = r.enabled;
      c.onChange = mark;
      add(std::move(c));
      continue;
    }
    const std::string group = std::string("grp_") + r.control;
    f.Add({.name = group, .kind = TCtlKind::Group, .parent = page.sheet, .caption = r.caption});
    for (int lv = 0; lv < kSkillCfgLevels; ++lv) {
      TControl c{.name = SkillRowControl(r.control, lv), .kind = r.kind, .parent = group,
                 .caption = SkillLevelCaption(lv)};
      c.min = r.min;
      c.max = r.max;
      c.value = r.kind == TCtlKind::Spin ? r.min : 0;
      c.enabled = r.enabled;
      c.onChange = mark;
      c.hint = lookOf(r.control).hint;
      f.Add(std::move(c));
      if (r.unitLabels)
        f.Add({.name = "lbl" + std::to_string(r.unitLabels + lv), .kind = TCtlKind::Label, .parent = group,
               .caption = r.unit});
      else if (*r.unit)
        f.Add({.name = group + "_unit" + std::to_string(lv), .kind = TCtlKind::Label, .parent = group, .caption = r.unit});
    }
  }
  // The game settings: written on change.
  for (const TSkillLeafField& d : page.fieldRows) {
    const TBinding* b = FindBinding(page.fields, d.control);
    TControl c{.name = d.control, .kind = d.kind, .parent = page.sheet, .caption = d.caption};
    c.min = d.min;
    c.max = d.max;
    c.value = d.kind == TCtlKind::Spin ? d.min : 0;
    c.typable = d.typable;
    c.visible = d.visible;
    const TSkillLeafPage* p = &page;
    c.onChange = [&form, p, b, button] {
      form.WriteLive(p->fields, *b);
      form.MarkPage(button);
    };
    add(std::move(c));
  }
  for (std::size_t i = 0; i < page.notes.size(); ++i)
    f.Add({.name = std::string("lblNote_") + page.sheet + "_" + std::to_string(i), .kind = TCtlKind::Label,
           .parent = page.sheet, .caption = page.notes[i]});
  const TSkillLeafPage* p = &page;
  // Page load: the controls from the stores and the page's own steps,
  // quietly; then the button disabled and the mark cleared.
  f.At(page.sheet).onShow = [&form, p] {
    form.PageLoad(
        [&] {
          if (p->fieldsFirst) {
            LoadBindings(form.Form(), p->fields, false);
            LoadBindings(form.Form(), p->skills, false);
          } else {
            LoadBindings(form.Form(), p->skills, false);
            LoadBindings(form.Form(), p->fields, false);
          }
          if (p->afterLoad) p->afterLoad(form);
        },
        p->button);
  };
  // Restore defaults: the skill rows from the built-in defaults (change
  // events mark what changed); the page's constants after them.
  if (*page.routine)
    form.SetLoadRoutine(page.routine, [&form, p](bool aDefault) {
      if (!aDefault) {
        form.Form().ShowPage(p->sheet);
        return;
      }
      LoadBindings(form.Form(), p->skills, true);
      if (p->afterRestore) p->afterRestore(form);
    });
  // The save.
  f.At(button).onClick = [&form, p] {
    if (p->rows.empty()) {
      form.SaveGroup(p->button, nMagicSkill);
      return;
    }
    form.SavePage(p->button, CollectSkillWrites(form.Form(), p->skills), p->saveGroup, nMagicSkill);
  };
  if (page.build) page.build(form);
}

}  // namespace quarn
