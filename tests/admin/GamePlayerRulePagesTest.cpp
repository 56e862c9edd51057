// The game form's pages from "状态控制" on: attack mode bits, the palace
// mode's enabling across two pages, colour swatches and the refused empty
// colour, minute and second conversions with their caps, the flag capture
// time held under the siege duration, grade and drop rule stores, the wear
// and element tables taken at save, level attributes, chat and price edits
// kept and saved, and the trigger groups stored together.
#include <gtest/gtest.h>

#include "admin/ParamFormKit.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/GameHelpers.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

// Exercises the player rule pages of the game form through its controls and compares the settings
// in force, the group marks, the dialogs and !Setup.txt. Most edits are stored at once, often with
// the whole group of boxes they belong to, while the wear and element tables stay in the form
// until their save buttons are pressed. Opening a form must publish nothing, even where a box
// shows a raised or lowered value. Marks belong to groups, so a test clears them with uModValue or
// saves every group before it checks which action sets one.
class GamePlayerRulePagesTest : public ::testing::Test {
 protected:
  void SetUp() override { g_DataConfig.Create(dir.path().string()); }
  // The configuration is global and outlives the fixture. A hook left in place would be called
  // later with references to locals of a finished test.
  void TearDown() override { g_DataConfig.SetPublishHook({}); }

  template <typename F>
  static void Edit(F edit) {
    // The assertion needs a function returning void; it makes a refused preparation visible at
    // once.
    ASSERT_TRUE(g_DataConfig.Modify(edit));
  }
  // A freshly opened game form.
  std::unique_ptr<TGameConfigForm> Opened() {
    auto form = std::make_unique<TGameConfigForm>();
    form->Open();
    return form;
  }
  bool FileHas(const std::string& text) const {
    // A plain substring search: a key also matches at the end of a longer key, so the values
    // looked for must differ where two names overlap.
    return std::filesystem::exists(dir / "!Setup.txt") && dir.Read("!Setup.txt").find(text) != std::string::npos;
  }

  test::TempDir dir;
};

TEST_F(GamePlayerRulePagesTest, AttackBoxesSetOrClearOnlyTheirBit) {
  // Starts at 259, the bits 1, 2 and 256. No box driven in this test owns bit 256, so it must come
  // through every step unchanged.
  Edit([](G& c) { c.ClientConf.nAttackMode = 3 | 256; });
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("cbattack1").value, 1);
  EXPECT_EQ(f.At("cbAttack2").value, 1);
  EXPECT_EQ(f.At("cbAttack9").value, 0);
  EXPECT_FALSE(form->boModValued());
  // The number in a box's name is not its bit position: cbAttack8 stands for 128 and cbAttack9 for
  // 2048. The mode runs from 259 through 257, 2305, 2433 and 2432 to 2304, and the last value is
  // the one looked for in the file.
  const struct {
    const char* box;
    bool on;
    std::int32_t mode;
  } steps[] = {
      {"cbAttack2", false, 1 | 256}, {"cbAttack9", true, 2049 | 256}, {"cbAttack8", true, 2049 | 128 | 256},
      {"cbattack1", false, 2048 | 128 | 256}, {"cbAttack8", false, 2048 | 256},
  };
  for (const auto& s : steps) {
    f.SetChecked(s.box, s.on);
    EXPECT_EQ(g_DataConfig->ClientConf.nAttackMode, s.mode) << s.box;
  }
  EXPECT_TRUE(form->GroupMarked(nStateControl));
  // A mark must stay within its own group, as each page has its own save.
  EXPECT_FALSE(form->GroupMarked(nCastleParam));
  // The paralysis buff box shows 5 whatever is stored and marks nothing.
  test::SaveEveryGroup(*form);
  // A second form, opened after all groups were saved, so that the check for no mark is not
  // disturbed by the steps above.
  auto other = Opened();
  EXPECT_EQ(other->Form().At("edtParalyParam").text, "5");
  other->Form().SetText("edtParalyParam", "9");
  EXPECT_FALSE(other->boModValued());
  EXPECT_EQ(g_DataConfig->ClientConf.wParalyParam, 5);
  EXPECT_FALSE(other->Form().At("chkPlayerBDBuff").enabled);
  f.At("ButtonCharStatusSave").onClick();
  EXPECT_TRUE(FileHas("CanAttackMode=2304"));
}

TEST_F(GamePlayerRulePagesTest, PalaceModeTogglesRevivePointsAndCastleTimesOnBothPages) {
  // These controls lie on two pages, but one switch drives them together. They are free outside
  // the palace mode, and the capture duration below is free inside it.
  const char* offInPalace[] = {"edtACMapName", "edtACMapX", "edtACGroupMapY", "edtAttMapName", "edtAttMapGroupX",
                               "seCastleEndWarTime", "seEditFreeFightFlagTime"};
  const char* onInPalace[] = {"Quarn_TimeControl_CaptureDuration"};
  for (bool stored : {false, true}) {
    Edit([stored](G& c) { c.bCastle1 = stored; });
    auto form = Opened();
    TForm& f = form->Form();
    // The first value equals the stored one, so that round checks the state left by filling. The
    // next two switch the mode away and back again.
    for (bool palace : {stored, !stored, stored}) {
      f.SetChecked("Quarn_CastleSelect", palace);
      for (const char* c : offInPalace) EXPECT_EQ(f.At(c).enabled, !palace) << c << " palace " << palace;
      for (const char* c : onInPalace) EXPECT_EQ(f.At(c).enabled, palace) << c << " palace " << palace;
      EXPECT_EQ(g_DataConfig->bCastle1, palace);
    }
    EXPECT_TRUE(f.At("GroupBox95").enabled);  // the group boxes keep theirs
  }
}

TEST_F(GamePlayerRulePagesTest, CastleTextsAndEmptiedPrices) {
  Edit([](G& c) { c.nCastleTaxRate = 5; });
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_FALSE(f.At("EditWarRangeX").enabled);
  // The castle name is stored without its surrounding blanks, whereas the map name below keeps
  // them as typed.
  f.SetText("EditCastleName", "  沙巴克  ");
  EXPECT_EQ(g_DataConfig->sCastleName, "沙巴克");
  f.SetText("edtACMapName", " 3 ");
  EXPECT_EQ(g_DataConfig->sACMapName, " 3 ");
  std::vector<std::int32_t> taxes;
  // The hook notes the tax rate at each publish. An empty list afterwards shows that nothing was
  // published, which comparing the final value alone would not prove.
  g_DataConfig.SetPublishHook([&](const TGameConfig& c) { taxes.push_back(c.nCastleTaxRate); });
  // An emptied box whose "0" the box would only bring to its minimum is
  // refused as a number outside the range: nothing is stored.
  const std::int32_t door = g_DataConfig->nRepairDoorPrice;
  for (const char* box : {"EditTaxRate", "EditRepairDoorPrice"}) {
    f.ClearDialogs();
    EXPECT_FALSE(f.CommitSpinText(box, "")) << box;
    ASSERT_EQ(f.Dialogs().size(), 1u) << box;
    // rfind with position 0 tests for a prefix, so the message may go on with the range that
    // belongs to the box.
    EXPECT_EQ(f.Dialogs()[0].text.rfind("请输入一个整数值 (范围 ", 0), 0u) << f.Dialogs()[0].text;
    EXPECT_EQ(f.Dialogs()[0].focus, box);
  }
  EXPECT_TRUE(taxes.empty());
  EXPECT_EQ(f.At("EditTaxRate").value, 5);
  EXPECT_EQ(g_DataConfig->nRepairDoorPrice, door);
}

TEST_F(GamePlayerRulePagesTest, ColourSwatchesFollowTheLowBitsAndEmptyMessageColourIsRefused) {
  // Writes a palette entry as "#rrggbb". The eight characters are the sign, six hex digits and the
  // terminating zero.
  const auto hex = [](std::uint8_t i) {
    char t[8];
    std::snprintf(t, sizeof t, "#%02x%02x%02x", ColorTable[i].rgbRed, ColorTable[i].rgbGreen, ColorTable[i].rgbBlue);
    return std::string(t);
  };
  for (std::int64_t v : {0, 1, 56, 255}) EXPECT_EQ(PaletteSwatch(v), hex(static_cast<std::uint8_t>(v))) << v;
  // The low eight bits choose the entry: -1 gives 255, and 256 + 56 = 312 gives 56.
  EXPECT_EQ(PaletteSwatch(-1), hex(255));
  EXPECT_EQ(PaletteSwatch(256 + 56), hex(56));

  Edit([](G& c) {
    c.btBlueMsgBColor = -1;
    c.btCryMsgFColor = 56;
  });
  const TGameConfig* before = g_DataConfig.Get();
  auto form = Opened();
  TForm& f = form->Form();
  // An unchanged pointer means that filling the boxes published no configuration, even with -1
  // stored.
  EXPECT_EQ(g_DataConfig.Get(), before);
  EXPECT_FALSE(form->boModValued());
  // Each swatch is painted in its colour and names it.
  int swatches = 0;
  // The swatches are recognised by their shape: a label inside a group box, with a caption
  // starting with # and a colour set. A swatch that was not painted would be missing from the
  // count.
  for (const auto& c : f.Controls())
    if (c->kind == TCtlKind::Label && c->parent.starts_with("grp") && c->caption.starts_with("#") && c->color >= 0)
      ++swatches;
  EXPECT_EQ(swatches, 32);
  // The box keeps the stored -1, while its swatch shows the entry that the low bits select.
  EXPECT_EQ(f.At("EditBlueMsgBColor").value, -1);
  EXPECT_EQ(f.At("LabelBlueMsgBColor").caption, hex(255));
  EXPECT_EQ(f.At("LabelBlueMsgBColor").color, GetRGB(255));
  EXPECT_EQ(f.At("LabelCryMsgFColor").caption, hex(56));
  EXPECT_EQ(f.At("LabelCryMsgFColor").color, GetRGB(56));
  EXPECT_FALSE(f.At("seEditShowItemBColor").enabled);
  EXPECT_EQ(f.At("seWorldSayTime").value, 1);  // not filled

  // -1 typed by the operator is stored as -1 and not as 255. The conversion concerns the swatch
  // alone, and the save below writes -1 to the file.
  f.SetValue("EditCryMsgBColor", -1);
  EXPECT_EQ(g_DataConfig->btCryMsgBColor, -1);
  EXPECT_EQ(f.At("LabelCryMsgBColor").caption, hex(255));
  EXPECT_EQ(f.At("LabelCryMsgBColor").color, GetRGB(255));
  f.SetValue("EditItemDropFColor", 200);
  EXPECT_EQ(g_DataConfig->btItemDropFColor, 200);

  // Another colour box emptied is refused as a number outside its range
  // (the box keeps its colour); the Save goes on.
  const std::int64_t hear = f.At("EditHearMsgFColor").value;
  EXPECT_FALSE(f.CommitSpinText("EditHearMsgFColor", ""));
  EXPECT_EQ(f.At("EditHearMsgFColor").value, hear);
  // The refusal left a dialog. It is removed so that the next check speaks about the save alone.
  f.ClearDialogs();
  f.At("ButtonMsgColorSave").onClick();
  EXPECT_TRUE(f.Dialogs().empty());
  EXPECT_TRUE(FileHas("CryMsgBColor=-1"));
  // The "千里传音" text colour emptied: refused, nothing written.
  f.CommitSpinText("seQLCYFColor", "");
  const std::string file = dir.Read("!Setup.txt");
  // A further edit, so that a file written despite the refusal would differ from the text just
  // read.
  f.SetValue("EditCryMsgFColor", 1);
  f.At("ButtonMsgColorSave").onClick();
  ASSERT_EQ(f.Dialogs().size(), 1u);
  EXPECT_EQ(f.Dialogs()[0].text, "颜色不能为空！！！");
  EXPECT_EQ(f.Dialogs()[0].caption, "错误信息");
  EXPECT_EQ(f.Dialogs()[0].focus, "seQLCYFColor");
  EXPECT_EQ(dir.Read("!Setup.txt"), file);
  // The mark remains, as the edits of this group are still not in the file.
  EXPECT_TRUE(form->GroupMarked(nFontColor));
  f.ClearDialogs();
  // A typed 0 must be told from an empty box. It ends the refusal and is stored as colour 0.
  f.SetValue("seQLCYFColor", 0);  // a typed number again, even the minimum
  EXPECT_EQ(g_DataConfig->btQLCYMsgFColor, 0);
  f.At("ButtonMsgColorSave").onClick();
  EXPECT_TRUE(f.Dialogs().empty());
  EXPECT_TRUE(FileHas("QLCYMsgFColor=0"));
}

TEST_F(GamePlayerRulePagesTest, ChatAndPriceEditsAreKeptAndSaved) {
  Edit([](G& c) { c.dwSayMsgTime = 3500; });
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("EditSayMsgTime").value, 3);
  // Text that is no number, an empty text and a negative number are all stored as 300. The 45 in
  // between moves the setting away, so the 300 that follows is a new store and not the old value.
  const struct {
    const char* edit;
    const char* text;
    // Lambdas without captures convert to a plain function pointer, and the common 64-bit result
    // lets settings of other widths be compared in one table.
    std::int64_t (*field)(const G&);
    std::int64_t stored;
  } edits[] = {
      {"edtAntiRobot", "abc", [](const G& c) -> std::int64_t { return c.nAntiRobotTimeOut; }, 300},
      {"edtAntiRobot", "45", [](const G& c) -> std::int64_t { return c.nAntiRobotTimeOut; }, 45},
      {"edtAntiRobot", "", [](const G& c) -> std::int64_t { return c.nAntiRobotTimeOut; }, 300},
      {"edtAntiRobot", "-5", [](const G& c) -> std::int64_t { return c.nAntiRobotTimeOut; }, 300},
  };
  for (const auto& e : edits) {
    f.SetText(e.edit, e.text);
    EXPECT_EQ(e.field(*g_DataConfig), e.stored) << e.edit << " " << e.text;
  }
  // The box already shows 3 for the stored 3500. It is moved to 2 and back so that an edit really
  // takes place, after which 3000 is stored.
  f.SetValue("EditSayMsgTime", 2);
  f.SetValue("EditSayMsgTime", 3);
  EXPECT_EQ(g_DataConfig->dwSayMsgTime, 3000u);
  f.SetValue("EditDisableSayMsgTime", 5);
  EXPECT_EQ(g_DataConfig->dwDisableSayMsgTime, 5000u);
  EXPECT_FALSE(f.CommitSpinText("EditSayMsgMaxLen", ""));  // refused: 0 is below its range
  EXPECT_EQ(g_DataConfig->nSayMsgMaxLen, 80);
  f.ClearDialogs();
  f.SetValue("EditMakeDurgPrice", 500);
  EXPECT_EQ(g_DataConfig->nMakeDurgPrice, 500);
  f.At("ButtonMsgSave").onClick();
  EXPECT_TRUE(FileHas("DisableSayMsgTime=5000"));
  // The silence time was given a different number, 5000, so this text cannot be found inside the
  // line of the longer key.
  EXPECT_TRUE(FileHas("SayMsgTime=3000"));
  // The price is already in force but belongs to another group. The chat save must leave it out of
  // the file and keep its mark until the price save.
  EXPECT_FALSE(FileHas("MakeDurg="));
  EXPECT_TRUE(form->GroupMarked(nPriceFee));
  f.At("ButtonPriceSave").onClick();
  EXPECT_TRUE(FileHas("MakeDurg=500"));
  EXPECT_FALSE(form->boModValued());
}

TEST_F(GamePlayerRulePagesTest, TimeConversionsCapsFlagTimeAndDefaults) {
  Edit([](G& c) {
    // 90000 milliseconds are one and a half minutes, shown as 1.
    c.dwSaveHumanRcdTime = 90000;
    c.dwCastleWarTime = 180 * 60000;
    // The flag time of 200 minutes exceeds the siege of 180, so the box shows 180 while the stored
    // 12,000,000 milliseconds stay until an edit.
    c.dwFreeFightFlagTime = 200 * 60000;
    c.nCaptureDuration = 77;
    // Set away from the defaults, so that the default button below has something to change.
    c.nClearMonTime = 5;
    c.boIntelligenceGenMon = true;
  });
  const TGameConfig* before = g_DataConfig.Get();
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(g_DataConfig.Get(), before);
  EXPECT_EQ(f.At("EditSaveHumanRcdTime").value, 1);
  EXPECT_EQ(f.At("seEditFreeFightFlagTime").value, 180);  // shown lowered
  EXPECT_EQ(g_DataConfig->dwFreeFightFlagTime, 200 * 60000);  // kept until an edit
  EXPECT_FALSE(f.At("EditHumanFreeDelayTime").enabled);

  // The upper rows lie at the edge of a signed 32-bit number of milliseconds. 35791 minutes are
  // 2,147,460,000 and 2147483 seconds are 2,147,483,000, both below 2,147,483,647; 6000000 exceeds
  // it in either unit and is refused. The flag time behaves differently: 200 is lowered to 180 and
  // empty text becomes 3. EditItemLineEffTime stores its number without conversion.
  const struct {
    const char* box;
    const char* typed;
    std::int64_t shown;
    std::int64_t (*field)(const G&);
    std::int64_t stored;
  } cases[] = {
      {"EditSaveHumanRcdTime", "10", 10, [](const G& c) -> std::int64_t { return c.dwSaveHumanRcdTime; }, 600000},
      // Past the 32 bits of milliseconds: refused, nothing changes.
      {"EditSaveHumanRcdTime", "6000000", -1, [](const G& c) -> std::int64_t { return c.dwSaveHumanRcdTime; }, -1},
      {"EditSaveHumanRcdTime", "35791", 35791, [](const G& c) -> std::int64_t { return c.dwSaveHumanRcdTime; },
       35791LL * 60000},
      {"EditMakeGhostTime", "6000000", -1, [](const G& c) -> std::int64_t { return c.dwMakeGhostTime; }, -1},
      {"EditMakeGhostTime", "2147483", 2147483, [](const G& c) -> std::int64_t { return c.dwMakeGhostTime; },
       2147483000LL},
      // Emptied, without a value of its own: refused like a number outside.
      {"EditMakeGhostTime", "", -1, [](const G& c) -> std::int64_t { return c.dwMakeGhostTime; }, -1},
      {"seEditFreeFightFlagTime", "200", 180, [](const G& c) -> std::int64_t { return c.dwFreeFightFlagTime; },
       10800000},
      {"seEditFreeFightFlagTime", "", 3, [](const G& c) -> std::int64_t { return c.dwFreeFightFlagTime; }, 180000},
      {"seEditFreeFightFlagTime", "20", 20, [](const G& c) -> std::int64_t { return c.dwFreeFightFlagTime; },
       1200000},
      {"EditItemLineEffTime", "150", 150, [](const G& c) -> std::int64_t { return c.dwItemLineEffTime; }, 150},
  };
  // -1: refused (a number outside the box's range), the box and the
  // setting as they were.
  for (const auto& c : cases) {
    // Read before the commit, as a refused row is compared with what was there and not with a
    // fixed number.
    const std::int64_t shown = f.At(c.box).value, stored = c.field(*g_DataConfig);
    f.CommitSpinText(c.box, c.typed);
    EXPECT_EQ(f.At(c.box).value, c.shown == -1 ? shown : c.shown) << c.box << " " << c.typed;
    EXPECT_EQ(c.field(*g_DataConfig), c.stored == -1 ? stored : c.stored) << c.box << " " << c.typed;
    // A refusal gives exactly one dialog. A lowered value gives none, so lowering is silent.
    EXPECT_EQ(f.Dialogs().size(), c.shown == -1 ? 1u : 0u) << c.box << " " << c.typed;
    f.ClearDialogs();
  }
  // Each of a pair stores both.
  Edit([](G& c) { c.dwRevivalTime = 1; });
  f.SetValue("seRevivalMoveTime", 7);
  EXPECT_EQ(g_DataConfig->nRevivalMoveTime, 7000);
  EXPECT_EQ(g_DataConfig->dwRevivalTime, f.At("seRevivalTime").value * 1000u);

  // Clears the marks, so the mark checked after the defaults must come from the default button.
  form->uModValue();
  f.At("btnSecDefault").onClick();
  EXPECT_TRUE(f.Dialogs().empty());
  // The defaults are given in the boxes' units and pass through the same conversions: 6 minutes
  // are stored as 360000 milliseconds. The item line time of 120 is stored as it is.
  EXPECT_EQ(g_DataConfig->dwSaveHumanRcdTime, 360000);
  EXPECT_EQ(g_DataConfig->dwNoOwnerPickUpTime, 1000);  // 0 becomes the minimum 1
  EXPECT_EQ(g_DataConfig->dwFloorItemCanPickUpTime, 120000);
  EXPECT_EQ(g_DataConfig->dwItemLineEffTime, 120);
  EXPECT_EQ(g_DataConfig->dwRevivalTime, 60000u);
  EXPECT_EQ(g_DataConfig->nRevivalMoveTime, 1000);
  EXPECT_EQ(g_DataConfig->nStartCastlewarTime, 19);
  EXPECT_EQ(g_DataConfig->dwFreeFightFlagTime, 180000);
  EXPECT_EQ(g_DataConfig->dwHumanFreeDelayTime, 600000);
  EXPECT_EQ(g_DataConfig->dwUserMoveTime, 60);
  EXPECT_FALSE(g_DataConfig->boPickTimeHint);
  EXPECT_EQ(g_DataConfig->nClearMonTime, 1440);
  EXPECT_FALSE(g_DataConfig->boIntelligenceGenMon);
  // The defaults switch the smart spawning off, and the box that depends on it must be disabled as
  // a result.
  EXPECT_FALSE(f.At("seClearMonTime").enabled);
  // The capture duration is not among the defaults and keeps the 77 set at the start.
  EXPECT_EQ(g_DataConfig->nCaptureDuration, 77);
  EXPECT_TRUE(form->GroupMarked(nTimeControl));
  f.At("ButtonTimeSave").onClick();
  EXPECT_TRUE(FileHas("SaveHumanRcdTime=360000"));
}

TEST_F(GamePlayerRulePagesTest, DeathGradesAndDropRules) {
  Edit([](G& c) {
    c.nDropPlayLevel = 0;  // shown as 1
    c.nHumMaxDropCount = 5;
  });
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("seEquipQualityHigh4").value, 3);
  // Copies of all six grades are taken before the edit, with just the one expected change applied
  // to them. The loop can then show that no other grade or field was touched.
  THumDropRec want[6];
  for (int i = 0; i < 6; ++i) want[i] = g_DataConfig->arrHumDrop[i];
  want[3].nBagQualityDropRedRate = 250;
  // Boxes count grades from 1 and the array from 0, so box 4 changes entry 3.
  f.SetValue("seBagQualityDropRedRate4", 250);
  for (int i = 0; i < 6; ++i) {
    const THumDropRec& r = g_DataConfig->arrHumDrop[i];
    EXPECT_EQ(r.nEquipQualityLow, want[i].nEquipQualityLow) << i;
    EXPECT_EQ(r.nEquipQualityHigh, want[i].nEquipQualityHigh) << i;
    EXPECT_EQ(r.nEquipQualityDropRate, want[i].nEquipQualityDropRate) << i;
    EXPECT_EQ(r.nEquipQualityDropRedRate, want[i].nEquipQualityDropRedRate) << i;
    EXPECT_EQ(r.nBagQualityDropRate, want[i].nBagQualityDropRate) << i;
    EXPECT_EQ(r.nBagQualityDropRedRate, want[i].nBagQualityDropRedRate) << i;
  }
  EXPECT_TRUE(form->GroupMarked(nHumanDie));
  form->uModValue();
  // An unbound bar keeps nothing and marks nothing.
  f.SetValue("ScrollBar3", 100);
  EXPECT_FALSE(form->boModValued());
  // The handler stores the neighbouring limits with its own value: the level stored as 0 becomes
  // the 1 that its box shows, while the drop count of 5 is written back unchanged.
  f.SetValue("seHumBagMaxDropCount", 7);
  EXPECT_EQ(g_DataConfig->nHumBagMaxDropCount, 7);
  EXPECT_EQ(g_DataConfig->nDropPlayLevel, 1);  // rewritten from its box
  EXPECT_EQ(g_DataConfig->nHumMaxDropCount, 5);
  // Back to 0 and unmarked, to show that the check box below rewrites the same group as the spin
  // above.
  Edit([](G& c) { c.nDropPlayLevel = 0; });
  form->uModValue();
  f.SetChecked("cbDropUseItemPosControl", true);
  EXPECT_EQ(g_DataConfig->nDropPlayLevel, 1);
  EXPECT_TRUE(form->GroupMarked(nHumanDie));
  EXPECT_FALSE(form->GroupMarked(nTimeControl));
  f.SetValue("seDieToHomeMinu", 9);
  EXPECT_EQ(g_DataConfig->nDieToHomeMinu, 9);
  f.At("ButtonHumanDieSave").onClick();
  // The file key carries the grade counted from 1, like the box and unlike the array.
  EXPECT_TRUE(FileHas("BagQualityDropRedRate4=250"));
}

// "爆率设置" and "首饰盒" show controls that no Save keeps: every one of
// them is greyed (the operator cannot edit what would be lost at the next
// opening while the page's Save said "已保存") and each page says so.
TEST_F(GamePlayerRulePagesTest, TheUnboundDropPagesAreGreyedWithANote) {
  auto form = Opened();
  TForm& f = form->Form();
  const struct {
    const char* page;
    const char* note;
    // The expected number of controls keeps the loop from passing on a page where it finds
    // nothing; the first page has 1 + 17 * 2 = 35.
    std::size_t inputs;
  } pages[] = {{"TabSheet12", "lblDropRateNotSaved", 1 + 17 * 2}, {"TabSheet13", "lblBoxDropNotSaved", 5}};
  for (const auto& p : pages) {
    EXPECT_EQ(f.At(p.note).parent, p.page);
    EXPECT_NE(f.At(p.note).caption.find("不会保存"), std::string::npos) << p.page;
    std::size_t inputs = 0;
    for (const auto& c : f.Controls()) {
      // Labels are skipped, as they take no input. The note itself is one and could not be counted
      // as an input.
      if (c->parent != p.page || c->kind == TCtlKind::Label) continue;
      ++inputs;
      EXPECT_FALSE(f.Usable(c->name)) << c->name;
    }
    EXPECT_EQ(inputs, p.inputs) << p.page;
  }
  EXPECT_EQ(f.At("ScrollBar3").value, 500);  // still shown as the page has them
}

TEST_F(GamePlayerRulePagesTest, WearAndElementTablesReachTheSettingsAtSave) {
  Edit([](G& c) {
    c.arrCustomUserItem[0] = "5";
    // The box number is added to an offset of 7, so edtAddMacValue6 shows entry 13.
    c.arrCustomMacValue[7 + 6] = 66;  // strong row 6, hidden
    c.boNoMacAndAc = false;
    c.boUseMacBaoji = false;
  });
  const TGameConfig* before = g_DataConfig.Get();
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(g_DataConfig.Get(), before);  // the opening writes nothing
  EXPECT_FALSE(form->boModValued());
  EXPECT_EQ(f.At("grdUseItemConfig").cells[1][1], "5");
  EXPECT_EQ(f.At("edtAddMacValue6").text, "66");
  EXPECT_FALSE(f.At("edtAddMacValue6").visible);
  // While the switch for the element table is off, the crit box is shown ticked and disabled,
  // although the setting is stored as false. Opening leaves that difference alone; the save
  // further down stores true.
  EXPECT_EQ(f.At("chkUseMacBaoji").value, 1);
  EXPECT_FALSE(f.At("chkUseMacBaoji").enabled);
  EXPECT_FALSE(g_DataConfig->boUseMacBaoji);

  f.SetCell("grdUseItemConfig", 1, 1, "244,245");
  f.SetText("edtDecMacValueMon2", "17");
  f.SetText("edtAddMacValueplay1", "x");
  // The tables are held in the form: neither the cell nor the edits have reached the settings,
  // though both groups are already marked.
  EXPECT_EQ(g_DataConfig->arrCustomUserItem[0], "5");
  // Entries for a decrease count down from 7 and those for an increase count up, so
  // edtDecMacValueMon2 belongs to entry 5 and edtAddMacValueplay1 to entry 8.
  EXPECT_EQ(g_DataConfig->arrCustomMacValueMon[7 - 2], 30);
  EXPECT_TRUE(form->GroupMarked(nCustomUseItem));
  EXPECT_TRUE(form->GroupMarked(nCustomMacValue));
  f.SetText("EdtQSRate", "");
  EXPECT_EQ(g_DataConfig->nQSRate, 120);

  // Stores the wear table alone; the element values follow with their own button.
  f.At("btnUserItemSave").onClick();
  EXPECT_EQ(g_DataConfig->arrCustomUserItem[0], "244,245");
  EXPECT_TRUE(FileHas("Where71=244,245"));
  f.At("btnMcSave").onClick();
  EXPECT_EQ(g_DataConfig->arrCustomMacValueMon[7 - 2], 17);
  // Text that is no number is taken as 0 at the save and does not stop it. The emptied rate is
  // treated the same way.
  EXPECT_EQ(g_DataConfig->arrCustomMacValuePlay[7 + 1], 0);
  // The row hidden from the operator keeps its stored value through the save.
  EXPECT_EQ(g_DataConfig->arrCustomMacValue[7 + 6], 66);
  EXPECT_EQ(g_DataConfig->nQSRate, 0);
  EXPECT_TRUE(g_DataConfig->boUseMacBaoji);
  EXPECT_TRUE(FileHas("QSRate=0"));

  // With the switch on, the crit box is free; off again it is forced on.
  f.SetChecked("CbkNoMacAndAc", true);
  EXPECT_TRUE(f.At("chkUseMacBaoji").enabled);
  f.SetChecked("chkUseMacBaoji", false);
  EXPECT_FALSE(g_DataConfig->boUseMacBaoji);
  // Switching off stores the crit flag as true at once, without waiting for the save, so the
  // setting agrees with the box that is locked again.
  f.SetChecked("CbkNoMacAndAc", false);
  EXPECT_TRUE(g_DataConfig->boUseMacBaoji);
  EXPECT_EQ(f.At("chkUseMacBaoji").value, 1);
  EXPECT_FALSE(f.At("chkUseMacBaoji").enabled);
}

TEST_F(GamePlayerRulePagesTest, DropRatesAndLevelAttributes) {
  Edit([](G& c) {
    // Shown as 1440, the most the box displays, but kept as 5000 while nobody edits it.
    c.nGlobalMonDropRate = 5000;  // above the box
    c.nGlobalGoldDropRate = 9;
    c.nHumLevelAbil = 0;
    c.boHumLevelAbil = false;
    c.nMonItemMode = 1;
  });
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("seEditMonDropRate").value, 1440);
  EXPECT_EQ(g_DataConfig->nGlobalMonDropRate, 5000);
  EXPECT_EQ(f.At("cbbMIMode").value, 1);
  EXPECT_FALSE(f.At("seEditGoldDropRate").visible);
  EXPECT_FALSE(f.At("seWarLvAddHp").enabled);
  EXPECT_FALSE(f.At("EditHumLevelAbil").enabled);
  f.UserSelect("cbbMIMode", 2);
  EXPECT_EQ(g_DataConfig->nMonItemMode, 2);
  EXPECT_FALSE(f.CommitSpinText("EditMonOneDropGoldRange", ""));  // 0 would only become 1: refused
  EXPECT_EQ(g_DataConfig->nMonOneDropGoldRange, 5);
  f.ClearDialogs();

  // The switch enables the job boxes as well as the threshold, which are disabled while it is off.
  f.SetChecked("chkHumLevelAbil", true);
  EXPECT_TRUE(f.At("seTao_Ac").enabled);
  EXPECT_TRUE(f.At("EditHumLevelAbil").enabled);
  // A job's handler stores all its spins.
  Edit([](G& c) { c.nWizLevel_Mc = 0; });
  // An edit of one wizard box also writes the other wizard settings, which replaces the 0 put
  // behind the form.
  f.SetValue("seWizLvAddHp", 33);
  EXPECT_EQ(g_DataConfig->nWizLvAddHp, 33);
  EXPECT_EQ(g_DataConfig->nWizLevel_Mc, f.At("seWizLevel_Mc").value);
  // At threshold 0 the Save zeroes the six increments.
  f.At("btnHumLevelAbil").onClick();
  // The threshold is still 0 here, so the save cleared the boxes. The 33 entered before is gone
  // from the setting and from the file as well.
  for (const char* s : {"seWarLvAddHp", "seWarLvAddMp", "seWizLvAddHp", "seWizLvAddMp", "seTaoLvAddHp", "seTaoLvAddMp"})
    EXPECT_EQ(f.At(s).value, 0) << s;
  EXPECT_EQ(g_DataConfig->nWizLvAddHp, 0);
  EXPECT_EQ(g_DataConfig->nTaoLvAddMp, 0);
  EXPECT_TRUE(FileHas("WizLvAddHp=0"));
  // The defaults.
  f.At("btnHumLevelAbilDef").onClick();
  EXPECT_EQ(g_DataConfig->nHumLevelAbil, 60);
  EXPECT_EQ(g_DataConfig->nWizLvAddMp, 55);
  EXPECT_EQ(g_DataConfig->nTaoLevel_Mac, 6);
  EXPECT_EQ(g_DataConfig->nWarLevel_Ac, 7);
  // The defaults are stored but not saved, so the group is marked again after the save.
  EXPECT_TRUE(form->GroupMarked(nHumLevelUpAbil));
  EXPECT_TRUE(g_DataConfig->boHumLevelAbil);
}

TEST_F(GamePlayerRulePagesTest, TriggerThresholdsStoredTogetherAndMonsterOptions) {
  Edit([](G& c) {
    c.nRedMedCnt = 0;  // shown as 1
    c.nHumMp = 0;
  });
  auto form = Opened();
  TForm& f = form->Form();
  // The three medicine counts are one group: the 0 that its box shows as 1 is rewritten, while the
  // hit and magic point thresholds wait for an edit of their own.
  f.SetValue("seRedBlueMedCnt", 9);
  EXPECT_EQ(g_DataConfig->nRedBlueMedCnt, 9);
  EXPECT_EQ(g_DataConfig->nRedMedCnt, 1);
  EXPECT_EQ(g_DataConfig->nHumMp, 0);
  f.SetValue("seHumHp", 50);
  EXPECT_EQ(g_DataConfig->nHumMp, 1);
  EXPECT_FALSE(f.At("chkGateMonUseQF").visible);
  form->uModValue();
  // The hidden option keeps no setting, so even a direct tick leaves the form unmarked.
  f.SetChecked("chkGateMonUseQF", true);
  EXPECT_FALSE(form->boModValued());
  // Switching the smart spawning off also disables the clearing time, which has no effect on its
  // own here.
  f.SetChecked("chkIntelligenceGenMon", false);
  EXPECT_FALSE(f.At("seClearMonTime").enabled);
  f.SetValue("seMonGenRate", 3);
  EXPECT_EQ(g_DataConfig->nGlobalMonGenRate, 3);
  EXPECT_TRUE(form->GroupMarked(nMonOption));
  // The spawn rate marks the monster options and must not mark the neighbouring rate group.
  EXPECT_FALSE(form->GroupMarked(nAddValueControl));
  f.At("btnMonOption").onClick();
  EXPECT_TRUE(FileHas("IntelligenceGenMon=0"));
}

// A script or command changes the spawn and drop rates in force, not the
// stored ones: the pages show the rates in force, and an edit to the stored
// value puts it in force again.
TEST_F(GamePlayerRulePagesTest, RatePagesShowTheRatesInForce) {
  Edit([](G& c) {
    c.nGlobalMonGenRate = 2;
    c.nGlobalMonDropRate = 3;
  });
  // Stored after the edit above, and straight into the runtime values, as a script would do it.
  // The settings keep 2 and 3 while 7 and 8 are in force.
  g_DataConfig->Runtime().nGlobalMonGenRate.store(7);
  g_DataConfig->Runtime().nGlobalMonDropRate.store(8);
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("seMonGenRate").value, 7);
  EXPECT_EQ(f.At("seEditMonDropRate").value, 8);
  // The number entered equals the stored setting. The edit must still be carried out, since the
  // rate in force is 7 and has to return to 2.
  f.SetValue("seMonGenRate", 2);
  f.SetValue("seEditMonDropRate", 3);
  EXPECT_EQ(g_DataConfig->Runtime().nGlobalMonGenRate.load(), 2);
  EXPECT_EQ(g_DataConfig->Runtime().nGlobalMonDropRate.load(), 3);
  // The stored settings end where they began, so the change above concerned the rates in force
  // alone.
  EXPECT_EQ(g_DataConfig->nGlobalMonGenRate, 2);
  EXPECT_EQ(g_DataConfig->nGlobalMonDropRate, 3);
}

}  // namespace
}  // namespace quarn
