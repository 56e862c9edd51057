// The custom magic editor's buff and attribute catalogues and the power
// formula tester form.
#include <gtest/gtest.h>

#include <filesystem>
#include <locale>

#include "admin/magic/MagicCatalogues.h"
#include "admin/magic/PowerFormulaForm.h"
#include "config/ConfigStore.h"
#include "foundation/globals/ProgramDir.h"
#include "items/sheet/KRExcel.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using magicedit::kAttrSheet;
using magicedit::kBuffSheet;
using magicedit::TAttrDataManager;
using magicedit::TBuffDataManager;

// Points the program directory at a temporary folder and the configured Envir directory below it,
// so the catalogues load the sheets written here. Both settings are global; the destructor clears
// the program directory before the folder member is destroyed.
class CatalogueEnv {
 public:
  CatalogueEnv() {
    fs::create_directories(Data());
    SetProgramDir(m_dir.path());
    g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
  }
  ~CatalogueEnv() { SetProgramDir({}); }
  fs::path Data() const { return m_dir.path() / "Envir" / "Data"; }
  // Rows of (key, name, description in column K); a key "" is left empty.
  void Write(const char* file, const std::vector<std::vector<std::string>>& rows) const {
    // Rows go in from row 0 with no heading added, so a test that wants a heading row passes it
    // itself.
    TKRExcel book;
    TXlsSheet& s = book.Sheets(0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const int row = static_cast<int>(r);
      // Keys that parse as numbers are stored as number cells and the rest as text, so "5" and
      // "title" reach the loader as different cell types.
      double key = 0;
      if (TXlsSheet::ParseNumber(rows[r][0], key))
        s.PutNumber(row, 0, key);
      else
        s.PutText(row, 0, rows[r][0]);
      s.PutText(row, 1, rows[r][1]);
      if (rows[r].size() > 2) s.PutText(row, 10, rows[r][2]);
    }
    book.Filename = (Data() / file).string();
    // A fatal assertion leaves only this helper, not the calling test.
    ASSERT_EQ(book.Save(), 1);
  }

 private:
  test::TempDir m_dir;
};

TEST(MagicCatalogues, BuffsSortedFirstRowWinsNpcHiddenAndListedById) {
  CatalogueEnv env;
  TBuffDataManager b;
  // No sheet has been written yet, so the load fails and leaves exactly one warning.
  EXPECT_FALSE(b.LoadBuffData());
  ASSERT_EQ(b.Messages().size(), 1u);
  EXPECT_EQ(b.Messages()[0].text, "文件" + (env.Data() / kBuffSheet).string() + "不存在，无法加载Buff数据！");
  EXPECT_EQ(b.Messages()[0].caption, "警告");

  // Of the nine rows five are kept: the "//" row is skipped, the second 5 loses to the first, and
  // the row with an empty key ends the reading, so 11 is never reached. "title" is not a number
  // and becomes id 0.
  env.Write(kBuffSheet, {{"//id", "name"},
                         {"5", "Haste", "fast"},
                         {"3", "Shield", "hard"},
                         {"5", "Later", "not taken"},
                         {"8", "红光柱"},
                         {"9", "Guard nPc"},
                         {"title", "heading"},
                         {"", ""},
                         {"11", "unread"}});
  ASSERT_TRUE(b.LoadBuffData());
  ASSERT_EQ(b.BuffList.size(), 5u);
  EXPECT_EQ(b.BuffList[0]->iBuffID, 0);  // the heading row without "//"
  EXPECT_EQ(b.BuffList[1]->iBuffID, 3);
  EXPECT_EQ(b.GetBuff(5)->sBuffName, "Haste");
  EXPECT_EQ(b.GetBuff(5)->sBuffDesc, "fast");
  // Id 0 is never found by lookup, although the heading row sits in the list under that id.
  EXPECT_EQ(b.GetBuff(0), nullptr);
  // Two kinds of name set the flag: this light-pillar name, and one containing "npc" in any letter
  // case.
  EXPECT_TRUE(b.GetBuff(8)->bNPC);
  EXPECT_TRUE(b.GetBuff(9)->bNPC);
  EXPECT_FALSE(b.GetBuff(3)->bNPC);
  EXPECT_EQ(b.GetBuffId("Shield"), 3);
  // The name lookup is case-sensitive, and a miss returns 0.
  EXPECT_EQ(b.GetBuffId("shield"), 0);

  // The key filters by part of the name. In the last row it matches buff 8, but hiding NPC buffs
  // removes it, so the result is empty.
  struct {
    std::string key;
    bool hide;
    std::string want;
  } lists[] = {
      {"", true, "0.heading,3.Shield,5.Haste"},
      {"", false, "0.heading,3.Shield,5.Haste,8.红光柱,9.Guard nPc"},
      {"Sh", false, "3.Shield"},
      {"光柱", true, ""},
  };
  for (const auto& c : lists) EXPECT_EQ(b.LoadBuffList(c.key, c.hide), c.want) << c.key;
  // The order of the request is kept, not that of the list, and the unknown 99 is dropped.
  EXPECT_EQ(b.LoadBuffListById("5#3#99"), "5.Haste,3.Shield");
  // Empty pieces between separators are skipped rather than read as id 0, and a repeated id is
  // listed twice.
  EXPECT_EQ(b.LoadBuffListById("#5##5"), "5.Haste,5.Haste");
  EXPECT_EQ(b.LoadBuffListById(""), "");
  // A later load replaces the list; a missing file leaves it.
  fs::remove(env.Data() / kBuffSheet);
  EXPECT_FALSE(b.LoadBuffData());
  EXPECT_EQ(b.BuffList.size(), 5u);
}

TEST(MagicCatalogues, AttributesBelowOneHundredAddedWithoutEmptying) {
  CatalogueEnv env;
  TAttrDataManager a;
  // Missing: silent, and the lists echo their input from then on.
  EXPECT_TRUE(a.LoadAttrData());
  EXPECT_TRUE(a.m_boNoData);
  EXPECT_TRUE(a.Messages().empty());
  EXPECT_EQ(a.LoadAttrList("2,7", ','), "2,7");

  TAttrDataManager b;
  env.Write(kAttrSheet, {{"1", "hp"}, {"2", "mp"}, {"7", "ac"}, {"12", "mac"}, {"27", "dc"}, {"100", "no"},
                         {"99", "yes"}, {"x", "word"}, {"-1", "neg"}});
  ASSERT_TRUE(b.LoadAttrData());
  EXPECT_FALSE(b.m_boNoData);
  // Nine rows less the 100. The word key counts as 0, and the negative key is kept.
  EXPECT_EQ(b.Count(), 8);
  EXPECT_EQ(b.GetAttr(100), nullptr);
  EXPECT_EQ(b.GetAttr(99)->sAttrName, "yes");
  // Ids are compared whole: 12 and 27 are in the sheet to show that 2 and 7 do not match inside
  // them.
  EXPECT_EQ(b.LoadAttrList("2,7", ','), "2.mp,7.ac");
  EXPECT_EQ(b.LoadAttrList("7|2", '|'), "2.mp,7.ac");  // list order, joined by ","
  EXPECT_EQ(b.LoadAttrList("", ','), "1.hp,2.mp,7.ac,12.mac,27.dc,99.yes,0.word,-1.neg");
  // A second load adds only new ids (rows of key 0 or below always).
  env.Write(kAttrSheet, {{"2", "other"}, {"3", "new"}, {"x", "word"}});
  ASSERT_TRUE(b.LoadAttrData());
  // Eight before, plus the new 3 and a second row of key 0; the 2 is already present, so it is
  // skipped and keeps its first name.
  EXPECT_EQ(b.Count(), 10);
  EXPECT_EQ(b.GetAttr(2)->sAttrName, "mp");
}

// ---- the power formula tester ----

struct PowerFormulaTest : ::testing::Test {
  std::unique_ptr<IAdminForm> f;
  std::string taken;
  int takenCount = 0;
  void SetUp() override {
    // The text and the callback are handed over before the form is made, so this call has to come
    // first. The callback captures the fixture, which outlives the form.
    OpenPowerFormula("", [this](const std::string& t) {
      taken = t;
      ++takenCount;
    });
    f = MakePowerFormulaForm();
    f->Open();
  }
  TForm& Form() { return f->Form(); }
  void Press(const char* b) { Form().At(b).onClick(); }
  // Fills the input box first, because the button's handler reads it during the click.
  void Input(const char* button, const std::string& text) {
    Form().SetText("edtInput", text);
    Press(button);
  }
  std::string Text() { return Form().At("mmFormula").text; }
  std::string Result() { return Form().At("lblResult").caption; }
  // Row 0 is the heading, so values start at row 1 and a table without variables has size 1.
  const std::vector<std::vector<std::string>>& Rows() { return Form().At("vlValue").cells; }
  std::string LastDialog() { return Form().Dialogs().empty() ? "" : Form().Dialogs().back().text; }
};

TEST_F(PowerFormulaTest, InsertButtonsWrapAndUpperCase) {
  EXPECT_EQ(f->Form().Caption(), "威力公式配置");
  Press("btnSkillLevel");
  Press("btnSkillLevelUp");
  // All three spellings end up as the same constant, so the brackets and the dollar sign are added
  // only where absent.
  for (const char* c : {"gold", "$gold", "<$gold>"}) Input("btnConst", c);
  Input("btnConst", "");  // a cancelled input
  Input("btnVar", "name");
  Input("btnVar", "<$Str(x)>");
  Input("btnVar", "");
  EXPECT_EQ(Text(), "<SKILLLV><RAN><$GOLD><$GOLD><$GOLD><$STR(NAME)><$STR(X)>");
}

TEST_F(PowerFormulaTest, ParseListsVariablesOnceAndTrialComputesTheLastParse) {
  // Nothing parsed yet: the message says why, and what to do.
  Press("btnCompute");
  EXPECT_EQ(Result(), "试算结果：计算错误");
  EXPECT_EQ(LastDialog(), "试算结果：计算错误！\n公式还没有解析: 请先点击“解析公式”, 再填写试算值并试算.");

  // With SKILLLV 3, RAN 0 and a 2.5 this gives 3*3 + 0 + 2.5*0 + 0 = 9. The repeated variable gets
  // a single row.
  Form().SetText("mmFormula", "<SKILLLV>*<SKILLLV>+<RAN>+<a>*0+<A>");
  Press("btnExact");
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(Rows()[0], (std::vector<std::string>{"变量、常量等", "试算值"}));
  EXPECT_EQ(Rows()[1], (std::vector<std::string>{"SKILLLV", "0"}));
  EXPECT_EQ(Rows()[2], (std::vector<std::string>{"RAN", "0"}));
  EXPECT_EQ(Rows()[3], (std::vector<std::string>{"a", "0"}));  // "A" counts as 0
  Form().SetCell("vlValue", 1, 1, "3");
  Form().SetCell("vlValue", 3, 1, "2.5");
  // Computing this new text would give 3, so the 9 below proves that the earlier parse was used.
  Form().SetText("mmFormula", "<SKILLLV>");  // not parsed: the old parse runs
  f->BeginRequest("test");
  Press("btnCompute");
  EXPECT_EQ(Result(), "试算结果：9");
  EXPECT_EQ(f->Said(), "按上次解析的公式试算: 公式已修改, 请点击“解析公式”后再试算");

  // A fraction stays a fraction; "." whatever the locale's separator.
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale object takes ownership of the facet, so it is not deleted here. With this global
  // locale a stream would expect "1,5", yet the cell holds "1.5" and must still give 1.5*2 = 3.
  const std::locale old = std::locale::global(std::locale(std::locale::classic(), new Comma));
  Form().SetText("mmFormula", "<X>*2");
  Press("btnExact");
  Form().SetCell("vlValue", 1, 1, "1.5");
  Press("btnCompute");
  std::locale::global(old);
  EXPECT_EQ(Result(), "试算结果：3");
}

TEST_F(PowerFormulaTest, BadFormulaAndBadValuesOnlyShowMessages) {
  Form().SetText("mmFormula", "<SKILLLV>*.");
  // Counted first, so the check shows that the failed parse raised exactly one dialog.
  const std::size_t before = Form().Dialogs().size();
  Press("btnExact");
  ASSERT_EQ(Form().Dialogs().size(), before + 1);
  EXPECT_EQ(LastDialog(), "公式解析失败，请检查公式内容！");
  EXPECT_EQ(Rows().size(), 1u);
  // "1+" reads, but does not compute.
  Form().SetText("mmFormula", "1+");
  Press("btnExact");
  Press("btnCompute");
  EXPECT_EQ(Result(), "试算结果：计算错误");
  EXPECT_EQ(LastDialog(), "试算结果：计算错误！\n公式无法用这些试算值计算: 请检查公式是否完整, 除数或取余的数是否为 0.");
  // Reset by hand, so the later check can tell that a bad trial value leaves the caption
  // untouched.
  Form().At("lblResult").caption = "试算结果：";

  Form().SetText("mmFormula", "<SKILLLV>+1");
  Press("btnExact");
  Form().SetCell("vlValue", 1, 1, "x");
  Press("btnCompute");
  EXPECT_NE(LastDialog().find("'x'"), std::string::npos);
  EXPECT_EQ(Result(), "试算结果：");  // unchanged
  // A key typed twice.
  Form().SetCell("vlValue", 1, 1, "1");
  // Appended straight to the cells, since parsing lists each variable once and would not produce a
  // repeated key.
  Form().At("vlValue").cells.push_back({"SKILLLV", "2"});
  Press("btnCompute");
  EXPECT_EQ(LastDialog(), "Key重复");
  EXPECT_EQ(takenCount, 0);
}

TEST_F(PowerFormulaTest, OnlyConfirmHandsTheTextBack) {
  OpenPowerFormula("<SKILLLV>*2", [this](const std::string& t) {
    taken = t;
    ++takenCount;
  });
  f = MakePowerFormulaForm();
  f->Open();
  EXPECT_EQ(Text(), "<SKILLLV>*2");
  Press("btnSkillLevelUp");
  // Closing without the confirm button drops the edited text and leaves the callback uncalled.
  f->Closed();  // the window closed otherwise
  EXPECT_EQ(takenCount, 0);

  OpenPowerFormula("<RAN>", [this](const std::string& t) {
    taken = t;
    ++takenCount;
  });
  f = MakePowerFormulaForm();
  f->BeginRequest("tester");
  f->Open();
  Press("btnSkillLevel");
  // Confirming calls the callback once with the edited text and also asks for the window to close.
  Press("btnOK");
  EXPECT_EQ(takenCount, 1);
  EXPECT_EQ(taken, "<RAN><SKILLLV>");
  EXPECT_TRUE(f->CloseAsked());
}

}  // namespace
}  // namespace quarn
