#pragma once
// The form model of the administrator's console forms: named controls with
// their value, state and events, and the form's dialogs. A browser page
// only draws what the model holds; every rule lives here.
//
// Events follow the toolkit the forms were made for: a control's change
// event runs on a real change of its value, whether the user or code made
// it; setting a combo box's index, a list's selection or a page control's
// active page from code raises nothing. A spin edit whose bounds differ
// holds its value within them. Runs on one thread (the admin strand).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarn {

enum class TCtlKind : std::uint8_t {
  Spin, Check, Radio, Combo, Edit, Grid, List, Label, Group, Button, PageControl, Page, ScrollBar
};
const char* CtlKindName(TCtlKind k);

struct TControl {
  std::string name;
  TCtlKind kind = TCtlKind::Label;
  std::string parent;   // the control it sits on ("" for the form)
  std::string caption;
  std::string hint;     // shown when the pointer rests on the control
  bool enabled = true;
  bool visible = true;
  // Spin: its value; check and radio: 0/1; combo and list: the selected
  // index (-1: none); page control: the active page's index; scroll bar:
  // its position (always within min..max); grid: its current row.
  std::int64_t value = 0;
  std::string text;  // edit
  // Spin: min = max means no limit; typable false: arrows only.
  std::int32_t min = 0, max = 0, step = 1;
  bool typable = true;
  bool readOnly = false;  // grid: its cells are shown, never typed in
  bool digitsOnly = false;  // spin, edit: typed characters other than 0-9 are dropped
  std::size_t maxBytes = 0;        // edit: most bytes in the legacy code page (0: no limit)
  std::size_t maxChars = 0;        // edit: most characters (0: no limit)
  bool multiLine = false;          // edit: a memo, whose line breaks are kept as typed
  std::int32_t color = -1;         // label: its colour as 0xBBGGRR (-1: the page's own)
  std::string group;               // radio: the buttons of one value
  std::vector<std::string> items;  // combo and list items; a page control's pages
  std::vector<std::vector<std::string>> cells;  // grid, row 0 the header
  std::function<void()> onChange;  // after a real change
  // Spin: the user committed an emptied text. When set, it runs instead of
  // reading the empty text (the box's own rule for an emptied text).
  std::function<void()> onEmptied;
  std::function<void()> onClick;   // button
  std::function<void()> onDblClick;  // list or grid: a double click on its selected item or row
  // Page control: asked before a user's switch; false keeps the page. A
  // handler that asks a question refuses and switches from its answer.
  std::function<bool(int newIndex)> onChanging;
  std::function<void()> onShow;    // page: its page load
  std::function<void()> onSelect;  // grid: the user chose its current row
};

// A dialog the page shows: an error ("错误信息", OK, focus names the control
// to focus) or a Yes/No question ("确认信息") whose answer resumes the
// handler that asked.
struct TFormDialog {
  std::uint32_t id = 0;
  std::string caption;
  std::string text;
  std::string focus;
  bool question = false;
};

class TForm {
 public:
  explicit TForm(std::string caption);
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  const std::string& Caption() const { return m_caption; }

  // Adds a control (its name must be new); the form keeps the order.
  TControl& Add(TControl c);
  TControl* Find(std::string_view name);
  const TControl* Find(std::string_view name) const;
  TControl& At(std::string_view name);  // throws std::out_of_range
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return m_list; }

  // ---- set from code (events on real changes) ----
  // Spin (limited), check, radio (1 clears the group's others), combo,
  // list (no event for these two).
  // A scroll bar's position is limited to its range like a spin edit's.
  void SetValue(std::string_view name, std::int64_t v);
  // A scroll bar's range: a position outside it moves in (its change
  // event runs). A maximum below the minimum is taken as the minimum.
  void SetRange(std::string_view name, std::int32_t min, std::int32_t max);
  // A label's colour (a swatch).
  void SetColor(std::string_view name, std::int32_t color);
  void SetChecked(std::string_view name, bool on) { SetValue(name, on ? 1 : 0); }
  // Edit: cut to its byte and character limits.
  void SetText(std::string_view name, std::string_view text);
  void SetCell(std::string_view grid, std::size_t row, std::size_t col, std::string_view text);
  void SetEnabled(std::string_view name, bool on);
  void SetVisible(std::string_view name, bool on);
  // The active page of a page control; no OnChanging, no page load.
  void SetActivePage(std::string_view pageControl, int index);

  // ---- requests of the user (the caller checked the control) ----
  // A spin edit's typed text on commit. A text that is not a 32-bit number,
  // or a number outside the box's range (when it has one), is refused: the
  // value stays, an error dialog (focus on the box) says why and names the
  // range, and false is returned. An emptied
  // text runs the control's onEmptied when it has one, else is refused the
  // same way.
  bool CommitSpinText(std::string_view name, std::string_view text);
  // An edit box's typed text on commit: a digits-only box keeps the digits
  // of it (what it shows from the stores is shown as stored), then as
  // SetText.
  void CommitEditText(std::string_view name, std::string_view text);
  // The user's pick: combo and list raise their event here.
  void UserSelect(std::string_view name, std::int64_t index);
  // The user's double click on a list's item: the item is selected (its
  // click event on a real change), then the double-click event runs.
  void UserDblClick(std::string_view name, std::int64_t index);
  // The same on a grid's row under the header: the row becomes current
  // (its select event on a real change), then the double-click event runs.
  void UserDblClickRow(std::string_view name, std::int64_t row);
  // The user's tab click: OnChanging, then the switch and the page load of
  // what became visible. False when refused (or a question was asked).
  bool UserSelectPage(std::string_view pageControl, int index);
  // Runs the page loads of the leaf pages now visible under `page`.
  void ShowPage(std::string_view page);

  // ---- visibility along the page tree ----
  // The page control's active page name ("" when none).
  std::string ActivePage(std::string_view pageControl) const;
  // True when the control and each page and page control it sits on is
  // shown (every page on the way is its page control's active page).
  bool Showing(std::string_view name) const;
  // True when neither the control nor anything it sits on is hidden or
  // disabled.
  bool Usable(std::string_view name) const;

  // ---- dialogs ----
  void ShowError(std::string text, std::string focus = {}, std::string caption = "错误信息");
  // A plain message with its own caption ("提示信息") and an OK button.
  void ShowMessage(std::string caption, std::string text);
  // A Yes/No question ("确认信息" unless the form names its own caption).
  void Ask(std::string text, std::function<void(bool yes)> resume, std::string caption = "确认信息");
  const std::deque<TFormDialog>& Dialogs() const { return m_dialogs; }
  bool QuestionOpen() const;
  // Closes a dialog; a question resumes its handler with the answer. False
  // when no dialog has that id.
  bool Answer(std::uint32_t id, bool yes);
  void ClearDialogs();

  // ---- what changed since the last Take ----
  std::vector<std::string> TakeChanged();
  void MarkChanged(const std::string& name) { m_changed.insert(name); }

 private:
  void Fire(TControl& c);
  static std::int64_t Limit(const TControl& c, std::int64_t v);

  std::string m_caption;
  std::vector<std::unique_ptr<TControl>> m_list;
  std::unordered_map<std::string, TControl*> m_byName;
  std::set<std::string> m_changed;
  std::deque<TFormDialog> m_dialogs;
  std::unordered_map<std::uint32_t, std::function<void(bool)>> m_resume;
  std::uint32_t m_nextDialog = 1;
};

}  // namespace quarn
