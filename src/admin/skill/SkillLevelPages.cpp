// The per-level table pages of the skill form: their tables expanded into
// bindings once, and the generic page load, change mark, restore and save
// that every one of them uses.
#include "admin/skill/SkillLevelPages.h"

#include <deque>
#include <map>

#include "admin/skill/SkillConfigForm.h"
#include "config/ConfigStore.h"
#include "foundation/Log.h"

namespace quarn {

TSkillRowDef SkillRun(std::string stem, std::uint16_t skill, std::uint16_t sc, std::int32_t min, std::int32_t max,
                      std::string group, std::string unit, std::int8_t first, std::int8_t last) {
  TSkillRowDef r;
  r.control = std::move(stem);
  r.skill = skill;
  r.sc = sc;
  r.first = first;
  r.last = last;
  r.run = true;
  r.min = min;
  r.max = max;
  r.group = std::move(group);
  r.unit = std::move(unit);
  return r;
}

TSkillRowDef SkillSpin(std::string name, std::uint16_t skill, std::uint16_t sc, std::int8_t level, std::int32_t min,
                       std::int32_t max, std::string group, std::string caption, std::string unit) {
  TSkillRowDef r;
  r.control = std::move(name);
  r.skill = skill;
  r.sc = sc;
  r.first = r.last = level;
  r.min = min;
  r.max = max;
  r.group = std::move(group);
  r.caption = std::move(caption);
  r.unit = std::move(unit);
  return r;
}

TSkillRowDef SkillCheck(std::string name, std::uint16_t skill, std::uint16_t sc, std::int8_t level, TCheckRule rule,
                        std::string group, std::string caption) {
  TSkillRowDef r = SkillSpin(std::move(name), skill, sc, level, 0, 0, std::move(group), std::move(caption));
  r.kind = TCtlKind::Check;
  r.rule = rule;
  return r;
}

TSkillRowDef SettingSpin(std::string name, TSettingAccess field, std::int32_t min, std::int32_t max, TSkillFieldWrite w,
                         std::string group, std::string caption, std::string unit) {
  TSkillRowDef r;
  r.control = std::move(name);
  r.target = TBindTarget::Setting;
  r.field = field;
  r.min = min;
  r.max = max;
  r.liveWrite = w.live;
  r.savedByPage = w.saved;
  r.group = std::move(group);
  r.caption = std::move(caption);
  r.unit = std::move(unit);
  return r;
}

TSkillRowDef SettingCheck(std::string name, TSettingAccess field, TSkillFieldWrite w, std::string group,
                          std::string caption) {
  TSkillRowDef r = SettingSpin(std::move(name), field, 0, 0, w, std::move(group), std::move(caption));
  r.kind = TCtlKind::Check;
  return r;
}

namespace {

// The names of the controls that runs make; kept for the process's life
// (the bindings point at them).
std::deque<std::string>& SkillLevelNamePool() {
  static std::deque<std::string> pool;
  return pool;
}

std::string SkillLevelRowName(const TSkillRowDef& r, int level) {
  return r.run ? r.control + std::to_string(level) : r.control;
}

TSkillLevelPage SkillLevelBuildPage(TSkillLevelPageDef def) {
  TSkillLevelPage p;
  for (const TSkillRowDef& r : def.rows)
    for (int level = r.first; level <= r.last; ++level) {
      TBinding b;
      b.control = SkillLevelNamePool().emplace_back(SkillLevelRowName(r, level)).c_str();
      b.kind = r.kind;
      b.target = r.target;
      b.skill = r.skill;
      b.sc = r.sc;
      b.level = static_cast<std::int8_t>(level);
      b.field = r.field;
      b.min = r.min;
      b.max = r.max;
      b.step = r.step;
      b.rule = r.rule;
      b.liveWrite = r.liveWrite;
      p.bindings.push_back(b);
      if (!(r.target == TBindTarget::Setting && r.liveWrite)) p.restore.push_back(b);
      if (r.target == TBindTarget::Setting) p.withGroup = true;
    }
  p.def = std::move(def);
  return p;
}

const TSkillRowDef* SkillLevelRowOf(const TSkillLevelPage& p, std::string_view control) {
  for (const TSkillRowDef& r : p.def.rows)
    for (int level = r.first; level <= r.last; ++level)
      if (SkillLevelRowName(r, level) == control) return &r;
  return nullptr;
}

}  // namespace

std::span<const TSkillLevelPage> SkillLevelPages() {
  static const std::vector<TSkillLevelPage> pages = [] {
    std::vector<TSkillLevelPage> out;
    for (auto family : {SkillFirePageDefs, SkillFrostPageDefs, SkillLightningPageDefs, SkillWindPageDefs,
                        SkillIllusionPageDefs, SkillTaoPhysicalPageDefs, SkillTaoWardPageDefs})
      for (TSkillLevelPageDef& d : family()) out.push_back(SkillLevelBuildPage(std::move(d)));
    return out;
  }();
  return pages;
}

const TSkillLevelPage* FindSkillLevelPage(std::string_view page) {
  for (const TSkillLevelPage& p : SkillLevelPages())
    if (page == p.def.page) return &p;
  return nullptr;
}

void SkillLevelPageMark(TSkillConfigForm& form, const TSkillLevelPage& page) {
  form.Form().SetEnabled(page.def.saveButton, true);
  form.boModValued = true;
}

void SkillLevelPageRestore(TSkillConfigForm& form, const TSkillLevelPage& page) {
  LoadBindings(form.Form(), page.restore, true);
}

// The page save: the page's game settings (those its save assigns) as one
// published change, then the page's skill keys as one batch, the settings
// group of the skills when the page has one, and the skill file.
void SkillLevelPageSave(TSkillConfigForm& form, const TSkillLevelPage& page) {
  std::vector<const TBinding*> fields;
  for (const TBinding& b : page.bindings)
    if (b.target == TBindTarget::Setting)
      if (const TSkillRowDef* r = SkillLevelRowOf(page, b.control); r && r->savedByPage) fields.push_back(&b);
  if (!fields.empty()) {
    const TGameConfig* cur = g_DataConfig.Get();
    std::vector<std::int64_t> olds;
    for (const TBinding* b : fields) olds.push_back(cur ? b->field.get(*cur) : 0);
    const bool ok = g_DataConfig.Modify([&](TGameConfig& c) {
      for (const TBinding* b : fields) b->field.set(c, BoundValue(form.Form(), page.bindings, *b));
    });
    const TGameConfig* now = g_DataConfig.Get();
    for (std::size_t i = 0; i < fields.size(); ++i)
      form.LogWrite(fields[i]->control, std::string(fields[i]->field.name) + " " + std::to_string(olds[i]),
                    now ? std::to_string(fields[i]->field.get(*now)) : "-", ok ? "in force" : "failed: no settings");
    if (!ok) {
      form.Fail(500, "the settings could not be changed");
      return;
    }
  }
  form.SavePage(page.def.saveButton, CollectSkillWrites(form.Form(), page.bindings), page.withGroup, nMagicSkill);
}

void BuildSkillLevelPages(TSkillConfigForm& form) {
  TForm& f = form.Form();
  for (const TSkillLevelPage& page : SkillLevelPages()) {
    const TSkillLevelPage* p = &page;
    const std::string pageName = page.def.page;
    // Group boxes by caption, in the order they first appear.
    std::map<std::string, std::string> groups;
    auto parentOf = [&](const TSkillRowDef& r) -> std::string {
      if (r.group.empty()) return pageName;
      auto it = groups.find(r.group);
      if (it != groups.end()) return it->second;
      const std::string name = "gb_" + pageName + "_" + std::to_string(groups.size());
      f.Add({.name = name, .kind = TCtlKind::Group, .parent = pageName, .caption = r.group});
      groups.emplace(r.group, name);
      return name;
    };
    for (const TSkillRowDef& r : page.def.rows) {
      const std::string parent = parentOf(r);
      for (int level = r.first; level <= r.last; ++level) {
        const std::string name = SkillLevelRowName(r, level);
        const TBinding* b = FindBinding(page.bindings, name);
        TControl c{.name = name, .kind = r.kind, .parent = parent};
        c.caption = r.run ? std::to_string(level) + "级：" : r.caption;
        c.hint = r.hint;
        c.visible = !r.hidden;
        c.min = r.min;
        c.max = r.max;
        c.step = r.step;
        c.onChange = [&form, p, b] {
          if (b->target == TBindTarget::Setting && b->liveWrite) form.WriteLive(p->bindings, *b);
          SkillLevelPageMark(form, *p);
        };
        f.Add(std::move(c));
      }
      if (!r.unit.empty())
        f.Add({.name = "lbu_" + r.control, .kind = TCtlKind::Label, .parent = parent, .caption = r.unit});
    }
    // The save button (the frame made those that every opening disables).
    TControl* save = f.Find(page.def.saveButton);
    if (!save) {
      save = &f.Add({.name = page.def.saveButton, .kind = TCtlKind::Button, .parent = pageName,
                     .caption = page.def.saveCaption});
      save->enabled = false;
    }
    save->caption = page.def.saveCaption;
    save->onClick = [&form, p] { SkillLevelPageSave(form, *p); };
    f.At(pageName).onShow = [&form, p] { form.PageLoad(p->bindings, p->def.saveButton); };
    form.SetLoadRoutine(page.def.routine, [&form, p](bool aDefault) {
      if (aDefault)
        SkillLevelPageRestore(form, *p);
      else
        LoadBindings(form.Form(), p->bindings, false);
    });
    if (page.def.extras) page.def.extras(form, page);
  }
}

}  // namespace quarn
