// A pet's own data from Lua on the real pet: variables and their trip
// through the pet's save record, attack skills, and script attribute lists
// with their effect on the pet's abilities.
#include "foundation/records/PetData.h"
#include "lua/LuaPetKit.h"

namespace quarn::test {
namespace {

using LuaPetData = LuaPetTest;

TEST_F(LuaPetData, VariablesKeysAsGivenAndASaveRoundTrip) {
  TPetObject* pet = NewPet();
  // A result of "0:" means the call returned nothing, while "1:" is one result with an empty text.
  // setpetvar returns nothing whether it stores or refuses, so the list itself has to be looked
  // at.
  EXPECT_EQ(Call("setpetvar(P, '0', '  ', 'blank')"), "0:");
  EXPECT_TRUE(pet->m_VarList.empty()) << "a key of blanks is no key";
  EXPECT_EQ(Call("getpetvar(P, '0', '  ')"), "0:");
  // A key is kept as given, with its leading blank: ' a' and 'a' are two variables.
  EXPECT_EQ(Call("setpetvar(P, '0', ' a', 'spaced')"), "0:");
  EXPECT_EQ(Call("getpetvar(P, '0', 'a')"), "1:") << "never set: an empty text";
  EXPECT_EQ(Call("getpetvar(P, '0', ' a')"), "1:spaced");
  // 'x' and 'X' name the current pet, here the same one as slot 0. The slot letter may have either
  // case, but in keys 'A' and 'a' differ.
  Lua("setpetvar(P, 'x', 'A', 'upper') setpetvar(P, '0', 'a', 'lower')");
  EXPECT_EQ(Call("getpetvar(P, '0', 'A')"), "1:upper");
  EXPECT_EQ(Call("getpetvar(P, 'X', 'a')"), "1:lower");
  EXPECT_EQ(Call("setpetvar(P, '0', 'a', 'lower')"), "0:");
  // The three are ' a', 'A' and 'a'; setting 'a' again replaced its value and added no entry.
  EXPECT_EQ(pet->m_VarList.size(), 3u);
  // Signs that often separate fields are put into a value and a key, so the save record below has
  // to carry them without splitting the text.
  EXPECT_EQ(Call("setpetvar(P, '0', 'odd', 'x;y=z w')"), "0:");
  EXPECT_EQ(Call("setpetvar(P, '0', 'k;=', '')"), "0:");
  Lua("setpetvar(P, '0', 'gone', 'soon') delpetvar(P, '0', 'gone') delpetvar(P, '0', 'never')");
  EXPECT_EQ(Call("getpetvar(P, '0', 'gone')"), "1:");

  // Missing pets and bad slots do nothing and say nothing.
  gate.Clear();
  for (const char* call : {"getpetvar(P, '1', 'a')", "setpetvar(P, '1', 'a', 'v')", "setpetvar(P, 'X1', 'a', 'v')",
                           "setpetvar(P, '-1', 'a', 'v')", "delpetvar(P, ' 0', 'a')", "getpetvar(P, '7', 'a')"})
    EXPECT_EQ(Call(call), "0:") << call;
  EXPECT_EQ(TextCount(), 0u);
  // None of the bad slot texts fell back to slot 0, where the value 'v' would now stand.
  EXPECT_EQ(pet->m_VarList.at("a"), "lower");

  // The record carries every variable back unchanged.
  TPetData rcd;
  ASSERT_TRUE(pet->MakeSaveRcd(owner, rcd));
  // The copy joins the same manager as its original, so it gets a GUID of its own first.
  rcd.sPetGUID.Set("{COPY}");
  ASSERT_TRUE(Pets().CreatePet(Mon(kPupIdx), &rcd));
  // The original holds slot 0, so the new pet comes in at slot 1.
  TPetObject* copy = Pets().GetPet(1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_VarList, pet->m_VarList);
  EXPECT_EQ(Call("getpetvar(P, '1', 'odd')"), "1:x;y=z w");
  EXPECT_EQ(Call("getpetvar(P, '1', ' a')"), "1:spaced");
  // An unset key answers "1:" as well; it is the comparison of the whole lists above that shows
  // this key came through.
  EXPECT_EQ(Call("getpetvar(P, '1', 'k;=')"), "1:");
}

TEST_F(LuaPetData, AttackSkills) {
  TPetObject* pet = NewPet();
  using V = std::vector<std::int32_t>;
  struct Case {
    const char* call;
    V want;
    bool heals;
  } const cases[] = {
      {"addpetskill(P, '0', 0)", {}, false},
      {"addpetskill(P, '0', 99)", {}, false},
      {"addpetskill(P, '0', 11)", {11}, false},
      {"addpetskill(P, '0', 11)", {11}, false},
      {"addpetskill(P, '0', 12)", {11, 12}, true},
      {"addpetskill(P, '1', 12)", {11, 12}, true},
      {"delpetskill(P, '0', 99)", {11, 12}, true},
      {"delpetskill(P, '0', 12)", {11}, false},
      {"addpetskill(P, 'x', 12)", {11, 12}, true},
      {"delpetskill(P, '0', 11)", {12}, true},
      {"clearpetskill(P, '0')", {}, false},
  };
  // The rows run in order on one pet, and each starts from the list the row before it left. The
  // ids 0 and 99 have no attack definition and are not added, a second 11 is not added again, and
  // slot 1 without a pet changes nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.call), "0:") << c.call;
    EXPECT_EQ(pet->lstAttack, c.want) << c.call;
    // The mark follows the list both ways: it comes with 12, goes when 12 is removed, and stays
    // when 11 goes but 12 is left.
    EXPECT_EQ(pet->m_boHealthOther, c.heals) << c.call;
  }
}

TEST_F(LuaPetData, AttributeListsBothWaysAndTheirAbilities) {
  TPetObject* pet = NewPet();
  // Read before there is any list, as the measure for the gain of 40 below.
  const std::int64_t baseHP = pet->Abil().GetMaxHP();
  EXPECT_EQ(Call("getpetattlist(P, '0', 'L')"), "1:");
  // A line is three fields joined by '#', the attribute second and the amount third, and '|' ends
  // it.
  EXPECT_EQ(Call("addpetattlist(P, '0', 'L', '+', '3#5#100|3#12#7|', 0)"), "0:");
  EXPECT_EQ(Call("getpetattlist(P, '0', 'L')"), "1:3#5#100|3#12#7|");
  // The text read back is taken as values: a list made from it matches.
  EXPECT_EQ(Call("addpetattlist(P, '0', 'M', '=', getpetattlist(P, '0', 'L'), 1)"), "0:");
  EXPECT_EQ(Call("getpetattlist(P, '0', 'M')"), "1:3#5#100|3#12#7|");
  // The last argument of addpetattlist is kept with the list as its type.
  EXPECT_EQ(pet->m_ScriptAttList.Find("M")->nType, 1);

  // These rows also build on one another, all on the list N. 30 - 50 stops at 0. Two lines for
  // attribute 9 in one call add up, 4 + 1 = 5. The operator '*' leaves the 20 alone but still
  // brings in attribute 6 with 0. Twice the 64-bit maximum stays at that maximum.
  struct Case {
    const char* op;
    const char* values;
    const char* want;
  } const cases[] = {
      {"=", "3#5#30", "3#5#30|"},
      {"-", "any#5#50", "3#5#0|"},                 // below 0: 0, and the line stays
      {"=", "3#5#0", "3#5#0|"},                    // an amount of 0 is skipped
      {"+", "3#5#20|junk|3#9|x#8#zz|3##5", "3#5#20|"},  // no id, no amount: skipped
      {"+", "#9#4|any text#9#1", "3#5#20|3#9#5|"},       // the leading piece is any text
      {"*", "3#5#7|3#6#2", "3#5#20|3#9#5|3#6#0|"},  // another operator keeps the values
      {"", "3#5#1", "3#5#20|3#9#5|3#6#0|"},
      {"+", "3#7#9223372036854775807|3#7#9223372036854775807", "3#5#20|3#9#5|3#6#0|3#7#9223372036854775807|"},
  };
  for (const Case& c : cases) {
    SetGlobal("op", c.op);
    SetGlobal("v", c.values);
    EXPECT_EQ(Call("addpetattlist(P, '0', 'N', op, v, 0)"), "0:") << c.op << c.values;
    EXPECT_EQ(Call("getpetattlist(P, '0', 'N')"), std::string("1:") + c.want) << c.op << c.values;
  }

  // Attribute 1 (the maximum HP) counts while the list lives.
  EXPECT_EQ(Call("addpetattlist(P, '0', 'HP', '+', '3#1#40', 0)"), "0:");
  // The maximum is read straight after the call, so adding and deleting a list must each bring the
  // abilities up to date themselves.
  EXPECT_EQ(pet->Abil().GetMaxHP(), baseHP + 40);
  EXPECT_EQ(Call("delpetattlist(P, '0', 'HP')"), "0:");
  EXPECT_EQ(pet->Abil().GetMaxHP(), baseHP);
  EXPECT_EQ(Call("getpetattlist(P, '0', 'HP')"), "1:");
  EXPECT_EQ(Call("delpetattlist(P, '0', '')"), "0:");
  EXPECT_EQ(Call("getpetattlist(P, '0', 'L')"), "1:");
  // Nothing to remove: no recalculation (its mark stays).
  pet->m_boRecal = true;
  Lua("delpetattlist(P, '0', '') delpetattlist(P, '0', 'none')");
  EXPECT_TRUE(pet->m_boRecal);
}

TEST_F(LuaPetData, AttributeListSlotsMissingPetsAndTheSwitch) {
  // The limit is raised to fill the slots 0 to 7 and then lowered to 7, which leaves a living pet
  // in a slot just past the limit.
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 8; });
  for (int i = 0; i < 8; ++i) NewPet(kOwlIdx);
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 7; });
  gate.Clear();
  EXPECT_EQ(Call("addpetattlist(P, '7', 'L', '+', '3#5#1', 0)"), "0:");
  EXPECT_EQ(Call("getpetattlist(P, '7', 'L')"), "1:3#5#1|");
  // The getter and the adder still reach slot 7, but the deleter refuses it with -1; the next call
  // shows that the list is still there.
  EXPECT_EQ(Call("delpetattlist(P, '7', 'L')"), "1:-1");
  EXPECT_EQ(Call("getpetattlist(P, '7', 'L')"), "1:3#5#1|");
  EXPECT_EQ(Call("getpetattlist(P, '8', 'L')"), "1:-1");
  EXPECT_EQ(Call("getpetattlist(P, 'X1', 'L')"), "1:-1");
  EXPECT_EQ(TextCount(), 0u);
  Pets().DeletePet(7, false);
  // Cleared after the deletion, so that a text about the lost pet is not counted with those of the
  // three calls.
  gate.Clear();
  for (const char* call : {"getpetattlist(P, '7', 'L')", "addpetattlist(P, '7', 'L', '+', '3#5#1', 0)",
                           "delpetattlist(P, '7', 'L')"})
    EXPECT_EQ(Call(call), "1:-1") << call;
  EXPECT_EQ(TextCount(), 2u) << "the getter and the adder tell of the missing pet";
  EXPECT_TRUE(GotLine("你在位置[7]没有携带宠物！"));
  // With the switch off, the attribute getter answers -1 and the other two return nothing; the
  // empty skill list shows that the skill was not added.
  g_DataConfig.Modify([](TGameConfig& c) { c.boPetsOpen = false; });
  EXPECT_EQ(Call("getpetattlist(P, '0', 'L')"), "1:-1");
  EXPECT_EQ(Call("getpetvar(P, '0', 'a')"), "0:");
  EXPECT_EQ(Call("addpetskill(P, '0', 11)"), "0:");
  EXPECT_TRUE(Pets().GetPet(0)->lstAttack.empty());
}

}  // namespace
}  // namespace quarn::test
