// Looks, job, rights and PK points, and the currency commands, on a real
// player: the job's three letters, the hair bounds, the colour with or
// without "#", the PK floor and its label, the warehouse limit, the time
// between two dates, the currency memo and the bound group total.
#include "PlayerActionTestKit.h"
#include "player/PlayVar.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ScriptVars.h"
#include <set>

namespace quarn::test {
namespace {

using PlayerNameLooks = PlayerActionTest;

// Jobs are told apart by their first three letters in either case: "Taoistxx" passes as "tao",
// while "ta" is too short to match. A refused text is reported and leaves the field as it was.
TEST_F(PlayerNameLooks, JobHairAndColour) {
  TPlayObject* p = Player();
  struct JobCase {
    const char* text;
    int job;  // -1: reported
  } jobs[] = {{"Warrior", 0}, {"wizard", 1}, {"tAO", 2}, {"Taoistxx", 2}, {"ta", -1}, {"Archer", -1}};
  for (const JobCase& c : jobs) {
    SCOPED_TRACE(c.text);
    // The job is put back before each case, because a refused text must leave exactly this value.
    p->m_btJob = 1;
    CaptureLog log;
    Run(&ActionOfChangeJob, p, Line({c.text}));
    EXPECT_EQ(ReportedFor(log, "CHANGEJOB"), c.job < 0);
    EXPECT_EQ(p->m_btJob, c.job < 0 ? 1 : c.job);
  }
  // 128 is the last style accepted. The start value 7 lies apart from it, so a refused text that
  // still wrote something would be noticed.
  for (const auto& [text, ok] : std::vector<std::pair<const char*, bool>>{{"128", true}, {"129", false}, {"", false}, {"-1", false}}) {
    SCOPED_TRACE(text);
    p->m_btHair = 7;
    CaptureLog log;
    Run(&ActionOfChangeHairStyle, p, Line({text}));
    EXPECT_EQ(p->m_btHair, ok ? 128 : 7);
    EXPECT_EQ(ReportedFor(log, "HAIRSTYLE"), !ok);
  }
  Run(&ActionOfChangeHairColorStyle, p, Line({"#FF8800"}));
  EXPECT_EQ(p->m_btHairColor, 0xFF8800u);
  // Cleared first, since the next line expects the same colour and would otherwise pass on the old
  // value.
  p->m_btHairColor = 0;
  // Reading stops at the first character that is no hex digit, so the trailing "zz" is ignored.
  Run(&ActionOfChangeHairColorStyle, p, Line({"FF8800zz"}));
  EXPECT_EQ(p->m_btHairColor, 0xFF8800u);
  // Without any hex digit the colour becomes 0. The previous colour is not kept, unlike the hair
  // style after a bad text.
  Run(&ActionOfChangeHairColorStyle, p, Line({"zz"}));
  EXPECT_EQ(p->m_btHairColor, 0u);
  CaptureLog log;
  Run(&ActionOfChangeGender, p, Line({"2"}));
  EXPECT_TRUE(ReportedFor(log, "CHANGEGENDER"));
  Run(&ActionOfChangeGender, p, Line({"1"}));
  EXPECT_EQ(p->m_btGender, 1);
}

// 30 - 100 stops at 0, and "*" changes nothing. The label still runs after each of the three
// commands, whether the points changed or not.
TEST_F(PlayerNameLooks, PkPointsNeverNegativeAndTheLabelAlwaysRuns) {
  TPlayObject* p = Player();
  p->Abil().m_nPkPoint = 30;
  Run(&ActionOfChangePkPoint, p, Line({"-", "100"}));
  EXPECT_EQ(p->Abil().m_nPkPoint, 0);
  Run(&ActionOfChangePkPoint, p, Line({"*", "100"}));
  EXPECT_EQ(p->Abil().m_nPkPoint, 0);
  Run(&ActionOfChangePkPoint, p, Line({"+", "250"}));
  EXPECT_EQ(p->Abil().m_nPkPoint, 250);
  EXPECT_EQ(Ran("@pkpointchanged"), 3);
}

// 10 is the highest right accepted, and 11 leaves the old one in place.
TEST_F(PlayerNameLooks, PermissionIsBoundedAndLogged) {
  TPlayObject* p = Player();
  CaptureLog log;
  Run(&ActionOfChangePerMission, p, Line({"11"}));
  EXPECT_TRUE(ReportedFor(log, "CHANGEPERMISSION"));
  EXPECT_EQ(p->m_btPermission, 0);
  Run(&ActionOfChangePerMission, p, Line({"10"}));
  EXPECT_EQ(p->m_btPermission, 10);
  bool logged = false;
  // The log holds the report for "11" as well, so every line is searched for the entry that names
  // the command and the NPC.
  for (const auto& l : log.Lines()) logged = logged || l.text.find("CHANGEPERMISSION by NPC Grocer") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(PlayerNameLooks, StorageLimitAndTakeTime) {
  TPlayObject* p = Player();
  // 40 basic slots and a limit of 50 leave room for exactly 10 more, which the first command uses
  // up.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nStorageOrgSize = 40;
    c.nMaxStorage = 50;
  });
  Run(&ActionOfChangeStorage, p, Line({"10"}));
  EXPECT_EQ(p->m_SysVal[25], 10u);
  gate.Clear();
  // 40 + 10 + 1 would pass the limit, so the stored extra stays at 10 and the player is told.
  Run(&ActionOfChangeStorage, p, Line({"1"}));
  EXPECT_EQ(p->m_SysVal[25], 10u);
  const std::vector<std::string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[失败]:仓库格子最大剩余1格,上限50格"), lines.end());

  TScriptPlayerRef ref(p);
  // The command is given the names of the variables and reads the dates out of them, so both must
  // be written first. The time part uses "-" too.
  ASSERT_TRUE(ScriptVarWriteText(ref.get(), GetValNameNo("S1"), "S1", "2026-01-01 10-00-00"));
  ASSERT_TRUE(ScriptVarWriteText(ref.get(), GetValNameNo("S2"), "S2", "2026-01-02 10-00-30"));
  Run(&ActionOfTakeTime, p, Line({"S1", "S2"}));
  // One day is 86,400 seconds, and the 30 seconds between the two times of day make it 86,430.
  EXPECT_EQ(p->m_nDiffSeconds, 86430);
}

// One handler serves several currencies and picks one by the command code of the line. Currency
// ids count from one, so currency 2 is kept at index 1.
TEST_F(PlayerNameLooks, CurrencyCommandsCarryTheirMemo) {
  TPlayObject* p = Player();
  EXPECT_EQ(PlayerCurrencyIdOf(344), 10);
  TQuestActionInfo line = Line({"+", "25"});
  line.nCMDCode = 79;  // GAMEGOLD: currency 2
  Run(&ActionOfGameMoney, p, line);
  EXPECT_EQ(p->m_MoneyArr[1], 25u);
  ASSERT_FALSE(logs.gold.empty());
  // rfind from position 0 is a test for the beginning: the memo must start with the NPC and the
  // command, and what follows is left open.
  EXPECT_EQ(logs.gold.back().sReason.rfind("Grocer|GAMEGOLD|", 0), 0u) << logs.gold.back().sReason;
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// The rename with the name check and the rename as doubles of the game
// database: labels in order, no query for a filtered name.
class PlayerRename : public PlayerActionTest {
 protected:
  void SetUp() override {
    PlayerActionTest::SetUp();
    // The answers stand for the database's result codes: 5 for a length outside 3 to 30 bytes, 3
    // for a name in use, 0 for a free one.
    SetScriptNameQuery([this](const std::string& n) -> std::uint8_t {
      queries.push_back(n);
      if (n.size() < 3 || n.size() > 30) return 5;
      return taken.count(n) ? 3 : 0;
    });
    SetScriptRename([this](const std::string& o, const std::string& n, const std::string&) -> std::uint8_t {
      renames.push_back(o + ">" + n);
      return 0;
    });
    // Each label is noted with the name the player has at that moment, which shows whether a label
    // ran before or after the name changed.
    host.onGoto = [this](TPlayObject* p, const std::string& label) { seen.push_back(label + ":" + p->m_sCharName); };
  }
  void TearDown() override {
    // The hooks hold lambdas that capture this fixture, so they must be gone before it is
    // destroyed.
    SetScriptNameQuery(nullptr);
    SetScriptRename(nullptr);
    PlayerActionTest::TearDown();
  }
  std::vector<std::string> queries, renames, seen;
  std::set<std::string> taken{"Taken"};
};

// "a_b" and "a b" fail the character rule and stop before the query. "ab" passes that rule and is
// turned down by the query for its length.
TEST_F(PlayerRename, LabelsInOrder) {
  TPlayObject* p = Player("OldName");
  struct Case {
    const char* name;
    const char* last;  // the last label
    bool asked;
  } cases[] = {{"ab", "@NameLengthFail:OldName", true},
               {"a_b", "@HumNameFilter:OldName", false},
               {"a b", "@HumNameFilter:OldName", false},
               {"Taken", "@HumNameExists:OldName", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    queries.clear();
    seen.clear();
    Run(&ActionOfChangeHumName, p, Line({c.name}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), c.last);
    EXPECT_EQ(!queries.empty(), c.asked);
  }
  // None of the four refused names may have reached the rename.
  EXPECT_TRUE(renames.empty());
  seen.clear();
  Run(&ActionOfChangeHumName, p, Line({"NewName"}));
  EXPECT_EQ(renames, (std::vector<std::string>{"OldName>NewName"}));
  // "@ChangeHumNameOK" still sees the old name.
  EXPECT_EQ(seen, (std::vector<std::string>{"@QueryingHumName:OldName", "@ChangeingHumName:OldName",
                                           "@ChangeHumNameOK:OldName"}));
  EXPECT_EQ(p->m_sCharName, "NewName");
}

// The rule walks over bytes, and a GBK character takes two of them. In these literals letters
// stand before a hex escape, because an escape swallows every hex digit that follows it.
TEST_F(PlayerRename, CharacterRuleOnGbkBytes) {
  EXPECT_TRUE(CheckChrName("abc123"));
  EXPECT_TRUE(CheckChrName("\xD5\xC5\xC8\xFD"));
  EXPECT_FALSE(CheckChrName("ab\xD5"));      // ends inside a character
  EXPECT_FALSE(CheckChrName("\xF8\xB0"));    // second byte above 0xA0 after 0xF8
  EXPECT_FALSE(CheckChrName("\xD5\x30"));    // second byte below 0x40
  EXPECT_FALSE(CheckChrName("a-b"));
}

}  // namespace
}  // namespace quarn::test
