/*
 * Keeps a form's controls, applies changes to them and queues dialogs for a page to draw. Setters
 * called from code and commits from the user look a control up by name, check or limit the new
 * value, store it, and then run its handler if the value really changed. Names of altered controls
 * gather in m_changed until TakeChanged hands them over. Handlers are copied before they are
 * called, because they may replace the very function that is running. Questions do not block: Ask
 * stores a continuation that Answer runs later.
 */
#include "admin/form/FormModel.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "foundation/TextCoding.h"

namespace quarn {

const char* CtlKindName(TCtlKind k) {
  switch (k) {
    case TCtlKind::Spin: return "spin";
    case TCtlKind::Check: return "check";
    case TCtlKind::Radio: return "radio";
    case TCtlKind::Combo: return "combo";
    case TCtlKind::Edit: return "edit";
    case TCtlKind::Grid: return "grid";
    case TCtlKind::List: return "list";
    case TCtlKind::Label: return "label";
    case TCtlKind::Group: return "group";
    case TCtlKind::Button: return "button";
    case TCtlKind::PageControl: return "pages";
    case TCtlKind::Page: return "page";
    case TCtlKind::ScrollBar: return "scrollbar";
  }
  return "label";
}

TForm::TForm(std::string caption) : m_caption(std::move(caption)) {}

TControl& TForm::Add(TControl c) {
  if (c.name.empty() || m_byName.count(c.name)) throw std::invalid_argument("form control '" + c.name + "' twice");
  // The starting value is limited silently: no change event runs and the name is not marked
  // changed.
  if (c.kind == TCtlKind::Spin || c.kind == TCtlKind::ScrollBar) c.value = Limit(c, c.value);
  // Each control has its own allocation, so the pointers in m_byName and references returned
  // earlier stay valid when m_list grows.
  m_list.push_back(std::make_unique<TControl>(std::move(c)));
  TControl& added = *m_list.back();
  m_byName.emplace(added.name, &added);
  return added;
}

TControl* TForm::Find(std::string_view name) {
  auto it = m_byName.find(std::string(name));
  return it == m_byName.end() ? nullptr : it->second;
}

const TControl* TForm::Find(std::string_view name) const {
  auto it = m_byName.find(std::string(name));
  return it == m_byName.end() ? nullptr : it->second;
}

TControl& TForm::At(std::string_view name) {
  if (TControl* c = Find(name)) return *c;
  throw std::out_of_range("no form control '" + std::string(name) + "'");
}

std::int64_t TForm::Limit(const TControl& c, std::int64_t v) {
  // With equal bounds of 0 a spin edit accepts 500 unchanged, while a scroll bar is held at 0.
  if (c.min == c.max && c.kind != TCtlKind::ScrollBar) return v;  // a scroll bar's range may hold one position
  if (v < c.min) return c.min;
  if (v > c.max) return c.max;
  return v;
}

void TForm::Fire(TControl& c) {
  // Callers store the new value before coming here, so the handler reads the new state. The name
  // is marked even when there is no handler.
  m_changed.insert(c.name);
  if (c.onChange) {
    auto handler = c.onChange;  // the handler may replace the control's
    handler();
  }
}

void TForm::SetValue(std::string_view name, std::int64_t v) {
  TControl& c = At(name);
  switch (c.kind) {
    case TCtlKind::Spin:
    case TCtlKind::ScrollBar: {
      // Limiting comes before the comparison: in a range of 1 to 10 with value 10, setting 50
      // becomes 10 again and raises no event.
      v = Limit(c, v);
      if (v == c.value) return;
      c.value = v;
      Fire(c);
      return;
    }
    case TCtlKind::Check:
    case TCtlKind::Radio: {
      v = v != 0 ? 1 : 0;
      if (v == c.value) return;
      c.value = v;
      // Checking one button clears the checked others of its group under the same parent. Their
      // events run first, when this button already holds 1, and its own event runs last, when the
      // group has settled. These handlers run inside a loop over m_list, so they must not add
      // controls. Unchecking a button selects no other.
      if (c.kind == TCtlKind::Radio && v == 1 && !c.group.empty())
        for (auto& o : m_list)
          if (o.get() != &c && o->kind == TCtlKind::Radio && o->group == c.group && o->parent == c.parent &&
              o->value != 0) {
            o->value = 0;
            Fire(*o);
          }
      Fire(c);
      return;
    }
    case TCtlKind::Combo:
    case TCtlKind::List: {
      // An index outside the items means no selection: with three items, 3 becomes -1 rather than
      // the last item.
      if (v < -1 || v >= static_cast<std::int64_t>(c.items.size())) v = -1;
      if (v != c.value) {
        c.value = v;
        m_changed.insert(c.name);  // shown anew; no event from code
      }
      return;
    }
    default: throw std::invalid_argument("form control '" + c.name + "' has no value");
  }
}

void TForm::SetRange(std::string_view name, std::int32_t min, std::int32_t max) {
  TControl& c = At(name);
  if (c.kind != TCtlKind::ScrollBar) throw std::invalid_argument("form control '" + c.name + "' has no range");
  if (max < min) max = min;
  if (c.min != min || c.max != max) m_changed.insert(c.name);
  c.min = min;
  c.max = max;
  // The new bounds must be stored first, as Limit reads them from the control. Position 80 in 0 to
  // 100 moves to 50 when the maximum becomes 50, and the event runs.
  const std::int64_t v = Limit(c, c.value);
  if (v == c.value) return;
  c.value = v;
  Fire(c);
}

void TForm::SetColor(std::string_view name, std::int32_t color) {
  TControl& c = At(name);
  if (c.color == color) return;
  c.color = color;
  m_changed.insert(c.name);
}

void TForm::SetText(std::string_view name, std::string_view text) {
  TControl& c = At(name);
  // The byte limit is applied first and the character limit then works on what is left. The
  // comparison below uses the cut text, so typing beyond the limit raises no event if the kept
  // part is the same.
  std::string t(c.maxBytes ? CutGbk(text, c.maxBytes) : text);
  if (c.maxChars) {
    std::size_t at = 0;
    for (std::size_t n = 0; at < t.size() && n < c.maxChars; ++n)
      at += std::max<std::size_t>(1, Utf8CharLen(static_cast<unsigned char>(t[at])));
    if (at < t.size()) t.resize(at);
  }
  if (t == c.text) return;
  c.text = std::move(t);
  Fire(c);
}

void TForm::SetCell(std::string_view grid, std::size_t row, std::size_t col, std::string_view text) {
  TControl& c = At(grid);
  // The column is checked against its own row, since rows may differ in length.
  if (row >= c.cells.size() || col >= c.cells[row].size())
    throw std::out_of_range("grid '" + c.name + "' has no such cell");
  if (c.cells[row][col] == text) return;
  c.cells[row][col] = std::string(text);
  Fire(c);
}

void TForm::SetEnabled(std::string_view name, bool on) {
  TControl& c = At(name);
  if (c.enabled == on) return;
  c.enabled = on;
  m_changed.insert(c.name);
}

void TForm::SetVisible(std::string_view name, bool on) {
  TControl& c = At(name);
  if (c.visible == on) return;
  c.visible = on;
  m_changed.insert(c.name);
}

void TForm::SetActivePage(std::string_view pageControl, int index) {
  TControl& c = At(pageControl);
  // A bad index throws here, unlike a combo box's, which falls back to -1.
  if (c.kind != TCtlKind::PageControl || index < 0 || index >= static_cast<int>(c.items.size()))
    throw std::out_of_range("page control '" + c.name + "' has no page " + std::to_string(index));
  if (c.value == index) return;
  c.value = index;
  m_changed.insert(c.name);
}

namespace {

// A refused text is quoted in its message up to this many bytes.
constexpr std::size_t kMaxQuotedText = 32;

// The text cut to at most `bytes` bytes without splitting a character.
std::string CutUtf8(std::string_view text, std::size_t bytes) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t len = std::max<std::size_t>(1, Utf8CharLen(static_cast<unsigned char>(text[at])));
    // With a limit of 32 and three-byte characters, ten fit (30 bytes) and the eleventh would
    // reach 33, so it is left out.
    if (at + len > bytes) break;
    at += len;
  }
  // A character broken off at the end of the text can carry the position past its size, hence the
  // minimum.
  return std::string(text.substr(0, std::min(at, text.size())));
}

}  // namespace

bool TForm::CommitSpinText(std::string_view name, std::string_view text) {
  TControl& c = At(name);
  std::int32_t v = 0;
  std::string digits;
  // "1,200" is read as 1200, and a text without digits counts as emptied below. The string is
  // declared outside this block because the view keeps pointing into it.
  if (c.digitsOnly) {
    for (char ch : text)
      if (ch >= '0' && ch <= '9') digits += ch;
    text = digits;
  }
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty() && c.onEmptied) {
    auto emptied = c.onEmptied;
    emptied();
    // Marked even if the handler changed nothing, so that the page redraws the box in place of the
    // emptied text.
    m_changed.insert(c.name);
    return true;
  }
  const std::string range =
      c.min != c.max ? " (范围 " + std::to_string(c.min) + " - " + std::to_string(c.max) + ")" : std::string();
  if (t.empty()) {
    // An emptied box without a rule of its own is refused as a number
    // outside its range is: no value is made up behind the operator.
    ShowError("请输入一个整数值" + range, c.name);
    return false;
  } else {
    std::string_view digitsOf = t;
    // std::from_chars does not accept a leading plus, so it is dropped here. A lone "+" leaves
    // nothing and is refused.
    if (digitsOf.front() == '+') digitsOf.remove_prefix(1);
    auto [end, ec] = std::from_chars(digitsOf.data(), digitsOf.data() + digitsOf.size(), v);
    const bool limited = c.min != c.max;
    // The end check refuses "12a", which would otherwise parse as 12, and the error code covers
    // numbers too large for 32 bits, such as 3000000000.
    if (digitsOf.empty() || ec != std::errc() || end != digitsOf.data() + digitsOf.size()) {
      // Not a 32-bit number: nothing changes, the box keeps the text.
      ShowError("'" + CutUtf8(t, kMaxQuotedText) + "' 不是有效的整数值" + range, c.name);
      return false;
    }
    // Outside the box's range: refused the same way, with the range (a
    // typed value is never changed into another one behind the operator).
    if (limited && (v < c.min || v > c.max)) {
      ShowError("'" + CutUtf8(t, kMaxQuotedText) + "' 超出范围" + range, c.name);
      return false;
    }
  }
  SetValue(name, v);
  m_changed.insert(c.name);  // the page shows the limited value, changed or not
  return true;
}

void TForm::CommitEditText(std::string_view name, std::string_view text) {
  const TControl& c = At(name);
  if (!c.digitsOnly) return SetText(name, text);
  std::string digits;
  for (char ch : text)
    if (ch >= '0' && ch <= '9') digits += ch;
  SetText(name, digits);
}

void TForm::UserSelect(std::string_view name, std::int64_t index) {
  TControl& c = At(name);
  // A user's index outside the items throws and changes nothing, where SetValue would clear the
  // selection.
  if (index < -1 || index >= static_cast<std::int64_t>(c.items.size()))
    throw std::out_of_range("'" + c.name + "' has no item " + std::to_string(index));
  if (c.value == index) return;
  c.value = index;
  Fire(c);
}

void TForm::UserDblClick(std::string_view name, std::int64_t index) {
  // Selecting first lets the double-click handler read the new index from the control. It runs
  // even when the item was already selected.
  UserSelect(name, index);
  TControl& c = At(name);
  if (c.onDblClick) {
    auto handler = c.onDblClick;
    handler();
  }
}

void TForm::UserDblClickRow(std::string_view name, std::int64_t row) {
  TControl& c = At(name);
  // Row 0 is the header and cannot be picked. A grid reports its row through onSelect, because
  // onChange is raised for edited cells.
  if (c.kind != TCtlKind::Grid || row < 1 || row >= static_cast<std::int64_t>(c.cells.size()))
    throw std::out_of_range("'" + c.name + "' has no row " + std::to_string(row));
  if (c.value != row) {
    c.value = row;
    m_changed.insert(c.name);
    if (c.onSelect) {
      auto handler = c.onSelect;
      handler();
    }
  }
  if (c.onDblClick) {
    auto handler = c.onDblClick;
    handler();
  }
}

bool TForm::UserSelectPage(std::string_view pageControl, int index) {
  TControl& c = At(pageControl);
  if (c.kind != TCtlKind::PageControl || index < 0 || index >= static_cast<int>(c.items.size()))
    throw std::out_of_range("page control '" + c.name + "' has no page " + std::to_string(index));
  if (c.value == index) return true;
  if (c.onChanging) {
    auto ask = c.onChanging;
    // The handler is asked while the old page is still active, and a refusal leaves the value
    // untouched.
    if (!ask(index)) return false;
  }
  c.value = index;
  m_changed.insert(c.name);
  // The load runs after the switch is stored, so a handler that asks for the active page gets the
  // new one.
  ShowPage(c.items[static_cast<std::size_t>(index)]);
  return true;
}

void TForm::ShowPage(std::string_view page) {
  TControl* p = Find(page);
  if (!p) return;
  // The page's own load runs before those of the active pages nested in it, at any depth. A name
  // without a control is ignored.
  if (p->onShow) {
    auto show = p->onShow;
    show();
  }
  for (auto& o : m_list)
    if (o->kind == TCtlKind::PageControl && o->parent == p->name && o->value >= 0 &&
        o->value < static_cast<std::int64_t>(o->items.size()))
      ShowPage(o->items[static_cast<std::size_t>(o->value)]);
}

std::string TForm::ActivePage(std::string_view pageControl) const {
  const TControl* c = Find(pageControl);
  if (!c || c->kind != TCtlKind::PageControl || c->value < 0 || c->value >= static_cast<std::int64_t>(c->items.size()))
    return {};
  return c->items[static_cast<std::size_t>(c->value)];
}

bool TForm::Showing(std::string_view name) const {
  const TControl* c = Find(name);
  while (c) {
    if (!c->visible) return false;
    // A visible page still does not show while another tab is active, and neither does anything on
    // it.
    if (c->kind == TCtlKind::Page && ActivePage(c->parent) != c->name) return false;
    if (c->parent.empty()) return true;
    c = Find(c->parent);
  }
  return false;
}

bool TForm::Usable(std::string_view name) const {
  const TControl* c = Find(name);
  if (!c) return false;
  // Unlike Showing, this ignores which tab is active: a control on a page in the background can be
  // usable.
  for (; c; c = c->parent.empty() ? nullptr : Find(c->parent))
    if (!c->visible || !c->enabled) return false;
  return true;
}

void TForm::ShowError(std::string text, std::string focus, std::string caption) {
  m_dialogs.push_back({m_nextDialog++, std::move(caption), std::move(text), std::move(focus), false});
}

void TForm::ShowMessage(std::string caption, std::string text) {
  m_dialogs.push_back({m_nextDialog++, std::move(caption), std::move(text), {}, false});
}

void TForm::Ask(std::string text, std::function<void(bool yes)> resume, std::string caption) {
  const std::uint32_t id = m_nextDialog++;
  m_dialogs.push_back({id, std::move(caption), std::move(text), {}, true});
  // The dialog and its continuation share the id, which is how Answer finds the one from the
  // other.
  m_resume.emplace(id, std::move(resume));
}

bool TForm::QuestionOpen() const {
  for (const TFormDialog& d : m_dialogs)
    if (d.question) return true;
  return false;
}

bool TForm::Answer(std::uint32_t id, bool yes) {
  for (auto it = m_dialogs.begin(); it != m_dialogs.end(); ++it)
    if (it->id == id) {
      // The dialog and its continuation are both removed before the handler runs, so the handler
      // may ask again or clear the dialogs. Plain messages have no continuation and are simply
      // closed.
      m_dialogs.erase(it);
      auto r = m_resume.find(id);
      if (r != m_resume.end()) {
        auto resume = std::move(r->second);
        m_resume.erase(r);
        if (resume) resume(yes);
      }
      return true;
    }
  return false;
}

void TForm::ClearDialogs() {
  m_dialogs.clear();
  // Open questions are dropped unanswered: their handlers run with neither yes nor no.
  m_resume.clear();
}

std::vector<std::string> TForm::TakeChanged() {
  // Each name appears once however often it changed, in alphabetical order rather than the order
  // of the changes.
  std::vector<std::string> out(m_changed.begin(), m_changed.end());
  m_changed.clear();
  return out;
}

}  // namespace quarn
