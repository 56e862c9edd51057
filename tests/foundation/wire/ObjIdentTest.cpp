/*
 * Exercises the registry that gives linked objects an identity of slot and serial and resolves
 * that identity back to the object. Link fills the identity record inside the object, GetObj looks
 * it up, and UnLink clears it. Because a reused slot gets a new serial, an old copy of an identity
 * finds nothing instead of the slot's next occupant.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/wire/ObjIdent.h"
#include "foundation/wire/ObjIdentRegistries.h"

namespace quarn {
namespace {

struct TThing {
  TObjNodeInfor FStru;
  int value = 0;
};
// Tells the registry where a TThing keeps its identity record.
TObjNodeInfor* ThingStru(TThing* t) { return &t->FStru; }

TEST(ObjIdent, FirstLinkAndItsForms) {
  TObjIdentOf<TThing> reg(&ThingStru);
  TThing a;
  reg.Link(&a, a.FStru);
  EXPECT_EQ(a.FStru.IdxInArray, 0);
  EXPECT_EQ(a.FStru.Ident, 1);
  std::string text = a.FStru.ToAnsiString();
  ASSERT_EQ(text.size(), 32u);
  // Slot 0, then serial 1 with its low byte first: 00000000 01000000.
  EXPECT_EQ(text.substr(0, 16), "0000000001000000");
  EXPECT_EQ(TObjNodeInfor::FromAnsiString(text), a.FStru);
  EXPECT_EQ(reg.GetObj(text), &a);
}

TEST(ObjIdent, IdentitiesGoStaleAfterUnlink) {
  TObjIdentOf<TThing> reg(&ThingStru);
  TThing a, b;
  reg.Link(&a, a.FStru);
  // Copied first, since UnLink zeroes the record it is given.
  TObjNodeInfor old = a.FStru;
  reg.UnLink(&a, a.FStru);
  EXPECT_TRUE(a.FStru.IsZero());
  EXPECT_EQ(reg.GetObj(old), nullptr);

  reg.Link(&b, b.FStru);  // reuses the slot with a new serial
  EXPECT_EQ(b.FStru.IdxInArray, old.IdxInArray);
  EXPECT_NE(b.FStru.Ident, old.Ident);
  EXPECT_EQ(reg.GetObj(old), nullptr);
  EXPECT_EQ(reg.GetObj(b.FStru), &b);
  // Unlinking through a stale identity leaves the new occupant alone.
  TObjNodeInfor staleCopy = old;
  reg.UnLink(&a, staleCopy);
  EXPECT_EQ(reg.GetObj(b.FStru), &b);
  EXPECT_EQ(reg.Count(), 1u);
}

TEST(ObjIdent, ForeignAndMalformedIdentitiesResolveToNothing) {
  TObjIdentOf<TThing> reg(&ThingStru);
  TThing a;
  // The object takes slot 0 with serial 1, so the zero identity below names an occupied slot and
  // fails on its serial.
  reg.Link(&a, a.FStru);
  struct Case {
    const char* name;
    TObjNodeInfor id;
  } cases[] = {
      {"zero", {}},
      {"negative slot", {-1, 1, &a}},
      {"slot beyond the table", {1, 1, &a}},
      {"huge slot", {0x7FFFFFFF, 1, &a}},
      {"wrong serial", {0, 2, &a}},
  };
  for (const Case& c : cases) EXPECT_EQ(reg.GetObj(c.id), nullptr) << c.name;
  EXPECT_EQ(reg.GetObj(""), nullptr);
  EXPECT_EQ(reg.GetObj("zz"), nullptr);
  // Seven bytes: slot 0, then 01 00 00 of the serial; a zero top byte completes serial 1.
  EXPECT_EQ(reg.GetObj("00000000010000"), &a);  // short text: the rest counts as zero

  TThing* none = nullptr;
  // Starts nonzero so that the zero check proves a refused call clears it.
  TObjNodeInfor out{3, 3, nullptr};
  EXPECT_FALSE(reg.SetObjStru(none, out));
  EXPECT_TRUE(out.IsZero());
  EXPECT_TRUE(reg.SetObjStru(&a, out));
  EXPECT_EQ(out, a.FStru);

  // The untyped registry checks the class with its type test.
  TObjIdent typed(nullptr, [](const void*) { return false; });
  EXPECT_FALSE(typed.SetObjStru(&a, out));
  EXPECT_TRUE(out.IsZero());
}

TEST(ObjIdent, ThreadsLinkAndResolveConcurrently) {
  TObjIdentOf<TThing> reg(&ThingStru);
  constexpr int kThreads = 4, kPer = 2000;
  // Sized before the threads start and never resized, so the linked addresses stay valid.
  std::vector<std::vector<TThing>> things(kThreads, std::vector<TThing>(kPer));
  std::atomic<int> wrong{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t) {
    ts.emplace_back([&, t] {
      for (auto& th : things[t]) {
        reg.Link(&th, th.FStru);
        // Counted atomically, because a fatal assertion would leave only the lambda.
        if (reg.GetObj(th.FStru) != &th) ++wrong;
      }
      for (auto& th : things[t]) {
        // Other threads may be linking into the freed slot by now, and the old copy must still
        // find nothing.
        TObjNodeInfor copy = th.FStru;
        reg.UnLink(&th, th.FStru);
        if (reg.GetObj(copy) != nullptr) ++wrong;
      }
    });
  }
  for (auto& t : ts) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(reg.Count(), 0u);
}

TEST(ObjIdent, ProcessRegistriesComeAndGo) {
  CreateObjIdents();
  ASSERT_NE(G_CretIdent, nullptr);
  ASSERT_NE(G_GuildIdent, nullptr);
  FreeObjIdents();
  EXPECT_EQ(G_CretIdent, nullptr);
  EXPECT_EQ(G_ItemIdent, nullptr);
}

}  // namespace
}  // namespace quarn
