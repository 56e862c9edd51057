// The configurable monster (race 999) against a real attack table written
// with xlwt and read by the attack table loader: the configuration text,
// the counters, the choice of an attack, heals, the death buff, the target
// types, effects, hit types, real harm, walk types, statues, blinks,
// followers and summons; the spell record's bytes and the "Targets" texts.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <fstream>

#include "engine/user/CustomMonAttack.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/CharMagicSpell.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "monsters/CustomMon.h"
#include "monsters/FamilyKit.h"
#include "monsters/MonsterTestKit.h"
#include "script/loaders/FrmDB.h"
#include "support/TempDir.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/CustomMonMagic.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

// One sheet row: column -> text.
using CMRow = std::vector<std::pair<int, std::string>>;

// The attack rows of these tests (column meanings as the loader reads them).
const std::vector<CMRow> kCMRows = {
    {{0, "//id"}},
    // plain hits: 1001 single, 1002 the 30 and 1003 the 70 of a draw
    {{0, "1001"}, {1, "11"}, {2, "0#100#100#0#0"}, {3, "0"}, {4, "0"}, {5, "1"}, {6, "0"}, {9, "5"}, {11, "100#150"}, {12, "1"}},
    {{0, "1002"}, {1, "12"}, {2, "0#100#30#0#0"}, {5, "1"}, {6, "0"}, {9, "5"}, {11, "100#100"}, {12, "1"}},
    {{0, "1003"}, {1, "13"}, {2, "0#100#70#0#0"}, {5, "1"}, {6, "0"}, {9, "5"}, {11, "100#100"}, {12, "1"}},
    // use counts: twice in a life, twice a minute
    {{0, "3001"}, {2, "0#100#100#2#0"}, {5, "1"}, {9, "5"}, {12, "1"}},
    {{0, "3002"}, {2, "0#100#100#2#1"}, {5, "1"}, {9, "5"}, {12, "1"}},
    // only at 50 % HP or less
    {{0, "4001"}, {2, "0#50#100#0#0"}, {5, "1"}, {9, "5"}, {12, "1"}},
    // summons: at most 5 living, three Hens and three Deer
    {{0, "5001"}, {2, "0#100#100#0#0"}, {5, "4"}, {6, "0"}, {10, "0#0"}, {11, "5"}, {17, "Hen#3|Deer#3"}},
    // heals: single (self only, 10 points) and area (20 % within 3 cells)
    {{0, "6001"}, {1, "61"}, {2, "0#80#100#0#0"}, {5, "3"}, {6, "0"}, {9, "0"}, {11, "10"}, {12, "1"}},
    {{0, "6002"}, {1, "62"}, {2, "0#90#100#0#0"}, {5, "3"}, {6, "1"}, {10, "3#0"}, {11, "20"}},
    // target types
    {{0, "7001"}, {1, "71"}, {2, "0#100#100#0#0"}, {3, "1"}, {5, "1"}, {6, "1"}, {9, "5"}, {10, "3#2"}, {11, "10#10"}, {12, "1"}},
    {{0, "7002"}, {1, "72"}, {2, "0#100#100#0#0"}, {3, "1"}, {5, "8"}, {6, "1"}, {9, "5"}, {10, "3#0"}, {11, "10#10"}, {12, "1"}},
    {{0, "7003"}, {1, "73"}, {2, "0#100#100#0#0"}, {5, "1"}, {6, "2"}, {9, "5"}, {10, "0#0"}, {11, "10#10"}, {12, "1"}},
    {{0, "7004"}, {1, "74"}, {2, "0#100#100#0#0"}, {5, "1"}, {6, "3"}, {11, "10#10"}, {12, "1"}},
    {{0, "7005"}, {1, "75"}, {2, "0#100#100#0#0"}, {5, "1"}, {6, "4"}, {7, "1#3#0"}, {9, "5"}, {10, "4#0"}},
    {{0, "7006"}, {1, "76"}, {2, "0#100#100#0#0"}, {5, "5"}, {6, "6"}, {7, "1#1#0"}, {9, "5"}, {10, "1#9"}},
    {{0, "7007"}, {1, "77"}, {2, "0#100#100#0#0"}, {5, "5"}, {6, "6"}, {7, "1#1#0"}, {9, "5"}, {10, "1#10"}},
    {{0, "7008"}, {1, "78"}, {2, "0#100#100#0#0"}, {5, "5"}, {6, "5"}, {7, "2#2#1"}, {9, "5"}, {21, "4000"}},
    {{0, "7009"}, {1, "79"}, {2, "0#100#100#0#0"}, {4, "1"}, {5, "1"}, {6, "1"}, {9, "5"}, {10, "3#2"}, {11, "10#10"}},
    // hit types and effects
    {{0, "8001"}, {1, "81"}, {2, "0#100#100#0#0"}, {4, "1"}, {5, "1"}, {9, "5"}, {11, "200#10"}, {12, "1"}},
    {{0, "8002"}, {1, "82"}, {2, "0#100#100#0#0"}, {4, "2"}, {5, "1"}, {9, "5"}, {11, "100#0"}, {13, "1#100#5#3"}},
    {{0, "8003"}, {1, "83"}, {2, "0#100#100#0#0"}, {5, "1"}, {9, "5"}, {11, "500#500"}, {12, "1"}},
    {{0, "8004"}, {1, "84"}, {2, "0#100#100#0#0"}, {5, "1"}, {9, "5"}, {11, "100#100"}, {12, "1"}, {15, "1#100#20#0"}},
    // all added effects at once (poisons, paralysis, freeze, web, defence breaks, drains, push, petrify, dispel)
    {{0, "8005"}, {1, "85"}, {2, "0#100#100#0#0"}, {4, "1"}, {5, "1"}, {9, "5"}, {11, "100#0"}, {12, "1"},
     {13, "1#100#5#3|2#100#5#2"}, {14, "1#100#4|2#100#4|3#100#4|4#100#6#30|5#100#6#40|9#100#3"},
     {15, "1#100#5#0|2#100#7#0"}, {16, "1#100#1#1"}},
    // dispel, regardless of level
    {{0, "8006"}, {2, "0#100#100#0#0"}, {5, "1"}, {9, "5"}, {11, "1#1"}, {12, "1"}, {16, "2#100#0#1"}},
};

// Writes the rows into a real workbook with /usr/bin/python3 and xlwt.
bool WriteAttackWorkbook(const std::filesystem::path& file, const std::vector<CMRow>& rows) {
  // Builds a Python script as text, with one write per cell; a row's place in the vector becomes
  // its row in the sheet. Cell texts go into a quoted literal as they stand, so they must hold no
  // single quote and no backslash.
  std::string py = "import xlwt\nwb = xlwt.Workbook()\nws = wb.add_sheet('Sheet1')\n";
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (const auto& [c, v] : rows[r]) py += "ws.write(" + std::to_string(r) + ", " + std::to_string(c) + ", u'" + v + "')\n";
  py += "wb.save(r'" + file.string() + "')\n";
  const auto script = file.parent_path() / "make_attacks.py";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before Python is started on it.
  std::ofstream(script) << py;
  // The script's output is thrown away and its exit status decides. If Python or xlwt is absent
  // the status is not 0, and the ASSERT in SetUp stops the test before its body.
  return std::system(("/usr/bin/python3 " + script.string() + " >/dev/null 2>&1").c_str()) == 0;
}

// The spell engine as a double: what the monster asked for, and the atom
// callback kept to play creatures into it.
class AtomDouble : public ICustomMonMagic {
 public:
  // One text per request, in the order made, so that a test can compare a whole request with one
  // string.
  std::vector<std::string> calls;
  // The callback of the latest request. Nothing calls it by itself; a test does so to act out an
  // atom reaching a creature.
  TAtomHitEvent last;
  bool canCross = true;
  void MagAtomMutiLine(TBaseObject*, TBaseObject*, std::int32_t atom, std::int32_t cnt, std::int32_t range,
                       std::int32_t id, const TAtomHitEvent& ev) override {
    calls.push_back("line " + std::to_string(atom) + " " + std::to_string(cnt) + " " + std::to_string(range) + " " +
                    std::to_string(id));
    last = ev;
  }
  void MagMakeAtomCross(TBaseObject*, TBaseObject* t, std::int64_t, std::int64_t dur, std::int32_t x, std::int32_t y,
                        std::int32_t atom, std::int32_t cnt, std::int32_t id, const TAtomHitEvent& ev) override {
    // The cell comes first, then atom, count, id and duration. The last word tells whether a
    // target was passed or the atom stands on bare ground. The first number of the call is not
    // noted.
    calls.push_back("cross " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(atom) + " " +
                    std::to_string(cnt) + " " + std::to_string(id) + " dur " + std::to_string(dur) +
                    (t ? " target" : " ground"));
    last = ev;
  }
  bool MagCanMakeAtomCross(TBaseObject*, std::int32_t, std::int32_t, std::int32_t) override { return canCross; }
  // Returns the lower bound, which takes the chance out of the power roll: MC 8 to 12 gives 8
  // here.
  std::int64_t GetRPow(std::int64_t a, std::int64_t) override { return a; }
};

// A buff table that notes what was added and removed, and what the death saw.
class BuffNotes : public ICreatureBuff {
 public:
  // Kept in order of arrival, because the death test depends on which note is first and which is
  // last.
  std::vector<std::string> notes;
  void Run() override {}
  void DelBuff(std::int32_t id) override { notes.push_back("del " + std::to_string(id)); }
  // Goes through DelBuff, so both ways of removing a buff leave the same "del" note.
  bool DelBuffEx(std::int32_t id, bool) override {
    DelBuff(id);
    return true;
  }
  // Answers that no buff is present, even after one was added, so code that asks first takes the
  // path for a creature without it.
  bool FindBuff(std::int32_t) const override { return false; }
  bool AddBuff(std::int32_t id, std::int64_t) override {
    notes.push_back("add " + std::to_string(id));
    return true;
  }
  // Kept apart from the notes so that the rounding test can compare the numbers without taking
  // texts to pieces.
  std::vector<std::int32_t> points;  // the points of each buff put on with parameters
  bool AddBuffParam(std::int32_t id, std::int64_t s, std::int32_t point, const TOtherParam&) override {
    points.push_back(point);
    notes.push_back("param " + std::to_string(id) + " " + std::to_string(s));
    return true;
  }
};

// A player that notes the HP changes it announces.
class HealthNotesPlayer : public TAnimalObject {
 public:
  std::vector<std::int64_t> reported;
  void HealthSpellChanged(std::uint8_t nType, std::int64_t nValue, std::int32_t nFlag) override {
    // The value is noted before the base class handles it, and the call is still passed on, so the
    // player otherwise behaves as usual.
    reported.push_back(nValue);
    TAnimalObject::HealthSpellChanged(nType, nValue, nFlag);
  }
};

// A player whose HP change takes time: the clock runs on by kClockPushMs
// each time it announces one (as a slow script hook would).
class ClockPushingPlayer : public TAnimalObject {
 public:
  static constexpr Tick kClockPushMs = 7;
  // Null until a test sets it, so changes announced while the player is being set up do not move
  // the clock.
  FakeClock* clock = nullptr;
  void HealthSpellChanged(std::uint8_t nType, std::int64_t nValue, std::int32_t nFlag) override {
    // The clock moves before the base call. Whatever reads the time later in the same strike sees
    // a later moment than the strike's start.
    if (clock) clock->Advance(kClockPushMs);
    TAnimalObject::HealthSpellChanged(nType, nValue, nFlag);
  }
};

// A configurable monster that notes where its blinks aim instead of moving.
class AimNotingMon : public TCustomMon {
 public:
  using TCustomMon::TCustomMon;
  std::vector<std::pair<int, int>> aims;
  // The base is deliberately not called: the monster stays where it is, so several blinks in a row
  // are aimed from the same cell.
  void SpaceMove(const std::string&, std::int32_t nX, std::int32_t nY, std::int32_t, bool, std::int32_t) override {
    aims.emplace_back(nX, nY);
  }
};

class CustomMonTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    m = AddOpenMap("M", 40, 40);
    // The loader finds its file through the program directory and the Envir setting, so both must
    // point into the temporary directory before LoadCustomMonAttack runs.
    SetProgramDir(env.path());
    g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
    std::filesystem::create_directories(env.path() / "Envir" / "Data");
    ASSERT_TRUE(WriteAttackWorkbook(env.path() / "Envir" / "Data" / "cfg_monattack.xls", kCMRows));
    TFrmDB db{TFrmDBLinks{}};
    auto table = std::make_shared<TCustomMonAttackTable>();
    ASSERT_EQ(db.LoadCustomMonAttack(*table), 0);
    // Checks that a row near the end of the sheet arrived, not merely that the loader reported
    // success. Many tests dereference table entries without a null check.
    ASSERT_NE(table->count(8005), 0u);
    reg.SetCustomMonAttackList(table);
    // The engine is registered by plain pointer, and the double is a member of this fixture.
    // TearDown must take it out before the fixture is destroyed.
    SetCustomMonMagic(&atoms);
  }
  void TearDown() override {
    // Undone before the base tear-down, so nothing can reach the double or the temporary directory
    // through the global settings afterwards.
    SetCustomMonMagic(nullptr);
    SetProgramDir({});
    MonWorld::TearDown();
  }
  // A configurable monster at (x, y) with 1000 HP, DC 20-30, facing east.
  TCustomMon* Mon(Cast& c, int x, int y, const std::string& text) {
    auto* mon = c.Fam<TCustomMon>(999, x, y);
    mon->m_sCharName = "Custom";
    // A maximum of 1000 makes 10 HP one percent, which keeps the HP limits in the tests easy to
    // read: 510 HP is 51 %.
    mon->Abil().m_WAbil.HP = mon->Abil().m_WAbil.MaxHP = 1000;
    mon->Abil().m_WAbil.DC1 = 20;
    mon->Abil().m_WAbil.DC2 = 30;
    mon->m_nViewRange = 8;
    // Applied last, when HP and view range are set. It has an effect at once: walk type 2 leaves
    // the monster a statue and type 6 leaves it hidden before its first run.
    mon->SetCustomData(text);
    return mon;
  }
  // A player target with `hp` HP.
  TBaseObject* Foe(Cast& c, int x, int y, std::int64_t hp = 10000) {
    TBaseObject* f = c.Player(x, y);
    // HP and maximum are raised together, so a test reads the damage as the given value minus the
    // HP left.
    f->Abil().m_WAbil.HP = f->Abil().m_WAbil.MaxHP = hp;
    return f;
  }
  static std::int64_t HP(TBaseObject* o) { return o->Abil().GetHP(); }
  // What the monster shows around while f runs: a hidden creature's area
  // messages wait in its own queue.
  static std::vector<AreaMsg> Shown(TBaseObject* mon, const std::function<void()>& f) {
    // Emptied first, so that messages from the set-up are not taken for those of f.
    DrainQueue(mon);
    const bool hidden = mon->m_RealboFixedHideMode;
    mon->m_RealboFixedHideMode = true;
    f();
    // Puts back the earlier state and not simply false, so a monster that was already hidden
    // remains so after the call.
    mon->m_RealboFixedHideMode = hidden;
    return DrainQueue(mon);
  }

  TempDir env;
  AtomDouble atoms;
  TEnvirnoment* m = nullptr;
};

// ---- configuration text and the list ----

// The target id of a custom attack's effect: ids from players or files need
// not be UTF-8; the bad bytes are replaced, never thrown.
TEST(CustomMonTargetIds, IdsThatAreNotUtf8AreReplaced) {
  // The replacement character takes three bytes in UTF-8, and the expected texts below are built
  // from those bytes.
  const std::string kRepl = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string id, expected;
  } cases[] = {
      {"m1", "m1"},
      {"\xFF", kRepl},
      {"\xD5\xC5x", kRepl + kRepl + "x"},  // a GBK name taken as UTF-8
      {"ab\xC4", "ab" + kRepl},             // a sequence cut at the end
  };
  // The byte 0xFF cannot occur in UTF-8. In the second bad case 0xD5 wants a continuation byte and
  // 0xC5 is not one, so each of the two is replaced and the x survives. The lone 0xC4 at the end
  // gives one replacement.
  for (const auto& c : cases) {
    std::string out;
    EXPECT_NO_THROW(out = CMTargetIds(c.id)) << testing::PrintToString(c.id);
    EXPECT_EQ(out, "[{\"TargetId\":\"" + c.expected + "\"}]") << testing::PrintToString(c.id);
  }
}

TEST_F(CustomMonTest, ConfigurationTexts) {
  struct Row {
    const char* text;
    std::vector<std::int32_t> ids;
    int walk, back, born, die;
  };
  // The fields are ids, walk type, back range, birth buff and death buff. In "1001||3" the empty
  // field is dropped, so 3 becomes the walk type and not the back range. Fields that are not
  // numbers read as 0.
  const Row rows[] = {
      {"1001#1002|0|0|0|0", {1001, 1002}, 0, 0, 0, 0},
      {"1001#9999|0|0|0|0", {1001}, 0, 0, 0, 0},  // 9999 is not in the table
      {"1001#1002", {1001, 1002}, 0, 0, 0, 0},     // ids only
      {"1001||3", {1001}, 3, 0, 0, 0},            // an empty field holds no place
      {"1001#-5#0#1001|3|2|7|8", {1001, 1001}, 3, 2, 7, 8},  // duplicates kept, ids below 1 skipped
      {"|x|y", {}, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    // Every row gets a Cast and a monster of its own, so neither counters nor settings carry over
    // from one text to the next.
    OnWorld([&] {
      Cast c(m);
      TCustomMon* mon = Mon(c, 10, 10, r.text);
      EXPECT_EQ(mon->lstAttack, r.ids) << r.text;
      // The two counter arrays run parallel to lstAttack by index. They must match its length even
      // when ids were skipped, or where one id stands twice.
      EXPECT_EQ(mon->aAttackUseTimes.size(), r.ids.size()) << r.text;
      EXPECT_EQ(mon->aAttackTick.size(), r.ids.size()) << r.text;
      EXPECT_EQ(mon->m_nWalkType, r.walk) << r.text;
      EXPECT_EQ(mon->m_nBackRange, r.back) << r.text;
      EXPECT_EQ(mon->m_nBronBuffID, r.born) << r.text;
      EXPECT_EQ(mon->m_nDieBuffID, r.die) << r.text;
    });
  }
  EXPECT_TRUE(log.Contains("9999")) << "a missing id is logged";
}

TEST_F(CustomMonTest, ListOperationsKeepCountersWithTheirAttacks) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "1001#6001#1003");
    EXPECT_TRUE(mon->m_boHealthOther);
    // Different numbers at each place show which element goes: deleting the middle attack must
    // take out the 2 and the 20, leaving {1, 3} and {10, 30}.
    mon->aAttackUseTimes = {1, 2, 3};
    mon->aAttackTick = {10, 20, 30};
    EXPECT_TRUE(mon->DelCMAttack(6001));
    EXPECT_EQ(mon->lstAttack, (std::vector<std::int32_t>{1001, 1003}));
    EXPECT_EQ(mon->aAttackUseTimes, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(mon->aAttackTick, (std::vector<std::int64_t>{10, 30}));
    EXPECT_FALSE(mon->m_boHealthOther) << "no heal left";
    EXPECT_FALSE(mon->DelCMAttack(6001));
    // Adding one attack refuses a duplicate, unlike the configuration text, which keeps both.
    EXPECT_FALSE(mon->AddCMAttack(1001)) << "already there";
    EXPECT_FALSE(mon->AddCMAttack(0));
    EXPECT_FALSE(mon->AddCMAttack(4242)) << "not in the table";
    // Adding a summoning attack also creates the summon table, and the new attack starts with a
    // use count of 0.
    EXPECT_TRUE(mon->AddCMAttack(5001));
    EXPECT_NE(mon->m_Recall, nullptr);
    EXPECT_EQ(mon->aAttackUseTimes.back(), 0);
    EXPECT_TRUE(mon->ClrCMAttack());
    EXPECT_TRUE(mon->lstAttack.empty());
    clock.Advance(500);
    mon->Run();  // counters longer than the list are harmless
  });
}

// ---- the choice ----

TEST_F(CustomMonTest, UseCountsAndResume) {
  struct Row {
    const char* what;
    const char* text;
    std::int64_t wait;
    bool again;
  };
  // The uses fall at 200 and 400 ms and the refusal at 600. With a wait of 59000 the last try
  // comes at 59800, which is 59600 after the first use and still short of a minute. With 60000 it
  // comes at 60800, past a minute for both uses.
  const Row rows[] = {{"twice in a life", "3001", 120000, false}, {"again after a minute", "3002", 60000, true},
                      {"not before the minute", "3002", 59000, false}};
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      TCustomMon* mon = Mon(c, 10, 10, r.text);
      TBaseObject* foe = Foe(c, 11, 10);
      mon->SetTargetCreat(foe);
      for (int i = 0; i < 2; ++i) {
        clock.Advance(200);
        EXPECT_TRUE(mon->AttackTarget()) << r.what << " use " << i;
      }
      clock.Advance(200);
      EXPECT_FALSE(mon->AttackTarget()) << r.what << ": used up";
      clock.Advance(r.wait);
      mon->Run();
      // Run may have changed the target, so it is set again. The last result then depends on the
      // use count alone.
      mon->SetTargetCreat(foe);
      clock.Advance(200);
      EXPECT_EQ(mon->AttackTarget(), r.again) << r.what;
    });
  }
}

TEST_F(CustomMonTest, WeightedDrawAndHpLimit) {
  struct Row {
    std::int32_t draw;
    std::int32_t chosenEffect;
  };
  // Attacks 1002 and 1003 weigh 30 and 70. A draw of 0 to 29 takes the first and 30 to 99 the
  // second, so 29 and 30 test the border and 0 and 99 the ends.
  for (const Row& r : {Row{0, 12}, Row{29, 12}, Row{30, 13}, Row{99, 13}}) {
    OnWorld([&] {
      Cast c(m);
      TCustomMon* mon = Mon(c, 10, 10, "1002#1003");
      TBaseObject* foe = Foe(c, 11, 10);
      mon->SetTargetCreat(foe);
      clock.Advance(200);
      // Fixes the draws out of 100 to the row's number for as long as the object lives, which is
      // to the end of this lambda.
      ScriptedDraws d(100, r.draw);
      DrainQueue(mon);
      ASSERT_TRUE(mon->AttackTarget());
      // The choice is read from the counters: the attack that was used has its tick set. 12 and 13
      // are the effect numbers of the two rows and serve as labels here.
      const std::int32_t used = mon->aAttackTick[0] != 0 ? 12 : 13;
      EXPECT_EQ(used, r.chosenEffect) << "draw " << r.draw;
    });
  }
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "4001");
    TBaseObject* foe = Foe(c, 11, 10);
    mon->SetTargetCreat(foe);
    // The limit of 50 % is inclusive: 510 of 1000 is refused and 500 accepted.
    mon->Abil().m_WAbil.HP = 510;
    clock.Advance(200);
    EXPECT_FALSE(mon->AttackTarget()) << "51 %";
    mon->Abil().m_WAbil.HP = 500;
    clock.Advance(200);
    EXPECT_TRUE(mon->AttackTarget()) << "50 %";
    mon->Abil().m_WAbil.MaxHP = 0;
    mon->Abil().m_WAbil.HP = 0;
    clock.Advance(200);
    EXPECT_TRUE(mon->AttackTarget()) << "no maximum HP reads as 0 %, no division";
  });
}

TEST_F(CustomMonTest, NoUsableAttackFollowsForThreeSecondsAndAMoveRestartsTheWait) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "1001");
    // Ten cells away, while attack 1001 reaches five. The monster has a target but no attack it
    // can use, which starts the wait and sends it after the foe.
    TBaseObject* foe = Foe(c, 20, 10);  // beyond distance 5
    mon->SetTargetCreat(foe);
    clock.Advance(200);
    EXPECT_FALSE(mon->AttackTarget());
    const std::int64_t stuck = mon->m_nCanNotAttackWalkTick;
    EXPECT_NE(stuck, 0);
    EXPECT_EQ(mon->m_nTargetX, 20) << "follows its target";
    c.Move(mon, 11, 10);  // a move restarts the wait
    clock.Advance(2500);
    // The old position must differ from the present x of 11, so that the next Run notices a move.
    // It then starts the wait anew, and the tick ends up later than the first one.
    mon->m_nOldX = 10;
    mon->Run();
    EXPECT_GT(mon->m_nCanNotAttackWalkTick, stuck);
  });
}

TEST_F(CustomMonTest, SummonsAreCappedAndRefilledAndNeverForAPlayersMonsterWithoutTheSetting) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "5001");
    TBaseObject* foe = Foe(c, 11, 10);
    mon->SetTargetCreat(foe);
    clock.Advance(200);
    ASSERT_TRUE(mon->AttackTarget());
    // The sum is recounted here before it is checked. The attack asks for three Hens and three
    // Deer, but its cap of five living leaves one out.
    mon->RefreshRecallSum();
    EXPECT_EQ(mon->m_nRecallSum, 5) << "five of the six";
    // The table holds identity texts, not pointers, so each child is looked up again before use.
    // The size is asserted before the first two are indexed.
    auto& kids = (*mon->m_Recall)[5001].lstChild;
    ASSERT_EQ(kids.size(), 5u);
    std::vector<TBaseObject*> dead;
    for (int i = 0; i < 2; ++i) dead.push_back(CretByIdentText(kids[static_cast<std::size_t>(i)]));
    // Marked dead after both pointers are collected. The recount then gives 5 - 2 = 3, and the
    // next attack fills up the two missing ones. The dead stay in their own vector so they can be
    // freed at the end.
    for (TBaseObject* d : dead) d->m_boDeath = true;
    mon->RefreshRecallSum();
    EXPECT_EQ(mon->m_nRecallSum, 3);
    clock.Advance(200);
    ASSERT_TRUE(mon->AttackTarget());
    mon->RefreshRecallSum();
    EXPECT_EQ(mon->m_nRecallSum, 5) << "two more";
    clock.Advance(200);
    EXPECT_FALSE(mon->AttackTarget()) << "full";
    for (const std::string& k : (*mon->m_Recall)[5001].lstChild) FreeMonsterLater(CretByIdentText(k));
    for (TBaseObject* d : dead) FreeMonsterLater(d);

    // A monster of a player: no summons while the setting is off; with it on,
    // each summon is the player's and "@Slavebb" runs.
    auto* p = c.Put<PlayerDouble>(CRET_PLAYER, RC_PLAYOBJECT, 14, 14);
    TCustomMon* pet = Mon(c, 20, 20, "5001");
    BindPet(pet, p, 2);
    TMonster* foe2 = c.Mon(21, 20);
    pet->SetTargetCreat(foe2);
    clock.Advance(200);
    // Its one attack is a summon, so with the setting off nothing is usable: the attack fails, and
    // even an adjacent foe is not in attack range.
    EXPECT_FALSE(pet->AttackTarget());
    EXPECT_FALSE(pet->IsInAttackRange(foe2));
    g_DataConfig.Modify([](TGameConfig& cf) { cf.boCMBBRecall = true; });
    // Called directly, so the choice of an attack plays no part. The answer false does not mean
    // that nothing came: the five summons are counted in the player's list.
    EXPECT_FALSE(pet->RecallMonster(*reg.GetCMAttack(5001)));  // the summon itself answers false
    EXPECT_EQ(p->m_SlaveList.size(), 5u);
    EXPECT_EQ(std::count(p->labels.begin(), p->labels.end(), "@Slavebb"), 5);
    for (TBaseObject* s : p->m_SlaveList) {
      EXPECT_EQ(s->m_Master, p);
      EXPECT_EQ(s->m_btSlaveMakeLevel, 3);
    }
    // Walks a copy, so the player's own list may change while its members are handed over for
    // freeing.
    for (TBaseObject* s : std::vector<TBaseObject*>(p->m_SlaveList)) FreeMonsterLater(s);
  });
}

// ---- heals and death ----

TEST_F(CustomMonTest, HealsSelfWithDistanceZeroAndAreaHealFirstInTheList) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "6001#1001");
    mon->Abil().m_WAbil.HP = 850;  // 85 %: above the limit of 80
    clock.Advance(200);
    EXPECT_FALSE(mon->HealthMonster());
    // 70 % is below the limit of 80. The heal gives 10 fixed points, 700 to 710, where the area
    // heal below works in percent.
    mon->Abil().m_WAbil.HP = 700;
    clock.Advance(200);
    const auto shown = Shown(mon, [&] { EXPECT_TRUE(mon->HealthMonster()); });
    EXPECT_EQ(HP(mon), 710) << "10 points, real";
    EXPECT_EQ(OfIdent(shown, RM_SPELL).size(), 1u);
    EXPECT_EQ(OfIdent(shown, RM_MAGICFIRE).size(), 1u) << "one fire naming the patient";

    // The healer is at full HP, so it is the friend at 80 %, under the limit of 90 and two cells
    // away, that calls for the heal. The first monster is ten cells off and out of its range of 3.
    TCustomMon* healer = Mon(c, 20, 20, "6002#1001");
    TCustomMon* friendMon = Mon(c, 22, 22, "1001");
    friendMon->Abil().m_WAbil.HP = 800;  // 80 %
    clock.Advance(200);
    EXPECT_TRUE(healer->HealthMonster());
    // 800 plus 20 % of the maximum of 1000 comes to exactly 1000. The healer was already full and
    // may not go above its maximum.
    EXPECT_EQ(HP(friendMon), 1000) << "20 % of 1000, capped at the maximum";
    EXPECT_EQ(HP(healer), 1000);
  });
}

TEST_F(CustomMonTest, DeathBuffIsOnAroundTheDeath) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "1001|0|0|0|77");
    auto buffs = std::make_unique<BuffNotes>();
    // The plain pointer is taken before the ownership moves into the monster; afterwards buffs is
    // empty.
    BuffNotes* notes = buffs.get();
    mon->m_Buff = std::move(buffs);
    mon->Die();
    // At least two notes must be there before front and back are read. Other notes may come
    // between, but the buff has to be on first and off last.
    ASSERT_GE(notes->notes.size(), 2u);
    EXPECT_EQ(notes->notes.front(), "add 77");
    EXPECT_EQ(notes->notes.back(), "del 77");
    EXPECT_TRUE(mon->m_boDeath);
  });
}

// ---- target types ----

TEST_F(CustomMonTest, AreaLineAndWideAttacks) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "7001");
    std::vector<TBaseObject*> foes;
    // Five foes stand in a row at x = 9 to 13, y = 11, all within three cells of the monster. The
    // target is the middle one, so it cannot win its place by being first.
    for (int i = 0; i < 5; ++i) foes.push_back(Foe(c, 9 + i, 11, 1000));
    mon->Attack(foes[2], *reg.GetCMAttack(7001));
    int hit = 0;
    // Each comparison adds 1 or 0, so this counts the foes that lost HP.
    for (TBaseObject* f : foes) hit += HP(f) < 1000;
    EXPECT_EQ(hit, 2) << "limit 2";
    EXPECT_LT(HP(foes[2]), 1000) << "the target always stays";

    // flag 8 collects nobody but shows the attack
    for (TBaseObject* f : foes) f->Abil().m_WAbil.HP = 1000;
    const auto shown = Shown(mon, [&] { mon->Attack(foes[2], *reg.GetCMAttack(7002)); });
    for (TBaseObject* f : foes) EXPECT_EQ(HP(f), 1000);
    EXPECT_EQ(OfIdent(shown, RM_MAGICFIRE).size(), 1u) << "shown all the same";
  });
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "7003");
    // The line is drawn from the direction the monster faces, so it is set by hand: 2 is east,
    // which makes (11, 10) the front cell.
    mon->m_btDirection = 2;  // east
    TBaseObject* front = Foe(c, 11, 10, 1000);
    TBaseObject* next = Foe(c, 12, 10, 1000);
    mon->Attack(front, *reg.GetCMAttack(7003));
    EXPECT_LT(HP(front), 1000) << "range 0 still reaches the front cell";
    EXPECT_EQ(HP(next), 1000);
  });
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "7004");
    mon->m_btDirection = 0;  // up: the wide cells are up-left (7), up-right (1) and right (2)
    // The foe straight ahead is untouched, as the front cell is not one of the three wide cells. A
    // hit is exactly 10 points, so the target, struck once as target and once as a wide cell,
    // falls to 980.
    TBaseObject* up = Foe(c, 10, 9, 1000);
    TBaseObject* upLeft = Foe(c, 9, 9, 1000);
    TBaseObject* upRight = Foe(c, 11, 9, 1000);
    TBaseObject* right = Foe(c, 11, 10, 1000);
    mon->Attack(upRight, *reg.GetCMAttack(7004));
    EXPECT_EQ(HP(up), 1000);
    EXPECT_EQ(HP(upLeft), 990);
    EXPECT_EQ(HP(right), 990);
    EXPECT_EQ(HP(upRight), 980) << "the target in a wide cell is hit twice";
  });
}

TEST_F(CustomMonTest, AtomAttacksGoThroughTheSpellEngineAndCallBack) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "7005#7006#7007#7008");
    // With the double returning the lower bound, the roll from these values is 8. Half of it is
    // the duration of 4 expected for attack 7006 below.
    mon->Abil().m_WAbil.MC1 = 8;
    mon->Abil().m_WAbil.MC2 = 12;
    TBaseObject* foe = Foe(c, 13, 10, 1000);
    const auto shown = Shown(mon, [&] { mon->Attack(foe, *reg.GetCMAttack(7005)); });
    ASSERT_EQ(atoms.calls.size(), 1u);
    EXPECT_EQ(atoms.calls[0], "line 1 3 4 7005");
    auto fire = OfIdent(shown, RM_MAGICFIRE);
    ASSERT_EQ(fire.size(), 1u);
    ASSERT_TRUE(atoms.last);
    // Played by hand. The attack carried out is the one named in the callback, 8003, and not 7005,
    // which launched the atoms.
    atoms.last(foe, 8003, 0, 0);  // an atom reaches the foe with the real-harm attack
    EXPECT_LT(HP(foe), 1000);
    EXPECT_TRUE(mon->CallCustomEvent(foe, 9999, 5, 0)) << "unknown ids do nothing";

    atoms.calls.clear();
    mon->Attack(foe, *reg.GetCMAttack(7006));
    // A range of 1 around the centre gives 3 x 3 = 9 cells, and attack 7006 asks for nine points,
    // so each cell must be used.
    ASSERT_EQ(atoms.calls.size(), 9u) << "every point of the 3x3 square once";
    std::set<std::string> cells;
    // "cross " is six characters long, so the search from position 6 finds the blank after the
    // coordinates. The cut leaves "cross x,y", and the set then counts different cells.
    for (const std::string& s : atoms.calls) cells.insert(s.substr(0, s.find(' ', 6)));
    EXPECT_EQ(cells.size(), 9u);
    EXPECT_NE(atoms.calls[0].find("dur 4 ground"), std::string::npos) << "half of the power roll";

    atoms.calls.clear();
    mon->Attack(foe, *reg.GetCMAttack(7007));
    EXPECT_TRUE(atoms.calls.empty()) << "10 points wanted, 9 there";

    // This attack takes its duration of 4000 from the table instead of the power roll, and it
    // passes the foe itself, so the note ends in "target".
    mon->Attack(foe, *reg.GetCMAttack(7008));
    ASSERT_EQ(atoms.calls.size(), 1u);
    EXPECT_EQ(atoms.calls[0], "cross 13,10 2 2 7008 dur 4000 target") << "centred on the target";
  });
}

// ---- hit types, effects, real harm ----

TEST_F(CustomMonTest, PowerByHitType) {
  struct Row {
    const char* what;
    std::int32_t id;
    std::int64_t lo, hi;
  };
  // The upper bound of a fixed range is left out: 100#150 gives at most 149. For the physical
  // attack DC 20 gives 20 x 2 + 10 = 50, and DC 30 gives 70.
  const Row rows[] = {{"fixed range 100..149", 1001, 100, 149},
                      {"fixed 100", 1002, 100, 100},
                      {"physical: DC 20-30 x 200 % + 10", 8001, 50, 70},
                      {"500 real on 300 HP", 8003, 300, 300}};
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      TCustomMon* mon = Mon(c, 10, 10, std::to_string(r.id));
      // The foe normally has far more HP than any hit takes, so the loss equals the power. In the
      // 8003 row it has less than the 500 points, and the loss stops at 300.
      const std::int64_t hp = r.id == 8003 ? 300 : 100000;
      std::int64_t seenLo = INT64_MAX, seenHi = 0;
      for (int i = 0; i < 200; ++i) {
        // A fresh foe for each hit, so the HP before the strike is known and no earlier hit adds
        // to the difference.
        TBaseObject* foe = Foe(c, 11, 10, hp);
        mon->AttackSingle(foe, *reg.GetCMAttack(r.id), 0, 0);
        const std::int64_t dealt = hp - HP(foe);
        seenLo = std::min(seenLo, dealt);
        seenHi = std::max(seenHi, dealt);
        // Moves the struck foe away, to one of the cells (30, 26) to (30, 30), which clears (11,
        // 10) for the next one.
        c.Move(foe, 30, 30 - i % 5);
      }
      // Both ends must really turn up within the 200 hits, so a range that is too narrow fails as
      // well as one that is too wide.
      EXPECT_EQ(seenLo, r.lo) << r.what;
      EXPECT_EQ(seenHi, r.hi) << r.what;
    });
  }
}

TEST_F(CustomMonTest, DrainedHpJoinsTheHitAndAParriedMagicAttackEndsAtTheNotice) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "8004");
    mon->Abil().m_WAbil.HP = 500;
    TBaseObject* foe = Foe(c, 11, 10, 1000);
    mon->AttackSingle(foe, *reg.GetCMAttack(8004), 0, 0);
    // The 20 points of drained HP are taken on top of the hit of 100, and the monster gains those
    // 20 alone: 500 to 520.
    EXPECT_EQ(HP(foe), 1000 - 100 - 20);
    EXPECT_EQ(HP(mon), 520);

    // real harm of 500 on 300 HP: 0 HP, 300 reported
    auto* low = c.Put<HealthNotesPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 11, 11);
    low->Abil().m_WAbil.HP = low->Abil().m_WAbil.MaxHP = 300;
    mon->AttackSingle(low, *reg.GetCMAttack(8003), 0, 0);
    EXPECT_EQ(HP(low), 0);
    // One single report is expected, with the 300 HP that were there to lose and not the 500 of
    // the attack.
    EXPECT_EQ(low->reported, std::vector<std::int64_t>{300});

    TBaseObject* parrier = Foe(c, 12, 10, 1000);
    parrier->Abil().m_nAntiMagic = 10;  // parries every magic attack
    // Hidden, so that the notice shown around the foe waits in its own queue and can be read apart
    // from what the monster shows.
    parrier->m_RealboFixedHideMode = true;
    const auto q = Shown(mon, [&] { mon->Attack(parrier, *reg.GetCMAttack(8002)); });
    const auto notice = DrainQueue(parrier);
    EXPECT_EQ(OfIdent(notice, RM_STRUCK_MAG).size(), 1u);
    EXPECT_EQ(OfIdent(q, RM_SPELL).size(), 0u) << "the attack ends at the notice";
    EXPECT_EQ(HP(parrier), 1000);
    EXPECT_EQ(parrier->m_wStatusTimeArr[POISON_DECHEALTH], 0) << "no effects";
  });
}

TEST_F(CustomMonTest, AddedEffectsAndImmunities) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "8005");
    // The monster's MP starts well below its maximum, so the 7 drained points fit in full: 10
    // becomes 17 while the foe goes from 50 to 43.
    mon->Abil().m_WAbil.MaxMP = 100;
    mon->Abil().m_WAbil.MP = 10;
    mon->Abil().m_WAbil.Level = 10;
    TBaseObject* foe = Foe(c, 11, 10, 100000);
    auto notes = std::make_unique<BuffNotes>();
    BuffNotes* seen = notes.get();
    foe->m_Buff = std::move(notes);
    foe->Abil().m_WAbil.MaxMP = foe->Abil().m_WAbil.MP = 50;
    foe->Abil().m_WAbil.Level = 10;
    mon->m_btDirection = 2;
    foe->m_RealboFixedHideMode = true;  // its area messages wait in its queue
    mon->AttackSingle(foe, *reg.GetCMAttack(8005), 0, 0);
    foe->m_RealboFixedHideMode = false;
    auto noted = [&](const std::string& n) {
      return std::find(seen->notes.begin(), seen->notes.end(), n) != seen->notes.end();
    };
    // The notes hold the buff id and the time. The table numbers green and red poison 1 and 2, and
    // they arrive as buffs 0 and 1, both for 5.
    EXPECT_TRUE(noted("param 0 5")) << "green poison";
    EXPECT_TRUE(noted("param 1 5")) << "red poison";
    EXPECT_GT(foe->m_wStatusTimeArr[POISON_STONE], 0) << "paralysis";
    EXPECT_NE(foe->m_wStatusArrValue3[24].nTime, 0) << "break defence";
    // The two defence breaks have different rates in the table, 30 and 40, so a swap of the two
    // places would show.
    EXPECT_EQ(foe->m_wStatusArrValue3[24].nRate, 30);
    EXPECT_EQ(foe->m_wStatusArrValue3[25].nRate, 40);
    EXPECT_EQ(foe->Abil().GetMP(), 43) << "7 MP drained";
    EXPECT_EQ(mon->Abil().GetMP(), 17);
    // The levels are equal at 10, and the push works all the same. It goes one cell in the
    // direction the monster faces, from x = 11 to 12.
    EXPECT_EQ(foe->m_nCurrX, 12) << "pushed one cell (p3 1: regardless of level)";
    const auto pushes = OfIdent(DrainQueue(foe), RM_PUSH);
    ASSERT_EQ(pushes.size(), 1u);
    // The direction shown is the opposite of the push: east is 2, and four steps further round the
    // eight directions is 6.
    EXPECT_EQ(pushes[0].w, 6) << "shown facing back towards the monster (pushed east)";
    EXPECT_EQ(pushes[0].p1, 12);
    EXPECT_EQ(pushes[0].p3, 270);

    // dispel: the states it names end, regardless of level with p3
    foe->m_wStatusTempTimeArr[8].nTime = 30;
    foe->m_wStatusTempTimeArr[5].nTime = 30;
    mon->AttackSingle(foe, *reg.GetCMAttack(8006), 0, 0);
    // A dispelled state has its time cut to 1, not to 0. State 5 gets the same starting value, so
    // it shows that the dispel is selective.
    EXPECT_EQ(foe->m_wStatusTempTimeArr[8].nTime, 1) << "state 8 ends";
    EXPECT_EQ(foe->m_wStatusTempTimeArr[5].nTime, 30) << "state 5 is not dispelled";

    TBaseObject* immune = Foe(c, 10, 12, 100000);
    // With both flags set, the attack that paralysed the first foe leaves the paralysis time at 0.
    immune->m_boUnPosion = true;
    immune->m_boUnParalysis = true;
    mon->AttackSingle(immune, *reg.GetCMAttack(8005), 0, 0);
    EXPECT_EQ(immune->m_wStatusTimeArr[POISON_STONE], 0);
    EXPECT_EQ(immune->m_wStatusTimeArr[POISON_STONE], 0);
  });
}

// Green poison without points of its own takes a twentieth of the
// monster's DC or MC high value, rounded (ties to the even one).
TEST_F(CustomMonTest, GreenPoisonPointsFromTheMonstersPowerAreRounded) {
  struct Row {
    std::uint8_t hitType;
    std::int64_t high;
    std::int32_t points;
  };
  // A twentieth of 30, 50 and 70 is 1.5, 2.5 and 3.5, which round to 2, 2 and 4; 29 gives 1.45 and
  // so 1. Rounding halves up would turn the 50 into 3. Hit type 0 has no power value to take from
  // and gives no poison.
  const Row rows[] = {{1, 30, 2}, {1, 50, 2}, {1, 70, 4}, {1, 29, 1}, {2, 30, 2}, {2, 70, 4}, {0, 70, 0}};
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "8005");
    // A copy, so that the changes below do not reach the table that the registry shares.
    TCustomMonAttack d = *reg.GetCMAttack(8005);
    for (auto& e : d.aAddEffect) e.boEffect = false;
    d.AddBuffList.clear();
    // The sole effect left on is green poison with 0 points of its own, which makes the monster's
    // power the source.
    d.aAddEffect[1] = TCMAttEffect{true, 100, 5, 0, 0};
    for (const Row& r : rows) {
      d.nHitType = r.hitType;
      // Just the value that belongs to the hit type is filled. Reading the other one would give 0
      // points and fail the row.
      mon->Abil().m_WAbil.DC2 = r.hitType == 1 ? r.high : 0;
      mon->Abil().m_WAbil.MC2 = r.hitType == 2 ? r.high : 0;
      TBaseObject* foe = Foe(c, 11, 10, 100000);
      auto notes = std::make_unique<BuffNotes>();
      BuffNotes* seen = notes.get();
      foe->m_Buff = std::move(notes);
      mon->AttackSingle(foe, d, 1, 0);
      if (r.points == 0) {
        EXPECT_TRUE(seen->points.empty()) << "hit type " << int(r.hitType);
      } else {
        ASSERT_EQ(seen->points.size(), 1u) << "hit type " << int(r.hitType) << ", high " << r.high;
        EXPECT_EQ(seen->points[0], r.points) << "hit type " << int(r.hitType) << ", high " << r.high;
      }
      // Frees the cell at (11, 10) for the foe of the next row.
      c.Free(foe);
    }
  });
}

// The effects of one attack carry the tick of the attack, and the
// paralysis cool time counts from it: a second paralysis within the cool
// time is refused, one after it is put on with the new tick.
TEST_F(CustomMonTest, AnAttacksEffectsCarryItsTickAndTheCoolTimeCountsFromIt) {
  g_DataConfig.Modify([](TGameConfig& g) { g.nStoneCoolTime = 10; });
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "8005");
    TBaseObject* foe = Foe(c, 11, 10, 100000);
    struct Step {
      const char* what;
      Tick wait;     // ms before the attack
      bool stamped;  // the paralysis is put on again (its tick is the attack's)
    };
    std::int64_t last = 0;
    // The cool time is 10 seconds. The second attack comes 5 seconds after the first and is
    // refused; the third comes 15 seconds after it and is accepted. A refused paralysis must leave
    // the old tick in place.
    for (const Step& s : {Step{"first", 1234, true}, Step{"within the cool time", 5000, false},
                          Step{"after the cool time", 10000, true}}) {
      SCOPED_TRACE(s.what);
      clock.Advance(s.wait);
      // Read before the attack. The test's clock stands still unless it is advanced, so this is
      // the very moment the attack starts with.
      const auto at = static_cast<std::int64_t>(GetTickCount64());
      mon->Attack(foe, *reg.GetCMAttack(8005));
      if (s.stamped) last = at;
      EXPECT_EQ(foe->m_dwStatusArrTick[POISON_STONE], last);
    }
  });
}

// The creatures one area attack strikes keep the attack's moment as the
// tick of the blow (last hitter; for a blow also the damage and fight
// ticks), however long the strikes take; the clock itself runs on.
TEST_F(CustomMonTest, TheCreaturesOfOneAreaAttackRecordOneMomentOfTheBlow) {
  struct Row {
    const char* what;
    std::int32_t attack;
    bool blow;  // through the struck creature's damage steps
  };
  // Both attacks strike at most two creatures of an area. 7001 does real harm, and 7009 runs
  // through the struck creature's damage steps, which set further ticks.
  for (const Row& r : {Row{"real harm", 7001, false}, Row{"blow", 7009, true}}) {
    OnWorld([&] {
      SCOPED_TRACE(r.what);
      Cast c(m);
      TCustomMon* mon = Mon(c, 10, 10, std::to_string(r.attack));
      std::vector<ClockPushingPlayer*> foes;
      for (int i = 0; i < 5; ++i) {
        auto* f = c.Put<ClockPushingPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 9 + i, 11);
        f->Abil().m_WAbil.HP = f->Abil().m_WAbil.MaxHP = 1000;
        f->Abil().m_nAbosrbDamage = 5000;  // a blow announces the absorbed half before its damage
        f->clock = &clock;
        foes.push_back(f);
      }
      clock.Advance(1000);
      const Tick before = GetTickCount64();
      mon->Attack(foes[2], *reg.GetCMAttack(r.attack));
      std::vector<ClockPushingPlayer*> struck;
      for (ClockPushingPlayer* f : foes)
        if (HP(f) < 1000) struck.push_back(f);
      ASSERT_EQ(struck.size(), 2u) << "limit 2";
      // Guards the checks below: two strikes must have moved the clock by at least 2 x 7 = 14 ms.
      // Were time to stand still, the ticks would agree no matter where they were read.
      EXPECT_GE(GetTickCount64(), before + 2 * ClockPushingPlayer::kClockPushMs) << "the strikes took time";
      const std::int64_t moment = struck[0]->m_LastHiterTick;
      EXPECT_GE(moment, static_cast<std::int64_t>(before));
      for (ClockPushingPlayer* f : struck) {
        // If each strike read the clock for itself, the second tick would be later than the first.
        EXPECT_EQ(f->m_LastHiterTick, moment);
        if (!r.blow) continue;
        EXPECT_EQ(static_cast<std::int64_t>(f->FLastOnDamageTick), moment);
        EXPECT_EQ(f->m_FightTick.nTime, moment);
      }
    });
  }
}

// ---- walk types ----

TEST_F(CustomMonTest, StatueBreaksAtTwoCellsAndWaits) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "1001|2");
    EXPECT_TRUE(mon->m_boStoneMode);
    EXPECT_TRUE(mon->m_boStickMode);
    // Distance counts as the larger of the two differences, so the diagonal cell (13, 13) is three
    // cells away and (12, 12) is two.
    TBaseObject* p = c.Player(13, 13);
    Cast::See(mon, p);
    clock.Advance(200);
    mon->Run();
    EXPECT_TRUE(mon->m_boStoneMode) << "three cells";
    c.Move(p, 12, 12);
    clock.Advance(200);
    // Taken after the clock has advanced, so the 700 ms of waiting are measured from the moment of
    // the run that breaks the statue.
    const std::int64_t before = monfam::NowMs();
    mon->Run();
    EXPECT_FALSE(mon->m_boStoneMode) << "two cells";
    EXPECT_FALSE(mon->m_boStickMode);
    EXPECT_GE(mon->m_dwWalkTick, before + 700);
  });
}

TEST_F(CustomMonTest, HiddenMonsterComesOutAtFiveAndGoesDownBeyondSix) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "1001|6");
    // The view range is narrowed to six, so that the player at (16, 16) is still in range and the
    // refusal to come out is due to the distance rule.
    mon->m_nViewRange = 6;
    EXPECT_TRUE(mon->m_RealboFixedHideMode);
    TBaseObject* p = c.Player(16, 16);
    Cast::See(mon, p);
    clock.Advance(200);
    mon->Run();
    EXPECT_TRUE(mon->m_RealboFixedHideMode) << "six cells";
    c.Move(p, 15, 15);
    clock.Advance(200);
    mon->Run();
    EXPECT_FALSE(mon->m_RealboFixedHideMode) << "five cells";
    c.Move(p, 17, 17);
    // At seven cells the player is beyond the view range, so the target is set by hand. The
    // monster then gets three runs in which to go down.
    mon->SetTargetCreat(p);
    for (int i = 0; i < 3; ++i) {
      clock.Advance(300);
      mon->Run();
    }
    EXPECT_TRUE(mon->m_RealboFixedHideMode) << "beyond six";
  });
}

TEST_F(CustomMonTest, DelayedDrillOutComesLater) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "1001");
    mon->m_nDrillOut = 2000;
    mon->m_nDrillOutDelay = 500;
    mon->m_nDrillOutDir = 1;
    mon->m_nDrillOutEffID = 33;
    // Hidden first, so that ComeOut has something to end. The monster is visible at once; with a
    // delay set, the event alone comes later.
    mon->setm_boFixedHideMode(true);
    mon->ComeOut();
    EXPECT_FALSE(mon->m_RealboFixedHideMode);
    EXPECT_EQ(m->GetEvent(10, 10), nullptr) << "no event yet: it comes with the delayed message";
    // Called directly in place of waiting for the message, with the monster's own cell and a
    // direction.
    mon->MakeDelayDrillOut(10, 10, 2);  // what the delayed message does 500 ms later
    auto* ev = dynamic_cast<TEvent*>(m->GetEvent(10, 10));
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->m_nEventType, ET_Stone);
    EXPECT_EQ(ev->m_nEffectId, 33);
  });
}

TEST_F(CustomMonTest, BlinksNineTicksInTenAndFallsBackToTheTargetsCell) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "1001|3");
    TBaseObject* p = c.Player(20, 10);
    int blinks = 0;
    for (int i = 0; i < 400; ++i) {
      mon->SetTargetCreat(p);
      // Nine in ten of 400 tries is 360. The band from 331 to 389 leaves about 30 to either side,
      // some five standard deviations, so chance alone hardly ever fails it.
      if (mon->FlashMove()) ++blinks;
      // Put back after each try, so that every blink starts ten cells from the player.
      c.Move(mon, 10, 10);
    }
    EXPECT_GT(blinks, 330);
    EXPECT_LT(blinks, 390);
  });
  // Where the blink aims: the cell in front of the target, else the first
  // free cell around it, else the target's own cell.
  OnWorld([&] {
    Cast c(m);
    auto* mon = c.Fam<AimNotingMon>(999, 5, 5);
    mon->m_sCharName = "Aimer";
    mon->SetCustomData("1001|3");
    TBaseObject* p = c.Player(20, 20);
    p->m_btDirection = 2;  // facing east: the front is (21, 20)
    // A draw of 99 out of 100 falls outside the chance of skipping, so each FlashMove below really
    // aims.
    ScriptedDraws never(100, 99);  // no skipped blink
    mon->SetTargetCreat(p);
    ASSERT_TRUE(mon->FlashMove());
    EXPECT_EQ(mon->aims.back(), std::make_pair(21, 20));
    TBaseObject* front = c.Player(21, 20);
    ASSERT_TRUE(mon->FlashMove());
    EXPECT_EQ(mon->aims.back(), std::make_pair(20, 19)) << "the first around: north";
    // These are the seven remaining neighbours of (20, 20); the eighth, (21, 20), was filled
    // above. With all of them taken, the target's own cell is the one choice left.
    for (auto [dx, dy] : {std::pair{1, -1}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}}) c.Player(20 + dx, 20 + dy);
    ASSERT_TRUE(mon->FlashMove());
    EXPECT_EQ(mon->aims.back(), std::make_pair(20, 20)) << "all blocked: the target's own cell";
    (void)front;
  });
}

TEST_F(CustomMonTest, FollowersJumpAfterATeleportAndMutualFollowersEnd) {
  TravelMaps travel(t);
  TEnvirnoment* tm = travel.Add("T", OpenMapRows(40, 40));
  OnWorld([&] {
    {
    // The Cast lives in an inner block, so its creatures are gone before travel.Free gives up the
    // map they stand on.
    Cast c(tm);
    TCustomMon* a = Mon(c, 10, 10, "1001|4");
    TBaseObject* p = c.Player(20, 20);
    a->SetTargetCreat(p);
    clock.Advance(200);
    a->Run();
    ASSERT_NE(p->FlowList(false), nullptr);
    // The follower has entered itself in the list of its target during Run. That list is how a
    // teleport of the target finds whom to bring along.
    EXPECT_EQ(p->FlowList(false)->size(), 1u);
    // p teleports within the map: a jumps next to it at once and strikes
    c.Move(p, 30, 30);
    EXPECT_LE(std::abs(a->m_nCurrX - 30), 1);
    EXPECT_LE(std::abs(a->m_nCurrY - 30), 1);
    EXPECT_LT(HP(p), 100) << "attacks at once after the jump";

    // two followers of each other: one jump, no endless calls
    TCustomMon* x = Mon(c, 5, 5, "1001|4");
    TCustomMon* y = Mon(c, 5, 35, "1001|4");
    x->setm_TargetCret(y);
    y->setm_TargetCret(x);
    // Each is written into the other's list by hand, so that the move of y calls x, and the jump
    // of x would call y again.
    x->FlowList(true)->push_back(CretIdentText(y));
    y->FlowList(true)->push_back(CretIdentText(x));
    c.Move(y, 35, 35);
    EXPECT_LE(std::abs(x->m_nCurrX - 35), 1);
    EXPECT_LE(std::abs(x->m_nCurrY - 35), 1);
    // Had y jumped after x as well, each jump would set off the next one without end.
    EXPECT_EQ(y->m_nCurrX, 35) << "y's own jump after x starts inside x's and is not made";
    }
    travel.Free();
  });
}

// ---- the records ----

TEST_F(CustomMonTest, SpellRecordGoldenBytesAndTargetsTexts) {
  OnWorld([&] {
    Cast c(m);
    TCustomMon* mon = Mon(c, 10, 10, "1001");
    // A fixed identity text in place of the unique one of construction, so that the bytes can be
    // written down in advance.
    mon->m_sUserID = "12999";
    mon->m_btDirection = 3;
    // Starts as all zeros, and the whole record is compared, so every byte that is not set below
    // must be zero in the real record too.
    unsigned char want[kCharMagicSpellSize] = {};
    want[0] = 5;
    std::memcpy(want + 1, "12999", 5);
    want[51] = 3;
    // 313 is 0x0139, stored with the low byte first: 0x39 at 52, then 0x01 at 53. The cell follows
    // at 57 and 61 and the spell type at 65.
    want[52] = 0x39;  // 313
    want[53] = 0x01;
    want[57] = 40;
    want[61] = 41;
    want[65] = 1;
    // The record comes in its wire coding, so it is decoded first. The expected text is built with
    // an explicit length, because it contains zero bytes.
    EXPECT_EQ(DecodeBytes(mon->SpellRecord(313, 40, 41, 1)),
              std::string(reinterpret_cast<const char*>(want), sizeof want));
    want[57] = 10;
    want[61] = 10;
    want[65] = 0;
    EXPECT_EQ(DecodeBytes(mon->SpellRecord(313, 10, 10, 0)),
              std::string(reinterpret_cast<const char*>(want), sizeof want))
        << "a heal: own cell, spell type 0";
    EXPECT_EQ(mon->TargetsText(CMTargetIds("7")), R"({"Targets":[{"TargetId":"7"}]})");
    EXPECT_EQ(mon->TargetsText(""), R"({"Targets":[]})");
  });
  // each target type's text, as the magic-fire message carries it
  struct Row {
    std::int32_t id;
    const char* text;
  };
  // MON and FOE stand for identity texts that are not known until the creatures exist. Attack 7001
  // names the monster itself; the two atom attacks name the foe and add their range and shape, and
  // 7005 its count as well.
  const Row rows[] = {{7001, R"({"Targets":[{"TargetId":"MON"}]})"},
                      {7005, R"({"Targets":[{"TargetId":"FOE","CustomRange":4,"CustomCnt":3,"Shap":1}]})"},
                      {7008, R"({"Targets":[{"TargetId":"FOE","CustomRange":2,"Shap":2}]})"}};
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      TCustomMon* mon = Mon(c, 10, 10, "1001");
      TBaseObject* foe = Foe(c, 13, 10);
      auto fire = OfIdent(Shown(mon, [&] { mon->Attack(foe, *reg.GetCMAttack(r.id)); }), RM_MAGICFIRE);
      ASSERT_EQ(fire.size(), 1u) << r.id;
      std::string want = r.text;
      // Replaces the three letters by the real identity text. A word that does not occur in the
      // row's text is passed over.
      for (auto [from, to] : {std::pair{"MON", mon->m_sUserID}, std::pair{"FOE", foe->m_sUserID}})
        if (auto at = want.find(from); at != std::string::npos) want.replace(at, 3, to);
      TMsgMagicFireObj f;
      f.ReadString(fire[0].s, true);
      EXPECT_EQ(f.sTargetID, want) << r.id;
      // The message carries the effect number of the attack's table row, not the attack id: for
      // 7001 that is 71.
      EXPECT_EQ(f.wMagicId, reg.GetCMAttack(r.id)->nEffGroupID);
    });
  }
}

}  // namespace
}  // namespace quarn::test
