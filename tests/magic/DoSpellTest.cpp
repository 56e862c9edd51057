// Casting: range and warrior refusals, the far or foreign target refusal,
// the release value, target correction, the dead-target rule, hook order,
// training, custom magics and the spell-start record's bytes.
#include <gtest/gtest.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "MagicTestKit.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/spell/MagicManager.h"

namespace quarn::test {
namespace {

// Gives a settable answer and counts its calls, so a test can tell a refusal by the custom side
// from a cast that never reached it.
class CustomDouble : public ICustomMagicCaster {
 public:
  bool answer = true;
  int calls = 0;
  bool DoSpellCustomMagic(TBaseObject*, TUserMagic*, std::int32_t, std::int32_t, TBaseObject*, std::uint8_t) override {
    ++calls;
    return answer;
  }
};

class DoSpellTest : public MagicWorldTest {
 protected:
  void SetUp() override {
    MagicWorldTest::SetUp();
    hum = Actor("hum", 20, 20, CRET_PLAYER, &side);
    hum->Abil().m_Abil.Level = 10;
    hum->m_btDirection = 3;
    magic.wMagicID = 5;
    magic.btEffect = 9;
    magic.btEffectType = 2;
    um.MagicInfo = &magic;
    um.wMagIdx = 5;
    // The default branch asks for training and sets a power of 42, so 42 coming back proves that
    // the branch ran. Tests that need another outcome set the branch for id 5 again.
    mm.SetBranch(5, [](TSpellCast& c) {
      c.boTrain = true;
      c.nPower = 42;
    });
  }
  void TearDown() override {
    SetCustomMagicCaster(nullptr);
    MagicWorldTest::TearDown();
  }
  // Power starts at -1 because 0 is a real result; a value still at -1 afterwards means the cast
  // never wrote it.
  bool Cast(int x, int y, TBaseObject* target, std::uint8_t release = 0) {
    power = -1;
    return mm.DoSpell(hum, &um, x, y, target, power, release);
  }
  struct FireView {
    std::string sTargetID;
    std::int32_t wMagicId = 0, nTargetX = 0;
    std::uint8_t btDir = 0;
  };
  // Reads the message text back into the object that wrote it and keeps the few values the tests
  // compare.
  static FireView Fire(const AreaMsg& m) {
    TMsgMagicFireObj f;
    f.ReadString(m.s, true);
    return {f.sTargetID, f.wMagicId, f.nTargetX, f.btDir};
  }
  SpellPlayer side;
  SpellMover* hum = nullptr;
  TMagic magic;
  TUserMagic um;
  TMagicManager mm;
  std::int64_t power = -1;
};

TEST_F(DoSpellTest, AimedCellRangeAndWarriorSkills) {
  struct Case {
    int x, y;
    // The caster stands at 20,20, and the limit is 8 cells on each axis: 28 and 12 pass, 29 and 11
    // are refused even when the other axis is near.
    bool ok;
  } cases[] = {{28, 28, true}, {12, 12, true}, {29, 20, false}, {20, 11, false}, {11, 28, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cast(c.x, c.y, nullptr), c.ok) << c.x << "," << c.y;
    EXPECT_EQ(power, c.ok ? 42 : -1);
  }
  // Reading the messages also empties them, so the check below sees the refused cast alone.
  Sent(hum);
  side.labels.clear();
  SpellMover* mon = Actor("mon", 21, 21);
  // The learned magic's index changes while the magic record keeps id 5, so the refusal goes by
  // the index.
  um.wMagIdx = 12;  // a warrior skill
  EXPECT_FALSE(Cast(21, 21, mon));
  EXPECT_TRUE(Sent(hum).empty());
  EXPECT_TRUE(side.labels.empty());
}

// The target creature is checked separately from the aimed cell: one stands 20 cells away while
// the cell is near, the other has matching coordinates on a different map. Both are refused with
// no message, no script label and the power untouched.
TEST_F(DoSpellTest, FarOrForeignTargetIsRefusedBeforeAnything) {
  SpellMover* far = Actor("far", 40, 40);
  EXPECT_FALSE(Cast(21, 21, far));  // the cell is near, the creature is not
  TEnvirnoment* other = AddOpenMap("1", 60, 60);
  SpellMover* foreign = Actor("foreign", 21, 21);
  foreign->m_PEnvir = other;
  EXPECT_FALSE(Cast(21, 21, foreign));
  foreign->m_PEnvir = map;
  EXPECT_TRUE(Sent(hum).empty());
  EXPECT_TRUE(side.labels.empty());
  EXPECT_EQ(power, -1);
  // 8 cells off on both axes is the farthest a target may stand, as for the aimed cell.
  SpellMover* near = Actor("near", 28, 12);
  EXPECT_TRUE(Cast(28, 12, near));
}

TEST_F(DoSpellTest, ReleaseOneSendsNoSpellStartButFiresWithIt) {
  ASSERT_TRUE(Cast(22, 22, nullptr, 1));
  auto msgs = Sent(hum);
  EXPECT_TRUE(OfIdent(msgs, RM_SPELL).empty());
  auto fire = OfIdent(msgs, RM_MAGICFIRE);
  ASSERT_EQ(fire.size(), 1u);
  // The release value travels in the fire message, so the client side of it can still be told
  // apart without a start message.
  EXPECT_EQ(fire[0].p1, 1);
  ASSERT_TRUE(Cast(22, 22, nullptr, 0));
  msgs = Sent(hum);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].ident, RM_SPELL);
  EXPECT_EQ(msgs[1].ident, RM_MAGICFIRE);
}

// Pins the byte layout of the start record. The name is a length byte followed by its characters,
// and numbers have their low byte first: 700 is 188 in the first byte and 2 in the next, as 2 *
// 256 + 188 = 700.
TEST_F(DoSpellTest, SpellStartRecordBytes) {
  side.effects[5] = TParamInfo{700, 0, 0, 0};
  ASSERT_TRUE(Cast(23, 19, nullptr));
  auto spell = OfIdent(Sent(hum), RM_SPELL);
  ASSERT_EQ(spell.size(), 1u);
  const std::string bytes = DecodeBytes(spell[0].s);
  ASSERT_EQ(bytes.size(), kCharMagicSpellSize);
  // Starts at zero, so a stray value in any byte not set below fails the comparison.
  unsigned char want[kCharMagicSpellSize] = {};
  want[0] = 3;
  std::memcpy(want + 1, "hum", 3);
  want[51] = 3;                        // direction
  want[52] = 700 & 0xFF;               // the scripted effect id in place of the magic id
  want[53] = 700 >> 8;
  want[56] = 9;                        // effect
  want[57] = 23;                       // x
  want[61] = 19;                       // y
  want[69] = 700 & 0xFF;               // nScriptEffect
  want[70] = 700 >> 8;
  // The length is passed explicitly because the record holds zero bytes, which would otherwise end
  // the string early.
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(want), sizeof want));
}

TEST_F(DoSpellTest, TargetCorrectionAndTheDeadTargetRule) {
  SpellMover* npc = Actor("npc", 22, 22, CRET_NPC);
  SpellMover* mon = Actor("mon", 22, 22);
  // The NPC is passed as target, but the monster on the same cell ends up in the fire message.
  ASSERT_TRUE(Cast(22, 22, npc));
  auto fire = OfIdent(Sent(hum), RM_MAGICFIRE);
  ASSERT_EQ(fire.size(), 1u);
  EXPECT_EQ(Fire(fire[0]).sTargetID, "{\"Targets\":[{\"TargetId\":\"mon\"}]}");

  // A dead target is dropped while the cast itself still goes off; for the relieve skill further
  // down the same corpse is kept.
  mon->m_boDeath = true;
  ASSERT_TRUE(Cast(22, 22, mon));
  fire = OfIdent(Sent(hum), RM_MAGICFIRE);
  ASSERT_EQ(fire.size(), 1u);
  EXPECT_EQ(Fire(fire[0]).sTargetID, "");  // dropped
  // Both ids are changed, since the cast reads the magic record's id as well as the learned index.
  magic.wMagicID = SKILL_RELIEVE;
  um.wMagIdx = SKILL_RELIEVE;
  ASSERT_TRUE(Cast(22, 22, mon));
  fire = OfIdent(Sent(hum), RM_MAGICFIRE);
  ASSERT_EQ(fire.size(), 1u);
  const FireView f = Fire(fire[0]);
  EXPECT_EQ(f.sTargetID, "{\"Targets\":[{\"TargetId\":\"mon\"}]}");
  EXPECT_EQ(f.wMagicId, SKILL_RELIEVE);
  EXPECT_EQ(f.nTargetX, 22);
  EXPECT_EQ(f.btDir, 3);
}

// The fire message's text byte for byte: what the object's own writer
// gives for the cast's values, for a plain id, an id the JSON writer
// escapes, a hidden target, a list the branch wrote and no target.
TEST_F(DoSpellTest, FireMessageIsTheObjectsTextByteForByte) {
  struct Case {
    const char* name;
    const char* targetId;  // null: no target
    bool show;
    const char* list;      // the branch's own target list
    std::int32_t mode, param;
  } cases[] = {
      {"plain id", "mon", true, "", 0, 0},
      {"escaped id", "m\"o\\n", true, "", 2, -5},
      {"hidden target", "mon", false, "", 0, 0},
      {"branch's list", "mon", true, R"({"Targets":[{"TargetId":"a"},{"TargetId":"b"}]})", 1, 7},
      {"no target", nullptr, true, "", 0, 0},
  };
  // Static so that the branch, which captures nothing, can still read the case being run.
  static const Case* current = nullptr;
  mm.SetBranch(5, [](TSpellCast& c) {
    c.boTrain = true;
    c.bTargetShow = current->show;
    c.sTargetlst = current->list;
    c.nMode = current->mode;
    c.lvParam1 = current->param;
  });
  int n = 0;
  for (const Case& c : cases) {
    current = &c;
    // Each case moves one column on, so target correction cannot pick up a creature left by an
    // earlier case. The last column, 26, is still in range.
    SpellMover* t = c.targetId ? Actor(c.targetId, 22 + n, 21) : nullptr;
    ASSERT_TRUE(Cast(22 + n, 21, t)) << c.name;
    auto fire = OfIdent(Sent(hum), RM_MAGICFIRE);
    ASSERT_EQ(fire.size(), 1u) << c.name;
    std::string list = c.list;
    // Works out the expected list: one written by the branch wins, otherwise the target's id is
    // used, or "0" when it is hidden. With no target the list stays empty.
    if (list.empty() && t) list = OneTargetList(c.show ? c.targetId : "0");
    TMsgMagicFireObj want;
    // A hidden target also has its coordinates sent as 0,0, so the position does not give it away.
    want.GetMsgMagicFire("hum", false, true, 3, 5, list, 9, 2, c.show ? 22 + n : 0, c.show ? 21 : 0, c.mode, c.param);
    EXPECT_EQ(fire[0].s, want.asstring(true)) << c.name;
    ++n;
  }
  current = nullptr;
}

// Pins the order of the script labels: the caster's own, then the one for the target, then the
// map's. The map's text "@a||@b" runs two labels, so the empty part between the bars is skipped.
TEST_F(DoSpellTest, HookOrder) {
  SpellPlayer otherSide;
  SpellMover* other = Actor("other", 21, 21, CRET_PLAYER, &otherSide);
  SpellMover* mon = Actor("mon", 22, 22);
  On(map, [&] { map->Flag.sHitMonQf = "@a||@b"; });
  ASSERT_TRUE(Cast(22, 22, mon));
  EXPECT_EQ(side.labels, (std::vector<std::string>{"@MagSelfFunc5", "@MagMonFunc5|mon", "@a", "@b"}));
  side.labels.clear();
  // The labels follow the magic record's id, since the learned index is still 5. A player target
  // also gets a label on its own side, here under other's name.
  magic.wMagicID = 1200;
  ASSERT_TRUE(Cast(21, 21, other));
  EXPECT_EQ(side.labels, (std::vector<std::string>{"@MagSelfFunc1200", "@MagTagFunc1200|other"}));
  EXPECT_EQ(otherSide.labels, (std::vector<std::string>{"@MagTagFuncEx1200|other"}));
}

// One training call is expected over three successful casts: the first meets the required level, 5
// against the caster's 10; the second needs 11; the third has the skill at level 10 already.
TEST_F(DoSpellTest, TrainingFailureAndNoBranch) {
  magic.TrainLevel[0] = 5;
  side.sendLevel = true;
  ASSERT_TRUE(Cast(21, 21, nullptr));
  EXPECT_EQ(power, 42);
  EXPECT_EQ(side.trainCalls, 1);
  EXPECT_GE(side.trained, 1);
  EXPECT_LE(side.trained, 3);
  magic.TrainLevel[0] = 11;  // above the caster's level
  ASSERT_TRUE(Cast(21, 21, nullptr));
  um.btLevel = 10;
  ASSERT_TRUE(Cast(21, 21, nullptr));
  EXPECT_EQ(side.trainCalls, 1);

  // a failing branch: false, nothing trained, power untouched, no fire
  SpellMover* mon = Actor("mon", 22, 22);
  // Sets a power along with the failure to show that a failing branch does not pass its power on
  // to the caller.
  mm.SetBranch(5, [](TSpellCast& c) {
    c.boSpellFail = true;
    c.nPower = 9;
  });
  Sent(hum);
  EXPECT_FALSE(Cast(22, 22, mon));
  EXPECT_EQ(power, -1);
  EXPECT_EQ(mon->m_LastHiter, nullptr);
  auto msgs = Sent(hum);
  // The start message goes out before the branch runs, so a failed spell has still been announced;
  // the fire message is what is missing.
  EXPECT_EQ(OfIdent(msgs, RM_SPELL).size(), 1u);
  EXPECT_TRUE(OfIdent(msgs, RM_MAGICFIRE).empty());

  // an id without a branch goes off with power 0
  magic.wMagicID = 28;
  EXPECT_TRUE(Cast(22, 22, mon));
  EXPECT_EQ(power, 0);
  EXPECT_EQ(OfIdent(Sent(hum), RM_MAGICFIRE).size(), 1u);
}

// Ids such as 1201 skip the branches and go to the installed custom caster, whose answer becomes
// the result. Training follows a true answer and not a false one.
TEST_F(DoSpellTest, CustomMagicsGoToTheirManager) {
  magic.wMagicID = 1201;
  magic.TrainLevel[0] = 1;
  EXPECT_FALSE(Cast(21, 21, nullptr));  // no manager: refused
  CustomDouble custom;
  SetCustomMagicCaster(&custom);
  EXPECT_TRUE(Cast(21, 21, nullptr));
  EXPECT_EQ(side.trainCalls, 1);
  custom.answer = false;
  EXPECT_FALSE(Cast(21, 21, nullptr));
  EXPECT_EQ(side.trainCalls, 1);
  // The first cast was refused before the double was installed, so it does not count here.
  EXPECT_EQ(custom.calls, 2);
  EXPECT_TRUE(OfIdent(Sent(hum), RM_MAGICFIRE).empty());
}

// A fire message's list of its one target is what the JSON writer gives
// for every id: numbers and names as they are, quotes, backslashes and
// control bytes escaped, other UTF-8 kept, bytes that are not UTF-8
// replaced.
TEST(OneTargetListTest, IsTheJsonWritersTextForEveryId) {
  // The explicit length of 6 keeps the zero byte inside the string. The last entry is written as
  // two literals because the hex escape would otherwise take the e of "end" as another digit.
  const std::string ids[] = {"0", "12345", "U1", "", "a b/c~", "say \"hi\"", "back\\slash", "tab\there",
                             std::string("nul\0in", 6), "\x7F", "勇士", "\xC3\x28", "\xFF" "end"};
  for (const std::string& id : ids) {
    nlohmann::ordered_json j;
    j["Targets"] = nlohmann::ordered_json::array({{{"TargetId", id}}});
    // The replace handler matters: by default the JSON writer throws on bytes that are not UTF-8,
    // and the last two ids contain such bytes.
    EXPECT_EQ(OneTargetList(id), j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << id;
  }
}

}  // namespace
}  // namespace quarn::test
