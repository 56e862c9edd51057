// The page "护体神盾" (ts2) of the general group: the protective shield's
// time, attack cut, chances and the warrior skills that always break it.
// Every control writes its game setting at once; the save writes the
// skills' settings group.
#include <memory>

#include "admin/skill/SkillConfigForm.h"
#include "admin/skill/SkillPageKit.h"
#include "admin/skill/SkillTaoistPages.h"

namespace quarn {

namespace {

using G = TGameConfig;

// In the order of the page load.
constexpr TSkillRow kSkillShieldRows[] = {
    {.control = "seShieldTime", .level = 0, .min = 1, .max = 9999, .group = "时间控制", .caption = "有效时间:",
     .field = SettingField<&G::nShieldTime>("nShieldTime"), .liveWrite = true, .unit = "秒"},
    {.control = "seShieldDecAct", .level = 0, .min = 1, .max = 100, .group = "护体减攻击百分百", .caption = "比例:",
     .field = SettingField<&G::nShieldDecAct>("nShieldDecAct"), .liveWrite = true, .unit = "%"},
    {.control = "seShieldBrokenRate", .level = 0, .min = 1, .max = 9999, .group = "盾被击破几率", .caption = "几率:",
     .field = SettingField<&G::nShieldBrokenRate>("nShieldBrokenRate"), .liveWrite = true},
    {.control = "seShieldUseRate", .level = 0, .min = 1, .max = 9999, .group = "生效几率", .caption = "几率:",
     .field = SettingField<&G::nShieldUseRate>("nShieldUseRate"), .liveWrite = true},
    {.control = "chkCSBrokenShield", .kind = TCtlKind::Check, .level = 0, .group = "攻击必破", .caption = "刺杀必破",
     .field = SettingField<&G::bCSBrokenShield>("bCSBrokenShield"), .liveWrite = true},
    {.control = "chkLHBrokenShield", .kind = TCtlKind::Check, .level = 0, .group = "攻击必破", .caption = "烈火必破",
     .field = SettingField<&G::bLHBrokenShield>("bLHBrokenShield"), .liveWrite = true},
    {.control = "chkKTBrokenShield", .kind = TCtlKind::Check, .level = 0, .group = "攻击必破", .caption = "开天必破",
     .field = SettingField<&G::bKTBrokenShield>("bKTBrokenShield"), .liveWrite = true},
    {.control = "chkZRBrokenShield", .kind = TCtlKind::Check, .level = 0, .group = "攻击必破", .caption = "逐日剑法必破",
     .field = SettingField<&G::bZRBrokenShield>("bZRBrokenShield"), .liveWrite = true},
};

}  // namespace

void BuildSkillShieldPage(TSkillConfigForm& form) {
  auto page = std::make_shared<TSkillPage>(form, "ts2", "btnHtsdSave", kSkillShieldRows);
  TForm& f = form.Form();
  f.At("ts2").onShow = [page] { page->Owner().PageLoad(page->Binds(), page->SaveButton()); };
  f.At("btnHtsdSave").onClick = [page] {
    page->Owner().SaveSteps(page->SaveButton(), {}, {{TSkillSaveStep::Group, nMagicSkill}});
  };
}

}  // namespace quarn
