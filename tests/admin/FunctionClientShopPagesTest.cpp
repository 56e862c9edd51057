// The function settings form's pages "客户端设置" and "个人商店": the
// shared handlers store all their fields, the hidden bag item count is
// written back within its box, inverted and inert boxes, the job check
// before the auction's Save, the 64-bit stall prices.
#include <gtest/gtest.h>

#include "admin/ParamFormKit.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

class FunctionClientShopPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataConfig.Create(dir.path().string());
    std::filesystem::create_directories(dir.path() / "Envir");  // group nOther writes RedVar.txt there
  }

  template <typename F>
  static void Edit(F edit) {
    ASSERT_TRUE(g_DataConfig.Modify(edit));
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
  std::string SetupFile() { return dir.Read("!Setup.txt"); }

  test::TempDir dir;
};

// Each box of a shared handler rewrites every field of the handler from
// its box: settings changed behind the form's back are put back.
TEST_F(FunctionClientShopPagesTest, SharedHandlersStoreAllTheirFields) {
  struct TCase {
    const char* box;
    bool isText;
    std::int64_t value;  // or a text
    const char* text;
    std::function<void(G&)> behind;     // a change the form does not show
    std::function<bool(const G&)> back;  // true when the form's values are back
  };
  const TCase cases[] = {
      {"edQuavItemBoxName", true, 0, "宝盒", [](G& g) { g.sHatShowName = "x"; g.bDisposeItemFrmChiJiu = false; },
       [](const G& g) { return g.sHatShowName == "神秘人" && g.bDisposeItemFrmChiJiu && g.sQuavItemBoxName == "宝盒"; }},
      {"cbShowMissDlg", false, 0, "", [](G& g) { g.boNeiGuaShowAllJob = false; g.sQuavItemBoxName = "y"; },
       [](const G& g) { return g.boNeiGuaShowAllJob && g.sQuavItemBoxName == "首饰盒" && !g.boShowMissDlg; }},
      {"chkchijiuDelItem", false, 0, "", [](G& g) { g.boQuavItemBoxDecDura = false; },
       [](const G& g) { return g.boQuavItemBoxDecDura && !g.bDisposeItemFrmChiJiu; }},
      {"seAllowClientCount", false, 3, "", [](G& g) { g.nDescChiJiuAdd = 7; g.nMaxBagItemCount = 30; },
       [](const G& g) { return g.nDescChiJiuAdd == 100 && g.nMaxBagItemCount == 46 && g.nAllowClientCount == 3; }},
      {"sechijiuadd", false, 250, "", [](G& g) { g.nAllowClientCount = 9; },
       [](const G& g) { return g.nAllowClientCount == 1 && g.nDescChiJiuAdd == 250; }},
      {"sePaiMaiCount2", false, 9, "", [](G& g) { g.nPaimaiEndTime = 5; g.boPaimaiJob2 = false; g.nPaimaiCount[0] = 8; },
       [](const G& g) { return g.nPaimaiEndTime == 120 && g.boPaimaiJob2 && g.nPaimaiCount[0] == 1 && g.nPaimaiCount[1] == 9; }},
      {"sePaiMaiExtendTime", false, 77, "", [](G& g) { g.nPaimaiBuyMinLv = 50; g.nPaiMaiMinPrice = 9; },
       [](const G& g) { return g.nPaimaiBuyMinLv == 1 && g.nPaiMaiMinPrice == 1 && g.nPaiMaiExtendTime == 77; }},
      {"seOneBitePrice", false, -5, "", [](G& g) { g.nPaiMaiBidMinPrice = 40; },
       [](const G& g) { return g.nPaiMaiBidMinPrice == 1 && g.nOneBitePrice == -5; }},  // 0-0: any number
      {"edtBaiTanMoneyType", true, 0, "3#4", [](G& g) { g.nBaiTanRate = 20; },
       [](const G& g) { return g.nBaiTanRate == 0 && g.sBaiTanMoneyType == "3#4"; }},
  };
  for (const TCase& c : cases) {
    Edit([](G& g) {
      g = G{};
      g.nAllowClientCount = 1;
      g.nMaxBagItemCount = 50;  // above the hidden box's 46
    });
    auto f = Opened();
    EXPECT_EQ(f->Form().At("seMaxBagItemCount").value, 46);
    Edit(c.behind);
    if (c.isText) f->Form().SetText(c.box, c.text);
    else if (f->Form().At(c.box).kind == TCtlKind::Check) f->Form().SetChecked(c.box, f->Form().At(c.box).value == 0);
    else f->Form().SetValue(c.box, c.value);
    EXPECT_EQ(f->FailStatus(), 0) << c.box << f->FailText();
    EXPECT_TRUE(c.back(*g_DataConfig.Get())) << c.box;
    EXPECT_TRUE(f->boModValued()) << c.box;
  }
}

TEST_F(FunctionClientShopPagesTest, InvertedAndInertBoxes) {
  Edit([](G& g) { g.bShowCost = true; });
  auto f = Opened();
  EXPECT_EQ(f->Form().At("Quarn_Client_ShowCost").value, 0);
  f->Form().SetChecked("Quarn_Client_ShowCost", true);
  EXPECT_FALSE(g_DataConfig->bShowCost);
  f->Form().SetChecked("Quarn_Client_ShowCost", false);
  EXPECT_TRUE(g_DataConfig->bShowCost);

  test::SaveEveryGroup(*f);
  auto g = Opened();
  const TGameConfig* before = g_DataConfig.Get();
  EXPECT_EQ(g->Form().At("CheckBoxTeamCap").value, 0);
  g->Form().SetChecked("CheckBoxTeamCap", true);
  EXPECT_EQ(g_DataConfig.Get(), before);
  EXPECT_FALSE(g->boModValued());
  EXPECT_FALSE(g->Form().At("btnSaveClOpt").enabled);
  EXPECT_FALSE(g->Form().Usable("chkGruopFashion"));
  EXPECT_FALSE(g->Form().Usable("seMaxBagItemCount"));

  // The client count's Save writes 46 for a stored 50.
  Edit([](G& c) { c.nMaxBagItemCount = 50; });
  auto h = Opened();
  h->Form().SetValue("seAllowClientCount", 2);
  Press(*h, "btnSaveClOpt");
  EXPECT_EQ(h->FailStatus(), 0) << h->FailText();
  EXPECT_NE(SetupFile().find("MaxBagItemCount=46"), std::string::npos);
  EXPECT_NE(SetupFile().find("AllowClientCount=2"), std::string::npos);
  // The count is in group nOther too: written by this Save, it leaves
  // that group as the file holds it.
  EXPECT_FALSE(h->GroupMarked(nClientSet));
  EXPECT_FALSE(h->GroupMarked(nOther));
  EXPECT_FALSE(g_DataConfig.Unsaved(nOther));
  EXPECT_FALSE(h->boModValued());
}

TEST_F(FunctionClientShopPagesTest, TextsRefuseControlCharactersAndLineBreaks) {
  auto f = Opened();
  for (const char* box : {"edQuavItemBoxName", "edHatShowName", "edtBaiTanMoneyType"}) {
    const TGameConfig* before = g_DataConfig.Get();
    const std::string shown = f->Form().At(box).text;
    f->Form().SetText(box, "a\nb");
    EXPECT_EQ(f->FailStatus(), 400) << box;
    EXPECT_EQ(g_DataConfig.Get(), before) << box;
    EXPECT_EQ(f->Form().At(box).text, shown) << box;
    f->BeginRequest("tester");
  }
  EXPECT_FALSE(f->boModValued());
}

TEST_F(FunctionClientShopPagesTest, AuctionSaveNeedsAJob) {
  Edit([](G& g) { g.boPaimaiJob1 = false; g.boPaimaiJob2 = false; });
  auto f = Opened();
  f->Form().SetChecked("chklstPaiMaiJobs0", false);
  EXPECT_FALSE(g_DataConfig->boPaimaiJob0);
  Press(*f, "btPaiMaiSave");
  ASSERT_FALSE(f->Form().Dialogs().empty());
  EXPECT_EQ(f->Form().Dialogs().back().text, "必须选择一个职业， 单职业可以选战士！");
  EXPECT_EQ(f->Form().Dialogs().back().caption, "选择职业");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "!Setup.txt"));
  EXPECT_TRUE(f->boModValued());

  // 战士 alone is enough.
  f->Form().SetChecked("chklstPaiMaiJobs0", true);
  Press(*f, "btPaiMaiSave");
  EXPECT_EQ(f->FailStatus(), 0) << f->FailText();
  EXPECT_NE(SetupFile().find("PaimaiJob0=1"), std::string::npos);
  EXPECT_FALSE(f->boModValued());
}

TEST_F(FunctionClientShopPagesTest, StallPricesAreSixtyFourBitLimitedToTheBox) {
  Edit([](G& g) {
    g.nBaiTanMinPrice = 5;
    g.nBaiTanMaxPrice = 4294967296ull + 7;  // low 32 bits would show 7
  });
  auto f = Opened();
  EXPECT_EQ(f->Form().At("seBaiTanMinPrice").value, 5);
  EXPECT_EQ(f->Form().At("seBaiTanMaxPrice").value, 2147483647);
  EXPECT_EQ(g_DataConfig->nBaiTanMaxPrice, 4294967296ull + 7);  // kept until the box changes
  f->Form().SetValue("seBaiTanMaxPrice", 3000000000LL);  // the box shows its top already
  EXPECT_EQ(g_DataConfig->nBaiTanMaxPrice, 4294967296ull + 7);
  f->Form().SetValue("seBaiTanMaxPrice", 100);
  f->Form().SetValue("seBaiTanMaxPrice", 3000000000LL);
  EXPECT_EQ(g_DataConfig->nBaiTanMaxPrice, 2147483647ull);
  f->Form().SetValue("seBaiTanMinPrice", 0);
  EXPECT_EQ(g_DataConfig->nBaiTanMinPrice, 1ull);
  Edit([](G& g) { g.nBaiTanMaxPrice = ~0ull; });
  auto g = Opened();
  EXPECT_EQ(g->Form().At("seBaiTanMaxPrice").value, 2147483647);
}

// What the auction page saves comes back on a reload, the keys with a
// default of their own and those written under "SetUp" included; each
// round flips every job tick, so each key is seen to change.
TEST_F(FunctionClientShopPagesTest, AuctionSaveSurvivesAReload) {
  struct TRound {
    std::int64_t endTime, showTime, count, vipCount;
    bool jobs[3];
    bool disableMall;
    std::int64_t minPrice, maxPrice;
  };
  const TRound rounds[] = {
      {300, 90, 7, 11, {false, true, false}, false, 3, 5000},
      {45, 2, 1000000, 1, {true, false, true}, true, 1, 2147483647},
  };
  for (const TRound& r : rounds) {
    auto f = Opened();
    f->Form().SetValue("sePaimaiEndTime", r.endTime);
    f->Form().SetValue("sePaimaiShowTime", r.showTime);
    f->Form().SetValue("sePaiMaiCount", r.count);
    f->Form().SetValue("sePaiMaiCount2", r.vipCount);
    for (int i = 0; i < 3; ++i) f->Form().SetChecked(("chklstPaiMaiJobs" + std::to_string(i)).c_str(), r.jobs[i]);
    f->Form().SetChecked("chkKFDisableMall", r.disableMall);
    f->Form().SetValue("seBaiTanMinPrice", r.minPrice);
    f->Form().SetValue("seBaiTanMaxPrice", r.maxPrice);
    EXPECT_EQ(f->FailStatus(), 0) << f->FailText();
    Press(*f, "btPaiMaiSave");
    EXPECT_EQ(f->FailStatus(), 0) << f->FailText();
    EXPECT_TRUE(f->Form().Dialogs().empty());
    EXPECT_FALSE(f->boModValued());
    // Something else changes memory; the reload puts the file's values back.
    Edit([](G& g) { g = G{}; });
    ASSERT_TRUE(g_DataConfig.LoadConfig(true));
    const G& g = *g_DataConfig.Get();
    EXPECT_EQ(g.nPaimaiEndTime, r.endTime);
    EXPECT_EQ(g.nPaimaiShowTime, r.showTime);
    EXPECT_EQ(g.nPaimaiCount[0], r.count);
    EXPECT_EQ(g.nPaimaiCount[1], r.vipCount);
    EXPECT_EQ(g.boPaimaiJob0, r.jobs[0]);
    EXPECT_EQ(g.boPaimaiJob1, r.jobs[1]);
    EXPECT_EQ(g.boPaimaiJob2, r.jobs[2]);
    EXPECT_EQ(g.bKFDisableMall, r.disableMall);
    EXPECT_EQ(g.nBaiTanMinPrice, static_cast<std::uint64_t>(r.minPrice));
    EXPECT_EQ(g.nBaiTanMaxPrice, static_cast<std::uint64_t>(r.maxPrice));
    // One [Setup] section holds them all, whatever letter case wrote them.
    const std::string text = SetupFile();
    EXPECT_EQ(text.find("[SetUp]"), std::string::npos) << text;
  }
}

// The client page's two flags have a default of their own too: what its
// Save writes comes back on a reload, in both directions.
TEST_F(FunctionClientShopPagesTest, ClientFlagsSaveSurvivesAReload) {
  for (bool on : {false, true}) {
    auto f = Opened();
    f->Form().SetChecked("chkShowSafeMapFlag", on);
    f->Form().SetChecked("chkShowGuildNameFlag", !on);
    Press(*f, "btnSaveClOpt");
    EXPECT_EQ(f->FailStatus(), 0) << f->FailText();
    EXPECT_FALSE(f->GroupMarked(nClientSet));
    Edit([](G& g) { g = G{}; });
    ASSERT_TRUE(g_DataConfig.LoadConfig(true));
    EXPECT_EQ(g_DataConfig->boShowSafeMapFlag, on);
    EXPECT_EQ(g_DataConfig->boShowGuildNameFlag, !on);
  }
}

}  // namespace
}  // namespace quarn
