// The function settings form's variable list sub-pages (pushed variables,
// per-player key names) and the lighting page.
#include <gtest/gtest.h>

#include "admin/ParamFormKit.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;
using Items = std::vector<std::string>;

// Drives the function settings form as an operator would: each form is opened, its controls are
// set by name, the click handlers are called, and the results are read from the global
// configuration, the form's group marks and the files in a temporary directory. SetUp creates the
// configuration on that directory, so forms opened later in one test see what earlier ones stored.
// Pushed variables and their check time reach the configuration at once, while key names and the
// light of an hour wait for a save button. After a refused input the tests call BeginRequest
// again, so that the next step starts without the earlier failure.
class FunctionVarLightPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable lists are written below Envir, so the folder has to exist before a form saves.
    std::filesystem::create_directories(dir.path() / "Envir");
    g_DataConfig.Create(dir.path().string());
  }
  std::unique_ptr<TFunctionConfigForm> Opened() {
    auto f = std::make_unique<TFunctionConfigForm>();
    f->BeginRequest("tester");
    f->Open();
    return f;
  }
  // The handler is copied out of the control before it runs. ASSERT_TRUE leaves this helper only:
  // a button without a handler fails the test, but the calling test goes on.
  static void Press(TParamForm& f, const char* button) {
    auto click = f.Form().At(button).onClick;
    ASSERT_TRUE(click) << button;
    click();
  }
  static void AddRedVar(TParamForm& f, const char* text) {
    f.Form().SetText("edtNewRedVar", text);
    Press(f, "btnAddRedVar");
  }

  test::TempDir dir;
};

// The number between the brackets is judged by its value, not its length: "[0000800]" gives
// "[800]" and "[801]" gives nothing. Text after the closing bracket is dropped, and a sign, a
// blank or a missing bracket gives the empty string. "[99999999999]" is too large for 32 bits and
// must also come out empty instead of wrapping into the range.
TEST_F(FunctionVarLightPagesTest, RedVarIdentForms) {
  const struct {
    const char* text;
    const char* ident;
  } cases[] = {{"[007]", "[7]"}, {"[0]", "[0]"}, {"[800]", "[800]"}, {"[12]tail", "[12]"}, {"[0000800]", "[800]"},
               {"[801]", ""},    {"[x]", ""},    {"[12", ""},        {"[]", ""},          {"[-1]", ""},
               {"[ 5]", ""},     {"[99999999999]", ""}};
  for (const auto& c : cases) EXPECT_EQ(TFunctionConfigForm::RedVarIdent(c.text), c.ident) << c.text;
}

TEST_F(FunctionVarLightPagesTest, PushedVariablesAreInForceAtEachAddAndDelete) {
  auto f = Opened();
  AddRedVar(*f, "  $HUMAN(Gold)  ");
  EXPECT_EQ(g_DataConfig->RedVarList, Items({"$HUMAN(Gold)"}));
  EXPECT_EQ(f->Form().At("edtNewRedVar").text, "");
  EXPECT_TRUE(f->GroupMarked(nOther));  // the sub-page is saved by "其它设置"
  EXPECT_FALSE(f->GroupMarked(nClientSet));

  // Equal but for case: not added, the edit cleared.
  AddRedVar(*f, "$human(gold)");
  EXPECT_EQ(f->Form().At("lstRedVar").items, Items({"$HUMAN(Gold)"}));
  EXPECT_EQ(f->Form().At("edtNewRedVar").text, "");
  AddRedVar(*f, "[007]");
  EXPECT_EQ(g_DataConfig->RedVarList, Items({"$HUMAN(Gold)", "[7]"}));

  // Refused silently (the edit kept, nothing published, no mark), or with
  // 400 for a line break.
  test::SaveEveryGroup(*f);
  // Opened after every group was saved, so a mark seen from here on comes from an action on this
  // form.
  auto g = Opened();
  for (const char* bad : {"[801]", "[x]", "[12", "a\nb"}) {
    // The pointer is compared, not the list: if it is unchanged, no new configuration was
    // published at all.
    const TGameConfig* before = g_DataConfig.Get();
    AddRedVar(*g, bad);
    EXPECT_EQ(g_DataConfig.Get(), before) << bad;
    EXPECT_EQ(g->Form().At("edtNewRedVar").text, bad);
    EXPECT_FALSE(g->boModValued()) << bad;
    // Clears the status 400 left by the line break, which would otherwise carry over into the
    // steps after the loop.
    g->BeginRequest("tester");
  }
  AddRedVar(*g, "   ");
  EXPECT_FALSE(g->boModValued());

  // Delete: none selected deletes nothing but marks; a selection deletes.
  Press(*g, "btnDelRedVar");
  EXPECT_EQ(g_DataConfig->RedVarList, Items({"$HUMAN(Gold)", "[7]"}));
  EXPECT_TRUE(g->boModValued());
  // For a list control, value is the selected row; 0 picks "$HUMAN(Gold)" and leaves "[7]".
  g->Form().At("lstRedVar").value = 0;
  Press(*g, "btnDelRedVar");
  EXPECT_EQ(g_DataConfig->RedVarList, Items({"[7]"}));

  // Both nOther Saves write RedVar.txt.
  for (const char* button : {"btnSaveOtherOpt", "Quarn_Function_GuildSave"}) {
    // Removed first, so the file read below must have been written by this button.
    std::filesystem::remove(dir.path() / "Envir" / "RedVar.txt");
    auto h = Opened();
    // The button's name serves as the variable text, so the second pass looks for an entry that
    // the first pass cannot have written.
    AddRedVar(*h, button);
    Press(*h, button);
    EXPECT_NE(dir.Read("Envir/RedVar.txt").find(button), std::string::npos) << button;
  }
}

// The box shows 1 for a stored 0. The setting is read again after the box to prove that filling
// the form does not write the 1 back; an edit is then stored without a button.
TEST_F(FunctionVarLightPagesTest, CheckTimeIsLiveAndZeroShowsOne) {
  auto f = Opened();
  EXPECT_EQ(g_DataConfig->nRedVarCheckTime, 0);
  EXPECT_EQ(f->Form().At("seRedVarCheckTime").value, 1);
  EXPECT_EQ(g_DataConfig->nRedVarCheckTime, 0);
  f->Form().SetValue("seRedVarCheckTime", 30);
  EXPECT_EQ(g_DataConfig->nRedVarCheckTime, 30);
}

// Unlike pushed variables, key names are upper-cased and may repeat, and the edit keeps its text
// after an add. Adds and deletes change only the form's list until btnSaveOtherOpt copies it to
// the settings and the file.
TEST_F(FunctionVarLightPagesTest, KeyNamesReachTheSettingsAndFileAtTheOtherSave) {
  auto f = Opened();
  f->Form().SetText("edtHumCacheVar", "player_key");
  Press(*f, "btnHumVarAdd");
  Press(*f, "btnHumVarAdd");
  EXPECT_EQ(f->Form().At("ListHumCacheVar").items, Items({"PLAYER_KEY", "PLAYER_KEY"}));
  EXPECT_EQ(f->Form().At("edtHumCacheVar").text, "player_key");
  EXPECT_TRUE(g_DataConfig->HumCacheVarList.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Envir" / "HumCacheVar.txt"));

  // A lone carriage return counts as a line break too. The request fails with 400 and the list
  // keeps its two rows.
  f->Form().SetText("edtHumCacheVar", "x\ry");
  Press(*f, "btnHumVarAdd");
  EXPECT_EQ(f->FailStatus(), 400);
  EXPECT_EQ(f->Form().At("ListHumCacheVar").items.size(), 2u);
  f->BeginRequest("tester");

  Press(*f, "btnSaveOtherOpt");
  EXPECT_EQ(f->FailStatus(), 0) << f->FailText();
  EXPECT_EQ(g_DataConfig->HumCacheVarList, Items({"PLAYER_KEY", "PLAYER_KEY"}));
  EXPECT_NE(dir.Read("Envir/HumCacheVar.txt").find("PLAYER_KEY"), std::string::npos);
  EXPECT_FALSE(f->boModValued());

  f->Form().At("ListHumCacheVar").value = 1;
  Press(*f, "btnHumVarDel");
  EXPECT_EQ(f->Form().At("ListHumCacheVar").items.size(), 1u);
  EXPECT_EQ(g_DataConfig->HumCacheVarList.size(), 2u);
}

TEST_F(FunctionVarLightPagesTest, LightingSavesOneHourAndAlwaysWritesItsGroup) {
  auto f = Opened();
  // A reference to the control's own items, so lines[5] below shows the new label after the save
  // without another lookup.
  const auto& lines = f->Form().At("lstHour").items;
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0], "0时 黑夜");
  EXPECT_EQ(lines[5], "5时 白天");
  EXPECT_EQ(f->Form().At("rgDay").value, -1);

  // No brightness: only saved.
  f->Form().UserSelect("lstHour", 5);
  EXPECT_TRUE(f->GroupMarked(nDummy));
  Press(*f, "btnLightSave");
  EXPECT_EQ(f->FailStatus(), 0) << f->FailText();
  EXPECT_EQ(g_DataConfig->DayLightOfHour[5], 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "!Setup.txt"));
  EXPECT_FALSE(f->boModValued());

  f->Form().UserSelect("rgDay", 0);  // 日出
  Press(*f, "btnLightSave");
  // The stored code is not the position in the radio group: choice 0 is stored as 2, while a
  // stored 0 is shown as "白天".
  EXPECT_EQ(g_DataConfig->DayLightOfHour[5], 2);
  EXPECT_EQ(lines[5], "5时 日出");
  EXPECT_EQ(g_DataConfig->DayLightOfHour[4], 2);  // the others kept

  // A hand-edited code shows its number.
  ASSERT_TRUE(g_DataConfig.Modify([](G& g) { g.DayLightOfHour[7] = 9; }));
  auto g = Opened();
  EXPECT_EQ(g->Form().At("lstHour").items[7], "7时 9");
  g->Form().SetChecked("chkCandle", true);
  EXPECT_TRUE(g_DataConfig->boDayLight);
}

}  // namespace
}  // namespace quarn
