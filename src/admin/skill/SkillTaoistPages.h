#pragma once
// The pages of the skill form built beside the frame: the protective
// shield and the summon-class page of the general group, the taoist's holy
// and dark pages, its "维2技能" pages, its summon pages and its demon and
// charm pages. Each family lives in its own file; the frame calls the
// builder once while it makes the form.
namespace quarn {

class TSkillConfigForm;

void BuildSkillShieldPage(TSkillConfigForm& form);     // "护体神盾"
void BuildSkillSummonPages(TSkillConfigForm& form);    // "召唤类技能", "召唤骷髅", "召唤超强骷髅", "召唤神兽"
void BuildSkillTaoHolyPages(TSkillConfigForm& form);   // "治愈术" .. "阴阳法环"
void BuildSkillTaoDarkPages(TSkillConfigForm& form);   // "灵魂火符" .. "妙影无踪"
void BuildSkillTaoQrn2Pages(TSkillConfigForm& form);   // "死亡之眼" .. "无极真气"
void BuildSkillTaoCharmPages(TSkillConfigForm& form);  // "炎魔召唤术" .. "移花接玉"

inline void BuildSkillTaoistPages(TSkillConfigForm& form) {
  BuildSkillShieldPage(form);
  BuildSkillSummonPages(form);
  BuildSkillTaoHolyPages(form);
  BuildSkillTaoDarkPages(form);
  BuildSkillTaoQrn2Pages(form);
  BuildSkillTaoCharmPages(form);
}

}  // namespace quarn
