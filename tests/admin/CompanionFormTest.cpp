// The hero and pet settings forms: the hero's name-colour swatch (painted
// while filling too), the two experience-rate toggles (the pet's at the
// opening too, the hero's only on a click), the per-field binding of the
// controls that share a handler, names refused with control characters,
// the pet group written with its unshown death-experience flag kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/GameHelpers.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

// Drives the hero and pet forms the way a user would, through named controls, and checks the
// effect on three places: the controls, the global configuration and the saved setup file. An edit
// reaches g_DataConfig at once, while the file is checked after a click on ButtonBase1. Each test
// first puts the configuration into a known state, then builds the form and opens it, because
// opening fills the controls from that state. The configuration is global, so the fixture points
// it at a temporary directory before each test.
std::unique_ptr<TParamForm> MakeCompanionForm(bool hero) {
  std::unique_ptr<IAdminForm> f = hero ? MakeHeroForm() : MakePetsForm();
  return std::unique_ptr<TParamForm>(dynamic_cast<TParamForm*>(f.release()));
}

class CompanionFormTest : public ::testing::Test {
 protected:
  void SetUp() override { g_DataConfig.Create(dir.path().string()); }
  // A test's hook may capture its local variables by reference, so it is removed before the next
  // test can publish through the global store.
  void TearDown() override { g_DataConfig.SetPublishHook({}); }
  template <typename F>
  static void Edit(F edit) {
    // A failed ASSERT returns from this helper, not from the test that called it, which runs on
    // with the failure recorded.
    ASSERT_TRUE(g_DataConfig.Modify(edit));
  }
  test::TempDir dir;
};

TEST_F(CompanionFormTest, HeroSwatchFollowsTheColourFromTheFillOn) {
  Edit([](G& c) { c.nHeroNameColor = 250; });
  int publishes = 0;
  // The hook goes in after Edit, so the count starts at 0 and would catch a publish caused by
  // opening the form.
  g_DataConfig.SetPublishHook([&](const TGameConfig&) { ++publishes; });
  auto form = MakeCompanionForm(true);
  form->Open();
  TForm& f = form->Form();
  EXPECT_EQ(publishes, 0);
  EXPECT_EQ(f.ActivePage("PageControl1"), "TabSheet1");
  EXPECT_EQ(f.At("EditHeroNameColor").value, 250);
  // The swatch holds the colour GetRGB gives for the index, not the index itself: the edit shows
  // 250, the label GetRGB(250).
  EXPECT_EQ(f.At("LabelHeroNameColor").value, GetRGB(std::uint8_t{250}));
  EXPECT_FALSE(f.At("LabelHeroNameColor").text.empty());
  EXPECT_FALSE(f.At("ButtonBase1").enabled);
  EXPECT_FALSE(form->boModValued());

  f.SetValue("EditHeroNameColor", 12);
  EXPECT_EQ(f.At("LabelHeroNameColor").value, GetRGB(std::uint8_t{12}));
  // The new value is live before the save. The button being enabled only says that the file has
  // yet to be written.
  EXPECT_EQ(g_DataConfig->nHeroNameColor, 12);
  EXPECT_TRUE(f.At("ButtonBase1").enabled);
  f.At("ButtonBase1").onClick();
  EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
  EXPECT_NE(dir.Read("!Setup.txt").find("HeroNameColor=12"), std::string::npos);
  EXPECT_FALSE(f.At("ButtonBase1").enabled);
}

TEST_F(CompanionFormTest, HeroFullExperienceGreysTheKillRateOnlyOnAClick) {
  Edit([](G& c) { c.boGetFullRateExp = true; });
  auto form = MakeCompanionForm(true);
  form->Open();
  TForm& f = form->Form();
  EXPECT_TRUE(f.At("EditHeroGainExpRate").enabled);  // the opening leaves it
  // The flag was on at the opening, so the box is cleared first to make the later check a real
  // change from false to true.
  f.SetChecked("CheckBoxGetFullExp", false);
  EXPECT_FALSE(g_DataConfig->boGetFullRateExp);
  EXPECT_TRUE(f.At("EditHeroGainExpRate").enabled);
  f.SetChecked("CheckBoxGetFullExp", true);
  EXPECT_TRUE(g_DataConfig->boGetFullRateExp);
  EXPECT_FALSE(f.At("EditHeroGainExpRate").enabled);
  EXPECT_TRUE(form->boModValued());
}

TEST_F(CompanionFormTest, PetKillRateIsEnabledExactlyWhileItsFlagIsOn) {
  // Both starting states are run. With the flag off, the rate opens disabled, and checking the box
  // enables it and sets the flag; with it on, the reverse happens.
  for (bool on : {false, true}) {
    Edit([on](G& c) { c.boPetsGetRateExp = on; });
    auto form = MakeCompanionForm(false);
    form->Open();
    TForm& f = form->Form();
    EXPECT_EQ(f.At("EditPetsGainExpRate").enabled, on) << on;
    f.SetChecked("chkGetExp", !on);
    EXPECT_EQ(f.At("EditPetsGainExpRate").enabled, !on) << on;
    EXPECT_EQ(g_DataConfig->boPetsGetRateExp, !on);
  }
}

// Controls that share one handler in the old form each write their own
// field, and nothing else.
TEST_F(CompanionFormTest, SharedHandlersWriteOnlyTheirOwnField) {
  // Each row ties a control to the member it must write. The values differ from row to row, and
  // -50 shows that the first control takes a negative number.
  const struct {
    const char* control;
    std::int64_t value;
    std::int32_t G::*field;
  } cases[] = {
      {"SpinEditWarrCmpInvTime", -50, &G::nWarrCmpInvTime},  {"SpinEditWizaCmpInvTime", 130, &G::nWizaCmpInvTime},
      {"SpinEditTaosCmpInvTime", 170, &G::nTaosCmpInvTime},  {"EditSkillWWPowerRate", 301, &G::nSkillWWPowerRate},
      {"EditSkillTWPowerRate", 302, &G::nSkillTWPowerRate},  {"EditSkillZWPowerRate", 303, &G::nSkillZWPowerRate},
      {"EditSkillTTPowerRate", 304, &G::nSkillTTPowerRate},  {"EditSkillZTPowerRate", 305, &G::nSkillZTPowerRate},
      {"EditSkillZZPowerRate", 306, &G::nSkillZZPowerRate},
  };
  for (const auto& c : cases) {
    g_DataConfig.Create(dir.path().string());
    // A copy, not a reference, since the edit below changes the live configuration it is compared
    // with.
    const G before = *g_DataConfig;
    auto form = MakeCompanionForm(true);
    form->Open();
    form->Form().SetValue(c.control, c.value);
    EXPECT_EQ((*g_DataConfig).*c.field, c.value) << c.control;
    // The other eight listed fields must still equal the copy. Setting EditSkillTWPowerRate to
    // 302, for example, must leave nSkillWWPowerRate as it was, which a shared handler writing the
    // wrong member would break.
    for (const auto& other : cases)
      if (other.field != c.field) EXPECT_EQ((*g_DataConfig).*other.field, before.*other.field) << c.control;
  }
  auto form = MakeCompanionForm(true);
  EXPECT_FALSE(form->Form().At("EditSkillZZPowerRate").typable);
}

TEST_F(CompanionFormTest, PetSaveKeepsTheUnshownDeathFlagAndWritesTheCount) {
  // The pet form has no control for this flag, so it is set directly; the save must then write it
  // back as 1 instead of a default.
  Edit([](G& c) { c.boPetsDieDeductionExp = true; });
  auto form = MakeCompanionForm(false);
  form->Open();
  TForm& f = form->Form();
  f.SetValue("sePetMaxCount", 9);  // the box limits it to 6
  // The limit applies when the value is set, so the live configuration already holds 6 and the
  // file later gets 6, not 9.
  EXPECT_EQ(g_DataConfig->nPetMaxCount, 6);
  f.UserSelect("cbbPetThrough", 3);
  EXPECT_EQ(g_DataConfig->nPetThrough, 3);
  f.UserSelect("RadioGroup1", 2);
  EXPECT_EQ(g_DataConfig->nPetsPKPoInt, 2);
  f.At("ButtonBase1").onClick();
  EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("PetMaxCount=6"), std::string::npos) << setup;
  EXPECT_NE(setup.find("PetsDieDeductionExp=1"), std::string::npos) << setup;
  // A successful save also clears the form's modified mark.
  EXPECT_FALSE(form->boModValued());
}

// A name with a control character or a line break changes nothing: the
// edit shows the stored name, nothing marked, the request answers 400.
TEST_F(CompanionFormTest, NamesWithControlCharactersAreRefused) {
  const struct {
    bool hero;
    const char* edit;
    std::string G::*field;
  } cases[] = {
      {true, "EditHeroSlaveName", &G::sHeroSlaveName},
      {true, "EditHeroName", &G::sHeroName},
      {false, "EditPetsName", &G::sPetsShowName},
  };
  // Three edits with three bad strings each give nine runs, every one starting from a fresh form
  // and the stored name "Old".
  for (const auto& c : cases)
    for (const char* bad : {"a\nb", "a\rb", "a\tb"}) {
      g_DataConfig.Create(dir.path().string());
      Edit([&](G& cfg) { cfg.*c.field = "Old"; });
      auto form = MakeCompanionForm(c.hero);
      form->Open();
      form->Form().SetText(c.edit, bad);
      EXPECT_EQ(form->FailStatus(), 400) << c.edit;
      EXPECT_EQ((*g_DataConfig).*c.field, "Old") << c.edit;
      EXPECT_EQ(form->Form().At(c.edit).text, "Old") << c.edit;
      EXPECT_FALSE(form->boModValued()) << c.edit;
      // A new request starts with a clean status, so the 400 from the refused name does not carry
      // over. The same edit must then accept "New", which shows that a refusal leaves the form
      // usable.
      form->BeginRequest("test");
      form->Form().SetText(c.edit, "New");
      EXPECT_EQ(form->FailStatus(), 0) << c.edit;
      EXPECT_EQ((*g_DataConfig).*c.field, "New") << c.edit;
      EXPECT_TRUE(form->boModValued()) << c.edit;
    }
}

}  // namespace
}  // namespace quarn
