// The special item settings form: each Save writes its own group and
// leaves the form clean (both high-grade buttons write nAddValueControl),
// the hidden new-attribute switch shows ticked only for 1, and the hidden
// attribute editor works per category: its refill changes and marks
// nothing, each box its own bit, each point spin its own field.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

// Each test gets its own temporary folder, but g_DataConfig is one store shared by the process, so
// it is rebound to that folder before every test. Forms come from Open(), which reads whatever is
// in force at that moment. Settings a test wants shown must therefore be stored before it calls
// Open().
class ItemSetFormTest : public ::testing::Test {
 protected:
  void SetUp() override { g_DataConfig.Create(dir.path().string()); }
  // The attribute editor test installs a hook that holds a reference to a local counter. Left in
  // place, a later publish would write to a variable that no longer exists.
  void TearDown() override { g_DataConfig.SetPublishHook({}); }
  std::unique_ptr<TParamForm> Open() {
    std::unique_ptr<IAdminForm> f = MakeItemSetForm();
    std::unique_ptr<TParamForm> form(dynamic_cast<TParamForm*>(f.release()));
    form->Open();
    return form;
  }
  test::TempDir dir;
};

TEST_F(ItemSetFormTest, EachSaveWritesItsGroupAndLeavesTheFormClean) {
  // One edit per Save button. The last two rows share nAddValueControl although their buttons
  // differ, and the last row looks for the bare value in the file, not for a key.
  const struct {
    const char* control;
    std::int64_t value;
    const char* button;
    const char* key;
    TConfigType group;
  } cases[] = {
      {"EditItemExpRate", 5000, "ButtonItemSetSave", "ItemExpRate=5000", nSpecialAttributes},
      {"EditUnknowHelMetMACAddRate", 42, "ButtonUnKnowItemSave", "UnknowHelMetMACAddRate=42", nMysterySuit},
      {"EditFTValue", 77, "ButtonAddValueSave", "FTValue=77", nAddValueControl},
      {"edtMonEquipStep5High", 99, "ButtonNewAddValueSave", "99", nAddValueControl},
  };
  for (const auto& c : cases) {
    // A folder per case, so the !Setup.txt read back holds only what this case's button wrote.
    test::TempDir own;
    g_DataConfig.Create(own.path().string());
    auto form = Open();
    TForm& f = form->Form();
    EXPECT_EQ(f.ActivePage("PageControl1"), "TabSheet8");
    EXPECT_EQ(f.ActivePage("PageControl2"), "TabSheetExpRate");
    for (const char* b : {"ButtonItemSetSave", "ButtonUnKnowItemSave", "ButtonAddValueSave", "ButtonNewAddValueSave"})
      EXPECT_FALSE(f.At(b).enabled) << b;
    f.SetValue(c.control, c.value);
    EXPECT_TRUE(form->GroupMarked(c.group)) << c.control;
    f.At(c.button).onClick();
    EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
    const std::string setup = own.Read("!Setup.txt");
    EXPECT_NE(setup.find(c.key), std::string::npos) << c.control << "\n" << setup;
    // All four buttons are checked again because two of them serve one group: saving through
    // either must turn both off.
    for (const char* b : {"ButtonItemSetSave", "ButtonUnKnowItemSave", "ButtonAddValueSave", "ButtonNewAddValueSave"})
      EXPECT_FALSE(f.At(b).enabled) << b;
  }
  // The last case's folder is gone by now, so the store is bound to the fixture's folder again.
  // Nothing was saved there, so element 5, set to 99 above, is expected back at its default.
  g_DataConfig.Create(dir.path().string());
  EXPECT_EQ(g_DataConfig->arrMonEquipStepHigh[5], G{}.arrMonEquipStepHigh[5]);
}

// Both high-grade tables head their rows with "序号" and number them 1 to
// 6, each number right before its row's quality range.
TEST_F(ItemSetFormTest, HighGradeRowsAreNumbered) {
  auto form = Open();
  const auto& list = form->Form().Controls();
  for (const std::string group : {"GroupBoxEquipStep", "GroupBoxMonEquipStep"}) {
    SCOPED_TRACE(group);
    const std::string low = group == "GroupBoxEquipStep" ? "edtEquipStep" : "edtMonEquipStep";
    bool headed = false;
    // The list order is what is tested: the heading must come before the first row, and each
    // number directly before its low edit. For r = 0 the control before "edtEquipStep0Low" must be
    // a label reading "1".
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i]->parent == group && list[i]->caption == "序号") headed = true;
      for (int r = 0; r < 6; ++r)
        if (list[i]->name == low + std::to_string(r) + "Low") {
          // The index is unsigned, so i - 1 at 0 would wrap around; the assertion stops the test
          // first.
          ASSERT_GT(i, 0u);
          EXPECT_TRUE(headed);
          EXPECT_EQ(list[i - 1]->kind, TCtlKind::Label);
          EXPECT_EQ(list[i - 1]->parent, group);
          EXPECT_EQ(list[i - 1]->caption, std::to_string(r + 1));
        }
    }
  }
}

TEST_F(ItemSetFormTest, NewAttributeSwitchShowsTickedOnlyForOne) {
  for (const auto& [storedAs, ticked] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}}) {
    // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
    const int stored = storedAs;
    ASSERT_TRUE(g_DataConfig.Modify([stored](G& c) { c.nUseNewProperty = stored; }));
    auto form = Open();
    EXPECT_EQ(form->Form().At("ChkBoxUseNewProperty").value != 0, ticked) << stored;
    // Opening must not normalise the value: a stored 2 shows unticked and stays 2. Only the toggle
    // below changes it, here to 1, while a stored 1 becomes 0.
    EXPECT_EQ(g_DataConfig->nUseNewProperty, stored);
    form->Form().SetChecked("ChkBoxUseNewProperty", !ticked);
    EXPECT_EQ(g_DataConfig->nUseNewProperty, ticked ? 0 : 1);
  }
}

TEST_F(ItemSetFormTest, AttributeEditorWorksPerCategoryAndItsRefillChangesNothing) {
  ASSERT_TRUE(g_DataConfig.Modify([](G& c) {
    c.nNewWeaponItemValue = (1 << 1) | (1 << 11);
    c.nDressItemValue = 1 << 5;
    c.nDressMaxLimitValue = 9;
  }));
  int publishes = 0;
  // Installed after the values are seeded, so only publishes caused by the form are counted.
  g_DataConfig.SetPublishHook([&](const TGameConfig&) { ++publishes; });
  auto form = Open();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("cbItemValue1").value, 1);
  EXPECT_EQ(f.At("cbItemValue11").value, 1);
  EXPECT_EQ(f.At("cbItemValue5").value, 0);
  // The category change refills: nothing stored, nothing marked.
  f.UserSelect("CbxItemEtrProperty", 1);
  EXPECT_EQ(publishes, 0);
  EXPECT_FALSE(form->boModValued());
  EXPECT_EQ(f.At("cbItemValue5").value, 1);
  EXPECT_EQ(f.At("cbItemValue1").value, 0);
  EXPECT_EQ(f.At("EditMaxLimitValue").value, 9);
  EXPECT_EQ(g_DataConfig->nNewWeaponItemValue, (1 << 1) | (1 << 11));

  // Box n is bit n of the selected category only.
  f.SetChecked("cbItemValue3", true);
  // 32 | 8 = 40; clearing box 5 then leaves 8, the number looked for in the file at the end.
  EXPECT_EQ(g_DataConfig->nDressItemValue, (1 << 5) | (1 << 3));
  f.SetChecked("cbItemValue5", false);
  EXPECT_EQ(g_DataConfig->nDressItemValue, 1 << 3);
  EXPECT_EQ(g_DataConfig->nNewWeaponItemValue, (1 << 1) | (1 << 11));
  EXPECT_TRUE(form->GroupMarked(nAddValueControl));
  f.SetValue("EditAddRate", 33);
  EXPECT_EQ(g_DataConfig->nDressAddRate, 33);
  EXPECT_EQ(g_DataConfig->nNewWeaponAddRate, G{}.nNewWeaponAddRate);
  f.UserSelect("CbxItemEtrProperty", 10);
  f.SetValue("EditAddValueRate", 44);
  EXPECT_EQ(g_DataConfig->nDunPAddValueRate, 44);
  // Category 10 is selected now, yet the Save must also write the edit made under category 1,
  // since the group covers every category touched here.
  f.At("ButtonNewAddValueSave").onClick();
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("DressItemValue=8"), std::string::npos) << setup;
}

}  // namespace
}  // namespace quarn
