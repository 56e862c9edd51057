// The bag walk with a label per item through the player's own bag owner
// (variables by name, the NPC's label, the linked item), labels that
// change the bag under the walk, taking by state and durability, eating,
// warehouse removal and shop limits, on a real player and bag.
#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "ItemActionTestKit.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/BagOwner.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/actions/BagActions.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

constexpr int kBagWalkEatBox = 5201;  // kind 200, stacks of 10, opens nothing

class BagWalk : public ItemActionTest {
 protected:
  void SetUp() override {
    ItemActionTest::SetUp();
    p = Player();
    p->m_sUserID = "acc_walk";
    p->Abil().m_WAbil.HP = 100;
  }
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    ItemActionTest::ExtraDefs(def);
    def(kBagWalkEatBox, "EatBox", 200, 10);
  }
  TUserItem* Put(int idx, std::int64_t mi, int count = 0) {
    Give(p, Item(idx, mi, count));
    return p->Bagt().BagItemList().back().get();
  }
  std::string Var(const std::string& name) { return GetValueOfName(name, p->VarActor()); }
  // LOOPBAGITEMS "@each" with the variables S1 (make index), S2 (name),
  // P1 (count), P2 (colour), P3 (flag), P4 (top grade), P5 (durability);
  // `label` runs for every visit.
  void Walk(std::function<void()> label) {
    host.onGoto = [label = std::move(label)](TPlayObject*, const std::string& l) {
      if (l == "@each") label();
    };
    Run(&ActionOfLoopBagItems, p, Line({"@each", "S1", "S2", "P1", "P2", "P3", "P4", "P5"}));
  }
  TPlayObject* p = nullptr;
};

TEST_F(BagWalk, VisitsPlainEntriesFromTheLastWithTheirValuesAndLeavesTheFirstLinked) {
  TUserItem* a = Put(kActStack10, 8100001, 3);
  a->SetAddValue(2, 6);
  a->SetAddValue(19, 9);
  a->SetDura(2500);  // 2.5 thousands: halves go to the even neighbour
  Put(kActSingle, 8100002);
  TUserItem* boxed = Put(kActSword, 8100003);
  boxed->btWhere = 4;  // inside box slot 4: never visited
  TUserItem* c = Put(kActPot100, 8100004, 1);
  c->SetDura(3500);
  std::vector<std::map<std::string, std::string>> seen;
  Walk([&] {
    std::map<std::string, std::string> v;
    for (const char* n : {"S1", "S2", "P1", "P2", "P3", "P4", "P5"}) v[n] = Var(n);
    TUserItem* linked = p->Getm_LinkPickItem();
    v["linked"] = linked ? linked->MakeIndexEx() : "";
    seen.push_back(v);
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0]["S2"], "Pot100");
  EXPECT_EQ(seen[0]["P1"], "1") << "a stack below 2 counts 1";
  EXPECT_EQ(seen[0]["P5"], "4");
  EXPECT_EQ(seen[1]["S2"], "Single");
  EXPECT_EQ(seen[2]["S1"], a->MakeIndexEx());
  EXPECT_EQ(seen[2]["S2"], "Stack10");
  EXPECT_EQ(seen[2]["P1"], "3");
  EXPECT_EQ(seen[2]["P2"], "6");
  EXPECT_EQ(seen[2]["P3"], "9");
  EXPECT_EQ(seen[2]["P4"], "0");
  EXPECT_EQ(seen[2]["P5"], "2");
  for (const auto& v : seen) EXPECT_EQ(v.at("linked"), v.at("S1")) << "the visited entry is the linked item";
  ASSERT_NE(p->Getm_LinkPickItem(), nullptr);
  EXPECT_EQ(p->Getm_LinkPickItem()->MakeIndexEx(), a->MakeIndexEx()) << "still linked after the walk";
  // The named saved variables are the player's own store.
  EXPECT_EQ(p->Vart().GetStringVal(GetValNameNo("S2"), "S2"), "Stack10");
}

// Labels may change the bag: every entry is visited at most once, entries
// gone are skipped, entries added are not visited (ASan watches the rest).
TEST_F(BagWalk, LabelsThatRemoveOrAddEntries) {
  struct Case {
    const char* what;
    int visits;
    int leftAfter;
    bool linkedAfter;
  } cases[] = {
      {"removes the next entry", 3, 3, true},
      {"removes every entry", 1, 0, false},
      {"adds an entry", 6, 12, true},
  };
  std::int64_t mi = 8200000;
  for (const Case& c : cases) {
    p->Bagt().Clear();
    for (int i = 0; i < 6; ++i) Put(kActSingle, ++mi);
    int visits = 0;
    std::map<std::string, int> times;
    Walk([&] {
      ++visits;
      ++times[Var("S1")];
      const std::string what = c.what;
      if (what == "removes the next entry") {
        // The entry the walk would visit next: the one before this in the list.
        const auto& list = p->Bagt().BagItemList();
        for (std::size_t i = 1; i < list.size(); ++i)
          if (list[i]->MakeIndexEx() == Var("S1")) {
            p->Bagt().DelItem1(list[i - 1]->MakeIndexEx(), "label");
            break;
          }
      } else if (what == "removes every entry") {
        p->Bagt().Clear();
      } else {
        Put(kActSingle, ++mi);
      }
    });
    EXPECT_EQ(visits, c.visits) << c.what;
    for (const auto& [id, n] : times) EXPECT_EQ(n, 1) << c.what << " " << id;
    EXPECT_EQ(p->Bagt().Count(), c.leftAfter) << c.what;
    EXPECT_EQ(p->Getm_LinkPickItem() != nullptr, c.linkedAfter) << c.what;
  }
}

TEST_F(BagWalk, NoBagLockIsHeldWhileTheLabelRuns) {
  Put(kActSingle, 8300001);
  Put(kActSingle, 8300002);
  int free = 0;
  Walk([&] {
    std::atomic<bool> got{false};
    std::thread other([&] {
      if (p->Bagt().ListLock().try_lock()) {
        got = true;
        p->Bagt().ListLock().unlock();
      }
    });
    other.join();
    free += got ? 1 : 0;
  });
  EXPECT_EQ(free, 2);
}

TEST_F(BagWalk, TakeStateItemTakesOnlyTheExactStateMask) {
  for (int state : {3, 7, 3, 0}) Put(kActSingle, 8400000 + state * 10 + Stacks(p, kActSingle).size())->SetAddValue(1, state);
  // Parameters 3 and 4 are 1: mask 3. State 7 and 0 stay.
  Run(&ActionOfTakeStateItem, p, Line({"Single", "5", "1", "1", "0", "0", "0", "0", "0", "0"}));
  std::vector<int> left;
  for (const auto& it : p->Bagt().BagItemList()) left.push_back(it->GetAddValue(1));
  EXPECT_EQ(left, (std::vector<int>{7, 0}));
  EXPECT_EQ(Logged(LOG_Npc_HuiShou), 2);
  // Parameter 10 stands for 256; bit 128 cannot be asked for.
  Put(kActSingle, 8400100)->SetAddValue(1, 256 + 1);
  Put(kActSingle, 8400101)->SetAddValue(1, 128);
  Run(&ActionOfTakeStateItem, p, Line({"Single", "9", "1", "0", "0", "0", "0", "0", "0", "1"}));
  Run(&ActionOfTakeStateItem, p, Line({"Single", "9", "0", "0", "0", "0", "0", "0", "0", "0"}));  // mask 0
  left.clear();
  for (const auto& it : p->Bagt().BagItemList()) left.push_back(it->GetAddValue(1));
  EXPECT_EQ(left, (std::vector<int>{7, 128}));
  // Counts below 1 and unknown names take nothing; 2^31 takes all there is.
  for (const char* n : {"-1", "0"}) Run(&ActionOfTakeStateItem, p, Line({"Single", n, "1", "1", "1"}));
  Run(&ActionOfTakeStateItem, p, Line({"NoSuch", "5", "1", "1", "1"}));
  EXPECT_EQ(p->Bagt().Count(), 2);
  Run(&ActionOfTakeStateItem, p, Line({"Single", "2147483648", "1", "1", "1"}));
  EXPECT_EQ(p->Bagt().Count(), 1);
}

TEST_F(BagWalk, TakeDuraItemByTypeAndItsCount) {
  auto fresh = [&] {
    p->Bagt().Clear();
    Put(kActSingle, 8500001)->SetDura(500);  // worn (maximum 1000)
    Put(kActSingle, 8500002);                // whole
    Put(kActSingle, 8500003);                // whole
  };
  struct Case {
    const char* type;
    const char* count;
    const char* stored;
    int left;
  } cases[] = {{"0", "5", "1", 2}, {"1", "5", "2", 1}, {"1", "1", "1", 2}, {"2", "5", "0", 3}, {"257", "5", "2", 1}};
  for (const Case& c : cases) {
    fresh();
    Run(&ActionOfTakeDuraItem, p, Line({"Single", c.type, c.count, "S5"}));
    EXPECT_EQ(Var("S5"), c.stored) << "type " << c.type;
    EXPECT_EQ(p->Bagt().Count(), c.left) << "type " << c.type;
  }
  // The cross server: nothing at all, not even the count.
  fresh();
  p->Vart().SetStringVal(GetValNameNo("S5"), "x", "S5");
  g_boKuafuServer = true;
  Run(&ActionOfTakeDuraItem, p, Line({"Single", "1", "5", "S5"}));
  Run(&ActionOfTakeStateItem, p, Line({"Single", "5"}));
  g_boKuafuServer = false;
  EXPECT_EQ(Var("S5"), "x");
  EXPECT_EQ(p->Bagt().Count(), 3);
}

TEST_F(BagWalk, EatItemUsesTheAskedCountOfKind200AndOneOfOthers) {
  struct Case {
    const char* count;
    int stack;
    int used;
  } cases[] = {{"0", 4, 4}, {"9", 4, 4}, {"2", 4, 2}, {"-1", 4, 0}};
  std::int64_t mi = 8600000;
  int n = 0;
  for (const Case& c : cases) {
    // A player of its own: uses have a cool-down of their own.
    TPlayObject* eater = Player("Eater" + std::to_string(++n));
    eater->Abil().m_WAbil.HP = 100;
    Give(eater, Item(kBagWalkEatBox, ++mi, c.stack));
    Run(&ActionOfEatItem, eater, Line({"EatBox", c.count}));
    EXPECT_EQ(c.stack - Pieces(eater, kBagWalkEatBox), c.used) << "count " << c.count;
  }
  // Any other kind: one use, answered once.
  p->Bagt().Clear();
  Put(kActPot100, ++mi, 4);
  gate.Clear();
  Run(&ActionOfEatItem, p, Line({"Pot100", "3"}));
  EXPECT_GE(Pieces(p, kActPot100), 3);
  EXPECT_EQ(Sent(SM_EAT_OK_NEW) + Sent(SM_EAT_FAIL_NEW), 1);
  gate.Clear();
  for (const char* name : {"", "NoSuch"}) Run(&ActionOfEatItem, p, Line({name, "3"}));
  EXPECT_EQ(gate.Sent().size(), 0u);
}

TEST_F(BagWalk, DelStorageItemByIndexOrByMakeIndexAndShopLimits) {
  auto store = [&](int idx, std::int64_t mi) {
    auto it = Item(idx, mi);
    p->m_StorageItemList.push_back(std::move(it));
    return p->m_StorageItemList[p->m_StorageItemList.size() - 1]->MakeIndexEx();
  };
  store(kActSingle, 8700001);
  const std::string keep = store(kActSword, 8700002);
  store(kActSingle, 8700003);
  p->m_BoCheckStore = false;
  Run(&ActionOfDelStorageItem, p, Line({std::to_string(kActSingle), "0"}));
  ASSERT_EQ(p->m_StorageItemList.size(), 1u);
  EXPECT_TRUE(p->m_BoCheckStore);
  p->m_BoCheckStore = false;
  Run(&ActionOfDelStorageItem, p, Line({"not-there", "1"}));
  EXPECT_FALSE(p->m_BoCheckStore) << "nothing removed, nothing marked";
  Run(&ActionOfDelStorageItem, p, Line({keep, "1"}));
  EXPECT_TRUE(p->m_StorageItemList.empty());
  EXPECT_EQ(gate.Sent().size(), 0u) << "no client message";

  CaptureLog log;
  Run(&ActionOfDelStorageItem, p, Line({"", "1"}));
  Run(&ActionOfStorelimitcls, p, Line({""}));
  EXPECT_EQ(log.Count(TLogChannel::Script), 2u);
  // A long id list is read without harm.
  std::string ids;
  while (ids.size() < 64 * 1024) ids += "12#";
  Run(&ActionOfStorelimitcls, p, Line({ids}));
}

}  // namespace
}  // namespace quarn::test
