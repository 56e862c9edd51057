// The page "技能破防/魔法盾" of the skill form: adding, showing, removing
// and clearing break-defence rules (in force at once), the file the three
// save buttons write and the data loader reads back, boBreakShield written
// on change and saved by its own button, and the refused names.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "admin/console/AdminConsole.h"
#include "admin/skill/SkillConfigForm.h"
#include "config/ConfigStore.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "magic/skillcfg/SkillSideTables.h"
#include "script/loaders/FrmDB.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using json = nlohmann::json;

// A name of twelve characters: 24 bytes in the legacy code page.
const std::string kLongName = "十二个字的技能名称长长长";

class SkillBreakPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataConfig.Create(dir.path().string());
    SetProgramDir(dir.path());
    std::filesystem::create_directories(dir / "Envir");
    store = std::make_unique<TSkillCfgManager>((dir / "SkillConfig.conf").string());
    previousStore = g_SkillCfgManager.exchange(store.get());
    std::vector<std::unique_ptr<TMagic>> defs;
    const std::vector<std::string> names = {"火球术", "治愈术", "雷电术", kLongName, "坏,名字", " 前后空白 ",
                                            "坏 名字", "坏/名字", "坏\t名字", "坏\n名字",
                                            "坏\x7F名字"};
    for (std::size_t i = 0; i < names.size(); ++i) {
      auto m = std::make_unique<TMagic>();
      m->wMagicID = static_cast<std::uint16_t>(i + 1);
      m->sMagicName = names[i];
      defs.push_back(std::move(m));
    }
    ASSERT_TRUE(magics.Publish(std::move(defs)));
    previousMagics = ProcessMagicRegistry();
    SetProcessMagicRegistry(&magics);
    SkillSideTables().SkillDecAcDunList.Set(std::make_shared<TSkillDecAcDunList>());
  }
  void TearDown() override {
    SkillSideTables().SkillDecAcDunList.Set(std::make_shared<TSkillDecAcDunList>());
    SetProcessMagicRegistry(previousMagics);
    g_SkillCfgManager.store(previousStore);
    SetProgramDir({});
  }

  static TAmuletRefreshSeams NoRefresh() {
    TAmuletRefreshSeams s;
    s.threads = [] { return std::vector<IWorldThreadView*>{}; };
    s.forEachOwnPlayer = [](const std::function<void(IWorldPlayer*)>&) {};
    s.send = [](IWorldPlayer*) {};
    return s;
  }
  // The form opened on "技能破防/魔法盾".
  std::unique_ptr<TSkillConfigForm> OpenPage() {
    auto form = std::make_unique<TSkillConfigForm>(NoRefresh());
    form->Open();
    EXPECT_TRUE(form->Form().UserSelectPage("PageControlMag_Common", 2));
    EXPECT_EQ(form->Form().ActivePage("PageControlMag_Common"), "ts6");
    return form;
  }
  static std::shared_ptr<const TSkillDecAcDunList> Table() { return SkillSideTables().SkillDecAcDunList.Get(); }
  static std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const TSkillDecAcDunSlot& s : Table()->Slots()) keys.push_back(s.key);
    return keys;
  }
  std::vector<std::string> FileLines() const {
    std::vector<std::string> lines;
    EXPECT_EQ(LoadTextLines((dir / "Envir" / "SkillDecACDun.txt").string(), lines), TTextLoad::Ok);
    return lines;
  }
  bool FileExists() const { return std::filesystem::exists(dir / "Envir" / "SkillDecACDun.txt"); }
  static void Add(TForm& f, int magic) { f.UserDblClick("lstAllSkillList", magic); }

  test::TempDir dir;
  std::unique_ptr<TSkillCfgManager> store;
  TSkillCfgManager* previousStore = nullptr;
  TMagicRegistry magics;
  const TMagicRegistry* previousMagics = nullptr;
};

TEST_F(SkillBreakPageTest, PageLoadListsTheRulesAndEveryMagicAndWritesNothing) {
  auto t = std::make_shared<TSkillDecAcDunList>();
  t->Add("火球术", {.sName = "火球术", .bUse = true, .nPlayAcRate = 7, .nMonAcRate = 8, .nPlayDunRate = 9, .nMonDunRate = 10});
  t->Add("雷电术", {.sName = "雷电术", .nPlayAcRate = 1, .nMonAcRate = 2, .nPlayDunRate = 3, .nMonDunRate = 4});
  SkillSideTables().SkillDecAcDunList.Set(t);
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.boBreakShield = true; }));
  const TGameConfig* settings = g_DataConfig.Get();
  auto form = OpenPage();
  TForm& f = form->Form();
  // The rules from the last slot to the first; the first shown.
  EXPECT_EQ(f.At("lstCurrSkillList").items, (std::vector<std::string>{"雷电术", "火球术"}));
  EXPECT_EQ(f.At("lstCurrSkillList").value, 0);
  EXPECT_EQ(f.At("seEditHumBreakMac").value, 1);
  EXPECT_EQ(f.At("seEditMonBreakShield").value, 4);
  EXPECT_EQ(f.At("lstAllSkillList").items.size(), 11u);
  EXPECT_EQ(f.At("lstAllSkillList").items[0], "火球术");
  EXPECT_EQ(f.At("chkBreakShield").value, 1);
  EXPECT_FALSE(f.At("btnpdunSave").enabled);
  EXPECT_FALSE(form->boModValued);
  EXPECT_EQ(g_DataConfig.Get(), settings);
  EXPECT_EQ(Table(), t);
  EXPECT_FALSE(FileExists());
  // A click in the list of all magics shows the selected rule again,
  // dropping unsaved rates.
  f.UserSelect("lstCurrSkillList", 1);
  EXPECT_EQ(f.At("seEditHumBreakMac").value, 7);
  f.SetValue("seEditHumBreakMac", 50);
  f.UserSelect("lstAllSkillList", 2);
  EXPECT_EQ(f.At("seEditHumBreakMac").value, 7);
}

TEST_F(SkillBreakPageTest, AddPublishesANewRuleAtOnceWithoutWritingTheFile) {
  auto form = OpenPage();
  TForm& f = form->Form();
  Add(f, 1);
  const TSkillDecACDunInfo* d = Table()->Find("治愈术");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->sName, "治愈术");
  EXPECT_FALSE(d->bUse);
  EXPECT_EQ(d->nPlayAcRate, 100);
  EXPECT_EQ(d->nMonDunRate, 100);
  EXPECT_EQ(d->nHeroAcRate, 0);
  EXPECT_EQ(d->nHeroDunRate, 0);
  EXPECT_EQ(f.At("lstCurrSkillList").items, std::vector<std::string>{"治愈术"});
  EXPECT_EQ(f.At("lstCurrSkillList").value, 0);
  EXPECT_EQ(f.At("seEditMonBreakMac").value, 100);
  EXPECT_EQ(f.At("chkBreakMacShield").value, 0);
  EXPECT_TRUE(f.At("btnSaveBreakMacShield").enabled);
  EXPECT_FALSE(FileExists());
  // A listed name does nothing.
  auto before = Table();
  Add(f, 1);
  EXPECT_EQ(Table(), before);
  EXPECT_EQ(f.At("lstCurrSkillList").items.size(), 1u);
  // Blanks around a name are trimmed.
  Add(f, 5);
  EXPECT_NE(Table()->Find("前后空白"), nullptr);
}

// The reader splits lines at a space, "/", "," or a tab (and a line
// break ends a line): such a name is refused with an error box naming
// the character; so is one with any other control character (DEL too).
TEST_F(SkillBreakPageTest, ANameHoldingASeparatorIsRefused) {
  const struct {
    int magic;
    const char* named;
  } cases[] = {{4, "“,”"}, {6, "空格"}, {7, "“/”"}, {8, "制表符"}, {9, "控制字符"}, {10, "控制字符"}};
  auto form = OpenPage();
  TForm& f = form->Form();
  for (const auto& c : cases) {
    f.ClearDialogs();
    Add(f, c.magic);
    ASSERT_EQ(f.Dialogs().size(), 1u) << c.named;
    EXPECT_EQ(f.Dialogs()[0].caption, "错误信息");
    EXPECT_NE(f.Dialogs()[0].text.find(c.named), std::string::npos) << f.Dialogs()[0].text;
  }
  EXPECT_TRUE(f.At("lstCurrSkillList").items.empty());
  EXPECT_TRUE(Table()->empty());
}

// Editor -> file -> loader -> the same table: lines from the last slot to
// the first, the full name first, comment lines dropped, a use of 2 read
// as off.
TEST_F(SkillBreakPageTest, TheFileRoundTripsThroughTheLoader) {
  TFrmDB db{TFrmDBLinks{}};
  auto form = OpenPage();
  TForm& f = form->Form();
  Add(f, 0);  // A
  Add(f, 1);  // B
  Add(f, 3);  // C: twelve characters
  EXPECT_EQ(Keys(), (std::vector<std::string>{"火球术", "治愈术", kLongName}));
  EXPECT_EQ(Table()->Find(kLongName)->sName, "十二个字的技能名称长");  // 20 bytes kept
  // The shown rule (C) switched on with its player rate stepped down.
  f.SetChecked("chkBreakMacShield", true);
  f.SetValue("seEditHumBreakMac", 99);
  f.At("btnSaveBreakMacShield").onClick();
  EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
  EXPECT_FALSE(f.At("btnSaveBreakMacShield").enabled);
  EXPECT_EQ(form->Said(), "已保存");
  EXPECT_FALSE(form->boModValued);  // the whole list is in the file now
  EXPECT_EQ(FileLines(), (std::vector<std::string>{kLongName + ",1,99,100,0,100,100,0", "治愈术,0,100,100,0,100,100,0",
                                                   "火球术,0,100,100,0,100,100,0"}));
  const auto written = Table();
  ASSERT_TRUE(db.LoadSkillDecACDun());
  EXPECT_EQ(Keys(), (std::vector<std::string>{kLongName, "治愈术", "火球术"}));
  for (const TSkillDecAcDunSlot& s : written->Slots()) {
    const TSkillDecACDunInfo* r = Table()->Find(s.key);
    ASSERT_NE(r, nullptr) << s.key;
    EXPECT_EQ(r->sName, s.info.sName);
    EXPECT_EQ(r->bUse, s.info.bUse);
    EXPECT_EQ(r->nPlayAcRate, s.info.nPlayAcRate);
    EXPECT_EQ(r->nHeroDunRate, s.info.nHeroDunRate);
  }
  TSkillDecACDunInfo rule;
  EXPECT_TRUE(FindSkillDecAcDun(kLongName, rule));
  EXPECT_EQ(rule.nPlayAcRate, 99);

  // Read back, the slots run C, B, A: the next save writes A, B, C.
  // Removing C (slot 0) moves A into its slot: B, A are written A, B.
  form->Open();
  f.UserSelectPage("PageControlMag_Common", 2);
  EXPECT_EQ(f.At("lstCurrSkillList").items, (std::vector<std::string>{"火球术", "治愈术", kLongName}));
  f.UserSelect("lstCurrSkillList", 2);
  f.UserDblClick("lstCurrSkillList", 2);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"火球术", "治愈术"}));
  f.UserSelect("lstCurrSkillList", 0);
  f.SetValue("seEditMonBreakMac", 42);
  f.At("btnSaveBreakMacShield").onClick();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{"治愈术,0,100,100,0,100,100,0", "火球术,0,100,42,0,100,100,0"}));
  ASSERT_TRUE(db.LoadSkillDecACDun());
  EXPECT_EQ(Keys(), (std::vector<std::string>{"治愈术", "火球术"}));
}

// The entries take the places of the old entry lines; comments, blank
// lines and lines of separators alone stay where they are, and entries
// past the old ones follow at the end.
TEST_F(SkillBreakPageTest, CommentLinesStayAndAUseOfTwoIsWrittenBackAsZero) {
  TFrmDB db{TFrmDBLinks{}};
  ASSERT_TRUE(SaveTextLines((dir / "Envir" / "SkillDecACDun.txt").string(),
                            {";技能名称 是否开启", "雷电术,2,5,6,7,8,9,10", "", "火球术 1 1 2 3 4 5 6", " ; 注释", ", /"}));
  ASSERT_TRUE(db.LoadSkillDecACDun());
  TSkillDecACDunInfo rule;
  EXPECT_FALSE(FindSkillDecAcDun("雷电术", rule));  // 2 is not in force
  auto form = OpenPage();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("lstCurrSkillList").items, (std::vector<std::string>{"火球术", "雷电术"}));
  f.At("btnSaveBreakMacShield").onClick();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{";技能名称 是否开启", "火球术,1,1,2,3,4,5,6", "", "雷电术,0,5,6,7,8,9,10",
                                                   " ; 注释", ", /"}));
  Add(f, 1);
  f.At("btnDelBreakMacShield").onClick();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{";技能名称 是否开启", "", " ; 注释", ", /"}));
}

// The file the loader makes at a first start keeps its column titles
// through every save.
TEST_F(SkillBreakPageTest, TheHeaderOfANewFileStaysThroughSaves) {
  TFrmDB db{TFrmDBLinks{}};
  EXPECT_FALSE(db.LoadSkillDecACDun());
  const std::vector<std::string> header = FileLines();
  ASSERT_EQ(header.size(), 1u);
  EXPECT_EQ(header[0].rfind(";技能名称", 0), 0u) << header[0];
  auto form = OpenPage();
  TForm& f = form->Form();
  Add(f, 0);
  f.At("btnSaveBreakMacShield").onClick();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{header[0], "火球术,0,100,100,0,100,100,0"}));
  f.SetChecked("chkBreakShield", true);
  f.At("btnpdunSave").onClick();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{header[0], "火球术,0,100,100,0,100,100,0"}));
}

// Each of the three file saves says so and leaves the page marked only for
// what the file does not take: boBreakShield until its own 保存, rates
// shown but not stored into their entry.
TEST_F(SkillBreakPageTest, ASaveClearsTheMarkOfWhatItWrote) {
  auto form = OpenPage();
  TForm& f = form->Form();
  Add(f, 0);
  Add(f, 2);
  EXPECT_TRUE(form->boModValued);
  const struct {
    const char* what;
    std::function<void()> edit;
    const char* button;
    bool markedAfter;
  } cases[] = {
      {"rates, the entry's save", [&] { f.SetValue("seEditMonBreakMac", 40); }, "btnSaveBreakMacShield", false},
      {"the setting, the entry's save", [&] { f.SetChecked("chkBreakShield", true); }, "btnSaveBreakMacShield", true},
      {"the setting's save", [] {}, "btnpdunSave", false},
      {"rates, the setting's save",
       [&] {
         f.SetChecked("chkBreakShield", false);
         f.SetValue("seEditHumBreakShield", 30);
       },
       "btnpdunSave", true},
      {"the list, the entry's save", [&] { f.UserDblClick("lstCurrSkillList", 0); }, "btnSaveBreakMacShield", false},
      {"a new entry, the clear", [&] { Add(f, 1); }, "btnDelBreakMacShield", false},
      {"the setting, the clear", [&] { f.SetChecked("chkBreakShield", true); }, "btnDelBreakMacShield", true},
  };
  for (const auto& c : cases) {
    c.edit();
    EXPECT_TRUE(form->boModValued) << c.what;
    form->BeginRequest("tester");
    f.At(c.button).onClick();
    EXPECT_EQ(form->FailStatus(), 0) << c.what << ": " << form->FailText();
    EXPECT_EQ(form->Said(), "已保存") << c.what;
    EXPECT_EQ(form->Unsaved(), c.markedAfter) << c.what;
  }
}

// Removing the last rule unticks boBreakShield, which is written at once;
// clearing leaves it, empties the file and adds no name to the magics.
TEST_F(SkillBreakPageTest, RemovingTheLastRuleWritesBreakShieldOffAndClearLeavesIt) {
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.boBreakShield = true; }));
  {
    auto form = OpenPage();
    TForm& f = form->Form();
    Add(f, 0);
    f.UserDblClick("lstCurrSkillList", 0);
    EXPECT_TRUE(Table()->empty());
    EXPECT_FALSE(g_DataConfig->boBreakShield);
    EXPECT_EQ(f.At("chkBreakShield").value, 0);
    EXPECT_EQ(f.At("seEditHumBreakShield").value, 1);
    EXPECT_FALSE(f.At("btnSaveBreakMacShield").enabled);
    EXPECT_TRUE(f.At("btnpdunSave").enabled);
    EXPECT_TRUE(form->boModValued);
    EXPECT_FALSE(FileExists());
  }
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.boBreakShield = true; }));
  auto form = OpenPage();
  TForm& f = form->Form();
  Add(f, 0);
  Add(f, 2);
  f.At("btnDelBreakMacShield").onClick();
  EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
  EXPECT_TRUE(Table()->empty());
  EXPECT_TRUE(f.At("lstCurrSkillList").items.empty());
  EXPECT_TRUE(FileExists());
  EXPECT_TRUE(FileLines().empty());
  EXPECT_TRUE(g_DataConfig->boBreakShield);
  EXPECT_EQ(f.At("chkBreakShield").value, 1);
  EXPECT_EQ(f.At("seEditMonBreakMac").value, 1);
  EXPECT_EQ(f.At("lstAllSkillList").items.size(), 11u);
  EXPECT_FALSE(form->boModValued);
  // The entry's save without a selection writes nothing.
  std::filesystem::remove(dir / "Envir" / "SkillDecACDun.txt");
  f.At("btnSaveBreakMacShield").onClick();
  EXPECT_FALSE(FileExists());
}

TEST_F(SkillBreakPageTest, BreakShieldIsWrittenOnChangeAndSavedIntoSetupWithTheFile) {
  auto form = OpenPage();
  TForm& f = form->Form();
  Add(f, 0);
  f.SetChecked("chkBreakShield", true);
  EXPECT_TRUE(g_DataConfig->boBreakShield);
  EXPECT_TRUE(f.At("btnpdunSave").enabled);
  f.At("btnpdunSave").onClick();
  EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
  EXPECT_NE(dir.Read("!Setup.txt").find("BreakShield=1"), std::string::npos) << dir.Read("!Setup.txt");
  EXPECT_EQ(FileLines(), std::vector<std::string>{"火球术,0,100,100,0,100,100,0"});
  EXPECT_FALSE(f.At("btnpdunSave").enabled);
  EXPECT_FALSE(form->boModValued);
}

// Over the console's endpoints: a double click takes an index into the
// magics listed at the page load; another index is refused.
TEST_F(SkillBreakPageTest, ADoubleClickOutsideTheListIsRefused) {
  RegisterAdminForm({"skill-break", "技能设置", "选项", [] { return MakeSkillConfigForm(NoRefresh()); }, true});
  TAdminReply r = AdminFormRequest("open", R"({"form":"skill-break"})", "tester");
  ASSERT_EQ(r.status, 200) << r.body;
  const std::string lease = json::parse(r.body)["lease"];
  const json base = {{"form", "skill-break"}, {"lease", lease}};
  auto ask = [&](const char* op, json extra) {
    json b = base;
    b.update(extra);
    return AdminFormRequest(op, b.dump(), "tester");
  };
  ASSERT_EQ(ask("page", {{"control", "PageControlMag_Common"}, {"index", 2}}).status, 200);
  const struct {
    const char* what;
    json body;
    int status;
  } cases[] = {
      {"past the magics", {{"control", "lstAllSkillList"}, {"index", 11}}, 400},
      {"negative", {{"control", "lstAllSkillList"}, {"index", -1}}, 400},
      {"not a number", {{"control", "lstAllSkillList"}, {"index", "1"}}, 400},
      {"a list without double click", {{"control", "PageControlMag_Common"}, {"index", 0}}, 400},
      {"a spin edit", {{"control", "seEditHumBreakMac"}, {"index", 0}}, 400},
  };
  for (const auto& c : cases) EXPECT_EQ(ask("dblclick", c.body).status, c.status) << c.what;
  EXPECT_TRUE(Table()->empty());
  const TAdminReply added = ask("dblclick", {{"control", "lstAllSkillList"}, {"index", 2}});
  EXPECT_EQ(added.status, 200) << added.body;
  EXPECT_NE(Table()->Find("雷电术"), nullptr);
  AdminFormRequest("close", base.dump(), "tester");
}

}  // namespace
}  // namespace quarn
