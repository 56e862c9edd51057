#pragma once
// Leaf pages of the skill form as whole-page tables: a page's skill-setting
// rows (one control, or eleven for levels 0 to 10; marking only), its
// game-setting rows (written on change), its notes, its save button and
// what its save writes, and hooks for the rules a page adds. One routine
// builds the controls and every handler of the page protocol from such a
// table. The row-level pieces (level rows' names and captions, save
// buttons, the page mark, quiet fills, save steps) are the skill form's
// shared ones (SkillPageKit.h, SkillConfigForm.h); pages that build their
// own handlers row by row use TSkillPage there instead.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "admin/form/FormBinding.h"
#include "admin/skill/SkillPageKit.h"

namespace quarn {

class TSkillConfigForm;

// The page families built on this kit (each in its own file).
void BuildSkillBreakPage(TSkillConfigForm& form);     // "技能破防/魔法盾"
void BuildSkillQrn2Pages(TSkillConfigForm& form);     // the wizard and warrior "维2技能" pages
void BuildSkillWarriorPages(TSkillConfigForm& form);  // the warrior sword, special and charge pages

// One row of a page's skill settings.
struct TSkillLeafRow {
  const char* control;  // the control, or the prefix of eleven ("SpbaseRate" + level)
  TCtlKind kind;
  std::uint16_t skill;
  std::uint16_t sc;
  std::int8_t level;  // kSkillEveryLevel: levels 0-10
  std::int32_t min = 0, max = 0;
  const char* caption = "";  // the group's caption for eleven; the control's otherwise
  const char* unit = "";     // the unit label beside each of eleven
  int unitLabels = 0;        // eleven named unit labels "lbl<n+level>" (0: unnamed)
  bool enabled = true;
};

// One game setting written on change.
struct TSkillLeafField {
  const char* control;
  TCtlKind kind;
  TSettingAccess field;
  std::int32_t min = 0, max = 0;
  const char* caption = "";
  bool typable = true;
  bool visible = true;
  TCheckRule rule = TCheckRule::IsOne;
};

// The hint, the unit label and the group box of one control of a page (a
// row of eleven: by its prefix, the hint on each of them). Controls of one
// group caption share one box, made where the first of them stands.
struct TSkillLeafLook {
  const char* control;
  const char* hint = "";
  const char* unit = "";
  const char* group = "";
};

struct TSkillLeafPage {
  const char* sheet = "";
  const char* button = "";
  const char* routine = "";  // the load routine restore calls ("" none)
  std::vector<const char*> notes;  // the page's notes, each a label
  std::vector<TSkillLeafLook> looks;
  std::vector<TSkillLeafRow> rows;
  std::vector<TSkillLeafField> fieldRows;
  // The save: without skill rows the settings group nMagicSkill only;
  // with them the group first when saveGroup, then the skill file.
  bool saveGroup = false;
  bool fieldsFirst = true;    // the page load fills the game settings first
  // Rules of the page: after its controls are built; after the page load
  // filled the controls (still quiet); after restore filled the defaults.
  std::function<void(TSkillConfigForm&)> build;
  std::function<void(TSkillConfigForm&)> afterLoad;
  std::function<void(TSkillConfigForm&)> afterRestore;

  // Filled by ExpandSkillLeafPage.
  std::vector<TBinding> skills;  // row order, eleven controls per level row
  std::vector<TBinding> fields;  // row order
};

// The bindings of a page from its rows (names of eleven: prefix + level).
void ExpandSkillLeafPage(TSkillLeafPage& page);
// Builds the page's controls on its sheet and the protocol's handlers:
// page load, mark-only skill rows, written-on-change fields, restore
// through the page's routine, and its save.
void BuildSkillLeafPage(TSkillConfigForm& form, const TSkillLeafPage& page);

// Writes game settings of a page at once (one published copy), logged;
// nothing while a page load fills the controls.
void WriteFieldsLive(TSkillConfigForm& form, const TSkillLeafPage& page, std::initializer_list<const char*> controls);

}  // namespace quarn
