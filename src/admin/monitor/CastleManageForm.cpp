// "城堡管理": the castle's list row, its state, its defence units and its
// map settings. Every read and the save run as one task on the castle
// map's world thread, under the castle's lock, taken once.
#include <mutex>

#include "admin/monitor/MonitorForms.h"
#include "foundation/ThreadPool.h"
#include "social/castle/UserCastle.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"

namespace quarn {

namespace {

constexpr const char* kCastleSavedOnce = "本次打开只能保存一次: 再次修改请关闭并重新打开城堡管理.";


struct TCastleUnitRow {
  std::string name, pos, hp, door;
};

struct TCastleCopy {
  std::string configDir, name, guild;
  std::int32_t gold = 0, income = 0;
  std::vector<TCastleUnitRow> units;  // gate, three walls, 12 archers, 4 guards
  std::string palace, home, secret;
  std::int32_t homeX = 0, homeY = 0;
};

TCastleUnitRow UnitRow(const TUserCastle& c, const TObjUnit& u, bool gate) {
  TCastleUnitRow r;
  TBaseObject* o = u.BaseObject;
  if (ValidCret(o)) {
    r.name = o->m_sCharName;
    r.pos = std::to_string(o->m_nCurrX) + ":" + std::to_string(o->m_nCurrY);
    r.hp = std::to_string(o->Abil().GetHP()) + "/" + std::to_string(o->Abil().GetMaxHP());
    if (gate) r.door = o->m_boDeath ? "损坏" : (c.m_DoorStatus && c.m_DoorStatus->boOpened ? "开启" : "关闭");
  } else {
    r.name = u.sName;
    r.pos = std::to_string(u.nX) + ":" + std::to_string(u.nY);
    r.hp = "0/0";
  }
  return r;
}

// A map name as typed: no control characters, no line breaks.
bool PlainMapText(const std::string& s) {
  for (unsigned char ch : s)
    if (ch < 0x20 || ch == 0x7F) return false;
  return true;
}

class TCastleManageForm final : public IAdminForm {
 public:
  explicit TCastleManageForm(TMonitorSeams seams) : IAdminForm("castle", "城堡管理"), m_seams(std::move(seams)) {
    FormCreate();
  }

  // The castle's details show at once: the one castle is the list's
  // current row from the opening. A Save before the details were shown
  // would write the empty boxes into the castle's map settings.
  void Open() override {
    TForm& f = Form();
    TControl& g = f.At("ListViewCastle");
    g.cells.resize(1);
    g.value = 0;
    f.MarkChanged("ListViewCastle");
    m_shown = false;
    f.SetEnabled("Button1", false);
    f.At("LabelSaveOnce").visible = false;
    f.MarkChanged("LabelSaveOnce");
    RefCastleList();
    if (f.At("ListViewCastle").cells.size() > 1) {
      f.At("ListViewCastle").value = 1;
      RefCastleInfo();
    }
  }

 private:
  void FormCreate() {
    TForm& f = Form();
    TControl list{.name = "ListViewCastle", .kind = TCtlKind::Grid, .caption = "城堡列表"};
    list.cells = {{"序号", "编号", "名称"}};
    list.readOnly = true;
    list.onSelect = [this] { ListViewCastleClick(); };
    f.Add(std::move(list));
    TControl pc{.name = "PageControlCastle", .kind = TCtlKind::PageControl, .caption = "城堡信息"};
    pc.items = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
    f.Add(std::move(pc));
    f.Add({.name = "TabSheet1", .kind = TCtlKind::Page, .parent = "PageControlCastle", .caption = "基本状态"});
    f.Add({.name = "TabSheet2", .kind = TCtlKind::Page, .parent = "PageControlCastle", .caption = "守卫状态"});
    f.Add({.name = "TabSheet3", .kind = TCtlKind::Page, .parent = "PageControlCastle", .caption = "设置"});
    f.Add({.name = "TabSheet4", .kind = TCtlKind::Page, .parent = "PageControlCastle", .caption = "申请攻城"});
    // Nothing of 基本状态 is saved, and its Save, the siege buttons, the
    // castle and guild names of 设置 do nothing: they show greyed, so that
    // no edit of them looks as if it were kept.
    f.Add({.name = "EditOwenGuildName", .kind = TCtlKind::Edit, .parent = "TabSheet1", .caption = "所属行会:"}).enabled =
        false;
    for (auto [n, c] : {std::pair{"EditTotalGold", "资金总数:"}, {"EditTodayIncome", "当天收入:"},
                        {"EditTechLevel", "等级:"}, {"EditPower", "能源:"}}) {
      TControl& s = f.Add({.name = n, .kind = TCtlKind::Spin, .parent = "TabSheet1", .caption = c});
      s.min = 0;
      s.max = 2000000000;
      s.enabled = false;
    }
    f.Add({.name = "Button6", .kind = TCtlKind::Button, .parent = "TabSheet1", .caption = "保存(&S)"}).enabled = false;
    TControl guard{.name = "ListViewGuard", .kind = TCtlKind::Grid, .parent = "TabSheet2"};
    guard.cells = {{"序号", "名称", "座标", "血量", "城门状态"}};
    guard.readOnly = true;
    f.Add(std::move(guard));
    f.Add({.name = "ButtonRefresh", .kind = TCtlKind::Button, .parent = "TabSheet2", .caption = "刷新(&R)"})
        .onClick = [this] { RefCastleInfo(); };
    f.Add({.name = "edtPalace", .kind = TCtlKind::Edit, .parent = "TabSheet3", .caption = "皇宫地图:"});
    f.Add({.name = "edtHomeMap", .kind = TCtlKind::Edit, .parent = "TabSheet3", .caption = "回城地图:"});
    f.Add({.name = "seNomeX", .kind = TCtlKind::Spin, .parent = "TabSheet3", .caption = "回城座标:"});
    f.Add({.name = "seNomeY", .kind = TCtlKind::Spin, .parent = "TabSheet3"});
    f.Add({.name = "edtTunnelMap", .kind = TCtlKind::Edit, .parent = "TabSheet3", .caption = "密道地图:"});
    f.Add({.name = "Edit4", .kind = TCtlKind::Edit, .parent = "TabSheet3", .caption = "城堡名称:"}).enabled = false;
    f.Add({.name = "Edit5", .kind = TCtlKind::Edit, .parent = "TabSheet3", .caption = "所属行会:"}).enabled = false;
    f.Add({.name = "Button1", .kind = TCtlKind::Button, .parent = "TabSheet3", .caption = "保存(&S)"}).onClick =
        [this] { Button1Click(); };
    // After its one save the page says why 保存 stays off.
    f.Add({.name = "LabelSaveOnce", .kind = TCtlKind::Label, .parent = "TabSheet3", .caption = kCastleSavedOnce})
        .visible = false;
    TControl siege{.name = "Gridactcastle", .kind = TCtlKind::Grid, .parent = "TabSheet4"};
    siege.cells.assign(9, std::vector<std::string>(3));
    siege.readOnly = true;
    f.Add(std::move(siege));
    for (auto [n, c] : {std::pair{"Button2", "增加(&A)"}, {"Button3", "编辑(&E)"}, {"Button4", "删除(&D)"},
                        {"Button5", "刷新(&R)"}})
      f.Add({.name = n, .kind = TCtlKind::Button, .parent = "TabSheet4", .caption = c}).enabled = false;
  }

  // Runs f with the castle on its map's world thread, under its lock.
  bool OnCastle(const std::function<void(TUserCastle&)>& f) {
    TUserCastle* c = m_seams.castle ? m_seams.castle() : nullptr;
    if (!c) return true;  // no castle: nothing to do
    IEnvirThread* t = c->m_MapCastle ? c->m_MapCastle->m_ehr : nullptr;
    TThreadPool* pool = t ? t->WorkerPool() : nullptr;
    auto task = [this, c, &f](std::size_t) {
      if ((m_seams.castle ? m_seams.castle() : nullptr) != c) return;  // replaced meanwhile
      std::lock_guard<std::recursive_mutex> g(c->m_Lock);
      f(*c);
    };
    if (!pool) {  // no world thread runs the castle
      task(0);
      return true;
    }
    return AskAndWait(
        1, [pool](std::size_t, std::function<void()> call) { pool->Async(std::move(call)); }, task,
        m_seams.world.Wait());
  }

  void RefCastleList() {
    TForm& f = Form();
    f.At("Gridactcastle").cells[0] = {"序号", "行会名称", "攻城时间"};
    f.MarkChanged("Gridactcastle");
    bool have = false;
    std::string dir, name;
    if (!OnCastle([&](TUserCastle& c) {
          have = true;
          dir = c.m_sConfigDir;
          name = c.m_sName;
        })) {
      Fail(503, kWorldNoAnswer);
      return;
    }
    if (!have) return;
    TControl& g = f.At("ListViewCastle");
    g.cells = {{"序号", "编号", "名称"}, {"0", dir, name}};
    f.MarkChanged("ListViewCastle");
  }

  void ListViewCastleClick() {
    if (Form().At("ListViewCastle").value >= 1) RefCastleInfo();
  }

  void RefCastleInfo() {
    TCastleCopy x;
    bool have = false;
    if (!OnCastle([&](TUserCastle& c) {
          have = true;
          x.configDir = c.m_sConfigDir;
          x.name = c.m_sName;
          x.guild = c.m_MasterGuild ? c.m_MasterGuild->GuildName() : std::string();
          x.gold = c.m_nTotalGold;
          x.income = c.m_nTodayIncome;
          x.units.push_back(UnitRow(c, c.m_MainDoor, true));
          x.units.push_back(UnitRow(c, c.m_LeftWall, false));
          x.units.push_back(UnitRow(c, c.m_CenterWall, false));
          x.units.push_back(UnitRow(c, c.m_RightWall, false));
          for (const TObjUnit& u : c.m_Archer) x.units.push_back(UnitRow(c, u, false));
          for (const TObjUnit& u : c.m_Guard) x.units.push_back(UnitRow(c, u, false));
          x.palace = c.m_sPalaceMap;
          x.home = c.m_sHomeMap;
          x.secret = c.m_sSecretMap;
          x.homeX = c.m_nHomeX;
          x.homeY = c.m_nHomeY;
        })) {
      Fail(503, kWorldNoAnswer);
      return;
    }
    if (!have) return;
    TForm& f = Form();
    f.SetText("EditOwenGuildName", x.guild);
    f.SetValue("EditTotalGold", x.gold);
    f.SetValue("EditTodayIncome", x.income);
    TControl& g = f.At("ListViewGuard");
    g.cells.resize(1);
    for (std::size_t i = 0; i < x.units.size(); ++i) {
      const TCastleUnitRow& u = x.units[i];
      g.cells.push_back({std::to_string(i), u.name, u.pos, u.hp, u.door});
    }
    f.MarkChanged("ListViewGuard");
    f.SetText("edtPalace", x.palace);
    f.SetText("edtHomeMap", x.home);
    f.SetValue("seNomeX", x.homeX);
    f.SetValue("seNomeY", x.homeY);
    f.SetText("edtTunnelMap", x.secret);
    m_written = Settings();
    // The Save of 设置 writes what the page shows now; once pressed it
    // stays off until the form is opened again.
    if (!m_shown) {
      m_shown = true;
      f.SetEnabled("Button1", true);
    }
  }

  void Button1Click() {
    TForm& f = Form();
    if (!m_shown) return;  // nothing of the castle was shown: nothing to write
    const std::string palace = f.At("edtPalace").text, home = f.At("edtHomeMap").text,
                      secret = f.At("edtTunnelMap").text;
    const auto x = static_cast<std::int32_t>(f.At("seNomeX").value), y = static_cast<std::int32_t>(f.At("seNomeY").value);
    if (!PlainMapText(palace) || !PlainMapText(home) || !PlainMapText(secret)) {
      f.ShowError("地图名称不能包含控制字符或换行！");
      return;
    }
    std::string before;
    bool have = false;
    if (!OnCastle([&](TUserCastle& c) {
          have = true;
          before = c.m_sPalaceMap + "," + c.m_sHomeMap + "," + std::to_string(c.m_nHomeX) + "," +
                   std::to_string(c.m_nHomeY) + "," + c.m_sSecretMap;
          c.m_sPalaceMap = palace;
          c.m_sHomeMap = home;
          c.m_nHomeX = x;
          c.m_nHomeY = y;
          c.m_sSecretMap = secret;
          c.Save();
        })) {
      Fail(503, kWorldNoAnswer);
      return;
    }
    if (!have) return;
    LogWrite("Button1", before,
             palace + "," + home + "," + std::to_string(x) + "," + std::to_string(y) + "," + secret, "saved");
    f.SetEnabled("Button1", false);
    m_written = Settings();
    f.At("LabelSaveOnce").visible = true;
    f.MarkChanged("LabelSaveOnce");
    Say(std::string("已保存. ") + kCastleSavedOnce);
  }

 public:
  // The page's map settings differ from what the castle holds as last shown
  // or saved: after the one save of an opening such an edit cannot be
  // saved, and the page warns before it is left.
  bool Unsaved() override { return m_shown && Settings() != m_written; }

 private:
  std::string Settings() {
    TForm& f = Form();
    return f.At("edtPalace").text + '\n' + f.At("edtHomeMap").text + '\n' + std::to_string(f.At("seNomeX").value) +
           '\n' + std::to_string(f.At("seNomeY").value) + '\n' + f.At("edtTunnelMap").text;
  }

  TMonitorSeams m_seams;
  bool m_shown = false;  // the castle's map settings are on 设置
  std::string m_written;  // the map settings as last shown or saved
};

}  // namespace

std::unique_ptr<IAdminForm> MakeCastleManageForm(TMonitorSeams seams) {
  return std::make_unique<TCastleManageForm>(std::move(seams));
}

}  // namespace quarn
