// The server list editor "列表信息" (form "viewlist"): the items that
// cannot be taken off, the administrator list, the user commands and the
// client image files. The administrator list and the user commands change
// in the server at each edit (their Save only writes the file); the
// take-off list and the image list change at their Save.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/lists/ListForms.h"
#include "engine/loaders/UserLists.h"
#include "engine/user/UserEngine.h"
#include "foundation/FileUtil.h"
#include "foundation/TextCoding.h"
#include "foundation/files/SideLists.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/StringLists.h"

namespace quarn {

namespace {

// Builds one admin form with four tabbed pages and ties their buttons to handler methods. The
// controls are made once, in the constructor; Open then fills them from the server lists, which
// are looked up through the functions in m_s whenever a handler needs them. The row number in a
// list box doubles as the index into the list behind it, so the two must keep the same order.
// Take-off and image edits stay in the form until their Save, while administrator and command
// edits run inside the shared list's edit callback and the page is then redrawn from that list.
constexpr const char* kPages = "PageControlViewList";
constexpr const char* kRepeatItem = "此物品已在列表中！！！";
constexpr const char* kBadInput = "输入不正确！！！";
constexpr const char* kGmRepeat = "输入的角色名已经在GM列表中！！！";
constexpr const char* kCmdRepeat = "输入的命令名称或者编号已存在列表！！！";
// The administrator and user command messages are captioned as notes.
constexpr const char* kNoteCaption = "提示信息";
constexpr const char* kWilEmpty = "请输入WIL文件名称！！！";
constexpr const char* kWilRepeat = "此WIL文件名称已经在列表中了！！！";
// The image file name the add box offers at each opening.
constexpr const char* kWilFirstName = "Prguse.wil";
// What an edit of a list says: the take-off and image lists are in force
// at their Save, the administrators and the user commands at once (their
// Save writes the file named after this text).
constexpr const char* kTakeOffPending = " (保存后生效)";
// The bracket is left open on purpose: the callers append the file name and the closing ")", as in
// kLivePending + "AdminList.txt)".
constexpr const char* kLivePending = " (已生效, 保存后写入 ";

std::string Trimmed(std::string_view s) { return std::string(TrimBlanks(s)); }

// The first `n` characters of a UTF-8 text.
std::string CutChars(std::string_view s, std::size_t n) {
  // `pos` counts bytes and `i` counts characters. With n = 2 and a text of three-byte characters,
  // pos goes 0, 3, 6 and the result is six bytes, so a cut does not fall inside a well-formed
  // character. The step is at least 1, so a lead byte of unknown length still moves on.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < s.size(); ++i)
    pos += std::max<std::size_t>(1, Utf8CharLen(static_cast<unsigned char>(s[pos])));
  // A sequence that is broken off at the end can push pos past the text, so it is limited to the
  // size here.
  return std::string(s.substr(0, std::min(pos, s.size())));
}

// A decimal number, or `def` when the text is not one.
std::int64_t ToInt(std::string_view s, std::int64_t def) {
  // Blanks around the number are allowed, blanks or other text inside it are not: " 12 " gives 12,
  // while "1 2" and "12a" give `def`.
  s = TrimBlanks(s);
  if (s.empty()) return def;
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    i = 1;
  }
  // A lone sign has no digits and gives `def`. At most ten digits are accepted, so the largest sum
  // is 9999999999, which fits 64 bits and cannot overflow in the loop below.
  if (i >= s.size() || s.size() - i > 10) return def;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return def;
    v = v * 10 + (s[i] - '0');
  }
  v = neg ? -v : v;
  // Ten digits can still exceed 32 bits: 2147483648 passes the length test and is turned into
  // `def` here. Callers rely on this when they narrow the result to int32.
  return (v < INT32_MIN || v > INT32_MAX) ? def : v;
}

// "word=number" of the user command list.
std::pair<std::string, std::string> SplitCmd(const std::string& line) {
  // The split is at the first "=", so "a=b=3" gives "a" and "b=3". A line without "=" is taken as
  // a name with an empty number, which ToInt later turns into the caller's default.
  auto eq = line.find('=');
  if (eq == std::string::npos) return {line, ""};
  return {line.substr(0, eq), line.substr(eq + 1)};
}

// Lives in the unnamed namespace and is reached through MakeViewListForm and the IAdminForm
// interface. The handlers registered by Build capture `this`, so they are valid for as long as the
// form itself exists.
class TViewListForm final : public IAdminForm {
 public:
  explicit TViewListForm(TViewListSeams seams) : IAdminForm("viewlist", "列表信息"), m_s(std::move(seams)) {
    // The marks are used without a null test further on, so a caller who gives none gets a private
    // set. Marks that are passed in are held jointly with the caller, so a live change that was
    // not yet written stays known outside this form.
    if (!m_s.marks) m_s.marks = std::make_shared<TLiveListMarks>();
    Build();
  }

  // Edits kept for a Save (the take-off and image lists), and the lists
  // changed in force whose file no Save wrote since.
  bool Unsaved() override { return m_takeOffMod || m_wilMod || m_s.marks->adminList || m_s.marks->userCmds; }

  // Reloads the four pages from the server, which drops take-off and image edits that were not
  // saved. The marks in m_s.marks are left alone, because those edits are already in the server
  // lists and still wait for their file.
  void Open() override {
    // While this is false the two take-off selection handlers, AdminClick and CmdClick do nothing,
    // so filling the controls cannot be mistaken for a choice by the user.
    m_opened = false;
    FillTakeOff();
    RefAdminList();
    RefCmdList();
    FillWil();
    Form().SetEnabled("ButtonAdminListSave", true);
    Form().SetEnabled("ButtonCmdSave", true);
    // Must follow FillTakeOff: the list on the page now equals the one in the server, so there is
    // nothing to save.
    SetTakeOffMod(false);
    m_wilMod = false;
    Form().SetActivePage(kPages, 0);
    m_opened = true;
  }

 private:
  TControl& Add(TControl c) { return Form().Add(std::move(c)); }
  // `enabled` is the state before the first selection or edit. Buttons that need a selected row or
  // a pending change start disabled and are switched on by the handlers.
  void Button(const std::string& name, const std::string& parent, const std::string& caption,
              std::function<void()> click, bool enabled = true) {
    TControl c{.name = name, .kind = TCtlKind::Button, .parent = parent, .caption = caption};
    c.enabled = enabled;
    c.onClick = std::move(click);
    Add(std::move(c));
  }
  // A typed text that would break a list file line: refused with a message.
  bool Clean(const std::string& text, const std::string& focus) {
    // Returns true when the text may be used. On a refusal the error is shown with the focus on
    // the given edit, and the caller must stop before it changes a list.
    if (!HasControlChars(text)) return true;
    Form().ShowError(kListTextControlChars, focus);
    return false;
  }

  // Runs once, from the constructor, and touches no server list. The handlers find the controls
  // again by the names given here, so a renamed control must be renamed in the handlers too.
  void Build() {
    TControl pc{.name = kPages, .kind = TCtlKind::PageControl};
    // The order of the names is the order of the tabs; Open selects index 0, which is TabSheet9,
    // the take-off page.
    pc.items = {"TabSheet9", "TabSheet10", "TabSheet14", "TabSheet12"};
    Add(std::move(pc));
    const std::pair<const char*, const char*> pages[] = {
        {"TabSheet9", "禁止取下物品"}, {"TabSheet10", "管理员列表"}, {"TabSheet14", "用户命令"}, {"TabSheet12", "WIL调用资源"}};
    for (auto& [n, cap] : pages) Add({.name = n, .kind = TCtlKind::Page, .parent = kPages, .caption = cap});

    // ---- take-off ----
    const std::string kHint = "禁止取下物品设置,加入此列表的物品戴在身上后将不可以取下来,死亡也不会掉落.";
    TControl src{.name = "ListBoxitemList3", .kind = TCtlKind::List, .parent = "TabSheet9", .caption = "物品列表"};
    // A value of -1 in a list control means that no row is selected; the handlers test for a
    // negative value before they use it as an index.
    src.value = -1;
    src.onChange = [this] {
      if (m_opened) Form().SetEnabled("ButtonDisableTakeOffAdd", Form().At("ListBoxitemList3").value >= 0);
    };
    Add(std::move(src));
    TControl dst{.name = "ListBoxDisableTakeOffList", .kind = TCtlKind::List, .parent = "TabSheet9",
                 .caption = "禁止取下物品列表", .hint = kHint};
    dst.value = -1;
    dst.onChange = [this] {
      if (m_opened) Form().SetEnabled("ButtonDisableTakeOffDel", Form().At("ListBoxDisableTakeOffList").value >= 0);
    };
    Add(std::move(dst));
    Button("ButtonDisableTakeOffAdd", "TabSheet9", "增加(&A)", [this] { TakeOffAdd(); }, false);
    Button("ButtonDisableTakeOffDel", "TabSheet9", "删除(&D)", [this] { TakeOffDel(); }, false);
    Button("ButtonDisableTakeOffAddAll", "TabSheet9", "全部增加(&A)", [this] { TakeOffAddAll(); });
    Button("ButtonDisableTakeOffDelAll", "TabSheet9", "全部删除(&D)", [this] { TakeOffDelAll(); });
    Button("ButtonDisableTakeOffSave", "TabSheet9", "保存(&S)", [this] { TakeOffSave(); }, false);

    // ---- administrators ----
    TControl al{.name = "ListBoxAdminList", .kind = TCtlKind::List, .parent = "TabSheet10"};
    al.value = -1;
    al.onChange = [this] { AdminClick(); };
    Add(std::move(al));
    Add({.name = "EditAdminName", .kind = TCtlKind::Edit, .parent = "TabSheet10", .caption = "角色名称:"});
    Add({.name = "EditAdminIPaddr", .kind = TCtlKind::Edit, .parent = "TabSheet10", .caption = "登录IP:"});
    TControl lv{.name = "EditAdminPremission", .kind = TCtlKind::Spin, .parent = "TabSheet10", .caption = "权限等级:"};
    // The same range 1 to 10 is tested again in AdminInput, so the two places must change
    // together.
    lv.min = 1;
    lv.max = 10;
    lv.value = 1;
    Add(std::move(lv));
    Button("ButtonAdminListAdd", "TabSheet10", "增加(&A)", [this] { AdminAdd(); });
    Button("ButtonAdminListChange", "TabSheet10", "修改(&M)", [this] { AdminChange(); }, false);
    Button("ButtonAdminListDel", "TabSheet10", "删除(&D)", [this] { AdminDel(); }, false);
    Button("ButtonAdminListSave", "TabSheet10", "保存(&S)", [this] { AdminSave(); });

    // ---- user commands ----
    TControl cl{.name = "ListBoxUserCMD", .kind = TCtlKind::List, .parent = "TabSheet14"};
    cl.value = -1;
    cl.onChange = [this] { CmdClick(); };
    Add(std::move(cl));
    Add({.name = "EditCmdName", .kind = TCtlKind::Edit, .parent = "TabSheet14", .caption = "命令名称:"});
    TControl no{.name = "SECMDNO", .kind = TCtlKind::Spin, .parent = "TabSheet14", .caption = "命令编号:"};
    no.min = 1;
    no.max = kUserCmdMaxNo;
    no.value = 1;
    Add(std::move(no));
    Button("BtCMDAppend", "TabSheet14", "增加(&A)", [this] { CmdAdd(); });
    Button("BTCmdDelete", "TabSheet14", "删除(&D)", [this] { CmdDel(); }, false);
    Button("ButtonCmdSave", "TabSheet14", "保存(&S)", [this] { CmdSave(); });

    // ---- image files ----
    TControl wl{.name = "ListBoxWilNameList", .kind = TCtlKind::List, .parent = "TabSheet12", .caption = "WIL资源列表"};
    wl.value = -1;
    wl.onChange = [this] { WilClick(); };
    Add(std::move(wl));
    Add({.name = "EditWilName", .kind = TCtlKind::Edit, .parent = "TabSheet12", .caption = "资源名称:"});
    Add({.name = "LabelFileIndex", .kind = TCtlKind::Label, .parent = "TabSheet12"});
    Button("ButtonWilNameUP", "TabSheet12", "↑", [this] { WilMove(-1); }, false);
    Button("ButtonWilNameDown", "TabSheet12", "↓", [this] { WilMove(1); }, false);
    Button("ButtonWilAdd", "TabSheet12", "增加(&A)", [this] { WilAdd(); });
    Button("ButtonWilDel", "TabSheet12", "删除(&D)", [this] { WilDel(); }, false);
    Button("ButtonWilSave", "TabSheet12", "保存(&S)", [this] { WilSave(); }, false);
  }

  // ---------------- take-off ----------------
  void SetTakeOffMod(bool on) {
    // The flag and the Save button are set together here, so Unsaved() and the button cannot
    // disagree about the take-off page.
    m_takeOffMod = on;
    Form().SetEnabled("ButtonDisableTakeOffSave", on);
  }
  static std::string TakeOffLine(std::int32_t idx, const std::string& name) {
    // TakeOffSave parses this text back into index and name, so the format is more than display:
    // the index must come first and a blank must follow it. Index 12 and name "Ring" give "12
    // Ring".
    return std::to_string(idx) + "  " + name;
  }
  // Rebuilds the rows from m_takeOff, in the same order. It has to be called after each change of
  // that vector, since TakeOffSave reads the rows and not the vector.
  void ShowTakeOff() {
    TControl& c = Form().At("ListBoxDisableTakeOffList");
    c.items.clear();
    for (auto& [idx, name] : m_takeOff) c.items.push_back(TakeOffLine(idx, name));
    // A selection that now points past the end is dropped; one that still fits is kept, as after
    // an append.
    if (c.value >= static_cast<std::int64_t>(c.items.size())) c.value = -1;
    Form().MarkChanged(c.name);
  }
  // Loads both lists of the page. A missing item source or missing side lists leaves the matching
  // list empty instead of failing.
  void FillTakeOff() {
    m_source.clear();
    // Items with a blank name are left out of m_source itself, not just out of the rows, so row
    // numbers and vector indices stay equal.
    if (m_s.items) {
      for (auto& [name, idx] : m_s.items())
        if (!TrimBlanks(name).empty()) m_source.emplace_back(name, idx);
    }
    // Sorts by the bytes of the name; items with the same name keep the order in which the source
    // gave them. The rows must be made after this step.
    std::stable_sort(m_source.begin(), m_source.end(), [](auto& a, auto& b) { return a.first < b.first; });
    TControl& src = Form().At("ListBoxitemList3");
    src.items.clear();
    for (auto& e : m_source) src.items.push_back(e.first);
    src.value = -1;
    m_takeOff.clear();
    // The server list holds name then index, the form holds index then name; the pair is turned
    // round here and turned back in TakeOffSave.
    if (TSideLists* sl = m_s.sideLists ? m_s.sideLists() : nullptr)
      for (auto& [name, idx] : sl->DisableTakeOffList()) m_takeOff.emplace_back(idx, name);
    Form().At("ListBoxDisableTakeOffList").value = -1;
    ShowTakeOff();
  }
  void TakeOffAdd() {
    const std::int64_t sel = Form().At("ListBoxitemList3").value;
    if (sel < 0 || sel >= static_cast<std::int64_t>(m_source.size())) return;
    const auto& [name, idx] = m_source[static_cast<std::size_t>(sel)];
    // Repeats are judged by index, not by name, so two items that share a name but have different
    // indices can both be listed.
    for (auto& e : m_takeOff)
      if (e.first == idx) {
        Form().ShowError(kRepeatItem);
        return;
      }
    m_takeOff.emplace_back(idx, name);
    ShowTakeOff();
    SetTakeOffMod(true);
    Say("已增加 " + name + kTakeOffPending);
  }
  void TakeOffDel() {
    TControl& c = Form().At("ListBoxDisableTakeOffList");
    if (c.value < 0 || c.value >= static_cast<std::int64_t>(m_takeOff.size())) return;
    // Copied before the erase because the message at the end still needs the name.
    const std::string name = m_takeOff[static_cast<std::size_t>(c.value)].second;
    m_takeOff.erase(m_takeOff.begin() + c.value);
    // Cleared before the redraw: the old number would otherwise select the row that moved up into
    // the gap, or be past the end.
    c.value = -1;
    ShowTakeOff();
    SetTakeOffMod(true);
    Form().SetEnabled("ButtonDisableTakeOffDel", false);
    Say("已删除 " + name + kTakeOffPending);
  }
  void TakeOffAddAll() {
    // Replaces the list with the whole of m_source instead of merging, so entries whose item is no
    // longer in the source disappear.
    m_takeOff.clear();
    for (auto& [name, idx] : m_source) m_takeOff.emplace_back(idx, name);
    Form().At("ListBoxDisableTakeOffList").value = -1;
    ShowTakeOff();
    SetTakeOffMod(true);
    Say("已增加全部 " + std::to_string(m_takeOff.size()) + " 个物品" + kTakeOffPending);
  }
  void TakeOffDelAll() {
    m_takeOff.clear();
    Form().At("ListBoxDisableTakeOffList").value = -1;
    ShowTakeOff();
    Form().SetEnabled("ButtonDisableTakeOffDel", false);
    SetTakeOffMod(true);
    Say(std::string("已删除全部物品") + kTakeOffPending);
  }
  void TakeOffSave() {
    // The side lists are looked up again at each save. Without them the edits stay on the page and
    // remain marked as unsaved.
    TSideLists* sl = m_s.sideLists ? m_s.sideLists() : nullptr;
    if (!sl) return Fail(500, "禁止取下物品列表未加载, 没有保存");
    // Each line is read back the way the page shows it: the index text up
    // to the first blank, "/", "," or tab, then the name, trimmed.
    std::vector<std::pair<std::string, std::int32_t>> list;
    for (const std::string& line : Form().At("ListBoxDisableTakeOffList").items) {
      // For "12  Ring" the cut is at 2: the head is "12", the rest after the first blank is "
      // Ring", and trimming gives "Ring". A line with no separator becomes an index with an empty
      // name.
      auto cut = line.find_first_of(" /,\t");
      std::string head = line.substr(0, cut);
      std::string name = cut == std::string::npos ? std::string() : Trimmed(std::string_view(line).substr(cut + 1));
      list.emplace_back(name, static_cast<std::int32_t>(ToInt(head, 0)));
    }
    // Counted before the move, because `list` must not be relied on for its size afterwards; the
    // log and the message both need the number.
    const std::size_t n = list.size();
    sl->SetDisableTakeOffList(std::move(list));
    // The list is handed over first and written second. If the write fails, the pending flag is
    // left set and the button stays on, so the save can be tried again.
    const bool ok = sl->SaveDisableTakeOffList();
    LogWrite("ButtonDisableTakeOffSave", "", std::to_string(n) + " items", ok ? "saved" : "write failed");
    if (!ok) return Fail(500, "禁止取下物品: 没有保存, DisableTakeOffList.txt 未能写入 (见错误日志)");
    SetTakeOffMod(false);
    Say("已保存到 DisableTakeOffList.txt (" + std::to_string(n) + " 个物品, 已生效)");
  }

  // ---------------- administrators ----------------
  void RefAdminList() {
    TControl& c = Form().At("ListBoxAdminList");
    c.items.clear();
    c.value = -1;
    Form().SetText("EditAdminName", "");
    Form().SetText("EditAdminIPaddr", "");
    Form().SetValue("EditAdminPremission", 1);
    Form().SetEnabled("ButtonAdminListChange", false);
    Form().SetEnabled("ButtonAdminListDel", false);
    if (TUserEngine* u = m_s.users ? m_s.users() : nullptr)
      for (const TAdminInfo& a : u->GetAdminList()) c.items.push_back(a.sChrName + " - " + std::to_string(a.nLv));
    Form().MarkChanged(c.name);
  }
  void AdminClick() {
    TUserEngine* u = m_s.users ? m_s.users() : nullptr;
    if (!u || !m_opened) return;
    const std::int64_t sel = Form().At("ListBoxAdminList").value;
    // A copy is taken, so the reference `a` below stays valid while the edits are filled, even if
    // the shared list changes meanwhile.
    auto list = u->GetAdminList();
    if (sel < 0 || sel >= static_cast<std::int64_t>(list.size())) return;
    const TAdminInfo& a = list[static_cast<std::size_t>(sel)];
    Form().SetEnabled("ButtonAdminListChange", true);
    Form().SetEnabled("ButtonAdminListDel", true);
    Form().SetText("EditAdminName", a.sChrName);
    Form().SetText("EditAdminIPaddr", a.sIPaddr);
    Form().SetValue("EditAdminPremission", a.nLv);
  }
  // The record the three edits describe; false (message shown) when the
  // input is not usable.
  bool AdminInput(TAdminInfo& a) {
    const std::string name = Trimmed(Form().At("EditAdminName").text);
    const std::string ip = Trimmed(Form().At("EditAdminIPaddr").text);
    const std::int64_t lv = Form().At("EditAdminPremission").value;
    // Name and level are required; the address may be left empty and is stored as such.
    if (name.empty() || lv < 1 || lv > 10) {
      Form().ShowError(kBadInput, "EditAdminName", kNoteCaption);
      return false;
    }
    if (!Clean(name, "EditAdminName") || !Clean(ip, "EditAdminIPaddr")) return false;
    // The record is written after the checks have passed, so a refused input leaves `a` untouched.
    // Name and address are cut by characters, not bytes, to their limits.
    a.nLv = static_cast<std::int32_t>(lv);
    a.sChrName = CutChars(name, kAdminNameChars);
    a.sIPaddr = CutChars(ip, kAdminIPChars);
    return true;
  }
  void AdminAdd() {
    TUserEngine* u = m_s.users ? m_s.users() : nullptr;
    TAdminInfo a;
    if (!u || !AdminInput(a)) return;
    // The check and the change under the list's lock: another editor's
    // change in between is neither lost nor doubled.
    bool repeat = false;
    u->EditAdminList([&](std::vector<TAdminInfo>& list) {
      for (const TAdminInfo& e : list)
        if (SameTextAscii(e.sChrName, a.sChrName)) repeat = true;
      // The comparison uses the name after AdminInput has cut it, so two long names that agree up
      // to the limit count as the same. Nothing is added on a repeat, and the error is shown after
      // the edit callback has returned.
      if (!repeat) list.push_back(a);
    });
    if (repeat) {
      Form().ShowError(kGmRepeat, "EditAdminName", kNoteCaption);
      return;
    }
    LogWrite("ButtonAdminListAdd", "", a.sChrName + " " + std::to_string(a.nLv) + " " + a.sIPaddr, "live");
    // Set as soon as the server's list has changed, so that Unsaved() reports it until AdminSave
    // succeeds.
    m_s.marks->adminList = true;
    RefAdminList();
    Form().SetEnabled("ButtonAdminListSave", true);
    Say("已增加管理员 " + a.sChrName + kLivePending + "AdminList.txt)");
  }
  void AdminChange() {
    TUserEngine* u = m_s.users ? m_s.users() : nullptr;
    const std::int64_t sel = Form().At("ListBoxAdminList").value;
    TAdminInfo a;
    if (!u || sel < 0 || !AdminInput(a)) return;
    std::string old;
    bool changed = false;
    u->EditAdminList([&](std::vector<TAdminInfo>& list) {
      // The row number was read before the list was locked, and the list may have become shorter
      // since. It is tested again here, and `changed` then stays false so that nothing is logged
      // or marked.
      if (sel >= static_cast<std::int64_t>(list.size())) return;
      TAdminInfo& e = list[static_cast<std::size_t>(sel)];
      // The old record is put into text before it is overwritten, for the log entry below.
      old = e.sChrName + " " + std::to_string(e.nLv) + " " + e.sIPaddr;
      e = a;
      changed = true;
    });
    if (!changed) return;
    LogWrite("ButtonAdminListChange", old, a.sChrName + " " + std::to_string(a.nLv) + " " + a.sIPaddr, "live");
    m_s.marks->adminList = true;
    RefAdminList();
    Form().SetEnabled("ButtonAdminListSave", true);
    Say("已修改管理员 " + a.sChrName + kLivePending + "AdminList.txt)");
  }
  void AdminDel() {
    TUserEngine* u = m_s.users ? m_s.users() : nullptr;
    const std::int64_t sel = Form().At("ListBoxAdminList").value;
    if (!u || sel < 0) return;
    std::string old;
    bool removed = false;
    u->EditAdminList([&](std::vector<TAdminInfo>& list) {
      if (sel >= static_cast<std::int64_t>(list.size())) return;
      // Kept before the erase for the log and the message; the bounds test above it covers a list
      // that shrank after the row was chosen.
      old = list[static_cast<std::size_t>(sel)].sChrName;
      list.erase(list.begin() + sel);
      removed = true;
    });
    if (!removed) return;
    LogWrite("ButtonAdminListDel", old, "", "live");
    m_s.marks->adminList = true;
    RefAdminList();
    Form().SetEnabled("ButtonAdminListSave", true);
    Say("已删除管理员 " + old + kLivePending + "AdminList.txt)");
  }
  void AdminSave() {
    TUserEngine* u = m_s.users ? m_s.users() : nullptr;
    // SaveAdminList reports success as 1, so any other result counts as a failure. With no engine
    // the call is skipped and the same failure path is taken.
    const bool ok = u && SaveAdminList(m_s.envirDir(), *u) == 1;
    LogWrite("ButtonAdminListSave", "", "AdminList.txt", ok ? "saved" : "write failed");
    if (!ok) return Fail(500, "管理员列表: 没有保存, AdminList.txt 未能写入 (见错误日志)");
    // Cleared after a successful write; the early return above leaves the mark set when the file
    // was not written.
    m_s.marks->adminList = false;
    Form().SetEnabled("ButtonAdminListSave", false);
    Say("已保存到 AdminList.txt");
  }

  // ---------------- user commands ----------------
  void RefCmdList() {
    TControl& c = Form().At("ListBoxUserCMD");
    c.items.clear();
    c.value = -1;
    Form().SetText("EditCmdName", "");
    Form().SetValue("SECMDNO", 1);
    Form().SetEnabled("BTCmdDelete", false);
    if (TLockedStringList* l = m_s.userCmds ? m_s.userCmds() : nullptr)
      for (const std::string& line : l->Lines()) {
        auto [name, no] = SplitCmd(line);
        // The row is put together again from its parts: a line without "=", such as "abc", is
        // shown as "abc=" but still takes one row, so the numbering is kept.
        c.items.push_back(name + "=" + no);
      }
    Form().MarkChanged(c.name);
  }
  void CmdClick() {
    TLockedStringList* l = m_s.userCmds ? m_s.userCmds() : nullptr;
    if (!l || !m_opened) return;
    const std::int64_t sel = Form().At("ListBoxUserCMD").value;
    auto lines = l->Lines();
    if (sel < 0 || sel >= static_cast<std::int64_t>(lines.size())) return;
    auto [name, no] = SplitCmd(lines[static_cast<std::size_t>(sel)]);
    Form().SetEnabled("BTCmdDelete", true);
    Form().SetText("EditCmdName", name);
    // A number that cannot be read is passed on as -1, outside the valid commands, and not as a
    // plausible number.
    Form().SetValue("SECMDNO", ToInt(no, -1));
  }
  void CmdAdd() {
    TLockedStringList* l = m_s.userCmds ? m_s.userCmds() : nullptr;
    const std::string name = Trimmed(Form().At("EditCmdName").text);
    const std::int64_t no = Form().At("SECMDNO").value;
    // A missing list, an empty name or a number below 1 ends the add without a message.
    if (!l || name.empty() || no <= 0) return;
    if (!Clean(name, "EditCmdName")) return;
    bool repeat = false;
    // The search for a repeat and the append happen in one Edit call, so both work on the same
    // state of the list.
    l->Edit([&](std::vector<std::string>& lines) {
      for (const std::string& line : lines) {
        auto [n, v] = SplitCmd(line);
        // The name and the number must each be unique. An unreadable number counts as 0, which
        // cannot match because `no` is at least 1 here: with "move=5" listed, "jump=5" is refused.
        if (SameTextAscii(n, name) || ToInt(v, 0) == no) repeat = true;
      }
      if (!repeat) lines.push_back(name + "=" + std::to_string(no));
    });
    if (repeat) {
      Form().ShowError(kCmdRepeat, "EditCmdName", kNoteCaption);
      return;
    }
    LogWrite("BtCMDAppend", "", name + "=" + std::to_string(no), "live");
    m_s.marks->userCmds = true;
    RefCmdList();
    Form().SetEnabled("ButtonCmdSave", true);
    Say("已增加命令 " + name + "=" + std::to_string(no) + kLivePending + "UserCmd.txt)");
  }
  void CmdDel() {
    TLockedStringList* l = m_s.userCmds ? m_s.userCmds() : nullptr;
    const std::int64_t sel = Form().At("ListBoxUserCMD").value;
    if (!l || sel < 0) return;
    std::string old;
    bool removed = false;
    l->Edit([&](std::vector<std::string>& lines) {
      // Tests the row again on the current list, which can be shorter than the one the page shows.
      if (sel >= static_cast<std::int64_t>(lines.size())) return;
      old = lines[static_cast<std::size_t>(sel)];
      lines.erase(lines.begin() + sel);
      removed = true;
    });
    if (removed) {
      LogWrite("BTCmdDelete", old, "", "live");
      m_s.marks->userCmds = true;
    }
    // Done even when nothing was removed: the chosen row was then out of date, and the redraw
    // shows the list as it is now.
    RefCmdList();
    Form().SetEnabled("ButtonCmdSave", true);
    if (removed) Say("已删除命令 " + old + kLivePending + "UserCmd.txt)");
  }
  void CmdSave() {
    TLockedStringList* l = m_s.userCmds ? m_s.userCmds() : nullptr;
    // The null test comes first, so the list is not dereferenced when the lookup gave none; this
    // is reported like a failed write.
    const bool ok = l && SaveCmdList(m_s.envirDir(), *l);
    LogWrite("ButtonCmdSave", "", "UserCmd.txt", ok ? "saved" : "write failed");
    if (!ok) return Fail(500, "用户命令: 没有保存, UserCmd.txt 未能写入 (见错误日志)");
    m_s.marks->userCmds = false;
    Form().SetEnabled("ButtonCmdSave", false);
    Say("已保存到 UserCmd.txt");
  }

  // ---------------- image files ----------------
  void FillWil() {
    TControl& c = Form().At("ListBoxWilNameList");
    c.items.clear();
    c.value = -1;
    if (TLockedStringList* l = m_s.wilImages ? m_s.wilImages() : nullptr) c.items = l->Lines();
    Form().MarkChanged(c.name);
    Form().SetText("EditWilName", kWilFirstName);
    WilArrows();
  }
  void WilArrows() {
    const TControl& c = Form().At("ListBoxWilNameList");
    const std::int64_t sel = c.value, n = static_cast<std::int64_t>(c.items.size());
    // Up needs a row above and down a row below. With three rows, row 0 allows only down, row 1
    // both, row 2 only up; with no selection both are off.
    Form().SetEnabled("ButtonWilNameUP", sel > 0 && sel < n);
    Form().SetEnabled("ButtonWilNameDown", sel >= 0 && sel + 1 < n);
  }
  void WilClick() {
    const TControl& c = Form().At("ListBoxWilNameList");
    const std::int64_t sel = c.value;
    if (sel < 0 || sel >= static_cast<std::int64_t>(c.items.size())) {
      Form().SetEnabled("ButtonWilDel", false);
      WilArrows();
      return;
    }
    WilArrows();
    const std::string name = c.items[static_cast<std::size_t>(sel)];
    // The number shown is the zero-based position in the list, so it changes when the row is
    // moved.
    Form().At("LabelFileIndex").caption = name + " 编号:" + std::to_string(sel);
    Form().MarkChanged("LabelFileIndex");
    Form().SetText("EditWilName", name);
    Form().SetEnabled("ButtonWilDel", true);
  }
  void WilAdd() {
    const std::string name = Trimmed(Form().At("EditWilName").text);
    if (name.empty()) return Form().ShowError(kWilEmpty, "EditWilName");
    if (!Clean(name, "EditWilName")) return;
    TControl& c = Form().At("ListBoxWilNameList");
    for (const std::string& e : c.items)
      if (SameTextAscii(e, name)) return Form().ShowError(kWilRepeat, "EditWilName");
    // Appended at the end, so the positions of the names already listed do not change. The
    // server's list is not touched until WilSave.
    c.items.push_back(name);
    Form().MarkChanged(c.name);
    Form().SetEnabled("ButtonWilSave", true);
    m_wilMod = true;
    Say("已增加 " + name + kTakeOffPending);
  }
  void WilDel() {
    TControl& c = Form().At("ListBoxWilNameList");
    if (c.value < 0 || c.value >= static_cast<std::int64_t>(c.items.size())) return;
    const std::string name = c.items[static_cast<std::size_t>(c.value)];
    c.items.erase(c.items.begin() + c.value);
    c.value = -1;
    Form().MarkChanged(c.name);
    Form().SetEnabled("ButtonWilDel", false);
    Form().SetEnabled("ButtonWilSave", true);
    m_wilMod = true;
    WilArrows();
    Say("已删除 " + name + kTakeOffPending);
  }
  // `by` is -1 for up and 1 for down. From row 2 with -1, rows 2 and 1 are swapped and the
  // selection becomes 1; a target outside the list leaves everything as it was.
  void WilMove(int by) {
    TControl& c = Form().At("ListBoxWilNameList");
    const std::int64_t sel = c.value, to = sel + by;
    if (sel < 0 || sel >= static_cast<std::int64_t>(c.items.size()) || to < 0 ||
        to >= static_cast<std::int64_t>(c.items.size()))
      return;
    std::swap(c.items[static_cast<std::size_t>(sel)], c.items[static_cast<std::size_t>(to)]);
    // The selection follows the moved name. It must be set before WilClick, which takes the
    // arrows, the position label and the edit text from it.
    c.value = to;
    Form().MarkChanged(c.name);
    WilClick();
    Form().SetEnabled("ButtonWilSave", true);
    m_wilMod = true;
  }
  void WilSave() {
    TLockedStringList* l = m_s.wilImages ? m_s.wilImages() : nullptr;
    if (!l) return Fail(500, "WIL资源列表未加载, 没有保存");
    const auto& items = Form().At("ListBoxWilNameList").items;
    // Has to come before the write: SaveWilImageList is given the directory and not the rows. The
    // rows are copied from a constant reference, so the page keeps them.
    l->Assign(items);
    const bool ok = SaveWilImageList(m_s.envirDir());
    LogWrite("ButtonWilSave", "", std::to_string(items.size()) + " files", ok ? "saved" : "write failed");
    if (!ok) return Fail(500, "WIL调用资源: 没有保存, WilImageList.txt 未能写入 (见错误日志)");
    m_wilMod = false;
    Say("已保存到 WilImageList.txt (已生效)");
  }

  TViewListSeams m_s;
  bool m_opened = false;
  bool m_takeOffMod = false;
  bool m_wilMod = false;
  std::vector<std::pair<std::string, std::int32_t>> m_source;  // sorted item names, index
  std::vector<std::pair<std::int32_t, std::string>> m_takeOff;  // index, name
};

}  // namespace

// True when the text holds a byte below 0x20, such as a tab or a line break, or 0x7F. An empty
// text gives false.
bool HasControlChars(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char ch) {
    // Where char is signed, the bytes of UTF-8 characters beyond ASCII are negative and would pass
    // as below 0x20; the cast keeps Chinese names from being refused.
    auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7F;
  });
}

// Hands the caller sole ownership of a form whose controls are built but whose lists are still
// empty; Open has to be called to fill them.
std::unique_ptr<IAdminForm> MakeViewListForm(TViewListSeams seams) {
  return std::make_unique<TViewListForm>(std::move(seams));
}

}  // namespace quarn
