#include "admin/form/FormBinding.h"

#include <cstring>

#include "config/ConfigStore.h"

namespace quarn {

namespace {

// The number of a radio button within its group (table order); -1 when
// the binding is no radio button of a group.
int FormBindingRadioIndex(std::span<const TBinding> page, const TBinding& b) {
  if (b.kind != TCtlKind::Radio || !b.group) return -1;
  int n = 0;
  for (const TBinding& o : page) {
    if (o.kind != TCtlKind::Radio || !o.group || std::strcmp(o.group, b.group) != 0) continue;
    if (&o == &b) return n;
    ++n;
  }
  return -1;
}

std::int64_t FormBindingStored(const TBinding& b, bool aDefault, std::string* ps) {
  switch (b.target) {
    case TBindTarget::Setting: {
      const TGameConfig* c = g_DataConfig.Get();
      return c && b.field.get ? b.field.get(*c) : 0;
    }
    case TBindTarget::SkillPs: {
      std::string text;
      if (const TSkillCfgManager* m = g_SkillCfgManager.load(std::memory_order_acquire))
        m->GetValue(b.skill, b.sc, b.level, text, aDefault);
      else
        SkillCfgDefValuePs(b.skill, b.sc, b.level, text);
      if (ps) *ps = std::move(text);
      return 0;
    }
    case TBindTarget::Skill:
      if (const TSkillCfgManager* m = g_SkillCfgManager.load(std::memory_order_acquire))
        return m->GetValue(b.skill, b.sc, b.level, aDefault);
      return SkillCfgDefValue(b.skill, b.sc, b.level);
  }
  return 0;
}

}  // namespace

const TBinding* FindBinding(std::span<const TBinding> page, std::string_view control) {
  for (const TBinding& b : page)
    if (control == b.control) return &b;
  return nullptr;
}

void LoadBindings(TForm& form, std::span<const TBinding> page, bool aDefault) {
  for (const TBinding& b : page) {
    std::string ps;
    const std::int64_t v = FormBindingStored(b, aDefault, &ps);
    switch (b.kind) {
      case TCtlKind::Check: {
        const bool on = b.rule == TCheckRule::IsOne ? v == 1 : (v & 0xFF) != 0;
        form.SetChecked(b.control, on);
        break;
      }
      case TCtlKind::Radio: {
        const int idx = FormBindingRadioIndex(page, b);
        if (idx >= 0 && v == idx) form.SetChecked(b.control, true);
        break;
      }
      case TCtlKind::Edit:
        form.SetText(b.control, b.target == TBindTarget::SkillPs ? ps : std::to_string(v));
        break;
      default:
        form.SetValue(b.control, v);
    }
  }
}

std::int64_t BoundValue(const TForm& form, std::span<const TBinding> page, const TBinding& b) {
  const TControl* c = form.Find(b.control);
  if (!c) return 0;
  if (b.kind == TCtlKind::Radio && b.group) {
    int n = 0;
    for (const TBinding& o : page) {
      if (o.kind != TCtlKind::Radio || !o.group || std::strcmp(o.group, b.group) != 0) continue;
      if (const TControl* oc = form.Find(o.control); oc && oc->value) return n;
      ++n;
    }
    return -1;
  }
  if (b.kind == TCtlKind::Check) return c->value ? 1 : 0;
  return c->value;
}

std::vector<TSkillCfgWrite> CollectSkillWrites(const TForm& form, std::span<const TBinding> page) {
  std::vector<TSkillCfgWrite> out;
  for (const TBinding& b : page) {
    if (b.target == TBindTarget::Setting) continue;
    const TControl* c = form.Find(b.control);
    if (!c) continue;
    TSkillCfgWrite w;
    w.SkillId = b.skill;
    w.SCId = b.sc;
    w.Level = b.level;
    if (b.target == TBindTarget::SkillPs) {
      w.bValue = false;
      w.bPs = true;
      w.Ps = c->text;
    } else if (b.kind == TCtlKind::Radio) {
      // The group is written once, by its first button.
      if (FormBindingRadioIndex(page, b) != 0) continue;
      const std::int64_t n = BoundValue(form, page, b);
      if (n < 0) continue;
      w.Value = static_cast<std::int32_t>(n);
    } else {
      w.Value = static_cast<std::int32_t>(BoundValue(form, page, b));
    }
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace quarn
