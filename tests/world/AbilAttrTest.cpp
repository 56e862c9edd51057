// Attribute ids applied to the ability block and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "world/abil/MyAbil.h"

namespace quarn {
namespace {

using Field = std::function<std::int64_t(const MyAbil&)>;

// One row ties an attribute id to the storage it must reach. The field is read directly and not
// through GetAbilValue, so a mistake shared by writing and reading back would still show.
struct AttrCase {
  std::int32_t id;
  const char* name;
  Field read;  // reads the field the id must change
  bool set;    // the last value wins instead of adding up
};

// W reads the working record m_WAbil and F a member of the block itself. Both widen to 64 bits, so
// 8-bit and 64-bit fields compare in one type.
#define W(f) [](const MyAbil& a) -> std::int64_t { return a.m_WAbil.f; }
#define F(f) [](const MyAbil& a) -> std::int64_t { return a.f; }

// The table is built on the first call and then shared by the tests. Ids and fields must both be
// distinct: OneIdChangesOneField skips just the row with the same id, so two rows that read one
// field would fail there.
const std::vector<AttrCase>& Cases() {
  // The set flag is true for the rows from 118 to 156. The rows from 157 on add up again, although
  // 157 and 158 stand next to them.
  static const std::vector<AttrCase> cases = {
      {1, "MaxHP", W(MaxHP), false},
      {2, "MaxMP", W(MaxMP), false},
      {3, "DC1", W(DC1), false},
      {4, "DC2", W(DC2), false},
      {5, "MC1", W(MC1), false},
      {6, "MC2", W(MC2), false},
      {7, "SC1", W(SC1), false},
      {8, "SC2", W(SC2), false},
      {9, "AC1", W(AC1), false},
      {10, "AC2", W(AC2), false},
      {11, "MAC1", W(MAC1), false},
      {12, "MAC2", W(MAC2), false},
      {13, "hit", F(m_btHitPoint), false},
      {14, "speed", F(m_btSpeedPoint), false},
      {15, "anti magic", F(m_nAntiMagic), false},
      {16, "anti poison", F(m_btAntiPoison), false},
      {17, "poison recover", F(m_nPoisonRecover), false},
      {18, "health recover", F(m_nHealthRecover), false},
      {19, "spell recover", F(m_nSpellRecover), false},
      {20, "hit speed", F(m_nHitSpeed), false},
      {21, "crit rate", F(m_nBjPowerRate), false},
      {29, "rebound", F(m_nReboundHurt), false},
      {30, "hp percent", F(m_nHPPercent), false},
      {34, "suck hp", F(m_SuckHpRate), false},
      {37, "mc def add", F(m_nMCDefAddRate), false},
      {38, "undead", F(m_btUndead), false},
      {39, "luck", F(m_nLuck), false},
      {44, "drop point", F(m_DropPoint), false},
      {45, "dec stone", F(m_nDecStone), false},
      {52, "dec zw", F(m_nDecZW), false},
      {54, "z inc", F(m_nZIncDmgRate), false},
      {59, "d dec", F(m_nDDecDmgRate), false},
      {60, "hp per", F(m_nHpPer), false},
      {61, "inc hp", F(m_nIncHp), false},
      {64, "gedang power", F(m_nGeDangPower), false},
      {65, "mon drop", F(m_nMonDropRate), false},
      {66, "exp rate", F(m_nGetEXPRate), false},
      {71, "per sec hp", F(m_PerSecRecoveryHP), false},
      {73, "dc add", F(m_nDCAddRate), false},
      {80, "death hit value", F(m_nDeathHitValue), false},
      {83, "potion bonus", F(m_nAddRecoveryHP), false},
      {84, "suck hp dec", F(m_SuckHpDecRate), false},
      {89, "hp percent ex", F(m_nHPPercentEx), false},
      {91, "per sec mp", F(m_PerSecRecoveryMP), false},
      {92, "comfort", F(m_nComfort), false},
      {95, "max weight", W(MaxWeight), false},
      {97, "max wear weight", W(MaxWearWeight), false},
      {99, "max hand weight", W(MaxHandWeight), false},
      {100, "weapon strong", F(m_nWeaponStrong), false},
      {101, "element attack 1", F(m_MacAckAbil[0]), false},
      {107, "element attack 7", F(m_MacAckAbil[6]), false},
      {111, "element defence 1", F(m_MacDefAbil[0]), false},
      {117, "element defence 7", F(m_MacDefAbil[6]), false},
      {118, "resurrection", F(m_btResurrection), true},
      {119, "resurrection cd", F(m_nResuCD), true},
      {122, "paralysis", F(m_btParalysis), true},
      {125, "paralysis count", F(m_aSpMaxCount[0]), true},
      {126, "protection", F(m_btProtection), true},
      {129, "absorb", F(m_nAbosrbDamage), true},
      {132, "silence rate", F(m_nSileRate), true},
      {133, "silence count", F(m_aSpMaxCount[1]), true},
      {134, "settle", F(m_btSettleDown), true},
      {137, "settle count", F(m_aSpMaxCount[2]), true},
      {138, "resist para", F(nResistenceRate[0]), true},
      {141, "resist silence dec", F(nResistenceLastDecRatio[1]), true},
      {142, "resist settle", F(nResistenceRate[2]), true},
      {145, "resist prot dec", F(nResistenceDecRatio_Prot), true},
      {147, "resist relive last", F(nResistenceLast_Relive), true},
      {149, "dechealth count", F(m_nDechealthCount), true},
      {152, "blood suck per", F(m_nPoisoning_BloodSuckPer), true},
      {156, "damage armor count", F(m_nDamagearmorCount), true},
      {157, "poisoning sec 2", F(m_nPoisoningSec2), false},
      {158, "poison count", F(m_aSpMaxCount[3]), false},
      {161, "mag parry", F(m_161MagParry), false},
      {163, "poison regen", F(m_163PoisonRegen), false},
      {165, "mana regen", F(m_165ManaRegen), false},
      {171, "element add 1", F(m_nElementAdd[0]), false},
      {177, "element add 7", F(m_nElementAdd[6]), false},
      {190, "huixin rate", F(m_190HuixinRate), false},
      {192, "huixin fixed", F(m_192HuixinFixed), false},
      {200, "custom 200", F(m_CustAbil[0]), false},
      {250, "custom 250", F(m_CustAbil[50]), false},
      {299, "custom 299", F(m_CustAbil[99]), false},
      {301, "spider net dura", F(m_301SpiderNetDura), false},
      {309, "ice slow 2", F(m_309IceSlowValue2), false},
  };
  return cases;
}

#undef W
#undef F

// Two writes tell the modes apart: after 7 and then 5 an adding id stands at its start value plus
// 12, a set id at 5.
TEST(AbilAttr, EachIdReachesItsFieldAndReadsBack) {
  for (const AttrCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    MyAbil a;
    a.initAbil();
    // The start value is read and not taken as 0, since the drop point starts at 10000: id 44 goes
    // from 10000 to 10007 and then 10012.
    const std::int64_t before = c.read(a);
    ASSERT_TRUE(a.AddAbilFromID(c.id, 7));
    // This holds for set ids too, because their fields start at 0 and taking 7 equals adding 7. A
    // set id with another start value would need its own expectation here.
    EXPECT_EQ(c.read(a), before + 7) << "id " << c.id;
    ASSERT_TRUE(a.AddAbilFromID(c.id, 5));
    EXPECT_EQ(c.read(a), c.set ? 5 : before + 12) << "id " << c.id;
    EXPECT_EQ(a.GetAbilValue(c.id), c.read(a)) << "id " << c.id;
  }
}

// Each row is compared with all the others, so a row added to Cases() is checked against the whole
// table without further work.
TEST(AbilAttr, OneIdChangesOneField) {
  // An id never leaks into another id's field.
  for (const AttrCase& c : Cases()) {
    // A new block for each id keeps earlier writes from piling up and hiding which id changed a
    // field.
    MyAbil a;
    a.initAbil();
    a.AddAbilFromID(c.id, 3);
    for (const AttrCase& other : Cases()) {
      if (other.id == c.id) continue;
      MyAbil fresh;
      fresh.initAbil();
      // The reference is an initialised block and not 0, again because of fields such as the drop
      // point that start elsewhere.
      EXPECT_EQ(other.read(a), other.read(fresh)) << "id " << c.id << " changed " << other.name;
    }
  }
}

// An id without a field must return false, read back as 0 and leave the table's fields alone. The
// list holds the borders of the valid ranges: 199 and 300 enclose the custom ids 200 to 299, and
// 310 follows 309.
TEST(AbilAttr, IdsWithoutFieldChangeNothing) {
  for (std::int32_t id : {0, -1, 40, 43, 53, 93, 94, 96, 98, 108, 110, 159, 160, 166, 170, 178,
                          189, 193, 199, 300, 310, 1000}) {
    MyAbil a;
    a.initAbil();
    EXPECT_FALSE(a.AddAbilFromID(id, 9)) << id;
    EXPECT_EQ(a.GetAbilValue(id), 0) << id;
    MyAbil fresh;
    fresh.initAbil();
    for (const AttrCase& c : Cases()) EXPECT_EQ(c.read(a), c.read(fresh)) << id << " " << c.name;
  }
}

// The long form takes the id, the value, the equal flag, the record to write and the percent flag.
// The short form used elsewhere writes to m_WAbil.
TEST(AbilAttr, TargetRecordIsTheOneGiven) {
  MyAbil a;
  a.initAbil();
  a.AddAbilFromID(3, 11, false, a.m_Abil, false);
  // Unary plus yields a temporary value, so the macro binds its reference to a copy and not to the
  // record's field.
  EXPECT_EQ(+a.m_Abil.DC1, 11);
  EXPECT_EQ(+a.m_WAbil.DC1, 0);
  // Fields outside the record belong to the block whatever the record.
  a.AddAbilFromID(39, 2, false, a.m_Abil, false);
  EXPECT_EQ(a.m_nLuck, 2);
}

// The steps build on each other: 200 is replaced by 50, and the 10 % is then taken of that 50. The
// percentage refers to the current value of the given record, not to m_Abil, whose MaxHP is 0
// here.
TEST(AbilAttr, EqualAndPercentFlags) {
  MyAbil a;
  a.initAbil();
  a.m_WAbil.MaxHP = 200;
  a.AddAbilFromID(1, 50, true, a.m_WAbil, false);  // equal: takes the value
  EXPECT_EQ(+a.m_WAbil.MaxHP, 50);
  a.AddAbilFromID(1, 10, false, a.m_WAbil, true);  // percent: 10 % of 50 = 5
  EXPECT_EQ(+a.m_WAbil.MaxHP, 55);
  // 25 is chosen because 10 % of it is exactly a half. Rounding halves up would end at 28 and not
  // at 27.
  a.m_WAbil.MaxWeight = 25;
  a.AddAbilFromID(95, 10, false, a.m_WAbil, true);  // 2.5 rounds to 2 (halves to even)
  EXPECT_EQ(+a.m_WAbil.MaxWeight, 27);
}

// Sums stop at the limits of the field: 65000 + 1000 = 66000 becomes 65535, where a plain 16-bit
// store would wrap to 464.
TEST(AbilAttr, SumsSaturateAtTheFieldWidth) {
  MyAbil a;
  a.initAbil();
  a.m_WAbil.MaxWeight = 65000;
  a.AddAbilFromID(95, 1000);
  EXPECT_EQ(+a.m_WAbil.MaxWeight, 65535);
  // 65535 - 70000 is negative, and an unsigned field stops at 0.
  a.AddAbilFromID(95, -70000);
  EXPECT_EQ(+a.m_WAbil.MaxWeight, 0);
  a.m_nLuck = std::numeric_limits<std::int32_t>::max() - 1;
  a.AddAbilFromID(39, 5);
  EXPECT_EQ(a.m_nLuck, std::numeric_limits<std::int32_t>::max());
  a.AddAbilFromID(92, 300);  // 8-bit comfort
  EXPECT_EQ(a.m_nComfort, 255);
  // At 64 bits the addition itself would overflow, which is undefined for signed values, so a
  // check made after the sum would come too late.
  a.m_CustAbil[0] = std::numeric_limits<std::int64_t>::max() - 1;
  a.AddAbilFromID(200, 10);
  EXPECT_EQ(a.m_CustAbil[0], std::numeric_limits<std::int64_t>::max());
  // Set values are limited as well. The low 8 bits of 5000000000 are 0, so cutting the value off
  // would switch the field off and not leave it at 255.
  a.AddAbilFromID(118, 5000000000LL);  // a set value beyond 8 bits
  EXPECT_EQ(a.m_btResurrection, 255);
}

}  // namespace
}  // namespace quarn
