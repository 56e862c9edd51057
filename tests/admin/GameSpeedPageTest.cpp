// The game form's page "游戏速度": the opening's conversions, the interval
// handler by tag and the client cool-down flag, the defaults button, the
// overweight trio, the exit bits, and the Save that hands the refresh to
// the world threads with the flag it took.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/SpeedRefresh.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/TempDir.h"
#include "world/thread/WorldDoubles.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {
namespace {

using G = TGameConfig;
using SpeedFieldOf = std::function<std::int64_t(const G&)>;

// A world thread that keeps what is posted to it; the test runs it.
class SpeedPostBox final : public IWorldThreadView {
 public:
  std::int32_t Tid() const override { return 7; }
  std::uint64_t RunThreadTick() const override { return 0; }
  // Takes ownership of the raw record, so it is freed when calls is cleared or the box dies. The
  // ASSERT returns from this void function on any other message number, before the cast, so only a
  // TM_WORLDCALL record is ever treated as a TWorldCall.
  void PostMsg(std::uint32_t n, std::uint64_t, void* pParam) override {
    ASSERT_EQ(n, static_cast<std::uint32_t>(TM_WORLDCALL));
    calls.emplace_back(static_cast<TWorldCall*>(pParam));
  }
  void StopAndJoin() override {}
  // Runs the procs in posting order, then frees them. A proc must not post back to this same box:
  // push_back during the loop could invalidate its iterators.
  void RunAll() {
    for (auto& c : calls) c->proc();
    calls.clear();
  }
  std::vector<std::unique_ptr<TWorldCall>> calls;
};

// The store is a global shared by every test here, so the fixture re-creates it over its own
// temporary directory before each one. Inside a test the store persists, which means later rows of
// a table start from what earlier rows stored.
class GameSpeedPageTest : public ::testing::Test {
 protected:
  void SetUp() override { g_DataConfig.Create(dir.path().string()); }
  // The store outlives the fixture, so a hook left in place would still be called during the next
  // test.
  void TearDown() override { g_DataConfig.SetPublishHook({}); }

  // Builds and opens a form on whatever the store holds now, so a test must call Modify first. The
  // default empty seams also allow a save: the defaults test saves with them and expects true.
  std::unique_ptr<TGameConfigForm> Opened(TSpeedRefreshSeams seams = {}) {
    auto form = std::make_unique<TGameConfigForm>(std::move(seams));
    form->Open();
    return form;
  }
  // A missing file reads as empty text, so a check that a line is not yet written works whether or
  // not the file exists.
  std::string SetupText() const {
    return std::filesystem::exists(dir / "!Setup.txt") ? dir.Read("!Setup.txt") : std::string();
  }
  // Seams whose only thread is `box`; each recalculation noted with its
  // forced flag ("P1" / "P0" for players, "H" for heroes).
  TSpeedRefreshSeams Seams(SpeedPostBox& box, std::vector<std::string>& calls) {
    // The lambdas hold box and calls by reference, so both must outlive the form and every posted
    // proc. The tests declare them before the form for that reason.
    TSpeedRefreshSeams s;
    s.threads = [&box] { return std::vector<IWorldThreadView*>{&box}; };
    // Both walks visit nobody by default, so calcPlayer and calcHero are not reached through them
    // until a test replaces these two with walks that yield a player and a hero.
    s.forEachOwnPlayer = [](const std::function<void(IWorldPlayer*)>&) {};
    s.forEachOwnHero = [](const std::function<void(IWorldPlayer*)>&) {};
    s.calcPlayer = [&calls](IWorldPlayer*, bool forced) { calls.push_back(forced ? "P1" : "P0"); };
    s.calcHero = [&calls](IWorldPlayer*) { calls.push_back("H"); };
    return s;
  }

  test::TempDir dir;
};

// Each row writes the store, opens a fresh form and compares controls by name. Ticks and numbers
// share the control's integer value, so a ticked box is expected as 1.
TEST_F(GameSpeedPageTest, OpeningShowsTheStoredValuesWithTheirConversions) {
  struct Case {
    const char* what;
    std::function<void(G&)> stored;
    std::vector<std::pair<const char*, std::int64_t>> shown;  // control, value
    std::vector<std::pair<const char*, bool>> enabled;
  };
  // The stop fields are two-bit masks, one box per bit. nExitStop 1 ticks CheckBox4 only and 3
  // ticks CheckBox5 as well; nQuitStop 2 ticks CheckBox8 and leaves CheckBox7 clear. The enabled
  // column follows the switches: kick off disables the kick count, and no struck disables the
  // struck time.
  const Case cases[] = {
      {"mode 0, exit bit 1, stand, kick on",
       [](G& c) {
         c.btSpeedControlMode = 0;
         c.nExitStop = 1;
         c.nQuitStop = 2;
         c.nOverWeight = 1;
         c.bNoOverWeight = false;
         c.boKickOverSpeed = true;
         c.boDisableStruck = false;
         c.dwHitIntervalTime = 900;
         c.nMonTraceTime = 30;
       },
       {{"RadioButtonDelyMode", 1},
        {"RadioButtonFilterMode", 0},
        {"CheckBox4", 1},
        {"CheckBox5", 0},
        {"CheckBox7", 0},
        {"CheckBox8", 1},
        {"chkOverWeightStand", 1},
        {"chkOverWeightWalk", 0},
        {"chkNoOverWeight", 0},
        {"EditHitIntervalTime", 900},
        {"seMonTraceTime", 30}},
       {{"EditOverSpeedKickCount", true}, {"EditStruckTime", true}}},
      {"mode 1, both bits, walk, kick off, no struck",
       [](G& c) {
         c.btSpeedControlMode = 1;
         c.nExitStop = 3;
         c.nQuitStop = 0;
         c.nOverWeight = 2;
         c.bNoOverWeight = true;
         c.boKickOverSpeed = false;
         c.boDisableStruck = true;
       },
       {{"RadioButtonDelyMode", 0},
        {"RadioButtonFilterMode", 1},
        {"CheckBox4", 1},
        {"CheckBox5", 1},
        {"CheckBox8", 0},
        {"chkOverWeightStand", 0},
        {"chkOverWeightWalk", 1},
        {"chkNoOverWeight", 1}},
       {{"EditOverSpeedKickCount", false}, {"EditStruckTime", false}}},
      {"another overweight code leaves both boxes unticked",
       [](G& c) { c.nOverWeight = 5; },
       {{"chkOverWeightStand", 0}, {"chkOverWeightWalk", 0}},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Modify changes only the fields the row names, so the last row still carries the second row's
    // mode, masks and switches.
    ASSERT_TRUE(g_DataConfig.Modify(k.stored));
    auto form = Opened();
    TForm& f = form->Form();
    for (const auto& [name, value] : k.shown) EXPECT_EQ(f.At(name).value, value) << name;
    for (const auto& [name, on] : k.enabled) EXPECT_EQ(f.At(name).enabled, on) << name;
    // This edit is expected disabled in every row, whatever the stored values are.
    EXPECT_FALSE(f.At("EditDigUpIntervalTime").enabled);
    // Filling the controls must not count as editing: a page that opened as modified, or with the
    // cool-down flag up, would save or notify clients without a change.
    EXPECT_FALSE(form->boModValued());
    EXPECT_FALSE(form->FChgGlobalCD);
  }
  // Neither box can show 5, so a form that wrote its controls back on opening would have turned it
  // into 0.
  EXPECT_EQ(g_DataConfig->nOverWeight, 5);  // the opening stores nothing
}

TEST_F(GameSpeedPageTest, IntervalHandlerStoresByTagAndFlagsClientCoolDowns) {
  struct Case {
    const char* box;
    std::int64_t value;
    // Reads the config field the box should reach, widened to 64 bits so fields of different
    // integer types compare with one value column.
    SpeedFieldOf field;
    bool flagged;  // FChgGlobalCD after the edit
  };
  const Case cases[] = {
      {"EditHitIntervalTime", 810, [](const G& c) -> std::int64_t { return c.dwHitIntervalTime; }, false},
      {"seSpeedDecTime", 40, [](const G& c) -> std::int64_t { return c.iSpeedDecTime; }, false},
      {"EditMagicHitIntervalTime", 820, [](const G& c) -> std::int64_t { return c.dwMagicHitIntervalTime; }, false},
      {"EditRunIntervalTime", 830, [](const G& c) -> std::int64_t { return c.dwRunIntervalTime; }, false},
      {"EditWalkIntervalTime", 840, [](const G& c) -> std::int64_t { return c.dwWalkIntervalTime; }, false},
      {"EditTurnIntervalTime", 850, [](const G& c) -> std::int64_t { return c.dwTurnIntervalTime; }, false},
      {"seEatItemSpeed", 860, [](const G& c) -> std::int64_t { return c.nEatItemSpeed; }, false},
      {"seClickNpcSpeed", 870, [](const G& c) -> std::int64_t { return c.nClickNpcSpeed; }, false},
      {"seGlobalHitCD", 1200, [](const G& c) -> std::int64_t { return c.nAttackglobalCD; }, true},
      {"seGlobalHitDecTime", 50, [](const G& c) -> std::int64_t { return c.nGlobalHitDecTime; }, true},
      {"seGlobalMagicCD", 1300, [](const G& c) -> std::int64_t { return c.nMagicglobalCD; }, true},
      {"seSpeedDecTime1", 60, [](const G& c) -> std::int64_t { return c.iSpeedDecTime1; }, false},
      {"seGlobalHitDecTime1", 70, [](const G& c) -> std::int64_t { return c.nGlobalHitDecTime1; }, true},
      // Its own handler: the floor is no client cool-down the flag watches.
      {"seGlobalMagicCDLimit", 5000, [](const G& c) -> std::int64_t { return c.nMagicCDLimit; }, false},
      // The struck pause and a count store through the table.
      {"EditStruckTime", 250, [](const G& c) -> std::int64_t { return c.dwStruckTime; }, false},
      {"EditMaxRunMsgCount", 9, [](const G& c) -> std::int64_t { return c.nMaxRunMsgCount; }, false},
      {"seRunTime", 123456, [](const G& c) -> std::int64_t { return c.nRunTime; }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.box);
    // A fresh form for each row, because the flag stays up once set and would leak into the next
    // row's expectation.
    auto form = Opened();
    // The stored value must differ beforehand, or the equality after the edit would hold even if
    // the handler did nothing.
    ASSERT_NE(k.field(*g_DataConfig.Get()), k.value);
    form->Form().SetValue(k.box, k.value);
    EXPECT_EQ(k.field(*g_DataConfig.Get()), k.value);
    EXPECT_EQ(form->FChgGlobalCD, k.flagged);
    EXPECT_TRUE(form->GroupMarked(nGameSpeed));
    // The edit reaches the store at once, while the file waits for this button.
    EXPECT_TRUE(form->Form().At("ButtonGameSpeedSave").enabled);
    // Once set, a later server-side edit keeps it.
    form->Form().SetValue("EditTurnIntervalTime", 1990);
    // For a flagged row this shows that the flag is kept; for an unflagged one, that the turn
    // interval does not raise it either.
    EXPECT_EQ(form->FChgGlobalCD, k.flagged);
  }
  EXPECT_TRUE(SetupText().find("HitIntervalTime=810") == std::string::npos);  // nothing written yet
}

TEST_F(GameSpeedPageTest, DefaultsAskAndKeepTheRunWalkMonsterAndOverweightSettings) {
  // Values chosen to differ from the defaults where a reset is expected. The kept times and counts
  // run 11 to 16, all different, so a field that was reset or swapped with its neighbour shows up.
  const auto stored = [](G& c) {
    c.dwHitIntervalTime = 1500;
    c.nAttackglobalCD = 1500;
    c.nMaxHitMsgCount = 7;
    c.boKickOverSpeed = false;
    c.btSpeedControlMode = 1;
    c.nExitStop = 3;
    c.nQuitStop = 2;
    c.nRunTime = 11;
    c.nWalkTime = 12;
    c.nRunCount = 13;
    c.nWalkCount = 14;
    c.nMonTraceTime = 15;
    c.nMonGoHome = 16;
    c.nOverWeight = 2;
    c.bNoOverWeight = false;
  };
  ASSERT_TRUE(g_DataConfig.Modify(stored));
  auto form = Opened();
  TForm& f = form->Form();
  const TControl& button = f.At("ButtonGameSpeedDefault");
  ASSERT_TRUE(button.enabled);

  // The click only raises the dialog; the reset waits for the answer. Answer returns true here
  // even for a no, so its result does not tell which choice was made.
  button.onClick();
  ASSERT_EQ(f.Dialogs().size(), 1u);
  EXPECT_EQ(f.Dialogs().back().text, "是否确认恢复默认设置？");
  EXPECT_TRUE(f.Answer(f.Dialogs().back().id, false));
  EXPECT_EQ(g_DataConfig->dwHitIntervalTime, 1500u);
  EXPECT_FALSE(form->boModValued());

  // The second click asks again, and back() picks that newer dialog.
  button.onClick();
  ASSERT_TRUE(f.Answer(f.Dialogs().back().id, true));
  const G& c = *g_DataConfig.Get();
  struct Want {
    const char* what;
    std::int64_t got, want;
  };
  const Want wants[] = {
      {"hit", c.dwHitIntervalTime, 700},         {"spell", c.dwMagicHitIntervalTime, 680},
      {"run", c.dwRunIntervalTime, 560},         {"walk", c.dwWalkIntervalTime, 560},
      {"turn", c.dwTurnIntervalTime, 100},       {"eat", c.nEatItemSpeed, 10},
      {"npc", c.nClickNpcSpeed, 100},            {"attack cd", c.nAttackglobalCD, 1064},
      {"magic cd", c.nMagicglobalCD, 1020},      {"cd floor", c.nMagicCDLimit, 100},
      {"dec", c.iSpeedDecTime, 25},              {"dec1", c.iSpeedDecTime1, 0},
      {"cd dec", c.nGlobalHitDecTime, 38},       {"cd dec1", c.nGlobalHitDecTime1, 0},
      {"exit delay", c.nExitDelay, 0},           {"quit delay", c.nQuitDelay, 0},
      {"exit stop", c.nExitStop, 0},             {"quit stop", c.nQuitStop, 0},
      {"hit msgs", c.nMaxHitMsgCount, 1},        {"spell msgs", c.nMaxSpellMsgCount, 1},
      {"run msgs", c.nMaxRunMsgCount, 1},        {"walk msgs", c.nMaxWalkMsgCount, 1},
      {"turn msgs", c.nMaxTurnMsgCount, 1},      {"dig msgs", c.nMaxDigUpMsgCount, 1},
      {"kick count", c.nOverSpeedKickCount, 2},  {"drop", c.dwDropOverSpeed, 200},
      {"kick", c.boKickOverSpeed, 1},            {"no struck", c.boDisableStruck, 0},
      {"mob struck", c.boMobDisableStruck, 0},   {"self struck", c.boDisableSelfStruck, 0},
      {"struck", c.dwStruckTime, 300},           {"spell flood", c.boSpellSendUpdateMsg, 1},
      {"action flood", c.boActionSendActionMsg, 1}, {"mode", c.btSpeedControlMode, 0},
      {"low struck", c.nLowStruckTime, 500},     {"random struck", c.nRandomStruckTime, 200},
      // Kept.
      {"run time", c.nRunTime, 11},              {"walk time", c.nWalkTime, 12},
      {"run count", c.nRunCount, 13},            {"walk count", c.nWalkCount, 14},
      {"trace", c.nMonTraceTime, 15},            {"go home", c.nMonGoHome, 16},
      {"overweight", c.nOverWeight, 2},          {"no overweight", c.bNoOverWeight, 0},
  };
  // Booleans are widened to 0 or 1 in the table, so a single integer comparison covers switches
  // and numbers alike.
  for (const Want& w : wants) EXPECT_EQ(w.got, w.want) << w.what;
  // Shown as stored, the kick count enabled with its box, the page marked.
  EXPECT_EQ(f.At("EditHitIntervalTime").value, 700);
  // The controls must be refreshed with the store: mode 1 became 0, so the other radio button is
  // now the ticked one, and exit mask 3 became 0, which clears CheckBox4.
  EXPECT_EQ(f.At("RadioButtonDelyMode").value, 1);
  EXPECT_EQ(f.At("CheckBox4").value, 0);
  EXPECT_EQ(f.At("CheckBox8").value, 0);
  EXPECT_TRUE(f.At("EditOverSpeedKickCount").enabled);
  EXPECT_EQ(f.At("chkOverWeightWalk").value, 1);
  EXPECT_TRUE(form->GroupMarked(nGameSpeed));
  EXPECT_TRUE(f.At("ButtonGameSpeedSave").enabled);
  // The attack cool-down changed: the clients hear it at the save.
  EXPECT_TRUE(form->FChgGlobalCD);
  // Checked on both sides of the save: the defaults are in force at once but reach the file only
  // through Save.
  EXPECT_TRUE(SetupText().find("HitIntervalTime=700") == std::string::npos);
  EXPECT_TRUE(form->Save("ButtonGameSpeedSave"));
  EXPECT_NE(SetupText().find("HitIntervalTime=700"), std::string::npos);
}

// The steps form one sequence on one form, each starting from the state the previous one left, so
// their order matters.
TEST_F(GameSpeedPageTest, OverweightBoxesAreExclusiveAndExitBoxesKeepTheOtherBit) {
  ASSERT_TRUE(g_DataConfig.Modify([](G& c) {
    c.nOverWeight = 0;
    c.bNoOverWeight = false;
    c.nExitStop = 3;
    c.nQuitStop = 0;
  }));
  auto form = Opened();
  TForm& f = form->Form();
  struct Step {
    const char* box;
    bool tick;
    std::int64_t overWeight;
    bool noOverWeight;
    int walk, stand, no;  // the boxes after the step
  };
  // Walk stores 2, stand stores 1, and unticking returns to 0. Ticking the third box while stand
  // is on gives nOverWeight 0 with the flag true; ticking walk after that gives 2 and drops the
  // flag. At most one of the three is ticked after any step.
  const Step steps[] = {
      {"chkOverWeightWalk", true, 2, false, 1, 0, 0},  {"chkOverWeightWalk", false, 0, false, 0, 0, 0},
      {"chkOverWeightStand", true, 1, false, 0, 1, 0}, {"chkNoOverWeight", true, 0, true, 0, 0, 1},
      {"chkOverWeightWalk", true, 2, false, 1, 0, 0},  {"chkOverWeightStand", true, 1, false, 0, 1, 0},
      {"chkNoOverWeight", true, 0, true, 0, 0, 1},     {"chkNoOverWeight", false, 0, false, 0, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.box) + (s.tick ? " ticked" : " unticked"));
    f.SetChecked(s.box, s.tick);
    EXPECT_EQ(g_DataConfig->nOverWeight, s.overWeight);
    EXPECT_EQ(g_DataConfig->bNoOverWeight, s.noOverWeight);
    EXPECT_EQ(f.At("chkOverWeightWalk").value, s.walk);
    EXPECT_EQ(f.At("chkOverWeightStand").value, s.stand);
    EXPECT_EQ(f.At("chkNoOverWeight").value, s.no);
  }

  // Clearing bit 1 of mask 3 leaves 2, so CheckBox5 must stay ticked.
  f.SetChecked("CheckBox4", false);
  EXPECT_EQ(g_DataConfig->nExitStop, 2);
  EXPECT_EQ(f.At("CheckBox5").value, 1);
  // The quit mask goes 0, 2, 3, 1: CheckBox8 adds 2, CheckBox7 adds 1, then clearing CheckBox8
  // removes only the 2.
  f.SetChecked("CheckBox8", true);
  EXPECT_EQ(g_DataConfig->nQuitStop, 2);
  f.SetChecked("CheckBox7", true);
  EXPECT_EQ(g_DataConfig->nQuitStop, 3);
  f.SetChecked("CheckBox8", false);
  EXPECT_EQ(g_DataConfig->nQuitStop, 1);

  f.SetChecked("RadioButtonFilterMode", true);
  EXPECT_EQ(g_DataConfig->btSpeedControlMode, 1);
  EXPECT_EQ(f.At("RadioButtonDelyMode").value, 0);
  f.SetChecked("RadioButtonDelyMode", true);
  EXPECT_EQ(g_DataConfig->btSpeedControlMode, 0);
  // The two switches work in opposite directions: ticking this one disables its edit, while the
  // kick box disables its count when unticked.
  f.SetChecked("CheckBoxDisableStruck", true);
  EXPECT_FALSE(f.At("EditStruckTime").enabled);
  EXPECT_TRUE(g_DataConfig->boDisableStruck);
  f.SetChecked("CheckBoxboKickOverSpeed", false);
  EXPECT_FALSE(f.At("EditOverSpeedKickCount").enabled);
  EXPECT_FALSE(g_DataConfig->boKickOverSpeed);
}

TEST_F(GameSpeedPageTest, SaveWritesTheGroupAndPostsTheRefreshWithTheFlagItTook) {
  struct Case {
    const char* what;
    const char* box;  // the edit before the save
    std::int64_t value;
    const char* written;
    const char* wantCall;
  };
  const Case cases[] = {
      {"server-side edit: recalculated, not forced", "EditHitIntervalTime", 900, "HitIntervalTime=900", "P0"},
      {"client cool-down edit: forced", "seGlobalMagicCD", 1500, "MagicglobalCD=1500", "P1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SpeedPostBox box;
    std::vector<std::string> calls;
    test::FakeWorldPlayer player("p1"), hero("h1");
    player.m_boReadyRun = hero.m_boReadyRun = true;
    // The player and hero walks are replaced before the form is built, since Opened takes the
    // seams by value and later changes here would not reach it.
    TSpeedRefreshSeams seams = Seams(box, calls);
    seams.forEachOwnPlayer = [&player](const std::function<void(IWorldPlayer*)>& f) { f(&player); };
    seams.forEachOwnHero = [&hero](const std::function<void(IWorldPlayer*)>& f) { f(&hero); };
    auto form = Opened(seams);
    form->Form().SetValue(k.box, k.value);
    // Saved through the button rather than by calling Save, so there is no return value and
    // FailStatus tells the outcome.
    form->Form().At("ButtonGameSpeedSave").onClick();
    EXPECT_EQ(form->FailStatus(), 0);
    EXPECT_NE(SetupText().find(k.written), std::string::npos);
    // The flag is already down although the posted proc has not run. The proc must therefore carry
    // the value taken at the save; reading the form's flag later would give P0 where P1 is
    // expected.
    EXPECT_FALSE(form->FChgGlobalCD);
    EXPECT_FALSE(form->boModValued());
    EXPECT_TRUE(calls.empty());  // nothing is recalculated on the console's strand
    ASSERT_EQ(box.calls.size(), 1u);
    box.RunAll();
    // Players are recalculated before heroes, and only the player's call carries the forced flag.
    // The hit interval row gives P0 then H, the magic cool-down row P1 then H.
    EXPECT_EQ(calls, (std::vector<std::string>{k.wantCall, "H"}));
    // The next save, without an edit of a cool-down, forces nothing.
    calls.clear();
    // Same form as before: the first save lowered the flag and this edit does not raise it, so
    // even the cool-down row now expects P0.
    form->Form().SetValue("EditTurnIntervalTime", 1990);
    EXPECT_TRUE(form->Save("ButtonGameSpeedSave"));
    box.RunAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"P0", "H"}));
  }
}

// A save whose group write or refresh failed keeps the flag: the retried
// save still sends the clients the cool-downs changed before the failure.
TEST_F(GameSpeedPageTest, TheFlagOutlivesAFailedSaveOrRefreshAndTheRetrySendsTheCoolDowns) {
  struct Case {
    const char* what;
    bool blockFile;     // the settings file cannot be written
    bool threadsThrow;  // the world's threads cannot be listed
    bool saved;
  };
  const Case cases[] = {
      {"refresh fails", false, true, true},
      {"file not written", true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.blockFile) {
      // A regular file stands where the directory should be, so nothing can be written beneath it,
      // while edits in memory still work.
      dir.Write("blocked", "a file where the program directory should be");
      g_DataConfig.Create((dir / "blocked").string());
    }
    SpeedPostBox box;
    std::vector<std::string> calls;
    test::FakeWorldPlayer player("p1"), hero("h1");
    player.m_boReadyRun = hero.m_boReadyRun = true;
    TSpeedRefreshSeams seams = Seams(box, calls);
    seams.forEachOwnPlayer = [&player](const std::function<void(IWorldPlayer*)>& f) { f(&player); };
    seams.forEachOwnHero = [&hero](const std::function<void(IWorldPlayer*)>& f) { f(&hero); };
    // Captured by reference, so the same form can meet a failing world first and a working one on
    // the retry.
    bool threadsFail = k.threadsThrow;
    // The return type is spelled out because a braced list gives a lambda nothing to deduce a
    // vector from.
    seams.threads = [&box, &threadsFail]() -> std::vector<IWorldThreadView*> {
      if (threadsFail) throw std::runtime_error("no world");
      return {&box};
    };
    auto form = Opened(seams);
    form->Form().SetValue("seGlobalHitCD", 1800);
    ASSERT_TRUE(form->FChgGlobalCD);
    // The two failures differ in what Save reports. With the refresh failing, the file is written,
    // so Save is true and the modified mark goes; with the file failing, Save is false and the
    // mark stays. The flag stays up in both.
    EXPECT_EQ(form->Save("ButtonGameSpeedSave"), k.saved);
    EXPECT_TRUE(form->FChgGlobalCD);
    EXPECT_EQ(form->boModValued(), !k.saved);
    // Neither failure posts anything, so the single call counted after the retry can only come
    // from the retry.
    EXPECT_TRUE(box.calls.empty());
    EXPECT_EQ(g_DataConfig->nAttackglobalCD, 1800);  // in force either way
    // The retry, with the file and the world back: the cool-downs go out.
    threadsFail = false;
    g_DataConfig.Create(dir.path().string());
    // In the refresh row the page is no longer marked modified, yet saving again must still send
    // the refresh, because the flag is up.
    EXPECT_TRUE(form->Save("ButtonGameSpeedSave"));
    EXPECT_FALSE(form->FChgGlobalCD);
    ASSERT_EQ(box.calls.size(), 1u);
    box.RunAll();
    // P1 shows that the retry used the kept flag: no cool-down was edited between the two saves.
    EXPECT_EQ(calls, (std::vector<std::string>{"P1", "H"}));
  }
}

}  // namespace
}  // namespace quarn
