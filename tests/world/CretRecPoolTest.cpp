// The pool of the creatures' compact records: records never move, a
// given-back record is handed out again, the live count follows, and the
// records of both kinds come out reset and owned by the creature asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "world/maps/CretRecPool.h"
#include "world/maps/CretRunRec.h"
#include "world/maps/CretScanRec.h"

namespace quarn {
namespace {

// Each kind of record through its pool's calls: allocation, giving back and
// the live count.
struct CretRecKind {
  const char* name;
  const void* (*alloc)(const void* owner);  // the record's address
  void (*free)(const void* rec);
  std::size_t (*live)();
  // True when the record holds no value of a former owner and names owner.
  bool (*fresh)(const void* rec, const void* owner);
  // Writes values into it, as its creature's writes leave them.
  void (*dirty)(const void* rec);
};

const CretRecKind kCretRecKinds[] = {
    {"run",
     [](const void* owner) -> const void* { return CretRunRecAlloc(owner); },
     [](const void* rec) { CretRunRecFree(const_cast<TCretRunRec*>(static_cast<const TCretRunRec*>(rec))); },
     &CretRunRecLive,
     [](const void* r, const void* owner) {
       const auto* rec = static_cast<const TCretRunRec*>(r);
       return rec->Mirrors(owner) && rec->dwRunTick == 0 && rec->nRunTime == 0 && rec->btFlags == 0;
     },
     [](const void* r) {
       auto* rec = const_cast<TCretRunRec*>(static_cast<const TCretRunRec*>(r));
       rec->dwRunTick = 77;
       rec->nRunTime = 250;
       rec->SetFlag(TCretRunRec::kGhost, true);
     }},
    {"scan",
     [](const void* owner) -> const void* { return CretScanRecAlloc(static_cast<const TCellCreature*>(owner)); },
     [](const void* rec) { CretScanRecFree(const_cast<TCretScanRec*>(static_cast<const TCretScanRec*>(rec))); },
     &CretScanRecLive,
     [](const void* r, const void* owner) {
       const auto* rec = static_cast<const TCretScanRec*>(r);
       return rec->Mirrors(owner) && rec->nX == 0 && rec->nY == 0 && rec->nPkPoint == 0 && rec->wRace == 0 &&
              rec->btFlags == 0;
     },
     [](const void* r) {
       auto* rec = const_cast<TCretScanRec*>(static_cast<const TCretScanRec*>(r));
       rec->nX = 5;
       rec->nPkPoint = 300;
       rec->SetFlag(TCretScanRec::kDeath, true);
     }},
};

TEST(CretRecPool, RecordsOfEachKindAreReusedResetAndCounted) {
  int owners[3] = {};
  for (const CretRecKind& k : kCretRecKinds) {
    SCOPED_TRACE(k.name);
    const std::size_t live0 = k.live();
    const void* a = k.alloc(&owners[0]);
    const void* b = k.alloc(&owners[1]);
    EXPECT_NE(a, b);
    EXPECT_EQ(k.live(), live0 + 2);
    EXPECT_TRUE(k.fresh(a, &owners[0]));
    EXPECT_TRUE(k.fresh(b, &owners[1]));
    k.dirty(a);
    k.free(a);
    EXPECT_EQ(k.live(), live0 + 1);
    // Given back: it names no creature any more, and the next one asked
    // for gets it, without the values of the one before.
    const void* c = k.alloc(&owners[2]);
    EXPECT_EQ(c, a);
    EXPECT_TRUE(k.fresh(c, &owners[2]));
    k.free(b);
    k.free(c);
    k.free(nullptr);  // nothing
    EXPECT_EQ(k.live(), live0);
  }
}

// More records than a chunk holds: none moves while others are taken and
// given back, no address is handed out twice at once.
TEST(CretRecPool, RecordsNeverMoveAcrossChunks) {
  struct Rec {
    std::uint64_t v = 0;
  };  // a kind of its own: a pool no other test takes from
  auto& pool = TCretRecPool<Rec>::Instance();
  const std::size_t n = 3 * TCretRecPool<Rec>::kChunk + 5;
  std::vector<Rec*> held;
  for (std::size_t i = 0; i < n; ++i) {
    Rec* r = pool.Take();
    r->v = i;
    held.push_back(r);
  }
  EXPECT_EQ(pool.Live(), n);
  EXPECT_EQ(std::set<Rec*>(held.begin(), held.end()).size(), n);
  // Every other one back and taken again: the others keep their values.
  for (std::size_t i = 0; i < n; i += 2) pool.Give(held[i]);
  EXPECT_EQ(pool.Live(), n - (n + 1) / 2);
  std::set<Rec*> again;
  for (std::size_t i = 0; i < n; i += 2) again.insert(pool.Take());
  for (std::size_t i = 0; i < n; i += 2) EXPECT_EQ(again.count(held[i]), 1u) << i;
  for (std::size_t i = 1; i < n; i += 2) EXPECT_EQ(held[i]->v, i);
  for (Rec* r : held) pool.Give(r);
  EXPECT_EQ(pool.Live(), 0u);
}

}  // namespace
}  // namespace quarn
