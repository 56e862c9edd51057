#pragma once
// The skill pages that bind per-level tables and single values: the
// wizard's fire, frost, lightning, wind and illusion schools and the
// taoist's physical, ward and strength pages. Each page is one static
// table in load order; its page load, its restore and its save all walk
// that table, so the keys read and the keys written are the same. A page
// family lives in its own file and adds its tables (and what it does
// beyond plain binding) here.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "admin/form/FormBinding.h"

namespace quarn {

class TSkillConfigForm;

// One row of a page's table: a run of spin edits over levels (each named
// by the stem and its level) or one control.
struct TSkillRowDef {
  std::string control;  // one control: its name; a run: the stem
  TCtlKind kind = TCtlKind::Spin;
  TBindTarget target = TBindTarget::Skill;
  std::uint16_t skill = 0;
  std::uint16_t sc = 0;
  std::int8_t first = 0, last = 0;  // the levels (a run: first to last)
  bool run = false;
  std::int32_t min = 0, max = 0, step = 1;  // min = max: no limit
  TCheckRule rule = TCheckRule::LowByte;
  TSettingAccess field{};    // a game settings row
  bool liveWrite = false;    // the field is published on change (restore leaves it)
  bool savedByPage = false;  // the page save assigns the field from its control
  bool hidden = false;
  std::string group;    // the group box's caption ("" for none)
  std::string caption;  // the label before a spin edit, a check box's caption
  std::string unit;     // the unit label after it
  std::string hint;     // shown when the pointer rests on the control

  TSkillRowDef Hint(std::string h) const {
    TSkillRowDef r = *this;
    r.hint = std::move(h);
    return r;
  }

  TSkillRowDef Step(std::int32_t s) const {
    TSkillRowDef r = *this;
    r.step = s;
    return r;
  }
  TSkillRowDef Hidden() const {
    TSkillRowDef r = *this;
    r.hidden = true;
    return r;
  }
};

// Levels first to last of one setting (0 to 10 unless given).
TSkillRowDef SkillRun(std::string stem, std::uint16_t skill, std::uint16_t sc, std::int32_t min, std::int32_t max,
                      std::string group, std::string unit, std::int8_t first = 0, std::int8_t last = 10);
TSkillRowDef SkillSpin(std::string name, std::uint16_t skill, std::uint16_t sc, std::int8_t level, std::int32_t min,
                       std::int32_t max, std::string group, std::string caption, std::string unit = {});
TSkillRowDef SkillCheck(std::string name, std::uint16_t skill, std::uint16_t sc, std::int8_t level, TCheckRule rule,
                        std::string group, std::string caption);
struct TSkillFieldWrite {
  bool live;   // published on change
  bool saved;  // assigned by the page save
};
TSkillRowDef SettingSpin(std::string name, TSettingAccess field, std::int32_t min, std::int32_t max, TSkillFieldWrite w,
                         std::string group, std::string caption, std::string unit = {});
TSkillRowDef SettingCheck(std::string name, TSettingAccess field, TSkillFieldWrite w, std::string group,
                          std::string caption);

struct TSkillLevelPage;
struct TSkillLevelPageDef {
  const char* page;
  const char* saveButton;
  const char* saveCaption;
  const char* routine;  // the load routine's name (the restore tables call it)
  std::vector<TSkillRowDef> rows;
  // What the page does beyond plain binding, set up after its controls.
  void (*extras)(TSkillConfigForm& form, const TSkillLevelPage& page) = nullptr;
};

// A page as built: its bindings in load (and save) order, and what its
// restore reloads (the bindings less the fields published on change).
struct TSkillLevelPage {
  TSkillLevelPageDef def;
  std::vector<TBinding> bindings;
  std::vector<TBinding> restore;
  bool withGroup = false;  // the save writes the settings group of the skills before the skill file
};

// Every page of these families, in family order.
std::span<const TSkillLevelPage> SkillLevelPages();
const TSkillLevelPage* FindSkillLevelPage(std::string_view page);

// The families' tables (one file each).
std::vector<TSkillLevelPageDef> SkillFirePageDefs();
std::vector<TSkillLevelPageDef> SkillFrostPageDefs();
std::vector<TSkillLevelPageDef> SkillLightningPageDefs();
std::vector<TSkillLevelPageDef> SkillWindPageDefs();
std::vector<TSkillLevelPageDef> SkillIllusionPageDefs();
std::vector<TSkillLevelPageDef> SkillTaoPhysicalPageDefs();
std::vector<TSkillLevelPageDef> SkillTaoWardPageDefs();

// Creates the pages' controls, save buttons, page loads and load routines
// on the form (its frame made the pages and the restore buttons).
void BuildSkillLevelPages(TSkillConfigForm& form);

// The generic steps, for a family's own handlers.
void SkillLevelPageMark(TSkillConfigForm& form, const TSkillLevelPage& page);
void SkillLevelPageRestore(TSkillConfigForm& form, const TSkillLevelPage& page);
void SkillLevelPageSave(TSkillConfigForm& form, const TSkillLevelPage& page);

}  // namespace quarn
