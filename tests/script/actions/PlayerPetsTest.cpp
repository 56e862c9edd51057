// Pets of a real player through a double of the pet system whose pets are
// real creatures: the feature switch, positions ("X", the limit, the fixed
// range of REALIVEPET), the no-pet message, the cross-server forwards,
// revival by percentage, level and experience arithmetic, HP changes and
// their effects, equipment lists and attribute lists.
#include <map>

#include "PlayerActionTestKit.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayScriptAtts.h"
#include "script/actions/PlayerOwners.h"
#include "foundation/globals/SysVars.h"
#include "script/npc/ScriptVars.h"
#include "world/creature/BaseObject.h"

namespace quarn::test {
namespace {

// The body is a real creature, so the level, experience and HP arithmetic of the commands works on
// real ability fields. Calls that would need the pet system are just counted or written down.
class PetDouble final : public IScriptPet {
 public:
  explicit PetDouble(const std::string& name) {
    body.m_nType = CRET_PET;
    body.m_sCharName = name;
    body.m_sUserID = "pet_" + name;
  }
  TBaseObject& Body() override { return body; }
  std::int32_t State() const override { return state; }
  // Handed out by reference, so a command changes the rebirth level directly and the test reads it
  // from the field.
  std::int32_t& ReLevel() override { return reLevel; }
  // A simple line, 100 per level, keeps the experience sums easy to follow: level 2 needs 200.
  std::int64_t LevelMaxExp(std::int32_t nLevel) override { return 100LL * nLevel; }
  // The body's HP is left alone. The amount passed in is kept instead, which shows whether a
  // percentage was already turned into points.
  void ReAlive(TPlayObject&, std::int32_t nHP) override {
    revivedWith = nHP;
    state = 0;
  }
  void TakeOnItems(const std::string& s) override { calls.push_back("on:" + s); }
  void TaskOffAll() override { calls.push_back("off:all"); }
  void TaskOffItem(const std::string& s) override { calls.push_back("off:" + s); }
  std::string GetEquipNameList() override { return "Sword#Hat"; }
  void HasLevelUp(bool) override { ++levelUps; }
  void GetExp(std::uint32_t n) override { body.Abil().m_Abil.Exp += n; }
  void SetMon(std::int32_t idx) override { mon = idx; }
  TScriptAttList& ScriptAttList() override { return atts; }
  void RecalcAbilitys(bool) override { ++recalcs; }
  void DelCMAttack(std::int32_t id) override { calls.push_back("delcm:" + std::to_string(id)); }

  TAnimalObject body;
  // revivedWith starts at -1, a mark for "not revived" that differs from any amount used in the
  // tests.
  std::int32_t state = 1, reLevel = 0, revivedWith = -1, levelUps = 0, recalcs = 0, mon = -2;
  std::vector<std::string> calls;
  TScriptAttList atts;
};

// Pets are owned here and found by position. The creating, deleting and recalling calls are
// recorded without touching the map, so a "deleted" pet can still be used by the next command.
class PetSystemDouble final : public IScriptPets {
 public:
  bool HasPets(TPlayObject&) override { return true; }
  IScriptPet* GetPet(TPlayObject&, std::int32_t pos) override {
    auto it = pets.find(pos);
    // An empty position gives a null pointer, which the commands have to answer with their message
    // or with silence.
    return it == pets.end() ? nullptr : it->second.get();
  }
  void CreatePet(TPlayObject&, const std::string& s, std::int32_t level) override {
    calls.push_back("create:" + s + ":" + std::to_string(level));
  }
  void DeletePet(TPlayObject&, std::int32_t pos, bool toItem) override {
    calls.push_back(std::string(toItem ? "toitem:" : "delete:") + std::to_string(pos));
  }
  void ReCallPet(TPlayObject&, std::int32_t pos) override { calls.push_back("recall:" + std::to_string(pos)); }
  void uReCallPet(TPlayObject&, std::int32_t pos) override { calls.push_back("unrecall:" + std::to_string(pos)); }
  PetDouble& Add(std::int32_t pos, const std::string& name) {
    // Adding at a taken position destroys the pet that was there, so a reference from an earlier
    // Add at that position must not be used again.
    auto& slot = pets[pos];
    slot = std::make_unique<PetDouble>(name);
    return *slot;
  }
  std::map<std::int32_t, std::unique_ptr<PetDouble>> pets;
  std::vector<std::string> calls;
};

class PlayerPets : public PlayerActionTest {
 protected:
  void SetUp() override {
    PlayerActionTest::SetUp();
    SetScriptPets(&system);
    // The configuration is global and several tests change these values, so every test starts by
    // setting all three.
    g_DataConfig.Modify([](TGameConfig& c) {
      c.boPetsOpen = true;
      c.nPetMaxCount = 6;
      c.nKuafuServer = 0;
    });
  }
  void TearDown() override {
    // The script side holds a plain pointer to the member below, so it is taken back before the
    // fixture goes.
    SetScriptPets(nullptr);
    PlayerActionTest::TearDown();
  }
  std::string Text(TPlayObject* p, const char* var) {
    // The start text tells a variable that could not be read from one that holds an empty text.
    std::string v = "unset";
    ConditionOfGetValValue(TScriptPlayerRef(p).get(), var, v);
    return v;
  }
  PetSystemDouble system;
  CaptureLog log;
};

// The switch is checked before anything else: position 9 is not even reported, PETSTATE does not
// overwrite S1, and no message goes out.
TEST_F(PlayerPets, SwitchedOffEveryCommandDoesNothing) {
  TPlayObject* p = Player();
  PetDouble& pet = system.Add(1, "Wolf");
  pet.body.Abil().m_Abil.Level = 5;
  g_DataConfig.Modify([](TGameConfig& c) { c.boPetsOpen = false; });
  SetValueOfName("S1", "keep", p->VarActor());
  gate.Clear();
  Run(&ActionOfPetLevel, p, Line({"1", "+", "3"}));
  Run(&ActionOfDelPet, p, Line({"1"}));
  Run(&ActionOfRecallPet, p, Line({"1"}));
  Run(&ActionOfReAlivePet, p, Line({"9", "50"}));
  Run(&ActionOfPetState, p, Line({"4", "S1"}));
  Run(&ActionOfCreatePet, p, Line({"Wolf", "3"}));
  EXPECT_EQ(pet.body.Abil().m_Abil.Level, 5);
  EXPECT_EQ(pet.levelUps, 0);
  EXPECT_TRUE(system.calls.empty());
  EXPECT_EQ(Text(p, "S1"), "keep");
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(ReportedFor(log, "REALIVEPET"));
}

TEST_F(PlayerPets, PositionsCurrentPetLimitAndNoPetMessage) {
  TPlayObject* p = Player();
  PetDouble& cur = system.Add(2, "Wolf");
  cur.body.Abil().m_Abil.Level = 3;
  // "x" in the next line stands for this position, in lower case as well, and so reaches the pet
  // at 2: level 3 + 2 gives 5.
  p->m_nCurPetIdx = 2;
  Run(&ActionOfPetLevel, p, Line({"x", "+", "2"}));
  EXPECT_EQ(cur.body.Abil().m_Abil.Level, 5);
  EXPECT_EQ(cur.levelUps, 1);
  // 7 lies past the limit of 6; REALIVEPET refuses 7 whatever the limit.
  Run(&ActionOfPetLevel, p, Line({"7", "+", "1"}));
  EXPECT_TRUE(ReportedFor(log, "PETLEVEL"));
  // With the limit raised to 10, position 7 is allowed by the configuration, so the report can
  // come only from REALIVEPET's own range.
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 10; });
  Run(&ActionOfReAlivePet, p, Line({"7", "50"}));
  EXPECT_TRUE(ReportedFor(log, "REALIVEPET"));
  Run(&ActionOfPetLevel, p, Line({"-1", "+", "1"}));
  Run(&ActionOfPetLevel, p, Line({"abc", "+", "1"}));
  // Still the one level change from "x": neither the negative position nor the text reached a pet.
  EXPECT_EQ(cur.levelUps, 1);
  // A valid empty position: the message, or silence for PETHP.
  gate.Clear();
  Run(&ActionOfPetHP, p, Line({"3", "-", "10"}));
  EXPECT_TRUE(Lines().empty());
  Run(&ActionOfPetState, p, Line({"3", "S1"}));
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], "你在位置[3]没有携带宠物！");
  // Besides the message, the variable gets -1, so a script can tell an empty position from a pet's
  // state.
  EXPECT_EQ(Text(p, "S1"), "-1");
  Run(&ActionOfPetState, p, Line({"2", "S1"}));
  EXPECT_EQ(Text(p, "S1"), "1");
}

TEST_F(PlayerPets, CrossServerForwards) {
  TPlayObject* p = Player();
  // State 2 lets the pet pass as revivable for the last command of this test.
  system.Add(1, "Wolf").state = 2;
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  gate.Clear();
  Run(&ActionOfRecallPet, p, Line({"1"}));
  const TSentMsg* m = LastSent(MG_KUAFU_ACTRECALLPET);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->head.Recog, 0);
  EXPECT_TRUE(system.calls.empty());  // only forwarded
  // UNRECALLPET forwards and withdraws the local pet as well.
  Run(&ActionOfUnRecallPet, p, Line({"1"}));
  // Both directions use the same message, told apart by Recog: 0 recalls and 1 withdraws. The
  // recall message is still in the record, so the 1 proves that a new one was sent.
  m = LastSent(MG_KUAFU_ACTRECALLPET);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->head.Recog, 1);
  EXPECT_EQ(system.calls, std::vector<std::string>{"unrecall:1"});
  Run(&ActionOfReAlivePet, p, Line({"1", "50", "1"}));
  m = LastSent(MG_KUAFU_PET_RLIVE);
  ASSERT_NE(m, nullptr);
  // The 50 goes out as written, although the last parameter asks for a percentage, and the local
  // pet is not revived.
  EXPECT_EQ(m->head.Recog, 50);
  EXPECT_EQ(system.pets[1]->revivedWith, -1);
}

TEST_F(PlayerPets, RevivalByAmountOrPercentage) {
  TPlayObject* p = Player();
  struct Case {
    const char* pct;
    std::int32_t hp;
  };
  // With "1" the 50 is a percentage of the maximum 300 and gives 150. With an empty parameter it
  // is the amount itself.
  for (const Case c : {Case{"1", 150}, Case{"", 50}}) {
    // A new pet for each pass, because ReAlive changes the state and the second pass needs one
    // that is not alive.
    PetDouble& pet = system.Add(1, "Wolf");
    pet.state = 2;
    pet.body.Abil().SetMaxHp(300);
    gate.Clear();
    Run(&ActionOfReAlivePet, p, Line({"1", "50", c.pct}));
    EXPECT_EQ(pet.revivedWith, c.hp) << c.pct;
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "你的宠物Wolf[1]复活成功！");
  }
  // A living pet is told so and not revived.
  PetDouble& alive = system.Add(2, "Cat");
  gate.Clear();
  Run(&ActionOfReAlivePet, p, Line({"2", "50"}));
  EXPECT_EQ(alive.revivedWith, -1);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], "你的宠物Cat[2]还活着！");
}

TEST_F(PlayerPets, LevelRebirthAndExperience) {
  TPlayObject* p = Player();
  PetDouble& pet = system.Add(0, "Wolf");
  TAbility& a = pet.body.Abil().m_Abil;
  struct Case {
    int from;
    const char* op;
    const char* n;
    int to;
  };
  // Levels stop at 1 from below, both for 5 - 10 and for "=" with 0.
  for (const Case c : {Case{5, "-", "10", 1}, Case{5, "=", "0", 1}, Case{5, "+", "3", 8}, Case{5, "-", "2", 3}}) {
    a.Level = static_cast<std::uint16_t>(c.from);
    Run(&ActionOfPetLevel, p, Line({"0", c.op, c.n}));
    EXPECT_EQ(a.Level, c.to) << c.op << c.n;
  }
  // HasLevelUp runs once for each of the four commands, also when the level went down.
  EXPECT_EQ(pet.levelUps, 4);
  pet.reLevel = 3;
  // The fourth parameter "1" moves the command from the level to the rebirth level, whose lowest
  // value is 0 instead of 1: 3 - 5 gives 0.
  Run(&ActionOfPetLevel, p, Line({"0", "-", "5", "1"}));
  EXPECT_EQ(pet.reLevel, 0);
  Run(&ActionOfPetLevel, p, Line({"0", "=", "-4", "1"}));
  EXPECT_EQ(pet.reLevel, 0);
  // Level 3 with 10 points less 150: 10 taken at 3, level 2 refilled to
  // 200, then 140 more taken.
  a.Level = 3;
  a.Exp = 10;
  pet.levelUps = 0;
  Run(&ActionOfPetExp, p, Line({"0", "-", "150"}));
  EXPECT_EQ(a.Level, 2);
  // The maximum must follow the new level. It is also what level 2 was refilled with: 200 - 140
  // leaves the 60 below.
  EXPECT_EQ(a.MaxExp, 200);
  EXPECT_EQ(a.Exp, 60);
  EXPECT_EQ(pet.levelUps, 1);
  // Never below level 1: its experience stops at 0.
  Run(&ActionOfPetExp, p, Line({"0", "-", "100000"}));
  EXPECT_EQ(a.Level, 1);
  EXPECT_EQ(a.Exp, 0);
  // 70 lies under the 100 of level 1, so setting it raises no level.
  Run(&ActionOfPetExp, p, Line({"0", "=", "70"}));
  EXPECT_EQ(a.Exp, 70);
}

TEST_F(PlayerPets, HpChangesAndTheirEffects) {
  TPlayObject* p = Player();
  PetDouble& pet = system.Add(1, "Wolf");
  MyAbil& a = pet.body.Abil();
  a.SetMaxHp(100);
  a.SetHp(100);
  // Effects are counted from here, since creating the player may have queued messages of its own.
  const int base = Queued(p);
  Run(&ActionOfPetHP, p, Line({"1", "+", "20"}));
  EXPECT_EQ(a.GetHP(), 100);
  EXPECT_EQ(Queued(p), base);  // full HP: no change and no effect
  // 100 - 130 stops at 0.
  Run(&ActionOfPetHP, p, Line({"1", "-", "130"}));
  EXPECT_EQ(a.GetHP(), 0);
  EXPECT_EQ(Queued(p), base + 1);  // the owner sees the effect
  Run(&ActionOfPetHP, p, Line({"1", "+", "30"}));
  EXPECT_EQ(a.GetHP(), 30);
  Run(&ActionOfPetHP, p, Line({"1", "=", "500"}));
  EXPECT_EQ(a.GetHP(), 500);  // uncapped, no effect
  // The second effect belongs to the "+" 30 before. Setting with "=" adds none, even though the HP
  // changed.
  EXPECT_EQ(Queued(p), base + 2);
  // A player that last hit the pet sees it too.
  TPlayObject* hitter = Player("Hitter", 7, 7);
  const int hitterBase = Queued(hitter);
  pet.body.m_LastHiter = hitter;
  Run(&ActionOfPetHP, p, Line({"1", "-", "5"}));
  EXPECT_EQ(Queued(hitter), hitterBase + 1);
  // The body outlives this check, so it should not go on pointing at the other player.
  pet.body.m_LastHiter = nullptr;
}

TEST_F(PlayerPets, EquipmentAndAttributeLists) {
  TPlayObject* p = Player();
  PetDouble& pet = system.Add(1, "Wolf");
  // Names are worked off from left to right. -1 takes everything off and ends the list, so "Hat"
  // gets no call of its own.
  Run(&ActionOfPetTakeOff, p, Line({"1", "Sword#-1#Hat"}));
  EXPECT_EQ(pet.calls, (std::vector<std::string>{"off:Sword", "off:all"}));
  Run(&ActionOfGetPetBodyItem, p, Line({"1", "S2"}));
  EXPECT_EQ(Text(p, "S2"), "Sword#Hat");
  TAddAttsList& l = pet.atts.Add("buff", 0);
  l.Set("1", "10");
  l.Set("5", "7");
  pet.atts.Add("other", 0);
  Run(&ActionOfGetPetAttList, p, Line({"1", "buff", "S3"}));
  // Each attribute is written as 3#key#value with a closing "|", and the separate list "other"
  // must not appear.
  EXPECT_EQ(Text(p, "S3"), "3#1#10|3#5#7|");
  Run(&ActionOfGetPetAttList, p, Line({"1", "none", "S3"}));
  // An unknown list empties the variable, so the text of the previous call does not linger.
  EXPECT_EQ(Text(p, "S3"), "");
  Run(&ActionOfDelPetAttList, p, Line({"1", "none"}));
  // Nothing was removed, so nothing is recalculated.
  EXPECT_EQ(pet.recalcs, 0);
  Run(&ActionOfDelPetAttList, p, Line({"1", "buff"}));
  EXPECT_EQ(pet.recalcs, 1);
  EXPECT_EQ(pet.atts.Lists().size(), 1u);
  // An empty name removes every list with a single recalculation.
  Run(&ActionOfDelPetAttList, p, Line({"1", ""}));
  EXPECT_EQ(pet.recalcs, 2);
  EXPECT_TRUE(pet.atts.Lists().empty());
  Run(&ActionOfDelPet, p, Line({"1"}));
  // The same handler serves two commands. With code 914 in the line the pet is turned into an
  // item, otherwise it is deleted.
  Run(&ActionOfDelPet, p, [] {
    TQuestActionInfo a = Line({"1"});
    a.nCMDCode = 914;
    return a;
  }());
  EXPECT_EQ(system.calls, (std::vector<std::string>{"delete:1", "toitem:1"}));
}

}  // namespace
}  // namespace quarn::test
