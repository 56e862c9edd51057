// The skill power and pick-up list editor "查看列表信息二" (form
// "viewlist2"). Both tables change in the server at each edit, always by
// publishing a new table (world threads read them while players act);
// the Save buttons only write the files.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "admin/lists/ListForms.h"
#include "foundation/FileUtil.h"
#include "foundation/files/TextLines.h"
#include "items/pickup/PickUpList.h"
#include "items/skillpower/SkillPowerItem.h"

namespace quarn {

namespace {

// Builds and runs a two-page editor: skill power records per item on one page, the pick-up list on
// the other. Open copies the item definitions; the handlers turn a selected name into an item
// index through that copy and change the server's tables through the seams. On the power page the
// enabled state of BtnSetItem doubles as the flag for grid edits not yet stored, so handlers call
// PowerSet before they move to another item. On the pick-up page m_rows mirrors the visible lines,
// and each edit goes through EditPick. Edits set a shared mark that a successful save clears.
constexpr const char* kPages2 = "PageControl1";
// The first entry stands for no filter. The others are compared as text with what PickUpCategory
// returns, so a caption changed in one place must be changed in the other.
constexpr const char* kTypes[] = {"全部",     "药品类", "武器类", "衣服类", "项链手镯", "戒指类",
                                  "头盔类",   "腰带鞋子", "马牌类", "盾牌类", "其他"};
// The finders of the three item lists: the name asked for selects the
// first line equal to it, ASCII letter case ignored, as a click on it would.
struct TItemFinder {
  // The four fields are control names: the list searched, the box with the text, the button that
  // starts the search and the page that holds the last two.
  const char* list;
  const char* edit;
  const char* button;
  const char* page;
};
constexpr TItemFinder kFinders[] = {
    {"SkillPowerItemListBox1", "edtFindItemList1", "btnFindItemList1", "TabSheet1"},
    {"SkillPowerItemListBox2", "edtFindItemList2", "btnFindItemList2", "TabSheet1"},
    {"PickUpItemList", "edtFindPickUpItem", "btnFindPickUpItem", "TabSheet2"},
};
// Id 0 is kept free to mean "no magic" in RowMagicId.
constexpr int kFirstMagicId = 1;
// The ids index the Attack and Defense arrays of a record directly, so this bound keeps those
// accesses inside them.
constexpr int kLastMagicId = kSkillPowerMagicCount - 1;

// A decimal number, 0 when the text is not one.
std::int32_t CellInt(std::string_view s) {
  s = TrimBlanks(s);
  // Eleven characters hold the longest 32-bit value, "-2147483648". The limit also keeps the sum
  // below far from overflowing 64 bits; a longer text gives 0 even if it only has leading zeros.
  if (s.empty() || s.size() > 11) return 0;
  std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // A sign without digits counts as no number.
  if (i >= s.size()) return 0;
  std::int64_t v = 0;
  for (std::size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return 0;
    v = v * 10 + (s[k] - '0');
  }
  if (s[0] == '-') v = -v;
  // A value out of range becomes 0 and is not clamped: "2147483647" is kept, "2147483648" gives 0.
  return (v < INT32_MIN || v > INT32_MAX) ? 0 : static_cast<std::int32_t>(v);
}

// The magic id before the first "|" of a grid row's first column, or 0.
int RowMagicId(const std::string& cell) {
  // "12|name" gives 12. The header cell has no bar and gives 0, as does an id outside the valid
  // range, and callers skip such rows.
  auto bar = cell.find('|');
  if (bar == std::string::npos) return 0;
  const std::int32_t id = CellInt(std::string_view(cell).substr(0, bar));
  return (id >= kFirstMagicId && id <= kLastMagicId) ? id : 0;
}

// Only 1 reads as yes; 0, 2 or a negative value all show as no.
const char* YesNo(std::int32_t flag) { return flag == 1 ? "是" : "否"; }

// Holds what the page shows, while the tables stay with the server behind the seams. Handlers ask
// for a table at each use, because it may be absent and the pick-up list is replaced at each edit.
class TViewList2Form final : public IAdminForm {
 public:
  explicit TViewList2Form(TViewList2Seams seams) : IAdminForm("viewlist2", "查看列表信息二"), m_s(std::move(seams)) {
    // After this line the marks are never null, so the handlers use them without a test. A private
    // set is seen by this form alone.
    if (!m_s.marks) m_s.marks = std::make_shared<TLiveListMarks>();
    Build();
  }

  // Both tables change in force at each edit: unsaved until their Save
  // writes the file (grid cells not yet stored into the shown item too).
  bool Unsaved() override {
    return m_s.marks->skillPower || m_s.marks->pickUp || Form().At("BtnSetItem").enabled;
  }

  void Open() override {
    // Names and indexes are resolved against this copy until the next opening; items defined later
    // do not appear.
    m_items = m_s.items ? m_s.items() : std::vector<TListItemDef>{};
    std::vector<std::string> names;
    for (const auto& d : m_items) names.push_back(d.name);
    Form().At("SkillPowerItemListBox1").items = names;
    Form().At("PickUpItemList").items = names;
    // Disabling BtnSetItem also drops the "edits pending" flag, so a new opening starts with
    // nothing to store.
    for (const char* b : {"BtnAddItem", "BtnSetItem", "BtnDelItem", "BtnSaveItemList", "btnPickUpSave"})
      Form().SetEnabled(b, false);
    LoadSkillPowerList();
    TControl& g = Form().At("GridSkillItem");
    g.cells.assign(1, {"技能名称", "增加技能伤害百分比", "增加技能防御百分比"});
    // Each magic gets a row such as "12|name", 0, 0. The id before the bar is what links the row
    // to a record later, not its position.
    if (m_s.magics)
      for (auto& [id, name] : m_s.magics()) g.cells.push_back({std::to_string(id) + "|" + name, "0", "0"});
    // No record is shown yet; with -1 PowerSet has no item to write to and returns.
    m_shownId = -1;
    LoadPickUpGrid("");
    Form().SetActivePage(kPages2, 0);
  }

 private:
  TControl& Add(TControl c) { return Form().Add(std::move(c)); }
  void Button(const std::string& name, const std::string& parent, const std::string& caption, std::function<void()> fn) {
    TControl c{.name = name, .kind = TCtlKind::Button, .parent = parent, .caption = caption};
    c.onClick = std::move(fn);
    Add(std::move(c));
  }
  TControl& ListBox(const std::string& name, const std::string& parent, const std::string& caption,
                    std::function<void()> fn) {
    TControl c{.name = name, .kind = TCtlKind::List, .parent = parent, .caption = caption};
    // A value of -1 means no line is selected, which Selected reports as null.
    c.value = -1;
    c.onChange = std::move(fn);
    return Add(std::move(c));
  }
  // The match is exact and the first one wins: if items 7 and 3 share a name and 7 comes first, 7
  // is found. The pointer refers into m_items and holds until the next Open.
  const TListItemDef* ItemByName(const std::string& name) const {
    for (const auto& d : m_items)
      if (d.name == name) return &d;
    return nullptr;
  }
  // Gives null for no selection or an index past the end. The pointer refers into the control's
  // own lines, so it must not be used after they change.
  static const std::string* Selected(const TControl& c) {
    if (c.value < 0 || c.value >= static_cast<std::int64_t>(c.items.size())) return nullptr;
    return &c.items[static_cast<std::size_t>(c.value)];
  }

  void Build() {
    TControl pc{.name = kPages2, .kind = TCtlKind::PageControl};
    pc.items = {"TabSheet1", "TabSheet2"};
    Add(std::move(pc));
    Add({.name = "TabSheet1", .kind = TCtlKind::Page, .parent = kPages2, .caption = "装备技能威力"});
    Add({.name = "TabSheet2", .kind = TCtlKind::Page, .parent = kPages2, .caption = "内挂捡取"});

    // ---- skill power ----
    ListBox("SkillPowerItemListBox1", "TabSheet1", "物品列表", [this] {
      if (Form().At("BtnSetItem").enabled) PowerSet();  // leaving the grid stores its edits
      // The two lists arm opposite buttons: a line here can be added, a line of the power list can
      // be deleted.
      Form().SetEnabled("BtnAddItem", true);
      for (const char* b : {"BtnSetItem", "BtnDelItem", "BtnSaveItemList"}) Form().SetEnabled(b, false);
    });
    ListBox("SkillPowerItemListBox2", "TabSheet1", "装备技能威力列表", [this] { PowerListClick(); });
    TControl grid{.name = "GridSkillItem", .kind = TCtlKind::Grid, .parent = "TabSheet1"};
    grid.onChange = [this] {
      // Changes made by ShowRecord while it fills the grid are no user edits, and without a
      // selected power item an edit has no record to go to. In both cases nothing becomes pending.
      if (m_filling || !Selected(Form().At("SkillPowerItemListBox2"))) return;
      Form().SetEnabled("BtnSetItem", true);
      Form().SetEnabled("BtnSaveItemList", true);
    };
    Add(std::move(grid));
    Add({.name = "GroupBox1", .kind = TCtlKind::Group, .parent = "TabSheet1", .caption = "控制台"});
    Button("BtnAddItem", "GroupBox1", "添加", [this] { PowerAdd(); });
    Button("BtnSetItem", "GroupBox1", "修改", [this] { PowerSet(); });
    Button("BtnDelItem", "GroupBox1", "删除", [this] { PowerDel(); });
    Button("BtnSaveItemList", "GroupBox1", "保存", [this] { PowerSave(); });

    // ---- pick-up ----
    ListBox("PickUpItemList", "TabSheet2", "物品列表", [] {});
    // The caption names the columns in the order in which RowText joins them.
    ListBox("PickUpGride", "TabSheet2", "物品类别 | 物品ID | 物品名称 | 极品提示 | 自动捡取 | 是否名称 | 挂机拾取",
            [this] { PickGridClick(); });
    Add({.name = "cbxJPMsg", .kind = TCtlKind::Check, .parent = "TabSheet2", .caption = "极品提示"});
    Add({.name = "cbxAutoPick", .kind = TCtlKind::Check, .parent = "TabSheet2", .caption = "自动捡取"});
    Add({.name = "cbxShowName", .kind = TCtlKind::Check, .parent = "TabSheet2", .caption = "显示名称"});
    Add({.name = "cbxHideMode", .kind = TCtlKind::Check, .parent = "TabSheet2", .caption = "挂机拾取"});
    TControl name{.name = "edtItemName", .kind = TCtlKind::Edit, .parent = "TabSheet2", .caption = "物品名称："};
    name.onChange = [this] { FindPickRow(); };
    Add(std::move(name));
    TControl types{.name = "cbxItemTypeRefresh", .kind = TCtlKind::Combo, .parent = "TabSheet2", .caption = "物品类型："};
    types.items.assign(std::begin(kTypes), std::end(kTypes));
    types.onChange = [this] {
      const TControl& c = Form().At("cbxItemTypeRefresh");
      if (c.value == 0) LoadPickUpGrid("");
      else if (const std::string* t = Selected(c)) LoadPickUpGrid(*t);
    };
    Add(std::move(types));
    Button("btnLoadAll", "TabSheet2", "全部加载", [this] { PickLoadAll(); });
    Button("btnDeleteAll", "TabSheet2", "删除全部", [this] { PickDeleteAll(); });
    Button("btnPickUpInsert", "TabSheet2", "增加", [this] { PickInsert(); });
    Button("btnPickUpDelete", "TabSheet2", "删除", [this] { PickDelete(); });
    Button("btnPickUpMod", "TabSheet2", "修改", [this] { PickMod(); });
    Button("btnPickUpSave", "TabSheet2", "保存", [this] { PickSave(); });
    Button("Button1", "TabSheet2", "重载客户端配置", [this] { PickReloadClient(); });
    Form().At("Button1").hint = "重新加载客户端配置，小退后生效";
    Add({.name = "Label2", .kind = TCtlKind::Label, .parent = "TabSheet2",
         .caption = "修改完成后仅服务端生效，如需客户端生效请点击下方按钮，小退后生效"});

    // The click handler keeps a reference to its table row. That works after Build has returned
    // because kFinders has static storage.
    for (const TItemFinder& finder : kFinders) {
      Add({.name = finder.edit, .kind = TCtlKind::Edit, .parent = finder.page, .caption = "请输入要查找的物品名字:"});
      Button(finder.button, finder.page, "查找物品", [this, &finder] { FindItemLine(finder); });
    }
  }

  // No match, or nothing asked, changes nothing.
  void FindItemLine(const TItemFinder& finder) {
    // The text is compared as typed, blanks included, and must equal the whole line: "sword" finds
    // "Sword" but not "Long Sword".
    const std::string want = Form().At(finder.edit).text;
    if (want.empty()) return;
    const auto& lines = Form().At(finder.list).items;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (SameTextAscii(lines[i], want)) return Form().UserSelect(finder.list, static_cast<std::int64_t>(i));
  }

  // ---------------- skill power ----------------
  TSkillPowerItem* Power() { return m_s.skillPower ? m_s.skillPower() : nullptr; }
  void LoadSkillPowerList() {
    TControl& c = Form().At("SkillPowerItemListBox2");
    c.items.clear();
    c.value = -1;
    // The items with a record that is not deleted, from the last record
    // to the first.
    if (TSkillPowerItem* t = Power()) t->GetAllItemName(c.items);
    Form().MarkChanged(c.name);
  }
  // Shows the record of an item in the grid (zeros where it has none).
  void ShowRecord(std::int32_t id) {
    TSkillPowerItemData rec;
    TSkillPowerItem* t = Power();
    if (!t || !t->GetItem(id, rec)) return;
    // Without this flag the grid's change handler could take the fill for user edits, and showing
    // a record would leave it pending.
    m_filling = true;
    TControl& g = Form().At("GridSkillItem");
    // Row 0 is the header. PowerSet uses the same bounds, so the rows filled here are the rows
    // read back there.
    for (std::size_t r = 1; r < g.cells.size() && r <= static_cast<std::size_t>(kLastMagicId); ++r) {
      // The record is indexed by magic id, not by row: a third row "12|name" shows Attack[12] and
      // Defense[12].
      const int mid = RowMagicId(g.cells[r][0]);
      if (mid == 0) continue;
      g.cells[r][1] = std::to_string(rec.Attack[static_cast<std::size_t>(mid)]);
      g.cells[r][2] = std::to_string(rec.Defense[static_cast<std::size_t>(mid)]);
    }
    Form().MarkChanged(g.name);
    m_filling = false;
    // Set only once the cells hold this record, since PowerSet writes the cells to whatever item
    // this names.
    m_shownId = id;
  }
  // PowerSet has to run before ShowRecord, which overwrites both the cells and m_shownId. With
  // item 7 shown and a click on item 9, the pending cells are still stored under 7, although the
  // selection is already 9.
  void PowerListClick() {
    if (Form().At("BtnSetItem").enabled) PowerSet();  // pending edits go to the item shown so far
    Form().SetEnabled("BtnAddItem", false);
    Form().SetEnabled("BtnDelItem", true);
    const std::string* name = Selected(Form().At("SkillPowerItemListBox2"));
    const TListItemDef* d = name ? ItemByName(*name) : nullptr;
    if (d) ShowRecord(d->idx);
  }
  void SelectPowerLine(const std::string& name) {
    const auto& items = Form().At("SkillPowerItemListBox2").items;
    auto it = std::find(items.begin(), items.end(), name);
    // A name that is not in the power list leaves selection and grid alone.
    if (it == items.end()) return;
    Form().UserSelect("SkillPowerItemListBox2", it - items.begin());
    PowerListClickIfSame();
  }
  // UserSelect raises nothing when the line was already selected.
  void PowerListClickIfSame() {
    const std::string* name = Selected(Form().At("SkillPowerItemListBox2"));
    const TListItemDef* d = name ? ItemByName(*name) : nullptr;
    // When UserSelect did raise the click, the record is already shown and is not loaded a second
    // time.
    if (d && d->idx != m_shownId) ShowRecord(d->idx);
  }
  void PowerAdd() {
    TSkillPowerItem* t = Power();
    const std::string* name = Selected(Form().At("SkillPowerItemListBox1"));
    const TListItemDef* d = name ? ItemByName(*name) : nullptr;
    if (t && d) {
      // An item that already has a record keeps it: it is only selected.
      TSkillPowerItemData existing;
      // A record flagged as deleted counts as absent, so a deleted item can be added again.
      const bool has = t->GetItem(d->idx, existing) && !existing.boDelect;
      if (!has && t->AddItem(d->idx)) {
        TSkillPowerItemData rec;
        rec.sItemName = d->name;
        rec.nItemId = d->idx;
        // AddItem only gets the index; this update gives the new record its name and id.
        t->UpdateItem(rec);
        LogWrite("BtnAddItem", "", d->name, "live");
        m_s.marks->skillPower = true;
        Say("已增加 " + d->name + " (已生效, 点击保存写入文件)");
        TControl& l2 = Form().At("SkillPowerItemListBox2");
        // The name goes to the end of the list, and only if it is not there yet. The list returns
        // to table order at the next LoadSkillPowerList.
        if (std::find(l2.items.begin(), l2.items.end(), d->name) == l2.items.end()) l2.items.push_back(d->name);
        Form().MarkChanged(l2.name);
      }
    }
    Form().SetEnabled("BtnAddItem", false);
    Form().SetEnabled("BtnSaveItemList", true);
    // Runs for an item that already had a record too, so the button always ends by showing the
    // chosen item if it is listed.
    if (d) SelectPowerLine(d->name);
  }
  void PowerSet() {
    TSkillPowerItem* t = Power();
    // Cleared before the early returns, so a call that finds nothing to store still ends the
    // pending state and the handlers do not call it again.
    Form().SetEnabled("BtnSetItem", false);
    if (!t || m_shownId < 0) return;
    const TListItemDef* d = nullptr;
    // The target is the item shown in the grid, not the selected line, which may already have
    // moved on when a click handler calls this.
    for (const auto& x : m_items)
      if (x.idx == m_shownId) d = &x;
    if (!d) return;
    TSkillPowerItemData rec;
    rec.sItemName = d->name;
    rec.nItemId = d->idx;
    const TControl& g = Form().At("GridSkillItem");
    for (std::size_t r = 1; r < g.cells.size() && r <= static_cast<std::size_t>(kLastMagicId); ++r) {
      const int mid = RowMagicId(g.cells[r][0]);
      if (mid == 0) continue;
      // An empty cell, or one that is no whole number, is stored as 0 without a message.
      rec.Attack[static_cast<std::size_t>(mid)] = CellInt(g.cells[r][1]);
      rec.Defense[static_cast<std::size_t>(mid)] = CellInt(g.cells[r][2]);
    }
    t->UpdateItem(rec);
    m_s.marks->skillPower = true;
    LogWrite("BtnSetItem", "", d->name, "live");
  }
  void PowerDel() {
    TSkillPowerItem* t = Power();
    TControl& l2 = Form().At("SkillPowerItemListBox2");
    const std::string* name = Selected(l2);
    const TListItemDef* d = name ? ItemByName(*name) : nullptr;
    if (!t || !d) return;
    // Pending edits of another item are stored first; those of the item being deleted are dropped
    // by the next line.
    if (Form().At("BtnSetItem").enabled && m_shownId != d->idx) PowerSet();
    Form().SetEnabled("BtnSetItem", false);
    if (t->DelItem(d->idx)) {
      LogWrite("BtnDelItem", d->name, "", "live");
      m_s.marks->skillPower = true;
      // The position is kept because the selection is reset before the next line is chosen.
      const std::int64_t at = l2.value;
      l2.items.erase(l2.items.begin() + at);
      l2.value = -1;
      Form().MarkChanged(l2.name);
      // Keeps a later PowerSet from writing the grid back under the deleted item.
      m_shownId = -1;
      if (!l2.items.empty()) {
        Form().UserSelect(l2.name, at > 0 ? at - 1 : 0);
      }
    }
    Form().SetEnabled("BtnSaveItemList", true);
  }
  void PowerSave() {
    // Stores pending cells first, so the file gets what the grid shows.
    if (Form().At("BtnSetItem").enabled) PowerSet();
    TSkillPowerItem* t = Power();
    const bool ok = t && t->SaveToFile();
    LogWrite("BtnSaveItemList", "", t ? t->sSaveFileName : "", ok ? "saved" : "write failed");
    if (!ok) return Fail(500, Form().Caption() + " › 技能威力: 没有保存, 文件未能写入 (见错误日志)");
    // Reached only after a successful write. On failure the mark and the save button stay as they
    // were, so the list still counts as unsaved and can be saved again.
    m_s.marks->skillPower = false;
    Form().SetEnabled("BtnSaveItemList", false);
    Say("已保存");
  }

  // ---------------- pick-up ----------------
  const TPickUpList* Pick() const { return m_s.pickUp ? m_s.pickUp() : nullptr; }
  // Copies the published list, lets `fn` change the copy and publishes it.
  template <typename F>
  void EditPick(F fn) {
    // Readers of the published list never see a half-made change, since `fn` works on a private
    // copy. Without a list or a publisher `fn` is not called at all. The mark is set after each
    // publish, even if `fn` changed nothing. Callers must fetch the list again with Pick() to see
    // the result.
    const TPickUpList* cur = Pick();
    if (!cur || !m_s.publishPickUp) return;
    auto next = std::make_unique<TPickUpList>(*cur);
    fn(*next);
    m_s.publishPickUp(std::move(next));
    m_s.marks->pickUp = true;
  }
  // An entry of StdMode 5, index 12 and flags 1, 0, 1, 0 reads "武器类 | 12 | name | 是 | 否 | 是 | 否".
  static std::string RowText(const TPickUpListInfo& e) {
    return std::string(PickUpCategory(e.StdMode)) + " | " + std::to_string(e.w_Index) + " | " + e.Name + " | " +
           YesNo(e.nJPMsg) + " | " + YesNo(e.nAutoPick) + " | " + YesNo(e.nShowName) + " | " + YesNo(e.nHideMode);
  }
  // Line n of the control is m_rows[n]; the handlers rely on that, so each change of m_rows is
  // followed by this call. A selection beyond the new end is dropped.
  void ShowRows() {
    TControl& c = Form().At("PickUpGride");
    c.items.clear();
    for (const auto& e : m_rows) c.items.push_back(RowText(e));
    if (c.value >= static_cast<std::int64_t>(c.items.size())) c.value = -1;
    Form().MarkChanged(c.name);
  }
  void LoadPickUpGrid(const std::string& filter) {
    m_filter = filter;
    m_rows.clear();
    if (const TPickUpList* l = Pick()) {
      // The table from its last entry to its first, as the file holds it.
      for (const TPickUpListInfo& e : l->Entries())
        if (filter.empty() || filter == PickUpCategory(e.StdMode)) m_rows.push_back(e);
    }
    // Row numbers mean other entries after a reload, so the old selection cannot be kept.
    Form().At("PickUpGride").value = -1;
    ShowRows();
  }
  // Answers 0 when no row is selected, and callers treat 0 or less as nothing to do.
  std::int32_t CurrentPickIndex() {
    const TControl& c = Form().At("PickUpGride");
    if (c.value < 0 || c.value >= static_cast<std::int64_t>(m_rows.size())) return 0;
    return m_rows[static_cast<std::size_t>(c.value)].w_Index;
  }
  void PickGridClick() {
    const std::int32_t idx = CurrentPickIndex();
    const TPickUpList* l = Pick();
    // The flags come from the published list, not from the row copy, so the boxes show what is in
    // force. If the entry is gone they keep their state.
    const TPickUpListInfo* e = (idx > 0 && l) ? l->GetItemInfo(idx) : nullptr;
    if (!e) return;
    Form().SetChecked("cbxJPMsg", e->nJPMsg == 1);
    Form().SetChecked("cbxAutoPick", e->nAutoPick == 1);
    Form().SetChecked("cbxShowName", e->nShowName == 1);
    Form().SetChecked("cbxHideMode", e->nHideMode == 1);
  }
  void FindPickRow() {
    const std::string& text = Form().At("edtItemName").text;
    if (text.empty()) return;
    // The name must match exactly, letter case included. The scan does not stop at a hit, so of
    // several rows with one name the last stays selected.
    for (std::size_t r = 0; r < m_rows.size(); ++r)
      if (m_rows[r].Name == text) {
        Form().At("PickUpGride").value = static_cast<std::int64_t>(r);
        Form().MarkChanged("PickUpGride");  // the page shows the row the buttons act on
        PickGridClick();
      }
  }
  void PickInsert() {
    const std::string* name = Selected(Form().At("PickUpItemList"));
    const TListItemDef* d = name ? ItemByName(*name) : nullptr;
    const TPickUpList* l = Pick();
    if (!d || !l) return;
    // An item already listed keeps its flags.
    if (!l->GetItemInfo(d->idx)) {
      bool added = false;
      // `added` stays false if EditPick has nothing to edit or the list refuses the item; no row
      // is added then.
      EditPick([&](TPickUpList& n) { added = n.AddNewItemInfo(d->idx, 1, 1, 1, 1) == TPickUpAdd::Added; });
      // The edit published a new list, so the entry is looked up there and not through `l`.
      const TPickUpListInfo* e = added && Pick() ? Pick()->GetItemInfo(d->idx) : nullptr;
      if (e) {
        LogWrite("btnPickUpInsert", "", d->name, "live");
        Say("已增加 " + d->name + " (四项均为 是, 已生效, 点击保存写入文件)");
        m_rows.push_back(*e);
        ShowRows();
        // Set after ShowRows, when the new line exists. With five rows before, this selects row 5.
        Form().At("PickUpGride").value = static_cast<std::int64_t>(m_rows.size()) - 1;
      }
    }
    Form().SetEnabled("btnPickUpSave", true);
  }
  void PickDelete() {
    const std::int32_t idx = CurrentPickIndex();
    if (idx <= 0) return;
    EditPick([&](TPickUpList& n) { n.DeleteItemInfo(idx); });
    LogWrite("btnPickUpDelete", std::to_string(idx), "", "live");
    // The selection number is left as it is: deleting row 0 of three selects the entry that moved
    // up, while deleting row 2 leaves no selection.
    m_rows.erase(m_rows.begin() + Form().At("PickUpGride").value);
    ShowRows();
    Form().SetEnabled("btnPickUpSave", true);
  }
  void PickMod() {
    const std::int32_t idx = CurrentPickIndex();
    if (idx <= 0) return;
    const TPickUpList* l = Pick();
    // Confirms the entry first, because the edit below uses the pointer from its own lookup
    // without a test.
    if (l && l->GetItemInfo(idx)) {
      const auto flag = [this](const char* n) { return Form().At(n).value == 1 ? 1 : 0; };
      EditPick([&](TPickUpList& n) {
        TPickUpListInfo* e = n.GetItemInfo(idx);
        e->nJPMsg = flag("cbxJPMsg");
        e->nAutoPick = flag("cbxAutoPick");
        e->nShowName = flag("cbxShowName");
        e->nHideMode = flag("cbxHideMode");
      });
      if (const TPickUpListInfo* e = Pick()->GetItemInfo(idx)) {
        // The row is taken from the published entry, so the grid shows what the server now holds.
        m_rows[static_cast<std::size_t>(Form().At("PickUpGride").value)] = *e;
        LogWrite("btnPickUpMod", std::to_string(idx), RowText(*e), "live");
      }
      ShowRows();
    }
    Form().SetEnabled("btnPickUpSave", true);
  }
  void PickLoadAll() {
    const auto& names = Form().At("PickUpItemList").items;
    // Clearing and filling happen in one edit, so one complete list is published. Flags set
    // earlier are lost: each listed item gets all four set to 1.
    EditPick([&](TPickUpList& n) {
      n.ClearPickUpList();
      for (const std::string& name : names) n.AddNewItemInfo(name, 1, 1, 1, 1);
    });
    // Counts the names offered, not the entries the list accepted.
    LogWrite("btnLoadAll", "", std::to_string(names.size()) + " items", "live");
    LoadPickUpGrid("");
    Form().SetEnabled("btnPickUpSave", true);
  }
  void PickDeleteAll() {
    // Only the list in force is emptied; the file keeps its entries until PickSave.
    EditPick([](TPickUpList& n) { n.ClearPickUpList(); });
    LogWrite("btnDeleteAll", "", "", "live");
    m_rows.clear();
    Form().At("PickUpGride").value = -1;
    ShowRows();
    Form().SetEnabled("btnPickUpSave", true);
  }
  void PickSave() {
    const TPickUpList* l = Pick();
    const std::string path = m_s.pickUpPath ? m_s.pickUpPath() : std::string();
    bool ok = false;
    if (l && !path.empty()) {
      // The table writes nothing when the folder is missing or the list is
      // empty; an emptied list must still reach the file, or the old
      // entries return at the next load (its comment lines stay).
      std::error_code ec;
      // An error here is not reported by itself; the result of the write below decides whether the
      // save counts.
      std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
      if (l->Count() == 0) {
        ok = SaveListKeepingNotes(path, IsPickUpRecordLine, {});
      } else {
        ok = l->SaveDatatoFile(path);
      }
    }
    LogWrite("btnPickUpSave", "", path, ok ? "saved" : "write failed");
    if (!ok) return Fail(500, Form().Caption() + " › 内挂捡取: 没有保存, 文件未能写入 (见错误日志)");
    // The mark is cleared only once the file is written; a failed save returns above with the list
    // still marked unsaved.
    m_s.marks->pickUp = false;
    Form().SetEnabled("btnPickUpSave", false);
    Say("已保存");
  }
  void PickReloadClient() {
    const TPickUpList* l = Pick();
    if (!l || !m_s.reloadClient) return;
    // Passes on the published list, including edits not yet saved, and leaves file and mark alone.
    m_s.reloadClient(*l);
    LogWrite("Button1", "", "client copy", "rebuilt");
  }

  TViewList2Seams m_s;
  std::vector<TListItemDef> m_items;
  std::int32_t m_shownId = -1;  // the item whose record the grid shows
  // True only while ShowRecord writes the cells.
  bool m_filling = false;
  std::string m_filter;
  // Copies of entries, so they survive the replacement of the published list, but each edit has to
  // update them as well.
  std::vector<TPickUpListInfo> m_rows;  // the pick-up rows shown
};

}  // namespace

// Several classes share a category: 5 and 6 are both "武器类", while a class without a case, such as
// 7, falls to "其他" and is still found by that filter.
const char* PickUpCategory(std::int32_t stdMode) {
  switch (stdMode) {
    case 0: return "药品类";
    case 5:
    case 6: return "武器类";
    case 10:
    case 11: return "衣服类";
    case 15: return "头盔类";
    case 19:
    case 20:
    case 21:
    case 24:
    case 26: return "项链手镯";
    case 22:
    case 23: return "戒指类";
    case 28: return "马牌类";
    case 48: return "盾牌类";
    case 52:
    case 54:
    case 62:
    case 64: return "腰带鞋子";
    default: return "其他";
  }
}

std::unique_ptr<IAdminForm> MakeViewList2Form(TViewList2Seams seams) {
  return std::make_unique<TViewList2Form>(std::move(seams));
}

}  // namespace quarn
