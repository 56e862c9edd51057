#pragma once
// The pieces the skill form's pages share: a page's rows as a table
// (expanded into bindings and controls), the change mark of a page, the
// summon tables' grids (fill, check, store) and the default monster names.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "admin/form/FormBinding.h"
#include "config/GameConfig.h"

namespace quarn {

class TSkillConfigForm;

// Short names for the page tables.
namespace skillrows {
inline constexpr TCheckRule kOne = TCheckRule::IsOne;    // checked when the value is 1
inline constexpr TCheckRule kLow = TCheckRule::LowByte;  // checked when the low byte is not 0
inline constexpr TCtlKind kChk = TCtlKind::Check;
inline constexpr TCtlKind kRadio = TCtlKind::Radio;
inline constexpr TCtlKind kEdit = TCtlKind::Edit;
}  // namespace skillrows

inline constexpr std::int8_t kSkillEveryLevel = -1;  // a row of eleven controls, levels 0 to 10
// The name of a per-level row's control of one level (prefix + level).
std::string SkillRowControl(const char* prefix, int level);
// The caption of a level's control ("0级：" .. "10级：").
const char* SkillLevelCaption(int level);

// One row of a page's table. A per-level row names its controls by the
// prefix and the level ("seZYSec" -> "seZYSec0" .. "seZYSec10").
struct TSkillRow {
  const char* control = nullptr;
  TCtlKind kind = TCtlKind::Spin;
  std::uint16_t skill = 0;
  std::uint16_t sc = 0;
  std::int8_t level = kSkillEveryLevel;
  std::int32_t min = 0, max = 0, step = 1;  // min = max: no limit
  TCheckRule rule = TCheckRule::IsOne;
  const char* group = "";    // the caption of its group box ("" for the page)
  const char* caption = "";  // its label (per-level rows: "0级：" ..)
  bool hidden = false;
  const char* groupName = nullptr;  // the group box's own name where a handler needs it
  const char* radio = nullptr;      // radio buttons of one value
  TSettingAccess field{};           // a game setting instead of a skill setting
  bool liveWrite = false;
  bool typable = true;
  const char* unit = "";  // the unit label after it (per-level rows: one for the eleven)
  const char* hint = "";  // shown when the pointer rests on it (per-level rows: on each)
};

// A page of skill settings: its rows expanded into bindings, its controls
// made (or taken over where the frame made them), each control's change
// marking the page.
class TSkillPage {
 public:
  TSkillPage(TSkillConfigForm& form, const char* page, const char* saveButton, std::span<const TSkillRow> rows);

  std::span<const TBinding> Binds() const { return m_binds; }
  const char* Page() const { return m_page; }
  const char* SaveButton() const { return m_button; }
  // The bindings from `first` (a control's name) up to, not including,
  // `last` ("" for the end).
  std::span<const TBinding> Range(std::string_view first, std::string_view last = {}) const;
  // Fills the controls (stored values, or the defaults).
  void Load(bool aDefault) const;
  // The page's skill settings as one batch.
  std::vector<TSkillCfgWrite> Collect() const;
  // A restore's value put in force even where the control already showed
  // it (a control that no page load filled may show a stale value, and a
  // value set without a change raises no event): the game setting of the
  // control is written when it differs from the control.
  void EnsureLive(std::string_view control) const;
  // The change mark of this page: its save button enabled, the mark set.
  void Mark() const;
  TSkillConfigForm& Owner() const { return m_form; }

 private:
  TSkillConfigForm& m_form;
  const char* m_page;
  const char* m_button;
  std::deque<std::string> m_names;
  std::vector<TBinding> m_binds;
};

// A page that follows the page protocol as it stands: its load routine
// (registered under `routine`) fills its rows, its show is the page load,
// its save button stores the rows and writes the skill settings file.
// Pages that do more replace the handlers they change.
std::shared_ptr<TSkillPage> SkillPlainPage(TSkillConfigForm& form, const char* page, const char* saveButton,
                                           const char* routine, std::span<const TSkillRow> rows);

// Adds a control, or takes over the one the frame already made under that
// name (keeping its parent when `parent` is empty).
TControl& SkillPageControl(TForm& form, TControl c);

// A save button of a page (made disabled when the frame has none).
TControl& SkillPageButton(TForm& form, const char* name, const char* page, const char* caption = "保存(&S)");

// ---- summon tables ----
inline constexpr std::size_t kSummonRows = 10;
using TSummonTable = std::array<TRecallMigic, kSummonRows>;

// Rows 1 to 10 emptied, then filled from the table up to its first row
// whose player level is 0 or less.
void FillSummonGrid(TForm& form, const char* grid, const TRecallMigic (&table)[kSummonRows]);

// The check of a grid before its save: rows 1 to 10 up to the first empty
// level cell. On the first failure `error` holds the message and the
// failing cell; otherwise `rows` holds the new table (unused rows clear).
struct TSummonGridCheck {
  bool ok = true;
  std::string error;
  std::size_t row = 0, col = 0;
  TSummonTable rows{};
};
using TMonRaceLookup = std::function<std::int32_t(std::string_view name)>;
TSummonGridCheck CheckSummonGrid(const TControl& grid, const TMonRaceLookup& race);
// The race lookup of the running world's monster table (-1 without one).
TMonRaceLookup WorldMonRace();
// Shows the failure: the error box with its caption and the failing cell
// ("<grid>:<row>:<col>") to focus.
void ShowSummonGridError(TForm& form, const char* grid, const TSummonGridCheck& check);
void StoreSummonTable(TRecallMigic (&dst)[kSummonRows], const TSummonTable& src);

// ---- default monster names ----
inline constexpr std::size_t kMonNameBytes = 14;
// True when the text holds a control character (refused as a name).
bool HasControlChar(std::string_view text);
// A default monster name as stored: cut to its byte limit in the legacy
// code page, never inside a character.
std::string CutMonName(std::string_view text);
// The edit of a default monster name on `page` (`maxBytes` in the legacy
// code page; 0 for a name cut when it is stored). A text with a control character is refused: the edit
// keeps its last text and the request answers 400. `accepted` runs with
// every accepted change.
TControl& SkillNameEdit(TSkillConfigForm& form, const char* name, const char* page, const char* caption,
                        std::size_t maxBytes, std::function<void(const std::string&)> accepted);
// Publishes a default monster name at once (nothing while a page load
// fills the controls) and logs it.
void WriteLiveName(TSkillConfigForm& form, const char* control, const char* fieldName,
                   std::string TGameConfig::*field, const std::string& text);
// A restore's default name put in force even where the edit already
// showed it.
void EnsureLiveName(TSkillConfigForm& form, const char* control, const char* fieldName,
                    std::string TGameConfig::*field);

}  // namespace quarn
