// Appearance actions on a real player: shapes and the run that ends them,
// the fashion switch, foot and shadow effects (and what a viewer and the
// description get of them), the phantom, the title line, colour masks and
// the hair colour.
#include <nlohmann/json.hpp>

#include "ItemActionTestKit.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/BodyOwner.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayVar.h"
#include "script/actions/BagActions.h"
#include "support/CaptureLog.h"
#include "world/creature/CharDescRcd.h"

namespace quarn {
// Declared in quarn itself, outside the test namespace, so that the call in SetUp refers to the
// function of that namespace.
void InstallPlayerLookSteps();
}

namespace quarn::test {
namespace {

// Two definitions that are made alike except for the colour mask flag, so a different result for
// them comes from that flag.
constexpr int kLookRobe = 5401, kLookPlain = 5402;

// Keeps one player in p for the whole test. GoogleTest builds a new fixture for each test, so
// shapes, effects and titles do not carry over from one to the next.
class LookActions : public ItemActionTest {
 protected:
  // The base setup runs first because the player is made with its help. The look steps are
  // installed here since the tests end shapes by driving the Run steps themselves, and the user id
  // is fixed so that it can be found in message bodies.
  void SetUp() override {
    ItemActionTest::SetUp();
    InstallPlayerLookSteps();
    p = Player();
    p->m_sUserID = "acc_look";
  }
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    ItemActionTest::ExtraDefs(def);
    // def returns a reference to the new definition, so the flag is set on the stored record
    // itself.
    def(kLookRobe, "Robe", 10, 0).bColorMask = true;
    def(kLookPlain, "Plain", 10, 0);
  }
  // The SM_FEATURECHANGED messages since the last Clear: (kind, value).
  std::vector<std::pair<std::int64_t, std::int64_t>> Features() {
    // Kept in the order of sending, which the tests on hide flags rely on when they look at single
    // positions.
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == SM_FEATURECHANGED) out.emplace_back(m.head.Recog, m.head.Param);
    return out;
  }
  // Reads a script variable the way a script sees it, as text, so integer variables also compare
  // as "1" or "-1".
  std::string Var(const std::string& name) { return GetValueOfName(name, p->VarActor()); }
  TPlayObject* p = nullptr;
};

TEST_F(LookActions, SetFeatureAnnouncesThePartOfEachPosition) {
  // The announced part, indexed by shape position. It is not a plain copy of the position: 2
  // announces 50, and 4 and 5 both announce 16.
  const std::int64_t parts[] = {0, 1, 50, 51, 16, 16, 6, 7};
  for (int pos = 0; pos < 8; ++pos) {
    gate.Clear();
    // The rank 258 is 256 + 2, so 2 is what remains in its low byte. The shape differs per
    // position, which would expose a write to the wrong one.
    Run(&ActionOfSetFeature, p, Line({std::to_string(pos), std::to_string(300 + pos), "60", "258"}));
    ASSERT_EQ(Features().size(), 1u) << pos;
    EXPECT_EQ(Features()[0].first, parts[pos] == 13 ? 13 : parts[pos]) << pos;
    EXPECT_EQ(p->BodyPowers().m_nShowShape[static_cast<std::size_t>(pos)], 300 + pos);
    EXPECT_EQ(p->BodyPowers().m_nShowFirst[static_cast<std::size_t>(pos)], 2) << "the low byte of the rank";
  }
  // Positions outside 0..7 touch nothing.
  gate.Clear();
  // The last value is one more than a 32-bit signed integer holds; it must be refused and not wrap
  // round to a valid position.
  for (const char* pos : {"8", "-1", "2147483648"}) Run(&ActionOfSetFeature, p, Line({pos, "1", "60"}));
  EXPECT_TRUE(Features().empty());
}

TEST_F(LookActions, HideFlagsOfTheDressShapeLastUntilItEnds) {
  gate.Clear();
  // The fifth parameter 7 switches on the three hide flags together, and the four messages are the
  // dress followed by the three parts it hides. The duration of 0 lets the shape run out at the
  // next pass without waiting.
  Run(&ActionOfSetFeature, p, Line({"0", "77", "0", "0", "7"}));
  const auto f = Features();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0], std::make_pair(std::int64_t{0}, std::int64_t{77}));
  EXPECT_EQ(f[2], std::make_pair(std::int64_t{101}, std::int64_t{0}));
  EXPECT_EQ(f[3], std::make_pair(std::int64_t{16}, std::int64_t{0}));
  TBodyPowers& w = p->BodyPowers();
  EXPECT_TRUE(w.m_boDressHideHat && w.m_boDressHideHair && w.m_boDressHideDP);
  // Hide flags belong to position 0 only.
  Run(&ActionOfSetFeature, p, Line({"1", "5", "60", "0", "7"}));
  // 0 seconds: the next run pass ends the dress shape and its flags, and
  // announces the parts again; the weapon shape stays.
  gate.Clear();
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_EQ(w.m_nShowShape[0], 0);
  EXPECT_EQ(w.m_nShowTick[0], 0);
  EXPECT_FALSE(w.m_boDressHideHat || w.m_boDressHideHair || w.m_boDressHideDP);
  EXPECT_EQ(w.m_nShowShape[1], 5);
  EXPECT_EQ(Features().size(), 4u) << "the dress and the three hidden parts";
}

TEST_F(LookActions, ANegativeShapeEndsOnTheNextRunNotAtOnce) {
  // With 600 seconds the shape cannot run out during the test, so its end below is owed to the -1
  // alone.
  Run(&ActionOfSetFeature, p, Line({"7", "40", "600"}));
  gate.Clear();
  Run(&ActionOfSetFeature, p, Line({"7", "-1"}));
  EXPECT_TRUE(Features().empty()) << "nothing announced now";
  // The -1 stays stored as a mark until the run pass finds it, turns it into 0 and announces the
  // part once.
  EXPECT_EQ(p->BodyPowers().m_nShowShape[7], -1);
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_EQ(p->BodyPowers().m_nShowShape[7], 0);
  ASSERT_EQ(Features().size(), 1u);
  EXPECT_EQ(Features()[0].first, 7);
  gate.Clear();
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_TRUE(Features().empty()) << "ended once";
}

TEST_F(LookActions, ShowFashionSendsOnlyOnAChange) {
  // Of the five values the first, third and fifth change the state, which gives the series 1, 0,
  // 1; the repeats send nothing.
  for (const char* v : {"1", "1", "0", "0", "1"}) Run(&ActionOfShowFashion, p, Line({v}));
  std::vector<std::int64_t> series;
  for (const TSentMsg& m : gate.Sent())
    if (m.head.Ident == SM_NotifyClientConfig) {
      EXPECT_EQ(m.head.Tag, 112);
      series.push_back(m.head.Series);
    }
  EXPECT_EQ(series, (std::vector<std::int64_t>{1, 0, 1}));
  // Bit 64 of the first system value holds the switch, and it is set here because the last value
  // was 1.
  EXPECT_NE(p->m_SysVal[0] & 64u, 0u);
  EXPECT_EQ(Features().size(), 3u) << "the dress after each change";
}

TEST_F(LookActions, FootAndShadowEffectsReachTheDescriptionAndViewers) {
  Run(&ActionOfSETPLAYFOOT, p, Line({"12"}));
  // Foot and shadow share the record PlayerShowEff. Setting the shadow must not wipe the foot
  // effect, which is why the last message is still expected to carry foot 12.
  Run(&ActionOfSETPLAYSHADOW, p, Line({"3000", "100", "50", "4", "1"}));
  EXPECT_EQ(p->PlayerShowEff.nFootID, 12);
  EXPECT_TRUE(p->PlayerShowEff.bSelf);
  // Points into the sent messages, so it is read before the gate is cleared further down.
  const TSentMsg* own = LastSent(SM_PLAYSHOWEFF);
  ASSERT_NE(own, nullptr) << "shown to the player only";
  const nlohmann::json j = nlohmann::json::parse(own->body);
  EXPECT_EQ(j["FootID"], 12);
  EXPECT_EQ(j["TotleTime"], 3000);
  EXPECT_EQ(j["ColorID"], 4);
  EXPECT_EQ(j["Userid"], "acc_look");
  TCharDescPlayerInfo info;
  // Someone who comes into view later learns of the effects from the description, so it must hold
  // the same numbers as the message.
  ASSERT_TRUE(p->GetCharDescInfo(info));
  EXPECT_EQ(info.nFootID, 12);
  EXPECT_TRUE(info.boShowEffSelf);
  EXPECT_EQ(info.nTotleTime, 3000);
  EXPECT_EQ(info.nColor, 4);
  // A viewer turns the area message into its own 996 with the body.
  TPlayObject* viewer = Player("Viewer", 6, 5);
  // Leaves out the player's own messages and those from creating the viewer, so the one counted
  // below is the viewer's.
  gate.Clear();
  TProcessMessage msg{};
  msg.wIdent = RM_PLAYSHOWEFF;
  msg.BaseObject = p;
  msg.sMsg = R"({"FootID":12,"Userid":"acc_look"})";
  // Calls the handler directly instead of going through the message queue; the body must pass
  // through unchanged.
  viewer->RefPlayerShowEff(msg);
  ASSERT_EQ(Sent(SM_PLAYSHOWEFF), 1);
  EXPECT_EQ(LastSent(SM_PLAYSHOWEFF)->body, msg.sMsg);
}

TEST_F(LookActions, SetRankLevelNameTitles) {
  p->m_sCharName = "Hero1";
  // Gives the two variables known contents, so that a parameter naming one of them can be told
  // from plain text: S8 yields "Knight", S7 is empty.
  p->Vart().SetStringVal(GetValNameNo("S7"), "", "S7");
  p->Vart().SetStringVal(GetValNameNo("S8"), "Knight", "S8");
  struct Case {
    const char* param;
    const char* stored;
    const char* shown;
  } cases[] = {
      {"%S of the hills", "%S of the hills", "Hero1 of the hills"},
      {"Lord", "%s\\Lord", "Hero1\\Lord"},
      {"S8", "%s\\Knight", "Hero1\\Knight"},
      {"S7", "", "Hero1"},           // an empty variable: the configured default (none)
      {"%d %n", "%s\\%d %n", "Hero1\\%d %n"},  // nothing but "%s" is a format
  };
  // A title with the name mark is stored as it is, in either letter case; other text gets "%s" and
  // a backslash put in front. "Lord" is stored as "%s\Lord" and shown as "Hero1\Lord". Other
  // percent signs stay plain text, so a title cannot act as a format string.
  for (const Case& c : cases) {
    Run(&ActionOfSetRankLevelName, p, Line({c.param}));
    EXPECT_EQ(p->m_sRankLevelName, c.stored) << c.param;
    EXPECT_EQ(p->GetShowName(), c.shown) << c.param;
  }
  CaptureLog log;
  Run(&ActionOfSetRankLevelName, p, Line({""}));
  EXPECT_EQ(log.Count(TLogChannel::Script), 1u);
  // This is the title of the last row, so the check depends on the order of the cases above.
  EXPECT_EQ(p->m_sRankLevelName, "%s\\%d %n") << "unchanged";
}

TEST_F(LookActions, ColourMasksOfWornItems) {
  TUserItem* robe = Wear(p, 0, kLookRobe, 9400001);
  Wear(p, 5, kLookPlain, 9400002);
  robe->FColorMask = "#ff0000";
  auto check = [&](const char* slot) {
    // Preset to -1, a value the action does not use as an answer, so a variable left alone differs
    // from the answer 0. That is how slot 151 shows up as "-1".
    p->Vart().SetVar(GetValNameNo("P9"), -1, "P9");
    Run(&ActionOfCHECKCOLORMASK, p, Line({slot, "P9"}));
    return Var("P9");
  };
  EXPECT_EQ(check("0"), "1");
  EXPECT_EQ(check("5"), "0") << "no recolouring";
  EXPECT_EQ(check("6"), "0") << "empty slot";
  EXPECT_EQ(check("151"), "-1") << "outside the slots";
  Run(&ActionOfGETCOLORMASK, p, Line({"0", "S3"}));
  EXPECT_EQ(Var("S3"), "#ff0000");

  struct Case {
    const char* slot;
    const char* colour;
    const char* stored;
    const char* mask;
    int sent;
  } cases[] = {
      {"0", "#FF0000", "0", "#ff0000", 0},  // the same colour in other letters
      {"0", "00FF00", "0", "#ff0000", 0},   // no "#"
      {"5", "#00FF00", "0", "#ff0000", 0},  // not recolourable
      {"0", "#00ff00", "1", "#00ff00", 1},
      {"-1", "#0000ff", "-", "#00ff00", 0},
  };
  for (const Case& c : cases) {
    // The same trick with "-": a refused colour stores "0", while a slot out of range leaves the
    // variable as it was.
    p->Vart().SetStringVal(GetValNameNo("S4"), "-", "S4");
    gate.Clear();
    Run(&ActionOfSETCOLORMASK, p, Line({c.slot, c.colour, "S4"}));
    EXPECT_EQ(Var("S4"), c.stored) << c.colour;
    // The robe is not reset between rows, so the row for slot -1 expects the green set by the row
    // before it.
    EXPECT_EQ(robe->FColorMask, c.mask) << c.colour;
    EXPECT_EQ(Sent(SM_UPDATEITEM), c.sent) << c.colour;
    EXPECT_EQ(Features().size(), static_cast<std::size_t>(c.sent)) << "the dress announced: " << c.colour;
  }
}

TEST_F(LookActions, HairColourPhantomAndBodyColour) {
  struct Case {
    std::uint32_t hair;
    const char* text;
  } cases[] = {{255, "#0000FF"}, {0, "#000000"}, {0xAB123456u, "#123456"}};
  // The colour is written as six upper-case hex digits with leading zeros, from the low 24 bits:
  // 255 becomes #0000FF, and the top byte AB of the last value is dropped.
  for (const Case& c : cases) {
    p->m_btHairColor = c.hair;
    Run(&ActionOfGetHairColor, p, Line({"S6"}));
    EXPECT_EQ(Var("S6"), c.text);
  }
  Run(&ActionOfShowPhantom, p, Line({"60", "5"}));
  EXPECT_EQ(p->m_PhantomValue, 60);
  // A second phantom does not replace a running one, so 60 stays until the second parameter is 0,
  // which ends it whatever the first one says.
  Run(&ActionOfShowPhantom, p, Line({"30", "5"}));
  EXPECT_EQ(p->m_PhantomValue, 60) << "already a phantom";
  Run(&ActionOfShowPhantom, p, Line({"30", "0"}));
  EXPECT_EQ(p->m_PhantomValue, 0);
  // The body colour goes to the line's monster target when there is one.
  TScriptPlayerRef ref(p);
  // Called directly because the action takes a target beside the player; here the player stands in
  // as that target.
  ActionOfSetBodyColor(npc, ref.get(), p, Line({"9", "30"}));
  EXPECT_TRUE(p->m_FullBodyColorEnable);
}

}  // namespace
}  // namespace quarn::test
