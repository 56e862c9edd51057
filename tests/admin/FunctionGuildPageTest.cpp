// The function settings form's page "行会设置": the Save's checks and
// trimmed takes, the war length in minutes (capped where the 32-bit
// milliseconds end), digits-only boxes, the money type's integer, the
// inverted box.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "foundation/TextCoding.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

class FunctionGuildPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "Envir");  // group nOther writes RedVar.txt there
    g_DataConfig.Create(dir.path().string());
  }
  // The page's names as they come (the names are live: each case starts afresh).
  static void Fresh(G& g) {
    const G d;
    g.sRankName1 = d.sRankName1;
    g.sRankName2 = d.sRankName2;
    g.sRankName3 = d.sRankName3;
    g.sRankName4 = d.sRankName4;
    g.sRankName5 = d.sRankName5;
    g.sWomaHorn = d.sWomaHorn;
  }
  std::unique_ptr<TFunctionConfigForm> Opened() {
    auto f = std::make_unique<TFunctionConfigForm>();
    f->BeginRequest("tester");
    f->Open();
    return f;
  }
  static void Press(TParamForm& f, const char* button) {
    auto click = f.Form().At(button).onClick;
    ASSERT_TRUE(click) << button;
    click();
  }
  bool Written() const { return std::filesystem::exists(dir.path() / "!Setup.txt"); }

  test::TempDir dir;
};

TEST_F(FunctionGuildPageTest, SaveRefusesBlankNamesAndTakesThemTrimmed) {
  struct TBad {
    const char* box;
    const char* text;
    const char* message;
    const char* focus;
  };
  const TBad bad[] = {
      {"EditGuildRankName2", "   ", "封号2必须设置！！！", "EditGuildRankName2"},
      {"EditGuildRankName1", "", "封号1必须设置！！！", "EditGuildRankName1"},
      {"EditGuildRankName5", " ", "封号5必须设置！！！", ""},  // hidden: no focus
      {"EditQueryItemOfBuildGuild", "", "创建行会申请所需物品设置错误！！！", "EditQueryItemOfBuildGuild"},
      {"EditQueryItemOfBuildGuild", " ", "创建行会申请所需物品设置错误！！！", "EditQueryItemOfBuildGuild"},
  };
  for (const TBad& b : bad) {
    ASSERT_TRUE(g_DataConfig.Modify(Fresh));  // the names are live: start afresh
    auto f = Opened();
    f->Form().SetText(b.box, b.text);
    const TGameConfig* before = g_DataConfig.Get();
    Press(*f, "Quarn_Function_GuildSave");
    ASSERT_FALSE(f->Form().Dialogs().empty()) << b.box;
    EXPECT_EQ(f->Form().Dialogs().back().text, b.message);
    EXPECT_EQ(f->Form().Dialogs().back().focus, b.focus);
    EXPECT_EQ(g_DataConfig.Get(), before) << b.box;
    EXPECT_FALSE(Written()) << b.box;
    EXPECT_TRUE(f->boModValued());
  }

  ASSERT_TRUE(g_DataConfig.Modify(Fresh));
  ASSERT_TRUE(g_DataConfig.SaveConfig(nClientSet));  // the client group as the file holds it
  auto f = Opened();
  f->Form().SetText("EditGuildRankName2", " x ");
  EXPECT_EQ(g_DataConfig->sRankName2, " x ");  // as typed until the Save
  f->Form().SetText("EditQueryItemOfBuildGuild", " 一二三四五六七八 ");
  EXPECT_EQ(g_DataConfig->sWomaHorn, "沃玛号角");  // taken only at the Save
  Press(*f, "Quarn_Function_GuildSave");
  EXPECT_EQ(f->FailStatus(), 0) << f->FailText();
  EXPECT_EQ(g_DataConfig->sRankName2, "x");
  EXPECT_EQ(g_DataConfig->sWomaHorn, "一二三四五六七");
  EXPECT_EQ(GbkLength(g_DataConfig->sWomaHorn), 14u);
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("GuildRankName2=x"), std::string::npos);
  EXPECT_NE(setup.find("GuildMoneyType="), std::string::npos);  // nPriceFee too
  EXPECT_FALSE(f->GroupMarked(nOther));
  EXPECT_FALSE(f->GroupMarked(nPriceFee));
  // The names are in the client settings' group too, which now holds
  // what the file holds.
  EXPECT_FALSE(f->GroupMarked(nClientSet));
  EXPECT_FALSE(g_DataConfig.Unsaved(nClientSet));

  // A name with a line break is refused at the edit.
  f->BeginRequest("tester");
  f->Form().SetText("EditGuildRankName3", "a\nb");
  EXPECT_EQ(f->FailStatus(), 400);
  EXPECT_EQ(g_DataConfig->sRankName3, "行会成员");
}

TEST_F(FunctionGuildPageTest, WarLengthDigitsMoneyTypeAndInvertedBox) {
  ASSERT_TRUE(g_DataConfig.Modify([](G& g) { g.dwGuildWarTime = 90000; }));
  auto f = Opened();
  EXPECT_EQ(f->Form().At("seEditGuildWarTime").value, 1);
  f->Form().CommitSpinText("seEditGuildWarTime", "120");
  EXPECT_EQ(g_DataConfig->dwGuildWarTime, 7200000);
  // Past 35791 minutes the milliseconds leave 32 bits: the box refuses
  // more, and says its range.
  for (const char* typed : {"35792", "6000000"}) {
    EXPECT_FALSE(f->Form().CommitSpinText("seEditGuildWarTime", typed));
    EXPECT_EQ(f->Form().At("seEditGuildWarTime").value, 120);
    EXPECT_EQ(g_DataConfig->dwGuildWarTime, 7200000);
    ASSERT_FALSE(f->Form().Dialogs().empty());
    EXPECT_NE(f->Form().Dialogs().back().text.find("35791"), std::string::npos) << f->Form().Dialogs().back().text;
    f->Form().ClearDialogs();
  }
  f->Form().CommitSpinText("seEditGuildWarTime", "35791");
  EXPECT_EQ(g_DataConfig->dwGuildWarTime, 35791 * 60000);

  const struct {
    const char* box;
    const char* typed;
    std::int64_t shown;
  } digits[] = {{"edtGuildMasterOffTime", "12a", 12}, {"edtGuildRevoltTime", "a5b0", 50}, {"edtGuildMasterOffTime", "x", 12}};  // no digit left: refused as an emptied box
  for (const auto& d : digits) {
    f->Form().CommitSpinText(d.box, d.typed);
    EXPECT_EQ(f->Form().At(d.box).value, d.shown) << d.typed;
  }
  EXPECT_EQ(g_DataConfig->nGuildRevoltTime, 50);

  const struct {
    const char* typed;
    int stored;
  } money[] = {{"7", 7}, {"abc", 0}, {"12a", 0}, {"-3", -3}};
  for (const auto& m : money) {
    f->Form().SetText("EdtGuildMoneyType", m.typed);
    EXPECT_EQ(g_DataConfig->nGuildMoneyType, m.stored) << m.typed;
  }

  EXPECT_EQ(f->Form().At("CheckBoxWarTimeJoinGuild").value, 1);  // stored false shows ticked
  f->Form().SetChecked("CheckBoxWarTimeJoinGuild", false);
  EXPECT_TRUE(g_DataConfig->boWarTimeJoinGuild);
  f->Form().CommitSpinText("EditBuildGuildPrice", "");
  EXPECT_EQ(g_DataConfig->nBuildGuildPrice, 0);
  EXPECT_FALSE(f->Form().Usable("seGuildWarTime1"));
}

// The hidden war-time boxes 1 to 4 show and store the elements that the
// settings file keeps as GuildWarTime1 to GuildWarTime4.
TEST_F(FunctionGuildPageTest, WarTimeBoxesOneToFourAreTheFileKeysOneToFour) {
  ASSERT_TRUE(g_DataConfig.Modify([](G& c) {
    c.arrDeclareTime[0] = 99;
    for (int n = 1; n <= 4; ++n) c.arrDeclareTime[n] = static_cast<std::uint8_t>(10 * n);
  }));
  auto f = Opened();
  for (int n = 1; n <= 4; ++n) {
    const std::string box = "seGuildWarTime" + std::to_string(n);
    EXPECT_EQ(f->Form().At(box).value, 10 * n) << box;
    f->Form().SetValue(box, 10 * n + 1);
    EXPECT_EQ(g_DataConfig->arrDeclareTime[n], 10 * n + 1) << box;
  }
  EXPECT_EQ(g_DataConfig->arrDeclareTime[0], 99);
  Press(*f, "Quarn_Function_GuildSave");
  ASSERT_TRUE(f->Form().Dialogs().empty()) << f->Form().Dialogs().back().text;
  const std::string setup = dir.Read("!Setup.txt");
  for (int n = 1; n <= 4; ++n) {
    const std::string line = "GuildWarTime" + std::to_string(n) + "=" + std::to_string(10 * n + 1);
    EXPECT_NE(setup.find(line), std::string::npos) << line;
  }
}

// The money type has a default of its own (a missing key reads 1) and the
// founding item lives in another section: what the Save writes comes back
// on a reload.
TEST_F(FunctionGuildPageTest, FoundingSettingsSaveSurvivesAReload) {
  const struct {
    const char* money;
    std::int32_t stored;
    const char* item;
  } rounds[] = {{"7", 7, "祖玛头像"}, {"0", 0, "金条"}};
  for (const auto& r : rounds) {
    ASSERT_TRUE(g_DataConfig.Modify(Fresh));
    auto f = Opened();
    f->Form().SetText("EdtGuildMoneyType", r.money);
    f->Form().SetText("EditQueryItemOfBuildGuild", r.item);
    Press(*f, "Quarn_Function_GuildSave");
    ASSERT_TRUE(f->Form().Dialogs().empty()) << f->Form().Dialogs().back().text;
    EXPECT_EQ(f->FailStatus(), 0) << f->FailText();
    ASSERT_TRUE(g_DataConfig.Modify([](G& g) { g = G{}; }));
    ASSERT_TRUE(g_DataConfig.LoadConfig(true));
    EXPECT_EQ(g_DataConfig->nGuildMoneyType, r.stored) << r.money;
    EXPECT_EQ(g_DataConfig->sWomaHorn, r.item);
  }
}

}  // namespace
}  // namespace quarn
