// "在线人物": the online player monitor. A snapshot of rows copied on the
// world threads, sorted by one of eight keys, searched by name, emptied 30
// s after it was taken; "人物信息" looks the name up on the world threads
// and hands the object's identity to the player info form.
#include <algorithm>
#include <mutex>

#include "admin/monitor/MonitorForms.h"
#include "foundation/FileUtil.h"

namespace quarn {

namespace {

constexpr int kCols = 16;
constexpr const char* kHeader[kCols] = {"序号", "人物名称", "性别", "职业", "等级",   "地图", "座标", "登录帐号",
                                        "UserID", "登录IP", "权限", "所在地区", "",     "",     "",     "类别"};

// Guards the one slot behind TargetSlot(), which SetInfoTarget() writes and InfoTarget() copies
// out. TargetSlot() takes no lock itself, so a caller must hold this mutex for as long as it uses
// the reference.
std::mutex g_targetMu;
TInfoTarget& TargetSlot() {
  static TInfoTarget t;
  return t;
}

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Strips bytes up to and including the space, control characters too. The cast to unsigned
// matters: where char is signed, the bytes of Chinese text are negative and would be cut as
// blanks. Text of blanks alone gives "".
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

class TOnlineHumanForm final : public IAdminForm {
 public:
  explicit TOnlineHumanForm(TMonitorSeams seams) : IAdminForm("players", "在线人物"), m_seams(std::move(seams)) {
    FormCreate();
  }

  void Open() override {
    // The life of the rows counts from the request, not from the answer. When the world does not
    // answer, the old rows stay and get a new life as well.
    m_dwTimeOutTick = GetTickCount64();
    if (GetOnlineList()) RefGridSession();
  }
  int TimerMs() const override { return kMonitorTimerMs; }
  void OnTimer() override {
    // The test for an empty list keeps the timer from redrawing the grid at each tick once the
    // rows are gone. The caption keeps the count of the last snapshot.
    if (TickSince(GetTickCount64(), m_dwTimeOutTick) > kOnlineSnapshotLifeMs && !m_list.empty()) {
      m_list.clear();
      RefGridSession();
    }
  }

 private:
  // A row with its sort key. The key starts as the name and is replaced by SortOnlineList().
  struct TEntry {
    std::string key;
    TMonitorRow row;
  };

  void FormCreate() {
    TForm& f = Form();
    f.Add({.name = "LabelCaption", .kind = TCtlKind::Label, .caption = "在线人物"});
    TControl grid{.name = "GridHuman", .kind = TCtlKind::Grid};
    grid.cells.assign(2, std::vector<std::string>(kCols));
    for (int k = 0; k < kCols; ++k) grid.cells[0][static_cast<std::size_t>(k)] = kHeader[k];
    // The grid's value is the selected row, with the header as row 0; so 1 is the first row of
    // data, still blank here.
    grid.value = 1;
    grid.onDblClick = [this] { ShowHumanInfo(); };
    f.Add(std::move(grid));
    // The panel behind the grid: its text shows only while the grid is
    // hidden, which on the page it never is (the grid is drawn at once).
    f.Add({.name = "PanelStatus", .kind = TCtlKind::Label, .caption = "正在读取数据..."}).visible = false;
    f.Add({.name = "ButtonRefGrid", .kind = TCtlKind::Button, .caption = "刷新(&R)"}).onClick = [this] {
      ButtonRefGridClick();
    };
    TControl sort{.name = "ComboBoxSort", .kind = TCtlKind::Combo, .caption = "排序:"};
    sort.items = {"名称", "性别", "职业", "等级", "地图", "IP", "权限", "所在地区"};
    sort.value = -1;
    sort.onChange = [this] { ComboBoxSortClick(); };
    f.Add(std::move(sort));
    f.Add({.name = "EditSearchName", .kind = TCtlKind::Edit});
    f.Add({.name = "ButtonSearch", .kind = TCtlKind::Button, .caption = "搜索(&S)"}).onClick = [this] {
      ButtonSearchClick();
    };
    f.Add({.name = "ButtonView", .kind = TCtlKind::Button, .caption = "人物信息(&V)"}).onClick = [this] {
      ShowHumanInfo();
    };
    // The list holds either players or heroes, so switching the box needs a new snapshot, not a
    // redraw.
    f.Add({.name = "CheckBoxShowHero", .kind = TCtlKind::Check, .caption = "显示英雄"}).onChange = [this] {
      ButtonRefGridClick();
    };
    f.Add({.name = "Button1", .kind = TCtlKind::Button, .caption = "踢出所有假人"}).onClick = [this] {
      Button1Click();
    };
  }

  bool ShowHero() { return Form().At("CheckBoxShowHero").value != 0; }

  // A new snapshot; false (503, the old one kept) when the world did not answer.
  bool GetOnlineList() {
    TMonitorSnapshot s = TakeOnlineSnapshot(m_seams.world, ShowHero());
    if (!s.answered) {
      Fail(503, kWorldNoAnswer);
      return false;
    }
    Form().At("LabelCaption").caption = "在线人物 [" + std::to_string(s.count) + "]";
    Form().MarkChanged("LabelCaption");
    m_list.clear();
    // The elements of a braced list are evaluated from left to right: the name is copied into the
    // key before the row is moved from.
    for (TMonitorRow& r : s.rows) m_list.push_back({r.name, std::move(r)});
    return true;
  }

  void RefGridSession() {
    TForm& f = Form();
    f.At("PanelStatus").caption = "Refreshing Grid...";
    f.MarkChanged("PanelStatus");
    TControl& g = f.At("GridHuman");
    // One blank row stays under the header when the list is empty: 0 entries give 2 grid rows, 3
    // entries give 4.
    g.cells.resize(std::max<std::size_t>(m_list.size(), 1) + 1);
    // Blanks what the last drawing left. Cells 11 to 13 are not filled below and stay empty.
    for (std::size_t r = 1; r < g.cells.size(); ++r) g.cells[r].assign(kCols, std::string());
    for (std::size_t i = 0; i < m_list.size(); ++i) {
      const TMonitorRow& x = m_list[i].row;
      std::vector<std::string>& c = g.cells[i + 1];
      // The number shown starts at 0 while the grid row starts at 1: entry 0 is shown as "0" in
      // row 1.
      c[0] = std::to_string(i);
      c[1] = x.name;
      c[2] = std::to_string(x.gender);
      c[3] = std::to_string(x.job);
      c[4] = std::to_string(x.level);
      c[5] = x.map;
      c[6] = std::to_string(x.x) + ":" + std::to_string(x.y);
      c[7] = x.account;
      c[8] = x.userId;
      c[9] = x.ip;
      c[10] = std::to_string(x.permission);
      c[14] = std::to_string(x.payment);
      c[15] = x.kind;
    }
    // Keeps the selection on an existing row when the list shrinks: with row 50 selected and 3
    // entries left, there are 4 grid rows and the selection moves to row 3.
    if (g.value < 1 || g.value >= static_cast<std::int64_t>(g.cells.size()))
      g.value = static_cast<std::int64_t>(g.cells.size()) - 1;
    f.MarkChanged("GridHuman");
  }

  void SortOnlineList(int nSort) {
    for (TEntry& e : m_list) {
      const TMonitorRow& r = e.row;
      switch (nSort) {
        case 0: e.key = r.name; break;
        case 1: e.key = std::to_string(r.gender); break;
        case 2: e.key = std::to_string(r.job); break;
        case 3: e.key = std::to_string(r.level); break;
        case 4: e.key = r.map; break;
        case 5: e.key = r.ip; break;
        case 6: e.key = std::to_string(r.permission); break;
        default: e.key.clear(); break;  // no region is kept: the snapshot's order stays
      }
      e.key = AsciiLower(std::move(e.key));
    }
    // Text keys, letter case ignored: level "10" sorts before "9".
    std::stable_sort(m_list.begin(), m_list.end(), [](const TEntry& a, const TEntry& b) { return a.key < b.key; });
  }

  // The rows come in the snapshot's order; the key chosen in the sort box is applied only by
  // ComboBoxSortClick().
  void ButtonRefGridClick() {
    m_dwTimeOutTick = GetTickCount64();
    if (GetOnlineList()) RefGridSession();
  }

  void ComboBoxSortClick() {
    const std::int64_t idx = Form().At("ComboBoxSort").value;
    if (idx < 0) return;
    m_dwTimeOutTick = GetTickCount64();
    // Sorting works on a fresh snapshot, not on the rows shown. Without an answer the grid and its
    // order stay as they were.
    if (!GetOnlineList()) return;
    SortOnlineList(static_cast<int>(idx));
    RefGridSession();
  }

  void ButtonSearchClick() {
    TForm& f = Form();
    const std::string name = Trim(f.At("EditSearchName").text);
    if (name.empty()) {
      f.ShowError("请选择一个排序条件!");
      return;
    }
    // Looks only through the rows held here and asks no world thread. The first match in the
    // current order is selected, entry i being grid row i + 1; after the timer has emptied the
    // list nothing is found.
    for (std::size_t i = 0; i < m_list.size(); ++i)
      if (SameTextAscii(m_list[i].row.name, name)) {
        f.At("GridHuman").value = static_cast<std::int64_t>(i + 1);
        f.MarkChanged("GridHuman");
        return;
      }
    f.ShowMessage("提示信息", "此人物无法找到..");
  }

  void ShowHumanInfo() {
    TForm& f = Form();
    const TControl& g = f.At("GridHuman");
    // Grid row 1 is entry 0. The header gives -1, and the blank row of an empty list gives 0,
    // which is not below the size 0; both are refused before the cell is read.
    const std::int64_t idx = g.value - 1;
    if (idx < 0 || idx >= static_cast<std::int64_t>(m_list.size())) {
      f.ShowMessage("提示信息", "请先选择一个要查看的人物！！！");
      return;
    }
    // The name as the cell holds it (the administrator may have edited it).
    const std::string name = g.cells[static_cast<std::size_t>(g.value)][1];
    const bool hero = ShowHero();
    TMonitorFind found = FindOnlineByName(m_seams.world, name, hero);
    // A hit counts even if some thread did not answer in time. Only a miss without all answers is
    // a 503, because the object may live on the silent thread.
    if (!found.answered && !found.found) {
      Fail(503, kWorldNoAnswer);
      return;
    }
    if (!found.found) {
      f.ShowMessage("提示信息", "此人物已经不在线！！！");
      return;
    }
    // The target is set before the player info form is asked for, so that the form finds this
    // object and not the one viewed before. The name comes from the row found, not from the cell.
    SetInfoTarget({found.row.ident, found.row.name, hero});
    AskOpen("playerinfo");
  }

  void Button1Click() {
    if (m_seams.kickDummies) m_seams.kickDummies();
    LogWrite("Button1", "", "kick every dummy player", "done");
    // Draws the held rows again without a new snapshot, so this redraw does not show who has left.
    RefGridSession();
  }

  TMonitorSeams m_seams;
  // Entry i is shown in grid row i + 1, and the search and the info button rely on it. Whoever
  // changes or reorders the list must call RefGridSession() before the handler ends.
  std::vector<TEntry> m_list;
  Tick m_dwTimeOutTick = 0;
};

}  // namespace

void SetInfoTarget(const TInfoTarget& t) {
  std::lock_guard<std::mutex> g(g_targetMu);
  TargetSlot() = t;
}

// Returns a copy made under the lock, so the caller can use it while another target is being set.
TInfoTarget InfoTarget() {
  std::lock_guard<std::mutex> g(g_targetMu);
  return TargetSlot();
}

std::unique_ptr<IAdminForm> MakeOnlineHumanForm(TMonitorSeams seams) {
  return std::make_unique<TOnlineHumanForm>(std::move(seams));
}

}  // namespace quarn
