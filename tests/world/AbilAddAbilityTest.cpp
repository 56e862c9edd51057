// Attribute ids applied to bonus blocks through the shared table.
#include <gtest/gtest.h>

#include "foundation/records/AddAbility.h"
#include "world/abil/AddAbilityAttr.h"

namespace quarn {
namespace {

bool SameBlock(TAddAbility a, const TAddAbility& b) {
  bool same = true;
  ForEachFieldPair(a, b, [&same](const auto& x, const auto& y) { same = same && x == y; });
  return same;
}

TEST(AbilAddAbility, FieldsModesAndWidths) {
  TAddAbility a{}, b{};
  EXPECT_TRUE(AddAbilityFromID(a, &b, 9, 5));
  EXPECT_EQ(a.wAC1, 5);
  EXPECT_EQ(b.wAC1, 5);
  AddAbilityFromID(a, &b, 1, 30);
  AddAbilityFromID(a, &b, 64, 2);
  EXPECT_EQ(a.wHP, 30);
  EXPECT_EQ(b.nGedangPower, 2);
  // Set mode: the last value wins, in both records.
  AddAbilityFromID(a, &b, 149, 4);
  AddAbilityFromID(a, &b, 149, 6);
  EXPECT_EQ(a.nDechealthCount, 6);
  EXPECT_EQ(b.nDechealthCount, 6);
  // First record only.
  AddAbilityFromID(a, &b, 157, 3);
  AddAbilityFromID(a, &b, 161, 3);
  EXPECT_EQ(a.nPoisoningSec2, 3);
  EXPECT_EQ(b.nPoisoningSec2, 0);
  EXPECT_EQ(a.nAdd161_MagParryMod, 3);
  EXPECT_EQ(b.nAdd161_MagParryMod, 0);
  // The low 8 bits of 300 are 44.
  AddAbilityFromID(a, nullptr, 38, 300);
  EXPECT_EQ(a.btUndead, 44);
  AddAbilityFromID(a, nullptr, 250, 8);
  EXPECT_EQ(a.m_CustAbil[50], 8);
  AddAbilityFromID(a, nullptr, 125, 2);
  AddAbilityFromID(a, nullptr, 158, 3);
  EXPECT_EQ(a.nParaMaxCount, 2);
  EXPECT_EQ(a.nPoisonMaxCount, 3);
}

TEST(AbilAddAbility, WeaponElementTakesEveryAttackElement) {
  TAddAbility a{};
  AddAbilityFromID(a, nullptr, 101, 1, 3);
  AddAbilityFromID(a, nullptr, 105, 2, 3);
  EXPECT_EQ(a.m_MacAckAbil[2], 3);
  EXPECT_EQ(a.m_MacAckAbil[0], 0);
  TAddAbility b{};
  AddAbilityFromID(b, nullptr, 101, 1, 0);
  AddAbilityFromID(b, nullptr, 105, 2, 0);
  EXPECT_EQ(b.m_MacAckAbil[0], 1);
  EXPECT_EQ(b.m_MacAckAbil[4], 2);
  // An element past 7 has no position: the id's own position is used.
  TAddAbility c{};
  AddAbilityFromID(c, nullptr, 102, 1, 9);
  EXPECT_EQ(c.m_MacAckAbil[1], 1);
  // Defence elements ignore the weapon.
  AddAbilityFromID(c, nullptr, 113, 4, 1);
  EXPECT_EQ(c.m_MacDefAbil[2], 4);
}

TEST(AbilAddAbility, IdsWithoutFieldChangeNothing) {
  for (std::int32_t id : {0, 40, 41, 42, 43, 53, 93, 94, 96, 98, 108, 109, 110, 159, 160, 166, 170,
                          178, 189, 193, 199, 300, 310}) {
    TAddAbility a{}, b{};
    EXPECT_FALSE(AddAbilityFromID(a, &b, id, 12345)) << id;
    EXPECT_TRUE(SameBlock(a, TAddAbility{})) << id;
    EXPECT_TRUE(SameBlock(b, TAddAbility{})) << id;
  }
}

}  // namespace
}  // namespace quarn
