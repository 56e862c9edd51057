#pragma once
// The frame of the parameter forms: the editors of the live game settings.
// A form fills its controls from the current settings, stores each edit at
// once (a new published settings copy: the server uses it from then on),
// marks the settings groups the edit touched, and writes a group to the
// settings files only when one of its Save buttons is pressed. See
// admin/README.md ("Parameter forms") for how a page is declared.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "admin/form/AdminForm.h"
#include "admin/form/FormBinding.h"
#include "config/ConfigType.h"

namespace quarn {

// What a bound control does with its value when it changes in an open form.
enum class TParamStore : std::uint8_t {
  Live,    // stored into its field at once, then the form is marked
  AtSave,  // only marks the form: the page's save step takes the value
  None,    // kept nowhere and marks nothing
};

inline constexpr std::int32_t kParamNoFloor = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kParamNoEmptiedRule = std::numeric_limits<std::int32_t>::min();

// One control of a page as data: how it looks and what it shows and stores.
// Kinds: spin, check, combo, edit, scroll bar (min..max its range at the
// opening) bound to a field; group boxes, labels and buttons for the
// page's frame (no field).
struct TParamControl {
  const char* name = nullptr;
  TCtlKind kind = TCtlKind::Spin;
  const char* parent = "";   // the page or group box it sits on
  const char* caption = "";
  const char* hint = "";
  TSettingAccess field{};    // none: the control keeps no setting
  // Spin: its range (min = max: none) and step. Combo: the stored value is
  // limited to min..max before it selects an item (an index past the items
  // selects none).
  std::int32_t min = 0, max = 0, step = 1;
  bool typable = true;       // spin: false takes the arrows only
  bool visible = true;
  bool enabled = true;
  std::int32_t scale = 1;    // spin: shown × scale is stored (1000: seconds for milliseconds)
  TParamStore store = TParamStore::Live;
  bool fill = true;          // false: the opening leaves the control as created
  std::span<const char* const> items{};
  // Combo: item i stands for codes[i]; a stored code that is none of them
  // shows item 0 (and stays stored until an item is chosen).
  std::span<const std::int32_t> codes{};
  bool trim = false;         // edit: blanks at both ends dropped before storing
  std::uint16_t maxChars = 0;  // edit: at most this many characters
  // Spin: a shown value below it stores it (the box keeps showing the value).
  std::int32_t storeAtLeast = kParamNoFloor;
  // Spin: an emptied text turns into this value, which is stored, when it
  // lies in the box's range; with keepEmptied the box shows and keeps the
  // value even below its minimum, as an emptied box of the frame does ("0"
  // stays 0). A value outside the range without keepEmptied (one the box
  // would only bring to its minimum) makes no rule: the emptied box is
  // refused like a number outside its range.
  std::int32_t emptied = kParamNoEmptiedRule;
  bool keepEmptied = false;
  // The unit shown right after the control ("秒", "分", "%"...), a label
  // named <name>Unit in the same parent; nullptr or "": none.
  const char* unit = nullptr;
};

struct TParamPage {
  const char* name;
  const char* caption;
};

// A Save button and the page it sits on. The settings group(s) it writes
// come from the group table (ParamGroupTable), by form and button.
struct TParamSaveButton {
  const char* button;
  const char* page;
  const char* caption = "保存(&S)";
  // False: always enabled, the marks never touch it.
  bool governed = true;
};

// The group table: which Save button of which form writes each settings
// group. A button that writes two groups has two rows, `second` false on
// the group written first.
struct TParamGroupRow {
  TConfigType group;
  const char* groupName;
  const char* form;    // nullptr: no parameter form writes the group
  const char* button;
  bool second = false;
};
std::span<const TParamGroupRow> ParamGroupTable();
const char* ParamGroupName(TConfigType g);
// The groups whose keys hold the field (from the settings store's keys).
std::vector<TConfigType> SettingGroupsOf(const TSettingAccess& field);


// One value for StoreFields.
struct TParamFieldValue {
  const TSettingAccess* field;
  std::int64_t value;
};

class TParamForm : public IAdminForm {
 public:
  TParamForm(std::string id, std::string caption);

  // ---- building (the form's constructor; runs at every opening) ----
  // A page control and its pages. `guard`: a page change with unsaved
  // edits asks first; `firstOnOpen`: each opening shows its first page.
  void AddPages(const char* pageControl, const char* parent, std::span<const TParamPage> pages, bool guard,
                bool firstOnOpen);
  // The controls of a table, in its order, each with the frame's handler.
  void AddControls(std::span<const TParamControl> table);
  // Save buttons; each is disabled until an edit. Throws when the group
  // table has no row for the form and button.
  void AddSaveButtons(std::span<const TParamSaveButton> buttons);
  // A plain button (default, close, opener) with its handler; never
  // enabled or disabled by the marks.
  TControl& AddButton(const char* name, const char* parent, const char* caption, std::function<void()> click);
  // A button that the marks enable and disable like the Save buttons (a
  // default button usable only while the form holds unsaved edits).
  void GovernButton(const char* name);

  // A Save button's own step before its groups are written: its checks, in
  // order, and the values it takes only at save time. A failed check calls
  // Refuse and returns false: nothing is copied, nothing written, the
  // marks stay. Otherwise the copies it queued are published together.
  using TSaveCopies = std::vector<std::function<void(TGameConfig&)>>;
  using TSaveStep = std::function<bool(TSaveCopies& copies)>;
  void SetSaveStep(const char* button, TSaveStep step);
  // What a Save button does after its groups: runs after every press of
  // it, with true when its groups were written (and their marks cleared),
  // false when its check refused or a write failed.
  void SetAfterSave(const char* button, std::function<void(bool written)> after);
  // An enabling routine: runs first at every change of the control, also
  // while the form fills, and once after the fill (in the order set).
  void SetEnabler(const char* control, std::function<void()> enabler);
  // A handler of the control's own in place of the table's store; it runs
  // only in an open form and marks the form itself (ModValue).
  void SetHandler(const char* control, std::function<void()> handler);
  // A step of the fill after the tables' controls (a page's own routine).
  void AddFillStep(std::function<void()> step);
  // Controls that share one handler: a change of any of them (of
  // `senders` when given) stores them all from what each shows (a spin ×
  // its scale, a box 0 or 1), as one settings copy, and marks the form.
  void StoreTogether(std::vector<std::string> controls, std::vector<std::string> senders = {});

  // ---- the editing cycle ----
  // The opening: fills with boOpened false (handlers store nothing), runs
  // the enablers, sets boOpened, shows the first pages, clears the marks.
  void Open() override;
  bool boOpened() const { return m_opened; }
  bool boModValued() const { return !m_marks.empty(); }
  bool Unsaved() override { return boModValued(); }
  bool GroupMarked(TConfigType g) const { return m_marks.count(g) != 0; }
  // Marks the groups the control's edit touches and enables every Save
  // button of the form; a live edit that leaves its groups as the files
  // hold them (the file's value typed back) clears their marks instead.
  void ModValue(std::string_view control);
  // Marks every group of the form (a default button's values).
  void ModValue();
  // Clears every mark and disables every Save button.
  void uModValue();
  // The table's store of a control: its shown value, converted, into its
  // field (nothing for None, AtSave or a combo without a selection). False
  // when the value was refused or could not be stored (the request fails).
  bool StoreControl(std::string_view control);
  // Publishes the values in one new settings copy and logs each; false
  // (the request answers 500) when there is no settings copy.
  bool StoreFields(std::string_view control, std::span<const TParamFieldValue> values);
  // A text setting; a text with a control character (a line break among
  // them) is refused with 400 and an edit box named `control` shows the
  // value in force again.
  bool StoreText(std::string_view control, const TSettingAccess& field, const std::string& text);
  // Runs a Save button: its step, then its group(s) in order; clears the
  // marks of those groups only. False when refused or not written.
  bool Save(std::string_view button);
  // A failed save check: "错误信息" with the focus on the control.
  void Refuse(std::string text, std::string focus) { Form().ShowError(std::move(text), std::move(focus)); }
  // Asks "确认信息" and runs `yes` on Yes.
  void Confirm(std::string text, std::function<void()> yes);

  // ---- what the tables declare ----
  const TParamControl* Bound(std::string_view control) const;
  // The groups a change of the control marks: the form's groups that
  // write its field, else those of its page's Save button(s), else all
  // the form's groups.
  const std::vector<TConfigType>& MarksOf(std::string_view control) const;
  // The groups each Save button writes, in order.
  const std::vector<TConfigType>& GroupsOfButton(std::string_view button) const;
  std::vector<std::string> SaveButtonNames() const;

 protected:
  // The fill of the opening: every bound control with `fill`, in table
  // order, then the fill steps.
  void Fill();
  // The value a bound control shows for its stored value.
  void ShowStored(const TParamControl& c);
  // A form that refills itself (a default button) clears and sets the flag
  // around the refill.
  void SetOpened(bool on) { m_opened = on; }
  // Runs the control's enabler and, in an open form, its own handler (or
  // the table's store): as if its box had been clicked.
  void Click(std::string_view control);

 private:
  // "<form> › <page> › <button>", the captions an operator sees.
  std::string SaveLabel(const std::string& page, const std::string& button) const;
  bool PageChanging(const std::string& pageControl, int newIndex);
  bool SaveGroups(std::string_view button);
  void Changed(const TParamControl& c);
  void Emptied(const TParamControl& c);
  std::vector<TConfigType> PageGroups(std::string_view control) const;
  std::vector<TConfigType> FormGroups() const;
  // The form's groups that write the control's field.
  std::vector<TConfigType> FieldMarks(std::string_view control) const;

  bool m_opened = false;
  std::set<TConfigType> m_marks;
  // Marks that only a Save clears (edits the files cannot be compared with).
  std::set<TConfigType> m_sticky;
  std::vector<const TParamControl*> m_bound;  // table order
  std::map<std::string, const TParamControl*, std::less<>> m_byName;
  struct TSaveDef {
    std::string page;
    std::vector<TConfigType> groups;
    TSaveStep step;
    std::function<void(bool written)> after;
  };
  std::map<std::string, TSaveDef, std::less<>> m_saves;
  std::vector<std::string> m_saveOrder;
  std::vector<std::string> m_governed;  // the Save buttons, then GovernButton's
  std::vector<std::pair<std::string, bool>> m_pageControls;  // name, first page on opening
  std::map<std::string, std::function<void()>, std::less<>> m_enablers, m_handlers;
  std::vector<std::string> m_enablerOrder;
  std::vector<std::function<void()>> m_fillSteps;
  mutable std::map<std::string, std::vector<TConfigType>, std::less<>> m_marksOf;
};

}  // namespace quarn
