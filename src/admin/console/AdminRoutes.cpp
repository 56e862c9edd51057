// The endpoints of the console forms: leases, the form model's requests
// and their answers (the controls that changed and the open dialogs).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "admin/console/AdminConsole.h"
#include "admin/form/FormLease.h"
#include "admin/form/HintColour.h"
#include "admin/paramform/ParamForm.h"
#include "config/ConfigStore.h"
#include "engine/console/ConsoleRoutes.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace quarn {

using json = nlohmann::json;

namespace {

// The longest browser id a page may give (longer ones are ignored).
constexpr std::size_t kBrowserIdMax = 64;

// Ties a registered form to its live model and to the lease of the one page that may use it. A
// request finds its entry by form id, must present the current lease (only "open" hands one out),
// runs the model between BeginRequest and AfterRequest, and is answered with JSON built from the
// form's controls. The lease stays here when the model is dropped, so a page that lost its form
// can still be told why.
struct TFormEntry {
  TAdminFormDef def;
  std::unique_ptr<IAdminForm> model;
  TFormLease lease;
};

// The admin strand runs the requests; the registry is filled at start-up
// and read by the console's list of menu entries: one mutex for both.
std::mutex g_adminFormsMu;
// Callers hold g_adminFormsMu while they use the map. A std::map keeps its elements in place, so a
// reference to one entry stays valid when other forms are added.
std::map<std::string, TFormEntry>& AdminForms() {
  static std::map<std::string, TFormEntry> forms;
  return forms;
}

// The replace handler matters: by default dump throws on text that is not valid UTF-8, and
// captions, cell texts or echoed names could then lose the whole answer. Here the bad bytes become
// replacement characters.
TAdminReply AdminReply(int status, const json& j) {
  return {status, j.dump(-1, ' ', false, json::error_handler_t::replace)};
}

// `extra` carries fields beside the message, such as {"void": true}. "ok" and "error" are written
// last, so they win over keys of the same name.
TAdminReply AdminError(int status, const std::string& why, json extra = json::object()) {
  extra["ok"] = false;
  extra["error"] = why;
  return AdminReply(status, extra);
}

// Optional keys are left out when they are false, empty or zero, so the page has to read a missing
// key as "off" or "no limit given".
json ControlJson(const TForm& form, const TControl& c) {
  json j{{"name", c.name},       {"kind", CtlKindName(c.kind)}, {"parent", c.parent},
         {"caption", c.caption}, {"enabled", c.enabled},        {"visible", c.visible}};
  if (!c.hint.empty()) j["hint"] = c.hint;
  switch (c.kind) {
    case TCtlKind::Spin:
      j["value"] = c.value;
      j["min"] = c.min;
      j["max"] = c.max;
      j["step"] = c.step;
      j["typable"] = c.typable;
      if (c.digitsOnly) j["digitsOnly"] = true;
      break;
    case TCtlKind::Check:
    case TCtlKind::Radio:
      // The model holds the state as a number; the page gets and sends a boolean.
      j["value"] = c.value != 0;
      if (!c.group.empty()) j["group"] = c.group;
      break;
    case TCtlKind::Combo:
    case TCtlKind::List:
      // The value is an index into the items, not the item's text; ApplyChange also accepts -1,
      // which lies before the first item.
      j["value"] = c.value;
      j["items"] = c.items;
      if (c.onDblClick) j["dblclick"] = true;
      break;
    case TCtlKind::Edit:
      j["text"] = c.text;
      if (c.maxBytes) j["maxBytes"] = c.maxBytes;
      if (c.maxChars) j["maxChars"] = c.maxChars;
      if (c.multiLine) j["multiLine"] = true;
      if (c.digitsOnly) j["digitsOnly"] = true;
      break;
    case TCtlKind::Grid:
      // Row 0 of the cells is the header, so the first data row has index 1 here and in every
      // request about the grid.
      j["cells"] = c.cells;
      if (c.onDblClick) j["dblclick"] = true;
      if (c.readOnly) j["readOnly"] = true;
      break;
    case TCtlKind::PageControl:
      j["value"] = c.value;
      j["items"] = c.items;
      break;
    // Whether a page shows depends on the form's state as well as on its own flag, so it is asked
    // of the form and sent beside "visible".
    case TCtlKind::Page: j["showing"] = form.Showing(c.name); break;
    case TCtlKind::ScrollBar:
      j["value"] = c.value;
      j["min"] = c.min;
      j["max"] = c.max;
      break;
    case TCtlKind::Label:
      // Negative means that no colour was set.
      if (c.color >= 0) j["color"] = c.color;
      if (!c.text.empty()) j["text"] = c.text;  // a colour swatch: "#rrggbb"
      break;
    default: break;
  }
  if (c.kind == TCtlKind::Grid) j["row"] = c.value;  // the current row
  return j;
}

// Each answer carries the full list of open dialogs, not a difference. The id sent here is what
// the "answer" request gives back.
json DialogsJson(const TForm& form) {
  json arr = json::array();
  for (const TFormDialog& d : form.Dialogs())
    arr.push_back({{"id", d.id}, {"caption", d.caption}, {"text", d.text}, {"focus", d.focus}, {"question", d.question}});
  return arr;
}

json WholeForm(IAdminForm& f) {
  TForm& form = f.Form();
  // Every control is sent below, so the pending change marks are taken and dropped first;
  // otherwise the next answer would send them again.
  form.TakeChanged();
  json controls = json::array();
  for (const auto& c : form.Controls()) controls.push_back(ControlJson(form, *c));
  json j{{"ok", true},
         {"form", f.Id()},
         {"caption", form.Caption()},
         {"controls", std::move(controls)},
         {"dialogs", DialogsJson(form)},
         {"unsaved", f.Unsaved()},
         {"hintColor", AdminHintColourCss()}};
  // Sent only by forms with a timer; for those, each "state" request runs OnTimer.
  if (f.TimerMs() > 0) j["timerMs"] = f.TimerMs();
  return j;
}

// The answer of a request that ran a handler: what changed, the dialogs.
json Changes(IAdminForm& f, bool pagesToo) {
  // Takes the change marks, so each change is reported in one answer. A marked name with no
  // control behind it is skipped.
  TForm& form = f.Form();
  json changed = json::array();
  for (const std::string& name : form.TakeChanged())
    if (const TControl* c = form.Find(name)) changed.push_back(ControlJson(form, *c));
  // A page switch changes what shows: the pages' showing flags follow.
  if (pagesToo)
    for (const auto& c : form.Controls())
      if (c->kind == TCtlKind::Page) changed.push_back(ControlJson(form, *c));
  return {{"ok", true},
          {"changed", std::move(changed)},
          {"dialogs", DialogsJson(form)},
          {"unsaved", f.Unsaved()},
          {"hintColor", AdminHintColourCss()}};
}

// A missing key and a value of another type both give "", which callers then refuse as an unknown
// form, control or lease.
std::string StrOf(const json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// How a refusal names a control to the operator: its caption as the page
// shows it (without its accelerator mark, trailing colon and blanks), or
// its name when it has none.
std::string ControlLabel(const TControl& c) {
  // Example: "&Level  :" loses the mark and one of the two blanks, giving "Level :", and the
  // trailing colon and blank then go, leaving "Level".
  std::string cap;
  for (char ch : c.caption)
    if (ch != '&' && !(ch == ' ' && (cap.empty() || cap.back() == ' '))) cap += ch;  // runs of blanks as one
  while (!cap.empty() && (cap.back() == ' ' || cap.back() == ':')) cap.pop_back();
  // The full-width colon takes several bytes, so the end of the string is compared as a whole
  // instead of its last char.
  const std::string colon = "：";
  while (cap.size() >= colon.size() && cap.compare(cap.size() - colon.size(), colon.size(), colon) == 0) {
    cap.resize(cap.size() - colon.size());
    while (!cap.empty() && cap.back() == ' ') cap.pop_back();
  }
  // A caption made only of marks, blanks and colons ends up empty too, and then the control's name
  // is used.
  return cap.empty() ? c.name : cap;
}

// The request's control: unknown (400), hidden or disabled (409).
TControl* UsableControl(TForm& form, const json& body, TAdminReply& refused) {
  // The name comes from the request, so the refusal echoes at most 64 bytes of it.
  const std::string name = StrOf(body, "control");
  TControl* c = form.Find(name);
  if (!c) {
    refused = AdminError(400, "unknown control '" + name.substr(0, 64) + "'");
    return nullptr;
  }
  // Checked at every request, because the page may still show a control that a handler has since
  // disabled or hidden.
  if (!form.Usable(name) || !form.Showing(name)) {
    refused = AdminError(409, "“" + ControlLabel(*c) + "” 当前不显示或不可用, 没有修改");
    return nullptr;
  }
  return c;
}

// One value request on a control; false with `refused` set when refused.
bool ApplyChange(TForm& form, TControl& c, const json& body, TAdminReply& refused) {
  // Each case ends in one of three ways: true when applied, false with its own refusal, or a break
  // to the general 400 at the end for a value of the wrong type or an index out of range.
  auto value = body.find("value");
  switch (c.kind) {
    case TCtlKind::Spin:
      if (value != body.end() && value->is_number_integer()) {
        const std::int64_t v = value->get<std::int64_t>();
        // The number must fit 32 bits: 2147483647 passes, 2147483648 is refused before the control
        // is touched.
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
          refused = AdminError(400, "“" + ControlLabel(c) + "” 的值不是有效的整数值");
          return false;
        }
        form.SetValue(c.name, v);
        // Marked even if the value ends up as it was, so that the answer carries what the control
        // now holds.
        form.MarkChanged(c.name);
        return true;
      }
      if (value != body.end() && value->is_string()) {
        // Only typed text needs a typable control; a number, as the arrows send it, was handled
        // above.
        if (!c.typable) {
          refused = AdminError(409, "“" + ControlLabel(c) + "” 只能用箭头按钮调整");
          return false;
        }
        form.CommitSpinText(c.name, value->get<std::string>());
        return true;
      }
      break;
    case TCtlKind::Check:
    case TCtlKind::Radio:
      if (value != body.end() && value->is_boolean()) {
        if (c.kind == TCtlKind::Radio && !value->get<bool>()) break;  // a radio button is unchecked by another
        form.SetChecked(c.name, value->get<bool>());
        return true;
      }
      break;
    case TCtlKind::Combo:
    case TCtlKind::List:
      if (value != body.end() && value->is_number_integer()) {
        const std::int64_t v = value->get<std::int64_t>();
        // With three items, -1 to 2 are accepted. The size is cast to signed, since comparing -1
        // with an unsigned size would turn it into a huge number.
        if (v < -1 || v >= static_cast<std::int64_t>(c.items.size())) break;
        form.UserSelect(c.name, v);
        return true;
      }
      break;
    case TCtlKind::Edit:
      if (value != body.end() && value->is_string()) {
        form.CommitEditText(c.name, value->get<std::string>());
        form.MarkChanged(c.name);  // a digits-only box shows what it kept
        return true;
      }
      break;
    case TCtlKind::ScrollBar:
      if (value != body.end() && value->is_number_integer()) {
        const std::int64_t v = value->get<std::int64_t>();
        // A position outside the range is refused, not clamped, and the answer carries both
        // limits.
        if (v < c.min || v > c.max) {
          refused = AdminError(400, "“" + ControlLabel(c) + "” 的位置 " + std::to_string(v) + " 超出范围 (范围 " +
                                        std::to_string(c.min) + " - " + std::to_string(c.max) + ")",
                               {{"min", c.min}, {"max", c.max}});
          return false;
        }
        form.SetValue(c.name, v);
        return true;
      }
      break;
    case TCtlKind::Grid: {
      // A grid takes two kinds of request: {select: true, row} moves the current row, {row, col,
      // value} writes one cell. The selection is tried first.
      auto row = body.find("row"), col = body.find("col");
      auto select = body.find("select");
      if (select != body.end() && select->is_boolean() && select->get<bool>() && row != body.end() &&
          row->is_number_unsigned()) {
        const auto r = row->get<std::size_t>();
        if (r == 0 || r >= c.cells.size()) break;  // the current row: a row under the header
        c.value = static_cast<std::int64_t>(r);
        form.MarkChanged(c.name);
        if (c.onSelect) {
          // The handler is called through a copy: if it replaces the control's onSelect, the
          // function that is running must not be destroyed under it.
          auto handler = c.onSelect;
          handler();
        }
        return true;
      }
      if (row != body.end() && row->is_number_unsigned() && col != body.end() && col->is_number_unsigned() &&
          value != body.end() && value->is_string()) {
        // Tested after the selection, so rows of a read-only grid can still be chosen.
        if (c.readOnly) {
          refused = AdminError(409, "“" + ControlLabel(c) + "” 的单元格只能查看, 不能修改");
          return false;
        }
        const auto r = row->get<std::size_t>(), k = col->get<std::size_t>();
        // The column is checked against its own row, after the row index is known to be valid, so
        // rows of different lengths are handled.
        if (r == 0 || r >= c.cells.size() || k >= c.cells[r].size()) break;  // row 0 is the header
        form.SetCell(c.name, r, k, value->get<std::string>());
        return true;
      }
      break;
    }
    default: break;
  }
  refused = AdminError(400, "no value of the right kind for " + std::string(CtlKindName(c.kind)) + " '" + c.name + "'");
  return false;
}

// Tells the model that its page is gone and destroys it unless the form keeps one. It does not
// change the lease itself: callers have already ended, voided or replaced it. References to the
// model or its form may dangle afterwards, so the answer must not read them after this call.
void EndLease(TFormEntry& e) {
  if (e.model) e.model->Closed();
  if (e.model && !e.def.keep) e.model.reset();
}

TAdminReply RunRequest(const std::string& op, const std::string& text, const std::string& who) {
  // With exceptions turned off, bad JSON gives a discarded value, which is tested next; arrays and
  // plain values are refused as well.
  const json body = json::parse(text, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return AdminError(400, "the body must be a JSON object");
  const std::string id = StrOf(body, "form");
  // Held until the answer is built, also while the form's handlers run. The mutex is not
  // recursive, so a handler must not call RegisterAdminForm, AdminFormModel or VoidAdminLeases on
  // this thread: it would wait for itself.
  std::lock_guard<std::mutex> g(g_adminFormsMu);
  auto it = AdminForms().find(id);
  if (it == AdminForms().end()) return AdminError(400, "unknown form '" + id.substr(0, 64) + "'");
  TFormEntry& e = it->second;
  const Tick now = GetTickCount64();

  if (op == "open") {
    // A missing takeOver means false, but a value of another type is refused rather than guessed
    // at.
    auto take = body.find("takeOver");
    if (take != body.end() && !take->is_boolean()) return AdminError(400, "takeOver must be true or false");
    const bool takeOver = take != body.end() && take->get<bool>();
    // The page's browser: letters and digits, at most kBrowserIdMax of them.
    std::string browser = StrOf(body, "browser");
    if (browser.size() > kBrowserIdMax ||
        !std::all_of(browser.begin(), browser.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      browser.clear();
    // Must be read before Open, which may put the new holder in place of the old one. A holder's
    // name on a lease no longer held means that the page went away without closing.
    const bool lapsed = !e.lease.Held(now) && !e.lease.Holder().empty();
    TFormLease::TOpen o = e.lease.Open(who, takeOver, now, browser);
    if (o.status != 200)
      return AdminError(409, "the form is open", {{"holder", o.holder}, {"heldSeconds", o.heldMs / 1000}});
    // The old holder's unsaved edits stay in force and the new holder sees
    // them (a model the form keeps, the settings copy in force).
    if (!o.voided.empty() || lapsed) EndLease(e);
    // Only a takeover is logged; opening after a lapsed lease is not.
    if (!o.voided.empty())
      MainOutMessage("[Form] " + e.def.caption + " (" + id + "): " + who + " 已接管此窗口, 原窗口已失效");
    // A kept model is used again with the edits it holds. The factory runs at the first opening
    // and after the model was dropped.
    if (!e.model) e.model = e.def.factory();
    e.model->BeginRequest(who);
    // Dialogs left over from the earlier page are dropped before Open runs, so that those Open
    // raises itself survive.
    e.model->Form().ClearDialogs();
    e.model->Open();
    e.model->AfterRequest();
    json j = WholeForm(*e.model);
    j["lease"] = o.lease;
    j["lapseSeconds"] = TFormLease::kLapseMs / 1000;
    // A failed opening still returns the controls and the lease, because the lease was already
    // taken and the page needs it to go on or to close.
    if (e.model->FailStatus()) {
      j["ok"] = false;
      j["error"] = e.model->FailText();
      return AdminReply(e.model->FailStatus(), j);
    }
    return AdminReply(200, j);
  }

  // A voided lease is told why, also when its form's model went with it.
  std::string why;
  // The gate for every request but "open": the lease must be the current one, and a good one is
  // renewed here. "void" tells the page that its lease no longer counts.
  if (!e.lease.Touch(StrOf(body, "lease"), now, &why)) return AdminError(409, why, {{"void", true}});
  // Possible with a valid lease: registering a form again drops its model but leaves the lease.
  if (!e.model) return AdminError(409, "此窗口未打开或已关闭, 请重新打开", {{"void", true}});
  // The open page's heartbeat: the lease lives on, nothing else runs.
  if (op == "alive") return AdminReply(200, json{{"ok", true}});
  IAdminForm& f = *e.model;
  TForm& form = f.Form();
  // Starts the request under the operator's name, before any handler can run. The heartbeat has
  // already returned, so it never reaches the model.
  f.BeginRequest(who);

  // "state" and "close" are served before the check for an open question, so a page can redraw or
  // leave while one waits.
  if (op == "state") {
    if (f.TimerMs() > 0) f.OnTimer();
    f.AfterRequest();
    json j = WholeForm(f);
    if (f.FailStatus()) {
      j["ok"] = false;
      j["error"] = f.FailText();
      return AdminReply(f.FailStatus(), j);
    }
    return AdminReply(200, j);
  }
  if (op == "close") {
    // The lease ends first, then the model may be destroyed; the reply therefore uses nothing of
    // `f` or `form`.
    e.lease.End(StrOf(body, "lease"));
    EndLease(e);
    return AdminReply(200, json{{"ok", true}, {"closed", true}});
  }
  if (op == "answer") {
    // A missing "yes" counts as no. The dialog id must be an unsigned number, so a negative one is
    // refused here.
    auto d = body.find("dialog");
    auto yes = body.find("yes");
    if (d == body.end() || !d->is_number_unsigned() || (yes != body.end() && !yes->is_boolean()))
      return AdminError(400, "answer needs {dialog: id, yes: bool}");
    if (!form.Answer(d->get<std::uint32_t>(), yes != body.end() && yes->get<bool>()))
      return AdminError(400, "no open dialog " + std::to_string(d->get<std::uint32_t>()));
  } else {
    // While a question is open, only its answer may run a handler. Other actions are refused
    // before their control is even looked up.
    if (form.QuestionOpen()) return AdminError(409, "请先回答窗口中的问题");
    TAdminReply refused;
    TControl* c = UsableControl(form, body, refused);
    if (!c) return refused;
    if (op == "change") {
      if (c->kind == TCtlKind::Button || c->kind == TCtlKind::PageControl || c->kind == TCtlKind::Page ||
          c->kind == TCtlKind::Label || c->kind == TCtlKind::Group)
        return AdminError(400, "'" + c->name + "' takes no value");
      if (!ApplyChange(form, *c, body, refused)) return refused;
    } else if (op == "press") {
      if (c->kind != TCtlKind::Button) return AdminError(400, "'" + c->name + "' is no button");
      if (c->onClick) {
        // Copied before the call for the same reason as the grid's onSelect: the handler may
        // replace itself.
        auto click = c->onClick;
        click();
      }
    } else if (op == "dblclick" && c->kind == TCtlKind::Grid) {
      // A grid's row under the header: chosen as a click chooses it, then
      // the double click's handler.
      auto row = body.find("row");
      if (!c->onDblClick || row == body.end() || !row->is_number_unsigned() || row->get<std::size_t>() == 0 ||
          row->get<std::size_t>() >= c->cells.size())
        return AdminError(400, "dblclick needs a grid that takes it and one of its rows under the header");
      form.UserDblClickRow(c->name, static_cast<std::int64_t>(row->get<std::size_t>()));
    } else if (op == "dblclick") {
      // List items count from 0 and all of them may be chosen, unlike grid rows, where 0 is the
      // header.
      auto idx = body.find("index");
      if (c->kind != TCtlKind::List || !c->onDblClick || idx == body.end() || !idx->is_number_unsigned() ||
          idx->get<std::size_t>() >= c->items.size())
        return AdminError(400, "dblclick needs a list that takes it and the index of one of its items");
      form.UserDblClick(c->name, static_cast<std::int64_t>(idx->get<std::size_t>()));
    } else if (op == "page") {
      // The items of a page control are the names of its page controls, so the index leads to a
      // name and the name to the page, whose visible flag is then tested.
      auto idx = body.find("index");
      if (c->kind != TCtlKind::PageControl || idx == body.end() || !idx->is_number_unsigned() ||
          idx->get<std::size_t>() >= c->items.size())
        return AdminError(400, "page needs a page control and the index of one of its pages");
      // A hidden page has no tab: it is not shown, whatever is asked.
      const TControl* page = form.Find(c->items[idx->get<std::size_t>()]);
      if (!page || !page->visible)
        return AdminError(409, "“" + (page ? ControlLabel(*page) : c->items[idx->get<std::size_t>()]) +
                                   "” 页当前不显示, 不能打开");
      form.UserSelectPage(c->name, static_cast<int>(idx->get<std::size_t>()));
    } else {
      // Reached by an unknown operation only when its lease and control were accepted; otherwise
      // one of those refusals comes first.
      return AdminError(400, "unknown request");
    }
  }
  // A form that asked to be closed is about to end, so its after-request step is skipped.
  if (!f.CloseAsked()) f.AfterRequest();
  // The page flags are added for "page" and "answer", since the handler behind an answer can also
  // change which page shows.
  json j = Changes(f, op == "page" || op == "answer");
  if (!f.Said().empty()) j["said"] = f.Said();
  // Returns before the open and close wishes are looked at, so a failed request neither opens
  // another form nor ends this one. The changed controls still go out, with the failure's status.
  if (f.FailStatus()) {
    j["ok"] = false;
    j["error"] = f.FailText();
    return AdminReply(f.FailStatus(), j);
  }
  if (!f.OpenAsked().empty()) j["openForm"] = f.OpenAsked();
  // The answer is complete by now except for "closed", which matters because EndLease may destroy
  // the model that `f` refers to.
  if (f.CloseAsked()) {
    e.lease.End(StrOf(body, "lease"));
    EndLease(e);
    j["closed"] = true;
  }
  return AdminReply(200, j);
}

}  // namespace

void IAdminForm::LogWrite(const std::string& control, const std::string& oldValue, const std::string& newValue,
                          const std::string& outcome) const {
  // Gives a line such as "[Form] skill Level: 3 -> 5 by admin: saved": form id, control, old and
  // new value, operator and outcome.
  MainOutMessage("[Form] " + m_id + " " + control + ": " + oldValue + " -> " + newValue + " by " + m_who + ": " +
                 outcome);
}

void RegisterAdminForm(TAdminFormDef def) {
  // Built before `def` is moved into the registry, as its strings are needed for the menu. The id
  // "skill" gives the entry "form:skill" and the path "/form?form=skill".
  TConsoleMenuEntry entry{"form:" + def.id, def.caption, def.menu, "/form?form=" + def.id};
  {
    // The lock covers only the registry's change and is released before the menu entry is
    // registered, so this mutex is not held during the console's call.
    std::lock_guard<std::mutex> g(g_adminFormsMu);
    TFormEntry& e = AdminForms()[def.id];
    // A form registered again must not go on with a model of the old factory; the next opening
    // makes a new one.
    e.model.reset();
    e.def = std::move(def);
  }
  // A form without a menu is opened by another form's button only.
  if (!entry.menu.empty()) RegisterConsoleMenuEntry(std::move(entry));
}

// The registry keeps ownership. The lock ends with this call, so the pointer is good only until
// the model is dropped by a new registration or, for a form that is not kept, by the end of its
// lease.
IAdminForm* AdminFormModel(const std::string& id) {
  std::lock_guard<std::mutex> g(g_adminFormsMu);
  auto it = AdminForms().find(id);
  return it == AdminForms().end() ? nullptr : it->second.model.get();
}

void VoidAdminLeases(const std::string& why) {
  std::lock_guard<std::mutex> g(g_adminFormsMu);
  for (auto& [id, e] : AdminForms()) {
    // Only leases with no holder are skipped. One that has lapsed but still names its holder is
    // voided and reported too.
    if (e.lease.Holder().empty()) continue;
    // Edits no Save wrote are named: they stay in force until the stop or
    // a reload of the settings, but no form shows them as unsaved any more.
    const bool unsaved = e.model && e.model->Unsaved();
    // The reason is stored in the lease before the model goes, so the page's next request gets it
    // from Touch.
    e.lease.Void(why);
    EndLease(e);
    const std::string line = "[Form] " + e.def.caption + " (" + id + "): 窗口已失效: " + why +
                             (unsaved ? "; 窗口中有未保存的修改, 没有写入文件" : "");
    MainOutMessage(line);
    // The log view takes no lines once the stop began: the error log has it.
    if (unsaved) OutErrorLog(line);
  }
  // Settings edits in force that no Save wrote, also those of forms closed
  // since (closing asks nothing): a stop loses them.
  std::set<std::string> told;
  // Several rows may share a group name, and `told` limits each name to one line. The insert
  // stands last in the test, so a row skipped for another reason does not use up its group's line.
  for (const TParamGroupRow& r : ParamGroupTable()) {
    if (!r.form || !g_DataConfig.Unsaved(r.group) || !told.insert(r.groupName).second) continue;
    auto it = AdminForms().find(r.form);
    // A group whose form is not registered is still reported, under the form's id.
    const std::string caption = it == AdminForms().end() ? std::string(r.form) : it->second.def.caption;
    const std::string line =
        "[Form] " + caption + ": 设置组 " + r.groupName + " 的修改已生效, 但没有保存到 !Setup.txt (" + why + ")";
    MainOutMessage(line);
    OutErrorLog(line);
  }
}

TAdminReply AdminFormRequest(const std::string& op, const std::string& body, const std::string& who) {
  // Both exception types become a 400 with their own text; others pass on to the caller. The
  // registry's lock is released while the exception leaves RunRequest, so answering here needs no
  // lock.
  try {
    return RunRequest(op, body, who);
  } catch (const std::out_of_range& ex) {
    return AdminError(400, ex.what());
  } catch (const std::invalid_argument& ex) {
    return AdminError(400, ex.what());
  }
}

void RegisterAdminFormRoutes() {
  RegisterConsoleRoute({"GET", "/form",
                        [](const std::string&, const std::string&) {
                          return TConsoleReply{200, AdminFormPageHtml(), "text/html; charset=utf-8"};
                        },
                        true});
  // The heartbeat worker's script: a worker's load carries no token, and
  // the script holds none either.
  RegisterConsoleRoute({"GET", "/form/beat.js",
                        [](const std::string&, const std::string&) {
                          return TConsoleReply{200, AdminFormBeatJs(), "text/javascript; charset=utf-8"};
                        },
                        true});
  for (const char* op : {"open", "state", "alive", "page", "change", "press", "dblclick", "answer", "close"}) {
    // Copied into a string that the route's handler captures by value, since the handler runs long
    // after this loop has ended.
    std::string name = op;
    RegisterConsoleRoute({"POST", "/api/form/" + name, [name](const std::string& body, const std::string& who) {
                            TAdminReply r = AdminFormRequest(name, body, who);
                            return TConsoleReply{r.status, std::move(r.body)};
                          }});
  }
  // Guards against a second voider when this function runs again; two would void and report the
  // leases twice.
  static std::once_flag voider;
  std::call_once(voider, [] { RegisterConsoleLeaseVoider([](const std::string& why) { VoidAdminLeases(why); }); });
}

}  // namespace quarn
