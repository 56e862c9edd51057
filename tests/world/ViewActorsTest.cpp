// The view list: its dense value copy and the scan records noted for its
// values follow the dictionary's slots through every change.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/creature/ViewActors.h"

namespace quarn {
namespace {

// Stand-in addresses: the list never reads what its values point to.
TBaseObject* Obj(int n) { return reinterpret_cast<TBaseObject*>(static_cast<std::uintptr_t>(0x1000 * n)); }

// Slots as "key=n" in slot order, read through the dictionary and checked
// against the value copy.
std::vector<std::string> Slots(const TViewActors& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.Count(); ++i) {
    EXPECT_EQ(v.Values()[i], v.GetV(i)) << "slot " << i;
    EXPECT_EQ(v.IndexOfKey(v.GetK(i)), i);
    out.push_back(v.GetK(i) + "=" + std::to_string(reinterpret_cast<std::uintptr_t>(v.GetV(i)) / 0x1000));
  }
  return out;
}

TEST(ViewActors, ValueCopyFollowsEveryChange) {
  TViewActors v;
  struct Case {
    const char* what;
    void (*change)(TViewActors&);
    std::vector<std::string> slots;
  } cases[] = {
      {"adds", [](TViewActors& l) { for (int i = 1; i <= 4; ++i) l.Add("k" + std::to_string(i), Obj(i)); },
       {"k1=1", "k2=2", "k3=3", "k4=4"}},
      {"removing a middle slot moves the last pair into it", [](TViewActors& l) { l.Remove("k2"); },
       {"k1=1", "k4=4", "k3=3"}},
      {"removing the last slot", [](TViewActors& l) { l.Remove("k3"); }, {"k1=1", "k4=4"}},
      {"removing an absent key", [](TViewActors& l) { l.Remove("k9"); }, {"k1=1", "k4=4"}},
      {"a present key takes a new value in place", [](TViewActors& l) { l.AddOrSetValue("k1", Obj(7)); },
       {"k1=7", "k4=4"}},
      {"an absent key is appended", [](TViewActors& l) { l.AddOrSetValue("k5", Obj(5)); },
       {"k1=7", "k4=4", "k5=5"}},
      {"SetValue of an absent key does nothing", [](TViewActors& l) { l.SetValue("k6", Obj(6)); },
       {"k1=7", "k4=4", "k5=5"}},
      {"SetValue of a present key", [](TViewActors& l) { l.SetValue("k4", Obj(8)); }, {"k1=7", "k4=8", "k5=5"}},
      {"removing the first slot", [](TViewActors& l) { l.Remove("k1"); }, {"k5=5", "k4=8"}},
      {"clear", [](TViewActors& l) { l.Clear(); }, {}},
      {"adds after a clear", [](TViewActors& l) { l.Add("k2", Obj(2)); }, {"k2=2"}},
  };
  for (const Case& c : cases) {
    c.change(v);
    EXPECT_EQ(Slots(v), c.slots) << c.what;
  }
}

// Put: one lookup that adds an absent key, replaces another value in
// place (dropping the slot's noted record) and leaves the same value alone;
// Remove tells whether the key was there.
TEST(ViewActors, PutAddsReplacesOrLeavesAndRemoveTellsWhetherPresent) {
  const auto rec = [](int n) { return reinterpret_cast<const TCretScanRec*>(static_cast<std::uintptr_t>(0x100 * n)); };
  TViewActors v;
  EXPECT_TRUE(v.Put("k1", Obj(1)));
  EXPECT_TRUE(v.Put("k2", Obj(2)));
  EXPECT_EQ(Slots(v), (std::vector<std::string>{"k1=1", "k2=2"}));
  v.NoteRecAt(0, rec(1));
  v.NoteRecAt(1, rec(2));
  EXPECT_FALSE(v.Put("k1", Obj(1))) << "the same value: nothing changes";
  EXPECT_EQ(v.RecAt(0), rec(1)) << "its record stays";
  EXPECT_TRUE(v.Put("k2", Obj(5))) << "another value under the key";
  EXPECT_EQ(Slots(v), (std::vector<std::string>{"k1=1", "k2=5"}));
  EXPECT_EQ(v.RecAt(1), nullptr) << "the old value's record goes";
  EXPECT_TRUE(v.Put("k3", Obj(3)));
  EXPECT_EQ(v.RecAt(2), nullptr);
  EXPECT_TRUE(v.Remove("k1"));
  EXPECT_FALSE(v.Remove("k1"));
  EXPECT_EQ(Slots(v), (std::vector<std::string>{"k3=3", "k2=5"}));
}

// Records a scan noted stay with their values' slots: a removal moves the
// last slot's record into the hole, a new value in a slot drops its record.
TEST(ViewActors, NotedScanRecordsFollowTheirValuesSlots) {
  const auto rec = [](int n) { return reinterpret_cast<const TCretScanRec*>(static_cast<std::uintptr_t>(0x100 * n)); };
  TViewActors v;
  for (int i = 1; i <= 4; ++i) v.Add("k" + std::to_string(i), Obj(i));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v.RecAt(i), nullptr) << "a new entry has none noted";
  for (int i = 0; i < 4; ++i) v.NoteRecAt(i, rec(i + 1));
  v.Remove("k2");  // k4 moves into slot 1
  ASSERT_EQ(v.GetK(1), "k4");
  EXPECT_EQ(v.RecAt(1), rec(4));
  EXPECT_EQ(v.RecAt(2), rec(3));
  v.AddOrSetValue("k1", Obj(7));
  EXPECT_EQ(v.RecAt(0), nullptr) << "another value in the slot";
  v.SetValue("k3", Obj(8));
  EXPECT_EQ(v.RecAt(2), nullptr);
  EXPECT_EQ(v.RecAt(1), rec(4)) << "untouched";
  v.AddOrSetValue("k5", Obj(5));
  EXPECT_EQ(v.RecAt(3), nullptr);
  v.Clear();
  v.Add("k1", Obj(1));
  EXPECT_EQ(v.RecAt(0), nullptr);
}

TEST(ViewActors, DuplicateAddLeavesTheListAsItWas) {
  TViewActors v;
  v.Add("a", Obj(1));
  EXPECT_THROW(v.Add("a", Obj(2)), std::runtime_error);
  EXPECT_EQ(Slots(v), std::vector<std::string>{"a=1"});
  TBaseObject* got = nullptr;
  EXPECT_TRUE(v.TryGetValue("a", got));
  EXPECT_EQ(got, Obj(1));
}

}  // namespace
}  // namespace quarn
