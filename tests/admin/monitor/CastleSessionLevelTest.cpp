// The castle form on the castle map's world thread, the session view's
// masked copy and the level preview that never enters the world.
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "MonitorKit.h"
#include "engine/session/SessionList.h"
#include "engine/user/UserEngine.h"
#include "social/castle/UserCastle.h"
#include "support/TempDir.h"
#include "world/abil/AbilSources.h"
#include "world/maps/Envir.h"

namespace quarn::test {
namespace {

// Drives three admin forms through their controls. The castle form works on a real castle whose
// map belongs to world thread one, so the tests change and read the castle's fields with calls run
// on that thread and compare them with the boxes, the grids and the written file. The session view
// gets its rows as a copy of a session list. The level view recalculates from a two-row level
// table that its fixture installs for the whole process. In each case the seams are filled before
// the form is made, and a request is begun before the form is opened.
class CastleForm : public MonitorTest {
 protected:
  // The base SetUp comes first because the map, the threads and the seams used here are its own.
  // The castle is filled straight from the test thread, before the form can reach it.
  void SetUp() override {
    MonitorTest::SetUp();
    castle = std::make_unique<TUserCastle>(TCastleHost{}, dir.path().string());
    castle->m_sName = "KorvathCastle";
    castle->m_MapCastle = mapA.get();
    castle->m_DoorStatus = &door;
    castle->m_nTotalGold = 1234;
    castle->m_nTodayIncome = 56;
    gate = Stand(one, mapA.get(), "MainGate", 1, Kind::Player, 20, 21);
    // The gate already stands on world thread one, so its hit points are set there. The guard grid
    // shows them as 70/100.
    OnOwn(gate, [&] {
      gate->Abil().SetHp(70);
      gate->Abil().SetMaxHp(100);
    });
    castle->m_MainDoor.BaseObject = gate;
    castle->m_LeftWall = {.nX = 5, .nY = 6, .sName = "LeftWall"};
    // Position 11 is the twelfth archer. The grid lists the gate and three walls as 0 to 3, so
    // this archer is number 4 + 11 = 15 and Guard4, at position 3 after twelve archers, is 16 + 3
    // = 19.
    castle->m_Archer[11] = {.nX = 7, .nY = 8, .sName = "Archer12"};
    castle->m_Guard[3] = {.nX = 9, .nY = 10, .sName = "Guard4"};
    seams.castle = [this] { return castle.get(); };
    form = MakeCastleManageForm(seams);
    form->BeginRequest("tester");
    form->Open();
  }
  // The form goes first because its seam hands out the castle, then the castle because it points
  // at the map and the gate. Left to the fixture's destructor, both would outlive the base
  // TearDown.
  void TearDown() override {
    form.reset();
    castle.reset();
    MonitorTest::TearDown();
  }
  // Sets the current row and runs the list's handler by hand. Row 0 holds the headings, so 1 is
  // the castle.
  void ClickRow() {
    form->BeginRequest("tester");
    TControl& list = form->Form().At("ListViewCastle");
    list.value = 1;
    list.onSelect();
  }
  // Row 0 holds the headings, so row n carries the number n - 1. A row that does not exist throws
  // instead of reading past the grid.
  std::vector<std::string> GuardRow(std::size_t row) { return Ctl(*form, "ListViewGuard").cells.at(row); }
  TempDir dir;
  // The castle keeps a plain pointer to this, so it is declared before the castle and is destroyed
  // after it.
  TDoorStatus door;
  std::unique_ptr<TUserCastle> castle;
  TPlayObject* gate = nullptr;
  std::unique_ptr<IAdminForm> form;
};

// The opening shows the castle's details at once (its row is the current
// one): a Save pressed before any click writes what the page shows, never
// empty boxes. The buttons that do nothing show greyed, the lists are read
// only.
TEST_F(CastleForm, OpeningShowsTheCastleAtOnceAndASaveRightAwayKeepsItsMaps) {
  EXPECT_EQ(Ctl(*form, "ListViewCastle").cells,
            (std::vector<std::vector<std::string>>{{"序号", "编号", "名称"}, {"0", "0", "KorvathCastle"}}));
  EXPECT_EQ(Ctl(*form, "ListViewCastle").value, 1);
  EXPECT_EQ(Ctl(*form, "Gridactcastle").cells[0], (std::vector<std::string>{"序号", "行会名称", "攻城时间"}));
  std::string home0, palace0, secret0;
  // The starting maps are copied on the castle's own thread. The later checks compare with these
  // copies and not with fixed names.
  RunOn(one, [&] {
    home0 = castle->m_sHomeMap;
    palace0 = castle->m_sPalaceMap;
    secret0 = castle->m_sSecretMap;
  });
  // With an empty home map, an empty box would pass the comparison below and prove nothing.
  ASSERT_FALSE(home0.empty());
  EXPECT_EQ(Ctl(*form, "edtPalace").text, palace0);
  EXPECT_EQ(Ctl(*form, "edtHomeMap").text, home0);
  EXPECT_EQ(Ctl(*form, "edtTunnelMap").text, secret0);
  for (const char* off : {"Button6", "Button2", "Button3", "Button4", "Button5", "EditTotalGold", "Edit4", "Edit5"})
    EXPECT_FALSE(Ctl(*form, off).enabled) << off;
  for (const char* grid : {"ListViewCastle", "ListViewGuard", "Gridactcastle"}) EXPECT_TRUE(Ctl(*form, grid).readOnly) << grid;
  std::int32_t homeY = 0;
  RunOn(one, [&] { homeY = castle->m_nHomeY; });
  EXPECT_EQ(Ctl(*form, "seNomeY").value, homeY);
  form->BeginRequest("tester");
  EXPECT_FALSE(form->Unsaved());
  // This is the one value changed before the save. The other four must come back from their boxes
  // exactly as the castle had them.
  form->Form().SetValue("seNomeX", 77);
  EXPECT_TRUE(form->Unsaved());
  EXPECT_FALSE(Ctl(*form, "LabelSaveOnce").visible);
  Press(*form, "Button1");
  // Saved once in this opening: 保存 stays off, and the page says so.
  EXPECT_EQ(form->Said(), "已保存. 本次打开只能保存一次: 再次修改请关闭并重新打开城堡管理.");
  EXPECT_FALSE(Ctl(*form, "Button1").enabled);
  EXPECT_TRUE(Ctl(*form, "LabelSaveOnce").visible);
  EXPECT_EQ(Ctl(*form, "LabelSaveOnce").caption, "本次打开只能保存一次: 再次修改请关闭并重新打开城堡管理.");
  EXPECT_FALSE(form->Unsaved());
  // A second edit cannot be saved: it is marked unsaved (the page warns
  // before it is left), and typed back it is not.
  form->Form().SetText("edtTunnelMap", "elsewhere");
  EXPECT_TRUE(form->Unsaved());
  // Typing the old text back clears the mark, so the form compares values and does not merely
  // remember that a box was touched.
  form->Form().SetText("edtTunnelMap", secret0);
  EXPECT_FALSE(form->Unsaved());
  std::string home, palace, secret;
  std::int32_t x = 0, y = 0;
  RunOn(one, [&] {
    home = castle->m_sHomeMap;
    palace = castle->m_sPalaceMap;
    secret = castle->m_sSecretMap;
    x = castle->m_nHomeX;
    y = castle->m_nHomeY;
  });
  EXPECT_EQ(home, home0);
  EXPECT_EQ(palace, palace0);
  EXPECT_EQ(secret, secret0);
  EXPECT_EQ(x, 77);
  EXPECT_EQ(y, homeY);
  const std::string text = dir.Read("0/KorvathW.txt");
  for (const std::string key : {"CastleHomeMap=" + home0, "CastlePlaceMap=" + palace0, "CastleSecretMap=" + secret0,
                                "CastleHomeY=" + std::to_string(homeY), std::string("CastleHomeX=77")})
    EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
}

// Without a castle nothing shows and Save stays off.
TEST_F(CastleForm, WithoutACastleSaveStaysOff) {
  // The fixture's form was made with a castle behind it, so a second form is made from the changed
  // seam.
  seams.castle = [] { return static_cast<TUserCastle*>(nullptr); };
  auto none = MakeCastleManageForm(seams);
  none->BeginRequest("tester");
  none->Open();
  // One row means the headings alone.
  EXPECT_EQ(Ctl(*none, "ListViewCastle").cells.size(), 1u);
  EXPECT_FALSE(Ctl(*none, "Button1").enabled);
}

TEST_F(CastleForm, ClickingTheRowFillsThePages) {
  ClickRow();
  EXPECT_EQ(Ctl(*form, "EditOwenGuildName").text, "") << "no owner";
  EXPECT_EQ(Ctl(*form, "EditTotalGold").value, 1234);
  EXPECT_EQ(Ctl(*form, "EditTodayIncome").value, 56);
  // The headings and twenty rows: one gate, three walls, twelve archers and four guards.
  ASSERT_EQ(Ctl(*form, "ListViewGuard").cells.size(), 21u);
  EXPECT_EQ(GuardRow(1), (std::vector<std::string>{"0", "MainGate", "20:21", "70/100", "关闭"}));
  EXPECT_EQ(GuardRow(2), (std::vector<std::string>{"1", "LeftWall", "5:6", "0/0", ""}));
  EXPECT_EQ(GuardRow(16), (std::vector<std::string>{"15", "Archer12", "7:8", "0/0", ""}));
  EXPECT_EQ(GuardRow(20), (std::vector<std::string>{"19", "Guard4", "9:10", "0/0", ""}));
  // The fixture sets no map names, so these are the ones the castle starts with.
  EXPECT_EQ(Ctl(*form, "edtPalace").text, "0150");
  EXPECT_EQ(Ctl(*form, "edtTunnelMap").text, "D701");
}

TEST_F(CastleForm, TheGateColumnFollowsItsCreatureAndTheDoor) {
  struct Case {
    bool open, dead, creature;
    const char* want;
  };
  // The cases fix the precedence: death wins over an open door, and without a creature the column
  // is blank although the door is open.
  const Case cases[] = {{false, false, true, "关闭"}, {true, false, true, "开启"}, {true, true, true, "损坏"},
                        {true, false, false, ""}};
  for (const Case& c : cases) {
    // The three values change in one call on the castle's thread, so the refresh that follows
    // finds them all set.
    OnOwn(gate, [&] {
      door.boOpened = c.open;
      gate->m_boDeath = c.dead;
      castle->m_MainDoor.BaseObject = c.creature ? gate : nullptr;
    });
    Press(*form, "ButtonRefresh");
    EXPECT_EQ(GuardRow(1)[4], c.want) << c.open << c.dead << c.creature;
  }
  OnOwn(gate, [&] { gate->m_boDeath = false; });
}

TEST_F(CastleForm, SaveWritesTheFiveAndTheFileOnceWhileAnotherThreadReadsTheHomePoint) {
  ClickRow();
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  // Thread two reads the home point as a dying player's return does.
  std::thread reader([&] {
    while (!stop.load())
      RunOn(two, [&] {
        // Thread two does not own the castle, so it holds the castle's lock while it reads the map
        // and the coordinate as one pair.
        std::lock_guard<std::recursive_mutex> g(castle->m_Lock);
        const std::string map = castle->m_sHomeMap;
        const std::int32_t x = castle->m_nHomeX;
        // Once the new map is seen, its X must be 41 already. Q9 with the old X would mean that a
        // reader got in between the two writes. Before the save any X passes.
        EXPECT_TRUE((map == "Q9" && x == 41) || map != "Q9") << map << " " << x;
        ++reads;
      });
  });
  Type(*form, "edtHomeMap", "Q9");
  form->BeginRequest("tester");
  form->Form().SetValue("seNomeX", 41);
  form->Form().SetValue("seNomeY", -7);  // no range
  Type(*form, "edtPalace", "P1");
  Type(*form, "edtTunnelMap", "S1");
  Type(*form, "Edit4", "Renamed");  // inert
  Press(*form, "Button1");
  // The flag must be set before the join, or the reader would loop for ever and the join would not
  // return.
  stop = true;
  reader.join();
  EXPECT_FALSE(Ctl(*form, "Button1").enabled) << "until the form is opened again";
  std::string home, palace, secret, name;
  std::int32_t x = 0, y = 0;
  RunOn(one, [&] {
    home = castle->m_sHomeMap;
    palace = castle->m_sPalaceMap;
    secret = castle->m_sSecretMap;
    name = castle->m_sName;
    x = castle->m_nHomeX;
    y = castle->m_nHomeY;
  });
  EXPECT_EQ(home, "Q9");
  EXPECT_EQ(x, 41);
  EXPECT_EQ(y, -7);
  EXPECT_EQ(palace, "P1");
  EXPECT_EQ(secret, "S1");
  EXPECT_EQ(name, "KorvathCastle");
  std::ifstream in(dir / "0/KorvathW.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("CastleHomeX=41"), std::string::npos) << text.str();
  // A new opening allows one more save.
  form->BeginRequest("tester");
  form->Open();
  EXPECT_TRUE(Ctl(*form, "Button1").enabled);
}

TEST_F(CastleForm, AMapLineBreakIsRefusedAndNothingChanges) {
  ClickRow();
  // The castle file is made of key=value lines, so this text would spread over two lines, the
  // second looking like a section heading.
  Type(*form, "edtHomeMap", "3\r\n[Setup]");
  Press(*form, "Button1");
  ASSERT_EQ(form->Form().Dialogs().size(), 1u);
  EXPECT_TRUE(Ctl(*form, "Button1").enabled);
  std::string home;
  RunOn(one, [&] { home = castle->m_sHomeMap; });
  EXPECT_NE(home, "3\r\n[Setup]");
  // The refusal comes before any writing: the file is not even created.
  EXPECT_FALSE(std::filesystem::exists(dir / "0/KorvathW.txt"));
}

TEST_F(CastleForm, ACastleThreadThatNeverAnswersGives503AndNothingChanges) {
  ClickRow();
  std::promise<void> release;
  std::shared_future<void> gateOpen = release.get_future().share();
  // The future is captured by value, so the waiting call holds its own share of the state. Thread
  // one stays inside this call until the promise is kept.
  one.Async([gateOpen] { gateOpen.wait(); });  // the castle's thread is busy
  // The wait is cut short so that the form gives up quickly while the thread is still blocked.
  waitMs = 20;
  Type(*form, "edtHomeMap", "9");
  Press(*form, "Button1");
  EXPECT_EQ(form->FailStatus(), 503);
  // The thread must be let go first: the read below runs on it too and could not finish while it
  // is blocked.
  release.set_value();
  std::string home;
  RunOn(one, [&] { home = castle->m_sHomeMap; });
  EXPECT_NE(home, "9");
}

// ---- the session view ----

TEST(SessionView, ShowsACopyWithTheSessionIdMaskedAndRedrawsOnlyOnRefresh) {
  TSessionList list;
  TMonitorSeams seams;
  seams.sessions = [&] { return list.Copy(); };
  auto form = MakeSessionViewForm(seams);
  form->BeginRequest("tester");
  form->Open();
  // An empty list shows the headings and one blank row.
  EXPECT_EQ(Ctl(*form, "GridSession").cells,
            (std::vector<std::vector<std::string>>{{"序号", "登录帐号", "登录地址", "会话ID号", "充值", "充值模式"},
                                                   {"", "", "", "", "", ""}}));
  EXPECT_FALSE(Ctl(*form, "PanelStatus").visible) << "the panel behind the grid never shows over it";
  // The session is added after the opening. The grid has to stay blank, since it was drawn from
  // the earlier copy.
  list.NewSession("acc1", "1.2.3.4", 987654, 2, 1);
  EXPECT_EQ(Ctl(*form, "GridSession").cells.size(), 2u);
  EXPECT_EQ(Ctl(*form, "GridSession").cells[1][1], "") << "only 刷新 redraws";
  Press(*form, "ButtonRefGrid");
  EXPECT_EQ(Ctl(*form, "GridSession").cells[1], (std::vector<std::string>{"0", "acc1", "1.2.3.4", "******", "2", "1"}));
}

// ---- the level view ----

// Two rows of the level table: what the level and the job give.
class TwoLevels final : public IAbilLevelTable {
 public:
  // The weights carry both the level and the job: level 40 with job 1 gives 400 + 1 = 401, so a
  // cell tells which row and which job were used.
  TwoLevels() {
    one.nLevel = 1;
    one.nExp = 100;
    forty.nLevel = 40;
    forty.nExp = 4000;
    for (int j = 0; j < 3; ++j) {
      one.Arrweight[j] = 10 + j;
      forty.Arrweight[j] = 400 + j;
    }
  }
  // Levels other than 1 and 40 give null. The pointers lead into this object, which therefore has
  // to outlive its use as the table.
  const TAbilLevelRow* FindLevel(std::int32_t n) const override {
    return n == 1 ? &one : n == 40 ? &forty : nullptr;
  }
  TAbilLevelRow one, forty;
};

class LevelView : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    SetAbilLevelTable(&table);
  }
  // The process-wide pointer is cleared while the table still exists; the table is a member and
  // dies with the fixture.
  void TearDown() override {
    SetAbilLevelTable(nullptr);
    MonitorTest::TearDown();
  }
  TwoLevels table;
};

TEST_F(LevelView, ThePreviewNeverEntersTheWorldAndItsLevelStaysAtLeastOne) {
  // An engine without players: its count must be 0 before and after the preview's recalculations.
  TUserEngine users(nullptr, nullptr);
  seams.findMap = [this](const std::string& name) { return name == "A" ? mapA.get() : nullptr; };
  auto form = MakeLevelViewForm(seams);
  form->BeginRequest("tester");
  form->Open();
  EXPECT_EQ(users.GetUserCount(), 0);
  auto cell = [&](std::size_t row) { return Ctl(*form, "GridHumanInfo").cells[row][1]; };
  EXPECT_EQ(Ctl(*form, "GridHumanInfo").cells[1][0], "经验值");
  EXPECT_EQ(cell(1), "100");
  EXPECT_EQ(cell(9), "10") << "背包 of a warrior at level 1";
  form->BeginRequest("tester");
  form->Form().SetValue("EditHumanLevel", 0);  // the down arrow at 1
  EXPECT_EQ(Ctl(*form, "EditHumanLevel").value, 1);
  form->Form().SetValue("EditHumanLevel", 40);
  EXPECT_EQ(cell(1), "4000") << "a new level recalculates";
  EXPECT_EQ(cell(9), "400");
  // The choice is the job's number, and it selects the weight within the level's row.
  form->Form().UserSelect("ComboBoxJob", 1);
  EXPECT_EQ(Ctl(*form, "EditHumanLevel").value, 40);
  EXPECT_EQ(cell(1), "4000") << "the job recalculates at the level shown";
  EXPECT_EQ(cell(9), "401") << "背包 of a wizard at level 40";
  form->Form().UserSelect("ComboBoxJob", 2);
  EXPECT_EQ(cell(9), "402") << "背包 of a taoist at level 40";
  EXPECT_EQ(users.GetUserCount(), 0);
  EXPECT_EQ(mapA->GetHumCount(), 0) << "never placed";
  form->Closed();
}

}  // namespace
}  // namespace quarn::test
