// "人物属性": one player, dummy or hero, copied on its own world thread and
// changed there. Only the fields the administrator changed since they were
// shown are written, so a value the world changed meanwhile stays.
#include <charconv>
#include <algorithm>
#include <map>

#include "admin/monitor/MonitorForms.h"
#include "foundation/globals/TimeHelpers.h"
#include "items/defs/ItemManager.h"

namespace quarn {

namespace {

// Column 0 is the slot name or list number; the other nine come from the item's own cells.
constexpr int kGridCols = 10;
constexpr const char* kWornHeader[kGridCols] = {"装备位置", "装备名称", "系列号", "持久", "攻",
                                                "魔",       "道",       "防",     "魔防", "附加属性"};
constexpr const char* kListHeader[kGridCols] = {"序号", "装备名称", "系列号", "持久", "攻",
                                                "魔",   "道",       "防",     "魔防", "附加属性"};
// Slot s sits in grid row s + 1, below the header, so the worn grid has 152 rows.
constexpr int kWornSlots = 151;

// An editable number: its edit, its currency (0: none) and its range.
struct TNumberEdit {
  const char* name;
  const char* caption;
  // A positive value is a fixed currency id. -1 stands for the currency chosen in cbbMoneyType,
  // known only at run time.
  std::int32_t money;
  // Inclusive; the lower bound is 0 for each of these edits.
  std::int64_t max;
};
constexpr TNumberEdit kNumbers[] = {
    {"EditLevel", "等级:", 0, kInfoLevelMax},       {"EditPKPoint", "PK点数:", 0, kInfoPkMax},
    {"EditBonusPoint", "属性点1:", 0, kInfoBonusMax}, {"EditGold1", "金币数:", 1, kInfoMoneyMax},
    {"EditGold2", "游戏币:", 2, kInfoMoneyMax},       {"EditGold3", "游戏点:", 3, kInfoMoneyMax},
    {"EditGold4", "声望点:", 4, kInfoMoneyMax},       {"EditGold5", "属性点一:", 5, kInfoMoneyMax},
    {"EditGold6", "属性点二:", 6, kInfoMoneyMax},     {"EditCBGold", "", -1, kInfoMoneyMax}};
// ButtonSaveClick tells the boxes apart by name, and its last branch takes whatever is not one of
// the first two as the observer flag. A new box needs its own branch there.
constexpr const char* kChecks[] = {"CheckBoxGameMaster", "CheckBoxSuperMan", "CheckBoxObserver"};

// A whole decimal number in range, nothing else (no blanks, no sign but "-").
bool ReadNumber(const std::string& text, std::int64_t max, std::int64_t& out) {
  std::int64_t v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, v);
  // from_chars skips no blanks and takes no "+". "12a" stops before the end, too many digits
  // report an error, and an empty text fails; `out` is written only on success. "-5" parses but is
  // refused by the range test, and "007" is read as 7.
  if (ec != std::errc() || p != e || text.empty()) return false;
  if (v < 0 || v > max) return false;
  out = v;
  return true;
}

// Keeps the target's ident instead of a pointer and goes through the world functions for each
// copy, save and kick. Fill puts a copy on the page and records the editable values in m_shown;
// ButtonSaveClick compares the controls with that record to find what the operator changed. Once
// m_live is false, refresh, save and kick do nothing until the form is opened on a target again.
class THumanInfoForm final : public IAdminForm {
 public:
  explicit THumanInfoForm(TMonitorSeams seams) : IAdminForm("playerinfo", "人物属性"), m_seams(std::move(seams)) {
    FormCreate();
  }

  void Open() override {
    TForm& f = Form();
    const TInfoTarget t = InfoTarget();
    m_ident = t.ident;
    // A zero ident means no target was chosen, which then counts as offline.
    m_live = !t.ident.IsZero();
    // What was shown for the previous target must not serve as the baseline for this one, or an
    // equal text would pass as untouched.
    m_shown.clear();
    f.SetChecked("CheckBoxMonitor", false);
    f.SetEnabled("ButtonSave", true);
    RefHumanInfo();
    f.SetEnabled("ButtonKick", true);
  }
  void Closed() override { Form().SetChecked("CheckBoxMonitor", false); }
  int TimerMs() const override { return kMonitorTimerMs; }
  // The copy is fetched even with monitoring off, because the status line needs it to notice death
  // and logout. After no answer m_live stays true, so the next tick tries again.
  void OnTimer() override {
    if (!m_live) return;
    TPlayerInfoView v;
    switch (CopyPlayerInfo(m_seams.world, m_ident, v)) {
      case TWorldResult::NoAnswer: Fail(503, kWorldNoAnswer); return;
      case TWorldResult::Gone: GoneOffline(); return;
      case TWorldResult::Done: break;
    }
    // An object that still exists but is a ghost is treated as offline.
    if (v.ghost) {
      GoneOffline();
      return;
    }
    // Without monitoring only the status is written; a full Fill would overwrite numbers the
    // operator is typing.
    if (Form().At("CheckBoxMonitor").value != 0)
      Fill(v);
    else
      Form().SetText("EditHumanStatus", v.death ? "死亡" : "在线");
  }

 private:
  void FormCreate() {
    TForm& f = Form();
    TControl pc{.name = "PageControl1", .kind = TCtlKind::PageControl};
    pc.items = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
    f.Add(std::move(pc));
    f.Add({.name = "TabSheet1", .kind = TCtlKind::Page, .parent = "PageControl1", .caption = "人物信息"});
    f.Add({.name = "TabSheet2", .kind = TCtlKind::Page, .parent = "PageControl1", .caption = "身上装备"});
    f.Add({.name = "TabSheet3", .kind = TCtlKind::Page, .parent = "PageControl1", .caption = "背包物品"});
    f.Add({.name = "TabSheet4", .kind = TCtlKind::Page, .parent = "PageControl1", .caption = "仓库物品"});
    auto group = [&](const char* name, const char* caption) {
      f.Add({.name = name, .kind = TCtlKind::Group, .parent = "TabSheet1", .caption = caption});
    };
    // These edits are display only: being disabled, they take no input, and ButtonSaveClick does
    // not read them.
    auto shown = [&](const char* name, const char* caption, const char* parent) {
      TControl& c = f.Add({.name = name, .kind = TCtlKind::Edit, .parent = parent, .caption = caption});
      c.enabled = false;  // read only
    };
    group("GroupBox1", "查看信息");
    for (auto [n, c] : {std::pair{"EditName", "人物名称:"}, {"EditMap", "所在地图:"}, {"EditXY", "所在座标:"},
                        {"EditAccount", "登录帐号:"}, {"EditUserID", "UserID:"}, {"EditIPaddr", "登录IP:"},
                        {"EditLogonTime", "登录时间:"}, {"EditLogonLong", "在线时长:"}})
      shown(n, c, "GroupBox1");
    group("GroupBox2", "可调属性");
    group("GroupBox3", "可调属性");
    for (const TNumberEdit& n : kNumbers) {
      // The test is for non-zero, not positive, so that the edit of the chosen currency (-1) joins
      // the fixed currencies.
      const char* parent = n.money != 0 ? "GroupBox3" : "GroupBox2";
      f.Add({.name = n.name, .kind = TCtlKind::Edit, .parent = parent, .caption = n.caption});
      // Added inside the loop so that each extra control comes directly after the edit it belongs
      // with.
      if (std::string(n.name) == "EditPKPoint") shown("EditExp", "当前经验:", "GroupBox2");
      if (std::string(n.name) == "EditBonusPoint") shown("EditBonusPointUsed", "属性点2:", "GroupBox2");
      if (std::string(n.name) == "EditGold6") {
        TControl cb{.name = "cbbMoneyType", .kind = TCtlKind::Combo, .parent = "GroupBox3"};
        cb.value = -1;
        cb.onChange = [this] { cbbMoneyTypeChange(); };
        f.Add(std::move(cb));
      }
    }
    group("GroupBox4", "人物状态");
    f.Add({.name = "CheckBoxGameMaster", .kind = TCtlKind::Check, .parent = "GroupBox4", .caption = "GM模式"});
    f.Add({.name = "CheckBoxSuperMan", .kind = TCtlKind::Check, .parent = "GroupBox4", .caption = "无敌模式"});
    f.Add({.name = "CheckBoxObserver", .kind = TCtlKind::Check, .parent = "GroupBox4", .caption = "隐身模式"});
    group("GroupBox5", "人物属性");
    for (auto [n, c] : {std::pair{"EditDC", "攻击力:"}, {"EditMC", "魔法:"}, {"EditSC", "道术:"}, {"EditAC", "防御:"},
                        {"EditMAC", "魔防:"}, {"EditHP", "生命值:"}, {"EditMP", "魔法值:"}})
      shown(n, c, "GroupBox5");
    auto grid = [&](const char* name, const char* page, const char* const* header, std::size_t rows) {
      TControl g{.name = name, .kind = TCtlKind::Grid, .parent = page};
      // Row 0 holds the header, so `rows` must be at least 1; the selection starts on row 1, the
      // first data row.
      g.cells.assign(rows, std::vector<std::string>(kGridCols));
      for (int k = 0; k < kGridCols; ++k) g.cells[0][static_cast<std::size_t>(k)] = header[k];
      g.value = 1;
      f.Add(std::move(g));
    };
    grid("GridUserItem", "TabSheet2", kWornHeader, kWornSlots + 1);
    // Header plus one empty row, the same minimum that FillList keeps for an empty list.
    grid("GridBagItem", "TabSheet3", kListHeader, 2);
    grid("GridStorageItem", "TabSheet4", kListHeader, 2);
    f.Add({.name = "GroupBox6", .kind = TCtlKind::Group, .caption = "控制"});
    // While monitoring, each tick refills the edits and their baseline, so a typed change would be
    // lost; saving is therefore off until the box is cleared.
    f.Add({.name = "CheckBoxMonitor", .kind = TCtlKind::Check, .parent = "GroupBox6", .caption = "实时监控"})
        .onChange = [this] { Form().SetEnabled("ButtonSave", Form().At("CheckBoxMonitor").value == 0); };
    f.Add({.name = "ButtonKick", .kind = TCtlKind::Button, .parent = "GroupBox6", .caption = "踢下线"}).onClick =
        [this] { ButtonKickClick(); };
    f.Add({.name = "GroupBox7", .kind = TCtlKind::Group, .caption = "当前状态"});
    shown("EditHumanStatus", "", "GroupBox7");
    f.Add({.name = "ButtonSave", .kind = TCtlKind::Button, .caption = "修改数据"}).onClick = [this] {
      ButtonSaveClick();
    };
  }

  // The last values stay on the page; only the status changes, and m_live stops further calls into
  // the world.
  void GoneOffline() {
    Form().SetText("EditHumanStatus", "下线");
    m_live = false;
  }

  void RefHumanInfo() {
    if (!m_live) return;
    TPlayerInfoView v;
    switch (CopyPlayerInfo(m_seams.world, m_ident, v)) {
      case TWorldResult::NoAnswer: Fail(503, kWorldNoAnswer); return;
      case TWorldResult::Gone: GoneOffline(); return;
      case TWorldResult::Done: Fill(v); return;
    }
  }

  // Shows an editable value and remembers it as shown.
  void Show(const char* name, const std::string& text) {
    Form().SetText(name, text);
    // This text is the baseline for ButtonSaveClick. An editable control set without recording it
    // here would look like a change made by the operator.
    m_shown[name] = text;
  }
  void ShowCheck(const char* name, bool on) {
    Form().SetChecked(name, on);
    // The same "1" and "0" that ButtonSaveClick compares with and writes to the log.
    m_shown[name] = on ? "1" : "0";
  }

  void Fill(const TPlayerInfoView& v) {
    TForm& f = Form();
    // Stored first because cbbMoneyTypeChange, called further down, reads the amounts from m_view
    // and not from `v`.
    m_view = v;
    f.SetText("EditName", v.name);
    f.SetText("EditMap", v.map + "(" + v.mapDesc + ")");
    f.SetText("EditXY", std::to_string(v.x) + ":" + std::to_string(v.y));
    f.SetText("EditAccount", v.account);
    f.SetText("EditUserID", v.userId);
    f.SetText("EditIPaddr", v.ip);
    f.SetText("EditLogonTime", DateTimeToText(UnixToLocalDateTime(v.logonUnix)));
    // Ticks are milliseconds, so 60000 of them make a minute.
    f.SetText("EditLogonLong", std::to_string(TickSince(GetTickCount64(), v.logonTick) / 60000) + " 分钟");
    Show("EditLevel", std::to_string(v.level));
    Show("EditPKPoint", std::to_string(v.pkPoint));
    f.SetText("EditExp", std::to_string(v.exp));
    Show("EditBonusPoint", std::to_string(v.bonusPoint));
    f.SetText("EditBonusPointUsed", std::to_string(v.bonusUsed));
    for (const TNumberEdit& n : kNumbers)
      if (n.money > 0) {
        // A currency missing from the copy is shown as 0.
        auto it = v.money.find(n.money);
        Show(n.name, std::to_string(it == v.money.end() ? 0 : it->second));
      }
    ShowCheck("CheckBoxGameMaster", v.gm);
    ShowCheck("CheckBoxSuperMan", v.superMan);
    ShowCheck("CheckBoxObserver", v.observer);
    f.SetText("EditDC", v.dc);
    f.SetText("EditMC", v.mc);
    f.SetText("EditSC", v.sc);
    f.SetText("EditAC", v.ac);
    f.SetText("EditMAC", v.mac);
    f.SetText("EditHP", v.hp);
    f.SetText("EditMP", v.mp);
    if (v.death) {
      f.SetText("EditHumanStatus", "死亡");
    } else if (v.ghost) {
      // OnTimer and ButtonSaveClick turn ghosts away before calling Fill, so this branch serves
      // the refresh at opening. The currency list and the item grids are then left as they were.
      GoneOffline();
      return;
    } else {
      f.SetText("EditHumanStatus", "在线");
    }
    // The list comes first: rebuilding it may move or drop the choice, and the amount shown next
    // depends on that choice.
    FillMoneyTypes();
    cbbMoneyTypeChange();
    FillItems(v);
  }

  // One item per money type, however often refreshed; the choice kept.
  void FillMoneyTypes() {
    TControl& cb = Form().At("cbbMoneyType");
    std::vector<std::string> names;
    std::vector<std::int32_t> ids;
    if (const TItemMagange* mgr = ItemManager())
      if (const TItemTables* t = mgr->Tables())
        for (const TSysMoney& m : t->SysMoneyList) {
          names.push_back(m.sName);
          ids.push_back(m.nID);
        }
    // An unchanged list is left alone, so a timer tick does not report the combo as changed.
    if (names == cb.items && ids == m_moneyIds) return;
    // The choice is remembered by currency id, not by index, and has to be read before m_moneyIds
    // is replaced. With ids 1, 2, 7 and item 2 chosen, a new order 7, 1, 2 selects item 0; if 7 is
    // gone, nothing is chosen.
    const std::int32_t keep = cb.value >= 0 && cb.value < static_cast<std::int64_t>(m_moneyIds.size())
                                  ? m_moneyIds[static_cast<std::size_t>(cb.value)]
                                  : -1;
    cb.items = std::move(names);
    m_moneyIds = std::move(ids);
    cb.value = -1;
    for (std::size_t i = 0; i < m_moneyIds.size(); ++i)
      if (m_moneyIds[i] == keep) cb.value = static_cast<std::int64_t>(i);
    Form().MarkChanged("cbbMoneyType");
  }

  std::int32_t SelectedMoneyId() {
    const std::int64_t i = Form().At("cbbMoneyType").value;
    return i >= 0 && i < static_cast<std::int64_t>(m_moneyIds.size()) ? m_moneyIds[static_cast<std::size_t>(i)] : -1;
  }

  void cbbMoneyTypeChange() {
    const std::int32_t id = SelectedMoneyId();
    // Without a choice or a live target the amount box keeps its text.
    if (id < 0 || !m_live) return;
    auto it = m_view.money.find(id);
    // The amount comes from the last copy, without asking the world. Going through Show makes it
    // the new baseline, so merely switching the currency does not count as an edit; an amount
    // typed before the switch is replaced.
    Show("EditCBGold", std::to_string(it == m_view.money.end() ? 0 : it->second));
  }

  // Fills columns 1 to 9 from cells 0 to 8, or blanks them for an absent item. Column 0 is left to
  // the caller.
  static void ItemCells(std::vector<std::string>& row, const TItemRow& item) {
    for (int k = 1; k < kGridCols; ++k)
      row[static_cast<std::size_t>(k)] = item.present ? item.cells[static_cast<std::size_t>(k - 1)] : std::string();
  }

  void FillList(const char* grid, const std::vector<TItemRow>& items) {
    TControl& g = Form().At(grid);
    // No items give 2 rows, header and one blank; 5 items give 6. The row loop then blanks old
    // text and gives new rows their ten columns.
    g.cells.resize(std::max<std::size_t>(items.size(), 1) + 1);
    for (std::size_t r = 1; r < g.cells.size(); ++r) g.cells[r].assign(kGridCols, std::string());
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Numbers are positions in the list, starting at 0. An absent entry keeps its row but gets
      // no number, so later entries are not renumbered.
      if (items[i].present) g.cells[i + 1][0] = std::to_string(i);
      ItemCells(g.cells[i + 1], items[i]);
    }
    // When the list shrinks, a selection past the end moves to the last row: row 6 of a grid now 3
    // rows long becomes row 2.
    if (g.value >= static_cast<std::int64_t>(g.cells.size())) g.value = static_cast<std::int64_t>(g.cells.size()) - 1;
    Form().MarkChanged(grid);
  }

  void FillItems(const TPlayerInfoView& v) {
    TControl& g = Form().At("GridUserItem");
    // Bounded by the grid and by the copy, so a shorter worn list leaves the remaining rows
    // untouched.
    for (int s = 0; s < kWornSlots && static_cast<std::size_t>(s) < v.worn.size(); ++s) {
      std::vector<std::string>& row = g.cells[static_cast<std::size_t>(s) + 1];
      if (v.worn[static_cast<std::size_t>(s)].present) row[0] = WornSlotName(s);
      ItemCells(row, v.worn[static_cast<std::size_t>(s)]);
    }
    Form().MarkChanged("GridUserItem");
    FillList("GridBagItem", v.bag);
    FillList("GridStorageItem", v.storage);
  }

  void ButtonKickClick() {
    if (!m_live) return;
    switch (KickOnlineObject(m_seams.world, m_ident)) {
      case TWorldResult::NoAnswer: Fail(503, kWorldNoAnswer); return;
      case TWorldResult::Gone: GoneOffline(); return;
      case TWorldResult::Done: break;
    }
    LogWrite("ButtonKick", m_view.name, "kicked", "done");
    // Disabled until the form is opened again. m_live stays true here; a later tick finds the
    // object gone and sets the offline status.
    Form().SetEnabled("ButtonKick", false);
  }

  // Collects only what differs from m_shown, sends it in one call, logs each change and then shows
  // the state that came back. A call without changes is still sent and refreshes the page.
  void ButtonSaveClick() {
    if (!m_live) return;
    TForm& f = Form();
    TPlayerInfoSave save;
    std::vector<std::pair<std::string, std::string>> changed;  // control, new value
    std::map<std::string, std::int32_t> moneyOf;                  // a changed currency edit's id
    for (const TNumberEdit& n : kNumbers) {
      const std::string& text = f.At(n.name).text;
      auto shownIt = m_shown.find(n.name);
      // The comparison is by text: a level shown as 50, changed to 51 and back to 50 is untouched,
      // while "050" counts as a change.
      if (shownIt != m_shown.end() && shownIt->second == text) continue;  // untouched
      // This test and the next stand before ReadNumber: the amount box is blank until a currency
      // is chosen, and a blank would otherwise be refused and stop the save.
      if (n.money == -1 && SelectedMoneyId() < 0) continue;               // no money type chosen
      if (!m_view.isPlayer && (n.money != 0 || std::string(n.name) == "EditBonusPoint")) continue;  // a hero
      std::int64_t v = 0;
      if (!ReadNumber(text, n.max, v)) {
        // Nothing has been sent yet, so one bad number stops the whole save and not just its own
        // field.
        f.ShowMessage("错误信息", "输入数据不正确！！！");
        return;
      }
      // The text has passed ReadNumber, so the stoll for the currency box further down cannot
      // throw.
      changed.emplace_back(n.name, text);
      const std::string name = n.name;
      if (name == "EditLevel")
        save.level = static_cast<std::int32_t>(v);
      else if (name == "EditPKPoint")
        save.pkPoint = static_cast<std::int32_t>(v);
      else if (name == "EditBonusPoint")
        save.bonusPoint = static_cast<std::int32_t>(v);
      else if (n.money > 0)
        save.money[n.money] = v;
      // Remembers which currency each changed edit stood for, so that a refusal, reported by
      // currency id, can be traced back to the edit. Two edits may map to the same id.
      if (n.money != 0) moneyOf[name] = n.money > 0 ? n.money : SelectedMoneyId();
    }
    // The money-type box last: it wins over the six for the same currency.
    for (const auto& [name, text] : changed)
      if (name == "EditCBGold") save.money[SelectedMoneyId()] = std::stoll(text);
    for (const char* c : kChecks) {
      if (!m_view.isPlayer) break;  // a hero: level and PK points only
      const bool on = f.At(c).value != 0;
      if (m_shown[c] == (on ? "1" : "0")) continue;
      changed.emplace_back(c, on ? "1" : "0");
      const std::string name = c;
      if (name == "CheckBoxGameMaster")
        save.gm = on;
      else if (name == "CheckBoxSuperMan")
        save.superMan = on;
      else
        save.observer = on;
    }
    TPlayerInfoView after;
    switch (SavePlayerInfo(m_seams.world, m_ident, save, &after)) {
      case TWorldResult::NoAnswer: Fail(503, kWorldNoAnswer); return;
      case TWorldResult::Gone: GoneOffline(); return;
      case TWorldResult::Done: break;
    }
    if (after.ghost) {
      GoneOffline();
      return;
    }
    // A currency the player refused (no such currency, past its limit) is
    // not saved: said so, in the log and to the operator.
    std::string refusedNames;
    for (const auto& [name, text] : changed) {
      auto m = moneyOf.find(name);
      const bool refused = m != moneyOf.end() && std::find(after.moneyRefused.begin(), after.moneyRefused.end(),
                                                           m->second) != after.moneyRefused.end();
      // The old value is still in m_shown at this point; Fill(after) replaces it, so logging has
      // to come first.
      LogWrite(name, m_shown[name], text, (refused ? "refused for " : "saved for ") + m_view.name);
      if (!refused) continue;
      // The amount box has no caption of its own, so the chosen currency's name stands in for it.
      // Trailing colons and blanks are cut: "金币数:" is reported as "金币数".
      std::string caption = f.At(name).caption;
      if (caption.empty() && f.At("cbbMoneyType").value >= 0)
        caption = f.At("cbbMoneyType").items[static_cast<std::size_t>(f.At("cbbMoneyType").value)];
      while (!caption.empty() && (caption.back() == ':' || caption.back() == ' ')) caption.pop_back();
      refusedNames += (refusedNames.empty() ? "" : "、") + caption;
    }
    // Shows the amounts in the returned copy, also for refused currencies, and makes them the
    // baseline, so pressing save again does not resend the same changes.
    Fill(after);
    if (!refusedNames.empty()) {
      f.ShowMessage("错误信息", "货币修改被拒绝：" + refusedNames + "。其余人物数据已保存。");
      return;
    }
    f.ShowMessage("提示信息", "人物数据已保存。");
  }

  TMonitorSeams m_seams;
  TObjNodeInfor m_ident;
  bool m_live = false;
  // The last copy given to Fill; saving reads from it whether the target is a player, and the log
  // takes the name from it.
  TPlayerInfoView m_view;
  std::map<std::string, std::string> m_shown;
  // Runs parallel to the items of cbbMoneyType: entry i is the id of item i, so the two must be
  // replaced together.
  std::vector<std::int32_t> m_moneyIds;
};

}  // namespace

std::unique_ptr<IAdminForm> MakeHumanInfoForm(TMonitorSeams seams) {
  return std::make_unique<THumanInfoForm>(std::move(seams));
}

}  // namespace quarn
