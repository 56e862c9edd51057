/*
 * Checks the arithmetic on item abilities: scaling by a rate and a table of factors, adding two
 * records, and the field walk that the tests use to reach every field. ForEachField hands out each
 * field with its attribute number, and that number is the row of the factor table. Scaling adds a
 * rounded share to the value, with halves going to the even neighbour. The small routines for
 * 64-bit packing, timing and seconds since a begin date are tested at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "foundation/Clock.h"
#include "foundation/records/AddAbility.h"
#include "foundation/records/AttScore.h"
#include "foundation/records/SmallRoutines.h"

namespace quarn {
namespace {

TAttScoreTable FactorTable(double factor) {
  TAttScoreTable t;
  for (auto& row : t) row.nFragType = factor;
  return t;
}

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values too large for 64 bits
// stop at the nearest limit instead of wrapping.
TEST(AddAbility, RoundHalfEvenTable) {
  struct Case {
    double x;
    std::int64_t want;
  } cases[] = {{2.5, 2},  {3.5, 4},   {4.5, 4},   {-2.5, -2}, {-3.5, -4}, {2.4999, 2},
               {2.5001, 3}, {0.0, 0}, {-0.5, 0},  {1e300, INT64_MAX}, {-1e300, INT64_MIN}};
  for (auto c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.want) << c.x;
}

// The new value is ac plus the rounded result of ac * rate / 100 * factor. For 7 at rate 50 that
// is 7 + round(3.5) = 11, and for 100 at rate -50 with factor 0.5 it is 100 - 25 = 75.
TEST(AddAbility, MulFragScalesEachAttributeByItsFactor) {
  struct Case {
    std::int64_t ac;
    int rate;
    double factor;
    std::int64_t want;
  } cases[] = {
      {37, 100, 1.0, 74},   // doubled
      {5, 50, 1.0, 7},      // 2.5 rounds to 2
      {9, 50, 1.0, 13},     // 4.5 rounds to 4
      {7, 50, 1.0, 11},     // 3.5 rounds to 4
      {10, 100, 0.0, 10},   // factor 0 leaves it
      {-5, 50, 1.0, -7},    // -2.5 rounds to -2
      {100, -50, 0.5, 75},  // negative rate shrinks
  };
  for (auto c : cases) {
    TAddAbility a;
    a.wAC1 = c.ac;
    a.MULFrag(c.rate, FactorTable(c.factor));
    EXPECT_EQ(a.wAC1, c.want) << c.ac << " rate " << c.rate << " factor " << c.factor;
  }
}

TEST(AddAbility, MulFragUsesThePerAttributeFactorAndSkipsUnscaledFields) {
  TAttScoreTable t = FactorTable(0.0);
  t[9].nFragType = 1.0;    // wAC1
  t[39].nFragType = 2.0;   // btLuck
  t[205].nFragType = 1.0;  // m_CustAbil[5]
  t[177].nFragType = 1.0;  // nElementAdd[6]
  TAddAbility a;
  a.wAC1 = 10;
  a.wAC2 = 10;  // factor 0
  a.btLuck = 100;
  a.m_CustAbil[5] = 4;
  a.nElementAdd[6] = 6;
  a.wHP = a.wMP = 1000;
  a.Weight = a.WearWeight = a.HandWeight = 50;
  a.nMaxWeight = a.nMaxWearWeight = a.nMaxHandWeight = 60;
  a.btUnLuck = 3;
  TAttScoreTable all = FactorTable(1.0);
  // The copy is taken before a is scaled, so b starts from the same values and is scaled with
  // factor 1.0 everywhere. The fields checked in the loop must stay put even then, as they have no
  // factor of their own.
  TAddAbility b = a;
  a.MULFrag(100, t);
  EXPECT_EQ(a.wAC1, 20);
  EXPECT_EQ(a.wAC2, 10);
  EXPECT_EQ(a.btLuck, static_cast<std::int8_t>(100 + 200));  // wraps at 8 bits
  EXPECT_EQ(a.m_CustAbil[5], 8);
  EXPECT_EQ(a.nElementAdd[6], 12);
  b.MULFrag(100, all);
  for (const TAddAbility* x : {&a, &b}) {
    EXPECT_EQ(x->wHP, 1000);
    EXPECT_EQ(x->wMP, 1000);
    EXPECT_EQ(x->Weight, 50);
    EXPECT_EQ(x->HandWeight, 50);
    EXPECT_EQ(x->nMaxWearWeight, 60);
    EXPECT_EQ(x->btUnLuck, 3);
  }
}

TEST(AddAbility, MulFragReadsThePublishedTable) {
  auto t = std::make_shared<TAttScoreTable>(FactorTable(1.0));
  // The one-argument MULFrag works with this process-wide table. Publishing null afterwards
  // restores the empty state and keeps the factors from reaching other tests.
  PublishAttScore(t);
  TAddAbility a;
  a.wDC2 = 3;
  a.MULFrag(100);
  EXPECT_EQ(a.wDC2, 6);
  PublishAttScore(nullptr);
  a.MULFrag(100);
  EXPECT_EQ(a.wDC2, 6) << "an empty table has factor 0";
}

TEST(AddAbility, AddOperSumsEveryFieldAndWraps) {
  TAddAbility a, b;
  int n = 0;
  // The fields are filled with 1, 2, 3 and so on in visiting order, so each can be recognised by
  // its position. Adding b twice to a zeroed record must then leave 2k in field k, cut to the
  // width of that field.
  b.ForEachField([&](int, auto& f) { f = static_cast<std::remove_reference_t<decltype(f)>>(++n); });
  a.ADDOper(b);
  a.ADDOper(b);
  int k = 0;
  a.ForEachField([&](int, auto& f) {
    ++k;
    using T = std::remove_reference_t<decltype(f)>;
    EXPECT_EQ(f, static_cast<T>(static_cast<T>(k) * 2)) << "field " << k;
  });
  EXPECT_EQ(k, n);

  TAddAbility l1, l2;
  l1.btLuck = 100;
  l2.btLuck = 100;
  l1.btUndead = 200;
  l2.btUndead = 100;
  l1.nHitSpeed = INT32_MAX;
  l2.nHitSpeed = 1;
  l1.wHP = INT64_MAX;
  l2.wHP = 1;
  // Each sum passes the end of its type: 100 + 100 is -56 in a signed byte, and 200 + 100 is 44 in
  // an unsigned one.
  l1.ADDOper(l2);
  EXPECT_EQ(l1.btLuck, -56);
  EXPECT_EQ(l1.btUndead, 44);
  EXPECT_EQ(l1.nHitSpeed, INT32_MIN);
  EXPECT_EQ(l1.wHP, INT64_MIN);
}

TEST(AddAbility, EveryFieldIsVisitedOnceWithItsAttributeNumber) {
  TAddAbility a;
  std::set<const void*> seen;
  std::set<int> attrs;
  size_t bytes = 0;
  int unscaled = 0;
  a.ForEachField([&](int attr, auto& f) {
    EXPECT_TRUE(seen.insert(&f).second);
    bytes += sizeof f;
    // Number 0 marks a field that is not scaled and may repeat. Other numbers must be unique, or
    // two fields would share one factor row.
    if (attr == 0)
      ++unscaled;
    else
      EXPECT_TRUE(attrs.insert(attr).second) << "attribute " << attr << " twice";
  });
  // The nine are wHP, wMP, the three weights, their three maxima and btUnLuck.
  EXPECT_EQ(unscaled, 9);
  EXPECT_TRUE(attrs.count(200) && attrs.count(299) && attrs.count(107) && attrs.count(117));
  // The sum may fall short of the record size because of padding, but it cannot exceed it unless
  // bytes are visited twice.
  EXPECT_LE(bytes, sizeof(TAddAbility));
}

TEST(SmallRoutines, MakeInt64AndCounter) {
  // The first argument is the upper half: 1 * 4294967296 + 2. A negative lower half fills all 64
  // bits, so the upper half no longer shows.
  static_assert(makeint64(1, 2) == 4294967298LL);
  static_assert(makeint64(1, -1) == -1);
  static_assert(makeint64(0, 5) == 5);
  BeginCounter();
  // EndCounter measures from the last BeginCounter, and both work on the counter that g_Counter
  // returns.
  std::string s = EndCounter("load");
  EXPECT_EQ(s.rfind("load耗时：", 0), 0u);
  EXPECT_NE(s.find("微秒"), std::string::npos);
  EXPECT_GE(g_Counter().eUseTime, 0.0);
}

TEST(SmallRoutines, SecondsFromTimeBegin) {
  std::int64_t begin = LocalToUnix(2009, 7, 6);
  EXPECT_EQ(SecondOfTimeBegin(begin), 0);
  // One full day and five seconds: 86400 + 5.
  EXPECT_EQ(SecondOfTimeBegin(LocalToUnix(2009, 7, 7, 0, 0, 5)), 86405);
  int* p = new int(3);
  DisPoseAndNil(p);
  EXPECT_EQ(p, nullptr);
}

}  // namespace
}  // namespace quarn
