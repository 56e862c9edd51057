/*
 * Exercises the bucket hash tables through their public calls: string keys that fold ASCII case,
 * 32-bit and 64-bit integer keys, and fixed-size records loaded from and saved to files. Stored
 * values are untyped pointers, so most tests pass small integers as fake addresses and check which
 * one a look-up or a walk gives back. The add and remove handlers serve as probes, showing when a
 * value enters or leaves a table and under which key spelling. Tests that let a table dispose of
 * its values use real heap blocks or loaded records instead.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/BucketHash.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// The result is only compared, never dereferenced, so it must not go into a table that disposes of
// its values.
void* P(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

// Uses the table's own cursor, so a walk already under way is lost and the cursor is left at the
// end.
std::vector<void*> Walk(TBucketHashCore<std::string>& h) {
  std::vector<void*> out;
  h.First();
  while (!h.Eof()) out.push_back(h.GetNextNode());
  return out;
}

TEST(NamesHash, KeysIgnoreAsciiCaseOnly) {
  std::vector<std::string> added, removed;  // outlive the table, whose end reports too
  TNamesHash h(7);
  h.SetOnAdd([&](void*, const std::string& k) { added.push_back(k); });
  h.SetOnRemove([&](void*, const std::string& k) { removed.push_back(k); });
  h.Add("HeLLo", P(1));
  EXPECT_EQ(h.ValueOf("hello"), P(1));
  EXPECT_TRUE(h.IsExists("HELLO"));
  h.Add("中A文", P(2));  // the letter standing alone is folded, the rest kept
  EXPECT_EQ(h.ValueOf("中a文"), P(2));
  EXPECT_EQ(h.ValueOf("ＡＢ"), nullptr);
  EXPECT_EQ(TNamesHash::Normalise("ＡＢ"), "ＡＢ");  // full-width letters are not ASCII
  EXPECT_TRUE(h.Remove("HELLO"));
  EXPECT_EQ(added, (std::vector<std::string>{"HeLLo", "中A文"}));
  // The add handler got the spelling passed in, while the remove handler gets the folded key.
  EXPECT_EQ(removed, std::vector<std::string>{"hello"});
  // The hash: rotate left 2, xor each byte.
  EXPECT_EQ(TNamesHash::HashOf("ab"), ((0x61u << 2) ^ 0x62u));
}

TEST(NamesHash, DuplicatesModifyAndRemove) {
  int released = 0;
  TNamesHash h(3);
  h.SetOnRemove([&](void*, const std::string&) { ++released; });
  h.Add("k", P(1));
  h.Add("x", P(9));
  h.Add("K", P(2));  // a second node for a present key
  // Nodes are counted, not distinct keys: two for "k" and one for "x".
  EXPECT_EQ(h.Count(), 3);
  EXPECT_EQ(h.ValueOf("k"), P(2));
  EXPECT_EQ(Walk(h), (std::vector<void*>{P(1), P(9), P(2)}));
  EXPECT_TRUE(h.Modify("k", P(2)));  // the same value: no handler
  EXPECT_EQ(released, 0);
  EXPECT_TRUE(h.Modify("k", P(3)));  // the newest node, old value released
  EXPECT_EQ(released, 1);
  EXPECT_EQ(Walk(h), (std::vector<void*>{P(1), P(9), P(3)}));
  EXPECT_TRUE(h.Remove("k"));  // the newest node goes first
  // Removing the newer node, now holding P(3), uncovers the older one for the same key.
  EXPECT_EQ(h.ValueOf("k"), P(1));
  EXPECT_TRUE(h.Remove("k"));
  EXPECT_FALSE(h.Remove("k"));
  EXPECT_FALSE(h.Modify("k", P(1)));
  EXPECT_EQ(h.Count(), 1);
  h.Clear();
  EXPECT_EQ(h.Count(), 0);
  h.Add("again", P(5));  // reuses a pooled node
  EXPECT_EQ(Walk(h), std::vector<void*>{P(5)});
}

TEST(BucketHash, TouchRemovesChosenNodesAndAccumulates) {
  std::vector<int> removedKeys;
  TIntegerHash h(63);
  h.SetOnRemove([&](void*, const std::int32_t& k) { removedKeys.push_back(k); });
  for (int k = 1; k <= 5; ++k) h.Add(k, P(static_cast<std::uintptr_t>(k * 10)));
  int param = 100;
  int r = h.Touch(
      [](void* v, void* p, int& result) {
        result += static_cast<int>(reinterpret_cast<std::uintptr_t>(v)) + *static_cast<int*>(p);
        return reinterpret_cast<std::uintptr_t>(v) % 20 == 0;  // 20 and 40
      },
      &param);
  // The values 10 to 50 add up to 150, and the parameter 100 is added once for each of the five
  // nodes, including the two removed.
  EXPECT_EQ(r, 150 + 500);
  EXPECT_EQ(removedKeys, (std::vector<int>{2, 4}));
  EXPECT_EQ(h.Count(), 3);
  // The comma expression counts the node and then returns true, so the three left are all removed.
  r = h.Touch([](void*, void*, int& result) { return ++result, true; }, nullptr);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(h.Count(), 0);
  EXPECT_EQ(removedKeys.size(), 5u);
  EXPECT_EQ(h.Touch(nullptr, nullptr), 0);
}

TEST(BucketHash, IntegerBucketsAndInt64Keys) {
  TIntegerHash i(63);
  EXPECT_EQ(i.BucketOf(-1), 3u);  // 4,294,967,295 mod 63
  i.Add(-1, P(1));
  i.First();
  EXPECT_EQ(i.GetCurrentNodeKey(), -1);

  TInt64Hash h(7);
  // A plain 64-bit remainder by 7 would be 5 for a and 2 for b, so the equal buckets make the
  // look-ups below tell the full keys apart.
  const std::int64_t a = 5, b = (1LL << 32) + 5;
  EXPECT_EQ(h.BucketOf(a), h.BucketOf(b));
  h.Add(a, P(1));
  h.Add(b, P(2));
  h.Add(77, P(3));
  EXPECT_EQ(h.ValueOf(a), P(1));
  EXPECT_EQ(h.ValueOf(b), P(2));
  // Removing the node under the cursor moves the cursor on.
  h.First();
  EXPECT_TRUE(h.Remove(a));
  ASSERT_NE(h.CurrtNode(), nullptr);
  EXPECT_EQ(h.GetNextNode(), P(2));
  // The cursor still stands on the node of key 77 here, so the walk is ended with a node left.
  h.Clear();  // ends a walk
  EXPECT_TRUE(h.Eof());
}

TEST(BucketHash, DisposeOnRemoveFreesValues) {
  TIntegerHash h(7);  // under ASan a leak or a double free would show
  h.SetDisposeOnRemove(true);
  h.Add(1, std::malloc(8));
  h.Add(2, std::malloc(8));
  h.Add(3, std::malloc(8));
  // Of the four blocks allocated, this releases the replaced one, Remove releases that of key 2,
  // and the table's end the last two.
  EXPECT_TRUE(h.Modify(1, std::malloc(8)));
  EXPECT_TRUE(h.Remove(2));
}

struct Rec {
  char name[12];
  std::int32_t n;
};

// A name may fill all 12 bytes with no terminator, so the length is bounded by the field.
std::string RecKey(const std::uint8_t* p, std::size_t) {
  const Rec* r = reinterpret_cast<const Rec*>(p);
  return std::string(r->name, strnlen(r->name, sizeof r->name));
}

std::string Records(std::initializer_list<std::pair<const char*, int>> rs) {
  std::string out;
  for (auto& [name, n] : rs) {
    // Zeroing the record and strncpy's padding make the bytes predictable, so whole files can be
    // compared.
    Rec r{};
    std::strncpy(r.name, name, sizeof r.name);
    r.n = n;
    out.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return out;
}

TEST(NamesHash, RecordFilesRoundTripAndBadFilesAreRefused) {
  test::TempDir dir;
  test::CaptureLog log;
  TNamesHash h(63);
  h.SetDisposeOnRemove(true);
  const std::string file = (dir / "recs.dat").string();

  EXPECT_FALSE(h.LoadFromFile(file, RecKey, sizeof(Rec)));  // missing
  // A missing file is refused silently, unlike the malformed ones below, which are logged by name.
  EXPECT_EQ(log.Count(), 0u);

  dir.Write("recs.dat", Records({{"Alpha", 1}, {"", 2}, {"beta", 3}}));
  ASSERT_TRUE(h.LoadFromFile(file, RecKey, sizeof(Rec)));
  EXPECT_EQ(h.Count(), 2);  // the empty key is skipped
  ASSERT_NE(h.ValueOf("ALPHA"), nullptr);
  EXPECT_EQ(static_cast<Rec*>(h.ValueOf("alpha"))->n, 1);

  struct Bad {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"shorter than one record", std::string(sizeof(Rec) - 1, 'x')},
      {"not whole records", Records({{"a", 1}}) + "xyz"},
      {"empty", ""},
  };
  for (auto& b : bad) {
    // Each case writes to the same file name, so an earlier case's log line would otherwise
    // satisfy the check.
    log.Clear();
    dir.Write("bad.dat", b.bytes);
    EXPECT_FALSE(h.LoadFromFile((dir / "bad.dat").string(), RecKey, sizeof(Rec))) << b.what;
    EXPECT_TRUE(log.Contains("bad.dat")) << b.what;
    EXPECT_EQ(h.Count(), 2) << b.what;  // unchanged
  }

  // Save writes insertion order; an empty table leaves the file alone.
  const std::string out = (dir / "out.dat").string();
  ASSERT_TRUE(h.SaveToFile(out, sizeof(Rec)));
  // "Alpha" keeps its capital because the record's bytes are written, not the folded key.
  EXPECT_EQ(dir.Read("out.dat"), Records({{"Alpha", 1}, {"beta", 3}}));
  TNamesHash empty(3);
  EXPECT_TRUE(empty.SaveToFile(out, sizeof(Rec)));
  EXPECT_EQ(dir.Read("out.dat"), Records({{"Alpha", 1}, {"beta", 3}}));

  // Whole records with empty keys only: true, table empty.
  dir.Write("blank.dat", Records({{"", 1}, {"", 2}}));
  // Unlike a refused file, this load succeeds and so replaces the two records held before.
  EXPECT_TRUE(h.LoadFromFile((dir / "blank.dat").string(), RecKey, sizeof(Rec)));
  EXPECT_EQ(h.Count(), 0);
}

}  // namespace
}  // namespace quarn
