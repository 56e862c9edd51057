#pragma once
// The skill settings form "技能设置": one model for the process. Its frame
// holds the page tree (18 page controls, 100 leaf pages), the change mark,
// the page-leave question, the save buttons that each opening disables,
// the restore-defaults dispatch and the general page "技能参数". Pages
// register their load routines by name; the restore tables and the page
// tree are data.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "admin/form/AdminForm.h"
#include "admin/form/FormBinding.h"
#include "admin/skill/AmuletRefresh.h"
#include "config/ConfigType.h"

namespace quarn {

struct TSkillPageDef {
  const char* name;
  const char* caption;
};
struct TSkillPageControlDef {
  const char* name;
  const char* sitsOn;   // "" for the form
  bool resetOnOpen;     // page 0 at every opening; otherwise it keeps its page
  int firstPage;        // the page shown before the first opening
  std::vector<TSkillPageDef> pages;
};
const std::vector<TSkillPageControlDef>& SkillPageTree();

// The save buttons every opening (and every Yes of the leave question)
// disables, in order.
struct TSkillSaveButtonDef {
  const char* button;
  const char* page;
};
std::span<const TSkillSaveButtonDef> SkillSaveButtons();

// The restore-defaults tables: the button's page selects the load routine
// called with aDefault true (the first match in table order).
enum class TSkillRestore : std::uint8_t { SM, TT, OW };
struct TSkillRestoreDef {
  const char* page;
  const char* caption;
  const char* routine;
};
std::span<const TSkillRestoreDef> SkillRestoreTable(TSkillRestore t);
// The handler that serves the "恢复默认" button of a page (each page's
// button is served by one table; "瞬息移动" stands in two and is served by
// TT). False for a page without such a button.
bool SkillRestoreHandlerOf(std::string_view page, TSkillRestore& out);
// The name of the "恢复默认" button of a page of the tables.
std::string SkillRestoreButton(std::string_view page);

// The notes of the pages built without their own: each a label on its
// page, in order.
struct TSkillPageNoteDef {
  const char* page;
  const char* text;
};
std::span<const TSkillPageNoteDef> SkillPageNotes();

// One step of a page save, in the page's own order: the page's skill
// values stored as one batch, a settings group written, or the skill
// settings file written.
struct TSkillSaveStep {
  enum TKind : std::uint8_t { Values, Group, File } kind;
  TConfigType group = nMagicSkill;
};

inline constexpr const char* kSkillLeavePrompt = "参数设置已经被修改，是否确认不保存修改的设置？";

class TSkillConfigForm final : public IAdminForm {
 public:
  explicit TSkillConfigForm(TAmuletRefreshSeams amulets);

  // FormShow: page 0 on the eleven reset page controls, every save button
  // disabled, the mark cleared, then the page loads of what shows. Reads
  // no file and writes nothing.
  void Open() override;

  using TLoadRoutine = std::function<void(bool aDefault)>;
  // A page's load routine under its name ("RefSkill1").
  void SetLoadRoutine(const std::string& name, TLoadRoutine routine);

  // ---- frame routines ----
  void SetEnablefalse();
  bool MagicPageControlChanging(const std::string& pageControl, int newIndex);
  void RestoreDefaults(TSkillRestore table, const std::string& page);
  void btnZHLJNDefaultClick();
  void ButtonSkillSaveClick();
  // A page save: the page's skill keys as one batch, then the settings
  // group (when given) and the skill file; the amulet counts are pushed
  // to the players when the batch changed one. False (the request answers
  // 500, the page stays marked) when a file was not written.
  bool SavePage(const std::string& button, const std::vector<TSkillCfgWrite>& batch, bool withGroup,
                TConfigType group);
  // The same with the page's own steps in its own order; a failed step
  // ends the save there.
  bool SaveSteps(const std::string& button, const std::vector<TSkillCfgWrite>& batch,
                 std::initializer_list<TSkillSaveStep> steps);

  // ---- the change mark and the load guard ----
  bool boModValued = false;
  bool Unsaved() override { return boModValued; }
  // True while a page load fills its controls: written-on-change handlers
  // then write nothing (opening and page loads never change a live value).
  bool Loading() const { return m_loading > 0; }

  const TAmuletRefreshSeams& AmuletSeams() const { return m_amulets; }

  // The page load of the protocol: the page's controls from the stores
  // (written-on-change handlers write nothing meanwhile), then the save
  // button disabled and the mark cleared.
  void PageLoad(std::span<const TBinding> page, const char* saveButton);
  // The same for a page whose load routine does more than its bindings.
  void PageLoad(const std::function<void()>& fill, const char* saveButton);
  // Runs `fill` as a page load fills controls (written-on-change handlers
  // write nothing meanwhile), leaving the button and the mark as they are.
  void Quietly(const std::function<void()>& fill);
  // The change mark of a page: its save button enabled, the mark set.
  void MarkPage(const char* saveButton);
  // A page save of game settings only: the one group step of SaveSteps.
  bool SaveGroup(const std::string& button, TConfigType group);
  // A written-on-change handler: the field is published at once and logged
  // (nothing while a page load fills the controls).
  void WriteLive(std::span<const TBinding> page, const TBinding& b);

  // The general page "技能参数": its bindings in load order.
  static std::span<const TBinding> GeneralPageBindings();
  void ts1Show();

 private:
  void FormCreate();
  void BuildGeneralPage();

  TAmuletRefreshSeams m_amulets;
  std::unordered_map<std::string, TLoadRoutine> m_routines;
  int m_loading = 0;
};

std::unique_ptr<IAdminForm> MakeSkillConfigForm(TAmuletRefreshSeams amulets);

}  // namespace quarn
